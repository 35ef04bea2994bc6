/*
 * Maps points and lines between object coordinates and pixels through a 3 × 3 system, optionally
 * with a radial distortion or a camera lens model read from a calibration. The exported calls go
 * through shared helpers that build a Mapper once per call and then run it per point. The inverse
 * needed for the pixel direction is kept per thread, so repeated calls with one system skip the
 * inversion. When neither model is active, arrays and point lists can take AVX2 blocks of four,
 * and scalar loops finish the rest.
 */
#include "platform/kravik/KravikCalib.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// The target attribute and the CPU probe used below are GNU extensions, hence the compiler test.
// Where the macro is not defined, the scalar loops do all the work from index 0.
#define ZYL_CALIB_X86 1
#endif

#include "platform/kravik/KravikInternal.h"

namespace kravik {

using detail::fail;

namespace {

// Double-precision working copy of a system. Element order follows apply: m[0], m[3], m[6] form
// the first output, m[1], m[4], m[7] the second, and m[2], m[5], m[8] the divisor.
struct M3 {
  double m[9];
};

M3 toM3(const M33f& a) {
  M3 r;
  for (int i = 0; i < 9; ++i) r.m[i] = a.m[i];
  return r;
}

// Adjugate divided by the determinant. The result fits the element order of apply, because
// inverting and transposing can be swapped. Returns false, with r untouched, when the determinant
// is exactly 0 or not finite; a very small determinant is still accepted.
bool invert(const M3& a, M3& r) {
  const double* m = a.m;
  double c0 = m[4] * m[8] - m[5] * m[7];
  double c1 = m[5] * m[6] - m[3] * m[8];
  double c2 = m[3] * m[7] - m[4] * m[6];
  double det = m[0] * c0 + m[1] * c1 + m[2] * c2;
  if (det == 0.0 || !std::isfinite(det)) return false;
  double k = 1.0 / det;
  r.m[0] = c0 * k;
  r.m[1] = (m[2] * m[7] - m[1] * m[8]) * k;
  r.m[2] = (m[1] * m[5] - m[2] * m[4]) * k;
  r.m[3] = c1 * k;
  r.m[4] = (m[0] * m[8] - m[2] * m[6]) * k;
  r.m[5] = (m[2] * m[3] - m[0] * m[5]) * k;
  r.m[6] = c2 * k;
  r.m[7] = (m[1] * m[6] - m[0] * m[7]) * k;
  r.m[8] = (m[0] * m[4] - m[1] * m[3]) * k;
  return true;
}

// Row vector (x, y, 1) times the matrix, so the translation sits in m[6] and m[7]: the identity
// with m[6] = 5 and m[7] = 7 takes (1, 2) to (6, 9). The inputs are passed by value, so ox and oy
// may be the caller's own x and y.
inline void apply(const M3& a, double x, double y, double& ox, double& oy) {
  const double* m = a.m;
  double u = x * m[0] + y * m[3] + m[6];
  double v = x * m[1] + y * m[4] + m[7];
  double w = x * m[2] + y * m[5] + m[8];
  // Division by 1 would change nothing and is skipped. With w = 0 the undivided u and v are
  // returned, so no infinity arises from the division. A NaN w passes both tests and makes the
  // result NaN.
  if (w != 0.0 && w != 1.0) {
    u /= w;
    v /= w;
  }
  ox = u;
  oy = v;
}

#if ZYL_CALIB_X86
// apply over n points (x, y pairs of floats) into floats, four at a time; answers how many it
// mapped.  The same operations in the same order per point.
__attribute__((target("avx2"))) int applyAvx2(const M3& a, const float* s, float* d, int n) {
  const double* m = a.m;
  const __m256d m0 = _mm256_set1_pd(m[0]), m1 = _mm256_set1_pd(m[1]), m2 = _mm256_set1_pd(m[2]);
  const __m256d m3 = _mm256_set1_pd(m[3]), m4 = _mm256_set1_pd(m[4]), m5 = _mm256_set1_pd(m[5]);
  const __m256d m6 = _mm256_set1_pd(m[6]), m7 = _mm256_set1_pd(m[7]), m8 = _mm256_set1_pd(m[8]);
  const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0);
  int j = 0;
  for (; j + 4 <= n; j += 4) {
    const __m256 p = _mm256_loadu_ps(s + 2 * j);  // x0 y0 x1 y1 | x2 y2 x3 y3
    // The halves x0 y0 x1 y1 and x2 y2 x3 y3 are split into x0…x3 and y0…y3, then widened to
    // double so that the arithmetic has the precision of the scalar path.
    const __m128 xs = _mm_shuffle_ps(_mm256_castps256_ps128(p), _mm256_extractf128_ps(p, 1), _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 ys = _mm_shuffle_ps(_mm256_castps256_ps128(p), _mm256_extractf128_ps(p, 1), _MM_SHUFFLE(3, 1, 3, 1));
    const __m256d x = _mm256_cvtps_pd(xs), y = _mm256_cvtps_pd(ys);
    __m256d u = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(x, m0), _mm256_mul_pd(y, m3)), m6);
    __m256d v = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(x, m1), _mm256_mul_pd(y, m4)), m7);
    const __m256d w = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(x, m2), _mm256_mul_pd(y, m5)), m8);
    // The unordered "not equal" comparison is also true for NaN, which matches the scalar != test.
    // A lane whose w is 0 or 1 keeps its undivided value in the blend.
    const __m256d divide = _mm256_and_pd(_mm256_cmp_pd(w, zero, _CMP_NEQ_UQ), _mm256_cmp_pd(w, one, _CMP_NEQ_UQ));
    if (_mm256_movemask_pd(divide)) {
      u = _mm256_blendv_pd(u, _mm256_div_pd(u, w), divide);
      v = _mm256_blendv_pd(v, _mm256_div_pd(v, w), divide);
    }
    const __m128 fu = _mm256_cvtpd_ps(u), fv = _mm256_cvtpd_ps(v);
    _mm_storeu_ps(d + 2 * j, _mm_unpacklo_ps(fu, fv));
    _mm_storeu_ps(d + 2 * j + 4, _mm_unpackhi_ps(fu, fv));
  }
  // The count is a multiple of four, and the caller maps the remaining points itself: for n = 10
  // this returns 8, leaving points 8 and 9.
  return j;
}

