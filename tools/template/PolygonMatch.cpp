/*
 * Fits polygons to image edges by repeated passes over trace lines laid across their outlines.
 * Layout steps normals along every active polygon and BuildLocalLines turns them into trace lines.
 * Each pass of Run then moves those lines by the last correction, converts them to pixels, looks
 * for edges (Scan), ranks them by residual (SortAndKeep) and fits a new correction, which is
 * multiplied into a running total. Vectors indexed by trace line share one global numbering across
 * the polygons. The outcome is a tagged array of named arrays, read back by name through the
 * MatchResult functions.
 */
#include "tools/template/PolygonMatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "platform/kravik/KravikCalib.h"
#include "platform/kravik/KravikEdgeMatch.h"
#include "platform/kravik/KravikEdges.h"
#include "platform/kravik/KravikPolygons.h"

namespace zyl {

namespace {

// Larger than any real residual, so that in an ascending sort the lines without an edge come after
// all lines with one. SortAndKeep relies on this when it reads ranks F_ and up as missing. Run
// also uses it as the "nothing before" value of the stop rules.
constexpr float kNone = 3.4e38f;  // residual of a trace line without an edge
constexpr int kMaxTraceLines = 1000000;

M33f identity() { return M33f{{1, 0, 0, 0, 1, 0, 0, 0, 1}}; }

// With points as row vectors the left factor acts first: mul(a, b) moves by a, then by b. The
// translation therefore sits in m[6] and m[7]. Sums run in double and are rounded once per
// element.
M33f mul(const M33f& a, const M33f& b) {
  M33f r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += static_cast<double>(a.m[3 * i + k]) * b.m[3 * k + j];
      r.m[3 * i + j] = static_cast<float>(s);
    }
  return r;
}

M33f translation(double x, double y) {
  return M33f{{1, 0, 0, 0, 1, 0, static_cast<float>(x), static_cast<float>(y), 1}};
}

// The point as a homogeneous row vector times m.
XYf apply(const XYf& p, const M33f& m) {
  const double u = p.x * static_cast<double>(m.m[0]) + p.y * static_cast<double>(m.m[3]) + m.m[6];
  const double v = p.x * static_cast<double>(m.m[1]) + p.y * static_cast<double>(m.m[4]) + m.m[7];
  const double w = p.x * static_cast<double>(m.m[2]) + p.y * static_cast<double>(m.m[5]) + m.m[8];
  // A zero homogeneous weight has no finite image point, so the undivided coordinates are returned
  // instead of dividing by zero.
  if (w == 0) return XYf{static_cast<float>(u), static_cast<float>(v)};
  return XYf{static_cast<float>(u / w), static_cast<float>(v / w)};
}

// Both ends are moved and the direction is taken anew from them, because a perspective matrix does
// not move a direction independently of its position.
Lin2f apply(const Lin2f& l, const M33f& m) {
  const XYf a = apply(l.p, m);
  const XYf b = apply(XYf{l.p.x + l.d.x, l.p.y + l.d.y}, m);
  return Lin2f{a, XYf{b.x - a.x, b.y - a.y}};
}

XYf at(const Lin2f& l, double t) {
  return XYf{static_cast<float>(l.p.x + t * l.d.x), static_cast<float>(l.p.y + t * l.d.y)};
}

double length(const XYf& d) { return std::hypot(static_cast<double>(d.x), static_cast<double>(d.y)); }

// Closes the engine's scope on every way out.
class Scope {
 public:
  // Arrays made after this point are released by the destructor unless _keepArr was called on
  // them, which is why Run can return early without deleting what it has made.
  explicit Scope(ArrState s) : state_(s) { _newArrChain(s); }
  ~Scope() { _deleteUnkept(state_, 0); }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  ArrState state_;
};

// Runs a fit routine with the state's error callback silenced; a failure is cleared.
template <class F>
bool quietFit(ArrState state, F&& fit) {
  // The callback is put back before the result is judged. A zero answer and a pending error text
  // both count as failure, and the error is cleared so that later _errStr checks do not trip over
  // it.
  const ArrErrFunc saved = state->errFunc;
  _setErrFunc(state, IgnoreArrayError);
  const int ok = fit();
  _setErrFunc(state, saved);
  if (!ok || _errStr(state)) {
    _clearErr(state);
    return false;
  }
  return true;
}

// Inactive polygons get no entry, so the position in polys_ and index can differ: with only the
// second of two polygons active, polys_[0].index is 1 and its results are named with a 2.
struct Polygon {
  int index;      // in Params.Polygons
  TCustom s;      // settings in force
  int first, end; // global trace-line range
  const void* points;
};

// One object serves one Run, since results and line vectors only build up. The per-line vectors
// and pixLines_ run parallel under the global line number g; the kept vectors run parallel under
// the rank r, smallest residual first.
class Engine {
 public:
  Engine(ArrState state, const TPolygonMatchParams& p) : st_(state), p_(p) {}
  void* Run();

