// The points from lines and planes: closest points of two lines, the feet on a line and on a
// plane, the point along a line and the meeting of a line with a plane, each checked on
// random inputs against the same construction in Eigen, their degenerate inputs, and their
// drawing into the image through the reference's camera.
#include <random>

#include "Geometry3DFixture.h"
#include "tools/geometry3d/NearestPointOnLine3D.h"
#include "tools/geometry3d/NearestPointOnPlane3D.h"
#include "tools/geometry3d/PlaneLineIntersect3D.h"
#include "tools/geometry3d/PointFromLines3D.h"
#include "tools/geometry3d/PointOnLine3D.h"

namespace zyl::geo3dtest {
namespace {

class PointToolsTest : public Geometry3DFixture {
 protected:
  template <class T>
  T* AddTool(const char* name) {
    return Add<T>(name);
  }
  std::mt19937 rng{17};
  std::uniform_real_distribution<float> u{-20, 20};
  XYZf RandomPoint() { return {u(rng), u(rng), u(rng)}; }
  // The tools with their usual links: lines L1 and L2, point P1, plane E1.
  TPointFromLines3D* AddClosest() {
    auto* t = AddTool<TPointFromLines3D>("PL");
    t->Line1 = LineRef("L1");
    t->Line2 = LineRef("L2");
    return t;
  }
  TNearestPointOnLine3D* AddLineFoot() {
    auto* t = AddTool<TNearestPointOnLine3D>("NL");
    t->Point = PointRef("P1");
    t->Line = LineRef("L1");
    return t;
  }
  TNearestPointOnPlane3D* AddPlaneFoot() {
    auto* t = AddTool<TNearestPointOnPlane3D>("NP");
    t->Point = PointRef("P1");
    t->Plane = PlaneRef("E1");
    return t;
  }
  TPlaneLineIntersect3D* AddMeeting() {
    auto* t = AddTool<TPlaneLineIntersect3D>("LI");
    t->Plane = PlaneRef("E1");
    t->Line = LineRef("L1");
    return t;
  }
};

TEST_F(PointToolsTest, RandomInputsAgreeWithEigen) {
  auto* pl = AddClosest();
  auto* nl = AddLineFoot();
  auto* np = AddPlaneFoot();
  auto* po = AddTool<TPointOnLine3D>("PO");
  po->Line = LineRef("L2");
  po->Position->Constant = 0.3f;
  auto* pu = AddTool<TPointOnLine3D>("PU");
  pu->Line = LineRef("L2");
  pu->Position->Constant = 7;
  pu->Unit->Constant = 1;
  auto* li = AddMeeting();
  for (int k = 0; k < 30; ++k) {
    SCOPED_TRACE(k);
    src->L1 = {RandomPoint(), RandomPoint()};
    src->L2 = {RandomPoint(), RandomPoint()};
    src->P[0] = RandomPoint();
    const XYZf n = RandomPoint();
    src->E1 = {n.x, n.y, n.z, u(rng) * 10};
    Run();
    for (TCustomCheckerTool* t : {static_cast<TCustomCheckerTool*>(pl), static_cast<TCustomCheckerTool*>(nl),
                                  static_cast<TCustomCheckerTool*>(np), static_cast<TCustomCheckerTool*>(po),
                                  static_cast<TCustomCheckerTool*>(pu), static_cast<TCustomCheckerTool*>(li)}) {
      ASSERT_TRUE(t->ReferenceValid) << t->GetName() << ": " << Status(*t);
      ExpectCleanResults(*t);
    }
    const Eigen::Vector3d pa = E(src->L1.p), va = E(src->L1.d), pb = E(src->L2.p), vb = E(src->L2.d);
    // Closest points: the common perpendicular by least squares over (s, t).
    Eigen::Matrix<double, 3, 2> A;
    A << va, -vb;
    const Eigen::Vector2d st = A.colPivHouseholderQr().solve(pb - pa);
    const Eigen::Vector3d qa = pa + st(0) * va, qb = pb + st(1) * vb;
    EXPECT_TRUE(Near3(Point(*pl, "Point"), F((qa + qb) / 2), 2e-3));
    EXPECT_NEAR(Float(*pl, "MinDist"), (qa - qb).norm(), 2e-3);
    // The foot on L1.
    const Eigen::Vector3d q = E(src->P[0]), ua = va.normalized();
    const double t = (q - pa).dot(ua);
    EXPECT_TRUE(Near3(Point(*nl, "Point"), F(pa + t * ua), 2e-3));
    EXPECT_NEAR(Float(*nl, "PointPos"), t, 2e-3);
    EXPECT_NEAR(Float(*nl, "Distance"), (q - pa - t * ua).norm(), 2e-3);
    // The foot on the plane.
    const Eigen::Vector3d nn = E(n);
    const double dist = (nn.dot(q) + src->E1.w) / nn.norm();
    const Eigen::Vector3d foot = q - dist * nn.normalized();
    EXPECT_TRUE(Near3(Point(*np, "NearestPoint"), F(foot), 2e-3));
    EXPECT_TRUE(Near3(Point(*np, "Point"), F(q), 2e-3));
    EXPECT_NEAR(Float(*np, "Distance"), std::fabs(dist), 2e-3);
    // Along L2, relative and in units.
    EXPECT_TRUE(Near3(Point(*po, "Point"), F(pb + 0.3 * vb), 2e-3));
    EXPECT_TRUE(Near3(Point(*pu, "Point"), F(pb + 7 * vb.normalized()), 2e-3));
    // L1 meets the plane.
    const double tm = -(nn.dot(pa) + src->E1.w) / nn.dot(va);
    EXPECT_TRUE(Near3(Point(*li, "Point"), F(pa + tm * va), 5e-3 * std::max(1.0, std::fabs(tm))));
    // Each forms a frame at its point, with the incoming axes.
    EXPECT_TRUE(Near3(FromOwn(*po, {1, 2, 3}), F(pb + 0.3 * vb + Eigen::Vector3d(1, 2, 3)), 2e-3));
  }
}

TEST_F(PointToolsTest, DegenerateInputsGiveTheirTextsAndNoResults) {
  auto* pl = AddClosest();
  auto* po = AddTool<TPointOnLine3D>("PO");
  po->Line = LineRef("L1");
  auto* li = AddMeeting();
  auto* np = AddPlaneFoot();
  const std::string invalid = "Invalid input parameter";
  struct Case {
    const char* what;
    Lin3f l1, l2;
    XYZWf plane;
    // The status texts of the four tools, "-" where the tool succeeds.
    const char *pl, *po, *li, *np;
  } cases[] = {
      {"equal directions", {{0, 0, 0}, {1, 2, 3}}, {{5, 0, 0}, {1, 2, 3}}, {0, 0, 1, -5}, "Invalid input parameter", "-", "-", "-"},
      {"parallel, other lengths", {{0, 0, 0}, {1, 2, 3}}, {{5, 0, 0}, {2, 4, 6}}, {0, 0, 1, -5}, "", "-", "-", "-"},
      {"zero-length line", {{1, 1, 1}, {0, 0, 0}}, {{5, 0, 0}, {0, 1, 0}}, {0, 0, 1, -5}, "", "Invalid input parameter", "", "-"},
      {"line along the plane", {{0, 0, 5}, {1, 1, 0}}, {{5, 0, 0}, {0, 0, 1}}, {0, 0, 1, -5}, "-", "-", "", "-"},
      {"plane without normal", {{0, 0, 0}, {1, 0, 0}}, {{5, 0, 0}, {0, 1, 0}}, {0, 0, 0, 3}, "-", "-", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    src->L1 = c.l1;
    src->L2 = c.l2;
    src->E1 = c.plane;
    src->P[0] = {1, 2, 3};
    Run();
    const std::pair<TCustomCheckerTool*, const char*> outcomes[] = {{pl, c.pl}, {po, c.po}, {li, c.li}, {np, c.np}};
    for (auto [t, status] : outcomes) {
      SCOPED_TRACE(t->GetName());
      const bool ok = std::string(status) == "-";
      EXPECT_EQ(t->ReferenceValid, ok) << Status(*t);
      EXPECT_EQ(t->State(), ok ? toolstate::Executed : toolstate::Error);
      if (!ok) {
        EXPECT_EQ(Status(*t), status);
      }
      ExpectCleanResults(*t);
    }
  }
  // A source that failed: texts where the tool asks for its inputs, silence for the foot on
  // a line, which does not test its parameters.
  auto* nl = AddLineFoot();
  src->Runs = false;
  Run();
  EXPECT_EQ(Status(*pl), invalid);
  EXPECT_EQ(Status(*nl), "");
  EXPECT_FALSE(nl->ReferenceValid);
}

TEST_F(PointToolsTest, EdgeCasesOfTheFeetAndTheClosestPoint) {
  auto* pl = AddClosest();
  auto* nl = AddLineFoot();
  auto* np = AddPlaneFoot();
  np->RotateChildRef->Constant = true;
  // Intersecting lines: their crossing, distance 0; a point behind the start of L1.
  src->L1 = {{0, 0, 0}, {2, 0, 0}};
  src->L2 = {{3, -1, 0}, {0, 1, 0}};
  src->P[0] = {-4, 1, 0};
  // A plane whose normal components are all equal still turns the frame with it.
  src->E1 = {1, 1, 1, -3};
  Run();
  EXPECT_TRUE(Near3(Point(*pl, "Point"), {3, 0, 0}));
  EXPECT_NEAR(Float(*pl, "MinDist"), 0, 1e-6);
  EXPECT_NEAR(Float(*nl, "PointPos"), -4, 1e-5);
  ASSERT_TRUE(np->ReferenceValid) << Status(*np);
  const XYZf n = UnitXYZf({1, 1, 1});
  EXPECT_TRUE(Near3(ScaleXYZf(SubXYZf(FromOwn(*np, {0, 0, 1}), FromOwn(*np, {0, 0, 0})), 1), n));
  EXPECT_NEAR(DotXYZf(SubXYZf(FromOwn(*np, {1, 0, 0}), FromOwn(*np, {0, 0, 0})), n), 0, 1e-5);
  // A line of zero direction: its start, at position 0; a point on the plane: distance 0.
  src->L1 = {{1, 2, 3}, {0, 0, 0}};
  src->P[0] = {1, 1, 1};
  Run();
  ASSERT_TRUE(nl->ReferenceValid);
  EXPECT_TRUE(Near3(Point(*nl, "Point"), {1, 2, 3}));
  EXPECT_EQ(Float(*nl, "PointPos"), 0);
  EXPECT_NEAR(Float(*np, "Distance"), 0, 1e-6);
  EXPECT_TRUE(Near3(Point(*np, "NearestPoint"), Point(*np, "Point")));
  // A linked axis length whose value is invalid does not stop the foot on a line; it stops
  // the foot on a plane.
  auto* other = Add<TSource3D>(TSource3D::ToolClassName, "Other");
  other->Valid = false;
  nl->AxisLength->X->SetLinkedItem(list.FindResultItem("Other.N"));
  np->AxisLength->X->SetLinkedItem(list.FindResultItem("Other.N"));
  Run();
  EXPECT_TRUE(nl->ReferenceValid) << Status(*nl);
  EXPECT_FALSE(np->ReferenceValid);
  EXPECT_EQ(Status(*np), "Invalid input parameter");
}

// Into a plain image through the Reference's camera: the markers land where OpenCV's
// projection of the points puts them; without a 3D Reference nothing is drawn.
TEST_F(PointToolsTest, DrawnWhereTheCameraSeesThem) {
  // Src's frame seen by its camera from 400 away; its values are global (camera) coordinates.
  src->Pose = PoseOf({10, -5, 20}, {3, -2, 400});
  src->L1 = {{-40, -20, 410}, {60, 30, -5}};
  src->P[0] = {25, 15, 390};
  auto* nl = AddLineFoot();
  for (bool withReference : {true, false}) {
    SCOPED_TRACE(withReference);
    nl->SetReference(withReference ? src : nullptr);
    Run();
    ASSERT_TRUE(nl->ReferenceValid) << Status(*nl);
    const std::vector<XYf> point = Vertices(*nl, "Point"), foot = Vertices(*nl, "Nearest point");
    const std::vector<XYf> distance = Vertices(*nl, "Distance"), toStart = Vertices(*nl, "Linedistance");
    if (!withReference) {
      EXPECT_TRUE(point.empty());
      EXPECT_TRUE(foot.empty());
      EXPECT_TRUE(distance.empty());
      EXPECT_TRUE(toStart.empty());
      continue;
    }
    // Src publishes global values: the tool sees them in Src's frame.
    const XYZf q = TransformXYZfM43f(src->P[0], InvertM43f(src->Pose));
    ASSERT_EQ(point.size(), 1u);
    EXPECT_TRUE(test::NearXY(point[0], ProjectCv(q), 0.01));
    const XYZf f = Point(*nl, "Point");  // published in the Reference's frame, the default
    ASSERT_EQ(foot.size(), 1u);
    EXPECT_TRUE(test::NearXY(foot[0], ProjectCv(f), 0.01));
    // the distance lines (hidden, still drawn): from the foot to the point and to the line's start
    const XYZf start = TransformXYZfM43f(src->L1.p, InvertM43f(src->Pose));
    ASSERT_EQ(distance.size(), 2u);
    EXPECT_TRUE(test::NearXY(distance[0], ProjectCv(f), 0.01));
    EXPECT_TRUE(test::NearXY(distance[1], ProjectCv(q), 0.01));
    ASSERT_EQ(toStart.size(), 2u);
    EXPECT_TRUE(test::NearXY(toStart[0], ProjectCv(f), 0.01));
    EXPECT_TRUE(test::NearXY(toStart[1], ProjectCv(start), 0.01));
  }
}

// On a point cloud the same geometry goes into the image's scene, in global coordinates.
TEST_F(PointToolsTest, PointCloudGetsSceneItems) {
  UseCloud({{0, 0, 0}, {1, 1, 1}});
  src->L1 = {{0, 0, 0}, {4, 0, 0}};
  src->L2 = {{2, -1, 1}, {0, 3, 0}};
  auto* pl = AddClosest();
  Run();
  ASSERT_TRUE(pl->ReferenceValid) << Status(*pl);
  ASSERT_EQ(scene.Named("PL.Point").size(), 1u);
  EXPECT_TRUE(Near3(scene.Named("PL.Point")[0]->points[0], {2, 0, 0.5f}));
  const auto lines = scene.Named("PL.IntersectLine");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0]->polyline);
  ASSERT_EQ(lines[0]->points.size(), 4u);
  EXPECT_TRUE(Near3(lines[0]->points[0], {4, 0, 0}));  // the end of L1 nearer to the point
  EXPECT_TRUE(Near3(lines[0]->points[1], {2, 0, 0}));
  EXPECT_TRUE(Near3(lines[0]->points[2], {2, 0, 1}));
  EXPECT_TRUE(Near3(lines[0]->points[3], {2, -1, 1}));
  EXPECT_EQ(scene.Named("PL.Line1").size(), 1u);
  // The hidden axis items give hidden scene lines.
  ASSERT_EQ(scene.Named("PL.ChildAxis3D.X").size(), 1u);
  EXPECT_FALSE(scene.Named("PL.ChildAxis3D.X")[0]->visible);
  EXPECT_TRUE(Vertices(*pl, "Point").empty());  // nothing in 2D
}

}  // namespace
}  // namespace zyl::geo3dtest
