/*
 * Builds a rotation R, a translation t and an order code from one of four parameter sets, lets
 * MovePose combine them with the incoming pose, and makes the result the tool's own frame.
 * DefineItems declares the four sets side by side, and MoveType picks the one that Core reads. The
 * global position tool is not a dynamic parameter, so ReadConfig and WriteConfig store it
 * separately.
 */
#include "tools/geometry3d/MoveReference3D.h"

#include <cmath>

#include "checker/DynVar.h"
#include "tools/geometry3d/GlobalPosition3D.h"

namespace zyl {

namespace {
// Orthonormal rows and a positive determinant (within single precision).
bool IsRotation(const M33f& r) {
  // Compares the dot product of rows i and j with 1 on the diagonal and 0 elsewhere.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double d = 0;
      for (int k = 0; k < 3; ++k) d += double(r.m[3 * i + k]) * r.m[3 * j + k];
      // Written as a negated "less than" so that a NaN in the matrix is refused too.
      if (!(std::fabs(d - (i == j ? 1 : 0)) < 1e-4)) return false;
    }
  const float* m = r.m;
  const double det = double(m[0]) * (double(m[4]) * m[8] - double(m[5]) * m[7]) -
                     double(m[1]) * (double(m[3]) * m[8] - double(m[5]) * m[6]) +
                     double(m[2]) * (double(m[3]) * m[7] - double(m[4]) * m[6]);
  // With orthonormal rows the determinant is close to 1 or −1, so its sign is enough: a mirror
  // such as diag(1, 1, −1) gives −1 and fails.
  return det > 0;
}
}  // namespace

using namespace geo3d;

void TMoveReference3D::DefineItems() {
  TGeometry3DTool::DefineItems();
  SetReferenceKinds({true, true}, {true, true});
  MoveType = AddDynInt(0, "MoveType", true);
  TrackTool(GlobalPosition);
  Translation = AddDynXYZf({0, 0, 0}, "Translation", true);
  Rotation = AddDynXYZf({0, 0, 0}, "Rotation", true);
  RotationOrder = AddDynInt(0, "RotationOrder", false);
  TransformOrder = AddDynInt(0, "TransformOrder", false);
  TranslationQ = AddDynXYZf({0, 0, 0}, "TranslationQ", true);
  Quaternion = AddDynXYZWf({0, 0, 0, 1}, "Quaternion", true);
  TransformOrderQ = AddDynInt(0, "TransformOrderQ", false);
  TranslationA = AddDynXYZf({0, 0, 0}, "TranslationA", true);
  AxisA = AddDynXYZWf({1, 0, 0, 0}, "AxisA", true);
  TransformOrderA = AddDynInt(0, "TransformOrderA", false);
  DeclareAxisLength();
  AddPoint3DResult("Origin", "Origin", 2, "");
  DeclareFrameResults();
  DeclareAxisItems(false, false, true);
}

void TMoveReference3D::ReadConfig(IXInifile& store, const std::string& section) {
  TGeometry3DTool::ReadConfig(store, section);
  ReadToolKey(store, section, "GlobalPosition", GlobalPosition);
}

void TMoveReference3D::WriteConfig(IXInifile& store, const std::string& section) {
  TGeometry3DTool::WriteConfig(store, section);
  WriteToolKey(store, section, "GlobalPosition", GlobalPosition);
}

bool TMoveReference3D::Core() {
  if (!DynParamsValid()) return InvalidInput();
  M33f R = IdentityM33f;
  XYZf t{0, 0, 0};
  int order = 0;
  switch (MoveType->Value()) {
    case 0:
      // Without a tool R, t and order keep their starting values: identity, zero and 0.
      if (GlobalPosition) {
        XYZf angles{};
        double rotationOrder = 0, transformOrder = 0;
        bool v1 = false, v2 = false, v3 = false, v4 = false;
        GlobalPosition->GetPoint3DValue("Translation", t, v1);
        GlobalPosition->GetPoint3DValue("Rotation", angles, v2);
        GlobalPosition->GetFloatValue("RotationOrder", rotationOrder, v3);
        GlobalPosition->GetFloatValue("TransformOrder", transformOrder, v4);
        // A position made of partly valid values would be wrong, so one invalid result is enough
        // to stop.
        if (!v1 || !v2 || !v3 || !v4) {
          SetStatusText("Global position tool invalid");
          return false;
        }
        // The order codes arrive as floating-point results and are rounded to whole codes.
        R = RotationOfDegrees(angles, RoundHalfEven(rotationOrder));
        order = RoundHalfEven(transformOrder);
      }
      break;
    case 1:
      t = Translation->Value();
      R = RotationOfDegrees(Rotation->Value(), RotationOrder->Value());
      order = TransformOrder->Value();
      break;
    case 2: {
      const XYZWf a = AxisA->Value();
      t = TranslationA->Value();
      // The angle is entered in degrees: w = 90 is passed on as about 1.5708.
      R = AxisAngleToM33f({a.x, a.y, a.z}, a.w * kDegToRad);
      order = TransformOrderA->Value();
      break;
    }
    default:
      t = TranslationQ->Value();
      R = QuaternionToM33f(Quaternion->Value());
      order = TransformOrderQ->Value();
      break;
  }
  const M43f move = MovePose(R, t, order);
  // Only a rotation moves a frame: a zero axis gives cos θ times the identity, which is one
  // only for θ = 0 (a scaling otherwise, −I at 180°, nothing at 90°).
  if (!IsRotation(R) || !SetOwnFrame(PoseRotation(move), PoseOrigin(move))) return InvalidInput();
  PublishPoint("Origin", PoseOrigin(move));
  SetXYPlaneResult();
  SetAxesResults();
  DrawAxes2D(false);
  Draw3DAxes(AxisLengths(), true);
  return true;
}

}  // namespace zyl
