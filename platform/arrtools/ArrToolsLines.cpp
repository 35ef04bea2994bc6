/*
 * Fits a straight line robustly through edge points in comb-local coordinates and solves the small
 * line equations needed around it. FitCombLine turns the fitted line to face the comb's normal,
 * then calls SOnTrace at the first and last trace lines to get the segment's ends. CrossSegment
 * builds a unit-normal line first and hands it to CrossHomLine.
 */
#include "platform/arrtools/ArrToolsLines.h"

#include <algorithm>
#include <cmath>

#include "platform/kravik/KravikFits.h"
#include "platform/kravik/KravikTypes.h"

namespace arrtools {

using namespace kravik;

int GoodCountOf(double fraction, int traceLines) {
  const double g = fraction * traceLines;
  // Written as a negated comparison so that a NaN, like a value too large for int, gives the
  // maximum instead of reaching the cast.
  if (!(g < 2147483647.0)) return 2147483647;
  return std::max(2, static_cast<int>(std::nearbyint(g)));
}

bool SOnTrace(const TComb& comb, const THomLine& line, float u, float& s) {
  const XYf b = comb.LocalAt(u, 0), n = comb.Normal();
  const double den = line.a * n.x + line.b * n.y;
  if (std::fabs(den) < 1e-9) return false;
  s = static_cast<float>(-line.Distance(b) / den);
  return true;
}

bool FitCombLine(ArrState state, const TComb& comb, const std::vector<TTraceEdge>& edges, int goodCount, float risk,
                 float tolerance, TFittedLine& out) {
  out = TFittedLine{};
  if (static_cast<int>(edges.size()) < std::max(2, goodCount) || comb.Count() < 1) return false;
  TScratch scratch(state);
  std::vector<XYf> pts;
  pts.reserve(edges.size());
  for (const TTraceEdge& e : edges) pts.push_back(e.Local);
  void* pv = NewTaggedVector(state, t::XYf, pts.data(), static_cast<int>(pts.size()), nullptr);
  if (!pv) return false;
  XYZf h{0, 0, 0};
  void* idx = nullptr;
  float noise = 0;
  if (!robustFitHomlin(state, pv, goodCount, risk, tolerance, h, &idx, &noise) || !idx) return false;
  const XYf n = comb.Normal();
  // Flipping all three coefficients keeps the same line and turns only its normal, so signed
  // distances grow along the comb's normal.
  const double sign = h.x * n.x + h.y * n.y < 0 ? -1 : 1;
  out.Line = THomLine{sign * h.x, sign * h.y, sign * h.z};
  out.Noise = noise;
  for (int i = 0; i < vecLen(idx); ++i) out.Inliers.push_back(edges[static_cast<size_t>(vecData<int32_t>(idx)[i])]);
  const float u0 = comb.Lines().front().U, u1 = comb.Lines().back().U;
  if (!SOnTrace(comb, out.Line, u0, out.SFirst) || !SOnTrace(comb, out.Line, u1, out.SLast)) return false;
  const XYf a = comb.LocalAt(u0, out.SFirst), b = comb.LocalAt(u1, out.SLast);
  out.Segment = Lin2f{a, {b.x - a.x, b.y - a.y}};
  return true;
}

bool CrossHomLine(const THomLine& line, XYf p, XYf dir, double& t) {
  const double den = line.a * dir.x + line.b * dir.y;
  if (std::fabs(den) < 1e-12) return false;
  t = -line.Distance(p) / den;
  return true;
}

bool CrossSegment(const Lin2f& segment, XYf p, XYf dir, double& t) {
  const double len = std::hypot(segment.d.x, segment.d.y);
  if (!(len > 0)) return false;
  // For p = (0, 2) and d = (4, 0) this gives the normal (0, 1) and c = -2, so the point (0, 5)
  // lies at distance 3.
  const THomLine l{-segment.d.y / len, segment.d.x / len,
                   (segment.d.y * static_cast<double>(segment.p.x) - segment.d.x * static_cast<double>(segment.p.y)) / len};
  return CrossHomLine(l, p, dir, t);
}

double SignedAngle(XYf a, XYf b) {
  const double la = std::hypot(a.x, a.y), lb = std::hypot(b.x, b.y);
  if (!(la > 0) || !(lb > 0)) return 0;
  const double c = (static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x) / (la * lb);
  // The clamp keeps a ratio rounded past 1 from making asin return NaN.
  return std::asin(std::clamp(c, -1.0, 1.0));
}

}  // namespace arrtools
