#include "platform/kravik/KravikEdges.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ZYL_EDGES_X86 1
#endif

#include "platform/kravik/KravikInternal.h"
#include "platform/kravik/KravikSamplesAvx2.h"

namespace kravik {

using detail::fail;

namespace {

// Read access to a "uint8" or "float" image matrix.
struct Image {
  const void* m = nullptr;
  bool isFloat = false;
  int rows = 0, cols = 0;

  float at(int r, int c) const {
    return isFloat ? matrRow<float>(m, r)[c] : static_cast<float>(matrRow<uint8_t>(m, r)[c]);
  }
  bool inside(float x, float y) const {
    return x >= 0.0f && y >= 0.0f && x <= static_cast<float>(rows - 1) && y <= static_cast<float>(cols - 1);
  }
  // Bilinear value at (x row, y column), clamped into the image.
  float sample(float x, float y) const {
    if (!(x > 0.0f)) x = 0.0f;
    if (!(y > 0.0f)) y = 0.0f;
    x = std::min(x, static_cast<float>(rows - 1));
    y = std::min(y, static_cast<float>(cols - 1));
    const int r0 = static_cast<int>(x), c0 = static_cast<int>(y);
    const int r1 = std::min(r0 + 1, rows - 1), c1 = std::min(c0 + 1, cols - 1);
    const float fr = x - static_cast<float>(r0), fc = y - static_cast<float>(c0);
    float a0, a1, b0, b1;  // the four pixels, each row and type looked up once
    if (isFloat) {
      const float* a = matrRow<float>(m, r0);
      const float* b = matrRow<float>(m, r1);
      a0 = a[c0], a1 = a[c1], b0 = b[c0], b1 = b[c1];
    } else {
      const uint8_t* a = matrRow<uint8_t>(m, r0);
      const uint8_t* b = matrRow<uint8_t>(m, r1);
      a0 = a[c0], a1 = a[c1], b0 = b[c0], b1 = b[c1];
    }
    const float top = a0 + (a1 - a0) * fc;
    const float bottom = b0 + (b1 - b0) * fc;
    return top + (bottom - top) * fr;
  }
};

bool openImage(ArrState state, const void* image, const char* routine, Image& out) {
  if (!isMatr(image) || (arrType(image) != t::uint8 && arrType(image) != t::Float)) {
    fail(state, "%s: the image is no \"uint8\" or \"float\" matrix", routine);
    return false;
  }
  out.m = image;
  out.isFloat = arrType(image) == t::Float;
  out.rows = arrRows(image);
  out.cols = arrCols(image);
  if (out.rows < 1 || out.cols < 1) {
    fail(state, "%s: empty image", routine);
    return false;
  }
  return true;
}

// Count of positions first, first + step, … not past last (with a little slack for rounding);
// −1 when that is more than any profile may hold.
constexpr double kMaxPositions = 1 << 24;
int positionCount(float first, float last, float step) {
  if (!(step > 0.0f) || !(last >= first)) return 0;
  const double n = std::floor((static_cast<double>(last) - first) / step + 1e-4) + 1;
  return n > kMaxPositions || !std::isfinite(n) ? -1 : static_cast<int>(n);
}

bool profileOf(ArrState state, const void* profile, const char* routine, const float*& data, int& n) {
  if (!isVec(profile) || arrType(profile) != t::Float) {
    fail(state, "%s: the profile is no \"float\" vector", routine);
    return false;
  }
  data = vecData<float>(profile);
  n = vecLen(profile);
  return true;
}

void* floatVec(ArrState state, const std::vector<float>& v) {
  void* out = _newVecAlign(state, t::Float, static_cast<int>(v.size()), static_cast<int>(v.size()), 0);
  if (out && !v.empty()) std::copy(v.begin(), v.end(), vecData<float>(out));
  return out;
}

void* pointVec(ArrState state, const std::vector<XYf>& v) {
  void* out = _newVecAlign(state, t::XYf, static_cast<int>(v.size()), static_cast<int>(v.size()), 0);
  if (out && !v.empty()) std::copy(v.begin(), v.end(), vecData<XYf>(out));
  return out;
}

// Smoothing and differentiation in double; cyclic wraps, else only whole windows.
std::vector<double> smoothDiff(const float* in, int n, int base, int count, int diff, bool cyclic) {
  std::vector<double> s(in, in + n), next;
  for (int k = 0; k < count && base > 1; ++k) {
    const int m = cyclic ? n : static_cast<int>(s.size()) - base + 1;
    next.assign(static_cast<size_t>(std::max(m, 0)), 0.0);
    const int len = static_cast<int>(s.size());
    double sum = 0;
    for (int j = 0; j < base; ++j) sum += s[static_cast<size_t>(j % len)];
    for (int i = 0; i < m; ++i) {
      next[static_cast<size_t>(i)] = sum / base;
      sum += s[static_cast<size_t>((i + base) % len)] - s[static_cast<size_t>(i)];
    }
    s.swap(next);
  }
  if (diff > 0) {
    const int len = static_cast<int>(s.size());
    const int m = cyclic ? len : len - diff;
    next.assign(static_cast<size_t>(std::max(m, 0)), 0.0);
    for (int i = 0; i < m; ++i)
      next[static_cast<size_t>(i)] = s[static_cast<size_t>((i + diff) % len)] - s[static_cast<size_t>(i)];
    s.swap(next);
  }
  return s;
}

// ---- the vector forms of the open (not cyclic) profile routines ----
// They give the plain forms' results to the last bit; tests switch them off to compare.

std::atomic<bool> gVector{true};

inline bool vectorOn() { return gVector.load(std::memory_order_relaxed); }

#if ZYL_EDGES_X86
// Whether the processor has AVX2, found once when the library loads.
const bool gAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
#endif

// The processor has AVX2 and the vector forms are on.
inline bool avx2On() {
#if ZYL_EDGES_X86
  return gAvx2 && vectorOn();
#else
  return false;
#endif
}

// The lanes of a vector scan folded into lo (smallest) and hi (largest).
void foldLanes(const float* l, const float* h, int lanes, float& lo, float& hi) {
  for (int k = 0; k < lanes; ++k) lo = std::min(lo, l[k]), hi = std::max(hi, h[k]);
}

#if ZYL_EDGES_X86
// The smallest nonzero and the largest magnitude of in[0 … n − 1] for n ≥ 8 into lo and hi,
// and whether one is not finite (then lo and hi are left as they are): eight at a time, the
// last group overlapping the one before it (smallest and largest do not mind a value seen
// twice), the lanes folded in registers.
__attribute__((target("avx2"))) void allMagnitudesAvx2(const float* in, int n, float& lo, float& hi, bool& bad) {
  const __m256 sign = _mm256_set1_ps(-0.0f), inf = _mm256_set1_ps(HUGE_VALF), zero = _mm256_setzero_ps();
  __m256 vlo = inf, vhi = zero, vbad = zero;
  for (int next = 0; next < n;) {
    const int i = next + 8 <= n ? next : n - 8;
    next = i + 8;
    const __m256 a = _mm256_andnot_ps(sign, _mm256_loadu_ps(in + i));
    vbad = _mm256_or_ps(vbad, _mm256_cmp_ps(a, inf, _CMP_NLT_UQ));  // NaN and infinities
    const __m256 nz = _mm256_cmp_ps(a, zero, _CMP_NEQ_UQ);
    vlo = _mm256_min_ps(vlo, _mm256_blendv_ps(inf, a, nz));
    vhi = _mm256_max_ps(vhi, a);
  }
  bad = _mm256_movemask_ps(vbad) != 0;
  if (bad) return;  // (no NaN below: the folds need none)
  __m128 l = _mm_min_ps(_mm256_castps256_ps128(vlo), _mm256_extractf128_ps(vlo, 1));
  __m128 h = _mm_max_ps(_mm256_castps256_ps128(vhi), _mm256_extractf128_ps(vhi, 1));
  l = _mm_min_ps(l, _mm_movehl_ps(l, l)), h = _mm_max_ps(h, _mm_movehl_ps(h, h));
  l = _mm_min_ss(l, _mm_shuffle_ps(l, l, 1)), h = _mm_max_ss(h, _mm_shuffle_ps(h, h, 1));
  lo = _mm_cvtss_f32(l), hi = _mm_cvtss_f32(h);
}
#endif

// Whether every sum the running mean of `base` samples forms is exact in double, so that any
// order of adding gives the plain form's sums: all nonzero magnitudes are at least 2^E (so
// multiples of 2^(E − 23)) and no sum reaches 2^(E + 30).
bool exactWindowSums(const float* in, int n, int base, float& lo, float& hi) {
  lo = HUGE_VALF, hi = 0.0f;
  bool bad = false;
  int i = 0;
#if ZYL_EDGES_X86
  if (n >= 8 && avx2On()) {
    allMagnitudesAvx2(in, n, lo, hi, bad);
    if (bad) return false;
    if (hi == 0.0f) return true;
    return static_cast<double>(hi) * std::max(base, 2) < static_cast<double>(lo) * 0x1p29;
  }
  const __m128 sign = _mm_set1_ps(-0.0f), inf = _mm_set1_ps(HUGE_VALF), zero = _mm_setzero_ps();
  __m128 vlo = inf, vhi = zero, vbad = zero;
  for (; i + 4 <= n; i += 4) {
    const __m128 a = _mm_andnot_ps(sign, _mm_loadu_ps(in + i));
    vbad = _mm_or_ps(vbad, _mm_cmpnlt_ps(a, inf));  // NaN and infinities
    const __m128 nz = _mm_cmpneq_ps(a, zero);
    vlo = _mm_min_ps(vlo, _mm_or_ps(_mm_and_ps(nz, a), _mm_andnot_ps(nz, inf)));
    vhi = _mm_max_ps(vhi, a);
  }
  alignas(16) float l[4], h[4];
  _mm_store_ps(l, vlo);
  _mm_store_ps(h, vhi);
  foldLanes(l, h, 4, lo, hi);
  bad = bad || _mm_movemask_ps(vbad) != 0;
#endif
  for (; i < n; ++i) {
    const float a = std::fabs(in[i]);
    if (!(a < HUGE_VALF)) bad = true;
    if (a != 0.0f) lo = std::min(lo, a);
    hi = std::max(hi, a);
  }
  if (bad) return false;
  if (hi == 0.0f) return true;
  return static_cast<double>(hi) * std::max(base, 2) < static_cast<double>(lo) * 0x1p29;
}

// One running mean of `base` (every sum exact), then the difference over `diff` samples, in
// double as the plain form; out gets n − base + 1 − diff values.  The loops vectorise; the
// wrappers below compile them for the processor's widths (chosen at run time, no resolver).
inline __attribute__((always_inline)) void meanDiffBody(const float* __restrict in, int n, int base, int diff,
                                                        double* __restrict w, float* __restrict out) {
  const int m = n - base + 1;
  for (int i = 0; i < m; ++i) w[i] = 0.0 + static_cast<double>(in[i]);  // +0 for −0, as the running sum
  for (int j = 1; j < base; ++j)
    for (int i = 0; i < m; ++i) w[i] += static_cast<double>(in[i + j]);
  if ((base & (base - 1)) == 0) {
    const double f = 1.0 / base;  // exact: dividing by a power of two scales
    for (int i = 0; i < m; ++i) w[i] *= f;
  } else {
    const double b = base;
    for (int i = 0; i < m; ++i) w[i] /= b;
  }
  if (diff > 0)
    for (int i = 0; i < m - diff; ++i) out[i] = static_cast<float>(w[i + diff] - w[i]);
  else
    for (int i = 0; i < m; ++i) out[i] = static_cast<float>(w[i]);
}

// The same for a base of B (2 or 3) and diff > 0 in one pass: each output forms both window
// sums it needs (in the same order, so the same values) instead of reading them back.
template <int B>
inline __attribute__((always_inline)) void meanDiffFusedBody(const float* __restrict in, int n, int diff,
                                                             float* __restrict out) {
  const int m = n - B + 1;
  for (int i = 0; i < m - diff; ++i) {
    double a = 0.0 + static_cast<double>(in[i]), b = 0.0 + static_cast<double>(in[i + diff]);
    for (int j = 1; j < B; ++j) a += static_cast<double>(in[i + j]), b += static_cast<double>(in[i + diff + j]);
    if constexpr ((B & (B - 1)) == 0) {
      a *= 1.0 / B, b *= 1.0 / B;
    } else {
      a /= static_cast<double>(B), b /= static_cast<double>(B);
    }
    out[i] = static_cast<float>(b - a);
  }
}

// The same for a base B that is a power of two and diff 1: the two window sums share all but
// in[i] and in[i + B], and with every sum exact their difference is in[i + B] − in[i] exactly
// (below 2^53 steps of the smallest value), so that is formed alone, then scaled by 1 / B.
// (0 + in[i + B] keeps a zero difference +0, as b − a gives it.)
inline __attribute__((always_inline)) void meanStepBody(const float* __restrict in, int n, int base,
                                                        float* __restrict out) {
  const double f = 1.0 / base;
  for (int i = 0; i < n - base; ++i)
    out[i] = static_cast<float>(((0.0 + static_cast<double>(in[i + base])) - static_cast<double>(in[i])) * f);
}

// The difference alone (no smoothing), in double as the plain form.
inline __attribute__((always_inline)) void differenceBody(const float* __restrict in, int n, int diff,
                                                          float* __restrict out) {
  for (int i = 0; i < n - diff; ++i)
    out[i] = static_cast<float>(static_cast<double>(in[i + diff]) - static_cast<double>(in[i]));
}

#if defined(__GNUC__) && !defined(__clang__)
#define ZYL_VECTORISE __attribute__((optimize("tree-vectorize")))
#else
#define ZYL_VECTORISE
#endif
ZYL_VECTORISE void meanDiffPlain(const float* in, int n, int base, int diff, double* w, float* out) {
  meanDiffBody(in, n, base, diff, w, out);
}
ZYL_VECTORISE void differencePlain(const float* in, int n, int diff, float* out) { differenceBody(in, n, diff, out); }
#if ZYL_EDGES_X86
ZYL_VECTORISE __attribute__((target("avx2"))) void meanDiff2Avx2(const float* in, int n, int diff, float* out) {
  meanDiffFusedBody<2>(in, n, diff, out);
}
ZYL_VECTORISE __attribute__((target("avx2"))) void meanDiff3Avx2(const float* in, int n, int diff, float* out) {
  meanDiffFusedBody<3>(in, n, diff, out);
}
__attribute__((target("avx2"), always_inline)) inline void meanStepFour(const float* in, int i, int base, __m256d f,
                                                                       float* out) {
  const __m256d hi = _mm256_add_pd(_mm256_setzero_pd(), _mm256_cvtps_pd(_mm_loadu_ps(in + i + base)));
  const __m256d d = _mm256_sub_pd(hi, _mm256_cvtps_pd(_mm_loadu_ps(in + i)));
  _mm_storeu_ps(out + i, _mm256_cvtpd_ps(_mm256_mul_pd(d, f)));
}

// (eight, then four outputs at a time, the last four overlapping the ones before where needed: an output
// depends on its inputs alone)
__attribute__((target("avx2"))) void meanStepAvx2(const float* in, int n, int base, float* out) {
  const int m = n - base;
  if (m < 4) return meanStepBody(in, n, base, out);
  const __m256d f = _mm256_set1_pd(1.0 / base);
  int i = 0;
  for (; i + 8 <= m; i += 8) meanStepFour(in, i, base, f, out), meanStepFour(in, i + 4, base, f, out);
  if (i + 4 <= m) meanStepFour(in, i, base, f, out), i += 4;
  if (i < m) meanStepFour(in, m - 4, base, f, out);
}
// meanStepAvx2 in float, where every sample's magnitude lies in [2^-60, 2^100] or is zero and
// the sums are exact: the same bits.  In double the difference of two samples is exact (their
// magnitudes lie within 2^29 of each other), and scaling by 1/base (a power of two) and
// rounding to float is rounding the difference, then scaling; in float the difference is that
// rounding (it cannot overflow), and its scaling is exact (it stays normal, or is zero).  A
// zero difference is +0 both ways (0 + in[i + base] is never −0).
__attribute__((target("avx2"), always_inline)) inline void meanStepEight(const float* in, int i, int base, __m256 f,
                                                                        float* out) {
  const __m256 hi = _mm256_add_ps(_mm256_setzero_ps(), _mm256_loadu_ps(in + i + base));
  _mm256_storeu_ps(out + i, _mm256_mul_ps(_mm256_sub_ps(hi, _mm256_loadu_ps(in + i)), f));
}
__attribute__((target("avx2"))) void meanStepFloatAvx2(const float* in, int n, int base, float* out) {
  const int m = n - base;
  if (m < 8) return meanStepAvx2(in, n, base, out);
  const __m256 f = _mm256_set1_ps(1.0f / static_cast<float>(base));
  int i = 0;
  for (; i + 8 <= m; i += 8) meanStepEight(in, i, base, f, out);
  if (i < m) meanStepEight(in, m - 8, base, f, out);
}
ZYL_VECTORISE __attribute__((target("avx2"))) void meanDiffAvx2(const float* in, int n, int base, int diff, double* w,
                                                                float* out) {
  meanDiffBody(in, n, base, diff, w, out);
}
ZYL_VECTORISE __attribute__((target("avx2"))) void differenceAvx2(const float* in, int n, int diff, float* out) {
  differenceBody(in, n, diff, out);
}
#endif
#undef ZYL_VECTORISE

// `work` (null: one of this thread's) is scratch for the forms that keep the window means;
// `floatStep`: every sample's magnitude lies in [2^-60, 2^100] or is zero.
void meanDiff(const float* in, int n, int base, int diff, std::vector<double>* work, float* out,
               [[maybe_unused]] bool floatStep) {
#if ZYL_EDGES_X86
  if (avx2On() && diff == 1 && (base & (base - 1)) == 0 && base <= (1 << 20))
    return floatStep ? meanStepFloatAvx2(in, n, base, out) : meanStepAvx2(in, n, base, out);
  if (avx2On() && diff > 0 && base == 2) return meanDiff2Avx2(in, n, diff, out);
  if (avx2On() && diff > 0 && base == 3) return meanDiff3Avx2(in, n, diff, out);
#endif
  thread_local std::vector<double> own;
  std::vector<double>& w = work ? *work : own;
  w.resize(static_cast<size_t>(n - base + 1));
#if ZYL_EDGES_X86
  if (avx2On()) return meanDiffAvx2(in, n, base, diff, w.data(), out);
#endif
  meanDiffPlain(in, n, base, diff, w.data(), out);
}

void differenceOnly(const float* in, int n, int diff, float* out) {
#if ZYL_EDGES_X86
  if (avx2On()) return differenceAvx2(in, n, diff, out);
#endif
  differencePlain(in, n, diff, out);
}

// The open profile smoothed and differentiated into `out` (as smoothDiff, then to float);
// `work` (null: one of this thread's) is scratch.  The profile holds at least minTraceLength
// samples.
void filterProfile(const float* in, int n, int base, int count, int diff, std::vector<float>& out,
                   std::vector<double>* work) {
  const bool smooth = count > 0 && base > 1;
  if (vectorOn() && (count == 0 || base == 1)) {
    const int d = std::max(diff, 0);
    out.resize(static_cast<size_t>(n - d));
    if (d > 0)
      differenceOnly(in, n, d, out.data());
    else
      std::copy(in, in + n, out.begin());
    return;
  }
  float lo, hi;
  if (vectorOn() && smooth && count == 1 && exactWindowSums(in, n, base, lo, hi)) {
    const int m = n - base + 1;
    out.resize(static_cast<size_t>(m - std::max(diff, 0)));
    meanDiff(in, n, base, std::max(diff, 0), work, out.data(), lo >= 0x1p-60f && hi <= 0x1p100f);
    return;
  }
  const std::vector<double> s = smoothDiff(in, n, base, count, diff, false);
  out.assign(s.begin(), s.end());
}

void* smooDiff(ArrState state, const void* profile, int base, int count, int diff, float* offset, float* gain,
               bool cyclic, const char* routine) {
  detail::Trace trace(state, routine);
  if (!detail::checkState(state)) return nullptr;
  const float* in;
  int n;
  if (!profileOf(state, profile, routine, in, n)) return nullptr;
  if (base < 1 || count < 0 || diff < 0)
    return fail(state, "%s: bad filter (base %d, count %d, differentiation %d)", routine, base, count, diff);
  if (cyclic ? n < 1 : n < minTraceLength(base, count, diff))
    return fail(state, "%s: profile of %d samples is shorter than the filter needs (%d)", routine, n,
                minTraceLength(base, count, diff));
  if (offset) *offset = 0.5f * static_cast<float>(count * (base - 1) + diff);
  if (gain) *gain = diff > 0 ? static_cast<float>(diff) : 1.0f;
  if (!cyclic) {
    thread_local std::vector<float> f;
    filterProfile(in, n, base, count, diff, f, nullptr);
    return floatVec(state, f);
  }
  std::vector<double> s = smoothDiff(in, n, base, count, diff, cyclic);
  void* out = _newVecAlign(state, t::Float, static_cast<int>(s.size()), static_cast<int>(s.size()), 0);
  if (!out) return nullptr;
  for (size_t i = 0; i < s.size(); ++i) vecData<float>(out)[i] = static_cast<float>(s[i]);
  return out;
}

void* normalize(ArrState state, const void* profile, int width, int selector, bool cyclic, const char* routine) {
  detail::Trace trace(state, routine);
  if (!detail::checkState(state)) return nullptr;
  const float* in;
  int n;
  if (!profileOf(state, profile, routine, in, n)) return nullptr;
  if (width < 1 || (selector != 0 && selector != 1))
    return fail(state, "%s: bad width %d or selector %d", routine, width, selector);
  std::vector<float> out(static_cast<size_t>(n));
  const int half = width / 2;
  for (int i = 0; i < n; ++i) {
    double sum = 0, sq = 0;
    int used = 0;
    for (int j = i - half; j < i - half + width; ++j) {
      int k = j;
      if (cyclic) k = ((j % n) + n) % n;
      else if (j < 0 || j >= n) continue;
      sum += in[k];
      sq += static_cast<double>(in[k]) * in[k];
      ++used;
    }
    const double mean = sum / used;
    double v = in[i] - mean;
    if (selector == 1) {
      const double sd = std::sqrt(std::max(0.0, sq / used - mean * mean));
      v = sd > 1e-12 ? v / sd : 0.0;
    }
    out[static_cast<size_t>(i)] = static_cast<float>(v);
  }
  return floatVec(state, out);
}

// Vertex of the parabola through (−1, a), (0, b), (1, c): offset in [−0.5, 0.5] and value.
inline __attribute__((always_inline)) void parabola(float a, float b, float c, float& dx, float& v) {
  const float den = a - 2.0f * b + c;
  dx = den != 0.0f ? 0.5f * (a - c) / den : 0.0f;
  dx = std::clamp(dx, -0.5f, 0.5f);
  v = b - 0.25f * (a - c) * dx;
}

// Local peaks of magnitude in [threshold, maximum]; plateaus give one peak at their middle.
std::vector<XYf> peaks(const float* p, int n, float threshold, float maximum, bool cyclic) {
  std::vector<XYf> out;
  if (n < 3 && !cyclic) return out;
  auto at = [&](int i) { return cyclic ? p[((i % n) + n) % n] : p[i]; };
  const int first = cyclic ? 0 : 1, last = cyclic ? n : n - 1;
  for (int i = first; i < last; ++i) {
    const float v = at(i);
    const float sign = v >= 0 ? 1.0f : -1.0f;
    const float mag = sign * v;
    if (mag < threshold || mag <= 0.0f) continue;
    if (!(sign * at(i - 1) < mag)) continue;  // strictly rising into the peak
    int j = i;  // end of a plateau
    while (j + 1 < (cyclic ? i + n : n) && sign * at(j + 1) == mag) ++j;
    if (!cyclic && j + 1 >= n) continue;
    if (!(sign * at(j + 1) < mag)) continue;
    float pos, val;
    if (j == i) {
      float dx;
      parabola(at(i - 1), v, at(i + 1), dx, val);
      pos = static_cast<float>(i) + dx;
    } else {
      pos = 0.5f * static_cast<float>(i + j);
      val = v;
    }
    if (std::fabs(val) > maximum) continue;
    if (cyclic) pos = std::fmod(pos + static_cast<float>(n), static_cast<float>(n));
    out.push_back(XYf{pos, val});
    i = j;
  }
  if (cyclic) std::sort(out.begin(), out.end(), [](const XYf& a, const XYf& b) { return a.x < b.x; });
  return out;
}

std::vector<XYf> crossings(const float* p, int n, float threshold, bool cyclic) {
  std::vector<XYf> out;
  const float th = std::fabs(threshold);
  const int m = cyclic ? n : n - 1;
  for (int i = 0; i < m; ++i) {
    const float a = p[i], b = p[(i + 1) % n];
    for (float level : {th, -th}) {
      const bool up = a < level && b >= level, down = a >= level && b < level;
      if (!up && !down) continue;
      float pos = static_cast<float>(i) + (level - a) / (b - a);
      if (cyclic && pos >= static_cast<float>(n)) pos -= static_cast<float>(n);
      out.push_back(XYf{pos, up ? th : -th});
    }
  }
  std::sort(out.begin(), out.end(), [](const XYf& a, const XYf& b) { return a.x < b.x; });
  return out;
}

#if ZYL_EDGES_X86
// Visits in order the candidates i ≥ 1 of p below `last`, found eight at a time, the last
// group overlapping the one before it (its lanes already seen masked off); answers where it
// stopped (1 when last < 9).  A candidate's magnitude is at or above th and above 0, its left
// neighbour taken with its sign lies below it and its right one not above it: a peak or a
// plateau's start needs all of these.
__attribute__((target("avx2"), always_inline)) inline unsigned peakGroupAvx2(const float* p, int i, float th) {
  const __m256 sign = _mm256_set1_ps(-0.0f), t = _mm256_set1_ps(th), zero = _mm256_setzero_ps();
  const __m256 v = _mm256_loadu_ps(p + i);
  const __m256 a = _mm256_andnot_ps(sign, v);
  // the neighbours times the sign of v: its sign bit flipped where v < 0
  const __m256 flip = _mm256_and_ps(sign, _mm256_cmp_ps(v, zero, _CMP_LT_OQ));
  const __m256 left = _mm256_xor_ps(flip, _mm256_loadu_ps(p + i - 1));
  const __m256 right = _mm256_xor_ps(flip, _mm256_loadu_ps(p + i + 1));
  const __m256 c = _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(a, t, _CMP_GE_OQ), _mm256_cmp_ps(a, zero, _CMP_GT_OQ)),
                                 _mm256_and_ps(_mm256_cmp_ps(left, a, _CMP_LT_OQ), _mm256_cmp_ps(right, a, _CMP_LE_OQ)));
  return static_cast<unsigned>(_mm256_movemask_ps(c));
}

