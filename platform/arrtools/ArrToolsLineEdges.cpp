/*
 * Fits straight lines through comb edges in two ways: a search for any number of lines per
 * polarity, and a caliper that fits one line on each side of the base line and measures the band
 * between them. Both read and sample a comb first, work in local coordinates, and convert to
 * pixels for the visualization. The search hands its points over as one set per trace line and
 * gets back indices into those sets, so the sets must stay unchanged until the indices are
 * resolved. The caliper instead reduces each side to at most one point per trace line before
 * fitting.
 */
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "platform/arrtools/ArrToolsComb.h"
#include "platform/arrtools/ArrToolsEdges.h"
#include "platform/arrtools/ArrToolsLines.h"
#include "platform/kravik/KravikFits.h"
#include "platform/kravik/KravikInternal.h"
#include "platform/kravik/KravikTypes.h"

namespace arrtools {

using namespace kravik;

namespace {

// The line search of one polarity: points per trace line in comb order.
struct TPolarityLines {
  // Indexed by trace line; an edge's place within its set is what the line search refers to.
  std::vector<std::vector<TTraceEdge>> Sets;
  // One line found, with the edges it was fitted to and the mean of their values.
  struct TLine {
    Lin2f Line{};
    float Rms = 0;
    std::vector<TTraceEdge> Fitted;
    double Gradient = 0;
  };
  std::vector<TLine> Lines;
};

// Passes the sets to the array library's line search and appends its lines to pl.Lines. False
// means that a call failed; finding no line is a success that leaves Lines empty.
bool SearchLines(ArrState state, const TComb& comb, TPolarityLines& pl, int goodCount, float risk, float tolerance) {
  TScratch scratch(state);
  const int n = comb.Count();
  void* sets = _newVecAlign(state, t::arr, n, n, 0);
  if (!sets) return false;
  for (int i = 0; i < n; ++i) {
    std::vector<XYf> pts;
    for (const TTraceEdge& e : pl.Sets[static_cast<size_t>(i)]) pts.push_back(e.Local);
    // A trace line without edges still gets its empty vector, which keeps position i equal to
    // trace line i.
    void* v = NewTaggedVector(state, t::XYf, pts.data(), static_cast<int>(pts.size()), nullptr);
    if (!v) return false;
    vecData<void*>(sets)[i] = v;
  }
  const XYf d = comb.P().Base.d;
  void* tree = _combLineFinder(state, sets, goodCount, n, risk, tolerance, 0, 0, 0, d.x, d.y, 0, 0, 0);
  if (!tree) return false;
  const void* lines = ParamChild(tree, "lines");
  const void* rms = ParamChild(tree, "RMS");
  const void* idx = ParamChild(tree, "fittedIdx");
  // No "lines" child is taken as an empty result.
  if (!lines) return true;
  for (int j = 0; j < vecLen(lines); ++j) {
    TPolarityLines::TLine l;
    l.Line = vecData<Lin2f>(lines)[j];
    l.Rms = rms && j < vecLen(rms) ? vecData<float>(rms)[j] : 0;
    if (idx && j < vecLen(idx)) {
      void* ix = vecData<void*>(idx)[j];
      // Entry i of a line's index vector belongs to trace line i and selects an edge within that
      // line's set.
      for (int i = 0; isVec(ix) && i < vecLen(ix) && i < n; ++i) {
        const int q = vecData<int32_t>(ix)[i];
        const auto& set = pl.Sets[static_cast<size_t>(i)];
        // An index outside the set, a negative one included, adds no point for this trace line.
        if (q >= 0 && q < static_cast<int>(set.size())) l.Fitted.push_back(set[static_cast<size_t>(q)]);
      }
    }
    double sum = 0;
    for (const TTraceEdge& e : l.Fitted) sum += e.Value;
    l.Gradient = l.Fitted.empty() ? 0 : sum / static_cast<double>(l.Fitted.size());
    pl.Lines.push_back(std::move(l));
  }
  return true;
}

// Distance to the line extended without end, from the cross product over the direction's length: q
// = (5, 0) against p = (0, 0), d = (3, 4) gives |5·4 − 0·3| / 5 = 4. A direction of length zero
// falls back to the distance from p.
double DistToLine(XYf q, const Lin2f& l) {
  const double len = std::hypot(l.d.x, l.d.y);
  if (!(len > 0)) return std::hypot(q.x - l.p.x, q.y - l.p.y);
  return std::fabs((q.x - l.p.x) * l.d.y - (q.y - l.p.y) * l.d.x) / len;
}

// Keeps the `maxEdges` strongest edges of each trace line (0 all), in trace order.
void LimitEdges(TComb& comb, int maxEdges) {
  if (maxEdges <= 0) return;
  for (TTraceLine& l : comb.Lines()) {
    if (static_cast<int>(l.Edges.size()) <= maxEdges) continue;
    // Indices are sorted instead of edges so that the trace order can be restored. Values 5, −9, 7
    // with maxEdges 2 sort to 1, 2, 0, are cut to 1, 2 and put back in ascending order.
    std::vector<size_t> order(l.Edges.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return std::fabs(l.Edges[a].Value) > std::fabs(l.Edges[b].Value); });
    order.resize(static_cast<size_t>(maxEdges));
    std::sort(order.begin(), order.end());
    std::vector<TTraceEdge> kept;
    for (size_t k : order) kept.push_back(l.Edges[k]);
    l.Edges = std::move(kept);
  }
}

}  // namespace

