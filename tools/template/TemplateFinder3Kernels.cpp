#include "tools/template/TemplateFinder3Kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>


#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ZYL_TF3_X86 1
#endif

namespace zyl::tf3 {

int WidestPairLevel() {
#if ZYL_TF3_X86
  static const int level = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? klAvx2 : klSse2;
  }();
  return level;
#else
  return klPlain;
#endif
}

size_t PaddedStride(size_t n) {
  // whole cache lines, an odd number of them, so that the rows a kernel reads one below the
  // other do not crowd into a few cache sets
  size_t s = (n + 15) / 16 * 16;
  if ((s / 16) % 2 == 0) s += 16;
  return s;
}

void TPairRows::Resize(int r, int c) {
  R = r, C = c;
  Stride = PaddedStride(static_cast<size_t>(c));
  Store.resize(static_cast<size_t>(r) * Stride);
}

void TPairRows::FillRow(int y, const uint8_t* src) {
  uint32_t* d = Store.data() + static_cast<size_t>(y) * Stride;
  for (int x = 0; x + 1 < C; ++x) d[x] = src[x] | static_cast<uint32_t>(src[x + 1]) << 16;
  if (C > 0) d[C - 1] = src[C - 1];
}

void TPairRows::Build(const uint8_t* const* rows, int r, int c) {
  Resize(r, c);
  for (int y = 0; y < r; ++y) FillRow(y, rows[y]);
}

TPairTemplate::TPairTemplate(const uint8_t* t, int w, const std::vector<std::pair<int, int>>& spans) {
  Rows.resize(spans.size());
  for (size_t k = 0; k < spans.size(); ++k) {
    TRow& row = Rows[k];
    row.a = spans[k].first, row.b = spans[k].second;
    if (row.b <= row.a) continue;
    row.off = static_cast<int>(Pairs.size());
    row.np = (row.b - row.a + 1) / 2;
    const uint8_t* p = t + k * static_cast<size_t>(w);
    for (int q = 0; q < row.np; ++q) {
      const int x = row.a + 2 * q;
      Pairs.push_back(p[x] | (x + 1 < row.b ? static_cast<uint32_t>(p[x + 1]) << 16 : 0u));
    }
  }
}

namespace {

// The first template row by which the rows before it hold at least `share` of the pixels.
int SplitRow(const TPairTemplate& templ, double share) {
  int64_t total = 0;
  for (const TPairTemplate::TRow& row : templ.Rows) total += std::max(0, row.b - row.a);
  int64_t done = 0;
  for (size_t k = 0; k < templ.Rows.size(); ++k) {
    if (done > 0 && static_cast<double>(done) >= share * static_cast<double>(total)) return static_cast<int>(k);
    done += std::max(0, templ.Rows[k].b - templ.Rows[k].a);
  }
  return static_cast<int>(templ.Rows.size());
}

// The shares of the template's pixels after which positions are tested: the first test for
// every position, the later ones for the blocks of positions that are still in.
constexpr double kFirstShare = 0.55;
constexpr int kLaterShares = 1;
constexpr double kLaterShare[kLaterShares] = {0.7};

}  // namespace

int PairSplitRow(const TPairTemplate& templ) { return SplitRow(templ, kFirstShare); }

