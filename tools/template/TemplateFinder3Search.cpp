#include "tools/template/TemplateFinder3Search.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <tuple>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <opencv2/core.hpp>

#include "foundation/ImageStats.h"
#include "foundation/ImageStatsKernels.h"
#include "foundation/KeptThreads.h"
#include "foundation/TargetClones.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikBlobs.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/template/TemplateFinder3Kernels.h"

namespace zyl {

namespace {

constexpr double kDegToRad = 0.017453292519943295769;
constexpr double kRadToDeg = 57.295779513082320877;

bool IsU8(const void* m) { return IsMatrixArray(m) && ArrElemType(m) == kravik::t::uint8; }

// The window sums and sums of squares of n positions from column 0 over the template rows
// [k0, k1): s[j] = Σ_k ps(k)[j + b_k] − ps(k)[j + a_k], q the same of pq (wrapping), the row k
// tables at ps + k·stride; in chunks of columns held in registers over all rows.
#if ZYL_TARGET_CLONES
__attribute__((optimize("tree-vectorize"), target_clones("avx2", "default")))
#elif defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("tree-vectorize")))
#endif
void WindowSumsRow(const uint32_t* __restrict ps, const uint32_t* __restrict pq, size_t stride,
                   const std::pair<int, int>* spans, int k0, int k1, uint32_t* __restrict s, uint32_t* __restrict q,
                   int n) {
  // eight lanes a vector (two halves where the processor has only 128-bit registers)
  typedef uint32_t TLanes __attribute__((vector_size(32)));
  constexpr int W = 16;
  int j0 = 0;
  for (; j0 + W <= n; j0 += W) {
    TLanes a0 = {}, a1 = {}, b0 = {}, b1 = {};
    for (int k = k0; k < k1; ++k) {
      const int lo = spans[k].first, hi = spans[k].second;
      if (hi <= lo) continue;
      const uint32_t* p = ps + static_cast<size_t>(k) * stride + j0;
      const uint32_t* r = pq + static_cast<size_t>(k) * stride + j0;
      TLanes v[8];
      std::memcpy(&v[0], p + hi, 32), std::memcpy(&v[1], p + lo, 32);
      std::memcpy(&v[2], p + hi + 8, 32), std::memcpy(&v[3], p + lo + 8, 32);
      std::memcpy(&v[4], r + hi, 32), std::memcpy(&v[5], r + lo, 32);
      std::memcpy(&v[6], r + hi + 8, 32), std::memcpy(&v[7], r + lo + 8, 32);
      a0 += v[0] - v[1], a1 += v[2] - v[3], b0 += v[4] - v[5], b1 += v[6] - v[7];
    }
    std::memcpy(s + j0, &a0, sizeof a0), std::memcpy(s + j0 + 8, &a1, sizeof a1);
    std::memcpy(q + j0, &b0, sizeof b0), std::memcpy(q + j0 + 8, &b1, sizeof b1);
  }
  if (j0 == n) return;
  for (int j = j0; j < n; ++j) s[j] = q[j] = 0;
  for (int k = k0; k < k1; ++k) {
    const int lo = spans[k].first, hi = spans[k].second;
    if (hi <= lo) continue;
    const uint32_t* p = ps + static_cast<size_t>(k) * stride;
    const uint32_t* r = pq + static_cast<size_t>(k) * stride;
    for (int j = j0; j < n; ++j) s[j] += p[hi + j] - p[lo + j], q[j] += r[hi + j] - r[lo + j];
  }
}

// Σ v, Σ v² and Σ v·t over n pixels (exact while n·255² < 2^32), vectorised where the
// compiler can; the masked form takes v·m, m 0 or 1.
#if ZYL_TARGET_CLONES
__attribute__((optimize("tree-vectorize"), target_clones("avx2", "default")))
#elif defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("tree-vectorize")))
#endif
void SpanSums(const uint8_t* __restrict p, const uint8_t* __restrict t, int n, uint32_t& sum, uint32_t& sumSq,
              uint32_t& cross) {
  uint32_t a = 0, b = 0, c = 0;
  for (int k = 0; k < n; ++k) {
    const uint32_t v = p[k];
    a += v, b += v * v, c += v * t[k];
  }
  sum = a, sumSq = b, cross = c;
}
#if ZYL_TARGET_CLONES
__attribute__((optimize("tree-vectorize"), target_clones("avx2", "default")))
#elif defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("tree-vectorize")))
#endif
void MaskedSpanSums(const uint8_t* __restrict p, const uint8_t* __restrict t, const uint8_t* __restrict m, int n,
                    uint32_t& sum, uint32_t& sumSq, uint32_t& cross) {
  uint32_t a = 0, b = 0, c = 0;
  for (int k = 0; k < n; ++k) {
    const uint32_t v = p[k] * static_cast<uint32_t>(m[k]);
    a += v, b += v * v, c += v * t[k];
  }
  sum = a, sumSq = b, cross = c;
}

// The window sums of one placement.
struct TSums {
  double Sy = 0, Syy = 0, Vi = 0;
  int Score = 0;
  bool Skipped = true;
};

// Scores placements of one template on one image: with true masking over the used mask
// pixels of each row's span, else over the whole template with the window sums from integral
// images.
class TScorer {
 public:
  TScorer(const TTF3SearchSettings& s, const void* templ, const void* mask, const TRowSpans& spans, int maskedOut,
          const void* image, bool limits)
      : s_(s), templ_(templ), image_(image), limits_(limits) {
    h_ = MatrRows(templ), w_ = MatrCols(templ);
    n_ = s.TrueMask ? static_cast<double>(h_) * w_ - maskedOut : static_cast<double>(h_) * w_;
    if (s.TrueMask) {
      rows_.resize(static_cast<size_t>(h_));
      for (int r = 0; r < h_; ++r) {
        TRow& row = rows_[static_cast<size_t>(r)];
        const auto [a, b] = r < static_cast<int>(spans.size()) ? spans[static_cast<size_t>(r)] : std::pair{0, 0};
        row.a = std::clamp(a, 0, w_), row.b = std::clamp(b, row.a, w_);
        const uint8_t* t = kravik::matrRow<uint8_t>(templ, r);
        const uint8_t* m = kravik::matrRow<uint8_t>(mask, r);
        row.solid = true;
        for (int c = row.a; c < row.b; ++c) {
          const uint8_t used = m[c] != 0 ? 1 : 0;
          row.m.push_back(used);
          row.t.push_back(used ? t[c] : 0);
          row.solid = row.solid && used;
          if (used) sx_ += t[c], sxx_ += static_cast<double>(t[c]) * t[c];
        }
      }
    } else {
      RectSumAndSumOfSquaresD(templ, {{0, 0}, {h_, w_}}, sx_, sxx_);
    }
    vt_ = n_ * sxx_ - sx_ * sx_;
    const double r2 = static_cast<double>(s.MinStdRatio) * s.MinStdRatio;
    ratio2_ = s.MinStdRatioActive ? r2 : -1;
    lowMean_ = s.MinIntensActive ? s.MinIntens * n_ : -1e300;
    highMean_ = s.MaxIntensActive ? s.MaxIntens * n_ : 1e300;
    lowSpread_ = s.MinSTDActive ? static_cast<double>(s.MinSTD) * s.MinSTD * n_ * n_ : -1e300;
    highSpread_ = s.MaxSTDActive ? static_cast<double>(s.MaxSTD) * s.MaxSTD * n_ * n_ : 1e300;
  }
  double N() const { return n_; }
  int Rows() const { return h_; }
  int Cols() const { return w_; }

