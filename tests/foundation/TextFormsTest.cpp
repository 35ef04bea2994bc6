/*
 * Checks the text forms of points, circles, lines and bracketed lists in both directions. Writers
 * put semicolons between components and a full stop in numbers whatever the locale; readers scan
 * for numbers, take either decimal separator and fall back to zeros or empty lists on text they
 * cannot use. A list is an outer bracket pair around groups, and the kind of that pair travels as
 * a separate integer. The last reader test feeds generated text to check that malformed input
 * stays within bounds.
 */
#include "foundation/TextForms.h"
#include "support/LocaleGuard.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

using namespace zyl;

namespace {

// Uses non-fatal checks, so a wrong x does not hide a wrong y; what names the case in the failure
// message.
void ExpectXY(const XYf& p, float x, float y, const std::string& what) {
  EXPECT_FLOAT_EQ(p.x, x) << what;
  EXPECT_FLOAT_EQ(p.y, y) << what;
}

}  // namespace

TEST(TextFormsInvariant, FormatIgnoresLocale) {
  test::TLocaleGuard g("de_DE.UTF-8");
  if (!g.ok()) GTEST_SKIP() << "de_DE.UTF-8 not installed";
  EXPECT_EQ(FormatInvariant("%.2f;%g", 1.25, 0.5), "1.25;0.5");
  EXPECT_EQ(FormatLocal("%.2f", 1.25), "1,25");
  // A negative precision selects the general pattern with 15 significant digits; zero and above
  // give a fixed number of decimals.
  EXPECT_EQ(PrecisionFormat(-1), "%.15g");
  EXPECT_EQ(PrecisionFormat(3), "%.3f");
  EXPECT_EQ(PrecisionFormat(0), "%.0f");
}

TEST(TextFormsInvariant, TheGeneralPatternWritesFifteenSignificantDigits) {
  EXPECT_EQ(PrecisionFormat(-1), "%.15g");
  EXPECT_EQ(FormatInvariant(PrecisionFormat(-1).c_str(), 1.0 / 3), "0.333333333333333");
  EXPECT_EQ(FormatInvariant(PrecisionFormat(-1).c_str(), 2.5), "2.5");
}

TEST(TextFormsWriters, PointsCirclesLinesAndLists) {
  test::TLocaleGuard g("C");
  EXPECT_EQ(XYfToStr({1, 2.5f}, 6, ';'), "(1;2.5)");
  EXPECT_EQ(XYfToStr({1, 2.5f}, 6, ','), "(1,2.5)");
  EXPECT_EQ(XYZfToStr({1, -2, 3.25f}, 6, ';'), "(1;-2;3.25)");
  // In these writers a positive precision counts significant digits, not decimals: 3.14159 at 3
  // becomes 3.14.
  EXPECT_EQ(XYfToStr({3.14159f, 0}, 3, ';'), "(3.14;0)");
  // precision 0 writes whole numbers
  EXPECT_EQ(XYfToStr({11, 11}, 0), "(11;11)");
  // Precision 0 is a case of its own: the number is rounded to a whole one (-3.6 to -4), and all
  // seven digits of 1234567 stay.
  EXPECT_EQ(XYfToStr({1234567, -3.6f}, 0), "(1234567;-4)");
  EXPECT_EQ(Cir2fToStr({1, 2, 3}, 6, ';'), "(1;2)(3)");
  EXPECT_EQ(Cir3fToStr({1, 2, 3, 4}, 6, ';'), "(1;2;3)(4)");
  EXPECT_EQ(Lin2fToStr({{1, 2}, {0, 1}}, 6), "{(1;2)(0;1)}");
  EXPECT_EQ(Lin3fToStr({{1, 2, 3}, {0, 0, 1}}, 6), "{(1;2;3)(0;0;1)}");
  EXPECT_EQ(XYfArrToStr({{1, 2}, {3.5f, 4}}, lkBrace, 6), "{(1;2)(3.5;4)}");
  EXPECT_EQ(FloatArrToStr({0.5f, 1}, lkBracket, 6), "[(0.5)(1)]");
  EXPECT_EQ(XYZfArrToStr({{1, 2, 3}}, lkParen, 6), "((1;2;3))");
  // An empty array still writes its brackets, so the kind survives in the text.
  EXPECT_EQ(XYfArrToStr({}, lkBrace, 6), "{}");
  EXPECT_EQ(FloatArrToStr({1}, 7, 6), "((1))");  // unknown kind writes parentheses
}

