/*
 * Edits the polygon list of the external polygon tools with command texts and checks what they
 * publish. Commands and result names count polygons from 1, while Polygons().GetPoints counts from
 * 0. Running the tool turns the list into the results "Count" and "Polygon[n]" and into overlay
 * items. The last test covers TExternalPolygon2, whose results can also be restored from the
 * store, apart from the list.
 */
#include "ExternalFixture.h"
#include "checker/DynVar.h"
#include "tools/external/ExternalPolygon.h"

namespace zyl::externaltest {
namespace {

using Polygons = ExternalFixture;

// Reads the result of polygon n, counted from 1. The getter's own answer is ignored: callers judge
// by the points and, if they pass it, the valid flag.
XYfArr Poly(TCustomCheckerTool& t, int n, bool* valid = nullptr) {
  XYfArr a;
  bool v = false;
  t.GetXYArrayValue(TCustomCheckerTool::IndexedName("Polygon", n), a, v);
  if (valid) *valid = v;
  return a;
}

TEST_F(Polygons, SetWithNumberExtendsTheList) {
  auto* p = Add<TExternalPolygon>("P");
  EXPECT_TRUE(Cmd(*p, "SET;OBJECT=ROI;NUMBER=3;VALUE=(10;20)"));
  // The list was empty, so setting number 3 also creates numbers 1 and 2.
  ASSERT_EQ(p->Polygons().Count(), 3);
  const XYfArr third = p->Polygons().GetPoints(2);
  ASSERT_EQ(third.size(), 1u);
  EXPECT_TRUE(Near(third[0], {10, 20}));
  std::string answer;
  EXPECT_TRUE(Cmd(*p, "GET;OBJECT=COUNT", &answer));
  EXPECT_EQ(answer, "3");
}

// A whole number outside the list is "out of range"; a text that is no whole number, such as x1 or
// 1.5, is "not valid". Number 2 is refused for reading with one polygon present, although SET may
// extend the list; a huge number is refused even there.
TEST_F(Polygons, NumbersOutsideTheListAreRefusedWithTheirMessage) {
  auto* p = Add<TExternalPolygon>("P");
  ASSERT_TRUE(Cmd(*p, "ADD;OBJECT=ROI;VALUE=((0;0)(10;0)(10;10))"));
  struct Case {
    const char* cmd;
    const char* message;
  } cases[] = {
      {"GET;OBJECT=ROI;NUMBER=0", "index \"0\" out of range"},
      {"GET;OBJECT=ROI;NUMBER=2", "index \"2\" out of range"},
      {"GET;OBJECT=TUPLE;NUMBER=-1", "index \"-1\" out of range"},
      {"DELETE;OBJECT=ROI;NUMBER=x1", "index \"x1\" not valid"},
      {"SET;OBJECT=ROI;NUMBER=0;VALUE=(1;1)", "index \"0\" out of range"},
      {"SET;OBJECT=ROI;NUMBER=-5;VALUE=(1;1)", "index \"-5\" out of range"},
      {"SET;OBJECT=ROI;NUMBER=1.5;VALUE=(1;1)", "index \"1.5\" not valid"},
      {"SET;OBJECT=ROI;NUMBER=99999999;VALUE=(1;1)", "out of range"},
  };
  for (const Case& c : cases) {
    errors.clear();
    EXPECT_FALSE(Cmd(*p, c.cmd)) << c.cmd;
    EXPECT_TRUE(HasError(c.message)) << c.cmd;
    EXPECT_EQ(p->Polygons().Count(), 1) << c.cmd;
  }
  // DELETEALL with a key is not the delete-all command.
  EXPECT_FALSE(Cmd(*p, "DELETEALL;X=1"));
  EXPECT_EQ(p->Polygons().Count(), 1);
  std::string answer;
  EXPECT_TRUE(Cmd(*p, "GET;OBJECT=TUPLE;NUMBER=1", &answer));
  // Each point is followed by a comma, the last one too, and coordinates have five decimals.
  EXPECT_EQ(answer, "((0.00000,0.00000),(10.00000,0.00000),(10.00000,10.00000),)");
  EXPECT_TRUE(Cmd(*p, "DELETEALL"));
  EXPECT_EQ(p->Polygons().Count(), 0);
}

TEST_F(Polygons, AMalformedPointsTextIsRefusedWithItsMessageAndTheListStays) {
  auto* p = Add<TExternalPolygon>("P");
  ASSERT_TRUE(Cmd(*p, "ADD;OBJECT=ROI;VALUE=((0;0)(10;0)(10;10))"));
  // The whole list is compared as text, so a changed point would show as well as a changed count.
  const std::string before = p->Polygons().SaveToText();
  for (const char* value : {"[(0;0)!0;10)(10;10)]", "((0;0)(10;x))", "[(1;1)(2;2)"}) {
    // SET with number 2 would extend the list of one polygon. The text therefore has to be parsed
    // before the list grows, or a refused command would leave an empty polygon behind.
    for (const std::string command : {"SET;OBJECT=ROI;VALUE=", "SET;OBJECT=ROI;NUMBER=2;VALUE=", "ADD;OBJECT=ROI;VALUE="}) {
      errors.clear();
      EXPECT_FALSE(Cmd(*p, command + value)) << command << value;
      EXPECT_TRUE(HasError("ERROR: ExecuteCmd polygon \"" + std::string(value) + "\" not valid: ")) << command << value;
      EXPECT_EQ(p->Polygons().SaveToText(), before) << command << value;
    }
  }
  // a lone point still counts as a one-point list
  EXPECT_TRUE(Cmd(*p, "SET;OBJECT=ROI;NUMBER=2;VALUE=(5;6)"));
  EXPECT_EQ(p->Polygons().GetPoints(1).size(), 1u);
}

TEST_F(Polygons, ExecutePublishesEveryPolygon) {
  auto* p = Add<TExternalPolygon>("P");
  ASSERT_TRUE(Cmd(*p, "ADD;OBJECT=ROI;VALUE=((0;0)(10;0)(10;10))"));
  ASSERT_TRUE(Cmd(*p, "ADD;OBJECT=ROI;VALUE=[]"));
  EXPECT_TRUE(Run(*p));
  double n = 0;
  bool v = false;
  p->GetFloatValue("Count", n, v);
  // The empty polygon still counts and keeps its number, but its result is invalid and nothing is
  // drawn for it.
  EXPECT_EQ(n, 2);
  EXPECT_EQ(Poly(*p, 1, &v).size(), 3u);
  EXPECT_TRUE(v);
  EXPECT_TRUE(Poly(*p, 2, &v).empty());
  EXPECT_FALSE(v);
  EXPECT_EQ(CountItems(*p, "Polygon.1"), 1);
  EXPECT_EQ(CountItems(*p, "Polygon.2"), 0);
  // Placing polygon 1 by one point moves it.
  ASSERT_TRUE(Cmd(*p, "SET;OBJECT=ROI;VALUE=(100;100)"));
  EXPECT_TRUE(Near(p->Polygons().GetPoints(0)[0], {100, 100}));
}

TEST_F(Polygons, SecondToolLoadsResultsByPersistenceAndResets) {
  for (bool persistent : {true, false}) {
    list.Clear();
    auto* p = Add<TExternalPolygon2>("P");
    ASSERT_TRUE(Cmd(*p, "ADD;OBJECT=ROI;VALUE=((0;0)(1;0)(1;1))"));
    p->Persistent->Constant = persistent;
    // Results are written past the polygon list, which still holds one triangle: two polygons with
    // 4 and 3 points. What is loaded thus shows its source, the stored results or the list.
    p->SetFloatValue("Count", 2);
    p->SetXYArrayValue("Polygon[1]", {{5, 5}, {6, 5}, {6, 6}, {5, 6}});
    p->SetXYArrayValue("Polygon[2]", {{7, 7}, {8, 8}, {7, 8}});
    Load(Save());
    auto* q = dynamic_cast<TExternalPolygon2*>(list.FindTool("P"));
    ASSERT_NE(q, nullptr);
    double n = 0;
    bool v = false;
    q->GetFloatValue("Count", n, v);
    EXPECT_EQ(n, persistent ? 2 : 1);
    EXPECT_EQ(Poly(*q, 1).size(), persistent ? 4u : 3u);
    EXPECT_TRUE(Run(*q));
    // With persistence the second polygon is still drawn, so a run keeps the restored results
    // instead of rebuilding them from the list.
    EXPECT_EQ(CountItems(*q, "Polygon.2"), persistent ? 1 : 0);
    q->InitValueOnReset->Constant = true;
    // Matters most in the persistent pass, where the count has to drop from 2 back to the single
    // polygon of the list.
    list.ResetAll();
    q->GetFloatValue("Count", n, v);
    EXPECT_EQ(n, 1);
    Poly(*q, 2, &v);
    EXPECT_FALSE(v);
  }
}

}  // namespace
}  // namespace zyl::externaltest