// Four points' system mapping in floats from their coordinates as floats, as apply and the
// conversion to float give it.
__attribute__((target("avx2"), always_inline)) inline void apply4(const M3& a, __m128 xs, __m128 ys, __m128& fu,
                                                                 __m128& fv) {
  // The sums and the divide mask must stay in step with apply and applyAvx2, since callers mix
  // blocks and single points within one array.
  const double* m = a.m;
  const __m256d x = _mm256_cvtps_pd(xs), y = _mm256_cvtps_pd(ys);
  __m256d u = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(x, _mm256_set1_pd(m[0])), _mm256_mul_pd(y, _mm256_set1_pd(m[3]))),
                            _mm256_set1_pd(m[6]));
  __m256d v = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(x, _mm256_set1_pd(m[1])), _mm256_mul_pd(y, _mm256_set1_pd(m[4]))),
                            _mm256_set1_pd(m[7]));
  const __m256d w = _mm256_add_pd(
      _mm256_add_pd(_mm256_mul_pd(x, _mm256_set1_pd(m[2])), _mm256_mul_pd(y, _mm256_set1_pd(m[5]))), _mm256_set1_pd(m[8]));
  const __m256d divide = _mm256_and_pd(_mm256_cmp_pd(w, _mm256_setzero_pd(), _CMP_NEQ_UQ),
                                       _mm256_cmp_pd(w, _mm256_set1_pd(1.0), _CMP_NEQ_UQ));
  if (_mm256_movemask_pd(divide)) {
    u = _mm256_blendv_pd(u, _mm256_div_pd(u, w), divide);
    v = _mm256_blendv_pd(v, _mm256_div_pd(v, w), divide);
  }
  fu = _mm256_cvtpd_ps(u), fv = _mm256_cvtpd_ps(v);
}

// Lines through the system alone, four at a time, as the mapping of their two ends gives them;
// answers how many it mapped.
__attribute__((target("avx2"))) int applyLinesAvx2(const M3& a, const Lin2f* s, Lin2f* d, int n) {
  int j = 0;
  for (; j + 4 <= n; j += 4) {
    // Reads each Lin2f as four consecutive floats, p.x, p.y, d.x, d.y, so this depends on that
    // member order and on the struct having no padding.
    const float* f = reinterpret_cast<const float*>(s + j);
    __m128 px = _mm_loadu_ps(f), py = _mm_loadu_ps(f + 4), dx = _mm_loadu_ps(f + 8), dy = _mm_loadu_ps(f + 12);
    _MM_TRANSPOSE4_PS(px, py, dx, dy);  // rows: p.x, p.y, d.x, d.y of the four lines
    __m128 pu, pv, qu, qv;
    apply4(a, px, py, pu, pv);
    // The end point is summed in float before widening, just as the scalar path sums p + d before
    // passing it to map. Summing in double could round differently.
    apply4(a, _mm_add_ps(px, dx), _mm_add_ps(py, dy), qu, qv);
    // A line is stored as start and direction, so the mapped direction is the difference of the
    // two mapped ends, taken in float as in the scalar loop.
    __m128 ox = pu, oy = pv, ex = _mm_sub_ps(qu, pu), ey = _mm_sub_ps(qv, pv);
    _MM_TRANSPOSE4_PS(ox, oy, ex, ey);
    float* o = reinterpret_cast<float*>(d + j);
    _mm_storeu_ps(o, ox), _mm_storeu_ps(o + 4, oy), _mm_storeu_ps(o + 8, ex), _mm_storeu_ps(o + 12, ey);
  }
  return j;
}

// The processor is asked once; the static keeps the answer for later calls.
bool haveAvx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}

