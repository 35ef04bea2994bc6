// Radial line finder: one straight edge crossing a fan of rays from a centre, fitted robustly
// to the edge points of all rays.
#pragma once

#include <functional>
#include <string>

#include "checker/VisualCheckerTool.h"

namespace zyl {

class TRadialLineFinder : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TRadialLineFinder";
  static constexpr const char* ConfigFrameClass = "TRadialLineFinderConfig";

  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool Execute(void* image) override;

  // The rays of the fan: their number, the first ray's angle and the spacing (radians).
  struct TFan {
    int Count = 0;
    double First = 0;
    double Step = 0;
  };
  TFan Fan() const;

  XYf Center{100, 100};
  float Sector = 0;
  float SectorWid = 180;
  float Range = 50;
  float RangeWid = 30;
  float CombStep = 2;
  float SampleStep = 1;
  float Threshold = 10;
  float FitTolerance = 1;
  int Good = 60;
  float Risk = 1;
  int EdgeMode = 0;
  int SmoothBase = 2;
  int SmoothCount = 1;
  int Differentiation = 1;
  int NormalizeWidth = 0;
  int NormalizeSelect = 0;
  int Polarity = 0;

  // Set by the open frame: "SET" of "ROI" then presses its "Paste ROI" button.
  std::function<void()> OnPasteRoi;

 private:
  bool Measure(void* image);
};

}  // namespace zyl
