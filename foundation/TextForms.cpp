/*
 * Writes points, circles, lines and arrays as bracketed groups of numbers and reads them back.
 * Writers go through Group for the numbers of one group, and the array writers put the brackets of
 * the wanted kind around the groups. On the way back, FindList locates a top-level list by
 * counting bracket depth, ReadGroups cuts its inner text into groups and ScanNumbers takes the
 * numbers out of a group. Single points and circles skip the list step and scan the text directly.
 * Readers answer missing numbers with zeros and missing lists with empty results.
 */
#include "foundation/TextForms.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <locale.h>

#include "foundation/NumberFormat.h"
#include "foundation/StrUtils.h"

namespace zyl {

namespace {

std::string VFormat(const char* pattern, va_list args) {
  char buf[256];
  va_list copy;
  // A va_list can be walked only once. The first pass uses the copy, so that args is still fresh
  // for the second pass of a long text.
  va_copy(copy, args);
  int n = std::vsnprintf(buf, sizeof buf, pattern, copy);
  va_end(copy);
  if (n < 0) return {};
  // n leaves out the terminating zero, so up to 255 characters fit the buffer; from 256 on the
  // text is formatted again at its full size.
  if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
  // One byte more for the zero that vsnprintf writes; the resize below drops it again.
  std::string r(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(r.data(), r.size(), pattern, args);
  r.resize(static_cast<size_t>(n));
  return r;
}

bool IsNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == ',' || c == '-' || c == '.' || c == 'E' || c == 'e';
}
bool IsOpen(char c) { return c == '(' || c == '[' || c == '{'; }
bool IsClose(char c) { return c == ')' || c == ']' || c == '}'; }
char OpenOf(int kind) { return kind == lkBrace ? '{' : kind == lkBracket ? '[' : '('; }
char CloseOf(int kind) { return kind == lkBrace ? '}' : kind == lkBracket ? ']' : ')'; }
int KindOf(char open) { return open == '[' ? lkBracket : open == '{' ? lkBrace : lkParen; }

// Length of the longest beginning of s that is a decimal number ("." as separator).
size_t NumberPrefix(std::string_view s) {
  // best is the end of the last complete number seen, while i may run ahead into a part that turns
  // out unfinished. "-" gives 0, ".5" and "5." give 2, and "1.5e+" gives 3.
  size_t i = 0, n = s.size(), best = 0;
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (digits) best = i;
  if (i < n && s[i] == '.') {
    ++i;
    size_t frac = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++frac;
    digits += frac;
    if (digits) best = i;
  }
  if (!digits) return 0;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    // Looks ahead with its own index, as an "e" without digits behind it is not part of the
    // number: "2e" has length 1.
    size_t j = i + 1;
    if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
    size_t exp = 0;
    while (j < n && s[j] >= '0' && s[j] <= '9') ++j, ++exp;
    if (exp) best = j;
  }
  return best;
}

double ParsePrefix(std::string_view s, size_t len) {
  if (len == 0) return 0.0;
  const char* b = s.data();
  const char* e = s.data() + len;
  // from_chars takes no leading plus, which NumberPrefix lets through. It ignores the locale and
  // expects ".", so callers replace commas first.
  if (*b == '+') ++b;
  double v = 0.0;
  auto [p, ec] = std::from_chars(b, e, v);
  if (ec != std::errc()) return 0.0;  // out of range
  return v;
}

// Reads up to `count` numbers of `text` into `out` (already zeroed).
void ScanNumbers(std::string_view text, double* out, int count) {
  std::string t(text);
  // A comma is therefore a decimal separator and cannot part two numbers: "1,2" is the single
  // number 1.2.
  ReplaceChar(t, ',', '.');
  size_t pos = 0;
  const size_t n = t.size();
  for (int k = 0; k < count; ++k) {
    while (pos + 1 < n && !IsNumberChar(t[pos])) ++pos;
    if (pos >= n) return;
    int stop = 0;
    out[k] = ScanFloat(std::string_view(t).substr(pos), stop);
    // 0 says that the number reached the end of the text, so nothing is left to read and the
    // remaining entries keep their zeros.
    if (stop == 0) return;
    // stop counts from 1, so adding it also steps over the character behind the number. In "1;2"
    // the first scan returns stop 2, and the next one starts at index 2, on the "2".
    pos += static_cast<size_t>(stop);
  }
}

std::string Group(const float* v, int count, int precision, char sep) {
  std::string r = "(";
  for (int i = 0; i < count; ++i) {
    if (i) r += sep;
    // the general format with precision 0 means no decimals, not one significant digit
    r += precision == 0 ? FormatNumber("%.0f", static_cast<double>(v[i]))
                        : FormatNumber("%.*g", precision, static_cast<double>(v[i]));
  }
  r += ')';
  return r;
}

// Finds the top-level list at `index`: [open, close] positions in the trimmed text.
bool FindList(const std::string& t, int index, size_t& open, size_t& close, int& kind) {
  // The text has to begin with a bracket, whatever the index. Callers trim it first for that
  // reason.
  if (t.size() < 2 || !IsOpen(t[0])) return false;
  // depth is the nesting level and list the number of top-level lists already closed. In
  // "{(1)(2)}[(3)]" the "}" raises list to 1, so index 1 finds its opening bracket at position 8.
  int depth = 0, list = 0;
  bool started = false;
  for (size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (IsOpen(c)) {
      if (depth == 0 && list == index) {
        open = i;
        kind = KindOf(c);
        started = true;
      }
      ++depth;
    } else if (IsClose(c)) {
      // Only brackets that return to the top level matter. The kind of the closing bracket is not
      // compared with that of the opening one.
      if (depth == 1) {
        if (started) {
          close = i;
          return true;
        }
        ++list;
      }
      --depth;
    }
  }
  if (!started) return false;
  // One past the last character, where no bracket stands; callers that cut the text must allow for
  // this.
  close = t.size();  // never closed: runs to the end
  return true;
}

template <class T, class Read>
std::vector<T> ReadGroups(std::string_view text, int index, int& kind, Read read) {
  std::vector<T> r;
  std::string inner = ExtractList(text, index, kind);
  if (inner.empty()) return r;
  // Counts the groups of the inner text, so a lone "(1;2)" has the inner text "1;2", no groups,
  // and yields an empty array. "{(1;2)(3.5;4)}" yields two elements.
  int n = CountGroups(inner);
  if (n <= 0) return r;
  // The size is fixed beforehand; when the loop breaks off at an unfinished group, the remaining
  // elements stay zero.
  r.assign(static_cast<size_t>(n), T{});
  size_t pos = 0;
  for (int k = 0; k < n; ++k) {
    while (pos < inner.size() && !IsOpen(inner[pos])) ++pos;
    if (pos >= inner.size()) break;
    size_t end = pos + 1;
    while (end < inner.size() && !IsClose(inner[end])) ++end;
    if (end >= inner.size()) break;
    r[static_cast<size_t>(k)] = read(std::string_view(inner).substr(pos + 1, end - pos - 1));
    pos = end + 1;
  }
  return r;
}

}  // namespace