// An infinity or a NaN minus itself is NaN, and a NaN stays in the sum, so one comparison at the
// end covers all nine entries. This needs IEEE arithmetic: a build that assumes there are no NaNs
// could fold the test away.
bool finiteSystem(const M3& a) {
  double probe = 0;  // 0 when every entry is finite, else NaN
  for (double v : a.m) probe += v - v;
  return probe == 0;
}

// The same probe as finiteSystem, over both coordinates of n points.
bool finitePoints(const XYf* p, int n) {
  float probe = 0;
  for (int k = 0; k < n; ++k) probe += (p[k].x - p[k].x) + (p[k].y - p[k].y);
  return probe == 0;
}
#endif

// Radial model about the centre (cr, cc): an offset is scaled by 1 + k1·q + k2·q², where q is the
// squared radius divided by n2. With centre 0, n2 = 100, k1 = 0.1 and k2 = 0, the point (10, 0)
// has q = 1 and moves to (11, 0).
struct Distortion {
  bool on = false;
  double cr = 0, cc = 0, k1 = 0, k2 = 0, n2 = 1;

  void distort(double x, double y, double& ox, double& oy) const {
    double dx = x - cr, dy = y - cc;
    double q = (dx * dx + dy * dy) / n2;
    double f = 1.0 + k1 * q + k2 * q * q;
    ox = cr + dx * f;
    oy = cc + dy * f;
  }
  // Newton on the radius: r·f(r) = s with s the distorted radius.
  bool undistort(double x, double y, double& ox, double& oy) const {
    double dx = x - cr, dy = y - cc;
    double s = std::sqrt(dx * dx + dy * dy);
    // The centre maps to itself. Returning here also avoids the 0 / 0 in r / s further down.
    if (s == 0.0) {
      ox = x;
      oy = y;
      return true;
    }
    // Starts from the distorted radius. In the example above s = 11, the first step is about 0.98
    // and gives r ≈ 10.02, and the iteration settles at 10.
    double r = s;
    for (int it = 0; it < 50; ++it) {
      double q = r * r / n2;
      double g = r * (1.0 + k1 * q + k2 * q * q) - s;
      // Derivative of r·f(r) by r. Once it is no longer positive, the distorted radius stops
      // growing with r, and Newton could land on a different solution.
      double dg = 1.0 + 3.0 * k1 * q + 5.0 * k2 * q * q;
      if (dg <= 0.0) return false;  // beyond the model's monotone range
      double step = g / dg;
      r -= step;
      if (std::fabs(step) < 1e-12 * (1.0 + s)) break;
    }
    // The loop may also end after 50 steps without converging, and NaN input runs through to here.
    // Both the range test and the residual test must therefore pass before a result is written.
    if (!std::isfinite(r) || r < 0.0) return false;
    double q = r * r / n2;
    if (std::fabs(r * (1.0 + k1 * q + k2 * q * q) - s) > 1e-9 * (1.0 + s)) return false;
    // Only the length of the offset changes, not its direction, so scaling by r / s recovers the
    // point.
    double k = r / s;
    ox = cr + dx * k;
    oy = cc + dy * k;
    return true;
  }
};

// Whether a tag reads `name`; inline, since every mapping looks up a calibration's children.
inline bool tagIs(const char* tag, const char* name) {
  for (;; ++tag, ++name) {
    if (*tag != *name) return false;
    if (!*tag) return true;
  }
}

// Returns true with d switched off when there is nothing to apply: no calibration, no usable
// "pinCal", or no "distortion" child. A distortion beside an unusable "pinCal" is ignored. False
// is kept for a "distortion" child that is present but malformed.
bool readDistortion(const void* calib, Distortion& d) {
  d = Distortion{};
  // the first "pinCal" and the first "distortion" child, in one pass
  if (!isVec(calib) || arrType(calib) != t::arr) return true;
  void* const* items = vecData<void*>(calib);
  const void* pin = nullptr;
  const void* v = nullptr;
  for (int i = 0, n = vecLen(calib); i < n && !(pin && v); ++i) {
    const char* tag = isArr(items[i]) ? arrTag(items[i]) : nullptr;
    if (!tag) continue;
    if (!pin && tagIs(tag, "pinCal")) pin = items[i];
    else if (!v && tagIs(tag, "distortion")) v = items[i];
  }
  if (!pin || !isVec(pin) || arrType(pin) != t::M33f || vecLen(pin) != 1) return true;  // no calibration
  if (!v) return true;
  if (!isVec(v) || arrType(v) != t::Float || vecLen(v) < 5) return false;
  const float* f = vecData<float>(v);
  // The fifth value is the norm whose square divides the squared radius, so it must be positive.
  // Written as a negated comparison, the test also rejects NaN.
  if (!(f[4] > 0.0f)) return false;
  // With both coefficients 0 the scale factor is 1 everywhere, so the model stays off and the
  // faster system-only paths remain open.
  d.on = f[2] != 0.0f || f[3] != 0.0f;
  d.cr = f[0];
  d.cc = f[1];
  d.k1 = f[2];
  d.k2 = f[3];
  // Widened before squaring, so a large float norm does not overflow.
  d.n2 = static_cast<double>(f[4]) * f[4];
  return true;
}