template <class Visit>
__attribute__((target("avx2"))) int peakCandidatesAvx2(const float* p, int last, float th, const Visit& visit) {
  int i = 1;
  for (; i + 8 <= last; i += 8)
    for (unsigned bits = peakGroupAvx2(p, i, th); bits; bits &= bits - 1) visit(i + __builtin_ctz(bits));
  if (i < last && last >= 9) {
    const int j = last - 8;
    for (unsigned bits = peakGroupAvx2(p, j, th) & (0xFFu << (i - j)); bits; bits &= bits - 1) visit(j + __builtin_ctz(bits));
    i = last;
  }
  return i;
}
#endif

// The open form of peaks into `out`: candidates (magnitude at or above the threshold) are
// found eight or four at a time, each then tested as the plain form tests it.
void peaksOpen(const float* p, int n, float threshold, float maximum, std::vector<XYf>& out) {
  out.clear();
  if (!vectorOn() || std::isnan(threshold)) {
    out = peaks(p, n, threshold, maximum, false);
    return;
  }
  if (n < 3) return;
  int next = 1;  // the first index the plain loop still visits
  auto visit = [&](int i) {
    if (i < next) return;
    const float v = p[i];
    const float sign = v >= 0 ? 1.0f : -1.0f;
    const float mag = sign * v;
    if (mag < threshold || mag <= 0.0f) return;
    if (!(sign * p[i - 1] < mag)) return;
    int j = i;
    while (j + 1 < n && sign * p[j + 1] == mag) ++j;
    if (j + 1 >= n || !(sign * p[j + 1] < mag)) return;
    float pos, val;
    if (j == i) {
      float dx;
      parabola(p[i - 1], v, p[i + 1], dx, val);
      pos = static_cast<float>(i) + dx;
    } else {
      pos = 0.5f * static_cast<float>(i + j);
      val = v;
    }
    if (std::fabs(val) > maximum) return;
    out.push_back(XYf{pos, val});
    next = j + 1;
  };
  const int last = n - 1;
  int i = 1;
#if ZYL_EDGES_X86
  if (avx2On()) i = peakCandidatesAvx2(p, last, threshold, visit);
  const __m128 sign = _mm_set1_ps(-0.0f), th = _mm_set1_ps(threshold), zero = _mm_setzero_ps();
  for (; i + 4 <= last; i += 4) {
    const __m128 a = _mm_andnot_ps(sign, _mm_loadu_ps(p + i));
    unsigned bits = static_cast<unsigned>(_mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(a, th), _mm_cmpgt_ps(a, zero))));
    for (; bits; bits &= bits - 1) visit(i + __builtin_ctz(bits));
  }
