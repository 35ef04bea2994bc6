// RGB to HSI conversion of whole images and the extraction of their planes.  Every pixel
// gets exactly the value of rgb2hsiSlow (KravikColor.h); tables built from it on first use
// make the conversion fast; large images are converted in bands of rows on several threads.
#pragma once

#include "platform/kravik/Kravik.h"

namespace kravik {

// An "HSI" matrix of the "RGB" matrix's shape, pixel by pixel as rgb2hsiSlow.  `flags` is
// reserved (0).  An input marked with _overwrite receives the result in place.
void* _rgb2hsiMatr(ArrState state, void* rgb, int flags);

// The hue, saturation and intensity planes of _rgb2hsiMatr in one pass, without the "HSI"
// matrix: "uint8" matrices of the image's shape, each pixel as rgb2hsiSlow.  A plane passed
// in marked with _overwrite and of that shape is written in place; any other is left alone and
// replaced by a new matrix.  False (error in the state, planes untouched) for a bad image.
bool _rgb2hsiPlanes(ArrState state, const void* rgb, void*& h, void*& s, void*& i);

// One plane of an "HSI" matrix as a "uint8" matrix: "h" hue, "s" saturation, "i" intensity
// (one letter, either case).  Null for another plane name.
void* _getHSIPlane(ArrState state, const void* hsi, const char* plane);

}  // namespace kravik