// A camera calibration of kind 4: pixels = F(D(u, v)) for undistorted normalised camera
// coordinates (u, v), the calibrated plane.
struct Lens {
  bool on = false;
  bool fast = false;  // the single-parameter model
  // f holds the plane-to-pixel terms used by toPixel: scales f[0] and f[1], skew f[2], offsets
  // f[3] and f[4]. d holds three radial and two tangential coefficients; the single-parameter
  // model reads d[0] alone.
  double f[5] = {}, d[5] = {};

  void distort(double u, double v, double& ou, double& ov) const {
    const double r2 = u * u + v * v;
    if (fast) {
      // Closed-form inverse of the division in undistort. With d[0] = 0.25, undistort takes (1, 0)
      // to 1 / 1.25 = 0.8; here r2 = 0.64, the root is 0.6, g = 2 / 1.6 = 1.25, and 0.8 · 1.25
      // gives 1 again. The max keeps the root real for radii outside the model's range.
      const double g = 2 / (1 + std::sqrt(std::max(0.0, 1 - 4 * d[0] * r2)));
      ou = u * g;
      ov = v * g;
      return;
    }
    const double t = 1 + r2 * (d[0] + r2 * (d[1] + r2 * d[2]));
    ou = t * u + 2 * d[3] * u * v + d[4] * (r2 + 2 * u * u);
    ov = t * v + 2 * d[4] * u * v + d[3] * (r2 + 2 * v * v);
  }
  bool undistort(double x, double y, double& ou, double& ov) const {
    if (fast) {
      const double k = 1 + d[0] * (x * x + y * y);
      ou = x / k;
      ov = y / k;
      // A zero denominator gives an infinity or NaN, which is reported as a failure.
      return std::isfinite(ou) && std::isfinite(ov);
    }
    // Two-dimensional Newton iteration starting at the distorted point, which is close to the
    // solution when the distortion is mild.
    double u = x, v = y;
    for (int it = 0; it < 50; ++it) {
      const double r2 = u * u + v * v;
      const double t = 1 + r2 * (d[0] + r2 * (d[1] + r2 * d[2]));
      // Derivative of t by r2. The chain rule brings in 2u and 2v, hence the factors 2·u·tp and
      // 2·v·tp in the matrix below.
      const double tp = d[0] + 2 * d[1] * r2 + 3 * d[2] * r2 * r2;
      double du, dv;
      distort(u, v, du, dv);
      // dD = J·(du, dv) in column form.
      const double a = t + 2 * u * u * tp + 2 * d[3] * v + 6 * d[4] * u;
      // Both off-diagonal derivatives are equal, so this one value serves for both and the
      // determinant is a·dd − b².
      const double b = 2 * u * v * tp + 2 * d[3] * u + 2 * d[4] * v;
      const double dd = t + 2 * v * v * tp + 2 * d[4] * u + 6 * d[3] * v;
      const double det = a * dd - b * b;
      // A nearly singular matrix gives no usable step. The negated form also stops on a NaN
      // determinant.
      if (!(std::fabs(det) > 1e-15)) return false;
      const double ex = du - x, ey = dv - y;
      const double su = (dd * ex - b * ey) / det, sv = (a * ey - b * ex) / det;
      u -= su;
      v -= sv;
      if (std::fabs(su) + std::fabs(sv) < 1e-13 * (1 + std::fabs(u) + std::fabs(v))) break;
    }
    // Distorts the result again and compares it with the input, because the loop can run out of
    // steps without converging. ou and ov are written only after this check.
    double cx, cy;
    distort(u, v, cx, cy);
    if (!std::isfinite(u) || !std::isfinite(v) || std::fabs(cx - x) + std::fabs(cy - y) > 1e-9) return false;
    ou = u;
    ov = v;
    return true;
  }
  void toPixel(double u, double v, double& px, double& py) const {
    double x, y;
    distort(u, v, x, y);
    px = f[0] * x + f[2] * y + f[3];
    py = f[1] * y + f[4];
  }
  bool fromPixel(double px, double py, double& u, double& v) const {
    // y has to be solved first because the skew term f[2]·y enters px. With f = {100, 100, 10, 50,
    // 40}, pixel (155, 90) gives y = 0.5 and then x = (155 − 5 − 50) / 100 = 1.
    const double y = (py - f[4]) / f[1];
    const double x = (px - f[2] * y - f[3]) / f[0];
    return std::isfinite(x) && std::isfinite(y) && undistort(x, y, u, v);
  }
};

const void* lensChild(const void* calib, int i) {
  if (!isVec(calib) || arrType(calib) != t::arr || vecLen(calib) <= i) return nullptr;
  const void* c = vecData<void*>(calib)[i];
  return isArr(c) ? c : nullptr;
}

