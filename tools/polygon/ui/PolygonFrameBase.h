// What the frames of the polygon matching and polyline fault tools share: their key-bound
// controls built from a table (pages, groups, edits with their "..." browsers, check boxes,
// radio buttons by tag, combo boxes) with the enabling that follows their switches, the
// "Polygons" page (line definition file, polygon properties, the polygon editor with the
// automatic fit of clipboard lines, the "Add polygon" page of rectangles and circles), the
// trace-line samples chart, the child reference paste and the hooks the tool uses while the
// frame is open.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "checker/ui/CustomCheckerToolConfig.h"
#include "foundation/ArrBinding.h"

class QAbstractButton;
class QButtonGroup;
class QDialog;
class QGridLayout;
class QHBoxLayout;
class QRadioButton;
class QVBoxLayout;

namespace zyl {

class ISampleChart;
class IPolygonSampleChart;
class TOverlayColorSelector;
class TPolygonToolBase;
class TStrArrEdit4;

// A key-bound control.  Page: "Setup", or "Advanced/Match" for a page of the inner page
// control of "Advanced".  Kind: 'f' float, 'i' integer, 't' text, 'm' memo, 'c' check box,
// 'r' radio button (Tag), 'x' combo box (Items "a|b|c"), 'R' the reference combo.  Caption: of a check box or radio
// button, else of the edit's label ("" none: an edit after a check box shares its row).
// EnabledBy: the check box or radio button that enables it ("!" when checking disables it);
// a switch that is itself disabled disables what it enables.  Suffix: a label after an edit.
struct TPolygonBinding {
  const char* Page;
  const char* Group;
  const char* Name;
  const char* Key;
  char Kind;
  const char* Caption;
  const char* EnabledBy = nullptr;
  int Tag = 0;
  const char* Items = nullptr;
  const char* Suffix = nullptr;
  // Its labels follow the group (the switch's own enabling), not the switch.
  bool LabelsWithGroup = false;
};

// The combo items every polygon frame uses.
namespace polygonui {
extern const char* const kPolarityItems;
extern const char* const kEdgeModeItems;
extern const char* const kEdgeSelectItems;
extern const char* const kThreeEdgeSelectItems;
extern const char* const kMatchTypeItems;
}  // namespace polygonui

struct TPolygonFrameOptions {
  const char* PathEdit = "ePathfile";
  const char* PathBrowse = "bBrowsePathfile";
  bool SnapToModel = false;      // "Snap to model (replace polygons with best match)"
  bool AutoFit = false;          // the "Autofit polygons" panel over the editor
  bool AddPolygonPage = false;   // the inner "Add polygon" page
  bool PolygonSubPages = false;  // the editor on an inner "Polygons" page (with "Add polygon")
  bool CustomMatch = false;      // the editor's custom match command
  int CustomTraceOptions = 0;    // options of the custom trace dialog
  int PreviewPenStyle = 2;       // pen style of the "Add polygon" preview
  const char* FillPage = nullptr;  // the inner page ToolToControls shows ("Advanced/Match")
  bool PageChangeReadsClipboard = true;  // a page change runs ClipboardChanged (else clipboard changes only)
  std::vector<std::string> RowPages;   // pages (besides the polygon pages) with their groups in a row
  std::vector<std::string> RowGroups;  // groups (besides "Autofit") with their controls in a row, across the page
};

class TPolygonFrameBase : public TCustomCheckerToolConfig {
  Q_OBJECT

 public:
  TPolygonFrameBase(QWidget* parent, const char* objectName, const std::vector<std::string>& pages,
                    std::vector<TPolygonBinding> bindings, TPolygonFrameOptions options);
  ~TPolygonFrameBase() override;

  bool Sizeable() const override { return true; }
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  // The key-bound controls, as the frame was built from them.
  const std::vector<TPolygonBinding>& Bindings() const { return bindings_; }

  // ---- the controls by object name ----
  QWidget* Control(const std::string& name) const;
  QLineEdit* EditOf(const std::string& name) const;
  QCheckBox* CheckOf(const std::string& name) const;
  QRadioButton* RadioOf(const std::string& name) const;
  QComboBox* ComboOf(const std::string& name) const;
  QLabel* LabelOf(const std::string& name) const;   // the label of an edit
  QLabel* SuffixOf(const std::string& name) const;  // the label after it
  // The page (or inner page) and a group of it, made when missing.
  QWidget* Page(const std::string& page);
  QGridLayout* GroupLayout(const std::string& page, const std::string& group);

