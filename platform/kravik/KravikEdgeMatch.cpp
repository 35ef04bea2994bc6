/*
 * Turns outlines into evenly spaced points with normals, finds grey-value edges along lines laid
 * across an image, and fits 3×3 transforms that carry model points onto found ones. Stepped
 * "Lin2f" vectors have the form that both the edge search and the fits take as input. An edge
 * search samples a profile along the line, filters it, derives a threshold, and converts the hits
 * back to positions on the line. The fits share one path: normalisedPairs centres and scales the
 * data, solveLs solves the linear system, and finish returns to the original coordinates. Matrices
 * act on row vectors, (x, y, 1)·M, so shifts stand in the last row.
 */
#include "platform/kravik/KravikEdgeMatch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <opencv2/core.hpp>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// This only says that the AVX2 code can be compiled; stepAvx2 decides at run time whether the
// processor may execute it.
#define ZYL_STEP_X86 1
#endif

#include "platform/kravik/KravikEdges.h"
#include "platform/kravik/KravikInternal.h"
#include "platform/kravik/KravikVec.h"

namespace kravik {

using detail::fail;

namespace {

struct P {
  double x, y;
};

// Replaces the contents of `out` with the points widened to double, so that summed lengths do not
// pick up float rounding. A wrong vector type is reported under the name in `routine`.
bool pointsOf(ArrState state, const void* points, const char* routine, std::vector<P>& out) {
  if (!detail::checkVec(state, points, t::XYf, routine)) return false;
  out.clear();
  const XYf* d = vecData<XYf>(points);
  for (int i = 0; i < vecLen(points); ++i) out.push_back(P{d[i].x, d[i].y});
  return true;
}

double segLength(const P& a, const P& b) { return std::hypot(b.x - a.x, b.y - a.y); }

#if ZYL_STEP_X86
// The lambda runs once, on the first call; later calls only read the stored answer.
bool stepAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}

// The stepped points j, j + 1, … four at a time while all four lie on the edge (their s
// below `end`, or the edge is the last) and short of `to`, as the scalar loop makes them:
// s = spacing·j, u = clamp((s − start) / len, 0, 1), the point a + u·(b − a) rounded to float
// (no fused multiply-add).  With normals, each point is followed by the edge's normal.
// Answers the first j not made.
__attribute__((target("avx2"))) int stepFours(double spacing, int j, int to, double end, bool lastEdge, double start,
                                              double len, const P& a, double dx, double dy, XYf normal,
                                              bool withNormals, float* out) {
  const __m256d sp = _mm256_set1_pd(spacing), st = _mm256_set1_pd(start), ln = _mm256_set1_pd(len);
  const __m256d ax = _mm256_set1_pd(a.x), ay = _mm256_set1_pd(a.y), ddx = _mm256_set1_pd(dx), ddy = _mm256_set1_pd(dy);
  const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0);
  const __m128 nn = _mm_setr_ps(normal.x, normal.y, normal.x, normal.y);
  const int stride = withNormals ? 16 : 8;
  const __m256d four = _mm256_set1_pd(4.0);
  __m256d jj = _mm256_setr_pd(j, j + 1.0, j + 2.0, j + 3.0);
  // Positions grow with j, so testing the last of the four against `end` covers the other three.
  // On the last edge there is no next edge to move to, and the clamp deals with a position rounded
  // past its end.
  for (; j + 4 <= to && (lastEdge || spacing * (j + 3) < end); j += 4, out += stride, jj = _mm256_add_pd(jj, four)) {
    __m256d u = _mm256_div_pd(_mm256_sub_pd(_mm256_mul_pd(sp, jj), st), ln);
    // The same comparisons in the same order as std::clamp, so both paths give equal values.
    u = _mm256_blendv_pd(u, zero, _mm256_cmp_pd(u, zero, _CMP_LT_OQ));
    u = _mm256_blendv_pd(u, one, _mm256_cmp_pd(one, u, _CMP_LT_OQ));
    const __m128 x = _mm256_cvtpd_ps(_mm256_add_pd(ax, _mm256_mul_pd(u, ddx)));
    const __m128 y = _mm256_cvtpd_ps(_mm256_add_pd(ay, _mm256_mul_pd(u, ddy)));
    const __m128 lo = _mm_unpacklo_ps(x, y), hi = _mm_unpackhi_ps(x, y);  // x0 y0 x1 y1, x2 y2 x3 y3
    if (!withNormals) {
      _mm_storeu_ps(out, lo);
      _mm_storeu_ps(out + 4, hi);
      continue;
    }
    // `nn` holds the normal in both halves, so either half can complete a point: this gives x0 y0
    // nx ny, the next line x1 y1 nx ny.
    _mm_storeu_ps(out, _mm_movelh_ps(lo, nn));
    _mm_storeu_ps(out + 4, _mm_movehl_ps(nn, lo));
    _mm_storeu_ps(out + 8, _mm_movelh_ps(hi, nn));
    _mm_storeu_ps(out + 12, _mm_movehl_ps(nn, hi));
  }
  return j;
}
#endif

