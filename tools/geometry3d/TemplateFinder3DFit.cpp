/*
 * Moves template outlines onto the edges of an image by repeated matching. Run places the
 * polygons, Lay puts trace lines across them once, and then each pass moves the lines by the
 * latest increment, lets Trace pick at most one edge per line and matches outline points to edge
 * points. The increments are multiplied up into the fitted transform, while laid_ keeps the
 * unmoved lines for a restart. The per-line vectors laid_, lines_, polyOf_, t0_, edge_ and dist_
 * share one index, so they must grow together. The record is filled along the way, and the last
 * step tests the accumulated transform against the correction limits.
 */
#include "tools/geometry3d/TemplateFinder3DFit.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <vector>

#include "checker/PolygonList.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikEdgeMatch.h"
#include "platform/kravik/KravikEdges.h"
#include "platform/kravik/KravikPolygons.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/template/PolygonFitParts.h"
#include "tools/template/PolygonMatch.h"

namespace zyl {

namespace {

using namespace polyfit;

// A finite number, so that sorting by distance puts lines without an edge behind the real
// distances. Whether a line has an edge is told by the NaN in edge_, not by this value.
constexpr float kNoEdge = 1e30f;            // distance of a trace line without an edge
constexpr int kMaxTraceLines = 1000000;     // lines one polygon may lay

// The trace and edge settings of one polygon.
struct TTrace {
  bool Closed = false, UseCount = false;
  int Count = 0;
  float StepLength = 0, Start = 0, Stop = 0, Step = 0;
  int Width = 0, Base = 0, SmoothCount = 0, Differentiation = 0;
  bool PercentActive = false;
  float Percent = 0, Threshold = 0;
  int Polarity = 0, Mode = 0, Select = 0;
};

// A custom trace record (elements 1 to 18) or the tool's keys.
TTrace TraceOf(const TTF3SearchSettings::TFit& f, const floatArr& c) {
  // A record of one element or none counts as no custom record, and the tool's keys are used.
  // Elements 0 and 5 are not read, and an element past the end reads as 0, so a short record gives
  // zeros and not the tool's keys.
  TTrace s;
  if (c.size() > 1) {
    auto at = [&c](size_t i) { return i < c.size() ? c[i] : 0.0f; };
    s.Closed = at(1) != 0, s.UseCount = at(2) != 0, s.Count = Truncated(at(3));
    s.StepLength = at(4), s.Start = at(6), s.Stop = at(7), s.Step = at(8);
    s.Width = Truncated(at(9)), s.Base = Truncated(at(10)), s.SmoothCount = Truncated(at(11));
    s.Differentiation = Truncated(at(12));
    s.PercentActive = at(13) != 0, s.Percent = at(14), s.Threshold = at(15);
    s.Polarity = Truncated(at(16)), s.Mode = Truncated(at(17)), s.Select = Truncated(at(18));
  } else {
    s.Closed = f.ClosedPolygons, s.UseCount = f.UseTraceLineCount, s.Count = f.TraceLines;
    s.StepLength = f.StepLength, s.Start = f.TraceStart, s.Stop = f.TraceStop, s.Step = f.TraceStep;
    s.Width = f.TraceWidth, s.Base = f.SmoothBase, s.SmoothCount = f.SmoothCount, s.Differentiation = f.Differentiation;
    s.PercentActive = f.PThresholdActive, s.Percent = f.PThreshold, s.Threshold = f.EdgeThreshold;
    s.Polarity = f.Polarity, s.Mode = f.EdgeMode, s.Select = f.EdgeSelect;
  }
  // "Percent threshold", the third mode the frame offers: crossings of the percent threshold.
  if (f.PercentThresholdMode && s.Mode == 2) s.Mode = 1, s.PercentActive = true;
  // The settings go back by value, so Lay can store one set per polygon, and polygons with
  // different custom traces can be fitted in one run.
  return s;
}

// One object serves one Run: Lay appends to laid_, t0_, polyOf_ and settings_ without clearing
// them, so a second Run would add its lines to those of the first.
class TFit3D {
 public:
  TFit3D(ArrState state, const TTF3SearchSettings::TFit& f, const void* image, TTF3Record& rec)
      : st_(state), f_(f), image_(image), rec_(rec) {}
  bool Run(const TXPolygonList& polygons, const M33f& placement, M33f& fitted, std::string& error);

