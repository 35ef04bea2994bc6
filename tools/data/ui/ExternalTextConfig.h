// The external text tool's frame (the layout of TExternalValueConfig; the value is text).
#pragma once

#include "tools/data/ui/ExternalScalarConfig.h"

namespace zyl {

class TExternalTextConfig : public TExternalValueConfig {
  Q_OBJECT
 public:
  explicit TExternalTextConfig(QWidget* parent = nullptr);
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ControlsToTool() override;

 protected:
  void TransferToTool() override;
  void TransferFromTool() override;
};

}  // namespace zyl
