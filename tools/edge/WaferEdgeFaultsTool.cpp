/*
 * Measures faults along one side of the wafer located by the referenced TFindWaferTool. Execute
 * checks the reference and the image, then runs Measure inside RunLibraryFrame; Measure packs the
 * settings and the wafer size into a parameter tree, hands it to arrtools::lineEdgeFaults, draws
 * the returned visualization and publishes the returned measurements. The result names declared in
 * DefineItems are the same strings by which Execute and Measure set the values, so both places
 * must change together.
 */
#include "tools/edge/WaferEdgeFaultsTool.h"

#include <algorithm>
#include <string>

#include "checker/ToolMapping.h"
#include "foundation/SectionPath.h"
#include "foundation/StopwatchStack.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"
#include "platform/arrtools/ArrToolsEdges.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/edge/EdgeUnit.h"
#include "tools/edge/LineEdgeFaultsTool.h"
#include "tools/edge/FindWaferTool.h"

namespace zyl {

TFindWaferTool* FindWaferReference(const TCustomCheckerTool& tool) {
  // Null both when there is no reference and when the reference is a tool of another type; Execute
  // treats the two alike.
  return dynamic_cast<TFindWaferTool*>(tool.Reference());
}

void TWaferEdgeFaultsTool::DefineItems() {
  TEdgeLibraryTool::DefineItems();
  AddFloatResult("FitNoise", "Line-fit", 2, "mm");
  AddFloatResult("FitFraction", "Line coverage", 0, "%");
  AddFloatResult("FaultCount", "Number of errors", 0, "");
  // Creates FaultCount1 to FaultCount4, one for each FaultWid and FaultLen pair; Measure builds
  // the same names from k + 1.
  for (int k = 1; k <= 4; ++k) AddFloatResult("FaultCount" + std::to_string(k), "Number of errors" + std::to_string(k), 0, "");
  AddFloatResult("Accepted", "Analysis OK", 0, "Bool");
  for (const char* item : {"axes", "scanRect", "baseLine", "baseMiddleNormal", "traceLines", "traceLineSamples.raw",
                           "traceLineSamples.normalized", "traceLineSamples.filtered"})
    OverlayItems().AddItem(item, true, 0xFF0000);
  OverlayItems().AddItem("edgePoints", true, 0x00FFFF);
  OverlayItems().AddItem("edgeLine", false, 0x008000);
  OverlayItems().AddItem("fittedEdgePoints", true, 0x00FF00);
  OverlayItems().AddItem("faultPoints", true, 0x0000FF);
}

// Each read passes the current value as the default, so a key missing in the store leaves the
// setting as it was. The key "Step" occurs in two subsections: under Baseline it is CombStep,
// under TraceLine it is TraceStep.
void TWaferEdgeFaultsTool::ReadConfig(IXInifile& store, const std::string& section) {
  TEdgeLibraryTool::ReadConfig(store, section);
  const std::string& s = section;
  const std::string base = JoinSectionPath({s, "Baseline"}), trace = JoinSectionPath({s, "TraceLine"}),
                    pre = JoinSectionPath({s, "Prefilter"});
  Mode = store.ReadInteger(s, "Mode", Mode);
  FitTolerance = static_cast<float>(store.ReadFloat(s, "FitTolerance", FitTolerance));
  GoodFraction = static_cast<float>(store.ReadFloat(s, "GoodFraction", GoodFraction));
  Risk = static_cast<float>(store.ReadFloat(s, "Risk", Risk));
  // Keys count from 1 and the array from 0, so FaultWid[0] is stored as "FaultWid1".
  for (int k = 0; k < 4; ++k) FaultWid[k] = static_cast<float>(store.ReadFloat(s, "FaultWid" + std::to_string(k + 1), FaultWid[k]));
  for (int k = 0; k < 4; ++k) FaultLen[k] = static_cast<float>(store.ReadFloat(s, "FaultLen" + std::to_string(k + 1), FaultLen[k]));
  CornerDist = static_cast<float>(store.ReadFloat(base, "CornerDist", CornerDist));
  CombStep = static_cast<float>(store.ReadFloat(base, "Step", CombStep));
  Rotation = static_cast<float>(store.ReadFloat(base, "Rotation", Rotation));
  TraceStart = static_cast<float>(store.ReadFloat(trace, "Start", TraceStart));
  TraceStop = static_cast<float>(store.ReadFloat(trace, "Stop", TraceStop));
  TraceStep = static_cast<float>(store.ReadFloat(trace, "Step", TraceStep));
  TraceWidth = store.ReadInteger(trace, "Width", TraceWidth);
  Threshold = static_cast<float>(store.ReadFloat(trace, "Threshold", Threshold));
  MaxEdges = store.ReadInteger(trace, "MaxEdges", MaxEdges);
  SmoothBase = store.ReadInteger(pre, "SmoothBase", SmoothBase);
  SmoothCount = store.ReadInteger(pre, "SmoothCount", SmoothCount);
  Differentiation = store.ReadInteger(pre, "Differentiation", Differentiation);
}

// Mirrors ReadConfig key by key and subsection by subsection; a setting added to only one of the
// two would not survive saving and loading.
void TWaferEdgeFaultsTool::WriteConfig(IXInifile& store, const std::string& section) {
  TEdgeLibraryTool::WriteConfig(store, section);
  const std::string& s = section;
  const std::string base = JoinSectionPath({s, "Baseline"}), trace = JoinSectionPath({s, "TraceLine"}),
                    pre = JoinSectionPath({s, "Prefilter"});
  store.WriteInteger(s, "Mode", Mode);
  store.WriteFloat(s, "FitTolerance", FitTolerance);
  store.WriteFloat(s, "GoodFraction", GoodFraction);
  store.WriteFloat(s, "Risk", Risk);
  for (int k = 0; k < 4; ++k) store.WriteFloat(s, "FaultWid" + std::to_string(k + 1), FaultWid[k]);
  for (int k = 0; k < 4; ++k) store.WriteFloat(s, "FaultLen" + std::to_string(k + 1), FaultLen[k]);
  store.WriteFloat(base, "CornerDist", CornerDist);
  store.WriteFloat(base, "Step", CombStep);
  store.WriteFloat(base, "Rotation", Rotation);
  store.WriteFloat(trace, "Start", TraceStart);
  store.WriteFloat(trace, "Stop", TraceStop);
  store.WriteFloat(trace, "Step", TraceStep);
  store.WriteInteger(trace, "Width", TraceWidth);
  store.WriteFloat(trace, "Threshold", Threshold);
  store.WriteInteger(trace, "MaxEdges", MaxEdges);
  store.WriteInteger(pre, "SmoothBase", SmoothBase);
  store.WriteInteger(pre, "SmoothCount", SmoothCount);
  store.WriteInteger(pre, "Differentiation", Differentiation);
}

bool TWaferEdgeFaultsTool::Execute(void* image) {
  // Reset before the checks, so that no early return leaves a reference system from the previous
  // run marked as valid.
  ReferenceValid = false;
  TFindWaferTool* wafer = FindWaferReference(*this);
  if (!wafer) {
    SetStatusText("This tool must reference a findWafer tool");
    return false;
  }
  if (!IsMatrixArray(image)) {
    SetStatusText("Bad image pointer");
    return false;
  }
  // The wafer's size and position are the basis of the measurement, so nothing is searched until
  // its edges are complete; no status text is set here.
  if (!wafer->EdgesComplete) return false;
  const bool valid = RunLibraryFrame(image, [this, wafer](void* img) { return Measure(img, *wafer); });
  // Written for failed measurements too, as 0; the early returns above do not reach it.
  SetFloatValue("Accepted", valid ? 1 : 0);
  return valid;
}

bool TWaferEdgeFaultsTool::Measure(void* image, const TFindWaferTool& wafer) {
  const double s = wafer.CurrentWaferSize;
  // Both corners take CornerDist off the side, so it must be less than half of it: with s = 156, a
  // distance of 80 fails against 78. The negated form also rejects NaN, and a wafer size of 0
  // fails for any distance that is not negative.
  if (!(CornerDist < s / 2)) {
    SetStatusText("Corner distance leaves no edge to search");
    return false;
  }
  kravik::ArrState state = this->ArrState;
  TParamTree params(state);
  // The base line starts at a corner of a square centred on the origin, and Rotation turns it to
  // another side. With s = 156 and CornerDist 5 it starts at (−78, −78) and the comb runs from 5
  // to 151, leaving out 5 at either end. Integer settings are raised to at least 0 before the
  // cast, as −1 would otherwise become 4294967295.
  params.Image(image)
      .Matrix("toObj", MulM33f(GetReferenceSystem(), RotationM33f(edge::Rad(Rotation))))
      .Line("baseLine", Lin2f{{static_cast<float>(-s / 2), static_cast<float>(-s / 2)}, {0, 1}})
      .Float("combStart", CornerDist)
      .Float("combStop", s - CornerDist)
      .Float("combStep", CombStep)
      .Float("start", TraceStart)
      .Float("stop", TraceStop)
      .Float("step", TraceStep)
      .UInt("width", static_cast<uint32_t>(std::max(0, TraceWidth)))
      .UInt("smoothBase", static_cast<uint32_t>(std::max(0, SmoothBase)))
      .UInt("smoothCount", static_cast<uint32_t>(std::max(0, SmoothCount)))
      .UInt("differentiation", static_cast<uint32_t>(std::max(0, Differentiation)))
      .UInt("mode", static_cast<uint32_t>(std::max(0, Mode)))
      .Float("threshold", Threshold)
      .UInt("maxEdges", static_cast<uint32_t>(std::max(0, MaxEdges)))
      .Float("fitTolerance", FitTolerance)
      .Float("goodFraction", GoodFraction)
      .Float("risk", Risk)
      .Floats("faultThresholds", {FaultWid[0], FaultWid[1], FaultWid[2], FaultWid[3]})
      .Floats("faultLengthThresholds", {FaultLen[0], FaultLen[1], FaultLen[2], FaultLen[3]});
  // the calibration under the tag "calib": a copy of its child list, so the shared one keeps its own
  if (void* calib = GetCalibration(*this); IsVectorArray(calib) && ArrElemType(calib) == kravik::t::arr) {
    // Only the list and its tag are new; the entries are the same child pointers, so the
    // calibration data must not be changed through this copy. Without a list-type calibration the
    // entry is left out.
    void* copy = NewTaggedVec(state, kravik::t::arr, VecLength(calib), "calib");
    if (copy) std::copy(vecData<void*>(calib), vecData<void*>(calib) + VecLength(calib), vecData<void*>(copy));
    params.Add(copy);
  }
  void* tree = params.Build();
  // Push and pop must stay paired, so a null tree is tested inside the timed stretch and the
  // return on failure comes after the pop.
  TimerPush("WaferEdgeFaults");
  if (tree) tree = arrtools::lineEdgeFaults(state, tree);
  TimerPop();
  if (!tree) return false;
  // Drawing comes before the measurements are read, so the overlay shows what was found even if a
  // value is missing and the run turns out invalid.
  DrawIncomingAxes(*this);
  DrawChild(tree, "visualization.scanRect", 2, 1, 0, 1, true);
  DrawChild(tree, "visualization.baseLine", 5, 1, 14, 3, true);
  DrawChild(tree, "visualization.baseMiddleNormal", 0, 1, 0, 1, true);
  DrawChild(tree, "visualization.traceLines", 5, 1, 14, 3, true);
  DrawChild(tree, "visualization.traceLineSamples", 0, 1, 0, 1, false);
  DrawChild(tree, "visualization.edgePoints", 5, 1, 1, 1, true);
  DrawChild(tree, "visualization.edgeLine", 5, 1, 7, 2, true);
  DrawChild(tree, "visualization.fittedEdgePoints", 5, 1, 1, 1, true);
  DrawChild(tree, "visualization.faultPoints", 5, 1, 1, 2, true);
  // A missing measurement makes the run invalid but does not end it; the remaining values are
  // still published.
  bool valid = true;
  double v = 0;
  if (NumberAt(Child(tree, "measurements.fitNoise", 1), 0, v)) SetFloatValue("FitNoise", v);
  else valid = false;
  // The library gives a fraction while the result is declared in percent: 0.97 becomes 97.
  if (NumberAt(Child(tree, "measurements.fitFraction", 1), 0, v)) SetFloatValue("FitFraction", v * 100);
  else valid = false;
  if (NumberAt(Child(tree, "measurements.nFaults", 1), 0, v)) SetFloatValue("FaultCount", v);
  else valid = false;
  if (void* counts = Child(tree, "measurements.faultCounts", 4)) {
    // Only a missing faultCounts makes the run invalid; a single entry that cannot be read just
    // leaves its FaultCount result unset here.
    for (int k = 0; k < 4; ++k)
      if (NumberAt(counts, k, v)) SetFloatValue("FaultCount" + std::to_string(k + 1), v);
  } else {
    valid = false;
  }
  return valid;
}

}  // namespace zyl
