/*
 * Turns the frame of the two-line point so that its axes follow the lines.
 */
#include "tools/geometry3d/ReferenceFromLines3D.h"

namespace zyl {

using namespace geo3d;

void TReferenceFromLines3D::DefineItems() {
  TPointFromLines3D::DefineItems();
  for (const char* axis : {"ChildAxis3D.X", "ChildAxis3D.Y", "ChildAxis3D.Z"}) OverlayItems().SetItemVisible(axis, true);
}

M33f TReferenceFromLines3D::FrameRotation(const Lin3f& a, const Lin3f& b) const {
  // Z and X are perpendicular unit vectors, so Y needs no normalising.
  const XYZf X = UnitXYZf(a.d), Z = UnitXYZf(CrossXYZf(X, b.d)), Y = CrossXYZf(Z, X);
  return AxesRows(X, Y, Z);
}

}  // namespace zyl