#endif
  for (; i < last; ++i) visit(i);
}

// The open form of crossings into `out`, candidates found four at a time.
void crossingsOpen(const float* p, int n, float threshold, std::vector<XYf>& out) {
  out.clear();
  if (!vectorOn()) {
    out = crossings(p, n, threshold, false);
    return;
  }
  const float th = std::fabs(threshold);
  auto visit = [&](int i) {
    const float a = p[i], b = p[i + 1];
    for (float level : {th, -th}) {
      const bool up = a < level && b >= level, down = a >= level && b < level;
      if (!up && !down) continue;
      out.push_back(XYf{static_cast<float>(i) + (level - a) / (b - a), up ? th : -th});
    }
  };
  const int m = n - 1;
  int i = 0;
#if ZYL_EDGES_X86
  const __m128 hi = _mm_set1_ps(th), lo = _mm_set1_ps(-th);
  for (; i + 4 <= m; i += 4) {
    const __m128 a = _mm_loadu_ps(p + i), b = _mm_loadu_ps(p + i + 1);
    const __m128 c = _mm_or_ps(_mm_xor_ps(_mm_cmplt_ps(a, hi), _mm_cmplt_ps(b, hi)),
                               _mm_xor_ps(_mm_cmplt_ps(a, lo), _mm_cmplt_ps(b, lo)));
    unsigned bits = static_cast<unsigned>(_mm_movemask_ps(c));
    for (; bits; bits &= bits - 1) visit(i + __builtin_ctz(bits));
  }
#endif
  for (; i < m; ++i) visit(i);
  std::sort(out.begin(), out.end(), [](const XYf& a, const XYf& b) { return a.x < b.x; });
}

