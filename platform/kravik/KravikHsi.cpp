/*
 * Converts RGB images to hue, saturation and intensity, either as one HSI matrix or as three
 * separate planes, and extracts single planes from HSI matrices. Tables built once from
 * rgb2hsiSlow are shared by all conversions and can be written to a file whose name is kept behind
 * a mutex. The exported functions check their arguments, obtain the output and let forRows split
 * the rows among threads. Row routines take as many pixels as vector code can handle and finish
 * the rest one by one, so both paths must give identical bytes.
 */
#include "platform/kravik/KravikHsi.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include <opencv2/core.hpp>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/files/SafeFiles.h"
#include "platform/kravik/KravikColor.h"
#include "platform/kravik/KravikInternal.h"
#include "platform/kravik/KravikRecords.h"

namespace kravik {

namespace {

// The three components of rgb2hsiSlow as tables: intensity by the sum R+G+B, saturation by
// the sum and the smallest component, hue by the differences R−G and R−B (hue depends on
// nothing else).  Entries that no pixel reaches stay 0.
struct HsiTables {
  // The sum runs from 0 to 3 · 255 = 765, and each difference from −255 to 255, which is stored
  // shifted by 255.
  uint8_t intensity[766];
  uint8_t saturation[766][256];
  uint8_t hue[511][511];
  // Must stay directly behind hue: a gather at its last byte reads three bytes more.
  uint8_t pad[4];  // 32-bit gathers of the last hue entries read past it

  static uint32_t pack(int r, int g, int b) {
    return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
  }

