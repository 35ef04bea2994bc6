// The ImageExtrema's frame: the region, the filter and threshold, the reference, the results and
// the outgoing reference on "Setup"; the blob limits on "Constraints".
#pragma once

#include "checker/ui/CustomCheckerToolConfig.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zyl {

class TOverlayColorSelector;

// Public widget pointers are assigned in the constructor and have no default value. The widgets
// belong to their Qt parents, so the class needs no destructor of its own.
class TImageExtremaConfig : public TCustomCheckerToolConfig {
  Q_OBJECT
 public:
  explicit TImageExtremaConfig(QWidget* parent = nullptr);

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  // Enables the ROI controls unless the whole image is used, and each blob limit field when its
  // box is checked. Call it after changing those boxes from code, because only user clicks trigger
  // it.
  void EnableRules();
  void bPasteROIClick();
  void bCopyROIClick();

  QWidget *tsSetup, *tsConstraints, *tsVisualization;
  QWidget* plROI;
  QCheckBox* cbWholeImage;
  QLineEdit *eCenterX, *eCenterY, *edX, *edY;
  QPushButton *bBrowseCenterX, *bBrowseCenterY, *bBrowsedX, *bBrowsedY, *bPasteROI, *bCopyROI;
  QLineEdit *eSmooBase, *eSmooCount, *eThreshold, *eSmoothing;
  QPushButton *bBrowseSmooBase, *bBrowseSmooCount, *bBrowseThreshold, *bBrowseSmoothing;
  QCheckBox* cbPixelCOG;
  QComboBox *cbReference, *cbSortBy;
  QCheckBox* cbInvSort;
  QLineEdit *eMaxMaxima, *eMaxMinima;
  QPushButton *bBrowseMaxMaxima, *bBrowseMaxMinima;
  // "First maximum" and "First minimum", stored as 0 and 1, or -1 with neither checked.
  QRadioButton *RadioButton1, *RadioButton2;
  QCheckBox *cbActiveMinArea, *cbActiveMaxArea, *cbActiveMinCircularity, *cbActiveMaxCircularity;
  QLineEdit *eMinArea, *eMaxArea, *eMinCircularity, *eMaxCircularity;
  QPushButton *bBrowseMinArea, *bBrowseMaxArea, *bBrowseMinCircularity, *bBrowseMaxCircularity;
  TOverlayColorSelector* OverlayColorSelector;
};

}  // namespace zyl