 private:
  ArrState st_;
  TPolygonMatchParams p_;  // own copy
  std::vector<Polygon> polys_;
  // Name and array, in the order in which they appear in the returned array; the names become tags
  // only at the end of Run.
  std::vector<std::pair<std::string, void*>> results_;
  std::vector<M33f> centerRefSys_;
  // Half-open global line range of the polygon chosen by PolygonNumber; it stays 0, 0 when that
  // polygon is not active.
  int detailFirst_ = 0, detailLast_ = 0;
  // Per trace line.
  std::vector<Lin2f> normals_;     // base point and unit normal, local
  std::vector<int> polyOf_;        // index into polys_
  std::vector<Lin2f> local_;       // local trace lines as moved
  std::vector<float> expected_;    // expected fraction
  std::vector<float> found_;       // found fraction, NaN when none
  std::vector<float> residual_;    // kNone when none
  void* pixLines_ = nullptr;       // "Lin2f" working vector, pixels
  // Last scan.
  std::vector<XYf> edgePoints_, missing_, outliers_;
  std::vector<std::vector<XYf>> fitted_;  // per polygon, trace-line order
  std::vector<Lin2f> keptModel_;          // local model lines of the kept edges, by rank
  std::vector<XYf> keptEdges_;            // local edge points, by rank
  std::vector<Lin2f> keptNormals_;        // their normals as stepped, by rank
  // K_ lines kept for the fit and F_ lines with an edge, so K_ <= F_ <= number of lines. Ranks
  // below K_ are kept, from K_ to F_ outliers, from F_ on missing.
  int K_ = 0, F_ = 0;
  double sumSq_ = 0;
  bool origAdded_ = false;

  std::vector<int> keptPerPoly_;
  void* resVec_ = nullptr;         // "float" working vector of the residuals
  float recordedStep_ = 0;