// n points stepped along the outline (closed) or the path (open) with the normals of the
// edges they lie on (a "Lin2f" vector), or the points alone (an "XYf" vector).
void* stepNormals(ArrState state, const void* points, int n, bool closed, const char* routine, bool pointsOnly = false) {
  detail::Trace trace(state, routine);
  if (!detail::checkState(state)) return nullptr;
  std::vector<P> p;
  if (!pointsOf(state, points, routine, p)) return nullptr;
  if (n < 1) return fail(state, "%s: count %d is below 1", routine, n);
  // Edges of positive length, in order, with their cumulative start.
  struct Edge {
    P a, b;
    double start, len;
    double dx, dy;  // unit direction
  };
  std::vector<Edge> edges;
  const size_t k = p.size();
  // A closed outline has an extra edge from the last point back to the first. With no points there
  // are no edges, so the modulo by k below is not reached.
  const size_t ne = closed ? k : (k > 0 ? k - 1 : 0);
  double total = 0;
  for (size_t i = 0; i < ne; ++i) {
    const P& a = p[i];
    const P& b = p[(i + 1) % k];
    const double len = segLength(a, b);
    // Repeated points give edges without a direction, and dividing by their length would fail.
    // Written as !(len > 0) the test also drops NaN.
    if (!(len > 0) || !std::isfinite(len)) continue;
    edges.push_back(Edge{a, b, total, len, (b.x - a.x) / len, (b.y - a.y) / len});
    total += len;
  }
  if (edges.empty()) return fail(state, "%s: fewer than two distinct points", routine);
  void* out = _newVecAlign(state, pointsOnly ? t::XYf : t::Lin2f, n, n, 0);
  if (!out) return nullptr;
  // A closed outline leaves out the point that would fall on the start again, while an open path
  // includes both ends. For a length of 40, closed with n = 8 steps by 5 (0 … 35), and open with n
  // = 5 steps by 10 (0 … 40). A single point on an open path is its start.
  const double spacing = closed ? total / n : (n > 1 ? total / (n - 1) : 0.0);
  // s does not fall as j grows, so e only moves forward. A point exactly on a corner belongs to
  // the edge that starts there and takes that edge's normal: with sides of 10, s = 10 lies on the
  // second side.
  size_t e = 0;
#if ZYL_STEP_X86
  const bool four = stepAvx2();
#else
  const bool four = false;
#endif
  // four points at a time while they lie on one edge, short of an open path's end point
  const int fourTo = (!closed && n > 1) ? n - 1 : n;
  for (int j = 0; j < n; ++j) {
    // The end of an open path is set to `total` directly, because spacing · (n − 1) may be rounded
    // to slightly less or more.
    const double s = (!closed && j == n - 1 && n > 1) ? total : spacing * j;
    while (e + 1 < edges.size() && s >= edges[e].start + edges[e].len) ++e;
    const Edge& g = edges[e];
#if ZYL_STEP_X86
    if (four && j + 4 <= fourTo) {
      // The unit direction turned by (dx, dy) → (−dy, dx): an edge along (1, 0) has the normal (0,
      // 1).
      const XYf normal{static_cast<float>(-g.dy), static_cast<float>(g.dx)};
      // Writing through a float pointer relies on XYf being two packed floats and Lin2f four, in
      // the order p.x, p.y, d.x, d.y.
      float* to = pointsOnly ? &vecData<XYf>(out)[j].x : &vecData<Lin2f>(out)[j].p.x;
      const int next = stepFours(spacing, j, fourTo, g.start + g.len, e + 1 == edges.size(), g.start, g.len, g.a,
                                 g.b.x - g.a.x, g.b.y - g.a.y, normal, !pointsOnly, to);
      // When no group of four fits on this edge, stepFours returns j unchanged and the scalar code
      // makes the point. Otherwise j is set one back because the loop increments it.
      if (next > j) {
        j = next - 1;
        continue;
      }
    }
#else
    (void)four, (void)fourTo;
#endif
    // Rounding can put s slightly outside the edge; the clamp keeps the point between a and b.
    const double u = std::clamp((s - g.start) / g.len, 0.0, 1.0);
    const XYf at{static_cast<float>(g.a.x + u * (g.b.x - g.a.x)), static_cast<float>(g.a.y + u * (g.b.y - g.a.y))};
    if (pointsOnly) {
      vecData<XYf>(out)[j] = at;
      continue;
    }
    Lin2f& l = vecData<Lin2f>(out)[j];
    l.p = at;
    l.d = XYf{static_cast<float>(-g.dy), static_cast<float>(g.dx)};
  }
  return out;
}

