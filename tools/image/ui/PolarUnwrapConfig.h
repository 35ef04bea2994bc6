// The PolarUnwrap's frame: the annulus sector, the output image and its resampling.
#pragma once

#include "checker/ui/CustomCheckerToolConfig.h"

class QLineEdit;
class QComboBox;
class QPushButton;
class QRadioButton;

namespace zyl {

class TOverlayColorSelector;

class TPolarUnwrapConfig : public TCustomCheckerToolConfig {
  Q_OBJECT
 public:
  explicit TPolarUnwrapConfig(QWidget* parent = nullptr);

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  // Enables the pitch or the size edits after the checked button.
  void ResamplingClick();
  void bPasteROIClick();
  void bCopyROIClick();

  QWidget *tsSetup, *tsVisualization;
  QLineEdit *eCenterX, *eCenterY, *eRadiusInner, *eRadiusOuter, *eAngleStart, *eAngleEnd;
  QPushButton *bBrowseCenterX, *bBrowseCenterY, *bBrowseRadiusInner, *bBrowseRadiusOuter, *bBrowseAngleStart,
      *bBrowseAngleEnd;
  QPushButton *bPasteROI, *bCopyROI;
  QLineEdit* eDestImage;
  QComboBox* cbReference;
  QRadioButton *rbUsePitch, *rbUseSize;
  QLineEdit *eRadialPitch, *eTangentialPitch, *eHeight, *eWidth;
  QPushButton *bBrowseRadialPitch, *bBrowseTangentialPitch, *bBrowseHeight, *bBrowseWidth;
  TOverlayColorSelector* OverlayColorSelector;

 private:
  QWidget *pitchRows_[2] = {}, *sizeRows_[2] = {};
};

}  // namespace zyl
