/*
 * Runs the polyline fault search with a feature classifier and publishes faults, classes, texts
 * and overlays. The constructor builds the feature list, DefineItems registers keys and results,
 * and ReadConfig fills both the parameters and the classifier. On Execute, FindFaults hands the
 * classifier to a plef::TFaultRun, which classifies each fault during its walk and adds the
 * accepted ones to the class totals. The dominant classes can therefore be worked out only after
 * the run. Fault numbers in overlays and indexed results both follow the order by area, and
 * HighlightFault relies on that numbering.
 */
#include "tools/polygon/PolyLineEdgeFaults2.h"

#include "checker/ToolMapping.h"
#include "foundation/TextForms.h"
#include "foundation/TupleText.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "tools/polygon/PolyLineFaults.h"
#include "views/Overlay.h"

namespace zyl {

namespace {

// Built once and shared by all instances. Beyond the simpler tool's keys it holds the switches
// that Faults2 and FindFaults ask for by name, such as NotchFilter, ConnectedFaultsActive and the
// Show flags for the labels. Depth.Min has its own Active key here, so faults can be found by
// deviation or smoothed depth alone.
const std::vector<TPolygonKeyDef>& KeyTable() {
  static const polygonkeys::TKeys keys = polygonkeys::Join({
      {
          {'q', "OffsetX", 0, "OffsetXVI", "", "OffsetY", "OffsetYVI", 0},
      },
      polygonkeys::TraceKeys(true),
      {
          {'f', "PThreshold", 50, "VI"},
          {'b', "PThresholdActive", 0},
          {'f', "Threshold", 10, "VI"},
          {'b', "MaxThresholdActive", 0},
          {'f', "MaxThreshold", 150, "VI"},
          {'i', "Polarity", 0},
          {'i', "EdgeMode", 0},
          {'i', "EdgeSelect", 1},
          {'i', "ChildRefType", 0},
          {'b', "PixTol", 1},
          {'b', "Faults.Active", 1},
          {'i', "Faults.DirFactor", 0},
          {'b', "CollapseAdjacent", 0},
          {'b', "NotchFilter", 0},
          {'f', "NotchFactor", 0.95, "VI"},
          {'b', "NotchRemoveDC", 0},
          {'b', "Depth.Min.Active", 1},
          {'f', "Depth.Min.Value", 2, "VI"},
          {'b', "Depth.Max.Active", 0},
          {'f', "Depth.Max.Value", 4, "VI"},
          {'i', "DeviationWindow", 3, "VI"},
          {'b', "Deviation.Active", 0},
          {'f', "Deviation.Min.Value", 3, "VI"},
          {'i', "DistSmoothBase", 3, "VI"},
          {'b', "DistSmooth.Min.Active", 0},
          {'f', "DistSmooth.Min.Value", 2, "VI"},
          {'b', "Width.Min.Active", 1},
          {'f', "Width.Min.Value", 3, "VI"},
          {'b', "Width.Max.Active", 0},
          {'f', "Width.Max.Value", 0, "VI"},
          {'b', "Area.Min.Active", 0},
          {'f', "Area.Min.Value", 10, "VI"},
          {'b', "Area.Max.Active", 0},
          {'f', "Area.Max.Value", 0, "VI"},
          {'b', "Interpolate", 1},
          {'i', "MaxInterpolate", 3, "VI"},
          {'b', "ConnectedFaultsActive", 0},
          {'i', "ProximityFactor", 3, "VI"},
          {'b', "Gaps.Active", 1},
          {'b', "Gaps.Depth.Active", 0},
          {'f', "Gaps.Depth.Value", 10, "VI"},
          {'i', "Gap.Min", 1, "VI"},
          {'b', "Gap.Max.Active", 0},
          {'i', "Gap.Max", 1, "VI"},
          {'b', "ClosedPolygons", 0},
          {'t', "Pathfile", 0, nullptr, ""},
          {'b', "ReadFileAtStartup", 0},
          {'b', "StringResult", 0},
          {'b', "SimplifyString", 0},
          {'b', "FittedStringResult", 0},
          {'b', "SimplifyFittedString", 0},
          {'b', "MatchResult", 1},
          {'b', "FaultResult", 0},
          {'i', "SampleMode", 0},
          {'t', "Selection", 0, nullptr, "1"},
          {'i', "PolygonNumber", 1},
          {'t', "GridString", 0, nullptr, "[(2;2)(0;0)(100;100)(-10;-10)]"},
          {'b', "EdgeMatch", 0},
          {'i', "EdgeMatchCount", 2, "VI"},
          {'i', "EdgeMatchType", 0},
          {'f', "KeepPercent", 80, "VI"},
          {'b', "StopPercentActive", 0},
          {'f', "StopPercent", 50, "VI"},
          {'b', "ShowIndex", 1},
          {'b', "ShowName", 1},
          {'b', "ShowDistance", 0},
          {'b', "ShowSeparation", 0},
      },
      polygonkeys::AutoFitKeys()
  });
  return keys;
}

// The per-fault results: base name, caption, kind (s scalar, p point, t text), decimals.
struct TIndexed {
  const char* Name;
  const char* Caption;
  char Kind;
  int Decimals;
};
// DefineItems uses this table to register the results, but FindFaults writes them one by one. A
// new row therefore also needs its own Set call there, with the same name and a matching kind.
const TIndexed kIndexed[] = {
    {"Pathindex", "Line index", 's', 0}, {"Depth", "Depth", 's', 2},
    {"Width", "Width", 's', 2},          {"Area", "Area", 's', 2},
    {"SmoothDepth", "Smoothed depth", 's', 2}, {"Direction", "Direction", 's', 0},
    {"Circularity", "Circularity", 's', 2},    {"Intensity", "Intensity", 's', 2},
    {"Std", "Std", 's', 2},              {"Center", "Center", 'p', 2},
    {"CenterOnModel", "Center on model", 'p', 2}, {"Classification", "Classification", 't', 0},
    {"Distance", "Distance", 's', 2},    {"Separation", "Separation", 's', 2},
};

}  // namespace

// The order of the feature names is a contract with Faults2, which passes its values to Classify
// as depth, width, area, direction, circularity, mean and standard deviation. Changing one list
// without the other would train and judge features under the wrong names.
TPolyLineEdgeFaults2::TPolyLineEdgeFaults2(TChecker& checker, const std::string& name)
    : TPolygonToolBase(checker, name),
      features_(std::make_unique<TFeatureList>(
          ToolClassName, std::vector<std::string>{"Depth", "Width", "Area", "Direction", "Circularity", "Intensity", "Std"})) {
  // Counted from 0, feature 2 is Area. The square root brings it to the scale of a length, so an
  // area of 400 enters as 20 beside depth and width.
  features_->SetFeatureFuncType(2, ffSquareRoot);
  AdjustMinLines = 1;  // its clipboard fit lays one line per step length and one more
  // Circularity, Intensity and Std start inactive. They are still measured and passed to the
  // classifier for each fault.
  for (int k : {4, 5, 6}) features_->SetFeatureActive(k, false);
}

void TPolyLineEdgeFaults2::DefineItems() {
  TPolygonToolBase::DefineItems();
  AddKeys(KeyTable());
  polygons_.Clear();
  // Two points make the shortest path that has a direction to trace across.
  polygons_.SetMinPoints(2);
  AdjustedPolygon.clear();
  OffsetIsZero = true;
  InvertAcceptance = false;
  plef::DefineFaultCounts(*this);
  AddTextResult("DominantClass", "Dominant class");
  AddFloatResult("DominantCount", "Dominant count", 0, "");
  AddTextResult("DominantClass2", "Second dominant class");
  AddFloatResult("DominantCount2", "Second dominant count", 0, "");
  AddFloatResult("DominantSeparation", "Dominant separation", 2, "");
  AddXYZArrayResult("ConnectedFaults", "Connected faults", 2, "");
  AddTextResult("EdgePoints", "Edge points");
  AddTextResult("FittedPoints", "Fitted points");
  AddTextResult("MatchPercent", "Match percent");
  AddTextResult("FaultPolygons", "Fault polygons");
  // This registers 14 results for each of the 32 slots. Slot numbers start at 1, as in the overlay
  // names.
  for (int i = 1; i <= kMaxIndexed; ++i)
    for (const TIndexed& r : kIndexed) {
      const std::string name = IndexedName(r.Name, i), caption = IndexedName(r.Caption, i);
      if (r.Kind == 's') AddFloatResult(name, caption, r.Decimals, "");
      if (r.Kind == 'p') AddPointResult(name, caption, r.Decimals, "");
      if (r.Kind == 't') AddTextResult(name, caption);
    }
  plef::DefineFaultItems(OverlayItems(), true);
  AddPolygonActions(true);
}

void TPolyLineEdgeFaults2::ReadConfig(IXInifile& store, const std::string& section) {
  TPolygonToolBase::ReadConfig(store, section);
  ReadDynParams(store, section);
  // A linked offset counts as not zero even while its value is 0. The parameters must have been
  // read before this test.
  OffsetIsZero = F("OffsetX") == 0 && F("OffsetY") == 0 && !Param("OffsetX")->LinkedItem() &&
                 !Param("OffsetY")->LinkedItem();
  std::string why;
  const std::string xml = store.ReadString(section, "FeatureXML", "");
  // An empty entry leaves the feature list as it is. A text that fails to load is reported with
  // its reason, and reading still goes on to the polygons.
  if (!xml.empty() && !features_->LoadFromXML(xml, &why)) ReportConfigError("FeatureXML: " + why);
  ReadPolygons(store, section, true);
}

void TPolyLineEdgeFaults2::WriteConfig(IXInifile& store, const std::string& section) {
  TPolygonToolBase::WriteConfig(store, section);
  WriteDynParams(store, section);
  store.WriteString(section, "PolygonList", polygons_.SaveToText());
  store.WriteString(section, "FeatureXML", features_->SaveToXML());
}

bool TPolyLineEdgeFaults2::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  bool result = false;
  if (PolygonCommand(cmd, answer, result, {false, true})) return result;
  return TPolygonToolBase::ExecuteCmd(cmd, answer);
}

