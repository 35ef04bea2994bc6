// The frame layer of the template finders that keep statistics, a date, a clip box and
// polygons with each template and search a resampled picture: the controls they share (the
// template sheet's editor, the statistics, the polygons page's view and editor, the template
// file and the samples dialog), the key-bound controls, and the template tab handlers over
// the frame's own slot and tool types.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <map>
#include <memory>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "checker/PolygonList.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/OverlayColorSelector.h"
#include "checker/ui/PolygonListEdit.h"
#include "foundation/ArrBinding.h"
#include "foundation/RegionShapes.h"
#include "foundation/ui/Clipboard.h"
#include "foundation/ui/Prompt.h"
#include "tools/template/TemplateDocument.h"
#include "tools/template/ui/MaskImage.h"
#include "tools/template/ui/TemplateFrameBase.h"
#include "views/Overlay.h"
#include "views/ui/OverlayImageWidget.h"

class QBoxLayout;
class QDialog;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QTreeWidget;
class QVBoxLayout;

namespace zyl {

class ISampleChart;
class TKeyedSettings;
struct TPolylineFitSettings;

namespace templateui {
// The "Constraints" page's bindings of the clipped-template finders: the match count, the
// distance between matches (its first radio button named and captioned as given), the
// intensity, the standard deviation and the match centre (with Z for `withZ`).
void AppendConstraintBindings(std::vector<TKeyBinding>& bindings, const char* distRefName, const char* distRefCaption,
                              bool withZ);
// The "Advanced" page's groups both clipped-template finders share: the template decimation
// switches, the result strings and the parts of the outgoing reference system.
void AppendDecimationBindings(std::vector<TKeyBinding>& bindings);
void AppendResultStringBindings(std::vector<TKeyBinding>& bindings);
void AppendChildReferenceBindings(std::vector<TKeyBinding>& bindings);
// The template file's bindings and the square-paste switch in its group.
void AppendTemplateFileBindings(std::vector<TKeyBinding>& bindings, const char* squarePasteGroup);
// The combo box items of the edge keys ("Polarity", "EdgeMode", "EdgeSelect",
// "EdgeMatchType") from the frame's lists; none for another key.
struct TEdgeComboLists {
  std::vector<const char*> Polarity, EdgeMode, EdgeSelect, EdgeMatchType;
  std::vector<const char*> Of(const std::string& key) const;
};
}  // namespace templateui

class TClippedTemplateFrame : public TTemplateFrameBase {
  Q_OBJECT

 public:
  explicit TClippedTemplateFrame(QWidget* parent);
  ~TClippedTemplateFrame() override;

  uint32_t InspectionCount = 0, MatchedInspectionCount = 0;

  // Handlers, public so that hosts and tests drive them like the user.
  virtual bool LeaveTemplate() = 0;  // false (with the error box) when the shown one cannot be kept
  virtual void ShowTemplate(int index) = 0;
  virtual void PasteTemplateClick() = 0;
  virtual void AutoDecimateFactor() = 0;
  virtual void FillStatistics() = 0;
  virtual void ResetStatisticsClick() = 0;
  virtual void LoadTemplateFileClick() = 0;
  virtual void SaveTemplateFileClick() = 0;
  virtual void EnableAll() = 0;
  // Clipboard changes, page changes, adds and deletes: the auto fit and the paste button.
  virtual void ClipboardChanged() = 0;
  virtual void PolygonsChanged() = 0;
  void OpenClick();
  void DrawPolygons();
  int PolygonVertexKind = 0;  // of the polygons' vertex markers (0: none)
  // "Show trace line popup": the frame's trace-line samples dialog, which the tool fills with
  // the best match's profiles while the frame shows it.  None when no chart is available.
  void ShowTraceClick();
  QDialog* SampleDlg() const;

  // The key-bound controls by object name.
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
  QPushButton *bResetStatistics = nullptr, *bLoadTemplateFile = nullptr, *bSaveTemplateFile = nullptr;
  QPushButton *bAcquireResampled = nullptr, *bCopySelection = nullptr, *bShowTrace = nullptr;
  std::vector<QLabel*> sbZoom, sbRatio;  // status bar panels
  QTreeWidget* lvStatistics = nullptr;
  TStrArrEdit4* PolygonEdit = nullptr;
  TOverlayImageWidget* PolygonView = nullptr;
  TOverlayImageWidget* ResampledImage = nullptr;
  using TBinding = templateui::TKeyBinding;

