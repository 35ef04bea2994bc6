// The data import's frame: the imports as aliases of outer results.
#pragma once

#include "checker/ui/CustomCheckerToolConfig.h"

namespace zyl {

class TParameterAliasView;

class TDataImportConfig : public TCustomCheckerToolConfig {
  Q_OBJECT
 public:
  explicit TDataImportConfig(QWidget* parent = nullptr);
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ControlsToTool() override;

  QGroupBox* gbImports;
  TParameterAliasView* ParameterAliasView;
};

}  // namespace zyl
