// A 3D point or line of an earlier tool taken into the frame of the Reference, and a 3D
// reference parallel to that frame with its origin at the point (the line's start).
#pragma once

#include "tools/geometry3d/Geometry3DTool.h"

namespace zyl {

class TChangePointReference3D : public TGeometry3DTool {
 public:
  static constexpr const char* ToolClassName = "TChangePointReference3D";
  static constexpr const char* ConfigFrameClass = "TChangePointReference3DConfig";
  using TGeometry3DTool::TGeometry3DTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;

  TVectorPointItem Point;

 protected:
  bool Core() override;
};

class TChangeLineReference3D : public TGeometry3DTool {
 public:
  static constexpr const char* ToolClassName = "TChangeLineReference3D";
  static constexpr const char* ConfigFrameClass = "TChangeLineReference3DConfig";
  using TGeometry3DTool::TGeometry3DTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;

  TVectorPointItem Line;

 protected:
  bool Core() override;
};

}  // namespace zyl
