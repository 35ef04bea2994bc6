/*
 * Inner loops over 8-bit pixel rows: dot products, template cross sums, running and column sums,
 * correlation scores and table lookup. The outer functions at the end pick the widest form that
 * the processor and a process-wide limit allow; that limit is the one mutable setting they share.
 * Vector loops take whole blocks and leave the rest to scalar code or to one overlapping block.
 * Integer sums wrap modulo 2^32, so every width gives the same bits. For a score map, cross sums
 * and window sums of a row are formed first, then scored; the approximate scorer also lists the
 * columns to sum again.
 */
#include "foundation/ImageStatsKernels.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZYL_X86 1
#endif

namespace zyl::kernels {

namespace {

// ---- plain forms ----

uint64_t DotU8Plain(const uint8_t* a, const uint8_t* b, int n) {
  // The 64-bit total is fed from a 32-bit partial sum. With 65537 pixels of 255 on both sides, the
  // partial is flushed once at 4,261,478,400 and the last product, 65,025, is added on return.
  uint64_t s = 0;
  uint32_t part = 0;
  int k = 0;
  for (int j = 0; j < n; ++j) {
    part += static_cast<uint32_t>(a[j]) * b[j];
    if (++k == 65536) {  // 65536 · 255² < 2^32
      s += part;
      part = 0;
      k = 0;
    }
  }
  return s + part;
}

// Writes acc[c] for c0 <= c < c1 as the sum of rows[i][c + j] · templ[i · tc + j]. The sums are 32
// bits wide, so they are exact up to 66051 template pixels: 66051 · 65025 = 4,294,966,275, just
// under 2^32. Each image row must be readable up to column c1 + tc − 2.
void CrossSumColumns(const uint8_t* const* rows, int tr, int tc, const uint8_t* templ, uint32_t* acc, int c0,
                     int c1) {
  int c = c0;
#if defined(__GNUC__)
  // sixteen columns at a time in the compiler's vectors (the processor's base vector form):
  // each template byte times the sixteen image bytes under it in 16-bit products (255² fits),
  // widened into 32-bit sums
  typedef uint8_t TU8x8 __attribute__((vector_size(8)));
  typedef uint16_t TU16x8 __attribute__((vector_size(16)));
  typedef uint32_t TU32x8 __attribute__((vector_size(32)));
  // The last byte a step reads is at column c + 15 + tc − 1, which is still inside the window of
  // output c + 15, so no padding after the row is needed.
  for (; c + 16 <= c1; c += 16) {
    TU32x8 s0 = {}, s1 = {};
    for (int i = 0; i < tr; ++i) {
      const uint8_t* a = rows[i] + c;
      const uint8_t* t = templ + static_cast<size_t>(i) * tc;
      for (int j = 0; j < tc; ++j) {
        TU8x8 b0, b1;
        // memcpy loads from any alignment. Moving by j shifts all sixteen windows together, so one
        // template byte serves sixteen outputs.
        std::memcpy(&b0, a + j, 8), std::memcpy(&b1, a + j + 8, 8);
        const uint16_t w = t[j];
        s0 += __builtin_convertvector(__builtin_convertvector(b0, TU16x8) * w, TU32x8);
        s1 += __builtin_convertvector(__builtin_convertvector(b1, TU16x8) * w, TU32x8);
      }
    }
    std::memcpy(acc + c, &s0, sizeof s0), std::memcpy(acc + c + 8, &s1, sizeof s1);
  }
#endif
  // Finishes the last columns, fewer than sixteen, or does all of them when the compiler has no
  // vector extension.
  for (; c < c1; ++c) {
    uint32_t s = 0;
    for (int i = 0; i < tr; ++i) {
      const uint8_t* a = rows[i] + c;
      const uint8_t* t = templ + static_cast<size_t>(i) * tc;
      for (int j = 0; j < tc; ++j) s += static_cast<uint32_t>(a[j]) * t[j];
    }
    acc[c] = s;
  }
}

// One row of a summed-area table: the running sum of this row plus the finished row above, or the
// running sum alone when up is null. For pixels 1, 2, 3 under 10, 20, 30 it gives 11, 23, 36; with
// squares the running sums are 1, 5, 14.
void IntegralRowPlain(const uint8_t* src, const uint32_t* up, uint32_t* out, int n, bool squares) {
  uint32_t run = 0;
  for (int j = 0; j < n; ++j) {
    const uint32_t v = src[j];
    run += squares ? v * v : v;
    out[j] = up ? run + up[j] : run;
  }
}

void ApplyLutPlain(const uint8_t* src, uint8_t* dst, int n, const uint8_t* table) {
  int j = 0;
  for (; j + 4 <= n; j += 4) {
    // All four lookups are done before the first store, so dst may be the same row as src. The
    // table needs an entry for each of the 256 byte values.
    const uint8_t a = table[src[j]], b = table[src[j + 1]], c = table[src[j + 2]], d = table[src[j + 3]];
    dst[j] = a;
    dst[j + 1] = b;
    dst[j + 2] = c;
    dst[j + 3] = d;
  }
  for (; j < n; ++j) dst[j] = table[src[j]];
}

// Starting at c0 lets a vector form hand over its unfinished tail with the same array pointers.
void ScoreRowExactPlain(const ScoreParams& p, const uint32_t* sxy, const uint32_t* s, const uint32_t* q, int32_t* out,
                        int c0, int nc) {
  for (int c = c0; c < nc; ++c) {
    // The wrapped sums are read as signed, just as the single-position score receives its window
    // sums, so both agree bit for bit.
    const int32_t ws = static_cast<int32_t>(s[c]), wq = static_cast<int32_t>(q[c]);
    const double u = static_cast<double>(p.n) * static_cast<double>(sxy[c]) - static_cast<double>(ws) * p.ts;
    out[c] = ScoreOfU(u, ScoreDenominator(p.n, p.ts, p.tq, ws, wq));
  }
}

// Scores a row from approximate cross sums and returns how many columns it put in recheck, which
// needs room for one entry per column scored. The caller replaces those scores with exact ones.
int ScoreRowApproxPlain(const ScoreParams& p, const float* pf, double uPerSum, double uConst, double eU,
                        int exactFrom, const uint32_t* s, const uint32_t* q, int32_t* out, int c0, int nc,
                        int* recheck) {
  const double nd = static_cast<double>(p.n);
  int k = 0;
  for (int c = c0; c < nc; ++c) {
    const int32_t ws = static_cast<int32_t>(s[c]), wq = static_cast<int32_t>(q[c]);
    const float d = ScoreDenominator(p.n, p.ts, p.tq, ws, wq);
    // A flat window or template has no correlation: the score is 0, and leaving here also avoids
    // dividing by zero in the bound below.
    if (d == 0) {
      out[c] = 0;
      continue;
    }
    // pf holds Σ(x − 128)(y − m), and the two other terms restore n·Σxy − Σx·Σy. With pixels 130,
    // 128, template 3, 1 and m = 2: pf = 2, both corrections are 0 and u = 4; directly, 2 · 518 −
    // 258 · 4 = 4. The map comes here only below 8,000,000 template pixels, so the sum stays under
    // 2^31 and reads the same signed or unsigned.
    const double u = nd * pf[c] + uPerSum * static_cast<double>(s[c]) + uConst;
    const int32_t score = ScoreOfU(u, d);
    // The score is 255·u²/d, so an error of eU in u moves it by at most this much. With u = 1000
    // and d = 4,000,000, eU = 2 gives 0.26 and the score stands; eU = 4 gives 0.51 and the column
    // is listed.
    const double bound = 255.0 * (2.0 * std::abs(u) * eU + eU * eU) / d;
    out[c] = score;
    // The margin of one is needed because an accepted score may be one too low: with exactFrom =
    // 128, a computed 127 may really be 128.
    if (bound > 0.45 || score >= exactFrom - 1) recheck[k++] = c;
  }
  return k;
}

// The differences may be negative values in wrapped form: from run = 100, the steps 5 and 2^32 − 3
// give 105 and 102.
void PrefixSumU32Plain(const uint32_t* d, uint32_t* out, int n, uint32_t run) {
  for (int c = 0; c < n; ++c) out[c] = run += d[c];
}

// Slides each column's sums down one row: add is the row that enters, sub the row that leaves, or
// null while the first window is being built. A 10 replacing a 7 adds 3 to the sum and 51 to the
// squares; a decrease works too, through wrap-around.
void UpdateColumnSumsPlain(uint32_t* colS, uint32_t* colQ, const uint8_t* add, const uint8_t* sub, int c0, int n) {
  for (int c = c0; c < n; ++c) {
    const uint32_t a = add[c], b = sub ? sub[c] : 0u;
    colS[c] += a - b;
    colQ[c] += a * a - b * b;
  }
}

#if ZYL_X86

struct Cpu {
  bool avx2 = false, avx512bw = false;
  Cpu() {
    // Needed before the queries below if this runs as early as static initialisation.
    __builtin_cpu_init();
    avx2 = __builtin_cpu_supports("avx2");
    // Both features are required because the 512-bit functions are compiled for the two together.
    avx512bw = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512f");
  }
};
// 0 allows only the plain forms, 1 adds AVX2 and 2 adds AVX-512. It is atomic because worker
// threads read it while another thread may set it.
std::atomic<int> gWidthLimit{2};
// The processor's vector forms, as far as WidthLimit allows.
Cpu cpu() {
  // The processor is queried once, on first use; the language makes this initialisation
  // thread-safe. The limit is applied to a copy, so raising it later brings the wider forms back.
  static const Cpu c;
  // Relaxed order is enough, since no other data is published through this value.
  const int limit = gWidthLimit.load(std::memory_order_relaxed);
  Cpu r = c;
  r.avx512bw = r.avx512bw && limit >= 2;
  r.avx2 = r.avx2 && limit >= 1;
  return r;
}

// ---- AVX2 ----

__attribute__((target("avx2"))) uint64_t DotU8Avx2(const uint8_t* a, const uint8_t* b, int n) {
  uint64_t s = 0;
  int j = 0;
  // For n = 100 the inner loop stops once j passes 84, that is at 96, and the last 4 pixels go to
  // the plain form.
  while (j + 16 <= n) {
    // 2048 pixels per 32-bit block: 2048 · 2 · 255² per lane stays below 2^31.
    const int end = std::min(n - 15, j + 2048);
    __m256i acc = _mm256_setzero_si256();
    for (; j < end; j += 16) {
      const __m256i x = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + j)));
      const __m256i y = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + j)));
      // Multiplies 16-bit neighbours and adds each pair into a 32-bit lane, at most 2 · 65025 =
      // 130,050 per step. The bytes were zero-extended, so the signed multiply sees no negative
      // values.
      acc = _mm256_add_epi32(acc, _mm256_madd_epi16(x, y));
    }
    alignas(32) uint32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), acc);
    for (uint32_t v : lanes) s += v;
  }
  return s + DotU8Plain(a + j, b + j, n - j);
}

