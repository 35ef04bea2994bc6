/*
 * Computes with lines, planes, circles and point lists in plain functions that keep no state
 * between calls. Inputs and results are float, while much of the arithmetic between them is done
 * in double: D widens a factor before a product and F rounds the result. A line's direction need
 * not be a unit vector, so a parameter counts in lengths of d, not in distance. Several functions
 * test for exactly 0 before they divide.
 */
#include "foundation/LinesPlanes.h"

#include <cmath>

#include "platform/kravik/KravikGeometry.h"

namespace zyl {

namespace {

inline float F(double v) { return static_cast<float>(v); }
inline double D(float v) { return v; }
inline XYf pointAt(XYf p, XYf d, double t) { return {F(p.x + t * d.x), F(p.y + t * d.y)}; }
inline XYZf pointAt(XYZf p, XYZf d, double t) { return {F(p.x + t * d.x), F(p.y + t * d.y), F(p.z + t * d.z)}; }
// Rounding can leave a component of a unit vector just outside [−1, 1], where asin would give NaN.
inline double clampUnit(double v) { return v < -1 ? -1 : (v > 1 ? 1 : v); }

}  // namespace

// ---- 2D lines ----------------------------------------------------------------------------------

XYf Lin2fEnd(const Lin2f& l) { return AddXYf(l.p, l.d); }
XYf PointOnLin2f(const Lin2f& l, double t) { return pointAt(l.p, l.d, t); }
Lin2f SubLin2f(const Lin2f& l, double t0, double t1) { return {pointAt(l.p, l.d, t0), ScaleXYf(l.d, t1 - t0)}; }
Lin2f UnitDirLin2f(const Lin2f& l) { return {l.p, UnitXYf(l.d)}; }
Lin2f PerpLin2fAtStart(const Lin2f& l) { return {l.p, {-l.d.y, l.d.x}}; }
Lin2f PerpLin2fAtMid(const Lin2f& l) { return {pointAt(l.p, l.d, 0.5), {-l.d.y, l.d.x}}; }

// Only the sine is used, so left and right are not told apart: directions (1, 1) and (−1, 1) both
// give π/4.
float AngleLin2f(const Lin2f& l) { return F(std::asin(clampUnit(UnitXYf(l.d).y))); }

float AngleBetweenLin2f(const Lin2f& l1, const Lin2f& l2) {
  return F(std::asin(clampUnit(CrossXYf(UnitXYf(l1.d), UnitXYf(l2.d)))));
}

float IntersectLin2f(const Lin2f& l1, const Lin2f& l2, XYf& ts) {
  const XYf d1 = l1.d, d2 = l2.d;
  // Cramer's rule on p1 + t·d1 = p2 + s·d2. For (0, 0) + t·(2, 0) and (1, −1) + s·(0, 2), det is
  // −4 and delta (−1, 1), so ts = (0.5, 0.5), the point (1, 0). The zero test sees the value after
  // rounding to float.
  float det = F(D(d1.y) * d2.x - D(d1.x) * d2.y);
  if (det == 0) return 0;
  XYf delta = SubXYf(l1.p, l2.p);
  double r = 1.0 / det;
  ts.x = F((D(d2.y) * delta.x - D(d2.x) * delta.y) * r);
  ts.y = F((D(d1.y) * delta.x - D(d1.x) * delta.y) * r);
  return det;
}

float ProjectParamLin2f(XYf q, const Lin2f& l) {
  float dd = DotXYf(l.d, l.d);
  if (dd == 0) return 0;
  return F(D(DotXYf(SubXYf(q, l.p), l.d)) / dd);
}

// The normal is d turned left by 90°. The sign of c is left as it falls out, unlike in
// NormalizeHomlin.
XYZf Lin2fToHomlin(const Lin2f& l) {
  XYf n = UnitXYf({-l.d.y, l.d.x});
  return {n.x, n.y, -DotXYf(n, l.p)};
}

XYZf NormalizeHomlin(XYZf h) {
  double len = std::sqrt(D(h.x) * h.x + D(h.y) * h.y);
  if (len == 0) return {0, 0, 0};
  double f = 1.0 / len;
  // Flipping all three keeps the same line and makes the normal point from the origin towards it:
  // (3, 4, 10) becomes (−0.6, −0.8, −2).
  if (h.z > 0) f = -f;
  return {F(f * h.x), F(f * h.y), F(f * h.z)};
}

// The start is the line's point nearest the origin and the direction has length 1, so the start
// and length of a segment do not survive a trip through Lin2fToHomlin. The direction comes back
// reversed when normalising flipped the signs.
Lin2f HomlinToLin2f(XYZf h) {
  XYZf n = NormalizeHomlin(h);
  return {{F(-D(n.z) * n.x), F(-D(n.z) * n.y)}, {n.y, -n.x}};
}

// Both end points are transformed and subtracted, so a shift in M does not get into the direction.
Lin2f TransformLin2f(const Lin2f& l, const M33f& M) {
  XYf p = TransformXYf(l.p, M);
  XYf e = TransformXYf(AddXYf(l.p, l.d), M);
  return {p, SubXYf(e, p)};
}

// Narrows [t0, t1] axis by axis. For p = (−1, 1), d = (4, 0) and a box from (0, 0) to (2, 2), x
// gives 0.25 … 0.75 and y changes nothing, so the result starts at (0, 1) with d = (2, 0).
Lin2f ClipLineToRect(const Lin2f& l, const Box2f& box) {
  double t0 = 0, t1 = 1;
  auto clipAxis = [&](float p, float d, float lo, float hi) {
    if (d != 0) {
      double g = (D(lo) - p) / d, h = (D(hi) - p) / d;
      if (d > 0) {
        if (g > t0) t0 = g;
        if (h < t1) t1 = h;
      } else {
        // Running towards smaller coordinates, the segment enters at hi and leaves at lo, so the
        // two bounds swap roles.
        if (g < t1) t1 = g;
        if (h > t0) t0 = h;
      }
    } else if (!(lo <= p && p < hi)) {
      // t0 is never below 0, so this alone makes the interval empty.
      t1 = 0;
    }
  };
  clipAxis(l.p.x, l.d.x, box.min.x, box.max.x);
  clipAxis(l.p.y, l.d.y, box.min.y, box.max.y);
  // A segment that meets the box in a single point also counts as empty.
  if (t0 >= t1) return {{0, 0}, {0, 0}};
  return {pointAt(l.p, l.d, t0), ScaleXYf(l.d, t1 - t0)};
}

Lin2f ClipLineToIntRect(const Lin2f& l, const Box2i& box) { return ClipLineToRect(l, Box2iToBox2f(box)); }

// ---- 3D lines and planes ----------------------------------------------------------------------

Lin3f Lin3fFromPoints(XYZf a, XYZf b) { return {a, SubXYZf(b, a)}; }
XYZf Lin3fEnd(const Lin3f& l) { return AddXYZf(l.p, l.d); }
XYZf PointOnLin3f(const Lin3f& l, double t) { return pointAt(l.p, l.d, t); }
Lin3f SubLin3f(const Lin3f& l, double t0, double t1) { return {pointAt(l.p, l.d, t0), ScaleXYZf(l.d, t1 - t0)}; }
Lin3f UnitDirLin3f(const Lin3f& l) { return {l.p, UnitXYZf(l.d)}; }

float ProjectParamLin3f(XYZf q, const Lin3f& l) {
  float dd = DotXYZf(l.d, l.d);
  if (dd == 0) return 0;
  return F(D(DotXYZf(SubXYZf(q, l.p), l.d)) / dd);
}

int Lin3fAtZ(const Lin3f& l, double z, float& x, float& y) {
  if (l.d.z == 0) return 0;
  double t = F((z - l.p.z) / l.d.z);
  x = F(l.p.x + t * l.d.x);
  y = F(l.p.y + t * l.d.y);
  return 1;
}

XYZWf NormalizePlane(XYZWf pl) {
  double len = std::sqrt(D(pl.x) * pl.x + D(pl.y) * pl.y + D(pl.z) * pl.z);
  if (len == 0) return {0, 0, 0, 0};
  double f = 1.0 / len;
  if (pl.w > 0) f = -f;
  return {F(f * pl.x), F(f * pl.y), F(f * pl.z), F(f * pl.w)};
}

// The order of the points sets the side n points to: swapping b and c reverses it. w is not forced
// to be ≤ 0 here.
XYZWf PlaneFrom3Points(XYZf a, XYZf b, XYZf c) {
  XYZf n = UnitXYZf(CrossXYZf(SubXYZf(b, a), SubXYZf(c, a)));
  return {n.x, n.y, n.z, -DotXYZf(a, n)};
}

// After NormalizePlane the origin has distance w ≤ 0, so positive means the side away from the
// origin. With `normalized` set, the signs of pl are used as given.
float DistXYZfPlane(XYZf q, XYZWf pl, bool normalized) {
  if (!normalized) pl = NormalizePlane(pl);
  return F(D(pl.x) * q.x + D(pl.y) * q.y + D(pl.z) * q.z + pl.w);
}

float IntersectParamLin3fPlane(XYZWf pl, const Lin3f& l) {
  float t = 0;
  kravik::intersectLin3fPlane(l, pl, t);
  return t;
}

// Follows the line from q along the unit normal, so t is the signed distance to the plane.
XYZf ProjectXYZfOnPlane(XYZf q, XYZWf pl) {
  XYZf n = UnitXYZf({pl.x, pl.y, pl.z});
  float t = 0;
  kravik::intersectLin3fPlane({q, n}, pl, t);
  return pointAt(q, n, t);
}

// ---- circles ---------------------------------------------------------------------------------------

int IntersectCir2f(const Cir2f& c1, const Cir2f& c2, XYf& a, XYf& b) {
  const XYf m1{c1.x, c1.y}, m2{c2.x, c2.y};
  const double r1 = c1.r, r2 = c2.r;
  const float d = LengthXYf(SubXYf(m1, m2));
  if (d == 0) return 0;
  const double sum = r1 + r2, diff = std::fabs(r1 - r2);
  if (d > sum || d < diff) return 0;
  const double dx = D(m2.x) - m1.x, dy = D(m2.y) - m1.y;
  // Only an exact match counts as touching from outside; anything just below sum goes on to the
  // two-point case.
  if (d == sum) {
    a = b = {F(m1.x + r1 * dx / d), F(m1.y + r1 * dy / d)};
    return 1;
  }
  const double D2 = D(d) * d;
  // (fx, fy) is the middle of the chord joining the two points. k is the area of the triangle with
  // sides r1, r2 and d, and 2k/d is half the chord. For radius 5 at (0, 0) and (6, 0): prod = 64 ·
  // 36 = 2304, k = 12, the middle is (3, 0) and the points are (3, −4) and (3, 4).
  const double fx = (D(m1.x) + m2.x) / 2 + (r1 * r1 - r2 * r2) * dx / (2 * D2);
  const double fy = (D(m1.y) + m2.y) / 2 + (r1 * r1 - r2 * r2) * dy / (2 * D2);
  double prod = ((r1 + r2) * (r1 + r2) - D2) * (D2 - (r1 - r2) * (r1 - r2));
  if (prod < 0) prod = 0;  // touching from inside, within rounding
  const double k = F(std::sqrt(prod) / 4);
  a = {F(fx + k * 2 * dy / D2), F(fy - k * 2 * dx / D2)};
  b = {F(fx - k * 2 * dy / D2), F(fy + k * 2 * dx / D2)};
  return 2;
}

XYfArr UnitCirclePoints(int n) {
  XYfArr out;
  if (n <= 0) return out;
  out.reserve(static_cast<size_t>(n));
  constexpr double kTwoPi = 6.283185307179586477;
  for (int i = 0; i < n; ++i) {
    // The angle is rounded to float before cos and sin, so for n = 4 the second point's x is a
    // tiny non-zero number.
    double phi = F(kTwoPi * i / n);
    out.push_back({F(std::cos(phi)), F(std::sin(phi))});
  }
  return out;
}

// ---- polygons ----------------------------------------------------------------------------------------

XYfArr TransformXYfArr(const XYfArr& points, const M33f& M) {
  XYfArr out;
  out.reserve(points.size());
  for (const XYf& p : points) out.push_back(TransformXYf(p, M));
  return out;
}

namespace {

inline XYf smooth(XYf prev, XYf q, XYf next) {
  return {F((2 * D(q.x) + prev.x + next.x) * 0.25), F((2 * D(q.y) + prev.y + next.y) * 0.25)};
}

// |a × b| > |a|·|b|·tol for the edges into and out of a point.
inline bool isCorner(XYf prev, XYf q, XYf next, double tol) {
  // A repeated point gives a zero edge and so is no corner for tol ≥ 0. A point where the path
  // turns straight back has a zero cross product and is no corner either.
  XYf a = SubXYf(q, prev), b = SubXYf(next, q);
  return std::fabs(CrossXYf(a, b)) > D(LengthXYf(b)) * LengthXYf(a) * tol;
}

}  // namespace

XYfArr SmoothPolygon(const XYfArr& points, int passes) {
  XYfArr cur = points;
  const size_t n = points.size();
  if (n < 2) return cur;
  XYfArr next(n);
  for (int pass = 0; pass < passes; ++pass) {
    // Reads only cur and writes only next, so no point sees a neighbour already smoothed in this
    // pass. Adding n before subtracting 1 keeps the unsigned index from wrapping below 0.
    for (size_t i = 0; i < n; ++i) next[i] = smooth(cur[(i + n - 1) % n], cur[i], cur[(i + 1) % n]);
    cur.swap(next);
  }
  return cur;
}

XYfArr SmoothPolyline(const XYfArr& points, int passes) {
  XYfArr cur = points;
  const size_t n = points.size();
  if (n < 3) return cur;
  // Starts as a copy because the loop never writes the two end points; both buffers must hold
  // them, as they swap after each pass.
  XYfArr next = cur;
  for (int pass = 0; pass < passes; ++pass) {
    for (size_t i = 1; i + 1 < n; ++i) next[i] = smooth(cur[i - 1], cur[i], cur[i + 1]);
    cur.swap(next);
  }
  return cur;
}

// Each point is judged against its neighbours in the input, not against the last point kept. A
// gentle curve made of many turns below tol therefore loses all of them.
XYfArr RemoveCollinearPolygon(const XYfArr& points, double tol) {
  const size_t n = points.size();
  if (n == 0) return {};
  XYfArr out{points[0]};
  for (size_t j = 1; j + 1 < n; ++j)
    if (isCorner(points[j - 1], points[j], points[j + 1], tol)) out.push_back(points[j]);
  if (n >= 2 && isCorner(points[n - 2], points[n - 1], points[0], tol)) out.push_back(points[n - 1]);
  if (out.size() == 1) return points;
  return out;
}

XYfArr RemoveCollinearPolyline(const XYfArr& points, double tol) {
  const size_t n = points.size();
  if (n == 0) return {};
  XYfArr out{points[0]};
  for (size_t j = 1; j + 1 < n; ++j)
    if (isCorner(points[j - 1], points[j], points[j + 1], tol)) out.push_back(points[j]);
  if (n >= 2) out.push_back(points[n - 1]);
  return out;
}

}  // namespace zyl
