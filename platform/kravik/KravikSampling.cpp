#include "platform/kravik/KravikSampling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include <opencv2/core.hpp>
#if defined(__x86_64__)
#include <immintrin.h>
#define KRAVIK_X86 1
#endif

#include "platform/kravik/KravikInternal.h"
#include "platform/kravik/KravikRecords.h"

namespace kravik {

using detail::fail;

void* _gridPoints(ArrState state, int rows, int cols, float step) {
  detail::Trace trace(state, "_gridPoints");
  if (!detail::checkState(state)) return nullptr;
  if (rows < 0 || cols < 0) return fail(state, "_gridPoints: bad size %d x %d", rows, cols);
  void* m = _newMatrAlign(state, t::XYf, rows, cols, 0);
  if (!m) return nullptr;
  for (int i = 0; i < rows; ++i) {
    XYf* row = matrRow<XYf>(m, i);
    float x = static_cast<float>(i) * step;
    for (int j = 0; j < cols; ++j) row[j] = XYf{x, static_cast<float>(j) * step};
  }
  return m;
}

namespace {

// One source position split into a base pixel, its neighbour step and an 8-bit weight.
struct Tap {
  int r0, c0;
  int dr, dc;  // 0 or 1: the neighbour exists
  int wr, wc;  // 0 … 256
};

// lround of a weight v in [0, 256): v − trunc(v) is exact in float, so comparing it with
// one half rounds halves away from zero as lround does.
inline int roundWeight(float v) {
  const int t = static_cast<int>(v);
  return t + (v - static_cast<float>(t) >= 0.5f ? 1 : 0);
}

inline Tap makeTap(float x, float y, int rows, int cols) {
  float maxR = static_cast<float>(rows - 1), maxC = static_cast<float>(cols - 1);
  if (!(x > 0.0f)) x = 0.0f;  // also catches NaN
  if (x > maxR) x = maxR;
  if (!(y > 0.0f)) y = 0.0f;
  if (y > maxC) y = maxC;
  Tap t;
  t.r0 = static_cast<int>(x);
  t.c0 = static_cast<int>(y);
  t.wr = roundWeight((x - static_cast<float>(t.r0)) * 256.0f);
  t.wc = roundWeight((y - static_cast<float>(t.c0)) * 256.0f);
  t.dr = t.r0 + 1 < rows ? 1 : 0;
  t.dc = t.c0 + 1 < cols ? 1 : 0;
  return t;
}

// (top·(256 − wr) + bottom·wr + 2^15) / 2^16 with top = a·(256 − wc) + b·wc and bottom
// alike, in a form with fewer products and the same integers.
inline int blend(int a, int b, int c, int d, int wr, int wc) {
  const int top = (a << 8) + (b - a) * wc;
  const int bottom = (c << 8) + (d - c) * wc;
  return ((top << 8) + (bottom - top) * wr + 32768) >> 16;
}

// Base pixels and weights of n positions, as makeTap computes them (the neighbour steps
// follow from the base pixels).
#if KRAVIK_X86
bool haveAvx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}

bool haveFma() {
  static const bool yes = __builtin_cpu_supports("fma");
  return yes;
}

// makeTap of eight positions at a time, the same operations as the four-wide form below.
__attribute__((target("avx2"))) inline int makeTapsAvx2(const float* xr, const float* yr, int n, int rows, int cols,
                                                 int* r0, int* c0, int* wr, int* wc) {
  const __m256 zero = _mm256_setzero_ps(), half = _mm256_set1_ps(0.5f), k256 = _mm256_set1_ps(256.0f);
  const __m256 maxR = _mm256_set1_ps(static_cast<float>(rows - 1)), maxC = _mm256_set1_ps(static_cast<float>(cols - 1));
  int j = 0;
  for (; j + 8 <= n; j += 8) {
    __m256 x = _mm256_min_ps(_mm256_max_ps(_mm256_loadu_ps(xr + j), zero), maxR);
    __m256 y = _mm256_min_ps(_mm256_max_ps(_mm256_loadu_ps(yr + j), zero), maxC);
    __m256i ir = _mm256_cvttps_epi32(x), ic = _mm256_cvttps_epi32(y);
    __m256 vr = _mm256_mul_ps(_mm256_sub_ps(x, _mm256_cvtepi32_ps(ir)), k256);
    __m256 vc = _mm256_mul_ps(_mm256_sub_ps(y, _mm256_cvtepi32_ps(ic)), k256);
    __m256i tr = _mm256_cvttps_epi32(vr), tc = _mm256_cvttps_epi32(vc);
    tr = _mm256_sub_epi32(tr, _mm256_castps_si256(_mm256_cmp_ps(_mm256_sub_ps(vr, _mm256_cvtepi32_ps(tr)), half, _CMP_GE_OQ)));
    tc = _mm256_sub_epi32(tc, _mm256_castps_si256(_mm256_cmp_ps(_mm256_sub_ps(vc, _mm256_cvtepi32_ps(tc)), half, _CMP_GE_OQ)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(r0 + j), ir);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(c0 + j), ic);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(wr + j), tr);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(wc + j), tc);
  }
  return j;
}

