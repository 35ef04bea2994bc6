// JPEG streams of known shape for the readers' tests.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/JpegCodec.h"
#include "foundation/XBitmap.h"

namespace crafted {

// A small JPEG whose frame header is rewritten to claim width × height, as progressive when
// asked (the scans that follow are the small image's, so the stream is damaged).
inline std::vector<uint8_t> JpegClaiming(uint16_t width, uint16_t height, bool progressive) {
  zyl::TBitmap b(16, 16, zyl::pf24bit);
  for (int r = 0; r < 16; ++r)
    for (size_t i = 0; i < b.RowBytes(); ++i) b.ScanLine(r)[i] = static_cast<uint8_t>(r * 16 + i);
  std::vector<uint8_t> data;
  zyl::EncodeJpeg(b, 80, data);
  for (size_t i = 0; i + 9 < data.size(); ++i)
    if (data[i] == 0xFF && data[i + 1] == 0xC0) {
      if (progressive) data[i + 1] = 0xC2;
      data[i + 5] = static_cast<uint8_t>(height >> 8);
      data[i + 6] = static_cast<uint8_t>(height);
      data[i + 7] = static_cast<uint8_t>(width >> 8);
      data[i + 8] = static_cast<uint8_t>(width);
      break;
    }
  return data;
}

}  // namespace crafted