TStopBound MakeStopBound(const TPairTemplate& tp, double jn, double jsx, double vt, double lim, int split) {
  TStopBound b;
  b.split = split;
  if (!(lim > 0) || !(vt > 0)) return b;
  int64_t n = 0, nr = 0;
  double sx = 0, sxr = 0, sxxr = 0;
  for (size_t k = 0; k < tp.Rows.size(); ++k) {
    const TPairTemplate::TRow& row = tp.Rows[k];
    if (row.b <= row.a) continue;
    n += row.b - row.a;
    double s1 = 0, s2 = 0;
    for (int q = 0; q < row.np; ++q) {
      const uint32_t w = tp.Pairs[static_cast<size_t>(row.off + q)];
      const double lo = w & 0xFFFF, hi = w >> 16;
      s1 += lo + hi, s2 += lo * lo + hi * hi;
    }
    sx += s1;
    if (static_cast<int>(k) >= b.split) nr += row.b - row.a, sxr += s1, sxxr += s2;
  }
  // the sums as the test reads them stay below 2^31; the pixel count and sum are the job's
  if (nr <= 0 || n >= 33025 || static_cast<double>(n) != jn || sx != jsx) return b;
  const double wx = std::max(0.0, static_cast<double>(nr) * sxxr - sxr * sxr);
  b.on = true;
  b.n = static_cast<float>(jn), b.sx = static_cast<float>(jsx), b.nr = static_cast<float>(nr);
  b.c1 = static_cast<float>(jn * sxr / static_cast<double>(nr) - jsx);
  b.c2 = static_cast<float>(jn / static_cast<double>(nr) * std::sqrt(wx) * (1 + 1.0 / 1024));
  b.c3 = static_cast<float>(lim * vt / 255.0 * (1 - 1.0 / 1024));
  return b;
}

namespace {

// The early-stop test of a job.  With Sd, Sr the window sums over the rows before and from
// the split, Qr the sum of squares from it, A the cross sum before it, nr, sxr, sxxr the
// template's pixel count, sum and sum of squares from it:
//   u ≤ U = n·A − sx·Sd + c1·Sr + c2·√(nr·Qr − Sr²),  c1 = n·sxr/nr − sx,
//   c2 = (n/nr)·√(nr·sxxr − sxr²),
// and the position cannot be flagged when U < 0 or U² < c3·(n·Syy − Sy²), c3 = lim·vt/255.
// The test runs in single precision; every term carries a margin far above its rounding
// (eps of its magnitude, c2 raised and c3 lowered by 2^-10), so it only ever gives up
// positions the exact flag would give up too.
using TBound = TStopBound;
constexpr float kEps = 1.0f / 4096;

TBound MakeBound(const TPairJob& job, int split) {
  if (!job.stopEarly || (job.known && !job.restSums)) {
    TBound b;
    b.split = split;
    return b;
  }
  return MakeStopBound(*job.templ, job.n, job.sx, job.vt, job.lim, split);
}

// The tests of a job: the first after the rows before PairSplitRow, with the window sums
// from there on formed beside the full ones; the later ones for the blocks still in, with
// their rest sums from those of the first less the rows between.
// With them the template's pairs in one list, row after row, each with its offset in the
// pair rows from the window's corner, so that the vector forms run one loop over them.
struct TBounds {
  TBound first;
  TBound later[kLaterShares];
  int nLater = 0;
  struct TStep {
    ptrdiff_t off;
    uint32_t w;
  };
  std::vector<TStep> steps;
  std::vector<int> rowStep;  // per template row its first step, and the count at the end
};
TBounds MakeBounds(const TPairJob& job) {
  TBounds b;
  const TPairTemplate& tp = *job.templ;
  const size_t stride = job.pairs ? job.pairs->Stride : 0;
  for (size_t k = 0; k < tp.Rows.size(); ++k) {
    const TPairTemplate::TRow& row = tp.Rows[k];
    b.rowStep.push_back(static_cast<int>(b.steps.size()));
    if (row.b <= row.a) continue;
    for (int q = 0; q < row.np; ++q)
      b.steps.push_back({static_cast<ptrdiff_t>(k * stride + static_cast<size_t>(row.a + 2 * q)),
                         tp.Pairs[static_cast<size_t>(row.off + q)]});
  }
  b.rowStep.push_back(static_cast<int>(b.steps.size()));
  b.first = MakeBound(job, PairSplitRow(*job.templ));
  int last = b.first.split;
  for (int t = 0; t < kLaterShares && b.first.on; ++t) {
    const int split = SplitRow(*job.templ, kLaterShare[t]);
    if (split <= last) continue;
    const TBound next = MakeBound(job, split);
    if (!next.on) break;
    b.later[b.nLater++] = next, last = split;
  }
  return b;
}

// Whether a position may still be flagged after the rows before the split (TBound).
inline bool MayReach(const TBound& b, uint32_t acc, uint32_t sy, uint32_t syy, uint32_t syR, uint32_t syyR) {
  // every sum below 2^31
  auto f = [](uint32_t v) { return static_cast<float>(static_cast<int32_t>(v)); };
  const float ad = f(acc), fy = f(sy), fyy = f(syy), fr = f(syR), frr = f(syyR), fd = f(sy - syR);
  const float nad = b.n * ad, sxd = b.sx * fd, c1r = b.c1 * fr;
  const float m1 = nad + sxd + std::fabs(c1r);
  const float a = b.nr * frr;
  const float w = std::max(a - fr * fr + kEps * a, 0.0f);
  const float u = nad - sxd + c1r + kEps * m1 + b.c2 * std::sqrt(w);
  const float bb = b.n * fyy;
  const float v = std::max(bb - fy * fy - kEps * bb, 0.0f);
  return (u >= 0) & (u * u >= b.c3 * v);
}

}  // namespace

