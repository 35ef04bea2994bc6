/*
 * Checks the vector, box and matrix functions and the array bindings built on them. Matrices are
 * stored row by row and points multiply from the left as rows, so in a product the leftmost matrix
 * acts first and a translation sits in the last row. Expected values come from hand-worked
 * numbers, from a separate inverse computed in double, or from another function that must agree. A
 * tolerance of 0 or EXPECT_EQ marks results whose rounding is part of what is checked; elsewhere
 * the tolerance allows for float error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "foundation/ArrBinding.h"
#include "foundation/ArrMul.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikGeometry.h"

using namespace zyl;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Inverse by Gauss-Jordan with partial pivoting in double; false when singular.
template <int N>
bool refInverse(const float* m, double* inv) {
  // Holds m on the left and the identity on the right. The row operations that turn the left half
  // into the identity turn the right half into the inverse.
  double a[N][2 * N];
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < 2 * N; ++j) a[i][j] = j < N ? m[N * i + j] : (j - N == i ? 1 : 0);
  for (int c = 0; c < N; ++c) {
    int p = c;
    // Takes the largest remaining entry of the column as pivot, which avoids dividing by zero or
    // by a tiny value while a better row exists.
    for (int r = c + 1; r < N; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
    // Even the best pivot is practically zero, so the rows are dependent; inv has not been written
    // at this point.
    if (std::fabs(a[p][c]) < 1e-12) return false;
    for (int j = 0; j < 2 * N; ++j) std::swap(a[c][j], a[p][j]);
    // Saved first, because the loop overwrites a[c][c] with 1 on its way through the row.
    double d = a[c][c];
    for (int j = 0; j < 2 * N; ++j) a[c][j] /= d;
    for (int r = 0; r < N; ++r)
      if (r != c) {
        // Also saved before the loop, which clears a[r][c]. Rows above the pivot are cleared as
        // well as those below, so no back substitution is needed.
        double f = a[r][c];
        for (int j = 0; j < 2 * N; ++j) a[r][j] -= f * a[c][j];
      }
  }
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) inv[N * i + j] = a[i][N + j];
  return true;
}

template <int N>
void expectProductIsIdentity(const float* a, const float* b, double tol) {
  // Multiplies row i of a by column k of b in double, so rounding in this check adds nothing
  // noticeable to the error being measured.
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) {
      double s = 0;
      for (int k = 0; k < N; ++k) s += double(a[N * i + k]) * b[N * k + j];
      EXPECT_NEAR(s, i == j ? 1 : 0, tol) << i << "," << j;
    }
}

void expectM33Near(const M33f& a, const M33f& b, double tol) {
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(a.m[i], b.m[i], tol) << "entry " << i;
}

}  // namespace

TEST(VectorAlgebraRounding, HalvesToEven) {
  // A tie goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Values beyond the int32_t
  // range stop at its ends, and a NaN gives 0, where a plain cast would be undefined.
  struct Case { double v; int32_t r; };
  const Case cases[] = {{2.5, 2},   {3.5, 4},  {-2.5, -2}, {-0.5, 0},          {0.49999997, 0},
                        {1.5, 2},   {-1.5, -2}, {7.0, 7},  {1e12, INT32_MAX}, {-1e12, INT32_MIN},
                        {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.v), c.r) << c.v;
  EXPECT_TRUE(EqualXYi(RoundXYf({2.5f, 3.5f}), {2, 4}));
  // Each corner coordinate is rounded by itself with the same rule: -0.5 and 0.5 both go to 0, 9.5
  // and 10.5 both to 10.
  EXPECT_TRUE(EqualBox2i(RoundBox2f({{-0.5f, 0.5f}, {9.5f, 10.5f}}), {{0, 0}, {10, 10}}));
  EXPECT_TRUE(EqualXYi(RoundToXYi(-3.5, 4.4), {-4, 4}));
}

TEST(VectorAlgebraRecords, ConstructorsAndConversions) {
  M33f c = M33fFromColumns({1, 2, 3}, {4, 5, 6}, {7, 8, 9});
  // The first column (1, 2, 3) lands in entries 0, 3 and 6, since storage runs along the rows.
  EXPECT_TRUE(SameM33f(c, {{1, 4, 7, 2, 5, 8, 3, 6, 9}}, 0));

  M33f rot = RotationM33f(0.3);
  // The offset is given in the frame before rotation, so it is multiplied by rot before it becomes
  // the last row, entries 9 to 11.
  M43f pose = MakeM43fRotatedOffset(rot, {1, 2, 3});
  XYZf t = XYZfMulM33f({1, 2, 3}, rot);
  EXPECT_EQ(pose.m[9], t.x);
  EXPECT_EQ(pose.m[11], t.z);
  EXPECT_EQ(pose.m[4], rot.m[4]);

  M44f big = M33fToM44f(c);
  // The 3 × 3 block moves to the upper left, and the added row and column are those of the
  // identity.
  const float expect[16] = {1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9, 0, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(big.m[i], expect[i]);
  // Drops the fourth column, so the translation moves from entries 12 to 14 to entries 9 to 11.
  M43f back = M44fToM43f(TranslationM44f(4, 5, 6));
  const float expect43[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 4, 5, 6};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(back.m[i], expect43[i]);

  M33d d = M33fToM33d(c);
  // Each float has an exact double, so going there and back must change nothing.
  EXPECT_TRUE(SameM33f(M33dToM33f(d), c, 0));
  XYZf z = XYZdToXYZf({0.1, 0.2, 0.3});
  EXPECT_EQ(z.x, 0.1f);

  XYZf deg = RadToDegXYZf(DegToRadXYZf({90, -45, 180}));
  EXPECT_TRUE(SameXYZf(deg, {90, -45, 180}, 1e-4));
  EXPECT_FLOAT_EQ(DegToRadXYZf({180, 0, 0}).x, float(kPi));
}

TEST(VectorAlgebraRecords, HomogeneousDivision) {
  // (3, 6, 3) stands for the point (3/3, 6/3) = (1, 2).
  XYf p = HomToXYf({3, 6, 3});
  EXPECT_EQ(p.x, 1.0f);
  EXPECT_EQ(p.y, 2.0f);
  // r = 1/3 rounded first: the result is r·x, not x/3.
  const float r = 1.0f / 3.0f;
  EXPECT_EQ(HomToXYf({7, 1, 3}).x, float(double(r) * 7));
  XYZf q = HomToXYZf({2, 4, 6, 2});
  EXPECT_TRUE(SameXYZf(q, {1, 2, 3}, 0));
  // At infinity the components come back undivided.
  EXPECT_TRUE(SameXYf(HomToXYf({3, 4, 0}), {3, 4}, 0));
  EXPECT_TRUE(SameXYZf(HomToXYZf({3, 4, 5, 0}), {3, 4, 5}, 0));
}

TEST(VectorAlgebraCompare, TolerancesAndClamps) {
  // The bound is included: the difference is exactly 0.25, which floats represent without error,
  // and it passes at 0.25.
  EXPECT_TRUE(SameXYf({1, 2}, {1.25f, 2}, 0.25));
  EXPECT_FALSE(SameXYf({1, 2}, {1.25f, 2}, 0.2499));
  // Each component has to be within the tolerance; here x is equal and y is off by 0.5.
  EXPECT_FALSE(SameXYf({1, 2}, {1, 2.5f}, 0.25));
  EXPECT_TRUE(SameXYZf({1, 2, 3}, {1, 2, 3.5f}, 0.5));
  EXPECT_FALSE(SameXYZf({1, 2, 3}, {1, 2, 3.5f}, 0.25));
  M33f a = IdentityM33f, b = IdentityM33f;
  b.m[7] = 0.125f;
  EXPECT_TRUE(SameM33f(a, b, 0.125));
  EXPECT_FALSE(SameM33f(a, b, 0.1));

  // With the bounds reversed the upper one wins: 5 is raised to 10 and then cut to 0.
  EXPECT_EQ(ClampInt(5, 10, 0), 0);
  EXPECT_EQ(ClampInt(-5, 0, 10), 0);
  EXPECT_EQ(ClampInt(50, 0, 10), 10);
  EXPECT_EQ(ClampSingle(0.5f, 0, 1), 0.5f);
  EXPECT_EQ(ClampSingle(5, 10, 0), 0);
  XYf c = ClampXYf({-1, 7}, {0, 0}, {5, 5});
  EXPECT_EQ(c.x, 0);
  EXPECT_EQ(c.y, 5);

  float f1 = 1, f2 = 2;
  SwapSingle(f1, f2);
  EXPECT_EQ(f1, 2);
  XYZf p{1, 2, 3}, q{4, 5, 6};
  SwapXYZf(p, q);
  EXPECT_EQ(p.x, 4);
  EXPECT_EQ(q.z, 3);
  int x = 1, y = 2;
  void *pa = &x, *pb = &y;
  SwapPointer(pa, pb);
  EXPECT_EQ(pa, &y);
}

TEST(VectorAlgebraVectors, ArithmeticAndProducts) {
  EXPECT_TRUE(EqualXYi(AddXYi({1, 2}, {3, -4}), {4, -2}));
  EXPECT_TRUE(SameXYf(OffsetXYf({1, 2}, 0.5), {1.5f, 2.5f}, 0));
  EXPECT_TRUE(SameXYf(AbsXYf({-1, 2}), {1, 2}, 0));
  EXPECT_EQ(DotXYf({1, 2}, {3, 4}), 11);
  EXPECT_EQ(DotXYZWf({1, 2, 3, 4}, {1, 1, 1, 1}), 10);
  // The sign tells the turning direction: positive when the second vector lies counterclockwise
  // from the first, negative the other way.
  EXPECT_EQ(CrossXYf({1, 0}, {0, 1}), 1);
  EXPECT_EQ(CrossXYf({0, 1}, {1, 0}), -1);
  XYZf cr = CrossXYZf({1, 0, 0}, {0, 1, 0});
  EXPECT_TRUE(SameXYZf(cr, {0, 0, 1}, 0));
  cr = CrossXYZf({1, 2, 3}, {4, 5, 6});
  EXPECT_TRUE(SameXYZf(cr, {-3, 6, -3}, 0));
  // A quarter turn counterclockwise, (x, y) to (-y, x).
  EXPECT_TRUE(SameXYf(PerpXYf({1, 2}), {-2, 1}, 0));
  EXPECT_EQ(LengthXYf({3, 4}), 5);
  EXPECT_EQ(LengthXYZf({2, 3, 6}), 7);
  EXPECT_EQ(DistXYf({1, 1}, {4, 5}), 5);
  EXPECT_EQ(SqrDistXYZf({0, 0, 0}, {1, 2, 2}), 9);
  // The differences are rounded to 32 bits before squaring.
  const XYf a{1e8f, 0}, b{1e8f + 8, 0};
  // Near 1e8 neighbouring floats are 8 apart, so b is the next float after a and the difference is
  // exactly 8.
  EXPECT_EQ(SqrDistXYf(a, b), 64);

  // A zero vector has no direction and comes back as zero, where dividing by its length would give
  // NaN.
  EXPECT_TRUE(SameXYf(UnitXYf({0, 0}), {0, 0}, 0));
  EXPECT_TRUE(SameXYZf(UnitXYZf({0, 0, 0}), {0, 0, 0}, 0));
  EXPECT_TRUE(SameXYf(UnitXYf({3, 4}), {0.6f, 0.8f}, 1e-7));
  EXPECT_FLOAT_EQ(LengthXYZf(UnitXYZf({1, 2, 3})), 1);
  // The angle is signed and runs from the first argument to the second, so swapping them changes
  // the sign.
  EXPECT_FLOAT_EQ(AngleBetweenXYf({1, 0}, {0, 1}), float(kPi / 2));
  EXPECT_FLOAT_EQ(AngleBetweenXYf({0, 1}, {1, 0}), float(-kPi / 2));
  EXPECT_FLOAT_EQ(AngleXYf({-1, 0}), float(kPi));
  EXPECT_TRUE(SameXYf(UnitXYfFromAngle(kPi / 2), {0, 1}, 1e-7));
}

TEST(VectorAlgebraBoxes, HalfOpenRangesAndContainment) {
  const Box2f b{{0, 0}, {10, 20}};
  // The lower edge belongs to the box and the upper one does not, so boxes that share an edge
  // never both contain a point on it.
  EXPECT_TRUE(XYfInBox2f({0, 0}, b));
  EXPECT_FALSE(XYfInBox2f({10, 5}, b));
  EXPECT_FALSE(XYfInBox2f({5, 20}, b));
  EXPECT_TRUE(InBox1i(3, {3, 4}));
  EXPECT_FALSE(InBox1i(4, {3, 4}));
  const Box2i bi{{1, 2}, {30, 40}};
  // Containment of boxes compares the edges including equality, so a box lies within itself.
  EXPECT_TRUE(Box2iInBox2i(bi, bi));
  EXPECT_FALSE(Box2iInBox2i(GrowBox2i(bi, 1), bi));
  EXPECT_TRUE(Box2iInBox2i(ShrinkBox2i(bi, 1), bi));
  // Each side moves inwards by 2: (1, 2) becomes (3, 4) and (30, 40) becomes (28, 38).
  EXPECT_TRUE(EqualBox2i(ShrinkBox2i(bi, 2), {{3, 4}, {28, 38}}));
  EXPECT_TRUE(Box2fInBox2f(b, GrowBox2f(b, 0.5)));
  EXPECT_FALSE(Box2fInBox2f(GrowBox2f(b, 0.5), b));
}

TEST(VectorAlgebraMatrices, ProductsApplyTheLeftMatrixFirst) {
  const M33f T = TranslationM33f(10, 0), R = RotationM33f(kPi / 2);
  XYf p = TransformXYf({1, 0}, MulM33f(T, R));  // (11, 0) turned to (0, 11)
  EXPECT_TRUE(SameXYf(p, {0, 11}, 1e-5));
  // The reverse order turns (1, 0) to (0, 1) first and then moves it by 10, to (10, 1).
  p = TransformXYf({1, 0}, MulM33f(R, T));
  EXPECT_TRUE(SameXYf(p, {10, 1}, 1e-5));
  EXPECT_TRUE(SameXYf(TransformXYf({1, 0}, R), {0, 1}, 1e-7));

  const M33f S = ScalingM33f(2, 3);
  // Multiplying by the identity is exact, so tolerance 0 requires the longer forms to group from
  // the left just as nested MulM33f calls do; another grouping could round differently.
  EXPECT_TRUE(SameM33f(MulM33f5(T, R, S, IdentityM33f, IdentityM33f), MulM33f3(T, R, S), 0));
  EXPECT_TRUE(SameM33f(MulM33f4(T, R, S, IdentityM33f), MulM33f(MulM33f(T, R), S), 0));
  M44f A = TranslationM44f(1, 2, 3), B = ScalingM44f(2, 2, 2);
  M44f AB = MulM44f3(A, B, IdentityM44f);
  // (1, 1, 1) moves to (2, 3, 4) and is then doubled.
  XYZf q = TransformXYZfM44f({1, 1, 1}, AB);
  EXPECT_TRUE(SameXYZf(q, {4, 6, 8}, 0));
  M44f five = MulM44f5(A, B, IdentityM44f, IdentityM44f, IdentityM44f);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(five.m[i], AB.m[i]);

  EXPECT_TRUE(SameM33f(TransposeM33f({{1, 2, 3, 4, 5, 6, 7, 8, 9}}), {{1, 4, 7, 2, 5, 8, 3, 6, 9}}, 0));
  M33d md = TransposeM33d(M33fToM33d({{1, 2, 3, 4, 5, 6, 7, 8, 9}}));
  EXPECT_EQ(md.m[1], 4);
  XYZd pd = XYZdMulM33d({1, 0, 0}, M33fToM33d({{1, 2, 3, 4, 5, 6, 7, 8, 9}}));
  // A row (1, 0, 0) picks out the first row (1, 2, 3), whose z is 3.
  EXPECT_EQ(pd.z, 3);
  M43d m43{{1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3}};
  M43d rotated = MulM43dM33d(m43, M33fToM33d(RotationM33f(kPi / 2)));
  EXPECT_NEAR(rotated.m[10], 1, 1e-7);  // (1, 2, 3)·R = (−2, 1, 3)
  EXPECT_NEAR(rotated.m[9], -2, 1e-7);
  XYZWf w = XYZWfMulM44f({1, 1, 1, 1}, TranslationM44f(1, 2, 3));
  // The translation row is weighted by w, here 1, so z is 1 + 3.
  EXPECT_EQ(w.z, 4);
  EXPECT_EQ(w.w, 1);
}

TEST(VectorAlgebraMatrices, Invert33AffineRule) {
  M33f inv = InvertMatrix33(TranslationM33f(5, 7));
  EXPECT_TRUE(SameM33f(inv, TranslationM33f(-5, -7), 0));
  // Singular affine: zeros with [2][2] = 1.
  inv = InvertMatrix33({{1, 2, 0, 2, 4, 0, 3, 4, 1}});
  // The last column (0, 0, 1) marks the matrix as affine, and its 2 × 2 block has the determinant
  // 1 * 4 - 2 * 2 = 0.
  EXPECT_TRUE(SameM33f(inv, {{0, 0, 0, 0, 0, 0, 0, 0, 1}}, 0));
  // Singular general: all zeros.
  inv = InvertMatrix33({{1, 2, 3, 4, 5, 6, 7, 8, 9}});
  // The third row is twice the second minus the first, so there is no inverse, and the last column
  // is not that of an affine matrix.
  EXPECT_TRUE(SameM33f(inv, M33f{}, 0));
  M33d invd = InvertM33d(M33fToM33d({{1, 2, 3, 4, 5, 6, 7, 8, 9}}));
  for (double v : invd.m) EXPECT_EQ(v, 0);
}

TEST(VectorAlgebraMatrices, InversesMatchTheDoubleReference) {
  // The fixed seed makes each run test the same matrices.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-3, 3);
  for (int n = 0; n < 200; ++n) {
    // Rounds alternate between affine and general matrices, since the singular cases show that the
    // inverse treats the two differently.
    const bool affine = n % 2 == 0;
    M33f m;
    for (float& v : m.m) v = u(rng);
    if (affine) m.m[2] = m.m[5] = 0, m.m[8] = 1;
    double ref[9];
    // Close to a zero determinant float errors are magnified too much to compare. The continue
    // also leaves out the 4 × 4 part of the round.
    if (!refInverse<3>(m.m, ref) || std::fabs(det33f(m)) < 0.05) continue;
    M33f inv = InvertMatrix33(m);
    // The tolerance grows with the entry: 2e-4 near 0, but 2.2e-3 for an entry of 10.
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(inv.m[i], ref[i], 2e-4 * (1 + std::fabs(ref[i]))) << n;
    expectProductIsIdentity<3>(m.m, inv.m, 1e-4);
    M33d invd = InvertM33d(M33fToM33d(m));
    // The float entries convert to double exactly and both inverses work in double, so a far
    // tighter bound applies.
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(invd.m[i], ref[i], 1e-9 * (1 + std::fabs(ref[i])));

    M44f m4;
    for (float& v : m4.m) v = u(rng);
    if (affine) m4.m[3] = m4.m[7] = m4.m[11] = 0, m4.m[15] = 1;
    double ref4[16];
    if (!refInverse<4>(m4.m, ref4)) continue;
    double big = 0;
    // The largest entry of the inverse measures how strongly input errors are magnified; it
    // decides whether to go on and widens the tolerances below.
    for (double v : ref4) big = std::fmax(big, std::fabs(v));
    if (big > 20) continue;  // ill-conditioned: float precision says little
    M44f inv4 = InvertMatrix44(m4);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(inv4.m[i], ref4[i], 2e-4 * (1 + big)) << n << " " << i;
    expectProductIsIdentity<4>(m4.m, inv4.m, 1e-4 * (1 + big));
    if (affine) {
      // For affine input these entries have to be exact, not merely close, so the inverse still
      // counts as affine afterwards.
      EXPECT_EQ(inv4.m[3], 0);
      EXPECT_EQ(inv4.m[15], 1);
    }
  }
}

TEST(VectorAlgebraMatrices, Invert44SingularCases) {
  M44f sing = TranslationM44f(1, 2, 3);
  sing.m[10] = 0;  // the 3 × 3 block loses its third row
  M44f inv = InvertMatrix44(sing);
  // Same rule as for 3 × 3: a singular affine matrix gives zeros with a 1 in the last corner.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(inv.m[i], 0) << i;
  EXPECT_EQ(inv.m[15], 1);
  M44f gen{{1, 2, 3, 4, 2, 4, 6, 8, 1, 0, 0, 1, 0, 1, 1, 0}};
  inv = InvertMatrix44(gen);
  // The second row is twice the first and the last column is not (0, 0, 0, 1), so the general rule
  // applies and the corner is zero too.
  for (float v : inv.m) EXPECT_EQ(v, 0);
  inv = InvertMatrix44(MulM44f(ScalingM44f(2, 4, 8), TranslationM44f(1, 2, 3)));
  XYZf q = TransformXYZfM44f({3, 10, 27}, inv);  // scaled (2, 8, 24), moved; back to (1, 2, 3)
  EXPECT_TRUE(SameXYZf(q, {1, 2, 3}, 1e-6));
}

TEST(VectorAlgebraBuilders, RotationsFromAnglesAxesAndQuaternions) {
  const double ax = 0.1, ay = 0.2, az = 0.3;
  M33f Rx = RotationM33fAngles(ax, 0, 0, false), Ry = RotationM33fAngles(0, ay, 0, false),
       Rz = RotationM33fAngles(0, 0, az, false);
  expectM33Near(Rz, RotationM33f(az), 1e-7);
  // These two entries fix the direction of the turns about y and x, which their diagonal cosines
  // would not show.
  EXPECT_NEAR(Ry.m[2], -std::sin(ay), 1e-7);
  EXPECT_NEAR(Rx.m[5], std::sin(ax), 1e-7);
  // The flag chooses the order: true turns about z first, then y, then x, and false the other way
  // round.
  expectM33Near(RotationM33fAngles(ax, ay, az, true), MulM33f3(Rz, Ry, Rx), 1e-6);
  expectM33Near(RotationM33fAngles(ax, ay, az, false), MulM33f3(Rx, Ry, Rz), 1e-6);
  // The angles are passed as floats on both sides, so the two calls get equal values and have to
  // agree exactly.
  expectM33Near(RotationM33fXYZ({0.1f, 0.2f, 0.3f}, true), RotationM33fAngles(0.1f, 0.2f, 0.3f, true), 0);

  // (0, 5) points at 90 degrees; its length has no influence.
  expectM33Near(RotationM33fFromVec({0, 5}), RotationM33f(kPi / 2), 1e-7);
  const double th = 0.7;
  // A quaternion holds the sine and cosine of half the angle, hence th / 2 on both components.
  expectM33Near(QuaternionToM33f({0, 0, float(std::sin(th / 2)), float(std::cos(th / 2))}), RotationM33f(th), 1e-6);
  // Not normalised: the same rotation.
  expectM33Near(QuaternionToM33f({0, 0, float(3 * std::sin(th / 2)), float(3 * std::cos(th / 2))}), RotationM33f(th),
                1e-6);
  XYZWf nq = NormalizeQuaternion({0, 0, 0, 0});
  EXPECT_EQ(nq.w, 0);
  // The length of (1, 1, 1, 1) is 2, so each component becomes 0.5.
  EXPECT_FLOAT_EQ(NormalizeQuaternion({1, 1, 1, 1}).x, 0.5f);
  // The axis has length 2, so it must be reduced to its direction or the result would be scaled.
  expectM33Near(AxisAngleToM33f({0, 0, 2}, th), RotationM33f(th), 1e-6);
  expectM33Near(AxisAngleToM33f({3, 0, 0}, th), RotationM33fAngles(th, 0, 0, false), 1e-6);
  expectM33Near(AxisAngleToM33f({0, 1, 0}, th), RotationM33fAngles(0, th, 0, false), 1e-6);
}

TEST(VectorAlgebraBuilders, EulerAnglesInvertTheRotation) {
  for (bool zyx : {false, true}) {
    // Extraction takes the same order flag as construction; the angles come back only if the two
    // agree.
    XYZf a = EulerAnglesFromM33f(RotationM33fAngles(0.1, 0.2, 0.3, zyx), zyx);
    EXPECT_TRUE(SameXYZf(a, {0.1f, 0.2f, 0.3f}, 1e-6)) << zyx << ": " << a.x << " " << a.y << " " << a.z;
    a = EulerAnglesFromM44f(M33fToM44f(RotationM33fAngles(-1.0, 0.5, 2.5, zyx)), zyx);
    EXPECT_TRUE(SameXYZf(a, {-1.0f, 0.5f, 2.5f}, 1e-5)) << zyx;
    // Gimbal lock: the angles found rebuild the matrix.
    for (double ay : {kPi / 2, -kPi / 2}) {
      // With y at 90 degrees the x and z turns act about the same line, so the matrix fixes only
      // their combination. The test therefore compares the rebuilt matrix and not the single
      // angles.
      M33f m = RotationM33fAngles(0.4, ay, 0, zyx);
      XYZf g = EulerAnglesFromM33f(m, zyx);
      EXPECT_EQ(std::fabs(g.y), 1.5707964f);
      expectM33Near(RotationM33fXYZ(g, zyx), m, 1e-5);
    }
    // A reflection: the third column of the matrix read (the transpose for zyx) negated
    // gives back the angles of the rotation.
    M33f r = RotationM33fAngles(0.1, 0.2, 0.3, zyx);
    M33f mirrored = r;
    const int row2[3] = {6, 7, 8}, col2[3] = {2, 5, 8};
    for (int k : zyx ? row2 : col2) mirrored.m[k] = -r.m[k];
    // Negating one row or column flips the sign of the determinant, from 1 to -1, which is how a
    // reflection differs from a rotation.
    EXPECT_LT(det33f(mirrored), 0);
    EXPECT_TRUE(SameXYZf(EulerAnglesFromM33f(mirrored, zyx), {0.1f, 0.2f, 0.3f}, 1e-6)) << zyx;
    // A scaled rotation is orthonormalised first.
    M33f scaled = r;
    // A uniform factor leaves the directions of the rows alone, so the angles must not change.
    for (float& v : scaled.m) v *= 2.5f;
    EXPECT_TRUE(SameXYZf(EulerAnglesFromM33f(scaled, zyx), {0.1f, 0.2f, 0.3f}, 1e-6));
  }
}

TEST(VectorAlgebraTransforms, PointTransforms) {
  // A pose: rotation about z by 90°, then translation (1, 2, 3).
  M43f P = MakeM43f(M33fFromColumns({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}), {1, 2, 3});
  XYZf q = TransformXYZfM43f({1, 0, 0}, P);  // (1, 0, 0)·R = row 0 = (0, -1, 0)
  // (0, -1, 0) + (1, 2, 3) = (1, 1, 3).
  EXPECT_TRUE(SameXYZf(q, {1, 1, 3}, 0));
  // A projection (x, y, z, 1)·M = (x, y, z): image point (x/z, y/z).
  M43f proj{{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}};
  // The product is (4, 6, 2), and dividing by its last component gives (2, 3).
  XYf img = ProjectXYZfM43f({4, 6, 2}, proj);
  EXPECT_TRUE(SameXYf(img, {2, 3}, 0));
  // With a last component of 0 the other two come back undivided, as in HomToXYf.
  EXPECT_TRUE(SameXYf(ProjectXYZfM43f({4, 6, 0}, proj), {4, 6}, 0));
  XYZf w = XYZWfMulM43f({1, 1, 1, 2}, proj);
  // w = 2 weights the last row, which is zero here, so it leaves no trace in the result.
  EXPECT_TRUE(SameXYZf(w, {1, 1, 1}, 0));
}

TEST(VectorAlgebraArrMul, BindingMatchesThePointTransforms) {
  ArrState s = NewThreadArrState();
  {
    // The scope lives in an inner block so that it ends before delArrState destroys the state it
    // refers to.
    ArrScope scope(s);
    const M33f m = MulM33f3(TranslationM33f(-3, 4), RotationM33f(0.7), ScalingM33f(1.5f, 0.5f));
    M33f proj = m;
    // Non-zero entries in the third column make the matrix projective, so each point needs its own
    // divisor: for (640, 480) it is 0.64 - 0.96 + 1 = 0.68.
    proj.m[2] = 0.001f;
    proj.m[5] = -0.002f;
    const XYf pts[] = {{0, 0}, {1, 2}, {-7.5f, 3.25f}, {640, 480}};
    for (const M33f& mm : {m, proj}) {
      void* v = NewXYfVec(s, {pts[0], pts[1], pts[2], pts[3]});
      void* r = ArrMul33f(s, v, mm);
      ASSERT_NE(r, nullptr) << (s->errText ? s->errText : "");
      for (int i = 0; i < 4; ++i) {
        XYf e = TransformXYf(pts[i], mm);
        // Exact equality: the array version has to round just as TransformXYf does for a single
        // point, for the affine and the projective matrix alike.
        EXPECT_EQ(vecData<XYf>(r)[i].x, e.x);
        EXPECT_EQ(vecData<XYf>(r)[i].y, e.y);
      }
      // The variant named for the element type has to accept the same vector as the general call.
      r = ArrMul33fXYf(s, v, mm);
      ASSERT_NE(r, nullptr);
    }
    void* lines = NewLin2fVec(s, {{{1, 1}, {2, 3}}});
    void* r = ArrMul33fLin2f(s, lines, m);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(SameXYf(vecData<Lin2f>(r)[0].p, TransformXYf({1, 1}, m), 0));
    // A vector of lines does not fit the XYZf variant, which answers with null; the error is
    // cleared so that it does not stay in the state for the calls below.
    EXPECT_EQ(ArrMul33fXYZf(s, lines, m), nullptr);
    _clearErr(s);

    const M44f m4 = MulM44f(M33fToM44f(RotationM33f(0.3)), TranslationM44f(1, 2, 3));
    void* p3 = NewXYZfVec(s, {{1, 2, 3}, {-4, 5, 0.5f}});
    r = ArrMul44f(s, p3, m4);
    ASSERT_NE(r, nullptr);
    for (int i = 0; i < 2; ++i) {
      XYZf e = TransformXYZfM44f(vecData<XYZf>(p3)[i], m4);
      // As with the 3 × 3 matrix, no difference from the single-point function is allowed.
      EXPECT_TRUE(SameXYZf(vecData<XYZf>(r)[i], e, 0));
    }
    EXPECT_NE(ArrMul44fXYZf(s, p3, m4), nullptr);
    // A 4 × 4 matrix also takes planar points and lines, provided the vector's element type
    // matches the variant; the points in p3 are refused as lines further down.
    EXPECT_NE(ArrMul44fXYf(s, NewXYfVec(s, {{1, 2}}), m4), nullptr);
    EXPECT_NE(ArrMul44fLin2f(s, NewLin2fVec(s, {{{1, 2}, {3, 4}}}), m4), nullptr);
    EXPECT_EQ(ArrMul44fLin2f(s, p3, m4), nullptr);
  }
  delArrState(s, nullptr);
}

namespace {

// Marks the places where the expected value is rounded to float; everything inside the argument
// stays in double.
float F32(double v) { return static_cast<float>(v); }

// A quaternion is normalised by 1/length in full precision; only its components are rounded.
TEST(VectorAlgebraRounding, QuaternionNormalisationRoundsOnlyItsComponents) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> v(-10, 10);
  int cases = 0;
  for (int n = 0; n < 300; ++n) {
    const XYZWf q{v(rng), v(rng), v(rng), v(rng)};
    // The cast on the first factor of each product makes the whole sum double. Rounding r to float
    // here would shift some results by a last digit, and the exact comparisons below would fail.
    const double r = 1.0 / std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
    const XYZWf nq = NormalizeQuaternion(q);
    // ASSERT ends the test at the first mismatch, so one rounding difference does not produce
    // hundreds of messages.
    ASSERT_EQ(nq.x, F32(r * q.x)) << "quaternion case " << n;
    ASSERT_EQ(nq.y, F32(r * q.y)) << "quaternion case " << n;
    ASSERT_EQ(nq.z, F32(r * q.z)) << "quaternion case " << n;
    ASSERT_EQ(nq.w, F32(r * q.w)) << "quaternion case " << n;
    ++cases;
  }
  EXPECT_EQ(cases, 300);
}

}  // namespace
