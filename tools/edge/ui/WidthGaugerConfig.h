// The configuration frame of the width gauger: the base line (an earlier tool's line or a
// defined one), reference, trace lines, edge detection, the trace-line sample chart and the
// result acceptance.
#pragma once

#include <functional>
#include <memory>

#include "checker/ui/CustomCheckerToolConfig.h"
#include "tools/edge/ui/EdgeConfigUnit.h"

class QComboBox;
class QDialog;

namespace zyl {

class TWidthGauger;
class TOverlayColorSelector;

class TWidthGaugerConfig : public TCustomCheckerToolConfig, public edgeui::TSampleControls {
  Q_OBJECT

 public:
  explicit TWidthGaugerConfig(QWidget* parent = nullptr);
  ~TWidthGaugerConfig() override;

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  void rbBaseTypeClick();
  void cbLineToolChange();
  void ConstraintClick();
  void SampleModeClick();
  void bShowTraceClick();
  void bPasteROIClick();
  void bCopyROIClick();

  // The sample chart dialog; none when no chart provider is installed.
  QDialog* SampleDlg() const;

  QRadioButton *rbExternal, *rbDefined;
  QWidget *pExternal, *pDefined;
  QComboBox *cbLineTool, *cbLineResult;
  QLineEdit *eBaseDAngle, *eBaseX, *eBaseY, *eBaseLength, *eBaseAngle;
  QPushButton *bPasteROI, *bCopyROI;
  QComboBox* cbReference;
  QLineEdit *eTraceLineCount, *eTraceWidth, *ePosTraceStart, *ePosTraceStop, *eNegTraceStart, *eNegTraceStop, *eTraceStep;
  QLineEdit *eSmoothBase, *eSmoothCount, *eDifferentiation, *eThreshold;
  QComboBox *cbMode, *cbEdgeSelect, *cbPolarity;
  QRadioButton *rbPositive, *rbNegative;
  QCheckBox *cbActivePosMin, *cbActiveNegMin, *cbActiveWidthMin;
  QLineEdit *ePosMin, *eNegMin, *eWidthMin;
  TOverlayColorSelector* OverlayColorSelector;

 private:
  QLineEdit* DynEdit(QWidget* parent, const char* name, std::function<TDynVar*(TWidthGauger&)> var);
  edgeui::TDynEditBindings dyn_;
  std::unique_ptr<ISampleChart> sample_;
  std::unique_ptr<TProfileChartAdapter> chart_;
};

}  // namespace zyl
