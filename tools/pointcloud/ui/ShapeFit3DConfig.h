// The frames of the cylinder and sphere fits: the region and the fit algorithm on "Setup",
// the acceptance limits, the passes with their stop conditions, decimation and filter on
// "Advanced"; the controls in use follow the run mode and the check boxes.
#pragma once

#include "tools/pointcloud/ui/PointCloud3DConfig.h"

namespace zyl {

class TShapeFit3DConfig : public TPointCloud3DConfig {
  Q_OBJECT
 public:
  TShapeFit3DConfig(QWidget* parent, const char* className, bool sphere);
  void UpdateEnabling() override;

  QWidget* tsAdvanced;
  QComboBox* cbMethod;
  QTabWidget* pcROI;

 private:
  int RunMode() const;
  std::vector<QRadioButton*> runModes_;
};

class TCylinderFit3DConfig : public TShapeFit3DConfig {
  Q_OBJECT
 public:
  explicit TCylinderFit3DConfig(QWidget* parent = nullptr) : TShapeFit3DConfig(parent, "TCylinderFit3DConfig", false) {}
};

class TSphereFit3DConfig : public TShapeFit3DConfig {
  Q_OBJECT
 public:
  explicit TSphereFit3DConfig(QWidget* parent = nullptr) : TShapeFit3DConfig(parent, "TSphereFit3DConfig", true) {}
};

}  // namespace zyl
