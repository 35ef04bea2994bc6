// A Reference with a fixed 3D pose and camera system, for the tools that follow a 3D pose:
// pixels (50, 40) + 100 · (x/z, y/z).
#pragma once

#include <string>

#include "checker/ToolMapping.h"
#include "checker/VisualCheckerTool.h"
#include "foundation/Poses.h"
#include "foundation/VectorAlgebra.h"

namespace zyl::test {

class TPoseTool : public TVisualCheckerTool {
 public:
  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return "TPoseTool"; }
  bool Execute(void*) override {
    ChildReference3D = Pose;
    UpdateReferenceFrom3D(*this, true);
    ReferenceValid = true;
    return true;
  }
  M33f GetCameraReferenceSystem() override { return Camera; }
  M43f Pose = IdentityPoseM43f;
  M33f Camera = MulM33f(TranslationM33f(-50, -40), ScalingM33f(0.01f, 0.01f));
};

// A pose turned degZ degrees about Z and placed at t.
inline M43f Turned(float degZ, XYZf t) { return MakeM43f(RotationM33f(degZ * 3.14159265358979 / 180.0), t); }

}  // namespace zyl::test