void* peakRoutine(ArrState state, const void* profile, float threshold, float maximum, bool cyclic,
                  const char* routine) {
  detail::Trace trace(state, routine);
  if (!detail::checkState(state)) return nullptr;
  const float* in;
  int n;
  if (!profileOf(state, profile, routine, in, n)) return nullptr;
  if (cyclic) return pointVec(state, peaks(in, n, std::fabs(threshold), maximum, cyclic));
  thread_local std::vector<XYf> found;
  peaksOpen(in, n, std::fabs(threshold), maximum, found);
  return pointVec(state, found);
}

void* thresholdRoutine(ArrState state, const void* profile, float threshold, bool cyclic, const char* routine) {
  detail::Trace trace(state, routine);
  if (!detail::checkState(state)) return nullptr;
  const float* in;
  int n;
  if (!profileOf(state, profile, routine, in, n)) return nullptr;
  if (cyclic) return pointVec(state, crossings(in, n, threshold, cyclic));
  thread_local std::vector<XYf> found;
  crossingsOpen(in, n, threshold, found);
  return pointVec(state, found);
}

#if ZYL_EDGES_X86
// The pixel pairs at (r, c) and (r + 1, c) (each with its right neighbour) as 16-bit lanes,
// each loaded straight into its lane.
__attribute__((target("avx2"), always_inline)) inline void pixelPairs(const uint8_t* const* table, const int* r0,
                                                                     const int* c0, __m128i& top, __m128i& bottom) {
  auto pair = [&](int k, int dr) {
    uint16_t v;
    std::memcpy(&v, table[r0[k] + dr] + c0[k], 2);
    return static_cast<int>(v);
  };
  __m128i a = _mm_setzero_si128(), b = _mm_setzero_si128();
  a = _mm_insert_epi16(a, pair(0, 0), 0), b = _mm_insert_epi16(b, pair(0, 1), 0);
  a = _mm_insert_epi16(a, pair(1, 0), 1), b = _mm_insert_epi16(b, pair(1, 1), 1);
  a = _mm_insert_epi16(a, pair(2, 0), 2), b = _mm_insert_epi16(b, pair(2, 1), 2);
  a = _mm_insert_epi16(a, pair(3, 0), 3), b = _mm_insert_epi16(b, pair(3, 1), 3);
  a = _mm_insert_epi16(a, pair(4, 0), 4), b = _mm_insert_epi16(b, pair(4, 1), 4);
  a = _mm_insert_epi16(a, pair(5, 0), 5), b = _mm_insert_epi16(b, pair(5, 1), 5);
  a = _mm_insert_epi16(a, pair(6, 0), 6), b = _mm_insert_epi16(b, pair(6, 1), 6);
  a = _mm_insert_epi16(a, pair(7, 0), 7), b = _mm_insert_epi16(b, pair(7, 1), 7);
  top = a, bottom = b;
}

