/*
 * Picks one straight edge by the sign of its gradient. Measure's callback passes no polarity to
 * the library, so lines of either sign may come back; they are walked in the order returned, and
 * the first one matching DarkToLight is drawn, reported and used to place the own system. The
 * returned vectors run parallel, and the shared index ties a line to its gradient, fit values and
 * drawing.
 */
#include "tools/edge/LineEdgeFinderTool.h"

#include <string>

#include "foundation/LinesPlanes.h"
#include "foundation/XInifile.h"
#include "platform/arrtools/ArrToolsEdges.h"
#include "tools/edge/EdgeUnit.h"

namespace zyl {

void TLineEdgeFinderTool::DefineItems() {
  TLineFitTool::DefineItems();
  Baseline = Lin2f{{10, 10}, {10, 0}};
  TraceLineCount = 21;
  AddFloatResult("Gradient", "Gradient", 1, "");
  AddFloatResult("FitNoise", "Line fit", 1, "");
  AddFloatResult("BaselineAngle", "Base line angle", 2, "");
  AddFloatResult("Angle", "Angle", 2, "");
  AddFloatResult("FitFraction", "Line coverage", 1, "");
  AddPointResult("Center", "Center", 2, "");
  AddLineResult("Line", "Line", 2, "");
  AddCombItems();
  const TItemColor def = DefaultOverlayColor();
  for (const char* s : {"traceLineSamples.raw", "traceLineSamples.normalized", "traceLineSamples.filtered"})
    OverlayItems().AddItem(s, false, def);
  OverlayItems().AddItem("edgePointClusters", true, 0xFF00FF);
  OverlayItems().AddItem("fittedEdgePoints", true, 0x00FF00);
  OverlayItems().AddItem("edgeLine", true, 0xFF0000);
}

void TLineEdgeFinderTool::ReadConfig(IXInifile& store, const std::string& section) {
  ReadFitConfig(store, section);
  // This setting does not go into the parameter tree; it only steers the choice among the returned
  // lines in Measure.
  DarkToLight = store.ReadBool(section, "DarkToLight", DarkToLight);
  ReadPrefilter(store, section);
}

void TLineEdgeFinderTool::WriteConfig(IXInifile& store, const std::string& section) {
  WriteFitConfig(store, section);
  store.WriteBool(section, "DarkToLight", DarkToLight);
  WritePrefilter(store, section);
}

bool TLineEdgeFinderTool::Measure(void* image) {
  void* tree = MeasureComb(image, arrtools::lineEdgeFinder, [this](TParamTree& params, double k) {
    AddModeThreshold(params);
    AddFitParams(params, k);
  });
  if (!tree) return false;
  DrawComb(tree);
  DrawChild(tree, "visualization.traceLineSamples", 0, 1, 0, 1, false);
  DrawChild(tree, "visualization.edgePointClusters", 5, 1, 1, 1, true);
  void* lines = Child(tree, "measurements.lines", 1);
  void* gradients = Child(tree, "measurements.gradients", 1);
  void* fractions = Child(tree, "measurements.fitFraction", 1);
  void* noise = Child(tree, "measurements.fitNoise", 1);
  // These four children are required. The two fetched next only serve drawing, and their absence
  // costs overlays but no results.
  if (!lines || !gradients || !fractions || !noise || ArrElemType(lines) != kravik::t::Lin2f) return false;
  void* fitted = Child(tree, "visualization.fittedEdgePoints", 1);
  void* drawn = Child(tree, "visualization.edgeLines", 1);
  const int n = VecLength(lines);
  for (int i = 0; i < n; ++i) {
    double g = 0, f = 0, r = 0;
    // a vector shorter than "lines" ends the walk: its entries cannot be matched to lines
    if (!NumberAt(gradients, i, g) || !NumberAt(fractions, i, f) || !NumberAt(noise, i, r)) break;
    // A positive gradient counts as dark to light, and 0 falls in with the negative ones. With
    // gradients -12, 8 and 20 and DarkToLight set, the line at index 1 is taken: the first match,
    // not the steepest.
    if ((g > 0) != DarkToLight) continue;
    const Lin2f line = vecData<Lin2f>(lines)[i];
    // Fitted points come as one array per line, so i is checked against this vector's own length,
    // which may be shorter than that of lines.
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
  // Reached when no line came back, none had the wanted sign, or a vector ran short before a
  // match; none of the results above is set then.
  return false;
}

}  // namespace zyl
