// The ImageMixer's frame: the rotated region, the two outputs with their terms, image 2 and its
// reference, and the pitch.
#pragma once

#include <array>

#include "checker/ui/CustomCheckerToolConfig.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace zyl {

class TOverlayColorSelector;

class TImageMixerConfig : public TCustomCheckerToolConfig {
  Q_OBJECT
 public:
  explicit TImageMixerConfig(QWidget* parent = nullptr);

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  void cbWholeImageClick();
  // The enable rules of the outputs' term boxes and factor edits.
  void OutputClick();
  void bPasteROIClick();
  void bCopyROIClick();
  void bBrowseImageIndex2Click();

  struct TOutputControls {
    QCheckBox* Active = nullptr;
    QComboBox* Destination = nullptr;
    std::array<QCheckBox*, 4> Term{};  // terms 1, 2, 4 (ratio), 3 (constant)
    std::array<QLineEdit*, 4> Factor{};
    std::array<QPushButton*, 4> Browse{};
  };

  QWidget *tsSetup, *tsVisualization;
  QWidget* plROI;
  QCheckBox* cbWholeImage;
  QLineEdit *eCenterX, *eCenterY, *eSizeX, *eSizeY, *eAngle, *ePitch, *eImageIndex2;
  QPushButton *bBrowseCenterX, *bBrowseCenterY, *bBrowseSizeX, *bBrowseSizeY, *bBrowseAngle, *bBrowsePitch;
  QPushButton *bCopyROI, *bPasteROI, *bBrowseImageIndex2;
  QComboBox *cbReference, *cbReference2;
  std::array<TOutputControls, 2> Outputs;
  TOverlayColorSelector* OverlayColorSelector;
};

}  // namespace zyl
