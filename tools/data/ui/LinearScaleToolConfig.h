// The linear scale tool's frame: the reference tool and its result X, and the coefficient
// and offset (constants or linked results).
#pragma once

#include "checker/ui/CustomCheckerToolConfig.h"

namespace zyl {

class TLinearScaleToolConfig : public TCustomCheckerToolConfig {
  Q_OBJECT
 public:
  explicit TLinearScaleToolConfig(QWidget* parent = nullptr);
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;
  // Refills "Parameter" with the result captions of the chosen tool.
  void cbToolChange();
  bool eventFilter(QObject* watched, QEvent* event) override;

  QGroupBox* gbScalingParameter;
  QComboBox* cbTool;
  QLabel* lTool;
  QComboBox* cbParam;
  QGroupBox* gbScaling;
  QLineEdit* eCoefficient;
  QPushButton* bBrowseCoefficient;
  QLineEdit* eOffset;
  QPushButton* bBrowseOffset;
};

}  // namespace zyl
