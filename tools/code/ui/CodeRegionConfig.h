// The part of the code readers' frames they share: the "Reference" and "ROI" groups of the
// "Setup" page, the "Visible result" group and the "Visualisation" page.
#pragma once

#include "checker/ui/CustomCheckerToolConfig.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace zyl {

class TCodeRegionTool;
class TOverlayColorSelector;

class TCodeRegionConfig : public TCustomCheckerToolConfig {
  Q_OBJECT
 public:
  // `percentName` is the sampling edit's name ("ePercent" or "eSize").
  TCodeRegionConfig(QWidget* parent, const char* percentName);

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  void cbWholeImageClick();
  void cbPasteAngleClick();
  void bPasteROIClick();
  void bCopyROIClick();

  QWidget* tsSetup;
  QWidget* tsVisualisation = nullptr;
  QComboBox* cbReference;
  QCheckBox* cbWholeImage;
  QWidget* plROI;
  QLineEdit* ePercent;  // named by the frame
  QLineEdit *eX, *eY, *edX, *edY, *eAngle;
  QToolButton *bPasteROI, *bCopyROI;
  QCheckBox* cbPasteAngle;
  QGroupBox* gbVisible;
  TOverlayColorSelector* OverlayColorSelector = nullptr;

 protected:
  // The last page; derived frames add it after their own pages.
  void AddVisualisationPage();
};

}  // namespace zyl