// Samples 0 … n − 1 of a one-pixel-wide line over the "uint8" matrix m, every position at
// least a pixel before the last row and column: the plain form's operations, eight positions
// at once, the pixel pairs through the row table (see avx2::BlockSamples).  Answers how many
// it sampled (0 for fewer than eight).
__attribute__((target("avx2"))) int gatherAvx2(const void* m, const Lin2f& line, float t0, float step, int n,
                                               float* out) {
  if (n < 8) return 0;
  const __m256 px = _mm256_set1_ps(line.p.x), py = _mm256_set1_ps(line.p.y);
  const __m256 dx = _mm256_set1_ps(line.d.x), dy = _mm256_set1_ps(line.d.y);
  const __m256 first = _mm256_set1_ps(t0), vs = _mm256_set1_ps(step);
  const uint8_t* const* table = static_cast<const uint8_t* const*>(m);
  const __m256 lanes = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
  avx2::BlockSamples(
      n, out,
      [&](int i, __m256& x, __m256& y) __attribute__((target("avx2"), always_inline)) {
        const __m256 idx = _mm256_add_ps(_mm256_set1_ps(static_cast<float>(i)), lanes);  // exact below 2^24
        const __m256 t = _mm256_add_ps(first, _mm256_mul_ps(idx, vs));
        x = _mm256_add_ps(px, _mm256_mul_ps(t, dx)), y = _mm256_add_ps(py, _mm256_mul_ps(t, dy));
      },
      [&](int r, int c) { return avx2::PairWord(table[r] + c, table[r + 1] + c); });
  return n;
}

// gatherAvx2 for a line along one row (d.x a zero, every t finite) whose row and the next lie
// at `top` and `top + stride`, each of them readable sixteen bytes from any of the line's
// columns.  Every position has x = p.x + t·d.x = p.x (t·d.x is a zero, and the sign of a zero
// fraction changes no sample), so the row and its fraction are found once; eight positions
// in eight columns in a row take their pixels by widening loads, and others within fifteen
// columns from sixteen bytes of each row by byte shuffles, each pixel and its right neighbour
// into a lane of its own.
__attribute__((target("avx2"))) int rowLineAvx2(const Lin2f& line, float t0, float step, int n, float* out,
                                                const uint8_t* top, size_t stride) {
  const float x = line.p.x + t0 * line.d.x;
  const __m256 fr = _mm256_set1_ps(x - static_cast<float>(static_cast<int>(x)));
  const uint8_t* bottom = top + stride;
  const __m256 py = _mm256_set1_ps(line.p.y), dy = _mm256_set1_ps(line.d.y);
  const __m256 first = _mm256_set1_ps(t0), vs = _mm256_set1_ps(step);
  const __m256 lanes = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i left = _mm256_set1_epi32(static_cast<int>(0x80808000u)), right = _mm256_set1_epi32(static_cast<int>(0x80808001u));
  const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  for (int next = 0; next < n && n >= 8;) {
    const int i = next + 8 <= n ? next : n - 8;
    next = i + 8;
    const __m256 idx = _mm256_add_ps(_mm256_set1_ps(static_cast<float>(i)), lanes);
    const __m256 t = _mm256_add_ps(first, _mm256_mul_ps(idx, vs));
    const __m256 y = _mm256_add_ps(py, _mm256_mul_ps(t, dy));
    const __m256i c0 = _mm256_cvttps_epi32(y);
    const __m256 fc = _mm256_sub_ps(y, _mm256_cvtepi32_ps(c0));
    const int cFirst = _mm256_cvtsi256_si32(c0), cLast = _mm256_extract_epi32(c0, 7);
    if (cLast - cFirst == 7 &&
        _mm256_movemask_epi8(_mm256_cmpeq_epi32(c0, _mm256_add_epi32(_mm256_set1_epi32(cFirst), steps))) == -1) {
      _mm256_storeu_ps(out + i, avx2::BlendInARow(top + cFirst, bottom + cFirst, fr, fc));
    } else if (std::abs(cLast - cFirst) <= 14) {
      const int c = std::min(cFirst, cLast);
      const __m256i ra = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + c)));
      const __m256i rb = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + c)));
      const __m256i at = _mm256_sub_epi32(c0, _mm256_set1_epi32(c));  // 0 … 14
      const __m256i k0 = _mm256_add_epi32(at, left), k1 = _mm256_add_epi32(at, right);
      _mm256_storeu_ps(out + i, avx2::Blend(_mm256_cvtepi32_ps(_mm256_shuffle_epi8(ra, k0)),
                                            _mm256_cvtepi32_ps(_mm256_shuffle_epi8(ra, k1)),
                                            _mm256_cvtepi32_ps(_mm256_shuffle_epi8(rb, k0)),
                                            _mm256_cvtepi32_ps(_mm256_shuffle_epi8(rb, k1)), fr, fc));
    } else {
      // the pairs through a table of the two rows
      const uint8_t* const rows[2] = {top, bottom};
      alignas(32) int rs[8] = {}, cs[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(cs), c0);
      __m128i ta, tb;
      pixelPairs(rows, rs, cs, ta, tb);
      _mm256_storeu_ps(out + i, avx2::BlendPairs(_mm256_cvtepu16_epi32(ta), _mm256_cvtepu16_epi32(tb), fr, fc));
    }
  }
  return n >= 8 ? n : 0;
}
#endif