// Bilinear "uint8" samples eight at a time with 32-bit gathers of the two pixel pairs, for
// images whose rows lie at one stride; lanes at the last row or the last three columns, where
// a gather would read past the row pair, go through `blend` one by one.  Answers the count done.
__attribute__((target("avx2"))) inline int blendGrayAvx2(const uint8_t* base, long step, int rows, int cols, const int* r0,
                                                  const int* c0, const int* wr, const int* wc, int n, uint8_t* o) {
  const __m256i low = _mm256_set1_epi32(0xFF), round = _mm256_set1_epi32(32768);
  const __m256i lastRow = _mm256_set1_epi32(rows - 1), lastCol = _mm256_set1_epi32(cols - 4);
  const __m256i vstep = _mm256_set1_epi32(static_cast<int32_t>(step));
  const __m256i pick = _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8, 12, -1,
                                        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m256i join = _mm256_setr_epi32(0, 4, 1, 1, 1, 1, 1, 1);
  const int* b32 = reinterpret_cast<const int*>(base);
  int j = 0;
  for (; j + 8 <= n; j += 8) {
    const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r0 + j));
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c0 + j));
    const __m256i edge = _mm256_or_si256(_mm256_cmpgt_epi32(r, _mm256_sub_epi32(lastRow, _mm256_set1_epi32(1))),
                                         _mm256_cmpgt_epi32(c, lastCol));
    if (!_mm256_testz_si256(edge, edge)) {
      for (int k = j; k < j + 8; ++k) {
        const int dr = r0[k] + 1 < rows ? 1 : 0, dc = c0[k] + 1 < cols ? 1 : 0;
        const uint8_t* p0 = base + r0[k] * step + c0[k];
        const uint8_t* p1 = p0 + dr * step;
        o[k] = static_cast<uint8_t>(blend(p0[0], p0[dc], p1[0], p1[dc], wr[k], wc[k]));
      }
      continue;
    }
    const __m256i off = _mm256_add_epi32(_mm256_mullo_epi32(r, vstep), c);
    const __m256i top = _mm256_i32gather_epi32(b32, off, 1);
    const __m256i bot = _mm256_i32gather_epi32(b32, _mm256_add_epi32(off, vstep), 1);
    const __m256i a = _mm256_and_si256(top, low), bb = _mm256_and_si256(_mm256_srli_epi32(top, 8), low);
    const __m256i cc = _mm256_and_si256(bot, low), d = _mm256_and_si256(_mm256_srli_epi32(bot, 8), low);
    const __m256i vwc = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(wc + j));
    const __m256i vwr = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(wr + j));
    const __m256i t = _mm256_add_epi32(_mm256_slli_epi32(a, 8), _mm256_mullo_epi32(_mm256_sub_epi32(bb, a), vwc));
    const __m256i u = _mm256_add_epi32(_mm256_slli_epi32(cc, 8), _mm256_mullo_epi32(_mm256_sub_epi32(d, cc), vwc));
    const __m256i v = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(t, 8), _mm256_mullo_epi32(_mm256_sub_epi32(u, t), vwr)),
                         round),
        16);
    const __m128i bytes = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(v, pick), join));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o + j), bytes);
  }
  return j;
}

