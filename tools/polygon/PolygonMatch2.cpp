/*
 * Defines the keys, results, overlay items and actions of a polygon matching tool, keeps its
 * settings in a config store, and starts its runs. Execute hands RunExecute a callback to
 * RunMatch, which puts a fresh TRun on the stack and takes it through Prepare, PreSearch and Fit;
 * each stage builds on what the one before left in that object. The polygon list polygons_
 * outlives the runs: DefineItems empties it, ReadConfig and WriteConfig load and save it with the
 * other settings, and GetModelPolygon turns one entry into a library vector for a run.
 */
#include "tools/polygon/PolygonMatch2.h"

#include "checker/ToolMapping.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/polygon/PolygonMatch2Run.h"

namespace zyl {

namespace {

// Joined once, on the first call, and shared afterwards through the returned reference. A 'q'
// entry names a pair of keys, as OriginX with OriginY, which the run reads together as one point.
const std::vector<TPolygonKeyDef>& KeyTable() {
  static const polygonkeys::TKeys keys = polygonkeys::Join({
      {
          {'b', "FailIfNone", 0},
      },
      polygonkeys::TraceKeys(true),
      {
          {'b', "PThresholdActive", 0},
          {'f', "PThreshold", 50, "PThresholdVID"},
          {'f', "Threshold", 10, "ThresholdVID"},
          {'i', "Polarity", 0},
          {'i', "EdgeMode", 0},
          {'i', "EdgeSelect", 1},
          {'b', "BaseActive", 0},
          {'q', "OriginX", 0, "OriginXVI", "", "OriginY", "OriginYVI", 0},
          {'f', "Rotation", 0, "RotationVI"},
          {'b', "EnableScale", 0},
          {'f', "MinScale", 0.9, "VI"},
          {'f', "MaxScale", 1.1, "VI"},
          {'f', "StepScale", 0.1, "VI"},
          {'b', "EnableRotation", 0},
          {'f', "MinRotation", -10, "VI"},
          {'f', "MaxRotation", 10, "VI"},
          {'f', "StepRotation", 10, "VI"},
          {'b', "EnablePositions", 0},
          {'t', "Positions", 0, "VI", ""},
          {'b', "AutoCenter", 1},
          {'q', "CenterX", 0, nullptr, "", "CenterY", nullptr, 0},
          {'b', "MakePreResultStrings", 0},
      },
      polygonkeys::PolygonFileKeys(),
      {
          {'i', "EdgeMatchCount", 2, "EdgeMatchCountVID"},
          {'i', "EdgeMatchType", 0},
          {'f', "KeepPercent", 80, "VI"},
          {'f', "StopPercent", 50, "VI"},
          {'b', "StopPercentActive", 0},
      },
      polygonkeys::AcceptanceKeys(),
      polygonkeys::AutoFitKeys(),
      polygonkeys::ShapeKeys(),
      {
          {'f', "DlgNumbers.gX0", 100},
          {'f', "DlgNumbers.gY0", 100},
          {'f', "DlgNumbers.gDX", 50},
          {'f', "DlgNumbers.gDY", 50},
          {'i', "DlgNumbers.gCX", 3},
          {'i', "DlgNumbers.gCY", 3},
      }
  });
  return keys;
}

}  // namespace

void TPolygonMatch2::DefineItems() {
  TPolygonToolBase::DefineItems();
  HasMaxThresholdKeys = false;
  AddKeys(KeyTable());
  // Defining the items anew starts from an empty list, so polygons from an earlier setup do not
  // stay beside the default keys.
  polygons_.Clear();
  AdjustedPolygon.clear();
  for (const auto& [name, caption, decimals] : std::vector<std::tuple<const char*, const char*, int>>{
           {"Iterations", "Iterations", 0}, {"FitPercent", "Fit percent", 1}, {"RMS", "RMS", 3}, {"OK", "OK", 0},
           {"OffsetX", "Offset X", 1}, {"OffsetY", "Offset Y", 1}, {"Distance", "Distance", 1}, {"Angle", "Angle", 1},
           {"ScaleX", "Scale X", 2}, {"ScaleY", "Scale Y", 2}, {"Skew", "Skew", 2}})
    AddFloatResult(name, caption, decimals, "");
  AddTextResult("PreScales", "Preprocess scales");
  AddTextResult("PreRotations", "Preprocess rotations");
  AddTextResult("PrePositions", "Preprocess positions");
  AddTextResult("PreResults", "Preprocess results");
  // The pre-search writes these three whenever a candidate beats the best score so far, so they
  // describe the candidate the fit starts from.
  AddFloatResult("BestScale", "Best scale", 2, "");
  AddFloatResult("BestRotation", "Best rotation", 2, "");
  AddPointResult("BestPosition", "Best position", 2, "");
  AddPointResult("Origin", "Origin", 2, "");
  AddTextResult("FittedPoints", "Fitted points");
  AddTextResult("FittedModel", "Fitted model");
  TOverlayItemControlList& items = OverlayItems();
  // The names are shared with the drawing code, which adds a polygon number after a dot where a
  // figure belongs to one polygon, as in "OriginalPolygon.1". Renaming an item here means renaming
  // it there.
  items.AddItem("OriginalPolygon", true, 0xFF0000);
  items.AddItem("PreprocessedPolygon", false, 0xFFFF00);
  items.AddItem("PreTraceLines", false, 0x00C0C0);
  items.AddItem("PreEdgePoints", false, 0xC000C0);
  // The items ending in "Orig" show the first pass of the fit; their namesakes without the ending
  // show the last one.
  items.AddItem("TraceLinesOrig", false, 0x008080);
  items.AddItem("EdgePointsOrig", false, 0x800080);
  items.AddItem("FittedPointsOrig", false, 0x808000);
  items.AddItem("MissingPointsOrig", false, 0x000080);
  items.AddItem("OutlierPointsOrig", false, 0x000080);
  items.AddItem("MatchedPolygon", true, 0x00FF00);
  items.AddItem("TraceLines", false, 0x00FFFF);
  items.AddItem("EdgePoints", false, 0xFF00FF);
  items.AddItem("FittedPoints", false, 0xFFFF00);
  items.AddItem("MissingPoints", false, 0x0000FF);
  items.AddItem("OutlierPoints", false, 0x0000FF);
  items.AddItem("NonAcceptedPolygon", true, 0x0000FF);
  items.AddItem("Description", true, 0xFF0000);
  items.AddItem("Description (invalid)", true, 0xFF00FF);
  items.AddItem("CenterAxes", false, 0x000080);
  DefineAxesOverlayItems(false, false, false);
  AddAction("Snap to model", "SNAPTOMODEL", 1, "Ctrl+P");
  AddPolygonActions(true);
}

void TPolygonMatch2::ReadConfig(IXInifile& store, const std::string& section) {
  TPolygonToolBase::ReadConfig(store, section);
  ReadOlderMatchKeys(store, section);
  ReadDynParams(store, section);
  ReadPolygons(store, section, false);
}

void TPolygonMatch2::WriteConfig(IXInifile& store, const std::string& section) {
  TPolygonToolBase::WriteConfig(store, section);
  WriteDynParams(store, section);
  store.WriteString(section, "PolygonList", polygons_.SaveToText());
}

bool TPolygonMatch2::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  bool result = false;
  // A true return means the command was a polygon command and result holds its outcome; other
  // commands go on to the base class.
  if (PolygonCommand(cmd, answer, result, {true, true})) return result;
  return TPolygonToolBase::ExecuteCmd(cmd, answer);
}

bool TPolygonMatch2::Execute(void* image) {
  return RunExecute(image, [this](void* img) { return RunMatch(img); });
}

void* TPolygonMatch2::GetModelPolygon(int index) {
  if (index < 0 || index >= polygons_.Count()) return nullptr;
  const XYfArr pts = polygons_.GetPoints(index);
  const size_t least = B("ClosedPolygons") ? 3 : 2;
  // The same choice as in RunMatch, so the vector is made in the state whose library calls read it
  // later.
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  void* v = pts.size() >= least ? NewTypedVec(state, kravik::t::XYf, pts.data(), static_cast<int>(pts.size())) : nullptr;
  // Too few points and a failed allocation both end here with the same text.
  if (!v) SetStatusText("Path/polygon description error");
  return v;
}

bool TPolygonMatch2::RunMatch(void* image) {
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  pm2::TRun run(*this, image, state);
  // The order is fixed: PreSearch and Fit divide by N_, which is above 0 only once Prepare has
  // returned true, and Fit starts from the best_ that PreSearch sets. The first false ends the
  // run.
  return run.Prepare() && run.PreSearch() && run.Fit();
}

}  // namespace zyl
