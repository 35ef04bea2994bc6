/*
 * Searches a box for straight lines by laying a comb of trace lines over it, finding edges along
 * each trace and fitting lines through those edges. The Define methods register the parameters
 * that the other methods read through Value(). The search stages hand their data on in one
 * TCombScratch: CutTraceLines fills the pixel lines, TraceAll the edges on them, GatherEdges a
 * flat list of the chosen edges, SplitBySign two sets by sign, and SearchSign fits lines to one
 * set. Each stage relies on the one before it having run with the same trace count n. The
 * remaining methods answer region commands, chart profiles, filter lines and publish results.
 */
#include "tools/edge/BoxLineTool.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "checker/CheckerUtils.h"
#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/TextForms.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikCalib.h"
#include "platform/kravik/KravikFits.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/edge/CorrelationCurve.h"

namespace zyl {

// Of the Define groups this one alone runs the base DefineItems, before it adds items of its own.
void TBoxLineTool::DefineBoxItems() {
  TVisualCheckerTool::DefineItems();
  NeededReferenceKinds.Kind2D = true;
  ProvidedReferenceKinds.Kind2D = true;
  Center = AddDynXYf(XYf{100, 100}, "Center", true);
  Size = AddDynXYf(XYf{50, 20}, "Size", true);
  Angle = AddDynFloat("Angle", true, 0);
  TraceLineMode = AddDynInt(0, "TraceLineMode", false);
  TraceLineCount = AddDynInt(21, "TraceLineCount", true);
  TraceLineDist = AddDynFloat("TraceLineDist", true, 10);
}

void TBoxLineTool::DefineEdgeItems() {
  TraceLinWid = AddDynInt(0, "TraceLinWid", true);
  SampleStep = AddDynFloat("SampleStep", true, 1);
  SmoothBase = AddDynInt(2, "SmoothBase", true);
  SmoothCount = AddDynInt(1, "SmoothCount", true);
  Differentiation = AddDynInt(1, "Differentiation", true);
  // Mode 2 correlates with a model curve, which PrepareSearch has to build first; the curve items
  // matter only there.
  EdgeMode = AddDynInt(0, "EdgeMode", false);
  // 3 stands for both signs: PrepareSearch then halves the time limit and GatherEdges may skip the
  // selection.
  Polarity = AddDynInt(3, "Polarity", false);
  PThresholdActive = AddDynBool(false, "PThresholdActive");
  PThreshold = AddDynFloat("PThreshold", true, 50);
  Threshold = AddDynFloatLinked("Threshold", "ThresholdParam", 10);
  MaxThresholdActive = AddDynBool(false, "MaxThresholdActive");
  MaxThreshold = AddDynFloat("MaxThreshold", true, 150);
  FitTolerance = AddDynFloat("FitTolerance", true, 1);
  ToleranceInPixels = AddDynBool(true, "ToleranceInPixels");
  GoodCount = AddDynInt(15, "GoodCount", true);
  // Counted in millionths: SearchSign multiplies by 1e-6, so the default 100 becomes 0.0001.
  Risk = AddDynFloat("Risk", true, 100);
  MaxTime = AddDynFloat("MaxTime", true, 10);
  MinStd = AddDynFloat("MinStd", true, 10);
  MinStdActive = AddDynBool(false, "MinStdActive");
}

void TBoxLineTool::DefineSampleItems() {
  SampleMode = AddDynInt(0, "SampleMode", false);
  // Trace numbers counted from 1, read by ChartProfiles only when SampleMode is 2.
  Selection = AddDynString("1", "Selection", false);
}

// For both EgdePos and EdgeGrad the value 0 means no selection, even while the matching Active
// flag is set.
void TBoxLineTool::DefineSelectionItems() {
  EgdePosActive = AddDynBool(false, "EgdePosActive");
  EgdePos = AddDynInt(1, "EgdePos", false);
  EdgeGradActive = AddDynBool(false, "EdgeGradActive");
  EdgeGrad = AddDynInt(1, "EdgeGrad", false);
}

// Each linked pair holds the minimum in X and the maximum in Y. The caller's angleRange is the
// default of both angle filters.
void TBoxLineTool::DefineFilterItems(XYf angleRange) {
  LinLenActive = AddDynBool(false, "LinLenActive");
  LinLen = AddDynXYfLinked(XYf{15, 20}, "LinLenMin", "LinLenMax", "LinLenMinVI", "LinLenMaxVI");
  GradientActive = AddDynBool(false, "GradientActive");
  Gradient = AddDynXYfLinked(XYf{50, 100}, "GradientMin", "GradientMax", "GradientMinVI", "GradientMaxVI");
  GradientAbs = AddDynBool(false, "GradientAbs");
  AngleActive = AddDynBool(false, "AngleActive");
  AngleRange = AddDynXYfLinked(angleRange, "AngleMin", "AngleMax", "AngleMinVI", "AngleMaxVI");
  Angle2Active = AddDynBool(false, "Angle2Active");
  Angle2Range = AddDynXYfLinked(angleRange, "Angle2Min", "Angle2Max", "Angle2MinVI", "Angle2MaxVI");
  MaxGapActive = AddDynBool(false, "MaxGapActive");
  MaxGap = AddDynInt(1, "MaxGap", true);
}

void TBoxLineTool::DefineCurveItems() {
  FailIfNone = AddDynBool(true, "FailIfNone");
  CorrMode = AddDynInt(0, "CorrMode", false);
  Leading = AddDynInt(10, "Leading", true);
  Trailing = AddDynInt(10, "Trailing", true);
  SlopeWidth = AddDynInt(0, "SlopeWidth", true);
  PulseWidth = AddDynInt(5, "PulseWidth", true);
  // The step lies between index 9, the last 0, and index 10, the first 1, which is why the default
  // CustomShift is 9.5.
  CustomCurve = AddDynString("0 0 0 0 0 0 0 0 0 0 1 1 1 1 1 1 1 1 1 1", "CustomCurve", true);
  CustomShift = AddDynFloat("CustomShift", true, 9.5f);
  NormalizedCorr = AddDynBool(false, "NormalizedCorr");
}

void TBoxLineTool::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  ReadDynParams(store, section);
}

