// The line where two planes meet, clipped to a range of one coordinate, and a frame along it
// lying in the first plane.
#pragma once

#include "tools/geometry3d/Geometry3DTool.h"

namespace zyl {

class TDynInt;

class TPlanePlaneIntersect3D : public TGeometry3DTool {
 public:
  static constexpr const char* ToolClassName = "TPlanePlaneIntersect3D";
  static constexpr const char* ConfigFrameClass = "TPlanePlaneIntersect3DConfig";
  using TGeometry3DTool::TGeometry3DTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;

  TVectorPointItem Plane1, Plane2;
  TDynInt* Constraint = nullptr;  // 0 x, 1 y, 2 z bound the line
  TDynFloat* Min[3] = {};
  TDynFloat* Max[3] = {};

 protected:
  bool Core() override;
};

}  // namespace zyl
