// ImageConverter: splits a colour image (or a rectangle of it) into its hue, saturation and
// intensity planes, maps each plane's greys through low and high limits or a band, and puts each
// chosen plane as an 8-bit image into the image store under its own destination name.  A grey
// image is taken as the intensity plane.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "checker/DynVar.h"
#include "checker/VisualCheckerTool.h"

namespace zyl {

class TImageConverter : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TImageConverter";
  static constexpr const char* ConfigFrameClass = "TImageConverterConfig";
  static bool ClassUsesColorImage() { return true; }

  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool Execute(void* image) override;

  // One plane's settings (keys "h.Active" … "h.High.Value").
  struct TPlane {
    TDynBool* Active = nullptr;
    TDynString* Destination = nullptr;
    TDynBool* Band = nullptr;
    TDynBool* LowActive = nullptr;
    TDynInt* LowLimit = nullptr;
    TDynInt* LowValue = nullptr;
    TDynBool* HighActive = nullptr;
    TDynInt* HighLimit = nullptr;
    TDynInt* HighValue = nullptr;
  };
  // Maps the greys of an 8-bit matrix in place by the plane's limits or band.
  static void ClipPlaneValues(void* plane, const TPlane& p);

  TDynBool* Roi = nullptr;
  TDynXYf* Center = nullptr;
  TDynXYf* Size = nullptr;
  std::array<TPlane, 3> Planes;  // h, s, i
  // Set by the configuration frame: while it is open, "SET" of the ROI pastes into it.
  std::function<void()> PasteRoiHandler;

 private:
  bool Core(void* image);
  void DrawRoi();
};

}  // namespace zyl
