// A 3D line moved by a fixed or linked translation, and a frame at its new start.
#pragma once

#include "tools/geometry3d/Geometry3DTool.h"

namespace zyl {

class TMoveLine3D : public TGeometry3DTool {
 public:
  static constexpr const char* ToolClassName = "TMoveLine3D";
  static constexpr const char* ConfigFrameClass = "TMoveLine3DConfig";
  using TGeometry3DTool::TGeometry3DTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;

  TVectorPointItem Line;
  TDynXYZf* Translation = nullptr;

 protected:
  bool Core() override;
};

}  // namespace zyl
