/*
 * Compares and converts text byte by byte, folding ASCII letters only. The prefix and suffix tests
 * check the length before cutting, then leave the comparison to CompareText.
 */
#include "foundation/AsciiCase.h"

namespace zyl {

int CompareText(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    // Unsigned values make bytes from 128 up sort after ASCII even where char is signed. Folding
    // to lower case puts "_" (95) before "A" (65, folded to 97).
    unsigned char ca = static_cast<unsigned char>(LowerAscii(a[i]));
    unsigned char cb = static_cast<unsigned char>(LowerAscii(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool StartsText(std::string_view prefix, std::string_view s) {
  return s.size() >= prefix.size() && CompareText(s.substr(0, prefix.size()), prefix) == 0;
}

bool EndsText(std::string_view suffix, std::string_view s) {
  return s.size() >= suffix.size() && CompareText(s.substr(s.size() - suffix.size()), suffix) == 0;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = LowerAscii(c);
  return r;
}

std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = UpperAscii(c);
  return r;
}

}  // namespace zyl