  // Integral images of the box of the image (the window sums without true masking).
  void UseIntegrals(const void* sum, const void* sumSq, XYi origin) {
    sum_ = sum, sumSq_ = sumSq, origin_ = origin;
  }

  TSums Score(int i, int j) const {
    TSums out;
    double sxy = 0;
    if (s_.TrueMask) {
      uint64_t sy = 0, syy = 0, xy = 0;
      for (int r = 0; r < h_; ++r) {
        const TRow& row = rows_[static_cast<size_t>(r)];
        const int n = row.b - row.a;
        if (n <= 0) continue;
        const uint8_t* p = kravik::matrRow<uint8_t>(image_, i + r) + j + row.a;
        const uint8_t* t = row.t.data();
        uint32_t a = 0, b = 0, c = 0;
        if (row.solid)
          SpanSums(p, t, n, a, b, c);
        else
          MaskedSpanSums(p, t, row.m.data(), n, a, b, c);
        sy += a, syy += b, xy += c;
      }
      out.Sy = static_cast<double>(sy), out.Syy = static_cast<double>(syy), sxy = static_cast<double>(xy);
    } else if (sum_) {
      const Box2i box{{i - origin_.x, j - origin_.y}, {i - origin_.x + h_, j - origin_.y + w_}};
      out.Sy = IntegralRectSumD(sum_, box), out.Syy = IntegralRectSumD(sumSq_, box);
    } else {
      RectSumAndSumOfSquaresD(image_, {{i, j}, {i + h_, j + w_}}, out.Sy, out.Syy);
    }
    if (s_.TrueMask) return Finish(out.Sy, out.Syy, sxy);
    // without true masking the limits are tested before the correlation is computed
    out.Vi = n_ * out.Syy - out.Sy * out.Sy;
    if (Reject(out)) return out;
    uint64_t xy = 0;
    for (int r = 0; r < h_; ++r)
      xy += kernels::DotU8(kravik::matrRow<uint8_t>(image_, i + r) + j, kravik::matrRow<uint8_t>(templ_, r), w_);
    return Finish(out.Sy, out.Syy, static_cast<double>(xy));
  }

  // The score of a placement from its sums (the same for every way the sums were formed).
  TSums Finish(double sy, double syy, double sxy) const {
    TSums out;
    out.Sy = sy, out.Syy = syy;
    out.Vi = n_ * syy - sy * sy;
    if (Reject(out)) return out;
    out.Skipped = false;
    const double u = std::max(0.0, n_ * sxy - sx_ * sy);
    const double d = vt_ * out.Vi;
    out.Score = d != 0 ? static_cast<int>(std::nearbyint(u * (u * 255.0) / d)) : 0;
    out.Score = std::clamp(out.Score, 0, 255);
    return out;
  }

  double Sx() const { return sx_; }
  double Vt() const { return vt_; }

  // The score, or 0 when it is certainly below `lo` (no division then).
  int Quick(double sy, double syy, double sxy, double lo) const {
    const double u = n_ * sxy - sx_ * sy;
    if (u <= 0) return 0;  // a negative correlation scores 0 whatever else holds
    TSums v;
    v.Sy = sy, v.Syy = syy, v.Vi = n_ * syy - sy * sy;
    const double d = vt_ * v.Vi;
    if (u * (u * 255.0) < (lo - 0.75) * d) return 0;
    if (Reject(v)) return 0;
    return d != 0 ? std::clamp(static_cast<int>(std::nearbyint(u * (u * 255.0) / d)), 0, 255) : 0;
  }

  // The row spans as pixel ranges when every span is fully used (true masking), else false.
  bool SolidSpans(std::vector<std::pair<int, int>>& out) const {
    out.clear();
    if (!s_.TrueMask) {
      for (int r = 0; r < h_; ++r) out.push_back({0, w_});
      return true;
    }
    for (const TRow& row : rows_) {
      if (!row.solid) return false;
      out.push_back({row.a, row.b});
    }
    return true;
  }
  // The template with left-out pixels 0, row by row (h × w).
  std::vector<uint8_t> MaskedTemplate() const {
    std::vector<uint8_t> t(static_cast<size_t>(h_) * w_, 0);
    for (int r = 0; r < h_; ++r) {
      if (!s_.TrueMask) {
        std::copy_n(kravik::matrRow<uint8_t>(templ_, r), w_, &t[static_cast<size_t>(r) * w_]);
        continue;
      }
      const TRow& row = rows_[static_cast<size_t>(r)];
      std::copy(row.t.begin(), row.t.end(), &t[static_cast<size_t>(r) * w_ + row.a]);
    }
    return t;
  }

 private:
  bool Reject(const TSums& v) const {
    if (ratio2_ >= 0 && (ratio2_ * vt_ > v.Vi || (!s_.StdRatioOneSided && ratio2_ * v.Vi > vt_))) return true;
    if (!limits_) return false;
    return v.Sy < lowMean_ || v.Sy > highMean_ || v.Vi < lowSpread_ || v.Vi > highSpread_;
  }

  struct TRow {
    int a = 0, b = 0;
    bool solid = true;
    std::vector<uint8_t> t, m;
  };
  const TTF3SearchSettings& s_;
  const void* templ_;
  const void* image_;
  bool limits_;
  int h_ = 0, w_ = 0;
  double n_ = 0, sx_ = 0, sxx_ = 0, vt_ = 0, ratio2_ = -1;
  double lowMean_ = 0, highMean_ = 0, lowSpread_ = 0, highSpread_ = 0;
  std::vector<TRow> rows_;
  const void* sum_ = nullptr;
  const void* sumSq_ = nullptr;
  XYi origin_{0, 0};
};

TTF3Candidate Values(const TSums& v, XYf position, double n) {
  TTF3Candidate c;
  c.Position = position;
  c.Score = static_cast<float>(v.Score);
  c.Intensity = n > 0 ? static_cast<float>(v.Sy / n) : 0.0f;
  c.STD = n > 0 ? static_cast<float>(std::sqrt(std::max(0.0, v.Vi)) / n) : 0.0f;
  return c;
}

XYf Map(XYf p, const M33f& m) { return TransformXYf(p, m); }

// flag[j] = 1 where the score may reach the candidate threshold (u > 0 and
// u²·255 ≥ lim·vt·vi), else 0; exact scores are formed for the flagged ones only.
#if ZYL_TARGET_CLONES
__attribute__((optimize("tree-vectorize"), target_clones("avx2", "default")))
#elif defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("tree-vectorize")))
#endif
void FlagRow(const uint32_t* __restrict acc, const uint32_t* __restrict sy, const uint32_t* __restrict syy,
             uint8_t* __restrict flag, int n, double N, double sx, double vt, double lim) {
  for (int j = 0; j < n; ++j) {
    const double y = static_cast<double>(sy[j]);
    const double u = N * static_cast<double>(acc[j]) - sx * y;
    const double d = vt * (N * static_cast<double>(syy[j]) - y * y);
    flag[j] = (u > 0) & (u * (u * 255.0) >= lim * d) ? 1 : 0;
  }
}

// The wide correlation (AVX-512 with byte dot products) where the processor has it; tests
// switch it off to compare it with the plain form.
std::atomic<bool> gWide{true};
// The widest kernel allowed: 3 the wide one, 2 and 1 the pair kernels (AVX2, SSE2), 0 the
// row-by-row form.
std::atomic<int> gLimit{3};
bool WideKernel() {
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vnni");
  }();
  return has && gWide.load(std::memory_order_relaxed) && gLimit.load(std::memory_order_relaxed) >= 3;
#else
  return false;
#endif
}
// The pair kernel to use where the wide one is not (0: none).
int PairLevel() { return std::min(gLimit.load(std::memory_order_relaxed), tf3::WidestPairLevel()); }

}  // namespace

