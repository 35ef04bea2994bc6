/*
 * Turns a bitmap into 8-bit grey by summing the three colour bytes of each pixel and looking the
 * sum up in a table built once. 24- and 32-bit rows are summed in place, while PixelBgr unpacks
 * one pixel at a time for the other formats.
 */
#include "foundation/GrayBitmap.h"

#include <algorithm>
#include <array>

namespace zyl {

namespace {

// Entry i holds (i + 1) div 3: the grey of a B + G + R sum.
const std::array<uint8_t, 768>& GrayTable() {
  static const std::array<uint8_t, 768> table = [] {
    std::array<uint8_t, 768> t{};
    // Adding 1 before the division rounds to the nearest third: a sum of 5 gives 2, a sum of 4
    // gives 1. The largest sum, 765, gives 255, so the result fits a byte.
    for (int i = 0; i < 768; ++i) t[i] = static_cast<uint8_t>((i + 1) / 3);
    return t;
  }();
  return table;
}

// B, G, R of pixel x of a row in a format other than 24 and 32 bits.
void PixelBgr(const TBitmap& b, const uint8_t* row, int x, uint8_t bgr[3]) {
  auto fromIndex = [&](int index) {
    const TPalette* pal = b.Palette();
    // An index past the palette's end takes the ramp below, just as if there were no palette.
    if (pal && index < static_cast<int>(pal->entries.size())) {
      const TPaletteEntry& e = pal->entries[index];
      bgr[0] = e.peBlue, bgr[1] = e.peGreen, bgr[2] = e.peRed;
    } else {
      // Without a palette: the gray ramp of the format's depth.
      const int levels = b.PixelFormat() == pf1bit ? 1 : b.PixelFormat() == pf4bit ? 15 : 255;
      // Spreads the index over 0 to 255: index 7 of a 4-bit format gives 7 * 255 / 15 = 119.
      const uint8_t g = static_cast<uint8_t>(std::min(index, levels) * 255 / levels);
      bgr[0] = bgr[1] = bgr[2] = g;
    }
  };
  switch (b.PixelFormat()) {
    // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
    case pf1bit: fromIndex((row[x >> 3] >> (7 - (x & 7))) & 1); break;
    // Even pixels sit in the high half of the byte, odd ones in the low half.
    case pf4bit: fromIndex((x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4); break;
    case pf8bit: fromIndex(row[x]); break;
    case pf15bit: {
      const unsigned v = row[2 * x] | unsigned(row[2 * x + 1]) << 8;
      bgr[0] = static_cast<uint8_t>((v & 0x1F) * 255 / 31);
      bgr[1] = static_cast<uint8_t>(((v >> 5) & 0x1F) * 255 / 31);
      bgr[2] = static_cast<uint8_t>(((v >> 10) & 0x1F) * 255 / 31);
      break;
    }
    case pf16bit: {
      const unsigned v = row[2 * x] | unsigned(row[2 * x + 1]) << 8;
      bgr[0] = static_cast<uint8_t>((v & 0x1F) * 255 / 31);
      // Green has six bits here, so it scales by 63 where blue and red scale by 31, and full
      // intensity still gives 255.
      bgr[1] = static_cast<uint8_t>(((v >> 5) & 0x3F) * 255 / 63);
      bgr[2] = static_cast<uint8_t>(((v >> 11) & 0x1F) * 255 / 31);
      break;
    }
    default:  // device and custom formats are stored as 32 bits
      bgr[0] = row[4 * x], bgr[1] = row[4 * x + 1], bgr[2] = row[4 * x + 2];
      break;
  }
}

}  // namespace

std::unique_ptr<TBitmap> ToGrayBitmap(const TBitmap* bitmap) {
  if (!bitmap) return nullptr;
  const TBitmap& src = *bitmap;
  const auto& table = GrayTable();
  auto out = std::make_unique<TBitmap>(src.Width(), src.Height(), pf8bit);
  out->SetPalette(CreateGrayPalette());
  const int w = src.Width();
  for (int y = 0; y < src.Height(); ++y) {
    const uint8_t* s = src.ScanLine(y);
    uint8_t* d = out->ScanLine(y);
    switch (src.PixelFormat()) {
      case pf24bit:
        for (int x = 0; x < w; ++x, s += 3) d[x] = table[s[0] + s[1] + s[2]];
        break;
      case pf32bit:
        for (int x = 0; x < w; ++x, s += 4) d[x] = table[s[0] + s[1] + s[2]];
        break;
      default:
        for (int x = 0; x < w; ++x) {
          uint8_t bgr[3];
          PixelBgr(src, s, x, bgr);
          d[x] = table[bgr[0] + bgr[1] + bgr[2]];
        }
        break;
    }
  }
  return out;
}

}  // namespace zyl
