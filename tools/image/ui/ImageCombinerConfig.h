// The ImageCombiner's frame: region, output, the terms of the combination, the running average,
// the reference and the worker count; the stored reference images on a page of their own, edited
// as working copies that the tool takes on apply.
#pragma once

#include <memory>
#include <vector>

#include <opencv2/core.hpp>

#include "checker/ui/CustomCheckerToolConfig.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabBar;

namespace zyl {

class TBitmap;
class TOverlayColorSelector;
class TOverlayImageWidget;

class TImageCombinerConfig : public TCustomCheckerToolConfig {
  Q_OBJECT
 public:
  explicit TImageCombinerConfig(QWidget* parent = nullptr);
  ~TImageCombinerConfig() override;

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  void cbWholeImageClick();
  void AverageClick();
  void UpdatePixelCount();
  void bPasteROIClick();
  void bCopyROIClick();
  // The stored-images page.
  void bAddImageClick();
  void bReplaceImageClick();
  void bAddFileImageClick();
  void bReplaceFileImageClick();
  void bDeleteClick();
  void bDeleteAllClick();
  void ShowSelected();
  void UpdateWarnings();
  // The image and selection sizes of the view in the status bar.
  void ShowZoom();
  const std::vector<cv::Mat>& WorkingImages() const { return working_; }

  QWidget *tsSetup, *tsStoredImages, *tsVisualization;
  QWidget* plROI;
  QCheckBox* cbWholeImage;
  QLineEdit *eCenterX, *eCenterY, *edX, *edY, *eDestImage, *ePitch;
  QPushButton *bBrowseCenterX, *bBrowseCenterY, *bBrowsedX, *bBrowsedY, *bBrowseDestImage, *bBrowsePitch;
  QPushButton *bCopyROI, *bPasteROI;
  QLabel* lPixelCount;
  QCheckBox *cbIncomingActive, *cbStoredActive, *cbOffsetActive, *cbRunningActive, *cbNormalizedActive;
  QLineEdit *eFactor1, *eFactor3, *eOffset, *eFactor2, *eFactorN;
  QPushButton *bBrowseFactor1, *bBrowseFactor3, *bBrowseOffset, *bBrowseFactor2, *bBrowseFactorN;
  QCheckBox* cbUseTimestamp;
  QWidget* plAverage;
  QRadioButton *rbIIR, *rbFIR;
  QLineEdit *eIIRFactor, *eFIRCount, *eAvgImage;
  QPushButton *bBrowseIIRFactor, *bBrowseFIRCount, *bBrowseAvgImage;
  QLabel *lIIRFactor, *lFIRCount;
  QComboBox *cbReference, *cbNThreads;
  QTabBar* tcStoredImages;
  TOverlayImageWidget* PaintBox;
  QStatusBar* SBZoom;
  // Its five panels: "Image", the image size, a spacer, "Selection", the region size.
  std::vector<QLabel*> SBZoomPanels;
  QLabel *lSizeWarning, *lZeroWarning;
  QPushButton *bAddImage, *bReplaceImage, *bAddFileImage, *bReplaceFileImage, *bDelete, *bDeleteAll;
  TOverlayColorSelector* OverlayColorSelector;

 private:
  cv::Mat LoadPicture();
  void SetTabs(int count, int select);
  std::vector<cv::Mat> working_;
  std::unique_ptr<TBitmap> shown_;  // the view's picture
};

}  // namespace zyl
