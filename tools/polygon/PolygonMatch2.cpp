#include "tools/polygon/PolygonMatch2.h"

#include "checker/ToolMapping.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/polygon/PolygonMatch2Run.h"

namespace zyl {

namespace {

const std::vector<TPolygonKeyDef>& KeyTable() {
  static const std::vector<TPolygonKeyDef> keys = {
      {'b', "FailIfNone", 0},
      {'b', "UseTraceLineCount", 1},
      {'i', "TraceLines", 21, "VI"},
      {'f', "StepLength", 10, "VI"},
      {'b', "PixStep", 1},
      {'f', "TraceStart", -10, "VI"},
      {'f', "TraceStop", 10, "VI"},
      {'f', "TraceStep", 1, "VI"},
      {'i', "TraceWidth", 0, "VI"},
      {'i', "Base", 3, "VI"},
      {'i', "Count", 1, "VI"},
      {'i', "Differentiation", 1, "VI"},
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
      {'b', "ClosedPolygons", 0},
      {'t', "Pathfile", 0, nullptr, ""},
      {'b', "ReadFileAtStartup", 0},
      {'i', "SampleMode", 0},
      {'t', "Selection", 0, nullptr, "1"},
      {'i', "PolygonNumber", 1},
      {'t', "GridString", 0, nullptr, "[(2;2)(0;0)(100;100)(-10;-10)]"},
      {'i', "EdgeMatchCount", 2, "EdgeMatchCountVID"},
      {'i', "EdgeMatchType", 0},
      {'f', "KeepPercent", 80, "VI"},
      {'f', "StopPercent", 50, "VI"},
      {'b', "StopPercentActive", 0},
      {'b', "FinalFitActive", 1},
      {'f', "FinalFitDistance", 3, "VI"},
      {'b', "FinalFitPixels", 1},
      {'b', "MinPercentActive", 1},
      {'f', "MinPercent", 50, "VI"},
      {'b', "MaxRMSActive", 0},
      {'f', "MaxRMS", 1, "VI"},
      {'b', "StrMaxAngleActive", 0},
      {'f', "StrMaxAngle", 5, "VI"},
      {'b', "StrMaxDistanceActive", 0},
      {'f', "StrMaxDistance", 5, "VI"},
      {'b', "StrMaxOffsetXActive", 0},
      {'f', "StrMaxOffsetX", 3, "VI"},
      {'b', "StrMaxOffsetYActive", 0},
      {'f', "StrMaxOffsetY", 3, "VI"},
      {'b', "HideMatchOnError", 1},
      {'b', "ShowPercent", 1},
      {'b', "ShowOffset", 1},
      {'b', "ShowAngle", 1},
      {'b', "ShowScale", 0},
      {'b', "FittedPointsString", 0},
      {'b', "FittedModelString", 0},
      {'b', "AutoFit", 0},
      {'f', "WStepLength", 5},
      {'f', "WTraceStart", -15},
      {'f', "WTraceStop", 15},
      {'f', "DlgNumbers.eX", 100},
      {'f', "DlgNumbers.eY", 100},
      {'f', "DlgNumbers.edX", 100},
      {'f', "DlgNumbers.edY", 100},
      {'f', "DlgNumbers.eA", 0},
      {'f', "DlgNumbers.eR", 50},
      {'f', "DlgNumbers.gX0", 100},
      {'f', "DlgNumbers.gY0", 100},
      {'f', "DlgNumbers.gDX", 50},
      {'f', "DlgNumbers.gDY", 50},
      {'i', "DlgNumbers.gCX", 3},
      {'i', "DlgNumbers.gCY", 3},
  };
  return keys;
}

}  // namespace

void TPolygonMatch2::DefineItems() {
  TPolygonToolBase::DefineItems();
  HasMaxThresholdKeys = false;
  AddKeys(KeyTable());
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
  AddFloatResult("BestScale", "Best scale", 2, "");
  AddFloatResult("BestRotation", "Best rotation", 2, "");
  AddPointResult("BestPosition", "Best position", 2, "");
  AddPointResult("Origin", "Origin", 2, "");
  AddTextResult("FittedPoints", "Fitted points");
  AddTextResult("FittedModel", "Fitted model");
  TOverlayItemControlList& items = OverlayItems();
  items.AddItem("OriginalPolygon", true, 0xFF0000);
  items.AddItem("PreprocessedPolygon", false, 0xFFFF00);
  items.AddItem("PreTraceLines", false, 0x00C0C0);
  items.AddItem("PreEdgePoints", false, 0xC000C0);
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
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  void* v = pts.size() >= least ? NewTypedVec(state, kravik::t::XYf, pts.data(), static_cast<int>(pts.size())) : nullptr;
  if (!v) SetStatusText("Path/polygon description error");
  return v;
}

bool TPolygonMatch2::RunMatch(void* image) {
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  pm2::TRun run(*this, image, state);
  return run.Prepare() && run.PreSearch() && run.Fit();
}

}  // namespace zyl