// makeTapsAvx2 and blendGrayAvx2 in one pass, eight positions at a time, the taps kept in
// registers; each block goes through blendGrayAvx2 itself, so edge lanes are handled as there.
__attribute__((target("avx2"))) int sampleGrayAvx2(const uint8_t* base, long step, int rows, int cols, const float* xr,
                                                   const float* yr, int n, uint8_t* o) {
  alignas(32) int r0[8], c0[8], wr[8], wc[8];
  int j = 0;
  for (; j + 8 <= n; j += 8) {
    makeTapsAvx2(xr + j, yr + j, 8, rows, cols, r0, c0, wr, wc);
    blendGrayAvx2(base, step, rows, cols, r0, c0, wr, wc, 8, o + j);
  }
  return j;
}
#endif

struct TapRow {
  std::vector<int> r0, c0, wr, wc;
  void make(const float* xr, const float* yr, int n, int rows, int cols) {
    r0.resize(n), c0.resize(n), wr.resize(n), wc.resize(n);
    int j = 0;
#if KRAVIK_X86
    if (haveAvx2()) j = makeTapsAvx2(xr, yr, n, rows, cols, r0.data(), c0.data(), wr.data(), wc.data());
#endif
#ifdef __SSE2__
    const __m128 zero = _mm_setzero_ps(), half = _mm_set1_ps(0.5f), k256 = _mm_set1_ps(256.0f);
    const __m128 maxR = _mm_set1_ps(static_cast<float>(rows - 1)), maxC = _mm_set1_ps(static_cast<float>(cols - 1));
    for (; j + 4 <= n; j += 4) {
      // max(v, 0) answers 0 for NaN as makeTap does; then min(v, max).
      __m128 x = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(xr + j), zero), maxR);
      __m128 y = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(yr + j), zero), maxC);
      __m128i ir = _mm_cvttps_epi32(x), ic = _mm_cvttps_epi32(y);
      __m128 vr = _mm_mul_ps(_mm_sub_ps(x, _mm_cvtepi32_ps(ir)), k256);
      __m128 vc = _mm_mul_ps(_mm_sub_ps(y, _mm_cvtepi32_ps(ic)), k256);
      __m128i tr = _mm_cvttps_epi32(vr), tc = _mm_cvttps_epi32(vc);
      tr = _mm_sub_epi32(tr, _mm_castps_si128(_mm_cmpge_ps(_mm_sub_ps(vr, _mm_cvtepi32_ps(tr)), half)));
      tc = _mm_sub_epi32(tc, _mm_castps_si128(_mm_cmpge_ps(_mm_sub_ps(vc, _mm_cvtepi32_ps(tc)), half)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(&r0[j]), ir);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(&c0[j]), ic);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(&wr[j]), tr);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(&wc[j]), tc);
    }
#endif
    for (; j < n; ++j) {
      Tap tp = makeTap(xr[j], yr[j], rows, cols);
      r0[j] = tp.r0, c0[j] = tp.c0, wr[j] = tp.wr, wc[j] = tp.wc;
    }
  }
};