 protected:
  // The pages the key-bound controls go on, by their page names, and their groups.
  struct TPageSet {
    std::map<std::string, QWidget*> Pages;
    std::map<std::string, QGridLayout*> Groups;
    std::map<std::string, QVBoxLayout*> Layouts;
    // The grid of the binding's group, a new group box at the end of its page the first time.
    QGridLayout* GroupOf(const TBinding& b);
  };
  struct TTopPages {
    QWidget *Setup, *Constraints, *Visualisation;
  };
  // The template sheet's right column and its "Template" group.
  struct TTemplateColumn {
    QVBoxLayout* Side;
    QGroupBox* Group;
    QGridLayout* Grid;
  };

  // The pages "Setup", "Templates" (holding the sheets' tabs), "Constraints" and
  // "Visualisation".
  TTopPages AddTopPages();
  // A new sheet of the templates page.
  QWidget* AddSheet(const char* name, const char* caption);
  // The page's content in a scroll area; with `fitScreen` the area asks for the room its
  // content needs, up to three quarters of the screen.
  static QWidget* ScrolledPage(QWidget* page, bool fitScreen);
  // The template sheet: the editor (its size row with the height first or the width first)
  // and brush row on the left, the "Template" group on the right.
  TTemplateColumn BuildTemplateSheet(QWidget* sheet, bool heightFirst);
  // The statistics sheet: an optional heading, the list, the count after its caption and
  // the reset button.
  void BuildStatisticsSheet(QWidget* sheet, const char* heading, const char* countCaption);
  // The polygons sheet's box at the top of the page: the view column and the right column
  // (returned) the frame fills.
  QVBoxLayout* BuildPolygonColumns(QWidget* page, QVBoxLayout* layout, int viewMinHeight, QWidget*& box);
  void AddTemplateActive2(QWidget* box, QVBoxLayout* right);
  void AddPolygonEdit(QWidget* box, QVBoxLayout* right, const char* name, int minHeight);
  // The buttons added to the groups of the key-bound controls.
  void AddRoiButtons(QGridLayout* area);
  void AddShowTraceButton(QGridLayout* samples);
  void AddTemplateFileButtons(QGridLayout* file);
  void BuildVisualisationPage(QWidget* page);
  // The radio buttons and switches of the key-bound controls re-enable the frame.
  void ConnectBoundSwitches();
  // "Skew/perspective" is enabled, and kept checked, only with translation, rotation and scale
  // (on clicks of those three, and with every other rule unless ChildRefOnClicksOnly).
  void ChildRefClick();
  bool ChildRefOnClicksOnly = false;
  // The template sheet's and the statistics' handlers.
  void ConnectTemplateSheet();
  // The polygon tabs follow the template tabs, the second active switch the first, and
  // the polygon editor's changes go to PolygonsChanged.
  void ConnectPolygonSheet();
  void MakeSampleChart();