std::string FormatInvariant(const char* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  std::string r = VFormatNumber(pattern, args);
  va_end(args);
  return r;
}

std::string FormatLocal(const char* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  std::string r = VFormat(pattern, args);
  va_end(args);
  return r;
}

std::string PrecisionFormat(int precision) {
  if (precision < 0) return "%.15g";  // the general form: 15 significant digits
  // The doubled percent sign gives a literal one, so the result is itself a pattern.
  return FormatInvariant("%%.%df", precision);
}

std::string XYfToStr(const XYf& p, int precision, char sep) {
  const float v[2] = {p.x, p.y};
  return Group(v, 2, precision, sep);
}

std::string XYZfToStr(const XYZf& p, int precision, char sep) {
  const float v[3] = {p.x, p.y, p.z};
  return Group(v, 3, precision, sep);
}

std::string Cir2fToStr(const Cir2f& c, int precision, char sep) {
  const float v[2] = {c.x, c.y};
  // The radius gets a group of its own: centre 1, 2 with radius 3 is written as "(1;2)(3)".
  return Group(v, 2, precision, sep) + Group(&c.r, 1, precision, sep);
}

std::string Cir3fToStr(const Cir3f& c, int precision, char sep) {
  const float v[3] = {c.x, c.y, c.z};
  return Group(v, 3, precision, sep) + Group(&c.r, 1, precision, sep);
}

