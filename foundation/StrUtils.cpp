/*
 * Takes byte texts apart and builds new ones, keeping no state between calls apart from a constant
 * digit table filled at start-up. Texts come in as views and results go out as owned strings, so
 * they outlive the input. A splitter that returns views feeds the array parsers and DeleteToken,
 * while GetToken and TokenCount scan the text directly under the same field rule. The array
 * parsers convert field by field and stop at the first failure. The comma text writer and reader
 * form a pair: the reader undoes the quoting of the writer.
 */
#include "foundation/StrUtils.h"

#include <algorithm>

#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>

#include "foundation/ArrBinding.h"
#include "foundation/NumberFormat.h"
#include "foundation/TextForms.h"

namespace zyl {

namespace {

struct HexTable {
  // Two characters a byte value without a terminating zero, so users must pass the length 2 along.
  std::array<char[2], 256> digits{};
  HexTable() {
    static const char kDigits[] = "0123456789ABCDEF";
    for (int i = 0; i < 256; ++i) {
      digits[i][0] = kDigits[i >> 4];
      digits[i][1] = kDigits[i & 15];
    }
  }
};
const HexTable kHex;


// The views point into text and are valid only as long as it is. Adjacent or trailing separators
// give empty fields: "a;;b;" gives "a", "", "b", "". The empty text has no field at all, in line
// with TokenCount.
std::vector<std::string_view> Fields(std::string_view text, char sep) {
  std::vector<std::string_view> r;
  if (text.empty()) return r;
  size_t start = 0;
  for (;;) {
    size_t p = text.find(sep, start);
    if (p == std::string_view::npos) {
      r.push_back(text.substr(start));
      return r;
    }
    r.push_back(text.substr(start, p - start));
    start = p + 1;
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string LeftChars(std::string_view text, int n) {
  // Tested before the cast, which would turn a negative n into a huge length.
  if (n <= 0) return {};
  return std::string(text.substr(0, static_cast<size_t>(n)));
}

std::string RightChars(std::string_view text, int n) {
  if (n <= 0) return {};
  // Must come before the subtraction below, which would wrap around for an n larger than the text.
  if (static_cast<size_t>(n) >= text.size()) return std::string(text);
  return std::string(text.substr(text.size() - static_cast<size_t>(n)));
}

int TokenCount(std::string_view text, char sep) {
  if (text.empty()) return 0;
  int n = 1;
  for (char c : text)
    if (c == sep) ++n;
  return n;
}

std::string GetToken(std::string_view text, int n, char sep) {
  if (n < 1) return {};
  size_t start = 0;
  // Steps over n - 1 separators; running out of them means that the field does not exist. For
  // field 2 of "a;b;c", start becomes 2 and end 3, which gives "b".
  for (int i = 1; i < n; ++i) {
    size_t p = text.find(sep, start);
    if (p == std::string_view::npos) return {};
    start = p + 1;
  }
  size_t end = text.find(sep, start);
  return std::string(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

std::string DeleteToken(std::string_view text, int n, char sep) {
  std::vector<std::string_view> f = Fields(text, sep);
  std::string r;
  // A flag rather than a test for an empty r, because the first kept field may itself be empty:
  // ";b;c" without field 3 must give ";b", not "b".
  bool first = true;
  for (size_t i = 0; i < f.size(); ++i) {
    // An n outside the field range matches nothing, and the text comes back unchanged.
    if (static_cast<int>(i) + 1 == n) continue;
    if (!first) r += sep;
    r.append(f[i]);
    first = false;
  }
  return r;
}

std::string FirstToken(std::string_view text, char sep) {
  size_t p = text.find(sep);
  return std::string(p == std::string_view::npos ? text : text.substr(0, p));
}

std::string AfterFirstToken(std::string_view text, char sep) {
  size_t p = text.find(sep);
  return p == std::string_view::npos ? std::string() : std::string(text.substr(p + 1));
}

std::string BeforeLastToken(std::string_view text, char sep) {
  size_t p = text.rfind(sep);
  return p == std::string_view::npos ? std::string() : std::string(text.substr(0, p));
}

std::string IntArrayToStr(const std::vector<int32_t>& values, char sep) {
  std::string r;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) r += sep;
    r += std::to_string(values[i]);
  }
  return r;
}

std::string FloatArrayToStr(const std::vector<double>& values, char sep) {
  std::string r;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) r += sep;
    r += FormatLocal("%.2f", values[i]);  // a text for the user: the locale's separator
  }
  return r;
}

bool TryStrToInt(std::string_view text, int32_t& value) {
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  if (b < e && text[b] == '+') {
    // from_chars accepts a minus but no plus, so the plus is skipped by hand. Without the test
    // below, "+-5" would pass as -5.
    ++b;
    if (b < e && text[b] == '-') return false;
  }
  if (b == e) return false;
  int32_t v = 0;
  auto [p, ec] = std::from_chars(text.data() + b, text.data() + e, v, 10);
  // Rejects values beyond 32 bits as well as leftovers such as the "x" of "12x". The caller's
  // value is written only after this test and so survives a failure.
  if (ec != std::errc() || p != text.data() + e) return false;
  value = v;
  return true;
}

bool StrToIntArray(std::string_view text, char sep, std::vector<int32_t>& out) {
  std::vector<std::string_view> f = Fields(text, sep);
  if (f.empty()) return false;
  // Sized before converting, so that out[i] can be the target; fields from the failing one on keep
  // 0. An empty or blank field counts as a failure, so "1;;2" is refused.
  out.assign(f.size(), 0);
  for (size_t i = 0; i < f.size(); ++i)
    if (!TryStrToInt(f[i], out[i])) return false;
  return true;
}

bool StrToDoubleArray(std::string_view text, char sep, std::vector<double>& out) {
  std::vector<std::string_view> f = Fields(text, sep);
  if (f.empty()) return false;
  out.assign(f.size(), 0.0);
  for (size_t i = 0; i < f.size(); ++i) {
    try {
      // The converter reports bad text by exception; it is turned into a false result here, as in
      // the integer version.
      out[i] = StrToFloatAnySeparator(std::string(f[i]));
    } catch (const EConvertError&) {
      return false;
    }
  }
  return true;
}

bool StrToSingleArray(std::string_view text, char sep, std::vector<float>& out) {
  std::vector<std::string_view> f = Fields(text, sep);
  if (f.empty()) return false;
  out.assign(f.size(), 0.0f);
  for (size_t i = 0; i < f.size(); ++i) {
    double d;
    try {
      d = StrToFloatAnySeparator(std::string(f[i]));
    } catch (const EConvertError&) {
      return false;
    }
    float v = static_cast<float>(d);
    // A finite double such as 1e39 turns infinite as a float and is refused. A value that was
    // already infinite as a double passes.
    if (std::isinf(v) && !std::isinf(d)) return false;  // beyond single range
    out[i] = v;
  }
  return true;
}

std::string PadLeft(std::string_view text, char c, int width) {
  std::string r;
  // The first test keeps a negative width from becoming huge in the cast. A text as long as width
  // or longer is returned whole, never cut.
  if (width > 0 && text.size() < static_cast<size_t>(width)) r.assign(static_cast<size_t>(width) - text.size(), c);
  r.append(text);
  return r;
}

std::string PadRight(std::string_view text, char c, int width) {
  std::string r(text);
  if (width > 0 && text.size() < static_cast<size_t>(width)) r.append(static_cast<size_t>(width) - text.size(), c);
  return r;
}

int TrailingDigitsStart(std::string_view text) {
  size_t i = text.size();
  while (i > 0 && IsDigit(text[i - 1])) --i;
  // i is the 0-based index of the first trailing digit, hence the + 1: "ab12" stops at 2 and gives
  // 3. A text of digits only gives 1, which keeps it apart from the 0 for no digits.
  return i == text.size() ? 0 : static_cast<int>(i) + 1;
}

// Position 1 would mean that the digits are the whole text, with no name before them.
bool HasTrailingNumber(std::string_view text) { return TrailingDigitsStart(text) > 1; }

std::string StripTrailingNumber(std::string_view text) {
  int s = TrailingDigitsStart(text);
  if (s == 0) return std::string(text);
  // s counts from 1, so s - 1 characters come before the digits: "ab12" gives "ab", and "12" gives
  // the empty text.
  return std::string(text.substr(0, static_cast<size_t>(s - 1)));
}

int32_t TrailingNumber(std::string_view text) {
  int s = TrailingDigitsStart(text);
  if (s == 0) return 0;
  // Holds digits only, never a sign: "a-7" gives 7. Leading zeros do no harm, "a007" also gives 7.
  std::string_view digits = text.substr(static_cast<size_t>(s - 1));
  int32_t v = 0;
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, 10);
  if (ec != std::errc() || p != digits.data() + digits.size())
    throw EConvertError("'" + std::string(digits) + "' is not a valid integer value");
  return v;
}

void ReplaceChar(std::string& text, char oldChar, char newChar) {
  for (char& c : text)
    if (c == oldChar) c = newChar;
}

// A test of single characters, not a parse: a sign, a blank or an exponent makes it false, so "-5"
// is not numeric here.
bool IsNumeric(std::string_view text) {
  if (text.empty()) return false;
  char dp = LocaleDecimalPoint();
  for (char c : text)
    if (!IsDigit(c) && c != dp) return false;
  return true;
}

std::string HexEncode(std::string_view bytes) {
  std::string r;
  r.reserve(bytes.size() * 2);
  // The unsigned loop variable keeps the index within 0 to 255; with a signed char, bytes from 128
  // on would index below the table.
  for (unsigned char b : bytes) r.append(kHex.digits[b], 2);
  return r;
}

namespace {
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}
}  // namespace

