// The polyline fault run's first half: the path of each polygon, its adjustment by edge
// matching, the trace lines, one edge on each, the profile of signed distances, the
// interpolation of short runs without edge, the gaps and the missing points.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "checker/FeatureList.h"
#include "checker/ToolMapping.h"
#include "foundation/LinesPlanes.h"
#include "foundation/TextForms.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikEdgeMatch.h"
#include "platform/kravik/KravikPolygons.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/polygon/PolyLineFaultsData.h"
#include "tools/polygon/PolygonMatchShared.h"
#include "tools/template/PolygonMatch.h"

namespace zyl::plef {

namespace {

// NaN marks a line without edge in both the parameters T and the distances D; Polygon turns what
// is left of it in D to 0 at its end.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Beyond this a polygon's trace lines would only exhaust the memory.
constexpr int kMaxTraceLines = 100000;

// LengthXYf, DistXYf, PointOnLin2f and SubLin2f(UnitDirLin2f(l), t0, t1) with their
// arithmetic, inline for the per-line loops.
inline float Length(XYf d) {
  return static_cast<float>(std::sqrt(static_cast<double>(d.x) * d.x + static_cast<double>(d.y) * d.y));
}
// The differences are rounded to float before they are squared in double; without the casts the
// last digits of the distances would change.
inline double SqDist(XYf a, XYf b) {
  const double dx = static_cast<float>(static_cast<double>(b.x) - a.x), dy = static_cast<float>(static_cast<double>(b.y) - a.y);
  return dx * dx + dy * dy;
}
inline float Dist(XYf a, XYf b) { return static_cast<float>(std::sqrt(SqDist(a, b))); }
// Dist(a, b) > Dist(c, d), without the roots where the squares already say no (the rounded
// root does not decrease with its argument).
inline bool Farther(XYf a, XYf b, XYf c, XYf d) {
  // Unequal squares can still round to the same float root, so the roots decide when p is larger.
  // A NaN coordinate ends in false.
  const double p = SqDist(a, b), q = SqDist(c, d);
  if (p <= q) return false;
  return static_cast<float>(std::sqrt(p)) > static_cast<float>(std::sqrt(q));
}
inline XYf PointOn(const Lin2f& l, double t) {
  return {static_cast<float>(l.p.x + t * l.d.x), static_cast<float>(l.p.y + t * l.d.y)};
}
// The direction is brought to unit length first, so t0 and t1 are lengths in the line's own units:
// from (0,0) with direction (4,0), t0 = -2 and t1 = 8 give the start (-2,0) and the direction
// (10,0). A line without length keeps a zero direction.
inline Lin2f UnitSub(const Lin2f& l, double t0, double t1) {
  XYf u{0, 0};
  const float len = Length(l.d);
  if (len != 0) {
    const double r = static_cast<float>(1.0 / len);
    u = {static_cast<float>(r * l.d.x), static_cast<float>(r * l.d.y)};
  }
  const double k = t1 - t0;
  return {PointOn({l.p, u}, t0), {static_cast<float>(k * u.x), static_cast<float>(k * u.y)}};
}

// Rounds toward zero, 2.9 to 2 and -2.9 to -2. NaN and infinities give 0 and large values stop at
// the int limits, because casting them directly is undefined.
int Trunc(float v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::clamp(std::trunc(static_cast<double>(v)), -2147483648.0, 2147483647.0));
}

}  // namespace

XYf TFaultRun::TPolygonData::EdgePoint(int i) const {
  return PointOn(Lines[static_cast<size_t>(i)], T[static_cast<size_t>(i)]);
}