template <class Pixel, class Blend>
void sampleRowOf(const void* image, const float* xr, const float* yr, int n, int kind, Pixel* o,
                 const Blend& mix) {
  const int rows = arrRows(image), cols = arrCols(image);
  int done = 0;  // positions already sampled from their coordinates
#if KRAVIK_X86
  if constexpr (std::is_same_v<Pixel, uint8_t>) {
    // One stride between rows (and offsets within 31 bits) lets the gathers address pixels.
    const uint8_t* base = matrRow<uint8_t>(image, 0);
    const long step = rows > 1 ? matrRow<uint8_t>(image, 1) - base : cols;
    const bool strided = rows < 2 || (step >= cols && matrRow<uint8_t>(image, rows - 1) - base == step * (rows - 1));
    if (kind != ipNearest && haveAvx2() && strided && cols >= 4 && step * static_cast<long>(rows) < (1l << 31))
      done = sampleGrayAvx2(base, step, rows, cols, xr, yr, n, o);
  }
#endif
  xr += done, yr += done, o += done, n -= done;
  thread_local TapRow taps;
  taps.make(xr, yr, n, rows, cols);
  const int *r0 = taps.r0.data(), *c0 = taps.c0.data(), *wr = taps.wr.data(), *wc = taps.wc.data();
  if (kind == ipNearest) {
    for (int j = 0; j < n; ++j) {
      const int r = r0[j] + (wr[j] >= 128 && r0[j] + 1 < rows ? 1 : 0);
      const int c = c0[j] + (wc[j] >= 128 && c0[j] + 1 < cols ? 1 : 0);
      o[j] = matrRow<Pixel>(image, r)[c];
    }
    return;
  }
  for (int j = 0; j < n; ++j) {
    const int dr = r0[j] + 1 < rows ? 1 : 0, dc = c0[j] + 1 < cols ? 1 : 0;
    const Pixel* p0 = matrRow<Pixel>(image, r0[j]) + c0[j];
    const Pixel* p1 = matrRow<Pixel>(image, r0[j] + dr) + c0[j];
    o[j] = mix(p0[0], p0[dc], p1[0], p1[dc], wr[j], wc[j]);
  }
}

// One output row of _fastBilInterpolate: n samples of a "uint8" or "RGB" image.
void sampleRow(const void* image, const float* xr, const float* yr, int n, int kind, void* out) {
  if (arrType(image) == t::uint8) {
    sampleRowOf(image, xr, yr, n, kind, static_cast<uint8_t*>(out),
                [](int a, int b, int c, int d, int wr, int wc) {
                  return static_cast<uint8_t>(blend(a, b, c, d, wr, wc));
                });
  } else {
    sampleRowOf(image, xr, yr, n, kind, static_cast<RGB*>(out),
                [](const RGB& a, const RGB& b, const RGB& c, const RGB& d, int wr, int wc) {
                  return RGB{static_cast<uint8_t>(blend(a.b, b.b, c.b, d.b, wr, wc)),
                             static_cast<uint8_t>(blend(a.g, b.g, c.g, d.g, wr, wc)),
                             static_cast<uint8_t>(blend(a.r, b.r, c.r, d.r, wr, wc)),
                             static_cast<uint8_t>(blend(a.a, b.a, c.a, d.a, wr, wc))};
                });
  }
}

// Outputs of at least this many samples are computed by several threads, in bands of rows.
constexpr int64_t kParallelSamples = 1 << 15;

template <class Fn>
void forRows(int rows, int cols, const Fn& fn) {
  const int64_t n = static_cast<int64_t>(rows) * cols;
  if (n < kParallelSamples || rows < 2) {
    fn(0, rows);
    return;
  }
  const int bands = static_cast<int>(std::min<int64_t>(rows, n / (kParallelSamples / 4)));
  cv::parallel_for_(cv::Range(0, bands), [&](const cv::Range& r) {
    fn(static_cast<int>(static_cast<int64_t>(rows) * r.start / bands),
       static_cast<int>(static_cast<int64_t>(rows) * r.end / bands));
  });
}

// The pixel positions of grid row i, step by step as _arrMul33f (grid → local: products in
// double, each coordinate rounded to float, the homogeneous division) and _objToPix without
// calibration (local → pixels through `inv`, the double inverse of the system) compute them.
struct GridMapper {
  double a[9];    // grid → local
  double inv[9];  // local → pixels

