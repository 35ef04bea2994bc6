// What the tools over two to four cameras share: the camera tools ("3DRef1" … "3DRef4"), the
// Reference as the camera on the tool's own image, and the limits that weigh and drop the
// cameras' view lines.
#pragma once

#include "tools/geometry3d/Geometry3DTool.h"

namespace zyl {

class TDynBool;
class TDynFloat;
class TDynInt;

namespace geo3d {

// The limits that weigh and drop the cameras' view lines.
struct TCameraLimitItems {
  TDynFloat* DevPercent = nullptr;
  TDynBool* ActiveMaxDeviation = nullptr;
  TDynFloat* MaxDeviation = nullptr;
  TDynBool* ActiveIgnoreRatio = nullptr;
  TDynFloat* IgnoreRatio = nullptr;
  TDynBool* ActiveIgnoreValue = nullptr;
  TDynFloat* IgnoreValue = nullptr;
  TDynBool* ActiveMinCameras = nullptr;
  TDynInt* MinCameras = nullptr;

 protected:
  // "DevPercent" and the limits, in this order.
  void DeclareCameraLimitItems(TCustomCheckerTool& tool, bool devPercentLinkable);
};

}  // namespace geo3d

class TMultiCameraTool : public TGeometry3DTool, public geo3d::TCameraLimitItems {
 public:
  static constexpr int kCameras = 4;
  using TGeometry3DTool::TGeometry3DTool;

  // A tool before this one that can stand for a camera.
  bool IsCameraCandidate(const TCustomCheckerTool* tool) const;
  // The last camera tool on this tool's image index (none when none is).
  TCustomCheckerTool* OwnImageCamera() const;
  // The Reference := that camera (none when none is).
  void UpdateOwnReference();

  TCustomCheckerTool* Cameras[kCameras] = {};

 protected:
  // "DevPercent" (taking a result link with `devPercentLinkable`) and the limits, in this
  // order, and the camera slots (kept by name).
  void DeclareCameraLimits(bool devPercentLinkable = false);
};

}  // namespace zyl