  bool Layout();
  void BuildLocalLines();
  bool ToPixels();
  int Scan(int V, int L, bool firstPass);
  bool SortAndKeep(bool finalPass);
  void ClearScan();
  bool AddPassResults(const std::string& suffix, bool withFitted);
  bool AddFitted(const std::string& name);
  void Add(const std::string& name, void* a) { results_.emplace_back(name, a); }
  void* PointVec(const std::vector<XYf>& v);
  void* LineVec(const Lin2f* l, int n);
  void* IntVal(int v);
  void* FloatVal(float v);
};

void* Engine::PointVec(const std::vector<XYf>& v) {
  const int n = static_cast<int>(v.size());
  void* a = _newVecAlign(st_, t::XYf, n, n, 0);
  if (a && n) std::copy(v.begin(), v.end(), vecData<XYf>(a));
  return a;
}

void* Engine::LineVec(const Lin2f* l, int n) {
  void* a = _newVecAlign(st_, t::Lin2f, n, n, 0);
  if (a && n) std::copy(l, l + n, vecData<Lin2f>(a));
  return a;
}

void* Engine::IntVal(int v) {
  void* a = _newVecAlign(st_, t::Int, 1, 1, 0);
  if (a) vecData<int32_t>(a)[0] = v;
  return a;
}

void* Engine::FloatVal(float v) {
  void* a = _newVecAlign(st_, t::Float, 1, 1, 0);
  if (a) vecData<float>(a)[0] = v;
  return a;
}

// Fills normals_, polyOf_ and polys_ polygon by polygon, so the lines of each polygon are
// contiguous. Answers false on an engine error, which ends the match with null.
bool Engine::Layout() {
  const int np = static_cast<int>(p_.Polygons.size());
  centerRefSys_.assign(static_cast<size_t>(np), identity());
  for (int i = 0; i < np; ++i) {
    const void* poly = p_.Polygons[static_cast<size_t>(i)];
    // A PolygonActive list shorter than Polygons leaves the remaining polygons inactive.
    const bool used = i < static_cast<int>(p_.PolygonActive.size()) && p_.PolygonActive[static_cast<size_t>(i)] == 1 &&
                      poly != nullptr;
    if (!used) continue;
    const TCustom s = MatchSettingsFor(p_, i);
    void* pix = _objToPix(st_, p_.Calibration, const_cast<void*>(poly), p_.RefSys);
    if (!pix) return false;
    Add("polygonOrig" + std::to_string(i + 1), pix);
    const int npts = vecLen(poly);
    const XYf* pts = vecData<XYf>(poly);
    double spacing = s.StepLength;
    // A step given in pixels is turned into local units by the scale of the first edge alone: 5
    // pixels, with an edge of 10 units that spans 100 pixels, gives a spacing of 0.5.
    if (s.PixStep && npts >= 2) {
      const double pixLen = length(XYf{vecData<XYf>(pix)[1].x - vecData<XYf>(pix)[0].x,
                                       vecData<XYf>(pix)[1].y - vecData<XYf>(pix)[0].y});
      const double locLen = length(XYf{pts[1].x - pts[0].x, pts[1].y - pts[0].y});
      if (pixLen > 0) spacing = s.StepLength * locLen / pixLen;
    }
    int count;
    void* normals;
    auto byLength = [&](double len, int extra) {
      // A step that is not positive lays the fewest trace lines, never an unbounded number.
      if (!(spacing > 0) || !std::isfinite(len)) return 2;
      // A length of 100 at spacing 30 gives floor(3.33) = 3 lines on a closed polygon and 4 on an
      // open path, where the far end needs a line of its own. Clamping in double comes before the
      // cast, so a huge quotient cannot overflow the int.
      const double c = std::floor(len / spacing) + extra;
      return static_cast<int>(std::clamp(c, 2.0, static_cast<double>(kMaxTraceLines)));
    };
    if (s.ClosedPolygons) {
      count = s.UseTraceLineCount ? s.TraceLines : byLength(_polygonPerimeter2f(st_, poly), 0);
      normals = _stepPolygonNormals2f(st_, poly, count);
    } else {
      count = s.UseTraceLineCount ? s.TraceLines : byLength(_pathLength2f(st_, poly), 1);
      normals = _stepPathNormals2f(st_, poly, count);
    }
    if (!normals || _errStr(st_)) return false;
    const int first = static_cast<int>(normals_.size());
    if (i + 1 == p_.PolygonNumber) {
      detailFirst_ = first;
      detailLast_ = first + count;
    }
    // The reference system at the first point, x along the first edge.
    if (npts >= 2) {
      // As row vectors, points go through RefSys, then the first polygon point moves to the
      // origin, then a turn by minus phi lays the first edge on the x axis: (cos phi, sin phi)
      // becomes (1, 0). Polygons with fewer than two points keep the identity.
      const double phi = std::atan2(pts[1].y - pts[0].y, pts[1].x - pts[0].x);
      const float c = static_cast<float>(std::cos(phi)), sn = static_cast<float>(std::sin(phi));
      const M33f rotMinus{{c, -sn, 0, sn, c, 0, 0, 0, 1}};
      centerRefSys_[static_cast<size_t>(i)] = mul(mul(p_.RefSys, translation(-pts[0].x, -pts[0].y)), rotMinus);
    }
    for (int k = 0; k < count; ++k) {
      normals_.push_back(vecData<Lin2f>(normals)[k]);
      // The polygon's entry is pushed only after this loop, so the present size is already its
      // index.
      polyOf_.push_back(static_cast<int>(polys_.size()));
    }
    polys_.push_back(Polygon{i, s, first, first + count, poly});
  }
  return true;
}

// Works from normals_, which the passes never change. A restart calls it again to drop all
// corrections that were applied to local_ so far.
void Engine::BuildLocalLines() {
  const size_t n = normals_.size();
  local_.resize(n);
  expected_.resize(n);
  float sx = p_.TraceScale.x, sy = p_.TraceScale.y;
  // Both scales at zero mean unscaled; a single zero is taken literally and flattens the lines in
  // that axis.
  if (sx == 0 && sy == 0) sx = sy = 1;
  for (size_t g = 0; g < n; ++g) {
    const TCustom& s = polys_[static_cast<size_t>(polyOf_[g])].s;
    const Lin2f& nl = normals_[g];
    const XYf a = at(Lin2f{nl.p, nl.d}, s.TraceStart), b = at(Lin2f{nl.p, nl.d}, s.TraceStop);
    XYf d{b.x - a.x, b.y - a.y};
    // The scale stretches the line about its midpoint, so the midpoint stays put while both ends
    // move.
    const XYf mid{a.x + 0.5f * d.x, a.y + 0.5f * d.y};
    d = XYf{d.x * sx, d.y * sy};
    local_[g] = Lin2f{XYf{mid.x - 0.5f * d.x, mid.y - 0.5f * d.y}, d};
    // The base point's fraction on the unscaled line: TraceStart -10 and TraceStop 30 give 10 / 40
    // = 0.25. Residuals are measured from this fraction.
    expected_[g] = -s.TraceStart / (s.TraceStop - s.TraceStart);
  }
}

// Refills pixLines_ from local_, which stays in local units. The conversion may work in place or
// answer a new array; in the second case the values are copied back, so that pixLines_ remains the
// one working vector for all passes.
bool Engine::ToPixels() {
  const int n = static_cast<int>(local_.size());
  std::copy(local_.begin(), local_.end(), vecData<Lin2f>(pixLines_));
  void* r = _objToPix(st_, p_.Calibration, _overwrite(st_, pixLines_), p_.RefSys);
  if (!r) return false;
  if (r != pixLines_) {
    std::copy(vecData<Lin2f>(r), vecData<Lin2f>(r) + n, vecData<Lin2f>(pixLines_));
    _delArr(st_, r);
  }
  return true;
}


// Empties what SortAndKeep derives from a scan. The outer size of fitted_ and keptPerPoly_ must
// stay, as they are indexed by polygon; edgePoints_, found_ and residual_ belong to Scan.
void Engine::ClearScan() {
  missing_.clear();
  outliers_.clear();
  for (auto& f : fitted_) f.clear();
  keptModel_.clear();
  keptEdges_.clear();
  keptNormals_.clear();
  std::fill(keptPerPoly_.begin(), keptPerPoly_.end(), 0);
  K_ = F_ = 0;
  sumSq_ = 0;
}

// 0 done; −1 abandoned or an array error (the call answers null).
int Engine::Scan(int V, int L, bool firstPass) {
  const size_t n = local_.size();
  edgePoints_.clear();
  found_.assign(n, std::nanf(""));
  residual_.assign(n, kNone);
  // The first half includes the middle pass: with L = 5, modes 4 and 5 use the first or largest
  // edge in passes 1 to 3 and the nearest in 4 and 5. The final pass has V above L and so takes
  // the nearest.
  const int half = (L + 1) / 2;
  for (const Polygon& poly : polys_) {
    const TCustom& s = poly.s;
    // Edges whose value times sign is negative are passed over below; a sign of 0 makes every
    // product zero and lets both polarities through.
    const float sign = s.Polarity == 1 ? -1.0f : (s.Polarity == 2 ? 1.0f : 0.0f);
    int sel = s.EdgeSelect;
    if (sel == 4) sel = V <= half ? 0 : 3;
    else if (sel == 5) sel = V <= half ? 1 : 3;
    TraceEdgeSettings es;
    es.width = static_cast<float>(s.TraceWidth);
    es.base = s.Base;
    es.count = s.Count;
    es.differentiation = s.Differentiation;
    es.edgeMode = s.EdgeMode;
    es.polarity = s.Polarity;
    es.percentActive = s.PThresholdActive;
    es.percent = s.PThreshold;
    es.threshold = s.Threshold;
    es.maximumActive = s.MaxThresholdActive;
    es.maximum = s.MaxThreshold;
    for (int g = poly.first; g < poly.end; ++g) {
      const Lin2f& pix = vecData<Lin2f>(pixLines_)[g];
      const double pixLen = length(pix.d);
      const float f = static_cast<float>(s.TraceStep / pixLen);
      if (g == poly.first) {
        if (firstPass) recordedStep_ = f;
        else if (std::fabs(f / recordedStep_) < 0.01f) return -1;
      }
      void* edges = _traceLineEdges(st_, p_.Image, pix, 0.0f, 1.0f, f, es);
      if (!edges) return -1;
      const float e = expected_[static_cast<size_t>(g)];
      bool taken = false;
      float tTaken = 0, largest = 0, nearest = kNone;
      for (int k = 0; k < vecLen(edges); ++k) {
        const XYf& q = vecData<XYf>(edges)[k];
        if (q.y * sign < 0) continue;
        // Collects every edge of the right polarity, not just the one chosen for the line.
        edgePoints_.push_back(at(pix, q.x));
        const float d = std::fabs(q.x - e);
        bool take = false;
        // Strict comparisons let the earlier of two equal edges win in modes 1 and 3, and a zero
        // value is never the largest. Mode 2 overwrites its choice until the last edge; an unknown
        // mode takes none.
        switch (sel) {
          case 0: take = !taken; break;
          case 1: take = std::fabs(q.y) > largest; break;
          case 2: take = true; break;
          case 3: take = d < nearest; break;
          default: break;
        }
        if (!take) continue;
        taken = true;
        tTaken = q.x;
        if (sel == 1) largest = std::fabs(q.y);
        if (sel == 3) nearest = d;
      }
      _delArr(st_, edges);
      if (taken) {
        found_[static_cast<size_t>(g)] = tTaken;
        const double len = p_.FinalFitPixels ? pixLen : length(local_[static_cast<size_t>(g)].d);
        // The offset in fractions becomes a length, in pixels or local units as FinalFitPixels
        // says: 0.05 on a line of length 40 is 2. FinalFitDistance is compared in that same unit,
        // and the ranking of every pass uses it too.
        residual_[static_cast<size_t>(g)] = static_cast<float>(std::fabs(tTaken - e) * len);
      }
    }
  }
  return 0;
}

bool Engine::SortAndKeep(bool finalPass) {
  const int n = static_cast<int>(local_.size());
  std::copy(residual_.begin(), residual_.end(), vecData<float>(resVec_));
  void* idx = _indSortVec(st_, resVec_);
  if (!idx) return false;
  std::vector<int> order(vecData<int32_t>(idx), vecData<int32_t>(idx) + n);
  _delArr(st_, idx);
  // Must come before the counting, because it sets K_ and F_ back to zero.
  ClearScan();
  for (int g = 0; g < n; ++g)
    if (!std::isnan(found_[static_cast<size_t>(g)])) ++F_;
  if (finalPass) {
    // The ranks ascend by residual, so the lines within the distance form a prefix and their count
    // is enough to mark them.
    for (int r = 0; r < F_; ++r)
      if (residual_[static_cast<size_t>(order[static_cast<size_t>(r)])] <= p_.FinalFitDistance) ++K_;
  } else {
    // Halves go to the even number in the default rounding mode: 25 found lines at 50 percent give
    // 12.5 and keep 12.
    const double k = std::nearbyint(static_cast<double>(F_) * p_.KeepPercent / 100.0);
    K_ = static_cast<int>(std::clamp(k, 0.0, static_cast<double>(F_)));
  }
  std::vector<char> kept(static_cast<size_t>(n), 0);
  for (int r = 0; r < n; ++r) {
    const int g = order[static_cast<size_t>(r)];
    const Lin2f& loc = local_[static_cast<size_t>(g)];
    const Lin2f& pix = vecData<Lin2f>(pixLines_)[g];
    const float e = expected_[static_cast<size_t>(g)];
    if (r < K_) {
      // Model line and edge point go in pairs at the same rank: the point expected on the trace
      // line with the trace direction, and the edge found on it. The fit routines receive the two
      // lists in this order.
      keptModel_.push_back(Lin2f{at(loc, e), loc.d});
      keptEdges_.push_back(at(loc, found_[static_cast<size_t>(g)]));
      keptNormals_.push_back(normals_[static_cast<size_t>(g)]);
      const double res = residual_[static_cast<size_t>(g)];
      sumSq_ += res * res;
      kept[static_cast<size_t>(g)] = 1;
      ++keptPerPoly_[static_cast<size_t>(polyOf_[static_cast<size_t>(g)])];
    } else if (r < F_) {
      outliers_.push_back(at(pix, found_[static_cast<size_t>(g)]));
    } else {
      missing_.push_back(at(pix, e));
    }
  }
  // A second walk by line number puts the fitted points in order along each polygon; the loop
  // above went by residual.
  for (int g = 0; g < n; ++g)
    if (kept[static_cast<size_t>(g)])
      fitted_[static_cast<size_t>(polyOf_[static_cast<size_t>(g)])].push_back(
          at(vecData<Lin2f>(pixLines_)[g], found_[static_cast<size_t>(g)]));
  return true;
}

// A polygon without kept lines gets no array, so a reader must expect the name to be absent.
bool Engine::AddFitted(const std::string& name) {
  for (size_t i = 0; i < polys_.size(); ++i) {
    if (fitted_[i].empty()) continue;
    void* a = PointVec(fitted_[i]);
    if (!a) return false;
    Add(name + std::to_string(polys_[i].index + 1), a);
  }
  return true;
}

bool Engine::AddPassResults(const std::string& suffix, bool withFitted) {
  void* lines = LineVec(vecData<Lin2f>(pixLines_), vecLen(pixLines_));
  void* edges = PointVec(edgePoints_);
  if (!lines || !edges) return false;
  Add("traceLines" + suffix, lines);
  Add("edgePoints" + suffix, edges);
  if (withFitted && !AddFitted("fittedPoints" + suffix)) return false;
  if (suffix.empty()) return true;  // the last pass adds its matched polygons first
  void* miss = PointVec(missing_);
  void* out = PointVec(outliers_);
  if (!miss || !out) return false;
  Add("missingPoints" + suffix, miss);
  Add("outlierPoints" + suffix, out);
  return true;
}

// Answers null when there is nothing to do, on an engine error or when Scan abandons the match. A
// fit that merely fails still gives a result, with fitOK 0.
void* Engine::Run() {
  if (p_.Polygons.empty() || (p_.EdgeMatchCount < 1 && !p_.FinalFitActive)) return nullptr;
  if (!Layout()) return nullptr;
  {
    const int np = static_cast<int>(centerRefSys_.size());
    void* crs = _newVecAlign(st_, t::M33f, np, np, 0);
    if (!crs) return nullptr;
    std::copy(centerRefSys_.begin(), centerRefSys_.end(), vecData<M33f>(crs));
    // Placed in front of the polygonOrig arrays, which Layout has already added.
    results_.insert(results_.begin(), std::make_pair(std::string("centerRefSys"), crs));
  }
  const int n = static_cast<int>(normals_.size());
  if (n == 0) return nullptr;

  // Circles are fitted about the mean base point, and of each fit only the translation is kept.
  // The running total starts with the shift to that centre and gets the shift back after the loop.
  const bool circles = p_.EdgeMatchType == emtCircles;
  M33f Tc = identity(), Tmc = identity();
  if (circles) {
    double cx = 0, cy = 0;
    for (const Lin2f& l : normals_) {
      cx += l.p.x;
      cy += l.p.y;
    }
    cx /= n;
    cy /= n;
    Tc = translation(cx, cy);
    Tmc = translation(-cx, -cy);
  }
  BuildLocalLines();
  pixLines_ = _newVecAlign(st_, t::Lin2f, n, n, 0);
  resVec_ = _newVecAlign(st_, t::Float, n, n, 0);
  if (!pixLines_ || !resVec_) return nullptr;
  found_.assign(static_cast<size_t>(n), std::nanf(""));
  residual_.assign(static_cast<size_t>(n), kNone);
  fitted_.assign(polys_.size(), {});
  keptPerPoly_.assign(polys_.size(), 0);

  // L is the last regular pass and V the present one; W marks the running final pass and X asks
  // for one after this pass. The stop rules end or shorten the loop by changing these.
  int L = p_.EdgeMatchCount;
  // A gathers the whole correction, S holds that of the last pass. S is applied to the lines at
  // the top of the next pass, so the first pass scans them uncorrected.
  M33f A = circles ? Tmc : identity();
  M33f S = identity();
  int V = 1;
  bool W = L < 1 && p_.FinalFitActive;
  bool X = false;
  bool fitFlag = true, polygonsOK = true, firstPass = true;
  int fits = 0;
  double prevKept = 0, prevRMS = kNone, prevScore = kNone;
  int exclLines = 0, exclKept = 0;
  // Tolerance factor of the stop rules: a Hysteresis of 10 gives 1.1, and a pass must be worse by
  // more than that to count.
  const double h = 1 + p_.Hysteresis / 100.0;
  const bool limits = p_.MaxDDXActive || p_.MaxDDYActive || p_.MaxDAngleActive;

  while (V <= L || W) {
    X = V == L && p_.FinalFitActive;
    // S was fitted in centred coordinates and is rewritten here for the uncentred trace lines.
    if (circles) S = mul(mul(Tmc, S), Tc);
    for (Lin2f& l : local_) l = apply(l, S);
    if (!ToPixels()) return nullptr;
    bool zero = false;
    for (int g = 0; g < n; ++g) {
      const XYf& d = vecData<Lin2f>(pixLines_)[g].d;
      if (d.x == 0.0f && d.y == 0.0f) zero = true;
    }
    // A line without length in pixels cannot be stepped along. The scan results are emptied and
    // the loop left, so the outputs report no kept lines and no fit.
    if (zero) {
      ClearScan();
      edgePoints_.clear();
      fitFlag = false;
      break;
    }
    if (Scan(V, L, firstPass) < 0) return nullptr;
    if (!SortAndKeep(W)) return nullptr;
    // Only the last planned pass is judged, so the counts are not summed over passes. With
    // PPMinMatch 60 and 10 lines, 6 kept pass and 5 fail.
    if (W || (V == L && !X)) {
      for (size_t i = 0; i < polys_.size(); ++i) {
        const TCustom& s = polys_[i].s;
        const int m = polys_[i].end - polys_[i].first, k = keptPerPoly_[i];
        if (s.PPMinMatchActive && static_cast<double>(k) * 100.0 < static_cast<double>(m) * s.PPMinMatch)
          polygonsOK = false;
        if (s.ExcludeFromMatch) {
          exclLines += m;
          exclKept += k;
        }
      }
    }
    // Taken before any correction; the flag keeps a restart from adding the same names twice.
    if (firstPass && !origAdded_) {
      if (!AddPassResults("Orig", true)) return nullptr;
      origAdded_ = true;
    }
    firstPass = false;

    // Stop rules.
    const double rms = K_ > 0 ? std::sqrt(sumSq_ / K_) : 0.0;
    double score = kNone;
    if (prevRMS != 0 && K_ != 0)
      score = (p_.RMSFactor * rms / prevRMS + (100.0 - p_.RMSFactor) * prevKept / K_) / 100.0;
    // The first pass has nothing before it to be worse than.
    bool worse = false;
    if (p_.StopIfWorseActive && V > 1) {
      switch (p_.MatchSelect) {
        // With h = 1.1 and 100 lines kept before, 90 now are worse (99 < 100) and 91 are not.
        case 0: worse = prevKept > h * K_; break;
        case 1: worse = h * prevRMS < rms; break;
        // Pass 2 is exempt: the score of pass 1 is close to zero for want of a predecessor, and
        // anything would look worse beside it.
        case 2: worse = V != 2 && h * prevScore < score; break;
        default: break;
      }
    }
    // If pass 4 is worse, everything starts again from the uncorrected lines with 3 regular
    // passes. L shrinks at every restart and pass 1 is never worse, so this ends. The replay may
    // choose edges differently, since Scan derives its half from the smaller L.
    if (worse && !W) {
      L = V - 1;
      A = circles ? Tmc : identity();
      S = identity();
      V = 1;
      W = false;
      firstPass = true;
      fits = 0;
      fitFlag = true;
      polygonsOK = true;
      exclLines = exclKept = 0;
      prevKept = 0;
      prevRMS = prevScore = kNone;
      BuildLocalLines();
      continue;
    }
    prevKept = K_;
    prevRMS = rms;
    prevScore = score;
    if (!W && p_.StopPercentActive &&
        static_cast<double>(F_) * 100.0 < static_cast<double>(n) * p_.StopPercent) {
      // Too few lines have an edge: the loop is left before fitting, which skips the final pass as
      // well.
      fitFlag = false;
      L = V;
      break;
    }

    // Fit.
    std::vector<Lin2f> model = keptModel_;
    std::vector<XYf> edges = keptEdges_;
    if (circles) {
      for (Lin2f& l : model) l = apply(l, Tmc);
      for (XYf& q : edges) q = apply(q, Tmc);
    }
    int type = p_.EdgeMatchType;
    // Rotation and scale are fitted in turns: odd regular passes fit translation and rotation,
    // even ones and the final pass translation and scale.
    if (type == emtTranslationRotationScale) type = (!W && V % 2 == 1) ? emtTranslationRotation : emtTranslationScale;
    int least = 0;
    switch (type) {
      case emtTranslationRotation:
      case emtTranslationScale:
      case emtCircles: least = 2; break;
      case emtAffine: least = 3; break;
      case emtPerspective: least = 8; break;
      default: least = -1; break;
    }
    // An unknown match type has least -1 and is handled as a failed fit, like too few kept lines.
    fitFlag = least > 0 && K_ >= least;
    bool failed = !fitFlag;
    if (fitFlag) {
      void* ml = LineVec(model.data(), static_cast<int>(model.size()));
      void* ep = PointVec(edges);
      if (!ml || !ep) return nullptr;
      M33f fit = identity();
      bool ok = quietFit(st_, [&] {
        switch (type) {
          case emtTranslationRotation: return _edgeMatch3(fit, st_, ml, ep, 0, 0);
          case emtTranslationScale:
          case emtCircles: return _edgeMatch46(fit, st_, ml, ep, 4);
          case emtAffine: return _edgeMatch46(fit, st_, ml, ep, 6);
          default: return _edgeMatch8(fit, st_, ml, ep);
        }
      });
      _delArr(st_, ml);
      _delArr(st_, ep);
      if (ok) S = circles ? translation(fit.m[6], fit.m[7]) : fit;
      else failed = true;
    }
    bool rejected = false;
    if (failed) {
      S = identity();
      fitFlag = false;
    } else if (!W && limits) {
      // The limits apply to this pass's correction, not to the total in A. The angle is in degrees
      // and only its size is compared.
      const double dx = S.m[6], dy = S.m[7];
      const double ang = std::atan2(-static_cast<double>(S.m[1]), static_cast<double>(S.m[0])) * 180.0 / M_PI;
      if ((p_.MaxDDXActive && std::fabs(dx) > p_.MaxDDX) || (p_.MaxDDYActive && std::fabs(dy) > p_.MaxDDY) ||
          (p_.MaxDAngleActive && std::fabs(ang) > p_.MaxDAngle)) {
        rejected = true;
        S = identity();
        fitFlag = false;
      }
    }
    // The final pass is counted even when its fit failed; S is then the identity and leaves A as
    // it was.
    if (fitFlag || W) {
      A = mul(A, S);
      ++fits;
    }
    if (!W) {
      // A failed fit ends the loop without a final pass. A correction beyond the limits ends just
      // the regular passes: the final pass may still run from the unmoved lines and set fitFlag
      // anew.
      if (failed) {
        L = V;
        X = false;
      } else if (rejected) {
        L = V;
        X = p_.FinalFitActive;
      }
      ++V;
      if (!failed && !rejected && V > L) X = p_.FinalFitActive;
    }
    // A final pass is never followed by another one; after a regular pass X decides.
    W = W ? false : X;
  }

  if (circles) A = mul(A, Tc);
  if (!origAdded_ && !AddPassResults("Orig", true)) return nullptr;
  const int lines = n - exclLines;
  // Excluded polygons leave both sides of the ratio: 70 kept of 100 lines, with 10 kept of 20
  // excluded, give 60 / 80 = 75 percent.
  const float percent = lines > 0 ? static_cast<float>((K_ - exclKept) * 100.0 / lines) : 0.0f;
  double sq = 0;
  for (int r = 0; r < K_; ++r) {
    const Lin2f& nl = keptNormals_[static_cast<size_t>(r)];
    const XYf q = apply(nl.p, A);
    const XYf& e = keptEdges_[static_cast<size_t>(r)];
    // Distance along the original normal between the edge and the base point moved by the whole
    // correction, in local units. It thus includes the last fit, unlike the RMS of the stop rules,
    // which is measured before it.
    const double d = (e.x - q.x) * static_cast<double>(nl.d.x) + (e.y - q.y) * static_cast<double>(nl.d.y);
    sq += d * d;
  }
  const float rmsOut = K_ > 0 ? static_cast<float>(std::sqrt(sq / K_)) : 0.0f;

  if (!AddPassResults("", true)) return nullptr;
  // Without a fit no matchedPolygon arrays are added.
  if (fitFlag) {
    for (const Polygon& poly : polys_) {
      const int np = vecLen(poly.points);
      void* mp = _newVecAlign(st_, t::XYf, np, np, 0);
      if (!mp) return nullptr;
      for (int k = 0; k < np; ++k) vecData<XYf>(mp)[k] = apply(vecData<XYf>(poly.points)[k], A);
      void* pix = _objToPix(st_, p_.Calibration, _overwrite(st_, mp), p_.RefSys);
      if (!pix) return nullptr;
      Add("matchedPolygon" + std::to_string(poly.index + 1), pix);
    }
  }
  void* miss = PointVec(missing_);
  void* out = PointVec(outliers_);
  void* m33 = _newVecAlign(st_, t::M33f, 1, 1, 0);
  if (!miss || !out || !m33) return nullptr;
  vecData<M33f>(m33)[0] = A;
  Add("missingPoints", miss);
  Add("outlierPoints", out);
  Add("fitOK", IntVal(fitFlag && polygonsOK ? 1 : 0));
  Add("percent", FloatVal(percent));
  Add("RMS", FloatVal(rmsOut));
  Add("M33", m33);
  Add("nIterations", IntVal(fits));
  Add("nTraceLines", IntVal(n));
  Add("detailFirst", IntVal(detailFirst_));
  Add("detailLast", IntVal(detailLast_));

  const int nr = static_cast<int>(results_.size());
  void* root = _newVecAlign(st_, t::arr, nr, nr, 0);
  if (!root) return nullptr;
  for (int i = 0; i < nr; ++i) {
    void* a = results_[static_cast<size_t>(i)].second;
    // Also catches a null from IntVal or FloatVal, which were added unchecked.
    if (!a || !_ownTagArr(st_, a, results_[static_cast<size_t>(i)].first.c_str())) return nullptr;
    static_cast<void**>(root)[i] = a;
  }
  // Kept only once the whole array is complete; a return before this leaves everything to the
  // cleanup of Scope.
  for (int i = 0; i < nr; ++i) _keepArr(st_, static_cast<void**>(root)[i]);
  _keepArr(st_, root);
  return root;
}

}  // namespace

