#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ArrBinding.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikFits.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/edge/EdgeUnit.h"

namespace zyl::edge {
namespace {

std::vector<float> Positions(const std::vector<TEdge>& e) {
  std::vector<float> p;
  for (const TEdge& x : e) p.push_back(x.Pos);
  return p;
}

// Unit vectors and ring points of angle runs, the bits of UnitXYfFromAngle and of the plain
// cosine and sine: evenly spaced from far out, whole circles as the fan tools divide them,
// degrees turned to radians, runs with a step that jumps (carried angles then drift from the
// given ones) and a single angle.
TEST(UnitVectorsTest, GiveThePlainFormsBits) {
  constexpr double kPi = 3.14159265358979323846;
  std::vector<std::pair<std::string, std::vector<double>>> runs;
  auto run = [&](const std::string& what, int n, auto angle) {
    std::vector<double> a(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) a[static_cast<size_t>(k)] = angle(k);
    runs.emplace_back(what, a);
  };
  run("from -17.3 by 0.0173", 1000, [](int k) { return -17.3 + k * 0.0173; });
  run("whole circle of 360", 360, [&](int k) { return k * 2 * kPi / 360; });
  run("whole circle of 7", 7, [&](int k) { return k * 2 * kPi / 7; });
  run("degrees 30 + 2.5 k", 150, [&](int k) { return (30 + k * 2.5) * kPi / 180; });
  run("a jump after 40", 100, [](int k) { return 0.3 + k * 0.01 + (k >= 40 ? 1e-7 : 0); });
  run("one angle", 1, [](int) { return 2.0; });
  run("far out by 1e-6", 500, [](int k) { return 1e4 + k * 1e-6; });
  for (const auto& [what, a] : runs) {
    std::vector<XYf> out(a.size());
    UnitVectors(a.data(), static_cast<int>(a.size()), out.data());
    for (size_t k = 0; k < a.size(); ++k) {
      const XYf want = UnitXYfFromAngle(a[k]);
      EXPECT_TRUE(want.x == out[k].x && want.y == out[k].y) << what << ", angle " << k;
    }
    // rings around centres near and far, small and large
    for (const auto& [c, r] : {std::pair{XYf{0, 0}, 1.0}, {XYf{512.3f, -98.7f}, 300.4}, {XYf{-3e3f, 2e3f}, 0.37}}) {
      RingPoints(c, r, a.data(), static_cast<int>(a.size()), out.data());
      for (size_t k = 0; k < a.size(); ++k) {
        const XYf want{static_cast<float>(c.x + r * std::cos(a[k])), static_cast<float>(c.y + r * std::sin(a[k]))};
        EXPECT_TRUE(want.x == out[k].x && want.y == out[k].y) << what << ", ring of " << r << ", angle " << k;
      }
    }
  }
}

// Five edges along a trace line; each rule keeps its edges in trace-line order.
TEST(EdgeSelection, RulesKeepTheOrderAlongTheTraceLine) {
  const std::vector<TEdge> e{{1, -30}, {2, 10}, {3, 0}, {4, -5}, {5, 50}};
  struct Case {
    int polarity;
    bool posOn;
    int pos;
    bool gradOn;
    int grad;
    std::vector<float> kept;
  };
  const std::vector<Case> cases{
      {3, false, 0, false, 0, {1, 2, 3, 4, 5}},
      {1, false, 0, false, 0, {1, 4}},     // below 0 only: the value 0 stays out
      {2, false, 0, false, 0, {2, 5}},     // above 0
      {3, true, -2, false, 0, {4, 5}},     // the last two
      {3, true, 2, false, 0, {1, 2}},      // the first two
      {3, true, 9, false, 0, {1, 2, 3, 4, 5}},
      {3, false, 0, true, 2, {3, 4}},      // the two weakest
      {3, false, 0, true, -2, {1, 5}},     // the two strongest
      {3, true, 0, true, 0, {1, 2, 3, 4, 5}},  // counts of 0 keep all
      {3, false, -2, false, 2, {1, 2, 3, 4, 5}},  // inactive rules keep all
      {1, true, -1, false, 0, {4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.polarity << " " << c.pos << " " << c.grad);
    EXPECT_EQ(Positions(SelectEdges(e, c.polarity, c.posOn, c.pos, c.gradOn, c.grad)), c.kept);
  }
  // polarity 0 takes absolute values
  for (const TEdge& x : SelectEdges(e, 0, false, 0, false, 0)) EXPECT_GE(x.Value, 0);
}

TEST(EdgeSelection, ChartModes) {
  EXPECT_EQ(ChartModeFor(1, 1), 1);
  EXPECT_EQ(ChartModeFor(0, 0), 3);
  EXPECT_EQ(ChartModeFor(0, 1), 0);
  EXPECT_EQ(ChartModeFor(0, 2), 1);
  EXPECT_EQ(ChartModeFor(0, 3), 2);
}

// The binding hands the angle range and the comb vector on as (first, second) components:
// with the range (0.1, 0.3) only the line at 0.2 rad is found, and the parallel comb's
// reference direction is the comb vector as given.
TEST(CombLineFinderBinding, PassesPairsInOrder) {
  ArrState s = kravik::newArrState(0, 0, 0);
  kravik::_newArrChain(s);
  // 12 trace lines along y (comb direction (1, 0)); two lines crossing them: one at +0.2 rad
  // from the comb direction, one at −0.2 rad.
  const int n = 12;
  void* sets = NewVecAlign(s, kravik::t::arr, n);
  for (int i = 0; i < n; ++i) {
    const float x = static_cast<float>(i * 2);
    std::vector<XYf> p{{x, 10 + x * std::tan(0.2f)}, {x, 60 - x * std::tan(0.2f)}};
    kravik::vecData<void*>(sets)[i] = NewTypedVec(s, kravik::t::XYf, p.data(), 2);
  }
  auto lines = [&](void* tree) {
    void* l = nullptr;
    for (int i = 0; tree && i < VecLength(tree); ++i) {
      void* c = kravik::vecData<void*>(tree)[i];
      if (kravik::arrTag(c) && std::string(kravik::arrTag(c)) == "lines") l = c;
    }
    return l ? VecLength(l) : -1;
  };
  void* all = CombLineFinder(s, sets, 10, n, 1e-4f, 0.5f, XYf{0, 0}, 0, XYf{1, 0}, 0, 0, 0);
  EXPECT_EQ(lines(all), 2);
  void* one = CombLineFinder(s, sets, 10, n, 1e-4f, 0.5f, XYf{0.1f, 0.3f}, 0, XYf{1, 0}, 0, 0, 0);
  ASSERT_EQ(lines(one), 1);
  void* direct = kravik::_combLineFinder(s, sets, 10, n, 1e-4f, 0.5f, 0.1f, 0.3f, 0, 1, 0, 0, 0, 0);
  EXPECT_EQ(lines(direct), 1);
  // the other sign only with the range swapped to negative angles
  EXPECT_EQ(lines(CombLineFinder(s, sets, 10, n, 1e-4f, 0.5f, XYf{-0.3f, -0.1f}, 0, XYf{1, 0}, 0, 0, 0)), 1);
  // the comb vector turned by 90°: the same lines now lie at about ∓1.37 rad from it
  EXPECT_EQ(lines(CombLineFinder(s, sets, 10, n, 1e-4f, 0.5f, XYf{0.1f, 0.3f}, 0, XYf{0, 1}, 0, 0, 0)), 0);
  EXPECT_EQ(kravik::_errStr(s), nullptr);
  kravik::_deleteUnkept(s, 1);
  kravik::delArrState(s, nullptr);
}

}  // namespace
}  // namespace zyl::edge