// Per image row y: Ps[y][x] = Σ_{k < x} v, Pq the same of v² (wrapping 32 bits), and with the
// wide kernel the rows' byte quads: Quad(y, m)[x] holds the bytes x + 4m … x + 4m + 3 of row y
// (0 past its end), in four phases m so that a kernel reading 16 quads from a column that is a
// multiple of 16 reads one aligned line.
struct TTF3ImageTables {
  const void* Image = nullptr;
  int R = 0, C = 0;
  size_t Stride = 0, QStride = 0;
  std::vector<uint32_t> Ps, Pq;
  std::vector<uint32_t> QuadStore;
  uint32_t* Quads = nullptr;  // 64-byte aligned in QuadStore; none without the wide kernel
  tf3::TPairRows Pairs;       // for the pair kernels, where the wide one is not used
  const uint32_t* Quad(size_t y, int m) const { return Quads + (4 * y + static_cast<size_t>(m)) * QStride; }
};

size_t TF3ImageTablesBytes(const TTF3ImageTables& t) {
  return (t.Ps.size() + t.Pq.size() + t.QuadStore.size() + t.Pairs.Store.size()) * sizeof(uint32_t);
}

std::shared_ptr<const TTF3ImageTables> TF3MakeImageTables(const void* image, int threads,
                                                          std::shared_ptr<const TTF3ImageTables> reuse) {
  if (!IsU8(image)) return nullptr;
  // the arrays are written over as they stand: every row whole, the margins as they were made
  std::shared_ptr<TTF3ImageTables> t;
  if (reuse && reuse.use_count() == 1 && reuse->R == MatrRows(image) && reuse->C == MatrCols(image))
    t = std::const_pointer_cast<TTF3ImageTables>(std::move(reuse));
  else
    t = std::make_shared<TTF3ImageTables>();
  t->Image = image, t->R = MatrRows(image), t->C = MatrCols(image);
  t->Stride = tf3::PaddedStride(static_cast<size_t>(t->C) + 1);
  t->Ps.resize(static_cast<size_t>(t->R) * t->Stride);
  t->Pq.resize(static_cast<size_t>(t->R) * t->Stride);
  const bool quads = WideKernel(), pairs = !quads && PairLevel() > 0;
  if (quads) {
    t->QStride = (static_cast<size_t>(t->C) + 31) / 16 * 16;
    t->QuadStore.assign(static_cast<size_t>(t->R) * 4 * t->QStride + 16, 0u);
    const uintptr_t at = reinterpret_cast<uintptr_t>(t->QuadStore.data());
    t->Quads = t->QuadStore.data() + ((64 - at % 64) % 64) / sizeof(uint32_t);
  }
  if (!quads) t->QuadStore.clear(), t->Quads = nullptr, t->QStride = 0;
  if (pairs)
    t->Pairs.Resize(t->R, t->C);
  else
    t->Pairs = {};
  // every row on its own: large images in row stripes on several threads
  auto stripe = [&](const cv::Range& range) {
    std::vector<uint32_t> q(quads ? t->QStride + 16 : 0, 0u);
    for (int y = range.start; y < range.end; ++y) {
      const uint8_t* src = kravik::matrRow<uint8_t>(image, y);
      uint32_t* a = &t->Ps[static_cast<size_t>(y) * t->Stride];
      uint32_t* b = &t->Pq[static_cast<size_t>(y) * t->Stride];
      a[0] = b[0] = 0;
      kernels::IntegralRow(src, nullptr, a + 1, t->C, false);
      kernels::IntegralRow(src, nullptr, b + 1, t->C, true);
      if (pairs) t->Pairs.FillRow(y, src);
      if (quads) {
        uint32_t w = 0;
        for (int x = t->C - 1; x >= 0; --x) q[static_cast<size_t>(x)] = w = (w << 8) | src[x];
        for (int m = 0; m < 4; ++m)
          std::copy_n(q.begin() + 4 * m, t->QStride, t->Quads + (4 * static_cast<size_t>(y) + static_cast<size_t>(m)) * t->QStride);
      }
    }
  };
  if (threads > 1 && static_cast<int64_t>(t->R) * t->C >= (1 << 16))
    RunRangeOnKeptThreads(threads, t->R, std::max(1, (1 << 13) / std::max(1, t->C)),
                          [&](int begin, int end) { stripe(cv::Range(begin, end)); });
  else
    stripe(cv::Range(0, t->R));
  return t;
}

