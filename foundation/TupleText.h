// Python tuple texts of numbers, points and lists, always with "." as decimal separator:
// every element is followed by ",", e.g. (1.5,2.5,) or ((1.0,2.0),(3.0,4.0),).
#pragma once

#include <string>
#include <string_view>

#include "foundation/ArrBinding.h"

namespace zyl {

// Numbers use PrecisionFormat(precision): "%g" when negative, else that many decimals.
std::string XYfToTuple(const XYf& p, int precision);  // "(x,y),"
std::string FloatArrToTuple(const floatArr& a, int precision);
std::string XYfArrToTuple(const XYfArr& a, int precision);
std::string XYZfArrToTuple(const XYZfArr& a, int precision);
std::string FloatArrArrToTuple(const floatArrArr& a, int precision);
std::string XYfArrArrToTuple(const XYfArrArr& a, int precision);
std::string XYZfArrArrToTuple(const XYZfArrArr& a, int precision);

// Longer than 2, has "(", none of ";[]{}", and balanced counts of "(" and ")".
bool IsTupleText(std::string_view text);
// Without blanks: "(...)" not beginning with "((" nor ending with "))".
bool IsFlatTuple(std::string_view text);

// Bracket list to tuple text: {(1;2)(3;4)} gives ((1,2),(3,4)).
std::string ListToTuple(std::string_view list);
// Tuple text to a bracket list of `kind` (0 brace, 1 square bracket, 2 parenthesis).
std::string TupleToList(std::string_view tuple, int kind);

// Arrays of arrays read from nested tuples; empty on nesting deeper than the form allows.
floatArrArr StrToFloatArrArr(std::string_view text);
XYfArrArr StrToXYfArrArr(std::string_view text);
XYZfArrArr StrToXYZfArrArr(std::string_view text);

}  // namespace zyl
