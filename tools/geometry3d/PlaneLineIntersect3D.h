// The point where a 3D line meets a plane.
#pragma once

#include "tools/geometry3d/Geometry3DTool.h"

namespace zyl {

class TPlaneLineIntersect3D : public TGeometry3DTool {
 public:
  static constexpr const char* ToolClassName = "TPlaneLineIntersect3D";
  static constexpr const char* ConfigFrameClass = "TPlaneLineIntersect3DConfig";
  using TGeometry3DTool::TGeometry3DTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;

  TVectorPointItem Plane, Line;

 protected:
  bool Core() override;
};

}  // namespace zyl