// A line is stored as a brace list of two points, p before d; StrToLin2f relies on that order and
// count.
std::string Lin2fToStr(const Lin2f& l, int precision) { return XYfArrToStr(XYfArr{l.p, l.d}, lkBrace, precision); }

std::string Lin3fToStr(const Lin3f& l, int precision) {
  return XYZfArrToStr(XYZfArr{l.p, l.d}, lkBrace, precision);
}

std::string XYfArrToStr(const XYfArr& a, int kind, int precision) {
  std::string r(1, OpenOf(kind));
  // Only an estimate to save reallocations; longer numbers make the string grow as usual.
  r.reserve(a.size() * 16 + 2);
  // The separator is fixed to ";" because the readers take a comma for a decimal separator.
  for (const XYf& p : a) r += XYfToStr(p, precision, ';');
  r += CloseOf(kind);
  return r;
}

std::string XYZfArrToStr(const XYZfArr& a, int kind, int precision) {
  std::string r(1, OpenOf(kind));
  r.reserve(a.size() * 24 + 2);
  for (const XYZf& p : a) r += XYZfToStr(p, precision, ';');
  r += CloseOf(kind);
  return r;
}

std::string FloatArrToStr(const floatArr& a, int kind, int precision) {
  std::string r(1, OpenOf(kind));
  for (float v : a) r += Group(&v, 1, precision, ';');
  r += CloseOf(kind);
  return r;
}

double ScanFloat(std::string_view text, int& stop) {
  std::string t(text);
  ReplaceChar(t, ',', '.');
  size_t len = NumberPrefix(t);
  // An empty text or one without a number at its start gives 1, so 0 always means a complete
  // number. "12;3" has a number of length 2 and gives 3.
  stop = (len == t.size() && len > 0) ? 0 : static_cast<int>(len) + 1;
  return ParsePrefix(t, len);
}

XYf StrToXYf(std::string_view text) {
  double v[2] = {0, 0};
  ScanNumbers(text, v, 2);
  return XYf{static_cast<float>(v[0]), static_cast<float>(v[1])};
}