  // One position exactly as the two steps compute it.
  void point(double ax, double bx, double cx, int j, float& px, float& py) const {
    const double y = static_cast<float>(j);
    float u = static_cast<float>(ax + y * a[3] + a[6]);
    float v = static_cast<float>(bx + y * a[4] + a[7]);
    const float w = static_cast<float>(cx + y * a[5] + a[8]);
    if (w != 0.0f) {
      const double r = static_cast<float>(1.0 / w);
      u = static_cast<float>(r * u);
      v = static_cast<float>(r * v);
    }
    const double lx = u, ly = v;
    double qx = lx * inv[0] + ly * inv[3] + inv[6];
    double qy = lx * inv[1] + ly * inv[4] + inv[7];
    const double qw = lx * inv[2] + ly * inv[5] + inv[8];
    if (qw != 0.0 && qw != 1.0) {
      qx /= qw;
      qy /= qw;
    }
    px = static_cast<float>(qx);
    py = static_cast<float>(qy);
  }

#if KRAVIK_X86
// Separate products and sums: gcc would otherwise fuse the intrinsics' multiplies and adds;
// clang only contracts within one expression, which never spans two intrinsics.
#if defined(__GNUC__) && !defined(__clang__)
#define KRAVIK_AVX2_UNFUSED __attribute__((target("avx2,fma"), optimize("fp-contract=off")))
#else
#define KRAVIK_AVX2_UNFUSED __attribute__((target("avx2,fma")))
#endif
  // q / d rounded as the division rounds it, with multiply-adds: y = q·(1/d) is within an ulp
  // of the quotient, a correction y + (q − d·y)·(1/d) takes it within half an ulp, and a second
  // one with the exact remainder gives the rounded quotient.  A vector with a lane where q·(1/d)
  // is not finite (where the remainder would be NaN) is divided.
  KRAVIK_AVX2_UNFUSED static __m256d divideFma(__m256d q, __m256d d, __m256d rd) {
    __m256d y = _mm256_mul_pd(q, rd);
    y = _mm256_fmadd_pd(_mm256_fnmadd_pd(d, y, q), rd, y);
    y = _mm256_fmadd_pd(_mm256_fnmadd_pd(d, y, q), rd, y);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d finite = _mm256_cmp_pd(_mm256_mul_pd(_mm256_mul_pd(q, rd), zero), zero, _CMP_EQ_OQ);
    if (_mm256_movemask_pd(finite) != 15) return _mm256_div_pd(q, d);
    return y;
  }

  // The affine loop below four positions at a time; 0 when a local point is not finite.
  template <bool Fma>
  KRAVIK_AVX2_UNFUSED int rowAffineAvx2(double ax, double bx, int n, float* xr, float* yr) const {
    const bool divide = inv[8] != 0.0 && inv[8] != 1.0;
    const __m256d vax = _mm256_set1_pd(ax), vbx = _mm256_set1_pd(bx), a3 = _mm256_set1_pd(a[3]),
                  a4 = _mm256_set1_pd(a[4]), a6 = _mm256_set1_pd(a[6]), a7 = _mm256_set1_pd(a[7]);
    const __m256d i0 = _mm256_set1_pd(inv[0]), i1 = _mm256_set1_pd(inv[1]), i3 = _mm256_set1_pd(inv[3]),
                  i4 = _mm256_set1_pd(inv[4]), i6 = _mm256_set1_pd(inv[6]), i7 = _mm256_set1_pd(inv[7]),
                  i8 = _mm256_set1_pd(inv[8]), r8 = _mm256_set1_pd(1.0 / inv[8]), zero = _mm256_setzero_pd(),
                  four = _mm256_set1_pd(4.0);
    __m256d finite = zero;
    __m256d y = _mm256_setr_pd(0.0, 1.0, 2.0, 3.0);  // the columns j … j + 3, exact below 2^24
    int j = 0;
    for (; j + 4 <= n; j += 4, y = _mm256_add_pd(y, four)) {
      // separate products and sums (no multiply-adds), as the point-by-point form rounds them
      const __m256d lx = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_add_pd(_mm256_add_pd(vax, _mm256_mul_pd(y, a3)), a6)));
      const __m256d ly = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_add_pd(_mm256_add_pd(vbx, _mm256_mul_pd(y, a4)), a7)));
      finite = _mm256_add_pd(finite, _mm256_add_pd(_mm256_mul_pd(lx, zero), _mm256_mul_pd(ly, zero)));
      __m256d qx = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(lx, i0), _mm256_mul_pd(ly, i3)), i6);
      __m256d qy = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(lx, i1), _mm256_mul_pd(ly, i4)), i7);
      if (divide) {
        if constexpr (Fma) {
          qx = divideFma(qx, i8, r8);
          qy = divideFma(qy, i8, r8);
        } else {
          qx = _mm256_div_pd(qx, i8);
          qy = _mm256_div_pd(qy, i8);
        }
      }
      _mm_storeu_ps(xr + j, _mm256_cvtpd_ps(qx));
      _mm_storeu_ps(yr + j, _mm256_cvtpd_ps(qy));
    }
    return _mm256_movemask_pd(_mm256_cmp_pd(finite, zero, _CMP_EQ_OQ)) == 15 ? j : 0;
  }
