// The ImageMerger's frame: output and grid on "Setup"; the input pitch, the four calibration
// positions with their images and the mark search on "Calibration".
#pragma once

#include <array>

#include "checker/ui/CustomCheckerToolConfig.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace zyl {

class TOverlayColorSelector;

class TImageMergerConfig : public TCustomCheckerToolConfig {
  Q_OBJECT
 public:
  explicit TImageMergerConfig(QWidget* parent = nullptr);

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  void bSetCalibImageClick(int k);  // k = 1 … 4
  void bDeleteCalibImageClick();
  void bDeleteCalibImagesClick();
  // The calibration images with their marks, the calibration sign and the grid size.
  void ShowCalibration();

  QWidget *tsSetup, *tsCalibration, *tsVisualization;
  QLineEdit *eDestImage, *eStartX, *eStartY, *eEndX, *eEndY, *eOverlapX, *eOverlapY, *eGridSizeX, *eGridSizeY;
  QComboBox* cbReference;
  QLineEdit *ePitchX, *ePitchY, *eImgSizeX, *eImgSizeY, *eCalibInput;
  std::array<QLineEdit*, 4> ePosX{}, ePosY{}, eRobotX{}, eRobotY{};
  std::array<QPushButton*, 4> bSetCalibImage{};
  QLabel *OKImage, *ErrImage;
  QLineEdit *eThreshold1, *eThreshold2, *eMorphology, *eSmoothFactor;
  QTabWidget* pcCalibImages;
  std::array<QLabel*, 4> pbImage{};
  QPushButton *bDeleteCalibImage, *bDeleteCalibImages;
  TOverlayColorSelector* OverlayColorSelector;

 private:
  bool filling_ = false;
};

}  // namespace zyl