TGapResult FindGaps(const std::vector<float>& d, bool closed, const TGapRules& rules) {
  TGapResult r;
  const int F = static_cast<int>(d.size());
  auto gapLine = [&](int i) {
    const float v = d[static_cast<size_t>(i)];
    return std::isnan(v) || (rules.DepthActive && std::fabs(v) > rules.Depth);
  };
  auto counts = [&](int V) { return V > 0 && V >= rules.Min && !(rules.MaxActive && V > rules.Max); };
  int V = 0;
  for (int i = 0; i < F; ++i) {
    if (gapLine(i)) {
      ++V;
      continue;
    }
    if (counts(V)) {
      ++r.Gaps;
      r.Longest = std::max(r.Longest, V);
      for (int j = i - V; j < i; ++j) r.Lines.push_back(j);
    }
    V = 0;
  }
  if (V > 0) {
    // a run at the end of a closed polygon goes on into its leading lines without edge
    int k = 0;
    // With V equal to F the whole profile is one run, and going on into the leading lines would
    // count the same lines twice.
    if (closed && V < F)
      while (k < F && std::isnan(d[static_cast<size_t>(k)])) ++k;
    if (counts(V + k)) {
      if (k == 0) ++r.Gaps;
      r.Longest = std::max(r.Longest, V + k);
      for (int j = F - V; j < F; ++j) r.Lines.push_back(j);
    }
  }
  return r;
}

int InterpolateMissing(std::vector<float>& x, int m, bool closed) {
  const int F = static_cast<int>(x.size());
  // A limit this large could bridge nearly the whole profile, so nothing is filled: an open
  // profile of 5 lines accepts at most 3.
  if ((closed && m > F - 1) || (!closed && m > F - 2) || m < 1) return 0;
  int first = -1;
  for (int i = 0; i < F; ++i)
    if (!std::isnan(x[static_cast<size_t>(i)])) {
      first = i;
      break;
    }
  if (first < 0) return 0;
  int filled = 0;
  // from the first value onward, each run of NaN between two values (i < 2F)
  const int end = closed ? first + F : F;
  int a = first;
  for (int i = first + 1; i <= end; ++i) {
    const int k = closed && i >= F ? i - F : i;
    if (!closed && i == F) break;
    if (std::isnan(x[static_cast<size_t>(k)])) continue;
    const int L = i - a - 1;
    // the run that wraps back to the first value stays
    const bool wraps = closed && i == end;
    if (L > 0 && L <= m && !wraps) {
      const float va = x[static_cast<size_t>(a % F)], vb = x[static_cast<size_t>(k)];
      // The weights move from the left value to the right one. Between 2 and 10 with three empty
      // places, the first gets (3 * 2 + 1 * 10) / 4 = 4, then follow 6 and 8.
      for (int j = 1; j <= L; ++j)
        x[static_cast<size_t>((a + j) % F)] = ((L + 1 - j) * va + j * vb) / static_cast<float>(L + 1);
      filled += L;
    }
    a = i;
  }
  return filled;
}

TFaultRun::TFaultRun(TPolygonToolBase& tool, void* image, ArrState state, bool full, TFeatureList* classifier,
                     bool invertAcceptance)
    : t_(tool), image_(image), st_(state), full_(full), classifier_(classifier), invert_(invertAcceptance) {
  LastAdjustment = IdentityM33f;
}

