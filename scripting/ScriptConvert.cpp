/*
 * Converts between program values and the text or integers that scripts use, with no state beyond
 * one constant colour table. Colour lookups in both directions walk that table, and colour text
 * that cannot be read ends as yellow, not as an error. The parsers answer a bool and write their
 * out arguments only on success, so a caller's defaults survive a failure. Error texts are
 * rewritten in two steps: FindNumberAfter reads the number behind a word, then ReplaceNumberAfter
 * puts the shifted one in its place.
 */
#include "scripting/ScriptConvert.h"

#include <cctype>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/AsciiCase.h"
#include "foundation/NumberFormat.h"

namespace zyl {
namespace {

struct NamedColor {
  const char* name;
  TColor color;
};

// System colours are 0xFF000000 plus an index. Index 25 has no entry, so ColorToScriptText writes
// that colour as $FF000019. Names must keep the cl prefix, since TextToColor adds it to bare names
// before the lookup.
const NamedColor kColors[] = {
    {"clBlack", 0x000000}, {"clMaroon", 0x000080}, {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000}, {"clPurple", 0x800080}, {"clTeal", 0x808000}, {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF}, {"clLime", 0x00FF00}, {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000}, {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00}, {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
    {"clNone", 0x1FFFFFFF}, {"clDefault", 0x20000000},
    {"clScrollBar", 0xFF000000u + 0}, {"clBackground", 0xFF000000u + 1}, {"clActiveCaption", 0xFF000000u + 2},
    {"clInactiveCaption", 0xFF000000u + 3}, {"clMenu", 0xFF000000u + 4}, {"clWindow", 0xFF000000u + 5},
    {"clWindowFrame", 0xFF000000u + 6}, {"clMenuText", 0xFF000000u + 7}, {"clWindowText", 0xFF000000u + 8},
    {"clCaptionText", 0xFF000000u + 9}, {"clActiveBorder", 0xFF000000u + 10}, {"clInactiveBorder", 0xFF000000u + 11},
    {"clAppWorkSpace", 0xFF000000u + 12}, {"clHighlight", 0xFF000000u + 13}, {"clHighlightText", 0xFF000000u + 14},
    {"clBtnFace", 0xFF000000u + 15}, {"clBtnShadow", 0xFF000000u + 16}, {"clGrayText", 0xFF000000u + 17},
    {"clBtnText", 0xFF000000u + 18}, {"clInactiveCaptionText", 0xFF000000u + 19}, {"clBtnHighlight", 0xFF000000u + 20},
    {"cl3DDkShadow", 0xFF000000u + 21}, {"cl3DLight", 0xFF000000u + 22}, {"clInfoText", 0xFF000000u + 23},
    {"clInfoBk", 0xFF000000u + 24}, {"clHotLight", 0xFF000000u + 26}, {"clGradientActiveCaption", 0xFF000000u + 27},
    {"clGradientInactiveCaption", 0xFF000000u + 28}, {"clMenuHighlight", 0xFF000000u + 29},
    {"clMenuBar", 0xFF000000u + 30},
};

// Takes one to eight hexadecimal digits, which fit 32 bits, and leaves color alone otherwise. The
// digit check is needed because strtoul by itself would accept leading blanks, a sign or a further
// 0x.
bool HexColor(const std::string& digits, TColor& color) {
  if (digits.empty() || digits.size() > 8) return false;
  for (char c : digits)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  color = static_cast<TColor>(std::strtoul(digits.c_str(), nullptr, 16));
  return true;
}

bool IsAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

}  // namespace

bool ColorFromName(std::string_view name, TColor& color) {
  for (const NamedColor& c : kColors)
    if (SameText(name, c.name)) {
      color = c.color;
      return true;
    }
  return false;
}

// The prefix decides the reading: $FF and 0xFF both go through HexColor and give 0x000000FF, clRed
// is looked up as it stands, and Red becomes clRed first. Empty text is looked up as cl, matches
// no entry and gives yellow.
TColor TextToColor(const std::string& text) {
  TColor c = clYellowColor;
  if (!text.empty() && text[0] == '$') return HexColor(text.substr(1), c) ? c : clYellowColor;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    return HexColor(text.substr(2), c) ? c : clYellowColor;
  if (StartsText("cl", text)) return ColorFromName(text, c) ? c : clYellowColor;
  return ColorFromName("cl" + text, c) ? c : clYellowColor;
}

std::string ColorToScriptText(TColor color) {
  for (const NamedColor& c : kColors)
    if (c.color == color) return c.name;
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%08X", color);
  return buf;
}

TFontStyles IntToFontStyles(int v) { return TFontStyles{(v & 1) != 0, (v & 2) != 0, (v & 4) != 0, (v & 8) != 0}; }

// Uses the same bits as IntToFontStyles, so the two must change together. Bold with underline is 1
// + 4 = 5; bits above 8 are ignored on the way back.
int FontStylesToInt(const TFontStyles& s) {
  return (s.bold ? 1 : 0) | (s.italic ? 2 : 0) | (s.underline ? 4 : 0) | (s.strikeOut ? 8 : 0);
}

int ShiftStateToInt(const TShiftState& s) {
  return (s.shift ? 1 : 0) | (s.alt ? 2 : 0) | (s.ctrl ? 4 : 0) | (s.left ? 8 : 0) | (s.right ? 16 : 0) |
         (s.middle ? 32 : 0) | (s.doubleClick ? 64 : 0);
}

std::string FormatFloatInvariant(const char* format, float value) {
  // A "%g" without a precision shows 15 significant digits, wherever it stands.
  std::string fmt;
  for (const char* p = format; *p; ++p) {
    fmt += *p;
    if (*p != '%') continue;
    if (p[1] == '%') {
      fmt += *++p;
      continue;
    }
    // Skips flags and width to reach the conversion letter. A precision stops the scan at its full
    // stop, so %.3g is left as it is, while %8g becomes %8.15g.
    const char* q = p + 1;
    while (*q && std::strchr("-+ #0123456789", *q)) ++q;
    if ((*q == 'g' || *q == 'G')) {
      fmt.append(p + 1, q);
      fmt += ".15";
      p = q - 1;
    }
  }
  return FormatNumber(fmt.c_str(), static_cast<double>(value));
}

std::string PythonQuote(const std::string& text) {
  if (!text.empty() && text[0] == '"') return "'''" + text + "'''";
  return "\"\"\"" + text + "\"\"\"";
}

std::string PythonStringLiteral(const std::string& text) {
  std::string r = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '\\': r += "\\\\"; break;
      case '"': r += "\\\""; break;
      case '\n': r += "\\n"; break;
      case '\r': r += "\\r"; break;
      case '\t': r += "\\t"; break;
      default:
        if (c < 32 || c == 127) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02x", c);
          r += buf;
        } else {
          r += static_cast<char>(c);
        }
    }
  }
  return r + "\"";
}

