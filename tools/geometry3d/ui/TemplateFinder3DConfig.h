// The configuration frame of TTemplateFinder3D and its template editor: every setting of the
// tool on its pages, an editing copy of the templates (picture and mask in a mask view, name,
// centre, clip box, height and angles, polygons), their statistics and the template file.
// The tool changes only when the frame is applied, and then all at once.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/geometry3d/TemplateFinder3D.h"
#include "tools/template/ui/TemplateFrameBase.h"

class QDialog;
class QTabBar;
class QTabWidget;
class QTreeWidget;
class QVBoxLayout;

namespace zyl {

class ISampleChart;
class TOverlay;
class TOverlayImageWidget;
class TStrArrEdit4;

class TTemplateFinder3DConfig : public TTemplateFrameBase {
  Q_OBJECT

 public:
  explicit TTemplateFinder3DConfig(QWidget* parent = nullptr);
  ~TTemplateFinder3DConfig() override;

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  // One template as the frame edits it.
  struct TSlot : TClippedTemplateSlot {
    float TemplateZ = 0, AngleX = 0, AngleY = 0, AngleZ = 0;
  };
  const std::vector<TSlot>& Slots() const { return slots_; }
  uint32_t InspectionCount = 0, MatchedInspectionCount = 0;

  // Handlers, public so that hosts and tests drive them like the user.
  bool LeaveTemplate();  // false (with the error box) for an invalid name or angle
  void ShowTemplate(int index);
  void AddClick() override;
  void DeleteClick() override;
  void PasteTemplateClick();
  bool ClipboardRectangle(Box2i& box) const;
  void OpenClick();
  void AutoDecimateFactor();
  void FillStatistics();
  void ResetStatisticsClick();
  void LoadTemplateFileClick();
  void SaveTemplateFileClick();
  void AddEdgesClick();
  void AcquireResampledClick();
  void BrowseTemplateFileClick();
  void UpdatePixelSize();
  void EnableAll();
  void PolygonsChanged();
  void DrawPolygons();
  void ClipboardChanged();
  bool AutoFit();
  std::string DefaultTraceText() const;
  void ShowTraceClick();
  QDialog* SampleDlg() const;

  QWidget* Control(const std::string& name) const;
  QLineEdit* EditOf(const std::string& name) const;
  QCheckBox* CheckOf(const std::string& name) const;

  QTabBar* tcTemplates = nullptr;
  QTabBar* tcPolygons = nullptr;
  QTabWidget* pcTemplates = nullptr;
  QToolButton *bOpen = nullptr, *bPasteTemplate = nullptr;
  QLabel *lWidth = nullptr, *lHeight = nullptr, *lMasked = nullptr, *lDate = nullptr;
  QLabel *lPixelSize = nullptr, *lInspectionCount = nullptr;
  QCheckBox *cbClipActive = nullptr, *cbClipZoom = nullptr, *cbPolygonFit = nullptr, *cbTemplateActive2 = nullptr;
  QLineEdit *eTemplateCenterX = nullptr, *eTemplateCenterY = nullptr;
  QLineEdit *eAngleX = nullptr, *eAngleY = nullptr, *eAngleZ = nullptr, *eTemplateZ = nullptr;
  QPushButton *bResetStatistics = nullptr, *bLoadTemplateFile = nullptr, *bSaveTemplateFile = nullptr;
  QPushButton *bAddEdges = nullptr, *bAcquireResampled = nullptr, *bCopySelection = nullptr, *bShowTrace = nullptr;
  QPushButton* bBrowseTemplateFile = nullptr;
  std::vector<QLabel*> sbZoom, sbRatio;  // status bar panels
  QTreeWidget* lvStatistics = nullptr;
  TStrArrEdit4* PolygonEdit = nullptr;
  TOverlayImageWidget* PolygonView = nullptr;
  TOverlayImageWidget* ResampledImage = nullptr;
  using TBinding = templateui::TKeyBinding;

 private:
  void BuildPages();
  void BuildTemplateSheet(QWidget* sheet);
  void BuildPolygonsPage(QWidget* page, QVBoxLayout* layout);
  void ShowPolygons();
  TTemplateFinder3D* Finder() const;
  void UpdateMaskLabels();

  std::vector<TSlot> slots_;
  std::vector<TBinding> bindings_;
  std::map<std::string, QWidget*> controls_;
  bool loaded_ = false;
  bool centreGuard_ = false;
  bool polygonGuard_ = false;
  std::unique_ptr<TOverlay> polygonOverlay_;
  std::unique_ptr<TBitmap> polygonBitmap_, resampled_;
  XYfArr lastFit_;
  std::unique_ptr<ISampleChart> sample_;
  std::unique_ptr<ITF3SampleChart> chart_;
};

// Registers the frame with the tool registry (once); true when done.
bool RegisterTemplateFinder3DFrame();

}  // namespace zyl
