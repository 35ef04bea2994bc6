// The frames of the external value tools: initial value, persistence and reset switches, and
// the two transfer buttons.  TExternalScalarConfig serves TExternalScalar and
// TExternalLogic; TExternalTextConfig (ExternalTextConfig.h) serves TExternalText.
#pragma once

#include "checker/ui/CustomCheckerToolConfig.h"

namespace zyl {

class TExternalValueConfig : public TCustomCheckerToolConfig {
  Q_OBJECT
 public:
  explicit TExternalValueConfig(QWidget* parent = nullptr);
  // Sets the tool's value from the edit (valid) and refreshes the results.
  void bTransferClick();
  // Writes the tool's current value into the edit; the setting follows on apply.
  void bTransferBackClick();

  QGroupBox* gbExternal;
  QLineEdit* eInitValue;
  QCheckBox* cbPersistent;
  QCheckBox* cbInitValueOnReset;
  QPushButton* bTransfer;
  QPushButton* bTransferBack;

 protected:
  virtual void TransferToTool() = 0;
  virtual void TransferFromTool() = 0;
};

class TExternalScalarConfig : public TExternalValueConfig {
  Q_OBJECT
 public:
  explicit TExternalScalarConfig(QWidget* parent = nullptr);
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

 protected:
  void TransferToTool() override;
  void TransferFromTool() override;
};

}  // namespace zyl