std::string HexDecode(std::string_view hex) {
  std::string r(hex.size() / 2, '\0');
  if (hex.size() % 2 != 0) return r;
  // The first digit of a pair is the high half: "4a" gives 4 * 16 + 10 = 74.
  for (size_t i = 0; i < r.size(); ++i)
    r[i] = static_cast<char>((HexValue(hex[2 * i]) << 4) | HexValue(hex[2 * i + 1]));
  return r;
}

std::string TrimText(std::string_view text) {
  // The casts to unsigned keep bytes from 128 on, such as those of UTF-8 letters, from comparing
  // as negative and being trimmed.
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return std::string(text.substr(b, e - b));
}

void TrimItems(std::vector<std::string>& items) {
  for (std::string& s : items) s = TrimText(s);
}

bool HasPrefix(std::string_view text, std::string_view prefix) {
  // substr stops at the end of the text, so a text shorter than the prefix simply compares
  // unequal.
  return !prefix.empty() && text.substr(0, prefix.size()) == prefix;
}

bool HasSuffix(std::string_view text, std::string_view suffix) {
  // The size test guards the subtraction. Being strict, it also refuses a text equal to the
  // suffix, so CutSuffix never leaves an empty text from a non-empty one.
  return suffix.size() < text.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string CutPrefix(std::string_view text, std::string_view prefix) {
  return std::string(HasPrefix(text, prefix) ? text.substr(prefix.size()) : text);
}

std::string CutSuffix(std::string_view text, std::string_view suffix) {
  return std::string(HasSuffix(text, suffix) ? text.substr(0, text.size() - suffix.size()) : text);
}

namespace {
// A template so that vectors of strings and lists of views share one set of joining rules.
template <class It>
std::string JoinDottedRange(It b, It e) {
  std::string r;
  for (It i = b; i != e; ++i) {
    if (i == b) {
      r.assign(std::string_view(*i));
    } else if (r.empty()) {
      r.assign(std::string_view(*i));
    } else {
      r += '.';
      r.append(std::string_view(*i));
    }
  }
  return r;
}
}  // namespace

std::string JoinDotted(const std::vector<std::string>& parts) { return JoinDottedRange(parts.begin(), parts.end()); }

std::string JoinDotted(std::initializer_list<std::string_view> parts) {
  return JoinDottedRange(parts.begin(), parts.end());
}

std::string ToCommaText(const std::vector<std::string>& items) {
  std::string r;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) r += ',';
    const std::string& l = items[i];
    // These are the cases the reader would otherwise lose or split: an empty item, a blank, a
    // comma, a quote. The item a"b is written as "a""b". A single empty item becomes two quotes,
    // which tells it from an empty list.
    bool quote = l.empty() || std::any_of(l.begin(), l.end(), [](char c) {
                   return static_cast<unsigned char>(c) <= ' ' || c == '"' || c == ',';
                 });
    if (!quote) {
      r += l;
      continue;
    }
    r += '"';
    for (char c : l) {
      if (c == '"') r += '"';
      r += c;
    }
    r += '"';
  }
  return r;
}