 private:
  void Lay(const std::vector<std::vector<XYf>>& placed, const std::vector<char>& active, const TXPolygonList& polygons);
  void Trace(int it, int N, bool keep);
  void Keep(int k, const TTrace& s, const void* profile, float gain, float threshold);

  ArrState st_;
  const TTF3SearchSettings::TFit& f_;
  const void* image_;
  TTF3Record& rec_;
  // Inactive polygons are skipped here, so the position in this vector is not the polygon's index.
  // polyOf_ leads from a trace line to its entry.
  std::vector<TTrace> settings_;  // per laid polygon
  // laid_ holds the lines as first placed and is not changed after Lay. lines_ is the working copy
  // that each pass moves.
  std::vector<Lin2f> laid_, lines_;
  std::vector<int> polyOf_;
  // t0_ is the parameter on a line at which it crosses the outline. edge_ is the parameter of the
  // chosen edge, NaN when there is none, and dist_ is the distance used to rank the lines.
  std::vector<float> t0_, edge_, dist_;
  // The half-open range of lines laid for the polygon chosen by PolygonNumber. It stays empty when
  // that polygon lays none, and then no samples are kept.
  int sampleFirst_ = 0, sampleEnd_ = 0;
  // One vector reused by the peak searches of all lines. Run makes it before the first Trace.
  void* peaks_ = nullptr;
  TKeptSamples kept_;  // of the pass that is the last
};

void TFit3D::Lay(const std::vector<std::vector<XYf>>& placed, const std::vector<char>& active,
                 const TXPolygonList& polygons) {
  for (size_t g = 0; g < placed.size(); ++g) {
    if (!active[g]) continue;
    const TTrace s = TraceOf(f_, polygons.GetCustomTrace(static_cast<int>(g)));
    const std::vector<XYf>& pts = placed[g];
    // Two points have no inside, so such a polygon is traced as an open path even when its
    // settings ask for a closed one.
    const bool closed = s.Closed && pts.size() > 2;
    rec_.PolygonClosed[g] = closed ? 1 : 0;
    const int np = static_cast<int>(pts.size());
    void* vec = kravik::_newVecAlign(st_, kravik::t::XYf, np, np, 0);
    if (!vec) continue;
    std::copy(pts.begin(), pts.end(), kravik::vecData<XYf>(vec));
    // With a fixed line count the length is not needed and is passed as 0. A closed polygon
    // measures its closing side too, so that the lines spread over it as well.
    const double length =
        s.UseCount ? 0.0 : closed ? kravik::_polygonPerimeter2f(st_, vec) : kravik::_pathLength2f(st_, vec);
    const int n = TraceLineCount(length, s.UseCount, s.Count, s.StepLength, 1.0, kMaxTraceLines);
    const int first = static_cast<int>(laid_.size());
    if (n >= 1) {
      TQuiet quiet(st_);
      void* normals = closed ? kravik::_stepPolygonNormals2f(st_, vec, n) : kravik::_stepPathNormals2f(st_, vec, n);
      kravik::_clearErr(st_);
      const bool spans = s.Stop != s.Start;
      // Solves Start + t * (Stop - Start) = 0, the place on the line where the outline lies. A
      // trace from -10 to 30 gives 10 / 40 = 0.25. With Start equal to Stop there is no span, and
      // Trace skips such lines.
      const float t0 = spans ? -s.Start / (s.Stop - s.Start) : 0;
      for (int k = 0; normals && k < kravik::vecLen(normals); ++k) {
        const Lin2f& q = kravik::vecData<Lin2f>(normals)[k];
        const XYf a = At(q, s.Start), b = At(q, s.Stop);
        // The line runs from the Start point to the Stop point, so parameters 0 to 1 cover the
        // whole trace.
        laid_.push_back({a, {b.x - a.x, b.y - a.y}});
        t0_.push_back(t0);
        // The settings are pushed only after the loop, so the present size is the index they will
        // get.
        polyOf_.push_back(static_cast<int>(settings_.size()));
      }
      if (normals) kravik::_delArr(st_, normals);
    }
    // PolygonNumber counts from 1 and g from 0.
    if (static_cast<int>(g) + 1 == f_.PolygonNumber) sampleFirst_ = first, sampleEnd_ = static_cast<int>(laid_.size());
    kravik::_delArr(st_, vec);
    settings_.push_back(s);
  }
}

void TFit3D::Keep(int k, const TTrace& s, const void* profile, float gain, float threshold) {
  if (!f_.SampleDialogActive || k < sampleFirst_ || k >= sampleEnd_) return;
  // a line that is first, middle or last in more than one way is kept once for each
  kept_.Add(SampleTitles(f_.SampleMode, k, sampleFirst_, sampleEnd_, f_.Selection, true), profile, gain, threshold,
            s.Mode, s.Polarity);
}

// One edge (its line parameter and distance) on every trace line, or none.
void TFit3D::Trace(int it, int N, bool keep) {
  const bool image = kravik::isMatr(image_) &&
                     (kravik::arrType(image_) == kravik::t::uint8 || kravik::arrType(image_) == kravik::t::Float);
  if (keep) kept_ = {};
  for (size_t k = 0; k < lines_.size(); ++k) {
    // No edge is the state set before any test, so each early continue below leaves the line
    // properly marked and no value of the former pass survives.
    edge_[k] = std::numeric_limits<float>::quiet_NaN();
    dist_[k] = kNoEdge;
    const TTrace& s = settings_[static_cast<size_t>(polyOf_[k])];
    const Lin2f& line = lines_[k];
    const double len = std::hypot(static_cast<double>(line.d.x), static_cast<double>(line.d.y));
    // Turns the sampling step from pixels into line parameter: 0.5 on a line of 20 pixels is
    // 0.025. A line of length 0 gives infinity or NaN, which the next test skips together with
    // zero and negative steps.
    const float step = static_cast<float>(s.Step / len);
    if (!image || !(step > 0) || !std::isfinite(step) || s.Stop == s.Start) continue;
    float ts = 0;
    void* profile = nullptr;
    {
      TQuiet quiet(st_);
      profile = kravik::_bilInterpolateClipWideLin2f(st_, image_, line, 0.0f, 1.0f, step, static_cast<float>(s.Width), &ts);
      kravik::_clearErr(st_);
    }
    if (!profile) continue;
    // The profile must be long enough for the smoothing and differentiation asked for. A shorter
    // one counts as a line without an edge.
    if (kravik::vecLen(profile) < kravik::minTraceLength(s.Base, s.SmoothCount, s.Differentiation)) {
      kravik::_delArr(st_, profile);
      continue;
    }
    float o = 0, g = 1;
    void* sd = nullptr;
    {
      TQuiet quiet(st_);
      sd = kravik::_smooDiff(st_, profile, s.Base, s.SmoothCount, s.Differentiation, &o, &g);
      kravik::_clearErr(st_);
    }
    kravik::_delArr(st_, profile);
    if (!sd) continue;
    float theta = s.Threshold;
    const float* v = kravik::vecData<float>(sd);
    if (s.PercentActive && kravik::vecLen(sd) > 0) {
      const auto [lo, hi] = std::minmax_element(v, v + kravik::vecLen(sd));
      // The reference for the percentage follows the wanted polarity: for peaks of polarity 1 the
      // depth of the lowest value, for 2 the highest value, otherwise the larger of both.
      // Threshold crossings use the highest value.
      const float top = s.Mode != 0 ? *hi : s.Polarity == 1 ? -*lo : s.Polarity == 2 ? *hi : std::max(-*lo, *hi);
      // EdgeThreshold stays the lower bound. The profile carries the gain g, so it is divided out
      // here and multiplied in again for the search: Percent 50, top 80 and g 2 give 20, and the
      // search gets 20 * 2 = 40, half of 80.
      theta = std::max(s.Threshold, s.Percent * top / (g * 100));
    }
    // Kept before the peak search, so that a line on which no edge is found still shows its
    // profile in the sample dialog.
    if (keep) Keep(static_cast<int>(k), s, sd, g, theta);
    void* peaks = nullptr;
    if (s.Mode == 0 || s.Mode == 1) {
      TQuiet quiet(st_);
      peaks = s.Mode == 0 ? kravik::_findPeaks(st_, sd, theta * g, peaks_) : kravik::_findThresholds(st_, sd, theta * g, peaks_);
      kravik::_clearErr(st_);
      // The search may hand back another vector than it was given, so the member follows the
      // result. On a null result the former vector stays for the next line.
      if (peaks) peaks_ = peaks;
    }
    kravik::_delArr(st_, sd);
    if (!peaks) continue;
    // Peak positions are samples of the profile. Offset, Step and Start go along so that tBest
    // comes back as a parameter on the line, comparable with t0_.
    TPeakChoice choice;
    choice.Select = PassSelect(s.Select, it, N);
    choice.Sign = s.Polarity == 1 ? -1.0f : s.Polarity == 2 ? 1.0f : 0.0f;
    choice.Offset = o, choice.Step = step, choice.Start = ts;
    choice.Expected = t0_[k];
    choice.LargestFrom = -1;
    choice.NearestTakesFirst = true;
    double tBest = 0, dBest = 0;
    if (ChoosePeak(peaks_, choice, tBest, dBest)) {
      edge_[k] = static_cast<float>(tBest);
      // The chosen distance is in line parameter. Times the length it becomes pixels, so lines of
      // polygons with different trace lengths can be ranked together.
      dist_[k] = static_cast<float>(len * dBest);
    }
  }
}

bool TFit3D::Run(const TXPolygonList& polygons, const M33f& placement, M33f& F, std::string& error) {
  // Set first, so that each early return leaves the identity as the fitted transform.
  F = IdentityM33f;
  // 1. the placed polygons
  const int n = polygons.Count();
  std::vector<std::vector<XYf>> placed;
  std::vector<char> active;
  if (!PlacePolygons(polygons, placement, "Path description error", placed, active, error)) return false;
  rec_.PolygonOrig = placed;
  // Must have its full size before Lay, which writes the flag of each active polygon by index.
  // Inactive ones keep 0.
  rec_.PolygonClosed.assign(static_cast<size_t>(n), 0);

  TScope scope(st_);
  // 3. the trace lines of all polygons
  Lay(placed, active, polygons);
  const int NL = static_cast<int>(laid_.size());
  lines_ = laid_;
  edge_.assign(laid_.size(), 0);
  dist_.assign(laid_.size(), kNoEdge);
  // At least one element of room, so that a run without any trace line still gets valid vectors.
  const int room = std::max(1, NL);
  void* distVec = kravik::_newVecAlign(st_, kravik::t::Float, NL, room, 0);
  void* model = kravik::_newVecAlign(st_, kravik::t::Lin2f, 0, room, 0);
  void* matched = kravik::_newVecAlign(st_, kravik::t::XYf, 0, room, 0);
  const int byImage = kravik::isMatr(image_) ? 2 * (MatrRows(image_) + MatrCols(image_)) : 0;
  peaks_ = kravik::_newVecAlign(st_, kravik::t::XYf, 0, std::max(4, byImage), 0);
  if (!distVec || !model || !matched || !peaks_) return false;

  // 4. the iterations
  TPasses p(static_cast<int>(std::floor(static_cast<double>(f_.EdgeMatchCount))), f_.FinalFitActive);
  bool ok = true;
  // G is the increment of the latest pass and F the product of all of them. In the first pass G is
  // the identity, so the lines are traced where they were laid.
  M33f G = IdentityM33f;
  int prevUsed = 0, used = 0;
  while (p.More()) {
    p.Begin();
    for (Lin2f& l : lines_) l = Moved(l, G);
    const bool last = p.W || (!p.X && p.V >= p.L);
    if (p.First) rec_.TraceLinesOrig = lines_;
    if (last) rec_.TraceLines = lines_;
    Trace(p.V, p.L, last);
    // lines ordered by distance, those without an edge last
    std::copy(dist_.begin(), dist_.end(), kravik::vecData<float>(distVec));
    void* order = kravik::_indSortVec(st_, distVec);
    if (!order) return false;
    const int32_t* idx = kravik::vecData<int32_t>(order);
    const int found = static_cast<int>(std::count_if(edge_.begin(), edge_.end(), [](float t) { return !std::isnan(t); }));
    if (!p.W) {
      // The dynamic share grows with the edges found: 40 of 80 lines give 40 * 50 / 80 + 50 = 75
      // percent, so 30 pairs are used, and edges on all lines give 100 percent. Without trace
      // lines the division gives NaN, which ends as 0 pairs below.
      const double keep = f_.KeepPercentDynamic ? found * 50.0 / NL + 50 : f_.KeepPercent;
      const double u = std::nearbyint(found * keep / 100);
      // never more pairs than lines with an edge
      used = std::isfinite(u) ? static_cast<int>(std::clamp(u, 0.0, static_cast<double>(found))) : 0;
    } else {
      used = 0;
      while (used < NL) {
        // The order is by rising distance, so the first line beyond FinalFitDist, or without an
        // edge, ends the search for pairs.
        const size_t k = static_cast<size_t>(idx[used]);
        if (std::isnan(edge_[k]) || dist_[k] > f_.FinalFitDist) break;
        ++used;
      }
    }
    std::vector<XYf> points;
    for (int r = 0; r < used; ++r) {
      const size_t k = static_cast<size_t>(idx[r]);
      // Pair r holds the outline point with its line direction in model and the edge found on the
      // same line in matched. Both must be filled at the same r, since the match relates them by
      // position.
      kravik::vecData<Lin2f>(model)[r] = {At(lines_[k], t0_[k]), lines_[k].d};
      kravik::vecData<XYf>(matched)[r] = At(lines_[k], edge_[k]);
      points.push_back(kravik::vecData<XYf>(matched)[r]);
    }
    kravik::setVecLen(model, used);
    kravik::setVecLen(matched, used);
    kravik::_delArr(st_, order);
    if (p.First) rec_.MatchedPointsOrig = points;
    if (last) rec_.MatchedPoints = points;

    if (f_.StopIfWorseActive && !p.W && used < prevUsed) {
      // worse than the iteration before: again from the start with one iteration fewer
      F = G = IdentityM33f;
      p.Restart();
      ok = true;
      // Zero, because the first pass after the restart has nothing to be compared with. The old
      // count would make it look worse at once.
      prevUsed = 0;
      lines_ = laid_;
      continue;
    }
    prevUsed = used;
    // Compares found / NL with StopPercent without dividing, so no lines at all does no harm. With
    // 80 lines and 50 percent, 39 edges stop here and 40 go on.
    if (!p.W && f_.StopPercentActive && static_cast<double>(NL) * f_.StopPercent > found * 100.0) {
      // too few edges for a match: no increment, on to the final pass when there is one
      G = IdentityM33f;
      p.V = p.L + 1;
      p.X = f_.FinalFitActive;
      ok = false;
    } else {
      // 3D match types above 4 have no match
      const int type = PassMatchType(f_.EdgeMatchType % 128, p.W, p.V);
      // The fewest pairs each match type needs. A type not listed asks for more than can ever be
      // found and so ends in the failure branch.
      const int least = type == 0 || type == 1 ? 2 : type == 2 ? 3 : type == 3 ? 8 : std::numeric_limits<int>::max();
      ok = used >= least;
      if (ok) {
        M33f inc = IdentityM33f;
        ok = EdgeMatch(st_, type, model, matched, inc);
        if (ok) G = inc;
      }
      if (!ok) {
        G = IdentityM33f;
        p.V = p.L + 1;
        p.X = false;
      }
      if (p.W || ok) {
        // The factors apply from left to right: the transform so far, then the new increment. In
        // the final pass this also runs after a failed match, with G reset to the identity, so F
        // is unchanged.
        F = MulM33f(F, G);
        p.Advance();
      }
    }
    // enough edges: no further iterations (also after an abort for too few)
    if (!p.W && f_.StopOnFitActive && static_cast<double>(NL) * f_.StopOnFit <= found * 100.0) {
      p.V = p.L + 1;
      p.X = f_.FinalFitActive;
      ok = true;
      // Without a final pass this turns out to be the last one, though last may have been false
      // when it began. The lines and points are therefore recorded here.
      if (!p.X) {
        rec_.TraceLines = lines_;
        rec_.MatchedPoints = points;
      }
    }
    p.End();
  }

  // 5. the result
  rec_.Polygon = FittedPolygons(placed, active, F);
  // The share of all trace lines that took part in the last pass, not of the lines with an edge:
  // 30 of 80 gives 37.5. It must be set before the limits are tested, since they take it as an
  // argument.
  rec_.PolygonMatchPercent = NL > 0 ? static_cast<float>(used * 100.0 / NL) : 0.0f;
  kept_.MoveInto(rec_);
  return !p.First && ok && WithinCorrectionLimits(f_, F, rec_.PolygonMatchPercent);
}

}  // namespace

bool TF3DFitPolygons(ArrState state, const TTF3SearchSettings::TFit& f, const void* image, const TXPolygonList& polygons, const M33f& placement, M33f& fitted,
                     TTF3Record& record, std::string& error) {
  // A new object for every call, which leaves no lines or settings of an earlier candidate behind.
  return polyfit::RunFit(state, fitted, [&] { return TFit3D(state, f, image, record).Run(polygons, placement, fitted, error); });
}

}  // namespace zyl
