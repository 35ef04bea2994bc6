// One global position (translation, rotation angles in degrees, rotation order, transform
// order), set in the configuration or by linked results and published as results that
// survive the reset before each run; read by name by the tools that follow a position.
#pragma once

#include "checker/CustomCheckerTool.h"

namespace zyl {

class TDynInt;

class TGlobalPosition3D : public TCustomCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TGlobalPosition3D";
  static constexpr const char* ConfigFrameClass = "TGlobalPosition3DConfig";
  static bool ClassIs3DTool() { return true; }
  using TCustomCheckerTool::TCustomCheckerTool;
  std::string ClassName() const override { return ToolClassName; }
  bool IsGlobalPositionTool() const override { return true; }

  void DefineItems() override;
  // The dynamic parameters, then the results set at once.
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;
  // Publishes the settings; false with "Invalid input parameter" for an invalid linked one.
  bool SetResults();

  TDynXYZf* Translation = nullptr;
  TDynXYZf* Rotation = nullptr;  // degrees
  TDynInt* RotationOrder = nullptr;
  TDynInt* TransformOrder = nullptr;
};

namespace geo3d {
// The rotation of angles in degrees: order 0 Rx·Ry·Rz, any other Rz·Ry·Rx.
M33f RotationOfDegrees(XYZf degrees, int order);
// A rigid move: transform order 1 turns the translation first (p ↦ (p + t)·R), any other
// keeps it (p ↦ p·R + t).
M43f MovePose(const M33f& rotation, XYZf translation, int transformOrder);
}  // namespace geo3d

}  // namespace zyl