// A custom record replaces the tool's settings as a whole; they are not mixed. The percent and
// maximum thresholds are read for the full tool only, so in the reduced one they keep their
// inactive defaults.
TTraceSettings TFaultRun::Settings(int index) const {
  const TPolygonToolBase& t = t_;
  TTraceSettings s;
  const floatArr c = t.Polygons().GetCustomTrace(index);
  if (!c.empty()) {
    // A record that is too short reads as 0 beyond its end, which switches the flags there off.
    auto at = [&](size_t i) { return i < c.size() ? c[i] : 0.0f; };
    s.Closed = at(1) != 0, s.UseCount = at(2) != 0, s.TraceLines = Trunc(at(3)), s.StepLength = at(4);
    s.PixStep = at(5) != 0, s.TraceStart = at(6), s.TraceStop = at(7), s.TraceStep = at(8);
    s.TraceWidth = Trunc(at(9)), s.Base = Trunc(at(10)), s.Count = Trunc(at(11)), s.Differentiation = Trunc(at(12));
    s.Threshold = at(15), s.Polarity = Trunc(at(16)), s.EdgeMode = Trunc(at(17)), s.EdgeSelect = Trunc(at(18));
    if (full_) {
      s.PThresholdActive = at(13) != 0, s.PThreshold = at(14);
      s.MaxThresholdActive = at(19) != 0, s.MaxThreshold = at(20);
    }
    return s;
  }
  s.Closed = t.B("ClosedPolygons"), s.UseCount = t.B("UseTraceLineCount"), s.TraceLines = t.I("TraceLines");
  s.StepLength = t.F("StepLength"), s.PixStep = t.B("PixStep"), s.TraceStart = t.F("TraceStart");
  s.TraceStop = t.F("TraceStop"), s.TraceStep = t.F("TraceStep"), s.TraceWidth = t.I("TraceWidth");
  s.Base = t.I("Base"), s.Count = t.I("Count"), s.Differentiation = t.I("Differentiation");
  s.Threshold = t.F("Threshold"), s.Polarity = t.I("Polarity"), s.EdgeMode = t.I("EdgeMode");
  s.EdgeSelect = t.I("EdgeSelect");
  if (full_) {
    s.PThresholdActive = t.B("PThresholdActive"), s.PThreshold = t.F("PThreshold");
    s.MaxThresholdActive = t.B("MaxThresholdActive"), s.MaxThreshold = t.F("MaxThreshold");
  }
  return s;
}

bool TFaultRun::MakeWalk(int index, bool closed, XYfArr& walk) {
  walk = t_.Polygons().GetPoints(index);
  // a closed polygon given with its first point again at the end is the same polygon
  if (full_ && closed && walk.size() > 1 && DistXYf(walk.front(), walk.back()) == 0) walk.pop_back();
  // Counted after the repeated end point is gone, so in the full tool a closed A, B, A is refused
  // as two points. Polygon relies on this minimum when it reads walk[0] and walk[1].
  if (walk.size() < (closed ? 3u : 2u)) {
    // the simpler tool's own status text, which scripts compare as it stands
    t_.SetStatusText(full_ ? "Makewalk: Path/polygon description error" : "ath/polygon description error");
    return false;
  }
  const XYf offset = t_.P("OffsetX", "OffsetY");
  for (XYf& p : walk) p = AddXYf(p, offset);
  return true;
}

// Two outcomes must be kept apart: true with t still NaN means that this line has no edge and the
// run goes on, false ends the run. The t found is a fraction of the line, 0 at its start and 1 at
// its end.
bool TFaultRun::Edge(const Lin2f& line, const TTraceSettings& s, float& t) {
  t = kNaN;
  const double len = Length(line.d);
  // The sampling step becomes a fraction of the line: 0.5 on a line of length 40 gives 0.0125. A
  // line without length or a step that is not positive leaves the line without edge.
  const float dt = static_cast<float>(s.TraceStep / len);
  if (!(len > 0) || !(dt > 0) || !std::isfinite(dt)) return true;
  kravik::TraceEdgeSettings e;
  e.width = static_cast<float>(s.TraceWidth), e.base = s.Base, e.count = s.Count, e.differentiation = s.Differentiation;
  e.edgeMode = s.EdgeMode, e.polarity = s.Polarity, e.threshold = s.Threshold;
  e.percentActive = s.PThresholdActive, e.percent = s.PThreshold;
  e.maximumActive = s.MaxThresholdActive, e.maximum = s.MaxThreshold;
  // the library's buffer form; where it fails, the array routine says why
  void* edges = nullptr;
  const XYf* v = nullptr;
  int n = 0;
  if (kravik::traceLineEdgesInto(image_, line, 0.0f, 1.0f, dt, e, buffers_)) {
    v = buffers_.edges.data();
    n = static_cast<int>(buffers_.edges.size());
  } else {
    edges = kravik::_traceLineEdges(st_, image_, line, 0.0f, 1.0f, dt, e);
    if (!edges) {
      // a smoothing the settings do not allow: this line has no edge
      const char* err = kravik::_errStr(st_);
      if (!err || !std::strstr(err, "bad filter")) return false;
      // The error must not stay behind, because Polygon later asks for a pending error to choose
      // how it maps points.
      kravik::_clearErr(st_);
      return true;
    }
    v = kravik::vecData<XYf>(edges);
    n = kravik::vecLen(edges);
  }
  // Starts below any magnitude, so an edge of strength 0 can still be chosen; among equal
  // strengths the first one stays. EdgeSelect 0 takes the first edge, 1 the strongest, 2 the last,
  // and another value leaves t at NaN.
  float largest = -1;
  for (int i = 0; i < n; ++i) {
    if (s.EdgeSelect == 0) {
      t = v[i].x;
      break;
    }
    if (s.EdgeSelect == 2) t = v[i].x;
    if (s.EdgeSelect == 1 && std::fabs(v[i].y) > largest) largest = std::fabs(v[i].y), t = v[i].x;
  }
  // v points into this array on the fallback way, so it is freed after the loop has read the
  // edges.
  if (edges) kravik::_delArr(st_, edges);
  return true;
}

