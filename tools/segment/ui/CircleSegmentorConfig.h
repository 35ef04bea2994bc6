// The configuration frame of the circle segmentor: every setting on its pages, the ROI
// polygons, and the teaching of the additional match: models picked from the last run's
// results, each a small picture with polygons drawn on it (auto-fitted to its edges on
// request), a name and active and closed flags.  The models are edited as working copies
// that reach the tool when the frame is applied.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "checker/PolygonList.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "foundation/XBitmap.h"
#include "tools/segment/SegmentCommon.h"
#include "tools/segment/ui/SegmentFrameParts.h"

class QAction;
class QGroupBox;
class QTabBar;

namespace zyl {

class TCircleSegmentor;
class TOverlay;
class TOverlayColorSelector;
class TOverlayImageWidget;
class TStrArrEdit4;

class TCircleSegmentorConfig : public TCustomCheckerToolConfig, public ISegmentFrame {
  Q_OBJECT

 public:
  explicit TCircleSegmentorConfig(QWidget* parent = nullptr);
  ~TCircleSegmentorConfig() override;
  bool Sizeable() const override { return true; }

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  // ISegmentFrame
  bool RoiPageShowing() const override { return IsSetupPage(); }
  bool PasteToActive() override;
  void ShowTool() override;

  // One model as the frame edits it; polygons in model-picture pixels.
  struct TModelSlot {
    bool Active = true, Closed = false;
    std::string Name;
    std::unique_ptr<TBitmap> Image;
    TXPolygonList Polygons;
    float PixSize = 1;
    XYf Offset{0, 0};
  };
  const std::vector<TModelSlot>& Slots() const { return slots_; }
  int ShownModel() const { return shown_; }

  bool IsSetupPage() const;
  bool IsModelPolygonsPage() const;
  void UpdateModelPanels();

  // Handlers, public so that hosts and tests drive them like the user.
  void tcPolygonsChanging();
  void tcPolygonsChange();
  void aPM2PickNewExecute();
  void aPM2ReplaceExecute();
  // Replace and Delete enabled while a model tab is selected.
  void aPM2ReplaceUpdate();
  void aPM2DeleteExecute();
  void ShowPolygons();
  void Highlight2Change(bool on, const std::string& text);
  void ClipboardChanged();
  bool ClipboardWizard();
  void UpdateClip();
  void UpdateNomDiameter();
  void bDefaultTraceClick();
  void bInitialValues2Click();
  std::string DefaultTraceText() const;
  std::string DefaultMatchText() const;
  const XYfArr& LastAdjusted() const { return lastAdjusted_; }
  TOverlay& PolygonOverlay() { return *polygonOverlay_; }

  segmentui::TKeyControls K;
  QComboBox* cbReference = nullptr;
  TStrArrEdit4* StrArrEdit = nullptr;
  TStrArrEdit4* StrArrEdit2 = nullptr;
  QTabWidget *pcPolygonMatch = nullptr, *pcCircleMatch = nullptr, *pcPolygonMatch2 = nullptr;
  QTabBar* tcPolygons = nullptr;
  TOverlayImageWidget* PaintBox2 = nullptr;
  QWidget* plClosed = nullptr;
  QWidget* plAutofit = nullptr;
  QCheckBox *cbActivePolygons2 = nullptr, *cbClosedPolygons2 = nullptr;
  QLineEdit* eName = nullptr;
  QLabel* eNomDiameter = nullptr;
  QAction *aPM2PickNew = nullptr, *aPM2Replace = nullptr, *aPM2Delete = nullptr;
  QPushButton *bPM2PickNew = nullptr, *bPM2Replace = nullptr, *bPM2Delete = nullptr;
  QPushButton *bDefaultTrace = nullptr, *bInitialValues2 = nullptr;
  TOverlayColorSelector* OverlayColorSelector = nullptr;

 private:
  TCircleSegmentor* Segmentor() const;
  void BuildPages();
  void BuildModelPage(QWidget* page);
  void SpecialSwitches();
  // The picture of the last run about result k, with its model pixel size and offset; false
  // when there is none.
  bool PickPatch(std::unique_ptr<TBitmap>& bitmap, float& pixSize, XYf& offset, float& diameter);
  void SetCircle(TModelSlot& slot, float diameter);
  void RenumberTabs();

  std::vector<TModelSlot> slots_;
  int shown_ = -1;
  bool loading_ = false;
  bool filling_ = false;  // the settings are being shown: the switches change no value
  std::unique_ptr<TOverlay> polygonOverlay_;
  std::unique_ptr<TBitmap> shownBitmap_;  // the view's picture (a copy of the shown model's)
  XYfArr lastAdjusted_;
};

// The model polygons between the tool's units and model-picture pixels:
// p = q · (1 / pixSize) + offset, and back.
XYf ModelToPicture(XYf q, float pixSize, XYf offset);
XYf PictureToModel(XYf p, float pixSize, XYf offset);

// Registers the segment tools' frames (once); true when done.
bool RegisterSegmentToolFrames();

}  // namespace zyl
