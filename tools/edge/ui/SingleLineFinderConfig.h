// The configuration frame of the single line finder: rectangle and comb, filter, edge
// detection, correlation curve, fit, result choice, fit strings, constraints and the
// trace-line sample chart.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "checker/ui/CustomCheckerToolConfig.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zyl {

class TDynVar;
class TOverlayColorSelector;
class ISampleChart;
class TProfileChartAdapter;
class TSingleLineFinder;

class TSingleLineFinderConfig : public TCustomCheckerToolConfig {
  Q_OBJECT

 public:
  explicit TSingleLineFinderConfig(QWidget* parent = nullptr);
  ~TSingleLineFinderConfig() override;

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  void bPasteROIClick();
  void bCopyROIClick();
  void TraceLineModeClick();
  void cbModeChange();
  void CurveChoiceClick();
  void bEditCustomClick();
  void cbPThresholdActiveClick();
  void cbMaxThresholdActiveClick();
  void SampleModeClick();
  void rbPosClick();
  void rbGradClick();
  void EnableGroupClick();
  void cbCreateStrClick();
  void bShowTraceClick();

  // The sample chart dialog; none when no chart provider is installed.
  QDialog* SampleDlg() const;
  // The frame's copies of the custom curve, written to the tool on apply.
  QString CurveText;
  double CurveCenter = 9.5;

  // Controls with their defined names (edits of dynamic parameters have a browse button
  // named "b" + the edit's name without its "e").
  QGroupBox* gbReference;
  QComboBox* cbReference;
  QGroupBox *gbTraceLines, *gbFilter, *gbEdgeDetection, *gbCorrelation;
  QWidget *pCenter, *pSize;
  QLineEdit *eCenterX, *eCenterY, *eAngle, *eWidth, *eLength;
  QRadioButton *rbUseTraceLineCount, *rbUseTraceLineDist;
  QLineEdit *eTraceLineCount, *eTraceLineDist, *eLineWid, *eSampleStep;
  QCheckBox* cbTwoPass;
  QPushButton *bPasteROI, *bCopyROI;
  QLineEdit *eSmoothBase, *eSmoothCount, *eDifferentiation;
  QComboBox* cbMode;
  QComboBox* cbPolarity;
  QLabel* lThreshold;
  QLineEdit* eThreshold;
  QCheckBox* cbPThresholdActive;
  QLineEdit* ePThreshold;
  QCheckBox* cbMaxThresholdActive;
  QLineEdit* eMaxThreshold;
  QRadioButton *rbStep, *rbPulse, *rbCustom;
  QLineEdit *eLeading, *eTrailing, *eSlopeWidth, *ePulseWidth;
  QPushButton* bEditCustom;
  QCheckBox* cbMinStdActive;
  QLineEdit* eMinStd;
  QCheckBox* cbNormalizedCorr;
  QLineEdit *eFitTolerance, *eGoodCount;
  QRadioButton *rbFitRef, *rbFitPix;
  QComboBox* cbSelect;
  QCheckBox* cbInvSelect;
  QLineEdit *eRisk, *eMaxTime;
  QPushButton* bShowTrace;
  QRadioButton *rbMiddle, *rbEdges, *rbSelection;
  QLineEdit* eSelection;
  QCheckBox* cbShowSecond;
  QCheckBox* cbFailIfNone;
  QCheckBox *cbCreateFitStr, *cbInterpolateStr, *cbCreatePlgStr;
  QRadioButton *rbPosAll, *rbPosFirst, *rbPosLast;
  QLineEdit* ePosMax;
  QRadioButton *rbGradAll, *rbGradSmallest, *rbGradLargest;
  QLineEdit* eGradMax;
  QCheckBox *cLenActive, *cGradientActive, *cGradientAbs, *cAngleActive, *cAngle2Active, *cMaxGapActive;
  QLineEdit *eLenMin, *eLenMax, *eGradientMin, *eGradientMax, *eAngleMin, *eAngleMax, *eAngle2Min, *eAngle2Max, *eMaxGap;
  TOverlayColorSelector* OverlayColorSelector;

 private:
  // One edit bound to a dynamic parameter of the tool.
  struct TDynBinding {
    QLineEdit* Edit;
    QPushButton* Browse;
    std::function<TDynVar*(TSingleLineFinder&)> Var;
  };
  QLineEdit* DynEdit(QWidget* parent, const char* name, std::function<TDynVar*(TSingleLineFinder&)> var);
  std::vector<TDynBinding> bindings_;
  std::unique_ptr<ISampleChart> sample_;
  std::unique_ptr<TProfileChartAdapter> chart_;
};

}  // namespace zyl
