#include "platform/kravik/KravikHsi.h"

#include <algorithm>
#include <memory>

#include <opencv2/core.hpp>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/kravik/KravikColor.h"
#include "platform/kravik/KravikInternal.h"
#include "platform/kravik/KravikRecords.h"

namespace kravik {

namespace {

// The three components of rgb2hsiSlow as tables: intensity by the sum R+G+B, saturation by
// the sum and the smallest component, hue by the differences R−G and R−B (hue depends on
// nothing else).  Entries that no pixel reaches stay 0.
struct HsiTables {
  uint8_t intensity[766];
  uint8_t saturation[766][256];
  uint8_t hue[511][511];

  static uint32_t pack(int r, int g, int b) {
    return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
  }

  HsiTables() : intensity{}, saturation{}, hue{} {
    for (int s = 0; s < 766; ++s) {
      int r = s < 255 ? s : 255, rest = s - r;
      int g = rest < 255 ? rest : 255, b = rest - g;
      intensity[s] = static_cast<uint8_t>(rgb2hsiSlow(pack(r, g, b)) >> 16);
      for (int m = 0; 3 * m <= s && m < 256; ++m) {
        if (s - m > 510) continue;  // no pixel has this sum with this minimum
        int g2 = s - 2 * m < 255 ? s - 2 * m : 255;
        int b2 = s - m - g2;
        saturation[s][m] = static_cast<uint8_t>(rgb2hsiSlow(pack(m, g2, b2)) >> 8);
      }
    }
    for (int d1 = -255; d1 <= 255; ++d1)
      for (int d2 = -255; d2 <= 255; ++d2) {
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
  static const std::unique_ptr<HsiTables> t = std::make_unique<HsiTables>();
  return *t;
}

// Images of at least this many pixels are converted by several threads, in bands of rows.
constexpr int64_t kParallelPixels = 1 << 16;

template <class Fn>
void forRows(int rows, int cols, const Fn& fn) {
  if (static_cast<int64_t>(rows) * cols < kParallelPixels || rows < 2) {
    fn(0, rows);
    return;
  }
  const int bands = static_cast<int>(std::min<int64_t>(rows, static_cast<int64_t>(rows) * cols / (kParallelPixels / 4)));
  cv::parallel_for_(cv::Range(0, bands), [&](const cv::Range& r) {
    fn(static_cast<int>(static_cast<int64_t>(rows) * r.start / bands),
       static_cast<int>(static_cast<int64_t>(rows) * r.end / bands));
  });
}

void convertRows(const HsiTables& tb, const void* rgb, void* out, int r0, int r1, int cols) {
  for (int r = r0; r < r1; ++r) {
    const RGB* s = matrRow<RGB>(rgb, r);
    HSI* d = matrRow<HSI>(out, r);
    for (int c = 0; c < cols; ++c) {
      const RGB p = s[c];
      const int sum = p.r + p.g + p.b;
      int mn = p.r < p.g ? p.r : p.g;
      if (p.b < mn) mn = p.b;
      d[c] = HSI{tb.hue[p.r - p.g + 255][p.r - p.b + 255], tb.saturation[sum][mn],
                 tb.intensity[sum], p.a};
    }
  }
}

// Byte k of every 4-byte pixel of a row.
void planeRow(const uint8_t* src, uint8_t* dst, int cols, int k) {
  int c = 0;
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
  const HsiTables& tb = tables();
  forRows(rows, cols, [&](int r0, int r1) { convertRows(tb, rgb, out, r0, r1, cols); });
  return out;
}

void* _getHSIPlane(ArrState state, const void* hsi, const char* plane) {
  detail::Trace trace(state, "_getHSIPlane");
  if (!detail::checkState(state)) return nullptr;
  if (!detail::checkMatr(state, hsi, t::HSI, "_getHSIPlane")) return nullptr;
  int k = -1;
  if (plane && plane[0] && !plane[1]) {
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

}  // namespace kravik