// Copies a temporary "XYf" vector into the caller's buffer (grown when short) and frees it.
void* fillPeaks(ArrState state, void* found, void* peaks, const char* routine) {
  // `found` is released on each path below, also when `peaks` has the wrong type or cannot grow.
  if (!found) return nullptr;
  if (!detail::checkVec(state, peaks, t::XYf, routine)) {
    _delArr(state, found);
    return nullptr;
  }
  const int n = vecLen(found);
  if (n > vecCap(peaks)) {
    // The argument is the additional room, not the new size: 12 peaks for a capacity of 8 ask for
    // 4 more. The resized vector may be a different one, so callers must go on with the returned
    // pointer.
    peaks = _resizeVec(state, peaks, n - vecCap(peaks));
    if (!peaks) {
      _delArr(state, found);
      return nullptr;
    }
  }
  std::copy(vecData<XYf>(found), vecData<XYf>(found) + n, vecData<XYf>(peaks));
  setVecLen(peaks, n);
  _delArr(state, found);
  return peaks;
}

// Whether any sample position t0, t0 + step, … (not past t1) of the line lies in the image
// with its whole width, as the clipped profile samples it.
bool anySampleInside(int rows, int cols, const Lin2f& line, float t0, float t1, float step, float width) {
  // Pixel centres lie at whole coordinates, so the last valid position is rows − 1 or cols − 1.
  // NaN fails every comparison and counts as outside.
  auto inside = [&](float x, float y) {
    return x >= 0.0f && y >= 0.0f && x <= static_cast<float>(rows - 1) && y <= static_cast<float>(cols - 1);
  };
  // One sample across a finite line of some length whose first sample lies inside: the loop
  // below says yes at once (it moves that sample by zero times the normal).
  if (!(width > 1.0f) && std::isfinite(line.d.x) && std::isfinite(line.d.y) && (line.d.x != 0 || line.d.y != 0) &&
      step > 0.0f && t1 >= t0) {
    const float t = t0 + static_cast<float>(0) * step;
    if (inside(line.p.x + t * line.d.x, line.p.y + t * line.d.y)) return true;
  }
  const double len = std::hypot(line.d.x, line.d.y);
  if (!(len > 0) || !(step > 0.0f) || !(t1 >= t0)) return false;
  // The small addend keeps the end sample when the division falls just short. From 0 to 10 with a
  // float step of 0.1 the quotient is about 99.9999985, which would floor to 99; with the addend
  // it gives 100, and so 101 samples.
  const double nd = std::floor((static_cast<double>(t1) - t0) / step + 1e-4) + 1;
  if (!std::isfinite(nd) || nd > (1 << 24)) return true;  // let the sampler report it
  const int n = static_cast<int>(nd);
  const float nx = static_cast<float>(-line.d.y / len), ny = static_cast<float>(line.d.x / len);
  // The width is rounded to a whole number of parallel lines one unit apart, centred on the line:
  // a width of 5 gives h = 2, offsets −2 … 2.
  const int across = width > 1.0f ? static_cast<int>(std::lround(width)) : 1;
  const float h = 0.5f * static_cast<float>(across - 1);
  for (int i = 0; i < n; ++i) {
    const float t = t0 + static_cast<float>(i) * step;
    const float cx = line.p.x + t * line.d.x, cy = line.p.y + t * line.d.y;
    // The image area is convex, so when both outermost points are inside, the ones between them
    // are too.
    if (inside(cx - h * nx, cy - h * ny) && inside(cx + h * nx, cy + h * ny)) return true;
  }
  return false;
}

// ---- fits ---------------------------------------------------------------------------------

using M3 = std::array<double, 9>;

// Row-major product. With row vectors, a is applied first and b second.
M3 mul(const M3& a, const M3& b) {
  M3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
  return r;
}

struct Pair {
  P p, q, n;  // model point, found point, unit direction (normalised coordinates)
};

