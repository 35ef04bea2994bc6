// The three polygon matching tools on drawn outlines moved by known transforms: each finds the
// pose to a tenth of a pixel and of a degree (affine and perspective to 0.15 pixels).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ToolChecks.h"
#include "tests/tools/polygon/PolygonScene.h"
#include "tools/polygon/PolygonToolBase.h"
#include "tools/template/PolygonMatch.h"

namespace zyl {
namespace {

using namespace polytest;

struct PoseCase {
  const char* name;
  std::vector<XYf> model;
  int type;
  M33f truth;
  double tolerance;  // pixels on every vertex
};

M33f Affine() {
  M33f m = Pose(1.5, 1.0, {80, 80}, {1.2f, -0.8f});
  m.m[0] *= 1.03f;  // a stretch along x and a shear
  m.m[3] += 0.02f;
  return m;
}
M33f Perspective() {
  M33f m = Pose(-1.0, 1.0, {80, 80}, {0.6f, 0.9f});
  m.m[2] = 0.0002f;
  m.m[5] = -0.00015f;
  return m;
}

class PolygonMatchPosesTest : public PolygonToolFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    PolygonToolFixture::SetUp();
    tool = Add<TPolygonToolBase>(GetParam(), "PM");
    ASSERT_TRUE(tool);
    SetTestFit(*tool);
  }
  TPolygonToolBase* tool = nullptr;
};

TEST_P(PolygonMatchPosesTest, FindsKnownPosesOfDrawnOutlines) {
  const XYf c{80, 80};
  const PoseCase cases[] = {
      {"rectangle shifted", Rectangle(c, 50, 70), 0, Pose(0, 1, c, {1.3f, -2.1f}), 0.1},
      {"hexagon rotated", Hexagon(c, 50), 0, Pose(4.0, 1, c, {-0.7f, 0.4f}), 0.1},
      {"free polygon rotated", FreePolygon(), 0, Pose(-3.5, 1, c, {1.6f, 0.9f}), 0.1},
      {"circle scaled", Circle(c, 30, 90), 1, Pose(0, 1.04, c, {0.8f, -1.1f}), 0.1},
      {"free polygon rotated and scaled", FreePolygon(), 4, Pose(2.5, 0.97, c, {-1.2f, 0.5f}), 0.1},
      {"free polygon affine", FreePolygon(), 2, Affine(), 0.15},
      {"free polygon perspective", FreePolygon(), 3, Perspective(), 0.15},
  };
  for (const PoseCase& k : cases) {
    SCOPED_TRACE(k.name);
    void* image = SetPicture(Draw(160, 160, {Apply(k.model, k.truth)}));
    tool->Polygons().Clear();
    tool->Polygons().SetPolygonText(tool->Polygons().Add(), PointsText(k.model));
    tool->SetParam("EdgeMatchType", k.type);
    ASSERT_TRUE(Run(*tool, image));
    EXPECT_EQ(R(*tool, "OK"), 1);
    EXPECT_GT(R(*tool, "FitPercent"), 95);
    const std::vector<XYf> drawn = ItemPoints(*tool, "MatchedPolygon.1");
    ASSERT_EQ(drawn.size(), k.model.size());
    for (size_t i = 0; i < drawn.size(); ++i)
      EXPECT_TRUE(test::NearXY(drawn[i], Apply(k.model[i], k.truth), k.tolerance)) << i;
    if (k.type == 0 || k.type == 4) {
      float a = 0;
      DecomposeMatchMatrix(k.truth, nullptr, nullptr, nullptr, nullptr, &a, nullptr);
      EXPECT_NEAR(R(*tool, "Angle"), a * 180 / kPi, 0.1);
    }
    // the own system moves onto the match: its origin is the image of the local origin
    EXPECT_TRUE(test::NearXY(test::OwnOrigin(*tool), Apply(XYf{0, 0}, k.truth), 0.35));
  }
}

INSTANTIATE_TEST_SUITE_P(Tools, PolygonMatchPosesTest, ::testing::Values("TPolygonMatch", "TPolygonMatch2", "TPolygonMatch3"));

}  // namespace
}  // namespace zyl
