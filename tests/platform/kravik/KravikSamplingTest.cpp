#include <gtest/gtest.h>

#include <cmath>

#include "platform/kravik/KravikSampling.h"
#include "platform/kravik/KravikTypes.h"
#include "platform/kravik/KravikVec.h"
#include "tests/platform/kravik/KravikDrawFixture.h"

using namespace kravik;

namespace {

class KravikSamplingTest : public test::TDrawFixture {
 protected:
  void* floats(int rows, int cols, float (*f)(int, int)) {
    void* m = _newMatrAlign(s, t::Float, rows, cols, 0);
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j) matrRow<float>(m, i)[j] = f(i, j);
    return m;
  }
};

TEST_F(KravikSamplingTest, GridPointsHoldRowAndColumn) {
  void* g = _gridPoints(s, 3, 4, 1);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(arrRows(g), 3);
  EXPECT_EQ(arrCols(g), 4);
  EXPECT_FLOAT_EQ(matrRow<XYf>(g, 2)[3].x, 2);
  EXPECT_FLOAT_EQ(matrRow<XYf>(g, 2)[3].y, 3);
  void* h = _gridPoints(s, 2, 2, 0.5f);
  EXPECT_FLOAT_EQ(matrRow<XYf>(h, 1)[1].x, 0.5f);
  EXPECT_EQ(_gridPoints(s, -1, 2, 1), nullptr);
}

TEST_F(KravikSamplingTest, SubMatrCopiesTheBoxAndRefusesBoxesOutside) {
  void* m = _newMatrAlign(s, t::uint8, 5, 6, 0);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 6; ++j) matrRow<uint8_t>(m, i)[j] = static_cast<uint8_t>(10 * i + j);
  void* sub = _subMatr(s, m, 1, 2, 4, 5);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(arrRows(sub), 3);
  EXPECT_EQ(arrCols(sub), 3);
  EXPECT_EQ(matrRow<uint8_t>(sub, 0)[0], 12);
  EXPECT_EQ(matrRow<uint8_t>(sub, 2)[2], 34);
  struct Box { int x0, y0, x1, y1; } bad[] = {{-1, 0, 2, 2}, {0, 0, 6, 2}, {0, 0, 2, 7}, {2, 2, 2, 4}, {3, 1, 2, 2}};
  for (const Box& b : bad) {
    EXPECT_EQ(_subMatr(s, m, b.x0, b.y0, b.x1, b.y1), nullptr);
    _clearErr(s);
  }
}

TEST_F(KravikSamplingTest, BilinearIsExactOnALinearRampAndClampsOutside) {
  // v = 4·row + 2·col: bilinear interpolation reproduces it (up to the 8-bit weights).
  void* img = _newMatrAlign(s, t::uint8, 20, 30, 0);
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 30; ++j) matrRow<uint8_t>(img, i)[j] = static_cast<uint8_t>(4 * i + 2 * j);
  void* rg = floats(2, 3, [](int i, int j) { return 1.5f + 5.25f * i + 0.1f * j; });
  void* cg = floats(2, 3, [](int i, int j) { return 0.75f + 3.5f * j + 0.2f * i; });
  void* out = _fastBilInterpolate(s, img, rg, cg, ipBilinear);
  ASSERT_NE(out, nullptr);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) {
      double want = 4 * matrRow<float>(rg, i)[j] + 2 * matrRow<float>(cg, i)[j];
      EXPECT_NEAR(matrRow<uint8_t>(out, i)[j], want, 0.55) << i << "," << j;
    }
  // Positions beyond the border read the border; the last row and column have no neighbour.
  void* r2 = floats(1, 3, [](int, int j) { return j == 0 ? -5.0f : (j == 1 ? 19.0f : 100.0f); });
  void* c2 = floats(1, 3, [](int, int j) { return j == 0 ? -5.0f : (j == 1 ? 29.0f : 100.0f); });
  void* o2 = _fastBilInterpolate(s, img, r2, c2, ipBilinear);
  EXPECT_EQ(matrRow<uint8_t>(o2, 0)[0], 0);
  EXPECT_EQ(matrRow<uint8_t>(o2, 0)[1], 4 * 19 + 2 * 29);
  EXPECT_EQ(matrRow<uint8_t>(o2, 0)[2], 4 * 19 + 2 * 29);
}

TEST_F(KravikSamplingTest, RgbChannelsAndNearestKind) {
  void* img = _newMatrAlign(s, t::RGB, 2, 2, 0);
  matrRow<RGB>(img, 0)[0] = RGB{0, 100, 200, 0};
  matrRow<RGB>(img, 0)[1] = RGB{100, 100, 0, 0};
  matrRow<RGB>(img, 1)[0] = RGB{0, 0, 0, 0};
  matrRow<RGB>(img, 1)[1] = RGB{200, 0, 100, 0};
  void* rg = floats(1, 2, [](int, int j) { return j == 0 ? 0.5f : 0.8f; });
  void* cg = floats(1, 2, [](int, int j) { return j == 0 ? 0.5f : 0.1f; });
  void* o = _fastBilInterpolate(s, img, rg, cg, ipBilinear);
  ASSERT_NE(o, nullptr);
  RGB m = matrRow<RGB>(o, 0)[0];
  EXPECT_EQ(m.b, 75);
  EXPECT_EQ(m.g, 50);
  EXPECT_EQ(m.r, 75);
  void* n = _fastBilInterpolate(s, img, rg, cg, ipNearest);
  RGB q = matrRow<RGB>(n, 0)[1];  // (0.8, 0.1) → pixel (1, 0)
  EXPECT_EQ(q.b, 0);
  EXPECT_EQ(q.r, 0);
  // Wrong element types, shapes and kinds fail.
  void* f = floats(2, 2, [](int, int) { return 0.0f; });
  EXPECT_EQ(_fastBilInterpolate(s, f, rg, cg, ipBilinear), nullptr);
  EXPECT_EQ(_fastBilInterpolate(s, img, rg, f, ipBilinear), nullptr);
  EXPECT_EQ(_fastBilInterpolate(s, img, rg, cg, 7), nullptr);
}

TEST_F(KravikSamplingTest, ResizeVecAddsRoomAndKeepsElements) {
  void* v = _newVecAlign(s, t::Int, 3, 3, 0);
  for (int i = 0; i < 3; ++i) vecData<int32_t>(v)[i] = 7 * i;
  _tagArr(s, v, "pts");
  void* w = _resizeVec(s, v, 1000);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(vecLen(w), 3);
  EXPECT_EQ(vecCap(w), 1003);
  EXPECT_EQ(vecData<int32_t>(w)[2], 14);
  EXPECT_STREQ(arrTag(w), "pts");
  EXPECT_EQ(_resizeVec(s, w, -1), nullptr);
  EXPECT_EQ(_resizeVec(s, _newMatrAlign(s, t::Int, 2, 2, 0), 5), nullptr);
}

}  // namespace