// The pairs in coordinates centred on the model points' mean and scaled to unit RMS radius;
// `toNorm` maps original points to normalised ones, `fromNorm` back.
bool normalisedPairs(ArrState state, const void* lines, const void* points, int least, const char* routine,
                     std::vector<Pair>& pairs, M3& toNorm, M3& fromNorm) {
  if (!detail::checkVec(state, lines, t::Lin2f, routine) || !detail::checkVec(state, points, t::XYf, routine))
    return false;
  const int n = vecLen(lines);
  // Line i and point i form a pair by index, so the two vectors must have equal length.
  if (vecLen(points) != n) {
    fail(state, "%s: %d lines but %d points", routine, n, vecLen(points));
    return false;
  }
  if (n < least) {
    fail(state, "%s: %d pairs, at least %d needed", routine, n, least);
    return false;
  }
  const Lin2f* l = vecData<Lin2f>(lines);
  const XYf* q = vecData<XYf>(points);
  // Centre and scale come from the model points alone. The found points get the same mapping,
  // which keeps the displacement between the two sets intact.
  double mx = 0, my = 0;
  for (int i = 0; i < n; ++i) {
    mx += l[i].p.x;
    my += l[i].p.y;
  }
  mx /= n;
  my /= n;
  double r2 = 0;
  for (int i = 0; i < n; ++i) r2 += (l[i].p.x - mx) * (l[i].p.x - mx) + (l[i].p.y - my) * (l[i].p.y - my);
  // For a square with corners (0, 0) and (10, 10) the mean is (5, 5), sigma is √50 ≈ 7.07, and the
  // corner (10, 10) becomes about (0.707, 0.707).
  double sigma = std::sqrt(r2 / n);
  // Coinciding model points have no extent; a scale of 1 avoids dividing by zero.
  if (!(sigma > 1e-12) || !std::isfinite(sigma)) sigma = 1;
  pairs.clear();
  for (int i = 0; i < n; ++i) {
    const double len = std::hypot(l[i].d.x, l[i].d.y);
    if (!std::isfinite(len) || !std::isfinite(q[i].x) || !std::isfinite(q[i].y)) {
      fail(state, "%s: pair %d is not a number", routine, i);
      return false;
    }
    // A line without direction gets a zero normal. Its equation is then all zeros and does not
    // influence the fit.
    Pair pr{P{(l[i].p.x - mx) / sigma, (l[i].p.y - my) / sigma}, P{(q[i].x - mx) / sigma, (q[i].y - my) / sigma},
            len > 0 ? P{l[i].d.x / len, l[i].d.y / len} : P{0, 0}};
    pairs.push_back(pr);
  }
  toNorm = M3{1 / sigma, 0, 0, 0, 1 / sigma, 0, -mx / sigma, -my / sigma, 1};
  fromNorm = M3{sigma, 0, 0, 0, sigma, 0, mx, my, 1};
  return true;
}

// Least squares (minimum norm when underdetermined) of J·x = r, through the eigen
// decomposition of JᵀJ. Directions a thousand times less determined than the best one
// (eigenvalue below 1e-6 of the largest) are left out: along a nearly straight outline
// the shift along it would otherwise follow the noise of the edges by whole pixels.
bool solveLs(const std::vector<std::vector<double>>& rows, const std::vector<double>& rhs, int k,
             std::vector<double>& x) {
  // Only JᵀJ (k × k) and Jᵀr are accumulated, so the size of the eigen problem does not depend on
  // the number of pairs.
  cv::Mat N = cv::Mat::zeros(k, k, CV_64F), b = cv::Mat::zeros(k, 1, CV_64F);
  for (size_t i = 0; i < rows.size(); ++i)
    for (int a = 0; a < k; ++a) {
      const double ja = rows[i][static_cast<size_t>(a)];
      b.at<double>(a, 0) += ja * rhs[i];
      for (int c = 0; c < k; ++c) N.at<double>(a, c) += ja * rows[i][static_cast<size_t>(c)];
    }
  cv::Mat values, vectors;
  if (!cv::eigen(N, values, vectors)) return false;
  // cv::eigen sorts the eigenvalues in descending order and stores the eigenvectors as rows, so
  // entry 0 is the largest. If it is not positive, no equation constrains anything and the solve
  // fails.
  const double top = values.at<double>(0, 0);
  if (!(top > 0) || !std::isfinite(top)) return false;
  x.assign(static_cast<size_t>(k), 0.0);
  for (int e = 0; e < k; ++e) {
    const double l = values.at<double>(e, 0);
    // Skipped directions contribute nothing to x. If all normals are (0, 1), the column of the x
    // shift is zero, its eigenvalue is 0, and that shift stays 0.
    if (!(l > top * 1e-6)) continue;
    double proj = 0;
    for (int a = 0; a < k; ++a) proj += vectors.at<double>(e, a) * b.at<double>(a, 0);
    for (int a = 0; a < k; ++a) x[static_cast<size_t>(a)] += vectors.at<double>(e, a) * proj / l;
  }
  for (double v : x)
    if (!std::isfinite(v)) return false;
  return true;
}

double dot(const P& a, const P& b) { return a.x * b.x + a.y * b.y; }

// Combines "to normalised, fit, back" into one matrix and scales it so that its last entry is 1.
// Affine fits already have that entry at 1 up to rounding; the projective fit generally needs the
// division. `out` is written only when all entries are finite. Answers 1 on success, 0 with the
// error in the state.
int finish(M33f& out, ArrState state, const M3& toNorm, const M3& m, const M3& fromNorm, const char* routine) {
  M3 r = mul(mul(toNorm, m), fromNorm);
  if (std::fabs(r[8]) > 1e-300 && r[8] != 1.0) {
    const double w = r[8];
    for (double& v : r) v /= w;
  }
  for (double v : r)
    if (!std::isfinite(v)) {
      fail(state, "%s: the fit failed", routine);
      return 0;
    }
  for (int i = 0; i < 9; ++i) out.m[i] = static_cast<float>(r[static_cast<size_t>(i)]);
  return 1;
}