void TBoxLineTool::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  WriteDynParams(store, section);
}

// Region setters write the Constant of the items, while the replies below report Value(). The
// setter forms are tried in turn, and the first that parses the command decides which items
// change.
bool TBoxLineTool::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  if (IsSetRoiCmd(cmd)) {
    // With the configuration frame open the handler takes over completely, and the values in the
    // command are not applied here.
    if (ConfigFrameOpen && OnPasteRoi) {
      OnPasteRoi();
      return true;
    }
    float x, y, a, len, w;
    if (GetSetRoiCenter(cmd, x, y, a)) {
      Center->X->Constant = x, Center->Y->Constant = y, Angle->Constant = a;
      return true;
    }
    if (GetSetRoiPoint(cmd, x, y)) {
      Center->X->Constant = x, Center->Y->Constant = y;
      return true;
    }
    if (GetSetRoiCenteredLine(cmd, x, y, len, a)) {
      // The angle of a line command is turned by 90 degrees, so a line at 90 gives Angle 0. Its
      // length goes to Size X and Size Y keeps its value.
      Center->X->Constant = x, Center->Y->Constant = y, Angle->Constant = a - 90, Size->X->Constant = len;
      return true;
    }
    if (GetSetRoiRotatedBox(cmd, x, y, len, w, a)) {
      Center->X->Constant = x, Center->Y->Constant = y, Angle->Constant = a - 90;
      Size->X->Constant = len, Size->Y->Constant = w;
      return true;
    }
    // A region setter in none of these forms ends here and does not reach the base class.
    return false;
  }
  const XYf c = Center->Value(), s = Size->Value();
  if (ReplyRoiRotatedBox(cmd, c.x, c.y, s.x, s.y, Angle->Value(), answer)) return true;
  if (IsGetCenterCmd(cmd)) return ReplyDynCenter(cmd, *Center->X, *Center->Y, *Angle, answer);
  if (IsSetCenterCmd(cmd)) return SetDynCenter(cmd, *Center->X, *Center->Y, Angle);
  return TVisualCheckerTool::ExecuteCmd(cmd, answer);
}

