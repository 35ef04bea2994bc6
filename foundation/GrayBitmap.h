// Grey copies of bitmaps.
#pragma once

#include <memory>

#include "foundation/XBitmap.h"

namespace zyl {

// A new 8-bit bitmap of the same size with the grey palette; each pixel is
// (B + G + R + 1) div 3 of the source.  24- and 32-bit sources are read directly, other
// formats are first converted to 32 bits.  Null for null.
std::unique_ptr<TBitmap> ToGrayBitmap(const TBitmap* bitmap);

}  // namespace zyl
