#include "tools/template/TemplateFinder3Kernels.h"

#include <algorithm>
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

void TPairRows::Resize(int r, int c) {
  R = r, C = c;
  Stride = static_cast<size_t>(c);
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

// The flag of one position from its sums, as the vector forms decide it.
inline bool Flag(const TPairJob& job, uint32_t acc, uint32_t sy, uint32_t syy) {
  const double y = static_cast<double>(sy);
  const double u = job.n * static_cast<double>(acc) - job.sx * y;
  const double d = job.vt * (job.n * static_cast<double>(syy) - y * y);
  return u > 0 && u * (u * 255.0) >= job.lim * d;
}

void PlainMap(const TPairJob& job, std::vector<TPairFlag>& flagged) {
  const TPairTemplate& tp = *job.templ;
  const int r = static_cast<int>(tp.Rows.size());
  for (int i = 0; i < job.rows; ++i)
    for (int j = 0; j < job.cols; ++j) {
      uint32_t acc = 0, sy = 0, syy = 0;
      const size_t at = static_cast<size_t>(i) * job.cols + j;
      for (int k = 0; k < r; ++k) {
        const TPairTemplate::TRow& row = tp.Rows[static_cast<size_t>(k)];
        if (row.b <= row.a) continue;
        const size_t y = static_cast<size_t>(i + k);
        if (!job.known) {
          sy += job.ps[y * job.stride + j + row.b] - job.ps[y * job.stride + j + row.a];
          syy += job.pq[y * job.stride + j + row.b] - job.pq[y * job.stride + j + row.a];
        }
        const uint32_t* pr = job.pairs->Row(i + k) + j + row.a;
        for (int q = 0; q < row.np; ++q) {
          const uint32_t v = pr[2 * q], w = tp.Pairs[static_cast<size_t>(row.off + q)];
          acc += (v & 0xFFFF) * (w & 0xFFFF) + (v >> 16) * (w >> 16);
        }
      }
      if (job.known) {
        sy = job.sums[at], syy = job.sumSqs[at];
      } else if (job.sums) {
        job.sums[at] = sy, job.sumSqs[at] = syy;
      }
      const bool f = Flag(job, acc, sy, syy);
      job.map[at] = f ? 1 : 0;
      if (f) flagged.push_back({i, j, acc, sy, syy});
    }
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

// NB blocks of four output columns from j0 of output row i.
template <int NB>
inline void Sse2Blocks(const TPairJob& job, int i, int j0, int from, std::vector<TPairFlag>& flagged) {
  __m128i X[NB], S[NB], Q[NB];
  const size_t at = static_cast<size_t>(i) * job.cols + j0;
#pragma GCC unroll 8
  for (int b = 0; b < NB; ++b) {
    X[b] = _mm_setzero_si128();
    if (job.known) {
      S[b] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(job.sums + at + 4 * b));
      Q[b] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(job.sumSqs + at + 4 * b));
    } else {
      S[b] = Q[b] = _mm_setzero_si128();
    }
  }
  const TPairTemplate& tp = *job.templ;
  const int r = static_cast<int>(tp.Rows.size());
  for (int k = 0; k < r; ++k) {
    const TPairTemplate::TRow& row = tp.Rows[static_cast<size_t>(k)];
    if (row.b <= row.a) continue;
    const size_t y = static_cast<size_t>(i + k);
    if (!job.known) {
      const uint32_t* ps = job.ps + y * job.stride + j0;
      const uint32_t* pq = job.pq + y * job.stride + j0;
#pragma GCC unroll 8
      for (int b = 0; b < NB; ++b) {
        S[b] = _mm_add_epi32(S[b], _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ps + row.b + 4 * b)),
                                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(ps + row.a + 4 * b))));
        Q[b] = _mm_add_epi32(Q[b], _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pq + row.b + 4 * b)),
                                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(pq + row.a + 4 * b))));
      }
    }
    const uint32_t* pr = job.pairs->Row(i + k) + j0 + row.a;
    const uint32_t* w = tp.Pairs.data() + row.off;
    for (int q = 0; q < row.np; ++q) {
      const __m128i wv = _mm_set1_epi32(static_cast<int>(w[q]));
#pragma GCC unroll 8
      for (int b = 0; b < NB; ++b)
        X[b] = _mm_add_epi32(X[b], _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pr + 2 * q + 4 * b)), wv));
    }
  }
#pragma GCC unroll 8
  for (int b = 0; b < NB; ++b) {
    if (!job.known && job.sums) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(job.sums + at + 4 * b), S[b]);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(job.sumSqs + at + 4 * b), Q[b]);
    }
    alignas(16) uint32_t va[4], vs[4], vq[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(va), X[b]);
    _mm_store_si128(reinterpret_cast<__m128i*>(vs), S[b]);
    _mm_store_si128(reinterpret_cast<__m128i*>(vq), Q[b]);
    Emit(job, i, j0 + 4 * b, 4, std::clamp(from - 4 * b, 0, 4), Flags4(job, X[b], S[b], Q[b]), va, vs, vq, flagged);
  }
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

