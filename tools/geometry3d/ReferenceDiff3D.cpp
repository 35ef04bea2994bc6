/*
 * Measures the pose of one 3D reference relative to another and publishes it as a translation and
 * three angles. The second tool is stored under its own key, outside the dynamic parameters, so
 * ReadConfig and WriteConfig handle it after the base class.
 */
#include "tools/geometry3d/ReferenceDiff3D.h"

#include "foundation/Poses.h"

namespace zyl {

using namespace geo3d;

void TReferenceDiff3D::DefineItems() {
  TGeometry3DTool::DefineItems();
  SetReferenceKinds({false, false}, {true, true});
  TrackTool(ToReference);
  DeclareAxisLength();
  AddPoint3DResult("Translation", "Translation", 2, "");
  AddPoint3DResult("Rotation", "Rotation", 2, "");
  DeclareAxisItems(false, true, true);
}

void TReferenceDiff3D::ReadConfig(IXInifile& store, const std::string& section) {
  TGeometry3DTool::ReadConfig(store, section);
  ReadToolKey(store, section, "ToReference", ToReference);
}

void TReferenceDiff3D::WriteConfig(IXInifile& store, const std::string& section) {
  TGeometry3DTool::WriteConfig(store, section);
  WriteToolKey(store, section, "ToReference", ToReference);
}

bool TReferenceDiff3D::Core() {
  if (!DynParamsValid()) return InvalidInput();
  // Without a "To reference", or one that failed in this run, there is no pose to measure.
  if (!ToReference || !(ToReference->ReferenceValid || ToReference->State() == toolstate::Executed))
    return InvalidInput();
  // The order matters: first from the other tool's frame to global, then from global into this
  // tool's reference. With unturned frames at (5,0,0) and (2,0,0) the translation is (3,0,0).
  const M43f rel = MulM43f(ToReference->ChildReference3D, InvertM43f(GetReference3D()));
  SetPoint3DValue("Translation", PoseOrigin(rel));
  // The angles are converted from radians, so the published result is in degrees.
  SetPoint3DValue("Rotation", RadToDegXYZf(EulerAnglesFromM33f(PoseRotation(rel), false)));
  DrawAxes2D();
  Draw3DAxes(AxisLengths(), true);
  return true;
}

}  // namespace zyl