void ClearMatchParams(TPolygonMatchParams& params) { params = TPolygonMatchParams{}; }

TCustom MatchSettingsFor(const TPolygonMatchParams& p, int i) {
  // A custom entry replaces the common settings as a whole; nothing is merged field by field.
  if (p.Customs && i >= 0 && i < static_cast<int>(p.Customs->size())) return (*p.Customs)[static_cast<size_t>(i)];
  TCustom s;
  s.ClosedPolygons = p.ClosedPolygons;
  s.UseTraceLineCount = p.UseTraceLineCount;
  s.TraceLines = p.TraceLines;
  s.StepLength = p.StepLength;
  s.PixStep = p.PixStep;
  s.TraceStart = p.TraceStart;
  s.TraceStop = p.TraceStop;
  s.TraceStep = p.TraceStep;
  s.TraceWidth = p.TraceWidth;
  s.Base = p.Base;
  s.Count = p.Count;
  s.Differentiation = p.Differentiation;
  s.PThresholdActive = p.PThresholdActive;
  s.PThreshold = p.PThreshold;
  s.Threshold = p.Threshold;
  s.MaxThresholdActive = p.MaxThresholdActive;
  s.MaxThreshold = p.MaxThreshold;
  s.Polarity = p.Polarity;
  s.EdgeMode = p.EdgeMode;
  s.EdgeSelect = p.EdgeSelect;
  s.PPMinMatchActive = p.PPMinMatchActive;
  s.PPMinMatch = p.PPMinMatch;
  s.ExcludeFromMatch = false;
  return s;
}

