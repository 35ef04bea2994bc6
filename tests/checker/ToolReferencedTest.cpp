/*
 * Checks how one tool reads another tool's results in its own coordinate system, and how a tool
 * reports its own pose as a plane and axes. A source tool without a reference holds values in
 * pixels (2D) or in the camera frame (3D), and the reading tool's reference supplies the transform
 * or pose that carries them over. Points, lines, circles, arrays and planes are checked against
 * hand-computed numbers, text is passed through unchanged, and invalid or unnamed items must be
 * refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestTools.h"
#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "foundation/Poses.h"
#include "foundation/VectorAlgebra.h"

namespace zyl {
namespace {

using namespace testtools;

TVectorPointItem Find(const std::vector<TVectorPointItem>& list, const std::string& name) {
  for (const auto& r : list)
    if (r.Name == name) return r;
  // An unknown name gives a default item, which the getters answer with false, so a misspelt name
  // fails the caller's expectation.
  return {};
}

// Vectors are rows multiplied from the left, p · r + t, so the translation fills the last three
// elements.
M43f Pose(const M33f& r, XYZf t) {
  return {{r.m[0], r.m[1], r.m[2], r.m[3], r.m[4], r.m[5], r.m[6], r.m[7], r.m[8], t.x, t.y, t.z}};
}

const M33f kRotZ90{{0, 1, 0, -1, 0, 0, 0, 0, 1}};  // x -> y, y -> -x

struct ReferencedFixture : ::testing::Test {
  TChecker list;
  TCustomCheckerTool* ref = nullptr;
  TCustomCheckerTool* src = nullptr;
  TCustomCheckerTool* user = nullptr;
  void SetUp() override {
    // AddTool creates tools from class-name strings, so the types are registered first.
    RegisterTestTools();
    ref = list.AddTool(0, "TRefTool", "Ref");
    src = list.AddTool(1, "TShapeTool", "Src");
    user = list.AddTool(2, "TShapeTool", "User");
    ASSERT_TRUE(ref && src && user);
    // Only the reader gets a reference; the source stays without one, so its values need no
    // transform of their own before the reader's applies.
    user->SetReference(ref);
    ASSERT_EQ(user->Reference(), ref);
  }
};

TEST_F(ReferencedFixture, TwoDValuesComeIntoTheReadersSystem) {
  // Pixels to the reader's local system: halve, then shift.
  const M33f M = MulM33f(ScalingM33f(0.5f, 0.5f), TranslationM33f(-10, -20));
  ref->ChildSystem = M;
  // Hole and Pts must be declared before they can be set; Center, Edge and Code already come with
  // the tool.
  src->AddCircleResult("Hole", "Hole", 2, "");
  src->AddXYArrayResult("Pts", "Pts", 2, "");
  ASSERT_TRUE(src->SetPointValue("Center", {40, 60}));
  ASSERT_TRUE(src->SetLineValue("Edge", {{40, 60}, {6, 8}}));
  ASSERT_TRUE(src->SetCircleValue("Hole", {40, 60, 10}));
  ASSERT_TRUE(src->SetXYArrayValue("Pts", {{0, 0}, {40, 60}}));
  ASSERT_TRUE(src->SetStringValue("Code", "A-17"));

  XYf p{};
  // (40, 60) halves to (20, 30), then shifts by (-10, -20) to (10, 10).
  EXPECT_TRUE(user->GetReferencedPoint(Find(src->ListPointItems(false), "Center"), p));
  EXPECT_FLOAT_EQ(p.x, 10);
  EXPECT_FLOAT_EQ(p.y, 10);
  Lin2f l{};
  EXPECT_TRUE(user->GetReferencedLine(Find(src->ListLineItems(false), "Edge"), l));
  EXPECT_FLOAT_EQ(l.p.x, 10);
  EXPECT_FLOAT_EQ(l.p.y, 10);
  // A direction takes the scale but not the shift: (6, 8) becomes (3, 4).
  EXPECT_FLOAT_EQ(l.d.x, 3);
  EXPECT_FLOAT_EQ(l.d.y, 4);
  Cir2f c{};
  EXPECT_TRUE(user->GetReferencedCircle(Find(src->ListCircleItems(), "Hole"), c));
  EXPECT_FLOAT_EQ(c.x, 10);
  EXPECT_FLOAT_EQ(c.y, 10);
  // A radius is a length, so it only scales.
  EXPECT_FLOAT_EQ(c.r, 5);
  XYfArr a;
  EXPECT_TRUE(user->GetReferencedXYArray(Find(src->ListArrayItems(2), "Pts"), a));
  ASSERT_EQ(a.size(), 2u);
  EXPECT_FLOAT_EQ(a[0].x, -10);
  EXPECT_FLOAT_EQ(a[1].y, 10);
  std::string text;
  EXPECT_TRUE(user->GetReferencedText(Find(src->ListTextItems(), "Code"), text));
  EXPECT_EQ(text, "A-17");
}

TEST_F(ReferencedFixture, InvalidOrMissingValuesAnswerFalse) {
  // The item still exists and can be found; the last argument marks just its value as invalid.
  src->SetPointValue("Center", {1, 2}, false);
  XYf p{};
  EXPECT_FALSE(user->GetReferencedPoint(Find(src->ListPointItems(false), "Center"), p));
  EXPECT_FALSE(user->GetReferencedPoint(TVectorPointItem{}, p));
  Lin3f l{};
  EXPECT_FALSE(user->GetReferencedLine3D(TVectorPointItem{}, l));
  std::string text = "x";
  EXPECT_FALSE(user->GetReferencedText(TVectorPointItem{}, text));
}

TEST_F(ReferencedFixture, ThreeDValuesMoveButDirectionsOnlyTurn) {
  ref->ChildReference3D = Pose(kRotZ90, {1, 2, 3});
  src->AddPoint3DResult("P", "P", 2, "");
  src->AddLine3DResult("L", "L", 2, "");
  ASSERT_TRUE(src->SetPoint3DValue("P", {1, 3, 3}));
  ASSERT_TRUE(src->SetLine3DValue("L", {{1, 2, 5}, {0, 1, 0}}));
  ASSERT_TRUE(src->SetPlane3DValue("Plane", {0, 0, 1, -5}));  // z = 5

  XYZf p{};
  TVectorPointItem pRef = Find(src->ListPointItems(true), "P");
  EXPECT_TRUE(user->GetReferencedPoint3D(pRef, p));
  // Inverse pose: subtract (1, 2, 3), then turn back by -90 degrees.
  EXPECT_NEAR(p.x, 1, 1e-6);
  EXPECT_NEAR(p.y, 0, 1e-6);
  EXPECT_NEAR(p.z, 0, 1e-6);
  XYZf d{};
  // The same point item read as a direction skips the subtraction of (1, 2, 3).
  EXPECT_TRUE(user->GetReferencedDirection3D(pRef, d));
  EXPECT_NEAR(d.x, 3, 1e-6);  // (1, 3, 3) turned only
  EXPECT_NEAR(d.y, -1, 1e-6);
  EXPECT_NEAR(d.z, 3, 1e-6);
  Lin3f l{};
  EXPECT_TRUE(user->GetReferencedLine3D(Find(src->ListLineItems(true), "L"), l));
  // (1, 2, 5) less (1, 2, 3) is (0, 0, 2), and turning back leaves it there; the direction y turns
  // back to x.
  EXPECT_NEAR(l.p.x, 0, 1e-6);
  EXPECT_NEAR(l.p.z, 2, 1e-6);
  EXPECT_NEAR(l.d.x, 1, 1e-6);
  EXPECT_NEAR(l.d.y, 0, 1e-6);
  XYZWf pl{};
  EXPECT_TRUE(user->GetReferencedPlane3D(Find(src->ListPlaneItems(), "Plane"), pl));
  EXPECT_NEAR(pl.z, 1, 1e-6);
  EXPECT_NEAR(pl.w, -2, 1e-6);  // z = 2 once 3 is taken off
}

TEST_F(ReferencedFixture, PlaneAndAxesResultsFollowTheOwnPoseInTheResultSystem) {
  user->AddXYPlaneResult();
  user->AddAxesResults();
  // The plane and axes were just added, yet only two results follow StatusText, so new results are
  // not simply appended at the end.
  EXPECT_EQ(user->Results().GetItem(user->Results().Count() - 3)->Name(), "StatusText");
  ASSERT_EQ(Find(user->ListPlaneItems(), "XYplane").Name, "XYplane");
  ASSERT_EQ(Find(user->ListLineItems(true), "ZAxis").Name, "ZAxis");

  struct Case {
    const char* what;
    TCustomCheckerTool* resultRef;
    XYZf origin, xAxis;
    // The plane is z + w = 0 here, so planeW is the negated height of the origin.
    float planeW;
  };
  ref->ChildReference3D = Pose(IdentityM33f, {1, 2, 3});
  src->ChildReference3D = Pose(IdentityM33f, {0, 0, 10});
  const Case cases[] = {
      {"no result reference: camera frame", nullptr, {2, 3, 4}, {0, 1, 0}, -4},
      {"result reference = reference", ref, {1, 1, 1}, {0, 1, 0}, -1},
      {"another tool's own system", src, {2, 3, -6}, {0, 1, 0}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Result reference and pose are both in place before the results are set. With src, the origin
    // (2, 3, 4) less (0, 0, 10) gives (2, 3, -6), hence w = 6.
    user->SetResultReference(c.resultRef);
    user->ChildReference3D = Pose(kRotZ90, {2, 3, 4});
    user->SetXYPlaneResult();
    user->SetAxesResults();
    XYZWf plane{};
    bool valid = false;
    ASSERT_TRUE(user->GetPlane3DValue("XYplane", plane, valid));
    EXPECT_TRUE(valid);
    EXPECT_NEAR(plane.z, 1, 1e-6);
    EXPECT_NEAR(plane.w, c.planeW, 1e-5);
    Lin3f x{}, z{};
    ASSERT_TRUE(user->GetLine3DValue("XAxis", x, valid));
    EXPECT_TRUE(valid);
    ASSERT_TRUE(user->GetLine3DValue("ZAxis", z, valid));
    EXPECT_NEAR(x.p.x, c.origin.x, 1e-5);
    EXPECT_NEAR(x.p.y, c.origin.y, 1e-5);
    EXPECT_NEAR(x.p.z, c.origin.z, 1e-5);
    EXPECT_NEAR(x.d.x, c.xAxis.x, 1e-6);
    EXPECT_NEAR(x.d.y, c.xAxis.y, 1e-6);
    EXPECT_NEAR(z.d.z, 1, 1e-6);
  }
}

}  // namespace
}  // namespace zyl