// True with the lens off when the calibration is not of this kind; false only when a scale is 0.
// isLensCalibration has already checked the types and lengths of children 1 and 2, so they are
// read here without further tests.
bool readLens(const void* calib, Lens& lens) {
  lens = Lens{};
  if (!isLensCalibration(calib)) return true;
  const double* f = vecData<double>(lensChild(calib, 1));
  const double* d = vecData<double>(lensChild(calib, 2));
  for (int i = 0; i < 5; ++i) {
    lens.f[i] = f[i];
    lens.d[i] = d[i];
  }
  // Both scales are divisors in fromPixel. They are tested for either direction, so a calibration
  // is accepted or refused alike both ways.
  if (!(lens.f[0] != 0) || !(lens.f[1] != 0)) return false;
  const void* model = lensChild(calib, 6);
  // The bytes need no terminator: a two-byte "D1" matches, and so does "D1" followed by a zero
  // byte, but "D12" does not. The length is tested first so that nothing past the end is read.
  lens.fast = model && isVec(model) && arrType(model) == t::uint8 && vecLen(model) >= 2 &&
              std::strncmp(reinterpret_cast<const char*>(vecData<uint8_t>(model)), "D1", 2) == 0 &&
              (vecLen(model) == 2 || vecData<uint8_t>(model)[2] == 0);
  lens.on = true;
  return true;
}

// The mapping of one direction, prepared once per call.
struct Mapper {
  // Set up by prepare. The two directions run the same stages in opposite order, and a change to
  // one branch needs its mirror in the other or round trips no longer agree.
  bool toPix;
  M3 sys;  // toPix: inverse(M); else M
  Distortion dist;
  Lens lens;

  bool map(float x, float y, float& ox, float& oy) const {
    double u, v;
    // Towards pixels nothing can fail, so this branch always reaches the return of true. The
    // stages write back into u and v, which works because each takes its inputs by value.
    if (toPix) {
      apply(sys, x, y, u, v);
      if (dist.on) dist.distort(u, v, u, v);
      if (lens.on) lens.toPixel(u, v, u, v);
    } else {
      u = x;
      v = y;
      // A point that the lens or the distortion model cannot invert ends the mapping before ox and
      // oy are written.
      if (lens.on && !lens.fromPixel(u, v, u, v)) return false;
      if (dist.on && !dist.undistort(u, v, u, v)) return false;
      apply(sys, u, v, u, v);
    }
    ox = static_cast<float>(u);
    oy = static_cast<float>(v);
    return true;
  }
};

// Tools map point after point through one system: its inverse is kept for the next call.
struct LastInverse {
  M33f system;
  M3 inverse;
  bool valid = false;
};
// One entry per thread, so no lock is needed. The reference is valid only on the thread that asked
// for it.
LastInverse& lastInverse() {
  thread_local LastInverse last;
  return last;
}

// The system's inverse, kept for the next call; false where it is singular.
bool keptInverse(const M33f& system, M3& inverse) {
  LastInverse& last = lastInverse();
  // Compares bytes, not values: 0.0 against −0.0 counts as a different system and merely costs
  // another inversion.
  if (last.valid && std::memcmp(&last.system, &system, sizeof system) == 0) {
    inverse = last.inverse;
    return true;
  }
  // A singular system is never stored, so the previous entry stays valid and the failure is found
  // anew on each call.
  if (!invert(toM3(system), inverse)) return false;
  last.system = system, last.inverse = inverse, last.valid = true;
  return true;
}

// Fills all of mp and records the reason in the state on failure. Only the direction to pixels
// needs an inverse, so a singular system is refused there and accepted in the other direction.
bool prepare(ArrState state, const void* calib, const M33f& system, bool toPix, Mapper& mp,
             const char* routine) {
  mp.toPix = toPix;
  if (toPix) {
    if (!keptInverse(system, mp.sys)) {
      fail(state, "%s: singular system", routine);
      return false;
    }
  } else {
    mp.sys = toM3(system);
  }
  if (!readDistortion(calib, mp.dist)) {
    fail(state, "%s: invalid distortion values", routine);
    return false;
  }
  if (!readLens(calib, mp.lens)) {
    fail(state, "%s: invalid focal-plane values", routine);
    return false;
  }
  return true;
}

