// The angles between two 3D lines or vectors: the vector angle, its acute and obtuse forms,
// and the angles of the second direction against the first in the XZ and the YZ planes.
#pragma once

#include "tools/geometry3d/Geometry3DTool.h"

namespace zyl {

class TDynBool;
class TDynInt;

class TAngle3D : public TGeometry3DTool {
 public:
  static constexpr const char* ToolClassName = "TAngle3D";
  static constexpr const char* ConfigFrameClass = "TAngle3DConfig";
  using TGeometry3DTool::TGeometry3DTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;

  // Input types: 0 a 3D line, 1 a 3D point read as a vector.
  TVectorPointItem Input1, Input2;
  TDynInt* InputType1 = nullptr;
  TDynInt* InputType2 = nullptr;
  TDynXYZf* Origin = nullptr;
  TDynBool* Reverse1 = nullptr;
  TDynBool* Reverse2 = nullptr;
  TDynFloat* ArcRadius = nullptr;

 protected:
  bool Core() override;
};

namespace geo3d {
// The angle in degrees, in (−180, 180], from the projection of u onto the plane of the axes
// (a, b) to that of v, measured from b towards a: for u along z, (x, z) gives the angle of v
// from z towards x.  A projection of zero length counts as the b direction.
double ProjectedAngleDeg(XYZf u, XYZf v, int a, int b);
}  // namespace geo3d

}  // namespace zyl
