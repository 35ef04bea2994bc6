/*
 * Finds one straight line in a rotated box by sampling trace lines across it, collecting the edges
 * on each and fitting lines to them. In FindLines the edges pass from pixels to local coordinates,
 * are split by sign, and become candidate lines that are filtered and ranked until one is left.
 * With TwoPass on, the first pass only supplies an angle correction for the box, and the results
 * come from the second. The scratch buffers are refilled in each pass, so what the results need
 * later is copied out. The remaining methods declare the items and exchange the box geometry as
 * XML text.
 */
#include "tools/edge/SingleLineFinder.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

#include "checker/Checker.h"
#include "checker/CheckerUtils.h"
#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/TextForms.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikEdges.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/edge/TraceEdges.h"

namespace zyl {

using edge::Deg;
using edge::Rad;
using edge::TEdgeOutcome;

namespace {
// The angle of a line without regard to its direction: (-1, 1) is turned to (1, -1) and gives -45,
// and a vertical line gives 90 whether it points up or down.
double LineAngleDeg(XYf d) {
  if (d.x < 0) d = NegXYf(d);
  double a = Deg(std::atan2(d.y, d.x));
  if (a <= -90) a += 180;  // (−90, 90]
  return a;
}
}  // namespace

void TSingleLineFinder::DefineItems() {
  DefineBoxItems();
  TwoPass = AddDynBool(false, "TwoPass");
  DefineEdgeItems();
  SelectBy = AddDynInt(0, "SelectBy", false);
  InvSelect = AddDynBool(false, "InvSelect");
  DefineSampleItems();
  ShowSecond = AddDynBool(false, "ShowSecond");
  DefineSelectionItems();
  DefineFilterItems(XYf{15, 20});
  DefineCurveItems();
  CreatePlgStr = AddDynBool(false, "CreatePlgStr");
  CreateFitStr = AddDynBool(false, "CreateFitStr");
  InterpolateStr = AddDynBool(false, "InterpolateStr");

  AddLineExResult("Line", "Line", 2, "");
  AddPointResult("Center", "Center", 2, "");
  AddFloatResult("Length", "Length", 2, "");
  AddFloatResult("Angle", "Angle", 2, "");
  AddFloatResult("LineAngle", "Line angle", 2, "");
  AddFloatResult("Gradient", "Gradient", 2, "");
  AddFloatResult("FitNoise", "Line fit", 3, "");
  AddFloatResult("SpanCount", "Trace line span", 0, "");
  AddFloatResult("PointCount", "Number of points", 0, "");
  AddFloatResult("MaxGap", "Widest gap", 0, "");
  AddFloatResult("TraceLines", "Tracelines", 0, "");
  AddXYArrayResult("FitPolygon", "Fit polygon", 2, "");
  AddFloatArrayResult("FitDistances", "Fit distances", 2, "");
  AddFloatArrayResult("Interpolated", "Interpolated", 2, "");
  // FindLines builds overlay names from a prefix, so each overlay is declared twice: with "Orig"
  // for the first of two passes, and plain for the pass that gives the results.
  OverlayItems().AddItem("OrigROI", false, 0x800000);
  OverlayItems().AddItem("OrigTraceLines", false, 0x00C0C0);
  OverlayItems().AddItem("OrigEdgePoints", false, 0x808000);
  OverlayItems().AddItem("OrigFittedPoints", false, 0x008000);
  OverlayItems().AddItem("OrigLine", false, 0x000080);
  OverlayItems().AddItem("OrigLineCenter", false, 0x008000);
  OverlayItems().AddItem("ROI", true, 0xFF0000);
  OverlayItems().AddItem("TraceLines", true, 0x00FFFF);
  OverlayItems().AddItem("EdgePoints", true, 0xFFFF00);
  OverlayItems().AddItem("FittedPoints", true, 0x00FF00);
  OverlayItems().AddItem("Line", true, 0x0000FF);
  OverlayItems().AddItem("LineCenter", false, 0x00FF00);
}

bool TSingleLineFinder::SetLocals(const std::string& xml) {
  TVrkXXInifile doc("LOCALS");
  doc.SetXml(xml);
  const std::string ref = doc.ReadString("", "Reference", "<Pixels>");
  TCustomCheckerTool* tool = ref == "<Pixels>" ? nullptr : Checker().FindTool(ref);
  // An unknown tool, or one that does not come before this one, falls back to no reference, the
  // same as "<Pixels>". The box is read after this call, so the numbers in the document are the
  // ones that remain.
  SetReference(tool && IsToolBefore(tool) ? tool : nullptr);
  for (TDynVar* v : {static_cast<TDynVar*>(Center->X), static_cast<TDynVar*>(Center->Y), static_cast<TDynVar*>(Size->X),
                     static_cast<TDynVar*>(Size->Y), static_cast<TDynVar*>(Angle)})
    v->Read(doc, "");
  return true;
}

// Writes the same keys that SetLocals reads, so its text can be fed back unchanged; the two
// variable lists must stay in step.
std::string TSingleLineFinder::GetLocals() {
  TVrkXXInifile doc("LOCALS");
  doc.WriteString("", "Reference", Reference() ? Reference()->GetName() : "<Pixels>");
  for (TDynVar* v : {static_cast<TDynVar*>(Center->X), static_cast<TDynVar*>(Center->Y), static_cast<TDynVar*>(Size->X),
                     static_cast<TDynVar*>(Size->Y), static_cast<TDynVar*>(Angle)})
    v->Write(doc, "");
  return doc.GetXml();
}

bool TSingleLineFinder::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  if (IsSetCmd(cmd, "LOCALS") && cmd.HasKey("VALUE")) return SetLocals(cmd.GetValue("VALUE"));
  if (IsGetCmd(cmd, "LOCALS")) {
    answer = GetLocals();
    return true;
  }
  return TBoxLineTool::ExecuteCmd(cmd, answer);
}

