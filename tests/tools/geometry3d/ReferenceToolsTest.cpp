// The 3D references built from points, from lines and on a plane, the difference of two
// references and the point and line references: their frames against Eigen, their choices
// and their failures.
#include <random>

#include "Geometry3DFixture.h"
#include "tools/geometry3d/ChangeReference3D.h"
#include "tools/geometry3d/ReferenceDiff3D.h"
#include "tools/geometry3d/ReferenceFromLines3D.h"
#include "tools/geometry3d/ReferenceFromPoints3D.h"
#include "tools/geometry3d/ReferenceOnPlane3D.h"

namespace zyl::geo3dtest {
namespace {

class ReferenceToolsTest : public Geometry3DFixture {
 protected:
  void SetUp() override {
    Geometry3DFixture::SetUp();
    more = Add<TSource3D>(TSource3D::ToolClassName, "More");
  }
  // A reference from the points of slots 1–4 (Src.P1 … P4) and 5–8 (More.P1 … P4).
  TReferenceFromPoints3D* AddFromPoints(int slots) {
    auto* t = Add<TReferenceFromPoints3D>("RP");
    t->SetReference(src);
    const char* names[4] = {"P1", "P2", "P3", "P4"};
    for (int i = 0; i < 8; ++i) {
      t->Active[i]->Constant = i < slots;
      if (i < slots) t->Points[i] = PointRef(names[i % 4], i < 4 ? "Src" : "More");
    }
    return t;
  }
  void SetPoints(const std::vector<XYZf>& pts) {
    for (size_t i = 0; i < pts.size(); ++i) (i < 4 ? src->P[i] : more->P[i - 4]) = pts[i];
  }
  // The own frame's axes and origin (rows of the rotation, global).
  static XYZf Axis(const TCustomCheckerTool& t, int i) { return geo3d::Row(geo3d::PoseRotation(t.ChildReference3D), i); }
  TSource3D* more = nullptr;
};

TEST_F(ReferenceToolsTest, FromPointsLiesInTheFittedPlane) {
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> u(-30, 30);
  TReferenceFromPoints3D* t = AddFromPoints(6);
  for (int k = 0; k < 15; ++k) {
    SCOPED_TRACE(k);
    const Eigen::Vector3d n = Eigen::Vector3d(u(rng), u(rng), u(rng)).normalized(), a = n.unitOrthogonal(),
                          b = n.cross(a), o = Eigen::Vector3d(u(rng), u(rng), u(rng));
    std::vector<XYZf> pts;
    for (int i = 0; i < 6; ++i) pts.push_back(F(o + u(rng) * a + u(rng) * b));
    SetPoints(pts);
    Run();
    ASSERT_TRUE(t->ReferenceValid) << Status(*t);
    EXPECT_NEAR(Float(*t, "FitRMS"), 0, 1e-3);
    EXPECT_EQ(Float(*t, "AcceptedPoints"), 6);
    EXPECT_EQ(Float(*t, "ValidPoints"), 6);
    EXPECT_EQ(Float(*t, "ActivePoints"), 6);
    // Origin at the first point, X towards the second, Z along the normal.
    EXPECT_TRUE(Near3(FromOwn(*t, {0, 0, 0}), pts[0], 2e-3));
    EXPECT_TRUE(Near3(Axis(*t, 0), F((E(pts[1]) - E(pts[0])).normalized()), 1e-4));
    EXPECT_NEAR(std::fabs(E(Axis(*t, 2)).dot(n)), 1, 1e-4);
    EXPECT_NEAR(E(Axis(*t, 0)).cross(E(Axis(*t, 1))).dot(E(Axis(*t, 2))), 1, 1e-4);  // right-handed
    EXPECT_TRUE(Near3(Point(*t, "ZAxis"), Axis(*t, 2), 1e-5));
    for (XYZf p : pts) EXPECT_NEAR(TransformXYZfM43f(p, InvertM43f(t->ChildReference3D)).z, 0, 2e-3);
  }
}

TEST_F(ReferenceToolsTest, FromPointsCountsChoicesAndFailures) {
  struct Case {
    const char* what;
    int slots;
    std::vector<XYZf> pts;
    int choice;
    bool maxDist;
    bool valid;
    double active, validPoints, accepted;
    XYZf origin;
  } cases[] = {
      {"three points through the origin", 3, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0, false, true, 3, 3, 3, {0, 0, 0}},
      {"two points", 2, {{0, 0, 0}, {1, 0, 0}}, 0, false, false, 2, 2, 0, {}},
      {"a far point dropped", 5, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}, {5, 5, 3}}, 0, true, true, 5, 5, 4, {0, 0, 0}},
      {"first accepted points", 5, {{5, 5, 3}, {0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}}, 1, true, true, 5, 5, 4, {0, 0, 0}},
      {"all on the X axis", 4, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0.0001f}, {3, 0, 0}}, 0, false, false, 4, 4, 4, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list.Clear();
    src = Add<TSource3D>(TSource3D::ToolClassName, "Src");
    more = Add<TSource3D>(TSource3D::ToolClassName, "More");
    TReferenceFromPoints3D* t = AddFromPoints(c.slots);
    t->OriginSelect->Constant = c.choice;
    t->ActiveMaxDist->Constant = c.maxDist;
    t->MaxDist->Constant = 1;
    SetPoints(c.pts);
    Run();
    EXPECT_EQ(t->ReferenceValid, c.valid) << Status(*t);
    EXPECT_EQ(Status(*t), "");
    if (!c.valid) continue;
    EXPECT_EQ(Float(*t, "ActivePoints"), c.active);
    EXPECT_EQ(Float(*t, "ValidPoints"), c.validPoints);
    EXPECT_EQ(Float(*t, "AcceptedPoints"), c.accepted);
    EXPECT_TRUE(Near3(Point(*t, "PlaneOrigin"), c.origin, 1e-3));
    EXPECT_NEAR(Float(*t, "FitRMS"), 0, 1e-4);
  }
}

