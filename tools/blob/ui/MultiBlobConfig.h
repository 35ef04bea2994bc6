// The configuration frame of MultiBlob: reference, polygon file, contained polygons as
// holes, thresholds (optionally percentiles), morphology, Sobel, the blob constraints and the
// per-polygon conditions.
#pragma once

#include <array>

#include "checker/ui/CustomCheckerToolConfig.h"
#include "tools/blob/MultiBlob.h"
#include "tools/blob/ui/Blob2Config.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace zyl {

class TOverlayColorSelector;
class TPolygonRoiPage;

class TMultiBlobConfig : public TCustomCheckerToolConfig {
  Q_OBJECT

 public:
  explicit TMultiBlobConfig(QWidget* parent = nullptr);

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  QComboBox* cbReference;
  TPolygonRoiPage* RoiPage;  // child of the frame
  QLineEdit* eFilename;
  QPushButton *bBrowse, *bLoad, *bSave;
  QCheckBox* cbReadFileAtStartup;
  QCheckBox* cbContainedAsHoles;
  QCheckBox* cbSobel;
  QLineEdit* eMorph;
  QLineEdit *eMinThreshold, *eMaxThreshold, *eSmoothFactor;
  QPushButton *bBrowseMinVID, *bBrowseMaxVID;
  QCheckBox *cbInvertThreshold, *cbAsPercentile;
  std::array<TLimitControls, TMultiBlob::ctCount> Constraints;
  std::array<TLimitControls, TMultiBlob::cdCount> Conditions;
  TLimitControls Contrast;
  QLineEdit *eCondLoContrastPercentile, *eCondHiContrastPercentile;
  TOverlayColorSelector* OverlayColorSelector;
};

}  // namespace zyl
