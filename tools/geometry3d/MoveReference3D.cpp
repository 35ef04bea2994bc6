#include "tools/geometry3d/MoveReference3D.h"

#include "checker/DynVar.h"
#include "tools/geometry3d/GlobalPosition3D.h"

namespace zyl {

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
      if (GlobalPosition) {
        XYZf angles{};
        double rotationOrder = 0, transformOrder = 0;
        bool v1 = false, v2 = false, v3 = false, v4 = false;
        GlobalPosition->GetPoint3DValue("Translation", t, v1);
        GlobalPosition->GetPoint3DValue("Rotation", angles, v2);
        GlobalPosition->GetFloatValue("RotationOrder", rotationOrder, v3);
        GlobalPosition->GetFloatValue("TransformOrder", transformOrder, v4);
        if (!v1 || !v2 || !v3 || !v4) {
          SetStatusText("Global position tool invalid");
          return false;
        }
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
  // A zero axis turned by 90 degrees leaves no rotation to move by.
  if (!SetOwnFrame(PoseRotation(move), PoseOrigin(move))) return InvalidInput();
  PublishPoint("Origin", PoseOrigin(move));
  SetXYPlaneResult();
  SetAxesResults();
  DrawAxes2D(false);
  Draw3DAxes(AxisLengths(), true);
  return true;
}

}  // namespace zyl