TEST_F(ReferenceToolsTest, FromPointsLimitsSlotsAndReference) {
  TReferenceFromPoints3D* t = AddFromPoints(4);
  SetPoints({{0, 0, 0}, {10, 0, 0}, {0, 10, 0.5f}, {10, 10, 0}});
  // An active slot without a link counts as active, not as valid.
  t->Active[5]->Constant = true;
  Run();
  ASSERT_TRUE(t->ReferenceValid);
  EXPECT_EQ(Float(*t, "ActivePoints"), 5);
  EXPECT_EQ(Float(*t, "ValidPoints"), 4);
  const double rms = Float(*t, "FitRMS");
  EXPECT_GT(rms, 0.1);
  // The RMS limit: equal passes, below fails without a text but keeps the results.
  t->ActiveMaxFitRMS->Constant = true;
  t->MaxFitRMS->Constant = static_cast<float>(rms);
  Run();
  EXPECT_TRUE(t->ReferenceValid);
  t->MaxFitRMS->Constant = static_cast<float>(rms * 0.9);
  Run();
  EXPECT_FALSE(t->ReferenceValid);
  EXPECT_EQ(Status(*t), "");
  EXPECT_NEAR(Float(*t, "FitRMS"), rms, 1e-6);
  // Inactive slots do not make it depend on their tools; without a 3D Reference it fails.
  EXPECT_TRUE(t->DependsOn(src));
  t->Points[5] = PointRef("P1", "More");
  t->Active[5]->Constant = false;
  EXPECT_FALSE(t->DependsOn(more));
  t->SetReference(nullptr);
  Run();
  EXPECT_EQ(Status(*t), "Invalid 3D reference");
}

TEST_F(ReferenceToolsTest, FromLines) {
  auto* t = Add<TReferenceFromLines3D>("RL");
  t->Line1 = LineRef("L1");
  t->Line2 = LineRef("L2");
  std::mt19937 rng(4);
  std::uniform_real_distribution<float> u(-10, 10);
  for (int k = 0; k < 10; ++k) {
    src->L1 = {{u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)}};
    src->L2 = {{u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)}};
    Run();
    ASSERT_TRUE(t->ReferenceValid);
    const Eigen::Vector3d pa = E(src->L1.p), va = E(src->L1.d), pb = E(src->L2.p), vb = E(src->L2.d);
    Eigen::Matrix<double, 3, 2> A;
    A << va, -vb;
    const Eigen::Vector2d st = A.colPivHouseholderQr().solve(pb - pa);
    const Eigen::Vector3d qa = pa + st(0) * va, qb = pb + st(1) * vb;
    EXPECT_TRUE(Near3(FromOwn(*t, {0, 0, 0}), F((qa + qb) / 2), 2e-3));
    EXPECT_NEAR(Float(*t, "MinDist"), (qa - qb).norm(), 2e-3);
    EXPECT_TRUE(Near3(Axis(*t, 0), F(va.normalized()), 1e-4));
    EXPECT_TRUE(Near3(Axis(*t, 2), F(va.cross(vb).normalized()), 1e-4));
  }
  // Crossing lines: distance 0 at the crossing.
  src->L1 = {{0, 0, 0}, {1, 0, 0}};
  src->L2 = {{2, -3, 0}, {0, 1, 0}};
  Run();
  EXPECT_NEAR(Float(*t, "MinDist"), 0, 1e-6);
  EXPECT_TRUE(Near3(Point(*t, "Point"), {2, 0, 0}));
  // Equal directions: the text; parallel of other lengths: silently.
  src->L2 = {{2, -3, 0}, {1, 0, 0}};
  Run();
  EXPECT_EQ(Status(*t), "Invalid input parameter");
  src->L2 = {{2, -3, 0}, {3, 0, 0}};
  Run();
  EXPECT_FALSE(t->ReferenceValid);
  EXPECT_EQ(Status(*t), "");
  ExpectCleanResults(*t);
}

