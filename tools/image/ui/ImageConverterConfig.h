// The ImageConverter's frame: the rectangle, and per plane (hue, saturation, intensity) its
// destination and its limits or band.
#pragma once

#include <array>

#include "checker/ui/CustomCheckerToolConfig.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zyl {

class TOverlayColorSelector;

class TImageConverterConfig : public TCustomCheckerToolConfig {
  Q_OBJECT
 public:
  explicit TImageConverterConfig(QWidget* parent = nullptr);

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  // The one handler of every check box: applies the enable rules.
  void CheckBoxClick();
  void bPasteROIClick();
  void bCopyROIClick();

  // The controls of one plane group (names end in H, S or I).
  struct TPlaneControls {
    QGroupBox* Group = nullptr;
    QCheckBox* Active = nullptr;  // cbH "Transfer to image"
    QComboBox* Destination = nullptr;
    QGroupBox* Filter = nullptr;
    QCheckBox *Low = nullptr, *High = nullptr, *Band = nullptr;
    QLineEdit *LowLimit = nullptr, *LowValue = nullptr, *HighLimit = nullptr, *HighValue = nullptr;
    QPushButton *BrowseLowLimit = nullptr, *BrowseLowValue = nullptr, *BrowseHighLimit = nullptr,
                *BrowseHighValue = nullptr;
    QLabel* HighSetTo = nullptr;
  };

  QWidget *tsSetup, *tsVisualization;
  QCheckBox* cbROI;
  QComboBox* cbReference;
  QWidget* plROI;
  QLineEdit *eCenterX, *eCenterY, *edX, *edY;
  QPushButton *bBrowseCenterX, *bBrowseCenterY, *bBrowsedX, *bBrowsedY, *bCopyROI, *bPasteROI;
  std::array<TPlaneControls, 3> Planes;  // h, s, i
  TOverlayColorSelector* OverlayColorSelector;
};

}  // namespace zyl
