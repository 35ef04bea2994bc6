// The configuration frame of the angle tool: reference, the two line pickers with their reverse
// flags and the arc radius.
#pragma once

#include "checker/ui/CustomCheckerToolConfig.h"

class QCheckBox;
class QComboBox;

namespace zyl {

class TOverlayColorSelector;

class TAngleConfig : public TCustomCheckerToolConfig {
  Q_OBJECT

 public:
  explicit TAngleConfig(QWidget* parent = nullptr);

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  void cbTool1Change();
  void cbTool2Change();

  QComboBox *cbReference, *cbTool1, *cbLine1, *cbTool2, *cbLine2;
  QCheckBox *cbReverse1, *cbReverse2;
  QLineEdit* eArcRadius;
  TOverlayColorSelector* OverlayColorSelector;
};

}  // namespace zyl
