// Value conversions used by script-facing classes that need no Python: colours from text,
// font styles and shift states as integers, invariant float text, Python text building
// and the rewriting of line and offset numbers in Python error texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zyl {

// Colours in the 0x00BBGGRR encoding; system colours 0xFF000000 + index.
using TColor = uint32_t;
constexpr TColor clYellowColor = 0x0000FFFF;
constexpr TColor clNoneColor = 0x1FFFFFFF;
constexpr TColor clDefaultColor = 0x20000000;

// "$0000FF", "0xff00", "clRed", "Red" (any case); anything else gives yellow.
TColor TextToColor(const std::string& text);
inline TColor ScriptTextToColor(const std::string& text) { return TextToColor(text); }
// The colour's name when it has one, else "$" and eight hexadecimal digits.
std::string ColorToScriptText(TColor color);
// The named colour, false when the name (any case) is unknown.
bool ColorFromName(std::string_view name, TColor& color);

struct TFontStyles {
  bool bold = false, italic = false, underline = false, strikeOut = false;
  bool operator==(const TFontStyles&) const = default;
};
TFontStyles IntToFontStyles(int value);
int FontStylesToInt(const TFontStyles& styles);

struct TShiftState {
  bool shift = false, alt = false, ctrl = false, left = false, right = false, middle = false, doubleClick = false;
};
int ShiftStateToInt(const TShiftState& state);

// The single-precision value formatted with a printf format at its full binary precision,
// commas replaced by full stops ("%g" of 10.7f gives 10.6999998092651).
std::string FormatFloatInvariant(const char* format, float value);

// '''text''' when text begins with a double quote, else """text"""; nothing escaped.
std::string PythonQuote(const std::string& text);
// A Python string literal that holds any text exactly (escapes where needed).
std::string PythonStringLiteral(const std::string& text);
std::string ToPythonIdentifier(const std::string& text);
bool IsIdentifierList(const std::string& text, const std::string& delimiters);
// "def name(params):" with no blanks inside the lists; see the script editor's use.
bool ParseDefLine(const std::string& line, std::string& name, std::string& params);

bool FindNumberAfter(const std::string& text, const std::string& word, int& number);
void ReplaceNumberAfter(const std::string& text, const std::string& word, int oldNumber, std::string& result,
                        int newNumber);
int ErrorLineOf(const std::string& text);
void ShiftErrorLine(const std::string& text, int delta, std::string& result);
void ShiftErrorOffset(const std::string& text, int delta, std::string& result);

}  // namespace zyl
