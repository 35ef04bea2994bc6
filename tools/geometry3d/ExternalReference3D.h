// Where a camera stands, from up to 18 pairs of a 3D point and the image point where it was
// seen: the 4 × 3 projection matrix of a direct linear transform, decomposed into the pose
// (its own 3D reference: world to camera) and the internal mapping (its camera reference
// system).  The origin of a 3D reference chain; it follows a global position tool by moving
// its 3D points by that position's inverse.
#pragma once

#include "tools/geometry3d/PointTable3D.h"

namespace zyl {

class TExternalReference3D : public TPointTable3DTool {
 public:
  static constexpr const char* ToolClassName = "TExternalReference3D";
  static constexpr const char* ConfigFrameClass = "TExternalReference3DConfig";
  using TPointTable3DTool::TPointTable3DTool;
  std::string ClassName() const override { return ToolClassName; }
  bool Is3DReferenceOrigin() const override { return true; }
  void DefineItems() override;
  // The table, then "GlobalPosition"; the camera is computed at once.
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  // Image to normalised image coordinates (x/z, y/z): the inverse of the decomposition's H.
  M33f GetCameraReferenceSystem() override { return CameraSystem; }

  // Computes the camera: with force always, else only when the global position moved (the
  // cached pose and answer otherwise).  A failed transform is reported as the tool's error.
  bool Compute(bool force);

  TCustomCheckerTool* GlobalPosition = nullptr;
  M33f CameraSystem{{0, 0, 0, 0, 0, 0, 0, 0, 0}};

  bool ImportValue(int slot, std::string& entry) override;

 protected:
  bool Core() override;
  std::vector<std::string> SecondEntries() const override;
  void WriteSecondEntries(const std::vector<std::string>& entries) override;

 private:
  bool Solve();
  XYZf lastT_{0, 0, 0}, lastAngles_{0, 0, 0};
  bool computed_ = false;
  M33f lastSystem_ = IdentityM33f;
  M43f lastPose_ = IdentityPoseM43f;
  bool lastAnswer_ = false;
};

// The 2D reference system of normalised image coordinates of the reference chain's camera.
class TNormalizedPinholeReference : public TGeometry3DTool {
 public:
  static constexpr const char* ToolClassName = "TNormalizedPinholeReference";
  static constexpr const char* ConfigFrameClass = "TNormalizedPinholeReferenceConfig";
  using TGeometry3DTool::TGeometry3DTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;

 protected:
  bool Core() override;
};

}  // namespace zyl
