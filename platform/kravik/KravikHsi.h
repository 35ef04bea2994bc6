// RGB to HSI conversion of whole images and the extraction of their planes.  Every pixel
// gets exactly the value of rgb2hsiSlow (KravikColor.h); tables built from it on first use
// make the conversion fast; large images are converted in bands of rows on several threads.
#pragma once

#include <string>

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

// The colour look-up file: the conversion's tables written out for other programs.  The file
// name is process-wide (relative names are taken from the working folder); _initHSLut builds
// the tables when they are not built yet, _saveHSLut writes them: "ZYLHSLUT", a little-endian
// 32-bit version (1), then the intensity table by R+G+B (766 bytes), the saturation table by R+G+B and the
// smallest component (766 x 256) and the hue table by R-G+255 and R-B+255 (511 x 511).  Both
// answer false with the error in the state.
void setHSLutFileName(const char* name);
std::string getHSLutFileName();
bool _initHSLut(ArrState state);
bool _saveHSLut(ArrState state);

}  // namespace kravik