#if ZYL_EDGES_X86
// Eight samples from i on; false (nothing written) when a point lies outside.
__attribute__((target("avx2"), always_inline)) inline bool eightSamples(const Image& img, const XYf* pts, int i,
                                                                       float* out) {
  const __m256 zero = _mm256_setzero_ps();
  const __m256 xEnd = _mm256_set1_ps(static_cast<float>(img.rows - 1));
  const __m256 yEnd = _mm256_set1_ps(static_cast<float>(img.cols - 1));
  __m256 x, y;
  avx2::SplitXY(reinterpret_cast<const float*>(pts + i), x, y);
  const __m256 inside = _mm256_and_ps(
      _mm256_and_ps(_mm256_cmp_ps(x, zero, _CMP_GE_OQ), _mm256_cmp_ps(x, xEnd, _CMP_LT_OQ)),
      _mm256_and_ps(_mm256_cmp_ps(y, zero, _CMP_GE_OQ), _mm256_cmp_ps(y, yEnd, _CMP_LT_OQ)));
  if (_mm256_movemask_ps(inside) != 0xFF) return false;
  const __m256i r0 = _mm256_cvttps_epi32(x), c0 = _mm256_cvttps_epi32(y);
  const __m256 fr = _mm256_sub_ps(x, _mm256_cvtepi32_ps(r0)), fc = _mm256_sub_ps(y, _mm256_cvtepi32_ps(c0));
  // eight points on one row (x of the same value) in eight columns in a row
  const int cFirst = _mm256_cvtsi256_si32(c0);
  if (_mm256_movemask_ps(_mm256_cmp_ps(x, _mm256_permutevar8x32_ps(x, _mm256_setzero_si256()), _CMP_EQ_OQ)) == 0xFF &&
      _mm256_movemask_epi8(_mm256_cmpeq_epi32(
          c0, _mm256_add_epi32(_mm256_set1_epi32(cFirst), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)))) == -1) {
    const int r = _mm256_cvtsi256_si32(r0);
    _mm256_storeu_ps(out + i, avx2::BlendInARow(matrRow<uint8_t>(img.m, r) + cFirst,
                                                matrRow<uint8_t>(img.m, r + 1) + cFirst, fr, fc));
    return true;
  }
  alignas(32) int rs[8], cs[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(rs), r0);
  _mm256_store_si256(reinterpret_cast<__m256i*>(cs), c0);
  __m128i ta, tb;
  pixelPairs(static_cast<const uint8_t* const*>(img.m), rs, cs, ta, tb);
  _mm256_storeu_ps(out + i, avx2::BlendPairs(_mm256_cvtepu16_epi32(ta), _mm256_cvtepu16_epi32(tb), fr, fc));
  return true;
}

// Bilinear samples of `n` points over a "uint8" image, eight at a time: Image::sample's
// operations for points inside [0, rows − 1) × [0, cols − 1), where none of its clamps
// applies; a group with a point elsewhere goes through Image::sample.  The last group
// overlaps the one before it where n is no multiple of eight (a sample depends on its point
// alone).  The pixel pairs are read one by one: gathers are slower than loads on some
// processors.
__attribute__((target("avx2"))) void pointSamplesAvx2(const Image& img, const XYf* pts, int n, float* out) {
  int i = 0;
  for (; i + 8 <= n; i += 8)
    if (!eightSamples(img, pts, i, out))
      for (int k = i; k < i + 8; ++k) out[k] = img.sample(pts[k].x, pts[k].y);
  if (i < n && (n < 8 || !eightSamples(img, pts, n - 8, out)))
    for (; i < n; ++i) out[i] = img.sample(pts[i].x, pts[i].y);
}
#endif

#if ZYL_EDGES_X86
// Whether rows r0 … r1 of a matrix start at base + r · stride, four row pointers at a time.
__attribute__((target("avx2"))) bool rowsAtStepAvx2(const void* m, const uint8_t* base, size_t stride, int r0, int r1) {
  const uint8_t* const* table = static_cast<const uint8_t* const*>(m);
  const uintptr_t b = reinterpret_cast<uintptr_t>(base);
  int r = r0;
  if (r + 4 <= r1 + 1) {
    const long long s = static_cast<long long>(stride);
    const long long first = static_cast<long long>(b + static_cast<uintptr_t>(r) * stride);
    __m256i want = _mm256_setr_epi64x(first, first + s, first + 2 * s, first + 3 * s);
    const __m256i four = _mm256_set1_epi64x(4 * s);
    for (; r + 4 <= r1 + 1; r += 4) {
      const __m256i got = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(table + r));
      if (_mm256_movemask_epi8(_mm256_cmpeq_epi64(got, want)) != -1) return false;
      want = _mm256_add_epi64(want, four);
    }
  }
  for (; r <= r1; ++r)
    if (reinterpret_cast<uintptr_t>(table[r]) != b + static_cast<uintptr_t>(r) * stride) return false;
  return true;
}
#endif

// The leading samples of a one-pixel-wide trace line over a "uint8" image that lies wholly
// inside, by the vector form where every position lies a pixel before the last row and
// column; answers how many it sampled (0: the plain form samples them all).
// The ends (t0 at xa, ya; tl = t0 + (n − 1) · step at xb, yb) are the caller's.
int gatherSamples(const Image& img, const Lin2f& line, float t0, float step, int n, float* out, float tl, float xa,
                  float ya, float xb, float yb) {
#if ZYL_EDGES_X86
  if (n < 8 || !avx2On()) return 0;
  // positions are monotonic along the line: its ends bound them
  const float xMax = std::max(xa, xb), yMax = std::max(ya, yb);
  if (!(xMax < static_cast<float>(img.rows - 1) && yMax < static_cast<float>(img.cols - 1))) return 0;
  // a line along one row may read sixteen bytes from any of its columns where the rows lie
  // at one step and those bytes stay inside the image
  const uint8_t* rowBase = nullptr;
  const size_t stride = matrStep(img.m);
  if (line.d.x == 0.0f && std::isfinite(t0) && std::isfinite(tl)) {
    const int rMin = static_cast<int>(std::min(xa, xb)), rMax = static_cast<int>(xMax) + 1;
    const int cMax = static_cast<int>(yMax);
    const uint8_t* base = matrRow<uint8_t>(img.m, 0);
    if (stride <= static_cast<size_t>(1 << 30) / static_cast<size_t>(img.rows) &&
        static_cast<size_t>(rMax) * stride + static_cast<size_t>(cMax) + 16 <= static_cast<size_t>(img.rows) * stride &&
        rowsAtStepAvx2(img.m, base, stride, rMin, rMax))
      rowBase = base;
  }
  if (rowBase) {
    const float x = line.p.x + t0 * line.d.x;
    return rowLineAvx2(line, t0, step, n, out, rowBase + static_cast<size_t>(static_cast<int>(x)) * stride, stride);
  }
  return gatherAvx2(img.m, line, t0, step, n, out);
#else
  (void)img, (void)line, (void)t0, (void)step, (void)n, (void)out, (void)tl, (void)xa, (void)ya, (void)xb, (void)yb;
  return 0;
#endif
}

