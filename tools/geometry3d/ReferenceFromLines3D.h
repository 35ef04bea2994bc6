// A 3D reference where two 3D lines come closest: X along the first line, Z perpendicular
// to both.
#pragma once

#include "tools/geometry3d/Geometry3DTool.h"

namespace zyl {

class TReferenceFromLines3D : public TGeometry3DTool {
 public:
  static constexpr const char* ToolClassName = "TReferenceFromLines3D";
  static constexpr const char* ConfigFrameClass = "TReferenceFromLines3DConfig";
  using TGeometry3DTool::TGeometry3DTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;

  TVectorPointItem Line1, Line2;

 protected:
  bool Core() override;
};

}  // namespace zyl
