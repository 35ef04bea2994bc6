#include "platform/kravik/KravikColor.h"

#include <cmath>

namespace kravik {

namespace {

// num / den (den > 0, num >= 0) rounded to the nearest integer, halves to even.
inline uint32_t divRoundEven(uint32_t num, uint32_t den) {
  uint32_t q = num / den, r = num % den;
  if (2 * r > den || (2 * r == den && (q & 1))) ++q;
  return q;
}

}  // namespace

uint32_t rgb2hsiSlow(uint32_t rgb) {
  const int b = rgb & 0xFF, g = (rgb >> 8) & 0xFF, r = (rgb >> 16) & 0xFF;
  const uint32_t fourth = rgb & 0xFF000000u;
  const uint32_t sum = static_cast<uint32_t>(r + g + b);
  const uint32_t intensity = divRoundEven(sum, 3);
  if (r == g && g == b) return fourth | (intensity << 16);
  const int mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
  // 255·(1 − 3m/S) = 255·(S − 3m)/S; S > 0 here since the pixel is not grey.
  const uint32_t saturation = divRoundEven(255u * (sum - 3u * static_cast<uint32_t>(mn)), sum);
  constexpr double kSqrt3 = 1.7320508075688772935;
  constexpr double kToByte = 128.0 / 3.14159265358979323846;  // radians to 1/256 turns
  double h = std::atan2(kSqrt3 * (g - b), double(2 * r - g - b)) * kToByte;
  if (h < 0) h += 256.0;
  const uint32_t hue = static_cast<uint32_t>(std::nearbyint(h)) & 0xFFu;
  return fourth | (intensity << 16) | (saturation << 8) | hue;
}

}  // namespace kravik
