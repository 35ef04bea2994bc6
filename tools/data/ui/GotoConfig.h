// The goto tool's frame: destination tool and loop count limit.
#pragma once

#include "checker/ui/CustomCheckerToolConfig.h"

namespace zyl {

class TGotoConfig : public TCustomCheckerToolConfig {
  Q_OBJECT
 public:
  explicit TGotoConfig(QWidget* parent = nullptr);
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;
  // Lists every tool of the list but the goto tool itself.
  void bBrowseDestinationClick();

  QGroupBox* gbGoto;
  QLineEdit* eDestination;
  QPushButton* bBrowseDestination;
  QLineEdit* eMaxCnt;
  QPushButton* bBrowseMaxCnt;
};

}  // namespace zyl
