/*
 * Measures how far edges lie from a base line on both of its sides, along evenly spaced
 * perpendicular traces, and adds the two distances of a trace to a width. Execute runs Gauge
 * inside an array scope and turns exceptions and pending array errors into a false answer. Gauge
 * sets up the line and traces in the incoming system, searches for edges in pixels and measures
 * distances in the result system. The pending error of the array state is the signal shared by its
 * steps, so it is tested after calls that can record one. DefineItems has to run first, because
 * the other methods dereference the parameters it creates.
 */
#include "tools/edge/WidthGauger.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "checker/CheckerUtils.h"
#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/LinesPlanes.h"
#include "foundation/TextForms.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikEdges.h"

namespace zyl {

using edge::Deg;
using edge::Rad;

namespace {

// Edge points and distances of one side as parallel arrays: Append keeps both at the same length,
// so an index taken from Distances also names its point. Min and Max are such indices, -1 while
// the side is empty.
struct TSide {
  std::vector<XYf> Points;  // edge points, pixels
  std::vector<float> Distances;
  int Min = -1, Max = -1;
  void Append(XYf p, float d) {
    Points.push_back(p);
    Distances.push_back(d);
    const int i = static_cast<int>(Distances.size()) - 1;
    // Strict comparisons keep the first of equal extremes: distances 5, 3, 3 give Min = 1 and Max
    // = 0.
    if (Min < 0 || d < Distances[static_cast<size_t>(Min)]) Min = i;
    if (Max < 0 || d > Distances[static_cast<size_t>(Max)]) Max = i;
  }
};

// Mean, median (the mean of the middle two for an even count) and standard deviation with a
// negative radicand taken as 0, sums in single precision.
void Stats(const std::vector<float>& x, double& mean, double& median, double& sd) {
  // The list must not be empty: the mean divides by its size and the median reads at least one
  // element. Example: 1, 2, 4 give s1 = 7 and s2 = 21, so mean 2.33, r = 7 - 5.44 = 1.56, sd 1.25
  // and median 2.
  float s1 = 0, s2 = 0;
  bool ordered = true;  // no NaN: the order statistics alone tell the median
  for (float v : x) s1 += v, s2 += v * v, ordered &= v == v;
  const float n = static_cast<float>(x.size());
  mean = s1 / n;
  // The mean of the squares less the square of the mean, so the divisor is n and not n - 1.
  // Rounding can push it slightly below 0 for nearly equal values, which the next line catches
  // before the root.
  const float r = s2 / n - (s1 / n) * (s1 / n);
  sd = r > 0 ? std::sqrt(r) : 0;
  std::vector<float> sorted = x;
  const size_t m = sorted.size() / 2;
  if (!ordered) {
    std::sort(sorted.begin(), sorted.end());
  } else if (!sorted.empty()) {
    // the middle element in place and the largest below it: those of the sorted list
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(m), sorted.end());
    // An even count needs the two middle values, and nth_element fixes only the upper one.
    // Example: 4, 1, 3, 2 has m = 2, so 3 lands at index 2, the largest below it is 2, and the
    // median is 2.5.
    if (m > 0) sorted[m - 1] = *std::max_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(m));
  }
  median = sorted.size() % 2 ? sorted[m] : (static_cast<double>(sorted[m - 1]) + sorted[m]) / 2;
}

}  // namespace