// Returns either a new array or, for an input marked for overwriting, the input itself. One point
// that cannot be mapped fails the whole call and frees the partial result.
void* mapArray(ArrState state, const void* calib, void* a, const M33f& system, bool toPix,
               const char* routine) {
  detail::Trace trace(state, routine);
  if (!detail::checkState(state)) return nullptr;
  if (!detail::checkArr(state, a, routine)) return nullptr;
  TypeDesc type = arrType(a);
  bool matr = isMatr(a);
  // Lines are accepted as a vector only, and plain floats only as a matrix with two columns, one
  // point per row.
  bool ok = type == t::XYf || (type == t::Lin2f && !matr) || (type == t::Float && matr && arrCols(a) == 2);
  if (!ok) return fail(state, "%s: XYf, Lin2f or two-column float array expected, got %s", routine, type->name);
  Mapper mp;
  if (!prepare(state, calib, system, toPix, mp, routine)) return nullptr;

  int rows = matr ? arrRows(a) : 1;
  int n = matr ? arrCols(a) : vecLen(a);
  bool overwrite = detail::isOverwrite(a);
  // Map into a fresh array first so a failure leaves an overwritten input intact.
  void* out = matr ? _newMatrAlign(state, type, arrRows(a), arrCols(a), 0)
                   : _newVecAlign(state, type, n, n, 0);
  if (!out) return nullptr;
  // A vector is treated as one row. Matrix rows are looked up one by one, so nothing here assumes
  // that they lie back to back.
  for (int r = 0; r < rows; ++r) {
    const void* src = matr ? static_cast<const void*>(matrRow<char>(a, r)) : a;
    void* dst = matr ? static_cast<void*>(matrRow<char>(out, r)) : out;
    if (type == t::Lin2f) {
      const Lin2f* s = static_cast<const Lin2f*>(src);
      Lin2f* d = static_cast<Lin2f*>(dst);
      int j = 0;
#if ZYL_CALIB_X86
      // Vector blocks cover only the bare system; with a distortion or lens active, j stays 0 and
      // the loop below maps every line.
      if (!mp.dist.on && !mp.lens.on && haveAvx2()) j = applyLinesAvx2(mp.sys, s, d, n);
#endif
      for (; j < n; ++j) {
        XYf p, q;
        if (!mp.map(s[j].p.x, s[j].p.y, p.x, p.y) ||
            !mp.map(s[j].p.x + s[j].d.x, s[j].p.y + s[j].d.y, q.x, q.y)) {
          _delArr(state, out);
          return fail(state, "%s: point outside the calibrated range", routine);
        }
        d[j] = Lin2f{p, XYf{q.x - p.x, q.y - p.y}};
      }
    } else {
      // For a float matrix n is 2, the column count, not a number of points: a 100 × 2 matrix is
      // 100 rows of one point each.
      int m = type == t::Float ? 1 : n;  // a float row holds one point
      const float* s = static_cast<const float*>(src);
      float* d = static_cast<float*>(dst);
      if (!mp.dist.on && !mp.lens.on) {
        // the system alone, as map applies it
        int j = 0;
#if ZYL_CALIB_X86
        if (haveAvx2()) j = applyAvx2(mp.sys, s, d, m);
#endif
        for (; j < m; ++j) {
          double u, v;
          apply(mp.sys, s[2 * j], s[2 * j + 1], u, v);
          d[2 * j] = static_cast<float>(u);
          d[2 * j + 1] = static_cast<float>(v);
        }
        continue;
      }
      for (int j = 0; j < m; ++j) {
        if (!mp.map(s[2 * j], s[2 * j + 1], d[2 * j], d[2 * j + 1])) {
          _delArr(state, out);
          return fail(state, "%s: point outside the calibrated range", routine);
        }
      }
    }
  }
  if (overwrite) {
    // The input receives the result (its mark is used up).
    void* target = matr ? detail::resultMatr(state, a, type, arrRows(a), arrCols(a))
                        : detail::resultVec(state, a, type, n);
    // Only when the input itself is handed back as the target is the finished result copied into
    // it. Otherwise the target is dropped and out is returned.
    if (target == a) {
      _copyArrData(state, out, a);
      _delArr(state, out);
      return a;
    }
    _delArr(state, target);
  }
  return out;
}

// Returns 1 on success and 0 on failure. out is written only on success, and the pascal__ wrappers
// depend on that.
int mapPoint(ArrState state, const void* calib, const XYf& p, const M33f& system, bool toPix,
             XYf& out, const char* routine) {
  detail::Trace trace(state, routine);
  if (!detail::checkState(state)) return 0;
  Mapper mp;
  if (!prepare(state, calib, system, toPix, mp, routine)) return 0;
  XYf r;
  if (!mp.map(p.x, p.y, r.x, r.y)) return fail(state, "%s: point outside the calibrated range", routine), 0;
  out = r;
  return 1;
}

// Maps both ends and stores their difference as the new direction. As in mapPoint, out keeps its
// value on failure.
int mapLine(ArrState state, const void* calib, const Lin2f& l, const M33f& system, bool toPix,
            Lin2f& out, const char* routine) {
  detail::Trace trace(state, routine);
  if (!detail::checkState(state)) return 0;
  Mapper mp;
  if (!prepare(state, calib, system, toPix, mp, routine)) return 0;
  XYf p, q;
  if (!mp.map(l.p.x, l.p.y, p.x, p.y) || !mp.map(l.p.x + l.d.x, l.p.y + l.d.y, q.x, q.y))
    return fail(state, "%s: point outside the calibrated range", routine), 0;
  out = Lin2f{p, XYf{q.x - p.x, q.y - p.y}};
  return 1;
}

}  // namespace

