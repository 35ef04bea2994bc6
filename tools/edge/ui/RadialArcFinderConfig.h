// The configuration frame of the radial arc finder: reference, trace lines, filter, string
// results, passes, arc fit and search, edge detection, the sample chart and the fit limits.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "checker/ui/CustomCheckerToolConfig.h"
#include "tools/edge/ui/EdgeConfigUnit.h"

class QComboBox;
class QDialog;

namespace zyl {

class TRadialArcFinder;
class TOverlayColorSelector;

// Widgets are public raw pointers, while the bindings and the sample chart stay private.
// ToolToControls, ValidateControls and ControlsToTool override the base class's hooks, so their
// signatures must follow it. The forward declaration of TRadialArcFinder is enough here, since the
// class is named only by reference.
class TRadialArcFinderConfig : public TCustomCheckerToolConfig, public edgeui::TSampleControls {
  Q_OBJECT

 public:
  explicit TRadialArcFinderConfig(QWidget* parent = nullptr);
  ~TRadialArcFinderConfig() override;

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  void riskModeClick();
  void cbMatchSelectChange();
  void cbPThresholdActiveClick();
  void cbMaxThresholdActiveClick();
  void cbRemoveCloseActiveClick();
  void cbRadiusActiveClick();
  void cbGradientActiveClick();
  void SampleModeClick();
  void bShowTraceClick();
  void bPasteROIClick();
  void bCopyROIClick();

  // The sample chart dialog; none when no chart provider is installed.
  QDialog* SampleDlg() const;

  // None of the widget pointers below has an initialiser, so each must be assigned before a
  // handler or a load reads it.
  QGroupBox *gbReference, *gbTraceLines;
  QComboBox* cbReference;
  QLineEdit *eCenterX, *eCenterY, *eSectorA, *eSectorB, *eInnerRange, *eOuterRange, *eCombStep, *eSampleStep, *eLineWid;
  QPushButton *bPasteROI, *bCopyROI;
  QLineEdit *eSmoothBase, *eSmoothCount, *eDifferentiation;
  QComboBox* cbEdgeMode;
  QCheckBox *cbStringPointResult, *cbStringCircleResult, *cbDualPass;
  QLineEdit *eFitTolerance, *eGoodPoints;
  QRadioButton *rbFitRef, *rbFitPix;
  QRadioButton *rbRisk, *rbMaxSearchCount;
  QLineEdit *eRisk, *eMaxSearchCount, *eRMSFactor;
  QComboBox* cbMatchSelect;
  QLabel* lThreshold;
  QLineEdit* eThreshold;
  QComboBox *cbPolarity, *cbEdgeFilter;
  QCheckBox* cbRemoveCloseActive;
  QLineEdit* eCloseDistance;
  QWidget* pCloseUnits;
  QRadioButton *rbCloseRef, *rbClosePix;
  QCheckBox *cbPThresholdActive, *cbMaxThresholdActive;
  QLineEdit *ePThreshold, *eMaxThreshold;
  QCheckBox* cbShowFirst;
  QCheckBox *cbRadiusActive, *cbRadiusInvert, *cbGradientActive, *cbGradientInvert;
  QLineEdit *eRadiusMin, *eRadiusMax, *eGradientMin, *eGradientMax;
  TOverlayColorSelector* OverlayColorSelector;

 private:
  // The var function is given a finder and returns the parameter to edit, so an edit is described
  // without a tool at hand and can serve whichever finder is passed in later.
  QLineEdit* DynEdit(QWidget* parent, const char* name, std::function<TDynVar*(TRadialArcFinder&)> var);
  edgeui::TDynEditBindings dyn_;
  // Members are destroyed in reverse order of declaration, so chart_ goes before sample_. Keep
  // this order if the adapter refers to the chart.
  std::unique_ptr<ISampleChart> sample_;
  std::unique_ptr<TProfileChartAdapter> chart_;
};

}  // namespace zyl