namespace {

// The flag of one position from its sums, as the vector forms decide it.
inline bool Flag(const TPairJob& job, uint32_t acc, uint32_t sy, uint32_t syy) {
  const double y = static_cast<double>(sy);
  const double u = job.n * static_cast<double>(acc) - job.sx * y;
  const double d = job.vt * (job.n * static_cast<double>(syy) - y * y);
  return u > 0 && u * (u * 255.0) >= job.lim * d;
}

void PlainMap(const TPairJob& job, const TBounds& bs, std::vector<TPairFlag>& flagged) {
  const TBound& bd = bs.first;
  const TPairTemplate& tp = *job.templ;
  const int r = static_cast<int>(tp.Rows.size());
  const bool rest = bd.on || (!job.known && job.restSums);
  int64_t stopped = 0;
  for (int i = 0; i < job.rows; ++i)
    for (int j = 0; j < job.cols; ++j) {
      uint32_t acc = 0, sy = 0, syy = 0, syR = 0, syyR = 0;
      const size_t at = static_cast<size_t>(i) * job.cols + j;
      if (job.known) {
        sy = job.sums[at], syy = job.sumSqs[at];
        if (rest) syR = job.restSums[at], syyR = job.restSqs[at];
      } else {
        for (int k = 0; k < r; ++k) {
          const TPairTemplate::TRow& row = tp.Rows[static_cast<size_t>(k)];
          if (k == bd.split) syR = sy, syyR = syy;
          if (row.b <= row.a) continue;
          const size_t y = static_cast<size_t>(i + k);
          sy += job.ps[y * job.stride + j + row.b] - job.ps[y * job.stride + j + row.a];
          syy += job.pq[y * job.stride + j + row.b] - job.pq[y * job.stride + j + row.a];
        }
        if (bd.split >= r) syR = sy, syyR = syy;
        syR = sy - syR, syyR = syy - syyR;
        if (job.sums) job.sums[at] = sy, job.sumSqs[at] = syy;
        if (job.restSums) job.restSums[at] = syR, job.restSqs[at] = syyR;
      }
      auto cross = [&](int k0, int k1) {
        for (int k = k0; k < k1; ++k) {
          const TPairTemplate::TRow& row = tp.Rows[static_cast<size_t>(k)];
          if (row.b <= row.a) continue;
          const uint32_t* pr = job.pairs->Row(i + k) + j + row.a;
          for (int q = 0; q < row.np; ++q) {
            const uint32_t v = pr[2 * q], w = tp.Pairs[static_cast<size_t>(row.off + q)];
            acc += (v & 0xFFFF) * (w & 0xFFFF) + (v >> 16) * (w >> 16);
          }
        }
      };
      if (bd.on) {
        cross(0, bd.split);
        bool may = MayReach(bd, acc, sy, syy, syR, syyR);
        int done = bd.split;
        for (int t = 0; t < bs.nLater && may; ++t) {
          const TBound& bt = bs.later[t];
          cross(done, bt.split);
          done = bt.split;
          // the sums from this split on: those from the first split on less the rows between
          uint32_t s2 = syR, q2 = syyR;
          for (int k = bd.split; k < bt.split; ++k) {
            const TPairTemplate::TRow& row = tp.Rows[static_cast<size_t>(k)];
            if (row.b <= row.a) continue;
            const size_t y = static_cast<size_t>(i + k);
            s2 -= job.ps[y * job.stride + j + row.b] - job.ps[y * job.stride + j + row.a];
            q2 -= job.pq[y * job.stride + j + row.b] - job.pq[y * job.stride + j + row.a];
          }
          may = MayReach(bt, acc, sy, syy, s2, q2);
        }
        if (!may) {
          job.map[at] = 0;
          ++stopped;
          continue;
        }
        cross(done, r);
      } else {
        cross(0, r);
      }
      const bool f = Flag(job, acc, sy, syy);
      job.map[at] = f ? 1 : 0;
      if (f) flagged.push_back({i, j, acc, sy, syy});
    }
  if (job.stopped) *job.stopped += stopped;
}

#if ZYL_TF3_X86

// Map bytes of up to eight flags: byte l is bit l.
uint64_t SpreadBits(unsigned bits) {
  uint64_t out = 0;
  for (int l = 0; l < 8; ++l) out |= static_cast<uint64_t>((bits >> l) & 1u) << (8 * l);
  return out;
}

// Writes the flags of `lanes` positions from column j of row i, the lanes from `from` on.
inline void Emit(const TPairJob& job, int i, int j, int lanes, int from, unsigned bits, const uint32_t* a,
                 const uint32_t* s, const uint32_t* q, std::vector<TPairFlag>& flagged) {
  uint8_t* m = job.map + static_cast<size_t>(i) * job.cols + j;
  if (from == 0 && lanes == 8) {
    const uint64_t b = SpreadBits(bits);
    std::memcpy(m, &b, 8);
  } else {
    for (int l = from; l < lanes; ++l) m[l] = static_cast<uint8_t>((bits >> l) & 1u);
  }
  bits &= ~((1u << from) - 1u);
  for (; bits; bits &= bits - 1) {
    const int l = __builtin_ctz(bits);
    flagged.push_back({i, j + l, a[l], s[l], q[l]});
  }
}

// The lanes of `nb` blocks of `lanes` positions from column j0 of row i that stopped early:
// their map bytes 0 (those from `from` on), and their count.
inline void Stopped(const TPairJob& job, int i, int j0, int lanes, int nb, int from) {
  const int skip = std::clamp(from, 0, lanes * nb);
  std::memset(job.map + static_cast<size_t>(i) * job.cols + j0 + skip, 0, static_cast<size_t>(lanes * nb - skip));
  if (job.stopped) *job.stopped += lanes * nb - skip;
}

// ---- SSE2: four positions per register ----

// Two unsigned 32-bit values (the low two lanes) as doubles, exactly.
inline __m128d U32ToPd2(__m128i x) {
  const __m128i flipped = _mm_xor_si128(x, _mm_set1_epi32(static_cast<int>(0x80000000u)));
  return _mm_add_pd(_mm_cvtepi32_pd(flipped), _mm_set1_pd(2147483648.0));
}

inline unsigned Flags2(const TPairJob& job, __m128i a, __m128i s, __m128i q) {
  const __m128d N = _mm_set1_pd(job.n), SX = _mm_set1_pd(job.sx), VT = _mm_set1_pd(job.vt);
  const __m128d y = U32ToPd2(s);
  const __m128d u = _mm_sub_pd(_mm_mul_pd(N, U32ToPd2(a)), _mm_mul_pd(SX, y));
  const __m128d d = _mm_mul_pd(VT, _mm_sub_pd(_mm_mul_pd(N, U32ToPd2(q)), _mm_mul_pd(y, y)));
  const __m128d pos = _mm_cmpgt_pd(u, _mm_setzero_pd());
  const __m128d big = _mm_cmpge_pd(_mm_mul_pd(u, _mm_mul_pd(u, _mm_set1_pd(255.0))), _mm_mul_pd(_mm_set1_pd(job.lim), d));
  return static_cast<unsigned>(_mm_movemask_pd(_mm_and_pd(pos, big)));
}

inline unsigned Flags4(const TPairJob& job, __m128i a, __m128i s, __m128i q) {
  return Flags2(job, a, s, q) |
         Flags2(job, _mm_srli_si128(a, 8), _mm_srli_si128(s, 8), _mm_srli_si128(q, 8)) << 2;
}

// MayReach of four positions (sums below 2^31).
inline unsigned MayReach4(const TBound& b, __m128i a, __m128i s, __m128i q, __m128i sr, __m128i qr) {
  const __m128 ad = _mm_cvtepi32_ps(a), fy = _mm_cvtepi32_ps(s), fyy = _mm_cvtepi32_ps(q);
  const __m128 fr = _mm_cvtepi32_ps(sr), frr = _mm_cvtepi32_ps(qr), fd = _mm_cvtepi32_ps(_mm_sub_epi32(s, sr));
  const __m128 N = _mm_set1_ps(b.n), E = _mm_set1_ps(kEps), Z = _mm_setzero_ps();
  const __m128 nad = _mm_mul_ps(N, ad), sxd = _mm_mul_ps(_mm_set1_ps(b.sx), fd), c1r = _mm_mul_ps(_mm_set1_ps(b.c1), fr);
  const __m128 absc1r = _mm_andnot_ps(_mm_set1_ps(-0.0f), c1r);
  const __m128 m1 = _mm_add_ps(_mm_add_ps(nad, sxd), absc1r);
  const __m128 aa = _mm_mul_ps(_mm_set1_ps(b.nr), frr);
  const __m128 w = _mm_max_ps(_mm_add_ps(_mm_sub_ps(aa, _mm_mul_ps(fr, fr)), _mm_mul_ps(E, aa)), Z);
  const __m128 u = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_sub_ps(nad, sxd), c1r), _mm_mul_ps(E, m1)),
                              _mm_mul_ps(_mm_set1_ps(b.c2), _mm_sqrt_ps(w)));
  const __m128 bb = _mm_mul_ps(N, fyy);
  const __m128 v = _mm_max_ps(_mm_sub_ps(_mm_sub_ps(bb, _mm_mul_ps(fy, fy)), _mm_mul_ps(E, bb)), Z);
  const __m128 live = _mm_and_ps(_mm_cmpge_ps(u, Z), _mm_cmpge_ps(_mm_mul_ps(u, u), _mm_mul_ps(_mm_set1_ps(b.c3), v)));
  return static_cast<unsigned>(_mm_movemask_ps(live));
}