namespace {

// A template as the wide kernel reads it: per row the used span [a, b) and the span's
// columns in groups of four as signed bytes t − 128 (0 outside the span).
struct TQuadTemplate {
  struct TRow {
    int a = 0, b = 0, g0 = 0, ng = 0, off = 0;
  };
  std::vector<TRow> Rows;
  std::vector<int32_t> Quads;
  TQuadTemplate(const std::vector<uint8_t>& t, int w, const std::vector<std::pair<int, int>>& spans) {
    Rows.resize(spans.size());
    for (size_t k = 0; k < spans.size(); ++k) {
      TRow& row = Rows[k];
      row.a = spans[k].first, row.b = spans[k].second;
      if (row.b <= row.a) continue;
      row.g0 = row.a / 4, row.ng = (row.b - 1) / 4 - row.g0 + 1, row.off = static_cast<int>(Quads.size());
      for (int g = row.g0; g < row.g0 + row.ng; ++g) {
        uint32_t q = 0;
        for (int m = 0; m < 4; ++m) {
          const int x = 4 * g + m;
          const int v = x >= row.a && x < row.b ? static_cast<int>(t[k * static_cast<size_t>(w) + x]) - 128 : 0;
          q |= static_cast<uint32_t>(static_cast<uint8_t>(static_cast<int8_t>(v))) << (8 * m);
        }
        Quads.push_back(static_cast<int32_t>(q));
      }
    }
  }
};

// The sums of a flagged position, for its exact score.
struct TFlagged {
  int i, j;
  uint32_t acc, sy, syy;
};

struct TMapJob {
  const TTF3ImageTables* tab;
  const TQuadTemplate* tq;
  int rows, cols;
  double n, sx, vt, lim;
  uint8_t* map;  // rows × cols
  // the window sums and sums of squares of every position (rows × cols): written when
  // `keep`, read instead of summed when `known`, neither when none
  uint32_t* sums = nullptr;
  uint32_t* sumSqs = nullptr;
  bool known = false;
};

#if defined(__x86_64__) && defined(__GNUC__)
#define ZYL_WIDE __attribute__((target("avx512f,avx512bw,avx512vl,avx512vnni")))

// The flags of eight positions from their cross sums, window sums and sums of squares:
// u = N·Sxy − Sx·Sy > 0 and u²·255 ≥ lim·Vt·(N·Syy − Sy²).
ZYL_WIDE inline __attribute__((always_inline)) __mmask8 FlagHalf(const TMapJob& job, __m256i ah, __m256i sh, __m256i qh) {
  const __m512d N = _mm512_set1_pd(job.n), SX = _mm512_set1_pd(job.sx), VT = _mm512_set1_pd(job.vt);
  const __m512d yv = _mm512_maskz_cvtepu32_pd(0xFF, sh);
  const __m512d u = _mm512_sub_pd(_mm512_mul_pd(N, _mm512_maskz_cvtepu32_pd(0xFF, ah)), _mm512_mul_pd(SX, yv));
  const __m512d d =
      _mm512_mul_pd(VT, _mm512_sub_pd(_mm512_mul_pd(N, _mm512_maskz_cvtepu32_pd(0xFF, qh)), _mm512_mul_pd(yv, yv)));
  const __mmask8 pos = _mm512_cmp_pd_mask(u, _mm512_setzero_pd(), _CMP_GT_OQ);
  const __mmask8 big = _mm512_cmp_pd_mask(_mm512_mul_pd(u, _mm512_mul_pd(u, _mm512_set1_pd(255.0))),
                                          _mm512_mul_pd(_mm512_set1_pd(job.lim), d), _CMP_GE_OQ);
  return pos & big;
}

// Template row k's share of NB blocks of 16 output columns from j0 of output row i: the
// window sums and sums of squares over its span into S and Q, the cross sums into X.
template <int NB, bool Sums>
ZYL_WIDE inline __attribute__((always_inline)) void WideRowShare(const TMapJob& job, int i, int j0, int k, __m512i* X,
                                                                 __m512i* S, __m512i* Q) {
  const TQuadTemplate::TRow& row = job.tq->Rows[static_cast<size_t>(k)];
  if (row.b <= row.a) return;
  const TTF3ImageTables& tb = *job.tab;
  const size_t y = static_cast<size_t>(i + k);
  const uint32_t* ps = tb.Ps.data() + y * tb.Stride + j0;
  const uint32_t* pq = tb.Pq.data() + y * tb.Stride + j0;
#pragma GCC unroll 4
  for (int b = 0; b < NB && Sums; ++b) {
    S[b] = _mm512_add_epi32(S[b], _mm512_sub_epi32(_mm512_loadu_si512(ps + row.b + 16 * b),
                                                   _mm512_loadu_si512(ps + row.a + 16 * b)));
    Q[b] = _mm512_add_epi32(Q[b], _mm512_sub_epi32(_mm512_loadu_si512(pq + row.b + 16 * b),
                                                   _mm512_loadu_si512(pq + row.a + 16 * b)));
  }
  const int32_t* w = job.tq->Quads.data() + row.off;
  for (int g = row.g0; g < row.g0 + row.ng; ++g) {
    const __m512i wv = _mm512_set1_epi32(w[g - row.g0]);
    // the quads of columns j0 + 4g + lane: phase g mod 4, column j0 + 16·(g div 4)
    const uint32_t* q = tb.Quad(y, g & 3) + j0 + 16 * (g >> 2);
#pragma GCC unroll 4
    for (int b = 0; b < NB; ++b) X[b] = _mm512_dpbusd_epi32(X[b], _mm512_loadu_si512(q + 16 * b), wv);
  }
}

// NB blocks of 16 output columns from j0 of output row i: the cross sums with the used
// template pixels (in NS sets of accumulators, template rows dealt over them, so that the
// dot products do not wait on each other), the window sums and sums of squares over the
// spans; the map gets 1 where the score may reach the threshold (as FlagRow), 0 elsewhere,
// for the lanes from `from` on.
template <int NB, int NS, bool Sums>
ZYL_WIDE inline __attribute__((always_inline)) void WideBlocks(const TMapJob& job, int i, int j0, int from,
                                                               std::vector<TFlagged>& flagged) {
  __m512i X[NS][NB], S[NB], Q[NB];
  const size_t at = static_cast<size_t>(i) * job.cols + j0;
#pragma GCC unroll 4
  for (int b = 0; b < NB; ++b) {
    if (Sums) {
      S[b] = Q[b] = _mm512_setzero_si512();
    } else {
      S[b] = _mm512_loadu_si512(job.sums + at + 16 * b);
      Q[b] = _mm512_loadu_si512(job.sumSqs + at + 16 * b);
    }
#pragma GCC unroll 4
    for (int t = 0; t < NS; ++t) X[t][b] = _mm512_setzero_si512();
  }
  const int r = static_cast<int>(job.tq->Rows.size());
  int k = 0;
  for (; k + NS <= r; k += NS) {
#pragma GCC unroll 4
    for (int t = 0; t < NS; ++t) WideRowShare<NB, Sums>(job, i, j0, k + t, X[t], S, Q);
  }
  for (; k < r; ++k) WideRowShare<NB, Sums>(job, i, j0, k, X[0], S, Q);
#pragma GCC unroll 4
  for (int b = 0; b < NB; ++b) {
    if (Sums && job.sums) {
      _mm512_storeu_si512(job.sums + at + 16 * b, S[b]);
      _mm512_storeu_si512(job.sumSqs + at + 16 * b, Q[b]);
    }
    __m512i x = X[0][b];
#pragma GCC unroll 4
    for (int t = 1; t < NS; ++t) x = _mm512_add_epi32(x, X[t][b]);
    // Σ v·t = Σ v·(t − 128) + 128·Σ v over the used pixels
    const __m512i a = _mm512_add_epi32(x, _mm512_maskz_slli_epi32(0xFFFF, S[b], 7));
    const int j = j0 + 16 * b;
    const __mmask16 m0 = FlagHalf(job, _mm512_maskz_extracti64x4_epi64(0xF, a, 0),
                                  _mm512_maskz_extracti64x4_epi64(0xF, S[b], 0), _mm512_maskz_extracti64x4_epi64(0xF, Q[b], 0));
    const __mmask16 m1 = FlagHalf(job, _mm512_maskz_extracti64x4_epi64(0xF, a, 1),
                                  _mm512_maskz_extracti64x4_epi64(0xF, S[b], 1), _mm512_maskz_extracti64x4_epi64(0xF, Q[b], 1));
    const int skip = std::clamp(from - 16 * b, 0, 16);
    const __mmask16 lanes = static_cast<__mmask16>((0xFFFFu << skip) & 0xFFFFu);
    const __mmask16 m = static_cast<__mmask16>((m0 | (m1 << 8)) & lanes);
    _mm_mask_storeu_epi8(job.map + static_cast<size_t>(i) * job.cols + j, lanes, _mm_maskz_set1_epi8(m, 1));
    if (m) {
      alignas(64) uint32_t va[16], vs[16], vq[16];
      _mm512_store_si512(va, a);
      _mm512_store_si512(vs, S[b]);
      _mm512_store_si512(vq, Q[b]);
      for (int l = 0; l < 16; ++l)
        if (m & (1u << l)) flagged.push_back({i, j + l, va[l], vs[l], vq[l]});
    }
  }
}

// The flag map (cols ≥ 16), strip by strip so that the rows a strip reads stay in the
// nearest cache from one output row to the next; the last strip overlaps the one before and
// writes its new lanes only.
template <bool Sums>
ZYL_WIDE void WideMapOf(const TMapJob& job, std::vector<TFlagged>& flagged) {
  int j = 0;
  if (job.cols >= 64) {
    for (; j + 64 <= job.cols; j += 64)
      for (int i = 0; i < job.rows; ++i) WideBlocks<4, 2, Sums>(job, i, j, 0, flagged);
    if (j < job.cols)
      for (int i = 0; i < job.rows; ++i) WideBlocks<4, 2, Sums>(job, i, job.cols - 64, j - (job.cols - 64), flagged);
    return;
  }
  for (; j + 16 <= job.cols; j += 16)
    for (int i = 0; i < job.rows; ++i) WideBlocks<1, 4, Sums>(job, i, j, 0, flagged);
  if (j < job.cols)
    for (int i = 0; i < job.rows; ++i) WideBlocks<1, 4, Sums>(job, i, job.cols - 16, j - (job.cols - 16), flagged);
}

ZYL_WIDE void WideMap(const TMapJob& job, std::vector<TFlagged>& flagged) {
  if (job.known)
    WideMapOf<false>(job, flagged);
  else
    WideMapOf<true>(job, flagged);
}
#undef ZYL_WIDE
#else
void WideMap(const TMapJob&, std::vector<TFlagged>&) {}
#endif

// What one worker keeps between its items: the tables of the image it searches and the
// buffers of a score map.
struct TCoarseScratch {
  std::shared_ptr<const TTF3ImageTables> Own;
  std::vector<uint32_t> Acc;
  std::vector<uint8_t> Map;
  std::vector<TFlagged> Flagged;
  std::vector<tf3::TPairFlag> PairFlags;
  // The window sums of an item's spans, shared by the items of a group whose masks have the
  // same spans (a square turned by a quarter, a rectangle by a half): see TTF3Worker.
  struct TKnownSums {
    const TTF3ImageTables* Tables = nullptr;
    std::vector<std::pair<int, int>> Spans;
    int Rows = 0, Cols = 0;
    std::unique_ptr<uint32_t[]> Sums, SumSqs;  // rows × cols, written before they are read
    // the same over the rows from the pair kernels' split on (rows × cols each)
    std::unique_ptr<uint32_t[]> RestSums, RestSqs;
  };
  static constexpr size_t kKnownLimit = size_t(16) << 20;
  static constexpr size_t kArrays = 4;

