// The 3D line from one point to another, with its end point and length, and a frame laid
// along it (X along the line, Y horizontal, origin at the first point).
#pragma once

#include "tools/geometry3d/Geometry3DTool.h"

namespace zyl {

class TLineFromPoints3D : public TGeometry3DTool {
 public:
  static constexpr const char* ToolClassName = "TLineFromPoints3D";
  static constexpr const char* ConfigFrameClass = "TLineFromPoints3DConfig";
  using TGeometry3DTool::TGeometry3DTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;

  TVectorPointItem Point1, Point2;

 protected:
  bool Core() override;
};

}  // namespace zyl