// 32 outputs per step: four accumulators of 8 lanes, each fed two template columns at once.
// The row's bytes from column c + 2q widened to 16 bits pair each even output with its
// right neighbour, those from c + 2q + 1 each odd one, so the accumulators hold the even and
// the odd outputs apart until the store.
__attribute__((target("avx2"))) void CrossBlockAvx2(const uint8_t* const* rows, int tr, int tc,
                                                    const uint32_t* pairs, uint32_t* out, int c) {
  __m256i e0 = _mm256_setzero_si256(), o0 = e0, e1 = e0, o1 = e0;  // outputs 0, 2 … 14; 1 … 15; 16 …; 17 …
  // np counts the weight pairs of a template row and full those with two real columns. For tc = 5
  // these are 3 and 2, and the third pair holds the last column with a zero above it.
  const int np = (tc + 1) / 2, full = tc / 2;
#define ZYL_WIDEN(s) _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)))
  for (int i = 0; i < tr; ++i) {
    const uint8_t* p = rows[i] + c;
    const uint32_t* w = pairs + static_cast<size_t>(i) * np;
    for (int q = 0; q < full; ++q) {
      const __m256i wv = _mm256_set1_epi32(static_cast<int32_t>(w[q]));
      const uint8_t* s = p + 2 * q;
      // Lane k adds s[2k]·t[2q] + s[2k + 1]·t[2q + 1], the share of output c + 2k. Starting one
      // byte later gives the same for output c + 2k + 1.
      e0 = _mm256_add_epi32(e0, _mm256_madd_epi16(ZYL_WIDEN(s), wv));
      o0 = _mm256_add_epi32(o0, _mm256_madd_epi16(ZYL_WIDEN(s + 1), wv));
      e1 = _mm256_add_epi32(e1, _mm256_madd_epi16(ZYL_WIDEN(s + 16), wv));
      o1 = _mm256_add_epi32(o1, _mm256_madd_epi16(ZYL_WIDEN(s + 17), wv));
    }
    if (full < np) {  // odd width: the last column alone, read from the even outputs' bytes
      const __m256i we = _mm256_set1_epi32(static_cast<int32_t>(w[full]));
      // With the weight in the upper half of each lane, the same bytes serve the odd outputs.
      // Loading from s + 17 instead would touch one byte past the last output's window, which at
      // the right edge lies outside the image row.
      const __m256i wo = _mm256_slli_epi32(we, 16);
      const uint8_t* s = p + 2 * full;
      const __m256i x0 = ZYL_WIDEN(s), x1 = ZYL_WIDEN(s + 16);
      e0 = _mm256_add_epi32(e0, _mm256_madd_epi16(x0, we));
      o0 = _mm256_add_epi32(o0, _mm256_madd_epi16(x0, wo));
      e1 = _mm256_add_epi32(e1, _mm256_madd_epi16(x1, we));
      o1 = _mm256_add_epi32(o1, _mm256_madd_epi16(x1, wo));
    }
  }
#undef ZYL_WIDEN
  // interleave: unpack gives outputs 0-3 | 8-11 and 4-7 | 12-15 per pair of accumulators
  uint32_t* d = out + c;
  const __m256i a0 = _mm256_unpacklo_epi32(e0, o0), a1 = _mm256_unpackhi_epi32(e0, o0);
  const __m256i a2 = _mm256_unpacklo_epi32(e1, o1), a3 = _mm256_unpackhi_epi32(e1, o1);
  // 0x20 joins the low halves, outputs 0 … 7, and 0x31 the high halves, outputs 8 … 15.
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_permute2x128_si256(a0, a1, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 8), _mm256_permute2x128_si256(a0, a1, 0x31));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 16), _mm256_permute2x128_si256(a2, a3, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 24), _mm256_permute2x128_si256(a2, a3, 0x31));
}