  const TTF3ImageTables* TablesOf(const void* image, const TTF3ImageTables* given) {
    if (given && given->Image == image) return given;
    if (!Own || Own->Image != image) Own = TF3MakeImageTables(image);
    return Own.get();
  }
  // The group's sums of these spans when filled (`known` set); room for them when this run
  // fills them and they fit; else none (the kernels sum for themselves).
  TTF3GroupSums* Group = nullptr;
  bool GroupFill = false;
  TKnownSums* SumsFor(const TTF3ImageTables* tables, const std::vector<std::pair<int, int>>& spans, int rows, int cols,
                      bool& known);
};

// Workers report through the tool state's callbacks; several may report at once, so every
// call goes through one lock.
std::mutex& CallbackLock() {
  static std::mutex m;
  return m;
}
thread_local kravik::ArrLogFunc tLog = nullptr;
thread_local kravik::ArrErrFunc tErr = nullptr;
void LockedLog(const char* text) {
  std::lock_guard<std::mutex> g(CallbackLock());
  if (tLog) tLog(text);
}
void LockedErr(kravik::ArrState state, const char* text) {
  std::lock_guard<std::mutex> g(CallbackLock());
  if (tErr) tErr(state, text);
}

}  // namespace

struct TTF3GroupSums {
  TCoarseScratch::TKnownSums Sums;
  bool Filled = false;  // by the filling item's run, once it has written them all
};
void TTF3GroupSumsDeleter::operator()(TTF3GroupSums* p) const { delete p; }
TTF3GroupSumsPtr TF3NewGroupSums() { return TTF3GroupSumsPtr(new TTF3GroupSums); }

namespace {
TCoarseScratch::TKnownSums* TCoarseScratch::SumsFor(const TTF3ImageTables* tables,
                                                    const std::vector<std::pair<int, int>>& spans, int rows, int cols,
                                                    bool& known) {
  known = false;
  if (!Group) return nullptr;
  TKnownSums& k = Group->Sums;
  if (!GroupFill) {
    known = Group->Filled && k.Tables == tables && k.Rows == rows && k.Cols == cols && k.Spans == spans;
    return known ? &k : nullptr;
  }
  const size_t n = static_cast<size_t>(rows) * cols;
  if (Group->Filled || n * kArrays * sizeof(uint32_t) > kKnownLimit) return nullptr;
  k.Tables = tables, k.Spans = spans, k.Rows = rows, k.Cols = cols;
  k.Sums.reset(new uint32_t[n]);
  k.SumSqs.reset(new uint32_t[n]);
  k.RestSums.reset(new uint32_t[n]);
  k.RestSqs.reset(new uint32_t[n]);
  return &k;
}
}  // namespace

void TF3ShareCallbacks(ArrState worker, kravik::ArrLogFunc log, kravik::ArrErrFunc err) {
  tLog = log, tErr = err;
  if (!worker) return;
  kravik::_setLogFunc(worker, log ? LockedLog : nullptr);
  kravik::_setErrFunc(worker, err ? LockedErr : nullptr);
}

int TF3SubTemplateScore(const void* templ, const void* image, const std::vector<XYf>& subPoints, XYf position) {
  if (subPoints.empty() || !IsU8(templ) || !IsU8(image)) return 0;
  const int rows = MatrRows(image), cols = MatrCols(image);
  const int tr = MatrRows(templ), tc = MatrCols(templ);
  std::vector<float> t, v;
  t.reserve(subPoints.size()), v.reserve(subPoints.size());
  for (const XYf& q : subPoints) {
    const float x = position.x + q.x, y = position.y + q.y;
    const int qi = static_cast<int>(std::floor(q.x)), qj = static_cast<int>(std::floor(q.y));
    // points whose sample would leave the image or the template are not counted
    if (!(x >= 0 && y >= 0 && x <= rows - 1 && y <= cols - 1) || qi < 0 || qj < 0 || qi >= tr || qj >= tc) continue;
    t.push_back(kravik::matrRow<uint8_t>(templ, qi)[qj]);
    v.push_back(BilinearUint8(image, x, y));
  }
  if (t.empty()) return 0;
  float mt = 0, mv = 0;
  for (size_t k = 0; k < t.size(); ++k) mt += t[k], mv += v[k];
  mt /= static_cast<float>(t.size()), mv /= static_cast<float>(v.size());
  float stt = 0, svv = 0, stv = 0;
  for (size_t k = 0; k < t.size(); ++k) {
    const float a = t[k] - mt, b = v[k] - mv;
    stt += a * a, svv += b * b, stv += a * b;
  }
  if (svv == 0 || stt == 0) return 0;
  return std::clamp(static_cast<int>(std::floor(255.0 * stv * stv / (static_cast<double>(svv) * stt))), 0, 255);
}

