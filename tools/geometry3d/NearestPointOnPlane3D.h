// The foot of the perpendicular from a 3D point to a plane, its distance, and a frame there
// that may turn with the plane.
#pragma once

#include "tools/geometry3d/Geometry3DTool.h"

namespace zyl {

class TDynBool;

class TNearestPointOnPlane3D : public TGeometry3DTool {
 public:
  static constexpr const char* ToolClassName = "TNearestPointOnPlane3D";
  static constexpr const char* ConfigFrameClass = "TNearestPointOnPlane3DConfig";
  using TGeometry3DTool::TGeometry3DTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;

  TVectorPointItem Point, Plane;
  TDynBool* RotateChildRef = nullptr;
  TDynFloat* CircleSize = nullptr;

 protected:
  bool Core() override;
};

namespace geo3d {
// Axes X, Y in the plane of the unit normal n (rows X, Y, n a right-handed rotation); the
// helper vector is the normal's components in cyclic order, changed where it would be n.
void PlaneAxes(XYZf n, XYZf& x, XYZf& y);
// n points on the circle about c of radius r in the plane of the axes x, y, from c + r·x on,
// turning from x towards y.
std::vector<XYZf> CirclePoints(XYZf c, XYZf x, XYZf y, float r, int n);
}  // namespace geo3d

}  // namespace zyl
