// Text forms of numbers, points and lists.  A bracket list is an outer pair of brackets
// around parenthesised groups of numbers separated by ";", e.g. {(1;2)(3.5;4)}.  Writers
// write "." as decimal separator whatever the locale; readers accept "." or ",".  The
// locale form (FormatLocal) is for texts only a user reads.
#pragma once

#include <string>
#include <string_view>

#include "foundation/ArrBinding.h"

namespace zyl {

// Bracket list kinds; writers treat any other kind as lkParen.
enum TListKind : int { lkBrace = 0, lkBracket = 1, lkParen = 2 };

// printf-style formatting with "." as decimal separator whatever the locale.
std::string FormatInvariant(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
// printf-style formatting with the process locale.
std::string FormatLocal(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// "%g" for a negative precision, else the fixed pattern with that many decimals ("%.3f").
std::string PrecisionFormat(int precision);

// ---- writers (general pattern with `precision` significant digits) ----
std::string XYfToStr(const XYf& p, int precision, char sep = ';');
std::string XYZfToStr(const XYZf& p, int precision, char sep = ';');
std::string Cir2fToStr(const Cir2f& c, int precision, char sep = ';');
std::string Cir3fToStr(const Cir3f& c, int precision, char sep = ';');
std::string Lin2fToStr(const Lin2f& l, int precision);
std::string Lin3fToStr(const Lin3f& l, int precision);
std::string XYfArrToStr(const XYfArr& a, int kind, int precision);
std::string XYZfArrToStr(const XYZfArr& a, int kind, int precision);
std::string FloatArrToStr(const floatArr& a, int kind, int precision);

// ---- readers ----
// Scans the longest decimal number at the start of `text` ("," read as "."). `stop` is 0
// when the whole text is the number, else the position (from 1) of the first character
// that does not fit.
double ScanFloat(std::string_view text, int& stop);
// The first numbers found in the text; missing numbers are 0.
XYf StrToXYf(std::string_view text);
XYZf StrToXYZf(std::string_view text);
Cir2f StrToCir2f(std::string_view text);
Cir3f StrToCir3f(std::string_view text);
float StrToFloatScan(std::string_view text);
// The first bracket list read as points: exactly two points give p and d, else all zeros.
Lin2f StrToLin2f(std::string_view text);
Lin3f StrToLin3f(std::string_view text);

// The list at `index` (from 0) of the text read into an array; `kind` is set when the
// list exists.
XYfArr StrToXYfArrWithKind(std::string_view text, int index, int& kind);
XYZfArr StrToXYZfArrWithKind(std::string_view text, int index, int& kind);
floatArr StrToFloatArrWithKind(std::string_view text, int index, int& kind);
XYfArr StrToXYfArr(std::string_view text, int index = 0);
XYZfArr StrToXYZfArr(std::string_view text, int index = 0);
floatArr StrToFloatArr(std::string_view text, int index = 0);

// ---- tests and kinds ----
bool IsBracketList(std::string_view text);
int GetListKind(std::string_view text);
// The list with outer brackets of `kind` (kinds above 2 count as 2); empty when the text
// is no bracket list.
std::string SetListKind(std::string_view text, int kind);
int CountGroups(std::string_view text);
// The top-level list at `index`: its inner text (or with its brackets) and its kind; empty
// and kind untouched when there is no such list.  A list that is never closed runs to the
// end of the text.
std::string ExtractList(std::string_view text, int index, int& kind);
std::string ExtractListWithBrackets(std::string_view text, int index, int& kind);
// Equal lengths (not empty) and every coordinate within 0.0001 times a's coordinate.
bool SameXYfArr(const XYfArr& a, const XYfArr& b);

}  // namespace zyl
