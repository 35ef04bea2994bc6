// Moving 3D references: Euler angles in both orders, quaternions, axes and angles, the two
// transform orders, and positions held by a global position tool.
#include "Geometry3DFixture.h"
#include "tools/geometry3d/GlobalPosition3D.h"
#include "tools/geometry3d/MoveReference3D.h"

namespace zyl::geo3dtest {
namespace {

class MoveReference3DTest : public Geometry3DFixture {
 protected:
  TMoveReference3D* AddMove() {
    auto* t = Add<TMoveReference3D>("MR" + std::to_string(list.Count()));
    t->SetReference(src);
    return t;
  }
  static void SetXYZ(TDynXYZf& v, XYZf p) {
    v.X->Constant = p.x;
    v.Y->Constant = p.y;
    v.Z->Constant = p.z;
  }
  static void SetXYZW(TDynXYZWf& v, XYZWf p) {
    v.X->Constant = p.x;
    v.Y->Constant = p.y;
    v.Z->Constant = p.z;
    v.W->Constant = p.w;
  }
};

TEST_F(MoveReference3DTest, EulerAnglesAndTransformOrders) {
  struct Case {
    const char* what;
    XYZf translation, degrees;
    int rotationOrder, transformOrder;
    XYZf local, expected;  // where the moved frame puts a local point
  } cases[] = {
      {"order 0 keeps the translation", {10, 0, 0}, {0, 0, 90}, 0, 0, {0, 0, 0}, {10, 0, 0}},
      {"order 1 turns it", {10, 0, 0}, {0, 0, 90}, 0, 1, {0, 0, 0}, {0, 10, 0}},
      {"90 about x turns y onto z", {0, 0, 0}, {90, 0, 0}, 0, 0, {0, 1, 0}, {0, 0, 1}},
      {"XYZ (90, 0, 90)", {0, 0, 0}, {90, 0, 90}, 0, 0, {0, 1, 0}, {0, 0, 1}},
      {"ZYX (90, 0, 90)", {0, 0, 0}, {90, 0, 90}, 1, 0, {0, 1, 0}, {-1, 0, 0}},
      {"any other rotation order is ZYX", {0, 0, 0}, {90, 0, 90}, 5, 0, {0, 1, 0}, {-1, 0, 0}},
  };
  TMoveReference3D* t = AddMove();
  t->MoveType->Constant = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetXYZ(*t->Translation, c.translation);
    SetXYZ(*t->Rotation, c.degrees);
    t->RotationOrder->Constant = c.rotationOrder;
    t->TransformOrder->Constant = c.transformOrder;
    Run();
    ASSERT_TRUE(t->ReferenceValid) << Status(*t);
    EXPECT_TRUE(Near3(FromOwn(*t, c.local), c.expected, 1e-5));
    // Independently: row vectors through Eigen's rotations of the same angles.
    const Eigen::Vector3d a = E(DegToRadXYZf(c.degrees));
    const Eigen::Matrix3d Rx = Eigen::AngleAxisd(-a.x(), Eigen::Vector3d::UnitX()).toRotationMatrix(),
                          Ry = Eigen::AngleAxisd(-a.y(), Eigen::Vector3d::UnitY()).toRotationMatrix(),
                          Rz = Eigen::AngleAxisd(-a.z(), Eigen::Vector3d::UnitZ()).toRotationMatrix();
    // A row-vector rotation by +a is the transpose of the column rotation: Rx(−a) here.
    const Eigen::Matrix3d R = c.rotationOrder == 0 ? Eigen::Matrix3d(Rx * Ry * Rz) : Eigen::Matrix3d(Rz * Ry * Rx);
    const Eigen::RowVector3d tr = c.transformOrder == 1 ? Eigen::RowVector3d(E(c.translation).transpose() * R)
                                                        : Eigen::RowVector3d(E(c.translation).transpose());
    EXPECT_TRUE(Near3(F((E(c.local).transpose() * R + tr).transpose()), c.expected, 1e-5));
  }
}

TEST_F(MoveReference3DTest, QuaternionAndAxisAngleMatchEuler) {
  TMoveReference3D* euler = AddMove();
  euler->MoveType->Constant = 1;
  SetXYZ(*euler->Rotation, {0, 0, 90});
  SetXYZ(*euler->Translation, {1, 2, 3});
  TMoveReference3D* quaternion = AddMove();
  quaternion->MoveType->Constant = 3;
  SetXYZW(*quaternion->Quaternion, {0, 0, 0.7071068f, 0.7071068f});
  SetXYZ(*quaternion->TranslationQ, {1, 2, 3});
  TMoveReference3D* axis = AddMove();
  axis->MoveType->Constant = 2;
  SetXYZW(*axis->AxisA, {0, 0, 2, 90});  // the axis normalised first
  SetXYZ(*axis->TranslationA, {1, 2, 3});
  TMoveReference3D* other = AddMove();
  other->MoveType->Constant = 9;  // any other type: the quaternion
  SetXYZW(*other->Quaternion, {0, 0, 0.7071068f, 0.7071068f});
  SetXYZ(*other->TranslationQ, {1, 2, 3});
  Run();
  for (TMoveReference3D* t : {euler, quaternion, axis, other}) {
    SCOPED_TRACE(t->GetName());
    ASSERT_TRUE(t->ReferenceValid) << Status(*t);
    for (XYZf p : {XYZf{1, 0, 0}, XYZf{0, 1, 0}, XYZf{0, 0, 1}})
      EXPECT_TRUE(Near3(FromOwn(*t, p), FromOwn(*euler, p), 1e-5));
    EXPECT_TRUE(Near3(Point(*t, "Origin"), {1, 2, 3}, 1e-5));
  }
  // Degenerate settings raise nothing: the zero quaternion is no turn; a zero axis by 90
  // degrees leaves no rotation at all, which no frame can be.
  SetXYZW(*quaternion->Quaternion, {0, 0, 0, 0});
  SetXYZW(*axis->AxisA, {0, 0, 0, 90});
  Run();
  EXPECT_TRUE(quaternion->ReferenceValid);
  EXPECT_TRUE(Near3(FromOwn(*quaternion, {1, 0, 0}), {2, 2, 3}, 1e-6));
  EXPECT_FALSE(axis->ReferenceValid);
  EXPECT_EQ(Status(*axis), "Invalid input parameter");
  ExpectCleanResults(*axis);
  // Nor is cos θ times the identity for any other angle but 0: −I at 180°, a scaling at 30°.
  for (float angle : {180.0f, 30.0f}) {
    SetXYZW(*axis->AxisA, {0, 0, 0, angle});
    Run();
    EXPECT_FALSE(axis->ReferenceValid) << angle;
    EXPECT_EQ(Status(*axis), "Invalid input parameter") << angle;
  }
  SetXYZW(*axis->AxisA, {0, 0, 0, 0});
  Run();
  ASSERT_TRUE(axis->ReferenceValid) << Status(*axis);
  EXPECT_TRUE(Near3(FromOwn(*axis, {1, 0, 0}), {2, 2, 3}, 1e-6));
}

TEST_F(MoveReference3DTest, GlobalPositionTool) {
  auto* gp = Add<TGlobalPosition3D>("GP");
  SetXYZ(*gp->Translation, {10, 0, 0});
  SetXYZ(*gp->Rotation, {0, 0, 90});
  gp->TransformOrder->Constant = 1;
  TMoveReference3D* t = AddMove();
  t->MoveType->Constant = 0;
  // Without a position tool: the incoming reference unchanged.
  Run();
  ASSERT_TRUE(t->ReferenceValid);
  EXPECT_TRUE(Near3(FromOwn(*t, {1, 2, 3}), {1, 2, 3}));
  EXPECT_TRUE(Near3(Point(*t, "Origin"), {0, 0, 0}));
  t->GlobalPosition = gp;
  Run();
  ASSERT_TRUE(t->ReferenceValid) << Status(*t);
  EXPECT_TRUE(Near3(Point(*t, "Origin"), {0, 10, 0}, 1e-5));
  EXPECT_TRUE(gp->IsGlobalPositionTool());
  EXPECT_TRUE(gp->Is3DTool());
  // The position keeps its results through the reset before a run.
  gp->Reset();
  bool valid = false;
  EXPECT_TRUE(Near3(Point(*gp, "Translation", &valid), {10, 0, 0}));
  EXPECT_TRUE(valid);
  EXPECT_EQ(Float(*gp, "TransformOrder"), 1);
  // A position whose values are invalid.
  auto* other = Add<TSource3D>(TSource3D::ToolClassName, "Other");
  other->Valid = false;
  gp->Translation->X->SetLinkedItem(list.FindResultItem("Other.N"));
  Run();
  EXPECT_FALSE(gp->ReferenceValid);
  EXPECT_EQ(Status(*gp), "Invalid input parameter");
  gp->Results().ClearItems();
  Run(*t);
  EXPECT_EQ(Status(*t), "Global position tool invalid");
  // Stored by name; a name of a later tool or of no position tool reads as none.
  gp->Translation->X->SetLinkedItem(nullptr);
  const std::string name = t->GetName();
  Load(Save());
  t = dynamic_cast<TMoveReference3D*>(list.FindTool(name));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->GlobalPosition, list.FindTool("GP"));
  EXPECT_TRUE(t->DependsOn(list.FindTool("GP")));
  EXPECT_TRUE(Near3(Point(*list.FindTool("GP"), "Translation"), {10, 0, 0}));  // set when read
}

}  // namespace
}  // namespace zyl::geo3dtest
