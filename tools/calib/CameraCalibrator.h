// The calibrator of a camera: a private tool list of a dot-grid calibrator, an external
// reference and an image resampler, chained by reference; while active the camera hands out
// the resampled image and takes its pitch from the calibrator.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/XBitmap.h"
#include "cameras/CustomCameraCalibrator.h"
#include "checker/Checker.h"

namespace zyl {

class TBitmapList;
class TCalibrator;
class TCustomCheckerTool;
class TExternalReference;
class TImageCache;
class TImageResampler;

// The calibrator's own tool list (a class of its own, nothing added).
class TCameraCalibratorChecker : public TChecker {
 public:
  using TChecker::TChecker;
};

class TCameraCalibrator : public TCustomCameraCalibrator, public TCheckerOwner, public TReportSender {
 public:
  explicit TCameraCalibrator(TCamera* camera);
  ~TCameraCalibrator() override;

  void GetPitch(TPitch& pitch) override;
  std::string GetConfigText() override;
  void SetConfigText(const std::string& text) override;
  void ReadConfig(IXInifile& ini, const std::string& section) override;
  void WriteConfig(IXInifile& ini, const std::string& section) override;
  // Runs the "Camera Calibration" dialog through EditHook (installed by the UI library);
  // false when there is none.
  bool Edit(QWidget* owner, TXBitmap* image, const THelpHandler& help) override;
  std::unique_ptr<TXBitmap> Process(const TXBitmap& bitmap) override;

  TCameraCalibratorChecker& Tools() { return *tools_; }
  TCalibrator* GetCalibrator() const;
  TExternalReference* GetExternalReference() const;
  TImageResampler* GetResampler() const;
  TCustomCheckerTool* LastActiveTool() const { return lastActive_; }
  // "Tools" for the private list, "Tools.<name>" for one of its tools, else empty.
  std::string GetToolSection(const void* object) const;
  void LoadTool(IXInifile& ini, const std::string& section, TCustomCheckerTool& tool);
  void SaveTool(IXInifile& ini, const std::string& section, TCustomCheckerTool& tool);
  // Rebuilds the chain and executes the active tools without an image.
  void LinkTools();
  bool TakeResampledImage(TImageResampler& resampler, TBitmap* bitmap);

  using TEditHook = std::function<bool(TCameraCalibrator& calibrator, QWidget* owner, TXBitmap* image,
                                       const THelpHandler& help)>;
  static TEditHook EditHook;

 private:
  std::unique_ptr<TBitmapList> images_;
  std::unique_ptr<TImageCache> cache_;
  std::unique_ptr<TCameraCalibratorChecker> tools_;
  TXBitmap* processTarget_ = nullptr;
  TCustomCheckerTool* lastActive_ = nullptr;
};

// The calibrator class the main frame hands to the camera list.
std::unique_ptr<TCustomCameraCalibrator> CreateCameraCalibrator(TCamera* camera);

}  // namespace zyl