namespace {

std::vector<TTF3Candidate> MatchCoarse(ArrState state, const TTF3SearchSettings& s, const void* templ, const void* mask,
                                       const TRowSpans& spans, const void* image, int maskedOut, float threshold,
                                       const std::vector<XYf>* subPoints, bool limits, bool& tooSmall,
                                       TCoarseScratch& scratch, const TTF3ImageTables* given) {
  tooSmall = false;
  std::vector<TTF3Candidate> out;
  if (!IsU8(templ) || !IsU8(mask) || !IsU8(image)) return out;
  const int r = MatrRows(templ), c = MatrCols(templ), R = MatrRows(image), C = MatrCols(image);
  if (r > R || c > C || r <= 0 || c <= 0) {
    tooSmall = true;
    return out;
  }
  TScorer scorer(s, templ, mask, spans, maskedOut, image, limits);
  const int rows = R - r + 1, cols = C - c + 1;
  const int lo = static_cast<int>(std::ceil(std::max(0.0f, threshold)));
  if (lo > 255) return out;  // no score reaches it
  std::vector<std::pair<int, int>> spansUsed;
  const bool fast = static_cast<double>(r) * c * 255.0 * 255.0 < 4294967295.0 && scorer.SolidSpans(spansUsed);
  std::vector<uint8_t>& map = scratch.Map;
  map.resize(static_cast<size_t>(rows) * cols);
  bool reached = lo <= 0;  // a position at or above the threshold (every one for 0)
  TArrOwner sum, sumSq;  // integral images of the whole image, for the slow form without true masking
  if (fast) {
    const TTF3ImageTables* tab = scratch.TablesOf(image, given);
    if (!tab) return out;
    const std::vector<uint8_t> t = scorer.MaskedTemplate();
    scratch.Acc.resize(static_cast<size_t>(cols));
    uint32_t* acc = scratch.Acc.data();
    // the exact score of the flagged positions of a row; the others stay 0: no blob holds them
    auto finishRow = [&](uint8_t* d, const uint32_t* sy, const uint32_t* syy) {
      for (int j0 = 0; j0 < cols; j0 += 8) {
        const int m = std::min(8, cols - j0);
        if (m == 8) {  // a word of eight map bytes at once, mostly 0
          uint64_t word;
          std::memcpy(&word, d + j0, 8);
          if (!word) continue;
        }
        for (int j = j0; j < j0 + m; ++j)
          if (d[j]) {
            d[j] = static_cast<uint8_t>(scorer.Quick(static_cast<double>(sy[j]), static_cast<double>(syy[j]),
                                                     static_cast<double>(acc[j]), lo));
            reached = reached || d[j] >= lo;
          }
      }
    };
    // the wide kernel: signed template bytes, sums within 31 bits
    if (WideKernel() && tab->Quads && cols >= 16 && static_cast<double>(r) * c * 255.0 * 128.0 < 2147483647.0) {
      const TQuadTemplate tq(t, c, spansUsed);
      TMapJob job{tab, &tq, rows, cols, scorer.N(), scorer.Sx(), scorer.Vt(), lo - 0.75, map.data()};
      if (TCoarseScratch::TKnownSums* k = scratch.SumsFor(tab, spansUsed, rows, cols, job.known))
        job.sums = k->Sums.get(), job.sumSqs = k->SumSqs.get();
      scratch.Flagged.clear();
      WideMap(job, scratch.Flagged);
      for (const TFlagged& f : scratch.Flagged) {
        uint8_t& d = map[static_cast<size_t>(f.i) * cols + f.j];
        d = static_cast<uint8_t>(scorer.Quick(f.sy, f.syy, f.acc, lo));
        reached = reached || d >= lo;
      }
    } else if (PairLevel() > 0 && tab->Pairs.R == R && cols >= 4) {
      // the pair kernels: two template columns per multiply-add, sums and flags in one pass
      const tf3::TPairTemplate tp(t.data(), c, spansUsed);
      tf3::TPairJob job;
      job.pairs = &tab->Pairs, job.ps = tab->Ps.data(), job.pq = tab->Pq.data(), job.stride = tab->Stride;
      job.templ = &tp, job.rows = rows, job.cols = cols;
      job.n = scorer.N(), job.sx = scorer.Sx(), job.vt = scorer.Vt(), job.lim = lo - 0.75, job.map = map.data();
      if (TCoarseScratch::TKnownSums* k = scratch.SumsFor(tab, spansUsed, rows, cols, job.known)) {
        job.sums = k->Sums.get(), job.sumSqs = k->SumSqs.get();
        job.restSums = k->RestSums.get(), job.restSqs = k->RestSqs.get();
      }
      scratch.PairFlags.clear();
      tf3::PairMap(job, PairLevel(), scratch.PairFlags);
      for (const tf3::TPairFlag& f : scratch.PairFlags) {
        uint8_t& d = map[static_cast<size_t>(f.i) * cols + f.j];
        d = static_cast<uint8_t>(scorer.Quick(f.sy, f.syy, f.acc, lo));
        reached = reached || d >= lo;
      }
    } else {
      // row by row: the cross sums of all windows of an output row at once, the window sums
      // from the per-row running sums over each template row's span; with an early stop, the
      // cross sums over the rows before the split first, then the rest for the positions the
      // test keeps, one by one
      const int np = (c + 1) / 2;
      std::vector<uint32_t> pairs(static_cast<size_t>(r) * np);
      for (int i = 0; i < r; ++i)
        for (int q = 0; q < np; ++q) {
          const uint8_t* tp = &t[static_cast<size_t>(i) * c + 2 * q];
          pairs[static_cast<size_t>(i) * np + q] = tp[0] | (2 * q + 1 < c ? uint32_t(tp[1]) << 16 : 0u);
        }
      const tf3::TPairTemplate tp(t.data(), c, spansUsed);
      const int split = tf3::PairSplitRow(tp);
      const tf3::TStopBound bound = tf3::MakeStopBound(tp, scorer.N(), scorer.Sx(), scorer.Vt(), lo - 0.75, split);
      // the second test, for the positions that pass the first (off: the split is the first)
      const int split2 = tf3::PairSecondSplitRow(tp);
      tf3::TStopBound second;
      second.split = split;
      if (bound.on && split2 > split && split2 < r)
        second = tf3::MakeStopBound(tp, scorer.N(), scorer.Sx(), scorer.Vt(), lo - 0.75, split2);
      const uint32_t* ps = tab->Ps.data();
      const uint32_t* pq = tab->Pq.data();
      const size_t stride = tab->Stride;
      std::vector<const uint8_t*> rowp(static_cast<size_t>(r));
      // the window sums as the pair kernels keep them (whole and from the split on) for items
      // of equal spans, else those of one output row
      bool known = false;
      TCoarseScratch::TKnownSums* kept = scratch.SumsFor(tab, spansUsed, rows, cols, known);
      std::vector<uint32_t> rowSums(kept ? 0 : 2 * static_cast<size_t>(cols));
      std::vector<uint32_t> restSums(kept ? 0 : static_cast<size_t>(cols)), restSqs(restSums.size());
      std::vector<uint8_t> live((static_cast<size_t>(cols) + 7) / 8);  // bits of the first test
      for (int i = 0; i < rows; ++i) {
        for (int k = 0; k < r; ++k) rowp[static_cast<size_t>(k)] = kravik::matrRow<uint8_t>(image, i + k);
        const size_t at = static_cast<size_t>(i) * cols;
        uint32_t* s1 = kept ? kept->Sums.get() + at : rowSums.data();
        uint32_t* s2 = kept ? kept->SumSqs.get() + at : rowSums.data() + cols;
        uint32_t* r1 = kept ? kept->RestSums.get() + at : restSums.data();
        uint32_t* r2 = kept ? kept->RestSqs.get() + at : restSqs.data();
        if (!known) {
          const uint32_t* p1 = ps + static_cast<size_t>(i) * stride;
          const uint32_t* p2 = pq + static_cast<size_t>(i) * stride;
          WindowSumsRow(p1, p2, stride, spansUsed.data(), 0, split, s1, s2, cols);
          WindowSumsRow(p1, p2, stride, spansUsed.data(), split, r, r1, r2, cols);
          for (int j = 0; j < cols; ++j) s1[j] += r1[j], s2[j] += r2[j];
        }
        kernels::CrossSumRow(rowp.data(), bound.on ? split : r, c, t.data(), pairs.data(), acc, cols);
        uint8_t* d = &map[at];
        if (bound.on) {
          tf3::StopTestRow(bound, acc, s1, s2, r1, r2, live.data(), cols);
          std::memset(d, 0, static_cast<size_t>(cols));
          for (int g = 0; g < (cols + 7) / 8; ++g)
            for (unsigned bits = live[static_cast<size_t>(g)]; bits; bits &= bits - 1) {
              // the rest of the cross sum of a position still in, with a second test on the way
              const int j = 8 * g + __builtin_ctz(bits);
              auto cross = [&](int k0, int k1) {
                uint32_t sum = 0;
                for (int k = k0; k < k1; ++k) {
                  const auto [a0, b0] = spansUsed[static_cast<size_t>(k)];
                  const uint8_t* p = rowp[static_cast<size_t>(k)] + j;
                  const uint8_t* tk = &t[static_cast<size_t>(k) * c];
                  for (int x = a0; x < b0; ++x) sum += static_cast<uint32_t>(p[x]) * tk[x];
                }
                return sum;
              };
              uint32_t a = acc[j] + cross(split, second.split);
              if (second.on) {
                // the window sums from the second split on: those from the first less the rows between
                uint32_t sr = r1[j], qr = r2[j];
                for (int k = split; k < second.split; ++k) {
                  const auto [a0, b0] = spansUsed[static_cast<size_t>(k)];
                  const size_t row = static_cast<size_t>(i + k) * stride + static_cast<size_t>(j);
                  sr -= ps[row + b0] - ps[row + a0], qr -= pq[row + b0] - pq[row + a0];
                }
                if (!tf3::StopTestOne(second, a, s1[j], s2[j], sr, qr)) continue;
              }
              acc[j] = a + cross(second.split, r);
              FlagRow(&acc[j], &s1[j], &s2[j], &d[j], 1, scorer.N(), scorer.Sx(), scorer.Vt(), lo - 0.75);
            }
        } else {
          FlagRow(acc, s1, s2, d, cols, scorer.N(), scorer.Sx(), scorer.Vt(), lo - 0.75);
        }
        finishRow(d, s1, s2);
      }
    }
  } else {
    if (!s.TrueMask) {
      sum.Reset(state, IntegralImageD(state, image, {{0, 0}, {R, C}}));
      sumSq.Reset(state, IntegralImageOfSquaresD(state, image, {{0, 0}, {R, C}}));
      if (!sum || !sumSq) return out;
      scorer.UseIntegrals(sum.Get(), sumSq.Get(), {0, 0});
    }
    for (int i = 0; i < rows; ++i) {
      uint8_t* d = &map[static_cast<size_t>(i) * cols];
      for (int j = 0; j < cols; ++j) {
        d[j] = static_cast<uint8_t>(scorer.Score(i, j).Score);
        reached = reached || d[j] >= lo;
      }
    }
  }
  // candidates: the 8-connected regions at or above the threshold
  if (!reached) return out;
  TArrOwner scores(state, NewMatrAlign(state, kravik::t::uint8, rows, cols));
  if (!scores) return out;
  for (int i = 0; i < rows; ++i)
    std::memcpy(kravik::matrRow<uint8_t>(scores.Get(), i), &map[static_cast<size_t>(i) * cols], static_cast<size_t>(cols));
  kravik::BlobSpace space;
  if (!kravik::_initBlobSpace(state, &space)) return out;
  void* blobs = kravik::_imageBlobs(state, scores.Get(), lo, 255, 8, &space);
  if (!blobs) return out;
  const auto* b = kravik::vecData<kravik::Blob>(blobs);
  for (int k = 0; k < VecLength(blobs); ++k) {
    const XYi p = BrightestPixelInBlob(b[k], scores.Get());
    // the sums of the peak again, exactly as the map had them
    TTF3Candidate cand = Values(scorer.Score(p.x, p.y), {static_cast<float>(p.x), static_cast<float>(p.y)}, scorer.N());
    if (limits && subPoints) cand.SubScore = static_cast<float>(TF3SubTemplateScore(templ, image, *subPoints, cand.Position));
    out.push_back(cand);
  }
  kravik::_deleteBlobs(state, blobs);
  return out;
}

}  // namespace

