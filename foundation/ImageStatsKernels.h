// Inner loops of the image statistics, each with a plain form and a wider one that is chosen
// at run time when the processor has it (the build's baseline stays as it is).
#pragma once

#include <cmath>
#include <cstdint>

namespace zyl::kernels {

// Caps the vector forms used (2 all, 1 up to AVX2, 0 the plain ones), so tests can run each
// form on one machine; answers the previous cap.
int WidthLimit(int level);

// The correlation score from u = N·Sxy − windowSum·templateSum and its denominator d (rounded
// to 32 bits): u rounded to 32 bits, then u·(u·255)/d to the nearest integer, halves to even;
// 0 for d = 0 or u < 0.  The vector forms below compute exactly this.
inline int32_t ScoreOfU(double u, float d) {
  if (d == 0) return 0;
  if (u < 0) u = 0;
  const double uf = static_cast<float>(u);
  return static_cast<int32_t>(std::nearbyint(uf * (uf * 255.0) / d));
}

// The denominator (N·windowSumSq − windowSum²)·(N·templateSumSq − templateSum²), rounded to 32 bits.
inline float ScoreDenominator(int64_t n, float templateSum, float templateSumSq, int32_t windowSum,
                              int32_t windowSumSq) {
  const double ws = windowSum, wq = windowSumSq, ts = templateSum, tq = templateSumSq;
  return static_cast<float>((n * wq - ws * ws) * (n * tq - ts * ts));
}

struct ScoreParams {
  int64_t n;            // template pixels
  float ts, tq;         // template sums as 32-bit floats
};

// out[c] = the score of exact cross sums sxy[c] (< 2^32) with window sums s[c], q[c] (32-bit
// wrapping, read as signed as the "int" integral images give them).
void ScoreRowExact(const ScoreParams& p, const uint32_t* sxy, const uint32_t* s, const uint32_t* q, int32_t* out,
                   int nc);

// Scores from approximate cross sums: u[c] = N·(pf[c]) + uPerSum·s[c] + uConst with an error of
// at most eU.  Positions whose score the error could move by more than one, and positions
// scoring at least exactFrom − 1, are listed in recheck (their out left for the caller);
// returns how many.
int ScoreRowApprox(const ScoreParams& p, const float* pf, double uPerSum, double uConst, double eU, int exactFrom,
                   const uint32_t* s, const uint32_t* q, int32_t* out, int nc, int* recheck);

// out[0] = start + d[0], out[c] = out[c − 1] + d[c], wrapping.
void PrefixSumU32(const uint32_t* d, uint32_t* out, int n, uint32_t start);

// colS[c] += add[c] − sub[c], colQ[c] += add[c]² − sub[c]² (sub may be null).
void UpdateColumnSums(uint32_t* colS, uint32_t* colQ, const uint8_t* add, const uint8_t* sub, int n);

// Σ a[j]·b[j] over n pixels (exact).
uint64_t DotU8(const uint8_t* a, const uint8_t* b, int n);

// Cross sums of a template with the windows of one output row: acc[c] = Σ_i Σ_j
// rows[i][c + j] · templ[i·tc + j] for c in 0 … nc − 1, wrapping 32-bit sums (exact while
// tr·tc·255² < 2^32).  rows[i] points at column 0 of image row r + i; each row holds at least
// nc + tc − 1 pixels.  `pairs` holds the template's column pairs as t[j] | t[j + 1] << 16, row
// by row, (tc + 1) / 2 per row, the last one of an odd row with a zero high half.
void CrossSumRow(const uint8_t* const* rows, int tr, int tc, const uint8_t* templ, const uint32_t* pairs,
                 uint32_t* acc, int nc);

// Running prefix sums of one row: out[j] = up[j] + Σ_{k ≤ j} f(src[k]), f = v or v·v, wrapping;
// up may be null (first row).
void IntegralRow(const uint8_t* src, const uint32_t* up, uint32_t* out, int n, bool squares);

// Two consecutive rows of an integral table: out0[j] = up[j] + Σ_{k ≤ j} f(src0[k]) and
// out1[j] = out0[j] + Σ_{k ≤ j} f(src1[k]), wrapping; up may be null (first row).
void IntegralRows2(const uint8_t* src0, const uint8_t* src1, const uint32_t* up, uint32_t* out0, uint32_t* out1,
                   int n, bool squares);

// row[j] += add[j], wrapping.
void AddRow(uint32_t* row, const uint32_t* add, int n);

// dst[j] = table[src[j]].
void ApplyLut(const uint8_t* src, uint8_t* dst, int n, const uint8_t* table);

}  // namespace zyl::kernels