bool TBoxLineTool::Execute(void* image) {
  // The flag is passed inverted: with FailIfNone off, RunEdgeFrame receives true.
  return edge::RunEdgeFrame(*this, image, !FailIfNone->Value(), [this](void* img) { return FindLines(img); });
}

// Returns false, with the status text set, only when mode 2 yields no curve. In other modes curve
// and shift are left as the caller passed them.
bool TBoxLineTool::PrepareSearch(kravik::ArrState state, bool twoSearches, double& timeLimit,
                                 std::vector<float>& curve, double& shift) {
  // The time is shared among the searches to come: MaxTime 10 with Polarity 3 and twoSearches
  // gives 10 / 2 / 2 = 2.5 for each. A MaxTime of zero or below gives 0.
  timeLimit = MaxTime->Value() > 0 ? MaxTime->Value() : 0;
  if (Polarity->Value() == 3) timeLimit /= 2;
  if (twoSearches) timeLimit /= 2;
  if (ProfileChart) ProfileChart->ClearSeries();
  if (EdgeMode->Value() != 2) return true;
  edge::TCurveModel m;
  m.CorrMode = CorrMode->Value();
  m.Leading = Leading->Value();
  m.Trailing = Trailing->Value();
  m.SlopeWidth = SlopeWidth->Value();
  m.PulseWidth = PulseWidth->Value();
  m.CustomCurve = CustomCurve->Value();
  m.CustomShift = CustomShift->Value();
  curve = edge::FilteredModelCurve(state, m, SmoothBase->Value(), SmoothCount->Value(), Differentiation->Value(), shift);
  // A failed curve is recognised by being empty, so the error state is cleared here; left set, it
  // would make TraceAll stop at its first trace.
  kravik::_clearErr(state);
  if (curve.empty()) {
    SetStatusText("No correlation curve");
    return false;
  }
  return true;
}

// Mode and polarity come from the caller and not from EdgeMode and Polarity, so one run can trace
// with different values; the rest is read from the items.
edge::TTraceEdgeParams TBoxLineTool::TraceEdgeParams(int mode, int polarity) const {
  edge::TTraceEdgeParams params;
  params.TraceLinWid = TraceLinWid->Value();
  params.SmoothBase = SmoothBase->Value();
  params.SmoothCount = SmoothCount->Value();
  params.Differentiation = Differentiation->Value();
  params.EdgeMode = mode;
  params.Polarity = polarity;
  params.Threshold = Threshold->Value();
  params.PThresholdActive = PThresholdActive->Value();
  params.PThreshold = PThreshold->Value();
  params.MaxThresholdActive = MaxThresholdActive->Value();
  params.MaxThreshold = MaxThreshold->Value();
  params.Correlation = edge::TCorrelation{MinStdActive->Value(), MinStd->Value(), NormalizedCorr->Value()};
  return params;
}

// Mode 0 spreads a count of traces over length, mode 1 takes the given distance, and any other
// mode leaves the spacing at 1.
bool TBoxLineTool::TraceSpacing(double length, double& s) {
  s = 1;
  if (TraceLineMode->Value() == 0) {
    // One trace has no gap, and the division below would be by zero.
    if (TraceLineCount->Value() < 2) {
      SetStatusText("Trace line count below 2");
      return false;
    }
    // n traces enclose n - 1 gaps: 21 traces over a length of 50 lie 50 / 20 = 2.5 apart.
    s = length / (TraceLineCount->Value() - 1.0);
  } else if (TraceLineMode->Value() == 1) {
    s = TraceLineDist->Value();
  }
  return true;
}

