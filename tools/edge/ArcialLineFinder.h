// Arcial line finder: one straight edge crossing a comb of concentric arcs (or full circles)
// around a centre, fitted robustly to the edge points of all arcs.
#pragma once

#include <string>

#include "tools/edge/FanLineTool.h"

namespace zyl {

class TArcialLineFinder : public TFanLineTool {
 public:
  static constexpr const char* ToolClassName = "TArcialLineFinder";
  static constexpr const char* ConfigFrameClass = "TArcialLineFinderConfig";

  using TFanLineTool::TFanLineTool;
  std::string ClassName() const override { return ToolClassName; }

  bool Execute(void* image) override;

  // Number of arcs: floor((r1 − r0) / CombStep) + 1 (0 for a step that is not positive).
  int ArcCount() const;

  // edge points a line needs, in per cent of the arcs
  float GoodFraction = 60;

 protected:
  void ReadGood(IXInifile& store, const std::string& section) override;
  void WriteGood(IXInifile& store, const std::string& section) override;

 private:
  bool Measure(void* image);
};

}  // namespace zyl
