// The configuration frame of BlobTool: the rectangle by centre and extents, the area range,
// the two thresholds (each may name a result value), smoothing, morphology and Sobel.
#pragma once

#include "checker/ui/CustomCheckerToolConfig.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace zyl {

class TOverlayColorSelector;

class TBlobToolConfig : public TCustomCheckerToolConfig {
  Q_OBJECT

 public:
  explicit TBlobToolConfig(QWidget* parent = nullptr);

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  QComboBox* cbReference;
  QLineEdit *eX, *eY, *eDX, *eDY;
  QPushButton *bPasteROI, *bCopyROI;
  QCheckBox *cbActiveMin, *cbActiveMax;
  QLineEdit *eMinRange, *eMaxRange;
  QLineEdit *eMinThreshold, *eMaxThreshold, *eSmoothFactor;
  QPushButton *bBrowseMinVID, *bBrowseMaxVID;
  QLineEdit* eMorph;
  QCheckBox* cbSobel;
  TOverlayColorSelector* OverlayColorSelector;

 private:
  // A threshold edit: a result's display name links it, anything else is a number.
  void ThresholdToEdit(QLineEdit* edit, const TVectorItem* link, float value);
  void EditToThreshold(QLineEdit* edit, TVectorItem*& link, float& value);
};

}  // namespace zyl