void* MatchPolygonEdges(ArrState state, const TPolygonMatchParams& params) {
  if (!state) return nullptr;
  try {
    // Declared before the engine so that it closes last. When an exception is caught, the scope
    // has already been closed by the unwinding.
    Scope scope(state);
    Engine engine(state, params);
    return engine.Run();
  } catch (...) {
    _clearErr(state);
    return nullptr;
  }
}

// The first array with this tag wins. The pointer refers into the tree and is not a copy.
void* MatchResult(const void* tree, const char* name) {
  if (!isVec(tree) || arrType(tree) != t::arr || !name) return nullptr;
  void* const* items = static_cast<void* const*>(tree);
  for (int i = 0; i < vecLen(tree); ++i) {
    const void* a = items[i];
    if (isArr(a) && arrTag(a) && std::strcmp(arrTag(a), name) == 0) return const_cast<void*>(a);
  }
  return nullptr;
}

int MatchResultInt(const void* tree, const char* name, int fallback) {
  const void* a = MatchResult(tree, name);
  if (!isVec(a) || vecLen(a) < 1) return fallback;
  // A value of another type, such as a float, gives the fallback and is not converted.
  if (arrType(a) == t::Int || arrType(a) == t::int32) return vecData<int32_t>(a)[0];
  return fallback;
}

