#include "platform/kravik/KravikHsi.h"

#include <memory>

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
  for (int r = 0; r < rows; ++r) {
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
  for (int r = 0; r < rows; ++r) {
    const uint8_t* s = matrRow<uint8_t>(hsi, r) + k;
    uint8_t* d = matrRow<uint8_t>(out, r);
    for (int c = 0; c < cols; ++c) d[c] = s[4 * c];
  }
  return out;
}

}  // namespace kravik
