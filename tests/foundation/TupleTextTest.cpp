/*
 * Checks conversion between arrays, nested tuple text with commas and the bracketed lists of
 * TextForms. Writers put a comma after each element, the last one too, and use a full stop in
 * numbers under any locale. TupleToList and ListToTuple translate text to text, so a tuple can be
 * passed on to the list readers. The array-of-array readers demand an exact nesting depth and
 * return an empty result for any other.
 */
#include "foundation/TupleText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "foundation/TextForms.h"
#include "support/LocaleGuard.h"

using namespace zyl;

namespace {

}  // namespace

TEST(TupleTextWriters, FormsUnderAnyLocale) {
  for (const char* loc : {"C", "de_DE.UTF-8"}) {
    test::TLocaleGuard g(loc);
    if (!g.ok()) continue;
    // The precision counts decimals, but trailing zeros are kept only in a fixed form: elsewhere
    // in this test 1 at precision 1 is "1.0", and at -1 it is "1".
    EXPECT_EQ(FloatArrToTuple({1.5f, 2.5f}, 1), "(1.5,2.5,)") << loc;
    EXPECT_EQ(FloatArrToTuple({1.5f, 2.5f}, -1), "(1.5,2.5,)") << loc;
    // A single point carries its separating comma outside the bracket, which is the form it has as
    // an element of a longer tuple.
    EXPECT_EQ(XYfToTuple({1, 2}, 0), "(1,2),") << loc;
    EXPECT_EQ(XYfArrToTuple({{1, 2}, {3, 4}}, 1), "((1.0,2.0),(3.0,4.0),)") << loc;
    EXPECT_EQ(XYZfArrToTuple({{1, 2, 3}}, -1), "((1,2,3),)") << loc;
    EXPECT_EQ(FloatArrArrToTuple({{1, 2}, {3}}, -1), "((1,2,),(3,),)") << loc;
    EXPECT_EQ(XYfArrArrToTuple({{{1, 2}}, {{3, 4}, {5, 6}}}, -1), "(((1,2),),((3,4),(5,6),),)") << loc;
    EXPECT_EQ(XYZfArrArrToTuple({{{1, 2, 3}}}, 0), "(((1,2,3),),)") << loc;
    // A negative precision writes 15 significant digits: nothing of a float is lost.
    EXPECT_EQ(FloatArrToTuple({123456.7f, 0.1f}, -1), "(123456.703125,0.100000001490116,)") << loc;
    EXPECT_EQ(XYfToTuple({1234567.f, -2.5f}, -1), "(1234567,-2.5),") << loc;
    EXPECT_EQ(FloatArrToTuple({}, 2), "()");
    EXPECT_EQ(XYfArrToTuple({}, 2), "()");
    EXPECT_EQ(FloatArrArrToTuple({}, 2), "()");
  }
}

TEST(TupleTextWriters, LongListsReadBack) {
  XYfArr pts;
  // The coordinates are multiples of 0.25 and 0.5, so three decimals hold them exactly.
  for (int i = 0; i < 2000; ++i) pts.push_back({i * 1.25f, -i * 0.5f});
  std::string t = XYfArrToTuple(pts, 3);
  // XYfArrToTuple gives one list of points, while this reader expects a list of such lists; the
  // added bracket supplies the missing level.
  XYfArrArr back = StrToXYfArrArr("(" + t + ",)");
  ASSERT_EQ(back.size(), 1u);
  ASSERT_EQ(back[0].size(), pts.size());
  EXPECT_FLOAT_EQ(back[0][1999].x, 1999 * 1.25f);
  EXPECT_FLOAT_EQ(back[0][1999].y, -999.5f);
}

TEST(TupleTextTests, TupleAndFlat) {
  // A tuple needs round outer brackets and a comma, so "(1;2)" and "()" are not tuples. Flat asks
  // for round brackets with none inside and does not care about commas. The two are independent:
  // "(1,2)" is both, "((1),2)" only a tuple.
  struct Case {
    const char* text;
    bool tuple, flat;
  } cases[] = {
      {"(1;2)", false, true},         {"((1,2),(3,4))", true, false}, {"(1,2", false, false},
      {"()", false, true},            {"(1,2)", true, true},           {" ( 1 , 2 ) ", true, true},
      {"[(1)]", false, false},        {"((1),2)", true, false},        {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsTupleText(c.text), c.tuple) << c.text;
    EXPECT_EQ(IsFlatTuple(c.text), c.flat) << c.text;
  }
}

TEST(TupleTextConvert, TupleToListFlatAndNested) {
  test::TLocaleGuard c("C");
  // In a flat tuple each number becomes a group of its own, and the trailing comma adds none. The
  // second argument picks the outer pair: 0 braces, 1 square brackets, 2 parentheses.
  EXPECT_EQ(TupleToList("(1.5,2.5,)", 0), "{(1.5)(2.5)}");
  EXPECT_EQ(TupleToList("(1.5, 2.5)", 0), "{(1.5)(2.5)}");
  EXPECT_EQ(TupleToList("(1.5,2.5)", 1), "[(1.5)(2.5)]");
  EXPECT_EQ(TupleToList("(1.5,2.5)", 2), "((1.5)(2.5))");
  floatArr f = StrToFloatArr(TupleToList("(1.5,2.5,)", 0));
  ASSERT_EQ(f.size(), 2u);
  EXPECT_FLOAT_EQ(f[1], 2.5f);

  // In a nested tuple the commas inside a point turn into semicolons and those between points
  // disappear; the digits are copied, so "1.0" stays "1.0".
  EXPECT_EQ(TupleToList("((1.0,2.0),(3.0,4.0),)", 0), "{(1.0;2.0)(3.0;4.0)}");
  EXPECT_EQ(TupleToList("((1.0, 2.0), (3.0, 4.0))", 0), "{(1.0;2.0)(3.0;4.0)}");
  // Three levels holding one list lose the extra outer level.
  EXPECT_EQ(TupleToList("(((1,2),(3,4),),)", 1), "[(1;2)(3;4)]");
  EXPECT_EQ(TupleToList("((1,2),(3,4),)", 2), "((1;2)(3;4))");
  // The empty tuple gives one empty group, read as one value 0.
  std::string empty = TupleToList("()", 0);
  EXPECT_EQ(empty, "{()}");
  floatArr z = StrToFloatArr(empty);
  ASSERT_EQ(z.size(), 1u);
  EXPECT_EQ(z[0], 0.0f);
}

