// The base of every tool's configuration frame.
//
// How a tool family writes its frame (one file pair per tool, tools/<family>/ui):
//   class TBlobConfig : public TCustomCheckerToolConfig {
//     explicit TBlobConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
//       QWidget* setup = AddPage("tsSetup", "Setup");   // pages go before "Results"
//       ... build controls with their defined objectNames ...
//     }
//     void ToolToControls(TCustomCheckerTool& tool) override {
//       TCustomCheckerToolConfig::ToolToControls(tool);  // first: binds and shows the common part
//       ... show own settings (DynFloatToEdit and kin, pickers below) ...
//     }
//     void ValidateControls() override {                // throws, writes nothing
//       TCustomCheckerToolConfig::ValidateControls();
//       ... parse every edit the way ControlsToTool will ...
//     }
//     void ControlsToTool() override {
//       TCustomCheckerToolConfig::ControlsToTool();      // first
//       ... write own settings ...
//     }
//   };
//   registered with CheckerClassList().RegisterConfigFrame("TBlobConfig", factory) where the
//   factory creates the frame and runs ToolToControls(tool).
//
// The dialog (toolui/CheckerToolConfigDlg) applies as ValidateControls, ControlsToTool, its
// apply event, Update: a frame whose every parse happens in ValidateControls never leaves a
// tool half written.  Changed() asks the dialog to apply and execute at once.
#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "checker/ToolPickers.h"
#include "checker/ToolValues.h"
#include "platform/kravik/Kravik.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zyl {

class TChecker;
class TCustomCheckerTool;
class TVectorItem;
class TToolScriptList;
class TScriptView;

class TCustomCheckerToolConfig : public QWidget {
  Q_OBJECT

 public:
  explicit TCustomCheckerToolConfig(QWidget* parent = nullptr);
  ~TCustomCheckerToolConfig() override;

  // ---- the binding cycle ----
  // True when the hosting dialog shall be resizable.
  virtual bool Sizeable() const { return false; }
  // Binds the frame to the tool (the tool's open frame until the frame goes) and shows it.
  virtual void ToolToControls(TCustomCheckerTool& tool);
  // Parses every control as ControlsToTool will; raises (EConvertError and kin) with the
  // message the dialog shows.  Writes nothing.
  virtual void ValidateControls();
  // Writes the controls into the bound tool.
  virtual void ControlsToTool();
  // Refreshes the result rows (icons and values).
  virtual void Update();
  // Asks the hosting dialog to apply with execution.
  void Changed();
  // The bound tool's change hook while the frame is open (a tool action such as "Set ROI"
  // changed the tool): shows the tool again, then Changed().
  void ToolChangedByAction();

  TCustomCheckerTool* Tool() const { return tool_; }
  TChecker* Checker() const;
  kravik::ArrState ArrState() const;
  // The frame that edits the tool now, or none.
  static TCustomCheckerToolConfig* OpenFrameOf(const TCustomCheckerTool* tool);

  // ---- pages ----
  // A new page inserted after the tool's earlier pages, before "Results".
  QWidget* AddPage(const QString& objectName, const QString& caption);
  QTabWidget* PageControl() const { return pcConfig; }
  // When shown first, the tallest page takes more columns while the others would be left
  // half empty beside it (frameui::BalancePageHeights), up to this width; 0: pages as built.
  int BalancedPageWidth = 0;

  // ---- template marking ----
  void MarkTemplated(QWidget* control);
  void UnmarkTemplated(QWidget* control);
  // Told the colour of a marked control (the dialog shows its "Template based" label).
  std::function<void(const QColor&)> OnTemplateMarked;

  // ---- common combos ----
  void FillColorPlaneCombo(TCustomCheckerTool& tool, QComboBox* combo);
  void FillGuardCombo(TCustomCheckerTool& tool, QComboBox* combo);
  void ApplyGuardCombo(TCustomCheckerTool& tool, QComboBox* combo);
  void FillVariantCombo(TCustomCheckerTool& tool, QComboBox* combo);
  void ApplyVariantCombo(TCustomCheckerTool& tool, QComboBox* combo);
  void FillGroupCombo(TCustomCheckerTool& tool);

  // ---- results page ----
  void FillParameterList();
  void ShowResultReference();
  void ApplyResultReference();
  void LocalizationChanged(bool on);
  // The item of a result row.
  TVectorItem* RowItem(int row) const;

