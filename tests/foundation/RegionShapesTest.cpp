/*
 * Checks the builders that turn centres, lengths, extents and angles in degrees into lines and
 * polygons, and the functions that recover a rectangle from its points. Rectangles are built and
 * then measured again, so corner order and angle sign must agree between the two directions.
 * Expected values are worked out by hand, with a tolerance where sines and cosines come in.
 */
#include <gtest/gtest.h>

#include "foundation/RegionShapes.h"
#include "foundation/VectorAlgebra.h"

using namespace zyl;

namespace {

void expectPoints(const XYfArr& got, const XYfArr& want, double tol) {
  // Stops the helper on a size mismatch, so the loop cannot index past the end of want.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_TRUE(SameXYf(got[i], want[i], tol)) << i << ": (" << got[i].x << ", " << got[i].y << ")";
}

}  // namespace

TEST(RegionShapesLines, FromPointOrCentreLengthAndAngle) {
  // p is the start point and d the vector to the end point, not a unit direction.
  Lin2f l = LineFromPointLengthAngle(1, 2, 10, 0);
  EXPECT_TRUE(SameXYf(l.p, {1, 2}, 0));
  EXPECT_TRUE(SameXYf(l.d, {10, 0}, 0));
  l = LineFromPointLengthAngle(0, 0, 2, 60);
  // 2 * cos 60° = 1 and 2 * sin 60° = 1.7320508, so angles turn from x towards y.
  EXPECT_TRUE(SameXYf(l.d, {1, 1.7320508f}, 1e-6));
  EXPECT_TRUE(SameXYf(LineCenterPoint(l), {0.5f, 0.8660254f}, 1e-6));

  // The start lies half the vector before the centre: (0, 0) - (0, 10) / 2 = (0, -5).
  l = LineFromCenterLengthAngle(0, 0, 10, 90);
  EXPECT_TRUE(SameXYf(l.p, {0, -5}, 1e-6));
  EXPECT_TRUE(SameXYf(AddXYf(l.p, l.d), {0, 5}, 1e-6));
  EXPECT_TRUE(SameXYf(LineCenterPoint(l), {0, 0}, 1e-6));

  expectPoints(LinePointsFromPointLengthAngle(3, 4, 5, 180), {{3, 4}, {-2, 4}}, 1e-6);
  expectPoints(LinePointsFromCenterLengthAngle(3, 4, 6, -90), {{3, 7}, {3, 1}}, 1e-6);
}

TEST(RegionShapesRectangles, CornersAndBoundingBox) {
  const XYfArr rect = RectanglePolygon(10, 20, 4, 6);
  // Extents are full widths: 10 ± 2 and 20 ± 3. The corners run from the low one along x first.
  expectPoints(rect, {{8, 17}, {12, 17}, {12, 23}, {8, 23}}, 0);
  float cx = 0, cy = 0, xe = 0, ye = 0;
  ASSERT_TRUE(PolygonToRectangle(rect, cx, cy, xe, ye));
  EXPECT_EQ(cx, 10);
  EXPECT_EQ(cy, 20);
  EXPECT_EQ(xe, 4);
  EXPECT_EQ(ye, 6);
  // More than four points: the box of all.
  ASSERT_TRUE(PolygonToRectangle({{0, 0}, {2, 1}, {1, 5}, {-1, 2}, {3, 3}}, cx, cy, xe, ye));
  // x runs from -1 to 3 and y from 0 to 5, so the centre is (1, 2.5) and the extents are 4 and 5.
  EXPECT_EQ(cx, 1);
  EXPECT_EQ(cy, 2.5f);
  EXPECT_EQ(xe, 4);
  EXPECT_EQ(ye, 5);

  expectPoints(RotatedRectanglePolygon(10, 20, 4, 6, 0), rect, 0);
  // 90°: the x extent turns into y.
  XYfArr r90 = RotatedRectanglePolygon(10, 20, 4, 6, 90);
  ASSERT_TRUE(PolygonToRectangle(r90, cx, cy, xe, ye));
  EXPECT_NEAR(xe, 6, 1e-5);
  EXPECT_NEAR(ye, 4, 1e-5);
  EXPECT_NEAR(cx, 10, 1e-5);
}