// Returns the first child with this tag, or null. The pointer is the vector's own entry and no
// extra hold is taken on it.
void* _calibChild(const void* calib, const char* name) {
  if (!isVec(calib) || arrType(calib) != t::arr || !name) return nullptr;
  void* const* items = vecData<void*>(calib);
  for (int i = 0; i < vecLen(calib); ++i) {
    const char* tag = isArr(items[i]) ? arrTag(items[i]) : nullptr;
    if (tag && tagIs(tag, name)) return items[i];
  }
  return nullptr;
}

// Checks the layout that readLens relies on: at least seven children, the first a single Int of 4,
// the next two Double vectors of five. The minimum of seven also makes child 6 addressable.
bool isLensCalibration(const void* calib) {
  if (!isVec(calib) || arrType(calib) != t::arr || vecLen(calib) < 7) return false;
  void* const* c = vecData<void*>(calib);
  for (int i = 0; i < 3; ++i)
    if (!isArr(c[i]) || !isVec(c[i])) return false;
  return arrType(c[0]) == t::Int && vecLen(c[0]) == 1 && vecData<int32_t>(c[0])[0] == 4 &&
         arrType(c[1]) == t::Double && vecLen(c[1]) == 5 && arrType(c[2]) == t::Double && vecLen(c[2]) == 5;
}

// Looks at the "pinCal" child alone; whether a "distortion" child is well formed is left to
// readDistortion.
bool isCalibration(const void* calib) {
  const void* p = _calibChild(calib, "pinCal");
  return p && isVec(p) && arrType(p) == t::M33f && vecLen(p) == 1;
}

// Builds a vector of two tagged children, or three with distortion. The tags are what later
// lookups go by, so they must match the names in readDistortion and _calibChild.
void* _newCalibration(ArrState state, const M33f& pinCal, const M33f& pixCal,
                      const float* distortion) {
  detail::Trace trace(state, "_newCalibration");
  if (!detail::checkState(state)) return nullptr;
  // Applies the rule of readDistortion at creation, so a norm that every later mapping would
  // refuse does not get in.
  if (distortion && !(distortion[4] > 0.0f))
    return fail(state, "_newCalibration: distortion norm must be positive");
  int n = distortion ? 3 : 2;
  void* v = _newVecAlign(state, t::arr, n, n, 0);
  if (!v) return nullptr;
  void** items = vecData<void*>(v);
  void* p = _newVecAlign(state, t::M33f, 1, 1, 0);
  void* q = _newVecAlign(state, t::M33f, 1, 1, 0);
  void* d = distortion ? _newVecAlign(state, t::Float, 5, 5, 0) : nullptr;
  if (!p || !q || (distortion && !d)) return nullptr;
  *vecData<M33f>(p) = pinCal;
  *vecData<M33f>(q) = pixCal;
  _ownTagArr(state, p, "pinCal");
  _ownTagArr(state, q, "pixCal");
  items[0] = _keepArr(state, p);
  items[1] = _keepArr(state, q);
  if (d) {
    // Copies five floats, so the caller's buffer must hold that many and is not referenced
    // afterwards.
    std::memcpy(vecData<float>(d), distortion, 5 * sizeof(float));
    _ownTagArr(state, d, "distortion");
    items[2] = _keepArr(state, d);
  }
  return v;
}

void* _objToPix(ArrState state, const void* calib, void* points, const M33f& system) {
  return mapArray(state, calib, points, system, true, "_objToPix");
}
void* _pixToObj(ArrState state, const void* calib, void* points, const M33f& system) {
  return mapArray(state, calib, points, system, false, "_pixToObj");
}
int _objToPix2f(ArrState state, const void* calib, const XYf& p, const M33f& system, XYf& out) {
  return mapPoint(state, calib, p, system, true, out, "_objToPix2f");
}
int _pixToObj2f(ArrState state, const void* calib, const XYf& p, const M33f& system, XYf& out) {
  return mapPoint(state, calib, p, system, false, out, "_pixToObj2f");
}
int _objToPixLin2f(ArrState state, const void* calib, const Lin2f& l, const M33f& system, Lin2f& out) {
  return mapLine(state, calib, l, system, true, out, "_objToPixLin2f");
}
int _pixToObjLin2f(ArrState state, const void* calib, const Lin2f& l, const M33f& system, Lin2f& out) {
  return mapLine(state, calib, l, system, false, out, "_pixToObjLin2f");
}
XYf pascal__objToPix2f(ArrState state, const void* calib, XYf p, const M33f& system) {
  // Starting from p means that a failed mapping returns the point unchanged; the failure shows
  // only in the state.
  XYf r = p;
  _objToPix2f(state, calib, p, system, r);
  return r;
}
namespace {
// Through the system alone, the leading blocks of four finite points by a finite system four
// at a time (no NaN comes in, so the order of the operands cannot tell in any bit): how many
// points it mapped.
int plainBlocks(const M3& sys, const XYf* p, int n, XYf* out) {
  int i = 0;
#if ZYL_CALIB_X86
  // Stops at the first block holding a non-finite point and leaves the rest to the caller: with n
  // = 12 and a NaN in point 5, it returns 4 and points 4 to 11 go through the scalar loop.
  if (n >= 4 && haveAvx2() && finiteSystem(sys))
    for (; i + 4 <= n && finitePoints(p + i, 4); i += 4) applyAvx2(sys, &p[i].x, &out[i].x, 4);
#endif
  return i;
}
}  // namespace