__attribute__((target("avx2"))) void CrossSumRowAvx2(const uint8_t* const* rows, int tr, int tc,
                                                     const uint8_t* templ, const uint32_t* pairs, uint32_t* acc,
                                                     int nc) {
  // No 32-output block fits, and an overlapping block would start before column 0.
  if (nc < 32) return CrossSumColumns(rows, tr, tc, templ, acc, 0, nc);
  int c = 0;
  for (; c + 32 <= nc; c += 32) CrossBlockAvx2(rows, tr, tc, pairs, acc, c);
  // Blocks overwrite their outputs rather than add to them, so computing some twice is harmless.
  // For nc = 70 the blocks start at 0, 32 and 38.
  if (c < nc) CrossBlockAvx2(rows, tr, tc, pairs, acc, nc - 32);  // overlapping last step
}

// ---- AVX-512 (BW) ----

__attribute__((target("avx512f,avx512bw"))) void CrossBlockAvx512(const uint8_t* const* rows, int tr, int tc,
                                                                  const uint32_t* pairs, uint32_t* out, int c) {
  __m512i a0 = _mm512_setzero_si512(), a1 = a0, a2 = a0, a3 = a0;
  const int np = (tc + 1) / 2, full = tc / 2;
  const __m512i z = _mm512_setzero_si512();
  for (int i = 0; i < tr; ++i) {
    const uint8_t* p = rows[i] + c;
    const uint32_t* w = pairs + static_cast<size_t>(i) * np;
    for (int q = 0; q < np; ++q) {
      const __m512i wv = _mm512_set1_epi32(static_cast<int32_t>(w[q]));
      const uint8_t* s = p + 2 * q;
      // An odd last column has no right neighbour. Zeros replace the bytes at s + 1 and s + 33, as
      // reading them could go one byte past the row.
      const bool pair = q < full;
      const __m512i x0 = _mm512_maskz_cvtepu8_epi16(~__mmask32(0), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)));
      const __m512i y0 = _mm512_maskz_cvtepu8_epi16(~__mmask32(0), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 32)));
      const __m512i x1 =
          pair ? _mm512_maskz_cvtepu8_epi16(~__mmask32(0), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 1))) : z;
      const __m512i y1 =
          pair ? _mm512_maskz_cvtepu8_epi16(~__mmask32(0), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 33))) : z;
      // Interleaving the bytes at s with those at s + 1 puts neighbours k and k + 1 into one
      // 32-bit lane, so one multiply-add gives output k directly, even or odd. The unpack works
      // within 128-bit lanes, which leaves the outputs out of order until the final permutation.
      a0 = _mm512_add_epi32(a0, _mm512_madd_epi16(_mm512_unpacklo_epi16(x0, x1), wv));
      a1 = _mm512_add_epi32(a1, _mm512_madd_epi16(_mm512_unpackhi_epi16(x0, x1), wv));
      a2 = _mm512_add_epi32(a2, _mm512_madd_epi16(_mm512_unpacklo_epi16(y0, y1), wv));
      a3 = _mm512_add_epi32(a3, _mm512_madd_epi16(_mm512_unpackhi_epi16(y0, y1), wv));
    }
  }
  // Per 128-bit lane k of a0: outputs 8k … 8k + 3; of a1: 8k + 4 … 8k + 7.
  const __m512i first = _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11);
  // Indices 0 … 7 pick 64-bit pairs of outputs from the first register and 8 … 15 from the second.
  // This one collects outputs 16 … 31; the one before it, 0 … 15.
  const __m512i second = _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15);
  uint32_t* d = out + c;
  _mm512_storeu_si512(d, _mm512_permutex2var_epi64(a0, first, a1));
  _mm512_storeu_si512(d + 16, _mm512_permutex2var_epi64(a0, second, a1));
  _mm512_storeu_si512(d + 32, _mm512_permutex2var_epi64(a2, first, a3));
  _mm512_storeu_si512(d + 48, _mm512_permutex2var_epi64(a2, second, a3));
}

