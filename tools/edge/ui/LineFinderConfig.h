// The configuration frame of the line finder: comb, sampling, filter, fit, edge detection,
// result order, constraints and the trace-line sample chart.
#pragma once

#include <memory>

#include "checker/ui/CustomCheckerToolConfig.h"
#include "tools/edge/ui/EdgeConfigUnit.h"

class QComboBox;

namespace zyl {

class TOverlayColorSelector;

class TLineFinderConfig : public TCustomCheckerToolConfig, public edgeui::TSampleControls {
  Q_OBJECT

 public:
  explicit TLineFinderConfig(QWidget* parent = nullptr);
  // Defined out of line, so the unique_ptr members can be destroyed in a place where ISampleChart
  // and TProfileChartAdapter are complete types.
  ~TLineFinderConfig() override;

  // Loading is handed the tool, while the check and the store take no argument and have to reach
  // it through state kept by the frame or its base.
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  // Handlers.
  void CombModeClick(int mode);
  // The handlers are ordinary members outside a slots section. Connect them with a function
  // pointer or a lambda, because the string form with SLOT() would not find them.
  void bPasteROIClick();
  void bCopyROIClick();
  void PositionClick();
  void GradientClick();
  void SampleModeClick();
  void EnableGroups();
  void MinDistClick();
  void bBrowseThresholdClick();
  void bShowTraceClick();

  // The sample chart dialog; none when no chart provider is installed.
  QDialog* SampleDlg() const;

  QGroupBox* gbReference;
  QComboBox* cbReference;
  QGroupBox* gbTraceLines;
  QRadioButton *rbRectangular, *rbCircular, *rbRadial;
  QLabel *lWidth, *lLength, *lRadius, *lTraceLinWid;
  QLineEdit *eWidth, *eLength, *eRadius, *eTraceLineCount, *eTraceLinWid, *eSampleStep;
  QLineEdit *eCenterX, *eCenterY, *eAngle;
  QLabel* lAngle;
  QPushButton *bPasteROI, *bCopyROI;
  QGroupBox* gbSamples;
  QLineEdit *eSmoothBase, *eSmoothCount, *eDifferentiation;
  QComboBox* cbMode;
  QLineEdit *eFitTolerance, *eGoodCount;
  QRadioButton *rbFitRef, *rbFitPix;
  QComboBox* cbPolarity;
  QLineEdit* eThreshold;
  QPushButton* bBrowseThreshold;
  QCheckBox* cbMinDist;
  QLineEdit* eMinDist;
  QRadioButton *rbMinDistRef, *rbMinDistPix;
  QComboBox* cbSort;
  QCheckBox* cbInvSort;
  QLineEdit *eRisk, *eMaxTime;
  QCheckBox* cbRotate;
  QCheckBox* cbFailIfNone;
  QRadioButton *rbPosAll, *rbPosFirst, *rbPosLast;
  QLineEdit* ePosMax;
  // This label and lGradMax start as null and can be tested before they exist. The widget pointers
  // without an initialiser hold no usable value until they are assigned.
  QLabel* lPosMax = nullptr;
  QRadioButton *rbGradAll, *rbGradSmallest, *rbGradLargest;
  QLineEdit* eGradMax;
  QLabel* lGradMax = nullptr;
  QCheckBox* cLenActive;
  QLineEdit *eLenMin, *eLenMax;
  QCheckBox* cAngleActive;
  QLineEdit *eAngleMin, *eAngleMax;
  QCheckBox* cMaxGapActive;
  QLineEdit* eMaxGap;
  QCheckBox* cAngle2Active;
  QLineEdit *eAngle2Min, *eAngle2Max;
  QCheckBox* cGradientActive;
  QLineEdit *eGradientMin, *eGradientMax;
  QCheckBox* cGradientAbs;
  QCheckBox* cMaxCountActive;
  QLineEdit* eMaxCount;
  TOverlayColorSelector* OverlayColorSelector;

 private:
  void PlaceLengthWidth(bool swapped);
  QGridLayout* combGrid_ = nullptr;
  int lengthRow_ = 0, widthRow_ = 0;
  // Members are destroyed in reverse order of declaration, so chart_ goes before sample_. Keep
  // this order, since an adapter that points at the chart must not outlive it.
  std::unique_ptr<ISampleChart> sample_;
  std::unique_ptr<TProfileChartAdapter> chart_;
};

// Registers the edge tools' frames with the tool registry (once; also done at load).
bool RegisterEdgeToolFrames();

}  // namespace zyl
