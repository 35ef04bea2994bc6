/*
 * Sets up the keys, results and overlay items of the simpler polyline fault tool and publishes
 * what a fault run finds. DefineItems has to come first, since reading the configuration and
 * running both look up keys and results by the names it registers. Execute passes FindFaults to
 * RunExecute. FindFaults lets a plef::TFaultRun do the measuring and then copies its texts, counts
 * and largest faults into the results. The configuration methods call the base class first and
 * then handle the dynamic parameters and the polygon list.
 */
#include "tools/polygon/PolyLineEdgeFaults.h"

#include "checker/ToolMapping.h"
#include "foundation/VrkXXInifile.h"
#include "tools/polygon/PolyLineFaults.h"

namespace zyl {

namespace {

// The table is built once, on the first call, and shared by all instances of the tool. The run
// looks its settings up by these names, so a renamed key must also be renamed in the fault walk.
// Depth.Min has a value but no Active key, because Faults1 applies the minimum depth
// unconditionally.
const std::vector<TPolygonKeyDef>& KeyTable() {
  static const polygonkeys::TKeys keys = polygonkeys::Join({
      {
          {'q', "OffsetX", 0, nullptr, "", "OffsetY", nullptr, 0},
      },
      polygonkeys::TraceKeys(false),
      {
          {'f', "Threshold", 10},
          {'i', "Polarity", 0},
          {'i', "EdgeMode", 0},
          {'i', "EdgeSelect", 1},
          {'b', "PixTol", 1},
          {'b', "Faults.Active", 1},
          {'f', "Depth.Min.Value", 2},
          {'b', "Depth.Max.Active", 0},
          {'f', "Depth.Max.Value", 0},
          {'b', "Width.Min.Active", 1},
          {'f', "Width.Min.Value", 3},
          {'b', "Width.Max.Active", 0},
          {'f', "Width.Max.Value", 0},
          {'b', "Area.Min.Active", 0},
          {'f', "Area.Min.Value", 10},
          {'b', "Area.Max.Active", 0},
          {'f', "Area.Max.Value", 0},
          {'b', "Interpolate", 1},
          {'i', "MaxInterpolate", 3},
          {'b', "Gaps.Active", 1},
          {'b', "Gaps.Depth.Active", 0},
          {'f', "Gaps.Depth.Value", 10},
          {'i', "Gap.Min", 1},
          {'b', "Gap.Max.Active", 0},
          {'i', "Gap.Max", 1},
          {'b', "ClosedPolygons", 0},
          {'t', "Pathfile", 0, nullptr, ""},
          {'b', "ReadFileAtStartup", 0},
          {'b', "StringResult", 0},
          {'b', "MatchResult", 1},
          {'i', "SampleMode", 0},
          {'t', "Selection", 0, nullptr, "1"},
          {'i', "PolygonNumber", 1},
          {'t', "GridString", 0, nullptr, "[(2;2)(0;0)(100;100)(-10;-10)]"},
          {'b', "EdgeMatch", 0},
          {'i', "EdgeMatchCount", 2},
          {'i', "EdgeMatchType", 0},
          {'f', "KeepPercent", 80},
          {'b', "StopPercentActive", 0},
          {'f', "StopPercent", 50},
      }
  });
  return keys;
}

}  // namespace

TPolyLineEdgeFaults::TPolyLineEdgeFaults(TChecker& checker, const std::string& name)
    : TPolygonToolBase(checker, name) {
  // Keep this in step with KeyTable, which lists Threshold but neither MaxThreshold nor
  // MaxThresholdActive.
  HasMaxThresholdKeys = false;
}

void TPolyLineEdgeFaults::DefineItems() {
  TPolygonToolBase::DefineItems();
  ProvidedReferenceKinds.Kind2D = false;  // no child reference
  AddKeys(KeyTable());
  polygons_.Clear();
  polygons_.SetMinPoints(2);
  OffsetIsZero = true;
  plef::DefineFaultCounts(*this);
  // Indexed results are numbered from 1 to kMaxIndexed. FindFaults may only write to names
  // registered here, so both loops use the same limit.
  for (int i = 1; i <= kMaxIndexed; ++i) {
    AddFloatResult(IndexedName("Pathindex", i), IndexedName("Line index", i), 0, "");
    AddFloatResult(IndexedName("Depth", i), IndexedName("Depth", i), 2, "");
    AddFloatResult(IndexedName("Width", i), IndexedName("Width", i), 2, "");
    AddFloatResult(IndexedName("Area", i), IndexedName("Area", i), 2, "");
    AddFloatResult(IndexedName("Direction", i), IndexedName("Direction", i), 0, "");
    AddPointResult(IndexedName("Center", i), IndexedName("Center", i), 2, "");
  }
  AddTextResult("EdgePoints", "Edge points");
  AddTextResult("MatchPercent", "Match percent");
  plef::DefineFaultItems(OverlayItems(), false);
  AddPolygonActions(false);
}

void TPolyLineEdgeFaults::ReadConfig(IXInifile& store, const std::string& section) {
  TPolygonToolBase::ReadConfig(store, section);
  ReadDynParams(store, section);
  // This test needs the offsets just loaded, so it has to stay after ReadDynParams.
  OffsetIsZero = F("OffsetX") == 0 && F("OffsetY") == 0;
  ReadPolygons(store, section, true);
}

void TPolyLineEdgeFaults::WriteConfig(IXInifile& store, const std::string& section) {
  TPolygonToolBase::WriteConfig(store, section);
  WriteDynParams(store, section);
  store.WriteString(section, "PolygonList", polygons_.SaveToText());
}

bool TPolyLineEdgeFaults::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  bool result = false;
  // The return value says whether the command was a polygon command, while result carries its
  // outcome. Other commands go on to the base class.
  if (PolygonCommand(cmd, answer, result, {false, false})) return result;
  return TPolygonToolBase::ExecuteCmd(cmd, answer);
}

bool TPolyLineEdgeFaults::Execute(void* image) {
  return RunExecute(image, [this](void* img) { return FindFaults(img); });
}

bool TPolyLineEdgeFaults::FindFaults(void* image) {
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  plef::TFaultRun run(*this, image, state, false, nullptr, false);
  if (!run.Run()) return false;
  // The text is written in either case, so switching StringResult off leaves an empty result and
  // not the points of an earlier run.
  SetStringValue("EdgePoints", B("StringResult") ? plef::CloseListText(run.EdgeText) : std::string());
  SetStringValue("MatchPercent", B("MatchResult") ? plef::CloseListText(run.MatchText) : std::string());
  run.PublishCounts();
  // Slot 1 gets the largest area. With eight faults the six largest fill the slots, while the
  // count published above still says eight.
  const std::vector<int> order = plef::OrderByArea(run.Faults);
  for (size_t k = 0; k < order.size() && k < static_cast<size_t>(kMaxIndexed); ++k) {
    const plef::TFault& f = run.Faults[static_cast<size_t>(order[k])];
    const int i = static_cast<int>(k + 1);
    SetFloatValue(IndexedName("Pathindex", i), f.PathIndex);
    SetFloatValue(IndexedName("Depth", i), f.Depth);
    SetFloatValue(IndexedName("Direction", i), f.Direction);
    SetFloatValue(IndexedName("Width", i), f.Width);
    SetFloatValue(IndexedName("Area", i), f.Area);
    SetPointValue(IndexedName("Center", i), f.Center);
  }
  return true;
}

}  // namespace zyl
