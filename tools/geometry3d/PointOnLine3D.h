// The point at a position along a 3D line, relative to its length or in reference units.
#pragma once

#include "tools/geometry3d/Geometry3DTool.h"

namespace zyl {

class TDynInt;

class TPointOnLine3D : public TGeometry3DTool {
 public:
  static constexpr const char* ToolClassName = "TPointOnLine3D";
  static constexpr const char* ConfigFrameClass = "TPointOnLine3DConfig";
  using TGeometry3DTool::TGeometry3DTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;

  TVectorPointItem Line;
  TDynFloat* Position = nullptr;
  TDynInt* Unit = nullptr;  // 0 relative to the line, 1 reference units from its start

 protected:
  bool Core() override;
};

}  // namespace zyl