// Path points and normals are made in pixels, but TraceStart and TraceStop are lengths in local
// units. So each normal goes to local coordinates, is cut to its start and stop there, and goes
// back to pixels. Entry i of lines belongs to entry i of pathPoints.
bool TFaultRun::LayLines(const TTraceSettings& s, const XYfArr& path, double step, std::vector<Lin2f>& lines,
                         XYfArr& pathPoints) {
  lines.clear();
  pathPoints.clear();
  void* v = NewTypedVec(st_, kravik::t::XYf, path.data(), static_cast<int>(path.size()));
  if (!v) return false;
  int F = s.TraceLines;
  if (!s.UseCount) {
    const double length = s.Closed ? kravik::_polygonPerimeter2f(st_, v) : kravik::_pathLength2f(st_, v);
    // An open path has a line at both ends, a closed one meets its start again: length 100 with
    // step 10 gives 11 lines open and 10 closed.
    const double c = std::floor(length / step) + (s.Closed ? 0 : 1);
    // The upper bound keeps the cast to int defined, yet lies above the limit, so an excessive
    // count is still refused below. A step of 0 or less gives 2 lines.
    F = step > 0 && std::isfinite(c) ? static_cast<int>(std::clamp(c, 2.0, 2.0 * kMaxTraceLines)) : 2;
  }
  if (F > kMaxTraceLines) {
    t_.SetStatusText("Too many trace lines");
    // Unlike a bad path description, this ends the whole run, since Polygon passes the false on.
    return false;
  }
  void* normals = s.Closed ? kravik::_stepPolygonNormals2f(st_, v, F) : kravik::_stepPathNormals2f(st_, v, F);
  if (!normals) return false;  // the normals failed; an earlier mapping error is reported at the end
  const int m = kravik::vecLen(normals);
  const Lin2f* nl = kravik::vecData<Lin2f>(normals);
  pathPoints.reserve(static_cast<size_t>(m));
  for (int i = 0; i < m; ++i) pathPoints.push_back(nl[i].p);
  // All lines through the calibration at once, as line after line maps them; where a line
  // leaves the calibrated range, line after line, as that leaves it.
  {
    ArrScope scope(st_);
    void* local = m > 0 ? PixToLocalArr(t_, st_, NewTypedVec(st_, kravik::t::Lin2f, nl, m)) : nullptr;
    if (local) {
      Lin2f* l = kravik::vecData<Lin2f>(local);
      for (int i = 0; i < m; ++i) l[i] = UnitSub(l[i], s.TraceStart, s.TraceStop);
      if (void* pix = LocalToPixArr(t_, st_, local)) {
        lines.assign(kravik::vecData<Lin2f>(pix), kravik::vecData<Lin2f>(pix) + m);
        return true;
      }
    }
    // The loop below maps all lines anew, so the failure of the joint mapping no longer counts.
    kravik::_clearErr(st_);
  }
  for (int i = 0; i < m; ++i) {
    const Lin2f local = UnitDirLin2f(PixToLocalLine(t_, st_, nl[i]));
    lines.push_back(LocalToPixLine(t_, st_, SubLin2f(local, s.TraceStart, s.TraceStop)));
  }
  return true;
}

