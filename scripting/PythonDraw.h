// The script drawing object: sixteen module functions that draw markers, lines,
// rectangles, circles, texts and polygons into an overlay of an image view, in named
// reference systems (3 × 3 matrices, optionally through a calibration array), and convert
// points between pixels and reference coordinates.  No Python or Qt header here.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ArrBinding.h"
#include "platform/kravik/KravikRecords.h"

namespace zyl {

class TOverlay;
class TZylPythonModule;

class TPythonDraw {
 public:
  // Answers the overlay named `overlayName` of the image named `imageName`, or null.
  using TFindOverlayEvent =
      std::function<TOverlay*(TPythonDraw& sender, const std::string& imageName, const std::string& overlayName)>;

  // Registers the functions in the module (at once when it is initialised, else when it is).
  explicit TPythonDraw(TZylPythonModule* module);
  virtual ~TPythonDraw();
  TPythonDraw(const TPythonDraw&) = delete;
  TPythonDraw& operator=(const TPythonDraw&) = delete;

  TZylPythonModule* Module() const { return module_; }
  TFindOverlayEvent OnFindOverlay;
  const std::string& DrawAtImage() const { return drawAtImage_; }

  void PushOverlay(TOverlay* overlay);
  void PopOverlay();
  // The overlay drawn into: the set one, else OnFindOverlay's answer for (DrawAtImage,
  // "PythonDraw"); null with the warning "DrawAt: %s not found".
  TOverlay* CurrentOverlay();
  // DrawAt: answers the previous image name.
  std::string DrawAt(const std::string& image);

  M33f GetReference(const std::string& name);
  void SetReference(const std::string& name, const M33f& matrix);
  int ReferenceCount() const { return static_cast<int>(names_.size()); }
  const std::string& ReferenceName(int index) const { return names_[static_cast<size_t>(index)]; }
  // Keeps the array (a loaded calibration) in the global state; null clears.
  void SetCalibration(void* calibration);
  void* Calibration() const { return calibration_; }
  // SetCalib: 1 when a calibration resulted or the name was empty, else 0.
  int SetCalib(const std::string& fileName);

  // "base[n]", n = 1 + the number of items whose names begin with base.
  static std::string UniqueItemName(const TOverlay& overlay, const std::string& base);

  virtual XYf PixToObj(const std::string& refName, XYf p);
  virtual XYf ObjToPix(const std::string& refName, XYf p);
  virtual XYf Point3DToPix(const std::string& refName, XYZf p);
  std::vector<XYf> ObjArrayToPix(const std::string& refName, const std::vector<XYf>& points);

 private:
  void Register();
  struct OverlayRef {
    TOverlay* overlay = nullptr;
    std::weak_ptr<const void> life;
    TOverlay* get() const { return life.expired() ? nullptr : overlay; }
  };

  TZylPythonModule* module_;
  std::string drawAtImage_;
  OverlayRef current_;
  std::vector<OverlayRef> stack_;
  std::vector<std::string> names_;
  std::vector<M33f> matrices_;
  void* calibration_ = nullptr;
  // Shared with the registered functions; cleared when the object goes.
  std::shared_ptr<TPythonDraw*> self_;
};

}  // namespace zyl