__attribute__((target("avx512f,avx512bw"))) void CrossSumRowAvx512(const uint8_t* const* rows, int tr, int tc,
                                                                   const uint8_t* templ, const uint32_t* pairs,
                                                                   uint32_t* acc, int nc) {
  // Too narrow for a 64-output block, so the AVX2 form takes over, which in turn falls back below
  // 32.
  if (nc < 64) return CrossSumRowAvx2(rows, tr, tc, templ, pairs, acc, nc);
  int c = 0;
  for (; c + 64 <= nc; c += 64) CrossBlockAvx512(rows, tr, tc, pairs, acc, c);
  // The overlapping last step again: for nc = 100 the blocks start at 0 and 36.
  if (c < nc) CrossBlockAvx512(rows, tr, tc, pairs, acc, nc - 64);
}

// Prefix sums of the eight 32-bit lanes.
__attribute__((target("avx2"))) inline __m256i Prefix8(__m256i x) {
  // The byte shifts stay within each 128-bit half, so two doublings sum each half alone: 1 … 8
  // becomes 1, 3, 6, 10 and 5, 11, 18, 26.
  x = _mm256_add_epi32(x, _mm256_slli_si256(x, 4));
  x = _mm256_add_epi32(x, _mm256_slli_si256(x, 8));
  const __m256i t = _mm256_shuffle_epi32(x, 0xFF);
  // Selector 0x08 clears the low half and moves the low half's total into the high half: adding 10
  // there gives 15, 21, 28, 36.
  return _mm256_add_epi32(x, _mm256_permute2x128_si256(t, t, 0x08));
}

