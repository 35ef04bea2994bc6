// The configuration frame of Blob1: search area, area range, thresholds, smoothing,
// morphology, Sobel and fail-if-none, each linkable value with its "..." button.
#pragma once

#include "checker/ui/CustomCheckerToolConfig.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace zyl {

class TOverlayColorSelector;

class TBlob1Config : public TCustomCheckerToolConfig {
  Q_OBJECT

 public:
  explicit TBlob1Config(QWidget* parent = nullptr);

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  void bPasteROIClick();
  void bCopyROIClick();
  void RangeBoxesClick();

  QGroupBox* gbReference;
  QComboBox* cbReference;
  QGroupBox* gbSearchArea;
  QLineEdit *eCX, *eCY, *eDX, *eDY;
  QPushButton *bBrowseCX, *bBrowseCY, *bBrowseDX, *bBrowseDY;
  QPushButton* bPasteROI;
  QPushButton* bCopyROI;
  QGroupBox* gbResultValidation;
  QCheckBox *cbActiveMinRange, *cbActiveMaxRange;
  QLineEdit *eMinRange, *eMaxRange;
  QPushButton *bBrowseMinRange, *bBrowseMaxRange;
  QGroupBox* gbAreaSearch;
  QLineEdit *eMinThreshold, *eMaxThreshold, *eSmoothFactor;
  QPushButton *bBrowseMinThreshold, *bBrowseMaxThreshold, *bBrowseSmoothFactor;
  QCheckBox* cbMaxInclusive;
  QGroupBox* gbMorphology;
  QLineEdit* eMorph;
  QPushButton* bBrowseMorph;
  QGroupBox* gbSobel;
  QCheckBox* cbSobel;
  QGroupBox* gbStatus;
  QCheckBox* cbFailIfNone;
  TOverlayColorSelector* OverlayColorSelector;
};

// Registers the blob tools' frames with the tool registry (once; also done at load).
bool RegisterBlobToolFrames();

}  // namespace zyl
