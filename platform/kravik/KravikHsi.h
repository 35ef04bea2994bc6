// RGB to HSI conversion of whole images and the extraction of their planes.  Every pixel
// gets exactly the value of rgb2hsiSlow (KravikColor.h); tables built from it on first use
// make the conversion fast; large images are converted in bands of rows on several threads.
#pragma once

#include "platform/kravik/Kravik.h"

namespace kravik {

// An "HSI" matrix of the "RGB" matrix's shape, pixel by pixel as rgb2hsiSlow.  `flags` is
// reserved (0).  An input marked with _overwrite receives the result in place.
void* _rgb2hsiMatr(ArrState state, void* rgb, int flags);

// One plane of an "HSI" matrix as a "uint8" matrix: "h" hue, "s" saturation, "i" intensity
// (one letter, either case).  Null for another plane name.
void* _getHSIPlane(ArrState state, const void* hsi, const char* plane);

}  // namespace kravik
