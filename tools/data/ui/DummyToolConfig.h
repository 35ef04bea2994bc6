// The dummy tool's frame: CPU time, memory and number of lines, and the visualisation page.
#pragma once

#include "checker/ui/CustomCheckerToolConfig.h"

namespace zyl {

class TOverlayColorSelector;

class TDummyToolConfig : public TCustomCheckerToolConfig {
  Q_OBJECT
 public:
  explicit TDummyToolConfig(QWidget* parent = nullptr);
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  QGroupBox* gbLoad;
  QLineEdit* eTime;
  QLineEdit* eMem;
  QLineEdit* eGraph;
  TOverlayColorSelector* OverlayColorSelector;
};

}  // namespace zyl