// Each pass lays lines on the path as moved so far, finds their edges, keeps a share of them and
// fits the path to these. pixelPath changes only after the last pass, so a library error leaves it
// and LastAdjustment as they were.
bool TFaultRun::Adjust(const TTraceSettings& s, int passes, XYfArr& pixelPath) {
  M33f A = IdentityM33f;
  const bool matchText = t_.B("MatchResult");
  // The parameter at which a trace line crosses the path: from -2 to 8 it is 2 / 10 = 0.2. The
  // model lines are set there, so the fit moves the path and not the start of the traces.
  const double e0 = -s.TraceStart / (static_cast<double>(s.TraceStop) - s.TraceStart);
  for (int r = 1; r <= passes; ++r) {
    XYfArr copy;
    // Each pass starts from the unmoved path and the combined matrix, so rounding of the points
    // does not add up over the passes.
    for (const XYf& p : pixelPath) copy.push_back(TransformXYf(p, A));
    std::vector<Lin2f> lines;
    XYfArr points;
    if (!LayLines(s, copy, step_, lines, points)) return false;
    if (r == 1) t_.AddOverlayLines(lines, "TraceLinesOrig", 5, 0, 14, 3, false);
    std::vector<Lin2f> model;
    XYfArr edges;
    std::vector<float> rank;
    for (const Lin2f& l : lines) {
      if (l.d.x == 0 && l.d.y == 0) continue;
      float t = kNaN;
      if (!Edge(l, s, t)) return false;
      if (std::isnan(t)) continue;
      model.push_back({PointOnLin2f(l, e0), l.d});
      edges.push_back(PointOnLin2f(l, t));
      // An edge in the middle of its trace line ranks 0, one at either end 0.5; the sorted order
      // decides which edges are kept.
      rank.push_back(std::fabs(t - 0.5f));
    }
    const int c = static_cast<int>(model.size()), L = static_cast<int>(lines.size());
    const float percent = L > 0 ? 100.0f * c / L : 0.0f;
    // Too few edges end the matching, but the fits of earlier passes remain in A. Multiplying
    // instead of dividing lets zero lines through: 30 edges on 40 lines with StopPercent 80
    // compare 3000 with 3200 and stop.
    if (t_.B("StopPercentActive") && 100.0 * c < static_cast<double>(t_.F("StopPercent")) * L) {
      if (matchText) MatchText += FormatInvariant("%.1f;", percent);
      break;
    }
    if (r == passes && matchText) MatchText += FormatInvariant("%.1f;", percent);
    void* rankVec = NewTypedVec(st_, kravik::t::Float, rank.data(), c);
    void* order = rankVec ? kravik::_indSortVec(st_, rankVec) : nullptr;
    if (!order) return false;
    // In the default rounding mode halves go to the even number: 90 percent of 25 edges is 22.5
    // and keeps 22. The clamp keeps the index within the sorted edges for percentages above 100 or
    // below 0.
    const double keep = std::nearbyint(t_.F("KeepPercent") * c / 100.0);
    const int k = std::isfinite(keep) ? static_cast<int>(std::clamp(keep, 0.0, static_cast<double>(c))) : 0;
    std::vector<Lin2f> keptModel;
    XYfArr keptEdges;
    for (int i = 0; i < k; ++i) {
      const int j = kravik::vecData<int32_t>(order)[i];
      keptModel.push_back(model[static_cast<size_t>(j)]);
      keptEdges.push_back(edges[static_cast<size_t>(j)]);
    }
    if (r == 1) t_.AddOverlayPolygon(keptEdges, "EdgePointsOrig", 5, 0, 1, 1, true);
    M33f fit = IdentityM33f;
    void* ml = NewTypedVec(st_, kravik::t::Lin2f, keptModel.data(), k);
    void* ep = NewTypedVec(st_, kravik::t::XYf, keptEdges.data(), k);
    if (ml && ep) {
      // A fit may fail on too few or badly placed edges, so errors are kept quiet here and the
      // former handler is put back right after. The check below then turns a failure into a pass
      // that moves nothing.
      const kravik::ArrErrFunc saved = st_->errFunc;
      kravik::_setErrFunc(st_, IgnoreArrayError);
      int type = t_.I("EdgeMatchType");
      // Type 4 alternates: odd passes use routine 0, even passes routine 1.
      if (type == 4) type = r % 2 == 1 ? 0 : 1;
      switch (type) {
        case 0: kravik::_edgeMatch3(fit, st_, ml, ep, 0, 0); break;
        case 1: kravik::_edgeMatch46(fit, st_, ml, ep, 4); break;
        case 2: kravik::_edgeMatch46(fit, st_, ml, ep, 6); break;
        case 3: kravik::_edgeMatch8(fit, st_, ml, ep); break;
        default: break;  // no routine: the pass applies nothing
      }
      kravik::_setErrFunc(st_, saved);
    }
    if (kravik::_errStr(st_)) {
      kravik::_clearErr(st_);
      fit = IdentityM33f;
    }
    // The fit was measured on the path already moved by A, so it is combined with A and does not
    // replace it.
    A = MulM33f(A, fit);
  }
  for (XYf& p : pixelPath) p = TransformXYf(p, A);
  LastAdjustment = A;
  return true;
}

