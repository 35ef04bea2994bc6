// The configuration frames of the radial and the arcial line finder: the same pages over a
// centre, a sector and a ring, with the captions of each tool.
#pragma once

#include "checker/ui/CustomCheckerToolConfig.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace zyl {

class TOverlayColorSelector;

class TFanLineFinderConfig : public TCustomCheckerToolConfig {
  Q_OBJECT

 public:
  // arcial: the arcial line finder's captions and its good fraction instead of good points.
  TFanLineFinderConfig(QWidget* parent, bool arcial);

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;
  void bPasteROIClick();
  void bCopyROIClick();

  QGroupBox* gbReference;
  QComboBox* cbReference;
  QLineEdit* eThreshold;
  QComboBox* cbPolarity;
  QLineEdit *eCenterX, *eCenterY, *eSectorA, *eSectorB, *eRangeA, *eRangeB, *eCombStep;
  QPushButton *bPasteROI, *bCopyROI;
  QLineEdit *eSmoothBase, *eSmoothCount, *eDifferentiation, *eNormalizeWidth, *eNormalizeSelect, *eSampleStep;
  QLineEdit *eRisk, *eFitTolerance, *eGood;
  QComboBox* cbMode;
  TOverlayColorSelector* OverlayColorSelector;

 private:
  bool arcial_;
};

}  // namespace zyl
