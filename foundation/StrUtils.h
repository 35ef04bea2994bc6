// Small text operations on byte texts: fields split at a separator (counted from 1), number
// lists as separated texts, padding, trailing numbers of names, prefixes and suffixes, a
// numeric test, hexadecimal encoding and dotted names.  Comparisons are case-sensitive.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace zyl {

// The first n characters (the whole text when shorter; empty for n <= 0).
std::string LeftChars(std::string_view text, int n);
// The last n characters (the whole text when shorter; empty for n <= 0).
std::string RightChars(std::string_view text, int n);

// Number of fields: separators + 1; 0 for the empty text.
int TokenCount(std::string_view text, char sep);
// Field n (from 1); empty when there is no such field.
std::string GetToken(std::string_view text, int n, char sep);
// The fields other than field n joined again with the separator.
std::string DeleteToken(std::string_view text, int n, char sep);
// Field 1 when the text has a separator, else the whole text.
std::string FirstToken(std::string_view text, char sep);
// The text after its first separator; empty when it has none.
std::string AfterFirstToken(std::string_view text, char sep);
// The text before its last separator; empty when it has none.
std::string BeforeLastToken(std::string_view text, char sep);

// Decimal values joined by the separator.
std::string IntArrayToStr(const std::vector<int32_t>& values, char sep);
// Values with two decimals and the process locale's decimal separator, joined by sep.
std::string FloatArrayToStr(const std::vector<double>& values, char sep);
// One value a field.  False for the empty text (array untouched) or when a field does not
// convert (the array then has one element a field, those before the failure converted).
// Numbers accept "." or "," as decimal separator.
bool StrToIntArray(std::string_view text, char sep, std::vector<int32_t>& out);
bool StrToDoubleArray(std::string_view text, char sep, std::vector<double>& out);
bool StrToSingleArray(std::string_view text, char sep, std::vector<float>& out);

// A decimal 32-bit integer with optional sign, surrounding blanks allowed.
bool TryStrToInt(std::string_view text, int32_t& value);

std::string PadLeft(std::string_view text, char c, int width);
std::string PadRight(std::string_view text, char c, int width);

// Position (from 1) where the trailing run of digits begins; 0 when the text does not end
// with a digit.
int TrailingDigitsStart(std::string_view text);
// Ends with digits and has at least one other character before them.
bool HasTrailingNumber(std::string_view text);
std::string StripTrailingNumber(std::string_view text);
// The trailing digits as a 32-bit value, 0 without them; raises EConvertError when the
// run is too long for 32 bits.
int32_t TrailingNumber(std::string_view text);

void ReplaceChar(std::string& text, char oldChar, char newChar);
// Not empty and only digits and the process locale's decimal separator.
bool IsNumeric(std::string_view text);

// Two upper-case hexadecimal digits a byte.
std::string HexEncode(std::string_view bytes);
// One byte a pair of digits.  An odd-length text is not decoded: the result then has half
// the length (rounded down) and holds zero bytes.  Lower-case digits are accepted; other
// characters count 0.
std::string HexDecode(std::string_view hex);

// Leading and trailing blanks and control characters removed.
std::string TrimText(std::string_view text);
// Every occurrence of `from` replaced by `to`, left to right.
std::string ReplaceAll(std::string s, std::string_view from, std::string_view to);
void TrimItems(std::vector<std::string>& items);

bool HasPrefix(std::string_view text, std::string_view prefix);  // false for empty prefix
bool HasSuffix(std::string_view text, std::string_view suffix);  // suffix shorter than text
std::string CutPrefix(std::string_view text, std::string_view prefix);
std::string CutSuffix(std::string_view text, std::string_view suffix);

// Parts joined with "."; empty leading parts are skipped, an empty later part leaves a "."
// behind ("a", "", "c" gives "a..c").
std::string JoinDotted(const std::vector<std::string>& parts);

// Comma text: items joined by ","; an item that is empty or holds a character of code 32
// or less, a comma or a double quote is quoted with inner quotes doubled.  Reading splits
// at commas and at unquoted characters of code 32 or less.
std::string ToCommaText(const std::vector<std::string>& items);
std::vector<std::string> FromCommaText(std::string_view text);
std::string JoinDotted(std::initializer_list<std::string_view> parts);

}  // namespace zyl