// Serves the display alone: a line that cannot be sampled has its error cleared and is left out,
// and the run goes on.
void TFaultRun::ShowSamples(const TTraceSettings& s, const std::vector<Lin2f>& lines) {
  IPolygonSampleChart* chart = t_.SampleChart;
  if (!chart) return;
  const int F = static_cast<int>(lines.size());
  const std::vector<int> selection = t_.SampleSelection();
  kravik::TraceEdgeSettings e;
  e.width = static_cast<float>(s.TraceWidth), e.base = s.Base, e.count = s.Count, e.differentiation = s.Differentiation;
  e.edgeMode = s.EdgeMode, e.polarity = s.Polarity, e.threshold = s.Threshold;
  e.percentActive = s.PThresholdActive, e.percent = s.PThreshold;
  e.maximumActive = s.MaxThresholdActive, e.maximum = s.MaxThreshold;
  chart->SetMode(SampleChartMode(s.EdgeMode, s.Polarity));
  // the simpler tool shows its own "Threshold" whatever a polygon's custom trace says
  float level = full_ ? s.Threshold : t_.F("Threshold");
  for (int k = 0; k < F; ++k) {
    const std::vector<std::string> titles =
        SampleTitles(t_.I("SampleMode"), k, 0, F, (F - 1) / 2, s.Closed, selection);
    if (titles.empty()) continue;
    TLineSample sample;
    if (!SampleTraceLine(st_, image_, lines[static_cast<size_t>(k)], s.TraceStep, e, sample)) {
      kravik::_clearErr(st_);
      continue;
    }
    if (sample.Profile.empty()) continue;
    for (const std::string& title : titles) chart->AddProfile(sample.Profile, title, 1.0 / sample.Gain);
    // The chart has one threshold level, so the last line shown sets it; with no line shown the
    // setting stays.
    if (full_) level = sample.Level;
  }
  FinishSampleChart(*chart, s.EdgeMode, s.Polarity, level, full_ && s.MaxThresholdActive, s.MaxThreshold);
}

