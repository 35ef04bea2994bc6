/*
 * Publishes one configured position as results, both right after the configuration is read and
 * again on each run, and supplies the helpers that turn such angles and translations into
 * matrices.
 */
#include "tools/geometry3d/GlobalPosition3D.h"

#include "checker/DynVar.h"
#include "tools/geometry3d/Geometry3DTool.h"

namespace zyl {

namespace geo3d {

M33f RotationOfDegrees(XYZf degrees, int order) { return RotationM33fXYZ(DegToRadXYZf(degrees), order != 0); }

// Example with a half turn about z and translation (10, 0, 0): the origin goes to (-10, 0, 0) for
// transform order 1 and to (10, 0, 0) otherwise.
M43f MovePose(const M33f& rotation, XYZf translation, int transformOrder) {
  return transformOrder == 1 ? MakeM43fRotatedOffset(rotation, translation) : MakeM43f(rotation, translation);
}

}  // namespace geo3d

// The parameters and the results share their names. The zero defaults describe a position that
// moves nothing, whatever the two orders are.
void TGlobalPosition3D::DefineItems() {
  ProvidedReferenceKinds = {false, false};
  NeededReferenceKinds = {false, false};
  KeepResults = true;
  Translation = AddDynXYZf({0, 0, 0}, "Translation", true);
  Rotation = AddDynXYZf({0, 0, 0}, "Rotation", true);
  RotationOrder = AddDynInt(0, "RotationOrder", false);
  TransformOrder = AddDynInt(0, "TransformOrder", false);
  AddPoint3DResult("Translation", "Translation", 2, "");
  AddPoint3DResult("Rotation", "Rotation", 2, "");
  AddFloatResult("RotationOrder", "Rotation order", 0, "");
  AddFloatResult("TransformOrder", "Transform order", 0, "");
}

void TGlobalPosition3D::ReadConfig(IXInifile& store, const std::string& section) {
  TCustomCheckerTool::ReadConfig(store, section);
  ReadDynParams(store, section);
  // Comes after the parameters are read, since it copies their values. A failure doesn't stop the
  // reading; it just leaves the status text.
  SetResults();
}

void TGlobalPosition3D::WriteConfig(IXInifile& store, const std::string& section) {
  TCustomCheckerTool::WriteConfig(store, section);
  WriteDynParams(store, section);
}

bool TGlobalPosition3D::SetResults() {
  // Checked before the first write, so an invalid parameter leaves the four results as they were,
  // not half updated.
  if (!DynParamsValid()) {
    SetStatusText("Invalid input parameter");
    return false;
  }
  SetPoint3DValue("Translation", Translation->Value());
  SetPoint3DValue("Rotation", Rotation->Value());
  SetFloatValue("RotationOrder", RotationOrder->Value());
  SetFloatValue("TransformOrder", TransformOrder->Value());
  return true;
}

bool TGlobalPosition3D::Execute(void*) {
  ReferenceValid = geo3d::RunReported(*this, [this] { return SetResults(); }, false);
  return ReferenceValid;
}

}  // namespace zyl
