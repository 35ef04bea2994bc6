/*
 * Checks array transforms by 3x3 and 4x4 matrices, plane intersection, the 3x3 determinant, the
 * nearest orthogonal matrix and the RGB to HSI conversion. Points are row vectors multiplied from
 * the left, so the translation sits in a matrix's last row and the perspective terms in its last
 * column. Expected values come from a second computation in higher precision or from small
 * integers worked by hand. The array tests share a state made per test, whose error text has to be
 * cleared before a later failure can be told from an earlier one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikColor.h"
#include "platform/kravik/KravikGeometry.h"
#include "platform/kravik/KravikTypes.h"

using namespace kravik;

namespace {

// GoogleTest builds a new fixture per test, so an error or overwrite mark left in the state by one
// test can't reach the next.
struct KravikGeometryFixture : ::testing::Test {
  ArrState s = newArrState(0, 0, 0);
  ~KravikGeometryFixture() override { delArrState(s, nullptr); }

  void* xyfVec(std::initializer_list<XYf> pts) {
    void* v = _newVecAlign(s, t::XYf, static_cast<int>(pts.size()), static_cast<int>(pts.size()), 0);
    // The raw byte copy relies on XYf being trivially copyable and on an initializer_list keeping
    // its points contiguous.
    std::memcpy(v, pts.begin(), pts.size() * sizeof(XYf));
    return v;
  }
  // Building a std::string from a null pointer is undefined, so a state without an error yields an
  // empty string that can still be streamed into a failure message.
  std::string err() const { return s->errText ? s->errText : ""; }
};

// Reference: (x, y, 1)·M / w in double.
XYf refMul33(const float* m, XYf p) {
  // The elements are read row by row: (3, 1) through kProjective gives u = 3 + 3 = 6, v = 2 + 4 =
  // 6 and w = 0.03 + 0.02 + 1 = 1.05, so both coordinates become about 5.714. There is no guard
  // for w = 0; callers must choose points that avoid it.
  double u = p.x * double(m[0]) + p.y * double(m[3]) + m[6];
  double v = p.x * double(m[1]) + p.y * double(m[4]) + m[7];
  double w = p.x * double(m[2]) + p.y * double(m[5]) + m[8];
  return {float(u / w), float(v / w)};
}

// The functions take the matrix as separate floats. The argument is expanded once per element, so
// pass a plain array name without side effects.
#define M33ARGS(m) m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]
#define M44ARGS(m) m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11], m[12], m[13], m[14], m[15]

// Rotation by 30° then translation by (5, -2), and a projective matrix.
const float kAffine[9] = {0.8660254f, 0.5f, 0, -0.5f, 0.8660254f, 0, 5, -2, 1};
// Here w = 1 + 0.01x + 0.02y. The test point (100, -200) gives w = 1 + 1 - 4 = -2, so division by
// a negative w is covered too, and none of the points below reaches w = 0.
const float kProjective[9] = {1, 0, 0.01f, 0, 2, 0.02f, 3, 4, 1};

}  // namespace

TEST_F(KravikGeometryFixture, ArrMul33fTransformsXYfPointsLikeTheDoubleReference) {
  const XYf pts[] = {{0, 0}, {1, 0}, {0, 1}, {-3.5f, 7.25f}, {100, -200}};
  for (const float* m : {kAffine, kProjective}) {
    void* v = xyfVec({pts[0], pts[1], pts[2], pts[3], pts[4]});
    void* r = _arrMul33f(s, v, M33ARGS(m));
    ASSERT_NE(r, nullptr) << err();
    // The input carries no overwrite mark, so the result must be a new array; the later check that
    // the input is untouched depends on this.
    EXPECT_NE(r, v);
    ASSERT_EQ(arrType(r), t::XYf);
    ASSERT_EQ(vecLen(r), 5);
    for (int i = 0; i < 5; ++i) {
      XYf e = refMul33(m, pts[i]);
      XYf g = vecData<XYf>(r)[i];
      // The tolerance is absolute near zero and relative for large values: (100, -200) through
      // kAffine has x of about 191.6, which allows an error of about 0.019.
      EXPECT_NEAR(g.x, e.x, 1e-4 * (1 + std::fabs(e.x))) << i;
      EXPECT_NEAR(g.y, e.y, 1e-4 * (1 + std::fabs(e.y))) << i;
      EXPECT_EQ(vecData<XYf>(v)[i].x, pts[i].x);  // input untouched
    }
  }
}

TEST_F(KravikGeometryFixture, ArrMul33fPointAtInfinityStaysUndivided) {
  const float m[9] = {1, 0, 1, 0, 1, 0, 0, 0, 0};  // w = x
  void* r = _arrMul33fXYf(s, xyfVec({{0, 3}}), M33ARGS(m));
  ASSERT_NE(r, nullptr);
  // For (0, 3) the products are u = 0, v = 3 and w = 0. A division would give NaN and infinity;
  // the expected result is u and v as they stand.
  EXPECT_EQ(vecData<XYf>(r)[0].x, 0.0f);
  EXPECT_EQ(vecData<XYf>(r)[0].y, 3.0f);
  EXPECT_TRUE(std::isfinite(vecData<XYf>(r)[0].x));
}

TEST_F(KravikGeometryFixture, ArrMul33fWritesIntoAnOverwrittenInput) {
  void* v = xyfVec({{1, 2}, {3, 4}});
  void* r = _arrMul33f(s, _overwrite(s, v), M33ARGS(kAffine));
  ASSERT_EQ(r, v);
  // The expected value is computed from the literal (3, 4), because the array's own points have
  // already been replaced by their images.
  XYf e = refMul33(kAffine, {3, 4});
  EXPECT_NEAR(vecData<XYf>(r)[1].x, e.x, 1e-5);
  // The mark is used up: the next call allocates again.
  EXPECT_NE(_arrMul33f(s, v, M33ARGS(kAffine)), v);
}

TEST_F(KravikGeometryFixture, ArrMul33fOtherElementTypes) {
  // XYZf: plain row vector times matrix.
  void* p = _newVecAlign(s, t::XYZf, 1, 1, 0);
  vecData<XYZf>(p)[0] = {1, 2, 3};
  // The product is (1 + 8 + 21, 2 + 10 + 24, 3 + 12 + 27) = (30, 36, 42), with no division by a
  // third component. These integers are exact in float, so the comparison can be exact.
  const float m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  void* r = _arrMul33fXYZf(s, p, M33ARGS(m));
  ASSERT_NE(r, nullptr);
  XYZf q = vecData<XYZf>(r)[0];
  EXPECT_EQ(q.x, 30.0f);
  EXPECT_EQ(q.y, 36.0f);
  EXPECT_EQ(q.z, 42.0f);

  // Lin2f: both ends transformed.
  void* l = _newVecAlign(s, t::Lin2f, 1, 1, 0);
  // A line is stored as a point and a difference vector, so this one runs from (1, 1) to (3, 1).
  // Under a projective matrix the vector can't be multiplied on its own; the checks below
  // therefore compare p + d with the transformed second end.
  vecData<Lin2f>(l)[0] = {{1, 1}, {2, 0}};
  r = _arrMul33fLin2f(s, l, M33ARGS(kProjective));
  ASSERT_NE(r, nullptr);
  Lin2f g = vecData<Lin2f>(r)[0];
  XYf a = refMul33(kProjective, {1, 1}), b = refMul33(kProjective, {3, 1});
  EXPECT_NEAR(g.p.x, a.x, 1e-5);
  EXPECT_NEAR(g.p.y, a.y, 1e-5);
  EXPECT_NEAR(g.p.x + g.d.x, b.x, 1e-5);
  EXPECT_NEAR(g.p.y + g.d.y, b.y, 1e-5);

  // An XYf matrix keeps its shape; a float matrix of 2 columns holds one point per row.
  void* xm = _newMatrAlign(s, t::XYf, 2, 3, 0);
  // Elements hold their own row and column, so entry [1][2] is the point (1, 2) and a mix-up of
  // rows and columns would show.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) matrRow<XYf>(xm, i)[j] = {float(i), float(j)};
  r = _arrMul33f(s, xm, M33ARGS(kAffine));
  ASSERT_TRUE(isMatr(r));
  EXPECT_EQ(arrRows(r), 2);
  EXPECT_EQ(arrCols(r), 3);
  XYf e = refMul33(kAffine, {1, 2});
  EXPECT_NEAR(matrRow<XYf>(r, 1)[2].x, e.x, 1e-5);
  EXPECT_NEAR(matrRow<XYf>(r, 1)[2].y, e.y, 1e-5);

  void* fm = _newMatrAlign(s, t::Float, 2, 2, 0);
  // Only row 1 is filled and checked; it holds (1, 2) again, so the expected point e from the XYf
  // matrix still applies.
  matrRow<float>(fm, 1)[0] = 1;
  matrRow<float>(fm, 1)[1] = 2;
  r = _arrMul33f(s, fm, M33ARGS(kAffine));
  ASSERT_NE(r, nullptr) << err();
  EXPECT_NEAR(matrRow<float>(r, 1)[0], e.x, 1e-5);
  EXPECT_NEAR(matrRow<float>(r, 1)[1], e.y, 1e-5);
  void* f3 = _newMatrAlign(s, t::Float, 1, 3, 0);
  // Three float columns behave like XYZf: the last output is 3 + 12 + 27 = 42, undivided.
  matrRow<float>(f3, 0)[0] = 1, matrRow<float>(f3, 0)[1] = 2, matrRow<float>(f3, 0)[2] = 3;
  r = _arrMul33f(s, f3, M33ARGS(m));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(matrRow<float>(r, 0)[2], 42.0f);
}

TEST_F(KravikGeometryFixture, ArrMulRejectsWhatItCannotTransform) {
  // The typed flag selects the variant for one fixed element type instead of the one that looks
  // the type up.
  struct Case { const char* what; void* a; bool typed; };
  void* ints = _newVecAlign(s, t::Int, 2, 2, 0);
  void* img = _newMatrAlign(s, t::uint8, 2, 2, 0);
  void* f5 = _newMatrAlign(s, t::Float, 2, 5, 0);
  void* fv = _newVecAlign(s, t::Float, 4, 4, 0);
  void* xyzw = _newVecAlign(s, t::XYZWf, 1, 1, 0);
  // The pointer handed over lies 96 bytes into this 192-byte buffer, so reads on either side of it
  // stay inside the test's own memory.
  uint64_t junk[24] = {};  // room for a header before junk + 12
  const Case cases[] = {{"int vector", ints, false},  {"uint8 matrix", img, false}, {"float 5 columns", f5, false},
                        {"float vector", fv, false},  {"XYZWf for 3x3", xyzw, false}, {"not an array", junk + 12, false},
                        {"null", nullptr, false},      {"int for typed", ints, true}};
  for (const Case& c : cases) {
    // Without this reset, the error text of the previous case would satisfy the check for the
    // current one.
    _clearErr(s);
    void* r = c.typed ? _arrMul33fXYf(s, c.a, M33ARGS(kAffine)) : _arrMul33f(s, c.a, M33ARGS(kAffine));
    EXPECT_EQ(r, nullptr) << c.what;
    EXPECT_NE(s->errText, nullptr) << c.what;
  }
  _clearErr(s);
  // XYf is an element type the general function accepts, so this rejection comes from the typed
  // variant's own check, and its message must name that variant.
  EXPECT_EQ(_arrMul33fXYZf(s, xyfVec({{1, 1}}), M33ARGS(kAffine)), nullptr);
  EXPECT_NE(err().find("_arrMul33fXYZf"), std::string::npos) << err();
}

TEST_F(KravikGeometryFixture, ArrMul44fElementTypes) {
  // Translation (1, 2, 3) plus a perspective term w = 1 + z.
  const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 2, 3, 1};
  void* p = _newVecAlign(s, t::XYZf, 2, 2, 0);
  vecData<XYZf>(p)[0] = {0, 0, 0};
  vecData<XYZf>(p)[1] = {2, 4, 1};
  void* r = _arrMul44f(s, p, M44ARGS(m));
  ASSERT_NE(r, nullptr) << err();
  XYZf q = vecData<XYZf>(r)[1];  // (3, 6, 4, 2) / 2
  EXPECT_FLOAT_EQ(q.x, 1.5f);
  EXPECT_FLOAT_EQ(q.y, 3.0f);
  EXPECT_FLOAT_EQ(q.z, 2.0f);
  // The origin maps to the translation row with w = 1, so z is 3 without any scaling.
  EXPECT_FLOAT_EQ(vecData<XYZf>(r)[0].z, 3.0f);

  void* h = _newVecAlign(s, t::XYZWf, 1, 1, 0);
  // With w = 0 the last matrix row drops out, so x stays 2, while the output w is z times 1 = 1.
  // The result keeps this fourth component.
  vecData<XYZWf>(h)[0] = {2, 4, 1, 0};  // a direction: no translation
  r = _arrMul44f(s, h, M44ARGS(m));
  ASSERT_NE(r, nullptr);
  EXPECT_FLOAT_EQ(vecData<XYZWf>(r)[0].x, 2);
  EXPECT_FLOAT_EQ(vecData<XYZWf>(r)[0].w, 1);

  // A flat point enters as (2, 4, 0, 1). With z = 0 the perspective term leaves w at 1, hence (3,
  // 6).
  void* xy = xyfVec({{2, 4}});
  r = _arrMul44fXYf(s, xy, M44ARGS(m));
  ASSERT_NE(r, nullptr);
  EXPECT_FLOAT_EQ(vecData<XYf>(r)[0].x, 3);
  EXPECT_FLOAT_EQ(vecData<XYf>(r)[0].y, 6);

  void* l3 = _newVecAlign(s, t::Lin3f, 1, 1, 0);
  // The ends (0, 0, 0) and (2, 4, 1) map to (1, 2, 3) and (1.5, 3, 2), so the line's difference
  // vector becomes (0.5, 1, -1).
  vecData<Lin3f>(l3)[0] = {{0, 0, 0}, {2, 4, 1}};
  r = _arrMul44f(s, l3, M44ARGS(m));
  ASSERT_NE(r, nullptr);
  Lin3f g = vecData<Lin3f>(r)[0];
  EXPECT_FLOAT_EQ(g.p.z, 3);
  EXPECT_FLOAT_EQ(g.p.x + g.d.x, 1.5f);
  EXPECT_FLOAT_EQ(g.p.z + g.d.z, 2.0f);

  void* f4 = _newMatrAlign(s, t::Float, 1, 4, 0);
  float* row = matrRow<float>(f4, 0);
  // Four float columns are a homogeneous row: the result is (3, 6, 4, 2) and w stays 2 instead of
  // being divided out.
  row[0] = 2, row[1] = 4, row[2] = 1, row[3] = 1;
  r = _arrMul44f(s, f4, M44ARGS(m));
  ASSERT_NE(r, nullptr);
  EXPECT_FLOAT_EQ(matrRow<float>(r, 0)[3], 2);
  EXPECT_EQ(_arrMul44fXYZf(s, l3, M44ARGS(m)), nullptr);
}

TEST(KravikGeometry, IntersectLin3fPlane) {
  // The field t counts in multiples of the line's own vector, not in length: from z = 3 with step
  // 2, the plane 2z - 8 = 0 is reached at t = 0.5.
  struct Case { Lin3f l; XYZWf pl; int res; float t; };
  const Case cases[] = {
      {{{0, 0, 5}, {0, 0, -1}}, {0, 0, 1, 0}, 1, 5},      // down to z = 0
      {{{1, 2, 3}, {0, 0, 2}}, {0, 0, 2, -8}, 1, 0.5f},   // z = 4, unnormalised plane
      {{{0, 0, 1}, {1, 0, 0}}, {0, 0, 1, 0}, 0, -7},      // parallel
      {{{0, 0, 1}, {1, 1, 1}}, {0, 0, 0, 3}, 0, -7},      // zero normal
  };
  for (const Case& c : cases) {
    // The preset -7 shows that t is left alone when there is no intersection.
    float t = -7;
    EXPECT_EQ(intersectLin3fPlane(c.l, c.pl, t), c.res);
    EXPECT_FLOAT_EQ(t, c.t);
  }
}

TEST(KravikGeometry, Det33f) {
  struct Case { M33f m; float det; };
  const Case cases[] = {
      {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, 1},
      {{{2, 0, 0, 0, 3, 0, 0, 0, 4}}, 24},
      {{{1, 2, 3, 4, 5, 6, 7, 8, 9}}, 0},
      {{{0, 1, 0, 1, 0, 0, 0, 0, 1}}, -1},
      {{{2, -3, 1, 2, 0, -1, 1, 4, 5}}, 49},
  };
  // Exact comparison works because the entries are small integers; the last matrix gives 2·4 +
  // 3·11 + 1·8 = 49.
  for (const Case& c : cases) EXPECT_EQ(det33f(c.m), c.det);
}

namespace {

void expectOrthogonal(const M33f& q, double detSign) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      // Sums the products of columns i and j, which gives entry (i, j) of QᵀQ and must match the
      // identity. The determinant is checked separately because a reflection passes this test as
      // well as a rotation.
      for (int k = 0; k < 3; ++k) s += double(q.m[3 * k + i]) * q.m[3 * k + j];
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-6);
    }
  EXPECT_NEAR(det33f(q), detSign, 1e-6);
}

}  // namespace

TEST(KravikGeometry, UnitaryM33fFindsTheNearestOrthogonalMatrix) {
  const double c = std::cos(0.4), s = std::sin(0.4);
  const M33f rot{{float(c), float(s), 0, float(-s), float(c), 0, 0, 0, 1}};
  M33f q = pascal_unitaryM33f(rot);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(q.m[i], rot.m[i], 1e-6);
  expectOrthogonal(q, 1);

  M33f scaled = rot;  // scaling and a little shear leave the rotation
  for (float& v : scaled.m) v *= 3;
  // The shear is tiny beside the scale of 3, but it does move the result slightly, so the
  // tolerance below is 1e-3 instead of 1e-6.
  scaled.m[1] += 0.001f;
  q = pascal_unitaryM33f(scaled);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(q.m[i], rot.m[i], 1e-3);
  expectOrthogonal(q, 1);

  M33f mirrored = rot;
  // Flipping the last axis makes the determinant negative; the result must stay a reflection and
  // not be turned into a rotation.
  mirrored.m[8] = -1;
  expectOrthogonal(pascal_unitaryM33f(mirrored), -1);

  M33f zero{};
  q = pascal_unitaryM33f(zero);
  for (float v : q.m) EXPECT_TRUE(std::isfinite(v));
  // A zero matrix is equally far from all orthogonal matrices, so either handedness is accepted by
  // taking the expected sign from the result itself.
  expectOrthogonal(q, std::copysign(1.0, det33f(q)));
}

namespace {

uint32_t rgbWord(int r, int g, int b, int a = 0) { return uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16 | uint32_t(a) << 24; }

// The textbook formula with acos, in long double.
uint32_t refHsi(int r, int g, int b) {
  long double sum = r + g + b;
  int i = int(std::nearbyint(sum / 3));
  // For greys the denominator below is zero, and for black the sum is too, so hue and saturation
  // are set to 0 before any division.
  if (r == g && g == b) return uint32_t(i) << 16;
  int mn = std::min(r, std::min(g, b));
  int sat = int(std::nearbyint(255.0L * (sum - 3 * mn) / sum));  // 255·(1 − 3m/S), one rounding
  long double num = ((r - g) + (r - b)) / 2.0L;
  long double den = std::sqrt(static_cast<long double>((r - g) * (r - g) + (r - b) * (g - b)));
  long double x = num / den;
  // Rounding can push the quotient just past 1 in magnitude, where acos returns NaN.
  if (x > 1) x = 1;
  if (x < -1) x = -1;
  long double th = std::acos(x) * 180 / 3.14159265358979323846264338L;
  // acos covers only 0 to 180 degrees, so colours with more blue than green take the mirrored
  // angle. Pure blue gives 120, then 240, and 240·256/360 = 170.67 rounds to 171.
  if (b > g) th = 360 - th;
  // An angle just under 360 can round to 256; the mask wraps it back to hue 0.
  int h = int(std::nearbyint(th * 256 / 360)) & 0xFF;
  return uint32_t(h) | uint32_t(sat) << 8 | uint32_t(i) << 16;
}

}  // namespace

TEST(KravikColor, Rgb2HsiKnownColours) {
  struct Case { int r, g, b, a; int h, s, i; };
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0, 0},         {255, 255, 255, 0, 0, 0, 255},  {128, 128, 128, 0x7F, 0, 0, 128},
      {255, 0, 0, 0, 0, 255, 85},    {0, 255, 0, 0, 85, 255, 85},    {0, 0, 255, 0, 171, 255, 85},
      {255, 255, 0, 0, 43, 255, 170}, {0, 255, 255, 0, 128, 255, 170}, {255, 0, 255, 0xFF, 213, 255, 170},
      {1, 1, 0, 0, 43, 255, 1},      {1, 0, 0, 0, 0, 255, 0},
      // saturation 253.5 and 250.5: halves to even
      {255, 254, 1, 0, 43, 254, 170}, {255, 252, 3, 0, 42, 250, 170},
  };
  for (const Case& c : cases) {
    uint32_t hsi = rgb2hsiSlow(rgbWord(c.r, c.g, c.b, c.a));
    EXPECT_EQ(int(hsi & 0xFF), c.h) << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(int(hsi >> 8 & 0xFF), c.s) << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(int(hsi >> 16 & 0xFF), c.i) << c.r << "," << c.g << "," << c.b;
    // The fourth byte must pass through unchanged, also for greys.
    EXPECT_EQ(int(hsi >> 24), c.a);
  }
}

TEST(KravikColor, Rgb2HsiMatchesTheTextbookFormulaOverTheCube) {
  // The loops visit 86·85·51 = 372810 colours. Red is a multiple of 3 and green is one more than a
  // multiple of 3, so no grey occurs here; greys are covered by the table above. The counter takes
  // in all mismatches, but only the first four are printed.
  int mismatches = 0;
  for (int r = 0; r < 256; r += 3)
    for (int g = 1; g < 256; g += 3)
      for (int b = 2; b < 256; b += 5)
        if (rgb2hsiSlow(rgbWord(r, g, b)) != refHsi(r, g, b) && ++mismatches < 5)
          ADD_FAILURE() << r << "," << g << "," << b << ": " << std::hex << rgb2hsiSlow(rgbWord(r, g, b))
                        << " vs " << refHsi(r, g, b);
  EXPECT_EQ(mismatches, 0);
}