// Creates the parameters, results and overlay items. Gauge addresses results and overlay items by
// their name strings, so a name changed here has to change there too.
void TWidthGauger::DefineItems() {
  TRefTool::DefineItems();
  NeededReferenceKinds.Kind2D = true;
  ProvidedReferenceKinds.Kind2D = true;
  TrackRef(Line, 4);
  BaseType = AddDynInt(0, "BaseType", false);
  BaseDAngle = AddDynFloat("BaseDAngle", true, 0);
  BaseX = AddDynFloat("BaseX", true, 100);
  BaseY = AddDynFloat("BaseY", true, 100);
  BaseLength = AddDynFloat("BaseLength", true, 100);
  BaseAngle = AddDynFloat("BaseAngle", true, 0);
  TraceLineCount = AddDynInt(21, "TraceLineCount", true);
  PosTraceStart = AddDynFloat("PosTraceStart", true, 10);
  PosTraceStop = AddDynFloat("PosTraceStop", true, 20);
  NegTraceStart = AddDynFloat("NegTraceStart", true, 10);
  NegTraceStop = AddDynFloat("NegTraceStop", true, 20);
  TraceStep = AddDynFloat("TraceStep", true, 1);
  TraceWidth = AddDynInt(0, "TraceWidth", true);
  SmoothBase = AddDynInt(2, "SmoothBase", true);
  SmoothCount = AddDynInt(1, "SmoothCount", true);
  Differentiation = AddDynInt(1, "Differentiation", true);
  EdgeMode = AddDynInt(0, "EdgeMode", false);
  Polarity = AddDynInt(0, "Polarity", false);
  EdgeSelect = AddDynInt(1, "EdgeSelect", false);
  Threshold = AddDynFloat("Threshold", true, 10);
  ActivePosMin = AddDynBool(false, "ActivePosMin");
  PosMin = AddDynInt(15, "PosMin", true);
  ActiveNegMin = AddDynBool(false, "ActiveNegMin");
  NegMin = AddDynInt(15, "NegMin", true);
  ActiveWidthMin = AddDynBool(false, "ActiveWidthMin");
  WidthMin = AddDynInt(15, "WidthMin", true);
  Selection = AddDynString("1", "Selection", false);
  SampleMode = AddDynInt(0, "SampleMode", false);
  SideSelect = AddDynInt(0, "SideSelect", false);

  struct TSideResults {
    const char* Prefix;
    const char* Side;
  };
  // Gives both sides the same set of results, "PosMin" to "PosPointMax" and "NegMin" to
  // "NegPointMax". Gauge puts the names together from the same two prefixes. The result "PosMin"
  // is a smallest distance, while the parameter of that name is a smallest count.
  for (const TSideResults& s : {TSideResults{"Pos", "positive side"}, TSideResults{"Neg", "negative side"}}) {
    const std::string p = s.Prefix, side = s.Side;
    AddFloatResult(p + "Min", "Min value " + side, 2, "");
    AddFloatResult(p + "Max", "Max value " + side, 2, "");
    AddFloatResult(p + "Mean", "Mean value " + side, 2, "");
    AddFloatResult(p + "Median", "Median value " + side, 2, "");
    AddFloatResult(p + "Std", "Std " + side, 2, "");
    AddFloatResult(p + "Count", "Number of points " + side, 0, "");
    AddPointResult(p + "PointMin", "Min distance point " + side, 2, "");
    AddPointResult(p + "PointMax", "Max distance point " + side, 2, "");
  }
  // Here too the result "WidthMin" is a distance and the parameter "WidthMin" a number of widths.
  AddFloatResult("WidthMin", "Min width value", 2, "");
  AddFloatResult("WidthMax", "Max width value", 2, "");
  AddFloatResult("WidthMean", "Mean width value", 2, "");
  AddFloatResult("WidthMedian", "Median width value", 2, "");
  AddFloatResult("WidthStd", "Std width", 2, "");
  AddFloatResult("WidthCount", "Number of points width", 0, "");
  AddLineResult("WidthMinLine", "Min width line", 2, "");
  AddLineResult("WidthMaxLine", "Max width line", 2, "");
  AddLineResult("PosMeanLine", "Mean line positive side", 2, "");
  AddLineResult("NegMeanLine", "Mean line negative side", 2, "");
  AddLineResult("PosMedianLine", "Median line positive side", 2, "");
  AddLineResult("NegMedianLine", "Median line negative side", 2, "");

  OverlayItems().AddItem("BaseLine", true, 0xFF0000);
  OverlayItems().AddItem("TraceLines", true, 0x00FFFF);
  OverlayItems().AddItem("EdgePoints", true, 0xFFFF00);
  OverlayItems().AddItem("MeanLines", false, 0xFF00FF);
  OverlayItems().AddItem("MedianLines", false, 0x00FF00);
  OverlayItems().AddItem("MinDistance", false, 0xFF0000);
  OverlayItems().AddItem("MaxDistance", false, 0x0000FF);
  OverlayItems().AddItem("MinWidth", false, 0x00A5FF);
  OverlayItems().AddItem("MaxWidth", false, 0xFF00FF);
  DefineAxesOverlayItems(false, false, false);
}