  // The tool's settings into the bound controls, the controls' texts checked (a bad one
  // raises), and the controls back into the tool's settings.
  void BindingsToControls(TKeyedSettings& t);
  void CheckBindings(TKeyedSettings& t);
  void ControlsToBindings(TKeyedSettings& t);
  // Every bound control enabled by its switch (with its label when `labels`), the
  // skew/perspective switch and the ROI buttons.
  void EnableBindings(bool labels);
  // False (with the error box) for a template name with a character the file cannot hold.
  bool CheckTemplateName();
  // The shown template's common settings, date, clip box and picture into the slot; its
  // polygon list (the editor's memo committed).
  void TakeClipped(TClippedTemplateSlot& s);
  void TakePolygons(TClippedTemplateSlot& s);
  // The template controls cleared for no template: sizes, common settings, switches,
  // picture and the paste button.
  void ClearTemplateControls();
  // The slot's common settings, clip switches and date into the controls.
  void ShowClipped(const TClippedTemplateSlot& s);
  // Captioned fields in the grid from `row` on, one a row: the caption, then the field
  // over `span` columns.
  static void AddCaptionedRows(QGridLayout* grid, int& row,
                               std::initializer_list<std::pair<const char*, QWidget*>> rows, int span);
  // "w x h" of the search area resampled by the typed dX, dY and percent; false (and
  // `text` as it was) while one of them is not a number.
  bool TypedPixelSize(QString& text) const;
  // A tool template's settings that every clipped slot keeps into the slot (its polygon
  // text aside), and the slot back into a new tool template with its polygons.
  template <class Record>
  static void ClippedFromRecord(const Record& x, TClippedTemplateSlot& s) {
    s.Active = x.Active, s.Stats = x.Stats, s.Name = x.Name, s.Date = x.Date;
    s.ClipActive = x.ClipActive, s.ClipZoom = x.ClipZoom, s.Clip = x.Clip;
    PictureFromRecord(x, s);
    s.PolygonFit = x.PolygonFit;
  }
  template <class Record>
  static void ClippedToRecord(const TClippedTemplateSlot& s, kravik::ArrState state, TCustomCheckerTool* owner,
                              Record& x) {
    x.Active = s.Active, x.Stats = s.Stats, x.Name = s.Name, x.Date = s.Date;
    x.ClipActive = s.ClipActive, x.ClipZoom = s.ClipZoom, x.Clip = s.Clip;
    PictureToRecord(s, state, x);
    x.PolygonFit = s.PolygonFit;
    x.Polygons->SetOwner(owner);
    if (!s.Polygons.empty()) x.Polygons->LoadFromText(s.Polygons);
  }
  void UpdateMaskLabels();
  // The default custom trace record from the tool's trace settings (with the max threshold
  // pair, or zeros in its place).
  std::string TraceTextOf(bool withMaxThreshold) const;
  // The auto fit of the polygons view's clipboard polygon with the tool's edge settings in
  // `tool` (step length and trace range from the page, a custom trace of the selected
  // polygon over them); with `draw` its traces drawn.
  bool AutoFitWith(const TPolylineFitSettings& tool, bool draw);
  // The frame applied to the tool; false (with the error box) when a text is bad.
  bool ApplyOrShowError();

  // The automatic decimation factor: the first template's side counts only when it is active
  // with a mask (else the first template's, whatever it is); the shown template is kept first.
  bool decimateFromActiveMask_ = false, decimateKeepsShown_ = false;
  // The pixel size label: its text for the whole picture before a resampled one exists, and
  // whether it keeps its text while a typed extent is not a number.
  QString pixelSizeWithoutPicture_ = "? x ?";
  bool pixelSizeKeptWhileTyping_ = false;

  std::vector<TBinding> bindings_;
  std::map<std::string, QWidget*> controls_;
  bool loaded_ = false;
  bool centreGuard_ = false;
  bool polygonGuard_ = false;
  std::unique_ptr<TOverlay> polygonOverlay_;
  std::unique_ptr<TBitmap> polygonBitmap_;  // the polygons view's picture
  std::unique_ptr<TBitmap> resampled_;      // the resampled view's picture
  XYfArr lastFit_;
  std::unique_ptr<ISampleChart> sample_;    // the samples dialog
  std::unique_ptr<ITF3SampleChart> chart_;  // the tool's view of it
};

// The handlers over the frame's slots and its tool: `Slot` derives from
// TClippedTemplateSlot, `TFinder` is the tool with its templates, statistics, resampled
// picture and template file.
template <class Slot, class TFinder>
class TClippedTemplateFrameOf : public TClippedTemplateFrame {
 public:
  using TClippedTemplateFrame::TClippedTemplateFrame;
  ~TClippedTemplateFrameOf() override {
    if (TFinder* t = FinderTool()) {
      if (t->SampleChart == chart_.get()) t->SampleChart = nullptr;
      t->OnPasteRoi = nullptr;
      t->OnTemplatesChanged = nullptr;
      if (TOverlay* o = t->Overlay()) o->DeleteItem("TemplateRect");
    }
  }

  const std::vector<Slot>& Slots() const { return slots_; }
  using TRecord = typename decltype(TFinder::Templates)::value_type;