  // ---- pickers ----
  void FillReferenceCombo(TCustomCheckerTool& tool, int neededKinds, QComboBox* combo);
  void FillToolReferenceCombo(TCustomCheckerTool& tool, QComboBox* combo);
  void ApplyReferenceCombo(TCustomCheckerTool& tool, QComboBox* combo);
  void FillToolCombo(TCustomCheckerTool& tool, QComboBox* combo, const TCustomCheckerTool* selected);
  TCustomCheckerTool* GetComboTool(TCustomCheckerTool& tool, QComboBox* combo) const;
  // Compound result pickers: a tool combo and an item combo for one kind (extra: the 3D
  // flag of points and lines, the array kind of arrays).
  void SetupPicker(TPickKind kind, QComboBox* toolCombo, QComboBox* itemCombo,
                   const TVectorPointItem& ref, int extra, bool enabled);
  TVectorPointItem GetPicked(TPickKind kind, QComboBox* toolCombo, QComboBox* itemCombo,
                             int extra) const;
  void RefreshItems(TPickKind kind, QComboBox* toolCombo, QComboBox* itemCombo, int extra);
  void SetupPointPicker(QComboBox* t, QComboBox* i, const TVectorPointItem& r, bool is3D, bool en) {
    SetupPicker(TPickKind::Point, t, i, r, is3D, en);
  }
  TVectorPointItem GetPickedPoint(QComboBox* t, QComboBox* i, bool is3D) const {
    return GetPicked(TPickKind::Point, t, i, is3D);
  }
  void RefreshPointItems(QComboBox* t, QComboBox* i, bool is3D) {
    RefreshItems(TPickKind::Point, t, i, is3D);
  }
  void SetupLinePicker(QComboBox* t, QComboBox* i, const TVectorPointItem& r, bool is3D, bool en) {
    SetupPicker(TPickKind::Line, t, i, r, is3D, en);
  }
  TVectorPointItem GetPickedLine(QComboBox* t, QComboBox* i, bool is3D) const {
    return GetPicked(TPickKind::Line, t, i, is3D);
  }
  void RefreshLineItems(QComboBox* t, QComboBox* i, bool is3D) {
    RefreshItems(TPickKind::Line, t, i, is3D);
  }
  void SetupPlanePicker(QComboBox* t, QComboBox* i, const TVectorPointItem& r, bool en) {
    SetupPicker(TPickKind::Plane, t, i, r, 0, en);
  }
  TVectorPointItem GetPickedPlane(QComboBox* t, QComboBox* i) const { return GetPicked(TPickKind::Plane, t, i, 0); }
  void RefreshPlaneItems(QComboBox* t, QComboBox* i) { RefreshItems(TPickKind::Plane, t, i, 0); }
  void SetupCirclePicker(QComboBox* t, QComboBox* i, const TVectorPointItem& r, bool en) {
    SetupPicker(TPickKind::Circle, t, i, r, 0, en);
  }
  TVectorPointItem GetPickedCircle(QComboBox* t, QComboBox* i) const { return GetPicked(TPickKind::Circle, t, i, 0); }
  void RefreshCircleItems(QComboBox* t, QComboBox* i) { RefreshItems(TPickKind::Circle, t, i, 0); }
  void SetupTextPicker(QComboBox* t, QComboBox* i, const TVectorPointItem& r, bool en) {
    SetupPicker(TPickKind::Text, t, i, r, 0, en);
  }
  TVectorPointItem GetPickedText(QComboBox* t, QComboBox* i) const { return GetPicked(TPickKind::Text, t, i, 0); }
  void RefreshTextItems(QComboBox* t, QComboBox* i) { RefreshItems(TPickKind::Text, t, i, 0); }
  // kind: 1 float, 2 point, 3 3D point arrays.
  void SetupArrayPicker(QComboBox* t, QComboBox* i, const TVectorPointItem& r, int kind, bool en) {
    SetupPicker(TPickKind::Array, t, i, r, kind, en);
  }
  TVectorPointItem GetPickedArray(QComboBox* t, QComboBox* i, int kind) const {
    return GetPicked(TPickKind::Array, t, i, kind);
  }
  void RefreshArrayItems(QComboBox* t, QComboBox* i, int kind) { RefreshItems(TPickKind::Array, t, i, kind); }
  void FillResultCombo(TCustomCheckerTool& tool, QComboBox* combo, const std::string& caption);
  void SelectResultItem(TCustomCheckerTool& tool, QComboBox* combo, const TVectorItem* item);
  TVectorItem* GetComboResultItem(TCustomCheckerTool& tool, QComboBox* combo) const;

  // ---- value browser (the picker of dynamic parameters) ----
  // Lists the display names of the results of the tools before the tool; true and the
  // picked name in `text` on OK.
  bool BrowseValueItem(std::string& text);
  bool BrowseValueEdit(QLineEdit* edit);
  bool BrowseInnerValueItem(std::string& text);
  bool BrowseInnerValueEdit(QLineEdit* edit);

