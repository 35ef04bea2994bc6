// The frame of the plane fit on point clouds: the region, sampling, filter and search on
// "Setup", the acceptance and position limits on "Constraints".
#pragma once

#include "tools/geometry3d/ui/Geometry3DConfig.h"

namespace zyl {

class TPlaneFit3DConfig : public TGeometry3DConfig {
  Q_OBJECT
 public:
  explicit TPlaneFit3DConfig(QWidget* parent = nullptr);
  void ToolToControls(TCustomCheckerTool& tool) override;
  // Each check box puts its edits in use; "RMSFactor" is in use for the third ranking.
  void UpdateEnabling();

  QWidget* tsConstraints;
  QComboBox* cbRANSACType;
};

}  // namespace zyl
