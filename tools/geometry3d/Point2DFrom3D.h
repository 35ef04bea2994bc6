// A 3D point seen in the image through the camera model of the reference: published in 2D
// coordinates and offered as the origin of a 2D reference system.
#pragma once

#include "tools/geometry3d/Geometry3DTool.h"

namespace zyl {

class TDynInt;

class TPoint2DFrom3D : public TGeometry3DTool {
 public:
  static constexpr const char* ToolClassName = "TPoint2DFrom3D";
  static constexpr const char* ConfigFrameClass = "TPoint2DFrom3DConfig";
  using TGeometry3DTool::TGeometry3DTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;

  TDynInt* Source = nullptr;  // 0 "3DPoint", 1 the linked point
  TDynXYZf* Point3D = nullptr;
  TVectorPointItem Point;

 protected:
  bool Core() override;
};

}  // namespace zyl