TEST(TextFormsWriters, CommaLocaleRoundTrip) {
  XYfArr pts{{1, 2}, {3.5f, 4}};
  // Written before the guard changes the locale, to be compared with the same points written after
  // it.
  std::string dotText = XYfArrToStr(pts, lkBrace, 6);
  test::TLocaleGuard g("de_DE.UTF-8");
  if (!g.ok()) GTEST_SKIP() << "de_DE.UTF-8 not installed";
  std::string commaText = XYfArrToStr(pts, lkBrace, 6);
  EXPECT_EQ(commaText, "{(1;2)(3.5;4)}");  // invariant; the readers take either separator
  EXPECT_EQ(dotText, "{(1;2)(3.5;4)}");
  for (const std::string& t : {dotText, commaText}) {
    XYfArr back = StrToXYfArr(t);
    ASSERT_EQ(back.size(), 2u) << t;
    ExpectXY(back[1], 3.5f, 4, t);
  }
}

TEST(TextFormsReaders, ScanFloat) {
  // stop is 0 when the whole text was a number, otherwise the position, counted from one, of the
  // first character not used. "1.5.2" reads 1.5 and stops at 4, and "1e" reads 1 and stops at 2
  // because the exponent has no digits. "1e999" is consumed to the end but overflows, and gives 0.
  struct Case {
    const char* text;
    double value;
    int stop;
  } cases[] = {
      {"1.5", 1.5, 0},   {"1,5", 1.5, 0},  {"-2e3", -2000, 0}, {"+7", 7, 0},      {"1.5.2", 1.5, 4},
      {"12x", 12, 3},    {"x", 0, 1},       {"", 0, 1},         {"1e", 1, 2},      {".5", 0.5, 0},
      {"5.", 5, 0},      {"-", 0, 1},       {"1e999", 0, 0},    {"3;4", 3, 2},
  };
  for (const Case& c : cases) {
    // Starts at a value no case expects, so a call that leaves stop unset is noticed.
    int stop = -1;
    EXPECT_DOUBLE_EQ(ScanFloat(c.text, stop), c.value) << c.text;
    EXPECT_EQ(stop, c.stop) << c.text;
  }
}

TEST(TextFormsReaders, NumbersInText) {
  ExpectXY(StrToXYf("(1,5;2)"), 1.5f, 2, "comma decimal");
  // A number takes one decimal separator. After "1.5" the comma cannot be a second one, so it ends
  // the number and 2 becomes y; in "(1,5;2)" above the comma is itself the decimal separator.
  ExpectXY(StrToXYf("(1.5,2)"), 1.5f, 2, "second full stop ends the number");
  // Components without a number in the text are 0.
  ExpectXY(StrToXYf("(7)"), 7, 0, "one number");
  ExpectXY(StrToXYf("7"), 7, 0, "whole text one number");
  ExpectXY(StrToXYf(""), 0, 0, "empty");
  ExpectXY(StrToXYf("abc"), 0, 0, "no numbers");
  ExpectXY(StrToXYf(" x = -3 ; y = 4 "), -3, 4, "blanks and letters");
  XYZf p = StrToXYZf("{(1;2;3)}");
  EXPECT_EQ(p.x, 1);
  EXPECT_EQ(p.y, 2);
  EXPECT_EQ(p.z, 3);
  Cir2f c = StrToCir2f("(10;20)(5)");
  EXPECT_EQ(c.x, 10);
  EXPECT_EQ(c.y, 20);
  EXPECT_EQ(c.r, 5);
  Cir3f s = StrToCir3f("(1;2;3)(4,5)");
  EXPECT_FLOAT_EQ(s.r, 4.5f);
  EXPECT_FLOAT_EQ(StrToFloatScan("[(2,25)]"), 2.25f);
}