#endif

  void row(int i, int n, float* xr, float* yr) const {
    const double x = static_cast<float>(i);
    const double ax = x * a[0], bx = x * a[1], cx = x * a[2];
    int j = 0;
#if KRAVIK_X86
    if (haveAvx2() && a[2] == 0.0 && a[5] == 0.0 && a[8] == 1.0 && inv[2] == 0.0 && inv[5] == 0.0 && n <= (1 << 24))
      j = haveFma() ? rowAffineAvx2<true>(ax, bx, n, xr, yr) : rowAffineAvx2<false>(ax, bx, n, xr, yr);
#endif
#ifdef __SSE2__
    // Affine steps: the homogeneous coordinates are 1 (first step) and inv[8] (second step)
    // for finite local points; a row with another one is redone point by point.  Columns
    // past 2^24 would round as floats first.
    const bool affine = a[2] == 0.0 && a[5] == 0.0 && a[8] == 1.0 && inv[2] == 0.0 &&
                        inv[5] == 0.0 && n <= (1 << 24);
    if (affine) {
      const bool divide = inv[8] != 0.0 && inv[8] != 1.0;
      const __m128d vax = _mm_set1_pd(ax), vbx = _mm_set1_pd(bx), a3 = _mm_set1_pd(a[3]),
                    a4 = _mm_set1_pd(a[4]), a6 = _mm_set1_pd(a[6]), a7 = _mm_set1_pd(a[7]);
      const __m128d i0 = _mm_set1_pd(inv[0]), i1 = _mm_set1_pd(inv[1]), i3 = _mm_set1_pd(inv[3]),
                    i4 = _mm_set1_pd(inv[4]), i6 = _mm_set1_pd(inv[6]), i7 = _mm_set1_pd(inv[7]),
                    i8 = _mm_set1_pd(inv[8]), zero = _mm_setzero_pd();
      __m128d finite = zero;  // stays 0 while every local point is finite
      for (; j + 2 <= n; j += 2) {
        const __m128d y = _mm_cvtepi32_pd(_mm_set_epi32(0, 0, j + 1, j));
        const __m128d lx = _mm_cvtps_pd(_mm_cvtpd_ps(_mm_add_pd(_mm_add_pd(vax, _mm_mul_pd(y, a3)), a6)));
        const __m128d ly = _mm_cvtps_pd(_mm_cvtpd_ps(_mm_add_pd(_mm_add_pd(vbx, _mm_mul_pd(y, a4)), a7)));
        finite = _mm_add_pd(finite, _mm_add_pd(_mm_mul_pd(lx, zero), _mm_mul_pd(ly, zero)));
        __m128d qx = _mm_add_pd(_mm_add_pd(_mm_mul_pd(lx, i0), _mm_mul_pd(ly, i3)), i6);
        __m128d qy = _mm_add_pd(_mm_add_pd(_mm_mul_pd(lx, i1), _mm_mul_pd(ly, i4)), i7);
        if (divide) {
          qx = _mm_div_pd(qx, i8);
          qy = _mm_div_pd(qy, i8);
        }
        const __m128 px = _mm_cvtpd_ps(qx), py = _mm_cvtpd_ps(qy);
        _mm_storel_pi(reinterpret_cast<__m64*>(xr + j), px);
        _mm_storel_pi(reinterpret_cast<__m64*>(yr + j), py);
      }
      if (_mm_movemask_pd(_mm_cmpeq_pd(finite, zero)) != 3) j = 0;
    }
#endif
    for (; j < n; ++j) point(ax, bx, cx, j, xr[j], yr[j]);
  }
};

