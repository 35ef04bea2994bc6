// The ImageFilter's frame: region and destination, the filter order with the stages' switches,
// every stage's settings on three pages, and the overlay colours.
#pragma once

#include "checker/ui/CustomCheckerToolConfig.h"

// The Qt widgets appear below only as pointers, so naming the classes is enough here; a source
// that calls into them needs the real Qt headers.
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace zyl {

// Declared inside zyl because the type belongs to that namespace; the same line outside it would
// name a different class.
class TOverlayColorSelector;
struct TLinkedValue;

class TImageFilterConfig : public TCustomCheckerToolConfig {
  Q_OBJECT
 public:
  explicit TImageFilterConfig(QWidget* parent = nullptr);

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  // These handlers are plain member functions, not Qt slots, so connect them by member pointer or
  // lambda; a connection by name would not find them.
  void cbWholeImageClick();
  void bPasteROIClick();
  void bCopyROIClick();
  // A stage box's handler: enables its group's controls and checks its list item.
  void StageBoxClick(char letter);
  void UpdateOrderButtons();
  void MoveSelected(int delta);
  void eLowpassPercentChange();

  // The pointers without an initializer hold no usable value until they are assigned, so nothing
  // may read them before that.
  QWidget *tsSetup, *tsFilters1, *tsFilters2, *tsFilters3, *tsVisualization;
  QCheckBox* cbWholeImage;
  QWidget* plROI;
  QLineEdit *eCenterX, *eCenterY, *eDX, *eDY, *ePitch;
  QPushButton *bBrowseXVI, *bBrowseYVI, *bBrowseDXVI, *bBrowseDYVI, *bBrowsePitch;
  QPushButton *bCopyROI, *bPasteROI;
  QComboBox *cbDestination, *cbReference;
  QListWidget* lbFilterOrder;
  QPushButton *bFilterUp, *bFilterDown;
  QCheckBox* cbRemoveTrend;
  QLineEdit *eDivisions, *eHybridLength;
  // Qt makes radio buttons exclusive among siblings of one parent, so this pair, the Sobel pair
  // and the stretch pair need separate parents or button groups to stay independent.
  QRadioButton *rbMean, *rbMedian;
  QCheckBox* cbFIRActive;
  QPlainTextEdit* mFIRCoeffs;
  QLineEdit *eFIRA, *eFIRB;
  QCheckBox* cbMedianActive;
  QLineEdit *eMedianRows, *eMedianCols, *ePercentile;
  QCheckBox* cbFilterActive;
  QLineEdit *eSmoothBaseX, *eSmoothBaseY, *eSmoothCountX, *eSmoothCountY, *eDifferentiationX, *eDifferentiationY;
  QLineEdit *eLowpassPercent, *eHighpassPercent, *eFilterScale, *eFilterOffset;
  QCheckBox* cbSobelActive;
  QRadioButton *rbSobelAmplitude, *rbSobelAngle;
  QLineEdit *eSobelScale, *eSobelOffset;
  QCheckBox* cbContrastActive;
  QLineEdit *eContrastScale, *eContrastOffset;
  QCheckBox* cbCannyActive;
  QLineEdit *eCannyThreshold1, *eCannyThreshold2, *eCannyAperture;
  QCheckBox* cbMedian2Active;
  QLineEdit* eMedian2Aperture;
  QCheckBox* cbStretchActive;
  QRadioButton *rbStretchAuto, *rbEqualize;
  QLineEdit *eStretchRows, *eStretchCols, *eStretchLevel, *eStretchMinDist;
  TOverlayColorSelector* OverlayColorSelector;

 private:
  QCheckBox* StageBox(char letter) const;
  QGroupBox* StageGroup(char letter) const;
  // ShowLinked gets the value as const and can only read it; ApplyLinked gets it by plain
  // reference and may change it.
  void ShowLinked(QLineEdit* edit, const TLinkedValue& value);
  void ApplyLinked(QLineEdit* edit, TLinkedValue& value);
  QWidget* labelStretchLevel = nullptr;
  QWidget* labelStretchMinDist = nullptr;
  bool syncing_ = false;
};

}  // namespace zyl