  // The tool into the frame: its hooks, reference, bound settings, polygon kind, graphics
  // switch, the frame's own settings, the statistics counts and the templates.
  void ToolToControls(TCustomCheckerTool& tool) override {
    TCustomCheckerToolConfig::ToolToControls(tool);
    auto* t = dynamic_cast<TFinder*>(&tool);
    if (!t) return;
    FillReferenceCombo(*t, 1, cbReference);
    PolygonEdit->SetTool(t);
    BindingsToControls(*t);
    PolygonEdit->SetDefaultKind(t->B("ClosedPolygons") ? 1 : 0);
    OverlayColorSelector->SetShowGraphics(t->Visible);
    OverlayColorSelector->SetItems(&t->OverlayItems());
    FinderToControls(*t);
    InspectionCount = t->InspectionCount, MatchedInspectionCount = t->MatchedInspectionCount;
    slots_.clear();
    for (const TRecord& x : t->Templates) {
      Slot s;
      ClippedFromRecord(x, s);
      SlotFromRecord(x, s);
      slots_.push_back(std::move(s));
    }
    ShowSlots();
  }
  void ValidateControls() override {
    TCustomCheckerToolConfig::ValidateControls();
    TFinder* t = FinderTool();
    if (!t) return;
    CheckBindings(*t);
    ValidateSlots();
  }
  // The frame into the tool, all at once: a bad text raises before anything is written.
  void ControlsToTool() override {
    TCustomCheckerToolConfig::ControlsToTool();
    TFinder* t = FinderTool();
    if (!t) return;
    if (!LeaveTemplate()) throw std::runtime_error(InvalidTemplateText());
    ValidateControls();
    AutoDecimateFactor();
    ApplyReferenceCombo(*t, cbReference);
    ControlsToBindings(*t);
    ControlsToFinder(*t);
    t->Visible = OverlayColorSelector->GetShowGraphics();
    t->ClearCache();
    // the new set is complete before the old one goes
    kravik::ArrState state = ArrState() ? ArrState() : GlobalArrState;
    decltype(TFinder::Templates) set;
    for (const Slot& s : slots_) {
      TRecord x;
      ClippedToRecord(s, state, t, x);
      SlotToRecord(s, x);
      set.push_back(std::move(x));
    }
    ReplaceTemplates(*t, std::move(set));
    WriteAndReadTemplates(*t);
    loaded_ = true;
  }

  // The shown template's controls into its slot; false (with the error box) for an invalid
  // name or text, the slot as it was.
  bool LeaveTemplate() override {
    if (shown_ < 0 || shown_ >= static_cast<int>(slots_.size())) return true;
    if (!CheckTemplateName()) return false;
    Slot& s = slots_[static_cast<size_t>(shown_)];
    if (!TakeSlotFields(s)) return false;
    TakeClipped(s);
    s.PolygonFit = cbPolygonFit->isChecked();
    TakePolygons(s);
    return true;
  }
  // The template at `index` in the controls (none for an index out of range).
  void ShowTemplate(int index) override {
    const bool any = index >= 0 && index < static_cast<int>(slots_.size());
    shown_ = any ? index : -1;
    const std::vector<QWidget*> own = SlotFieldControls();
    for (QWidget* w : std::initializer_list<QWidget*>{cbTemplateActive, eTemplateName, eTemplateCenterX, eTemplateCenterY,
                                                      cbClipActive, bDelete, bOpen})
      w->setEnabled(any);
    for (QWidget* w : own) w->setEnabled(any);
    if (!any) {
      for (QLineEdit* e : {eTemplateCenterX, eTemplateCenterY}) e->clear();
      for (QWidget* w : own)
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->clear();
      ClearTemplateControls();
      ShowPolygons();
      ShowSlotFields(nullptr);
      return;
    }
    const Slot& s = slots_[static_cast<size_t>(index)];
    ShowClipped(s);
    {
      QSignalBlocker block(cbPolygonFit);
      cbPolygonFit->setChecked(s.PolygonFit);
    }
    ShowSlotFields(&s);
    const std::pair<const Box2i*, bool> sub = SubBoxOf(s);
    ShowClippedPicture(s, sub.first, sub.second);
  }
  // The decimation factor from the templates' smallest side (a tenth of it, at least 1),
  // while decimation and its automatic settings are on.
  void AutoDecimateFactor() override {
    if (!CheckOf("cbDecimate")->isChecked() || !CheckOf("cbAutoDecimate")->isChecked()) return;
    if (decimateKeepsShown_ && shown_ >= 0) LeaveTemplate();
    int side = 0;
    bool first = true;
    for (const Slot& t : slots_) {
      const bool hasMask = t.Mask && !t.Mask->Empty();
      const int size = t.ClipActive ? std::min(t.Clip.max.x - t.Clip.min.x, t.Clip.max.y - t.Clip.min.y)
                       : hasMask   ? std::min(t.Mask->Width(), t.Mask->Height())
                                   : 0;
      if (first) {
        if (decimateFromActiveMask_ && !(t.Active && hasMask)) continue;
        side = size, first = false;
      } else if (size > 0 && size < side) {
        side = size;
      }
    }
    const int f = side <= 0 ? 1 : std::max(1, static_cast<int>(std::nearbyint(side / 10.0)));
    EditOf("eDecimateFactor")->setText(QString::number(f));
  }
  // "w x h" of the resampled search area: the last resampled picture's for the whole
  // picture, else the typed extents' by the percent; "? x ?" by pitch.
  void UpdatePixelSize() {
    if (!lPixelSize) return;
    QString text = "? x ?";
    auto* percent = qobject_cast<QRadioButton*>(Control("rbUsePercent"));
    TFinder* t = FinderTool();
    if (percent && percent->isChecked()) {
      if (CheckOf("cbWholePicture")->isChecked()) {
        text = t && t->ResampledPicture()
                   ? QString("%1 x %2").arg(MatrRows(t->ResampledPicture())).arg(MatrCols(t->ResampledPicture()))
                   : pixelSizeWithoutPicture_;
      } else if (!TypedPixelSize(text) && pixelSizeKeptWhileTyping_) {
        return;  // a number being typed: the label stays
      }
    }
    lPixelSize->setText(text);
  }

