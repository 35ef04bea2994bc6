// The plane of the points of a point cloud inside a rotated 3D box, by the RANSAC plane
// search: the plane, a normal line through the points' centroid, fit statistics and the
// search's counters; the box, the points, the fitted points and the plane's patch drawn in
// the scene; a 3D reference whose z axis is the plane's normal.
#pragma once

#include "tools/geometry3d/Geometry3DTool.h"

namespace zyl {

class TDynBool;
class TDynInt;

class TPlaneFit3D : public TGeometry3DTool {
 public:
  static constexpr const char* ToolClassName = "TPlaneFit3D";
  static constexpr const char* ConfigFrameClass = "TPlaneFit3DConfig";
  using TGeometry3DTool::TGeometry3DTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;

  TDynXYZf* Center = nullptr;
  TDynXYZf* Size = nullptr;
  TDynXYZf* Angle = nullptr;  // degrees about x, y, z
  TDynInt* Decimation = nullptr;
  TDynBool* ActiveContrast = nullptr;
  TDynXYf* Contrast = nullptr;  // minimum, maximum of the fourth value
  TDynInt* MaxTries = nullptr;
  TDynInt* MinPoints = nullptr;
  TDynFloat* MaxDist = nullptr;
  TDynInt* RANSACType = nullptr;  // 0 by RMS, 1 by count, 2 by "RMSFactor"
  TDynFloat* RMSFactor = nullptr;
  TDynBool* ActiveMaxFitRMS = nullptr;
  TDynFloat* MaxFitRMS = nullptr;
  TDynBool* ActiveMinFitPct = nullptr;
  TDynFloat* MinFitPct = nullptr;
  TDynBool* ActiveMinFitPts = nullptr;
  TDynInt* MinFitPts = nullptr;
  TDynBool* ActiveMinOriginDist = nullptr;
  TDynBool* ActiveMaxOriginDist = nullptr;
  TDynBool* ActiveMinPointDist = nullptr;
  TDynBool* ActiveMaxPointDist = nullptr;
  TDynBool* ActiveDirection = nullptr;
  TDynFloat* MinOriginDist = nullptr;
  TDynFloat* MaxOriginDist = nullptr;
  TDynFloat* MinPointDist = nullptr;
  TDynFloat* MaxPointDist = nullptr;
  TDynXYZf* Point = nullptr;  // global
  TDynFloat* MaxAngleDeviation = nullptr;
  TDynXYZf* Direction = nullptr;  // global

 protected:
  bool Core() override;
};

namespace geo3d {
// The outline of the plane's section through the axis-parallel box centre ± half, in
// descending order of angle about its centroid (at most 20 points; empty when the plane
// misses the box).
std::vector<XYZf> PlaneBoxPolygon(XYZWf plane, XYZf centre, XYZf half);
}  // namespace geo3d

}  // namespace zyl