// Works without a state, so failure shows only in the return value: a singular system gives false
// and an unchanged copy of the points. An empty list gives true without looking at the system.
bool _objToPix2fPointsPlain(const M33f& system, const XYf* p, int n, XYf* out) {
  if (n <= 0) return true;
  M3 inverse;
  if (!keptInverse(system, inverse)) {
    std::copy(p, p + n, out);
    return false;
  }
  for (int i = plainBlocks(inverse, p, n, out); i < n; ++i) {
    double u, v;
    apply(inverse, p[i].x, p[i].y, u, v);
    out[i] = {static_cast<float>(u), static_cast<float>(v)};
  }
  return true;
}

void pascal__objToPix2fPoints(ArrState state, const void* calib, const XYf* p, int n, const M33f& system, XYf* out) {
  if (n <= 0) return;
#if ZYL_CALIB_X86
  // Without a calibration, blocks of finite points by a system whose inverse is kept: what the
  // blocks below make of them, with nothing that could fail.
  if (!calib && n % 4 == 0 && detail::checkState(state) && haveAvx2()) {
    // Only reads the kept inverse. The first call with a new system misses here and goes through
    // prepare, which stores the inverse for the calls after it.
    const LastInverse& last = lastInverse();
    if (last.valid && std::memcmp(&last.system, &system, sizeof system) == 0 && finiteSystem(last.inverse) &&
        finitePoints(p, n)) {
      for (int i = 0; i < n; i += 4) applyAvx2(last.inverse, &p[i].x, &out[i].x, 4);
      return;
    }
  }
#endif
  const char* const routine = "_objToPix2f";
  int i = 0;
  {
    // The inner block ends this trace before the closing loop runs, so the single calls made there
    // open their own traces instead of nesting inside this one.
    detail::Trace trace(state, routine);
    if (!detail::checkState(state)) {
      // each call answers its point unchanged, recording nothing
      for (; i < n; ++i) out[i] = p[i];
      return;
    }
    // Calls of the same arguments prepare alike: after a first failed preparation the others
    // are made one by one.
    Mapper mp;
    if (!prepare(state, calib, system, true, mp, routine)) {
      // The failed preparation stands for the call of point 0, which is answered unchanged. The
      // loop at the end then handles points 1 to n − 1.
      out[i] = p[i];
      ++i;
    } else {
      if (!mp.dist.on && !mp.lens.on) i = plainBlocks(mp.sys, p, n, out);
      for (; i < n; ++i) {
        XYf r;
        if (mp.map(p[i].x, p[i].y, r.x, r.y)) {
          out[i] = r;
        } else {
          fail(state, "%s: point outside the calibrated range", routine);
          out[i] = p[i];
        }
      }
    }
  }
  for (; i < n; ++i) out[i] = pascal__objToPix2f(state, calib, p[i], system);
}
void _objToPixLin2fLines(ArrState state, const void* calib, const Lin2f* l, int n, const M33f& system, Lin2f* out) {
  if (n <= 0) return;
  const char* const routine = "_objToPixLin2f";
  int i = 0;
  {
    detail::Trace trace(state, routine);
    if (!detail::checkState(state)) {
      for (; i < n; ++i) out[i] = l[i];
      return;
    }
    // as for the points: after a first failed preparation the calls are made one by one
    Mapper mp;
    if (!prepare(state, calib, system, true, mp, routine)) {
      out[i] = l[i];
      ++i;
    } else {
      for (; i < n; ++i) {
        // Copied before anything is written, so out may be the same array as l.
        const Lin2f li = l[i];
        XYf p, q;
        if (!mp.map(li.p.x, li.p.y, p.x, p.y) || !mp.map(li.p.x + li.d.x, li.p.y + li.d.y, q.x, q.y)) {
          fail(state, "%s: point outside the calibrated range", routine);
          out[i] = li;
        } else {
          out[i] = Lin2f{p, XYf{q.x - p.x, q.y - p.y}};
        }
      }
    }
  }
  for (; i < n; ++i) {
    const Lin2f li = l[i];
    // Stored first because _objToPixLin2f leaves its output alone on failure, and the line must
    // then come back unchanged.
    out[i] = li;
    _objToPixLin2f(state, calib, li, system, out[i]);
  }
}
// Unlike the way to pixels, this direction can also fail for a single point that cannot be
// undistorted; that too returns p unchanged.
XYf pascal__pixToObj2f(ArrState state, const void* calib, XYf p, const M33f& system) {
  XYf r = p;
  _pixToObj2f(state, calib, p, system, r);
  return r;
}

}  // namespace kravik
