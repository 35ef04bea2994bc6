// Arcial line finder: one straight edge crossing a comb of concentric arcs (or full circles)
// around a centre, fitted robustly to the edge points of all arcs.
#pragma once

#include <string>

#include "checker/VisualCheckerTool.h"

namespace zyl {

class TArcialLineFinder : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TArcialLineFinder";
  static constexpr const char* ConfigFrameClass = "TArcialLineFinderConfig";

  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;

  // Number of arcs: floor((r1 − r0) / CombStep) + 1 (0 for a step that is not positive).
  int ArcCount() const;

  XYf Center{100, 100};
  float Sector = 0;
  float SectorWid = 180;
  float Range = 50;
  float RangeWid = 30;
  float CombStep = 2;
  float SampleStep = 1;
  float Threshold = 10;
  float FitTolerance = 1;
  float GoodFraction = 60;
  float Risk = 1;
  int EdgeMode = 0;
  int SmoothBase = 2;
  int SmoothCount = 1;
  int Differentiation = 1;
  int NormalizeWidth = 0;
  int NormalizeSelect = 0;
  int Polarity = 0;

 private:
  bool Measure(void* image);
};

}  // namespace zyl
