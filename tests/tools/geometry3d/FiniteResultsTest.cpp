// A 3D tool's results that are not all finite never stand: the run fails with the input
// status and clean results, whichever way the value came in, and the next run with finite
// values stands again.
#include <limits>

#include "Geometry3DFixture.h"
#include "tools/geometry3d/Geometry3DTool.h"

namespace zyl::geo3dtest {
namespace {

// Publishes the point and the number it is given, at a frame on the origin.
class TPublisher3D : public TGeometry3DTool {
 public:
  static constexpr const char* ToolClassName = "TGeo3DTestPublisher";
  using TGeometry3DTool::TGeometry3DTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override {
    TGeometry3DTool::DefineItems();
    AddPoint3DResult("Point", "Point", 2, "");
    AddFloatResult("Number", "Number", 2, "");
    DeclareFrameResults();
  }
  XYZf P{1, 2, 3};
  double N = 4;

 protected:
  bool Core() override {
    if (!SetOwnFrameAt({0, 0, 0})) return InvalidInput();
    PublishPoint("Point", P);
    SetFloatValue("Number", N);
    FinishFrame();
    return true;
  }
};

class FiniteResultsTest : public Geometry3DFixture {};

TEST_F(FiniteResultsTest, AResultNotFiniteFailsTheRunAndTheNextFiniteRunStands) {
  static const bool once = RegisterCheckerTool(9957, ToolClassOf<TPublisher3D>(), 0);
  (void)once;
  auto* t = Add<TPublisher3D>("Pub");
  ASSERT_NE(t, nullptr);
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* what;
    XYZf p;
    double n;
    bool valid;
  } cases[] = {
      {"finite", {1, 2, 3}, 4, true},
      {"a NaN in the point", {1, kNaN, 3}, 4, false},
      {"finite after a NaN", {-1, 0, 1e30f}, -4, true},
      {"an infinity in the number", {1, 2, 3}, -double(inf), false},
      {"the largest finite values", {3e38f, -3e38f, 0}, 1e300, true},
      {"an infinity in the point", {inf, 2, 3}, 4, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    t->P = c.p;
    t->N = c.n;
    EXPECT_EQ(Run(*t), c.valid);
    EXPECT_EQ(t->ReferenceValid, c.valid);
    if (c.valid) {
      EXPECT_EQ(Point(*t, "Point").y, c.p.y);
      EXPECT_EQ(t->GetResultFloat("Number"), c.n);
    } else {
      EXPECT_EQ(Status(*t), "Invalid input parameter");
      ExpectCleanResults(*t);
    }
  }
}

}  // namespace
}  // namespace zyl::geo3dtest
