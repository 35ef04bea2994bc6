// The line of two planes with its clipping, the angles between lines and vectors, and the
// line and point moves.
#include <random>

#include "Geometry3DFixture.h"
#include "tools/geometry3d/Angle3D.h"
#include "tools/geometry3d/MoveLine3D.h"
#include "tools/geometry3d/MovePoint3D.h"
#include "tools/geometry3d/PlanePlaneIntersect3D.h"

namespace zyl::geo3dtest {
namespace {

class LineAngleToolsTest : public Geometry3DFixture {
 protected:
  TPlanePlaneIntersect3D* AddPlanes() {
    auto* t = Add<TPlanePlaneIntersect3D>("PP");
    t->Plane1 = PlaneRef("E1");
    t->Plane2 = PlaneRef("E2");
    return t;
  }
  TAngle3D* AddAngle(int type1 = 0, int type2 = 0) {
    auto* t = Add<TAngle3D>("A" + std::to_string(list.Count()));
    t->InputType1->Constant = type1;
    t->InputType2->Constant = type2;
    t->Input1 = type1 == 0 ? LineRef("L1") : PointRef("P1");
    t->Input2 = type2 == 0 ? LineRef("L2") : PointRef("P2");
    return t;
  }
  void ExpectAngles(TAngle3D& t, double vector, double acute, double obtuse) {
    ASSERT_TRUE(t.ReferenceValid) << Status(t);
    EXPECT_NEAR(Float(t, "VectorAngle"), vector, 1e-3);
    EXPECT_NEAR(Float(t, "AcuteAngle"), acute, 1e-3);
    EXPECT_NEAR(Float(t, "ObtuseAngle"), obtuse, 1e-3);
  }
};

// Random planes: the line lies in both and runs along n1 × n2; the frame lies in plane 1.
TEST_F(LineAngleToolsTest, PlanePairLineAgreesWithEigen) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(-1, 1), d(-30, 30);
  TPlanePlaneIntersect3D* t = AddPlanes();
  t->Constraint->Constant = 2;
  for (int k = 0; k < 25; ++k) {
    SCOPED_TRACE(k);
    src->E1 = {u(rng), u(rng), u(rng), d(rng)};
    src->E2 = {u(rng), u(rng), u(rng), d(rng)};
    Run();
    ASSERT_TRUE(t->ReferenceValid) << Status(*t);
    ExpectCleanResults(*t);
    const Lin3f l = Line(*t, "Line");
    const Eigen::Vector3d n1(src->E1.x, src->E1.y, src->E1.z), n2(src->E2.x, src->E2.y, src->E2.z);
    for (double s : {0.0, 0.5, 1.0}) {
      const Eigen::Vector3d p = E(l.p) + s * E(l.d);
      EXPECT_NEAR((n1.dot(p) + src->E1.w) / n1.norm(), 0, 2e-3);
      EXPECT_NEAR((n2.dot(p) + src->E2.w) / n2.norm(), 0, 2e-3);
    }
    EXPECT_NEAR(E(l.d).normalized().cross(n1.cross(n2).normalized()).norm(), 0, 1e-4);
    // Clipped to z from −10 to 10.
    EXPECT_NEAR(std::min(l.p.z, l.p.z + l.d.z), -10, 1e-2);
    EXPECT_NEAR(std::max(l.p.z, l.p.z + l.d.z), 10, 1e-2);
    EXPECT_NEAR(std::fabs(Line(*t, "ZAxis").d.x * n1.x() + Line(*t, "ZAxis").d.y * n1.y() + Line(*t, "ZAxis").d.z * n1.z()),
                n1.norm(), 1e-4);
  }
}

TEST_F(LineAngleToolsTest, PlanePairClippingAndParallelPlanes) {
  TPlanePlaneIntersect3D* t = AddPlanes();
  struct Case {
    const char* what;
    XYZWf e1, e2;
    int constraint;
    bool valid;
    XYZf start, end;
  } cases[] = {
      // x = 0 and y = 0: D = (0, 0, 1), from MinZ to MaxZ.
      {"along +z", {1, 0, 0, 0}, {0, 1, 0, 0}, 2, true, {0, 0, -10}, {0, 0, 10}},
      // The planes swapped: D points to −z, the segment starts at MaxZ.
      {"along -z", {0, 1, 0, 0}, {1, 0, 0, 0}, 2, true, {0, 0, 10}, {0, 0, -10}},
      // Planes x = 3 and y = −2 (its normal turned to (0, −1, 0) by d ≤ 0, so D = −z): the
      // point by the first rule, at z = 0 before clipping.
      {"offset", {1, 0, 0, -3}, {0, 1, 0, 2}, 2, true, {3, -2, 10}, {3, -2, -10}},
      // Constraint x while D has no x: the open line (P, D).
      {"no clip", {1, 0, 0, -3}, {0, 1, 0, 2}, 0, true, {3, -2, 0}, {3, -2, -1}},
      {"parallel", {0, 0, 1, -1}, {0, 0, 2, 5}, 2, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    src->E1 = c.e1;
    src->E2 = c.e2;
    t->Constraint->Constant = c.constraint;
    Run();
    ASSERT_EQ(t->ReferenceValid, c.valid);
    if (!c.valid) {
      EXPECT_EQ(Status(*t), "");
      ExpectCleanResults(*t);
      continue;
    }
    const Lin3f l = Line(*t, "Line");
    EXPECT_TRUE(Near3(l.p, c.start));
    EXPECT_TRUE(Near3(Lin3fEnd(l), c.end));
  }
}

TEST_F(LineAngleToolsTest, AnglesBetweenLinesAndVectors) {
  struct Case {
    const char* what;
    Lin3f l1, l2;
    bool reverse1;
    double vector, acute, obtuse;
  } cases[] = {
      {"perpendicular", {{0, 0, 0}, {1, 0, 0}}, {{5, 5, 5}, {0, 3, 0}}, false, 90, 90, 90},
      {"opposite", {{0, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {-2, 0, 0}}, false, 180, 0, 180},
      {"opposite, reversed", {{0, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {-2, 0, 0}}, true, 0, 0, 180},
      {"60 degrees", {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {1, std::sqrt(3.0f), 0}}, false, 60, 60, 120},
      {"parallel", {{0, 0, 0}, {1, 1, 1}}, {{4, 0, 0}, {3, 3, 3}}, false, 0, 0, 180},
  };
  TAngle3D* t = AddAngle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    src->L1 = c.l1;
    src->L2 = c.l2;
    t->Reverse1->Constant = c.reverse1;
    Run();
    ExpectAngles(*t, c.vector, c.acute, c.obtuse);
    ExpectCleanResults(*t);
  }
  // Vectors start at "Origin"; a zero vector has the unit vector 0: 90 degrees to anything.
  TAngle3D* v = AddAngle(1, 1);
  v->Origin->X->Constant = 3;
  src->P[0] = {0, 0, 2};
  src->P[1] = {0, 5, 0};
  Run();
  ExpectAngles(*v, 90, 90, 90);
  src->P[0] = {0, 3, 4};
  src->P[1] = {0, 0, 0};
  Run();
  ASSERT_TRUE(v->ReferenceValid) << Status(*v);
  ExpectAngles(*v, 90, 90, 90);
}

// "AngleX" and "AngleY": the turn from the first direction to the second seen in the XZ and
// in the YZ plane; with the first along z, the second's angle from z towards x and y.
TEST_F(LineAngleToolsTest, AngleXAndAngleY) {
  struct Case {
    XYZf d1, d2;
    double x, y;
  } cases[] = {
      {{0, 0, 1}, {1, 0, 1}, 45, 0},
      {{0, 0, 1}, {0, -1, 1}, 0, -45},
      {{0, 0, 1}, {1, 1, 1}, 45, 45},
      {{1, 0, 1}, {-1, 0, 1}, -90, 0},
      {{0, 0, 1}, {0, 1, 0}, 0, 90},  // no projection onto XZ but the z axis itself
  };
  TAngle3D* t = AddAngle();
  for (const Case& c : cases) {
    src->L1 = {{0, 0, 0}, c.d1};
    src->L2 = {{1, 2, 3}, c.d2};
    Run();
    ASSERT_TRUE(t->ReferenceValid);
    EXPECT_NEAR(Float(*t, "AngleX"), c.x, 1e-3);
    EXPECT_NEAR(Float(*t, "AngleY"), c.y, 1e-3);
  }
  // Random directions against the projections computed here.
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-1, 1);
  for (int k = 0; k < 20; ++k) {
    const XYZf a{u(rng), u(rng), u(rng)}, b{u(rng), u(rng), u(rng)};
    src->L1 = {{0, 0, 0}, a};
    src->L2 = {{0, 0, 0}, b};
    Run();
    auto wrap = [](double deg) { return std::remainder(deg, 360.0); };
    EXPECT_NEAR(wrap(Float(*t, "AngleX") - (std::atan2(b.x, b.z) - std::atan2(a.x, a.z)) * 57.29577951308232), 0, 1e-2);
    EXPECT_NEAR(wrap(Float(*t, "AngleY") - (std::atan2(b.y, b.z) - std::atan2(a.y, a.z)) * 57.29577951308232), 0, 1e-2);
  }
}

TEST_F(LineAngleToolsTest, ArcIsDrawnFromLineToLine) {
  src->Pose = PoseOf({0, 0, 0}, {0, 0, 300});
  src->L1 = {{0, 0, 300}, {1, 0, 0}};
  src->L2 = {{0, 0, 300}, {0, 1, 0}};
  TAngle3D* t = AddAngle();
  t->SetReference(src);
  Run();
  ASSERT_TRUE(t->ReferenceValid);
  // The arc polyline: 25 steps of 3.6 degrees over 90, radius 30, from L1 to L2.
  std::vector<XYf> arc;
  for (TOverlayPolygon* p : Polygons(*t, "Angle"))
    if (p->vertices.size() > 2)
      for (const TVertex& v : p->vertices) arc.push_back(v.point);
  ASSERT_EQ(arc.size(), 26u);
  EXPECT_TRUE(test::NearXY(arc.front(), ProjectCv({30, 0, 0}), 1e-2));
  EXPECT_TRUE(test::NearXY(arc.back(), ProjectCv({0, 30, 0}), 1e-2));
  EXPECT_TRUE(test::NearXY(arc[13], ProjectCv({30 * std::cos(0.8168141f), 30 * std::sin(0.8168141f), 0}), 1e-2));
  // Below 1.8 degrees: no arc, still the two segments and the text.
  src->L2 = {{0, 0, 300}, {1, 0.02f, 0}};
  Run();
  int arcs = 0;
  for (TOverlayPolygon* p : Polygons(*t, "Angle")) arcs += p->vertices.size() > 2;
  EXPECT_EQ(arcs, 0);
  EXPECT_EQ(Polygons(*t, "Angle").size(), 2u);
  EXPECT_EQ(CountItems(*t, "Angletext"), 1);
}

TEST_F(LineAngleToolsTest, MovesAddTheTranslationInTheIncomingFrame) {
  src->Pose = PoseOf({0, 0, 90}, {0, 0, 0});
  src->P[0] = {1, 2, 3};
  src->L1 = {{1, 1, 1}, {0, 0, 2}};
  auto* mp = Add<TMovePoint3D>("MP");
  mp->Point = PointRef("P1");
  mp->SetReference(src);
  mp->Translation->X->Constant = 10;
  auto* ml = Add<TMoveLine3D>("ML");
  ml->Line = LineRef("L1");
  ml->SetReference(src);
  ml->SetResultReference(nullptr);
  ml->Translation->Y->Constant = -4;
  Run();
  ASSERT_TRUE(mp->ReferenceValid) << Status(*mp);
  ASSERT_TRUE(ml->ReferenceValid) << Status(*ml);
  // P1 (global) is (2, −1, 3) in Src's turned frame; moved by 10 along that frame's x.
  EXPECT_TRUE(Near3(Point(*mp, "Point"), {12, -1, 3}));
  EXPECT_TRUE(Near3(FromOwn(*mp, {0, 0, 0}), {1, 12, 3}));
  // The line, published globally: its start moved by −4 along the frame's y (global −x).
  EXPECT_TRUE(Near3(Line(*ml, "Line").p, {5, 1, 1}));
  EXPECT_TRUE(Near3(Line(*ml, "Line").d, {0, 0, 2}));
  // A translation linked to an invalid value fails.
  auto* other = Add<TSource3D>(TSource3D::ToolClassName, "Other");
  other->Valid = false;
  mp->Translation->Z->SetLinkedItem(list.FindResultItem("Other.N"));
  Run();
  EXPECT_FALSE(mp->ReferenceValid);
  EXPECT_EQ(Status(*mp), "Invalid input parameter");
}

}  // namespace
}  // namespace zyl::geo3dtest
