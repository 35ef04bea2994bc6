// The configuration frame of Blob3: Blob2's pages plus the whole-picture switch, the sort
// order, the hole filters, fail-if-none, decimation and border-blob removal.
#pragma once

#include "tools/blob/ui/Blob2Config.h"

class QButtonGroup;
class QLabel;
class QRadioButton;

namespace zyl {

class TBlob3Config : public TBlob2Config {
  Q_OBJECT

 public:
  explicit TBlob3Config(QWidget* parent = nullptr);

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  // "Decimate" enables its factor and excludes border-blob removal; "Sobel filter" excludes
  // decimation.
  void cbActiveDecimationClick();
  void cbSobelClick();

  QCheckBox* cbWholePicture;
  QRadioButton *rbSortContourArea, *rbSortX, *rbSortY, *rbSortXY, *rbSortYX;
  QButtonGroup* SortOrder;
  QCheckBox *cbAscendingContourArea, *cbAscendingX, *cbAscendingY;
  QLineEdit* eDistThreshold;
  QCheckBox *cbActiveSmallHoleFilter, *cbActiveLargeHoleFilter;
  QLineEdit *eSmallHoleFilterArea, *eLargeHoleFilterArea;
  QCheckBox* cbFailIfNone;
  QCheckBox* cbActiveDecimation;
  QLabel* lDecimation;
  QLineEdit* eDecimation;
  QPushButton* bBrowseDecimation;
  QCheckBox* cbActiveBorderBlobs;
};

}  // namespace zyl