  HsiTables() : intensity{}, saturation{}, hue{}, pad{} {
    for (int s = 0; s < 766; ++s) {
      // Any colour with the sum s will do, so the channels are filled one after another: s = 300
      // gives (255, 45, 0).
      int r = s < 255 ? s : 255, rest = s - r;
      int g = rest < 255 ? rest : 255, b = rest - g;
      intensity[s] = static_cast<uint8_t>(rgb2hsiSlow(pack(r, g, b)) >> 16);
      for (int m = 0; 3 * m <= s && m < 256; ++m) {
        // The other two channels can hold at most 510 together.
        if (s - m > 510) continue;  // no pixel has this sum with this minimum
        // Builds a colour with smallest component m and sum s. For s = 300 and m = 20, g2 is
        // capped at 255 and b2 is 25, so the minimum is still 20.
        int g2 = s - 2 * m < 255 ? s - 2 * m : 255;
        int b2 = s - m - g2;
        saturation[s][m] = static_cast<uint8_t>(rgb2hsiSlow(pack(m, g2, b2)) >> 8);
      }
    }
    for (int d1 = -255; d1 <= 255; ++d1)
      for (int d2 = -255; d2 <= 255; ++d2) {
        // With 0 standing for red itself, hi − lo is the spread between the largest and smallest
        // channel, and a spread above 255 cannot occur. Taking r = hi makes the smallest channel
        // 0: d1 = −30 and d2 = 50 give hi = 50 and the colour (50, 80, 0).
        int hi = d1 > d2 ? d1 : d2, lo = d1 < d2 ? d1 : d2;
        if (hi < 0) hi = 0;
        if (lo > 0) lo = 0;
        if (hi - lo > 255) continue;
        int r = hi;
        hue[d1 + 255][d2 + 255] = static_cast<uint8_t>(rgb2hsiSlow(pack(r, r - d1, r - d2)));
      }
  }
};

const HsiTables& tables() {
  // Built on the first call, with concurrent first callers waiting for it. If the allocation
  // throws, nothing is kept and the next call tries again.
  static const std::unique_ptr<HsiTables> t = std::make_unique<HsiTables>();
  return *t;
}

// Guards the string behind lutFileName(), which does no locking itself; callers hold the mutex
// while they use the reference.
std::mutex lutMutex;
std::string& lutFileName() {
  static std::string name;
  return name;
}

// Images of at least this many pixels are converted by several threads, in bands of rows.
constexpr int64_t kParallelPixels = 1 << 16;

// Calls fn(first, end) on row ranges that together cover each row once. The calls may run at the
// same time, so fn may write only to its own rows.
template <class Fn>
void forRows(int rows, int cols, const Fn& fn) {
  if (static_cast<int64_t>(rows) * cols < kParallelPixels || rows < 2) {
    fn(0, rows);
    return;
  }
  // About one band per 16384 pixels, but never more bands than rows: 480 × 640 gives 18. The
  // products are taken in 64 bits so that large images do not overflow.
  const int bands = static_cast<int>(std::min<int64_t>(rows, static_cast<int64_t>(rows) * cols / (kParallelPixels / 4)));
  cv::parallel_for_(cv::Range(0, bands), [&](const cv::Range& r) {
    // The end of one band is computed by the same formula as the start of the next, so rounding
    // leaves neither gap nor overlap.
    fn(static_cast<int>(static_cast<int64_t>(rows) * r.start / bands),
       static_cast<int>(static_cast<int64_t>(rows) * r.end / bands));
  });
}

#if defined(__x86_64__)
int convertRowAvx2(const HsiTables& tb, const RGB* src, HSI* dst, int cols);
bool haveAvx2();
#endif

void convertRows(const HsiTables& tb, const void* rgb, void* out, int r0, int r1, int cols) {
  for (int r = r0; r < r1; ++r) {
    const RGB* s = matrRow<RGB>(rgb, r);
    HSI* d = matrRow<HSI>(out, r);
    int c = 0;
#if defined(__x86_64__)
    // Returns the number of pixels done, a multiple of 8, and the scalar loop goes on from there.
    if (haveAvx2()) c = convertRowAvx2(tb, s, d, cols);
#endif
    for (; c < cols; ++c) {
      // Copied before d[c] is written, because source and destination are the same memory when the
      // input is overwritten.
      const RGB p = s[c];
      const int sum = p.r + p.g + p.b;
      int mn = p.r < p.g ? p.r : p.g;
      if (p.b < mn) mn = p.b;
      d[c] = HSI{tb.hue[p.r - p.g + 255][p.r - p.b + 255], tb.saturation[sum][mn],
                 tb.intensity[sum], p.a};
    }
  }
}

#if defined(__x86_64__)
// The same eight pixels at a time: indices in vectors, the tables read by 32-bit gathers.

// Table indices of eight BGRA pixels, hue at (r−g+255)·511 + (r−b+255); their intensities,
// S/3 rounded to the nearest (S = r+g+b; no ties): the floor of (S+1)/3, as (S+1)·21846 / 2^16
// (exact below 2^15); and their saturations, 255·(S − 3·min)/S rounded to the nearest, ties
// to even (0 for S = 0): the quotient in float is rounded the same way, since it is exact at
// a half and at least 1/(2S) from one elsewhere, far above its rounding.
struct HsiIndices8 {
  __m256i hue, saturation, intensity;
};
__attribute__((target("avx2"))) static inline HsiIndices8 hsiIndices8(__m256i px) {
  const __m256i low = _mm256_set1_epi32(0xFF), k255 = _mm256_set1_epi32(255);
  const __m256i b = _mm256_and_si256(px, low);
  const __m256i g = _mm256_and_si256(_mm256_srli_epi32(px, 8), low);
  const __m256i r = _mm256_and_si256(_mm256_srli_epi32(px, 16), low);
  const __m256i sum = _mm256_add_epi32(_mm256_add_epi32(r, g), b);
  const __m256i mn = _mm256_min_epi32(_mm256_min_epi32(r, g), b);
  const __m256i d1 = _mm256_add_epi32(_mm256_sub_epi32(r, g), k255);
  const __m256i d2 = _mm256_add_epi32(_mm256_sub_epi32(r, b), k255);
  // The sum is at most 765, so the upper 16-bit half of each lane is 0 and the 16-bit multiply
  // leaves a clean 32-bit result. For S = 5, 6 · 21846 / 65536 gives 2, the rounding of 1.67.
  const __m256i third = _mm256_mulhi_epu16(_mm256_add_epi32(sum, _mm256_set1_epi32(1)), _mm256_set1_epi32(21846));
  const __m256i spread = _mm256_sub_epi32(sum, _mm256_add_epi32(mn, _mm256_add_epi32(mn, mn)));
  // 255 · spread is formed as 256 · spread − spread. The divisor is raised to at least 1 so that
  // black gives 0 / 1 instead of 0 / 0. Sum 300 with minimum 20 has spread 240, and 255 · 240 /
  // 300 = 204.
  const __m256 q = _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(_mm256_slli_epi32(spread, 8), spread)),
                                 _mm256_cvtepi32_ps(_mm256_max_epi32(sum, _mm256_set1_epi32(1))));
  const __m256i saturation = _mm256_cvtps_epi32(_mm256_round_ps(q, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
  // d1 · 511 is formed as d1 · 512 − d1. A grey pixel has d1 = d2 = 255 and so index 130560, the
  // middle of the table.
  return {_mm256_add_epi32(_mm256_sub_epi32(_mm256_slli_epi32(d1, 9), d1), d2), saturation, third};
}
__attribute__((target("avx2"))) int planesRowAvx2(const HsiTables& tb, const RGB* src, uint8_t* dh, uint8_t* ds,
                                                  uint8_t* di, int cols) {
  const int* hueT = reinterpret_cast<const int*>(&tb.hue[0][0]);
  // Byte 0 of each 32-bit lane to the front of its 128-bit half, then both halves together.
  const __m256i pick = _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8, 12, -1,
                                        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m256i join = _mm256_setr_epi32(0, 4, 1, 1, 1, 1, 1, 1);
  auto bytes = [&](__m256i v) __attribute__((target("avx2"))) {
    return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(v, pick), join));
  };
  int c = 0;
  // Stops before a partial group, so neither loads nor stores pass the end of the row; the caller
  // does the remaining 0 to 7 pixels.
  for (; c + 8 <= cols; c += 8) {
    const HsiIndices8 ix = hsiIndices8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + c)));
    // The scale of 1 makes the index a byte offset. Each lane also receives the three following
    // table bytes, which the byte selection drops.
    const __m256i hv = _mm256_i32gather_epi32(hueT, ix.hue, 1);
    const __m256i sv = ix.saturation;
    const __m256i iv = ix.intensity;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dh + c), bytes(hv));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(ds + c), bytes(sv));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(di + c), bytes(iv));
  }
  return c;
}