// The double inverse of a system as _objToPix takes it; false when singular.
bool invertSystem(const M33f& s, double* r) {
  double m[9];
  for (int i = 0; i < 9; ++i) m[i] = s.m[i];
  const double c0 = m[4] * m[8] - m[5] * m[7];
  const double c1 = m[5] * m[6] - m[3] * m[8];
  const double c2 = m[3] * m[7] - m[4] * m[6];
  const double det = m[0] * c0 + m[1] * c1 + m[2] * c2;
  if (det == 0.0 || !std::isfinite(det)) return false;
  const double k = 1.0 / det;
  r[0] = c0 * k;
  r[1] = (m[2] * m[7] - m[1] * m[8]) * k;
  r[2] = (m[1] * m[5] - m[2] * m[4]) * k;
  r[3] = c1 * k;
  r[4] = (m[0] * m[8] - m[2] * m[6]) * k;
  r[5] = (m[2] * m[3] - m[0] * m[5]) * k;
  r[6] = c2 * k;
  r[7] = (m[1] * m[6] - m[0] * m[7]) * k;
  r[8] = (m[0] * m[4] - m[1] * m[3]) * k;
  return true;
}

}  // namespace

void* _fastBilInterpolate(ArrState state, const void* image, const void* rowGrid,
                          const void* colGrid, int kind) {
  detail::Trace trace(state, "_fastBilInterpolate");
  if (!detail::checkState(state)) return nullptr;
  if (!detail::checkMatr(state, image, nullptr, "_fastBilInterpolate")) return nullptr;
  TypeDesc type = arrType(image);
  if (type != t::uint8 && type != t::RGB)
    return fail(state, "_fastBilInterpolate: uint8 or RGB image expected, got %s", type->name);
  if (!detail::checkMatr(state, rowGrid, t::Float, "_fastBilInterpolate")) return nullptr;
  if (!detail::checkMatr(state, colGrid, t::Float, "_fastBilInterpolate")) return nullptr;
  int h = arrRows(rowGrid), g = arrCols(rowGrid);
  if (arrRows(colGrid) != h || arrCols(colGrid) != g)
    return fail(state, "_fastBilInterpolate: grids differ in shape");
  if (kind != ipBilinear && kind != ipNearest)
    return fail(state, "_fastBilInterpolate: unknown interpolation kind %d", kind);
  int rows = arrRows(image), cols = arrCols(image);
  if (rows == 0 || cols == 0) return fail(state, "_fastBilInterpolate: empty image");
  void* out = _newMatrAlign(state, type, h, g, 0);
  if (!out) return nullptr;
  forRows(h, g, [&](int i0, int i1) {
    for (int i = i0; i < i1; ++i)
      sampleRow(image, matrRow<float>(rowGrid, i), matrRow<float>(colGrid, i), g, kind,
                matrRow<char>(out, i));
  });
  return out;
}

