/*
 * Defines what the tool offers and how it is kept: settings, result values, overlay items, their
 * place in the ini store, and the entry points for commands and runs. DefineItems has to come
 * before loading or running, since it registers the keys that are later looked up by name and
 * empties the polygon list. Loading and saving treat that list apart from the keyed settings, as a
 * text of its own. Commands go to the shared polygon handler first and to the base class if it
 * declines, while a run hands SearchAndFit to RunExecute.
 */
#include "tools/polygon/PolygonMatch3.h"

#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"

namespace zyl {

namespace {

// The joined table is built at the first call and then shared by all tool objects. The names are
// the ones that the run looks up, so a key renamed here must be renamed there as well.
const std::vector<TPolygonKeyDef>& KeyTable() {
  static const polygonkeys::TKeys keys = polygonkeys::Join({
      {
          {'b', "FailIfNone", 0},
      },
      polygonkeys::TraceKeys(true),
      polygonkeys::EdgeAndBaseKeys(false),
      {
          {'p', "Origin", 0, "VI"},
          {'f', "Rotation", 0, "VI"},
          {'b', "EnableSearch", 0},
          {'b', "SplitScale", 0},
          {'b', "EnableScaleX", 0},
          {'f', "MinScaleX", 0.9, "VI"},
          {'f', "MaxScaleX", 1.1, "VI"},
          {'f', "StepScaleX", 0.1, "VI"},
          {'b', "EnableScaleY", 0},
          {'f', "MinScaleY", 0.9, "VI"},
          {'f', "MaxScaleY", 1.1, "VI"},
          {'f', "StepScaleY", 0.1, "VI"},
          {'b', "EnableRotation", 0},
          {'f', "MinRotation", -10, "VI"},
          {'f', "MaxRotation", 10, "VI"},
          {'f', "StepRotation", 10, "VI"},
          {'b', "EnablePosition", 0},
          {'t', "Positions", 0, "VI", ""},
          {'b', "AutoCenter", 1},
          {'p', "Center", 0, "VI"},
          {'b', "MakeSearchResultStrings", 0},
      },
      polygonkeys::PolygonFileKeys(),
      polygonkeys::PassKeys(false),
      polygonkeys::AcceptanceKeys(),
      {
          {'b', "ContourSimplify", 0},
          {'f', "ContourTolerance", 0.5, "VI"},
      },
      polygonkeys::AutoFitKeys(),
      polygonkeys::ShapeKeys(),
      {
          {'f', "DlgNumbers.gX0", 100},
          {'f', "DlgNumbers.gY0", 100},
          {'f', "DlgNumbers.gX1", 200},
          {'f', "DlgNumbers.gY1", 200},
          {'f', "DlgNumbers.gDX", 50},
          {'f', "DlgNumbers.gDY", 50},
      }
  });
  return keys;
}

}  // namespace

void TPolygonMatch3::DefineItems() {
  // The base class registers first and this tool adds to it. The lines after the keys bring the
  // object back to an empty list and a zero centre, whatever an earlier use left.
  TPolygonToolBase::DefineItems();
  AddKeys(KeyTable());
  polygons_.Clear();
  AdjustedPolygon.clear();
  SearchCenter = {0, 0};
  for (const auto& [name, caption, decimals] : std::vector<std::tuple<const char*, const char*, int>>{
           {"Iterations", "Iterations", 0}, {"FitPercent", "Fit percent", 1}, {"RMS", "RMS", 3}, {"OK", "OK", 0},
           {"OffsetX", "Offset X", 1}, {"OffsetY", "Offset Y", 1}, {"Distance", "Distance", 1}, {"Angle", "Angle", 1},
           {"ScaleX", "Scale X", 2}, {"ScaleY", "Scale Y", 2}, {"Skew", "Skew", 2}})
    AddFloatResult(name, caption, decimals, "");
  AddTextResult("SearchScales", "Search scales");
  AddTextResult("SearchRotations", "Search rotations");
  AddTextResult("SearchPositions", "Search positions");
  AddTextResult("SearchResults", "Search results");
  // The run writes these three whenever a search candidate takes the lead, so after the loops they
  // describe the winner. A run without a search does not write them.
  AddPointResult("BestScale", "Best scale", 2, "");
  AddFloatResult("BestRotation", "Best rotation", 2, "");
  AddPointResult("BestPosition", "Best position", 2, "");
  AddPointResult("Origin", "Origin", 2, "");
  // The run sets the two point lists only for an accepted match, and then only if
  // FittedPointsString or FittedModelString asks for them.
  AddXYArrArrResult("FittedPoints", "Fitted points", 2, "");
  AddXYArrArrResult("FittedModel", "Fitted model", 2, "");
  // colours given as (red, green, blue)
  auto rgb = [](int r, int g, int b) { return static_cast<TItemColor>(r | (g << 8) | (b << 16)); };
  // Drawing code refers to these items by name, adding "." and a one-based number for one
  // polygon's part, as in "MatchedPolygon.2". A colour has red in its lowest byte: (192, 192, 0)
  // gives 192 + 49152 = 49344.
  TOverlayItemControlList& items = OverlayItems();
  items.AddItem("OriginalPolygon", true, rgb(0, 0, 255));
  items.AddItem("SearchPolygon", false, rgb(0, 255, 255));
  items.AddItem("SearchTraceLines", false, rgb(192, 192, 0));
  items.AddItem("SearchEdgePoints", false, rgb(192, 0, 192));
  items.AddItem("TraceLinesOrig", false, rgb(128, 128, 0));
  items.AddItem("EdgePointsOrig", false, rgb(128, 0, 128));
  items.AddItem("FittedPointsOrig", false, rgb(0, 128, 128));
  items.AddItem("MissingPointsOrig", false, rgb(128, 0, 0));
  items.AddItem("OutlierPointsOrig", false, rgb(128, 0, 0));
  items.AddItem("MatchedPolygon", true, rgb(0, 255, 0));
  items.AddItem("TraceLines", false, rgb(255, 255, 0));
  items.AddItem("EdgePoints", false, rgb(255, 0, 255));
  items.AddItem("FittedPoints", false, rgb(0, 255, 255));
  items.AddItem("MissingPoints", false, rgb(255, 0, 0));
  items.AddItem("OutlierPoints", false, rgb(255, 0, 0));
  items.AddItem("NonAcceptedPolygon", true, rgb(255, 0, 0));
  items.AddItem("Description", true, rgb(0, 0, 255));
  items.AddItem("Description (invalid)", true, rgb(255, 0, 255));
  items.AddItem("CenterAxes", false, rgb(128, 0, 0));
  items.AddItem("Center", false, rgb(0, 255, 0));
  DefineAxesOverlayItems(false, false, false);
  AddPolygonActions(true);
}

void TPolygonMatch3::ReadConfig(IXInifile& store, const std::string& section) {
  TPolygonToolBase::ReadConfig(store, section);
  ReadDynParams(store, section);
  ReadPolygons(store, section, false);
}

void TPolygonMatch3::WriteConfig(IXInifile& store, const std::string& section) {
  TPolygonToolBase::WriteConfig(store, section);
  WriteDynParams(store, section);
  store.WriteString(section, "PolygonList", polygons_.SaveToText());
}

bool TPolygonMatch3::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  bool result = false;
  // The return value tells whether the command was handled here, and only then does result hold
  // its outcome.
  if (PolygonCommand(cmd, answer, result, {false, true})) return result;
  return TPolygonToolBase::ExecuteCmd(cmd, answer);
}

bool TPolygonMatch3::Execute(void* image) {
  return RunExecute(image, [this](void* img) { return SearchAndFit(img); });
}

}  // namespace zyl