TEST(TextFormsReaders, ListsByIndexAndKind) {
  int kind = -1;
  // The index counts whole lists from zero. This text has a single list with two points, so index
  // 1 finds nothing.
  EXPECT_TRUE(StrToXYfArrWithKind("{(1;2)(3;4)}", 1, kind).empty());
  EXPECT_EQ(kind, -1);  // not found: kind untouched
  XYfArr a = StrToXYfArrWithKind("{(1;2)}[(3;4)]", 1, kind);
  ASSERT_EQ(a.size(), 1u);
  ExpectXY(a[0], 3, 4, "second list");
  EXPECT_EQ(kind, lkBracket);
  a = StrToXYfArrWithKind("  {(1;2)(3,5;4)}  ", 0, kind);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(kind, lkBrace);
  ExpectXY(a[1], 3.5f, 4, "trimmed");

  floatArr f = StrToFloatArrWithKind("((1)(2,5)(-3))", 0, kind);
  ASSERT_EQ(f.size(), 3u);
  EXPECT_FLOAT_EQ(f[1], 2.5f);
  EXPECT_EQ(kind, lkParen);
  XYZfArr z = StrToXYZfArr("[(1;2;3)(4;5;6)]");
  ASSERT_EQ(z.size(), 2u);
  EXPECT_EQ(z[1].z, 6);

  EXPECT_TRUE(StrToXYfArr("{}").empty());
  // The outer parentheses are taken as the list's own brackets, which leaves "1;2" without any
  // group; a one-point list needs "((1;2))".
  EXPECT_TRUE(StrToXYfArr("(1;2)").empty());  // no groups inside the outer pair
  EXPECT_TRUE(StrToXYfArr("plain").empty());
  EXPECT_TRUE(StrToXYfArr("").empty());
}

TEST(TextFormsReaders, UnpairedBracketsStayInside) {
  // The elements before the defect are read; nothing beyond the text.
  XYfArr a = StrToXYfArr("{(1;2)(3;4");
  // The second group has no closing bracket of any kind, so it is dropped, whereas in the next
  // text the final brace ends the group and both points are read.
  ASSERT_EQ(a.size(), 1u);
  ExpectXY(a[0], 1, 2, "unclosed list");
  a = StrToXYfArr("{(1;2)(3;4}");
  ASSERT_EQ(a.size(), 2u);
  ExpectXY(a[1], 3, 4, "closing bracket of another kind");
  for (const char* t : {"{(", "{((((", "{)", "}{", "{(1;2", "[(1)(2)(3"}) {
    XYfArr r = StrToXYfArr(t);
    EXPECT_LE(r.size(), 3u) << t;
  }
}

TEST(TextFormsReaders, LinesNeedExactlyTwoPoints) {
  Lin2f l = StrToLin2f("{(1;2)(0;1)}");
  ExpectXY(l.p, 1, 2, "p");
  ExpectXY(l.d, 0, 1, "d");
  // A third point makes the whole line invalid: both members become zero instead of taking the
  // first two points.
  l = StrToLin2f("{(1;2)(3;4)(5;6)}");
  ExpectXY(l.p, 0, 0, "three points");
  ExpectXY(l.d, 0, 0, "three points");
  Lin3f l3 = StrToLin3f("{(1;2;3)(0;0;1)}");
  EXPECT_EQ(l3.p.z, 3);
  EXPECT_EQ(l3.d.z, 1);
  EXPECT_EQ(StrToLin3f("{(1;2;3)}").p.x, 0);
}

