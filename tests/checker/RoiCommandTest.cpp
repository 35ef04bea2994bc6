/*
 * Exercises the text commands GET;OBJECT=... and SET;OBJECT=...;VALUE=... for centres, points,
 * lines and boxes. The tests go from recognising a command through number formatting and parsing
 * to round trips, where the answer of a Reply call is pasted behind VALUE= and read back by the
 * matching GetSet call. Each test builds its own commands and texts, so their order does not
 * matter. A refused command has to return false, and some tests also check that the output kept
 * its old content.
 */
#include <tuple>
#include <gtest/gtest.h>

#include <cmath>

#include "checker/DynVar.h"
#include "checker/RoiCommands.h"
#include "foundation/ZylCmd.h"

using namespace zyl;

namespace {

TEST(RoiCommandTest, CommandChecks) {
  // Keywords and object names match in either case, and the centre check tolerates a further
  // parameter; a set command is only recognised with a VALUE.
  EXPECT_TRUE(IsGetRoiCmd(TZylCmd("get;object=roi")));
  EXPECT_FALSE(IsGetRoiCmd(TZylCmd("GET")));
  EXPECT_FALSE(IsGetRoiCmd(TZylCmd("GET;OBJECT=CENTER")));
  EXPECT_TRUE(IsGetCenterCmd(TZylCmd("GET;OBJECT=Center;X=1")));
  EXPECT_TRUE(IsSetRoiCmd(TZylCmd("SET;OBJECT=ROI;VALUE=1,2")));
  EXPECT_FALSE(IsSetRoiCmd(TZylCmd("SET;OBJECT=ROI")));
  EXPECT_FALSE(IsSetRoiCmd(TZylCmd("SET;OBJECT=ROI;X=1")));
  std::string v;
  // The value holds commas and nested parentheses itself and must come back verbatim.
  EXPECT_TRUE(GetSetRoiValue(TZylCmd("SET;OBJECT=ROI;value=((1,2),3)"), v));
  EXPECT_EQ(v, "((1,2),3)");
}

TEST(RoiCommandTest, NumberAndCentreTexts) {
  // Five significant digits are kept and exponents have three digits. 123456 becomes 1.2346E+005,
  // and 99999.7 rounds up to 100000 first, so it needs the exponent form too. 0.00001 is still
  // written out, where printf's %g would already switch.
  struct Case { double v; const char* text; } cases[] = {
      {10.5, "10.5"}, {20, "20"}, {0, "0"}, {-3.25, "-3.25"}, {12345, "12345"},
      {123456, "1.2346E+005"}, {0.00001, "0.00001"}, {0.000001234, "1.234E-006"},
      {1.0 / 3, "0.33333"}, {99999.7, "1E+005"}};
  for (const Case& c : cases) EXPECT_EQ(FormatCmdFloat(c.v), c.text) << c.v;
  std::string answer = "untouched";
  EXPECT_TRUE(ReplyCenter(TZylCmd("GET;OBJECT=CENTER"), 10.5f, 20, 0, answer));
  EXPECT_EQ(answer, "((10.5,20),0)");
  EXPECT_TRUE(ReplyCenterPoint(TZylCmd("GET;OBJECT=CENTER"), 123456, -1, answer));
  EXPECT_EQ(answer, "((1.2346E+005,-1),0)");
  // Restored so that a refused call which writes to its output would show.
  answer = "untouched";
  EXPECT_FALSE(ReplyCenter(TZylCmd("GET;OBJECT=ROI"), 1, 2, 3, answer));
  EXPECT_EQ(answer, "untouched");
}

TEST(RoiCommandTest, ParseCenterAndPointTexts) {
  float x = 0, y = 0, a = 0;
  EXPECT_TRUE(ParseCenterText(" ( ( 10.5 , 20 ) , 45 ) ", x, y, a));
  EXPECT_FLOAT_EQ(x, 10.5f);
  EXPECT_FLOAT_EQ(y, 20);
  EXPECT_FLOAT_EQ(a, 45);
  // In turn: no final parenthesis, no second opening one, an angle that is no number, a third
  // coordinate, and no angle at all.
  for (const char* bad : {"((10,20),45", "(10,20),45)", "((1,2),x)", "((1,2,3),4)", "((1,2)"})
    EXPECT_FALSE(ParseCenterText(bad, x, y, a)) << bad;
  EXPECT_TRUE(ParsePointText("{(3;4)}", x, y));
  EXPECT_FLOAT_EQ(x, 3);
  EXPECT_FLOAT_EQ(y, 4);
  EXPECT_TRUE(ParsePointText("5.5,6", x, y));
  EXPECT_FLOAT_EQ(x, 5.5f);
  EXPECT_FALSE(ParsePointText("1,2,3", x, y));
  EXPECT_FALSE(ParsePointText("a,2", x, y));
  EXPECT_TRUE(GetSetCenter(TZylCmd("SET;OBJECT=CENTER;VALUE=((1,2),3)"), x, y, a));
  EXPECT_FLOAT_EQ(a, 3);
}

TEST(RoiCommandTest, RoiRepliesNeedExactlyTheObjectParameter) {
  TZylCmd exact("GET;OBJECT=ROI"), more("GET;OBJECT=ROI;MODE=1");
  std::string answer = "untouched";
  // The extra MODE parameter makes the box reply refuse, whereas the centre reply below accepts
  // it.
  EXPECT_FALSE(ReplyRoiBox(more, 5, 6, 10, 4, answer));
  EXPECT_EQ(answer, "untouched");
  EXPECT_TRUE(ReplyRoiCenter(more, 1, 2, 30, answer));
  EXPECT_EQ(answer, "((1,2),30)");
  // Centre (5,6) and size 10 by 4 give x from 0 to 10 and y from 4 to 8.
  EXPECT_TRUE(ReplyRoiBox(exact, 5, 6, 10, 4, answer));
  EXPECT_EQ(answer, "[(0;4)(10;4)(10;8)(0;8)]");
  EXPECT_TRUE(ReplyRoiPoint(exact, 1.5f, 2, answer));
  EXPECT_EQ(answer, "{(1.5;2)}");
  // The line starts at the given point, so length 10 at 90 degrees ends at (1,12); the centred
  // line below reaches 5 to either side of x = 1.
  EXPECT_TRUE(ReplyRoiLine(exact, 1, 2, 10, 90, answer));
  EXPECT_EQ(answer, "{(1;2)(1;12)}");
  EXPECT_TRUE(ReplyRoiCenteredLine(exact, 1, 2, 10, 0, answer));
  EXPECT_EQ(answer, "{(-4;2)(6;2)}");
}

TEST(RoiCommandTest, BoxesRoundTripThroughTheirTexts) {
  std::string answer;
  float cx, cy, ex, ey, a;
  // The corner coordinates 8.5, 16.5, 28.375 and 31.625 fit into five digits, so the text loses
  // nothing and the comparison can be tight.
  ASSERT_TRUE(ReplyRoiBox(TZylCmd("GET;OBJECT=ROI"), 12.5f, 30, 8, 3.25f, answer));
  ASSERT_TRUE(GetSetRoiBox(TZylCmd("SET;OBJECT=ROI;VALUE=" + answer), cx, cy, ex, ey));
  EXPECT_FLOAT_EQ(cx, 12.5f);
  EXPECT_FLOAT_EQ(cy, 30);
  EXPECT_FLOAT_EQ(ex, 8);
  EXPECT_FLOAT_EQ(ey, 3.25f);
  // Four bare numbers are read as centre and size, not as corners.
  ASSERT_TRUE(GetSetRoiBox(TZylCmd("SET;OBJECT=ROI;VALUE=5,6,10,4"), cx, cy, ex, ey));
  EXPECT_FLOAT_EQ(cx, 5);
  EXPECT_FLOAT_EQ(ey, 4);
  EXPECT_FALSE(GetSetRoiBox(TZylCmd("SET;OBJECT=ROI;VALUE={(0;0)(1;0)(1;1)}"), cx, cy, ex, ey));
  for (float angle : {0.0f, 30.0f, 135.0f, -100.0f}) {
    ASSERT_TRUE(ReplyRoiRotatedBox(TZylCmd("GET;OBJECT=ROI"), 40, 50, 20, 8, angle, answer));
    ASSERT_TRUE(GetSetRoiRotatedBox(TZylCmd("SET;OBJECT=ROI;VALUE=" + answer), cx, cy, ex, ey, a)) << answer;
    // Corners of a turned box can be rounded in the text, hence the tolerance. The angle must keep
    // its direction: -100 may not come back as 80.
    EXPECT_NEAR(cx, 40, 1e-2);
    EXPECT_NEAR(cy, 50, 1e-2);
    EXPECT_NEAR(ex, 20, 1e-2);
    EXPECT_NEAR(ey, 8, 1e-2);
    EXPECT_NEAR(a, angle, 1e-2);
  }
  XYfArr pts;
  bool closed = false;
  // The text is still that of the last rotated box, the one at -100 degrees.
  ASSERT_TRUE(GetSetRoiPoints(TZylCmd("SET;OBJECT=ROI;VALUE=" + answer), pts, closed));
  EXPECT_EQ(pts.size(), 4u);
  EXPECT_TRUE(closed);
  float x, y, len;
  ASSERT_TRUE(GetSetRoiLine(TZylCmd("SET;OBJECT=ROI;VALUE={(0;0)(0;-5)}"), x, y, len, a));
  EXPECT_FLOAT_EQ(len, 5);
  EXPECT_FLOAT_EQ(a, -90);
  ASSERT_TRUE(GetSetRoiCenteredLine(TZylCmd("SET;OBJECT=ROI;VALUE={(0;0)(4;0)}"), x, y, len, a));
  EXPECT_FLOAT_EQ(x, 2);
  EXPECT_FALSE(GetSetRoiLine(TZylCmd("SET;OBJECT=ROI;VALUE={(0;0)(4;0)(5;5)}"), x, y, len, a));
}

TEST(RoiCommandTest, DynamicCentres) {
  TDynFloat X(nullptr, "X", "XLink", 1), Y(nullptr, "Y", "YLink", 2), A(nullptr, "A", "ALink", 3);
  std::string answer;
  ASSERT_TRUE(ReplyDynCenter(TZylCmd("GET;OBJECT=CENTER"), X, Y, A, answer));
  EXPECT_EQ(answer, "((" + X.ToText() + "," + Y.ToText() + ")," + A.ToText() + ")");
  ASSERT_TRUE(ReplyDynCenterPoint(TZylCmd("GET;OBJECT=CENTER"), X, Y, answer));
  EXPECT_EQ(answer.substr(answer.size() - 3), ",0)");
  // dynamic constants reply in the same number form as plain centres
  for (auto [x, y, a] : {std::tuple{0.00001f, 123456.7f, 10.5f}, std::tuple{-3.25f, 0.f, 1.f / 3}}) {
    TDynFloat dx(nullptr, "X", "XLink", x), dy(nullptr, "Y", "YLink", y), da(nullptr, "A", "ALink", a);
    std::string dyn, plain;
    ASSERT_TRUE(ReplyDynCenter(TZylCmd("GET;OBJECT=CENTER"), dx, dy, da, dyn));
    ASSERT_TRUE(ReplyCenter(TZylCmd("GET;OBJECT=CENTER"), x, y, a, plain));
    EXPECT_EQ(dyn, plain);
  }
  ASSERT_TRUE(SetDynCenter(TZylCmd("SET;OBJECT=CENTER;VALUE=((10,20),45)"), X, Y, &A));
  EXPECT_FLOAT_EQ(X.Value(), 10);
  EXPECT_FLOAT_EQ(Y.Value(), 20);
  EXPECT_FLOAT_EQ(A.Value(), 45);
  // A blank right after the opening parentheses splits the first item: four items.
  EXPECT_FALSE(SetDynCenter(TZylCmd("SET;OBJECT=CENTER;VALUE=(( 7,8),9)"), X, Y, &A));
  EXPECT_FLOAT_EQ(X.Value(), 10);
  EXPECT_FALSE(SetDynCenter(TZylCmd("SET;OBJECT=CENTER;VALUE=((7,8)"), X, Y, &A));
  // A blank after the comma does not split an item, unlike one after the opening parentheses.
  ASSERT_TRUE(SetDynCenterPoint(TZylCmd("SET;OBJECT=CENTER;VALUE=((7, 8),0)"), X, Y));
  EXPECT_FLOAT_EQ(Y.Value(), 8);
}

}  // namespace
