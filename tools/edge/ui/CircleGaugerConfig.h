// The configuration frame of the circle gauger: circle, reference, trace lines, edge detection,
// centre refinement, the trace-line sample chart, radius filter and result acceptance.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "checker/ui/CustomCheckerToolConfig.h"
#include "tools/edge/ui/EdgeConfigUnit.h"

class QComboBox;
class QDialog;

namespace zyl {

class TCircleGauger;
class TOverlayColorSelector;

// The sample group's widgets come in through TSampleControls as plain members, null until
// AddSampleGroup has built them, so nothing may touch bShowTrace or the mode buttons before that
// call.
class TCircleGaugerConfig : public TCustomCheckerToolConfig, public edgeui::TSampleControls {
  Q_OBJECT

 public:
  explicit TCircleGaugerConfig(QWidget* parent = nullptr);
  // unique_ptr needs the complete ISampleChart type when it destroys the chart, and
  // EdgeConfigUnit.h merely forward-declares it, so the destructor is defined out of line.
  ~TCircleGaugerConfig() override;

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  void cbActiveRefineClick();
  void cbActiveRefineMinClick();
  void rbRefineTypeClick();
  void cbActiveRadiusFitClick();
  void cbActiveRadiusMinCClick();
  void cbActiveDiameterMinCClick();
  void SampleModeClick();
  void bShowTraceClick();
  void bPasteROIClick();
  void bCopyROIClick();

  // The sample chart dialog; none when no chart provider is installed.
  QDialog* SampleDlg() const;

  QGroupBox *gbCircle, *gbReference, *gbTraceLines, *gbEdgeDetection;
  QLineEdit *eCenterX, *eCenterY, *eRadius;
  QPushButton *bPasteROI, *bCopyROI;
  QComboBox* cbReference;
  QLineEdit *eTraceLineCount, *eTraceWidth, *eTraceStart, *eTraceStop, *eTraceStep, *eSectorStart, *eSectorStop;
  QLineEdit *eSmoothBase, *eSmoothCount, *eDifferentiation, *eThreshold;
  QComboBox *cbMode, *cbPolarity, *cbEdgeSelect;
  QCheckBox *cbActiveRefine, *cbActiveRefineMin;
  QLineEdit* eRefineMin;
  QRadioButton *rbCOG, *rbFit;
  QLabel *lGoodPoints, *lMaxTries, *lFitTolerance;
  QLineEdit *eGoodPoints, *eMaxTries, *eFitTolerance;
  QCheckBox* cbActiveRadiusFit;
  QLineEdit* eRadiusFit;
  QCheckBox *cbActiveRadiusMinC, *cbActiveDiameterMinC;
  QLineEdit *eRadiusMinC, *eDiameterMinC;
  TOverlayColorSelector* OverlayColorSelector;

 private:
  // The accessor takes a TCircleGauger while the bindings work on a TCustomCheckerTool; an
  // accessor wrapped by TDynEditBindings::Of gets there by an unchecked static_cast, so the tool
  // passed in must really be of that class.
  QLineEdit* DynEdit(QWidget* parent, const char* name, std::function<TDynVar*(TCircleGauger&)> var);
  // Holds bare pointers to edits and browse buttons that belong to their parent widgets, so it
  // must not be used once those are gone.
  edgeui::TDynEditBindings dyn_;
  std::unique_ptr<ISampleChart> sample_;
  // Declared after sample_ and therefore destroyed before it: the adapter keeps a bare, unowned
  // ISampleChart pointer.
  std::unique_ptr<TProfileChartAdapter> chart_;
};

}  // namespace zyl