TEST_F(ReferenceToolsTest, OnPlaneFromALineOrTwoPoints) {
  auto* t = Add<TReferenceOnPlane3D>("RO");
  t->Plane = PlaneRef("E1");
  t->Line = LineRef("L1");
  t->Point1 = PointRef("P1");
  t->Point2 = PointRef("P2");
  src->E1 = {0, 0, 2, -10};  // z = 5
  src->L1 = {{1, 1, 8}, {2, 0, -6}};
  src->P[0] = {3, 4, 9};
  src->P[1] = {7, 4, 9};  // at the same height: the line between them runs along the plane
  struct Case {
    const char* what;
    int item, lineOrigin, pointsOrigin;
    bool valid;
    XYZf origin, x;
  } cases[] = {
      {"line start", 1, 0, 0, true, {1, 1, 5}, {1, 0, 0}},
      {"line end", 1, 1, 0, true, {3, 1, 5}, {1, 0, 0}},
      {"line meets the plane", 1, 2, 0, true, {2, 1, 5}, {1, 0, 0}},
      {"point 1, points along the plane", 2, 0, 0, true, {3, 4, 5}, {1, 0, 0}},
      {"point 2", 2, 0, 1, true, {7, 4, 5}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t->ItemType->Constant = c.item;
    t->LineOrigin->Constant = c.lineOrigin;
    t->PointsOrigin->Constant = c.pointsOrigin;
    Run();
    ASSERT_EQ(t->ReferenceValid, c.valid) << Status(*t);
    EXPECT_TRUE(Near3(Point(*t, "Origin"), c.origin, 1e-4));
    EXPECT_TRUE(Near3(Axis(*t, 0), c.x, 1e-5));
    EXPECT_TRUE(Near3(Axis(*t, 2), {0, 0, 1}, 1e-5));
  }
  // A line along the plane cannot meet it; a direction along the normal has no projection.
  t->ItemType->Constant = 1;
  t->LineOrigin->Constant = 2;
  src->L1 = {{1, 1, 8}, {1, 1, 0}};
  Run();
  EXPECT_FALSE(t->ReferenceValid);
  EXPECT_EQ(Status(*t), "");
  t->LineOrigin->Constant = 0;
  src->L1 = {{1, 1, 8}, {0, 0, -3}};
  Run();
  EXPECT_FALSE(t->ReferenceValid);
  EXPECT_EQ(Status(*t), "Invalid input parameter");
  ExpectCleanResults(*t);
  // No plane link: the text, nothing raised.
  t->Plane = TVectorPointItem{};
  Run();
  EXPECT_EQ(Status(*t), "Invalid input parameter");
}

TEST_F(ReferenceToolsTest, OnPlaneFromAReferenceTool) {
  more->Pose = PoseOf({0, 0, 30}, {4, 6, 20});  // its origin 20 above the plane z = 0
  more->ProvidedReferenceKinds = {true, true};
  auto* t = Add<TReferenceOnPlane3D>("RO");
  t->Plane = PlaneRef("E1");
  t->RefTool = more;
  src->E1 = {0, 0, 1, 0};
  struct Case {
    int origin, dir;
    bool valid;
    XYZf o, x;
  } cases[] = {
      {0, 0, true, {4, 6, 0}, {std::cos(0.5235988f), std::sin(0.5235988f), 0}},
      {0, 1, true, {4, 6, 0}, {-std::sin(0.5235988f), std::cos(0.5235988f), 0}},
      {3, 0, true, {4, 6, 0}, {std::cos(0.5235988f), std::sin(0.5235988f), 0}},
      {1, 0, false, {}, {}},  // its X axis runs along the plane
      {0, 2, false, {}, {}},  // its Z axis is the normal: no direction in the plane
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.origin) + "/" + std::to_string(c.dir));
    t->RefToolOrigin->Constant = c.origin;
    t->RefToolDir->Constant = c.dir;
    Run();
    ASSERT_EQ(t->ReferenceValid, c.valid) << Status(*t);
    if (!c.valid) continue;
    EXPECT_TRUE(Near3(Point(*t, "Origin"), c.o, 1e-4));
    EXPECT_TRUE(Near3(Axis(*t, 0), c.x, 1e-5));
  }
  // Stored by name, read only for an earlier tool with a 3D reference.
  t->RefToolOrigin->Constant = 0;
  t->RefToolDir->Constant = 0;
  Load(Save());
  t = dynamic_cast<TReferenceOnPlane3D*>(list.FindTool("RO"));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->RefTool, list.FindTool("More"));
  EXPECT_TRUE(t->DependsOn(list.FindTool("More")));
}