// Needs ProfileChart to be set and traces to hold at least n entries; entries beyond n are
// ignored.
void TBoxLineTool::ChartProfiles(const std::vector<edge::TTraceEdges>& traces, int n, int mode, int polarity,
                                 bool lastScale) {
  const int chartMode = edge::ChartModeFor(mode == 1 ? 1 : 0, polarity);
  ProfileChart->SetMode(chartMode);
  std::vector<std::pair<int, std::string>> chosen;
  const int mid = (n - 1) / 2;
  if (SampleMode->Value() == 0) {
    chosen = {{mid, "Middle trace line"}};
  } else if (SampleMode->Value() == 1) {
    chosen = {{0, "First trace line"}, {mid, "Middle trace line"}, {n - 1, "Last trace line"}};
  } else if (SampleMode->Value() == 2) {
    std::vector<int> sel;
    try {
      // Text that cannot be parsed throws; the handler then leaves the selection empty, so no
      // profile is drawn and the run goes on.
      sel = ParseIndexNumbers(Selection->Value());
    } catch (const std::exception&) {
      sel.clear();
    }
    std::sort(sel.begin(), sel.end());
    // Numbers outside 1 to n are dropped, and the rest move to indices from 0: trace 3 is
    // traces[2].
    for (int v : sel)
      if (v >= 1 && v <= n) chosen.push_back({v - 1, FormatInvariant("Trace line %d", v)});
  }
  // With lastScale all profiles share the scale of the last trace that has a profile, which keeps
  // their heights comparable; otherwise each is divided by its own.
  double lastThreshold = 0, scale = 1;
  if (lastScale)
    for (int i = 0; i < n; ++i)
      if (traces[static_cast<size_t>(i)].HasProfile) scale = traces[static_cast<size_t>(i)].Scale;
  for (const auto& [i, title] : chosen) {
    // Guards the fixed choices when n is 0, where the last trace would be index -1 and the middle
    // one 0.
    if (i < 0 || i >= n) continue;
    const edge::TTraceEdges& t = traces[static_cast<size_t>(i)];
    // Taken even from a trace without a profile, so the chart shows the threshold of the last
    // chosen trace.
    lastThreshold = t.Threshold;
    if (t.HasProfile) ProfileChart->AddProfile(t.Profile, title, 1.0 / (lastScale ? scale : t.Scale));
  }
  if (mode != 1 && MaxThresholdActive->Value())
    ProfileChart->SetThresholds(chartMode, lastThreshold, MaxThreshold->Value());
  else
    ProfileChart->SetThreshold(chartMode, lastThreshold);
}

// Both limits are inclusive, and an inactive filter lets everything pass. The negated range test
// also rejects NaN.
bool TBoxLineTool::PassesLengthAndGradient(const Lin2f& line, double gradient) const {
  if (LinLenActive->Value()) {
    const double v = LengthXYf(line.d);
    if (!(LinLen->X->Value() <= v && v <= LinLen->Y->Value())) return false;
  }
  if (GradientActive->Value()) {
    // With GradientAbs a gradient of -70 passes the range 50 to 100; without it the sign counts
    // and the line fails.
    const double v = GradientAbs->Value() ? std::fabs(gradient) : gradient;
    if (!(Gradient->X->Value() <= v && v <= Gradient->Y->Value())) return false;
  }
  return true;
}

