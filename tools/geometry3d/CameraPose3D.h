// The pose of an object seen by one camera, from up to twelve pairs of an image point (an
// earlier tool's 2D point) and the object point it shows: solved by the pose solver program,
// checked against limits and an initial pose, and published as the tool's own 3D reference
// (object to camera).  The camera model comes from the reference chain's origin.
// TMonoPose3D adds the choice of the reported pose (camera or object), the solver's success
// flag and more decimals in what it sends the solver.
#pragma once

#include <string>

#include "tools/geometry3d/Geometry3DTool.h"

namespace zyl {

class TDynBool;
class TDynFloat;
class TDynInt;

class TCameraPose3D : public TGeometry3DTool {
 public:
  static constexpr const char* ToolClassName = "TCameraPose3D";
  static constexpr const char* ConfigFrameClass = "TCameraPose3DConfig";
  static constexpr int kPairs = 12;
  using TGeometry3DTool::TGeometry3DTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;

  TDynBool* PointActive[kPairs] = {};
  TDynXYZf* ObjectPoint[kPairs] = {};
  TVectorPointItem ImagePoint[kPairs];
  TDynInt* CoplanarMode = nullptr;
  TDynBool* HaveInitialPose = nullptr;
  TDynInt* ToolMode = nullptr;
  TDynBool* MaxRMSActive = nullptr;
  TDynFloat* MaxRMS = nullptr;
  TDynBool* MinValidPointsActive = nullptr;
  TDynInt* MinValidPoints = nullptr;
  TDynBool* MaxDTActive[3] = {};
  TDynFloat* MaxDT[3] = {};
  TDynBool* MaxDRActive[3] = {};
  TDynFloat* MaxDR[3] = {};
  TDynBool* UsePreviousIfFail = nullptr;

  // The initial pose (rotation rows, translation), stored with the tool.
  M33f InitialRotation = IdentityM33f;
  XYZf InitialTranslation{0, 0, 0};
  // The last accepted pose of this tool's life (not stored).
  bool HaveLastGoodPose = false;
  M33f LastGoodRotation = IdentityM33f;
  XYZf LastGoodTranslation{0, 0, 0};

 protected:
  bool Core() override;
  // Decimals of the numbers sent to the solver.
  virtual int SolverDecimals() const { return 5; }
  // TMonoPose3D: the solver's success flag is tested.
  virtual bool ChecksSolverSuccess() const { return false; }
  // TMonoPose3D: the object pose (the inverse) is reported.
  virtual bool ReportsObjectPose() const { return false; }
  // TMonoPose3D: the rotation limits are radians (the "dR" result stays in degrees).
  virtual bool RotationLimitsInRadians() const { return false; }
};

class TMonoPose3D : public TCameraPose3D {
 public:
  static constexpr const char* ToolClassName = "TMonoPose3D";
  static constexpr const char* ConfigFrameClass = "TMonoPose3DConfig";
  using TCameraPose3D::TCameraPose3D;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;
  TDynInt* ReportedPose = nullptr;  // 0 camera pose, 1 object pose

 protected:
  int SolverDecimals() const override { return 9; }
  bool ChecksSolverSuccess() const override { return true; }
  bool ReportsObjectPose() const override;
  bool RotationLimitsInRadians() const override { return true; }
};

}  // namespace zyl
