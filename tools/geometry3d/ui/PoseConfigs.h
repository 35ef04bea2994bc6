// The frames of the camera pose tools: twelve pair pages (image point picker, object point
// edits), the tool mode, the initial pose shown read-only and changed only by "Update now"
// (the last good pose) and "Clear", the coplanarity choice, the reported pose of
// TMonoPose3D and the limits with their check boxes.
#pragma once

#include <vector>

#include "foundation/VectorAlgebra.h"
#include "tools/geometry3d/ui/Geometry3DConfig.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace zyl {

class TCameraPose3DConfig : public TGeometry3DConfig {
  Q_OBJECT
 public:
  explicit TCameraPose3DConfig(QWidget* parent = nullptr, const char* className = "TCameraPose3DConfig");
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ControlsToTool() override;

  QTabWidget* pcPoints = nullptr;
  QWidget* tsAdvanced = nullptr;
  QWidget* tsConstraints = nullptr;

 protected:
  // The initial pose being edited and whether it is defined.
  M33f initialRotation_ = IdentityM33f;
  XYZf initialTranslation_{0, 0, 0};
  bool haveInitial_ = false;
  virtual void ShowInitialPose();
  void UpdateIcons();
  void UpdateGates();

 private:
  QCheckBox* active_[12] = {};
  QLineEdit* initial_[6] = {};
  std::vector<std::pair<QCheckBox*, std::vector<QWidget*>>> gates_;
};

class TMonoPose3DConfig : public TCameraPose3DConfig {
  Q_OBJECT
 public:
  explicit TMonoPose3DConfig(QWidget* parent = nullptr);

 protected:
  void ShowInitialPose() override;

 private:
  QLabel* stateImage_ = nullptr;
  QLabel* state_ = nullptr;
};

}  // namespace zyl