__attribute__((target("avx2"))) void IntegralRowAvx2(const uint8_t* src, const uint32_t* up, uint32_t* out, int n,
                                                     bool squares) {
  __m256i carry = _mm256_setzero_si256();
  const __m256i last = _mm256_set1_epi32(7);
  int j = 0;
  for (; j + 16 <= n; j += 16) {
    __m256i w = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + j)));
    // The low 16 bits hold the full square, as 255² = 65025. The widening after it must be
    // unsigned, since 65025 read as signed would be −511.
    if (squares) w = _mm256_mullo_epi16(w, w);
    __m256i lo = Prefix8(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(w)));
    lo = _mm256_add_epi32(lo, carry);
    // The carry is this row's own running sum, taken before the row above is added; taken later,
    // it would count the rows above again in the next block.
    carry = _mm256_permutevar8x32_epi32(lo, last);
    __m256i hi = Prefix8(_mm256_cvtepu16_epi32(_mm256_extracti128_si256(w, 1)));
    hi = _mm256_add_epi32(hi, carry);
    carry = _mm256_permutevar8x32_epi32(hi, last);
    if (up) {
      lo = _mm256_add_epi32(lo, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(up + j)));
      hi = _mm256_add_epi32(hi, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(up + j + 8)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), lo);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j + 8), hi);
  }
  // Every lane of the carry holds the same sum, so the lowest one starts the scalar tail.
  uint32_t run = static_cast<uint32_t>(_mm256_cvtsi256_si32(carry));
  for (; j < n; ++j) {
    const uint32_t v = src[j];
    run += squares ? v * v : v;
    out[j] = up ? run + up[j] : run;
  }
}

// Prefix sums of the sixteen 16-bit lanes (values small enough not to wrap).
__attribute__((target("avx2"))) inline __m256i Prefix16(__m256i x) {
  // Shifts by one, two and four lanes build the prefix sums of each half.
  x = _mm256_add_epi16(x, _mm256_slli_si256(x, 2));
  x = _mm256_add_epi16(x, _mm256_slli_si256(x, 4));
  x = _mm256_add_epi16(x, _mm256_slli_si256(x, 8));
  __m256i t = _mm256_permute2x128_si256(x, x, 0x08);  // the low half's sums under the high half
  // Spreads the eighth sum over the upper half; the lower half stays zero, so the final add
  // changes only the last eight lanes.
  t = _mm256_shufflehi_epi16(t, 0xFF);
  return _mm256_add_epi16(x, _mm256_unpackhi_epi64(t, t));
}

// The running sums of 16 pixels as two sets of eight 32-bit lanes, without carry: sums from
// 16-bit prefixes (16 · 255 fits), squares from 32-bit ones.
__attribute__((target("avx2"))) inline void Runs16(const uint8_t* src, bool squares, __m256i& lo, __m256i& hi) {
  __m256i w = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)));
  if (!squares) {
    w = Prefix16(w);
    lo = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(w));
    hi = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(w, 1));
    return;
  }
  // Sixteen squares can reach 1,040,400, too much for 16-bit prefixes, so these are widened before
  // summing.
  w = _mm256_mullo_epi16(w, w);
  lo = Prefix8(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(w)));
  hi = Prefix8(_mm256_cvtepu16_epi32(_mm256_extracti128_si256(w, 1)));
  // The second eight were summed from zero and still need the total of the first eight.
  hi = _mm256_add_epi32(hi, _mm256_permutevar8x32_epi32(lo, _mm256_set1_epi32(7)));
}

// Two rows side by side: their carries run as two chains that do not wait on each other, and
// the second row adds the first row's results from registers.
__attribute__((target("avx2"))) void IntegralRows2Avx2(const uint8_t* s0, const uint8_t* s1, const uint32_t* up,
                                                       uint32_t* o0, uint32_t* o1, int n, bool squares) {
  __m256i c0 = _mm256_setzero_si256(), c1 = c0;
  const __m256i last = _mm256_set1_epi32(7);
  int j = 0;
  for (; j + 16 <= n; j += 16) {
    __m256i a0, b0, a1, b1;
    Runs16(s0 + j, squares, a0, b0);
    Runs16(s1 + j, squares, a1, b1);
    a0 = _mm256_add_epi32(a0, c0), b0 = _mm256_add_epi32(b0, c0);
    a1 = _mm256_add_epi32(a1, c1), b1 = _mm256_add_epi32(b1, c1);
    // b0 already includes the old carry and all sixteen pixels, so its last lane is the whole
    // running sum. It is read before the row above is added.
    c0 = _mm256_permutevar8x32_epi32(b0, last);
    c1 = _mm256_permutevar8x32_epi32(b1, last);
    if (up) {
      a0 = _mm256_add_epi32(a0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(up + j)));
      b0 = _mm256_add_epi32(b0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(up + j + 8)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o0 + j), a0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o0 + j + 8), b0);
    // The row above the second row is the first row's finished result, which already contains up,
    // so up is not added again here.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o1 + j), _mm256_add_epi32(a1, a0));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o1 + j + 8), _mm256_add_epi32(b1, b0));
  }
  uint32_t r0 = static_cast<uint32_t>(_mm256_cvtsi256_si32(c0)), r1 = static_cast<uint32_t>(_mm256_cvtsi256_si32(c1));
  for (; j < n; ++j) {
    const uint32_t v0 = s0[j], v1 = s1[j];
    r0 += squares ? v0 * v0 : v0;
    r1 += squares ? v1 * v1 : v1;
    o0[j] = up ? r0 + up[j] : r0;
    o1[j] = r1 + o0[j];
  }
}

