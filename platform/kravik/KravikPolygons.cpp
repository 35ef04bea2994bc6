/*
 * Measures, smooths, clips and generates closed polygons, and ranks float values by index. The
 * closing edge from the last point to the first is implied, so loops wrap the index modulo n and
 * the first point need not be repeated. Polygon routines taking an input fetch its points through
 * one checked accessor; area, centre and axes then share a single pass that sums area moments in
 * double. Routines that return a vector write into a newly allocated one and leave their input
 * unchanged.
 */
#include "platform/kravik/KravikPolygons.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "platform/kravik/KravikInternal.h"

namespace kravik {

using detail::fail;

namespace {

// Sets n to 0 before the check, so a caller sees a count of 0 together with the null pointer when
// the vector is rejected.
const XYf* Points(ArrState state, const void* polygon, int& n, const char* routine) {
  n = 0;
  if (!detail::checkVec(state, polygon, t::XYf, routine)) return nullptr;
  n = vecLen(polygon);
  return vecData<XYf>(polygon);
}

// Area moments of the closed polygon: m00 (signed area), m10, m01, m20, m11, m02 (raw).
struct Moments {
  double m00 = 0, m10 = 0, m01 = 0, m20 = 0, m11 = 0, m02 = 0;
};

// Sums one signed term per edge, the triangle it spans with the origin. Reversing the point order
// flips the sign of all six moments, so quotients by m00 don't depend on orientation. The unit
// square (0,0), (1,0), (1,1), (0,1) gives m00 = 1, m10 = 1/2, m20 = 1/3, m11 = 1/4.
Moments AreaMoments(const XYf* p, int n) {
  Moments m;
  for (int i = 0; i < n; ++i) {
    const double x0 = p[i].x, y0 = p[i].y;
    const double x1 = p[(i + 1) % n].x, y1 = p[(i + 1) % n].y;
    const double c = x0 * y1 - x1 * y0;
    m.m00 += c;
    m.m10 += (x0 + x1) * c;
    m.m01 += (y0 + y1) * c;
    m.m20 += (x0 * x0 + x0 * x1 + x1 * x1) * c;
    m.m02 += (y0 * y0 + y0 * y1 + y1 * y1) * c;
    m.m11 += (x0 * y1 + 2 * x0 * y0 + 2 * x1 * y1 + x1 * y0) * c;
  }
  m.m00 /= 2;
  m.m10 /= 6;
  m.m01 /= 6;
  m.m20 /= 12;
  m.m02 /= 12;
  m.m11 /= 24;
  return m;
}

}  // namespace

double _polygonArea2f(ArrState state, const void* polygon) {
  int n;
  const XYf* p = Points(state, polygon, n, "_polygonArea2f");
  if (!p || n < 3) return 0;
  return AreaMoments(p, n).m00;
}

// Two points count their segment out and back: (0,0), (3,4) gives 10.
double _polygonPerimeter2f(ArrState state, const void* polygon) {
  int n;
  const XYf* p = Points(state, polygon, n, "_polygonPerimeter2f");
  if (!p || n < 2) return 0;
  double s = 0;
  for (int i = 0; i < n; ++i) {
    const XYf& a = p[i];
    const XYf& b = p[(i + 1) % n];
    s += std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
  }
  return s;
}

bool _polygonCenterOfGravity2f(ArrState state, const void* polygon, XYf* center) {
  int n;
  const XYf* p = Points(state, polygon, n, "_polygonCenterOfGravity2f");
  // Cleared ahead of the checks, so a failed call leaves (0, 0) in a non-null center.
  if (center) *center = XYf{0, 0};
  if (!p || n < 3 || !center) return false;
  const Moments m = AreaMoments(p, n);
  // Collinear points, or loops whose signed areas cancel, would make the division below
  // meaningless; the plain mean of the points stands in.
  if (std::fabs(m.m00) < 1e-12) {
    double sx = 0, sy = 0;
    for (int i = 0; i < n; ++i) sx += p[i].x, sy += p[i].y;
    *center = XYf{static_cast<float>(sx / n), static_cast<float>(sy / n)};
  } else {
    *center = XYf{static_cast<float>(m.m10 / m.m00), static_cast<float>(m.m01 / m.m00)};
  }
  return true;
}

// Each output pointer may be null. On failure none of them is written.
bool _polygonAxes2f(ArrState state, const void* polygon, XYf* center, double* area, double* major, double* minor,
                    double* angle) {
  int n;
  const XYf* p = Points(state, polygon, n, "_polygonAxes2f");
  if (!p || n < 3) return false;
  const Moments m = AreaMoments(p, n);
  if (std::fabs(m.m00) < 1e-12) return false;
  const double cx = m.m10 / m.m00, cy = m.m01 / m.m00;
  // central second moments per unit area
  const double mu20 = m.m20 / m.m00 - cx * cx;
  const double mu02 = m.m02 / m.m00 - cy * cy;
  const double mu11 = m.m11 / m.m00 - cx * cy;
  // Half the difference of the two eigenvalues of the matrix [mu20 mu11; mu11 mu02]; their mean
  // plus and minus this gives l1 >= l2.
  const double common = std::sqrt(std::max(0.0, (mu20 - mu02) * (mu20 - mu02) / 4 + mu11 * mu11));
  const double l1 = (mu20 + mu02) / 2 + common, l2 = (mu20 + mu02) / 2 - common;
  if (center) *center = XYf{static_cast<float>(cx), static_cast<float>(cy)};
  if (area) *area = std::fabs(m.m00);
  // An ellipse with semi-axis s has variance s²/4 along it, so the full axis is 4·sqrt(variance).
  // A rectangle 4 long in x and 2 in y has l1 = 4/3 and major about 4.62. The clamp keeps rounding
  // below zero out of the root.
  if (major) *major = 4 * std::sqrt(std::max(l1, 0.0));
  if (minor) *minor = 4 * std::sqrt(std::max(l2, 0.0));
  // Lies within [-π/2, π/2], as an axis has no sense of direction; equal moments with mu11 = 0
  // give 0.
  if (angle) *angle = 0.5 * std::atan2(2 * mu11, mu20 - mu02);
  return true;
}

void* _polygonSmooth(ArrState state, const void* polygon, int factor) {
  const char* routine = "_polygonSmooth";
  detail::Trace trace(state, routine);
  int n;
  const XYf* p = Points(state, polygon, n, routine);
  if (!p) return nullptr;
  if (factor < 0) return fail(state, "%s: negative smooth factor %d", routine, factor);
  void* out = _newVecAlign(state, t::XYf, n, n, 0);
  if (!out) return nullptr;
  XYf* q = vecData<XYf>(out);
  if (factor == 0 || n < 3) {
    std::copy(p, p + n, q);
    return out;
  }
  // Keeps the window of 2k + 1 points within n, so no point counts twice: n = 6 with factor 10
  // gives k = 2.
  const int k = std::min(factor, (n - 1) / 2);
  // running sums over the cyclic window
  double sx = 0, sy = 0;
  for (int d = -k; d <= k; ++d) {
    // In C++ the remainder of a negative d is negative or zero; adding n before the second
    // remainder brings the index into 0 … n − 1.
    const XYf& a = p[((d % n) + n) % n];
    sx += a.x, sy += a.y;
  }
  const double w = 2 * k + 1;
  for (int i = 0; i < n; ++i) {
    q[i] = XYf{static_cast<float>(sx / w), static_cast<float>(sy / w)};
    // The sums move on to point i + 1 only after q[i] is stored. With n = 5, k = 1 and i = 0,
    // point 4 leaves and point 2 enters.
    const XYf& leave = p[((i - k) % n + n) % n];
    const XYf& enter = p[(i + k + 1) % n];
    sx += static_cast<double>(enter.x) - leave.x;
    sy += static_cast<double>(enter.y) - leave.y;
  }
  return out;
}

Box2f _polygonBox2f(ArrState state, const void* polygon) {
  int n;
  const XYf* p = Points(state, polygon, n, "_polygonBox2f");
  if (!p || n == 0) return Box2f{{0, 0}, {0, 0}};
  // Starting from a real point rather than zeros keeps the box tight when all coordinates have the
  // same sign.
  Box2f b{p[0], p[0]};
  for (int i = 1; i < n; ++i) {
    b.min.x = std::min(b.min.x, p[i].x), b.min.y = std::min(b.min.y, p[i].y);
    b.max.x = std::max(b.max.x, p[i].x), b.max.y = std::max(b.max.y, p[i].y);
  }
  return b;
}

// Each pass clips the previous pass's output against one side. Points exactly on a side are kept.
// A concave polygon that falls apart still comes back as one outline, its parts joined along the
// box sides.
void* _clipPolygon2f(ArrState state, const void* polygon, float xmin, float ymin, float xmax, float ymax) {
  const char* routine = "_clipPolygon2f";
  detail::Trace trace(state, routine);
  int n;
  const XYf* p = Points(state, polygon, n, routine);
  if (!p) return nullptr;
  std::vector<XYf> cur(p, p + n), next;
  // one pass per box side: keep(point) and the crossing of an edge with the side
  auto pass = [&](auto inside, auto cross) {
    next.clear();
    const size_t m = cur.size();
    for (size_t i = 0; i < m; ++i) {
      const XYf& a = cur[i];
      const XYf& b = cur[(i + 1) % m];
      const bool ia = inside(a), ib = inside(b);
      // Storing a before the crossing preserves outline order; b is stored on its own turn as the
      // next a.
      if (ia) next.push_back(a);
      if (ia != ib) next.push_back(cross(a, b));
    }
    cur.swap(next);
  };
  auto lerpX = [](const XYf& a, const XYf& b, float x) {
    // The divisor is nonzero because a crossing is requested only when a and b lie on different
    // sides of x. From (-1, 0) to (3, 8) at x = 0, t = 0.25 gives (0, 2).
    const float t = (x - a.x) / (b.x - a.x);
    return XYf{x, a.y + t * (b.y - a.y)};
  };
  auto lerpY = [](const XYf& a, const XYf& b, float y) {
    const float t = (y - a.y) / (b.y - a.y);
    return XYf{a.x + t * (b.x - a.x), y};
  };
  if (!cur.empty()) pass([&](const XYf& q) { return q.x >= xmin; }, [&](const XYf& a, const XYf& b) { return lerpX(a, b, xmin); });
  if (!cur.empty()) pass([&](const XYf& q) { return q.x <= xmax; }, [&](const XYf& a, const XYf& b) { return lerpX(a, b, xmax); });
  if (!cur.empty()) pass([&](const XYf& q) { return q.y >= ymin; }, [&](const XYf& a, const XYf& b) { return lerpY(a, b, ymin); });
  if (!cur.empty()) pass([&](const XYf& q) { return q.y <= ymax; }, [&](const XYf& a, const XYf& b) { return lerpY(a, b, ymax); });
  const int m = static_cast<int>(cur.size());
  void* out = _newVecAlign(state, t::XYf, m, m, 0);
  if (out && m) std::copy(cur.begin(), cur.end(), vecData<XYf>(out));
  return out;
}

void* _regularPolygon2f(ArrState state, int corners) {
  const char* routine = "_regularPolygon2f";
  if (corners < 3) return fail(state, "%s: %d corners", routine, corners);
  void* out = _newVecAlign(state, t::XYf, corners, corners, 0);
  if (!out) return nullptr;
  XYf* p = vecData<XYf>(out);
  for (int i = 0; i < corners; ++i) {
    // Computed afresh from i, so rounding doesn't build up; angles turn from x towards y, which
    // makes the signed area positive.
    const double a = 2 * 3.14159265358979323846 * i / corners;
    p[i] = XYf{static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
  }
  return out;
}

void* _indSortVec(ArrState state, const void* values) {
  const char* routine = "_indSortVec";
  if (!detail::checkVec(state, values, t::Float, routine)) return nullptr;
  const int n = vecLen(values);
  const float* v = vecData<float>(values);
  void* out = _newVecAlign(state, t::int32, n, n, 0);
  if (!out) return nullptr;
  int32_t* idx = vecData<int32_t>(out);
  std::iota(idx, idx + n, 0);
  // Compares through the indices, leaving the values in place: {3, 1, 3, 2} gives {1, 3, 0, 2}.
  std::stable_sort(idx, idx + n, [v](int32_t a, int32_t b) { return v[a] < v[b]; });
  return out;
}

}  // namespace kravik
