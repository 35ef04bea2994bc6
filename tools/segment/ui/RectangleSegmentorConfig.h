// The configuration frame of the rectangle segmentor: every setting on its pages, the ROI
// polygons, the reference and the overlay colours.
#pragma once

#include "checker/ui/CustomCheckerToolConfig.h"
#include "tools/segment/SegmentCommon.h"
#include "tools/segment/ui/SegmentFrameParts.h"

namespace zyl {

class TOverlayColorSelector;
class TRectangleSegmentor;
class TStrArrEdit4;

class TRectangleSegmentorConfig : public TCustomCheckerToolConfig, public ISegmentFrame {
  Q_OBJECT

 public:
  explicit TRectangleSegmentorConfig(QWidget* parent = nullptr);
  ~TRectangleSegmentorConfig() override;
  bool Sizeable() const override { return true; }

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  // ISegmentFrame
  bool RoiPageShowing() const override { return SetupPageActive(); }
  bool PasteToActive() override;
  void ShowTool() override;

  bool SetupPageActive() const;
  // The polygon editor's change: the frame's change event.
  bool PolygonsChanged();

  segmentui::TKeyControls K;
  QComboBox* cbReference = nullptr;
  TStrArrEdit4* StrArrEdit = nullptr;
  QLabel* lPolarity = nullptr;
  QTabWidget* pcPolygonMatch = nullptr;
  TOverlayColorSelector* OverlayColorSelector = nullptr;

 private:
  TRectangleSegmentor* Segmentor() const;
  void SpecialSwitches();
};

}  // namespace zyl