TEST(TupleTextConvert, CommaLocale) {
  test::TLocaleGuard g("de_DE.UTF-8");
  if (!g.ok()) GTEST_SKIP() << "de_DE.UTF-8 not installed";
  EXPECT_EQ(TupleToList("((1.0,2.0),(3.0,4.0),)", 0), "{(1.0;2.0)(3.0;4.0)}");
  // The semicolon separates components here, so the comma can only be a decimal separator and
  // becomes a full stop before the semicolon becomes a comma.
  EXPECT_EQ(ListToTuple("{(1,5;2)}"), "((1.5,2))");
  XYfArr back = StrToXYfArr(TupleToList(XYfArrToTuple({{1.5f, -2}, {3, 4.25f}}, 2), 0));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_FLOAT_EQ(back[0].x, 1.5f);
  EXPECT_FLOAT_EQ(back[1].y, 4.25f);
}

TEST(TupleTextConvert, ListToTuple) {
  test::TLocaleGuard c("C");
  EXPECT_EQ(ListToTuple("{(1;2)(3;4)}"), "((1,2),(3,4))");
  // Groups of one number keep their brackets, so this does not restore the flat "(1,2)" that
  // TupleToList accepts.
  EXPECT_EQ(ListToTuple("[(1)(2)]"), "((1),(2))");
  EXPECT_EQ(ListToTuple(" { ( 1 ; 2 ) } "), "((1,2))");
  // A list written where "," is the decimal separator still gives the right tuple.
  EXPECT_EQ(ListToTuple("{(1,5;2)}"), "((1.5,2))");
}

TEST(TupleTextReaders, NestedArrays) {
  floatArrArr f = StrToFloatArrArr("((1,2,),(3,),)");
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0], (floatArr{1, 2}));
  EXPECT_EQ(f[1], (floatArr{3}));
  // Numbers have to stand exactly two levels deep; one level here and four in the next text both
  // give an empty result instead of a partial one.
  EXPECT_TRUE(StrToFloatArrArr("(1,2,)").empty());
  EXPECT_TRUE(StrToFloatArrArr("((((1))))").empty());
  EXPECT_TRUE(StrToFloatArrArr("((1,2)))((3))").empty());  // closes below depth 0
  EXPECT_TRUE(StrToFloatArrArr("").empty());
  // Signs, exponents and blanks are accepted, and an empty inner tuple keeps its place as an empty
  // array.
  floatArrArr g = StrToFloatArrArr("((-1.5e2, +2), (), (1.5.5,))");
  ASSERT_EQ(g.size(), 3u);
  EXPECT_EQ(g[0], (floatArr{-150, 2}));
  EXPECT_TRUE(g[1].empty());
  EXPECT_EQ(g[2], (floatArr{1.5f}));  // longest valid beginning

  XYfArrArr x = StrToXYfArrArr("(((1,2),(3,4),),)");
  ASSERT_EQ(x.size(), 1u);
  ASSERT_EQ(x[0].size(), 2u);
  EXPECT_EQ(x[0][1].x, 3);
  EXPECT_EQ(x[0][1].y, 4);
  XYfArrArr two = StrToXYfArrArr("(((1,2),),((3,4),(5,6),),)");
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1].size(), 2u);
  XYfArrArr partial = StrToXYfArrArr("(((7,),),)");
  ASSERT_EQ(partial.size(), 1u);
  // A point with too few numbers is kept, and its missing components are 0.
  EXPECT_EQ(partial[0][0].x, 7);
  EXPECT_EQ(partial[0][0].y, 0);
  EXPECT_TRUE(StrToXYfArrArr("((((1,2))))").empty());

  XYZfArrArr z = StrToXYZfArrArr(XYZfArrArrToTuple({{{1, 2, 3}, {4, 5, 6}}, {{7, 8, 9}}}, -1));
  ASSERT_EQ(z.size(), 2u);
  EXPECT_EQ(z[0][1].z, 6);
  EXPECT_EQ(z[1][0].x, 7);
}

TEST(TupleTextReaders, MalformedTextsNeverReadOutside) {
  const char alphabet[] = "((())),,.-+e19 ;";
  uint32_t seed = 777;
  auto next = [&]() { return seed = seed * 1664525u + 1013904223u; };
  for (int n = 0; n < 3000; ++n) {
    std::string t(next() % 24, ' ');
    for (char& c : t) c = alphabet[next() % (sizeof alphabet - 1)];
    // Each number takes at least one character, so no inner array can have more elements than the
    // text has characters.
    for (const floatArr& a : StrToFloatArrArr(t)) EXPECT_LE(a.size(), t.size()) << t;
    for (const XYfArr& a : StrToXYfArrArr(t)) EXPECT_LE(a.size(), t.size()) << t;
    StrToXYZfArrArr(t);
    // The kind runs from 0 to 3, one beyond the three bracket pairs tested above, and the result
    // goes straight into the list reader, which must cope with whatever comes out.
    StrToXYfArr(TupleToList(t, static_cast<int>(next() % 4)));
    ListToTuple(t);
  }
}
