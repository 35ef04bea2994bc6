// The ImageMerger's frame: output and grid on "Setup"; the input pitch, the four calibration
// positions with their images and the mark search on "Calibration".
#pragma once

#include <array>
#include <memory>

#include "checker/ui/CustomCheckerToolConfig.h"
#include "foundation/ArrBinding.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace zyl {

class TArrOverlay;
class TBitmap;
class TOverlayColorSelector;
class TOverlayImageWidget;

class TImageMergerConfig : public TCustomCheckerToolConfig {
  Q_OBJECT
 public:
  explicit TImageMergerConfig(QWidget* parent = nullptr);
  // Calibrates once more (closing the frame).
  ~TImageMergerConfig() override;

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  void bSetCalibImageClick(int k);  // k = 1 … 4
  void bDeleteCalibImageClick();
  void bDeleteCalibImagesClick();
  // Calibrates; the calibration images with their marks, the calibration sign and the grid size.
  void ShowCalibration();
  // The "Blob" overlay of view k (0 … 3): the smoothed contour "Blob" and the mark "Center".
  void ShowBlob(size_t k, const XYfArr& contour, XYf center);

  QWidget *tsSetup, *tsCalibration, *tsVisualization;
  QLineEdit *eDestImage, *eStartX, *eStartY, *eEndX, *eEndY, *eOverlapX, *eOverlapY, *eGridSizeX, *eGridSizeY;
  QComboBox* cbReference;
  QLineEdit *ePitchX, *ePitchY, *eImgSizeX, *eImgSizeY, *eCalibInput;
  std::array<QLineEdit*, 4> ePosX{}, ePosY{}, eRobotX{}, eRobotY{};
  std::array<QPushButton*, 4> bSetCalibImage{};
  QLabel *OKImage, *ErrImage;
  QLineEdit *eThreshold1, *eThreshold2, *eMorphology, *eSmoothFactor;
  QTabWidget* pcCalibImages;
  std::array<TOverlayImageWidget*, 4> pbImage{};
  QPushButton *bDeleteCalibImage, *bDeleteCalibImages;
  TOverlayColorSelector* OverlayColorSelector;

 private:
  bool filling_ = false;
  std::array<std::unique_ptr<TBitmap>, 4> bitmaps_;
  std::array<std::unique_ptr<TArrOverlay>, 4> blobs_;  // each view's "Blob" overlay
};

}  // namespace zyl
