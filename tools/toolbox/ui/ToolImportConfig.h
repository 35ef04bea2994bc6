// The tool import's frame: the outer tool it stands in for, with a warning when another
// class is chosen.
#pragma once

#include "checker/ui/CustomCheckerToolConfig.h"

namespace zyl {

class TToolImportConfig : public TCustomCheckerToolConfig {
  Q_OBJECT
 public:
  explicit TToolImportConfig(QWidget* parent = nullptr);
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ControlsToTool() override;
  // Shows the warning when the chosen tool's class differs from the imported one's.
  void cbToolChange();

  QGroupBox* gbImport;
  QComboBox* cbTool;
  QLabel* LabelWarning;
};

}  // namespace zyl