// Whole HSI pixels of a row (the alpha byte kept), eight at a time as planesRowAvx2.
__attribute__((target("avx2"))) int convertRowAvx2(const HsiTables& tb, const RGB* src, HSI* dst, int cols) {
  const int* hueT = reinterpret_cast<const int*>(&tb.hue[0][0]);
  const __m256i low = _mm256_set1_epi32(0xFF);
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  int c = 0;
  for (; c + 8 <= cols; c += 8) {
    const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + c));
    const HsiIndices8 ix = hsiIndices8(px);
    // The mask removes the three neighbouring table bytes that the gather brings along; otherwise
    // they would be mixed into saturation, intensity and alpha.
    const __m256i hv = _mm256_and_si256(_mm256_i32gather_epi32(hueT, ix.hue, 1), low);
    const __m256i sv = ix.saturation;
    const __m256i iv = ix.intensity;
    const __m256i out = _mm256_or_si256(_mm256_or_si256(hv, _mm256_slli_epi32(sv, 8)),
                                        _mm256_or_si256(_mm256_slli_epi32(iv, 16), _mm256_and_si256(px, alpha)));
    // The eight source pixels were loaded before this store, so dst may be the same memory as src.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + c), out);
  }
  return c;
}

// Byte k of every 4-byte pixel of a row, 32 pixels at a time.
__attribute__((target("avx2"))) int planeRowAvx2(const uint8_t* src, uint8_t* dst, int cols, int k) {
  const __m256i mask = _mm256_set1_epi32(0xFF), order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  const __m128i shift = _mm_cvtsi32_si128(8 * k);
  int c = 0;
  for (; c + 32 <= cols; c += 32) {
    const __m256i* s = reinterpret_cast<const __m256i*>(src + 4 * c);
    const __m256i a = _mm256_and_si256(_mm256_srl_epi32(_mm256_loadu_si256(s), shift), mask);
    const __m256i b = _mm256_and_si256(_mm256_srl_epi32(_mm256_loadu_si256(s + 1), shift), mask);
    const __m256i e = _mm256_and_si256(_mm256_srl_epi32(_mm256_loadu_si256(s + 2), shift), mask);
    const __m256i f = _mm256_and_si256(_mm256_srl_epi32(_mm256_loadu_si256(s + 3), shift), mask);
    // The packs work within each 128-bit half, so the groups of four come out as a, b, e, f from
    // the low halves, then the same from the high halves. The permutation by `order` puts them
    // back in pixel order. Lanes hold at most 255, so the saturating packs change nothing.
    const __m256i packed = _mm256_packus_epi16(_mm256_packs_epi32(a, b), _mm256_packs_epi32(e, f));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + c), _mm256_permutevar8x32_epi32(packed, order));
  }
  return c;
}

