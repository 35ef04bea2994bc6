// The foot of the perpendicular from a 3D point to a 3D line, its distance and its position
// along the line.
#pragma once

#include "tools/geometry3d/Geometry3DTool.h"

namespace zyl {

class TNearestPointOnLine3D : public TGeometry3DTool {
 public:
  static constexpr const char* ToolClassName = "TNearestPointOnLine3D";
  static constexpr const char* ConfigFrameClass = "TNearestPointOnLine3DConfig";
  using TGeometry3DTool::TGeometry3DTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;

  TVectorPointItem Point, Line;

 protected:
  bool Core() override;
};

}  // namespace zyl