__attribute__((target("avx512f,avx512bw"))) void IntegralRowAvx512(const uint8_t* src, const uint32_t* up,
                                                                   uint32_t* out, int n, bool squares) {
  const __m512i z = _mm512_setzero_si512(), last = _mm512_set1_epi32(15);
  __m512i carry = z;
  int j = 0;
  for (; j + 16 <= n; j += 16) {
    __m256i w = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + j)));
    if (squares) w = _mm256_mullo_epi16(w, w);
    __m512i x = _mm512_maskz_cvtepu16_epi32(0xFFFF, w);
    // Shifts the lanes up by one across the whole register, filling with zeros; the next three
    // lines shift by two, four and eight. Sixteen ones become 1, 2, 2, … then 1, 2, 3, 4, 4, … and
    // finally 1 … 16.
    x = _mm512_add_epi32(x, _mm512_maskz_alignr_epi32(0xFFFF, x, z, 15));
    x = _mm512_add_epi32(x, _mm512_maskz_alignr_epi32(0xFFFF, x, z, 14));
    x = _mm512_add_epi32(x, _mm512_maskz_alignr_epi32(0xFFFF, x, z, 12));
    x = _mm512_add_epi32(x, _mm512_maskz_alignr_epi32(0xFFFF, x, z, 8));
    x = _mm512_add_epi32(x, carry);
    carry = _mm512_maskz_permutexvar_epi32(0xFFFF, last, x);
    if (up) x = _mm512_add_epi32(x, _mm512_loadu_si512(up + j));
    _mm512_storeu_si512(out + j, x);
  }
  alignas(64) uint32_t lanes[16];
  _mm512_store_si512(lanes, carry);
  uint32_t run = lanes[0];
  for (; j < n; ++j) {
    const uint32_t v = src[j];
    run += squares ? v * v : v;
    out[j] = up ? run + up[j] : run;
  }
}

__attribute__((target("avx2"))) void AddRowAvx2(uint32_t* row, const uint32_t* add, int n) {
  int j = 0;
  for (; j + 8 <= n; j += 8) {
    __m256i* d = reinterpret_cast<__m256i*>(row + j);
    _mm256_storeu_si256(d, _mm256_add_epi32(_mm256_loadu_si256(d),
                                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(add + j))));
  }
  for (; j < n; ++j) row[j] += add[j];
}

// Four unsigned 32-bit values as doubles (exact).
__attribute__((target("avx2"))) inline __m256d U32ToPd(__m128i x) {
  // AVX2 converts only signed integers. Flipping the top bit subtracts 2^31 and the add puts it
  // back: 3,000,000,000 becomes 852,516,352 and returns exactly.
  const __m128i flipped = _mm_xor_si128(x, _mm_set1_epi32(static_cast<int32_t>(0x80000000u)));
  return _mm256_add_pd(_mm256_cvtepi32_pd(flipped), _mm256_set1_pd(2147483648.0));
}

// The score of four positions from u and the window sums; the same operations in the same
// order as ScoreOfU and ScoreDenominator.
__attribute__((target("avx2"))) inline __m128i Score4(__m256d u, __m128i s, __m128i q, __m256d nd, __m256d tsd,
                                                      __m256d tail, __m256d* dOut) {
  const __m256d ws = _mm256_cvtepi32_pd(s), wq = _mm256_cvtepi32_pd(q);
  const __m256d first = _mm256_sub_pd(_mm256_mul_pd(nd, wq), _mm256_mul_pd(ws, ws));
  // The trip through float is deliberate: the plain form keeps the denominator as a float, and
  // skipping that rounding could change a score.
  const __m256d d = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_mul_pd(first, tail)));
  (void)tsd;
  const __m256d zero = _mm256_setzero_pd();
  // A negative u counts as no correlation; without this, squaring would turn an inverted match
  // into a high score.
  u = _mm256_max_pd(u, zero);
  const __m256d uf = _mm256_cvtps_pd(_mm256_cvtpd_ps(u));
  const __m256d r = _mm256_div_pd(_mm256_mul_pd(uf, _mm256_mul_pd(uf, _mm256_set1_pd(255.0))), d);
  // Rounds in the current mode, by default to nearest with ties to even, so 2.5 becomes 2.
  const __m256d rounded = _mm256_round_pd(r, _MM_FROUND_CUR_DIRECTION);
  // Where d is 0 the quotient is infinite or not a number and its integer conversion is
  // meaningless; the mask turns that result into 0.
  const __m256d flat = _mm256_cmp_pd(d, zero, _CMP_EQ_OQ);
  *dOut = d;
  const __m128i v = _mm256_cvttpd_epi32(rounded);
  // Packs the four 64-bit comparison masks into 32-bit lanes to match the integer scores.
  const __m128i flat32 = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(
      _mm256_castpd_si256(flat), _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7)));
  return _mm_andnot_si128(flat32, v);
}