  // A new empty template shown (the clipboard's picture pasted into it).
  void AddClick() override {
    if (!LeaveTemplate()) return;
    slots_.emplace_back();
    templateui::AppendTemplateTab(tcTemplates, slots_.size());
    ShowTemplate(static_cast<int>(slots_.size()) - 1);
    AutoDecimateFactor();
    loaded_ = false;
    ClipboardChanged();
    // a picture on the clipboard, or a rectangle over the last resampled picture to cut
    Box2i box;
    if (ClipboardHasBitmap() || ClipboardRectangle(box)) PasteTemplateClick();
    FillStatistics();
  }
  void DeleteClick() override {
    const int index = tcTemplates->currentIndex();
    if (index < 0 || index >= static_cast<int>(slots_.size())) return;
    const int count = static_cast<int>(slots_.size());
    slots_.erase(slots_.begin() + index);
    const int next = templateui::RemoveTemplateTab(tcTemplates, index, count);
    shown_ = -1;  // the deleted template's controls are not stored
    ShowTemplate(next);
    AutoDecimateFactor();
    loaded_ = false;
    ClipboardChanged();
    FillStatistics();
  }
  // The picture box of a rectangle on the clipboard that lies inside the tool's last
  // resampled picture; false without one.
  bool ClipboardRectangle(Box2i& box) const {
    TFinder* t = FinderTool();
    return t && templateui::ClipboardPictureBox(*t, t->ResampledPicture(), t->PictureOrigin, t->PictureEnd, box);
  }
  void PasteTemplateClick() override {
    if (shown_ < 0) return;
    // a rectangle drawn over the last resampled picture is cut out of it first
    Box2i box;
    if (ClipboardRectangle(box)) templateui::CopyPictureBoxToClipboard(FinderTool()->ResampledPicture(), box);
    if (!templateui::PasteClipboardPicture(*PaintBox, CheckOf("sbSquarePaste")->isChecked(), this)) return;
    lDate->setText(ToQ(TodayDate()));
    PolygonEdit->SetPolygons(nullptr);  // the old picture's polygons do not fit the new one
    cbPolygonFit->setChecked(false);
    if (LeaveTemplate()) ShowTemplate(shown_);
    AutoDecimateFactor();
    loaded_ = false;
  }
  void FillStatistics() override {
    std::vector<templateui::TStatisticsRow> rows;
    for (const Slot& x : slots_) rows.push_back({x.Name, x.Active, x.Stats});
    templateui::FillStatistics(lvStatistics, lInspectionCount, rows, InspectionCount, MatchedInspectionCount);
  }
  void ResetStatisticsClick() override {
    InspectionCount = MatchedInspectionCount = 0;
    for (Slot& s : slots_) s.Stats = {};
    TFinder* t = FinderTool();
    if (loaded_ && t && t->Templates.size() == slots_.size()) {
      t->InspectionCount = t->MatchedInspectionCount = 0;
      for (auto& x : t->Templates) x.Stats = {};
    }
    FillStatistics();
  }
  void LoadTemplateFileClick() override {
    TFinder* t = FinderTool();
    if (!t || !ApplyOrShowError()) return;
    if (!t->LoadTemplateFile()) ShowError("Error reading file \"" + ToQ(FileErrorPath(*t)) + "\"", this);
    ToolToControls(*t);
  }
  void SaveTemplateFileClick() override {
    TFinder* t = FinderTool();
    if (!t || !ApplyOrShowError()) return;
    if (!t->SaveTemplateFile()) ShowError("Error writing file \"" + ToQ(FileErrorPath(*t)) + "\"", this);
  }
  void ClipboardChanged() override {
    TFinder* t = FinderTool();
    TOverlay* o = t ? t->Overlay() : nullptr;
    if (o) o->DeleteItem("TemplateRect");
    QWidget* page = pcTemplates->currentWidget();
    const std::string sheet = page ? page->objectName().toStdString() : std::string();
    if (sheet == "tsPolygons" && CheckOf("cbAutoFit")->isChecked()) {
      XYfArr points;
      int kind = 0;
      if (PolygonView->ReadClipboardPolygon(points, kind) && !SamePoints(points, lastFit_)) AutoFit();
    }
    if (sheet == "tsTemplateSheet") {
      const bool haveTemplate = !slots_.empty() && shown_ >= 0;
      bPasteTemplate->setEnabled(haveTemplate && ClipboardHasBitmap());
      XYfArr pts;
      float cx = 0, cy = 0, ex = 0, ey = 0;
      bool rect = false;
      try {
        rect = t && t->PasteRoi(pts) && pts.size() >= 4 && PolygonToRectangle(pts, cx, cy, ex, ey);
      } catch (const std::exception&) {
        rect = false;
      }
      if (rect) {
        Box2i box;
        const bool inside = ClipboardRectangle(box);
        bPasteTemplate->setEnabled(inside && haveTemplate);
        if (o)
          templateui::DrawPasteRectangle(*o, *t, ArrState() ? ArrState() : GlobalArrState, cx, cy, ex, ey,
                                         inside ? kInside : kOutside, "TemplateRect");
      }
    }
    if (o) o->Refresh();
  }
  // The shown template's polygon list from the editor into its slot, then drawn.
  void PolygonsChanged() override {
    if (polygonGuard_) return;
    const bool any = shown_ >= 0 && shown_ < static_cast<int>(slots_.size());
    const TXPolygonList& list = PolygonEdit->Polygons();
    if (any) slots_[static_cast<size_t>(shown_)].Polygons = list.Count() ? list.SaveToText() : std::string();
    ShowPolygonChoices(list.Count());
    DrawPolygons();
  }
  // Runs the auto fit on the polygons view's clipboard polygon; true when it put a result
  // on that clipboard.
  virtual bool AutoFit() = 0;

