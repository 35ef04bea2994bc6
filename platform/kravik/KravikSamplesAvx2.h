// Eight-lane pieces of bilinear sampling over "uint8" images, for callers compiled for AVX2.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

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

}  // namespace kravik::avx2
#endif