// Fewer than four points, or points without extent in one direction, give no rectangle. The
// outputs start at -1 to show that a refusal leaves them untouched.
TEST(RegionShapesRectangles, DegenerateInputsAreRefused) {
  struct Case { const char* what; XYfArr pts; };
  const Case cases[] = {
      {"three points", {{0, 0}, {1, 0}, {1, 1}}},
      {"collinear along x", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {"empty", {}},
  };
  float cx = -1, cy = -1, xe = -1, ye = -1, a = -1;
  EXPECT_FALSE(PolygonToRectangle({{0, 5}, {0, 1}, {0, 2}, {0, 3}}, cx, cy, xe, ye));
  for (const Case& c : cases) {
    EXPECT_FALSE(PolygonToRectangle(c.pts, cx, cy, xe, ye)) << c.what;
    EXPECT_FALSE(PolygonToRotatedRectangle(c.pts, cx, cy, xe, ye, a)) << c.what;
    EXPECT_EQ(cx, -1) << c.what;
    EXPECT_EQ(a, -1) << c.what;
  }
}

// The angle follows the edge from the first to the second point, not the shape. That is why a 3 x
// 3 square returns -179 and a 2 x 6 rectangle at 90 keeps its extents unswapped.
TEST(RegionShapesRectangles, RotatedRoundTrip) {
  struct Case { float cx, cy, xe, ye, angle; };
  const Case cases[] = {{0, 0, 10, 2, 30},     {5, -3, 4, 8, -45},  {100, 200, 30, 10, 180},
                        {1, 1, 2, 6, 90},      {-7, 2, 3, 3, -179}, {12.5f, 40, 1, 20, 135},
                        {0, 0, 10, 2, 0.5f}};
  for (const Case& c : cases) {
    XYfArr pts = RotatedRectanglePolygon(c.cx, c.cy, c.xe, c.ye, c.angle);
    float cx, cy, xe, ye, a;
    ASSERT_TRUE(PolygonToRotatedRectangle(pts, cx, cy, xe, ye, a)) << c.angle;
    EXPECT_NEAR(cx, c.cx, 1e-4) << c.angle;
    EXPECT_NEAR(cy, c.cy, 1e-4) << c.angle;
    EXPECT_NEAR(xe, c.xe, 1e-4) << c.angle;
    EXPECT_NEAR(ye, c.ye, 1e-4) << c.angle;
    EXPECT_NEAR(a, c.angle, 1e-3) << c.angle;  // a 1-pixel edge near 40: corners good to 4e-6
  }
}

TEST(RegionShapesRectangles, QuadrilateralGivesTheEnclosingRectangleOfTheFirstEdge) {
  // First edge along x; the longer diagonal p0-p2 from (0, 0) to (6, 4) has its midpoint at
  // (3, 2); the corners moved there span x in [−3, 3] and y in [−2, 2].
  const XYfArr quad{{0, 0}, {4, 0}, {6, 4}, {1, 3}, {99, 99}};
  // The fifth point, far outside, must have no influence. The shorter diagonal from (4, 0) to (1,
  // 3) would have put the centre at (2.5, 1.5).
  float cx, cy, xe, ye, a;
  ASSERT_TRUE(PolygonToRotatedRectangle(quad, cx, cy, xe, ye, a));
  EXPECT_FLOAT_EQ(cx, 3);
  EXPECT_FLOAT_EQ(cy, 2);
  EXPECT_FLOAT_EQ(xe, 6);
  EXPECT_FLOAT_EQ(ye, 4);
  EXPECT_FLOAT_EQ(a, 0);
}
