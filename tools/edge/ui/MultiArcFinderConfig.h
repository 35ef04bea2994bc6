// The configuration frame of the multi arc finder: the centre polygons, the trace-line
// sector and radii, filter, arc fit and search, edge detection and the radius limits.
#pragma once

#include "checker/ui/CustomCheckerToolConfig.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace zyl {

class TOverlayColorSelector;
class TStrArrEdit4;

class TMultiArcFinderConfig : public TCustomCheckerToolConfig {
  Q_OBJECT

 public:
  explicit TMultiArcFinderConfig(QWidget* parent = nullptr);
  ~TMultiArcFinderConfig() override;

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  // The polygon editor reports a change (answers true).
  bool StrArrEditApply();
  void cbRemoveCloseActiveClick();
  void cRadiusActiveClick();
  void SearchModeClick();

  QGroupBox* gbReference;
  QComboBox* cbReference;
  QGroupBox* gbCenters;
  TStrArrEdit4* StrArrEdit;
  QLineEdit *eSectorA, *eSectorB, *eInnerRange, *eOuterRange, *eCombStep, *eSampleStep;
  QLineEdit *eSmoothBase, *eSmoothCount, *eDifferentiation;
  QComboBox* cbMode;
  QLineEdit *eFitTolerance, *eGoodPoints;
  QRadioButton *rbFitRef, *rbFitPix;
  QRadioButton *rbRisk, *rbMaxSearchCount;
  QLineEdit *eRisk, *eMaxSearchCount;
  QComboBox* cbMatchSelect;
  QLineEdit* eThreshold;
  QComboBox* cbPolarity;
  QCheckBox* cbRemoveCloseActive;
  QLineEdit* eCloseDistance;
  QRadioButton *rbCloseRef, *rbClosePix;
  QCheckBox* cRadiusActive;
  QLineEdit *eRadiusMin, *eRadiusMax;
  TOverlayColorSelector* OverlayColorSelector;
};

}  // namespace zyl
