// Wafer surface faults: one side of a wafer located by a find wafer tool: the wafer surface is
// separated from the background in a band across the side by a threshold on the radiometrically
// corrected image, a line is fitted to the wafer's edge, and edge faults (stretches off the line)
// for two tolerance pairs and area faults (holes larger than a limit) are counted.
#pragma once

#include <string>

#include "checker/VisualCheckerTool.h"

namespace zyl {

class TWaferSurfaceFaultsTool : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TWaferSurfaceFaultsTool";
  static constexpr const char* ConfigFrameClass = "TWaferSurfaceFaultsToolConfig";

  using TVisualCheckerTool::TVisualCheckerTool;
  ~TWaferSurfaceFaultsTool() override;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;

  float FitTolerance = 0.2f;
  float GoodFraction = 0.4f;
  float Risk = 1e-6f;
  float FaultWid1 = 1, FaultWid2 = 2, FaultLen1 = 1, FaultLen2 = 2;
  float AreaMax = 0;
  float CornerDist = 5;
  float Rotation = 0;
  float Inside = 10, Outside = 2;
  float Threshold = 100;
  // The radiometric calibration's file, inside the configuration's folder.
  std::string RadiometricCalibration = "RadCal.arr";

  // Loads the calibration file again; "Missing radiometric calibration file" when it cannot be
  // (a name leaving the folder, a missing file, or an array that is no "float" matrix).
  bool LoadCalibration();
  const void* Calibration() const { return radCal_; }

 private:
  bool Measure(void* image, double waferSize);
  void FreeCalibration();
  void* radCal_ = nullptr;
};

}  // namespace zyl
