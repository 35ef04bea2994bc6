/*
 * Picks hull corners, least-area rectangles and simplified outlines out of point lists, working on
 * indices so that the caller's points are never moved. The hull search is the base: the rectangle
 * search walks its corners and relies on neighbours in that list being joined by an edge. Each
 * array routine checks its input, runs the plain-memory form and copies the result into a new
 * vector. Differences and products are taken in double to keep rounding out of the sign and
 * distance tests.
 */
#include "platform/kravik/KravikHull.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

#include "platform/kravik/KravikInternal.h"

namespace kravik {

using detail::fail;

namespace {

// Twice the signed area of the triangle o, a, b: positive for a left turn at a, negative for a
// right turn, 0 on one line.
inline double Cross(const XYf& o, const XYf& a, const XYf& b) {
  return (static_cast<double>(a.x) - o.x) * (static_cast<double>(b.y) - o.y) -
         (static_cast<double>(a.y) - o.y) * (static_cast<double>(b.x) - o.x);
}

inline double Dist2(const XYf& a, const XYf& b) {
  const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
  return dx * dx + dy * dy;
}

// Distance of p from the line through a and b (from a when they coincide).
double LineDistance(const XYf& a, const XYf& b, const XYf& p) {
  // The cross product is base times height, so dividing by the base leaves the height: a = (0,0),
  // b = (3,4), p = (3,0) gives 12 / 5 = 2.4.
  const double len2 = Dist2(a, b);
  if (len2 == 0) return std::sqrt(Dist2(a, p));
  return std::fabs(Cross(a, b, p)) / std::sqrt(len2);
}

const XYf* PointsOf(ArrState state, const void* v, int& n, const char* routine) {
  n = 0;
  if (!detail::checkVec(state, v, t::XYf, routine)) return nullptr;
  n = vecLen(v);
  return vecData<XYf>(v);
}

void* IndexVec(ArrState state, const std::vector<int>& idx) {
  const int n = static_cast<int>(idx.size());
  void* out = _newVecAlign(state, t::int32, n, n, 0);
  if (out && n) std::copy(idx.begin(), idx.end(), vecData<int32_t>(out));
  return out;
}

}  // namespace

void convexHullIndices(const XYf* p, int n, double tolerance, std::vector<int>& out) {
  out.clear();
  if (n <= 0) return;
  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  // The sort brings equal points side by side, as std::unique needs. Which of their indices
  // survives is not fixed, because std::sort is not stable.
  std::sort(order.begin(), order.end(), [p](int a, int b) { return p[a].x < p[b].x || (p[a].x == p[b].x && p[a].y < p[b].y); });
  // one index per distinct point
  order.erase(std::unique(order.begin(), order.end(), [p](int a, int b) { return p[a].x == p[b].x && p[a].y == p[b].y; }),
              order.end());
  if (order.size() < 3) {
    out = order;
    return;
  }
  // Andrew's monotone chain: the lower chain, then the upper, left turns only
  std::vector<int> h(2 * order.size());
  size_t k = 0;
  for (int i : order) {
    while (k >= 2 && Cross(p[h[k - 2]], p[h[k - 1]], p[i]) <= 0) --k;
    h[k++] = i;
  }
  // With `lower` one above the finished lower chain, the upper chain cannot pop the largest point,
  // where it starts. For the unit square the lower chain is (0,0), (1,0), (1,1), so `lower` is 4
  // and the upper chain ends up adding (0,1) and the closing (0,0).
  for (size_t j = order.size() - 1, lower = k + 1; j-- > 0;) {
    const int i = order[j];
    while (k >= lower && Cross(p[h[k - 2]], p[h[k - 1]], p[i]) <= 0) --k;
    h[k++] = i;
  }
  h.resize(k - 1);  // the first point closes the upper chain
  // corners within the tolerance of their neighbours' line go, one at a time
  if (tolerance > 0 && h.size() > 3) {
    bool removed = true;
    while (removed && h.size() > 3) {
      removed = false;
      // An erase slides the next corner into slot i, which this pass then steps over. The outer
      // loop repeats until a pass removes nothing, so that corner is still tested unless only
      // three are left.
      for (size_t i = 0; i < h.size() && h.size() > 3; ++i) {
        const XYf& a = p[h[(i + h.size() - 1) % h.size()]];
        const XYf& b = p[h[(i + 1) % h.size()]];
        if (LineDistance(a, b, p[h[i]]) <= tolerance) {
          h.erase(h.begin() + static_cast<std::ptrdiff_t>(i));
          removed = true;
        }
      }
    }
  }
  out = std::move(h);
}

void* _convexHull2f(ArrState state, const void* points, float tolerance) {
  const char* routine = "_convexHull2f";
  detail::Trace trace(state, routine);
  int n;
  const XYf* p = PointsOf(state, points, n, routine);
  if (!p) return nullptr;
  std::vector<int> idx;
  convexHullIndices(p, n, tolerance, idx);
  return IndexVec(state, idx);
}

bool minAreaRectangle(const XYf* points, int n, XYf corners[4]) {
  std::vector<int> hull;
  convexHullIndices(points, n, 0, hull);
  const size_t h = hull.size();
  if (h < 3) return false;
  double bestArea = -1;
  double best[6] = {0, 0, 0, 0, 0, 0};  // ux, uy, amin, amax, bmin, bmax
  // Some least-area rectangle has a side along a hull edge, so trying each edge's direction is
  // enough; every corner is projected for each.
  for (size_t i = 0; i < h; ++i) {
    const XYf& a = points[hull[i]];
    const XYf& b = points[hull[(i + 1) % h]];
    double ux = static_cast<double>(b.x) - a.x, uy = static_cast<double>(b.y) - a.y;
    const double len = std::hypot(ux, uy);
    if (len == 0) continue;
    ux /= len, uy /= len;
    // v is u turned by +90 degrees
    const double vx = -uy, vy = ux;
    double amin = 0, amax = 0, bmin = 0, bmax = 0;
    for (size_t j = 0; j < h; ++j) {
      const XYf& q = points[hull[j]];
      const double dx = static_cast<double>(q.x) - a.x, dy = static_cast<double>(q.y) - a.y;
      const double s = dx * ux + dy * uy, t2 = dx * vx + dy * vy;
      if (j == 0) {
        amin = amax = s, bmin = bmax = t2;
      } else {
        amin = std::min(amin, s), amax = std::max(amax, s);
        bmin = std::min(bmin, t2), bmax = std::max(bmax, t2);
      }
    }
    const double area = (amax - amin) * (bmax - bmin);
    if (bestArea < 0 || area < bestArea) {
      bestArea = area;
      best[0] = ux, best[1] = uy;
      // The extents were measured from corner a. Adding a's own projection makes them offsets from
      // the origin, usable after the loop has moved on.
      best[2] = amin + a.x * ux + a.y * uy, best[3] = amax + a.x * ux + a.y * uy;
      best[4] = bmin + a.x * vx + a.y * vy, best[5] = bmax + a.x * vx + a.y * vy;
    }
  }
  // Written as a negation so that a NaN area is refused along with 0 and the initial -1.
  if (!(bestArea > 0)) return false;
  const double ux = best[0], uy = best[1], vx = -uy, vy = ux;
  const double s[4] = {best[2], best[3], best[3], best[2]}, t2[4] = {best[4], best[4], best[5], best[5]};
  for (int k = 0; k < 4; ++k)
    corners[k] = XYf{static_cast<float>(s[k] * ux + t2[k] * vx), static_cast<float>(s[k] * uy + t2[k] * vy)};
  return true;
}

void* _minEnclosingRectangle2f(ArrState state, const void* points) {
  const char* routine = "_minEnclosingRectangle2f";
  detail::Trace trace(state, routine);
  int n;
  const XYf* p = PointsOf(state, points, n, routine);
  if (!p) return nullptr;
  XYf c[4];
  if (!minAreaRectangle(p, n, c)) return fail(state, "%s: the points enclose no area", routine);
  void* out = _newVecAlign(state, t::XYf, 4, 4, 0);
  if (out) std::copy(c, c + 4, vecData<XYf>(out));
  return out;
}

void simplifyClosedIndices(const XYf* p, int n, double tolerance, std::vector<int>& out) {
  out.clear();
  if (n < 3) {
    for (int i = 0; i < n; ++i) out.push_back(i);
    return;
  }
  int far = 0;
  // Starting below zero makes far at least 1 even when all the points coincide at distance 0.
  double farD = -1;
  for (int i = 1; i < n; ++i)
    if (const double d = Dist2(p[0], p[i]); d > farD) farD = d, far = i;
  std::vector<uint8_t> keep(static_cast<size_t>(n), 0);
  keep[0] = keep[static_cast<size_t>(far)] = 1;
  // the two chains 0 … far and far … n (n standing for 0 again), each split at its farthest
  // point while that lies beyond the tolerance
  std::vector<std::pair<int, int>> stack{{0, far}, {far, n}};
  while (!stack.empty()) {
    const auto [a, b] = stack.back();
    stack.pop_back();
    if (b - a < 2) continue;
    const XYf& pa = p[a];
    // b can be n, which wraps to point 0 and closes the outline. Where both ends coincide,
    // LineDistance measures from that point instead.
    const XYf& pb = p[b % n];
    int worst = -1;
    // Starting at the tolerance means a point exactly that far away is dropped; only one strictly
    // beyond it splits the chain.
    double worstD = tolerance;
    for (int i = a + 1; i < b; ++i)
      if (const double d = LineDistance(pa, pb, p[i]); d > worstD) worstD = d, worst = i;
    if (worst < 0) continue;
    keep[static_cast<size_t>(worst)] = 1;
    stack.push_back({a, worst});
    stack.push_back({worst, b});
  }
  // Reading the flags by index gives ascending output, whatever order the stack took the chains
  // in.
  for (int i = 0; i < n; ++i)
    if (keep[static_cast<size_t>(i)]) out.push_back(i);
}

void* _polygonSimplify2f(ArrState state, const void* polygon, float tolerance) {
  const char* routine = "_polygonSimplify2f";
  detail::Trace trace(state, routine);
  int n;
  const XYf* p = PointsOf(state, polygon, n, routine);
  if (!p) return nullptr;
  std::vector<int> idx;
  simplifyClosedIndices(p, n, tolerance, idx);
  return IndexVec(state, idx);
}

}  // namespace kravik