float MatchResultFloat(const void* tree, const char* name, float fallback) {
  const void* a = MatchResult(tree, name);
  if (!isVec(a) || vecLen(a) < 1 || arrType(a) != t::Float) return fallback;
  return vecData<float>(a)[0];
}

M33f MatchResultM33(const void* tree, const char* name) {
  const void* a = MatchResult(tree, name);
  // A missing matrix reads as the identity, so it cannot be told from a match without correction;
  // fitOK tells whether there was a fit.
  if (!isVec(a) || vecLen(a) < 1 || arrType(a) != t::M33f) return identity();
  return vecData<M33f>(a)[0];
}

bool DecomposeMatchMatrix(const M33f& m, float* offsetX, float* offsetY, float* scaleX, float* scaleY, float* angle,
                          float* skew) {
  const double m11 = m.m[0], m12 = m.m[1], m13 = m.m[2], m21 = m.m[3], m22 = m.m[4], m23 = m.m[5];
  const double ox = m.m[6], oy = m.m[7];
  // The matrix is turned back by the direction of its first row, so an affine one has scaleX >= 0
  // and a mirroring shows in scaleY. The m13 and m23 terms vanish unless there is perspective.
  const double a = std::atan2(-m12, m11);
  const double c = std::cos(a), s = std::sin(a);
  const double sx = c * m11 - s * m12 - m13 * (c * ox - s * oy);
  const double sy = s * m21 + c * m22 - m23 * (s * ox + c * oy);
  // The skew is relative to scaleX, and 0 when that is zero.
  const double sk = sx != 0 ? (c * m21 - s * m22 - m23 * (c * ox - s * oy)) / sx : 0.0;
  if (offsetX) *offsetX = static_cast<float>(ox);
  if (offsetY) *offsetY = static_cast<float>(oy);
  if (scaleX) *scaleX = static_cast<float>(sx);
  if (scaleY) *scaleY = static_cast<float>(sy);
  // In radians and with the sign turned: a first row of (0, 1) gives a = -pi/2 and an angle of
  // +pi/2. Each output pointer may be null.
  if (angle) *angle = static_cast<float>(-a);
  if (skew) *skew = static_cast<float>(sk);
  return true;
}

// Does nothing, so that quietFit can judge a failure by the answer and the error text.
void IgnoreArrayError(ArrState, const char*) {}

}  // namespace zyl
