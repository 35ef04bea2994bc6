// The BarCodeReader's frame: trace lines, search criteria, position and angle; the decoder's
// filter, logging and options; the symbologies; the overlay colours.  No control has events of
// its own and nothing is validated beyond the numbers.
#pragma once

#include "checker/ui/CustomCheckerToolConfig.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace zyl {

class TOverlayColorSelector;

class TBarCodeReaderConfig : public TCustomCheckerToolConfig {
  Q_OBJECT
 public:
  explicit TBarCodeReaderConfig(QWidget* parent = nullptr);

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  QWidget *tsSetup, *tsAdvanced, *tsSymbologies, *tsVisualisation;
  QComboBox *cbReference, *cbMode;
  QLineEdit *eTraceStep, *eTraceWidth, *eTraceLineCount, *eThreshold, *eSeparation;
  QCheckBox* cbAutoThreshold;
  QLineEdit *eX, *eY, *eWidth, *eLength, *eAngle, *eActivityThreshold;
  QCheckBox* cbAutoAngle;
  QLineEdit *eSmoothBase, *eSmoothCount, *eDifferentiation, *eMaxTries;
  QCheckBox *cbLogProgress, *cbLogResult, *cbLogStatistics;
  QCheckBox *cbCollapse, *cbSingle, *cbLineMiddle;
  QCheckBox *cbCode39, *cbCode128, *cbEAN8, *cbEAN13, *cbUPCA;
  TOverlayColorSelector* OverlayColorSelector;
};

}  // namespace zyl