std::vector<std::string> FromCommaText(std::string_view text) {
  std::vector<std::string> out;
  size_t i = 0, n = text.size();
  auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (i < n && isBlank(text[i])) ++i;
  // Each round reads one item and then at most one comma with the blanks around it. A blank alone
  // also ends an item, so "a b,c" gives three items, and ",a" gives an empty item and "a".
  while (i < n) {
    std::string item;
    if (text[i] == '"') {
      ++i;
      while (i < n) {
        if (text[i] == '"') {
          // A doubled quote stands for one quote inside the item; a single one ends it. Without a
          // closing quote the item runs to the end of the text.
          if (i + 1 < n && text[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
    } else {
      while (i < n && text[i] != ',' && !isBlank(text[i])) item += text[i++];
    }
    out.push_back(std::move(item));
    while (i < n && isBlank(text[i])) ++i;
    if (i < n && text[i] == ',') {
      ++i;
      while (i < n && isBlank(text[i])) ++i;
      // A comma at the very end announces one more item that the loop would not reach: "a," gives
      // "a" and "".
      if (i == n) out.emplace_back();
    }
  }
  return out;
}

std::string ReplaceAll(std::string s, std::string_view from, std::string_view to) {
  size_t p = 0;
  while ((p = s.find(from, p)) != std::string::npos) {
    s.replace(p, from.size(), to);
    // Continues behind the inserted text, so that replacing "a" by "aa" does not find its own
    // output again.
    p += to.size();
  }
  return s;
}

}  // namespace zyl