__attribute__((target("avx2"))) void ScoreRowExactAvx2(const ScoreParams& p, const uint32_t* sxy, const uint32_t* s,
                                                       const uint32_t* q, int32_t* out, int nc) {
  const __m256d nd = _mm256_set1_pd(static_cast<double>(p.n)), tsd = _mm256_set1_pd(p.ts);
  const double ts = p.ts, tq = p.tq;
  // The template's factor of the denominator is the same at every position, so it is computed once
  // per row.
  const __m256d tail = _mm256_set1_pd(p.n * tq - ts * ts);
  int c = 0;
  for (; c + 4 <= nc; c += 4) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + c));
    const __m128i qv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + c));
    const __m256d x = U32ToPd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sxy + c)));
    const __m256d u = _mm256_sub_pd(_mm256_mul_pd(nd, x), _mm256_mul_pd(_mm256_cvtepi32_pd(sv), tsd));
    __m256d d;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c), Score4(u, sv, qv, nd, tsd, tail, &d));
  }
  ScoreRowExactPlain(p, sxy, s, q, out, c, nc);
}

__attribute__((target("avx2"))) int ScoreRowApproxAvx2(const ScoreParams& p, const float* pf, double uPerSum,
                                                       double uConst, double eU, int exactFrom, const uint32_t* s,
                                                       const uint32_t* q, int32_t* out, int nc, int* recheck) {
  const __m256d nd = _mm256_set1_pd(static_cast<double>(p.n)), tsd = _mm256_set1_pd(p.ts);
  const double ts = p.ts, tq = p.tq;
  const __m256d tail = _mm256_set1_pd(p.n * tq - ts * ts);
  const __m256d per = _mm256_set1_pd(uPerSum), cst = _mm256_set1_pd(uConst), e = _mm256_set1_pd(eU);
  const __m256d ee = _mm256_set1_pd(eU * eU), two = _mm256_set1_pd(2.0), k255 = _mm256_set1_pd(255.0);
  const __m256d limit = _mm256_set1_pd(0.45), zero = _mm256_setzero_pd();
  // The compare is strictly greater, hence the 2: with exactFrom = 128 it tests for more than 126.
  const __m128i from = _mm_set1_epi32(exactFrom - 2);  // score >= exactFrom - 1
  const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
  int k = 0, c = 0;
  for (; c + 4 <= nc; c += 4) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + c));
    const __m128i qv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + c));
    const __m256d pv = _mm256_cvtps_pd(_mm_loadu_ps(pf + c));
    const __m256d u = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(nd, pv), _mm256_mul_pd(per, U32ToPd(sv))), cst);
    __m256d d;
    const __m128i score = Score4(u, sv, qv, nd, tsd, tail, &d);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c), score);
    // bound = 255·(2|u|·eU + eU²)/d, only where d ≠ 0
    const __m256d bound = _mm256_div_pd(
        _mm256_mul_pd(k255, _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(two, _mm256_and_pd(u, absMask)), e), ee)), d);
    // A zero d makes the bound infinite, so the second test keeps flat positions from being marked
    // as too uncertain.
    const __m256d wide = _mm256_and_pd(_mm256_cmp_pd(bound, limit, _CMP_GT_OQ), _mm256_cmp_pd(d, zero, _CMP_NEQ_OQ));
    const int wideBits = _mm256_movemask_pd(wide);
    const int highBits = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(score, from)));
    int bits = wideBits | highBits;
    // Takes the set bits from the lowest up, so columns are listed in ascending order: bits 1010
    // at c = 8 give 9 and 11.
    while (bits) {
      const int b = __builtin_ctz(static_cast<unsigned>(bits));
      recheck[k++] = c + b;
      bits &= bits - 1;
    }
  }
  // The plain form appends the tail's columns after those already listed, and the return value
  // counts both.
  return k + ScoreRowApproxPlain(p, pf, uPerSum, uConst, eU, exactFrom, s, q, out, c, nc, recheck + k);
}

__attribute__((target("avx2"))) void PrefixSumU32Avx2(const uint32_t* d, uint32_t* out, int n, uint32_t start) {
  __m256i carry = _mm256_set1_epi32(static_cast<int32_t>(start));
  const __m256i last = _mm256_set1_epi32(7);
  int c = 0;
  for (; c + 8 <= n; c += 8) {
    __m256i x = Prefix8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + c)));
    x = _mm256_add_epi32(x, carry);
    carry = _mm256_permutevar8x32_epi32(x, last);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + c), x);
  }
  // The tail continues from the last running sum; for n below 8 that is still start itself.
  PrefixSumU32Plain(d + c, out + c, n - c, static_cast<uint32_t>(_mm256_cvtsi256_si32(carry)));
}

