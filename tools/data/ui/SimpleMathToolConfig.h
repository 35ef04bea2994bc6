// The simple math tool's frame: operands A and B (constants or results, with the value
// browser), operator, two post-processing steps, absolute switches and the undefined value.
#pragma once

#include "checker/ui/CustomCheckerToolConfig.h"

namespace zyl {

class TRadioGroup;

class TSimpleMathToolConfig : public TCustomCheckerToolConfig {
  Q_OBJECT
 public:
  explicit TSimpleMathToolConfig(QWidget* parent = nullptr);
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;
  // Both "..." buttons: the value browser for their edit.
  void BrowseClick(QLineEdit* edit);

  QGroupBox* gbParameters;
  QLineEdit* eA;
  QPushButton* bBrowseA;
  QLineEdit* eB;
  QPushButton* bBrowseB;
  TRadioGroup* rgOperator;
  TRadioGroup* rgStep1;
  TRadioGroup* rgStep2;
  QCheckBox* cbAbsOperator;
  QCheckBox* cbAbsStep1;
  QCheckBox* cbAbsStep2;
  QGroupBox* gbValidation;
  QCheckBox* cbUseUndef;
  QLineEdit* eUndef;

 private:
  void CheckOperand(QLineEdit* edit) const;
};

}  // namespace zyl
