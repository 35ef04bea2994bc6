// The polygon fit of a TemplateFinder3 match: the template's polygons placed at the match in
// resampled-image pixels, trace lines laid across them, one edge found on each, and a
// transform fitted that moves the outlines onto the edges, pass after pass with the worst
// edges left out, the stop rules of the tool and an optional final fit within a distance;
// then the tool's acceptance limits.  Sampling and fitting are the array library's routines,
// run on the worker's own state.
#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "checker/PolygonList.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikEdgeMatch.h"
#include "platform/kravik/KravikEdges.h"
#include "platform/kravik/KravikPolygons.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/template/PolygonFitParts.h"
#include "tools/template/PolygonMatch.h"
#include "tools/template/TemplateFinder3Search.h"

namespace zyl {

namespace {

using namespace polyfit;

constexpr double kRadToDeg = 57.295779513082320877;
// Close to the largest float, so lines without an edge sort behind those with one; it also seeds
// the previous RMS, so a first pass cannot count as worse.
constexpr float kNoDistance = 3.4e38f;  // distance of a trace line without an edge
constexpr int kMaxTraceLines = 1000000;

// The trace, edge and match settings of one polygon; lengths as configured (incoming-image
// pixels when the tool counts in those).
struct TTrace {
  bool Closed = false, UseCount = false;
  int Count = 0;
  float StepLength = 0, Start = 0, Stop = 0, Step = 0;
  int Width = 0, Base = 0, SmoothCount = 0, Differentiation = 0;
  bool PercentActive = false;
  float Percent = 0, Threshold = 0;
  bool MaxActive = false;
  float Max = 0;
  int Polarity = 0, Mode = 0, Select = 0;
  bool MinMatchActive = false;
  float MinMatch = 0;
  bool Excluded = false;
};

// A custom trace record (version first) or the tool's keys.
TTrace TraceOf(const TTF3SearchSettings::TFit& f, const floatArr& trace, const floatArr& match) {
  // A record with more than one element replaces the tool's keys as a whole; there is no merging
  // key by key. The trace and match records are judged separately, so a polygon can have a custom
  // trace and still use the tool's match keys.
  TTrace s;
  // Elements past the end of a record read as 0, so a shorter record leaves its later switches off
  // instead of failing.
  auto at = [](const floatArr& v, size_t i) { return i < v.size() ? v[i] : 0.0f; };
  auto on = [&](const floatArr& v, size_t i) { return at(v, i) != 0; };
  auto in = [&](const floatArr& v, size_t i) { return Truncated(at(v, i)); };
  if (trace.size() > 1) {
    s.Closed = on(trace, 1), s.UseCount = on(trace, 2), s.Count = in(trace, 3);
    s.StepLength = at(trace, 4), s.Start = at(trace, 6), s.Stop = at(trace, 7), s.Step = at(trace, 8);
    s.Width = in(trace, 9), s.Base = in(trace, 10), s.SmoothCount = in(trace, 11), s.Differentiation = in(trace, 12);
    s.PercentActive = on(trace, 13), s.Percent = at(trace, 14), s.Threshold = at(trace, 15);
    s.Polarity = in(trace, 16), s.Mode = in(trace, 17), s.Select = in(trace, 18);
    s.MaxActive = on(trace, 19), s.Max = at(trace, 20);
  } else {
    s.Closed = f.ClosedPolygons, s.UseCount = f.UseTraceLineCount, s.Count = f.TraceLines;
    s.StepLength = f.StepLength, s.Start = f.TraceStart, s.Stop = f.TraceStop, s.Step = f.TraceStep;
    s.Width = f.TraceWidth, s.Base = f.SmoothBase, s.SmoothCount = f.SmoothCount, s.Differentiation = f.Differentiation;
    s.PercentActive = f.PThresholdActive, s.Percent = f.PThreshold, s.Threshold = f.EdgeThreshold;
    s.Polarity = f.Polarity, s.Mode = f.EdgeMode, s.Select = f.EdgeSelect;
    s.MaxActive = f.MaxThresholdActive, s.Max = f.MaxThreshold;
  }
  // Mode 2 finds no edges in Scan, so with PercentThresholdMode on it is turned into mode 1 with
  // the percentage threshold. This comes after both branches and therefore covers custom records
  // too.
  if (f.PercentThresholdMode && s.Mode == 2) s.Mode = 1, s.PercentActive = true;
  if (match.size() > 1) {
    s.MinMatchActive = on(match, 1), s.MinMatch = at(match, 2), s.Excluded = on(match, 3);
  } else {
    // Excluded has no key in the tool: it stays false unless a custom match record sets it.
    s.MinMatchActive = f.PPMinMatchActive, s.MinMatch = f.PPMinMatch;
  }
  return s;
}

struct TPoly {
  int Index = 0;  // in the polygon list
  TTrace S;
  // Half-open range: the polygon owns lines First to End - 1 of laid_, work_, expected_, found_,
  // dist_ and polyOf_, which share one index.
  int First = 0, End = 0;  // global trace-line range
};

// What the last pass leaves in the record.
struct TPassOut {
  std::vector<Lin2f> Lines;
  std::vector<XYf> Kept;
  bool PolygonsOK = true;
  int ExcludedLines = 0, ExcludedKept = 0;
  TKeptSamples Samples;
};

// One fit of one match. Run places the polygons, Layout lays the trace lines once, and each pass
// then moves work_, finds edges with Scan, picks the best with SortAndKeep and fits a step to
// them. The members carry results between these methods, so the order is fixed and an object
// serves a single Run.
class TFitRun {
 public:
  TFitRun(ArrState state, const TTF3SearchSettings::TFit& f, const void* image, TTF3Record& record)
      : st_(state), f_(f), image_(image), rec_(record) {}
  bool Run(const TXPolygonList& polygons, const M33f& transform, M33f& correction, std::string& error);