// The flags of four positions from column j of row i with their full sums, the lanes from
// `from` on.
inline void Sse2Emit(const TPairJob& job, int i, int j, int from, __m128i x, __m128i s, __m128i q,
                     std::vector<TPairFlag>& flagged) {
  alignas(16) uint32_t va[4], vs[4], vq[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(va), x);
  _mm_store_si128(reinterpret_cast<__m128i*>(vs), s);
  _mm_store_si128(reinterpret_cast<__m128i*>(vq), q);
  Emit(job, i, j, 4, from, Flags4(job, x, s, q), va, vs, vq, flagged);
}

// ---- AVX2: eight positions per register ----

__attribute__((target("avx2"))) inline __m256d U32ToPd4(__m128i x) {
  const __m128i flipped = _mm_xor_si128(x, _mm_set1_epi32(static_cast<int>(0x80000000u)));
  return _mm256_add_pd(_mm256_cvtepi32_pd(flipped), _mm256_set1_pd(2147483648.0));
}

__attribute__((target("avx2"))) inline unsigned Flags4Avx(const TPairJob& job, __m128i a, __m128i s, __m128i q) {
  const __m256d N = _mm256_set1_pd(job.n), SX = _mm256_set1_pd(job.sx), VT = _mm256_set1_pd(job.vt);
  const __m256d y = U32ToPd4(s);
  const __m256d u = _mm256_sub_pd(_mm256_mul_pd(N, U32ToPd4(a)), _mm256_mul_pd(SX, y));
  const __m256d d = _mm256_mul_pd(VT, _mm256_sub_pd(_mm256_mul_pd(N, U32ToPd4(q)), _mm256_mul_pd(y, y)));
  const __m256d pos = _mm256_cmp_pd(u, _mm256_setzero_pd(), _CMP_GT_OQ);
  const __m256d big = _mm256_cmp_pd(_mm256_mul_pd(u, _mm256_mul_pd(u, _mm256_set1_pd(255.0))),
                                    _mm256_mul_pd(_mm256_set1_pd(job.lim), d), _CMP_GE_OQ);
  return static_cast<unsigned>(_mm256_movemask_pd(_mm256_and_pd(pos, big)));
}

