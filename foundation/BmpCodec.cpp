/*
 * Turns BMP file images held in memory into bitmaps and back. Decoding checks the headers, the bit
 * masks, the palette and the room for the pixels in that order, and raises EBitmapError at the
 * first thing that does not fit. The rows are built in a local bitmap that reaches the caller's
 * object only in the last step. Encoding puts file header, 40-byte info header, optional masks,
 * palette and bottom-up rows into one vector. Both directions use the same little-endian byte
 * order and the same stride formula, so a change on one side has to be matched on the other.
 */
#include "foundation/BmpCodec.h"

#include <cstring>

namespace zyl {

namespace {

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift; as a plain int, p[3] << 24 could run into the sign bit.
uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void Put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_BITFIELDS = 3;

// Being noreturn, it lets the default case of the bit count switch leave pf unset.
[[noreturn]] void Bad(const char* what) { throw EBitmapError(std::string("Bitmap image is not valid: ") + what); }

}  // namespace

void DecodeBmp(const uint8_t* data, size_t size, TBitmap& bitmap) {
  if (!data || size < 14 + 12) Bad("file too short");
  if (data[0] != 'B' || data[1] != 'M') Bad("no BMP signature");
  const uint32_t offBits = Get32(data + 10);
  const uint8_t* ih = data + 14;
  const uint32_t hdrSize = Get32(ih);
  if (hdrSize < 12 || hdrSize > size - 14) Bad("header cut short");
  // Held in 64 bits so that negating a height of -2147483648 does not overflow.
  int64_t width, height;
  uint16_t bpp;
  uint32_t compression = BI_RGB, clrUsed = 0;
  size_t palEntrySize;
  if (hdrSize == 12) {  // core header
    width = Get16(ih + 4);
    height = static_cast<int16_t>(Get16(ih + 6));
    bpp = Get16(ih + 10);
    palEntrySize = 3;
  } else {
    if (hdrSize < 40) Bad("unknown header");
    width = static_cast<int32_t>(Get32(ih + 4));
    height = static_cast<int32_t>(Get32(ih + 8));
    bpp = Get16(ih + 14);
    compression = Get32(ih + 16);
    clrUsed = Get32(ih + 32);
    palEntrySize = 4;
  }
  const bool topDown = height < 0;
  if (topDown) height = -height;
  // With both sides at most 1048576 the stride is at most 4 MiB, and the size arithmetic below
  // stays within 64 bits.
  if (width <= 0 || height <= 0 || width > 1 << 20 || height > 1 << 20) Bad("invalid size");

  TPixelFormat pf;
  switch (bpp) {
    case 1: pf = pf1bit; break;
    case 4: pf = pf4bit; break;
    case 8: pf = pf8bit; break;
    // Taken as 5-5-5 unless bit fields further down say 5-6-5.
    case 16: pf = pf15bit; break;
    case 24: pf = pf24bit; break;
    case 32: pf = pf32bit; break;
    default: Bad("unsupported bit count");
  }
  uint32_t masks[3] = {0, 0, 0};
  if (compression == BI_BITFIELDS && (bpp == 16 || bpp == 32)) {
    const uint8_t* m = ih + 40;  // after a 40-byte header, or inside a longer one
    // The masks start at byte 54 of the image, so at least 66 bytes must be there.
    if (static_cast<size_t>(m - data) + 12 > size) Bad("bit fields cut short");
    for (int i = 0; i < 3; ++i) masks[i] = Get32(m + 4 * i);
    if (bpp == 16) {
      if (masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F)
        pf = pf16bit;
      else if (!(masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F))
        Bad("unsupported bit fields");
    } else if (!(masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF)) {
      // Rows are copied byte for byte, so masks in another channel order could not be honoured.
      Bad("unsupported bit fields");
    }
  } else if (compression != BI_RGB) {
    // Bit fields with a depth other than 16 or 32 end here too.
    Bad("compressed bitmaps are not supported");
  }

  std::unique_ptr<TPalette> palette;
  if (bpp <= 8) {
    // A count of 0 stands for the full table, 16 entries at 4 bits. Larger counts are cut to the
    // full table: 300 at 8 bits gives 256.
    size_t n = clrUsed ? clrUsed : (size_t(1) << bpp);
    if (n > (size_t(1) << bpp)) n = size_t(1) << bpp;
    const size_t palOff = 14 + hdrSize;
    if (palOff + n * palEntrySize > size) Bad("palette cut short");
    palette = std::make_unique<TPalette>();
    palette->entries.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const uint8_t* e = data + palOff + i * palEntrySize;
      palette->entries[i] = TPaletteEntry{e[2], e[1], e[0], 0};
    }
  }

