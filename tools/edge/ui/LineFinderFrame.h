// What the frames of the straight-line finders (single line finder, line finder 2) share: the
// Setup, Advanced, Constraints and Visualisation pages over the parameters both tools name
// alike, their enabling rules and their round trip. A frame adds its own controls through the
// hooks; moc does not handle templates, so Q_OBJECT stays on the concrete frames.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "checker/ui/CustomCheckerToolConfig.h"
#include "tools/edge/ui/EdgeConfigUnit.h"

class QAbstractButton;
class QComboBox;
class QDialog;

namespace zyl {

class TOverlayColorSelector;

namespace edgeui {

// The names and captions of the controls that stand in the same place on both frames.
struct TLineFinderTexts {
  const char* CombOptionName;  // the check box under the trace line step
  const char* CombOptionCaption;
  const char* OrderLabel;  // the result order box and its "Inv" check box
  const char* OrderName;
  const char* InvOrderName;
  const char* SampleOptionName;  // the last check box of the samples dialog box
  const char* SampleOptionCaption;
};

// The controls beside a check box (its parent's other children) follow it.
void EnableSiblings(QAbstractButton* box);

template <class T>
class TLineFinderFrame : public TCustomCheckerToolConfig, public edgeui::TSampleControls {
 public:
  using TVar = std::function<TDynVar*(T&)>;

  explicit TLineFinderFrame(QWidget* parent = nullptr);
  ~TLineFinderFrame() override;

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
  QLineEdit *eRisk, *eMaxTime;
  QCheckBox* cbFailIfNone;
  QRadioButton *rbPosAll, *rbPosFirst, *rbPosLast;
  QLineEdit* ePosMax;
  QLabel* lPosMax = nullptr;
  QRadioButton *rbGradAll, *rbGradSmallest, *rbGradLargest;
  QLineEdit* eGradMax;
  QLabel* lGradMax = nullptr;
  QCheckBox *cLenActive, *cGradientActive, *cGradientAbs, *cAngleActive, *cAngle2Active, *cMaxGapActive;
  QLineEdit *eLenMin, *eLenMax, *eGradientMin, *eGradientMax, *eAngleMin, *eAngleMax, *eAngle2Min, *eAngle2Max, *eMaxGap;
  TOverlayColorSelector* OverlayColorSelector;

 protected:
  // Builds the pages; the concrete frame calls it in its constructor (the hooks are its own).
  void BuildPages(const TLineFinderTexts& texts);
  QLineEdit* DynEdit(QWidget* parent, const char* name, TVar var);
  // A group of an "Active" check box over a "Min" edit (none without loName) and a "Max" edit.
  QGroupBox* MinMax(QWidget* page, const char* group, const QString& caption, QCheckBox*& active, const char* activeName,
                    QLineEdit*& lo, const char* loName, TVar loVar, QLineEdit*& hi, const char* hiName, TVar hiVar);

  // Hooks, in page order: the boxes after "Status" on the Advanced page's right column; the
  // widget the Constraints page's groups sit on; groups after the position/gradient keeping
  // and after the max gap; what follows the Constraints page.
  virtual void BuildAdvancedRight(QWidget*, QVBoxLayout*) {}
  virtual QWidget* ConstraintsHost(QWidget* page) { return page; }
  virtual void BuildConstraintsLeft(QWidget*, QVBoxLayout*) {}
  virtual void BuildConstraintsRight(QWidget*, QVBoxLayout*) {}
  virtual void BuildAfterConstraints() {}
  // The round trip: first after the reference, then among the check boxes, then enabling.
  virtual void LoadFirst(T&) {}
  virtual void LoadOwn(T&) {}
  virtual void EnableOwn() {}
  virtual void ValidateOwn(T&) {}
  virtual void StoreFirst(T&) {}
  virtual void StoreOwn(T&) {}

  // The shared controls in the places of the frame's own ones (see TLineFinderTexts).
  QCheckBox* combOption_ = nullptr;
  QComboBox* order_ = nullptr;
  QCheckBox* invOrder_ = nullptr;
  QCheckBox* sampleOption_ = nullptr;
  // The "Active" boxes whose groups EnableGroupClick follows.
  std::vector<QCheckBox*> groupChecks_;

 private:
  TDynEditBindings dyn_;
  std::unique_ptr<ISampleChart> sample_;
  std::unique_ptr<TProfileChartAdapter> chart_;
};

}  // namespace edgeui
}  // namespace zyl
