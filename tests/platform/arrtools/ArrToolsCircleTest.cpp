/*
 * Checks robustFitCirEx on one synthetic point cloud of two noisy circles and clutter, rebuilt for
 * each test. The fixture puts points and gradients into kravik arrays owned through the state s,
 * and the tests pass these with different limits and match modes. Results are compared with the
 * known centres and radii, and the returned indexes are looked up in the original points. Failing
 * calls must also tell a plain "nothing found" from a bad argument.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/arrtools/ArrToolsCircle.h"
#include "platform/kravik/KravikTypes.h"

using namespace kravik;
using arrtools::robustFitCirEx;

namespace {

constexpr double kPi = 3.14159265358979323846;

class ArrToolsCircleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s = newArrState(0, 0, 0);
    _newArrChain(s);
    // Two circles apart: a big one (gradient +50) and a small one (gradient −80),
    // with clutter of gradient 5.
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> ang(0, 2 * kPi), u(0, 200);
    std::normal_distribution<double> g(0, 0.05);
    // Both vectors grow together, so index i names the same point in pts and grads.
    auto add = [&](double x, double y, float grad) {
      pts.push_back(XYf{static_cast<float>(x), static_cast<float>(y)});
      grads.push_back(grad);
    };
    // The radius spread is 0.05, so the 0.3 distance checked in the tests is six times the noise.
    for (int i = 0; i < 120; ++i) {
      const double a = ang(rng), r = 60.5 + g(rng);
      add(100.2 + r * std::cos(a), 99.7 + r * std::sin(a), 50);
    }
    for (int i = 0; i < 60; ++i) {
      const double a = ang(rng), r = 15.25 + g(rng);
      add(40.4 + r * std::cos(a), 150.1 + r * std::sin(a), -80);
    }
    for (int i = 0; i < 50; ++i) add(u(rng), u(rng), 5);
    pv = vec(t::XYf, pts);
    gv = vec(t::Float, grads);
  }
  void TearDown() override {
    _deleteUnkept(s, 1);
    delArrState(s, nullptr);
  }
  // The cast is unchecked: T must have the element layout that type describes.
  template <class T>
  void* vec(TypeDesc type, const std::vector<T>& v) {
    void* a = _newVecAlign(s, type, static_cast<int>(v.size()), static_cast<int>(v.size()), 0);
    std::copy(v.begin(), v.end(), static_cast<T*>(a));
    return a;
  }
  ArrState s = nullptr;
  std::vector<XYf> pts;
  std::vector<float> grads;
  void* pv = nullptr;
  void* gv = nullptr;
};

TEST_F(ArrToolsCircleTest, LimitsChooseTheCircle) {
  // With gradients 50, -80 and 5, the inverted range -100 to 10 shuts out the small circle and the
  // clutter, leaving the big circle; the range -100 to -60 keeps just the small one, whose 60
  // points still exceed the 40 asked for.
  struct Case {
    const char* what;
    int radOn, radInv;
    float rmin, rmax;
    int gradOn, gradInv;
    float gmin, gmax;
    int match;
    double x, y, r;
  } cases[] = {
      {"most points", 0, 0, 0, 0, 0, 0, 0, 0, 2, 100.2, 99.7, 60.5},
      {"radius range", 1, 0, 10, 20, 0, 0, 0, 0, 2, 40.4, 150.1, 15.25},
      {"radius range inverted", 1, 1, 10, 20, 0, 0, 0, 0, 2, 100.2, 99.7, 60.5},
      {"gradient range", 0, 0, 0, 0, 1, 0, -100, -60, 2, 40.4, 150.1, 15.25},
      {"gradient inverted", 0, 0, 0, 0, 1, 1, -100, 10, 2, 100.2, 99.7, 60.5},
      {"rms factor", 0, 0, 0, 0, 1, 0, 40, 60, 3, 100.2, 99.7, 60.5},
  };
  for (const Case& c : cases) {
    Cir2f cir;
    void* idx = nullptr;
    float rms = -1;
    // The call takes each inversion flag after its limits, while Case holds it before them.
    ASSERT_EQ(robustFitCirEx(s, pv, 40, c.radOn, c.rmin, c.rmax, c.radInv, c.gradOn, c.gmin, c.gmax, c.gradInv, gv, 1,
                             1e-4f, 20000, c.match, 1.5f, 0.3f, cir, &idx, &rms),
              1)
        << c.what;
    EXPECT_NEAR(cir.x, c.x, 0.03) << c.what;
    EXPECT_NEAR(cir.y, c.y, 0.03) << c.what;
    EXPECT_NEAR(cir.r, c.r, 0.03) << c.what;
    EXPECT_LT(rms, 0.1f) << c.what;
    for (int i = 0; i < vecLen(idx); ++i) {
      const XYf& p = pts[static_cast<size_t>(vecData<int32_t>(idx)[i])];
      EXPECT_NEAR(std::hypot(p.x - cir.x, p.y - cir.y), cir.r, 0.3) << c.what;
    }
  }
}

TEST_F(ArrToolsCircleTest, LeastRmsAndFirstMatchHoldGoodCount) {
  for (int match : {0, 1}) {
    Cir2f cir;
    void* idx = nullptr;
    float rms;
    ASSERT_EQ(robustFitCirEx(s, pv, 70, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, 1, 1e-4f, 20000, match, 1, 0.3f, cir, &idx,
                             &rms),
              1);
    EXPECT_GE(vecLen(idx), 70);
    EXPECT_NEAR(cir.r, 60.5, 0.05);  // only the big circle holds 70 points
  }
}

TEST_F(ArrToolsCircleTest, NoCircleAndBadArguments) {
  Cir2f cir;
  void* idx = nullptr;
  float rms;
  // No circle holds 200 of the 230 points: the result is 0 with an empty list and no error, unlike
  // the bad arguments below.
  EXPECT_EQ(robustFitCirEx(s, pv, 200, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, 0, 500, 0, 1, 0.3f, cir, &idx, &rms), 0);
  EXPECT_EQ(vecLen(idx), 0);
  EXPECT_EQ(_errStr(s), nullptr);
  // Gradient limits without a gradient per point.
  EXPECT_EQ(robustFitCirEx(s, pv, 40, 0, 0, 0, 0, 1, 0, 1, 0, nullptr, 0, 0, 500, 0, 1, 0.3f, cir, &idx, &rms), 0);
  EXPECT_NE(_errStr(s), nullptr);
  // Without this, the error of the previous call would satisfy the last check.
  _clearErr(s);
  EXPECT_EQ(robustFitCirEx(s, pv, 40, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, 0, 500, 7, 1, 0.3f, cir, &idx, &rms), 0);
  EXPECT_NE(_errStr(s), nullptr);
}

}  // namespace