 protected:
  TFinder* FinderTool() const { return dynamic_cast<TFinder*>(Tool()); }
  // The frame's own settings: from the tool after the shared ones, back after the bound keys,
  // their texts checked, and the templates written and read back after the new set is in.
  virtual void FinderToControls(TFinder& /*t*/) {}
  virtual void ControlsToFinder(TFinder& /*t*/) {}
  virtual void ValidateSlots() {}
  virtual void WriteAndReadTemplates(TFinder& t) = 0;
  // The text raised when the shown template cannot be kept.
  virtual const char* InvalidTemplateText() const { return "Invalid template"; }
  // The frame's own fields of a template: from the tool's record into the slot, back into a
  // new record, from the shown template's controls into its slot (false, with the error box,
  // for a bad text) and into those controls (nullptr for none).
  virtual void SlotFromRecord(const TRecord& x, Slot& s) = 0;
  virtual void SlotToRecord(const Slot& s, TRecord& x) = 0;
  virtual bool TakeSlotFields(Slot& s) = 0;
  virtual void ShowSlotFields(const Slot* s) = 0;
  // The controls of those fields, enabled with a shown template (line edits cleared without).
  virtual std::vector<QWidget*> SlotFieldControls() const = 0;
  // The slot's sub box and whether it is active (none by default).
  virtual std::pair<const Box2i*, bool> SubBoxOf(const Slot& /*s*/) const { return {nullptr, false}; }
  // The handlers both frames share: the paste and copy of the search area (its extents in
  // `sx` and `sy`), the pixel size on the `pixelSizeEdits`' changes, the Active switch, the
  // statistics checks, the template sheet and the page changes; then no template shown.
  void ConnectFinderFrame(QLineEdit* sx, QLineEdit* sy, std::initializer_list<const char*> pixelSizeEdits) {
    QObject::connect(bPasteROI, &QPushButton::clicked, this, [this, sx, sy] {
      PasteBoxROI(EditOf("eCenterX"), EditOf("eCenterY"), sx, sy, true);
    });
    QObject::connect(bCopyROI, &QPushButton::clicked, this,
                     [this, sx, sy] { CopyBoxROI(EditOf("eCenterX"), EditOf("eCenterY"), sx, sy); });
    QObject::connect(cbTemplateActive, &QCheckBox::toggled, this, [this](bool on) {
      if (shown_ >= 0 && shown_ < static_cast<int>(slots_.size())) slots_[static_cast<size_t>(shown_)].Active = on;
      QSignalBlocker block(cbTemplateActive2);
      cbTemplateActive2->setChecked(on);
      FillStatistics();
    });
    for (const char* e : pixelSizeEdits) QObject::connect(EditOf(e), &QLineEdit::textChanged, this, [this] { UpdatePixelSize(); });
    ConnectStatisticsChecks();
    ConnectTemplateSheet();
    QObject::connect(PageControl(), &QTabWidget::currentChanged, this, [this] { ClipboardChanged(); });
    SelectImage(6);
    ShowTemplate(-1);
  }
  // The template file's name in the file error boxes.
  virtual std::string FileErrorPath(const TFinder& t) const { return t.TemplateFilePath(); }
  // The controls that choose one of the shown template's `count` polygons, refilled when
  // its list changes (0 for no template).
  virtual void ShowPolygonChoices(int /*count*/) {}

