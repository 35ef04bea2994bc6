// Arcial line finder: one straight edge crossing a comb of concentric arcs (or full circles)
// around a centre, fitted robustly to the edge points of all arcs.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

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

  // The arcs in pixels mapped through the system alone, with whether each lies inside the
  // image, kept from the runs before while the comb's settings, the system and the image size
  // keep their bits.
  struct TArcKey {
    float Settings[8] = {};
    float System[9] = {};
    int Rows = -1, Cols = -1;
  };
  struct TKeptArc {
    size_t At = 0;
    int Count = 0;
    bool Inside = false;
  };
  TArcKey arcKey_;
  std::vector<TKeptArc> keptArcs_;  // the first arcs, in order
  std::vector<XYf> keptPoints_;
};

}  // namespace zyl
