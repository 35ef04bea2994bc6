// Wafer saw mark: saw marks on a wafer surface from the shadows of a bar of wires under a lamp,
// measured by the edge tool library: the largest jumps at the edge and in the centre in three
// windows, jump counts, the saw mark amplitude and the surface profile.  The wafer's size comes
// from a result of an earlier tool.
#pragma once

#include "tools/edge/EdgeLibraryTool.h"

namespace zyl {

class TWaferSawMarkTool : public TEdgeLibraryTool {
 public:
  static constexpr const char* ToolClassName = "TWaferSawMarkTool";
  static constexpr const char* ConfigFrameClass = "TWaferSawMarkToolConfig";

  using TEdgeLibraryTool::TEdgeLibraryTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;

  // The result holding the measured wafer size; the tool's own first result when none is set.
  TVectorItem* SizeItem = nullptr;
  bool OwnSizeItem() const;

  XYf ConfCenter{512, 640};
  int LineGroups = 4, GroupLines = 2;
  float FirstLineX1 = 100, FirstLineY1 = 100, FirstLineX2 = 100, FirstLineY2 = 900;
  float LineGroupStep = 8, LineStep = 1;
  float LampDist = 200, IgnoreMargin = 0.5f, EdgeMargin = 5, LampHeight = 100;
  float Threshold = 10;
  int MinValidLines = 4;
  float JumpWidth[3] = {0.7f, 0, 0};
  float SurfaceProfileOverlayGain = 100, SurfaceProfileOverlayPosition = 100;
  int Filter = 1, NotchFilter = 0;
  float NotchFactor = 0.95f;
  int NotchType = 2;
  float ShadeWidMin = 1, ShadeWidMax = 5, ShadeAssym = 100, AngleMax = 0.6f, SegGoodness = 60;
  float JumpCountThreshold = 15;

 private:
  bool Measure(void* image, double waferSize);
};

}  // namespace zyl