__attribute__((target("avx2"))) inline unsigned Flags8(const TPairJob& job, __m256i a, __m256i s, __m256i q) {
  return Flags4Avx(job, _mm256_castsi256_si128(a), _mm256_castsi256_si128(s), _mm256_castsi256_si128(q)) |
         Flags4Avx(job, _mm256_extracti128_si256(a, 1), _mm256_extracti128_si256(s, 1), _mm256_extracti128_si256(q, 1))
             << 4;
}

// MayReach of eight positions (sums below 2^31).
__attribute__((target("avx2"))) inline unsigned MayReach8(const TBound& b, __m256i a, __m256i s, __m256i q, __m256i sr,
                                                          __m256i qr) {
  const __m256 ad = _mm256_cvtepi32_ps(a), fy = _mm256_cvtepi32_ps(s), fyy = _mm256_cvtepi32_ps(q);
  const __m256 fr = _mm256_cvtepi32_ps(sr), frr = _mm256_cvtepi32_ps(qr), fd = _mm256_cvtepi32_ps(_mm256_sub_epi32(s, sr));
  const __m256 N = _mm256_set1_ps(b.n), E = _mm256_set1_ps(kEps), Z = _mm256_setzero_ps();
  const __m256 nad = _mm256_mul_ps(N, ad), sxd = _mm256_mul_ps(_mm256_set1_ps(b.sx), fd);
  const __m256 c1r = _mm256_mul_ps(_mm256_set1_ps(b.c1), fr);
  const __m256 absc1r = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), c1r);
  const __m256 m1 = _mm256_add_ps(_mm256_add_ps(nad, sxd), absc1r);
  const __m256 aa = _mm256_mul_ps(_mm256_set1_ps(b.nr), frr);
  const __m256 w = _mm256_max_ps(_mm256_add_ps(_mm256_sub_ps(aa, _mm256_mul_ps(fr, fr)), _mm256_mul_ps(E, aa)), Z);
  const __m256 u = _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(_mm256_sub_ps(nad, sxd), c1r), _mm256_mul_ps(E, m1)),
                                 _mm256_mul_ps(_mm256_set1_ps(b.c2), _mm256_sqrt_ps(w)));
  const __m256 bb = _mm256_mul_ps(N, fyy);
  const __m256 v = _mm256_max_ps(_mm256_sub_ps(_mm256_sub_ps(bb, _mm256_mul_ps(fy, fy)), _mm256_mul_ps(E, bb)), Z);
  const __m256 live = _mm256_and_ps(_mm256_cmp_ps(u, Z, _CMP_GE_OQ),
                                    _mm256_cmp_ps(_mm256_mul_ps(u, u), _mm256_mul_ps(_mm256_set1_ps(b.c3), v), _CMP_GE_OQ));
  return static_cast<unsigned>(_mm256_movemask_ps(live));
}

