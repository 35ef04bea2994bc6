// Wafer edge faults: one side of a wafer located by a find wafer tool inspected for cuts and rests
// of glue: a comb along the side in the wafer system turned by a configured angle, handed to the
// edge tool library's edge fault measurement with four tolerance classes.
#pragma once

#include "tools/edge/EdgeLibraryTool.h"

namespace zyl {

class TFindWaferTool;

class TWaferEdgeFaultsTool : public TEdgeLibraryTool {
 public:
  static constexpr const char* ToolClassName = "TWaferEdgeFaultsTool";
  static constexpr const char* ConfigFrameClass = "TWaferEdgeFaultsToolConfig";

  using TEdgeLibraryTool::TEdgeLibraryTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;

  int Mode = 0;
  float FitTolerance = 1.0f;
  float GoodFraction = 0.6f;
  float Risk = 1e-6f;
  float FaultWid[4] = {1, 2, 3, 4};
  float FaultLen[4] = {1, 2, 3, 4};
  float CornerDist = 5;
  float CombStep = 0.15f;  // Baseline/Step
  float Rotation = 0;      // Baseline/Rotation, degrees
  float TraceStart = -5, TraceStop = 5, TraceStep = 0.15f;
  int TraceWidth = 0;
  float Threshold = 10;
  int MaxEdges = 2;
  int SmoothBase = 2, SmoothCount = 1, Differentiation = 1;

 private:
  bool Measure(void* image, const TFindWaferTool& wafer);
};

// The Reference tool as a find wafer tool; none when it is none.
TFindWaferTool* FindWaferReference(const TCustomCheckerTool& tool);

}  // namespace zyl
