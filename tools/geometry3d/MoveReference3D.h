// The incoming 3D reference moved by a rigid transform: the position of a global position
// tool, Euler angles, an axis and angle, or a quaternion, each with a translation and a
// transform order.
#pragma once

#include "tools/geometry3d/Geometry3DTool.h"

namespace zyl {

class TDynInt;

class TMoveReference3D : public TGeometry3DTool {
 public:
  static constexpr const char* ToolClassName = "TMoveReference3D";
  static constexpr const char* ConfigFrameClass = "TMoveReference3DConfig";
  using TGeometry3DTool::TGeometry3DTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;
  // The dynamic parameters, then "GlobalPosition".
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;

  // 0 global position tool, 1 Euler angles, 2 axis and angle, any other quaternion.
  TDynInt* MoveType = nullptr;
  TCustomCheckerTool* GlobalPosition = nullptr;
  TDynXYZf* Translation = nullptr;
  TDynXYZf* Rotation = nullptr;  // degrees
  TDynInt* RotationOrder = nullptr;
  TDynInt* TransformOrder = nullptr;
  TDynXYZf* TranslationQ = nullptr;
  TDynXYZWf* Quaternion = nullptr;  // (x, y, z, w), w the real part
  TDynInt* TransformOrderQ = nullptr;
  TDynXYZf* TranslationA = nullptr;
  TDynXYZWf* AxisA = nullptr;  // axis x, y, z and the angle w in degrees
  TDynInt* TransformOrderA = nullptr;

 protected:
  bool Core() override;
};

}  // namespace zyl
