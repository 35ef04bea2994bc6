// Line edge faults: one straight edge fitted by the edge tool library and its faults in four
// classes of width across and length along the line, with missing and interpolated edge points;
// the own system moves to the line's centre.
#pragma once

#include "tools/edge/EdgeLibraryTool.h"

namespace zyl {

class TLineEdgeFaultsTool : public TLineFitTool {
 public:
  static constexpr const char* ToolClassName = "TLineEdgeFaultsTool";
  static constexpr const char* ConfigFrameClass = "TLineEdgeFaultsToolConfig";

  using TLineFitTool::TLineFitTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;

  bool FindFirst = false;
  bool DoInterpolate = true;
  bool ActiveTol[4] = {false, false, false, false};
  float FaultWid[4] = {0, 0, 0, 0};
  float FaultLen[4] = {0, 0, 0, 0};
  // 0 all transitions, 1 light to dark, 2 dark to light; kept as TraceLine/Polarity.
  int Polarity = 0;

 private:
  bool Measure(void* image) override;
};

// The incoming system's axes from −10 to 100 pixels, drawn as the item "axes".
void DrawIncomingAxes(TEdgeLibraryTool& tool);

}  // namespace zyl
