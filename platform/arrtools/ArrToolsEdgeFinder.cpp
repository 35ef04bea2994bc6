/*
 * Groups the edges of all trace lines into edges of the whole comb and pairs neighbouring ones of
 * opposite polarity into dark and light bands. Clustering runs separately for falling and rising
 * edges, then the two results are merged and ordered by position. That order matters, because the
 * band search looks only at adjacent entries. Positions are distances along the comb's middle
 * normal, which lets the same numbers serve as measurements and as drawing coordinates.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/arrtools/ArrToolsComb.h"
#include "platform/arrtools/ArrToolsEdges.h"
#include "platform/kravik/KravikInternal.h"
#include "platform/kravik/KravikTypes.h"

namespace arrtools {

using namespace kravik;

namespace {

// A cluster reduced to one edge: Position is its fitted s at the comb's middle, Gradient the mean
// value, and Points holds at most one edge per trace line, ordered by trace line.
struct TCombEdge {
  float Position = 0;
  float Gradient = 0;
  std::vector<TTraceEdge> Points;
};

// The position at base position u of the least-squares line s(u) through the points (their
// mean when they share one u).
float PositionAt(const std::vector<TTraceEdge>& pts, const TComb& comb, double u) {
  // Sums for the normal equations, kept in double. Points (u, s) = (0, 1) and (2, 3) give den = 4,
  // slope 1 and offset 1, hence 2 at u = 1. The list must not be empty, as the mean divides by its
  // size.
  double su = 0, ss = 0, suu = 0, sus = 0;
  const double n = static_cast<double>(pts.size());
  for (const TTraceEdge& e : pts) {
    const double x = comb.Lines()[static_cast<size_t>(e.Trace)].U;
    su += x, ss += e.S, suu += x * x, sus += x * e.S;
  }
  const double den = n * suu - su * su;
  // den vanishes when all points share one u; the bound scales with n·suu so that it also works
  // for large coordinates.
  if (pts.size() < 2 || std::fabs(den) <= 1e-12 * std::max(1.0, n * suu)) return static_cast<float>(ss / n);
  const double b = (n * sus - su * ss) / den, a = (ss - b * su) / n;
  return static_cast<float>(a + b * u);
}

std::vector<TCombEdge> ClusterEdges(const TComb& comb, bool positive, double minSeparation, double minCount) {
  std::vector<TTraceEdge> all;
  size_t total = 0;
  for (const TTraceLine& l : comb.Lines()) total += l.Edges.size();
  all.reserve(total);
  for (const TTraceLine& l : comb.Lines())
    for (const TTraceEdge& e : l.Edges)
      if (positive ? e.Value > 0 : e.Value < 0) all.push_back(e);
  // Merges the trace lines into one sequence by s, which the gap test below depends on.
  std::stable_sort(all.begin(), all.end(), [](const TTraceEdge& a, const TTraceEdge& b) { return a.S < b.S; });
  const double mid = (static_cast<double>(comb.P().CombStart) + comb.P().CombStop) / 2;
  std::vector<TCombEdge> out;
  // where each trace line's edge sits in `kept` (-1: none yet)
  std::vector<int> slot(static_cast<size_t>(comb.Count()), -1);
  for (size_t first = 0; first < all.size();) {
    // Only the gap to the previous edge counts, so a chain may grow wider than minSeparation: with
    // 10, s = 0, 8, 16, 30 form {0, 8, 16} and {30}. A gap of exactly minSeparation still joins.
    size_t end = first + 1;
    while (end < all.size() && !(all[end].S - all[end - 1].S > minSeparation)) ++end;
    // one edge per trace line: its strongest
    std::vector<TTraceEdge> kept;
    for (size_t k = first; k < end; ++k) {
      const TTraceEdge& e = all[k];
      int& at = slot[static_cast<size_t>(e.Trace)];
      // The index is taken before the push, so it is that of the new element.
      if (at < 0) at = static_cast<int>(kept.size()), kept.push_back(e);
      else if (std::fabs(e.Value) > std::fabs(kept[static_cast<size_t>(at)].Value)) kept[static_cast<size_t>(at)] = e;
    }
    // Clears just the entries this cluster touched, before any skip, so the next cluster starts
    // with −1 everywhere without a pass over all trace lines.
    for (const TTraceEdge& e : kept) slot[static_cast<size_t>(e.Trace)] = -1;
    first = end;
    // The small allowance keeps rounding in fraction · lines from rejecting a cluster that has
    // exactly the required count.
    if (kept.empty() || static_cast<double>(kept.size()) < minCount - 1e-6) continue;
    TCombEdge c;
    c.Position = PositionAt(kept, comb, mid);
    double sum = 0;
    for (const TTraceEdge& e : kept) sum += e.Value;
    c.Gradient = static_cast<float>(sum / static_cast<double>(kept.size()));
    std::sort(kept.begin(), kept.end(), [](const TTraceEdge& a, const TTraceEdge& b) { return a.Trace < b.Trace; });
    c.Points = std::move(kept);
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace

void* edgeFinder(ArrState state, const void* params) {
  detail::Trace trace(state, "edgeFinder");
  TComb comb;
  if (!comb.Read(state, params, "edgeFinder") || !comb.Sample(state, "edgeFinder")) return nullptr;
  const double minSeparation = std::max(0.0, ParamFloat(params, "minSeparation", 10));
  const double fraction = ParamFloat(params, "minClusterFraction", 0.8);
  int sampled = 0;
  // Trace lines that were not sampled do not raise the demand: 10 lines with 8 sampled need 0.8 ·
  // 8 = 6.4, so 7 points.
  for (const TTraceLine& l : comb.Lines()) sampled += l.Sampled ? 1 : 0;
  const double minCount = std::max(1.0, fraction * sampled);
  std::vector<TCombEdge> edges = ClusterEdges(comb, false, minSeparation, minCount);
  for (TCombEdge& e : ClusterEdges(comb, true, minSeparation, minCount)) edges.push_back(std::move(e));
  std::stable_sort(edges.begin(), edges.end(), [](const TCombEdge& a, const TCombEdge& b) { return a.Position < b.Position; });

  const Lin2f normal = comb.MiddleNormal();
  // The normal has unit direction, so s is a distance in local units; the point is mapped to
  // pixels only at the end.
  auto onNormal = [&](double s) {
    return comb.ToPixel(state, XYf{static_cast<float>(normal.p.x + s * normal.d.x), static_cast<float>(normal.p.y + s * normal.d.y)});
  };
  std::vector<float> positions, gradients;
  std::vector<XYf> allPoints, lowBands, highBands, lowCenters, highCenters;
  std::vector<Lin2f> lowLines, highLines;
  TTreeBuilder clusters(state);
  for (size_t i = 0; i < edges.size(); ++i) {
    positions.push_back(edges[i].Position);
    gradients.push_back(edges[i].Gradient);
    const std::vector<XYf> pts = PixelsOf(edges[i].Points);
    allPoints.insert(allPoints.end(), pts.begin(), pts.end());
    clusters.Add(t::XYf, pts, ("edge" + std::to_string(i + 1)).c_str());
    // Two neighbours of equal sign bound no band. Signs −, +, − give a low band and then a high
    // band that share the middle edge.
    if (i + 1 < edges.size() && (edges[i].Gradient < 0) != (edges[i + 1].Gradient < 0)) {
      const float a = edges[i].Position, b = edges[i + 1].Position;
      const XYf pa = onNormal(a), pb = onNormal(b);
      const Lin2f across{pa, {pb.x - pa.x, pb.y - pa.y}};
      // Halved in local units and then mapped, since a calibration need not keep midpoints in
      // pixels.
      const XYf centre = onNormal((static_cast<double>(a) + b) / 2);
      if (edges[i].Gradient < 0) {
        lowBands.push_back({a, b});
        lowLines.push_back(across);
        lowCenters.push_back(centre);
      } else {
        highBands.push_back({a, b});
        highLines.push_back(across);
        highCenters.push_back(centre);
      }
    }
  }

  TTreeBuilder vis(state);
  comb.AddGeometry(state, vis);
  comb.AddSamples(state, vis, comb.Count() / 2, "traceLineSamples");
  vis.Add(clusters.Build("edgePointClusters"));
  vis.Add(t::XYf, allPoints, "edgePoints");
  vis.Add(t::Lin2f, lowLines, "lowWidthLines");
  vis.Add(t::XYf, lowCenters, "lowCenterPoints");
  vis.Add(t::Lin2f, highLines, "highWidthLines");
  vis.Add(t::XYf, highCenters, "highCenterPoints");
  TTreeBuilder meas(state);
  meas.Add(t::Float, positions, "edgePositions");
  meas.Add(t::Float, gradients, "gradients");
  meas.Add(t::Lin2f, std::vector<Lin2f>{normal}, "baseMiddleNormal");
  meas.Add(t::XYf, lowBands, "lowBands");
  meas.Add(t::XYf, highBands, "highBands");
  TTreeBuilder root(state);
  root.Add(vis.Build("visualization"));
  root.Add(meas.Build("measurements"));
  if (_errStr(state)) return nullptr;
  return root.Build("edgeFinder");
}

}  // namespace arrtools