// Switches the wide correlation kernel on or off (tests compare both); answers the old state.
bool TF3UseWideKernel(bool on);
bool TF3UseWideKernel(bool on) { return gWide.exchange(on); }
// Caps the correlation kernels (3 all, 2 up to AVX2, 1 up to SSE2, 0 the row-by-row form),
// so tests can run each form on one machine; answers the previous cap.
int TF3KernelLimit(int level);
int TF3KernelLimit(int level) { return gLimit.exchange(level); }

std::vector<TTF3Candidate> TF3MatchTemplateInImage(ArrState state, const TTF3SearchSettings& s, const void* templ,
                                                   const void* mask, const TRowSpans& spans, const void* image,
                                                   int maskedOut, float threshold, const std::vector<XYf>* subPoints,
                                                   bool limits, bool& tooSmall) {
  TCoarseScratch scratch;
  return MatchCoarse(state, s, templ, mask, spans, image, maskedOut, threshold, subPoints, limits, tooSmall, scratch,
                     nullptr);
}

std::vector<TTF3Candidate> TF3RematchTemplate(ArrState state, const TTF3SearchSettings& s,
                                              const std::vector<TTF3Candidate>& coarse,
                                              int factor, const void* templ, const void* mask,
                                              const TRowSpans& spans, const void* image, int maskedOut,
                                              float threshold, const std::vector<XYf>* subPoints) {
  std::vector<TTF3Candidate> out;
  if (!IsU8(templ) || !IsU8(mask) || !IsU8(image) || factor < 1) return out;
  const int d = std::max(1, static_cast<int>(std::floor(std::sqrt(static_cast<double>(factor)) * 1.28)));
  const int hw = std::max(0, s.RematchPercent * factor / 100);
  const int rows = MatrRows(templ), cols = MatrCols(templ), R = MatrRows(image), C = MatrCols(image);
  TScorer scorer(s, templ, mask, spans, maskedOut, image, true);
  out.reserve(coarse.size());
  for (const TTF3Candidate& cand : coarse) {
    int x0 = static_cast<int>(std::nearbyint(factor * static_cast<double>(cand.Position.x))) - hw;
    int y0 = static_cast<int>(std::nearbyint(factor * static_cast<double>(cand.Position.y))) - hw;
    const int wr = rows + 2 * hw, wc = cols + 2 * hw;
    // the window keeps its size and is moved into the image
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x0 + wr > R) x0 = R - wr;
    if (y0 + wc > C) y0 = C - wc;
    if (x0 < 0 || y0 < 0) continue;  // the window is larger than the image
    // integral images of the window, without true masking
    TArrOwner sum, sumSq;
    if (!s.TrueMask) {
      sum.Reset(state, IntegralImageD(state, image, {{x0, y0}, {x0 + wr, y0 + wc}}));
      sumSq.Reset(state, IntegralImageOfSquaresD(state, image, {{x0, y0}, {x0 + wr, y0 + wc}}));
      if (!sum || !sumSq) continue;
      scorer.UseIntegrals(sum.Get(), sumSq.Get(), {x0, y0});
    }
    XYi best{hw, hw};
    TSums bestSums;
    int H = 0;
    // rows outer, columns inner; a later offset wins only with a strictly higher score
    auto pass = [&](int from, int to, int step, XYi around) {
      H = -1;
      XYi b = around;
      TSums bs;
      for (int u = from; u <= to; u += step)
        for (int v = from; v <= to; v += step) {
          const int uu = around.x + u, vv = around.y + v;
          if (uu < 0 || vv < 0 || uu > 2 * hw || vv > 2 * hw) continue;
          const TSums t = scorer.Score(x0 + uu, y0 + vv);
          if (t.Score > H) b = {uu, vv}, bs = t, H = t.Score;
        }
      best = b, bestSums = bs;
    };
    // pass 1: a grid symmetric about the scaled coarse position (offset hw)
    const int k = hw / d;
    pass(-k * d, k * d, d, {hw, hw});
    if (d > 1) pass(-(d / 2), d / 2, 1, best);
    if (H >= threshold && !bestSums.Skipped) {
      TTF3Candidate c = Values(bestSums, {static_cast<float>(x0 + best.x), static_cast<float>(y0 + best.y)}, scorer.N());
      if (subPoints) c.SubScore = static_cast<float>(TF3SubTemplateScore(templ, image, *subPoints, c.Position));
      out.push_back(c);
    }
  }
  return out;
}