void TBoxLineTool::SetLineResults(kravik::ArrState state, const TLineRecord& c, int index, double (*lineAngle)(XYf)) {
  // Index 0 or below publishes under the plain names, a positive index under names from
  // IndexedName, so several lines can be reported side by side.
  auto name = [index](const char* base) { return index > 0 ? IndexedName(base, index) : std::string(base); };
  // Geometry is published from the converted line r, while gradient and point counts come straight
  // from the record.
  const Lin2f r = LocalToResultLine(*this, state, c.Line);
  SetLineExValue(name("Line"), r);
  SetPointValue(name("Center"), MidPoint(r));
  SetFloatValue(name("Length"), LengthXYf(r.d));
  SetFloatValue(name("Angle"), edge::Deg(std::atan2(r.d.y, r.d.x)));
  SetFloatValue(name("LineAngle"), lineAngle(r.d));
  SetFloatValue(name("Gradient"), c.Gradient);
  const float localLen = LengthXYf(c.Line.d);
  // Rms is measured in local units and is rescaled by the length ratio: 0.5 on a local length of
  // 20 that becomes 40 is reported as 1. A line of zero length keeps its Rms, which avoids
  // dividing by zero.
  SetFloatValue(name("FitNoise"), localLen > 0 ? c.Rms * LengthXYf(r.d) / localLen : c.Rms);
  SetFloatValue(name("SpanCount"), c.Span);
  SetFloatValue(name("PointCount"), c.Span - c.Missing);
  SetFloatValue(name("MaxGap"), c.Gap);
}

// Builds a frame from the direction and midpoint of the line and combines its inverse with the
// reference system, so the line has to be given in that system's coordinates.
void TBoxLineTool::MoveChildSystemTo(const Lin2f& line) {
  const M33f rt = MulM33f(RotationM33fFromVec(UnitXYf(line.d)), TranslationM33fXYf(MidPoint(line)));
  ChildSystem = MulM33f(GetReferenceSystem(), InvertMatrix33(rt));
}

// A Lin2f is a start point with a vector to its end, so p (10, 0) and d (20, 0) give (20, 0).
XYf TBoxLineTool::MidPoint(const Lin2f& l) { return AddXYf(l.p, ScaleXYf(l.d, 0.5)); }

// Expects each comb line as a centre point with a unit direction, and overwrites comb with the cut
// lines; a second call on the same comb would cut them again.
bool TBoxLineTool::CutTraceLines(kravik::ArrState state, void* comb, float width, TCombScratch& sc) {
  const int n = VecLength(comb);
  Lin2f* cut = kravik::vecData<Lin2f>(comb);
  // Centre (100, 100) with direction (0, 1) and width 20 becomes start (100, 90) with vector (0,
  // 20). The conversion to pixels needs these final ends, so it comes afterwards.
  for (int i = 0; i < n; ++i) cut[i] = Lin2f{SubXYf(cut[i].p, ScaleXYf(cut[i].d, width / 2)), ScaleXYf(cut[i].d, width)};
  // (in the run's scope: freed with it)
  void* pixLines = kravik::_objToPix(state, GetCalibration(*this), comb, GetReferenceSystem());
  if (!pixLines) return false;
  // Copied out because pixLines lives only as long as the run's scope.
  sc.Lines.assign(kravik::vecData<Lin2f>(pixLines), kravik::vecData<Lin2f>(pixLines) + n);
  return true;
}

bool TBoxLineTool::TraceAll(kravik::ArrState state, void* image, int n, float step,
                            const edge::TTraceEdgeParams& params, const std::vector<float>& curve, double shift,
                            TCombScratch& sc) {
  // Only ever grows, so the buffers inside are reused. Entries from n on may stem from an earlier
  // run, which is why readers must go by n and not by size().
  if (sc.Traces.size() < static_cast<size_t>(n)) sc.Traces.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    edge::FindTraceEdgesInto(state, image, sc.Lines[static_cast<size_t>(i)], step, params, curve, shift,
                             sc.Traces[static_cast<size_t>(i)]);
    // Stops at the first error; the traces after i then still hold old edges and must not be used.
    if (kravik::_errStr(state)) return false;
  }
  return true;
}