XYZf StrToXYZf(std::string_view text) {
  double v[3] = {0, 0, 0};
  ScanNumbers(text, v, 3);
  return XYZf{static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

Cir2f StrToCir2f(std::string_view text) {
  double v[3] = {0, 0, 0};
  // The scan skips brackets like other foreign characters, so "(1;2)(3)" and "1;2;3" give the same
  // circle.
  ScanNumbers(text, v, 3);
  return Cir2f{static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

Cir3f StrToCir3f(std::string_view text) {
  double v[4] = {0, 0, 0, 0};
  ScanNumbers(text, v, 4);
  return Cir3f{static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
               static_cast<float>(v[3])};
}

float StrToFloatScan(std::string_view text) {
  double v = 0;
  // A single double serves as an array of one; it stays 0 when no number is found.
  ScanNumbers(text, &v, 1);
  return static_cast<float>(v);
}

Lin2f StrToLin2f(std::string_view text) {
  XYfArr a = StrToXYfArr(text, 0);
  // StrToXYfArr returns an empty array for a missing list, so that case ends here too.
  if (a.size() != 2) return Lin2f{};
  return Lin2f{a[0], a[1]};
}

Lin3f StrToLin3f(std::string_view text) {
  XYZfArr a = StrToXYZfArr(text, 0);
  if (a.size() != 2) return Lin3f{};
  return Lin3f{a[0], a[1]};
}

XYfArr StrToXYfArrWithKind(std::string_view text, int index, int& kind) {
  // The array readers differ only in the function that turns the inside of one group into an
  // element; finding and cutting the list is shared.
  return ReadGroups<XYf>(text, index, kind, [](std::string_view g) { return StrToXYf(g); });
}

XYZfArr StrToXYZfArrWithKind(std::string_view text, int index, int& kind) {
  return ReadGroups<XYZf>(text, index, kind, [](std::string_view g) { return StrToXYZf(g); });
}

floatArr StrToFloatArrWithKind(std::string_view text, int index, int& kind) {
  return ReadGroups<float>(text, index, kind, [](std::string_view g) { return StrToFloatScan(g); });
}

XYfArr StrToXYfArr(std::string_view text, int index) {
  // Needed only as a target for the kind, which this form drops.
  int kind = lkParen;
  return StrToXYfArrWithKind(text, index, kind);
}

XYZfArr StrToXYZfArr(std::string_view text, int index) {
  int kind = lkParen;
  return StrToXYZfArrWithKind(text, index, kind);
}

floatArr StrToFloatArr(std::string_view text, int index) {
  int kind = lkParen;
  return StrToFloatArrWithKind(text, index, kind);
}

bool IsBracketList(std::string_view t) {
  // The size test guards the accesses to t[1] and the last but one character. Only the two ends
  // are examined, and without trimming, so a leading blank makes the answer false.
  return t.size() >= 3 && IsOpen(t[0]) && t[1] == '(' && IsClose(t.back()) && t[t.size() - 2] == ')';
}

int GetListKind(std::string_view text) {
  if (!IsBracketList(text)) return lkParen;
  return text[0] == '[' ? lkBracket : text[0] == '{' ? lkBrace : lkParen;
}

std::string SetListKind(std::string_view text, int kind) {
  if (!IsBracketList(text)) return {};
  std::string s(text);
  // An outer bracket is known by the parenthesis next to it, so pairs are replaced: "[(1;2)(3;4)]"
  // becomes "{(1;2)(3;4)}". The ")(" between groups matches no pair and stays. Each call covers
  // the whole text, so further lists in it change as well.
  if (kind == lkBrace) {
    s = ReplaceAll(s, "[(", "{(");
    s = ReplaceAll(s, ")]", ")}");
    s = ReplaceAll(s, "((", "{(");
    s = ReplaceAll(s, "))", ")}");
  } else if (kind == lkBracket) {
    s = ReplaceAll(s, "{(", "[(");
    s = ReplaceAll(s, ")}", ")]");
    s = ReplaceAll(s, "((", "[(");
    s = ReplaceAll(s, "))", ")]");
  } else {
    s = ReplaceAll(s, "{(", "((");
    s = ReplaceAll(s, ")}", "))");
    s = ReplaceAll(s, "[(", "((");
    s = ReplaceAll(s, ")]", "))");
  }
  return s;
}

int CountGroups(std::string_view text) {
  int depth = 0, groups = 0;
  for (char c : text) {
    if (IsOpen(c)) {
      ++depth;
    } else if (IsClose(c)) {
      // Counts a group when its bracket returns to the top level: "(1;2)(3;4)" has 2, but the same
      // groups inside braces count as 1. ReadGroups therefore passes the inner text.
      if (depth == 1) ++groups;
      --depth;
    }
  }
  return groups;
}

std::string ExtractList(std::string_view text, int index, int& kind) {
  std::string t = TrimText(text);
  size_t open = 0, close = 0;
  // A local kind, copied out only on success, so that the caller's value survives a failed search.
  int k = lkParen;
  if (!FindList(t, index, open, close, k)) return {};
  kind = k;
  // Also fits a list without an end, where close is the text size: "{(1;2)" gives "(1;2)".
  return t.substr(open + 1, close - open - 1);
}

std::string ExtractListWithBrackets(std::string_view text, int index, int& kind) {
  std::string t = TrimText(text);
  size_t open = 0, close = 0;
  int k = lkParen;
  if (!FindList(t, index, open, close, k)) return {};
  kind = k;
  // With close at the text size there is no closing bracket to include, so the rest of the text is
  // taken as it is.
  return t.substr(open, close < t.size() ? close - open + 1 : std::string::npos);
}

bool SameXYfArr(const XYfArr& a, const XYfArr& b) {
  if (a.empty() || b.empty() || a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The tolerance comes from a alone, so swapping the arrays can change the answer. A coordinate
    // of 100 allows a difference of 0.01, while a 0 in a demands an exact 0 in b.
    double tx = std::abs(static_cast<double>(a[i].x)) * 0.0001;
    double ty = std::abs(static_cast<double>(a[i].y)) * 0.0001;
    if (std::abs(static_cast<double>(a[i].x) - b[i].x) > tx) return false;
    if (std::abs(static_cast<double>(a[i].y) - b[i].y) > ty) return false;
  }
  return true;
}

}  // namespace zyl