  // The tool calls back for its paste key (a template while the template sheet shows and
  // may paste, only while the frame is visible with `visibleOnly`; else the ROI) and when
  // its templates change; its samples go to the frame's dialog.
  void HookFinder(TFinder& t, bool visibleOnly) {
    t.SampleChart = chart_.get();
    // the template paste while the "Templates" page and sub-page show, else the area's
    t.OnPasteRoi = [this, visibleOnly] {
      QWidget* page = PageControl()->currentWidget();
      const bool templates = page && page->isAncestorOf(pcTemplates) && pcTemplates->currentIndex() == 0 &&
                             (!visibleOnly || isVisible());
      if (!templates)
        bPasteROI->click();
      else if (bPasteTemplate->isEnabled())
        PasteTemplateClick();
    };
    t.OnTemplatesChanged = [this] {
      if (Tool()) ToolToControls(*Tool());
    };
  }
  // The slot's picture with its clip box (and sub box when `sub` is given) and centre in the
  // view and the centre fields, then the paste button, the sizes, the polygons sheet and
  // the enabled controls.
  void ShowClippedPicture(const Slot& s, const Box2i* sub, bool subActive) {
    PaintBox->SetBitmap(s.Bitmap.get());
    PaintBox->SetMask(s.Mask.get());
    PaintBox->SetClipBox(s.Clip);
    if (sub) PaintBox->SetSubBox(*sub);
    PaintBox->SetClipBoxActive(s.ClipActive);
    PaintBox->SetSubBoxActive(subActive);
    PaintBox->SetCenter(s.Center);
    eTemplateCenterX->setText(FloatText(s.Center.x, 3));
    eTemplateCenterY->setText(FloatText(s.Center.y, 3));
    Box2i box;
    bPasteTemplate->setEnabled(ClipboardHasBitmap() || ClipboardRectangle(box));
    UpdateMaskLabels();
    ShowPolygons();
    EnableAll();
  }
  // A checked or unchecked template row of the statistics list sets that template's Active,
  // its "Active" column and, for the shown template, both Active boxes.
  void ConnectStatisticsChecks() {
    QObject::connect(lvStatistics, &QTreeWidget::itemChanged, lvStatistics, [this](QTreeWidgetItem* item, int) {
      const int i = lvStatistics->indexOfTopLevelItem(item);
      if (i < 0 || i >= static_cast<int>(slots_.size())) return;
      const bool on = item->checkState(0) == Qt::Checked;
      slots_[static_cast<size_t>(i)].Active = on;
      {
        QSignalBlocker block(lvStatistics);
        item->setText(2, on ? "Yes" : "No");
      }
      if (i == shown_) {
        QSignalBlocker block(cbTemplateActive), block2(cbTemplateActive2);
        cbTemplateActive->setChecked(on);
        cbTemplateActive2->setChecked(on);
      }
    });
  }
  // The edited set replaces the tool's templates, with the frame's statistics counts.
  void ReplaceTemplates(TFinder& t, decltype(TFinder::Templates)&& set) {
    t.ClearTemplates(false);
    t.Templates = std::move(set);
    t.InspectionCount = InspectionCount, t.MatchedInspectionCount = MatchedInspectionCount;
  }
  // The loaded slots in the tabs, the first one shown.
  void ShowSlots() {
    templateui::FillTemplateTabs(tcTemplates, slots_.size());
    shown_ = -1;
    ShowTemplate(slots_.empty() ? -1 : 0);
    SelectImage(6);
    EnableAll();
    FillStatistics();
    loaded_ = true;
  }
  // The polygons sheet for the shown template: its tab, its picture and its polygon list.
  void ShowPolygons() {
    {
      QSignalBlocker block(tcPolygons);
      while (tcPolygons->count() > static_cast<int>(slots_.size())) tcPolygons->removeTab(tcPolygons->count() - 1);
      while (tcPolygons->count() < static_cast<int>(slots_.size()))
        tcPolygons->addTab(QString::number(tcPolygons->count() + 1));
      for (int i = 0; i < tcPolygons->count(); ++i) tcPolygons->setTabText(i, QString::number(i + 1));
      tcPolygons->setCurrentIndex(shown_);
    }
    const bool any = shown_ >= 0 && shown_ < static_cast<int>(slots_.size());
    if (QWidget* sheet = pcTemplates->findChild<QWidget*>("tsPolygons")) {
      const int i = pcTemplates->indexOf(sheet);
      if (i >= 0) pcTemplates->setTabEnabled(i, any);
    }
    PolygonView->SetBitmap(nullptr);
    polygonBitmap_.reset();
    polygonOverlay_->Clear();
    {
      QSignalBlocker block(cbTemplateActive2);
      cbTemplateActive2->setChecked(any && slots_[static_cast<size_t>(shown_)].Active);
    }
    polygonGuard_ = true;
    if (!any) {
      PolygonEdit->SetPolygons(nullptr);
      ShowPolygonChoices(0);
      polygonGuard_ = false;
      PolygonView->Invalidate();
      return;
    }
    const Slot& s = slots_[static_cast<size_t>(shown_)];
    if (s.Bitmap && !s.Bitmap->Empty()) {
      polygonBitmap_ = std::make_unique<TBitmap>();
      polygonBitmap_->Assign(*s.Bitmap);
      PolygonView->SetBitmap(polygonBitmap_.get());
    }
    TXPolygonList list(Tool());
    if (!s.Polygons.empty()) list.LoadFromText(s.Polygons);
    PolygonEdit->SetPolygons(&list);
    polygonGuard_ = false;
    PolygonsChanged();
  }

  std::vector<Slot> slots_;

 private:
  static constexpr TOverlayColor kInside = 0x00FF00, kOutside = 0x0000FF;  // green, red

  static bool SamePoints(const XYfArr& a, const XYfArr& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
    return true;
  }
};

}  // namespace zyl
