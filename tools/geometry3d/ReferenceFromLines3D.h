// A 3D reference where two 3D lines come closest: X along the first line, Z perpendicular
// to both; the point, the distance and the drawing are those of the point from two lines.
#pragma once

#include "tools/geometry3d/PointFromLines3D.h"

namespace zyl {

class TReferenceFromLines3D : public TPointFromLines3D {
 public:
  static constexpr const char* ToolClassName = "TReferenceFromLines3D";
  static constexpr const char* ConfigFrameClass = "TReferenceFromLines3DConfig";
  using TPointFromLines3D::TPointFromLines3D;
  std::string ClassName() const override { return ToolClassName; }
  // The child 3D axes are shown.
  void DefineItems() override;

 protected:
  M33f FrameRotation(const Lin3f& a, const Lin3f& b) const override;
};

}  // namespace zyl