bool haveAvx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
#endif

// The three planes of rows r0 … r1 − 1 straight from the tables.
void planesRows(const HsiTables& tb, const void* rgb, void* h, void* s, void* in, int r0, int r1, int cols) {
  for (int r = r0; r < r1; ++r) {
    const RGB* src = matrRow<RGB>(rgb, r);
    uint8_t* dh = matrRow<uint8_t>(h, r);
    uint8_t* ds = matrRow<uint8_t>(s, r);
    uint8_t* di = matrRow<uint8_t>(in, r);
    int c = 0;
#if defined(__x86_64__)
    // Must agree with the scalar loop below on every byte, or a row would change its rounding at
    // its last few pixels.
    if (haveAvx2()) c = planesRowAvx2(tb, src, dh, ds, di, cols);
#endif
    for (; c < cols; ++c) {
      const RGB p = src[c];
      const int sum = p.r + p.g + p.b;
      int mn = p.r < p.g ? p.r : p.g;
      if (p.b < mn) mn = p.b;
      dh[c] = tb.hue[p.r - p.g + 255][p.r - p.b + 255];
      ds[c] = tb.saturation[sum][mn];
      di[c] = tb.intensity[sum];
    }
  }
}

// Byte k of every 4-byte pixel of a row.
void planeRow(const uint8_t* src, uint8_t* dst, int cols, int k) {
  int c = 0;
#if defined(__x86_64__)
  // Each stage continues at the c left by the one before. With AVX2 a row of 61 pixels is done as
  // 32, then 16, then 13 single ones.
  if (haveAvx2()) c = planeRowAvx2(src, dst, cols, k);
#endif
#ifdef __SSE2__
  const __m128i mask = _mm_set1_epi32(0xFF);
  const int shift = 8 * k;
  for (; c + 16 <= cols; c += 16) {
    const uint8_t* s = src + 4 * c;
    __m128i a = _mm_and_si128(_mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), shift), mask);
    __m128i b = _mm_and_si128(_mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16)), shift), mask);
    __m128i e = _mm_and_si128(_mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32)), shift), mask);
    __m128i f = _mm_and_si128(_mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 48)), shift), mask);
    __m128i lo = _mm_packs_epi32(a, b), hi = _mm_packs_epi32(e, f);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + c), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; c < cols; ++c) dst[c] = src[4 * c + k];
}

}  // namespace

void* _rgb2hsiMatr(ArrState state, void* rgb, int flags) {
  detail::Trace trace(state, "_rgb2hsiMatr");
  if (!detail::checkState(state)) return nullptr;
  if (!detail::checkMatr(state, rgb, t::RGB, "_rgb2hsiMatr")) return nullptr;
  if (flags != 0) return detail::fail(state, "_rgb2hsiMatr: unknown flags %d", flags);
  int rows = arrRows(rgb), cols = arrCols(rgb);
  // An "RGB" input marked for overwriting has the layout of an "HSI" one: retype it in place.
  void* out = nullptr;
  if (detail::isOverwrite(rgb)) {
    out = detail::resultMatr(state, rgb, t::RGB, rows, cols);
    arrHeader(out)->word[hwType] = reinterpret_cast<uint64_t>(t::HSI);
  } else {
    out = _newMatrAlign(state, t::HSI, rows, cols, 0);
  }
  if (!out) return nullptr;
  // Fetched before the threads start, so they share one finished, read-only table.
  const HsiTables& tb = tables();
  forRows(rows, cols, [&](int r0, int r1) { convertRows(tb, rgb, out, r0, r1, cols); });
  return out;
}

bool _rgb2hsiPlanes(ArrState state, const void* rgb, void*& h, void*& s, void*& i) {
  detail::Trace trace(state, "_rgb2hsiPlanes");
  if (!detail::checkState(state)) return false;
  if (!detail::checkMatr(state, rgb, t::RGB, "_rgb2hsiPlanes")) return false;
  const int rows = arrRows(rgb), cols = arrCols(rgb);
  // Starts with the caller's planes: one marked for overwriting is offered for reuse, and
  // otherwise a new matrix is requested.
  void* out[3] = {h, s, i};
  for (void*& p : out) {
    p = detail::resultMatr(state, detail::isOverwrite(p) ? p : nullptr, t::uint8, rows, cols);
    if (!p) {
      // Frees only what was created here. Slots not reached yet, and planes that were reused,
      // still equal the caller's pointers and are skipped; h, s and i themselves are unchanged on
      // failure.
      for (void* q : out)
        if (q && q != h && q != s && q != i) _delArr(state, q);
      return false;
    }
  }
  const HsiTables& tb = tables();
  forRows(rows, cols, [&](int r0, int r1) { planesRows(tb, rgb, out[0], out[1], out[2], r0, r1, cols); });
  h = out[0];
  s = out[1];
  i = out[2];
  return true;
}