void* _subMatr(ArrState state, const void* m, int x0, int y0, int x1, int y1) {
  detail::Trace trace(state, "_subMatr");
  if (!detail::checkState(state)) return nullptr;
  if (!detail::checkMatr(state, m, nullptr, "_subMatr")) return nullptr;
  if (x0 < 0 || y0 < 0 || x1 > arrRows(m) || y1 > arrCols(m) || x1 <= x0 || y1 <= y0)
    return fail(state, "_subMatr: box (%d,%d)-(%d,%d) outside the %d x %d matrix", x0, y0, x1, y1,
                arrRows(m), arrCols(m));
  TypeDesc type = arrType(m);
  void* out = _newMatrAlign(state, type, x1 - x0, y1 - y0, 0);
  if (!out) return nullptr;
  size_t es = elemSize(m), bytes = static_cast<size_t>(y1 - y0) * es;
  for (int r = x0; r < x1; ++r)
    std::memcpy(matrRow<char>(out, r - x0), matrRow<char>(m, r) + static_cast<size_t>(y0) * es, bytes);
  return out;
}

void* _mappedInterpolate(ArrState state, const void* image, int h, int g, const M33f& gridToLocal,
                         const M33f& system, int kind) {
  detail::Trace trace(state, "_mappedInterpolate");
  if (!detail::checkState(state)) return nullptr;
  if (!detail::checkMatr(state, image, nullptr, "_mappedInterpolate")) return nullptr;
  TypeDesc type = arrType(image);
  if (type != t::uint8 && type != t::RGB)
    return fail(state, "_mappedInterpolate: uint8 or RGB image expected, got %s", type->name);
  if (h < 0 || g < 0) return fail(state, "_mappedInterpolate: bad size %d x %d", h, g);
  if (kind != ipBilinear && kind != ipNearest)
    return fail(state, "_mappedInterpolate: unknown interpolation kind %d", kind);
  if (arrRows(image) == 0 || arrCols(image) == 0) return fail(state, "_mappedInterpolate: empty image");
  GridMapper mp;
  for (int i = 0; i < 9; ++i) mp.a[i] = gridToLocal.m[i];
  if (!invertSystem(system, mp.inv)) return fail(state, "_mappedInterpolate: singular system");
  void* out = _newMatrAlign(state, type, h, g, 0);
  if (!out) return nullptr;
  forRows(h, g, [&](int i0, int i1) {
    std::vector<float> xr(static_cast<size_t>(g)), yr(static_cast<size_t>(g));
    for (int i = i0; i < i1; ++i) {
      mp.row(i, g, xr.data(), yr.data());
      sampleRow(image, xr.data(), yr.data(), g, kind, matrRow<char>(out, i));
    }
  });
  return out;
}

int _mappedGrids(ArrState state, int h, int g, const M33f& gridToLocal, const M33f& system,
                 int imageRows, int imageCols, void** rowGrid, void** colGrid) {
  detail::Trace trace(state, "_mappedGrids");
  if (!detail::checkState(state)) return 0;
  if (!rowGrid || !colGrid) return fail(state, "_mappedGrids: no result pointers"), 0;
  *rowGrid = *colGrid = nullptr;
  if (h < 0 || g < 0) return fail(state, "_mappedGrids: bad size %d x %d", h, g), 0;
  GridMapper mp;
  for (int i = 0; i < 9; ++i) mp.a[i] = gridToLocal.m[i];
  if (!invertSystem(system, mp.inv)) return fail(state, "_mappedGrids: singular system"), 0;
  void* rg = _newMatrAlign(state, t::Float, h, g, 0);
  if (!rg) return 0;
  void* cg = _newMatrAlign(state, t::Float, h, g, 0);
  if (!cg) {
    _delArr(state, rg);
    return 0;
  }
  const float maxR = static_cast<float>(std::max(imageRows - 1, 0));
  const float maxC = static_cast<float>(std::max(imageCols - 1, 0));
  forRows(h, g, [&](int i0, int i1) {
    for (int i = i0; i < i1; ++i) {
      float* r = matrRow<float>(rg, i);
      float* c = matrRow<float>(cg, i);
      mp.row(i, g, r, c);
      for (int j = 0; j < g; ++j) {
        r[j] = std::clamp(r[j], 0.0f, maxR);
        c[j] = std::clamp(c[j], 0.0f, maxC);
      }
    }
  });
  *rowGrid = rg;
  *colGrid = cg;
  return 1;
}

}  // namespace kravik
