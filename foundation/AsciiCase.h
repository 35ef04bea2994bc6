// Case-insensitive comparison of texts, ASCII letters only.  Every such comparison in the
// system goes through these.
#pragma once

#include <string>
#include <string_view>

namespace zyl {

inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
inline char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Negative, zero or positive as a sorts before, equal to or after b, ignoring ASCII case.
int CompareText(std::string_view a, std::string_view b);
inline bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareText(a, b) == 0;
}
bool StartsText(std::string_view prefix, std::string_view s);
bool EndsText(std::string_view suffix, std::string_view s);
std::string LowerCase(std::string_view s);
std::string UpperCase(std::string_view s);

// For ordered containers keyed without regard to case.
struct TextLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return CompareText(a, b) < 0; }
};

}  // namespace zyl