// The samples of one trace line, averaged across `width`, clipped to the image.
bool wideProfile(const Image& img, const Lin2f& line, float t0, float t1, float step, float width,
                 std::vector<float>& out, float& first) {
  if (line.d.x == 0.0f && line.d.y == 0.0f) return false;  // (the length hypot(d) is 0)
  const int across = width > 1.0f ? static_cast<int>(std::lround(width)) : 1;
  const int n = positionCount(t0, t1, step);
  if (n < 0) {
    out.clear();
    return false;
  }
  // A "uint8" image sampled one pixel wide by a trace line that lies wholly inside: no clamps.
  if (across == 1 && !img.isFloat && n > 0) {
    const float tl = t0 + static_cast<float>(n - 1) * step;
    const float xa = line.p.x + t0 * line.d.x, ya = line.p.y + t0 * line.d.y;
    const float xb = line.p.x + tl * line.d.x, yb = line.p.y + tl * line.d.y;
    if (img.inside(xa, ya) && img.inside(xb, yb)) {
      out.resize(static_cast<size_t>(n));  // every sample is written below
      for (int i = gatherSamples(img, line, t0, step, n, out.data(), tl, xa, ya, xb, yb); i < n; ++i) {
        const float t = t0 + static_cast<float>(i) * step;
        const float x = line.p.x + t * line.d.x, y = line.p.y + t * line.d.y;
        const int r0 = static_cast<int>(x), c0 = static_cast<int>(y);
        const int r1 = r0 + 1 < img.rows ? r0 + 1 : r0, c1 = c0 + 1 < img.cols ? 1 : 0;
        const float fr = x - static_cast<float>(r0), fc = y - static_cast<float>(c0);
        const uint8_t* a = matrRow<uint8_t>(img.m, r0) + c0;
        const uint8_t* b = matrRow<uint8_t>(img.m, r1) + c0;
        const float top = a[0] + (static_cast<float>(a[c1]) - a[0]) * fc;
        const float bottom = b[0] + (static_cast<float>(b[c1]) - b[0]) * fc;
        out[static_cast<size_t>(i)] = top + (bottom - top) * fr;
      }
      first = t0;
      return true;
    }
  }
  const double len = std::hypot(line.d.x, line.d.y);
  const float nx = static_cast<float>(-line.d.y / len), ny = static_cast<float>(line.d.x / len);
  out.clear();
  bool started = false;
  for (int i = 0; i < n; ++i) {
    const float t = t0 + static_cast<float>(i) * step;
    const float cx = line.p.x + t * line.d.x, cy = line.p.y + t * line.d.y;
    const float h = 0.5f * static_cast<float>(across - 1);
    const bool in = img.inside(cx - h * nx, cy - h * ny) && img.inside(cx + h * nx, cy + h * ny);
    if (!in) {
      if (started) break;  // the clipped run ends at the border
      continue;
    }
    if (!started) first = t;
    started = true;
    double sum = 0;
    for (int k = 0; k < across; ++k) {
      const float o = static_cast<float>(k) - h;
      sum += img.sample(cx + o * nx, cy + o * ny);
    }
    out.push_back(static_cast<float>(sum / across));
  }
  return started;
}

bool scalarArg(const void* v, float& out) {
  if (!isVec(v) || vecLen(v) < 1) return false;
  if (arrType(v) == t::Float) out = vecData<float>(v)[0];
  else if (arrType(v) == t::Double) out = static_cast<float>(vecData<double>(v)[0]);
  else if (arrType(v) == t::Int || arrType(v) == t::int32) out = static_cast<float>(vecData<int32_t>(v)[0]);
  else return false;
  return true;
}

}  // namespace

void* _traceLineComb(ArrState state, XYf p, XYf d, float first, float last, float step) {
  detail::Trace trace(state, "_traceLineComb");
  if (!detail::checkState(state)) return nullptr;
  if (!(step > 0.0f)) return fail(state, "_traceLineComb: step %g is not positive", static_cast<double>(step));
  const int n = positionCount(first, last, step);
  if (n < 0) return fail(state, "_traceLineComb: too many positions");
  void* v = _newVecAlign(state, t::Lin2f, n, n, 0);
  if (!v) return nullptr;
  for (int i = 0; i < n; ++i) {
    const float t = first + static_cast<float>(i) * step;
    vecData<Lin2f>(v)[i] = Lin2f{XYf{p.x + t * d.x, p.y + t * d.y}, XYf{-d.y, d.x}};
  }
  return v;
}

void* _bilInterpolateLin2f(ArrState state, const void* image, const Lin2f& line, float t0, float t1, float step) {
  detail::Trace trace(state, "_bilInterpolateLin2f");
  if (!detail::checkState(state)) return nullptr;
  Image img;
  if (!openImage(state, image, "_bilInterpolateLin2f", img)) return nullptr;
  if (!(step > 0.0f)) return fail(state, "_bilInterpolateLin2f: step is not positive");
  const int n = positionCount(t0, t1, step);
  if (n < 0) return fail(state, "_bilInterpolateLin2f: too many samples");
  void* v = _newVecAlign(state, t::Float, n, n, 0);
  if (!v) return nullptr;
  for (int i = 0; i < n; ++i) {
    const float t = t0 + static_cast<float>(i) * step;
    vecData<float>(v)[i] = img.sample(line.p.x + t * line.d.x, line.p.y + t * line.d.y);
  }
  return v;
}

void* _bilInterpolateClipWideLin2f(ArrState state, const void* image, const Lin2f& line, float t0, float t1,
                                   float step, float width, float* first) {
  detail::Trace trace(state, "_bilInterpolateClipWideLin2f");
  if (!detail::checkState(state)) return nullptr;
  Image img;
  if (!openImage(state, image, "_bilInterpolateClipWideLin2f", img)) return nullptr;
  if (!(step > 0.0f)) return fail(state, "_bilInterpolateClipWideLin2f: step is not positive");
  std::vector<float> prof;
  float f = t0;
  if (!wideProfile(img, line, t0, t1, step, width, prof, f))
    return fail(state, "_bilInterpolateClipWideLin2f: the trace line lies outside the image");
  if (first) *first = f;
  return floatVec(state, prof);
}

void* _bilInterpolate(ArrState state, const void* image, const void* points) {
  detail::Trace trace(state, "_bilInterpolate");
  if (!detail::checkState(state)) return nullptr;
  Image img;
  if (!openImage(state, image, "_bilInterpolate", img)) return nullptr;
  if (!detail::checkVec(state, points, t::XYf, "_bilInterpolate")) return nullptr;
  const int n = vecLen(points);
  void* v = _newVecAlign(state, t::Float, n, n, 0);
  if (!v) return nullptr;
#if ZYL_EDGES_X86
  if (!img.isFloat && img.rows >= 2 && img.cols >= 2 && avx2On()) {
    pointSamplesAvx2(img, vecData<XYf>(points), n, vecData<float>(v));
    return v;
  }
#endif
  for (int i = 0; i < n; ++i) {
    const XYf& q = vecData<XYf>(points)[i];
    vecData<float>(v)[i] = img.sample(q.x, q.y);
  }
  return v;
}

bool sampleClipWide(const void* image, const Lin2f& line, float t0, float t1, float step, float width,
                    std::vector<float>& out, float& first) {
  if (!isMatr(image) || (arrType(image) != t::uint8 && arrType(image) != t::Float)) return false;
  Image img{image, arrType(image) == t::Float, arrRows(image), arrCols(image)};
  if (img.rows < 1 || img.cols < 1 || !(step > 0.0f)) return false;
  float f = t0;
  if (!wideProfile(img, line, t0, t1, step, width, out, f)) return false;
  first = f;
  return true;
}