 private:
  // scanEnd aborts the whole fit; a line that merely has no edge still gives scanOK.
  enum TScan { scanOK, scanEnd };
  bool Layout(const std::vector<std::vector<XYf>>& pl, const std::vector<char>& active, const TXPolygonList& polygons);
  TScan Scan(int V, int L, bool firstPass, TPassOut& out);
  bool SortAndKeep(bool finalPass, TPassOut& out);
  void Sample(const TTrace& s, int k, const void* profile, float gain, float threshold, TPassOut& out) const;

  ArrState st_;
  const TTF3SearchSettings::TFit& f_;
  const void* image_;
  TTF3Record& rec_;
  // Configured lengths are divided by this to get resampled-image pixels: with 2, a TraceStart of
  // -10 lies 5 pixels from the outline.
  double a_ = 1;
  std::vector<TPoly> polys_;
  // laid_ stays unchanged after Layout, because a restart copies it back into work_.
  std::vector<Lin2f> laid_, work_;  // trace lines as laid out, and as moved
  // expected_ and found_ are positions along a line, 0 at its start and 1 at its end; NaN in
  // found_ means no edge.
  std::vector<float> expected_, found_, dist_;
  // Indexes polys_, which leaves out inactive polygons, and not the polygon list.
  std::vector<int> polyOf_;
  std::vector<int> usedPerPoly_;
  double sumBaseX_ = 0, sumBaseY_ = 0;
  // Lines whose profiles may go to the chart; both stay 0, an empty range, when the chosen polygon
  // is inactive or does not exist.
  int sampleFirst_ = 0, sampleEnd_ = 0;
  float recordedStep_ = 0;
  void* distVec_ = nullptr;
  void* peaks_ = nullptr;
  void* modelVec_ = nullptr;
  void* edgeVec_ = nullptr;
  // F_ counts the lines with an edge in this pass, K_ those kept for the fit, and Q_ sums the
  // squared distances of the kept ones.
  int K_ = 0, F_ = 0;
  double Q_ = 0;
};

// Walks each active polygon's outline, takes m normals along it and turns each into a trace line
// from Start to Stop. Returns false as soon as an array routine fails.
bool TFitRun::Layout(const std::vector<std::vector<XYf>>& pl, const std::vector<char>& active,
                     const TXPolygonList& polygons) {
  for (size_t g = 0; g < pl.size(); ++g) {
    if (!active[g]) continue;
    TPoly poly;
    poly.Index = static_cast<int>(g);
    poly.S = TraceOf(f_, polygons.GetCustomTrace(poly.Index), polygons.GetCustomMatch(poly.Index));
    const TTrace& s = poly.S;
    const std::vector<XYf>& pts = pl[g];
    // Two points cannot enclose anything, so such a polygon is treated as an open path even when
    // Closed is set.
    const bool closed = s.Closed && pts.size() > 2;
    rec_.PolygonClosed[g] = closed ? 1 : 0;
    const int np = static_cast<int>(pts.size());
    void* vec = kravik::_newVecAlign(st_, kravik::t::XYf, np, np, 0);
    if (!vec) return false;
    std::copy(pts.begin(), pts.end(), kravik::vecData<XYf>(vec));
    double length = 0;
    // The outline length matters only when the number of lines follows from StepLength; with a
    // fixed count it stays 0.
    if (!s.UseCount) {
      length = closed ? kravik::_polygonPerimeter2f(st_, vec) : kravik::_pathLength2f(st_, vec);
      if (kravik::_errStr(st_)) return false;
    }
    const int m = TraceLineCount(length, s.UseCount, s.Count, s.StepLength, a_, kMaxTraceLines);
    void* normals = closed ? kravik::_stepPolygonNormals2f(st_, vec, m) : kravik::_stepPathNormals2f(st_, vec, m);
    if (!normals || kravik::_errStr(st_)) return false;
    poly.First = static_cast<int>(laid_.size());
    const double start = s.Start / a_, stop = s.Stop / a_;
    for (int k = 0; k < m; ++k) {
      const Lin2f& q = kravik::vecData<Lin2f>(normals)[k];
      sumBaseX_ += q.p.x, sumBaseY_ += q.p.y;
      const XYf p0 = At(q, start), p1 = At(q, stop);
      laid_.push_back({p0, {p1.x - p0.x, p1.y - p0.y}});
      // The outline lies at distance 0 from the normal's base, so this is its fraction along the
      // line: Start -5 and Stop 15 give 5 / 20 = 0.25. The scale a_ cancels out.
      expected_.push_back(static_cast<float>(-s.Start / (s.Stop - s.Start)));
      polyOf_.push_back(static_cast<int>(polys_.size()));
    }
    poly.End = static_cast<int>(laid_.size());
    // PolygonNumber counts from 1, g from 0.
    if (static_cast<int>(g) + 1 == f_.PolygonNumber) sampleFirst_ = poly.First, sampleEnd_ = poly.End;
    kravik::_delArr(st_, normals);
    kravik::_delArr(st_, vec);
    polys_.push_back(poly);
  }
  return true;
}

// Records the profile of line k when the sample chart asks for it.
void TFitRun::Sample(const TTrace& s, int k, const void* profile, float gain, float threshold, TPassOut& out) const {
  if (!f_.SampleDialogActive || k < sampleFirst_ || k >= sampleEnd_) return;
  out.Samples.Add(SampleTitles(f_.SampleMode, k, sampleFirst_, sampleEnd_, f_.Selection, false), profile, gain,
                  threshold, s.Mode, s.Polarity);
}

// Fills found_ and dist_ for each line at its present place in work_. Both are reset before the
// line is sampled, so every early continue leaves it marked as having no edge and nothing survives
// from the pass before.
TFitRun::TScan TFitRun::Scan(int V, int L, bool firstPass, TPassOut& out) {
  const bool validImage = kravik::isMatr(image_) &&
                          (kravik::arrType(image_) == kravik::t::uint8 || kravik::arrType(image_) == kravik::t::Float);
  for (const TPoly& poly : polys_) {
    const TTrace& s = poly.S;
    // Polarity 1 asks for negative peaks and 2 for positive ones; 0 leaves the sign open.
    const float sign = s.Polarity == 1 ? -1.0f : (s.Polarity == 2 ? 1.0f : 0.0f);
    const int select = PassSelect(s.Select, V, L);
    const double e = -s.Start / (static_cast<double>(s.Stop) - s.Start);
    const float width = static_cast<float>(s.Width);
    for (int k = poly.First; k < poly.End; ++k) {
      const size_t kk = static_cast<size_t>(k);
      found_[kk] = std::numeric_limits<float>::quiet_NaN();
      dist_[kk] = kNoDistance;
      const Lin2f& line = work_[kk];
      const double len = std::hypot(static_cast<double>(line.d.x), static_cast<double>(line.d.y));
      // The sampling step as a fraction of the line. len is in resampled pixels and Step in
      // configured units, hence a_: Start -10, Stop 10 and a_ 2 give len 10, and Step 0.5 becomes
      // 0.5 / 20 = 0.025.
      const float f = static_cast<float>(s.Step / (len * a_));
      // The fraction falls as fitted steps stretch the lines. A drop below a hundredth of the
      // recorded value ends the fit before the profiles grow out of proportion.
      if (k == poly.First) {
        if (firstPass) recordedStep_ = f;
        else if (std::fabs(f / recordedStep_) < 0.01f) return scanEnd;
      }
      float t0 = 0;
      void* profile = nullptr;
      if (validImage && f > 0 && std::isfinite(f)) {
        // a line wholly beside the image has no edge; it does not end the fit
        TQuiet quiet(st_);
        profile = kravik::_bilInterpolateClipWideLin2f(st_, image_, line, 0.0f, 1.0f, f, width, &t0);
        if (!profile) {
          // The error must be cleared, or it would stay in the worker's state after a line that is
          // simply skipped.
          kravik::_clearErr(st_);
          continue;
        }
      } else if (!std::isfinite(f) && f > 0) {
        continue;  // a line of no length
      } else {
        // Reached with an unsupported image or a step that is not positive; here a failure
        // concerns the settings or the picture, not one line, so it ends the fit.
        profile = kravik::_bilInterpolateClipWideLin2f(st_, image_, line, 0.0f, 1.0f, f, width, &t0);
        if (!profile) return scanEnd;
      }
      // Too few samples for the smoothing and differentiation filter: the line counts as having no
      // edge, and the other lines go on.
      if (kravik::vecLen(profile) < kravik::minTraceLength(s.Base, s.SmoothCount, s.Differentiation)) {
        kravik::_delArr(st_, profile);
        continue;
      }
      float o = 0, g = 1;
      // _overwrite allows the result to take over the profile's storage, so the two pointers may
      // be equal; the profile is freed separately only when they differ.
      void* sd = kravik::_smooDiff(st_, kravik::_overwrite(st_, profile), s.Base, s.SmoothCount, s.Differentiation, &o, &g);
      if (sd != profile) kravik::_delArr(st_, profile);
      if (!sd) return scanEnd;
      float threshold = s.Threshold;
      // The threshold becomes a percentage of the profile's strongest response, but never less
      // than the fixed one. The gain g is divided out here and multiplied in again at the search:
      // a peak of 50 with g 2 and 40 percent gives 10, searched as 20; a fixed threshold of 15
      // would win and be searched as 30.
      if (s.PercentActive) {
        const float* v = kravik::vecData<float>(sd);
        const auto [lo, hi] = std::minmax_element(v, v + kravik::vecLen(sd));
        float r;
        if (s.Mode != 0) r = *hi;
        else if (s.Polarity == 1) r = -*lo;
        else if (s.Polarity == 2) r = *hi;
        else r = std::max(-*lo, *hi);
        threshold = std::max(r * s.Percent / (100 * g), s.Threshold);
      }
      Sample(s, k, sd, g, threshold, out);
      void* peaks = peaks_;
      // Mode 0 looks for peaks, mode 1 for threshold crossings; any other mode empties the list,
      // so the line gets no edge. The upper limit Max acts in mode 0 alone.
      if (s.Mode == 0)
        peaks = s.MaxActive ? kravik::_findPeaks2(st_, sd, threshold * g, s.Max * g, peaks_)
                            : kravik::_findPeaks(st_, sd, threshold * g, peaks_);
      else if (s.Mode == 1)
        peaks = kravik::_findThresholds(st_, sd, threshold * g, peaks_);
      else
        kravik::setVecLen(peaks_, 0);
      kravik::_delArr(st_, sd);
      if (!peaks) return scanEnd;
      peaks_ = peaks;
      TPeakChoice choice;
      choice.Select = select, choice.Sign = sign;
      choice.Offset = o, choice.Step = f, choice.Start = t0;
      choice.Expected = e, choice.Scale = a_;
      double tTaken = 0, dTaken = 0;
      if (ChoosePeak(peaks_, choice, tTaken, dTaken)) {
        found_[kk] = static_cast<float>(tTaken);
        dist_[kk] = static_cast<float>(len * dTaken);
      }
    }
  }
  return scanOK;
}

// Ranks the lines by distance, decides how many to keep and writes those as matching pairs into
// modelVec_ and edgeVec_ for the fit. It also prepares the per-polygon counts that the verdict
// needs.
bool TFitRun::SortAndKeep(bool finalPass, TPassOut& out) {
  const int n = static_cast<int>(work_.size());
  std::copy(dist_.begin(), dist_.end(), kravik::vecData<float>(distVec_));
  // Lines without an edge carry kNoDistance and come last, so the first F_ indices are lines with
  // an edge. K_ never exceeds F_, which keeps NaN positions out of the fit.
  void* order = kravik::_indSortVec(st_, distVec_);
  if (!order) return false;
  const int32_t* idx = kravik::vecData<int32_t>(order);
  F_ = 0;
  for (int k = 0; k < n; ++k)
    if (!std::isnan(found_[static_cast<size_t>(k)])) ++F_;
  K_ = 0;
  if (finalPass) {
    // Counting is enough: in sorted order the lines within FinalFitDist are exactly the first K_.
    for (int k = 0; k < n; ++k)
      if (!std::isnan(found_[static_cast<size_t>(k)]) && dist_[static_cast<size_t>(k)] <= f_.FinalFitDist) ++K_;
  } else if (F_ > 0) {
    // The dynamic share grows with the part of lines that found an edge: 60 of 100 give 50 * 0.6 +
    // 50 = 80 percent, so 48 edges are kept.
    const double keep = f_.KeepPercentDynamic ? 50.0 * F_ / n + 50 : f_.KeepPercent;
    const double k = std::nearbyint(F_ * keep * 0.01);
    K_ = std::isfinite(k) ? static_cast<int>(std::clamp(k, 0.0, static_cast<double>(F_))) : 0;
  }
  Q_ = 0;
  std::fill(usedPerPoly_.begin(), usedPerPoly_.end(), 0);
  Lin2f* model = kravik::vecData<Lin2f>(modelVec_);
  XYf* edge = kravik::vecData<XYf>(edgeVec_);
  out.Kept.clear();
  for (int r = 0; r < K_; ++r) {
    const size_t k = static_cast<size_t>(idx[r]);
    const Lin2f& line = work_[k];
    // The model element is the outline's point on the trace line together with the line's
    // direction; the edge element at the same r is the point found. The fit relies on this
    // pairing.
    model[r] = {At(line, expected_[k]), line.d};
    edge[r] = At(line, found_[k]);
    out.Kept.push_back(edge[r]);
    Q_ += static_cast<double>(dist_[k]) * dist_[k];
    ++usedPerPoly_[static_cast<size_t>(polyOf_[k])];
  }
  // The elements were written through raw pointers, so the lengths are set afterwards to make the
  // fit see exactly K_ pairs. The capacity N covers the largest possible K_.
  kravik::setVecLen(modelVec_, K_);
  kravik::setVecLen(edgeVec_, K_);
  kravik::_delArr(st_, order);
  // the per-polygon checks, kept when this pass turns out to be the last
  out.PolygonsOK = true;
  out.ExcludedLines = out.ExcludedKept = 0;
  for (size_t i = 0; i < polys_.size(); ++i) {
    const TTrace& s = polys_[i].S;
    const int m = polys_[i].End - polys_[i].First, u = usedPerPoly_[i];
    // Measured on kept edges, not on found ones: with 40 lines and MinMatch 60, fewer than 24 kept
    // edges fail the polygon.
    if (s.MinMatchActive && static_cast<double>(u) * 100 < static_cast<double>(m) * s.MinMatch) out.PolygonsOK = false;
    // An excluded polygon still takes part in the fit; its lines are only taken out of the match
    // percentage at the end of Run.
    if (s.Excluded) out.ExcludedLines += m, out.ExcludedKept += u;
  }
  return true;
}

// Returns whether the fit is accepted; correction and the record are filled on a rejected fit too.
// correction starts as identity, so the early returns leave the match where it was.
bool TFitRun::Run(const TXPolygonList& polygons, const M33f& transform, M33f& correction, std::string& error) {
  correction = IdentityM33f;
  // the placed polygons
  const int n = polygons.Count();
  if (n == 0) return false;
  std::vector<std::vector<XYf>> pl;
  std::vector<char> active;
  if (!PlacePolygons(polygons, transform, "MakeWalks: Path description error", pl, active, error)) return false;
  a_ = f_.A > 0 && std::isfinite(f_.A) ? f_.A : 1.0;
  rec_.PolygonOrig = pl;
  rec_.PolygonClosed.assign(static_cast<size_t>(n), 0);

  TScope scope(st_);
  if (!Layout(pl, active, polygons)) return false;
  const int N = static_cast<int>(laid_.size());
  const bool circles = f_.EdgeMatchType == 5;
  M33f Tc = IdentityM33f, Tmc = IdentityM33f;
  if (circles && N > 0) {
    // For match type 5 the work is done about the mean of the outline points: Tmc moves that point
    // to the origin and Tc moves it back. C therefore starts as Tmc, and finish appends Tc.
    Tc = TranslationM33f(static_cast<float>(sumBaseX_ / N), static_cast<float>(sumBaseY_ / N));
    Tmc = TranslationM33f(static_cast<float>(-sumBaseX_ / N), static_cast<float>(-sumBaseY_ / N));
  }
  M33f C = circles ? Tmc : IdentityM33f;
  // whatever ends the call, the caller gets the correction accumulated so far
  auto finish = [&](bool verdict) {
    correction = circles ? MulM33f(C, Tc) : C;
    return verdict;
  };
  work_ = laid_;
  found_.assign(static_cast<size_t>(N), std::numeric_limits<float>::quiet_NaN());
  dist_.assign(static_cast<size_t>(N), kNoDistance);
  usedPerPoly_.assign(polys_.size(), 0);
  // Without a configured capacity the peak list is sized from the image: 480 rows and 640 columns
  // give 2240 entries.
  const int byImage = kravik::isMatr(image_) ? 2 * (MatrRows(image_) + MatrCols(image_)) : 0;
  const int capacity = std::max(4, f_.PeakCapacity > 0 ? f_.PeakCapacity : byImage);
  distVec_ = kravik::_newVecAlign(st_, kravik::t::Float, N, N, 0);
  peaks_ = kravik::_newVecAlign(st_, kravik::t::XYf, 0, capacity, 0);
  modelVec_ = kravik::_newVecAlign(st_, kravik::t::Lin2f, 0, N, 0);
  edgeVec_ = kravik::_newVecAlign(st_, kravik::t::XYf, 0, N, 0);
  if (!distVec_ || !peaks_ || !modelVec_ || !edgeVec_) return finish(false);

  M33f S = IdentityM33f;
  TPasses p(f_.EdgeMatchCount, f_.FinalFitActive);
  bool fitFlag = true;
  int prevK = 0;
  double rms = 0, prevRMS = kNoDistance;
  TPassOut last;
  const bool limits = f_.MaxDDXActive || f_.MaxDDYActive || f_.MaxDDAngleActive;

  while (p.More()) {
    p.Begin();
    if (circles) S = MulM33f3(Tmc, S, Tc);
    // S is the step fitted in the previous pass, identity at first. work_ moves by one step at a
    // time while C gathers the same steps, so the two must be updated and reset together.
    for (Lin2f& l : work_) l = Moved(l, S);
    TPassOut pass;
    pass.Lines = work_;
    if (p.First) rec_.TraceLinesOrig = work_;
    // On an abort the record shows the lines of the last completed pass, or none if the first one
    // failed.
    if (Scan(p.V, p.L, p.First, pass) == scanEnd || !SortAndKeep(p.W, pass)) {
      rec_.TraceLines = last.Lines;
      return finish(false);
    }
    rms = K_ > 0 ? std::sqrt(Q_ / K_) : 0.0;
    if (p.First) rec_.MatchedPointsOrig = pass.Kept;
    last = std::move(pass);

    // a pass worse than the one before: start again with one pass fewer
    if (!p.W && ((f_.StopIfWorseActive && K_ < prevK) || (f_.StopIfRMSWorseActive && rms > prevRMS))) {
      // Lines, correction, step and the values for comparison all go back to their start; anything
      // left over would make the rerun begin from a moved position.
      C = circles ? Tmc : IdentityM33f;
      S = IdentityM33f;
      p.Restart();
      fitFlag = true;
      K_ = prevK = 0, Q_ = 0;
      prevRMS = kNoDistance;
      work_ = laid_;
      continue;
    }
    prevK = K_, prevRMS = rms;

    bool stopRules = true;  // the stop-on-fit rule applies to this pass
    // Too few edges to go on: with StopPercent 30 and 200 lines, fewer than 60 edges end the
    // passes without a fit. stopRules is cleared so that the stop-on-fit rule cannot turn fitFlag
    // on again.
    if (!p.W && f_.StopPercentActive && F_ * 100.0 < static_cast<double>(f_.StopPercent) * N) {
      p.L = p.V, ++p.V, p.X = false, fitFlag = false;
      stopRules = false;
    } else {
      // the fit
      const int type = PassMatchType(f_.EdgeMatchType, p.W, p.V);
      // The smallest number of edge pairs for each match type; the -1 of an unlisted type makes
      // the fit fail however many pairs there are.
      int least = 0;
      switch (type) {
        case 0: case 1: case 5: least = 2; break;
        case 2: least = 3; break;
        case 3: least = 8; break;
        default: least = -1; break;
      }
      fitFlag = least > 0 && K_ >= least;
      if (fitFlag) {
        if (circles) {
          // The pairs are moved to the origin in place, which is harmless because SortAndKeep
          // rewrites them in the next pass. Of the fit's result only the translation is then used.
          Lin2f* m = kravik::vecData<Lin2f>(modelVec_);
          XYf* q = kravik::vecData<XYf>(edgeVec_);
          for (int r = 0; r < K_; ++r) m[r] = Moved(m[r], Tmc), q[r] = TransformXYf(q[r], Tmc);
        }
        M33f fit = IdentityM33f;
        if (!EdgeMatch(st_, type, modelVec_, edgeVec_, fit))
          fitFlag = false;
        else
          S = circles ? TranslationM33f(fit.m[6], fit.m[7]) : fit;
      }
      if (!fitFlag) {
        // no fit: the regular passes end, and no final pass follows
        S = IdentityM33f;
        if (!p.W) p.L = p.V, ++p.V, p.X = false;
      } else if (!p.W && limits) {
        // The limits here apply to the step of this pass; the whole correction is checked at the
        // end. Points are row vectors, so the translation sits in elements 6 and 7.
        const double dx = S.m[6], dy = S.m[7];
        const double angle = std::atan2(-static_cast<double>(S.m[1]), static_cast<double>(S.m[0])) * kRadToDeg;
        if ((f_.MaxDDXActive && std::fabs(dx) > f_.MaxDDX) || (f_.MaxDDYActive && std::fabs(dy) > f_.MaxDDY) ||
            (f_.MaxDDAngleActive && std::fabs(angle) > f_.MaxDDAngle)) {
          // The oversized step is dropped and the regular passes end, but a final pass may still
          // follow, unless there was a restart, and decide fitFlag anew.
          S = IdentityM33f;
          p.L = p.V, ++p.V, p.X = f_.FinalFitActive && !p.Restarted, fitFlag = false;
        }
      }
      // A final pass must advance even when its fit failed; S is identity then, so C does not
      // change.
      if (fitFlag || p.W) {
        C = MulM33f(C, S);
        p.Advance();
      }
    }
    // Enough edges end the regular passes early: with StopOnFit 90 and 200 lines, 180 edges
    // suffice. It counts found edges, not kept ones, and sets fitFlag whatever the fit of this
    // pass gave.
    if (stopRules && !p.W && f_.StopOnFitActive && F_ * 100.0 >= static_cast<double>(f_.StopOnFit) * N) {
      p.L = p.V - 1, p.X = f_.FinalFitActive, fitFlag = true;
    }
    p.End();
  }

  rec_.TraceLines = std::move(last.Lines);
  rec_.MatchedPoints = std::move(last.Kept);
  last.Samples.MoveInto(rec_);
  // Called for its effect on correction, which the fitted polygons and the limits below read; the
  // returned value is not needed.
  finish(true);
  rec_.Polygon = FittedPolygons(pl, active, correction);
  // Excluded polygons leave both sides of the ratio: 100 lines with 20 excluded and 70 kept edges
  // with 10 excluded give 60 / 80 = 75 percent.
  const int counted = N - last.ExcludedLines;
  rec_.PolygonMatchPercent = counted > 0 ? static_cast<float>((K_ - last.ExcludedKept) * 100.0 / counted) : 0.0f;
  rec_.PolygonMatchRMS = static_cast<float>(rms);
  rec_.PolygonMatchIter = std::max(0, p.L) + (p.FinalDone ? 1 : 0);

  // the acceptance limits on the whole correction
  return !p.First && fitFlag && last.PolygonsOK && !(f_.MaxRMSActive && !(rms <= f_.MaxRMS)) &&
         WithinCorrectionLimits(f_, correction, rec_.PolygonMatchPercent);
}

}  // namespace

// Each call builds its own TFitRun, so no lines, counts or buffers pass from one match to the
// next; the array state and the record belong to the caller.
bool TF3FitTemplatePolygons(ArrState state, const TTF3SearchSettings& s, const void* image, const TXPolygonList& polygons,
                            const M33f& transform, M33f& correction, TTF3Record& record, std::string& error) {
  return polyfit::RunFit(state, correction,
                         [&] { return TFitRun(state, s.Fit, image, record).Run(polygons, transform, correction, error); });
}

}  // namespace zyl