TEdgeOutcome TSingleLineFinder::FindLines(void* image) {
  kravik::ArrState state = this->ArrState;
  if (!DynParamsValid()) {
    SetStatusText("Invalid input parameter");
    return TEdgeOutcome::Failed;
  }
  const int polarity = Polarity->Value(), mode = EdgeMode->Value();
  const bool two = TwoPass->Value();
  double timeLimit = 0, shift = 0;
  std::vector<float> curve;
  if (!PrepareSearch(state, two, timeLimit, curve, shift)) return TEdgeOutcome::Failed;
  edge::TTraceEdgeParams params = TraceEdgeParams(mode, polarity);
  params.KeepProfile = ProfileChart != nullptr;
  const XYf center = Center->Value();
  const float W = std::fabs(Size->Y->Value()), L = std::fabs(Size->X->Value());
  double correction = 0;
  std::optional<edge::TCombLine> found;
  int traceCount = 0;
  // the points of the sign of the line found, per trace line from lastStart[l]
  std::vector<XYf> lastPoints;
  std::vector<int> lastStart;
  TCombScratch& sc = Scratch();
  const int passes = two ? 2 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const std::string prefix = two && pass == 0 ? "Orig" : "";
    // Cleared in each pass, so a second pass that finds nothing ends in NoneFound even when the
    // first pass had a line.
    found.reset();
    const double a = Angle->Value() + correction;
    if (void* outline = NewRotatedRectOutline(state, center, XYf{L, W}, static_cast<float>(a), prefix + "ROI")) {
      AddArrayOverlays(outline, 2, 1, 0, 0, true);
      kravik::_delArr(state, outline);  // kept by its maker: drawn, it is no longer needed
    }
    const XYf d = UnitXYfFromAngle(Rad(a));
    double s = 1;
    if (!TraceSpacing(L, s)) return TEdgeOutcome::Failed;
    if (!(s > 0) || !(W > 0)) {
      SetStatusText("Wrong ROI size");
      return TEdgeOutcome::Failed;
    }
    // The end is extended by 0.3 of a spacing so that rounding cannot drop the last trace line,
    // yet no extra one fits in: for L = 100 and s = 10 the limit is 53, which keeps the line at 50
    // and excludes 60.
    void* comb = kravik::_traceLineComb(state, center, d, -L / 2, static_cast<float>(L / 2 + 0.3 * s), static_cast<float>(s));
    if (!comb || kravik::_errStr(state)) return TEdgeOutcome::Failed;
    const int n = VecLength(comb);
    traceCount = n;
    // the trace lines cut to the width, in pixels (mapped in one pass; where that fails, line
    // after line, each line that cannot be mapped kept as it is)
    if (!CutTraceLines(state, comb, W, sc)) {
      kravik::_clearErr(state);
      sc.Lines.resize(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i)
        sc.Lines[static_cast<size_t>(i)] = LocalToPixLine(*this, state, kravik::vecData<Lin2f>(comb)[i]);
    }
    const std::vector<Lin2f>& lines = sc.Lines;
    AddOverlayLines(lines, prefix + "TraceLines", 5, 1, 14, 3, false);
    const float ell = n > 0 ? LengthXYf(lines[static_cast<size_t>(n / 2)].d) : 0;
    if (!(ell > 0)) {
      SetStatusText("Wrong ROI size");
      return TEdgeOutcome::Failed;
    }
    // The middle trace line's pixel length sets the scale for the whole box. With W = 10 and ell =
    // 200, u is 0.05 local units per pixel, so a tolerance of 2 pixels becomes 0.1; a SampleStep
    // of 0.5 pixels becomes 0.0025 of a trace line's length.
    const double u = W / ell;
    const float step = SampleStep->Value() / ell;
    if (!TraceAll(state, image, n, step, params, curve, shift, sc)) return TEdgeOutcome::Failed;
    if (ProfileChart && pass == (ShowSecond->Value() ? 1 : 0)) ChartProfiles(sc.Traces, n, mode, polarity, false);
    const double tolerance = ToleranceInPixels->Value() ? FitTolerance->Value() * u : FitTolerance->Value();
    GatherEdges(n, polarity, sc);
    if (!sc.Pixels.empty()) AddOverlayPolygon(sc.Pixels, prefix + "EdgePoints", 5, 1, 1, 1, false);
    // their local points (mapped in one pass; where that fails, point after point, each point
    // that cannot be mapped kept as it is), split by sign into one flat set per sign
    XYfArr local = PixToLocalXYfArr(*this, state, sc.Pixels);
    if (kravik::_errStr(state)) {
      kravik::_clearErr(state);
      for (size_t j = 0; j < local.size(); ++j) local[j] = PixToLocalPoint(*this, state, sc.Pixels[j]);
    }
    SplitBySign(local, n, sc);
    const XYf range = AngleActive->Value() ? XYf{static_cast<float>(Rad(AngleRange->X->Value())),
                                                 static_cast<float>(Rad(AngleRange->Y->Value()))}
                                           : XYf{static_cast<float>(-Rad(45)), static_cast<float>(Rad(45))};
    const int maxGap = MaxGapActive->Value() ? MaxGap->Value() : TraceLineCount->Value();
    std::vector<std::pair<edge::TCombLine, int>> candidates;
    // Each sign is searched by itself, so one line never mixes edges of opposite sign. The sign
    // travels with the candidate because its fitted indices count within that sign's point set.
    for (int p = 0; p < 2; ++p) {
      std::vector<edge::TCombLine> signLines = SearchSign(state, sc, p, n, maxGap, tolerance, range, d, timeLimit);
      if (kravik::_errStr(state)) return TEdgeOutcome::Failed;
      for (edge::TCombLine& l : signLines) candidates.push_back({std::move(l), p});
    }
    // filters
    const double a2min = Angle2Active->Value() ? Rad(Angle2Range->X->Value()) : -Rad(45);
    const double a2max = Angle2Active->Value() ? Rad(Angle2Range->Y->Value()) : Rad(45);
    std::vector<std::pair<edge::TCombLine, int>> kept;
    for (auto& c : candidates) {
      const edge::TCombLine& l = c.first;
      // The signed angle between the box axis of this pass and the line, so in a second pass it is
      // measured from the corrected axis. Without the clamp, rounding could push the product just
      // past 1 and asin would return NaN, which fails the range test.
      const double v = std::asin(std::clamp(static_cast<double>(CrossXYf(d, UnitXYf(l.Line.d))), -1.0, 1.0));
      if (!(a2min <= v && v <= a2max)) continue;
      if (!PassesLengthAndGradient(l.Line, l.Gradient)) continue;
      kept.push_back(std::move(c));
    }
    // ranking: the 15 strongest, then the score
    std::stable_sort(kept.begin(), kept.end(), [](const auto& x, const auto& y) {
      return std::fabs(x.first.Gradient) > std::fabs(y.first.Gradient);
    });
    // The cut comes before SelectBy is applied, so a long but weak line in sixteenth place cannot
    // win even when length is the criterion.
    if (kept.size() > 15) kept.resize(15);
    const XYf perp{-d.y, d.x};
    int bestIdx = -1;
    double bestScore = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
      const edge::TCombLine& l = kept[i].first;
      double v = 0;
      // The lowest score wins, hence the minus signs on strength and length. By span, a line with
      // Span 40 and Missing 2 scores -38 and beats one with 35 and 5 at -30. InvSelect negates the
      // score and so picks the opposite extreme among the lines kept. On a tie the earlier entry
      // stays, which is the one with the stronger gradient.
      switch (SelectBy->Value()) {
        case 0: v = -std::fabs(l.Gradient); break;
        case 1: v = l.Missing - l.Span; break;
        case 2: v = -LengthXYf(l.Line.d); break;
        case 3: v = DotXYf(MidPoint(l.Line), perp); break;
        default: v = static_cast<double>(i); break;  // the order by gradient strength
      }
      if (InvSelect->Value()) v = -v;
      if (bestIdx < 0 || v < bestScore) bestIdx = static_cast<int>(i), bestScore = v;
    }
    // An empty first pass leaves the correction at 0, so the second pass searches the box at its
    // original angle.
    if (bestIdx < 0) continue;
    found = kept[static_cast<size_t>(bestIdx)].first;
    const int sign = kept[static_cast<size_t>(bestIdx)].second;
    lastPoints = sc.Points[sign];
    lastStart = sc.Start[sign];
    const edge::TCombLine& best = *found;
    // the fitted points, eleven points along the line and its middle, in pixels (mapped in one
    // pass)
    XYfArr drawn = best.Fitted;
    // The order in this array matters for the slicing below: with 20 fitted points, entries 0 to
    // 19 are those points, 20 to 30 run along the line and 31 is its middle.
    for (int j = 0; j <= 10; ++j) drawn.push_back(AddXYf(best.Line.p, ScaleXYf(best.Line.d, j / 10.0)));
    drawn.push_back(MidPoint(best.Line));
    drawn = LocalToPixXYfArr(*this, state, drawn);
    const auto fittedEnd = drawn.begin() + static_cast<long>(best.Fitted.size());
    if (!best.Fitted.empty()) AddOverlayPolygon(std::vector<XYf>(drawn.begin(), fittedEnd), prefix + "FittedPoints", 5, 1, 5, 3, false);
    const std::vector<XYf> poly(fittedEnd, fittedEnd + 11);
    AddOverlayPolygon(poly, prefix + "Line", 0, 1, 0, 0, false);
    AddOverlayLines({Lin2f{poly[9], SubXYf(poly[10], poly[9])}}, prefix + "Line", 0, 1, 14, 3, false);
    AddOverlayPolygon({drawn.back()}, prefix + "LineCenter", 5, 1, 4, 4, false);
    if (pass == 0 && two) {
      const XYf ld = UnitXYf(best.Line.d);
      // The signed turn from the box axis to the line, folded to at most 90 degrees either way
      // because the line may be fitted in either direction: 170 becomes -10 and -175 becomes 5.
      // The second pass adds it to Angle.
      double c = Deg(std::atan2(CrossXYf(d, ld), DotXYf(d, ld)));
      if (c > 90) c -= 180;
      if (c < -90) c += 180;
      correction = c;
    }
  }
  if (!found) return TEdgeOutcome::NoneFound;
  const edge::TCombLine& best = *found;
  // fitted points and distances, in the result system
  if (CreatePlgStr->Value() || CreateFitStr->Value()) {
    const Lin2f rl = LocalToResultLine(*this, state, best.Line);
    const XYf u = UnitXYf(rl.d);
    auto distance = [&](XYf q) {
      const XYf w = SubXYf(q, rl.p);
      const XYf proj = AddXYf(rl.p, ScaleXYf(u, DotXYf(w, u)));
      const double len = DistXYf(q, proj);
      // The sign tells the side of the line, so points on opposite sides do not look alike in
      // FitDistances.
      return CrossXYf(rl.d, w) < 0 ? -len : len;
    };
    XYfArr points;
    floatArr dists, interpolated;
    // per trace line the fitted point, when there is one
    std::vector<std::optional<XYf>> per(best.FittedIdx.size());
    const size_t traces = lastStart.empty() ? 0 : lastStart.size() - 1;
    for (size_t l = 0; l < best.FittedIdx.size() && l < traces; ++l) {
      const int k = best.FittedIdx[l], from = lastStart[l];
      if (k >= 0 && k < lastStart[l + 1] - from)
        per[l] = LocalToResultPoint(*this, state, lastPoints[static_cast<size_t>(from + k)]);
    }
    std::vector<size_t> measured;
    for (size_t l = 0; l < per.size(); ++l)
      if (per[l]) measured.push_back(l);
    const bool interpolate = InterpolateStr->Value() && measured.size() >= 2;
    if (interpolate) {
      for (size_t l = 0; l < per.size(); ++l) {
        XYf q;
        if (per[l]) {
          q = *per[l];
          interpolated.push_back(0);
        } else {
          // the nearest measured trace lines on either side, or the two at the end
          auto hi = std::lower_bound(measured.begin(), measured.end(), l);
          size_t i0, i1;
          if (hi == measured.begin()) i0 = measured[0], i1 = measured[1];
          else if (hi == measured.end()) i0 = measured[measured.size() - 2], i1 = measured.back();
          else i0 = *(hi - 1), i1 = *hi;
          const double t = (static_cast<double>(l) - i0) / (static_cast<double>(i1) - i0);
          q = AddXYf(*per[i0], ScaleXYf(SubXYf(*per[i1], *per[i0]), t));
          interpolated.push_back(1);
        }
        points.push_back(q);
        dists.push_back(static_cast<float>(distance(q)));
      }
    } else {
      for (size_t l : measured) {
        points.push_back(*per[l]);
        dists.push_back(static_cast<float>(distance(*per[l])));
      }
    }
    if (CreatePlgStr->Value()) SetXYArrayValue("FitPolygon", points);
    if (CreateFitStr->Value()) SetFloatArrayValue("FitDistances", dists);
    if (interpolate) SetFloatArrayValue("Interpolated", interpolated);
  }
  SetLineResults(state, {best.Line, best.Gradient, best.Rms, best.Span, best.Missing, best.Gap}, 0, LineAngleDeg);
  SetFloatValue("TraceLines", traceCount);
  MoveChildSystemTo(best.Line);
  return TEdgeOutcome::Found;
}

}  // namespace zyl
