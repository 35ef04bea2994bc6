// Grey-value gradients: the central-difference gradient at a point and the gradient matrix of
// a box-smoothed image, on ramps and steps with known slopes and positions.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/kravik/KravikGradients.h"
#include "tests/platform/kravik/KravikDrawFixture.h"

using namespace kravik;

namespace {

class GradientsTest : public test::TDrawFixture {};

TEST_F(GradientsTest, CentralDifferencesOnARampAndBetweenPixels) {
  void* ramp = draw(20, 30, [](double r, double c) { return 3 * r + 5 * c; });
  const XYf g = bilGradientU8(ramp, 7, 11);
  EXPECT_FLOAT_EQ(g.x, 6);
  EXPECT_FLOAT_EQ(g.y, 10);
  // between pixels the differences are interpolated; at the border the border repeats
  EXPECT_FLOAT_EQ(bilGradientU8(ramp, 7.5f, 11.25f).x, 6);
  EXPECT_FLOAT_EQ(bilGradientU8(ramp, 0, 11).x, 3);
  // a step from 50 to 200 between columns 9 and 10: the strongest gradient is beside it
  void* step = draw(10, 20, [](double, double c) { return c < 10 ? 50 : 200; });
  EXPECT_FLOAT_EQ(bilGradientU8(step, 4, 9).y, 150);
  EXPECT_FLOAT_EQ(bilGradientU8(step, 4, 10).y, 150);
  EXPECT_FLOAT_EQ(bilGradientU8(step, 4, 9.5f).y, 150);
  EXPECT_FLOAT_EQ(bilGradientU8(step, 4, 12).y, 0);
  EXPECT_FLOAT_EQ(bilGradientU8(points({{1, 2}}), 0, 0).x, 0);
}

TEST_F(GradientsTest, GradientMatrixOfSmoothedRampsWithItsFactorAndOffset) {
  void* ramp = draw(24, 30, [](double r, double c) { return 3 * r + 5 * c; });
  for (int b : {0, 1, 2}) {
    SCOPED_TRACE(b);
    XYf o{0, 0};
    float k = 0;
    void* g = _gradientMatr(s, ramp, {2, 2}, {b, b}, &o, &k);
    ASSERT_TRUE(g);
    EXPECT_EQ(arrType(g), t::XYi);
    EXPECT_EQ(arrRows(g), 24);
    EXPECT_FLOAT_EQ(k, std::pow(4.0f, 2 * b + 1));
    EXPECT_FLOAT_EQ(o.x, 0.5f * (b + 1));
    // |g|² = k·|∇I|² inside; no full window beyond rows − b − 1 and cols − b − 1
    const XYi in = matrRow<XYi>(g, 5)[7];
    EXPECT_DOUBLE_EQ(static_cast<double>(in.x) * in.x + static_cast<double>(in.y) * in.y, k * (9.0 + 25.0));
    EXPECT_EQ(in.x * 5, in.y * 3);
    EXPECT_EQ(matrRow<XYi>(g, 24 - b - 1)[7].x, 0);
    EXPECT_EQ(matrRow<XYi>(g, 5)[30 - b - 1].y, 0);
    EXPECT_NE(matrRow<XYi>(g, 24 - b - 2)[30 - b - 2].y, 0);
  }
}

TEST_F(GradientsTest, AStepIsFoundAtItsPositionThroughTheOffset) {
  // a step between columns 11 and 12 (at 11.5): the strongest entry's position plus the offset
  void* step = draw(12, 30, [](double, double c) { return c < 12 ? 40 : 160; });
  for (int b : {0, 1, 3}) {
    XYf o{0, 0};
    void* g = _gradientMatr(s, step, {2, 2}, {b, b}, &o, nullptr);
    ASSERT_TRUE(g);
    int best = 0;
    for (int c = 0; c < 30; ++c)
      if (std::abs(matrRow<XYi>(g, 4)[c].y) > std::abs(matrRow<XYi>(g, 4)[best].y)) best = c;
    // odd windows straddle the step: the strongest pair of columns around it
    EXPECT_NEAR(best + o.y, 11.5, 0.5 * (b % 2 == 0 ? 0 : 1) + 1e-6) << b;
  }
}

TEST_F(GradientsTest, BadArgumentsAreErrors) {
  void* img = draw(8, 8, [](double, double) { return 0; });
  EXPECT_EQ(_gradientMatr(s, img, {3, 3}, {0, 0}, nullptr, nullptr), nullptr);
  EXPECT_NE(_errStr(s), nullptr);
  _clearErr(s);
  EXPECT_EQ(_gradientMatr(s, img, {2, 2}, {11, 0}, nullptr, nullptr), nullptr);
  _clearErr(s);
  EXPECT_EQ(_gradientMatr(s, floats({1, 2}), {2, 2}, {0, 0}, nullptr, nullptr), nullptr);
  _clearErr(s);
  // an image smaller than the window has no full window anywhere
  void* g = _gradientMatr(s, img, {2, 2}, {7, 7}, nullptr, nullptr);
  ASSERT_TRUE(g);
  EXPECT_EQ(matrRow<XYi>(g, 0)[0].x, 0);
}

}  // namespace