// The percent threshold of the peak values pv (most negative, most positive) of a profile.
float thresholdFromPeaks(XYf pv, float gain, const TraceEdgeSettings& s) {
  float r;
  // Outside peak mode the largest value counts whatever the polarity; in peak mode the side that
  // the polarity selects, or the stronger of both.
  if (s.edgeMode != efPeak) r = pv.y;
  else if (s.polarity == epLightToDark) r = -pv.x;
  else if (s.polarity == epDarkToLight) r = pv.y;
  else r = std::max(-pv.x, pv.y);
  // The peak values contain the filter's gain and s.threshold does not, so the gain is divided out
  // before the two are compared. With pv = (−80, 120), percent 50, gain 2 and no fixed polarity,
  // the result is 120 · 50 / 200 = 30; a threshold of 40 would win over it.
  const float k = gain != 0.0f ? gain : 1.0f;
  return std::max(r * s.percent / (100.0f * k), s.threshold);
}

}  // namespace

// Length of the open path; the way from the last point back to the first is not counted. Empty and
// single-point vectors give 0, and −1 marks an error.
double _pathLength2f(ArrState state, const void* points) {
  detail::Trace trace(state, "_pathLength2f");
  if (!detail::checkState(state)) return -1;
  std::vector<P> p;
  if (!pointsOf(state, points, "_pathLength2f", p)) return -1;
  double sum = 0;
  for (size_t i = 1; i < p.size(); ++i) sum += segLength(p[i - 1], p[i]);
  return sum;
}

void* _stepPolygonNormals2f(ArrState state, const void* points, int n) {
  return stepNormals(state, points, n, true, "_stepPolygonNormals2f");
}

void* _stepPathNormals2f(ArrState state, const void* points, int n) {
  return stepNormals(state, points, n, false, "_stepPathNormals2f");
}

// The same positions as _stepPathNormals2f as a plain "XYf" vector. Errors are reported under that
// routine's name.
void* stepPathPoints2f(ArrState state, const void* points, int n) {
  return stepNormals(state, points, n, false, "_stepPathNormals2f", true);
}

// Takes the line as separate numbers and reports the range really sampled. `first` and `last` may
// be null and are written only on success.
void* _bilInterpolateClipWideLin2f(ArrState state, const void* image, float px, float py, float dx, float dy,
                                   float t0, float t1, float step, float width, float* first, float* last) {
  float f = t0;
  void* v = _bilInterpolateClipWideLin2f(state, image, Lin2f{XYf{px, py}, XYf{dx, dy}}, t0, t1, step, width, &f);
  if (!v) return nullptr;
  if (first) *first = f;
  // With the first sample at 3, five samples and a step of 0.5, the last is at 5. An empty profile
  // gives last = first.
  if (last) *last = f + static_cast<float>(std::max(0, vecLen(v) - 1)) * step;
  return v;
}

// The overload without a buffer makes a temporary vector, which fillPeaks copies into `peaks` and
// releases. The two functions below work the same way.
void* _findPeaks(ArrState state, const void* profile, float threshold, void* peaks) {
  return fillPeaks(state, _findPeaks(state, profile, threshold), peaks, "_findPeaks");
}

void* _findPeaks2(ArrState state, const void* profile, float threshold, float maximum, void* peaks) {
  return fillPeaks(state, _findPeaks2(state, profile, threshold, maximum), peaks, "_findPeaks2");
}

void* _findThresholds(ArrState state, const void* profile, float threshold, void* peaks) {
  return fillPeaks(state, _findThresholds(state, profile, threshold), peaks, "_findThresholds");
}

// The answer has the gain divided out, so a caller must multiply it by the gain before comparing
// it with filtered values. `maximumTimesGain` tells whether s.maximum is also to be brought to the
// scale of the filtered profile.
float traceEdgeThreshold(ArrState state, const void* profile, float gain, const TraceEdgeSettings& s,
                         bool maximumTimesGain) {
  if (!s.percentActive) return s.threshold;
  XYf pv{0, 0};
  if (s.percentOfValues) {
    // This branch reads the data directly, so `profile` must be a valid float vector. It takes the
    // extreme values themselves instead of the peaks.
    const float* v = vecData<float>(profile);
    const int n = vecLen(profile);
    if (n > 0) pv = XYf{*std::min_element(v, v + n), *std::max_element(v, v + n)};
  } else {
    const float maximum = maximumTimesGain ? s.maximum * gain : s.maximum;
    if (!_findPeakValues(state, profile, s.maximumActive ? 1 : 0, maximum, pv)) return s.threshold;
  }
  return thresholdFromPeaks(pv, gain, s);
}

