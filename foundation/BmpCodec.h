// The BMP file format: reading and writing bitmaps as BMP file images in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/XBitmap.h"

namespace zyl {

// Reads a BMP file image (1, 4, 8, 16, 24 or 32 bits per pixel, uncompressed or with
// bit fields, bottom-up or top-down) into the bitmap; raises EBitmapError for data that is
// not such a bitmap or is cut short.  The bitmap is unchanged on failure.
void DecodeBmp(const uint8_t* data, size_t size, TBitmap& bitmap);
// The BMP file image of the bitmap (bottom-up rows; 8-bit and below with their palette,
// the gray palette when they have none; 15-bit as 5-5-5, 16-bit as 5-6-5 bit fields).
std::vector<uint8_t> EncodeBmp(const TBitmap& bitmap);

}  // namespace zyl