void* lineEdgeFinder(ArrState state, const void* params) {
  detail::Trace trace(state, "lineEdgeFinder");
  TComb comb;
  if (!comb.Read(state, params, "lineEdgeFinder") || !comb.Sample(state, "lineEdgeFinder")) return nullptr;
  // Shortens the comb's own edge lists, so it has to run before the polarity split and before
  // `all` is collected. The limit therefore covers both polarities together.
  LimitEdges(comb, ParamInt(params, "maxEdges", 0));
  const float tolerance = static_cast<float>(ParamFloat(params, "fitTolerance", 1));
  const float risk = static_cast<float>(ParamFloat(params, "risk", 1e-5));
  if (!(tolerance > 0) || !(risk > 0 && risk < 1)) return Fail(state, "lineEdgeFinder", "Wrong fit parameters");
  const int n = comb.Count();
  const int good = GoodCountOf(ParamFloat(params, "goodFraction", 0.6), n);
  std::vector<TPolarityLines::TLine> lines;
  // Falling edges are searched first, then rising ones, so no line mixes the two. An edge of value
  // 0 enters neither search.
  for (int sign : {-1, 1}) {
    TPolarityLines pl;
    pl.Sets.resize(static_cast<size_t>(n));
    for (const TTraceLine& l : comb.Lines())
      for (const TTraceEdge& e : l.Edges)
        if (sign < 0 ? e.Value < 0 : e.Value > 0) pl.Sets[static_cast<size_t>(e.Trace)].push_back(e);
    if (!SearchLines(state, comb, pl, good, risk, tolerance)) return nullptr;
    for (auto& l : pl.Lines) lines.push_back(std::move(l));
  }
  // Twelve points with RMS 0.4 come before ten with RMS 0.1, as the noise decides only between
  // equal counts. This order also settles which line claims a shared point below.
  std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
    return a.Fitted.size() != b.Fitted.size() ? a.Fitted.size() > b.Fitted.size() : a.Rms < b.Rms;
  });

  std::vector<Lin2f> local, pixel;
  std::vector<float> gradients, fractions, noise;
  TTreeBuilder clusters(state), fitted(state);
  std::vector<bool> used;
  std::vector<TTraceEdge> all;
  // All edges left after the limit, flattened; used[k] tells whether some line has already claimed
  // all[k].
  for (const TTraceLine& l : comb.Lines()) all.insert(all.end(), l.Edges.begin(), l.Edges.end());
  used.assign(all.size(), false);
  for (size_t j = 0; j < lines.size(); ++j) {
    const auto& l = lines[j];
    local.push_back(l.Line);
    // Both ends are mapped and the direction is rebuilt from them, as a direction alone cannot be
    // sent through a point mapping.
    const XYf a = comb.ToPixel(state, l.Line.p), b = comb.ToPixel(state, {l.Line.p.x + l.Line.d.x, l.Line.p.y + l.Line.d.y});
    pixel.push_back({a, {b.x - a.x, b.y - a.y}});
    gradients.push_back(static_cast<float>(l.Gradient));
    fractions.push_back(n > 0 ? static_cast<float>(l.Fitted.size()) / static_cast<float>(n) : 0.0f);
    noise.push_back(l.Rms);
    const std::string name = "line" + std::to_string(j + 1);
    fitted.Add(t::XYf, PixelsOf(l.Fitted), name.c_str());
    std::vector<XYf> near;
    // A point goes to the first line in order that lies within the tolerance and shares its
    // polarity. Unlike the fitted points, this may take several edges from one trace line.
    for (size_t k = 0; k < all.size(); ++k)
      if (!used[k] && (all[k].Value < 0) == (l.Gradient < 0) && DistToLine(all[k].Local, l.Line) <= tolerance) {
        near.push_back(all[k].Pixel);
        used[k] = true;
      }
    clusters.Add(t::XYf, near, name.c_str());
  }
  std::vector<XYf> rest;
  for (size_t k = 0; k < all.size(); ++k)
    if (!used[k]) rest.push_back(all[k].Pixel);
  // Added even when empty, so the clusters hold one entry more than there are lines.
  clusters.Add(t::XYf, rest, "other");

  TTreeBuilder vis(state);
  comb.AddGeometry(state, vis);
  comb.AddSamples(state, vis, comb.Count() / 2, "traceLineSamples");
  vis.Add(clusters.Build("edgePointClusters"));
  vis.Add(fitted.Build("fittedEdgePoints"));
  vis.Add(t::Lin2f, pixel, "edgeLines");
  TTreeBuilder meas(state);
  meas.Add(t::Lin2f, local, "lines");
  meas.Add(t::Float, gradients, "gradients");
  meas.Add(t::Float, fractions, "fitFraction");
  meas.Add(t::Float, noise, "fitNoise");
  TTreeBuilder root(state);
  root.Add(vis.Build("visualization"));
  root.Add(meas.Build("measurements"));
  if (_errStr(state)) return nullptr;
  return root.Build("lineEdgeFinder");
}

