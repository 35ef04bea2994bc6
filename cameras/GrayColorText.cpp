/*
 * Converts between gray levels or colour texts and 0x00BBGGRR values, with one name table serving
 * both directions. Names are tried first; other texts are read as numbers, hexadecimal after "$"
 * or "0x" and decimal otherwise.
 */
#include "cameras/GrayColorText.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/AsciiCase.h"

namespace zyl {

namespace {
struct TColorName {
  const char* name;
  uint32_t color;
};
constexpr TColorName kColorNames[] = {
    {"clBlack", 0x000000},  {"clMaroon", 0x000080}, {"clGreen", 0x008000},      {"clOlive", 0x008080},
    {"clNavy", 0x800000},   {"clPurple", 0x800080}, {"clTeal", 0x808000},       {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF},    {"clLime", 0x00FF00},       {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},   {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},      {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
    {"clLtGray", 0xC0C0C0}, {"clDkGray", 0x808080},
};
}  // namespace

std::string GrayToColorText(uint8_t gray) {
  const uint32_t c = gray * 0x010101u;
  // Searches the first sixteen entries only, so their place in the table matters: 0xC0 gives
  // "clSilver", not the later "clLtGray". A gray without a name, such as 0x12, becomes
  // "$00121212".
  for (int i = 0; i < 16; ++i)
    if (kColorNames[i].color == c) return kColorNames[i].name;
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%08X", c);
  return buf;
}

bool ColorTextToColor(std::string_view text, uint32_t& color) {
  for (const TColorName& n : kColorNames)
    if (SameText(text, n.name)) {
      color = n.color;
      return true;
    }
  std::string t(text);
  if (t.empty()) return false;
  int base = 10;
  size_t skip = 0;
  if (t[0] == '$') base = 16, skip = 1;
  else if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) base = 16, skip = 2;
  const char* begin = t.c_str() + skip;
  char* end = nullptr;
  long long v = std::strtoll(begin, &end, base);
  // Refuses a text without digits, such as "$" alone, and one with characters left after the
  // number.
  if (end == begin || *end != 0) return false;
  color = static_cast<uint32_t>(v);
  return true;
}

uint8_t ColorTextToGray(std::string_view text, uint8_t def) {
  uint32_t c = 0;
  // "clRed" gives 255 and "clBlue" gives 0, since red is the low byte.
  return ColorTextToColor(text, c) ? static_cast<uint8_t>(c & 0xFF) : def;
}

}  // namespace zyl
