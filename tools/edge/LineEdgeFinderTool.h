// Line edge finder: the first straight edge line of the wanted polarity that the edge tool
// library fits through a comb's edge points; the own system moves to the line's centre.
#pragma once

#include "tools/edge/EdgeLibraryTool.h"

namespace zyl {

class TLineEdgeFinderTool : public TBaseLineTool {
 public:
  static constexpr const char* ToolClassName = "TLineEdgeFinderTool";
  static constexpr const char* ConfigFrameClass = "TLineEdgeFinderToolConfig";

  using TBaseLineTool::TBaseLineTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;

  float FitTolerance = 1.0f;
  bool ToleranceInPixels = true;
  int GoodPoints = 10;
  float Risk = 1e-5f;
  bool DarkToLight = true;

 private:
  bool Measure(void* image);
};

// The fit settings the line edge tools share, in their parameter tree: "fitTolerance" (scaled
// by k when in pixels), "goodFraction" (good points over trace lines) and "risk".
void AddFitParams(TEdgeLibraryTool::TParamTree& tree, float tolerance, bool inPixels, double k, int goodPoints,
                  int traceLines, float risk);

}  // namespace zyl