  QComboBox* cbReference = nullptr;
  TStrArrEdit4* StrArrEdit = nullptr;
  TOverlayColorSelector* OverlayColorSelector = nullptr;
  QTabWidget* pcPolygons = nullptr;
  QPushButton *bLoad = nullptr, *bSave = nullptr, *bBrowsePath = nullptr, *bShowTrace = nullptr;
  QPushButton *bSnapToModel = nullptr, *bDefaultTrace = nullptr, *bCopyPolygon = nullptr, *bAddPolygon = nullptr;
  QPushButton* bPasteXYA = nullptr;
  // The search page's buttons (the matching tools with a search).
  QPushButton *bPastePositions = nullptr, *bCopyPositions = nullptr, *bMakeGrid = nullptr;
  QPushButton *bGetCenter = nullptr, *bPasteCenter = nullptr, *bCopyCenter = nullptr;

  // ---- handlers, public so that hosts and tests drive them like the user ----
  void LoadClick();
  void SaveClick();
  void BrowsePathClick();
  void ShowTraceClick();
  void SnapToModelClick();
  void DefaultTraceClick();
  void CopyPolygonClick();
  void AddPolygonClick();
  // One clipboard point sets the base point's edits, two also its rotation.
  void PasteXYAClick();
  // Clipboard changes, page changes, "Rectangle" and "Circle": the shape preview on the "Add
  // polygon" page, the automatic fit of a clipboard line on the polygon editor's page.
  void ClipboardChanged();
  // The tool's adjusted polygon to the clipboard (as an open line).
  void AdjustedPolygonMessage();
  // The search page: the positions memo from and to the clipboard, the centre the last run
  // used, the centre from and to the clipboard.
  void PastePositionsClick();
  void CopyPositionsClick();
  void GetCenterClick();
  void PasteCenterClick();
  void CopyCenterClick();
  // The grid's points (x varying slowest) into the positions memo.
  void WritePositions(const XYfArr& points);
  void EnableAll();
  // Refills the base point's polygon combo with "1" … n, keeping the selection in range.
  void FillCenterPolygonCombo();
  bool IsPolygonsPage() const;
  bool IsAddPolygonPage() const;
  QDialog* SampleDlg() const;
  // The shape of the "Add polygon" page in the tool's incoming coordinates; raises
  // EConvertError for an edit without a number.
  XYfArr ShapePolygon() const;

 protected:
  TPolygonToolBase* PolygonTool() const;
  // The tool's custom trace record as its defaults (version 4 first).
  virtual floatArr DefaultTraceRecord(const TPolygonToolBase& tool) const;
  virtual floatArr DefaultMatchRecord(const TPolygonToolBase& tool) const;
  // Frame parts beyond the table: shown, checked, written, enabled.
  virtual void LoadOwn(TPolygonToolBase&) {}
  virtual void ValidateOwn(TPolygonToolBase&) {}
  virtual void StoreOwn(TPolygonToolBase&) {}
  virtual void EnableOwn() {}
  // The centre "Get current" shows: the centre keys' values.
  virtual XYf CurrentCenter(const TPolygonToolBase& tool) const;
  // The editor's polygon list changed: the base point's polygon combo follows.
  virtual void PolygonsChanged() { FillCenterPolygonCombo(); }
  // Names of the base point's edits for the paste button.
  std::string OriginXEdit = "eOriginX", OriginYEdit = "eOriginY", RotationEdit = "eRotation";
  // The search page's buttons in its groups "Positions", "Regular grid" and "Rotation/scale
  // center"; the centre's keys.
  void BuildSearchButtons(const std::string& page, const std::string& centerXKey, const std::string& centerYKey);

 private:
  void BuildBindings();
  void BuildPolygonsPage();
  void Bind(TPolygonToolBase& t);
  void InstallHooks(TPolygonToolBase& t);
  void RemoveHooks();
  QAbstractButton* BrowseOf(const std::string& name) const;
  bool IsRowPage(const std::string& page) const;
  bool IsRowGroup(const std::string& group) const;

  std::vector<TPolygonBinding> bindings_;
  TPolygonFrameOptions options_;
  std::map<std::string, QWidget*> controls_;
  std::map<std::string, QWidget*> pages_;
  std::map<std::string, QGridLayout*> groups_;
  std::map<std::string, QVBoxLayout*> pageLayouts_;
  std::map<std::string, QHBoxLayout*> rows_;
  std::map<std::string, QButtonGroup*> radioGroups_;
  std::unique_ptr<ISampleChart> sample_;
  std::unique_ptr<IPolygonSampleChart> chart_;
  bool loading_ = false;
  std::string centerXKey_, centerYKey_;
};

// Registers the frames of the polygon tools (once); true when done.
bool RegisterPolygonFrames();

}  // namespace zyl