// NB blocks of eight output columns from j0 of output row i.
template <int NB>
__attribute__((target("avx2"))) inline void Avx2Blocks(const TPairJob& job, int i, int j0, int from,
                                                       std::vector<TPairFlag>& flagged) {
  __m256i X[NB], S[NB], Q[NB];
  const size_t at = static_cast<size_t>(i) * job.cols + j0;
#pragma GCC unroll 8
  for (int b = 0; b < NB; ++b) {
    X[b] = _mm256_setzero_si256();
    if (job.known) {
      S[b] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(job.sums + at + 8 * b));
      Q[b] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(job.sumSqs + at + 8 * b));
    } else {
      S[b] = Q[b] = _mm256_setzero_si256();
    }
  }
  const TPairTemplate& tp = *job.templ;
  const int r = static_cast<int>(tp.Rows.size());
  for (int k = 0; k < r; ++k) {
    const TPairTemplate::TRow& row = tp.Rows[static_cast<size_t>(k)];
    if (row.b <= row.a) continue;
    const size_t y = static_cast<size_t>(i + k);
    if (!job.known) {
      const uint32_t* ps = job.ps + y * job.stride + j0;
      const uint32_t* pq = job.pq + y * job.stride + j0;
#pragma GCC unroll 8
      for (int b = 0; b < NB; ++b) {
        S[b] = _mm256_add_epi32(S[b], _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(ps + row.b + 8 * b)),
                                                       _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ps + row.a + 8 * b))));
        Q[b] = _mm256_add_epi32(Q[b], _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pq + row.b + 8 * b)),
                                                       _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pq + row.a + 8 * b))));
      }
    }
    const uint32_t* pr = job.pairs->Row(i + k) + j0 + row.a;
    const uint32_t* w = tp.Pairs.data() + row.off;
    for (int q = 0; q < row.np; ++q) {
      const __m256i wv = _mm256_set1_epi32(static_cast<int>(w[q]));
#pragma GCC unroll 8
      for (int b = 0; b < NB; ++b)
        X[b] = _mm256_add_epi32(
            X[b], _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pr + 2 * q + 8 * b)), wv));
    }
  }
#pragma GCC unroll 8
  for (int b = 0; b < NB; ++b) {
    if (!job.known && job.sums) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(job.sums + at + 8 * b), S[b]);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(job.sumSqs + at + 8 * b), Q[b]);
    }
    const unsigned bits = Flags8(job, X[b], S[b], Q[b]);
    const int lanesFrom = std::clamp(from - 8 * b, 0, 8);
    if ((bits >> lanesFrom) == 0 && lanesFrom == 0) {
      std::memset(job.map + at + 8 * b, 0, 8);
      continue;
    }
    alignas(32) uint32_t va[8], vs[8], vq[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(va), X[b]);
    _mm256_store_si256(reinterpret_cast<__m256i*>(vs), S[b]);
    _mm256_store_si256(reinterpret_cast<__m256i*>(vq), Q[b]);
    Emit(job, i, j0 + 8 * b, 8, lanesFrom, bits, va, vs, vq, flagged);
  }
}

// The map strip by strip (every row of one strip of columns before the next, so that the
// image rows a strip reads stay near); the last strip overlaps the one before and adds its
// new lanes only.
template <int NB>
__attribute__((target("avx2"))) void Avx2Map(const TPairJob& job, std::vector<TPairFlag>& flagged) {
  constexpr int W = 8 * NB;
  int j = 0;
  for (; j + W <= job.cols; j += W)
    for (int i = 0; i < job.rows; ++i) Avx2Blocks<NB>(job, i, j, 0, flagged);
  if (j < job.cols)
    for (int i = 0; i < job.rows; ++i) Avx2Blocks<NB>(job, i, job.cols - W, j - (job.cols - W), flagged);
}

template <int NB>
void Sse2Map(const TPairJob& job, std::vector<TPairFlag>& flagged) {
  constexpr int W = 4 * NB;
  int j = 0;
  for (; j + W <= job.cols; j += W)
    for (int i = 0; i < job.rows; ++i) Sse2Blocks<NB>(job, i, j, 0, flagged);
  if (j < job.cols)
    for (int i = 0; i < job.rows; ++i) Sse2Blocks<NB>(job, i, job.cols - W, j - (job.cols - W), flagged);
}

#endif  // ZYL_TF3_X86

}  // namespace

void PairMap(const TPairJob& job, int level, std::vector<TPairFlag>& flagged) {
#if ZYL_TF3_X86
  level = std::min(level, WidestPairLevel());
  if (level >= klAvx2 && job.cols >= 64) return Avx2Map<8>(job, flagged);
  if (level >= klAvx2 && job.cols >= 32) return Avx2Map<4>(job, flagged);
  if (level >= klAvx2 && job.cols >= 8) return Avx2Map<1>(job, flagged);
  if (level >= klSse2 && job.cols >= 16) return Sse2Map<4>(job, flagged);
  if (level >= klSse2 && job.cols >= 4) return Sse2Map<1>(job, flagged);
#else
  (void)level;
#endif
  PlainMap(job, flagged);
}

}  // namespace zyl::tf3
