// The line from two 3D points: its published items, the frame laid along it, its failures,
// its links stored and read again, and its frames of reference.
#include <random>

#include "Geometry3DFixture.h"
#include "tools/geometry3d/LineFromPoints3D.h"

namespace zyl::geo3dtest {
namespace {

class LineFromPoints3DTest : public Geometry3DFixture {
 protected:
  TLineFromPoints3D* AddLine(const char* p1 = "P1", const char* p2 = "P2") {
    auto* t = Add<TLineFromPoints3D>("Line3D");
    t->Point1 = PointRef(p1);
    t->Point2 = PointRef(p2);
    return t;
  }
};

TEST_F(LineFromPoints3DTest, PublishesStartDirectionEndAndLength) {
  src->P[0] = {1, 2, 3};
  src->P[1] = {4, 6, 3};
  TLineFromPoints3D* t = AddLine();
  Run();
  ASSERT_EQ(t->State(), toolstate::Executed) << Status(*t);
  EXPECT_TRUE(t->ReferenceValid);
  const struct {
    const char* item;
    double value;
  } items[] = {{"Line_p_x", 1}, {"Line_p_y", 2}, {"Line_p_z", 3}, {"Line_v_x", 3}, {"Line_v_y", 4},
               {"Line_v_z", 0}, {"Line_q_x", 4}, {"Line_q_y", 6}, {"Line_q_z", 3}, {"Line_Length", 5}};
  for (const auto& i : items) EXPECT_NEAR(t->GetResultFloat(i.item), i.value, 1e-5) << i.item;
  // The frame: X along the line, Y horizontal, Z up, origin at the first point.
  EXPECT_TRUE(Near3(FromOwn(*t, {0, 0, 0}), {1, 2, 3}));
  EXPECT_TRUE(Near3(FromOwn(*t, {5, 0, 0}), {4, 6, 3}));
  EXPECT_TRUE(Near3(FromOwn(*t, {0, 0, 1}), {1, 2, 4}));
  EXPECT_TRUE(Near3(Line(*t, "XAxis").d, {0.6f, 0.8f, 0}));
  const XYZWf xy = Plane(*t, "XYplane");
  EXPECT_NEAR(std::fabs(xy.z), 1, 1e-5);
  EXPECT_NEAR(xy.z * 3 + xy.w, 0, 1e-4);  // the plane z = 3
}

// Random points: the frame against the same construction in Eigen.
TEST_F(LineFromPoints3DTest, FrameAgreesWithEigenOnRandomPoints) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-50, 50);
  TLineFromPoints3D* t = AddLine();
  for (int k = 0; k < 25; ++k) {
    const XYZf a{u(rng), u(rng), u(rng)}, b{u(rng), u(rng), u(rng)};
    src->P[0] = a;
    src->P[1] = b;
    Run();
    ASSERT_TRUE(t->ReferenceValid) << Status(*t);
    const Eigen::Vector3d x = (E(b) - E(a)).normalized();
    const Eigen::Vector3d y = Eigen::Vector3d::UnitZ().cross(x).normalized();
    const Eigen::Vector3d z = x.cross(y);
    const Eigen::Vector3d local(1.5, -2.25, 4);
    const Eigen::Vector3d global = E(a) + local.x() * x + local.y() * y + local.z() * z;
    EXPECT_TRUE(Near3(FromOwn(*t, F(local)), F(global), 1e-3));
    EXPECT_NEAR(t->GetResultFloat("Line_Length"), (E(b) - E(a)).norm(), 1e-3);
  }
}

TEST_F(LineFromPoints3DTest, DegenerateInputsFailWithoutResults) {
  struct Case {
    const char* what;
    XYZf a, b;
    bool valid, runs;
    const char* status;
  } cases[] = {
      {"equal points", {1, 2, 3}, {1, 2, 3}, true, true, "Invalid input parameter"},
      {"unassigned source values", {0, 0, 0}, {1, 0, 0}, false, true, "Invalid input parameter"},
      {"failed source", {0, 0, 0}, {1, 0, 0}, true, false, ""},
      {"a coordinate that is not a number", {0, kNaN, 0}, {1, 0, 0}, true, true, "Invalid input parameter"},
  };
  TLineFromPoints3D* t = AddLine();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    src->P[0] = c.a;
    src->P[1] = c.b;
    src->Valid = c.valid;
    src->Runs = c.runs;
    Run();
    EXPECT_EQ(t->State(), toolstate::Error);
    EXPECT_FALSE(t->ReferenceValid);
    EXPECT_EQ(Status(*t), c.status);
    ExpectCleanResults(*t);
    EXPECT_TRUE(SameM33f(geo3d::PoseRotation(t->ChildReference3D), IdentityM33f, 0));
  }
  // Points differing by a tiny amount are two points.
  src->Valid = src->Runs = true;
  src->P[0] = {1, 2, 3};
  src->P[1] = {1.0001f, 2, 3};
  Run();
  EXPECT_TRUE(t->ReferenceValid) << Status(*t);
}