namespace {

// traceEdgeThreshold over the n values of a filtered profile that is known to be valid.
float thresholdOf(const float* v, int n, float gain, const TraceEdgeSettings& s) {
  // Must keep to the same rules as traceEdgeThreshold with maximumTimesGain set; a change to one
  // belongs in the other too.
  if (!s.percentActive) return s.threshold;
  XYf pv{0, 0};
  if (s.percentOfValues) {
    if (n > 0) pv = XYf{*std::min_element(v, v + n), *std::max_element(v, v + n)};
  } else if (!findPeakValuesOf(v, n, s.maximumActive ? 1 : 0, s.maximum * gain, pv)) {
    return s.threshold;
  }
  return thresholdFromPeaks(pv, gain, s);
}

}  // namespace

// Leaves the edges in b.edges as (position t on the line, strength). True with an empty list means
// that there are no edges; false means bad arguments or a failed sampling. The buffers in `b` are
// overwritten by each call, so concurrent calls need separate ones.
bool traceLineEdgesInto(const void* image, const Lin2f& line, float t0, float t1, float step,
                        const TraceEdgeSettings& s, TraceEdgeBuffers& b) {
  b.edges.clear();
  if (!isMatr(image) || (arrType(image) != t::uint8 && arrType(image) != t::Float)) return false;
  if (!(step > 0.0f)) return false;
  if (s.base < 1 || s.count < 0 || s.differentiation < 0) return false;
  if (s.edgeMode != efPeak && s.edgeMode != efThreshold) return true;
  // The profile, filter and search go through the edge library's buffer forms (the same values
  // as its arrays).  Sampling succeeds only where a sample lies inside; where it fails, a line
  // with none inside has no edges.
  float first = t0;
  if (!sampleClipWide(image, line, t0, t1, step, s.width, b.profile, first))
    return !anySampleInside(arrRows(image), arrCols(image), line, t0, t1, step, s.width);
  const int np = static_cast<int>(b.profile.size());
  // A profile too short for the filter is an ordinary result without edges, not an error.
  if (np < minTraceLength(s.base, s.count, s.differentiation)) return true;
  smoothDiffInto(b.profile.data(), np, s.base, s.count, s.differentiation, b.filtered);
  // Filtering shifts positions; this leads from an index in the filtered profile back to the
  // sampled one. Base 3, count 2 and differentiation 1 give 0.5 · (2 · 2 + 1) = 2.5. A peak at 4
  // with first = 10 and step 0.5 then lies at t = 10 + 6.5 · 0.5 = 13.25.
  const float offset = 0.5f * static_cast<float>(s.count * (s.base - 1) + s.differentiation);
  // Limits are multiplied by the gain before the search and strengths divided by it afterwards.
  // With differentiation 2, a threshold of 10 searches at 20, and a peak of 36 is reported as 18.
  const float gain = s.differentiation > 0 ? static_cast<float>(s.differentiation) : 1.0f;
  const int nd = static_cast<int>(b.filtered.size());
  const float th = thresholdOf(b.filtered.data(), nd, gain, s);
  if (s.edgeMode == efPeak)
    findPeaksInto(b.filtered.data(), nd, th * gain, s.maximumActive ? s.maximum * gain : HUGE_VALF, b.peaks);
  else
    findThresholdsInto(b.filtered.data(), nd, th * gain, b.peaks);
  // A sign of 0 makes the product below 0, so edges of both directions pass; −1 keeps the falling
  // ones and 1 the rising ones.
  const float sign = s.polarity == epLightToDark ? -1.0f : (s.polarity == epDarkToLight ? 1.0f : 0.0f);
  for (const XYf& e : b.peaks)
    if (e.y * sign >= 0) b.edges.push_back(XYf{first + (e.x + offset) * step, e.y / gain});
  return true;
}

// Array form of traceLineEdgesInto. It tests the arguments itself first because the buffer form
// only answers false, without a message. A line without edges gives an empty vector, not null.
void* _traceLineEdges(ArrState state, const void* image, const Lin2f& line, float t0, float t1, float step,
                      const TraceEdgeSettings& s) {
  detail::Trace trace(state, "_traceLineEdges");
  if (!detail::checkState(state)) return nullptr;
  if (!isMatr(image) || (arrType(image) != t::uint8 && arrType(image) != t::Float))
    return fail(state, "_traceLineEdges: the image is no \"uint8\" or \"float\" matrix");
  if (!(step > 0.0f)) return fail(state, "_traceLineEdges: step is not positive");
  if (s.base < 1 || s.count < 0 || s.differentiation < 0)
    return fail(state, "_traceLineEdges: bad filter (base %d, count %d, differentiation %d)", s.base, s.count,
                s.differentiation);
  void* out = _newVecAlign(state, t::XYf, 0, 4, 0);
  if (!out) return nullptr;
  // Kept per thread, so the storage is reused from line to line without threads sharing it.
  thread_local TraceEdgeBuffers b;
  if (!traceLineEdgesInto(image, line, t0, t1, step, s, b)) {
    // only the sampling fails here: the array routine says why
    float first = t0;
    _bilInterpolateClipWideLin2f(state, image, line, t0, t1, step, s.width, &first);
    return nullptr;
  }
  const int kept = static_cast<int>(b.edges.size());
  if (kept > vecCap(out)) {
    out = _resizeVec(state, out, kept - vecCap(out));
    if (!out) return nullptr;
  }
  std::copy(b.edges.begin(), b.edges.end(), vecData<XYf>(out));
  setVecLen(out, kept);
  return out;
}

