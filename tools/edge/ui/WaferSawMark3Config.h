// The frame of the wafer saw mark 3 tool: references and the first shade line, light geometry,
// normalised image, edge jumps, the trace-line sample chart, shadow measurement, filters,
// classification, jumps, glass bar, and the gated constraints of walls, points and jumps.
#pragma once

#include <memory>
#include <vector>

#include "checker/ui/CustomCheckerToolConfig.h"
#include "tools/edge/ui/EdgeConfigUnit.h"

class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zyl {

class ISampleChart;
class TDynBool;
class TWaferSawMark3;
class TOverlayColorSelector;
class TProfileChartAdapter;

class TWaferSawMark3Config : public TCustomCheckerToolConfig {
  Q_OBJECT

 public:
  explicit TWaferSawMark3Config(QWidget* parent = nullptr);
  ~TWaferSawMark3Config() override;

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  // Every gate's edit, and the neighbour gates that depend on other gates.
  void GateClick();
  void cbLineToolChange();
  void bShowTraceClick();
  // The sample chart dialog; none when no chart provider is installed.
  QDialog* SampleDlg() const;
  // The groups whose settings stay with each instance of a template.
  const std::vector<QGroupBox*>& LocalGroups() const { return local_; }

  QComboBox *cbReference, *cbReference2, *cbLineTool, *cbLineResult;
  QLineEdit *eLampHeight, *eLampDist, *eSecondImageName, *eLineStart, *eLineEnd, *eNormalizedName, *eNormalizedDestination;
  QCheckBox *cbNonLinearRef2, *cbLineStartActive, *cbLineEndActive, *cbSaveNormalized, *cbOutputNormalized;
  QCheckBox *cbLeftEdgeJumps, *cbRightEdgeJumps;
  QLineEdit* eEdgeMargin;
  QPushButton* bShowTrace;
  QRadioButton *rbMiddle, *rbEdges;
  QCheckBox* cbUseGainCorr;
  QLineEdit* eGainCorr;
  QCheckBox *cbShowEdges, *cbShowProfile, *cbProfileText, *cbShowRawEdges;
  QLineEdit *eTraceStart, *eTraceEnd, *eSmoothing, *eGradientThreshold, *eWallStartPix, *eWallEndPix;
  QCheckBox* cbNoiseFilter;
  QLineEdit* eFilter;
  QRadioButton* rbFilterType[3];
  QCheckBox* cbNotchFilter;
  QLineEdit *eNotchFactor, *eSlopeFactor, *eSlopeStep, *eStepFactor, *eStepStep;
  QLineEdit *eJumpCountThreshold, *eJumpWidth[3], *eGroupLines, *eLineStep, *eBarWidth;
  QLineEdit *eSurfaceProfileOverlayGain, *eSurfaceProfileOverlayPosition;
  QCheckBox *cbActiveMinShadePix, *cbActiveMaxShadePix, *cbActiveShadeWidthNeighb, *cbActiveExtNeighb, *cbActiveMaxGradient,
      *cbActiveMaxGradientNeighb;
  QLineEdit *eMinShadePix, *eMaxShadePix, *eShadeWidthNeighb, *eExtNeighb, *eMaxGradient, *eMaxGradientNeighb;
  QLineEdit *eMinValidWalls, *eCorrMinValidWalls, *eCorrMinSamples;
  QCheckBox *cbActiveJumpMinGrad, *cbActiveJumpMinCorr, *cbActiveJumpMaxInvalid, *cbActiveJumpExtraNeighb;
  QLineEdit *eJumpMinGrad, *eJumpMinCorr, *eJumpMaxInvalid, *eJumpExtraNeighb;
  TOverlayColorSelector* OverlayColorSelector;

 private:
  struct TCheckBinding {
    QCheckBox* Box;
    TDynBool* (*Var)(TWaferSawMark3&);
  };
  edgeui::TDynEditBindings dyn_;
  std::vector<TCheckBinding> checks_;
  std::vector<QGroupBox*> local_;
  std::unique_ptr<ISampleChart> sample_;
  std::unique_ptr<TProfileChartAdapter> chart_;
};

}  // namespace zyl
