// The configuration frame of TemplateFinder3: every key of the tool on its pages, an editing
// copy of the template set (image and mask in a mask view, name, centre, angle, clip and sub
// boxes), the template statistics and the template file.  The tool changes only when the
// frame is applied, and then all at once: a bad text leaves the tool as it was.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "views/Overlay.h"
#include "tools/template/TemplateFinder3.h"
#include "tools/template/ui/TemplateFrameBase.h"

class QDialog;
class QRadioButton;
class QTabBar;
class QTabWidget;
class QTreeWidget;
class QVBoxLayout;

namespace zyl {

class ISampleChart;
class TOverlay;
class TOverlayImageWidget;
class TStrArrEdit4;
class TXPolygonList;

class TTemplateFinder3Config : public TTemplateFrameBase {
  Q_OBJECT

 public:
  explicit TTemplateFinder3Config(QWidget* parent = nullptr);
  ~TTemplateFinder3Config() override;

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  // One template as the frame edits it.
  // The sub-image threshold is a number or a result's full name.
  struct TSlot : TClippedTemplateSlot {
    Box2i Sub{{0, 0}, {0, 0}};
    int FromPolygon = 0;
    float Angle = 0;
  };
  const std::vector<TSlot>& Slots() const { return slots_; }
  uint32_t InspectionCount = 0, MatchedInspectionCount = 0;

  // Handlers, public so that hosts and tests drive them like the user.
  bool LeaveTemplate();  // false (with the error box) for an invalid name
  void ShowTemplate(int index);
  void AddClick() override;
  void DeleteClick() override;
  void PasteTemplateClick();
  // The picture box of a rectangle on the clipboard that lies inside the tool's last
  // resampled picture; false without one.
  bool ClipboardRectangle(Box2i& box) const;
  void OpenClick();
  void AutoDecimateFactor();
  void FillStatistics();
  void ResetStatisticsClick();
  void LoadTemplateFileClick();
  void SaveTemplateFileClick();
  void UpdatePixelSize();
  void EnableAll();

  // The polygons page: the shown template's polygon list, its drawing, highlight, custom
  // settings, centre of gravity and the auto fit of a drawn line.
  void PolygonsChanged();
  void DrawPolygons();
  void HighlightPolygon(bool on, const std::string& text);
  std::string DefaultTraceText() const;
  std::string DefaultMatchText() const;
  void GetCenterOfGravityClick();
  void DefaultTraceClick();
  // Runs the auto fit on the polygons view's clipboard polygon; true when it put a result
  // on that clipboard.
  bool AutoFit();
  // Clipboard changes, page changes, adds and deletes: the auto fit and the paste button.
  void ClipboardChanged();
  const XYfArr& LastAutoFit() const { return lastFit_; }

  // The resampling page: the tool's last resampled picture, a region marked in it.
  void AcquireResampledClick();
  void CopySelectionClick();
  void ShowSelection();

  // "Show trace line popup": the frame's trace-line samples dialog, which the tool fills with
  // the best match's profiles while the frame shows it.  None when no chart is available.
  void ShowTraceClick();
  QDialog* SampleDlg() const;

  // The key-bound controls by object name.
  QWidget* Control(const std::string& name) const;
  QLineEdit* EditOf(const std::string& name) const;
  QCheckBox* CheckOf(const std::string& name) const;

  // The template controls.
  QTabBar* tcTemplates;
  QToolButton *bOpen, *bPasteTemplate;
  QLabel *lWidth, *lHeight, *lMasked, *lDate, *lPixelSize, *lInspectionCount;
  QCheckBox *cbClipActive, *cbClipZoom, *cbPolygonFit;
  QLineEdit *eTemplateCenterX, *eTemplateCenterY, *eTemplateAngle;
  QPushButton *bBrowseSubThreshold, *bResetStatistics, *bLoadTemplateFile, *bSaveTemplateFile;
  QTreeWidget* lvStatistics;
  QComboBox* cbNThreads;
  QTabWidget* pcTemplates;
  QTabBar* tcPolygons;
  QCheckBox* cbTemplateActive2;
  QComboBox* cbFromPolygon;
  QPushButton *bGetCenterOfGravity, *bDefaultTrace;
  TStrArrEdit4* PolygonEdit;
  TOverlayImageWidget* PolygonView;
  TOverlayImageWidget* ResampledImage;
  QPushButton *bAcquireResampled, *bCopySelection;
  QPushButton* bShowTrace;
  std::vector<QLabel*> sbZoom, sbRatio;  // status bar panels
  using TBinding = templateui::TKeyBinding;

 private:
  void BuildPages();
  TTemplateFinder3* Finder() const;
  std::string TextOf(const std::string& name) const;
  void UpdateMaskLabels();
  void BuildPolygonsPage(QWidget* page, QVBoxLayout* layout);
  void ShowPolygons();
  void BuildResamplingPage(QWidget* page, QVBoxLayout* layout);
  TOverlay& PolygonOverlay();

  std::vector<TSlot> slots_;
  std::vector<TBinding> bindings_;
  std::map<std::string, QWidget*> controls_;
  bool loaded_ = false;
  bool centreGuard_ = false;
  bool polygonGuard_ = false;
  std::unique_ptr<TOverlay> polygonOverlay_;
  std::unique_ptr<TBitmap> polygonBitmap_;  // the polygons view's picture
  std::unique_ptr<TBitmap> resampled_;      // the resampled view's picture
  XYfArr lastFit_;
  std::unique_ptr<ISampleChart> sample_;      // the samples dialog
  std::unique_ptr<ITF3SampleChart> chart_;    // the tool's view of it
};

// Registers the frame with the tool registry (once); true when done.
bool RegisterTemplateFinder3Frame();

}  // namespace zyl
