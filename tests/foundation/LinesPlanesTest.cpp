/*
 * Checks the line, plane, circle, pose and polygon functions against results worked out by hand,
 * then against the same formulas evaluated in double and rounded to float. Lines are kept as a
 * start p and a direction d that is the whole step to the end, so parameter 0 is the start and 1
 * the end; poses are twelve floats, nine for the rotation and three for the translation. The
 * rounding tests ask for exact equality, so a change in the precision of the arithmetic inside a
 * function can fail them even where the geometry stays right.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "foundation/LinesPlanes.h"
#include "foundation/Poses.h"

using namespace zyl;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A size mismatch ends this helper before it can index past the shorter array; the calling test
// carries on.
void expectPoints(const XYfArr& got, const XYfArr& want, double tol) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_TRUE(SameXYf(got[i], want[i], tol)) << i << ": (" << got[i].x << ", " << got[i].y << ")";
}

bool isZeroLine(const Lin2f& l) { return l.p.x == 0 && l.p.y == 0 && l.d.x == 0 && l.d.y == 0; }

}  // namespace

TEST(LinesPlanes2D, ConstructionsAndAngles) {
  Lin2f l = Lin2fFromPoints({1, 2}, {5, 8});
  EXPECT_TRUE(SameXYf(l.d, {4, 6}, 0));
  EXPECT_TRUE(SameXYf(Lin2fEnd(l), {5, 8}, 0));
  EXPECT_TRUE(SameXYf(PointOnLin2f(l, 0.5), {3, 5}, 0));
  // The new start is (1, 2) + 0.25 * (4, 6) = (2, 3.5), and the direction shrinks with the
  // parameter range: 0.5 * (4, 6) = (2, 3).
  Lin2f sub = SubLin2f(l, 0.25, 0.75);
  EXPECT_TRUE(SameXYf(sub.p, {2, 3.5f}, 0));
  EXPECT_TRUE(SameXYf(sub.d, {2, 3}, 0));
  EXPECT_TRUE(SameXYf(PerpLin2fAtStart(l).d, {-6, 4}, 0));
  EXPECT_TRUE(SameXYf(PerpLin2fAtMid(l).p, {3, 5}, 0));
  EXPECT_FLOAT_EQ(LengthXYf(UnitDirLin2f(l).d), 1);

  EXPECT_FLOAT_EQ(AngleLin2f({{0, 0}, {0, 3}}), float(kPi / 2));
  EXPECT_FLOAT_EQ(AngleLin2f({{0, 0}, {-1, 1}}), float(kPi / 4));  // asin folds into [−π/2, π/2]
  EXPECT_EQ(AngleLin2f({{0, 0}, {0, 0}}), 0);
  EXPECT_FLOAT_EQ(AngleBetweenLin2f({{0, 0}, {1, 0}}, {{5, 5}, {0, 2}}), float(kPi / 2));
  // The full angle here is -3π/4; the arcsine folds it to -π/4.
  EXPECT_FLOAT_EQ(AngleBetweenLin2f({{0, 0}, {1, 0}}, {{0, 0}, {-1, -1}}), float(-kPi / 4));
}

TEST(LinesPlanes2D, IntersectionAndProjection) {
  // ts.x is the parameter on the first line and ts.y the one on the second; the return value is
  // the determinant of the two directions.
  XYf ts{-1, -1};
  EXPECT_NE(IntersectLin2f({{0, 0}, {2, 0}}, {{1, -1}, {0, 2}}, ts), 0);
  EXPECT_TRUE(SameXYf(ts, {0.5f, 0.5f}, 0));
  // Lines meeting outside both segments.
  Lin2f a{{0, 0}, {1, 1}}, b{{4, 0}, {-1, 1}};
  // The determinant is 1 * (-1) - 1 * 1 = -2. Both parameters come out as 2, past the ends of the
  // segments, and are reported without clamping.
  EXPECT_EQ(IntersectLin2f(a, b, ts), -2);
  EXPECT_TRUE(SameXYf(PointOnLin2f(a, ts.x), PointOnLin2f(b, ts.y), 1e-6));
  EXPECT_TRUE(SameXYf(ts, {2, 2}, 1e-6));
  // Parallel and degenerate: 0, ts untouched.
  ts = {7, 7};
  EXPECT_EQ(IntersectLin2f({{0, 0}, {1, 1}}, {{0, 1}, {2, 2}}, ts), 0);
  EXPECT_EQ(IntersectLin2f({{0, 0}, {0, 0}}, {{0, 1}, {2, 2}}, ts), 0);
  EXPECT_TRUE(SameXYf(ts, {7, 7}, 0));

  EXPECT_FLOAT_EQ(ProjectParamLin2f({3, 5}, {{1, 1}, {4, 0}}), 0.5f);
  // (-3 - 1) * 4 / 16 = -1: the parameter is not held to 0..1. A line of zero length gives 0
  // instead of a division by zero.
  EXPECT_FLOAT_EQ(ProjectParamLin2f({-3, 5}, {{1, 1}, {4, 0}}), -1);
  EXPECT_EQ(ProjectParamLin2f({3, 5}, {{1, 1}, {0, 0}}), 0);
}

TEST(LinesPlanes2D, HomogeneousLines) {
  // The line x = 3 going in +y: normal (−1, 0), c = 3.
  XYZf h = Lin2fToHomlin({{3, 0}, {0, 2}});
  EXPECT_TRUE(SameXYZf(h, {-1, 0, 3}, 0));
  // Normalising gives a unit normal and a third entry that is not positive, flipping the signs
  // where needed: (0, 4, 8) is divided by 4 and becomes (0, -1, -2). A zero normal gives zeros.
  XYZf n = NormalizeHomlin(h);
  EXPECT_TRUE(SameXYZf(n, {1, 0, -3}, 0));
  EXPECT_TRUE(SameXYZf(NormalizeHomlin({0, 4, 8}), {0, -1, -2}, 0));
  EXPECT_TRUE(SameXYZf(NormalizeHomlin({3, 4, -10}), {0.6f, 0.8f, -2}, 1e-6));
  EXPECT_TRUE(SameXYZf(NormalizeHomlin({0, 0, 5}), {0, 0, 0}, 0));
  Lin2f l = HomlinToLin2f({2, 0, -6});  // x = 3
  EXPECT_TRUE(SameXYf(l.p, {3, 0}, 0));
  EXPECT_TRUE(SameXYf(l.d, {0, -1}, 0));
  // Round trip through a general line: the points stay on it.
  Lin2f g{{1, 2}, {3, -4}};
  Lin2f back = HomlinToLin2f(Lin2fToHomlin(g));
  // With a unit normal the sum below is the distance from the line. The homogeneous form holds no
  // start or length, so the round trip is checked for points on the line and, by the absolute
  // cross product, for direction up to sign.
  XYZf hg = NormalizeHomlin(Lin2fToHomlin(g));
  for (XYf p : {back.p, Lin2fEnd(back)}) EXPECT_NEAR(hg.x * p.x + hg.y * p.y + hg.z, 0, 1e-5);
  EXPECT_NEAR(std::fabs(CrossXYf(UnitXYf(back.d), UnitXYf(g.d))), 0, 1e-6);

  Lin2f t = TransformLin2f({{1, 0}, {1, 0}}, RotationM33f(kPi / 2));
  EXPECT_TRUE(SameXYf(t.p, {0, 1}, 1e-7));
  EXPECT_TRUE(SameXYf(t.d, {0, 1}, 1e-7));
}

TEST(LinesPlanes2D, ClipLineToRect) {
  const Box2f box{{0, 0}, {10, 10}};
  struct Case { Lin2f l; Lin2f want; bool zero; };
  // Clipping keeps the direction of travel, so the backwards line enters at x = 10 and runs by
  // -10. A vertical line on the box's edge counts as inside at min.x and outside at max.x. A miss
  // is reported as a line of zeros, which isZeroLine recognises.
  const Case cases[] = {
      {{{-5, 5}, {20, 0}}, {{0, 5}, {10, 0}}, false},     // through, along x
      {{{15, 5}, {-20, 0}}, {{10, 5}, {-10, 0}}, false},  // through, backwards
      {{{2, 2}, {3, 3}}, {{2, 2}, {3, 3}}, false},        // inside
      {{{-5, -5}, {20, 20}}, {{0, 0}, {10, 10}}, false},  // diagonal
      {{{20, 20}, {5, 1}}, {}, true},                     // wholly outside
      {{{-5, 20}, {30, 0}}, {}, true},                    // parallel, beyond max.y
      {{{10, 2}, {0, 5}}, {}, true},                      // vertical on x = max.x
      {{{0, 2}, {0, 5}}, {{0, 2}, {0, 5}}, false},        // vertical on x = min.x
  };
  for (const Case& c : cases) {
    Lin2f r = ClipLineToRect(c.l, box);
    if (c.zero) {
      EXPECT_TRUE(isZeroLine(r)) << c.l.p.x << "," << c.l.p.y;
    } else {
      EXPECT_TRUE(SameXYf(r.p, c.want.p, 1e-5)) << c.l.p.x << "," << c.l.p.y;
      EXPECT_TRUE(SameXYf(r.d, c.want.d, 1e-5)) << c.l.p.x << "," << c.l.p.y;
    }
  }
  Lin2f r = ClipLineToIntRect({{-5, 5}, {20, 0}}, {{0, 0}, {10, 10}});
  EXPECT_TRUE(SameXYf(r.p, {0, 5}, 0));
}

TEST(LinesPlanes3D, LinesAndPlanes) {
  Lin3f l = Lin3fFromPoints({1, 2, 3}, {3, 2, 7});
  EXPECT_TRUE(SameXYZf(l.d, {2, 0, 4}, 0));
  EXPECT_TRUE(SameXYZf(Lin3fEnd(l), {3, 2, 7}, 0));
  EXPECT_TRUE(SameXYZf(PointOnLin3f(l, 0.5), {2, 2, 5}, 0));
  Lin3f sub = SubLin3f(l, 0.5, 1);
  EXPECT_TRUE(SameXYZf(sub.p, {2, 2, 5}, 0));
  EXPECT_TRUE(SameXYZf(sub.d, {1, 0, 2}, 0));
  EXPECT_FLOAT_EQ(LengthXYZf(UnitDirLin3f(l).d), 1);
  EXPECT_FLOAT_EQ(ProjectParamLin3f({3, 9, 7}, l), 1);
  EXPECT_EQ(ProjectParamLin3f({3, 9, 7}, {{0, 0, 0}, {0, 0, 0}}), 0);

  float x = -1, y = -1;
  EXPECT_EQ(Lin3fAtZ(l, 5, x, y), 1);
  EXPECT_FLOAT_EQ(x, 2);
  EXPECT_FLOAT_EQ(y, 2);
  x = y = -1;
  EXPECT_EQ(Lin3fAtZ({{0, 0, 1}, {1, 1, 0}}, 5, x, y), 0);
  EXPECT_EQ(x, -1);

  // Divided by the length 2 this is (0, 0, 1, 2); the sign is then flipped so that w is not
  // positive.
  XYZWf pl = NormalizePlane({0, 0, 2, 4});
  EXPECT_EQ(pl.z, -1);
  EXPECT_EQ(pl.w, -2);
  // False has the plane normalised first, which gives -2 at the origin; true takes the plane as
  // given, so the unscaled w of 4 comes back.
  EXPECT_EQ(DistXYZfPlane({0, 0, 0}, {0, 0, 2, 4}, false), -2);
  EXPECT_EQ(DistXYZfPlane({0, 0, 0}, {0, 0, 2, 4}, true), 4);
  XYZWf zero = NormalizePlane({0, 0, 0, 3});
  EXPECT_TRUE(zero.x == 0 && zero.y == 0 && zero.z == 0 && zero.w == 0);

  XYZWf p3 = PlaneFrom3Points({0, 0, 5}, {1, 0, 5}, {0, 1, 5});  // z = 5, normal +z
  EXPECT_TRUE(SameXYZf({p3.x, p3.y, p3.z}, {0, 0, 1}, 0));
  EXPECT_EQ(p3.w, -5);
  EXPECT_FLOAT_EQ(DistXYZfPlane({7, 8, 9}, p3, true), 4);

  // 1 + 2t = 5 gives t = 2, beyond the line's end. For a parallel line the result is 0, which is
  // also the parameter of the start.
  EXPECT_FLOAT_EQ(IntersectParamLin3fPlane(p3, {{0, 0, 1}, {0, 0, 2}}), 2);
  EXPECT_EQ(IntersectParamLin3fPlane(p3, {{0, 0, 1}, {1, 0, 0}}), 0);  // parallel
  XYZf foot = ProjectXYZfOnPlane({3, 4, 9}, {0, 0, 2, -10});
  EXPECT_TRUE(SameXYZf(foot, {3, 4, 5}, 1e-6));
  foot = ProjectXYZfOnPlane({1, 1, 1}, {1, 1, 1, 0});  // to the origin
  EXPECT_TRUE(SameXYZf(foot, {0, 0, 0}, 1e-6));
  foot = ProjectXYZfOnPlane({3, 4, 9}, {0, 0, 0, 1});  // zero normal: q itself
  EXPECT_TRUE(SameXYZf(foot, {3, 4, 9}, 0));
}

TEST(LinesPlanesCircles, Intersections) {
  XYf a{9, 9}, b{9, 9};
  EXPECT_EQ(IntersectCir2f({0, 0, 1}, {3, 0, 2}, a, b), 1);
  EXPECT_TRUE(SameXYf(a, {1, 0}, 0));
  EXPECT_TRUE(SameXYf(b, {1, 0}, 0));
  EXPECT_EQ(IntersectCir2f({0, 0, 1}, {1, 0, 1}, a, b), 2);
  EXPECT_TRUE(SameXYf(a, {0.5f, -0.8660254f}, 1e-6));
  EXPECT_TRUE(SameXYf(b, {0.5f, 0.8660254f}, 1e-6));
  // Both points lie on both circles for a general pair.
  const Cir2f c1{2, -1, 3}, c2{4, 2, 2.5f};
  ASSERT_EQ(IntersectCir2f(c1, c2, a, b), 2);
  for (XYf p : {a, b}) {
    EXPECT_NEAR(DistXYf(p, {c1.x, c1.y}), c1.r, 1e-5);
    EXPECT_NEAR(DistXYf(p, {c2.x, c2.y}), c2.r, 1e-5);
  }
  // Touching from inside: two equal points.
  ASSERT_EQ(IntersectCir2f({0, 0, 3}, {1, 0, 2}, a, b), 2);
  EXPECT_TRUE(SameXYf(a, {3, 0}, 1e-6));
  EXPECT_TRUE(SameXYf(b, {3, 0}, 1e-6));

  a = b = {9, 9};
  EXPECT_EQ(IntersectCir2f({0, 0, 1}, {0, 0, 1}, a, b), 0);  // concentric, equal radii
  EXPECT_EQ(IntersectCir2f({0, 0, 1}, {5, 0, 1}, a, b), 0);  // apart
  EXPECT_EQ(IntersectCir2f({0, 0, 5}, {1, 0, 1}, a, b), 0);  // nested
  EXPECT_TRUE(SameXYf(a, {9, 9}, 0));

  XYfArr pts = UnitCirclePoints(4);
  expectPoints(pts, {{1, 0}, {0, 1}, {-1, 0}, {0, -1}}, 1e-7);
  EXPECT_TRUE(UnitCirclePoints(0).empty());
  EXPECT_TRUE(UnitCirclePoints(-3).empty());
}

TEST(LinesPlanesPoses, ComposeAndInvert) {
  const M43f A = MakeM43f(RotationM33fAngles(0.3, -0.2, 1.1, false), {1, 2, 3});
  const M43f B = MakeM43f(RotationM33fAngles(-0.5, 0.4, 0.2, true), {-4, 0.5f, 2});
  const XYZf q{0.7f, -1.2f, 5};
  // A then B, point by point.
  XYZf viaBoth = TransformXYZfM43f(TransformXYZfM43f(q, A), B);
  // Points act as rows multiplied from the left, so the first argument of MulM43f is applied
  // first.
  EXPECT_TRUE(SameXYZf(TransformXYZfM43f(q, MulM43f(A, B)), viaBoth, 1e-5));
  EXPECT_TRUE(SameXYZf(TransformXYZfM43f(q, MulM43f3(A, B, InvertM43f(B))), TransformXYZfM43f(q, A), 1e-5));

  M43f I = MulM43f(A, InvertM43f(A));
  const float ident[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(I.m[i], ident[i], 1e-6) << i;
  I = MulM43f(InvertM43f(A), A);
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(I.m[i], ident[i], 1e-6) << i;

  Lin3f l{{1, 0, 0}, {0, 1, 0}};
  Lin3f tl = TransformLin3fM43f(l, A);
  EXPECT_TRUE(SameXYZf(tl.p, TransformXYZfM43f(l.p, A), 0));
  // Holds only if the direction is rotated without the translation; adding it to d as well would
  // count it twice at the end point.
  EXPECT_TRUE(SameXYZf(AddXYZf(tl.p, tl.d), TransformXYZfM43f(Lin3fEnd(l), A), 1e-5));

  // A plane moved with the pose keeps the moved points on it.
  const XYZWf pl = PlaneFrom3Points({1, 0, 0}, {0, 2, 0}, {0, 0, 3});
  const XYZWf moved = TransformPlaneM43f(pl, A);
  for (XYZf p : {XYZf{1, 0, 0}, XYZf{0, 2, 0}, XYZf{0, 0, 3}})
    EXPECT_NEAR(DistXYZfPlane(TransformXYZfM43f(p, A), moved, true), 0, 1e-5);
}

TEST(LinesPlanesPolygons, Smoothing) {
  const XYfArr square{{0, 0}, {0, 4}, {4, 4}, {4, 0}};
  // A pass takes half the point and a quarter of each neighbour, with the polygon closed: (0, 0)
  // becomes ((4, 0) + (0, 4)) / 4 = (1, 1). Neighbours are read as they were before the pass;
  // using the new (1, 1) for the next corner would give x = 1.25 instead of 1.
  expectPoints(SmoothPolygon(square, 1), {{1, 1}, {1, 3}, {3, 3}, {3, 1}}, 0);
  expectPoints(SmoothPolygon(square, 2), SmoothPolygon(SmoothPolygon(square, 1), 1), 0);
  expectPoints(SmoothPolygon(square, 0), square, 0);
  expectPoints(SmoothPolygon({{1, 2}}, 3), {{1, 2}}, 0);
  expectPoints(SmoothPolygon({{0, 0}, {4, 0}}, 1), {{2, 0}, {2, 0}}, 0);  // both neighbours are the other point

  const XYfArr line{{0, 0}, {0, 4}, {4, 4}, {4, 0}};
  // The two ends of an open line stay fixed; the inner points are averaged as in the polygon.
  expectPoints(SmoothPolyline(line, 1), {{0, 0}, {1, 3}, {3, 3}, {4, 0}}, 0);
  expectPoints(SmoothPolyline(line, 2), SmoothPolyline(SmoothPolyline(line, 1), 1), 0);
  EXPECT_TRUE(SmoothPolyline({}, 2).empty());
  expectPoints(SmoothPolyline({{1, 1}, {2, 2}}, 2), {{1, 1}, {2, 2}}, 0);

  expectPoints(TransformXYfArr(square, TranslationM33f(1, -1)), {{1, -1}, {1, 3}, {5, 3}, {5, -1}}, 0);
}

TEST(LinesPlanesPolygons, RemoveCollinear) {
  // A triangle with points on its edges, starting at a corner.
  const XYfArr tri{{0, 0}, {2, 0}, {4, 0}, {2, 2}, {1, 1}};
  expectPoints(RemoveCollinearPolygon(tri, 0.03), {{0, 0}, {4, 0}, {2, 2}}, 0);
  // The closing point is tested against the first.
  const XYfArr closing{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 2}};
  expectPoints(RemoveCollinearPolygon(closing, 0.03), {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 0);
  const XYfArr collinear{{0, 0}, {1, 1}, {2, 2}, {3, 3}};
  // With no corner at all the polygon comes back unchanged instead of empty.
  expectPoints(RemoveCollinearPolygon(collinear, 0.03), collinear, 0);
  expectPoints(RemoveCollinearPolygon({{5, 5}}, 0.03), {{5, 5}}, 0);
  EXPECT_TRUE(RemoveCollinearPolygon({}, 0.03).empty());
  // A gentle bend is a corner only below its sine.
  const XYfArr bend{{0, 0}, {10, 0}, {20, 0.5f}, {10, 10}};
  EXPECT_EQ(RemoveCollinearPolygon(bend, 0.03).size(), 4u);
  EXPECT_EQ(RemoveCollinearPolygon(bend, 0.1).size(), 3u);

  expectPoints(RemoveCollinearPolyline({{0, 0}, {1, 1}, {2, 2}}, 0.03), {{0, 0}, {2, 2}}, 0);
  expectPoints(RemoveCollinearPolyline({{0, 0}, {1, 0}, {1, 1}, {1, 2}}, 0.03), {{0, 0}, {1, 0}, {1, 2}}, 0);
  expectPoints(RemoveCollinearPolyline({{3, 3}}, 0.03), {{3, 3}}, 0);
  EXPECT_TRUE(RemoveCollinearPolyline({}, 0.03).empty());
}

namespace {

float F32(double v) { return static_cast<float>(v); }

// Reciprocals and sums inside a formula stay in full precision; only the results are rounded.
TEST(LinesPlanesRounding, FormulasRoundOnlyTheirResults) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> v(-10, 10);
  for (int n = 0; n < 300; ++n) {
    const Lin2f l1{{v(rng), v(rng)}, {v(rng), v(rng)}}, l2{{v(rng), v(rng)}, {v(rng), v(rng)}};
    XYf ts{};
    const float det = IntersectLin2f(l1, l2, ts);
    ASSERT_EQ(det, F32(double(l1.d.y) * l2.d.x - double(l1.d.x) * l2.d.y));
    // The reciprocal is taken in double from the determinant already rounded to float, so the
    // expected values match only when the function rounds at the same points.
    const double r = 1.0 / det;
    const XYf delta = SubXYf(l1.p, l2.p);
    ASSERT_EQ(ts.x, F32((double(l2.d.y) * delta.x - double(l2.d.x) * delta.y) * r)) << "lines case " << n;
    ASSERT_EQ(ts.y, F32((double(l1.d.y) * delta.x - double(l1.d.x) * delta.y) * r)) << "lines case " << n;

    const XYZf h{v(rng), v(rng), v(rng)};
    double f = 1.0 / std::sqrt(double(h.x) * h.x + double(h.y) * h.y);
    if (h.z > 0) f = -f;
    const XYZf nh = NormalizeHomlin(h);
    ASSERT_EQ(nh.x, F32(f * h.x)) << "homlin case " << n;
    ASSERT_EQ(nh.y, F32(f * h.y)) << "homlin case " << n;
    ASSERT_EQ(nh.z, F32(f * h.z)) << "homlin case " << n;

    const XYZWf pl{v(rng), v(rng), v(rng), v(rng)};
    double g = 1.0 / std::sqrt(double(pl.x) * pl.x + double(pl.y) * pl.y + double(pl.z) * pl.z);
    if (pl.w > 0) g = -g;
    const XYZWf np = NormalizePlane(pl);
    ASSERT_EQ(np.x, F32(g * pl.x)) << "plane case " << n;
    ASSERT_EQ(np.w, F32(g * pl.w)) << "plane case " << n;

    // the composed pose's translation is tA·RB + tB, rounded once
    M43f A, B;
    for (float& e : A.m) e = v(rng);
    for (float& e : B.m) e = v(rng);
    const M43f AB = MulM43f(A, B);
    for (int j = 0; j < 3; ++j)
      ASSERT_EQ(AB.m[9 + j], F32(double(A.m[9]) * B.m[j] + double(A.m[10]) * B.m[3 + j] +
                                 double(A.m[11]) * B.m[6 + j] + B.m[9 + j]))
          << "pose case " << n << " component " << j;
  }
}

// A pose times the identity pose is the product's sums: each entry + 0 (no negative zero) for a
// finite pose, and the sums' NaNs where an entry is infinite or NaN.
TEST(LinesPlanesRounding, APoseTimesTheIdentityIsTheSumsOfTheProduct) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const M43f identity{{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}};
  // Besides an ordinary pose, these hold entries where returning the pose unchanged would differ
  // from the product: negative zeros, which the sums turn into +0, and infinities and NaN, since
  // inf * 0 is NaN and spreads along its row. 1e-38 is below the smallest normal float and has to
  // survive.
  const std::vector<M43f> poses = {
      MakeM43f(RotationM33fAngles(0.3, -0.2, 1.1, false), {1, 2, 3}),
      M43f{{-0.0f, 1, -0.0f, 0.5f, -0.0f, 2, -3, 1e-38f, -0.0f, -0.0f, 7, -0.0f}},
      M43f{{1, 0, 0, 0, 1, 0, 0, 0, 1, -0.0f, -0.0f, -0.0f}},
      M43f{{inf, 0, 0, 0, 1, 0, 0, 0, 1, 4, 5, 6}},
      M43f{{1, 0, 0, 0, 1, 0, 0, 0, 1, 4, -inf, 6}},
      M43f{{1, 0, nan, 0, 1, 0, 0, 0, 1, 4, 5, 6}},
  };
  for (size_t n = 0; n < poses.size(); ++n) {
    const float* a = poses[n].m;
    const float* b = identity.m;
    float want[12];
    // The leading 0.0 makes a sum of negative zeros come out as +0; for the translation the
    // identity's own +0 does this.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        want[3 * i + j] = F32(0.0 + double(a[3 * i]) * b[j] + double(a[3 * i + 1]) * b[3 + j] +
                              double(a[3 * i + 2]) * b[6 + j]);
    for (int j = 0; j < 3; ++j)
      want[9 + j] = F32(double(a[9]) * b[j] + double(a[10]) * b[3 + j] + double(a[11]) * b[6 + j] + b[9 + j]);
    const M43f got = MulM43f(poses[n], identity);
    for (int k = 0; k < 12; ++k) {
      // NaN is unequal to itself and -0 equals +0, so NaN and the sign bit are tested apart from
      // the value.
      if (std::isnan(want[k])) {
        EXPECT_TRUE(std::isnan(got.m[k])) << "pose " << n << " entry " << k;
      } else {
        EXPECT_EQ(std::signbit(got.m[k]), std::signbit(want[k])) << "pose " << n << " entry " << k;
        EXPECT_EQ(got.m[k], want[k]) << "pose " << n << " entry " << k;
      }
    }
  }
}

// The circles' radii are summed in full precision: a distance that only the 32-bit sum would
// equal is no outer touch.
TEST(LinesPlanesRounding, CircleCasesCompareTheExactRadiusSums) {
  struct Case {
    Cir2f a, b;
    int points;
  };
  // In float 1 + 1e-8 rounds to 1, equal to the distance, and the first case would become a touch
  // with one point. In the third, the radius is one float step above 2, so the radii differ by
  // slightly more than the distance 1 and the circles do not meet.
  for (const Case& c : {Case{{0, 0, 1}, {1, 0, 1e-8f}, 2},      // 1 < 1 + 1e-8: overlapping by a hair
                        Case{{0, 0, 1}, {3, 0, 2}, 1},          // exact touch
                        Case{{0, 0, 1}, {1, 0, std::nextafter(2.0f, 3.0f)}, 0},  // just inside
                        Case{{0, 0, 1}, {1, 0, 1}, 2}}) {
    XYf p{}, q{};
    EXPECT_EQ(IntersectCir2f(c.a, c.b, p, q), c.points) << c.b.x << " " << c.b.r;
  }
}

}  // namespace
