// Both polyline fault tools on closed paths round a drawn rectangle: a fault that straddles
// the path's first point is one fault, a path off the edge all the way round is one fault that
// closes on itself, and PolyLineEdgeFaults2 publishes 32 of 40 faults while drawing them all.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/ToolChecks.h"
#include "tests/tools/polygon/PolygonScene.h"
#include "tools/polygon/PolyLineEdgeFaults2.h"
#include "tools/polygon/PolygonToolBase.h"

namespace zyl {
namespace {

using namespace polytest;

// Rows 20..70, columns 20..80, with `bump` rows more over columns 44..56 of the top side.
cv::Mat Box(float bump) {
  return Draw(100, 100, {{{20, 20}, {20, 44}, {20 - bump, 44}, {20 - bump, 56}, {20, 56}, {20, 80}, {70, 80}, {70, 20}}});
}

class PolyLineFaultRunsTest : public PolygonToolFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    PolygonToolFixture::SetUp();
    tool = Add<TPolygonToolBase>(GetParam(), "PLEF");
    ASSERT_TRUE(tool);
    for (auto [k, v] : std::vector<std::pair<const char*, double>>{{"UseTraceLineCount", 0},
                                                                    {"StepLength", 2},
                                                                    {"Base", 1},
                                                                    {"Count", 0},
                                                                    {"Differentiation", 2},
                                                                    {"ClosedPolygons", 1}})
      tool->SetParam(k, v);
  }
  void Path(const std::vector<XYf>& points) {
    tool->Polygons().Clear();
    tool->Polygons().SetPolygonText(tool->Polygons().Add(), PointsText(points));
  }
  double Fault(const char* name, int i) { return R(*tool, TCustomCheckerTool::IndexedName(name, i)); }
  TPolygonToolBase* tool = nullptr;
};

TEST_P(PolyLineFaultRunsTest, AFaultAcrossThePathsStartIsOneFault) {
  // the path starts in the middle of the bump, at (20, 50), and runs clockwise round the box
  Path({{20, 50}, {20, 80}, {70, 80}, {70, 20}, {20, 20}});
  ASSERT_TRUE(Run(*tool, SetPicture(Box(4))));
  EXPECT_EQ(R(*tool, "Faults"), 1);
  EXPECT_NEAR(Fault("Depth", 1), 4, 0.15);
  EXPECT_EQ(std::abs(Fault("Direction", 1)), 1);
  // six lines on the bump and the path segments to the normal lines either side
  EXPECT_GE(Fault("Width", 1), 12);
  EXPECT_LE(Fault("Width", 1), 16);
  // its outline: the bump's area, 12 columns by 4 rows
  EXPECT_NEAR(Fault("Area", 1), 48, 10);
  EXPECT_TRUE(test::NearXY(Point(*tool, "Center[1]"), {18, 50}, 1.0));
  // the same box without the bump: nothing
  ASSERT_TRUE(Run(*tool, SetPicture(Box(0))));
  EXPECT_EQ(R(*tool, "Faults"), 0);
}

TEST_P(PolyLineFaultRunsTest, APathOffTheEdgeAllRoundIsOneFaultThatClosesOnItself) {
  // the path 3 pixels inside the box on every side: every trace line sees the edge 3 off
  Path({{23, 23}, {23, 77}, {67, 77}, {67, 23}});
  ASSERT_TRUE(Run(*tool, SetPicture(Box(0))));
  EXPECT_EQ(R(*tool, "Faults"), 1);
  EXPECT_NEAR(Fault("Depth", 1), 3, 0.3);
  // the whole path: 2·(54 + 44)
  EXPECT_NEAR(Fault("Width", 1), 196, 2);
  // between the box and the path: 50·60 − 44·54
  EXPECT_NEAR(Fault("Area", 1), 624, 40);
  EXPECT_EQ(ItemPoints(*tool, "FittedPoints").size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Tools, PolyLineFaultRunsTest, ::testing::Values("TPolyLineEdgeFaults", "TPolyLineEdgeFaults2"));

class ManyFaultsTest : public PolygonToolFixture {};

TEST_F(ManyFaultsTest, FortyFaultsAreDrawnAndThirtyTwoPublished) {
  auto* tool = Add<TPolyLineEdgeFaults2>("TPolyLineEdgeFaults2", "PLEF");
  ASSERT_TRUE(tool);
  for (auto [k, v] : std::vector<std::pair<const char*, double>>{
           {"UseTraceLineCount", 0}, {"StepLength", 2}, {"Base", 1}, {"Count", 0}, {"Differentiation", 2}})
    tool->SetParam(k, v);
  tool->Polygons().SetPolygonText(tool->Polygons().Add(), "{(50;8)(50;336)}");
  // forty bumps up from row 50, 6 columns wide (three trace lines on each) and 8 apart (one
  // normal line between), the k-th 2.6 + 0.11·k rows deep
  std::vector<XYf> bright = {{50, -5}};
  auto depth = [](int k) { return 2.6f + 0.11f * k; };
  for (int k = 0; k < 40; ++k) {
    const float c = 13.0f + 8 * k, d = depth(k);
    bright.insert(bright.end(), {{50, c}, {50 - d, c}, {50 - d, c + 6}, {50, c + 6}});
  }
  bright.insert(bright.end(), {{50, 345}, {100, 345}, {100, -5}});
  ASSERT_TRUE(Run(*tool, SetPicture(Draw(100, 340, {bright}))));
  EXPECT_EQ(R(*tool, "Faults"), 40);
  int drawn = 0;
  for (int i = 1; i <= 40; ++i) drawn += test::CountOverlayItems(*tool, "FaultPolygon." + std::to_string(i));
  EXPECT_EQ(drawn, 40);
  // largest first: the deepest, last bump; the 32nd is the ninth from the shallow end
  for (int i = 1; i <= 32; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(Valid(*tool, TCustomCheckerTool::IndexedName("Depth", i)));
    EXPECT_NEAR(R(*tool, TCustomCheckerTool::IndexedName("Depth", i)), depth(40 - i), 0.05);
    if (i > 1) {
      EXPECT_LT(R(*tool, TCustomCheckerTool::IndexedName("Area", i)), R(*tool, TCustomCheckerTool::IndexedName("Area", i - 1)));
    }
  }
}

}  // namespace
}  // namespace zyl