std::string ToPythonIdentifier(const std::string& text) {
  std::string r = text;
  for (char& c : r)
    if (!IsAsciiAlnum(c)) c = '_';
  return r;
}

bool IsIdentifierList(const std::string& text, const std::string& delimiters) {
  for (char c : text)
    if (!IsAsciiAlnum(c) && c != '_' && delimiters.find(c) == std::string::npos) return false;
  return true;
}

bool ParseDefLine(const std::string& line, std::string& name, std::string& params) {
  if (line.compare(0, 4, "def ") != 0) return false;
  std::string rest = Trim(line.substr(4));
  // Only the first of each sign counts. In f(a:int): the first colon stands before the closing
  // bracket, so the line is refused.
  size_t open = rest.find('('), close = rest.find(')'), colon = rest.find(':');
  // "(" at the second character or later, ")" after it and ":" right behind ")".
  if (open == std::string::npos || open < 1 || close == std::string::npos || close < open) return false;
  if (colon == std::string::npos || colon != close + 1) return false;
  std::string n = Trim(rest.substr(0, open));
  std::string p = Trim(rest.substr(open + 1, close - open - 1));
  if (n.empty() || !IsIdentifierList(n, "")) return false;
  // A blank is not among the delimiters, so (a,b) is accepted and (a, b) is refused; an empty list
  // is fine.
  if (!p.empty() && !IsIdentifierList(p, ",")) return false;
  name = n;
  params = p;
  return true;
}

bool FindNumberAfter(const std::string& text, const std::string& word, int& number) {
  size_t pos = text.find(word);
  if (pos == std::string::npos || pos == 0) return false;
  std::string rest = text.substr(pos + word.size());
  size_t i = 0;
  while (i < rest.size() && rest[i] == ' ') ++i;
  size_t start = i;
  if (i < rest.size() && (rest[i] == '-' || rest[i] == '+')) ++i;
  size_t digits = i;
  while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') ++i;
  if (i == digits) return false;
  // A number too large for int is no number (atoi would give an arbitrary value).
  long long v = 0;
  for (size_t k = digits; k < i; ++k) {
    v = v * 10 + (rest[k] - '0');
    // Tested after each digit, so v stays far below the long long limit. 2147483648 itself passes
    // here because with a minus sign it is the smallest int; without one the INT32_MAX test below
    // refuses it.
    if (v > 2147483648LL) return false;
  }
  if (rest[start] == '-') v = -v;
  if (v > INT32_MAX) return false;
  number = static_cast<int>(v);
  return true;
}

namespace {

// a + b held to the int range.
int SaturatedAdd(int a, int b) {
  // Widened before the addition, so the sum cannot overflow; 2147483647 + 1 comes out as
  // 2147483647.
  long long r = static_cast<long long>(a) + b;
  return static_cast<int>(r > INT32_MAX ? INT32_MAX : r < INT32_MIN ? INT32_MIN : r);
}

}  // namespace

void ReplaceNumberAfter(const std::string& text, const std::string& word, int oldNumber, std::string& result,
                        int newNumber) {
  result = text;
  int n = 0;
  if (!FindNumberAfter(text, word, n) || n != oldNumber) return;
  // The match needs this exact spelling, one blank and no plus sign. FindNumberAfter is more
  // lenient, so "line +7" is read as 7 but not matched here.
  std::string from = word + " " + std::to_string(oldNumber);
  size_t pos = text.find(from);
  if (pos == std::string::npos) return;
  result = text.substr(0, pos) + word + " " + std::to_string(newNumber) + text.substr(pos + from.size());
}

int ErrorLineOf(const std::string& text) {
  int n = 0;
  return FindNumberAfter(text, "line", n) ? n : -1;
}

void ShiftErrorLine(const std::string& text, int delta, std::string& result) {
  int n = 0;
  if (!FindNumberAfter(text, "line", n)) {
    result = text;
    return;
  }
  ReplaceNumberAfter(text, "line", n, result, SaturatedAdd(n, delta));
}

void ShiftErrorOffset(const std::string& text, int delta, std::string& result) {
  int n = 0;
  if (!FindNumberAfter(text, "offset", n)) {
    result = text;
    return;
  }
  ReplaceNumberAfter(text, "offset", n, result, SaturatedAdd(n, delta));
}

}  // namespace zyl
