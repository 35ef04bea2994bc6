// The point where two 3D lines come closest (the middle of their shortest connection), the
// distance between them, and a frame there.
#pragma once

#include "tools/geometry3d/Geometry3DTool.h"

namespace zyl {

class TPointFromLines3D : public TGeometry3DTool {
 public:
  static constexpr const char* ToolClassName = "TPointFromLines3D";
  static constexpr const char* ConfigFrameClass = "TPointFromLines3DConfig";
  using TGeometry3DTool::TGeometry3DTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;

  TVectorPointItem Line1, Line2;

 protected:
  bool Core() override;
  // The rotation of the frame at the point: the incoming axes.
  virtual M33f FrameRotation(const Lin3f& a, const Lin3f& b) const;
};

}  // namespace zyl