  // Rows in the file are padded to 4 bytes: 5 pixels of 24 bits are 15 bytes of data in a stride
  // of 16.
  const size_t stride = (static_cast<size_t>(width) * bpp + 31) / 32 * 4;
  const size_t rowBytes = (static_cast<size_t>(width) * bpp + 7) / 8;
  // The offset is compared first, so that size - offBits cannot wrap around.
  if (offBits > size || stride * static_cast<size_t>(height) > size - offBits) Bad("pixel data cut short");

  TBitmap b;
  b.SetPixelFormat(pf);
  b.SetSize(static_cast<int>(width), static_cast<int>(height));
  for (int r = 0; r < height; ++r) {
    // In a bottom-up image of 3 rows, bitmap row 0 comes from file row 2.
    const int srcRow = topDown ? r : static_cast<int>(height) - 1 - r;
    std::memcpy(b.ScanLine(r), data + offBits + stride * static_cast<size_t>(srcRow), rowBytes);
  }
  if (palette) b.SetPalette(std::move(palette));
  // The qualified name calls TBitmap's own Assign even where the object's class overrides it.
  bitmap.TBitmap::Assign(b);
}

std::vector<uint8_t> EncodeBmp(const TBitmap& bitmap) {
  const int w = bitmap.Width();
  const int h = bitmap.Height();
  const TPixelFormat pf = bitmap.PixelFormat();
  int bpp = BitsPerPixelOf(pf);
  const bool bitFields = pf == pf16bit;
  size_t paletteCount = 0;
  if (bpp <= 8) paletteCount = size_t(1) << bpp;
  const size_t stride = (static_cast<size_t>(w) * bpp + 31) / 32 * 4;
  const size_t rowBytes = bitmap.RowBytes();
  // Also the offset of the pixels: 54 for 24 bits, 66 with masks, 54 + 1024 = 1078 for 8 bits.
  const uint32_t headerBytes = 14 + 40 + (bitFields ? 12 : 0) + static_cast<uint32_t>(paletteCount * 4);
  const size_t imageBytes = stride * static_cast<size_t>(h);

  std::vector<uint8_t> v;
  v.reserve(headerBytes + imageBytes);
  v.push_back('B');
  v.push_back('M');
  Put32(v, static_cast<uint32_t>(headerBytes + imageBytes));
  Put32(v, 0);
  Put32(v, headerBytes);
  Put32(v, 40);
  Put32(v, static_cast<uint32_t>(w));
  Put32(v, static_cast<uint32_t>(h));
  Put16(v, 1);
  Put16(v, static_cast<uint16_t>(bpp));
  Put32(v, bitFields ? BI_BITFIELDS : BI_RGB);
  Put32(v, static_cast<uint32_t>(imageBytes));
  Put32(v, 0);
  Put32(v, 0);
  Put32(v, static_cast<uint32_t>(paletteCount));
  Put32(v, 0);
  if (bitFields) {
    Put32(v, 0xF800);
    Put32(v, 0x07E0);
    Put32(v, 0x001F);
  }
  if (paletteCount) {
    const TPalette* pal = bitmap.Palette();
    // Owns the substitute palette that pal then points into, so it has to outlive the loop.
    std::unique_ptr<TPalette> gray;
    if (!pal && bpp == 8) pal = (gray = CreateGrayPalette()).get();
    for (size_t i = 0; i < paletteCount; ++i) {
      // Stays black for indexes past the end of a shorter palette, since the full table is written
      // regardless.
      TPaletteEntry e{0, 0, 0, 0};
      if (pal && i < pal->entries.size())
        e = pal->entries[i];
      else if (!pal)
        e = i ? TPaletteEntry{255, 255, 255, 0} : e;  // 1- and 4-bit without palette: black, white
      v.push_back(e.peBlue);
      v.push_back(e.peGreen);
      v.push_back(e.peRed);
      v.push_back(0);
    }
  }
  const size_t start = v.size();
  // The zero fill also supplies the padding, as the loop writes only rowBytes of each stride.
  v.resize(start + imageBytes, 0);
  for (int r = 0; r < h; ++r)
    std::memcpy(v.data() + start + stride * static_cast<size_t>(h - 1 - r), bitmap.ScanLine(r), rowBytes);
  return v;
}

}  // namespace zyl