__attribute__((target("avx2"))) void UpdateColumnSumsAvx2(uint32_t* colS, uint32_t* colQ, const uint8_t* add,
                                                          const uint8_t* sub, int n) {
  int c = 0;
  for (; c + 8 <= n; c += 8) {
    const __m256i a = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(add + c)));
    // Squares are formed in 32-bit lanes, where the column sums of squares are kept too.
    __m256i ds = a, dq = _mm256_mullo_epi32(a, a);
    if (sub) {
      const __m256i b = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(sub + c)));
      ds = _mm256_sub_epi32(ds, b);
      dq = _mm256_sub_epi32(dq, _mm256_mullo_epi32(b, b));
    }
    __m256i* ps = reinterpret_cast<__m256i*>(colS + c);
    __m256i* pq = reinterpret_cast<__m256i*>(colQ + c);
    _mm256_storeu_si256(ps, _mm256_add_epi32(_mm256_loadu_si256(ps), ds));
    _mm256_storeu_si256(pq, _mm256_add_epi32(_mm256_loadu_si256(pq), dq));
  }
  UpdateColumnSumsPlain(colS, colQ, add, sub, c, n);
}

#endif  // ZYL_X86

}  // namespace

// Sets the limit for all threads and returns the previous one, so a caller can restore it. Off x86
// it has no effect and returns 0.
int WidthLimit(int level) {
#if ZYL_X86
  return gWidthLimit.exchange(level);
#else
  (void)level;
  return 0;
#endif
}

uint64_t DotU8(const uint8_t* a, const uint8_t* b, int n) {
#if ZYL_X86
  if (cpu().avx2) return DotU8Avx2(a, b, n);
#endif
  return DotU8Plain(a, b, n);
}

void CrossSumRow(const uint8_t* const* rows, int tr, int tc, const uint8_t* templ, const uint32_t* pairs,
                 uint32_t* acc, int nc) {
#if ZYL_X86
  // The widest form is tried first. The vector forms read the template from pairs, two columns per
  // word, while templ serves the narrow and plain cases, so both must describe the same template.
  if (cpu().avx512bw) return CrossSumRowAvx512(rows, tr, tc, templ, pairs, acc, nc);
  if (cpu().avx2) return CrossSumRowAvx2(rows, tr, tc, templ, pairs, acc, nc);
#endif
  (void)pairs;
  CrossSumColumns(rows, tr, tc, templ, acc, 0, nc);
}

void IntegralRow(const uint8_t* src, const uint32_t* up, uint32_t* out, int n, bool squares) {
#if ZYL_X86
  if (cpu().avx512bw) return IntegralRowAvx512(src, up, out, n, squares);
  if (cpu().avx2) return IntegralRowAvx2(src, up, out, n, squares);
#endif
  IntegralRowPlain(src, up, out, n, squares);
}

void IntegralRows2(const uint8_t* src0, const uint8_t* src1, const uint32_t* up, uint32_t* out0, uint32_t* out1,
                   int n, bool squares) {
#if ZYL_X86
  // Pairing the rows is done only in the AVX2 form; with AVX-512 each row goes through the 512-bit
  // form below.
  if (cpu().avx2 && !cpu().avx512bw) return IntegralRows2Avx2(src0, src1, up, out0, out1, n, squares);
#endif
  IntegralRow(src0, up, out0, n, squares);
  // The order matters: out0 must be complete, as it is the row above for the second row.
  IntegralRow(src1, out0, out1, n, squares);
}

void AddRow(uint32_t* row, const uint32_t* add, int n) {
#if ZYL_X86
  if (cpu().avx2) return AddRowAvx2(row, add, n);
#endif
  for (int j = 0; j < n; ++j) row[j] += add[j];
}

void ScoreRowExact(const ScoreParams& p, const uint32_t* sxy, const uint32_t* s, const uint32_t* q, int32_t* out,
                   int nc) {
#if ZYL_X86
  if (cpu().avx2) return ScoreRowExactAvx2(p, sxy, s, q, out, nc);
#endif
  ScoreRowExactPlain(p, sxy, s, q, out, 0, nc);
}

// Returns the number of columns written to recheck. These need exact cross sums from the caller
// before the row of scores is final.
int ScoreRowApprox(const ScoreParams& p, const float* pf, double uPerSum, double uConst, double eU, int exactFrom,
                   const uint32_t* s, const uint32_t* q, int32_t* out, int nc, int* recheck) {
#if ZYL_X86
  if (cpu().avx2) return ScoreRowApproxAvx2(p, pf, uPerSum, uConst, eU, exactFrom, s, q, out, nc, recheck);
#endif
  return ScoreRowApproxPlain(p, pf, uPerSum, uConst, eU, exactFrom, s, q, out, 0, nc, recheck);
}

void PrefixSumU32(const uint32_t* d, uint32_t* out, int n, uint32_t start) {
#if ZYL_X86
  if (cpu().avx2) return PrefixSumU32Avx2(d, out, n, start);
#endif
  PrefixSumU32Plain(d, out, n, start);
}

// sub may be null, in which case the row is only added.
void UpdateColumnSums(uint32_t* colS, uint32_t* colQ, const uint8_t* add, const uint8_t* sub, int n) {
#if ZYL_X86
  if (cpu().avx2) return UpdateColumnSumsAvx2(colS, colQ, add, sub, n);
#endif
  UpdateColumnSumsPlain(colS, colQ, add, sub, 0, n);
}

void ApplyLut(const uint8_t* src, uint8_t* dst, int n, const uint8_t* table) { ApplyLutPlain(src, dst, n, table); }

}  // namespace zyl::kernels
