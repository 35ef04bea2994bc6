// Eight-lane pieces of bilinear sampling over "uint8" images, for callers compiled for AVX2.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

#include <cstdint>

namespace kravik::avx2 {

// The x and y of eight interleaved points (x0 y0 x1 y1 …).
__attribute__((target("avx2"), always_inline)) inline void SplitXY(const float* q, __m256& x, __m256& y) {
  const __m256 v0 = _mm256_loadu_ps(q), v1 = _mm256_loadu_ps(q + 8);
  x = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(_mm256_shuffle_ps(v0, v1, _MM_SHUFFLE(2, 0, 2, 0))),
                                             _MM_SHUFFLE(3, 1, 2, 0)));
  y = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(_mm256_shuffle_ps(v0, v1, _MM_SHUFFLE(3, 1, 3, 1))),
                                             _MM_SHUFFLE(3, 1, 2, 0)));
}

// Each lane's bilinear sample from its four pixels as floats: a0, a1 a pixel and its right
// neighbour, b0, b1 the pair of the row below; fr and fc are the fractions along rows and
// columns.  The plain form's operations (no fused multiply-add).
__attribute__((target("avx2"), always_inline)) inline __m256 Blend(__m256 a0, __m256 a1, __m256 b0, __m256 b1, __m256 fr,
                                                                 __m256 fc) {
  const __m256 top = _mm256_add_ps(a0, _mm256_mul_ps(_mm256_sub_ps(a1, a0), fc));
  const __m256 bottom = _mm256_add_ps(b0, _mm256_mul_ps(_mm256_sub_ps(b1, b0), fc));
  return _mm256_add_ps(top, _mm256_mul_ps(_mm256_sub_ps(bottom, top), fr));
}

// Blend of pixel pairs: a holds the pixel and its right neighbour in its low two bytes, b the
// pair of the row below.
__attribute__((target("avx2"), always_inline)) inline __m256 BlendPairs(__m256i a, __m256i b, __m256 fr, __m256 fc) {
  const __m256i low = _mm256_set1_epi32(0xFF);
  return Blend(_mm256_cvtepi32_ps(_mm256_and_si256(a, low)), _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(a, 8), low)),
               _mm256_cvtepi32_ps(_mm256_and_si256(b, low)), _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(b, 8), low)),
               fr, fc);
}

// Eight pixels from `at` on as floats.
__attribute__((target("avx2"), always_inline)) inline __m256 EightPixels(const uint8_t* at) {
  return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at))));
}

// Blend of eight positions in eight columns in a row from the first one's pixel at `top` and
// the pixel below it at `bottom`: each pixel and its right neighbour by a widening load of
// eight bytes, reading no further than the last position's right neighbour.
__attribute__((target("avx2"), always_inline)) inline __m256 BlendInARow(const uint8_t* top, const uint8_t* bottom,
                                                                       __m256 fr, __m256 fc) {
  return Blend(EightPixels(top), EightPixels(top + 1), EightPixels(bottom), EightPixels(bottom + 1), fr, fc);
}

// Bilinear samples of positions 0 … n − 1 (n at least 8) into out, in blocks of up to 64
// positions, each in three passes: the rows, columns and fractions of all its positions, then
// each one's two pixel pairs by plain loads into one word (the low half the pair of its row,
// the high half the pair below), then the blends.  Gathers and lane inserts, which keep few
// groups in flight, are not used.  positions(i, x, y) gives the rows and columns of positions
// i … i + 7; pairs(r, c) the pixel at (r, c) and its right neighbour as a 16-bit word, and at
// (r + 1, c) in the high half.  Where the count is no multiple of eight the last group
// overlaps the one before it (a sample depends on its position alone).
template <class Positions, class Pairs>
__attribute__((target("avx2"), always_inline)) inline void BlockSamples(int n, float* out, Positions positions,
                                                                       Pairs pairs) {
  constexpr int kBlock = 64;
  alignas(32) int rs[kBlock], cs[kBlock];
  alignas(32) uint32_t words[kBlock];
  alignas(32) float frs[kBlock], fcs[kBlock];
  for (int b = 0; b < n; b += kBlock) {
    // positions s … e − 1, at least eight: a last block of fewer starts earlier
    const int e = b + kBlock < n ? b + kBlock : n, s = b < e - 8 ? b : e - 8, count = e - s;
    for (int next = 0; next < count;) {
      const int j = next + 8 <= count ? next : count - 8;
      next = j + 8;
      __m256 x, y;
      positions(s + j, x, y);
      const __m256i r0 = _mm256_cvttps_epi32(x), c0 = _mm256_cvttps_epi32(y);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(rs + j), r0);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(cs + j), c0);
      _mm256_storeu_ps(frs + j, _mm256_sub_ps(x, _mm256_cvtepi32_ps(r0)));
      _mm256_storeu_ps(fcs + j, _mm256_sub_ps(y, _mm256_cvtepi32_ps(c0)));
    }
    for (int k = 0; k < count; ++k) words[k] = pairs(rs[k], cs[k]);
    for (int next = 0; next < count;) {
      const int j = next + 8 <= count ? next : count - 8;
      next = j + 8;
      const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + j));
      _mm256_storeu_ps(out + s + j, BlendPairs(w, _mm256_srli_epi32(w, 16), _mm256_loadu_ps(frs + j), _mm256_loadu_ps(fcs + j)));
    }
  }
}

// Two pixel pairs as BlockSamples takes them: two bytes at `top`, two at `bottom`.
inline uint32_t PairWord(const uint8_t* top, const uint8_t* bottom) {
  uint16_t a, b;
  __builtin_memcpy(&a, top, 2);
  __builtin_memcpy(&b, bottom, 2);
  return a | static_cast<uint32_t>(b) << 16;
}

}  // namespace kravik::avx2
#endif