// The answer holds one "XYf" vector per line, in the order of `lines`, and an empty one where a
// line has no edges. It is all or nothing: if one line fails, the results so far are released and
// the answer is null.
void* _findEdgesEx2(ArrState state, const void* image, const void* lines, float t0, float t1, float step,
                    float width, int base, int count, int differentiation, int edgeMode, int polarity,
                    int percentActive, float percent, float threshold, int maximumActive, float maximum) {
  detail::Trace trace(state, "_findEdgesEx2");
  if (!detail::checkState(state)) return nullptr;
  if (!detail::checkVec(state, lines, t::Lin2f, "_findEdgesEx2")) return nullptr;
  TraceEdgeSettings s;
  s.width = width;
  s.base = base;
  s.count = count;
  s.differentiation = differentiation;
  s.edgeMode = edgeMode;
  s.polarity = polarity;
  s.percentActive = percentActive != 0;
  s.percent = percent;
  s.threshold = threshold;
  s.maximumActive = maximumActive != 0;
  s.maximum = maximum;
  const int n = vecLen(lines);
  void* out = _newVecAlign(state, t::arr, n, n, 0);
  if (!out) return nullptr;
  // No slot holds an undefined pointer while the lines are being traced.
  for (int i = 0; i < n; ++i) static_cast<void**>(out)[i] = nullptr;
  for (int i = 0; i < n; ++i) {
    void* e = _traceLineEdges(state, image, vecData<Lin2f>(lines)[i], t0, t1, step, s);
    if (!e) {
      for (int j = 0; j < i; ++j) _delArr(state, static_cast<void**>(out)[j]);
      _delArr(state, out);
      return nullptr;
    }
    static_cast<void**>(out)[i] = e;
  }
  return out;
}

// With maximumActive 0 the maximum passed on is ignored and peaks have no upper limit.
void* _findEdgesEx(ArrState state, const void* image, const void* lines, float t0, float t1, float step,
                   float width, int base, int count, int differentiation, int edgeMode, int polarity,
                   int percentActive, float percent, float threshold) {
  return _findEdgesEx2(state, image, lines, t0, t1, step, width, base, count, differentiation, edgeMode, polarity,
                       percentActive, percent, threshold, 0, 0.0f);
}

// Fits a rotation and a shift. Only the distance along each line's direction counts, so a found
// point may lie anywhere along its edge. The two unnamed integers have no effect. Two pairs
// suffice because solveLs gives the smallest step when there are fewer equations than unknowns.
int _edgeMatch3(M33f& out, ArrState state, const void* lines, const void* points, int, int) {
  detail::Trace trace(state, "_edgeMatch3");
  if (!detail::checkState(state)) return 0;
  std::vector<Pair> pr;
  M3 toNorm, fromNorm;
  if (!normalisedPairs(state, lines, points, 2, "_edgeMatch3", pr, toNorm, fromNorm)) return 0;
  // Gauss-Newton on (angle, shift) from the identity.
  double a = 0, tx = 0, ty = 0;
  std::vector<std::vector<double>> rows(pr.size(), std::vector<double>(3));
  std::vector<double> rhs(pr.size());
  std::vector<double> x;
  // Running through all 50 rounds is not an error; the last values are used.
  for (int it = 0; it < 50; ++it) {
    const double c = std::cos(a), s = std::sin(a);
    for (size_t i = 0; i < pr.size(); ++i) {
      const P& p = pr[i].p;
      const P m{p.x * c - p.y * s + tx, p.x * s + p.y * c + ty};
      // The derivative of m by the angle. For p = (1, 0), n = (0, 1) and angle 0 it is (0, 1) and
      // the row is {1, 0, 1}: turning and shifting in y move this point alike, and only other
      // pairs tell them apart.
      const P da{-p.x * s - p.y * c, p.x * c - p.y * s};
      rows[i] = {dot(da, pr[i].n), pr[i].n.x, pr[i].n.y};
      rhs[i] = dot(P{pr[i].q.x - m.x, pr[i].q.y - m.y}, pr[i].n);
    }
    if (!solveLs(rows, rhs, 3, x)) {
      fail(state, "_edgeMatch3: the fit failed");
      return 0;
    }
    a += x[0];
    tx += x[1];
    ty += x[2];
    if (std::fabs(x[0]) + std::fabs(x[1]) + std::fabs(x[2]) < 1e-13) break;
  }
  // Computed anew, since the last step changed the angle after the loop's own values were taken.
  const double c = std::cos(a), s = std::sin(a);
  return finish(out, state, toNorm, M3{c, s, 0, -s, c, 0, tx, ty, 1}, fromNorm, "_edgeMatch3");
}

