// The frames of the multi-camera location and the object matching: cameras, point pickers per
// camera and point number or point lists per camera, the matching modes that exclude each
// other, the limits with their check boxes; the database and positions texts and the match
// criteria.
#pragma once

#include <vector>

#include "tools/geometry3d/ui/Geometry3DConfig.h"

class QCheckBox;
class QTabWidget;

namespace zyl {

class TLocate3DConfig : public TGeometry3DConfig {
  Q_OBJECT
 public:
  explicit TLocate3DConfig(QWidget* parent = nullptr);
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ControlsToTool() override;
  // The enabled state of everything that hangs on a choice, and the pages' in-use marks.
  void UpdateControls();

  QTabWidget* pcPoints = nullptr;
  QWidget* tsAdvanced = nullptr;

 private:
  void CameraChanged(int camera);
  void ModeClicked(QCheckBox* clicked);
  QComboBox* cameras_[4] = {};
  QComboBox* pointsTools_[4] = {};
  QCheckBox* active_[8] = {};
  QCheckBox* listActive_ = nullptr;
  QCheckBox* autoMatch_ = nullptr;
  QCheckBox* samePoints_ = nullptr;
  std::vector<std::pair<QCheckBox*, std::vector<QWidget*>>> gates_;
};

class TCombine3DConfig : public TGeometry3DConfig {
  Q_OBJECT
 public:
  explicit TCombine3DConfig(QWidget* parent = nullptr);
  QWidget* tsAdvanced = nullptr;
};

}  // namespace zyl
