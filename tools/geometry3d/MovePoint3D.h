// A 3D point moved by a fixed or linked translation, and a frame there.
#pragma once

#include "tools/geometry3d/Geometry3DTool.h"

namespace zyl {

class TMovePoint3D : public TGeometry3DTool {
 public:
  static constexpr const char* ToolClassName = "TMovePoint3D";
  static constexpr const char* ConfigFrameClass = "TMovePoint3DConfig";
  using TGeometry3DTool::TGeometry3DTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;

  TVectorPointItem Point;
  TDynXYZf* Translation = nullptr;

 protected:
  bool Core() override;
};

}  // namespace zyl
