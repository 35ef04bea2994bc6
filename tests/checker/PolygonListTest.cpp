/*
 * Checks a list of polygons that are held as points or as a link to a point-array result of
 * another tool, and their text and document forms. Malformed text or a damaged document has to be
 * refused as a whole, leaving the last good list in place. Placing and moving work from a
 * reference point and an angle: the first point and first edge, or the centre of gravity when that
 * rule is on. Old trace records are converted while they are read, and linked polygons follow
 * their tool until it is deleted or the polygon is moved.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/imgproc.hpp>

#include "TestTools.h"
#include "checker/Checker.h"
#include "checker/PolygonList.h"
#include "foundation/TextForms.h"
#include "foundation/VrkXInifile.h"

using namespace zyl;

namespace {

// A tool with a point-array result "Shape", for polygons that follow a result.
class TPointsTool : public TCustomCheckerTool {
 public:
  using TCustomCheckerTool::TCustomCheckerTool;
  std::string ClassName() const override { return "TPointsTool"; }
  void DefineItems() override { AddXYArrayResult("Shape", "Shape", 2, ""); }
  // Execute computes nothing; the tests write "Shape" themselves through SetXYArrayValue and so
  // control what a linked polygon sees.
  bool Execute(void*) override { return true; }
};

void RegisterPointsTool() {
  // The initialiser of a static local runs once, so the tool class is registered a single time
  // however often tests call this.
  static bool done = [] {
    RegisterCheckerTool(931, ToolClassOf<TPointsTool>("TPointsTool"), 0);
    return true;
  }();
  (void)done;
}

// The closing edge from the last point to the first is implied; the first point is not repeated.
XYfArr Square() { return {{0, 0}, {10, 0}, {10, 10}, {0, 10}}; }

void ExpectPoints(const XYfArr& got, const XYfArr& want, float tol = 1e-3f) {
  // ASSERT leaves only this helper, not the calling test. It keeps the loop from indexing past the
  // end of want when the sizes differ.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, tol) << "point " << i;
    EXPECT_NEAR(got[i].y, want[i].y, tol) << "point " << i;
  }
}

TEST(PolygonList, NewPolygonAndItsDocument) {
  TXPolygonList list;
  list.Add();
  EXPECT_TRUE(list.GetActive(0));
  EXPECT_EQ(list.GetPolygonTextAs(0, 1), "[]");
  EXPECT_TRUE(list.GetPoints(0).empty());
  EXPECT_TRUE(list.GetCustomTrace(0).empty());
  TVrkXInifile doc("x");
  // The document keeps the number of polygons at the root and each polygon in a section named by
  // its index. Empty points are written as "[]", while empty custom records are written as empty
  // text.
  doc.SetXml(list.SaveToText());
  EXPECT_EQ(doc.GetName(), "PolygonList");
  EXPECT_EQ(doc.ReadInteger("", "Count", -1), 1);
  EXPECT_TRUE(doc.ReadBool("0", "Active", false));
  EXPECT_EQ(doc.ReadString("0", "Polygon", "?"), "[]");
  EXPECT_EQ(doc.ReadString("0", "Custom", "?"), "");
  EXPECT_EQ(doc.ReadString("0", "CustomMatch", "?"), "");
}

TEST(PolygonList, TextAndDocumentFormsRoundTrip) {
  TXPolygonList a;
  a.Add();
  a.SetPoints(0, {{1.5f, 2.25f}, {100.125f, -3}, {7, 8}});
  a.Add();
  a.SetPolygonText(1, "((1,2),(3,4),(5,6),)");  // tuple text as scripts write it
  a.SetActive(1, false);
  floatArr trace(kCustomTraceLength, 1.0f);
  trace[0] = 4;
  a.SetCustomTrace(0, trace);
  a.SetCustomMatch(1, {4, 1, 80, 0});
  // Whatever style was read, points are written in one form: a semicolon between coordinates,
  // nothing between points, the trailing comma gone. Kind 0 only swaps the outer brackets for
  // braces.
  EXPECT_EQ(a.GetPolygonText(1), "((1;2)(3;4)(5;6))");
  EXPECT_EQ(a.GetPolygonTextAs(1, 0), "{(1;2)(3;4)(5;6)}");

  TXPolygonList b;
  ASSERT_TRUE(b.LoadFromText(a.SaveToText()));
  ASSERT_EQ(b.Count(), 2);
  EXPECT_EQ(a.GetPolygonText(0), "((1.5;2.25)(100.12;-3)(7;8))");  // 5 significant digits
  ExpectPoints(b.GetPoints(0), {{1.5f, 2.25f}, {100.12f, -3}, {7, 8}});
  ExpectPoints(b.GetPoints(1), {{1, 2}, {3, 4}, {5, 6}});
  EXPECT_FALSE(b.GetActive(1));
  EXPECT_EQ(b.GetCustomTrace(0), trace);
  EXPECT_EQ(b.GetCustomMatch(1), floatArr({4, 1, 80, 0}));
  EXPECT_TRUE(b.GetCustomMatch(0).empty());
  // The second save adds no further loss: 100.125 became 100.12 in the first text, and 100.12 is
  // written as the same digits again.
  EXPECT_EQ(b.SaveToText(), a.SaveToText());

  TXPolygonList c;
  c.SetPolygonsText(a.GetPolygonsText());
  ASSERT_EQ(c.Count(), 2);
  EXPECT_EQ(c.GetPolygonsText(), a.GetPolygonsText());
}

TEST(PolygonList, DamagedDocumentKeepsTheList) {
  TXPolygonList list;
  list.Add();
  list.SetPoints(0, Square());
  EXPECT_FALSE(list.LoadFromText("<VRK name=\"PolygonList\"><Section name=\"0\""));
  ASSERT_EQ(list.Count(), 1);
  ExpectPoints(list.GetPoints(0), Square());
}

TEST(PolygonList, AMalformedTextIsRefusedAndTheLastGoodListStays) {
  struct TCase {
    const char* text;
    bool good;
  } cases[] = {
      {"[(0;0)(0;10)(10;10)]", true},  {" {(1,5;2)( -3 ; 4e2 )} ", true}, {"((1;2))", true},
      {"[]", true},                    {"()", true},                      {"((1,2),(3,4),)", true},
      {"Tool.Result", true},           {"", true},
      {"[(0;0)!0;10)(10;10)]", false}, {"[(0;0)(0;10)(10;10)", false},   {"[(0;0)(0;10)(10;10)]x", false},
      {"[(0;0)(a;10)]", false},        {"[(0;0)(0;10]", false},           {"[(0;0)(;10)]", false},
      {"[(0;0)[1;2)]", false},         {"{(0;0)]", false},
  };
  // An empty answer means the text is accepted. That includes empty text and a result name such as
  // Tool.Result, which has no points of its own. Brackets have to match in kind, so "{(0;0)]"
  // fails even though both ends are present.
  for (const TCase& c : cases) EXPECT_EQ(PolygonTextError(c.text).empty(), c.good) << c.text << ": " << PolygonTextError(c.text);

  TXPolygonList list;
  list.SetPolygonsText("[(0;0)(0;10)(10;10)][(20;20)(20;30)(30;30)]");
  // The text is kept in the list's own output form, so each refused call below can be checked with
  // one comparison over both polygons.
  const std::string good = list.GetPolygonsText();
  EXPECT_FALSE(list.SetPolygonText(0, "[(0;0)!0;10)(10;10)]"));
  EXPECT_FALSE(list.PlaceAll("[(0;0)!0;10)(10;10)]"));
  EXPECT_FALSE(list.PlaceOne(1, "[(0;0)!0;10)(10;10)]"));
  EXPECT_EQ(list.GetPolygonsText(), good);
  // a text of several polygons with one malformed group, or garbage between groups, changes nothing
  for (const char* bad : {"[(1;1)(1;2)(2;2)][(0;0)!0;10)(10;10)]", "[(1;1)(1;2)(2;2)]![(3;3)(3;4)(4;4)]",
                          "[(1;1)(1;2)(2;2)", "[(0;0)!0;10)(10;10)]"}) {
    // Some of these texts begin with a complete, valid polygon. Nothing may be stored until the
    // last group has been read, or that first polygon would replace a good one before the error is
    // found.
    std::string why;
    EXPECT_FALSE(list.SetPolygonsText(bad, &why)) << bad;
    EXPECT_FALSE(why.empty()) << bad;
    EXPECT_EQ(list.GetPolygonsText(), good) << bad;
  }
  // script tuples one after the other are polygons too
  ASSERT_TRUE(list.SetPolygonsText("((1,2),(3,4),(5,6))((7,8),(9,10),(11,12))"));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetPolygonText(1), "((7;8)(9;10)(11;12))");
  // a well-formed text with blanks between its groups round-trips unchanged
  ASSERT_TRUE(list.SetPolygonsText(" [(1;1)(1;2)(2;2)]\n[(3;3)(3;4)(4;4)] "));
  ASSERT_EQ(list.Count(), 2);
  const std::string text = list.GetPolygonsText();
  ASSERT_TRUE(list.SetPolygonsText(text));
  EXPECT_EQ(list.GetPolygonsText(), text);
}

TEST(PolygonList, MinPointsAndCentreOfGravityRule) {
  TXPolygonList list;
  list.SetUseCenterOfGravity(true);
  EXPECT_TRUE(list.UseCenterOfGravity());
  // The centre rule does not go with a minimum of two points: lowering the minimum to 2 switches
  // it off, and switching it on again has no effect. Asking for a minimum of 1 leaves 2.
  list.SetMinPoints(2);
  EXPECT_FALSE(list.UseCenterOfGravity());
  list.SetUseCenterOfGravity(true);
  EXPECT_FALSE(list.UseCenterOfGravity());
  list.SetMinPoints(1);
  EXPECT_EQ(list.MinPoints(), 2);
}

TEST(PolygonList, CentreOfGravityEqualsImageMoments) {
  const std::vector<XYfArr> shapes = {
      Square(),
      {{3, 1}, {20, 4}, {14, 17}, {5, 11}},
      {{0, 0}, {30, 0}, {30, 5}, {5, 5}, {5, 25}, {0, 25}},  // an L, not convex
  };
  for (const XYfArr& s : shapes) {
    std::vector<cv::Point2f> pts;
    for (const XYf& p : s) pts.emplace_back(p.x, p.y);
    // Moments weight by area, not by corner points. For the L, areas 150 and 100 with centres (15,
    // 2.5) and (2.5, 15) give (10, 7.5), while the mean of its six corners would be about (11.7,
    // 10).
    const cv::Moments m = cv::moments(pts);
    XYf c;
    ASSERT_TRUE(PolygonCenterOfGravity(s, c));
    EXPECT_NEAR(c.x, m.m10 / m.m00, 1e-3);
    EXPECT_NEAR(c.y, m.m01 / m.m00, 1e-3);
  }
  XYf c;
  // Two points enclose no area, and the centre is a division by the area, so the function reports
  // failure instead.
  EXPECT_FALSE(PolygonCenterOfGravity({{0, 0}, {1, 1}}, c));
}

TEST(PolygonList, PlacementAndMoves) {
  TXPolygonList list;
  list.Add();
  list.SetPolygonText(0, "[(0;0)(1;1)]");
  XYf o;
  double a = 1;
  // An existing polygon with too few points still has a placement, at the origin with angle 0; a
  // starts at 1 to show that it is written. Only the index outside the list, below, gives false.
  EXPECT_TRUE(list.GetPlacement(0, o, a));  // two points below MinPoints 3
  EXPECT_EQ(o.x, 0);
  EXPECT_EQ(a, 0);
  EXPECT_FALSE(list.GetPlacement(3, o, a));

  list.SetPoints(0, Square());
  list.Add();
  list.SetPolygonText(1, "{(20;0)(30;0)(30;10)}");
  // paste two clipboard points: the square's first point onto (100, 50), first edge at 90°
  ASSERT_TRUE(list.PlaceAll("((100;50)(100;60))"));
  ExpectPoints(list.GetPoints(0), {{100, 50}, {100, 60}, {90, 60}, {90, 50}});
  // The first polygon sets the movement and the others go along rigidly. A turn by 90 degrees with
  // (0, 0) landing on (100, 50) maps (x, y) to (100 - y, 50 + x), so (20, 0) becomes (100, 70) and
  // (30, 10) becomes (90, 80).
  ExpectPoints(list.GetPoints(1), {{100, 70}, {100, 80}, {90, 80}});
  EXPECT_EQ(GetListKind(list.GetPolygonTextAs(1, 2)), 0);  // each keeps its list kind

  ASSERT_TRUE(list.MoveOne(1, false, 0, 0, 0));  // translation only: first point to the origin
  // The first edge still points along y although the angle passed was 0: with false as second
  // argument the polygon is shifted by (-100, -70) and not turned.
  ExpectPoints(list.GetPoints(1), {{0, 0}, {0, 10}, {-10, 10}});
  list.SetMinPoints(3);
  list.SetUseCenterOfGravity(true);
  // A single point gives a position but no direction. With the centre rule on, it is the centre of
  // gravity that lands on (5, 5), not the first corner.
  ASSERT_TRUE(list.PlaceOne(0, "((5;5))"));
  XYf cog;
  ASSERT_TRUE(list.GetCenterOfGravity(0, cog));
  EXPECT_NEAR(cog.x, 5, 1e-3);
  EXPECT_NEAR(cog.y, 5, 1e-3);
  EXPECT_FALSE(list.PlaceAll("no numbers"));
  TXPolygonList empty;
  EXPECT_FALSE(empty.MoveAll(false, 1, 1, 0));
  // Placing on an empty list changes nothing, whatever the points.
  for (const char* text : {"((1;2))", "((1;2)(3;4))", "[(0;0)(0;5)(5;5)(5;0)]"}) {
    EXPECT_FALSE(empty.PlaceAll(text)) << text;
    EXPECT_EQ(empty.Count(), 0) << text;
  }
}

TEST(PolygonList, OldTraceRecordsMigrateToVersion4) {
  struct TCase {
    floatArr stored;
    floatArr trace;  // expected record
    floatArr match;
  };
  // Builds an expected record in the current layout: version 4 in entry 0, the listed entries set
  // and the rest 0.
  auto rec = [](std::initializer_list<std::pair<int, float>> set) {
    floatArr t(kCustomTraceLength, 0.0f);
    t[0] = 4;
    for (auto [i, v] : set) t[static_cast<size_t>(i)] = v;
    return t;
  };
  std::vector<TCase> cases;
  {  // version 3, 24 values: last three go to the match record
    floatArr v(24);
    for (int i = 0; i < 24; ++i) v[static_cast<size_t>(i)] = static_cast<float>(i);
    v[0] = 3;
    floatArr t(v.begin(), v.begin() + 21);
    t[0] = 4;
    // Entry 0 of the match record is a version number too, so a 4 is put in front of the three
    // values taken over.
    cases.push_back({v, t, {4, 21, 22, 23}});
  }
  {  // version 1, 19 values: a maximum threshold of 150, switched off
    floatArr v(19, 2.0f);
    v[0] = 1;
    floatArr t(v);
    t[0] = 4;
    t.push_back(0);
    t.push_back(150);
    cases.push_back({v, t, {}});
  }
  // 6 values: repeated, 3 at entry 13
  cases.push_back({{1, 2, 3, 4, 5, 6},
                   rec({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 1}, {8, 2}, {9, 3},
                        {10, 4}, {11, 5}, {12, 6}, {13, 3}}),
                   {}});
  {  // unversioned, 17 values with the percent threshold on
    floatArr v(17);
    // The values 10 to 26 are all different, so one that lands in the wrong entry shows up.
    for (int i = 0; i < 17; ++i) v[static_cast<size_t>(i)] = static_cast<float>(10 + i);
    floatArr t = rec({});
    for (int i = 0; i < 12; ++i) t[static_cast<size_t>(i + 1)] = v[static_cast<size_t>(i)];
    // The first twelve values moved up by one to make room for the version. The last value, 26,
    // goes to entry 13 and 22 to entry 14, entry 15 stays 0, and 23, 24 and 25 fill entries 16 to
    // 18.
    t[13] = v[16], t[14] = v[12], t[15] = 0, t[16] = v[13], t[17] = v[14], t[18] = v[15];
    t[19] = 0, t[20] = 150;
    cases.push_back({v, t, {}});
  }
  for (const TCase& c : cases) {
    TXPolygon p;
    // The match text passed here is never expected back: with these old trace records the match
    // comes out of the trace itself, as in the version 3 case, or stays empty.
    p.SetCustomSettings(PolygonFloatsToText(c.stored), "((4)(1)(50)(0))");
    EXPECT_EQ(p.CustomTrace, c.trace) << c.stored.size() << " values";
    EXPECT_EQ(p.CustomMatch, c.match) << c.stored.size() << " values";
  }
  TXPolygon keep;
  keep.CustomTrace = rec({});
  keep.SetCustomSettings("()", "");
  EXPECT_EQ(keep.CustomTrace, rec({}));  // a text without values changes nothing
}

TEST(PolygonList, LinkedPolygonFollowsTheResultAndSurvivesItsTool) {
  RegisterPointsTool();
  testtools::RegisterTestTools();
  TChecker checker;
  auto* source = dynamic_cast<TPointsTool*>(checker.AddTool(0, "TPointsTool", "Src"));
  TCustomCheckerTool* user = checker.AddTool(1, "TValueTool", "User");
  ASSERT_TRUE(source && user);
  source->SetXYArrayValue("Shape", Square());
  TXPolygonList list(user);
  list.Add();
  // Text that names a tool's result makes the polygon a link. Points are then read from the tool
  // on request, so the new values set further down appear without setting the text again.
  list.SetPolygonText(0, "Src.Shape");
  EXPECT_TRUE(list.UsesTool(source));
  EXPECT_FALSE(list.UsesTool(user));
  ExpectPoints(list.GetPoints(0), Square());
  EXPECT_EQ(list.GetPolygonTextAs(0, 1), "Src.Shape");
  source->SetXYArrayValue("Shape", {{1, 1}, {2, 2}, {3, 1}});
  EXPECT_EQ(list.GetPolygonText(0), "((1;1)(2;2)(3;1))");
  TVrkXInifile doc("x");
  doc.SetXml(list.SaveToText());
  // The document stores the link and not the points of the moment, so a reloaded list would follow
  // the tool again.
  EXPECT_EQ(doc.ReadString("0", "Polygon", ""), "Src.Shape");
  // moving turns it into a points polygon
  TXPolygonList moved(user);
  moved.Assign(list);
  // The move changes only the copy. It takes the current points, shifts them by (0, -1) so that
  // (1, 1) lands on (1, 0), and stores them as its own, which ends the link.
  ASSERT_TRUE(moved.MoveAll(false, 1, 0, 0));
  EXPECT_FALSE(moved.UsesTool(source));
  ExpectPoints(moved.GetPoints(0), {{1, 0}, {2, 1}, {3, 0}});
  // the source goes away: the link reads as no points
  checker.DeleteTool(0);
  // The list still holds the link when its tool is deleted. Reading must cope with that and gives
  // no points, not the last ones seen.
  EXPECT_TRUE(list.GetPoints(0).empty());
}

}  // namespace
