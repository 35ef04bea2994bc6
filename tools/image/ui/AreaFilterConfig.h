// The AreaFilter's frame: region polygons or the whole picture, morphology, output, reference;
// the four filters with their settings and the output limits; the overlay colours.
#pragma once

#include <array>

#include "checker/ui/CustomCheckerToolConfig.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace zyl {

class TOverlayColorSelector;
class TStrArrEdit4;

class TAreaFilterConfig : public TCustomCheckerToolConfig {
  Q_OBJECT
 public:
  explicit TAreaFilterConfig(QWidget* parent = nullptr);
  ~TAreaFilterConfig() override;

  bool Sizeable() const override { return true; }
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  // Enables the chosen filter's controls, the limit edits and the destination list.
  void UpdateEnabled();

  QWidget *tsSetup, *tsFilters, *tsVisualization;
  QCheckBox* cbWholeImage;
  QGroupBox* gbROI;
  TStrArrEdit4* StrArrEdit;
  QLineEdit* eROIMorph;
  QPushButton* bBrowseROIMorph;
  QRadioButton *rbInplace, *rbOutput;
  QButtonGroup* OutputType;
  QComboBox* cbDestination;
  QCheckBox* cbCommit;
  QComboBox* cbReference;
  QRadioButton *rbEnergyFilter, *rbFIRFilter, *rbNormalizeFilter, *rbMedianFilter;
  QButtonGroup* FilterType;
  QLineEdit *eLowThreshold, *eHighThreshold;
  QCheckBox* cbLowNeighbourFilter;
  QLineEdit *eMeanDevFactor, *eStdDevFactor, *eSquareDevFactor, *eWeightedDevLimit;
  QPlainTextEdit* mFIRCoeffs;
  QLineEdit* eFIROffset;
  QLineEdit *eNormalizeAperture, *eNormalizePercentile, *eNormalizeFactor;
  QLineEdit *eMedianAperture, *eMedianPercentile;
  QCheckBox *cbActiveMinLimit, *cbActiveMaxLimit;
  QLineEdit *eMinLimit, *eMaxLimit;
  TOverlayColorSelector* OverlayColorSelector;
  // Each filter's group of labels, edits and browse buttons (index = filter type).
  std::array<QGroupBox*, 4> FilterGroups{};

 private:
  int shownFilter_ = 0, shownOutput_ = 0;
};

}  // namespace zyl