// Pixels, Values and TraceOf run in parallel, one entry per edge. They are filled trace by trace,
// so TraceOf never decreases, and SplitBySign depends on that.
void TBoxLineTool::GatherEdges(int n, int polarity, TCombScratch& sc) {
  sc.Pixels.clear(), sc.Values.clear(), sc.TraceOf.clear();
  // every edge of both signs, unless a selection is set
  const bool all = polarity == 3 && !(EgdePosActive->Value() && EgdePos->Value() != 0) &&
                   !(EdgeGradActive->Value() && EdgeGrad->Value() != 0);
  for (int i = 0; i < n; ++i) {
    const Lin2f& l = sc.Lines[static_cast<size_t>(i)];
    auto add = [&](const edge::TEdge& e) {
      // Pos counts in multiples of the whole trace vector: p (10, 20), d (40, 0) and Pos 0.25 give
      // (20, 20).
      sc.Pixels.push_back(AddXYf(l.p, ScaleXYf(l.d, e.Pos)));
      sc.Values.push_back(e.Value);
      sc.TraceOf.push_back(i);
    };
    const std::vector<edge::TEdge>& edges = sc.Traces[static_cast<size_t>(i)].Edges;
    if (all) {
      for (const edge::TEdge& e : edges) add(e);
      continue;
    }
    for (const edge::TEdge& e : edge::SelectEdges(edges, polarity, EgdePosActive->Value(), EgdePos->Value(),
                                                  EdgeGradActive->Value(), EdgeGrad->Value()))
      add(e);
  }
}

// local must hold the gathered points in the order of sc.Pixels, since entry j is paired with
// Values[j] and TraceOf[j]. Set 0 takes the negative edges, set 1 the others, zero included.
void TBoxLineTool::SplitBySign(const XYfArr& local, int n, TCombScratch& sc) {
  for (int p = 0; p < 2; ++p) {
    sc.Points[p].clear(), sc.SetValues[p].clear();
    // One more entry than traces, so that Start[n] ends up as the total and the last trace needs
    // no special case.
    sc.Start[p].assign(static_cast<size_t>(n) + 1, 0);
  }
  for (size_t j = 0; j < local.size(); ++j) {
    const int p = sc.Values[j] < 0 ? 0 : 1;
    sc.Points[p].push_back(local[j]);
    sc.SetValues[p].push_back(sc.Values[j]);
    // Counts one place further on, so that the running sum below turns counts into start offsets.
    ++sc.Start[p][static_cast<size_t>(sc.TraceOf[j]) + 1];
  }
  // Three traces with 2, 0 and 1 edges give 0, 2, 0, 1 and after summing 0, 2, 2, 3. Trace i owns
  // the points from Start[i] up to but not including Start[i + 1]; an empty trace has equal
  // bounds.
  for (int p = 0; p < 2; ++p)
    for (int i = 0; i < n; ++i) sc.Start[p][static_cast<size_t>(i) + 1] += sc.Start[p][static_cast<size_t>(i)];
}

// p picks the set, 0 or 1, and n must be the count SplitBySign was given. An empty result can also
// mean an error, which stays in state for the caller to check.
std::vector<edge::TCombLine> TBoxLineTool::SearchSign(kravik::ArrState state, const TCombScratch& sc, int p, int n,
                                                      int maxGap, double tolerance, XYf range, XYf d,
                                                      double timeLimit) {
  void* tree = kravik::combLineFinderFlat(state, sc.Points[p].data(), sc.Start[p].data(), n, GoodCount->Value(), maxGap,
                                          static_cast<float>(Risk->Value() * 1e-6), static_cast<float>(tolerance),
                                          range.x, range.y, d.x, d.y, 0, 0, timeLimit);
  if (kravik::_errStr(state)) return {};
  // The values and offsets must be those of the same set p, because the lines found refer to the
  // points passed in above.
  return edge::ReadCombLines(state, tree, sc.SetValues[p], sc.Start[p]);
}

}  // namespace zyl