// With 4 parameters fits a scale per axis and a shift, with 6 a full affine mapping. Both are
// linear, so one solve is enough.
int _edgeMatch46(M33f& out, ArrState state, const void* lines, const void* points, int params) {
  detail::Trace trace(state, "_edgeMatch46");
  if (!detail::checkState(state)) return 0;
  if (params != 4 && params != 6) {
    fail(state, "_edgeMatch46: %d parameters (4 or 6)", params);
    return 0;
  }
  std::vector<Pair> pr;
  M3 toNorm, fromNorm;
  if (!normalisedPairs(state, lines, points, params == 4 ? 2 : 3, "_edgeMatch46", pr, toNorm, fromNorm)) return 0;
  std::vector<std::vector<double>> rows;
  std::vector<double> rhs, x;
  // The unknowns are deviations from the identity. Whatever the normals leave undetermined
  // therefore stays near "no change" instead of collapsing to zero: with all normals (1, 0), the y
  // scale stays 1 and the y shift 0.
  for (const Pair& e : pr) {
    const P& p = e.p;
    const P& n = e.n;
    if (params == 4) rows.push_back({p.x * n.x, p.y * n.y, n.x, n.y});
    else rows.push_back({p.x * n.x, p.x * n.y, p.y * n.x, p.y * n.y, n.x, n.y});
    rhs.push_back(dot(P{e.q.x - p.x, e.q.y - p.y}, n));
  }
  if (!solveLs(rows, rhs, params, x)) {
    fail(state, "_edgeMatch46: the fit failed");
    return 0;
  }
  const M3 m = params == 4 ? M3{1 + x[0], 0, 0, 0, 1 + x[1], 0, x[2], x[3], 1}
                           : M3{1 + x[0], x[1], 0, x[2], 1 + x[3], 0, x[4], x[5], 1};
  return finish(out, state, toNorm, m, fromNorm, "_edgeMatch46");
}

// Fits a projective mapping whose last entry is fixed at 1 in normalised coordinates, which leaves
// eight unknowns and so needs eight pairs.
int _edgeMatch8(M33f& out, ArrState state, const void* lines, const void* points) {
  detail::Trace trace(state, "_edgeMatch8");
  if (!detail::checkState(state)) return 0;
  std::vector<Pair> pr;
  M3 toNorm, fromNorm;
  if (!normalisedPairs(state, lines, points, 8, "_edgeMatch8", pr, toNorm, fromNorm)) return 0;
  // The condition ((u, v) − w·q)·n = 0 is linear in the entries; solved, then again with each
  // row weighted by 1 / w so that the residuals approach distances.
  std::vector<double> x(8, 0.0);
  std::vector<double> weight(pr.size(), 1.0);
  for (int it = 0; it < 4; ++it) {
    std::vector<std::vector<double>> rows;
    std::vector<double> rhs;
    for (size_t i = 0; i < pr.size(); ++i) {
      const P& p = pr[i].p;
      const P& n = pr[i].n;
      const double qn = dot(pr[i].q, n), w = weight[i];
      // From ((u, v) − w·q)·n = 0 with w = 1 + p.x·x[6] + p.y·x[7]: the terms with unknowns stand
      // here, and the constant rest, (q − p)·n, goes to the right side. Both sides carry the same
      // weight.
      rows.push_back({w * p.x * n.x, w * p.x * n.y, w * p.y * n.x, w * p.y * n.y, w * n.x, w * n.y, -w * p.x * qn,
                      -w * p.y * qn});
      rhs.push_back(w * dot(P{pr[i].q.x - p.x, pr[i].q.y - p.y}, n));
    }
    if (!solveLs(rows, rhs, 8, x)) {
      fail(state, "_edgeMatch8: the fit failed");
      return 0;
    }
    for (size_t i = 0; i < pr.size(); ++i) {
      // The linear residual is w times the real distance, so w = 2 calls for a weight of 0.5. Near
      // w = 0 the weight would explode and 1 is used instead.
      const double w = pr[i].p.x * x[6] + pr[i].p.y * x[7] + 1;
      weight[i] = std::fabs(w) > 1e-9 ? 1.0 / std::fabs(w) : 1.0;
    }
  }
  // x[6] and x[7] go into the third column, which produces w for row vectors.
  const M3 m{1 + x[0], x[1], x[6], x[2], 1 + x[3], x[7], x[4], x[5], 1};
  return finish(out, state, toNorm, m, fromNorm, "_edgeMatch8");
}

}  // namespace kravik
