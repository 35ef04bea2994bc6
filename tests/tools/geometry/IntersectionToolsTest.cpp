// Circle intersection tools on inputs of an earlier tool, with known answers.
#include "GeometryFixture.h"

#include "tools/geometry/CircleCircleIntersect.h"
#include "tools/geometry/CircleLineIntersect.h"

namespace zyl::geotest {

// The circle and line inputs are fields of src that are overwritten for each table row, while the
// tool under test stays the same. A row therefore also shows that nothing is left over from the
// row before it.
class IntersectionToolsTest : public GeometryFixture {};

TEST_F(IntersectionToolsTest, CircleCircleTable) {
  auto* t = Add<TCircleCircleIntersect>("TCircleCircleIntersect", "CC");
  t->Circle1 = CircleRef("C1");
  t->Circle2 = CircleRef("C2");
  // For radii 5 and centres 8 apart, the chord lies at x = (64 + 25 - 25) / 16 = 4 and reaches
  // sqrt(25 - 16) = 3 to each side. Count is not the number of distinct points: touching from
  // inside expects 2 with both points at (5, 0).
  struct Case {
    Cir2f a, b;
    int count;
    XYf p1, p2;
  } cases[] = {
      {{0, 0, 5}, {8, 0, 5}, 2, {4, -3}, {4, 3}},
      {{0, 0, 3}, {8, 0, 5}, 1, {3, 0}, {3, 0}},   // touching from outside
      {{0, 0, 5}, {2, 0, 3}, 2, {5, 0}, {5, 0}},   // touching from inside
      {{0, 0, 5}, {0, 0, 5}, 0, {}, {}},           // concentric (also equal)
      {{0, 0, 5}, {20, 0, 5}, 0, {}, {}},          // apart
      {{0, 0, 5}, {1, 0, 1}, 0, {}, {}},           // one inside the other
      {{0, 0, 0}, {0, 0, 0}, 0, {}, {}},           // zero radii at one point
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "c2 " << c.b.x << "," << c.b.y << " r " << c.b.r);
    src->C1 = c.a;
    src->C2 = c.b;
    Run();
    EXPECT_EQ(t->ReferenceValid, c.count > 0);
    EXPECT_EQ(Status(*t), "");
    ExpectNoNaN(*t);
    bool valid = false;
    EXPECT_EQ(Float(*t, "Count", &valid), c.count);
    EXPECT_TRUE(valid);
    if (c.count == 0) {
      // Count is a valid result even when it is 0, but the points are not. The flag is still true
      // from reading Count, so this read has to clear it.
      Point(*t, "Point1", &valid);
      EXPECT_FALSE(valid);
      EXPECT_TRUE(IsIdentity(t->ChildSystem));
      continue;
    }
    EXPECT_TRUE(Near(Point(*t, "Point1"), c.p1));
    EXPECT_TRUE(Near(Point(*t, "Point2"), c.p2));
    EXPECT_TRUE(Near(Origin(*t), c.p1));
  }
}

TEST_F(IntersectionToolsTest, CircleCircleRefusesBadCircles) {
  auto* t = Add<TCircleCircleIntersect>("TCircleCircleIntersect", "CC");
  t->Circle1 = CircleRef("C1");
  t->Circle2 = CircleRef("C2");
  for (Cir2f bad : {Cir2f{kNaN, 0, 5}, Cir2f{0, 0, std::numeric_limits<float>::infinity()}}) {
    src->C1 = bad;
    // This circle would cross a good one of radius 5 at (0, 0), so the refusal can only come from
    // the bad circle.
    src->C2 = {3, 0, 5};
    Run();
    EXPECT_FALSE(t->ReferenceValid);
    EXPECT_EQ(Status(*t), "Invalid input parameter");
    ExpectNoNaN(*t);
  }
  src->C1 = {0, 0, 5};
  src->Valid = false;  // circles without valid values
  Run();
  EXPECT_EQ(Status(*t), "Invalid input parameter");
}

TEST_F(IntersectionToolsTest, CircleLineTable) {
  auto* t = Add<TCircleLineIntersect>("TCircleLineIntersect", "CLI");
  t->Circle = CircleRef("C1");
  t->Line = LineRef("L1");
  // The line x = 2 passes through the centre and cuts at y = 3 - 5 and 3 + 5. Its direction has
  // length 1 and starts at y = -10, so the crossings lie far beyond the direction vector: the line
  // counts as endless.
  src->C1 = {2, 3, 5};
  struct Case {
    Lin2f l;
    int count;
    std::vector<XYf> points;  // in either order
  } cases[] = {
      {{{2, -10}, {0, 1}}, 2, {{2, -2}, {2, 8}}},   // through the centre
      {{{-3, 0}, {0, 1}}, 1, {{-3, 3}}},            // tangent
      {{{-4, 0}, {0, 1}}, 0, {}},                   // apart
      {{{2, 3}, {0, 0}}, 0, {}},                    // no direction
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.l.p.x << "," << c.l.p.y);
    src->L1 = c.l;
    Run();
    ExpectNoNaN(*t);
    EXPECT_EQ(t->ReferenceValid, c.count > 0);
    EXPECT_EQ(Float(*t, "Count"), c.count);
    if (c.count == 0) continue;
    // The order of two crossings is left open here, so both pairings are accepted; the origin has
    // to follow whichever one is Point1.
    const XYf p1 = Point(*t, "Point1"), p2 = Point(*t, "Point2");
    if (c.count == 1) {
      EXPECT_TRUE(Near(p1, c.points[0], 1e-3));
      EXPECT_TRUE(Near(p2, c.points[0], 1e-3));
    } else {
      EXPECT_TRUE((Near(p1, c.points[0]) && Near(p2, c.points[1])) || (Near(p1, c.points[1]) && Near(p2, c.points[0])));
    }
    EXPECT_TRUE(Near(Origin(*t), p1));
  }
}

}  // namespace zyl::geotest