TEST_F(ReferenceToolsTest, DifferenceOfTwoReferences) {
  more->Pose = PoseOf({0, 0, 90}, {5, 0, 0});
  auto* t = Add<TReferenceDiff3D>("RD");
  t->SetReference(src);
  struct Case {
    TCustomCheckerTool* to;
    XYZf translation, rotation;
  } cases[] = {{src, {0, 0, 0}, {0, 0, 0}}, {more, {5, 0, 0}, {0, 0, 90}}};
  for (const Case& c : cases) {
    t->ToReference = c.to;
    Run();
    ASSERT_TRUE(t->ReferenceValid) << Status(*t);
    EXPECT_TRUE(Near3(Point(*t, "Translation"), c.translation, 1e-4));
    EXPECT_TRUE(Near3(Point(*t, "Rotation"), c.rotation, 1e-3));
  }
  // Seen from a turned "From reference" the same pose differs.
  src->Pose = PoseOf({0, 0, 45}, {0, 0, 0});
  Run();
  EXPECT_TRUE(Near3(Point(*t, "Rotation"), {0, 0, 45}, 1e-3));
  // None, or one that failed: the text.
  more->Runs = false;
  Run();
  EXPECT_EQ(Status(*t), "Invalid input parameter");
  t->ToReference = nullptr;
  Run();
  EXPECT_EQ(Status(*t), "Invalid input parameter");
  EXPECT_FALSE(t->ProvidedReferenceKinds.Kind3D);
}

TEST_F(ReferenceToolsTest, PointAndLineReferences) {
  src->Pose = PoseOf({0, 0, 90}, {0, 0, 0});
  auto* cp = Add<TChangePointReference3D>("CP");
  cp->Point = PointRef("P1");
  cp->SetReference(src);
  auto* cl = Add<TChangeLineReference3D>("CL");
  cl->Line = LineRef("L2");
  cl->SetReference(src);
  src->P[0] = {1, 2, 3};
  src->L2 = {{1, 0, 0}, {0, 3, 4}};
  Run();
  ASSERT_TRUE(cp->ReferenceValid) << Status(*cp);
  ASSERT_TRUE(cl->ReferenceValid) << Status(*cl);
  // In the Reference's frame: global (x, y, z) is (y, −x, z) there.
  EXPECT_TRUE(Near3(Point(*cp, "Point"), {2, -1, 3}));
  EXPECT_TRUE(Near3(FromOwn(*cp, {1, 0, 0}), {1, 3, 3}));  // axes parallel to the Reference's
  EXPECT_TRUE(Near3(Line(*cl, "Line").d, {3, 0, 4}));
  EXPECT_NEAR(cl->GetResultFloat("Line_Length"), 5, 1e-5);
  EXPECT_NEAR(cl->GetResultFloat("Line_q_x"), 3, 1e-5);
  EXPECT_TRUE(Near3(FromOwn(*cl, {0, 0, 0}), {1, 0, 0}));
  // An unassigned source value: the text.
  src->Valid = false;
  Run();
  EXPECT_EQ(Status(*cp), "Invalid input parameter");
  EXPECT_EQ(Status(*cl), "Invalid input parameter");
}

}  // namespace
}  // namespace zyl::geo3dtest
