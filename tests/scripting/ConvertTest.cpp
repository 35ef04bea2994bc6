/*
 * Checks the conversions between script text, Python tuples and host values, mostly as tables of
 * input and expected output. The text helpers cover colours, quoting, def lines, numbers in error
 * messages and float formats. The tuple tests start the Python engine and hold the interpreter
 * lock while they work with Python objects. Input that cannot be converted has a defined outcome:
 * a fallback colour, an unchanged message, or false, with a Python error pending in the tuple
 * case.
 */
#include <gtest/gtest.h>

#include "ScriptingTestSupport.h"
#include "scripting/ScriptConvert.h"
#include "scripting/ScriptPyConvert.h"

namespace zyl {
namespace {

TEST(ScriptConvertTest, TextToColor) {
  // The low byte is red, so blue is 0xFF0000. Names match in any case and with or without "cl".
  // Digits need a "$" or "0x" in front: "12345" falls back to yellow, just like an empty text or
  // bad hex digits.
  struct {
    const char* text;
    TColor color;
  } cases[] = {{"$FF", 0x0000FF}, {"$0000FF", 0x0000FF}, {"0xff00", 0x00FF00}, {"CLBLUE", 0xFF0000},
               {"aqua", 0xFFFF00},  {"Red", 0x0000FF},     {"12345", clYellowColor}, {"", clYellowColor},
               {"$XYZ", clYellowColor}, {"clBtnFace", 0xFF00000F}, {"clNone", clNoneColor}};
  for (auto& c : cases) EXPECT_EQ(TextToColor(c.text), c.color) << c.text;
  EXPECT_EQ(ColorToScriptText(0x00FFFF), "clYellow");
  // A colour without a name is written as "$" and eight hex digits.
  EXPECT_EQ(ColorToScriptText(0x123456), "$00123456");
}

TEST(ScriptConvertTest, PythonTextHelpers) {
  // This text ends in a double quote, which would run into a closing triple of double quotes, so
  // single quotes are used around it.
  EXPECT_EQ(PythonQuote("\"q\""), "'''\"q\"'''");
  EXPECT_EQ(PythonQuote(""), "\"\"\"\"\"\"");
  EXPECT_EQ(PythonQuote("abc"), "\"\"\"abc\"\"\"");
  EXPECT_EQ(ToPythonIdentifier("Tool 1.Value"), "Tool_1_Value");
  EXPECT_TRUE(IsIdentifierList("", ""));
  EXPECT_FALSE(IsIdentifierList("a,b", ""));
  // Only the tight form is accepted: a blank after a comma, a default value, a blank before the
  // colon or an indent makes the line fail.
  struct {
    const char* line;
    bool ok;
    const char* name;
    const char* params;
  } defs[] = {{"def f(a,b):", true, "f", "a,b"},   {"def f(a, b):", false, "", ""},
              {"def f():", true, "f", ""},          {"def OnTimer(Timer):", true, "OnTimer", "Timer"},
              {"def f(a=1):", false, "", ""},       {"def f() :", false, "", ""},
              {"  def f():", false, "", ""},        {"def (a):", false, "", ""}};
  for (auto& d : defs) {
    std::string n, p;
    EXPECT_EQ(ParseDefLine(d.line, n, p), d.ok) << d.line;
    // Name and parameters are compared only for accepted lines.
    if (d.ok) {
      EXPECT_EQ(n, d.name);
      EXPECT_EQ(p, d.params);
    }
  }
}

// Numbers beyond int are not read as some wrapped value, and shifting stops at the int
// range instead of overflowing.
TEST(ScriptConvertTest, ErrorNumbersOutOfRange) {
  std::string r;
  int n = 0;
  EXPECT_FALSE(FindNumberAfter("x line 99999999999", "line", n));
  // 4294967297 is 2^32 + 1 and would wrap to 1 in 32 bits; the answer must be -1, meaning no line.
  EXPECT_EQ(ErrorLineOf("File \"x\", line 4294967297, in f"), -1);
  ShiftErrorLine("x line 99999999999", 1, r);
  EXPECT_EQ(r, "x line 99999999999");
  EXPECT_TRUE(FindNumberAfter("x line -2147483648", "line", n));
  // Written as a subtraction because 2147483648 does not fit an int, and the minus sign would be
  // applied only afterwards.
  EXPECT_EQ(n, -2147483647 - 1);
  ShiftErrorLine("x (line 2147483647)", 5, r);
  EXPECT_EQ(r, "x (line 2147483647)");
  ShiftErrorOffset("x (offset -2147483647)", -10, r);
  // -2147483647 - 10 lies below the int range, so the result stops at its lowest value.
  EXPECT_EQ(r, "x (offset -2147483648)");
}

TEST(ScriptConvertTest, ErrorNumbers) {
  std::string r;
  ShiftErrorLine("invalid syntax (line 5)", -2, r);
  EXPECT_EQ(r, "invalid syntax (line 3)");
  ShiftErrorLine("no number here", 4, r);
  EXPECT_EQ(r, "no number here");
  ShiftErrorLine("line 5 at start", 1, r);
  // The word is not matched at the very start of the text, so the 5 stays although a shift of 1
  // was asked for.
  EXPECT_EQ(r, "line 5 at start");
  EXPECT_EQ(ErrorLineOf("File \"x\", line 12, in f"), 12);
  ShiftErrorOffset("bad (offset 7)", 3, r);
  EXPECT_EQ(r, "bad (offset 10)");
  // 10.7f is not exactly 10.7, and fifteen digits make the stored value visible.
  EXPECT_EQ(FormatFloatInvariant("%g", 10.7f), "10.6999998092651");
  EXPECT_EQ(FormatFloatInvariant("%.2f", 1.5f), "1.50");
  EXPECT_EQ(IntToFontStyles(5), (TFontStyles{true, false, true, false}));
  // There are four styles, so the bits above them are dropped and 0xFF comes back as 15.
  EXPECT_EQ(FontStylesToInt(IntToFontStyles(0xFF)), 15);
  EXPECT_EQ(ShiftStateToInt(TShiftState{true, false, true, false, false, false, true}), 1 | 4 | 64);
}

TEST(ScriptPyConvertTest, TuplesAndRecords) {
  GetPythonEngine();
  // Needed before the first Python object is made. It is declared ahead of them, so it is released
  // after they are destroyed.
  py::gil_scoped_acquire gil;
  kravik::XYf p{9, 9};
  EXPECT_TRUE(TupleToXYf(py::make_tuple(1, 2.5), p));
  EXPECT_EQ(p.x, 1.0f);
  EXPECT_EQ(p.y, 2.5f);
  EXPECT_FALSE(TupleToXYf(py::make_tuple(1, 2, 3), p));
  ASSERT_TRUE(PyErr_Occurred());
  EXPECT_TRUE(PyErr_ExceptionMatches(PyExc_TypeError));
  // The failed conversion leaves its TypeError pending; it is cleared so that the next Python call
  // starts without one.
  PyErr_Clear();
  kravik::Lin2f l{{1, 2}, {3, 4}};
  EXPECT_FALSE(TupleToLin2fChecked(py::make_tuple(py::make_tuple(5, 6), 7), l));
  PyErr_Clear();
  // The first point (5, 6) was valid but the second was not, and l keeps its old value: the target
  // is written only when the whole tuple converts.
  EXPECT_EQ(l.p.x, 1.0f);
  EXPECT_TRUE(TupleToLin2fChecked(py::make_tuple(py::make_tuple(5, 6), py::make_tuple(7, 8)), l));
  EXPECT_EQ(l.d.y, 8.0f);
  kravik::M33f m{};
  py::tuple mt = M33fToPy(kravik::M33f{{1, 2, 3, 4, 5, 6, 7, 8, 9}});
  EXPECT_TRUE(TupleToM33f(mt, m));
  EXPECT_EQ(m.m[5], 6.0f);
  kravik::Cir2f c{};
  EXPECT_TRUE(TupleToCir2f(Cir2fToPy(kravik::Cir2f{1, 2, 3}), c));
  EXPECT_EQ(c.r, 3.0f);
  EXPECT_EQ(py::repr(Cir3fToPy(kravik::Cir3f{1, 2, 3, 4})).cast<std::string>(), "((1.0, 2.0, 3.0), 4.0)");
  kravik::XYZf q{};
  // A three-letter text is a Python sequence of length three, yet it is not accepted as a point.
  EXPECT_FALSE(TupleToXYZf(py::str("abc"), q));
  PyErr_Clear();
}

}  // namespace
}  // namespace zyl

namespace zyl {
namespace {

// "%g" without a precision gives 15 significant digits also inside a longer format.
TEST(ScriptConvertFormatFloat, FormatFloatInvariantGivesFifteenDigitsAnywhereInTheFormat) {
  // A given precision is kept, as in "%.3g"; a width alone is not a precision, so "%8g" pads 1.5
  // to eight characters; and "%%" is not taken for a number format.
  struct {
    const char* format;
    float value;
    const char* expected;
  } cases[] = {
      {"x=%g", 10.7f, "x=10.6999998092651"},
      {"(%G)", 0.1f, "(0.100000001490116)"},
      {"%8g|", 1.5f, "     1.5|"},
      {"%.3g", 10.7f, "10.7"},
      {"100%% %g", 2.0f, "100% 2"},
  };
  for (auto& c : cases) EXPECT_EQ(FormatFloatInvariant(c.format, c.value), c.expected) << c.format;
}

}  // namespace
}  // namespace zyl
