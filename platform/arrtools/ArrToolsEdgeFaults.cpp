/*
 * Fits one robust line through the comb's edge points and counts the stretches where the points
 * stray from it, in four independently configured classes. Each trace line first yields its
 * candidate edges. One of them is chosen, either the first or the one nearest to a preliminary
 * line, and a second fit through the chosen points gives the reference. Signed deviations from
 * that line, indexed by trace line, then drive the search for runs. Every per-trace array shares
 * the index i of the comb's lines.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/arrtools/ArrToolsComb.h"
#include "platform/arrtools/ArrToolsEdges.h"
#include "platform/arrtools/ArrToolsLines.h"
#include "platform/kravik/KravikInternal.h"
#include "platform/kravik/KravikTypes.h"

namespace arrtools {

using namespace kravik;

namespace {

// Polarity 1 takes falling edges and 2 rising ones; any other number lets every edge through.
bool Wanted(int polarity, float v) { return polarity == 1 ? v < 0 : polarity == 2 ? v > 0 : true; }

// The edges of a trace line that take part: of the polarity, the `maxEdges` strongest (0 all).
std::vector<TTraceEdge> Candidates(const TTraceLine& l, int polarity, int maxEdges) {
  std::vector<TTraceEdge> c;
  for (const TTraceEdge& e : l.Edges)
    if (Wanted(polarity, e.Value)) c.push_back(e);
  // With maxEdges 2, edges of value 5, −9, 7 at s = 1, 2, 3 leave −9 and 7. Strength ignores the
  // sign, and the stable sort lets the earlier of two equally strong edges win.
  if (maxEdges > 0 && static_cast<int>(c.size()) > maxEdges) {
    std::vector<TTraceEdge> by = c;
    std::stable_sort(by.begin(), by.end(), [](const TTraceEdge& a, const TTraceEdge& b) { return std::fabs(a.Value) > std::fabs(b.Value); });
    by.resize(static_cast<size_t>(maxEdges));
    // Back to the order along the trace, because the caller takes element 0 as the first edge.
    std::stable_sort(by.begin(), by.end(), [](const TTraceEdge& a, const TTraceEdge& b) { return a.S < b.S; });
    c = std::move(by);
  }
  return c;
}

}  // namespace

void* lineEdgeFaults(ArrState state, const void* params) {
  detail::Trace trace(state, "lineEdgeFaults");
  TComb comb;
  if (!comb.Read(state, params, "lineEdgeFaults") || !comb.Sample(state, "lineEdgeFaults")) return nullptr;
  const float tolerance = static_cast<float>(ParamFloat(params, "fitTolerance", 1));
  const float risk = static_cast<float>(ParamFloat(params, "risk", 1e-5));
  // The negated comparisons also turn away NaN, which a plain "tolerance <= 0" would let pass.
  if (!(tolerance > 0) || !(risk > 0 && risk < 1)) return Fail(state, "lineEdgeFaults", "Wrong fit parameters");
  const bool findFirst = ParamInt(params, "findFirst", 0) != 0;
  const bool interpolate = ParamInt(params, "doInterpolate", 0) != 0;
  const int polarity = ParamInt(params, "polarity", 0);
  const int maxEdges = ParamInt(params, "maxEdges", 0);
  const int n = comb.Count();
  const int good = GoodCountOf(ParamFloat(params, "goodFraction", 0.6), n);
  bool active[4];
  float width[4], length[4];
  for (int k = 0; k < 4; ++k) {
    active[k] = ParamInt(params, "activationFlags", 1, k) != 0;
    width[k] = static_cast<float>(ParamFloat(params, "faultThresholds", 0, k));
    length[k] = static_cast<float>(ParamFloat(params, "faultLengthThresholds", 0, k));
  }

  // One list per trace line, empty ones included, so that the index stays the trace line number;
  // `everyone` is the same edges flattened for the preliminary fit.
  std::vector<std::vector<TTraceEdge>> cand(static_cast<size_t>(n));
  std::vector<TTraceEdge> everyone;
  for (int i = 0; i < n; ++i) {
    cand[static_cast<size_t>(i)] = Candidates(comb.Lines()[static_cast<size_t>(i)], polarity, maxEdges);
    everyone.insert(everyone.end(), cand[static_cast<size_t>(i)].begin(), cand[static_cast<size_t>(i)].end());
  }
  TFittedLine first;
  // With findFirst the fit is skipped. When no preliminary line is found, byLine is false as well
  // and the choice falls back to each trace line's first candidate.
  const bool byLine = !findFirst && FitCombLine(state, comb, everyone, good, risk, tolerance, first);
  if (_errStr(state)) return nullptr;
  // −1 marks a trace line without a point. `points` has no gaps and so cannot be indexed by trace
  // line.
  std::vector<int> chosen(static_cast<size_t>(n), -1);  // index into cand[i]
  std::vector<TTraceEdge> points;
  for (int i = 0; i < n; ++i) {
    const auto& c = cand[static_cast<size_t>(i)];
    if (c.empty()) continue;
    // Starts at the first candidate. Distances 0.4, −0.1, 0.3 select index 1; on a tie the earlier
    // edge stays.
    size_t best = 0;
    if (byLine)
      for (size_t k = 1; k < c.size(); ++k)
        if (std::fabs(first.Line.Distance(c[k].Local)) < std::fabs(first.Line.Distance(c[best].Local))) best = k;
    chosen[static_cast<size_t>(i)] = static_cast<int>(best);
    points.push_back(c[best]);
  }
  TFittedLine fit;
  const bool found = FitCombLine(state, comb, points, good, risk, tolerance, fit);
  if (_errStr(state)) return nullptr;

  int missing = 0;
  for (int i = 0; i < n; ++i) missing += chosen[static_cast<size_t>(i)] < 0 ? 1 : 0;
  TTreeBuilder vis(state);
  comb.AddGeometry(state, vis);
  comb.AddSamples(state, vis, n / 2, "traceLineSamples");
  vis.Add(t::XYf, PixelsOf(points), "edgePoints");
  TTreeBuilder meas(state);
  if (found) {
    // deviations per trace line, interpolated where missing when asked
    std::vector<double> dev(static_cast<size_t>(n), 0);
    std::vector<bool> has(static_cast<size_t>(n), false), interpolated(static_cast<size_t>(n), false);
    for (int i = 0; i < n; ++i)
      if (chosen[static_cast<size_t>(i)] >= 0) {
        dev[static_cast<size_t>(i)] =
            fit.Line.Distance(cand[static_cast<size_t>(i)][static_cast<size_t>(chosen[static_cast<size_t>(i)])].Local);
        has[static_cast<size_t>(i)] = true;
      }
    // At least one measured point must exist, otherwise both searches below would run off their
    // ends and there would be nothing to copy.
    if (interpolate && missing < n)
      for (int i = 0; i < n; ++i) {
        // `has` is not changed in this loop, so filled-in values do not serve as support for later
        // gaps.
        if (has[static_cast<size_t>(i)]) continue;
        int lo = i - 1, hi = i + 1;
        while (lo >= 0 && !has[static_cast<size_t>(lo)]) --lo;
        while (hi < n && !has[static_cast<size_t>(hi)]) ++hi;
        double v;
        if (lo < 0) v = dev[static_cast<size_t>(hi)];
        else if (hi >= n) v = dev[static_cast<size_t>(lo)];
        else v = dev[static_cast<size_t>(lo)] + (dev[static_cast<size_t>(hi)] - dev[static_cast<size_t>(lo)]) * (i - lo) / (hi - lo);
        dev[static_cast<size_t>(i)] = v;
        interpolated[static_cast<size_t>(i)] = true;
      }
    const float step = comb.P().CombStep;
    uint32_t counts[4] = {0, 0, 0, 0}, inter[4] = {0, 0, 0, 0};
    float maxArea[4] = {0, 0, 0, 0};
    std::vector<bool> inFault(static_cast<size_t>(n), false);
    for (int k = 0; k < 4; ++k) {
      // A zero width must be skipped here, since the test below would treat it as a negative
      // threshold.
      if (!active[k] || width[k] == 0) continue;
      auto deviates = [&](int i) {
        const size_t j = static_cast<size_t>(i);
        // A trace line with neither a measured nor an interpolated deviation ends the run.
        if (!has[j] && !interpolated[j]) return false;
        return width[k] > 0 ? dev[j] >= width[k] : dev[j] <= width[k];
      };
      for (int i = 0; i < n;) {
        if (!deviates(i)) {
          ++i;
          continue;
        }
        int j = i;
        while (j + 1 < n && deviates(j + 1)) ++j;
        // Each trace line stands for one step: three lines at u = 4, 6, 8 with step 2 cover 6. The
        // comparison is strict, so a length threshold of 6 does not report them.
        const double covered = static_cast<double>(comb.Lines()[static_cast<size_t>(j)].U) - comb.Lines()[static_cast<size_t>(i)].U + step;
        if (covered > length[k]) {
          ++counts[k];
          double area = 0;
          for (int q = i; q <= j; ++q) {
            area += std::fabs(dev[static_cast<size_t>(q)]) * step;
            // Shared by all classes, so a point in faults of two classes is drawn once although
            // both classes count it.
            inFault[static_cast<size_t>(q)] = true;
            if (interpolated[static_cast<size_t>(q)]) ++inter[k];
          }
          maxArea[k] = std::max(maxArea[k], static_cast<float>(area));
        }
        // j is the last line of the run, so the scan goes on behind it and no run is counted twice
        // within a class.
        i = j + 1;
      }
    }
    std::vector<XYf> faultPts, missingPts;
    for (int i = 0; i < n; ++i) {
      const size_t j = static_cast<size_t>(i);
      float s = 0;
      const bool onLine = SOnTrace(comb, fit.Line, comb.Lines()[j].U, s);
      if (inFault[j]) {
        // A measured point is drawn at its own edge; an interpolated one is placed from the line's
        // position s on this trace plus its deviation.
        const float fs = static_cast<float>(has[j] ? cand[j][static_cast<size_t>(chosen[j])].S : s + dev[j]);
        faultPts.push_back(comb.ToPixel(state, comb.LocalAt(comb.Lines()[j].U, fs)));
      }
      if (!has[j] && onLine) missingPts.push_back(comb.ToPixel(state, comb.LocalAt(comb.Lines()[j].U, s)));
    }
    vis.Add(t::XYf, PixelsOf(fit.Inliers), "fittedEdgePoints");
    vis.Add(t::Lin2f, std::vector<Lin2f>{comb.LineToPixel(state, fit.Segment)}, "edgeLine");
    vis.Add(t::XYf, faultPts, "faultPoints");
    vis.Add(t::XYf, missingPts, "missingPoints");
    meas.Add(t::Lin2f, std::vector<Lin2f>{fit.Segment}, "line");
    meas.AddFloat(n > 0 ? static_cast<float>(fit.Inliers.size()) / static_cast<float>(n) : 0.0f, "fitFraction");
    meas.AddFloat(fit.Noise, "fitNoise");
    meas.Add(t::UInt, std::vector<uint32_t>(counts, counts + 4), "faultCounts");
    meas.AddUInt(counts[0] + counts[1] + counts[2] + counts[3], "nFaults");
    meas.Add(t::Float, std::vector<float>(maxArea, maxArea + 4), "maxFaultAreas");
    meas.Add(t::UInt, std::vector<uint32_t>(inter, inter + 4), "interpolatedEdges");
  }
  // Reported even when no line was found.
  meas.AddUInt(static_cast<uint32_t>(missing), "missingEdges");
  TTreeBuilder root(state);
  root.Add(vis.Build("visualization"));
  root.Add(meas.Build("measurements"));
  if (_errStr(state)) return nullptr;
  return root.Build("lineEdgeFaults");
}

}  // namespace arrtools
