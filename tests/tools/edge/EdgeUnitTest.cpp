#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/ArrBinding.h"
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
