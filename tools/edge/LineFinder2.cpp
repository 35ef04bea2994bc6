/*
 * Finds lines in a rotated rectangle with one comb of trace lines or two at right angles, sorts
 * them into feature classes and publishes them ranked. FindLines runs the whole chain: it traces
 * each comb, searches both gradient signs, merges lines that both combs found, filters,
 * classifies, ranks, draws and writes the results. DefineItems creates the parameter objects it
 * reads, so it has to run first. The features of the ranked lines are kept in lastFeatures_, from
 * which a line can later be made a class reference by its number.
 */
#include "tools/edge/LineFinder2.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "checker/CheckerUtils.h"
#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/TextForms.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikEdges.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/edge/CorrelationCurve.h"
#include "tools/edge/TraceEdges.h"

namespace zyl {

using edge::Deg;
using edge::Rad;
using edge::TEdgeOutcome;

namespace {

// The order is fixed by position: FindLines fills TFeatures in the same sequence, and the
// constructor addresses the last two entries as 8 and 9. A new feature has to be added in all
// these places.
const std::vector<std::string> kFeatureNames{"Length",          "Angle",      "Line angle",       "Gradient",
                                             "Line fit",        "Trace line span", "Widest gap", "Number of points",
                                             "Center.x",        "Center.y"};

struct TResultBase {
  const char* Name;
  const char* Caption;
  int Kind;  // 0 scalar, 1 point, 2 line with end point, 3 text
  int Precision;
};
// Thirteen rows, each registered MaxIndexed times. The values are written under the same names in
// FindLines, Distance, Separation and Classification directly and the others through
// SetLineResults.
constexpr TResultBase kIndexed[] = {
    {"Line", "Line", 2, 2},           {"Center", "Center", 1, 2},
    {"Length", "Length", 0, 2},       {"Angle", "Angle", 0, 2},
    {"LineAngle", "Line angle", 0, 2}, {"Gradient", "Gradient", 0, 2},
    {"FitNoise", "Line fit", 0, 3},   {"SpanCount", "Trace line span", 0, 0},
    {"PointCount", "Number of points", 0, 0}, {"MaxGap", "Widest gap", 0, 0},
    {"Classification", "Classification", 3, 0}, {"Distance", "Distance", 0, 2},
    {"Separation", "Separation", 0, 2}};

// Angle of the line regardless of its running direction, from -90 to 90 degrees. (-1, 1) is turned
// into (1, -1) and gives -45, where the directed angle would be 135. A vertical d with x = 0 is
// not turned, so its sign follows the y component.
double LineAngleDeg(XYf d) {
  if (d.x < 0) d = NegXYf(d);
  return Deg(std::atan2(d.y, d.x));
}

}  // namespace

// One found line on its way through merging, filtering, classification and ranking. The search
// fills the fields down to Gradient, the classification those from Violates on.
struct TLineFinder2::TCandidate {
  // Index of the comb that found the line, 0 or 1; it selects the direction in combDir against
  // which the line's angle is filtered.
  int Comb = 0;
  Lin2f Line{};
  std::vector<XYf> Fitted;
  float Rms = 0;
  int Span = 0, Gap = 0, Missing = 0;
  double Gradient = 0;
  // Cleared when the merge prefers the other comb's version of the same line; the filter loop then
  // skips the candidate.
  bool Valid = true;
  bool Violates = false;
  std::string ClassName;
  uint32_t Color = kNoDisplayColor;
  float Distance = 0, Separation = 0;
  TFeatures Features{};
};

TLineFinder2::TLineFinder2(TChecker& checker, const std::string& name)
    : TBoxLineTool(checker, name),
      features_(std::make_unique<TFeatureList>(ToolClassName, kFeatureNames)) {
  // The centre coordinates start inactive, so where a line lies has no influence on its class
  // until they are switched on.
  features_->SetFeatureActive(8, false);
  features_->SetFeatureActive(9, false);
}

TLineFinder2::~TLineFinder2() = default;

void TLineFinder2::DefineItems() {
  DefineBoxItems();
  // The Add calls return the parameter objects kept in the members; FindLines reads them without a
  // null check.
  DualComb = AddDynBool(false, "DualComb");
  DefineEdgeItems();
  SortBy = AddDynInt(0, "SortBy", false);
  InvSort = AddDynBool(false, "InvSort");
  DefineSampleItems();
  ShowPerpTrace = AddDynBool(false, "ShowPerpTrace");
  DefineSelectionItems();
  MaxCountActive = AddDynBool(false, "MaxCountActive");
  MaxCount = AddDynInt(15, "MaxCount", true);
  DefineFilterItems(XYf{-50, 50});
  ActiveAdditional = AddDynBool(false, "ActiveAdditional");
  ActiveLimitAdditional = AddDynBool(false, "ActiveLimitAdditional");
  LimitAdditional = AddDynInt(64, "LimitAdditional", true);
  DefineCurveItems();
  ShowIndex = AddDynBool(true, "ShowIndex");
  ShowName = AddDynBool(true, "ShowName");
  ShowDistance = AddDynBool(false, "ShowDistance");
  ShowSeparation = AddDynBool(false, "ShowSeparation");
  Val0Active = AddDynBool(false, "Val0Active");
  Val0Min = AddDynFloat("Val0Min", true, 0);
  Val0Max = AddDynFloat("Val0Max", true, 20);

  AddFloatResult("LineCount", "Number of lines", 0, "");
  AddFloatResult("TraceLines", "Tracelines", 0, "");
  AddFloatResult("PerpTraceLines", "Perpendicular tracelines", 0, "");
  AddTextResult("DominantClass", "Dominant class");
  AddFloatResult("DominantCount", "Dominant count", 0, "");
  AddTextResult("DominantClass2", "Second dominant class");
  AddFloatResult("DominantCount2", "Second dominant count", 0, "");
  AddFloatResult("DominantSeparation", "Dominant separation", 2, "");
  for (int i = 1; i <= MaxIndexed; ++i)
    for (const TResultBase& r : kIndexed) {
      const std::string n = IndexedName(r.Name, i), c = IndexedName(r.Caption, i);
      switch (r.Kind) {
        case 1: AddPointResult(n, c, r.Precision, ""); break;
        case 2: AddLineExResult(n, c, r.Precision, ""); break;
        case 3: AddTextResult(n, c); break;
        default: AddFloatResult(n, c, r.Precision, ""); break;
      }
    }
  OverlayItems().AddItem("ROI", true, 0xFF0000);
  OverlayItems().AddItem("TraceLines", true, DefaultOverlayColor());
  OverlayItems().AddItem("EdgePoints", true, 0xFFFF00);
  OverlayItems().AddItem("FittedPoints", true, 0x00FF00);
  OverlayItems().AddItem("BestLine", true, 0x0000FF);
  OverlayItems().AddItem("BestLineCenter", false, 0x00FF00);
  OverlayItems().AddItem("Lines", true, 0xFF0000);
  OverlayItems().AddItem("LineCenters", false, 0x008000);
  OverlayItems().AddItem("BestLineFat", false, 0x0000FF);
  OverlayItems().AddItem("LinesFat", false, 0xFF0000);
  OverlayItems().AddItem("Description", false, 0xFF0000);
  OverlayItems().AddItem("Description (invalid)", false, 0xFF00FF);
}

// Without stored classes the list is cleared, so classes from an earlier configuration do not live
// on. XML that cannot be loaded is reported as a configuration error and loading carries on.
void TLineFinder2::ReadConfig(IXInifile& store, const std::string& section) {
  TBoxLineTool::ReadConfig(store, section);
  const std::string xml = store.ReadString(section, "FeatureXML", "");
  if (xml.empty()) {
    features_->ClearClasses();
  } else {
    std::string error;
    if (!features_->LoadFromXML(xml, &error)) ReportConfigError("FeatureXML: " + error);
  }
}

void TLineFinder2::WriteConfig(IXInifile& store, const std::string& section) {
  TBoxLineTool::WriteConfig(store, section);
  store.WriteString(section, "FeatureXML", features_->SaveToXML());
}

// Looks for the polygons that FindLines named "Lines.1", "Lines.2" and so on. The chosen one gets
// width 5 and the others return to 1, so a number outside the list, such as 0, removes the
// highlight.
void TLineFinder2::HighlightLine(int number) {
  TOverlay* o = Overlay();
  if (!o) return;
  // The result is stored as a floating-point number, hence the rounding before it serves as a loop
  // limit.
  const int count = static_cast<int>(std::lround(GetResultFloat("LineCount")));
  for (int k = 1; k <= count; ++k)
    for (int i = 0; i < o->GetCount(); ++i)
      if (auto* p = dynamic_cast<TOverlayPolygon*>(o->GetItem(i)); p && p->name == "Lines." + std::to_string(k))
        p->edgeWidth = k == number ? 5 : 1;
  o->Refresh();
}

// Numbers start at 1 and follow the ranking of the last run. For a number out of range out is left
// unchanged; this is also the case for each number after a run that ended without lines, since the
// list is cleared at its start.
bool TLineFinder2::LineFeatures(int number, TFeatures& out) const {
  if (number < 1 || number > static_cast<int>(lastFeatures_.size())) return false;
  out = lastFeatures_[static_cast<size_t>(number - 1)];
  return true;
}

// The line is looked up before the class, so a wrong number cannot leave a new, empty class
// behind. An unknown class name creates the class; a known one gets a further reference.
bool TLineFinder2::AddReferenceFromLine(const std::string& className, int number) {
  TFeatures f;
  if (!LineFeatures(number, f)) return false;
  const int k = features_->IndexOfClass(className);
  TFeatureClass* c = k >= 0 ? features_->GetClass(k) : features_->AddClass(className);
  if (!c) return false;
  c->AddReference(std::vector<float>(f.begin(), f.end()), "Line " + std::to_string(number));
  return true;
}

// Failed stands for invalid settings or a library error, NoneFound for a search that ran but left
// no line, Found for published results. Overlays drawn before an early return stay, which shows
// how far the run got.
TEdgeOutcome TLineFinder2::FindLines(void* image) {
  kravik::ArrState state = this->ArrState;
  TCombScratch& sc = Scratch();
  lastFeatures_.clear();
  if (!DynParamsValid()) {
    SetStatusText("Invalid input parameter");
    return TEdgeOutcome::Failed;
  }
  // An inactive gate is passed on as {0, 0}.
  const XYf gate = Val0Active->Value() ? XYf{Val0Min->Value(), Val0Max->Value()} : XYf{0, 0};
  const XYf size = Size->Value(), center = Center->Value();
  if (size.x <= 0 || size.y <= 0) {
    // a region that cannot be searched is an error, never a pass
    SetStatusText("Wrong ROI size");
    return TEdgeOutcome::Failed;
  }
  const int polarity = Polarity->Value(), mode = EdgeMode->Value();
  const bool dual = DualComb->Value();
  double timeLimit = 0, shift = 0;
  std::vector<float> curve;
  if (!PrepareSearch(state, dual, timeLimit, curve, shift)) return TEdgeOutcome::Failed;
  if (void* outline = NewRotatedRectOutline(state, center, size, Angle->Value(), "ROI")) {
    AddArrayOverlays(outline, 2, 1, 0, 0, true);
    kravik::_delArr(state, outline);  // kept by its maker: drawn, it is no longer needed
  }
  if (kravik::_errStr(state)) return TEdgeOutcome::Failed;

  edge::TTraceEdgeParams params = TraceEdgeParams(mode, polarity);
  params.Gate = gate;
  // Profiles are kept only while a chart is attached to show them.
  params.KeepProfile = ProfileChart != nullptr;
  std::vector<TCandidate> candidates;
  std::vector<XYf> combDir(2);
  int traceCounts[2] = {0, 0};
  for (int k = 0; k < (dual ? 2 : 1); ++k) {
    // E is the extent along the comb direction, W the length of the trace lines across it. A 60 by
    // 20 box at 10 degrees gives E = 60, W = 20 at 10 degrees for the first comb and E = 20, W =
    // 60 at 100 degrees for the second.
    const float E = k == 0 ? size.x : size.y, W = k == 0 ? size.y : size.x;
    const double a = Angle->Value() + (k == 0 ? 0 : 90);
    const XYf d = UnitXYfFromAngle(Rad(a));
    combDir[static_cast<size_t>(k)] = d;
    double s = 1;
    if (!TraceSpacing(E, s)) return TEdgeOutcome::Failed;
    // Written as a negation so that NaN is refused along with zero and negative spacings; the
    // length check further down works the same way.
    if (!(s > 0)) {
      SetStatusText("Invalid input parameter");
      return TEdgeOutcome::Failed;
    }
    // The end is stretched by 0.3 spacings so that rounding cannot lose the last trace line. With
    // E = 60 and s = 3 the range is -30 to 30.9: the line at 30 is safely inside, one at 33 is
    // not.
    void* comb = kravik::_traceLineComb(state, center, d, -E / 2, static_cast<float>(E / 2 + 0.3 * s), static_cast<float>(s));
    if (!comb || kravik::_errStr(state)) return TEdgeOutcome::Failed;
    const int n = VecLength(comb);
    traceCounts[k] = n;
    // the trace lines cut to the width, in pixels (mapped in one pass)
    if (!CutTraceLines(state, comb, W, sc)) return TEdgeOutcome::Failed;
    const std::vector<Lin2f>& lines = sc.Lines;
    AddOverlayLines(lines, "TraceLines", 5, 1, 14, 3, false);
    // Pixel length of the middle trace line, the yardstick for both conversions below. An empty
    // comb gives 0 and ends as a wrong ROI size.
    const float ell = n > 0 ? LengthXYf(lines[static_cast<size_t>(n / 2)].d) : 0;
    if (!(ell > 0)) {
      SetStatusText("Wrong ROI size");
      return TEdgeOutcome::Failed;
    }
    // Local units per pixel: W = 20 over 400 pixels gives 0.05, so a pixel tolerance of 2 becomes
    // 0.1. The sampling step is converted the other way, into a fraction of the trace line: 1
    // pixel becomes 0.0025.
    const double u = W / ell;
    const float step = SampleStep->Value() / ell;
    if (!TraceAll(state, image, n, step, params, curve, shift, sc)) return TEdgeOutcome::Failed;
    // The chart has room for one comb, and ShowPerpTrace chooses which.
    if (ProfileChart && k == (ShowPerpTrace->Value() ? 1 : 0)) ChartProfiles(sc.Traces, n, mode, polarity, true);
    const double tolerance = ToleranceInPixels->Value() ? FitTolerance->Value() * u : FitTolerance->Value();
    GatherEdges(n, polarity, sc);
    if (!sc.Pixels.empty()) AddOverlayPolygon(sc.Pixels, "EdgePoints", 5, 1, 1, 1, false);
    // their local points (mapped in one pass), split by sign into one flat set per sign
    const XYfArr local = PixToLocalXYfArr(*this, state, sc.Pixels);
    if (kravik::_errStr(state)) return TEdgeOutcome::Failed;
    // Needs the local points in the same order as the gathered pixels, since the edges' other data
    // is matched to them by position.
    SplitBySign(local, n, sc);
    // An explicit angle range wins. Otherwise two combs are each limited to -50 to 50 degrees, and
    // a single comb gets {0, 0}.
    XYf range{0, 0};
    if (AngleActive->Value())
      range = XYf{static_cast<float>(Rad(AngleRange->X->Value())), static_cast<float>(Rad(AngleRange->Y->Value()))};
    else if (dual)
      range = XYf{static_cast<float>(Rad(-50)), static_cast<float>(Rad(50))};
    const int maxGap = MaxGapActive->Value() ? MaxGap->Value() : TraceLineCount->Value();
    // Each gradient sign is searched on its own, so one line is not fitted through edges of
    // opposite sign.
    for (int p = 0; p < 2; ++p) {
      std::vector<edge::TCombLine> found = SearchSign(state, sc, p, n, maxGap, tolerance, range, d, timeLimit);
      if (kravik::_errStr(state)) return TEdgeOutcome::Failed;
      for (edge::TCombLine& l : found) {
        TCandidate c;
        c.Comb = k;
        c.Line = l.Line;
        c.Fitted = std::move(l.Fitted);
        c.Rms = l.Rms;
        c.Span = l.Span;
        c.Gap = l.Gap;
        c.Missing = l.Missing;
        c.Gradient = l.Gradient;
        candidates.push_back(std::move(c));
      }
    }
  }
  SetFloatValue("TraceLines", traceCounts[0]);
  // Without the second comb the result is written as 0, which also replaces the count of an
  // earlier run.
  SetFloatValue("PerpTraceLines", dual ? traceCounts[1] : 0);
  if (candidates.empty()) return TEdgeOutcome::NoneFound;
  // merge what both combs found: the longer segment stays
  if (dual)
    for (TCandidate& a : candidates) {
      if (a.Comb != 0 || !a.Valid) continue;
      for (TCandidate& b : candidates) {
        if (b.Comb != 1 || !b.Valid) continue;
        // The sine of the angle between the lines ignores their running direction: two opposite
        // directions give 0 and count as parallel.
        const double ang = std::asin(std::clamp(static_cast<double>(CrossXYf(UnitXYf(a.Line.d), UnitXYf(b.Line.d))), -1.0, 1.0));
        if (std::fabs(ang) >= Rad(0.5)) continue;
        const XYf ub = UnitXYf(b.Line.d);
        // Foot of a's start point on the straight line through b. The distance to it is measured
        // in pixels, so the limit of half a pixel does not depend on the local scale.
        const XYf proj = AddXYf(b.Line.p, ScaleXYf(ub, DotXYf(SubXYf(a.Line.p, b.Line.p), ub)));
        if (DistXYf(LocalToPixPoint(*this, state, a.Line.p), LocalToPixPoint(*this, state, proj)) >= 0.5) continue;
        // At equal length the line of comb 0 stays.
        if (LengthXYf(b.Line.d) > LengthXYf(a.Line.d))
          a.Valid = false;
        else
          b.Valid = false;
        // A partner has been found. Going on would let a line that may just have been dropped
        // knock out further ones.
        break;
      }
    }
  // filters
  std::vector<TCandidate> kept;
  for (TCandidate& c : candidates) {
    if (!c.Valid) continue;
    if (Angle2Active->Value()) {
      // The angle is measured from the direction of the comb that found the line, so for comb 1 it
      // counts from an axis turned by 90 degrees.
      const XYf bd = combDir[static_cast<size_t>(c.Comb)];
      const double v = std::asin(std::clamp(static_cast<double>(CrossXYf(bd, UnitXYf(c.Line.d))), -1.0, 1.0));
      if (!(Rad(Angle2Range->X->Value()) <= v && v <= Rad(Angle2Range->Y->Value()))) continue;
    }
    if (!PassesLengthAndGradient(c.Line, c.Gradient)) continue;
    kept.push_back(std::move(c));
  }
  // classification, in the incoming system
  features_->ResetTotals();
  std::vector<TCandidate> classified;
  for (TCandidate& c : kept) {
    const XYf m = MidPoint(c.Line);
    c.Features = TFeatures{LengthXYf(c.Line.d),
                           static_cast<float>(Deg(std::atan2(c.Line.d.y, c.Line.d.x))),
                           static_cast<float>(LineAngleDeg(c.Line.d)),
                           static_cast<float>(c.Gradient),
                           c.Rms,
                           static_cast<float>(c.Span),
                           static_cast<float>(c.Gap),
                           static_cast<float>(c.Span - c.Missing),
                           m.x,
                           m.y};
    // The calls after this one read the outcome of the latest Classify, so they must come before
    // the next line is classified.
    features_->Classify(std::vector<float>(c.Features.begin(), c.Features.end()));
    c.Violates = features_->ViolatesLimits();
    c.Distance = features_->GetBestDistance();
    c.Separation = features_->GetSeparation();
    if (TFeatureClass* best = features_->GetBestClass()) {
      // Counted before the acceptance test below, so the dominant class also reflects lines that
      // are not published.
      best->AddToTotal(1);
      c.ClassName = best->Name;
      c.Color = best->DisplayColor;
    }
    // Keeps accepted lines while ShowUnclassified is off and only the lines not accepted while it
    // is on; the two groups never appear together.
    if (features_->IsAccepted() != ShowUnclassified) classified.push_back(std::move(c));
  }
  // Works on the totals, so it has to follow the loop. The results below are written only as far
  // as a dominant and a second class exist.
  features_->FindDominantClasses();
  if (TFeatureClass* d = features_->DominantClass()) {
    SetStringValue("DominantClass", d->Name);
    SetFloatValue("DominantCount", features_->DominantTotal());
    if (TFeatureClass* d2 = features_->SecondDominantClass()) {
      SetStringValue("DominantClass2", d2->Name);
      SetFloatValue("DominantCount2", features_->SecondDominantTotal());
    }
    SetFloatValue("DominantSeparation", features_->DominantSeparation());
  }
  if (classified.empty()) return TEdgeOutcome::NoneFound;
  // ranking
  const XYf d0 = combDir[0];
  // Position axis for SortBy 3, taken from the first comb for the lines of both combs so that
  // their positions are comparable.
  const XYf perp{-d0.y, d0.x};
  std::vector<double> key(classified.size());
  for (size_t i = 0; i < classified.size(); ++i) {
    const TCandidate& c = classified[i];
    double v = 0;
    // The smallest key ranks first, so strength, length, distance and separation are negated to
    // put large values ahead. An unknown SortBy leaves the keys equal, and the stable sort then
    // keeps the order in which the lines were found.
    switch (SortBy->Value()) {
      case 0: v = -std::fabs(c.Gradient); break;
      case 1: v = c.Missing - c.Span; break;
      case 2: v = -LengthXYf(c.Line.d); break;
      case 3: v = DotXYf(perp, MidPoint(c.Line)); break;
      case 4: v = -c.Distance; break;
      case 5: v = -c.Separation; break;
      default: break;
    }
    key[i] = InvSort->Value() ? -v : v;
  }
  std::vector<size_t> order(classified.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&key](size_t a, size_t b) { return key[a] < key[b]; });
  // The cut comes after the ranking, so SortBy and InvSort decide which lines survive. A MaxCount
  // of 0 or less does not limit.
  if (MaxCountActive->Value() && MaxCount->Value() > 0 && order.size() > static_cast<size_t>(MaxCount->Value()))
    order.resize(static_cast<size_t>(MaxCount->Value()));
  std::vector<TCandidate> ranked;
  for (size_t i : order) ranked.push_back(std::move(classified[i]));
  // overlays: per line its fitted points, eleven points along it and its middle, in pixels
  // (mapped in one pass)
  XYfArr drawn;
  // Offsets of each line's block in drawn, with one extra entry for the end. A block holds the
  // fitted points, eleven line points and the middle: with 15 fitted points that makes 27, so the
  // next line starts at 27 and the middle sits at 26.
  std::vector<size_t> firstOf(ranked.size() + 1, 0);
  for (size_t i = 0; i < ranked.size(); ++i) {
    const TCandidate& c = ranked[i];
    drawn.insert(drawn.end(), c.Fitted.begin(), c.Fitted.end());
    for (int j = 0; j <= 10; ++j) drawn.push_back(AddXYf(c.Line.p, ScaleXYf(c.Line.d, j / 10.0)));
    drawn.push_back(MidPoint(c.Line));
    firstOf[i + 1] = drawn.size();
  }
  drawn = LocalToPixXYfArr(*this, state, drawn);
  auto middle = [&](size_t i) { return drawn[firstOf[i + 1] - 1]; };
  std::vector<Lin2f> markers;
  std::vector<std::vector<XYf>> polys;
  for (size_t i = 0; i < ranked.size(); ++i) {
    const size_t f = firstOf[i], fitted = ranked[i].Fitted.size();
    if (fitted > 0)
      AddOverlayPolygon(std::vector<XYf>(drawn.begin() + static_cast<long>(f), drawn.begin() + static_cast<long>(f + fitted)),
                        "FittedPoints", 5, 1, 5, 3, false);
    std::vector<XYf> poly(drawn.begin() + static_cast<long>(f + fitted), drawn.begin() + static_cast<long>(f + fitted + 11));
    AddOverlayPolygon(poly, "LinesFat", 0, 3, 0, 0, false);
    // drawn as "Lines" (its colour and visibility), named by rank for highlighting
    if (AddOverlayPolygon(poly, "Lines", 0, 1, 0, 0, false)) {
      TOverlay* o = Overlay();
      // The polygon just added is the last overlay item. The rename depends on the successful add,
      // since otherwise the last item would be a different one.
      o->GetItem(o->GetCount() - 1)->name = "Lines." + std::to_string(i + 1);
    }
    AddOverlayPolygon({middle(i)}, "LineCenters", 5, 1, 4, 4, false);
    // Last tenth of the line, which carries the end marker. It is read before poly is moved away
    // in the next step.
    markers.push_back(Lin2f{poly[9], SubXYf(poly[10], poly[9])});
    polys.push_back(std::move(poly));
  }
  AddOverlayLines(markers, "LinesFat", 0, 3, 14, 5, false);
  AddOverlayLines(markers, "Lines", 0, 1, 14, 3, false);
  // The best line is drawn a second time under its own items. The lists are not empty here because
  // an empty result has already returned NoneFound.
  AddOverlayPolygon(polys[0], "BestLine", 0, 1, 0, 0, false);
  AddOverlayPolygon(polys[0], "BestLineFat", 0, 3, 0, 0, false);
  AddOverlayPolygon({middle(0)}, "BestLineCenter", 5, 1, 4, 4, false);
  AddOverlayLines({markers[0]}, "BestLine", 0, 1, 14, 3, false);
  AddOverlayLines({markers[0]}, "BestLineFat", 0, 3, 14, 5, false);
  for (size_t i = 0; i < ranked.size(); ++i) {
    const TCandidate& c = ranked[i];
    std::string text;
    // The switched-on parts join into one text, for example "3:Edge 1.25 12.50dB"; a line without
    // a class has no name in it.
    if (ShowIndex->Value()) text += FormatInvariant("%d:", static_cast<int>(i + 1));
    if (ShowName->Value()) text += c.ClassName;
    if (ShowDistance->Value()) text += FormatInvariant(" %.2f", c.Distance);
    if (ShowSeparation->Value()) text += FormatInvariant(" %.2fdB", c.Separation);
    const std::string item = c.Violates ? "Description (invalid)" : "Description";
    TItemColor color = OverlayItemColor(item);
    // The class colour is used only when the line respects the limits and its class has a colour;
    // a violating line keeps the colour of the invalid item.
    if (!c.Violates && !c.ClassName.empty() && c.Color != kNoDisplayColor) color = c.Color;
    AddOverlayTextColor(middle(i), item, item + "." + std::to_string(i + 1), text, color);
  }
  // results
  const int count = static_cast<int>(ranked.size());
  SetFloatValue("LineCount", count);
  // LineCount covers all ranked lines, but normally at most MaxIndexed get indexed results.
  // ActiveAdditional replaces that limit: of 40 lines, a LimitAdditional of 30 publishes 30, and
  // without ActiveLimitAdditional all 40 are published.
  int sets = std::min(count, MaxIndexed);
  if (ActiveAdditional->Value()) sets = ActiveLimitAdditional->Value() ? std::min(count, LimitAdditional->Value()) : count;
  for (int i = 1; i <= sets; ++i) {
    const TCandidate& c = ranked[static_cast<size_t>(i - 1)];
    SetLineResults(state, {c.Line, c.Gradient, c.Rms, c.Span, c.Missing, c.Gap}, i, LineAngleDeg);
    SetFloatValue(IndexedName("Distance", i), c.Distance);
    SetFloatValue(IndexedName("Separation", i), c.Separation);
    SetStringValue(IndexedName("Classification", i), c.ClassName);
  }
  // Stored for all ranked lines in rank order, so numbers match the drawn index even beyond the
  // indexed results.
  for (const TCandidate& c : ranked) lastFeatures_.push_back(c.Features);
  MoveChildSystemTo(ranked.front().Line);
  return TEdgeOutcome::Found;
}

}  // namespace zyl
