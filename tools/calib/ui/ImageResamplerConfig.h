// The configuration frame of the image resampler: region, reference, output image and size.
#pragma once

#include "checker/ui/CustomCheckerToolConfig.h"

class QRadioButton;

namespace zyl {

class TImageResampler;
class TOverlayColorSelector;

// The widget pointers are created in the constructor with Qt parents that delete them, so the
// class does not free them.
class TImageResamplerConfig : public TCustomCheckerToolConfig {
  Q_OBJECT
 public:
  explicit TImageResamplerConfig(QWidget* parent = nullptr);
  ~TImageResamplerConfig() override;

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  void WholeImageRule();
  // Called when a size type button is switched on, and once after loading.
  void SizeTypeRule();
  void UpdatePixelCount();
  int CheckedSizeType() const;

  QWidget* tsSetup;
  QWidget* tsVisualization;
  QGroupBox* gbROI;
  QLineEdit *eCX, *eCY, *eDX, *eDY;
  QPushButton *bBrowseCX, *bBrowseCY, *bBrowseDX, *bBrowseDY;
  QPushButton *bPasteROI, *bCopyROI;
  QCheckBox* cbWholeImage;
  QGroupBox* gbReference;
  QComboBox* cbReference;
  QGroupBox* gbOutput;
  QLabel* lDestination;
  QComboBox* cbDestination;
  // The index equals the tool's SizeType value.
  QRadioButton* rbSizeType[3];
  QLabel *lPitchX, *lPitchY, *lOutSizeX, *lOutSizeY, *lSizeFrom;
  QLineEdit *ePitchX, *ePitchY, *eOutSizeX, *eOutSizeY;
  QPushButton *bBrowsePitchX, *bBrowsePitchY, *bBrowseOutSizeX, *bBrowseOutSizeY;
  QComboBox* cbSizeFrom;
  // Reads "? x ?" until a count can be worked out from the current input.
  QLabel* lPixelCount;
  TOverlayColorSelector* OverlayColorSelector;

 private:
  // May be null; the tool can be absent or of another type.
  TImageResampler* Resampler() const;
};

}  // namespace zyl