  // ---- region copy and paste (the clipboard is the system clipboard) ----
  void CopyText(const std::string& text);
  std::string PasteText() const;
  void CopyPointROI(QLineEdit* x, QLineEdit* y);
  void CopyLineROI(QLineEdit* x, QLineEdit* y, QLineEdit* length, QLineEdit* angle);
  void CopyCenterLineROI(QLineEdit* x, QLineEdit* y, QLineEdit* length, QLineEdit* angle);
  void CopyRadialLineROI(QLineEdit* x, QLineEdit* y, QLineEdit* inner, QLineEdit* outer,
                         QLineEdit* angle);
  void CopyOriginROI(QLineEdit* x, QLineEdit* y, QLineEdit* rotation);
  void CopyBoxROI(QLineEdit* cx, QLineEdit* cy, QLineEdit* sx, QLineEdit* sy);
  void CopyRotatedBoxROI(QLineEdit* cx, QLineEdit* cy, QLineEdit* sx, QLineEdit* sy,
                         QLineEdit* angle, float angleOffset);
  float BoxEditValue(QLineEdit* e) const;
  bool PastePointROI(QLineEdit* x, QLineEdit* y, bool clear);
  bool PasteLineROI(QLineEdit* x, QLineEdit* y, QLineEdit* length, QLineEdit* angle, bool clear);
  bool PasteCenterLineROI(QLineEdit* x, QLineEdit* y, QLineEdit* length, QLineEdit* angle,
                          bool clear);
  bool PasteRadialLineROI(QLineEdit* x, QLineEdit* y, QLineEdit* inner, QLineEdit* outer,
                          QLineEdit* angle, float ringWidth, bool clear);
  bool PasteOriginROI(QLineEdit* x, QLineEdit* y, QLineEdit* rotation, bool clear);
  bool PasteBoxROI(QLineEdit* cx, QLineEdit* cy, QLineEdit* sx, QLineEdit* sy, bool clear);
  bool PasteRotatedBoxROI(QLineEdit* cx, QLineEdit* cy, QLineEdit* sx, QLineEdit* sy,
                          QLineEdit* angle, float angleOffset, bool clear);
  // The page that edits the region; page changes of every tab widget holding it redraw the
  // preview.  Kind: 0 box, 1 rotated box, 2 circle.
  void SetRoiSheet(QWidget* sheet);
  QWidget* RoiSheet() const { return roiSheet_; }
  int RegionKind = 0;
  // Draws (or removes) the outline a paste would set, as the item "PasteROI".
  void ShowPasteRoiPreview();
  int RoiHookCount() const { return static_cast<int>(roiHooks_.size()); }

  // ---- controls (defined names; derived frames and tests reach them) ----
  QTabWidget* pcConfig;
  QWidget* tsGeneral;
  QTabWidget* pcGeneral;
  QWidget* tsGeneralIdentification;
  QWidget* tsGeneralScripts;
  QWidget* tsGeneralDescription;
  QWidget* tsResults;
  QGroupBox* gbGeneral;
  QCheckBox* cbActive;
  QLineEdit* eToolType;
  QLineEdit* eToolTemplate;
  QLineEdit* eToolName;
  QComboBox* cbConfigVariant;
  QLineEdit* eImageIndex;
  QPushButton* bImgIdxBrowse;
  QCheckBox* cbInheritImageIndex;
  QComboBox* cbColorPlane;
  QCheckBox* cbInheritColorPlane;
  QComboBox* cbGuard;
  QCheckBox* cbInvGuard;
  QLabel* LabelGroup;
  QComboBox* cbGroup;
  QToolButton* bAddGroup;
  QCheckBox* cbManualExecute;
  QCheckBox* cbThreaded;
  TScriptView* ScriptView;
  QPlainTextEdit* mDescription;
  QTreeWidget* lvParameters;
  QGroupBox* gbResultReference;
  QComboBox* cbResultReference;
  QMenu* pmParameters;
  QAction* aPrecision;
  QAction* aMeasurementUnit;
  QAction* aRefresh;
  QAction* aLocalized;

  // Handlers (public so hosts and tests drive them like the user).
  void InheritedClick();
  void bImgIdxBrowseClick();
  void bAddGroupClick();
  void aPrecisionExecute();
  void aMeasurementUnitExecute();
  void aLocalizedExecute();
  void pmParametersPopup();

 signals:
  void OnChange(TCustomCheckerToolConfig* sender);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildGeneral();
  void BuildResults();
  void SetRowIcon(QTreeWidgetItem* row, const TVectorItem* item);
  // The script list frame's events: the frame's scripts reach the tool at once.
  bool ScriptsChanged();
  bool RunToolScript(const std::string& name, const std::string& params);
  void DeletePreview();
  bool FirstPasteForm(const std::string& text, int form, float* v);

  TCustomCheckerTool* tool_ = nullptr;
  QWidget* roiSheet_ = nullptr;
  bool shownOnce_ = false;
  std::vector<QMetaObject::Connection> roiHooks_;
};

}  // namespace zyl
