// Colour conversions of the array library.
#pragma once

#include <cstdint>

namespace kravik {

// One "RGB" pixel as a 32-bit word (blue in bits 0-7, green 8-15, red 16-23, fourth byte
// 24-31) to one "HSI" pixel as a 32-bit word (hue in bits 0-7, saturation 8-15, intensity
// 16-23, the fourth byte copied).  With S = R + G + B and m = min(R, G, B):
//   intensity   round(S / 3)
//   saturation  round(255 · (1 − 3·m / S)), 0 for black
//   hue         H = atan2(√3·(G − B), 2R − G − B) in degrees, taken into [0, 360)
//               (the same angle as acos(((R−G) + (R−B)) / (2·√((R−G)² + (R−B)(G−B)))),
//               360° minus it when B > G); byte round(H · 256 / 360) mod 256, so red is 0,
//               green 85, blue 171; 0 for grey pixels
// Rounding is to the nearest integer, halves to even; intensity and saturation are computed
// exactly in integers.
uint32_t rgb2hsiSlow(uint32_t rgb);

}  // namespace kravik