// The flags of eight positions from column j of row i with their full sums, the lanes from
// `from` on.
__attribute__((target("avx2"))) inline void Avx2Emit(const TPairJob& job, int i, int j, int from, __m256i x, __m256i s,
                                                     __m256i q, std::vector<TPairFlag>& flagged) {
  const unsigned bits = Flags8(job, x, s, q);
  if ((bits >> from) == 0 && from == 0) {
    std::memset(job.map + static_cast<size_t>(i) * job.cols + j, 0, 8);
    return;
  }
  alignas(32) uint32_t va[8], vs[8], vq[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(va), x);
  _mm256_store_si256(reinterpret_cast<__m256i*>(vs), s);
  _mm256_store_si256(reinterpret_cast<__m256i*>(vq), q);
  Emit(job, i, j, 8, from, bits, va, vs, vq, flagged);
}

// ---- the block routines of both forms ----

// The lanes of an SSE2 register: four positions.
struct TSse2Lanes {
  using V = __m128i;
  static constexpr int L = 4;
  static constexpr unsigned All = 0xFu;
  static V Zero() { return _mm_setzero_si128(); }
  static V Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store(uint32_t* p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static V Add(V a, V b) { return _mm_add_epi32(a, b); }
  static V Sub(V a, V b) { return _mm_sub_epi32(a, b); }
  static V Splat(uint32_t w) { return _mm_set1_epi32(static_cast<int>(w)); }
  // each lane the sum of the products of its two 16-bit halves
  static V PairProducts(V a, V b) { return _mm_madd_epi16(a, b); }
  static unsigned MayReach(const TBound& b, V a, V s, V q, V sr, V qr) { return MayReach4(b, a, s, q, sr, qr); }
  static void Emit(const TPairJob& job, int i, int j, int from, V x, V s, V q, std::vector<TPairFlag>& flagged) {
    Sse2Emit(job, i, j, from, x, s, q, flagged);
  }
};

// The lanes of an AVX2 register: eight positions.
struct TAvx2Lanes {
  using V = __m256i;
  static constexpr int L = 8;
  static constexpr unsigned All = 0xFFu;
  __attribute__((target("avx2"))) static V Zero() { return _mm256_setzero_si256(); }
  __attribute__((target("avx2"))) static V Load(const uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  __attribute__((target("avx2"))) static void Store(uint32_t* p, V v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
  }
  __attribute__((target("avx2"))) static V Add(V a, V b) { return _mm256_add_epi32(a, b); }
  __attribute__((target("avx2"))) static V Sub(V a, V b) { return _mm256_sub_epi32(a, b); }
  __attribute__((target("avx2"))) static V Splat(uint32_t w) { return _mm256_set1_epi32(static_cast<int>(w)); }
  __attribute__((target("avx2"))) static V PairProducts(V a, V b) { return _mm256_madd_epi16(a, b); }
  __attribute__((target("avx2"))) static unsigned MayReach(const TBound& b, V a, V s, V q, V sr, V qr) {
    return MayReach8(b, a, s, q, sr, qr);
  }
  __attribute__((target("avx2"))) static void Emit(const TPairJob& job, int i, int j, int from, V x, V s, V q,
                                                   std::vector<TPairFlag>& flagged) {
    Avx2Emit(job, i, j, from, x, s, q, flagged);
  }
};

namespace sse2 {
#include "tools/template/TemplateFinder3KernelBlocks.inc"
}  // namespace sse2

#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2 {
#include "tools/template/TemplateFinder3KernelBlocks.inc"
}  // namespace avx2
#pragma GCC pop_options

// StopTestRow in registers of eight (four) positions, eight at a time; answers the count done.
__attribute__((target("avx2"))) int StopTestRowAvx2(const TStopBound& b, const uint32_t* acc, const uint32_t* sy,
                                                    const uint32_t* syy, const uint32_t* sr, const uint32_t* qr,
                                                    uint8_t* live, int count) {
  int j = 0;
  for (; j + 8 <= count; j += 8) {
#define ZYL_AT(p) _mm256_loadu_si256(reinterpret_cast<const __m256i*>((p) + j))
    live[j / 8] = static_cast<uint8_t>(MayReach8(b, ZYL_AT(acc), ZYL_AT(sy), ZYL_AT(syy), ZYL_AT(sr), ZYL_AT(qr)));
#undef ZYL_AT
  }
  return j;
}
int StopTestRowSse2(const TStopBound& b, const uint32_t* acc, const uint32_t* sy, const uint32_t* syy,
                    const uint32_t* sr, const uint32_t* qr, uint8_t* live, int count) {
  auto at = [](const uint32_t* p, int j) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j)); };
  int j = 0;
  for (; j + 8 <= count; j += 8)
    live[j / 8] = static_cast<uint8_t>(MayReach4(b, at(acc, j), at(sy, j), at(syy, j), at(sr, j), at(qr, j)) |
                                       MayReach4(b, at(acc, j + 4), at(sy, j + 4), at(syy, j + 4), at(sr, j + 4),
                                                 at(qr, j + 4)) << 4);
  return j;
}

