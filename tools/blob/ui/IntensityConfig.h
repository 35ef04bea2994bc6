// The configuration frames of Intensity (dynamic centre and size, clip limits, decimation)
// and IntensityTool (plain corner and extents, clip limits).
#pragma once

#include "checker/ui/CustomCheckerToolConfig.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zyl {

class TOverlayColorSelector;

// Frame for tools whose values are dynamic variables: position, size, clip limits and decimation
// each have an edit and a browse button. The widget pointers are set in the constructor and belong
// to the Qt parent tree, so they must not be deleted by hand.
class TIntensityConfig : public TCustomCheckerToolConfig {
  Q_OBJECT

 public:
  explicit TIntensityConfig(QWidget* parent = nullptr);

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  // Not just a click handler: ToolToControls calls it too, to bring the decimation controls in
  // line with a freshly loaded check box.
  void cbActiveDecimationClick();

  QComboBox* cbReference;
  QLineEdit *eX, *eY, *eDX, *eDY;
  QPushButton *bBrowseX, *bBrowseY, *bBrowseDX, *bBrowseDY;
  QPushButton* bPasteROI;
  QPushButton* bCopyROI;
  QLineEdit *eClipMin, *eClipMax;
  QPushButton *bBrowseClipMin, *bBrowseClipMax;
  QCheckBox* cbClipHist;
  QCheckBox* cbActiveDecimation;
  QLabel* lFactor;
  QLineEdit* eDecimation;
  QPushButton* bBrowseDecimation;
  TOverlayColorSelector* OverlayColorSelector;
};

// The simpler frame, with plain numbers, no browse buttons and no decimation. Its edits show a
// centre, though the tool stores a corner.
class TIntensityToolConfig : public TCustomCheckerToolConfig {
  Q_OBJECT

 public:
  explicit TIntensityToolConfig(QWidget* parent = nullptr);

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  QComboBox* cbReference;
  QLineEdit *eX, *eY, *eDX, *eDY;
  QPushButton* bPasteROI;
  QPushButton* bCopyROI;
  QLineEdit *eClipMin, *eClipMax;
  TOverlayColorSelector* OverlayColorSelector;
};

}  // namespace zyl