void* _getHSIPlane(ArrState state, const void* hsi, const char* plane) {
  detail::Trace trace(state, "_getHSIPlane");
  if (!detail::checkState(state)) return nullptr;
  if (!detail::checkMatr(state, hsi, t::HSI, "_getHSIPlane")) return nullptr;
  int k = -1;
  // Accepts exactly one character; null, an empty string or a longer one such as "hs" leaves k at
  // −1 and ends in the error below.
  if (plane && plane[0] && !plane[1]) {
    // k is the byte offset within an HSI pixel, matching the order in which convertRows fills it.
    switch (plane[0]) {
      case 'h': case 'H': k = 0; break;
      case 's': case 'S': k = 1; break;
      case 'i': case 'I': k = 2; break;
      default: break;
    }
  }
  if (k < 0) return detail::fail(state, "_getHSIPlane: unknown plane \"%s\"", plane ? plane : "");
  int rows = arrRows(hsi), cols = arrCols(hsi);
  void* out = _newMatrAlign(state, t::uint8, rows, cols, 0);
  if (!out) return nullptr;
  forRows(rows, cols, [&](int r0, int r1) {
    for (int r = r0; r < r1; ++r) planeRow(matrRow<uint8_t>(hsi, r), matrRow<uint8_t>(out, r), cols, k);
  });
  return out;
}

void setHSLutFileName(const char* name) {
  std::lock_guard<std::mutex> lock(lutMutex);
  // A null name clears the stored one, after which _saveHSLut reports an error.
  lutFileName() = name ? name : "";
}

std::string getHSLutFileName() {
  std::lock_guard<std::mutex> lock(lutMutex);
  // Returns a copy made under the lock, so a later change of the name does not affect the caller.
  return lutFileName();
}

bool _initHSLut(ArrState state) {
  detail::Trace trace(state, "_initHSLut");
  if (!detail::checkState(state)) return false;
  // Forces the tables to be built now and turns a failed allocation into an error in the state.
  // Once they exist, further calls do no work.
  try {
    (void)tables();
  } catch (const std::bad_alloc&) {
    detail::fail(state, "_initHSLut: out of memory");
    return false;
  }
  return true;
}

bool _saveHSLut(ArrState state) {
  detail::Trace trace(state, "_saveHSLut");
  if (!detail::checkState(state)) return false;
  const std::string path = getHSLutFileName();
  // The comma expression records the error and then yields false, the result this function needs.
  if (path.empty()) return detail::fail(state, "_saveHSLut: no file name"), false;
  if (!_initHSLut(state)) return false;
  const HsiTables& tb = tables();
  const unsigned char version[4] = {1, 0, 0, 0};
  std::string data;
  try {
    // The file holds an 8-byte tag, 4 version bytes, then intensity from offset 12, saturation
    // from 778 and hue from 196874, 457995 bytes in all. The padding behind hue is left out. A
    // reader depends on this order and on the table sizes.
    data.append("ZYLHSLUT", 8);
    data.append(reinterpret_cast<const char*>(version), 4);
    data.append(reinterpret_cast<const char*>(tb.intensity), sizeof tb.intensity);
    data.append(reinterpret_cast<const char*>(tb.saturation), sizeof tb.saturation);
    data.append(reinterpret_cast<const char*>(tb.hue), sizeof tb.hue);
  } catch (const std::bad_alloc&) {
    return detail::fail(state, "_saveHSLut: out of memory"), false;
  }
  // A new file beside the target, never through a link, renamed over it.
  std::string why;
  if (!zyl::WriteFileAtomic(path, data, &why))
    return detail::fail(state, "_saveHSLut: cannot write %s (%s)", path.c_str(), why.c_str()), false;
  return true;
}

}  // namespace kravik