// A line along z is a line: published, with Y along the y axis and Z = X × Y, up or down.
TEST_F(LineFromPoints3DTest, LineAlongZHasAFrameWithYAlongY) {
  TLineFromPoints3D* t = AddLine();
  for (const float dz : {6.0f, -6.0f}) {
    SCOPED_TRACE(dz);
    src->P[0] = {1, 2, 3};
    src->P[1] = {1, 2, 3 + dz};
    Run();
    ASSERT_TRUE(t->ReferenceValid) << Status(*t);
    EXPECT_EQ(t->State(), toolstate::Executed);
    EXPECT_NEAR(t->GetResultFloat("Line_v_z"), dz, 1e-5);
    EXPECT_NEAR(t->GetResultFloat("Line_Length"), 6, 1e-5);
    const float s = dz > 0 ? 1.0f : -1.0f;
    EXPECT_TRUE(Near3(Line(*t, "XAxis").d, {0, 0, s}));
    EXPECT_TRUE(Near3(Line(*t, "YAxis").d, {0, 1, 0}));
    EXPECT_TRUE(Near3(Line(*t, "ZAxis").d, {-s, 0, 0}));
    EXPECT_TRUE(Near3(FromOwn(*t, {0, 1, 0}), {1, 3, 3}));
    // The limit of a line tilted slightly towards x.
    src->P[1] = {1.001f, 2, 3 + dz};
    Run();
    ASSERT_TRUE(t->ReferenceValid);
    EXPECT_TRUE(Near3(Line(*t, "YAxis").d, {0, 1, 0}, 1e-3));
  }
  // Behind a Reference whose image sees the frame's XY plane edge-on.
  src->Pose = PoseOf({0, 0, 90}, {10, 0, 50});
  src->P[0] = {0, 0, 100};
  src->P[1] = {0, 0, 104};
  t->SetReference(src);
  Run();
  ASSERT_TRUE(t->ReferenceValid) << Status(*t);
  // Along z of the incoming frame too; Y is that frame's y axis, (−1, 0, 0) globally.
  EXPECT_TRUE(Near3(FromOwn(*t, {4, 0, 0}), {0, 0, 104}));
  EXPECT_TRUE(Near3(FromOwn(*t, {0, 1, 0}), {-1, 0, 100}));
}

TEST_F(LineFromPoints3DTest, LinkedAxisLengthAndEndPointLinks) {
  src->L1 = {{1, 1, 1}, {2, 0, 0}};
  src->P[0] = {0, 0, 5};
  TLineFromPoints3D* t = AddLine("P1", "L1_q");
  ASSERT_GE(t->Point2.Index, 0);
  Run();
  ASSERT_TRUE(t->ReferenceValid);
  EXPECT_TRUE(Near3(Line(*t, "Line").d, {3, 1, -4}));
  // A linked axis length whose source is invalid fails before any input is read.
  t->AxisLength->Y->SetLinkedItem(list.FindResultItem("Src.N"));
  src->Valid = false;
  Run();
  EXPECT_EQ(Status(*t), "Invalid input parameter");
  EXPECT_FALSE(t->ReferenceValid);
}

TEST_F(LineFromPoints3DTest, LinksAreStoredAndReadBack) {
  TLineFromPoints3D* t = AddLine("P3", "P4");
  t->AxisLength->Z->Constant = 12;
  const std::string xml = Save();
  EXPECT_NE(xml.find("Result1"), std::string::npos);
  Load(xml);
  auto* r = dynamic_cast<TLineFromPoints3D*>(list.FindTool("Line3D"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Point1.Tool, src);
  EXPECT_EQ(r->Point1.Name, "P3");
  EXPECT_EQ(r->Point2.Name, "P4");
  EXPECT_FLOAT_EQ(r->AxisLength->Z->Constant, 12);
  EXPECT_TRUE(r->DependsOn(src));
  // A result that is gone is reported once and leaves the link unresolved.
  std::string edited = xml;
  const size_t at = edited.find("P4", edited.find("Result2"));
  ASSERT_NE(at, std::string::npos);
  edited.replace(at, 2, "P9");
  errors.clear();
  Load(edited);
  r = dynamic_cast<TLineFromPoints3D*>(list.FindTool("Line3D"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Point2.Index, -1);
  bool reported = false;
  for (const std::string& e : errors) reported = reported || e.find("result Src.P9 not found") != std::string::npos;
  EXPECT_TRUE(reported);
  errors.clear();
}

// The tool computes in its Reference's frame and publishes in its result reference's frame;
// the source publishes global coordinates.
TEST_F(LineFromPoints3DTest, FramesOfReferenceAndResult) {
  src->Pose = PoseOf({0, 0, 90}, {10, 0, 50});  // local (x, y, z) at global (10 − y, x, 50 + z)
  src->P[0] = {0, 0, 100};
  src->P[1] = {0, 2, 100};
  TLineFromPoints3D* t = AddLine();
  t->SetReference(src);
  struct Case {
    const char* what;
    TCustomCheckerTool* result;
    XYZf start, dir;
  } cases[] = {{"global", nullptr, {0, 0, 100}, {0, 2, 0}}, {"incoming", src, {0, 10, 50}, {2, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t->SetResultReference(c.result);
    Run();
    ASSERT_TRUE(t->ReferenceValid) << Status(*t);
    const Lin3f l = Line(*t, "Line");
    EXPECT_TRUE(Near3(l.p, c.start));
    EXPECT_TRUE(Near3(l.d, c.dir));
    // The own frame stays in global terms.
    EXPECT_TRUE(Near3(FromOwn(*t, {0, 0, 0}), {0, 0, 100}));
    EXPECT_TRUE(Near3(FromOwn(*t, {2, 0, 0}), {0, 2, 100}));
  }
}

}  // namespace
}  // namespace zyl::geo3dtest
