/*
 * Measures the width between two opposite edges by having the library search along a comb of trace
 * lines set on a base line. Measure passes mode, polarity and fit settings through MeasureComb,
 * draws the returned visualization, then copies the measurements one by one into the result items.
 * The centre arrives as a distance from the base line and is turned into a point here, to which
 * the own system moves.
 */
#include "tools/edge/LineEdgeCaliperTool.h"

#include <string>

#include "foundation/LinesPlanes.h"
#include "foundation/SectionPath.h"
#include "foundation/XInifile.h"
#include "platform/arrtools/ArrToolsEdges.h"
#include "tools/edge/EdgeUnit.h"

namespace zyl {

namespace {
const char* const kSampleItems[] = {"leftTraceLineSamples.raw",  "leftTraceLineSamples.normalized",
                                    "leftTraceLineSamples.filtered", "rightTraceLineSamples.raw",
                                    "rightTraceLineSamples.normalized", "rightTraceLineSamples.filtered"};
}  // namespace

void TLineEdgeCaliperTool::DefineItems() {
  TLineFitTool::DefineItems();
  // Baseline and TraceLineCount get this tool's defaults after the base class has run, so anything
  // assigned to them earlier is lost.
  Baseline = Lin2f{{0, 0}, {0, 100}};
  TraceLineCount = 21;
  AddFloatResult("Width", "Width", 1, "");
  AddFloatResult("Parallelity", "Parallelity", 3, "");
  AddFloatResult("ParallelityAngle", "Parallelity angle", 2, "Degrees");
  AddFloatResult("BaselineAngle", "Base line angle", 2, "Degrees");
  AddFloatResult("FitNoise0", "Line fit1", 1, "");
  AddFloatResult("FitNoise1", "Line fit2", 1, "");
  AddPointResult("Center", "Center", 2, "");
  AddLineResult("Line1", "Line1", 2, "");
  AddLineResult("Line2", "Line2", 2, "");
  AddLineResult("MiddleLine", "Center line", 2, "");
  AddCombItems();
  const TItemColor def = DefaultOverlayColor();
  for (const char* item : kSampleItems) OverlayItems().AddItem(item, false, def);
  OverlayItems().AddItem("edgePointClusters", true, 0xFF00FF);
  OverlayItems().AddItem("fittedEdgePoints", true, 0x008000);
  OverlayItems().AddItem("edgeLines", true, 0xFF0000);
  for (const char* s : {"bandLine", "widthLine", "centerPoint"}) OverlayItems().AddItem(s, false, def);
}

void TLineEdgeCaliperTool::ReadConfig(IXInifile& store, const std::string& section) {
  ReadFitConfig(store, section);
  // The present value is the fallback, so a section without the key leaves Polarity unchanged.
  Polarity = store.ReadInteger(JoinSectionPath({section, "TraceLine"}), "Polarity", Polarity);
  ReadPrefilter(store, section);
}

void TLineEdgeCaliperTool::WriteConfig(IXInifile& store, const std::string& section) {
  WriteFitConfig(store, section);
  store.WriteInteger(JoinSectionPath({section, "TraceLine"}), "Polarity", Polarity);
  WritePrefilter(store, section);
}

bool TLineEdgeCaliperTool::Measure(void* image) {
  void* tree = MeasureComb(image, arrtools::lineEdgeCaliper, [this](TParamTree& params, double k) {
    AddModeThreshold(params);
    // A negative Polarity goes in as 0, all transitions; the cast alone would turn -1 into
    // 4294967295.
    params.UInt("polarity", static_cast<uint32_t>(std::max(0, Polarity)));
    AddFitParams(params, k);
  });
  if (!tree) return false;
  DrawComb(tree);
  DrawChild(tree, "visualization.leftTraceLineSamples", 0, 1, 0, 1, false);
  DrawChild(tree, "visualization.rightTraceLineSamples", 0, 1, 0, 1, false);
  DrawChild(tree, "visualization.edgePointClusters", 5, 1, 1, 1, true);
  DrawChild(tree, "visualization.fittedEdgePoints", 5, 1, 5, 3, true);
  DrawChild(tree, "visualization.edgeLines", 5, 1, 7, 2, true);
  DrawChild(tree, "visualization.bandLine", 0, 1, 0, 1, true);
  DrawChild(tree, "visualization.widthLine", 0, 1, 0, 1, true);
  DrawChild(tree, "visualization.centerPoint", 5, 1, 1, 3, true);
  double v = 0;
  // Each result is set only if its number can be read; otherwise its item is left alone and the
  // next one is tried.
  if (NumberAt(Child(tree, "measurements.width", 1), 0, v)) SetFloatValue("Width", v);
  if (NumberAt(Child(tree, "measurements.parallelity", 1), 0, v)) SetFloatValue("Parallelity", v);
  if (NumberAt(Child(tree, "measurements.parallelityAngle", 1), 0, v)) SetFloatValue("ParallelityAngle", edge::Deg(v));
  if (NumberAt(Child(tree, "measurements.baseLineAngle", 1), 0, v)) SetFloatValue("BaselineAngle", edge::Deg(v));
  if (void* noise = Child(tree, "measurements.fitNoise", 1)) {
    if (NumberAt(noise, 0, v)) SetFloatValue("FitNoise0", v);
    if (NumberAt(noise, 1, v)) SetFloatValue("FitNoise1", v);
  }
  if (void* lines = Child(tree, "measurements.lines", 1); lines && ArrElemType(lines) == kravik::t::Lin2f) {
    SetLineValue("Line1", vecData<Lin2f>(lines)[0]);
    // A single line sets Line1 alone; the length check keeps element 1 from being read when it is
    // absent.
    if (VecLength(lines) >= 2) SetLineValue("Line2", vecData<Lin2f>(lines)[1]);
  }
  if (void* middle = Child(tree, "measurements.middleLine", 1); middle && ArrElemType(middle) == kravik::t::Lin2f)
    SetLineValue("MiddleLine", vecData<Lin2f>(middle)[0]);
  if (NumberAt(Child(tree, "measurements.center", 1), 0, v)) {
    // v is a distance along the perpendicular at the base line's middle, so that direction has to
    // be of unit length first. With the default base line from (0, 0) to (0, 100) and v = 3, the
    // centre lies 3 units to the side of (0, 50).
    const XYf c = PointOnLin2f(UnitDirLin2f(PerpLin2fAtMid(Baseline)), v);
    MoveOwnSystemTo(c);
    SetPointValue("Center", c);
  }
  // Width alone decides success: it has to be assigned and above 0. Missing lines, noise or centre
  // do not fail the run.
  return GetResultFloat("Width") > 0 && Results().FindItem("Width")->Assigned();
}

}  // namespace zyl