TEST(TextFormsKinds, TestsAndConversions) {
  // A list needs at least one group inside a matching outer pair, so "{1}" and "{(1)" are not
  // lists. GetListKind answers lkParen for those too, and only IsBracketList tells them from a
  // real "((1))".
  struct Case {
    const char* text;
    bool isList;
    int kind;
  } cases[] = {
      {"()", false, lkParen},   {"{(1)}", true, lkBrace}, {"{1}", false, lkParen},   {"[(1)]", true, lkBracket},
      {"((1))", true, lkParen}, {"plain", false, lkParen}, {"", false, lkParen},     {"{(1)", false, lkParen},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsBracketList(c.text), c.isList) << c.text;
    EXPECT_EQ(GetListKind(c.text), c.kind) << c.text;
  }
  EXPECT_EQ(SetListKind("{(1;2)(3;4)}", lkBracket), "[(1;2)(3;4)]");
  EXPECT_EQ(SetListKind("[(1;2)]", lkBrace), "{(1;2)}");
  EXPECT_EQ(SetListKind("((1;2))", lkBrace), "{(1;2)}");
  EXPECT_EQ(SetListKind("{(1;2)}", lkParen), "((1;2))");
  // An unknown kind falls back to parentheses, as in the writers.
  EXPECT_EQ(SetListKind("{(1;2)}", 9), "((1;2))");
  // Text that is not a list gives an empty string, not the input.
  EXPECT_EQ(SetListKind("no list", lkBrace), "");
}

TEST(TextFormsKinds, GroupsAndExtraction) {
  EXPECT_EQ(CountGroups("(1;2)(3;4)"), 2);
  // Counts groups at the outermost level; the two points lie one level deeper and do not add to
  // it.
  EXPECT_EQ(CountGroups("{(1;2)(3;4)}"), 1);
  EXPECT_EQ(CountGroups(""), 0);
  int kind = -1;
  EXPECT_EQ(ExtractList("{(1;2)}[(3)]", 0, kind), "(1;2)");
  EXPECT_EQ(kind, lkBrace);
  EXPECT_EQ(ExtractListWithBrackets("{(1;2)}[(3)]", 1, kind), "[(3)]");
  EXPECT_EQ(kind, lkBracket);
  kind = -1;
  EXPECT_EQ(ExtractList("{(1;2)}", 1, kind), "");
  // Anything before the first bracket means that no list is found there, and kind keeps its -1.
  EXPECT_EQ(ExtractList("x{(1;2)}", 0, kind), "");
  EXPECT_EQ(ExtractList("{", 0, kind), "");
  EXPECT_EQ(kind, -1);
}

TEST(TextFormsCompare, SameXYfArr) {
  // Two empty arrays do not count as the same.
  EXPECT_FALSE(SameXYfArr({}, {}));
  // The allowed difference grows with the value: 0.005 on 100 passes and 0.02 does not, while
  // beside an exact 0 even 0.000001 is too much.
  EXPECT_TRUE(SameXYfArr({{100, 0}}, {{100.005f, 0}}));
  EXPECT_FALSE(SameXYfArr({{100, 0}}, {{100, 0.000001f}}));
  EXPECT_FALSE(SameXYfArr({{100, 0}}, {{100.02f, 0}}));
  EXPECT_FALSE(SameXYfArr({{1, 1}}, {{1, 1}, {2, 2}}));
  EXPECT_TRUE(SameXYfArr({{-50, 20}, {1, 2}}, {{-50.001f, 20.001f}, {1, 2}}));
}

TEST(TextFormsReaders, MalformedTextsNeverReadOutside) {
  // Pseudo-random texts over the characters the readers care about.
  const char alphabet[] = "(){}[];,.-+eE0123456789 x";
  // A fixed seed gives the same texts on each run, so a failure can be repeated. The unsigned
  // arithmetic wraps by definition.
  uint32_t seed = 12345;
  auto next = [&]() { return seed = seed * 1664525u + 1013904223u; };
  for (int n = 0; n < 3000; ++n) {
    std::string t(next() % 24, ' ');
    // sizeof counts the terminating zero, which must not be picked as a character.
    for (char& c : t) c = alphabet[next() % (sizeof alphabet - 1)];
    int kind = -1;
    XYfArr a = StrToXYfArrWithKind(t, static_cast<int>(next() % 3), kind);
    EXPECT_LE(a.size(), t.size()) << t;
    // The results are dropped from here on; these calls need only return for any text.
    StrToFloatArr(t);
    StrToXYZfArr(t);
    StrToLin2f(t);
    StrToCir3f(t);
    SetListKind(t, 1);
    int stop = 0;
    ScanFloat(t, stop);
    // The largest stop is one past the end, as for "", which stops at 1 with size 0.
    EXPECT_LE(stop, static_cast<int>(t.size()) + 1) << t;
  }
}