bool sampleLineInto(const void* image, const Lin2f& line, float t0, float t1, float step, std::vector<float>& out) {
  if (!isMatr(image) || (arrType(image) != t::uint8 && arrType(image) != t::Float)) return false;
  const Image img{image, arrType(image) == t::Float, arrRows(image), arrCols(image)};
  if (img.rows < 1 || img.cols < 1 || !(step > 0.0f)) return false;
  const int n = positionCount(t0, t1, step);
  if (n < 0) return false;
  out.resize(static_cast<size_t>(n));
  int i = 0;
  // the vector form where both ends lie a pixel inside, so that no clamp can apply to any
  // position between them
  if (!img.isFloat && n > 0) {
    const float tl = t0 + static_cast<float>(n - 1) * step;
    auto within = [&](float t) {
      const float x = line.p.x + t * line.d.x, y = line.p.y + t * line.d.y;
      return x >= 1.0f && y >= 1.0f && x <= static_cast<float>(img.rows - 2) && y <= static_cast<float>(img.cols - 2);
    };
    if (within(t0) && within(tl))
      i = gatherSamples(img, line, t0, step, n, out.data(), tl, line.p.x + t0 * line.d.x, line.p.y + t0 * line.d.y,
                        line.p.x + tl * line.d.x, line.p.y + tl * line.d.y);
  }
  for (; i < n; ++i) {
    const float t = t0 + static_cast<float>(i) * step;
    out[static_cast<size_t>(i)] = img.sample(line.p.x + t * line.d.x, line.p.y + t * line.d.y);
  }
  return true;
}

bool smoothDiffInto(const float* profile, int n, int base, int count, int diff, std::vector<float>& out) {
  if (base < 1 || count < 0 || diff < 0 || n < minTraceLength(base, count, diff)) return false;
  filterProfile(profile, n, base, count, diff, out, nullptr);
  return true;
}

void findPeaksInto(const float* profile, int n, float threshold, float maximum, std::vector<XYf>& out) {
  peaksOpen(profile, n, std::fabs(threshold), maximum, out);
}

void findThresholdsInto(const float* profile, int n, float threshold, std::vector<XYf>& out) {
  crossingsOpen(profile, n, threshold, out);
}

bool findPeakValuesOf(const float* profile, int n, int maxOn, float maximum, XYf& out) {
  thread_local std::vector<XYf> all;
  peaksOpen(profile, n, 0.0f, maxOn ? maximum : HUGE_VALF, all);
  if (all.empty()) return false;
  XYf r{0.0f, 0.0f};
  for (const XYf& q : all) {
    r.x = std::min(r.x, q.y);
    r.y = std::max(r.y, q.y);
  }
  out = r;
  return true;
}

bool setEdgeVectorForms(bool on) { return gVector.exchange(on); }

int minTraceLength(int base, int count, int diff) {
  return std::max(0, count) * std::max(0, base - 1) + std::max(0, diff) + 1;
}

void* _smooDiff(ArrState state, const void* profile, int base, int count, int diff, float* offset, float* gain) {
  return smooDiff(state, profile, base, count, diff, offset, gain, false, "_smooDiff");
}

void* _cycSmooDiff(ArrState state, const void* profile, int base, int count, int diff, float* offset,
                   float* gain) {
  return smooDiff(state, profile, base, count, diff, offset, gain, true, "_cycSmooDiff");
}

void* _normalizeTrace(ArrState state, const void* profile, int width, int selector) {
  return normalize(state, profile, width, selector, false, "_normalizeTrace");
}

void* _cycNormalizeTrace(ArrState state, const void* profile, int width, int selector) {
  return normalize(state, profile, width, selector, true, "_cycNormalizeTrace");
}

void* _findPeaks(ArrState state, const void* profile, float threshold) {
  return peakRoutine(state, profile, threshold, HUGE_VALF, false, "_findPeaks");
}

void* _findPeaks2(ArrState state, const void* profile, float threshold, float maximum) {
  return peakRoutine(state, profile, threshold, maximum, false, "_findPeaks2");
}

void* _cycFindPeaks(ArrState state, const void* profile, float threshold) {
  return peakRoutine(state, profile, threshold, HUGE_VALF, true, "_cycFindPeaks");
}

void* _findThresholds(ArrState state, const void* profile, float threshold) {
  return thresholdRoutine(state, profile, threshold, false, "_findThresholds");
}

void* _cycFindThresholds(ArrState state, const void* profile, float threshold) {
  return thresholdRoutine(state, profile, threshold, true, "_cycFindThresholds");
}

int _findPeakValues(ArrState state, const void* profile, int maxOn, float maximum, XYf& out) {
  detail::Trace trace(state, "_findPeakValues");
  if (!detail::checkState(state)) return 0;
  const float* in;
  int n;
  if (!profileOf(state, profile, "_findPeakValues", in, n)) return 0;
  return findPeakValuesOf(in, n, maxOn, maximum, out) ? 1 : 0;
}

void* _findEdges(ArrState state, const void* image, const void* traceLines, const void* t0v, const void* t1v,
                 const void* stepv, const void* widthv, const void* basev, const void* countv, const void* diffv,
                 const void* /*reserved1*/, const void* /*reserved2*/, const void* modev, const void* thresholdv) {
  detail::Trace trace(state, "_findEdges");
  if (!detail::checkState(state)) return nullptr;
  Image img;
  if (!openImage(state, image, "_findEdges", img)) return nullptr;
  if (!detail::checkVec(state, traceLines, t::Lin2f, "_findEdges")) return nullptr;
  float t0, t1, step, width, base, count, diff, mode, threshold;
  if (!scalarArg(t0v, t0) || !scalarArg(t1v, t1) || !scalarArg(stepv, step) || !scalarArg(widthv, width) ||
      !scalarArg(basev, base) || !scalarArg(countv, count) || !scalarArg(diffv, diff) || !scalarArg(modev, mode) ||
      !scalarArg(thresholdv, threshold))
    return fail(state, "_findEdges: a scalar argument is no one-element number vector");
  if (!(step > 0.0f)) return fail(state, "_findEdges: step is not positive");
  const int ib = static_cast<int>(std::lround(base)), ic = static_cast<int>(std::lround(count));
  const int id = static_cast<int>(std::lround(diff)), im = static_cast<int>(std::lround(mode));
  if (ib < 1 || ic < 0 || id < 0 || (im != 0 && im != 1)) return fail(state, "_findEdges: bad filter or mode");
  const int n = vecLen(traceLines);
  void* out = _newVecAlign(state, t::arr, n, n, 0);
  if (!out) return nullptr;
  std::vector<float> prof, f;
  std::vector<double> work;
  std::vector<XYf> found, edges;
  const float offset = 0.5f * static_cast<float>(ic * (ib - 1) + id);
  const float gain = id > 0 ? static_cast<float>(id) : 1.0f;
  const float th = std::fabs(threshold) * gain;
  for (int k = 0; k < n; ++k) {
    const Lin2f& line = vecData<Lin2f>(traceLines)[k];
    float first = t0;
    edges.clear();
    if (!wideProfile(img, line, t0, t1, step, width, prof, first))
      return fail(state, "_findEdges: trace line %d lies outside the image", k);
    if (static_cast<int>(prof.size()) >= minTraceLength(ib, ic, id)) {
      filterProfile(prof.data(), static_cast<int>(prof.size()), ib, ic, id, f, &work);
      if (im == 0)
        peaksOpen(f.data(), static_cast<int>(f.size()), th, HUGE_VALF, found);
      else
        crossingsOpen(f.data(), static_cast<int>(f.size()), th, found);
      for (const XYf& q : found) edges.push_back(XYf{first + (q.x + offset) * step, q.y / gain});
    }
    void* child = pointVec(state, edges);
    if (!child) return nullptr;
    static_cast<void**>(out)[k] = child;
  }
  return out;
}

}  // namespace kravik
