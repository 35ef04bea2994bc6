// JPEG reading and writing through libjpeg.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/XBitmap.h"

namespace zyl {

// Decodes a JPEG image into an 8-bit gray (gray palette) or 24-bit bitmap, scaled down by
// the scale.  False with a message for data that is not a complete JPEG image; the bitmap
// is then unchanged.
bool DecodeJpeg(const uint8_t* data, size_t size, TBitmap& bitmap, TJpegScale scale,
                std::string* error = nullptr);
// Encodes an 8-bit bitmap as grayscale and a 15-, 16-, 24- or 32-bit bitmap as colour with
// the quality (clamped to 0 … 100).  False with a message for an empty bitmap or another
// format.
bool EncodeJpeg(const TBitmap& bitmap, int quality, std::vector<uint8_t>& out,
                std::string* error = nullptr);

}  // namespace zyl
