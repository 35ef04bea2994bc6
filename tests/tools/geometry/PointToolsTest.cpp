// Point construction tools on inputs of an earlier tool, with known answers.
#include "GeometryFixture.h"

#include "checker/DynVar.h"
#include "tools/geometry/NearestPointOnLine.h"
#include "tools/geometry/PointDistanceTool.h"
#include "tools/geometry/PointFromLines.h"
#include "tools/geometry/PointOnLine.h"

namespace zyl::geotest {

// Points and lines come from src, and the tests compare the constructed point, the values measured
// with it and the origin of the published system. A failed run has to leave the system unchanged
// and publish no NaN.
class PointToolsTest : public GeometryFixture {};

TEST_F(PointToolsTest, PointFromLinesTable) {
  auto* t = Add<TPointFromLines>("TPointFromLines", "PFL");
  t->Line1 = LineRef("L1");
  t->Line2 = LineRef("L2");
  struct Case {
    Lin2f l1, l2;
    bool ok;
    const char* status;
    XYf p;
    double vector, acute;
  } cases[] = {
      {{{0, 0}, {1, 0}}, {{0, 5}, {1, 1}}, true, "", {-5, 0}, 45, 45},
      {{{0, 0}, {1, 0}}, {{0, 5}, {-1, -1}}, true, "", {-5, 0}, -135, 45},
      {{{0, 0}, {0, 3}}, {{2, 2}, {-4, 0}}, true, "", {0, 2}, 90, 90},
      {{{0, 0}, {1, 0}}, {{0, 5}, {2, 0}}, false, "", {}, 0, 0},     // parallel: silent
      {{{0, 0}, {1, 0}}, {{7, 0}, {-3, 0}}, false, "", {}, 0, 0},    // collinear: silent
      {{{0, 0}, {0, 0}}, {{0, 5}, {1, 1}}, false, "Invalid input parameter", {}, 0, 0},
      {{{0, kNaN}, {1, 0}}, {{0, 5}, {1, 1}}, false, "Invalid input parameter", {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line 2 " << c.l2.p.x << "," << c.l2.p.y << " d " << c.l2.d.x << "," << c.l2.d.y);
    src->L1 = c.l1;
    src->L2 = c.l2;
    Run();
    EXPECT_EQ(t->ReferenceValid, c.ok);
    EXPECT_EQ(Status(*t), c.status);
    ExpectNoNaN(*t);
    // The flag starts as true, so a failed result has to clear it actively.
    bool valid = true;
    const XYf p = Point(*t, "Point", &valid);
    EXPECT_EQ(valid, c.ok);
    if (!c.ok) {
      EXPECT_TRUE(IsIdentity(t->ChildSystem));
      continue;
    }
    EXPECT_TRUE(Near(p, c.p));
    EXPECT_TRUE(Near(Origin(*t), c.p));
    EXPECT_NEAR(Float(*t, "VectorAngle"), c.vector, 1e-3);
    EXPECT_NEAR(Float(*t, "AcuteAngle"), c.acute, 1e-3);
    // The two angles add up to 180; for perpendicular lines both are 90.
    EXPECT_NEAR(Float(*t, "ObtuseAngle"), 180 - c.acute, 1e-3);
  }
}

TEST_F(PointToolsTest, NearestPointOnLineTable) {
  auto* t = Add<TNearestPointOnLine>("TNearestPointOnLine", "NP");
  t->Point = PointRef("P1");
  t->Line = LineRef("L1");
  src->L1 = {{0, 0}, {10, 0}};
  // pos is a length along the line and not a fraction: the foot (3, 0) on a line of length 10
  // gives 3. It is negative before the start and may exceed the length, as in -2 and 12, while
  // distance has no sign.
  struct Case {
    XYf q;
    XYf foot;
    double distance, pos;
  } cases[] = {{{3, 4}, {3, 0}, 4, 3}, {{-2, 1}, {-2, 0}, 1, -2}, {{12, -5}, {12, 0}, 5, 12}, {{4, 0}, {4, 0}, 0, 4}};
  for (const Case& c : cases) {
    src->P1 = c.q;
    Run();
    ASSERT_TRUE(t->ReferenceValid);
    EXPECT_TRUE(Near(Point(*t, "Point"), c.foot));
    EXPECT_NEAR(Float(*t, "Distance"), c.distance, 1e-4);
    EXPECT_NEAR(Float(*t, "PointPos"), c.pos, 1e-4);
    EXPECT_TRUE(Near(Origin(*t), c.foot));
  }
  // The last row puts the point on the line itself, so the distance items are expected even for a
  // distance of 0.
  EXPECT_EQ(CountItems(*t, "Distance"), 1);
  EXPECT_EQ(CountItems(*t, "Linedistance"), 1);
  src->L1 = {{1, 1}, {0, 0}};
  Run();
  EXPECT_FALSE(t->ReferenceValid);
  EXPECT_EQ(Status(*t), "Invalid input parameter");
  ExpectNoNaN(*t);
}

TEST_F(PointToolsTest, PointOnLineTable) {
  auto* t = Add<TPointOnLine>("TPointOnLine", "POL");
  t->Line = LineRef("L1");
  src->L1 = {{0, 0}, {10, 0}};
  // Unit 0 takes the position as a fraction of the line, so 0.5 * 10 gives x = 5; unit 1 takes it
  // as a length. The unknown unit 7 acts like a fraction, 0.25 * 10 = 2.5. Positions outside the
  // line are not clamped.
  struct Case {
    int unit;
    float position;
    XYf p;
  } cases[] = {{0, 0.5f, {5, 0}}, {1, 5, {5, 0}}, {0, 1.5f, {15, 0}}, {1, -2, {-2, 0}}, {7, 0.25f, {2.5f, 0}}};
  for (const Case& c : cases) {
    t->Unit->Constant = c.unit;
    t->Position->Constant = c.position;
    Run();
    ASSERT_TRUE(t->ReferenceValid);
    EXPECT_TRUE(Near(Point(*t, "Point"), c.p));
    EXPECT_TRUE(Near(Origin(*t), c.p));
  }
  // A zero direction: false without a status text.
  src->L1 = {{3, 3}, {0, 0}};
  Run();
  EXPECT_FALSE(t->ReferenceValid);
  EXPECT_EQ(Status(*t), "");
  ExpectNoNaN(*t);
}

TEST_F(PointToolsTest, PointOnLineLinkedPosition) {
  auto* t = Add<TPointOnLine>("TPointOnLine", "POL");
  t->Line = LineRef("L1");
  src->L1 = {{0, 0}, {0, 8}};
  src->N = 0.25;
  // Unit is not set in this test, and the expected point shows that the linked value is a
  // fraction: 0.25 * 8 = 2.
  t->Position->SetLinkedItem(list.FindResultItem("Src.N"));
  EXPECT_TRUE(t->DependsOn(src));
  Run();
  EXPECT_TRUE(Near(Point(*t, "Point"), {0, 2}));
}

TEST_F(PointToolsTest, PointDistanceTable) {
  auto* t = Add<TPointDistanceTool>("TPointDistanceTool", "PD");
  t->Point1 = PointRef("P1");
  t->Point2 = PointRef("P2");
  // Coincident points are accepted with distance 0, while TLineFromPoints refuses them because it
  // needs a direction. The angle is folded, so (10, 0) to (0, 0) gives 0 and not 180.
  struct Case {
    XYf p1, p2;
    bool ok;
    double distance, angle;
  } cases[] = {{{2, 2}, {2, 2}, true, 0, 0},  // coincident points are valid
               {{10, 0}, {0, 0}, true, 10, 0},
               {{0, 0}, {0, -3}, true, 3, -90},
               {{0, 0}, {kNaN, 1}, false, 0, 0}};
  for (const Case& c : cases) {
    src->P1 = c.p1;
    src->P2 = c.p2;
    Run();
    EXPECT_EQ(t->ReferenceValid, c.ok);
    ExpectNoNaN(*t);
    if (!c.ok) {
      EXPECT_EQ(Status(*t), "Invalid input parameter");
      continue;
    }
    EXPECT_NEAR(Float(*t, "Distance"), c.distance, 1e-4);
    EXPECT_NEAR(Float(*t, "Angle"), c.angle, 1e-3);
    const Lin2f l = Line(*t, "Line");
    EXPECT_TRUE(Near(l.p, c.p1));
    // Unlike Angle, the line keeps the direction from the first point to the second.
    EXPECT_TRUE(Near(l.d, {c.p2.x - c.p1.x, c.p2.y - c.p1.y}));
    EXPECT_TRUE(IsIdentity(t->ChildSystem));
  }
}

}  // namespace zyl::geotest