TTF3Record TF3PlaceMatch(ArrState state, const TTF3SearchSettings& s, const TTF3WorkItem& item, const TTF3Candidate& c,
                         std::string* error) {
  TTF3Record rec;
  const float h = item.ClipBox.max.x - item.ClipBox.min.x, w = item.ClipBox.max.y - item.ClipBox.min.y;
  const float z = item.SizePercent / 100.0f;
  // the level was scaled first, then turned about the middle of the scaled template
  const int hs = item.Level && item.Level->Full ? MatrRows(item.Level->Full.Get()) : static_cast<int>(std::trunc(z * h));
  const int ws = item.Level && item.Level->Full ? MatrCols(item.Level->Full.Get()) : static_cast<int>(std::trunc(z * w));
  const float cx = (hs - 1) / 2.0f, cy = (ws - 1) / 2.0f;
  const M33f M = MulM33f4(ScalingM33f(z, z), TranslationM33f(-cx, -cy), RotationM33f(item.SearchAngle * kDegToRad),
                          TranslationM33f(cx, cy));
  const M33f Tpos = TranslationM33f(c.Position.x, c.Position.y);
  const M33f Toff = TranslationM33f(-item.ClipBox.min.x, -item.ClipBox.min.y);
  M33f C = IdentityM33f;
  double theta = 0;
  float sx = 1, sy = 1;
  bool verdict = true;
  if (item.PolygonFit && item.Polygons && state) {
    std::string message;
    verdict = TF3FitTemplatePolygons(state, s, item.Image, *item.Polygons, MulM33f3(Toff, M, Tpos), C, rec, message);
    if (!message.empty() && error) *error = message;
    const float* m = C.m;
    theta = (std::atan2(m[1], m[0]) + std::atan2(-m[3], m[4])) / 2 * kRadToDeg;
    if (s.Fit.EdgeMatchType != 3) {
      const M33f u = MulM33f(C, RotationM33f(-theta * kDegToRad));
      sx = u.m[0], sy = u.m[4];
    }
  }
  const M33f P = MulM33f3(M, Tpos, C);
  const M33f A = MulM33f(Toff, P);

  const M33f corner = MulM33f3(ScalingM33f(h, w), TranslationM33f(-0.5f, -0.5f), P);
  const XYf unit[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int k = 0; k < 4; ++k) rec.Corners[k] = Map(unit[k], corner);
  rec.ResampledCenter = Map(item.TemplateCenter, A);
  rec.LocalCenter = Map(rec.ResampledCenter, s.ResampleToLocal);
  const double ta = item.TemplateAngle * kDegToRad;
  const XYf dirs[2] = {{static_cast<float>(h / 2 * std::cos(ta)), static_cast<float>(h / 2 * std::sin(ta))},
                       {static_cast<float>(-w / 2 * std::sin(ta)), static_cast<float>(w / 2 * std::cos(ta))}};
  for (int k = 0; k < 2; ++k) {
    const XYf a = Map(item.TemplateCenter, A);
    const XYf b = Map({item.TemplateCenter.x + dirs[k].x, item.TemplateCenter.y + dirs[k].y}, A);
    rec.Axes[k] = {a, {b.x - a.x, b.y - a.y}};
  }
  rec.Pose = MulM33f3(TranslationM33f(item.TemplateCenter.x, item.TemplateCenter.y), A, s.ResampleToLocal);
  rec.Score = item.PolygonFit ? ((100 - s.PolygonWeight) * c.Score + s.PolygonWeight * 2.55f * rec.PolygonMatchPercent) / 100
                              : c.Score;
  rec.SubScore = c.SubScore, rec.Intensity = c.Intensity, rec.STD = c.STD;
  rec.TemplateNumber = item.TemplateNumber;
  rec.TemplateAngle = item.TemplateAngle;
  rec.MatchAngle = static_cast<float>(item.SearchAngle + theta + s.RefAngle);
  double angle = rec.MatchAngle + item.TemplateAngle;
  if (s.AngleAddActive) angle += s.AngleAdd;
  if (s.AngleCHSActive) angle = -angle;
  if (std::isfinite(angle)) {
    angle = s.AngleStart + std::fmod(angle - s.AngleStart, 360.0);
    if (angle < s.AngleStart) angle += 360;
    if (angle >= s.AngleStart + 360.0) angle -= 360;
  }
  rec.Angle = static_cast<float>(angle);
  rec.SizeX = item.SizePercent * sx, rec.SizeY = item.SizePercent * sy;
  rec.PolygonMatchOK = item.PolygonFit && verdict;
  if (s.MustMatch && item.PolygonFit && !verdict)
    rec.Accepted = false;
  else if (item.SubActive && (rec.SubScore >= item.SubThreshold) == item.InvSubThreshold)
    rec.Accepted = false;
  else
    rec.Accepted = true;
  return rec;
}

struct TTF3Worker::TImpl {
  TCoarseScratch Scratch;
};
TTF3Worker::TTF3Worker() : impl_(std::make_unique<TImpl>()) {}
TTF3Worker::~TTF3Worker() = default;

void TTF3Worker::Run(ArrState state, const TTF3SearchSettings& s, const TTF3WorkItem& item, TTF3GroupSums* sums,
                     bool fill, TTF3WorkerOutput& out) {
  TCoarseScratch& scratch = impl_->Scratch;
  struct TGroupOf {
    TCoarseScratch& scratch;
    ~TGroupOf() { scratch.Group = nullptr, scratch.GroupFill = false; }
  } group{scratch};
  scratch.Group = sums, scratch.GroupFill = sums && fill;
  std::string error;  // the item's last error
  auto run = [&]() {
    const TTF2Prepared* L = item.Level;
    if (!L || !L->Decimated || !L->DecimatedMask || !L->Full || !L->FullMask) return;
    const std::vector<XYf>* sub = L->HasSubPoints ? &L->SubPoints : nullptr;
    bool tooSmall = false;
    std::vector<TTF3Candidate> c =
        MatchCoarse(state, s, L->Decimated.Get(), L->DecimatedMask.Get(), L->DecimatedSpans, item.CoarseImage,
                    L->DecimatedMasked, s.RawThreshold, sub, s.DecimateFactor == 1, tooSmall, scratch, item.CoarseTables);
    if (scratch.GroupFill && sums->Sums.Sums) sums->Filled = true;
    if (tooSmall) error = "Resampled image too small for template";
    if (kravik::_errStr(state)) kravik::_clearErr(state);
    if (c.empty()) return;
    out.InitialCount += static_cast<int>(c.size());
    if (s.DecimateFactor != 1 && !s.RunRematch) {
      for (TTF3Candidate& cand : c)
        cand.Position = {cand.Position.x * s.DecimateFactor, cand.Position.y * s.DecimateFactor};
    } else if (s.DecimateFactor != 1) {
      c = TF3RematchTemplate(state, s, c, s.DecimateFactor, L->Full.Get(), L->FullMask.Get(), L->FullSpans, item.Image,
                             L->FullMasked, s.RawThreshold, sub);
      if (c.empty()) return;
    }
    int k = 0;
    for (const TTF3Candidate& cand : c) {
      std::string e;
      TTF3Record r = s.Place ? s.Place(state, item, cand, &e) : TF3PlaceMatch(state, s, item, cand, &e);
      if (!e.empty()) error = e;
      r.Order = item.Order, r.Sub = k++;
      out.Results.push_back(r);
    }
  };
  run();
  if (!error.empty()) out.ItemErrors.emplace_back(item.Order, error);
}

}  // namespace zyl