void TWidthGauger::ReadConfig(IXInifile& store, const std::string& section) {
  TRefTool::ReadConfig(store, section);
  // Has to come before the line reference, because BaseType, which decides whether a reference is
  // read, is one of these parameters.
  ReadDynParams(store, section);
  // Emptied first, so that a reference from an earlier configuration does not live on when the new
  // one defines its base line by numbers.
  Line = TVectorPointItem{};
  if (BaseType->Constant == 0) ReadLineRef(store, section, "LineTool", "Parameter", Line, false);
}

void TWidthGauger::WriteConfig(IXInifile& store, const std::string& section) {
  TRefTool::WriteConfig(store, section);
  WriteDynParams(store, section);
  if (BaseType->Constant == 0) WriteLineRef(store, section, "LineTool", "Parameter", Line);
}

// The base line's source tool counts only while BaseType is 0 and a line is picked. A reference
// still held in Line after a change to a defined line therefore creates no dependency.
bool TWidthGauger::DependsOn(const TCustomCheckerTool* tool) const {
  if (TVisualCheckerTool::DependsOn(tool)) return true;
  return tool && BaseType->Constant == 0 && Line.Tool == tool && Line.Index >= 0;
}

// A set command goes to the open configuration frame if that has installed a handler, and the
// constants are then left alone here. Otherwise the line form is tried before the point form. A
// command that fits neither falls through to the ROI reply and then to the base class.
bool TWidthGauger::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  if (IsSetRoiCmd(cmd)) {
    if (ConfigFrameOpen && OnPasteRoi) {
      OnPasteRoi();
      return true;
    }
    float x, y, len, a;
    if (GetSetRoiLine(cmd, x, y, len, a)) {
      BaseX->Constant = x, BaseY->Constant = y, BaseAngle->Constant = a, BaseLength->Constant = len;
      return true;
    }
    // A point moves only the start of the base line; its length and angle stay as they are.
    if (GetSetRoiPoint(cmd, x, y)) {
      BaseX->Constant = x, BaseY->Constant = y;
      return true;
    }
  }
  if (ReplyRoiLine(cmd, BaseX->Value(), BaseY->Value(), BaseLength->Value(), BaseAngle->Value(), answer)) return true;
  return TRefTool::ExecuteCmd(cmd, answer);
}

bool TWidthGauger::Execute(void* image) {
  // Cleared before the first possible return, so that a failed run never leaves the reference of
  // the previous run marked valid.
  ReferenceValid = false;
  if (!IsMatrixArray(image)) {
    SetStatusText("Bad image pointer");
    return false;
  }
  kravik::ArrState state = this->ArrState;
  bool result = false;
  {
    // The scope ends before the error test below. The error text is read from the state, not from
    // an array made inside the scope.
    ArrScope scope(state);
    try {
      result = Gauge(image);
    } catch (const std::exception& e) {
      result = false;
      ReportError(std::string("EXCEPTION: ") + e.what());
    }
  }
  // A pending array error overrules a true answer from Gauge. It is cleared after reporting,
  // because a left-over error would make later work on the same state look failed.
  if (const char* err = kravik::_errStr(state)) {
    ReportError(std::string("Kravik ERROR: ") + err);
    kravik::_clearErr(state);
    result = false;
  }
  ReferenceValid = result;
  return result;
}