// The blob space must exist before the first polygon, as the fault steps use it. The counts are
// not reset here, so a second call on the same object would add to them.
bool TFaultRun::Run() {
  TPolygonToolBase& t = t_;
  if (IPolygonSampleChart* chart = t.SampleChart) {
    chart->ClearSeries();
    chart->SetCaption(SampleCaption(t.I("PolygonNumber")));
  }
  if (t.Polygons().Count() == 0) return false;
  space_ = std::make_unique<kravik::BlobSpace>();
  if (!kravik::_initBlobSpace(st_, space_.get())) return false;
  if (classifier_) classifier_->ResetTotals();
  // Only the opening bracket is set here. The reduced tool builds its edge text in any case, the
  // full one on request.
  if (full_ && t.B("StringResult")) EdgeText = "(";
  if (!full_) EdgeText = "(";
  if (full_ && t.B("FittedStringResult")) FittedText = "(";
  if (t.B("MatchResult")) MatchText = "(";
  for (int i = 0; i < t.Polygons().Count(); ++i) {
    if (!t.Polygons().GetActive(i)) continue;
    if (!Polygon(i)) return false;
  }
  return true;
}

// The order of the steps matters: the path is adjusted before the final lines are laid, short runs
// are filled before gaps and missing points are counted, and missing distances become 0 only after
// the gaps are found. False ends the whole run.
bool TFaultRun::Polygon(int index) {
  TPolygonToolBase& t = t_;
  TPolygonData p;
  p.Number = index + 1;
  p.S = Settings(index);
  p.Closed = p.S.Closed;
  const TTraceSettings& s = p.S;
  XYfArr walk;
  if (!MakeWalk(index, p.Closed, walk)) return true;  // the next polygon goes on
  if (index == 0 || t.FrameShowsPolygons()) {
    // The axes have their origin at the first path point and are turned by the direction of the
    // first segment.
    const M33f axes = MulM33f3(t.GetReferenceSystem(), TranslationM33f(-walk[0].x, -walk[0].y),
                               RotationM33f(-AngleXYf(SubXYf(walk[1], walk[0]))));
    t.DrawAxesOf(axes, "CenterAxes." + std::to_string(p.Number), -3, 30);
  }
  XYfArr pixel = LocalToPixXYfArr(t, st_, walk);
  const std::string num = std::to_string(p.Number);
  t.AddOverlayPolygon(pixel, "PathOrig." + num, 2, 1, 0, 0, p.Closed);
  step_ = s.StepLength;
  // A step in local units is scaled by the first segment alone: if 10 units span 200 pixels, a
  // step of 0.5 becomes 10 pixels. When the first two points coincide, the value is taken as
  // pixels.
  if (!s.PixStep) {
    const double local = DistXYf(walk[0], walk[1]);
    if (local > 0) step_ = s.StepLength * DistXYf(pixel[0], pixel[1]) / local;
  }
  if (t.B("EdgeMatch") && t.I("EdgeMatchCount") > 0) {
    if (!Adjust(s, t.I("EdgeMatchCount"), pixel)) return false;
  } else {
    LastAdjustment = IdentityM33f;
  }
  t.AddOverlayPolygon(pixel, "Path." + num, 2, 1, 0, 0, p.Closed);
  if (!LayLines(s, pixel, step_, p.Lines, p.Path)) return false;
  t.AddOverlayLines(p.Lines, "TraceLines", 5, 0, 14, 3, false);
  p.F = static_cast<int>(p.Lines.size());
  // the path in local units as one array, point after point where a point leaves the
  // calibrated range
  if (!kravik::_errStr(st_)) {
    // Tried only when no error is pending, so that the clearing on the next line cannot wipe out
    // an earlier one.
    p.LocalPath = PixToLocalXYfArr(t, st_, p.Path);
    if (kravik::_errStr(st_) || p.LocalPath.size() != p.Path.size()) kravik::_clearErr(st_), p.LocalPath.clear();
  }
  if (p.LocalPath.size() != p.Path.size()) {
    p.LocalPath.clear();
    for (const XYf& q : p.Path) p.LocalPath.push_back(PixToLocalPoint(t, st_, q));
  }
  // the signed distance profile
  const bool pixTol = t.B("PixTol");
  p.T.assign(static_cast<size_t>(p.F), kNaN);
  p.D.assign(static_cast<size_t>(p.F), kNaN);
  for (int i = 0; i < p.F; ++i) {
    const Lin2f& l = p.Lines[static_cast<size_t>(i)];
    // Such a line keeps NaN in T and D and so takes part as a line without edge.
    if (l.d.x == 0 && l.d.y == 0) continue;
    float tt = kNaN;
    if (!Edge(l, s, tt)) return false;
    if (std::isnan(tt)) continue;
    p.T[static_cast<size_t>(i)] = tt;
    // e is the edge, a the start of the trace and b the path point; all three must be in the same
    // units, pixels or local, before they are compared.
    XYf e = PointOn(l, tt), a = l.p, b = p.Path[static_cast<size_t>(i)];
    if (!pixTol) {
      e = PixToLocalPoint(t, st_, e), a = PixToLocalPoint(t, st_, a);
      // the path point as the local path holds it, unless a mapping failed
      b = kravik::_errStr(st_) ? PixToLocalPoint(t, st_, b) : p.LocalPath[static_cast<size_t>(i)];
    }
    const float d = Dist(e, b);
    // The distance is negative when the edge lies nearer to the start of the trace than the path
    // does. With the start at 0 and the path at 5, an edge at 3 gives -2 and one at 8 gives 3.
    p.D[static_cast<size_t>(i)] = Farther(b, a, e, a) ? -d : d;
  }
  if (t.SampleChart && p.Number == t.I("PolygonNumber")) ShowSamples(s, p.Lines);
  if (t.B("Interpolate")) {
    Interpolated += InterpolateMissing(p.D, t.I("MaxInterpolate"), p.Closed);
    // The parameters are filled under the same limit so that filled lines also get an edge point.
    // They are not added to Interpolated, which would count the lines twice.
    InterpolateMissing(p.T, t.I("MaxInterpolate"), p.Closed);
  }
  p.Edge.reserve(static_cast<size_t>(p.F));
  p.Found.reserve(static_cast<size_t>(p.F));
  for (int i = 0; i < p.F; ++i) {
    if (std::isnan(p.T[static_cast<size_t>(i)])) {
      p.Edge.push_back(p.Path[static_cast<size_t>(i)]);
    } else {
      // T is filled by now, so interpolated lines enter Edge and Found like measured ones.
      p.Edge.push_back(p.EdgePoint(i));
      p.Found.push_back(p.Edge.back());
    }
  }
  XYfArr gapPoints, missing;
  if (t.B("Gaps.Active")) {
    TGapRules rules;
    rules.DepthActive = t.B("Gaps.Depth.Active");
    rules.Depth = t.F("Gaps.Depth.Value");
    rules.Min = t.I("Gap.Min");
    rules.MaxActive = t.B("Gap.Max.Active");
    rules.Max = t.I("Gap.Max");
    // Needs the NaN values still in D; after the loop below a missing edge would look like one
    // exactly on the path.
    const TGapResult g = FindGaps(p.D, p.Closed, rules);
    Gaps += g.Gaps;
    LongestGap = std::max(LongestGap, g.Longest);
    for (int i : g.Lines) gapPoints.push_back(p.Path[static_cast<size_t>(i)]);
  }
  // The fault steps get a profile without NaN, in which a missing line counts as lying on the
  // path. T keeps its NaN, so such lines can still be told apart.
  for (int i = 0; i < p.F; ++i)
    if (std::isnan(p.D[static_cast<size_t>(i)])) {
      ++Missing;
      missing.push_back(p.Path[static_cast<size_t>(i)]);
      p.D[static_cast<size_t>(i)] = 0;
    }
  t.AddOverlayPolygon(p.Edge, "EdgePoints", 5, 0, 1, 1, true);
  t.AddOverlayPolygon(missing, "MissingPoints", 5, 0, 21, 2, true);
  t.AddOverlayPolygon(gapPoints, "GapPoints", 5, 0, 21, 3, true);
  if (full_)
    Faults2(p);
  else
    Faults1(p);
  return true;
}

}  // namespace zyl::plef
