// Calibrator: a dot-grid camera calibration.  The calibration (an array tree with "pinCal"
// and the lens distortion) and the image it was made from live in the tool's settings; at
// run time the tool needs no image and provides the calibrated reference system with the
// chosen origin.
#pragma once

#include <memory>
#include <string>

#include "checker/VisualCheckerTool.h"

namespace zyl {

class TBitmap;

class TCalibrator : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TCalibrator";
  static constexpr const char* ConfigFrameClass = "TCalibratorConfig";

  TCalibrator(TChecker& checker, const std::string& name);
  ~TCalibrator() override;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool IsCalibrationTool() const override { return true; }
  void* GetCalibration() override;
  bool Execute(void* image) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;

  // The own reference system from a calibration (nothing without one), see OriginType.
  void ApplyOrigin(void* calibration, int originType, float dAngle, bool zeroAngle, XYf specOrigin, XYi imageSize);
  // The stored calibration (owned, kept in the tool's array state; none before a fit).
  void* CalibrationTree() const { return calib_; }
  // Takes the tree over (the old one is freed); null removes it.
  void SetCalibrationTree(void* tree);
  TBitmap& CalibrationImage() { return *image_; }

  // The frame's buttons that ExecuteCmd presses while the frame is open.
  std::function<void()> OnPasteRoiFromClipboard;
  std::function<void()> OnCompute;

  // ---- settings (configuration keys in this order) ----
  bool ROIActive = false;
  Box2i ROIbox{{0, 0}, {0, 0}};
  int32_t Rows = 10, Cols = 10;
  float RowSpacing = 20, ColSpacing = 20;
  std::string Unit;
  bool AutoGrid = true;
  float SectorAngle = 30;
  int32_t Order = 4;
  float DistScale = 1, FitScale = 1;
  bool SpecifyValues = false;
  bool Sobel = true;
  float Threshold = 15, Threshold1 = 0, Threshold2 = 100;
  bool SearchOutside = false;
  std::string Morphology;
  int32_t SmoothFactor = 1;
  float Circularity = 0.9f;
  bool MinDiameterActive = true, MaxDiameterActive = true;
  float MinDiameter = 10, MaxDiameter = 100;
  float MinFoundPerc = 50, MinMatchedPerc = 90;
  int32_t OriginType = 0;
  XYi ImageSize{0, 0};
  XYf SpecOrigin{0, 0};
  bool ZeroAngle = false;
  float DAngle = 0;
  bool Linescan = false;
  std::string ImageAquisition;
  std::string Calibration;

 private:
  void ReadStoredCalibration(IXInifile& store, const std::string& section);
  void* calib_ = nullptr;
  std::unique_ptr<TBitmap> image_;
};

// The local time as "yyyy-mm-dd hh:nn:ss".
std::string CalibrationTimeStamp();

}  // namespace zyl
