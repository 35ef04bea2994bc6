#include "tools/edge/LineEdgeFinderTool.h"

#include <string>

#include "foundation/LinesPlanes.h"
#include "foundation/XInifile.h"
#include "platform/arrtools/ArrToolsEdges.h"
#include "tools/edge/EdgeUnit.h"

namespace zyl {

void AddFitParams(TEdgeLibraryTool::TParamTree& tree, float tolerance, bool inPixels, double k, int goodPoints,
                  int traceLines, float risk) {
  tree.Float("fitTolerance", inPixels ? tolerance * k : tolerance)
      .Float("goodFraction", static_cast<double>(goodPoints) / traceLines)
      .Float("risk", risk);
}

void TLineEdgeFinderTool::DefineItems() {
  TBaseLineTool::DefineItems();
  Baseline = Lin2f{{10, 10}, {10, 0}};
  TraceLineCount = 21;
  AddFloatResult("Gradient", "Gradient", 1, "");
  AddFloatResult("FitNoise", "Line fit", 1, "");
  AddFloatResult("BaselineAngle", "Base line angle", 2, "");
  AddFloatResult("Angle", "Angle", 2, "");
  AddFloatResult("FitFraction", "Line coverage", 1, "");
  AddPointResult("Center", "Center", 2, "");
  AddLineResult("Line", "Line", 2, "");
  const TItemColor def = DefaultOverlayColor();
  OverlayItems().AddItem("baseLine", false, 0xFFFF00);
  OverlayItems().AddItem("scanRect", true, 0xFF0000);
  OverlayItems().AddItem("baseMiddleNormal", false, def);
  OverlayItems().AddItem("traceLines", false, def);
  for (const char* s : {"traceLineSamples.raw", "traceLineSamples.normalized", "traceLineSamples.filtered"})
    OverlayItems().AddItem(s, false, def);
  OverlayItems().AddItem("edgePointClusters", true, 0xFF00FF);
  OverlayItems().AddItem("fittedEdgePoints", true, 0x00FF00);
  OverlayItems().AddItem("edgeLine", true, 0xFF0000);
}

void TLineEdgeFinderTool::ReadConfig(IXInifile& store, const std::string& section) {
  TBaseLineTool::ReadConfig(store, section);
  const std::string& s = section;
  Mode = store.ReadInteger(s, "Mode", Mode);
  FitTolerance = static_cast<float>(store.ReadFloat(s, "FitTolerance", FitTolerance));
  ToleranceInPixels = store.ValueExists(s, "ToleranceInPixels") && store.ReadBool(s, "ToleranceInPixels", true);
  // the count of trace lines comes first: an old share of good points is taken of it
  ReadBaseline(store, s);
  GoodPoints = ReadGoodPoints(store, s, GoodPoints);
  Risk = static_cast<float>(store.ReadFloat(s, "Risk", Risk));
  DarkToLight = store.ReadBool(s, "DarkToLight", DarkToLight);
  ReadPrefilter(store, s);
}

void TLineEdgeFinderTool::WriteConfig(IXInifile& store, const std::string& section) {
  TBaseLineTool::WriteConfig(store, section);
  const std::string& s = section;
  store.WriteInteger(s, "Mode", Mode);
  store.WriteFloat(s, "FitTolerance", FitTolerance);
  store.WriteBool(s, "ToleranceInPixels", ToleranceInPixels);
  store.WriteInteger(s, "GoodPoints", GoodPoints);
  store.WriteFloat(s, "Risk", Risk);
  WriteBaseline(store, s);
  store.WriteBool(s, "DarkToLight", DarkToLight);
  WritePrefilter(store, s);
}

bool TLineEdgeFinderTool::Execute(void* image) {
  return RunLibraryFrame(image, [this](void* img) { return Measure(img); });
}

bool TLineEdgeFinderTool::Measure(void* image) {
  if (!CheckComb()) return false;
  const double k = PixelScale();
  TParamTree params(this->ArrState);
  AddComb(params, image, k);
  AddModeThreshold(params);
  AddFitParams(params, FitTolerance, ToleranceInPixels, k, GoodPoints, TraceLineCount, Risk);
  void* tree = params.Build();
  if (tree) tree = arrtools::lineEdgeFinder(this->ArrState, tree);
  if (!tree) return false;
  DrawChild(tree, "visualization.scanRect", 2, 1, 0, 1, true);
  DrawChild(tree, "visualization.baseLine", 5, 1, 14, 3, true);
  DrawChild(tree, "visualization.baseMiddleNormal", 0, 1, 0, 1, true);
  DrawChild(tree, "visualization.traceLines", 5, 1, 14, 3, true);
  DrawChild(tree, "visualization.traceLineSamples", 0, 1, 0, 1, false);
  DrawChild(tree, "visualization.edgePointClusters", 5, 1, 1, 1, true);
  void* lines = Child(tree, "measurements.lines", 1);
  void* gradients = Child(tree, "measurements.gradients", 1);
  void* fractions = Child(tree, "measurements.fitFraction", 1);
  void* noise = Child(tree, "measurements.fitNoise", 1);
  if (!lines || !gradients || !fractions || !noise || ArrElemType(lines) != kravik::t::Lin2f) return false;
  void* fitted = Child(tree, "visualization.fittedEdgePoints", 1);
  void* drawn = Child(tree, "visualization.edgeLines", 1);
  const int n = VecLength(lines);
  for (int i = 0; i < n; ++i) {
    double g = 0, f = 0, r = 0;
    // a vector shorter than "lines" ends the walk: its entries cannot be matched to lines
    if (!NumberAt(gradients, i, g) || !NumberAt(fractions, i, f) || !NumberAt(noise, i, r)) break;
    if ((g > 0) != DarkToLight) continue;
    const Lin2f line = vecData<Lin2f>(lines)[i];
    if (fitted && ArrElemType(fitted) == kravik::t::arr && i < VecLength(fitted))
      if (void* pts = vecData<void*>(fitted)[i]; IsVectorArray(pts))
        AddArrayOverlays(TagArr(this->ArrState, pts, "fittedEdgePoints"), 5, 1, 5, 3, true);
    if (drawn && ArrElemType(drawn) == kravik::t::Lin2f && i < VecLength(drawn))
      AddArrayOverlays(Lin2fToVecTagged(this->ArrState, vecData<Lin2f>(drawn)[i], "edgeLine"), 5, 1, 7, 2, true);
    const XYf centre = PointOnLin2f(line, 0.5);
    SetFloatValue("BaselineAngle", edge::Deg(AngleBetweenLin2f(UnitDirLin2f(Baseline), line)));
    SetFloatValue("Angle", edge::Deg(AngleXYf(line.d)));
    SetFloatValue("FitNoise", r);
    SetFloatValue("FitFraction", f * 100);
    SetFloatValue("Gradient", g);
    MoveOwnSystemTo(centre);
    SetPointValue("Center", centre);
    SetLineValue("Line", line);
    return true;
  }
  return false;
}

}  // namespace zyl
