// The 3D values set from outside: their defaults, the reset to the initial value, keeping
// them with the configuration, and their drawing.
#include "Geometry3DFixture.h"
#include "tools/geometry3d/ExternalPoint3D.h"

namespace zyl::geo3dtest {
namespace {

// Checks points and lines whose values are set from outside instead of measured: what they publish
// by default, what a reset or a save and load leaves of them, and where they are drawn. SetValue
// stands in for the script, and Run publishes and draws the value. Load replaces the tools in the
// list, so each test looks them up again by name before going on.
class ExternalValues3DTest : public Geometry3DFixture {};

TEST_F(ExternalValues3DTest, DefaultsPublishZeroValues) {
  auto* p = Add<TExternalPoint3D>("EP");
  auto* l = Add<TExternalLine3D>("EL");
  Load(Save());
  p = dynamic_cast<TExternalPoint3D*>(list.FindTool("EP"));
  l = dynamic_cast<TExternalLine3D*>(list.FindTool("EL"));
  ASSERT_TRUE(p && l);
  Run();
  bool valid = false;
  EXPECT_TRUE(Near3(Point(*p, "Value", &valid), {0, 0, 0}));
  EXPECT_TRUE(valid);
  EXPECT_TRUE(p->ReferenceValid);
  // The default direction has zero length, yet the line still counts as valid.
  EXPECT_TRUE(Near3(Line(*l, "Value", &valid).d, {0, 0, 0}));
  EXPECT_TRUE(valid);
  EXPECT_TRUE(l->ReferenceValid);
  EXPECT_FALSE(p->ProvidedReferenceKinds.Kind3D);
}

TEST_F(ExternalValues3DTest, ResetBeforeInspectionAndPersistence) {
  // InitValueOnReset alone decides afterReset and Persistant alone afterLoad; in the second case
  // the reset gives (1, 2, 3) and the load brings back (7, 8, 9).
  struct Case {
    bool initOnReset, persistant;
    XYZf afterReset, afterLoad;
  } cases[] = {{false, true, {7, 8, 9}, {7, 8, 9}},
               {true, true, {1, 2, 3}, {7, 8, 9}},
               {false, false, {7, 8, 9}, {1, 2, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.initOnReset) + std::to_string(c.persistant));
    list.Clear();
    auto* p = Add<TExternalPoint3D>("EP");
    p->InitValueOnReset = c.initOnReset;
    p->Persistant = c.persistant;
    p->InitialValue = {1, 2, 3};
    p->SetValue({7, 8, 9});  // as a script sets it
    Run();
    Run();
    EXPECT_TRUE(Near3(p->Value(), {7, 8, 9}));  // the runs keep it
    // Saved before the reset, so that afterLoad shows what the file kept and not what the reset
    // left.
    const std::string xml = Save();
    list.ResetAll();  // an inspection's reset
    EXPECT_TRUE(Near3(p->Value(), c.afterReset));
    Load(xml);
    p = dynamic_cast<TExternalPoint3D*>(list.FindTool("EP"));
    ASSERT_TRUE(p);
    EXPECT_TRUE(Near3(p->Value(), c.afterLoad));
    EXPECT_TRUE(Near3(p->InitialValue, {1, 2, 3}));
  }
}

TEST_F(ExternalValues3DTest, LineKeepsItsModeAndValue) {
  auto* l = Add<TExternalLine3D>("EL");
  l->LineMode = 1;
  // Differs from the value set next, so a mix-up of the two while saving or loading would show.
  l->InitialValue = {{1, 2, 3}, {1, 0, 0}};
  l->SetValue({{4, 5, 6}, {0, 2, 0}});
  Load(Save());
  l = dynamic_cast<TExternalLine3D*>(list.FindTool("EL"));
  ASSERT_TRUE(l);
  EXPECT_EQ(l->LineMode, 1);
  EXPECT_TRUE(Near3(l->InitialValue.p, {1, 2, 3}));
  EXPECT_TRUE(Near3(l->Value().p, {4, 5, 6}));
  EXPECT_TRUE(Near3(l->Value().d, {0, 2, 0}));
  // The direction is kept unnormalised: its length is 2, and the second point q is p + d, with y =
  // 5 + 2 = 7.
  EXPECT_NEAR(l->GetResultFloat("Value_Length"), 2, 1e-6);
  EXPECT_NEAR(l->GetResultFloat("Value_q_y"), 7, 1e-6);
  // Later tools read it as an ordinary line.
  EXPECT_GE(list.FindLineItem("EL", "Value", true).Index, 0);
}

TEST_F(ExternalValues3DTest, DrawnThroughTheCameraOrIntoTheScene) {
  src->Pose = PoseOf({0, 0, 0}, {0, 0, 300});
  auto* p = Add<TExternalPoint3D>("EP");
  p->SetValue({20, -10, 0});
  Run();
  EXPECT_TRUE(Vertices(*p, "Value").empty());  // no Reference: nothing in 2D
  p->SetReference(src);
  Run();
  ASSERT_EQ(Vertices(*p, "Value").size(), 1u);
  // At depth 300 the point falls on pixel (320 + 500 · 20 / 300, 240 − 500 · 10 / 300), about
  // (353.3, 223.3).
  EXPECT_TRUE(test::NearXY(Vertices(*p, "Value")[0], ProjectCv({20, -10, 0}), 0.01));
  // From here Run passes the cloud instead of the image, and the recording scene receives the
  // drawing.
  UseCloud({{0, 0, 0}});
  Run();
  ASSERT_EQ(scene.Named("EP.Value").size(), 1u);
  EXPECT_TRUE(Near3(scene.Named("EP.Value")[0]->points[0], {20, -10, 300}));  // global
}

}  // namespace
}  // namespace zyl::geo3dtest
