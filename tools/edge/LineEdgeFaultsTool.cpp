/*
 * Fits one straight edge and grades its faults in four classes, the measuring itself being done by
 * the library. Measure sends the fit settings and three parallel arrays of class limits through
 * MeasureComb, draws the outcome, and checks that the whole set of measurements is present before
 * it fills in results. Configuration keys, parameters and result items share one class numbering,
 * in which array index 0 is suffix 1. DrawIncomingAxes runs before the own system is moved to the
 * fitted line's midpoint, which is the last step.
 */
#include "tools/edge/LineEdgeFaultsTool.h"

#include <string>

#include "checker/ToolMapping.h"
#include "foundation/LinesPlanes.h"
#include "foundation/SectionPath.h"
#include "foundation/XInifile.h"
#include "platform/arrtools/ArrToolsEdges.h"
#include "tools/edge/EdgeUnit.h"

namespace zyl {

void DrawIncomingAxes(TEdgeLibraryTool& tool) {
  kravik::ArrState state = tool.ArrState;
  // The axes are mapped to pixels first and made unit length afterwards, so -10 to 100 counts
  // pixels at any scale. If one local unit covered 5 pixels, the axis would otherwise be drawn
  // from -50 to 500.
  const Lin2f x = UnitDirLin2f(LocalToPixLine(tool, state, Lin2f{{0, 0}, {1, 0}}));
  const Lin2f y = UnitDirLin2f(LocalToPixLine(tool, state, Lin2f{{0, 0}, {0, 1}}));
  void* axes = NewLin2fVecTagged(state, {SubLin2f(x, -10, 100), SubLin2f(y, -10, 100)}, "axes");
  if (axes) tool.AddArrayOverlays(axes, 5, 1, 14, 7, true);
}

void TLineEdgeFaultsTool::DefineItems() {
  TLineFitTool::DefineItems();
  // The second pair is a direction, not an end point: this base line runs from (10, 10) to (20,
  // 10). It replaces whatever the base class set.
  Baseline = Lin2f{{10, 10}, {10, 0}};
  TraceLineCount = 21;
  AddFloatResult("FitNoise", "Line fit", 1, "");
  AddFloatResult("BaselineAngle", "Base line angle", 2, "");
  AddFloatResult("Angle", "Angle", 2, "");
  AddFloatResult("FitFraction", "Line coverage", 1, "");
  AddFloatResult("FaultCount", "Number of errors", 0, "");
  AddFloatResult("MissingEdges", "Missing edge points", 0, "");
  for (int k = 1; k <= 4; ++k) AddFloatResult("Interpolated" + std::to_string(k), "Interpolated edgepoints" + std::to_string(k), 0, "");
  for (int k = 1; k <= 4; ++k) AddFloatResult("FaultCount" + std::to_string(k), "Number of errors" + std::to_string(k), 0, "");
  for (int k = 1; k <= 4; ++k) AddFloatResult("MaxFaultArea" + std::to_string(k), "Area of largest error" + std::to_string(k), 3, "");
  AddPointResult("Center", "Center", 2, "");
  AddLineResult("Line", "Line", 2, "");
  const TItemColor def = DefaultOverlayColor();
  OverlayItems().AddItem("axes", false, def);
  OverlayItems().AddItem("baseLine", false, def);
  OverlayItems().AddItem("scanRect", true, def);
  OverlayItems().AddItem("baseMiddleNormal", false, def);
  OverlayItems().AddItem("traceLines", false, def);
  for (const char* s : {"traceLineSamples.raw", "traceLineSamples.normalized", "traceLineSamples.filtered"})
    OverlayItems().AddItem(s, false, def);
  OverlayItems().AddItem("edgePoints", true, 0xFF00FF);
  OverlayItems().AddItem("fittedEdgePoints", true, 0x008000);
  OverlayItems().AddItem("edgeLine", true, 0xFF0000);
  OverlayItems().AddItem("faultPoints", true, 0x0000FF);
  OverlayItems().AddItem("missingPoints", true, def);
}

void TLineEdgeFaultsTool::ReadConfig(IXInifile& store, const std::string& section) {
  TLineFitTool::ReadConfig(store, section);
  const std::string& s = section;
  FindFirst = store.ReadBool(s, "FindFirst", FindFirst);
  DoInterpolate = store.ReadBool(s, "DoInterpolate", DoInterpolate);
  Mode = store.ReadInteger(s, "Mode", Mode);
  // Falls back to true and not to the present value, as the neighbouring settings do, so a section
  // without the key turns it on.
  ToleranceInPixels = store.ReadBool(s, "ToleranceInPixels", true);
  FitTolerance = static_cast<float>(store.ReadFloat(s, "FitTolerance", FitTolerance));
  // the count of trace lines comes first: an old share of good points is taken of it
  ReadBaseline(store, s);
  GoodPoints = ReadGoodPoints(store, s, GoodPoints);
  Risk = static_cast<float>(store.ReadFloat(s, "Risk", Risk));
  for (int k = 0; k < 4; ++k) ActiveTol[k] = store.ReadBool(s, "ActiveTol" + std::to_string(k + 1), ActiveTol[k]);
  for (int k = 0; k < 4; ++k) FaultWid[k] = static_cast<float>(store.ReadFloat(s, "FaultWid" + std::to_string(k + 1), FaultWid[k]));
  for (int k = 0; k < 4; ++k) FaultLen[k] = static_cast<float>(store.ReadFloat(s, "FaultLen" + std::to_string(k + 1), FaultLen[k]));
  const std::string trace = JoinSectionPath({s, "TraceLine"});
  // A missing key resets Polarity to 0, even if it held another value before.
  Polarity = store.ValueExists(trace, "Polarity") ? store.ReadInteger(trace, "Polarity", 0) : 0;
  ReadPrefilter(store, s);
}

void TLineEdgeFaultsTool::WriteConfig(IXInifile& store, const std::string& section) {
  TLineFitTool::WriteConfig(store, section);
  const std::string& s = section;
  store.WriteBool(s, "FindFirst", FindFirst);
  store.WriteBool(s, "DoInterpolate", DoInterpolate);
  store.WriteInteger(s, "Mode", Mode);
  store.WriteBool(s, "ToleranceInPixels", ToleranceInPixels);
  store.WriteFloat(s, "FitTolerance", FitTolerance);
  store.WriteInteger(s, "GoodPoints", GoodPoints);
  store.WriteFloat(s, "Risk", Risk);
  // Keys count from 1, so ActiveTol[0] is stored as ActiveTol1, the name that ReadConfig looks
  // for.
  for (int k = 0; k < 4; ++k) store.WriteBool(s, "ActiveTol" + std::to_string(k + 1), ActiveTol[k]);
  for (int k = 0; k < 4; ++k) store.WriteFloat(s, "FaultWid" + std::to_string(k + 1), FaultWid[k]);
  for (int k = 0; k < 4; ++k) store.WriteFloat(s, "FaultLen" + std::to_string(k + 1), FaultLen[k]);
  WriteBaseline(store, s);
  store.WriteInteger(JoinSectionPath({s, "TraceLine"}), "Polarity", Polarity);
  WritePrefilter(store, s);
}

bool TLineEdgeFaultsTool::Measure(void* image) {
  void* tree = MeasureComb(image, arrtools::lineEdgeFaults, [this](TParamTree& params, double k) {
    params.UInt("findFirst", FindFirst ? 1 : 0).UInt("doInterpolate", DoInterpolate ? 1 : 0);
    AddModeThreshold(params);
    params.UInt("polarity", static_cast<uint32_t>(std::max(0, Polarity)));
    AddFitParams(params, k);
    // Entry i of the three arrays describes the same class, so their order has to stay in step:
    // with ActiveTol[1] set, FaultWid[1] = 0.5 and FaultLen[1] = 3, class 2 is active with those
    // two thresholds.
    params.UInts("activationFlags", {ActiveTol[0] ? 1u : 0u, ActiveTol[1] ? 1u : 0u, ActiveTol[2] ? 1u : 0u, ActiveTol[3] ? 1u : 0u})
        .Floats("faultThresholds", {FaultWid[0], FaultWid[1], FaultWid[2], FaultWid[3]})
        .Floats("faultLengthThresholds", {FaultLen[0], FaultLen[1], FaultLen[2], FaultLen[3]});
  });
  if (!tree) return false;
  // Drawing comes before the check of the measurements, so the overlays are there even when the
  // method then returns false.
  DrawIncomingAxes(*this);
  DrawComb(tree);
  DrawChild(tree, "visualization.traceLineSamples", 0, 1, 0, 1, false);
  DrawChild(tree, "visualization.edgePoints", 5, 1, 1, 1, true);
  DrawChild(tree, "visualization.edgeLine", 5, 1, 7, 2, true);
  DrawChild(tree, "visualization.fittedEdgePoints", 5, 1, 1, 1, true);
  DrawChild(tree, "visualization.faultPoints", 5, 1, 1, 2, true);
  DrawChild(tree, "visualization.missingPoints", 5, 1, 1, 2, true);
  void* line = Child(tree, "measurements.line", 1);
  void* fraction = Child(tree, "measurements.fitFraction", 1);
  void* noise = Child(tree, "measurements.fitNoise", 1);
  void* counts = Child(tree, "measurements.faultCounts", 4);
  void* total = Child(tree, "measurements.nFaults", 1);
  void* areas = Child(tree, "measurements.maxFaultAreas", 4);
  void* missing = Child(tree, "measurements.missingEdges", 1);
  void* interpolated = Child(tree, "measurements.interpolatedEdges", 4);
  // The run fails before any value below is set if one of the eight children is missing or the
  // line has another element type, so results are not filled in from half a tree.
  if (!line || !fraction || !noise || !counts || !total || !areas || !missing || !interpolated ||
      ArrElemType(line) != kravik::t::Lin2f)
    return false;
  const Lin2f l = vecData<Lin2f>(line)[0];
  // The line's direction spans the whole segment, so 0.5 is its midpoint: from (10, 20) with
  // direction (40, 0) it is (30, 20).
  const XYf centre = PointOnLin2f(l, 0.5);
  double v = 0;
  SetFloatValue("BaselineAngle", edge::Deg(AngleBetweenLin2f(UnitDirLin2f(Baseline), l)));
  SetFloatValue("Angle", edge::Deg(AngleXYf(l.d)));
  if (NumberAt(noise, 0, v)) SetFloatValue("FitNoise", v);
  // The library's fraction is reported as a percentage, 0.85 becoming 85.
  if (NumberAt(fraction, 0, v)) SetFloatValue("FitFraction", v * 100);
  if (NumberAt(total, 0, v)) SetFloatValue("FaultCount", v);
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i + 1);
    // Vector index i goes to the item numbered i + 1, a name that DefineItems built in the same
    // way; an item whose number cannot be read is skipped.
    if (NumberAt(counts, i, v)) SetFloatValue("FaultCount" + n, v);
    if (NumberAt(areas, i, v)) SetFloatValue("MaxFaultArea" + n, v);
    if (NumberAt(interpolated, i, v)) SetFloatValue("Interpolated" + n, v);
  }
  if (NumberAt(missing, 0, v)) SetFloatValue("MissingEdges", v);
  SetPointValue("Center", centre);
  SetLineValue("Line", l);
  MoveOwnSystemTo(centre);
  // True means that the line was measured; faults, however many, do not fail the run here.
  return true;
}

}  // namespace zyl
