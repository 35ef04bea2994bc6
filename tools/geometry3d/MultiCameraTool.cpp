#include "tools/geometry3d/MultiCameraTool.h"

#include "checker/DynVar.h"

namespace zyl {

bool TMultiCameraTool::IsCameraCandidate(const TCustomCheckerTool* tool) const {
  return tool && tool != this && IsToolBefore(tool) && tool->ProvidedReferenceKinds.Kind3D;
}

void TMultiCameraTool::UpdateOwnReference() {
  TCustomCheckerTool* own = nullptr;
  for (TCustomCheckerTool* cam : Cameras)
    if (cam && cam->GetImageIndex() == GetImageIndex()) own = cam;
  SetReference(own);
}

void TMultiCameraTool::DeclareCameraLimits() {
  DevPercent = AddDynFloat("DevPercent", false, 50);
  ActiveMaxDeviation = AddDynBool(false, "ActiveMaxDeviation");
  MaxDeviation = AddDynFloat("MaxDeviation", true, 1);
  ActiveIgnoreRatio = AddDynBool(false, "ActiveIgnoreRatio");
  IgnoreRatio = AddDynFloat("IgnoreRatio", true, 10);
  ActiveIgnoreValue = AddDynBool(false, "ActiveIgnoreValue");
  IgnoreValue = AddDynFloat("IgnoreValue", true, 1);
  ActiveMinCameras = AddDynBool(false, "ActiveMinCameras");
  MinCameras = AddDynInt(3, "MinCameras", false);
  for (TCustomCheckerTool*& c : Cameras) TrackTool(c);
}

}  // namespace zyl
