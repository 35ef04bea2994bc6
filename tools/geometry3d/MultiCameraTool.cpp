/*
 * Picks which camera tool serves as the Reference and declares the limits that tools over several
 * cameras share. OwnImageCamera searches the slots by image index, and UpdateOwnReference must run
 * again after the slots change.
 */
#include "tools/geometry3d/MultiCameraTool.h"

#include "checker/DynVar.h"

namespace zyl {

bool TMultiCameraTool::IsCameraCandidate(const TCustomCheckerTool* tool) const {
  return tool && tool != this && IsToolBefore(tool) && tool->ProvidedReferenceKinds.Kind3D;
}

TCustomCheckerTool* TMultiCameraTool::OwnImageCamera() const {
  TCustomCheckerTool* own = nullptr;
  // There is no early exit, so with several cameras on this image the one in the highest slot
  // wins.
  for (TCustomCheckerTool* cam : Cameras)
    if (cam && cam->GetImageIndex() == GetImageIndex()) own = cam;
  return own;
}

void TMultiCameraTool::UpdateOwnReference() { SetReference(OwnImageCamera()); }

namespace geo3d {

void TCameraLimitItems::DeclareCameraLimitItems(TCustomCheckerTool& tool, bool devPercentLinkable) {
  DevPercent = tool.AddDynFloat("DevPercent", devPercentLinkable, 50);
  ActiveMaxDeviation = tool.AddDynBool(false, "ActiveMaxDeviation");
  MaxDeviation = tool.AddDynFloat("MaxDeviation", true, 1);
  ActiveIgnoreRatio = tool.AddDynBool(false, "ActiveIgnoreRatio");
  IgnoreRatio = tool.AddDynFloat("IgnoreRatio", true, 10);
  ActiveIgnoreValue = tool.AddDynBool(false, "ActiveIgnoreValue");
  IgnoreValue = tool.AddDynFloat("IgnoreValue", true, 1);
  ActiveMinCameras = tool.AddDynBool(false, "ActiveMinCameras");
  MinCameras = tool.AddDynInt(3, "MinCameras", false);
}

}  // namespace geo3d

void TMultiCameraTool::DeclareCameraLimits(bool devPercentLinkable) {
  DeclareCameraLimitItems(*this, devPercentLinkable);
  // The loop variable is a reference to the slot, so TrackTool is handed the member itself and not
  // a loop copy.
  for (TCustomCheckerTool*& c : Cameras) TrackTool(c);
}

}  // namespace zyl
