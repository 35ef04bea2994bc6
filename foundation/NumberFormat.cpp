/*
 * Formats and reads numbers without regard to the process locale. Printf patterns run under
 * TInvariantNumbers, which switches the calling thread's locale for the length of one call, while
 * fixed decimals and parsing use std::to_chars and std::from_chars, which take no locale into
 * account. NumberOrDefault is ParseNumber with a fallback.
 */
#include "foundation/NumberFormat.h"

#include <charconv>
#include <clocale>
#include <cstdio>

namespace zyl {

namespace {

// Freed at unload.
struct TCLocale {
  locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  ~TCLocale() {
    if (loc) freelocale(loc);
  }
};

}  // namespace

locale_t InvariantLocale() {
  static const TCLocale c;
  return c.loc;
}

std::string VFormatNumber(const char* pattern, va_list args) {
  TInvariantNumbers invariant;
  char buf[256];
  va_list copy;
  // Formatting uses up a va_list, so each of the two passes works on its own copy.
  va_copy(copy, args);
  int n = std::vsnprintf(buf, sizeof buf, pattern, copy);
  va_end(copy);
  if (n < 0) return {};
  if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
  // The extra byte takes the terminating zero that vsnprintf writes; the resize below drops it
  // again.
  std::string r(static_cast<size_t>(n) + 1, '\0');
  va_copy(copy, args);
  std::vsnprintf(r.data(), r.size(), pattern, copy);
  va_end(copy);
  r.resize(static_cast<size_t>(n));
  return r;
}

std::string FormatNumber(const char* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  std::string r = VFormatNumber(pattern, args);
  va_end(args);
  return r;
}

std::string NumberToText(double value, int precision) {
  if (precision < 0) return FormatNumber("%.15g", value);
  // "%.*f" without the locale switch: the same exact decimal, rounded half to even
  char buf[512];
  // Even the largest double fits: sign, 309 digits, point and 100 decimals make 411 characters.
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision > 100 ? 100 : precision);
  if (r.ec == std::errc()) return std::string(buf, r.ptr);
  return FormatNumber("%.*f", precision > 100 ? 100 : precision, value);
}

bool ParseNumber(std::string_view text, double& value) {
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  if (b == e) return false;
  std::string s(text.substr(b, e - b));
  // "1,5" reads as 1.5, but "1,234.5" becomes "1.234.5" and fails because from_chars stops at the
  // second point.
  for (char& c : s)
    if (c == ',') c = '.';
  const char* first = s.data();
  const char* last = s.data() + s.size();
  if (*first == '+') ++first;
  // from_chars accepts a minus but no plus; without this test, skipping the plus would let "+-5"
  // through as -5.
  if (first == last || *first == '+' || (first != s.data() && *first == '-')) return false;
  double v = 0;
  auto [p, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || p != last) return false;
  value = v;
  return true;
}

double NumberOrDefault(std::string_view text, double fallback) {
  double v = fallback;
  return ParseNumber(text, v) ? v : fallback;
}

char LocaleDecimalPoint() {
  const lconv* lc = std::localeconv();
  return lc && lc->decimal_point && lc->decimal_point[0] ? lc->decimal_point[0] : '.';
}

}  // namespace zyl