bool TPolyLineEdgeFaults2::Execute(void* image) {
  return RunExecute(image, [this](void* img) { return FindFaults(img); });
}

// Fault 1 is the one with the largest area, because FindFaults numbers the polygons that way. A
// number outside 1 to Faults matches no polygon and so sets all of them back to width 1. Polygons
// missing from the overlay are skipped by the failed cast.
void TPolyLineEdgeFaults2::HighlightFault(int number) {
  TOverlay* o = Overlay();
  if (!o) return;
  const int n = static_cast<int>(GetResultFloat("Faults"));
  for (int k = 1; k <= n; ++k)
    if (auto* p = dynamic_cast<TOverlayPolygon*>(o->FindItem("FaultPolygon." + std::to_string(k))))
      p->edgeWidth = k == number ? 5 : 1;
  o->Refresh();
}

bool TPolyLineEdgeFaults2::FindFaults(void* image) {
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  plef::TFaultRun run(*this, image, state, true, features_.get(), InvertAcceptance);
  // A failed run publishes nothing from this method.
  if (!run.Run()) return false;
  if (B("ConnectedFaultsActive")) SetXYZArrayValue("ConnectedFaults", run.Connected);
  // The run leaves its list open with a comma after each polygon, so only the closing bracket is
  // added. MatchText below has semicolons as separators and needs CloseListText.
  if (B("StringResult")) SetStringValue("EdgePoints", run.EdgeText + ")");
  if (B("FittedStringResult")) SetStringValue("FittedPoints", run.FittedText + ")");
  SetStringValue("MatchPercent", B("MatchResult") ? plef::CloseListText(run.MatchText) : std::string());
  run.PublishCounts();
  // The totals counted here were raised in Faults2 for accepted faults only, so this has to follow
  // the run. The second class is optional, but the separation is published whenever a dominant
  // class exists.
  features_->FindDominantClasses();
  if (TFeatureClass* c = features_->DominantClass()) {
    SetStringValue("DominantClass", c->Name);
    SetFloatValue("DominantCount", features_->DominantTotal());
    if (TFeatureClass* c2 = features_->SecondDominantClass()) {
      SetStringValue("DominantClass2", c2->Name);
      SetFloatValue("DominantCount2", features_->SecondDominantTotal());
    }
    SetFloatValue("DominantSeparation", features_->DominantSeparation());
  }
  kravik::ArrState st = state;
  const std::vector<int> order = plef::OrderByArea(run.Faults);
  std::string polygonsText = "(";
  // All faults are drawn, without the limit of 32 that holds for the indexed results. The drawing
  // is done here and not during the walk because the numbers depend on the final order.
  for (size_t k = 0; k < order.size(); ++k) {
    const plef::TFault& f = run.Faults[static_cast<size_t>(order[k])];
    const std::string n = std::to_string(k + 1);
    AddOverlayPolygon(f.PixelPolygon, "FaultPolygon." + n, 0, 1, 0, 0, true);
    // Fault centres are held in local coordinates, while the overlay takes pixels.
    const XYf centre = LocalToPixPoint(*this, st, f.Center);
    AddOverlayPolygon({centre}, "Center", 5, 0, 4, 4, false);
    AddOverlayPolygon({LocalToPixPoint(*this, st, f.CenterOnModel)}, "CenterOnModel", 5, 0, 4, 4, false);
    std::string label;
    // The parts are joined in a fixed order. Fault 1 of class Dent with distance 0.42 and
    // separation 12.3 reads "1:Dent 0.42 12.30dB" with all four flags on and a decimal point in
    // the local format, and "1:Dent" with the defaults.
    if (B("ShowIndex")) label += FormatLocal("%d:", static_cast<int>(k + 1));
    if (B("ShowName")) label += f.Classification;
    if (B("ShowDistance")) label += FormatLocal(" %.2f", f.Distance);
    if (B("ShowSeparation")) label += FormatLocal(" %.2fdB", f.Separation);
    const char* item = f.Invalid ? "Description (invalid)" : "Description";
    // The class colour is used only for a valid fault whose class has one. Otherwise the label
    // takes the colour of its overlay item, which differs for valid and invalid faults.
    const TItemColor colour =
        !f.Invalid && f.ClassColor != kNoDisplayColor ? static_cast<TItemColor>(f.ClassColor) : OverlayItemColor(item);
    AddOverlayTextColor(centre, item, std::string(item) + "." + n, label, colour);
    if (B("FaultResult")) polygonsText += XYfArrToTuple(f.LocalPolygon, 5) + ",";
  }
  // a run without faults leaves the text unset
  if (B("FaultResult") && !order.empty()) SetStringValue("FaultPolygons", polygonsText + ")");
  // Results exist only up to slot kMaxIndexed, so smaller faults beyond it appear in the counts
  // and overlays but have no values of their own.
  for (size_t k = 0; k < order.size() && k < static_cast<size_t>(kMaxIndexed); ++k) {
    const plef::TFault& f = run.Faults[static_cast<size_t>(order[k])];
    const int i = static_cast<int>(k + 1);
    SetFloatValue(IndexedName("Pathindex", i), f.PathIndex);
    SetFloatValue(IndexedName("Depth", i), f.Depth);
    SetFloatValue(IndexedName("SmoothDepth", i), f.SmoothDepth);
    SetFloatValue(IndexedName("Direction", i), f.Direction);
    SetFloatValue(IndexedName("Width", i), f.Width);
    SetFloatValue(IndexedName("Area", i), f.Area);
    SetFloatValue(IndexedName("Circularity", i), f.Circularity);
    SetFloatValue(IndexedName("Intensity", i), f.Intensity);
    SetFloatValue(IndexedName("Std", i), f.Std);
    SetPointValue(IndexedName("Center", i), f.Center);
    SetPointValue(IndexedName("CenterOnModel", i), f.CenterOnModel);
    SetStringValue(IndexedName("Classification", i), f.Classification);
    SetFloatValue(IndexedName("Distance", i), f.Distance);
    SetFloatValue(IndexedName("Separation", i), f.Separation);
  }
  const int childRef = I("ChildRefType");
  // The reference is the first fault in walk order, not the largest, since OrderByArea leaves
  // run.Faults unsorted. With no fault, ChildSystem is not changed here.
  if (childRef == 1 && !run.Faults.empty()) {
    const plef::TFault& first = run.Faults.front();
    ChildSystem = MulM33f3(GetReferenceSystem(), TranslationM33f(-first.CenterOnModel.x, -first.CenterOnModel.y),
                           RotationM33f(-first.Angle));
  } else if (childRef == 2) {
    // Here the child system follows the adjustment the run stored last and needs no fault.
    ChildSystem = MulM33f(GetReferenceSystem(), InvertMatrix33(run.LastAdjustment));
  }
  return true;
}

}  // namespace zyl