// Splits each trace line in two, picks the first suitable edge outward on each half, and fits the
// halves separately. Measurements need both lines, while the visualization also shows a single
// one.
void* lineEdgeCaliper(ArrState state, const void* params) {
  detail::Trace trace(state, "lineEdgeCaliper");
  TComb comb;
  if (!comb.Read(state, params, "lineEdgeCaliper") || !comb.Sample(state, "lineEdgeCaliper")) return nullptr;
  const float tolerance = static_cast<float>(ParamFloat(params, "fitTolerance", 1));
  const float risk = static_cast<float>(ParamFloat(params, "risk", 1e-5));
  if (!(tolerance > 0) || !(risk > 0 && risk < 1)) return Fail(state, "lineEdgeCaliper", "Wrong fit parameters");
  const int polarity = ParamInt(params, "polarity", 0);
  const int n = comb.Count();
  const int good = GoodCountOf(ParamFloat(params, "goodFraction", 0.6), n);
  const TCombParams& p = comb.P();
  // The base line lies at s = 0 and divides the trace only when start is negative and stop
  // positive. A trace from 5 to 15 is split at 10 instead.
  const float split = p.Start < 0 && p.Stop > 0 ? 0.0f : (p.Start + p.Stop) / 2;
  // Expects the value as seen going outward from the split. Polarities other than 1 and 2 accept
  // everything except exactly 0.
  auto wanted = [&](float outward) { return polarity == 1 ? outward < 0 : polarity == 2 ? outward > 0 : outward != 0; };
  std::vector<TTraceEdge> side[2];
  for (const TTraceLine& l : comb.Lines()) {
    const TTraceEdge* left = nullptr;
    const TTraceEdge* right = nullptr;
    for (const TTraceEdge& e : l.Edges) {
      // Outward on this side runs against the trace, hence the changed sign: a value of 6 along
      // the trace counts as −6, light to dark. Overwriting works because the edges come in trace
      // order; an edge exactly at the split belongs to neither side.
      if (e.S < split && wanted(-e.Value)) left = &e;  // the last below the split is the first outward
      if (e.S > split && !right && wanted(e.Value)) right = &e;
    }
    if (left) side[0].push_back(*left);
    if (right) side[1].push_back(*right);
  }
  TFittedLine fit[2];
  bool found[2];
  for (int k = 0; k < 2; ++k) {
    // Both sides are tried even if the first finds no line, and only an error in the state ends
    // the routine.
    found[k] = FitCombLine(state, comb, side[k], good, risk, tolerance, fit[k]);
    if (_errStr(state)) return nullptr;
  }

  TTreeBuilder vis(state);
  comb.AddGeometry(state, vis);
  comb.AddSamples(state, vis, n / 2, "leftTraceLineSamples", -3.4e38f, split);
  comb.AddSamples(state, vis, n / 2, "rightTraceLineSamples", split, 3.4e38f);
  TTreeBuilder clusters(state), fittedPts(state);
  clusters.Add(t::XYf, PixelsOf(side[0]), "left");
  clusters.Add(t::XYf, PixelsOf(side[1]), "right");
  vis.Add(clusters.Build("edgePointClusters"));
  for (int k = 0; k < 2; ++k)
    if (found[k]) fittedPts.Add(t::XYf, PixelsOf(fit[k].Inliers), k == 0 ? "left" : "right");
  vis.Add(fittedPts.Build("fittedEdgePoints"));
  std::vector<Lin2f> pixLines;
  for (int k = 0; k < 2; ++k)
    if (found[k]) pixLines.push_back(comb.LineToPixel(state, fit[k].Segment));
  vis.Add(t::Lin2f, pixLines, "edgeLines");
  TTreeBuilder meas(state);
  if (found[0] && found[1]) {
    const Lin2f& l1 = fit[0].Segment;
    const Lin2f& l2 = fit[1].Segment;
    // Midpoints of the two starts and of the two ends. They pair up properly because both segments
    // run from the first trace line to the last.
    const XYf m0{(l1.p.x + l2.p.x) / 2, (l1.p.y + l2.p.y) / 2};
    const XYf m1{(l1.p.x + l1.d.x + l2.p.x + l2.d.x) / 2, (l1.p.y + l1.d.y + l2.p.y + l2.d.y) / 2};
    const Lin2f middle{m0, {m1.x - m0.x, m1.y - m0.y}};
    const XYf m{(m0.x + m1.x) / 2, (m0.y + m1.y) / 2};
    double ml = std::hypot(middle.d.x, middle.d.y);
    // Stands in when the middle line has no length and so no normal of its own.
    XYf across = comb.Normal();
    if (ml > 0) across = {static_cast<float>(-middle.d.y / ml), static_cast<float>(middle.d.x / ml)};
    double t1 = 0, t2 = 0;
    // t1 and t2 are signed distances from the midpoint m along the unit vector across: −4.5 and
    // 4.5 give a width of 9. If either line is not crossed, the width is reported as 0.
    const bool c1 = CrossHomLine(fit[0].Line, m, across, t1), c2 = CrossHomLine(fit[1].Line, m, across, t2);
    const float width = c1 && c2 ? static_cast<float>(std::fabs(t2 - t1)) : 0.0f;
    // The gap between the lines along the first and along the last trace line; 20 and 20.6 give a
    // parallelity of 0.6. Being absolute, it does not tell which end is wider, whereas the angle
    // below keeps its sign.
    const float wFirst = fit[1].SFirst - fit[0].SFirst, wLast = fit[1].SLast - fit[0].SLast;
    const float parallelity = static_cast<float>(std::fabs(static_cast<double>(wLast) - wFirst));
    const float parAngle = static_cast<float>(SignedAngle(l1.d, l2.d));
    const float baseAngle = static_cast<float>(SignedAngle(p.Base.d, middle.d));
    const Lin2f normal = comb.MiddleNormal();
    double tc = 0;
    // tc is measured along the middle normal's unit direction, so it serves directly as the
    // "center" distance. Without a crossing, both the value and its point are left out.
    const bool hasCentre = CrossSegment(middle, normal.p, normal.d, tc);
    const XYf centre{static_cast<float>(normal.p.x + tc * normal.d.x), static_cast<float>(normal.p.y + tc * normal.d.y)};
    meas.AddFloat(width, "width");
    meas.AddFloat(parallelity, "parallelity");
    meas.AddFloat(parAngle, "parallelityAngle");
    meas.AddFloat(baseAngle, "baseLineAngle");
    meas.Add(t::Float, std::vector<float>{fit[0].Noise, fit[1].Noise}, "fitNoise");
    meas.Add(t::Lin2f, std::vector<Lin2f>{l1, l2}, "lines");
    meas.Add(t::Lin2f, std::vector<Lin2f>{middle}, "middleLine");
    if (hasCentre) meas.AddFloat(static_cast<float>(tc), "center");
    vis.Add(t::XYf, std::vector<XYf>{comb.ToPixel(state, m0), comb.ToPixel(state, m1)}, "bandLine");
    // The ends of the width segment, computed in local units from the same t1 and t2 that gave the
    // width.
    const XYf w1{static_cast<float>(m.x + t1 * across.x), static_cast<float>(m.y + t1 * across.y)};
    const XYf w2{static_cast<float>(m.x + t2 * across.x), static_cast<float>(m.y + t2 * across.y)};
    vis.Add(t::XYf, std::vector<XYf>{comb.ToPixel(state, w1), comb.ToPixel(state, w2)}, "widthLine");
    if (hasCentre) vis.Add(t::XYf, std::vector<XYf>{comb.ToPixel(state, centre)}, "centerPoint");
  }
  TTreeBuilder root(state);
  root.Add(vis.Build("visualization"));
  root.Add(meas.Build("measurements"));
  // The state is checked once more before the root is built, so an error while filling the trees
  // gives null and no partial result.
  if (_errStr(state)) return nullptr;
  return root.Build("lineEdgeCaliper");
}

}  // namespace arrtools
