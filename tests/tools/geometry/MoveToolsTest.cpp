// Move tools on inputs of an earlier tool, with known answers.
#include "GeometryFixture.h"

#include "checker/DynVar.h"
#include "tools/geometry/MoveLine.h"
#include "tools/geometry/MovePoint.h"
#include "tools/geometry/MovePolygon.h"

namespace zyl::geotest {

namespace {
// Sets the constants of both components; a component that is linked takes its value from the link,
// as the linked tests below show.
void SetTranslation(TDynXYf* t, XYf v) {
  t->X->Constant = v.x;
  t->Y->Constant = v.y;
}
}  // namespace

// Adds overlay access by name to the shared fixture, since some properties, such as whether a
// polygon is closed, are checked on the drawn item and not on a result value.
class MoveToolsTest : public GeometryFixture {
 protected:
  // The item of that name in the tool's overlay, none when absent.
  static const TOverlayItem* Item(TVisualCheckerTool& t, const std::string& name) {
    // A tool without an overlay gives null just like a missing name. The first match is returned,
    // and the item still belongs to the overlay.
    TOverlay* o = t.Overlay();
    for (int i = 0; o && i < o->GetCount(); ++i)
      if (o->GetItem(i)->name == name) return o->GetItem(i);
    return nullptr;
  }
};

TEST_F(MoveToolsTest, MovePointAndLine) {
  auto* mp = Add<TMovePoint>("TMovePoint", "MP");
  auto* ml = Add<TMoveLine>("TMoveLine", "ML");
  mp->Point = PointRef("P1");
  ml->Line = LineRef("L1");
  src->P1 = {10, 20};
  src->L1 = {{0, 0}, {10, 0}};
  // The point becomes (10 + 5, 20 - 5) = (15, 15). For the line only the start moves, to (0, 3);
  // its direction has to stay (10, 0), because a translation does not turn or stretch it.
  SetTranslation(mp->Translation, {5, -5});
  SetTranslation(ml->Translation, {0, 3});
  Run();
  ASSERT_TRUE(mp->ReferenceValid);
  EXPECT_TRUE(Near(Point(*mp, "Point"), {15, 15}));
  EXPECT_TRUE(Near(Origin(*mp), {15, 15}));
  ASSERT_TRUE(ml->ReferenceValid);
  const Lin2f l = Line(*ml, "Line");
  EXPECT_TRUE(Near(l.p, {0, 3}));
  EXPECT_TRUE(Near(l.d, {10, 0}));
  EXPECT_TRUE(Near(Origin(*ml), {0, 3}));
  EXPECT_EQ(CountItems(*mp, "PointIn"), 1);
  EXPECT_EQ(CountItems(*mp, "Point"), 1);
  EXPECT_EQ(CountItems(*ml, "LineIn"), 1);
}

TEST_F(MoveToolsTest, MovePointFollowsLinkedTranslation) {
  auto* mp = Add<TMovePoint>("TMovePoint", "MP");
  mp->Point = PointRef("P1");
  src->P1 = {1, 1};
  src->N = 4;
  // Only Y is linked and X is left alone, so the point moves from (1, 1) to (1, 1 + 4).
  mp->Translation->Y->SetLinkedItem(list.FindResultItem("Src.N"));
  EXPECT_TRUE(mp->DependsOn(src));
  Run();
  EXPECT_TRUE(Near(Point(*mp, "Point"), {1, 5}));
}

TEST_F(MoveToolsTest, MoveRefusesBadInputs) {
  auto* mp = Add<TMovePoint>("TMovePoint", "MP");
  auto* ml = Add<TMoveLine>("TMoveLine", "ML");
  mp->Point = PointRef("P1");
  ml->Line = LineRef("L1");
  src->P1 = {kNaN, 0};
  src->L1 = {{0, 0}, {kNaN, 1}};
  Run();
  // The casts bring both pointers to one type, which a braced list in a range loop needs.
  for (TCustomCheckerTool* t : {static_cast<TCustomCheckerTool*>(mp), static_cast<TCustomCheckerTool*>(ml)}) {
    EXPECT_FALSE(t->ReferenceValid);
    EXPECT_EQ(Status(*t), "Invalid input parameter");
    EXPECT_TRUE(IsIdentity(t->ChildSystem));
    ExpectNoNaN(*t);
  }
  // A translation that is not a number never reaches the result.
  src->P1 = {1, 1};
  src->N = std::nan("");
  mp->Translation->X->SetLinkedItem(list.FindResultItem("Src.N"));
  Run();
  EXPECT_FALSE(mp->ReferenceValid);
  ExpectNoNaN(*mp);
}

TEST_F(MoveToolsTest, MovePolygonForms) {
  auto* t = Add<TMovePolygon>("TMovePolygon", "MPG");
  SetTranslation(t->Translation, {1, 1});
  // Square brackets mean a closed polygon, round and curly ones an open one. Semicolons or commas
  // may separate coordinates, and a trailing comma adds no point, so all forms expect the same
  // three points.
  struct Case {
    const char* text;
    bool closed;
  } cases[] = {{"[(0;0)(10;0)(10;10)]", true},
               {"((0,0),(10,0),(10,10),)", false},
               {"((0;0)(10;0)(10;10))", false},
               {"{(0;0)(10;0)(10;10)}", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    t->Polygon->Constant = c.text;
    Run();
    ASSERT_TRUE(t->ReferenceValid);
    XYfArr pts;
    bool valid = false;
    ASSERT_TRUE(t->GetXYArrayValue("Polygon", pts, valid));
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_TRUE(Near(pts[0], {1, 1}));
    EXPECT_TRUE(Near(pts[1], {11, 1}));
    EXPECT_TRUE(Near(pts[2], {11, 11}));
    // A missing item and an item of another type both end up null here, so the ASSERT below covers
    // either case before closed is read.
    auto* in = dynamic_cast<const TOverlayPolygon*>(Item(*t, "PolygonIn"));
    auto* out = dynamic_cast<const TOverlayPolygon*>(Item(*t, "Polygon"));
    ASSERT_TRUE(in && out);
    EXPECT_EQ(in->closed, c.closed);
    EXPECT_EQ(out->closed, c.closed);
  }
  t->Polygon->Constant = "";
  Run();
  EXPECT_FALSE(t->ReferenceValid);
  EXPECT_EQ(Status(*t), "");
  // Earlier runs drew a polygon, so this also checks that a failed run does not leave the old one
  // in the overlay.
  EXPECT_EQ(CountItems(*t, "Polygon"), 0);
}

TEST_F(MoveToolsTest, MovePolygonLinkedText) {
  auto* t = Add<TMovePolygon>("TMovePolygon", "MPG");
  src->T = "[(2;2)(4;2)(4;4)]";
  t->Polygon->SetLinkedItem(list.FindResultItem("Src.T"));
  // Moving by -2 in y takes (2, 2) to (2, 0) and (4, 4) to (4, 2).
  SetTranslation(t->Translation, {0, -2});
  Run();
  ASSERT_TRUE(t->ReferenceValid);
  XYfArr pts;
  bool valid = false;
  t->GetXYArrayValue("Polygon", pts, valid);
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_TRUE(Near(pts[0], {2, 0}));
  EXPECT_TRUE(Near(pts[2], {4, 2}));
}

}  // namespace zyl::geotest