#endif  // ZYL_TF3_X86

}  // namespace

void StopTestRow(const TStopBound& b, const uint32_t* acc, const uint32_t* sy, const uint32_t* syy, const uint32_t* sr,
                 const uint32_t* qr, uint8_t* live, int count) {
  int j = 0;
#if ZYL_TF3_X86
  j = WidestPairLevel() >= klAvx2 ? StopTestRowAvx2(b, acc, sy, syy, sr, qr, live, count)
                                  : StopTestRowSse2(b, acc, sy, syy, sr, qr, live, count);
#endif
  for (; j < count; j += 8) {
    unsigned bits = 0;
    for (int l = 0; l < 8 && j + l < count; ++l)
      bits |= (MayReach(b, acc[j + l], sy[j + l], syy[j + l], sr[j + l], qr[j + l]) ? 1u : 0u) << l;
    live[j / 8] = static_cast<uint8_t>(bits);
  }
}

bool StopTestOne(const TStopBound& b, uint32_t acc, uint32_t sy, uint32_t syy, uint32_t sr, uint32_t qr) {
  return MayReach(b, acc, sy, syy, sr, qr);
}

int PairSecondSplitRow(const TPairTemplate& templ) { return SplitRow(templ, kLaterShare[0]); }

void PairMap(const TPairJob& job, int level, std::vector<TPairFlag>& flagged) {
  const TBounds bd = MakeBounds(job);
#if ZYL_TF3_X86
  level = std::min(level, WidestPairLevel());
  if (level >= klAvx2 && job.cols >= 64) return avx2::Map<TAvx2Lanes, 8>(job, bd, flagged);
  if (level >= klAvx2 && job.cols >= 32) return avx2::Map<TAvx2Lanes, 4>(job, bd, flagged);
  if (level >= klAvx2 && job.cols >= 8) return avx2::Map<TAvx2Lanes, 1>(job, bd, flagged);
  if (level >= klSse2 && job.cols >= 16) return sse2::Map<TSse2Lanes, 4>(job, bd, flagged);
  if (level >= klSse2 && job.cols >= 4) return sse2::Map<TSse2Lanes, 1>(job, bd, flagged);
#else
  (void)level;
#endif
  PlainMap(job, bd, flagged);
}

}  // namespace zyl::tf3
