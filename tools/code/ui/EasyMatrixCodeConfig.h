// EasyMatrixCode's frame: region and visible result.
#pragma once

#include "tools/code/ui/CodeRegionConfig.h"

namespace zyl {

class TEasyMatrixCodeConfig : public TCodeRegionConfig {
  Q_OBJECT
 public:
  explicit TEasyMatrixCodeConfig(QWidget* parent = nullptr);

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ControlsToTool() override;

  QCheckBox *cbIncludeFamily, *cbIncludeCode;
};

}  // namespace zyl
