// The colour segmentor's configuration frame: the region, the generated image and the list of
// HSI filters.  The filter list frame edits the tool's own list in place.
#pragma once

#include "checker/ui/CustomCheckerToolConfig.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zyl {

class THSIFilterList;
class THSIFilterView;
class TOverlayColorSelector;
class TColorSegmentor;

class TColorSegmentorConfig : public TCustomCheckerToolConfig {
  Q_OBJECT

 public:
  explicit TColorSegmentorConfig(QWidget* parent = nullptr);
  ~TColorSegmentorConfig() override;

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ControlsToTool() override;
  void EnableControls();

  QWidget* tsSetup;
  QCheckBox* cbROI;
  QComboBox* cbReference;
  QLineEdit *eCenterX, *eCenterY, *edX, *edY, *eDestination, *eFixed;
  QPushButton *bPasteROI, *bCopyROI;
  QRadioButton *rbH, *rbS, *rbI, *rbFixed;
  THSIFilterView* HSIFilterView;
  TOverlayColorSelector* OverlayColorSelector;
  THSIFilterList* EditedFilters() const;

 private:
  TColorSegmentor* Segmentor() const;
};

}  // namespace zyl