// Works in the numbered steps below and returns false at the first one that cannot go on. Results
// and overlays set up to that point stay set. The final answer is true only if the minimum counts
// that are switched on are met.
bool TWidthGauger::Gauge(void* image) {
  kravik::ArrState state = this->ArrState;
  if (!DynParamsValid()) {
    SetStatusText("Invalid input parameter");
    return false;
  }
  // 1. the base line in the incoming system
  Lin2f base{};
  if (BaseType->Value() != 0) {
    const double a = Rad(BaseAngle->Value());
    // Point and direction vector, the vector carrying the length: start (100, 100), length 100 and
    // angle 0 give p = (100, 100), d = (100, 0).
    base = Lin2f{{BaseX->Value(), BaseY->Value()},
                 {static_cast<float>(BaseLength->Value() * std::cos(a)), static_cast<float>(BaseLength->Value() * std::sin(a))}};
  } else {
    if (!RefReady(Line)) return false;
    if (!GetReferencedLine(Line, base)) {
      SetStatusText("Invalid input parameter");
      return false;
    }
    // Turns the referenced line about its own start point by BaseDAngle; p and the length stay.
    // Example: a turn of 90 degrees takes d = (10, 0) to (0, 10).
    const double b = Rad(BaseDAngle->Value()), c = std::cos(b), s = std::sin(b);
    base.d = XYf{static_cast<float>(base.d.x * c - base.d.y * s), static_cast<float>(base.d.x * s + base.d.y * c)};
  }
  // A line without length has no perpendicular, and the traces need one as their direction.
  if (base.d.x == 0 && base.d.y == 0) return false;
  const int n = TraceLineCount->Value();
  // Two lines are the least that can mark both ends of the base line; one alone would make the
  // spacing 1 / (n - 1) a division by zero.
  if (n < 2) {
    SetStatusText("Trace line count must be at least 2");
    return false;
  }
  // 2. drawn in pixels
  AddOverlayLines({LocalToPixLine(*this, state, base)}, "BaseLine", 5, 1, 14, 3, false);
  // 3., 6. base points and trimmed traces of both sides
  const double s = 1.0 / (n - 1);
  // This perpendicular defines the positive side; the negative side is the opposite direction.
  // Base points lie at i * s along the line, both ends included: 21 traces give s = 0.05, with i =
  // 0 at the start and i = 20 at the end.
  const XYf u = UnitXYf(PerpXYf(base.d));
  std::vector<XYf> basePix(static_cast<size_t>(n));
  std::vector<Lin2f> pos(static_cast<size_t>(n)), neg(static_cast<size_t>(n));
  const auto posStart = PosTraceStart->Value(), posStop = PosTraceStop->Value();
  const auto negStart = NegTraceStart->Value(), negStop = NegTraceStop->Value();
  // each side's offset and direction once; the base point plus the offset as AddXYf adds
  const XYf posOff = ScaleXYf(u, posStart), posDir = ScaleXYf(u, posStop - posStart);
  // Signs are turned so that the negative trace mirrors the positive one and also runs away from
  // the base line if stop exceeds start. Start 10 and stop 20 give offset -10 u and direction -10
  // u, so it ends at -20 u; the positive one runs from 10 u to 20 u.
  const XYf negOff = ScaleXYf(u, -negStart), negDir = ScaleXYf(u, negStart - negStop);
  auto add = [](XYf a, XYf b) {
    return XYf{static_cast<float>(static_cast<double>(a.x) + b.x), static_cast<float>(static_cast<double>(a.y) + b.y)};
  };
  auto posTrace = [&](XYf b) { return Lin2f{add(b, posOff), posDir}; };
  auto negTrace = [&](XYf b) { return Lin2f{add(b, negOff), negDir}; };
  // mapped in one pass each; where that fails (or an error is pending), point after point, so
  // that the error text is that of the last one that fails
  bool mapped = false;
  if (!kravik::_errStr(state)) {
    void* pts = NewVecAlign(state, kravik::t::XYf, n);
    void* lines = pts ? NewVecAlign(state, kravik::t::Lin2f, 2 * n) : nullptr;
    if (lines) {
      XYf* bp = kravik::vecData<XYf>(pts);
      Lin2f* tl = kravik::vecData<Lin2f>(lines);
      // One array holds the traces of both sides, positive ones at 0 to n - 1 and negative ones at
      // n to 2n - 1. The copies below split it at the same place.
      for (int i = 0; i < n; ++i) {
        bp[i] = PointOnLin2f(base, i * s);
        tl[i] = posTrace(bp[i]), tl[n + i] = negTrace(bp[i]);
      }
      // Both arrays are mapped in place, so they count only if both calls succeed. After a failure
      // nothing is copied, and the loop below starts again from the base line.
      mapped = edge::LocalToPixInPlace(*this, state, pts) && edge::LocalToPixInPlace(*this, state, lines);
      if (mapped) {
        // Copied into vectors of this method, because the arrays belong to the array scope.
        basePix.assign(bp, bp + n);
        pos.assign(tl, tl + n);
        neg.assign(tl + n, tl + 2 * n);
      }
    }
    if (!mapped) kravik::_clearErr(state);  // (an allocation that failed)
  }
  for (int i = 0; !mapped && i < n; ++i) {
    const XYf b = PointOnLin2f(base, i * s);
    basePix[static_cast<size_t>(i)] = LocalToPixPoint(*this, state, b);
    pos[static_cast<size_t>(i)] = LocalToPixLine(*this, state, posTrace(b));
    neg[static_cast<size_t>(i)] = LocalToPixLine(*this, state, negTrace(b));
  }
  std::vector<Lin2f> traces;
  traces.reserve(2 * static_cast<size_t>(n));
  traces.insert(traces.end(), pos.begin(), pos.end());
  traces.insert(traces.end(), neg.begin(), neg.end());
  AddOverlayLines(traces, "TraceLines", 5, 1, 14, 3, false);
  if (kravik::_errStr(state)) return false;
  // 5. the chart
  std::vector<int> selection;
  if (ProfileChart) {
    ProfileChart->ClearSeries();
    // A selection that cannot be parsed only leaves the chart without selected traces; the
    // measurement goes on.
    if (SampleMode->Value() == 2) try {
        selection = ParseIndexNumbers(Selection->Value());
      } catch (const std::exception&) {
        selection.clear();
      }
  }
  // 7. one parameter step for every trace, from the middle positive one
  const double L = LengthXYf(pos[static_cast<size_t>(n / 2)].d);
  // Written as negated comparisons so that NaN is refused as well as zero and negative values.
  if (!(L > 0) || !(TraceStep->Value() > 0)) {
    SetStatusText("Invalid trace line length or step");
    return false;
  }
  // The step as a fraction of the trace: 1 pixel on a middle trace of 10 pixels gives q = 0.1. The
  // same q serves both sides, so a negative trace of 20 pixels is then sampled every 2 pixels.
  const float q = static_cast<float>(TraceStep->Value() / L);
  // The number of samples grows as 1 / q, so this bound keeps a trace below about 10 million of
  // them.
  if (!(q > 1e-7f)) {
    SetStatusText("Invalid trace line length or step");
    return false;
  }
  const int pol = Polarity->Value();
  // The wanted sign of an edge value, used as a factor in the choice below. For a value of -12,
  // polarity 1 gives 12 and accepts it, polarity 2 gives -12 and rejects it, and 0 lets both signs
  // through.
  const int f = pol == 1 ? -1 : pol == 2 ? 1 : 0;
  const int base0 = SmoothBase->Value(), count = SmoothCount->Value(), diff = Differentiation->Value();
  // A trace with fewer samples than the filter needs counts as a trace without an edge, not as an
  // error.
  const int minLen = kravik::minTraceLength(base0, count, diff);
  // the settings every trace reads, read once
  const auto traceWidth = TraceWidth->Value();
  const auto threshold = Threshold->Value();
  const auto edgeMode = EdgeMode->Value(), edgeSelect = EdgeSelect->Value();
  // 8. per trace and side
  TSide sides[2];
  std::vector<float> widths;
  std::vector<Lin2f> widthSegments;
  for (TSide& sd : sides) sd.Points.reserve(static_cast<size_t>(n)), sd.Distances.reserve(static_cast<size_t>(n));
  widths.reserve(static_cast<size_t>(n)), widthSegments.reserve(static_cast<size_t>(n));
  // Indices into widths and widthSegments, which grow together; -1 until the first width.
  int wMin = -1, wMax = -1;
  // the profile routines over the kept buffers
  std::vector<float>& samples = buffers_.Samples;
  // These are references to the kept buffers. Each trace overwrites them, so whatever is needed
  // from a trace has to be taken out before the next one.
  std::vector<float>& filtered = buffers_.Profile;
  std::vector<XYf>& found = buffers_.Found;
  // Finds the edge of one trace and writes its pixel position to point, which is set only when the
  // answer is true. False has two meanings, no edge or a failure, and only the pending error of
  // the state tells them apart, so callers must look at it after each call.
  auto traceEdge = [&](const Lin2f& trace, int i, int side, XYf& point) -> bool {
    float t0 = 0;
    if (!kravik::sampleClipWide(image, trace, 0, 1, q, static_cast<float>(traceWidth), samples, t0)) {
      // the routine on arrays records the error (a trace wholly outside the image), which ends
      // the run
      kravik::_bilInterpolateClipWideLin2f(state, image, trace, 0, 1, q, static_cast<float>(traceWidth), &t0);
      return false;
    }
    const int m = static_cast<int>(samples.size());
    if (m < minLen) return false;
    if (!kravik::smoothDiffInto(samples.data(), m, base0, count, diff, filtered)) {
      // a bad filter: the routine on arrays records the error
      if (void* a = NewTypedVec(state, kravik::t::Float, samples.data(), m))
        kravik::_smooDiff(state, a, base0, count, diff, nullptr, nullptr);
      return false;
    }
    // Brings an index of the filtered profile back to a sample index, as half of what smoothing
    // and differentiation take up. Smooth base 2, count 1 and differentiation 1 give 0.5 * (1 * 1
    // + 1) = 1, so profile index 3 stands for sample 4.
    const float o = 0.5f * static_cast<float>(count * (base0 - 1) + diff);
    // Differentiation over several samples enlarges the values, so the threshold is scaled up by g
    // and the charted profile down by it. With differentiation 3, a threshold of 10 is searched as
    // 30, while the chart shows a third of the profile against 10.
    const float g = diff > 0 ? static_cast<float>(diff) : 1.0f;
    const float* prof = filtered.data();
    const int np = static_cast<int>(filtered.size());
    if (ProfileChart && SideSelect->Value() == side) {
      ProfileChart->SetCaption(side == 0 ? "Trace line samples, positive side" : "Trace line samples, negative side");
      const std::vector<float>& values = filtered;
      auto add = [&](const std::string& title) { ProfileChart->AddProfile(values, title, 1.0 / g); };
      const int mode = SampleMode->Value();
      if (mode == 0 && i == n / 2) add("Middle trace line");
      // With only two traces, n / 2 is 1 and so also the last one; the order of the tests shows it
      // once, as the middle one.
      if (mode == 1) {
        if (i == 0) add("First trace line");
        else if (i == n / 2) add("Middle trace line");
        else if (i == n - 1) add("Last trace line");
      }
      // The selection counts traces from 1, so "1" means i = 0. A number given twice adds its
      // profile twice.
      if (mode == 2)
        for (int v : selection)
          if (v == i + 1) add(FormatInvariant("Trace line %d", i + 1));
      ProfileChart->SetThreshold(edgeMode != 0 || pol == 2 ? 1 : pol == 1 ? 0 : 3, threshold);
    }
    const float th = static_cast<float>(threshold * g);
    if (edgeMode == 0)
      kravik::findPeaksInto(prof, np, th, HUGE_VALF, found);
    else if (edgeMode == 1)
      kravik::findThresholdsInto(prof, np, th, found);
    if (kravik::_errStr(state)) return false;
    // No search ran for another mode, and found may still hold the edges of an earlier trace, so
    // this must leave before the choice.
    if (edgeMode != 0 && edgeMode != 1) return false;
    int chosen = -1;
    float best = 0;
    for (int k = 0; k < static_cast<int>(found.size()); ++k) {
      const float v = found[static_cast<size_t>(k)].y;
      // Negated so that a NaN value is skipped too.
      if (!(v * static_cast<float>(f) >= 0)) continue;
      const float a = std::fabs(v);
      // EdgeSelect 0 takes the first accepted edge, 2 the last, and other values the largest by
      // magnitude. Among equals the later one wins: values 12, -15, 15 choose index 2.
      if (edgeSelect == 0) {
        chosen = k;
        break;
      }
      if (edgeSelect == 2) chosen = k;
      else if (a >= best) chosen = k, best = a;
    }
    if (chosen < 0) return false;
    // Profile index to trace parameter: x = 3, o = 1, q = 0.1 and t0 = 0 give t = 0.4. On a trace
    // from (50, 20) with d = (0, 10) that is the point (50, 24). t0 accounts for the part clipped
    // off before the first sample.
    const double t = (static_cast<double>(found[static_cast<size_t>(chosen)].x) + o) * q + t0;
    point = XYf{static_cast<float>(trace.p.x + t * trace.d.x), static_cast<float>(trace.p.y + t * trace.d.y)};
    return true;
  };
  // Reads the last distance of each side, so it must follow the two Append calls of the same
  // trace. Distances 12.5 and 11 give the width 23.5. The segment runs from the negative to the
  // positive edge, in pixels.
  auto addWidth = [&](const XYf (&p)[2], const bool (&has)[2]) {
    if (!has[0] || !has[1]) return;
    const float w = sides[0].Distances.back() + sides[1].Distances.back();
    widths.push_back(w);
    widthSegments.push_back(Lin2f{p[1], SubXYf(p[0], p[1])});
    const int k = static_cast<int>(widths.size()) - 1;
    if (wMin < 0 || w < widths[static_cast<size_t>(wMin)]) wMin = k;
    if (wMax < 0 || w > widths[static_cast<size_t>(wMax)]) wMax = k;
  };
  // With no chart to feed, the edges are found first and every point goes into the result
  // system as one array, point after point as below; where anything fails, the loop below runs
  // as it stands and fails where it does.
  bool measured = false;
  if (!ProfileChart && !kravik::_errStr(state)) {
    std::vector<XYf> edgeAt(2 * static_cast<size_t>(n));
    // Indexed by 2 * i + side, the order in which the mapped points are read back below.
    std::vector<char> found2(2 * static_cast<size_t>(n), 0);
    bool ok = true;
    for (int i = 0; i < n && ok; ++i)
      for (int side = 0; side < 2 && ok; ++side) {
        const size_t k = 2 * static_cast<size_t>(i) + static_cast<size_t>(side);
        found2[k] = traceEdge(side == 0 ? pos[static_cast<size_t>(i)] : neg[static_cast<size_t>(i)], i, side, edgeAt[k]);
        ok = !kravik::_errStr(state);
      }
    if (ok) {
      // The n base points come first, then only the edges that were found. With n = 3, both edges
      // on trace 0 and a negative one on trace 1, the order is b0, b1, b2, 0+, 0-, 1-.
      XYfArr all(basePix.begin(), basePix.begin() + n);
      for (size_t k = 0; k < found2.size(); ++k)
        if (found2[k]) all.push_back(edgeAt[k]);
      const XYfArr res = PixToResultArr(*this, state, all);
      // DistXYf's operations, inline
      auto dist = [](XYf a, XYf b) {
        const double dx = static_cast<float>(static_cast<double>(b.x) - a.x);
        const double dy = static_cast<float>(static_cast<double>(b.y) - a.y);
        return static_cast<float>(std::sqrt(dx * dx + dy * dy));
      };
      // The walk below relies on one mapped point for each one sent, so another size also leads to
      // the slower loop.
      if (!kravik::_errStr(state) && res.size() == all.size()) {
        // The first edge follows the n base points. It moves on only for an edge that was found,
        // which keeps it in step with the order above.
        size_t next = static_cast<size_t>(n);
        for (int i = 0; i < n; ++i) {
          XYf p[2];
          bool has[2];
          for (int side = 0; side < 2; ++side) {
            const size_t k = 2 * static_cast<size_t>(i) + static_cast<size_t>(side);
            p[side] = edgeAt[k], has[side] = found2[k] != 0;
            if (has[side]) sides[side].Append(p[side], dist(res[static_cast<size_t>(i)], res[next++]));
          }
          addWidth(p, has);
        }
        measured = true;
      }
    }
    // Up to here sides and widths are filled only when all points were mapped. The loop below
    // therefore starts with empty lists and a clear state, and meets the error itself.
    if (!measured) kravik::_clearErr(state);
  }
  for (int i = 0; !measured && i < n; ++i) {
    const XYf b = basePix[static_cast<size_t>(i)];
    const XYf bRes = PixToResultPoint(*this, state, b);
    XYf p[2];
    bool has[2] = {false, false};
    for (int side = 0; side < 2; ++side) {
      has[side] = traceEdge(side == 0 ? pos[static_cast<size_t>(i)] : neg[static_cast<size_t>(i)], i, side, p[side]);
      // Tested before has[side] is used, since a false answer alone may just mean that the trace
      // has no edge.
      if (kravik::_errStr(state)) return false;
      if (has[side]) sides[side].Append(p[side], DistXYf(bRes, PixToResultPoint(*this, state, p[side])));
    }
    addWidth(p, has);
  }
  // 9. edge points
  std::vector<XYf> all = sides[0].Points;
  all.insert(all.end(), sides[1].Points.begin(), sides[1].Points.end());
  if (!all.empty()) AddOverlayPolygon(all, "EdgePoints", 5, 1, 1, 3, false);
  // 10. per side
  const XYf e = UnitXYf(PerpXYf(base.d));
  // A side without edges gets no statistics, lines or extreme points; only its count is written,
  // further down.
  for (int side = 0; side < 2; ++side) {
    const TSide& sd = sides[side];
    if (sd.Distances.empty()) continue;
    const std::string p = side == 0 ? "Pos" : "Neg";
    // Moves the lines of the negative side against the perpendicular: a mean of 12 lies at +12 e
    // on the positive side and at -12 e on the negative one.
    const double sign = side == 0 ? 1 : -1;
    double mean, median, dev;
    Stats(sd.Distances, mean, median, dev);
    SetFloatValue(p + "Min", sd.Distances[static_cast<size_t>(sd.Min)]);
    SetFloatValue(p + "Max", sd.Distances[static_cast<size_t>(sd.Max)]);
    SetFloatValue(p + "Mean", mean);
    SetFloatValue(p + "Median", median);
    SetFloatValue(p + "Std", dev);
    // Points are kept in pixels for drawing and go into the result system only for output.
    SetPointValue(p + "PointMin", PixToResultPoint(*this, state, sd.Points[static_cast<size_t>(sd.Min)]));
    SetPointValue(p + "PointMax", PixToResultPoint(*this, state, sd.Points[static_cast<size_t>(sd.Max)]));
    // Parallel to the base line and as long as it, moved sideways by the mean.
    const Lin2f meanLine{AddXYf(base.p, ScaleXYf(e, sign * mean)), base.d};
    const Lin2f medianLine{AddXYf(base.p, ScaleXYf(e, sign * median)), base.d};
    SetLineValue(p + "MeanLine", meanLine);
    SetLineValue(p + "MedianLine", medianLine);
    AddOverlayLines({LocalToPixLine(*this, state, meanLine)}, "MeanLines", 5, 1, 14, 3, false);
    AddOverlayLines({LocalToPixLine(*this, state, medianLine)}, "MedianLines", 5, 1, 14, 3, false);
    AddOverlayPolygon({sd.Points[static_cast<size_t>(sd.Min)]}, "MinDistance", 5, 1, 4, 4, false);
    AddOverlayPolygon({sd.Points[static_cast<size_t>(sd.Max)]}, "MaxDistance", 5, 1, 4, 4, false);
  }
  // 11. widths
  if (!widths.empty()) {
    double mean, median, dev;
    Stats(widths, mean, median, dev);
    SetFloatValue("WidthMin", widths[static_cast<size_t>(wMin)]);
    SetFloatValue("WidthMax", widths[static_cast<size_t>(wMax)]);
    SetFloatValue("WidthMean", mean);
    SetFloatValue("WidthMedian", median);
    SetFloatValue("WidthStd", dev);
    const Lin2f& lo = widthSegments[static_cast<size_t>(wMin)];
    const Lin2f& hi = widthSegments[static_cast<size_t>(wMax)];
    AddOverlayPolygon({lo.p, AddXYf(lo.p, lo.d)}, "MinWidth", 0, 1, 0, 0, false);
    AddOverlayPolygon({hi.p, AddXYf(hi.p, hi.d)}, "MaxWidth", 0, 1, 0, 0, false);
    SetLineValue("WidthMinLine", PixToResultLine(*this, state, lo));
    SetLineValue("WidthMaxLine", PixToResultLine(*this, state, hi));
  }
  // Written even when they are 0, so that a side or width without results can be told by its
  // count.
  SetFloatValue("PosCount", static_cast<double>(sides[0].Distances.size()));
  SetFloatValue("NegCount", static_cast<double>(sides[1].Distances.size()));
  SetFloatValue("WidthCount", static_cast<double>(widths.size()));
  // 12. acceptance
  bool ok = true;
  // A count equal to its minimum passes: 15 points satisfy a minimum of 15. With none of the three
  // switched on the answer is true, even if no edge was found. Execute makes this answer the
  // validity of the reference.
  if (ActivePosMin->Value() && static_cast<int>(sides[0].Distances.size()) < PosMin->Value()) ok = false;
  else if (ActiveNegMin->Value() && static_cast<int>(sides[1].Distances.size()) < NegMin->Value()) ok = false;
  else if (ActiveWidthMin->Value()) ok = static_cast<int>(widths.size()) >= WidthMin->Value();
  DrawAllAxes();
  return ok;
}

}  // namespace zyl
