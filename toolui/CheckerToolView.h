// The frame through which a user manages one tool list: the report list of its tools, the
// button panel, the popup menu with every command, row filters, the choice of which tools
// draw their overlays, and the New Tool and configuration dialogs it opens itself.
#pragma once

#include <QFrame>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "checker/CheckerClassList.h"
#include "checker/ToolClipboard.h"
#include "foundation/ArrBinding.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QModelIndex;
class QRadioButton;
class QToolButton;
class QTreeView;

namespace zyl {

class TChecker;
class TCheckerToolConfigDlg;
class TCheckerToolDlg;
class TCheckerToolModel;
class TCustomCheckerTool;

// The next free name of the list: the name itself while no tool bears it, else the name
// with the next free number (Blob → Blob1, Blob9 → Blob10, 123 → 123_1).
std::string NextToolName(TChecker& list, const std::string& name);

// The clipboard polygon of the image view that shows the image index, in pixels, with the
// point list's kind; empty without a view or points.
XYfArr PasteViewPoints(TChecker& list, int imageIndex, int& kind);
XYfArr PasteViewPoints(TChecker& list, int imageIndex);

// The active page of each page control of a configuration dialog, by tool name.
struct TConfigDialogHistory {
  std::string Name;
  std::vector<int> Pages;
};

class TCheckerToolView : public QFrame {
  Q_OBJECT

 public:
  explicit TCheckerToolView(QWidget* owner = nullptr);
  ~TCheckerToolView() override;

  void SetChecker(TChecker* list);
  TChecker* Checker() const { return checker_; }
  TCheckerToolModel* Model() const { return model_; }
  QTreeView* ListView() const { return lv_; }

  TCustomCheckerTool* SelectedTool() const;
  void SelectTool(TCustomCheckerTool* tool);
  std::vector<int> SelectedIndexes() const;
  std::vector<std::string> ToolNames(const std::vector<int>& indexes) const;
  bool EditTool(TCustomCheckerTool& tool);
  void RefreshList();
  // Index of the top visible row (0 when none); RestoreScroll brings it back after a rebuild.
  int TopRow() const;
  void RestoreScroll(int top);
  void Update();
  bool ShowButtons() const;
  void SetShowButtons(bool show);
  int ViewFilter() const;
  void SetViewFilter(int kind);
  int VisualizationMode() const;
  void SetVisualizationMode(int mode);
  bool IsDialogOpen() const;
  void UpdateActions();
  bool PassesFilter(const TCustomCheckerTool& tool) const;
  std::string NextToolName(const std::string& name) const;

  TCheckerToolDlg* NewToolDialog() const;
  TCheckerToolConfigDlg* ConfigDialog() const;
  TCheckerClipboard& Clipboard() { return clipboard_; }
  QAction* Action(const char* name) const;
  QMenu* PopupMenu() const { return pm_; }

  // Commands (their actions run them).
  void aNewExecute();
  void aEditExecute();
  void aExecuteExecute();
  void aRenameExecute();
  void aActivateExecute();
  void aUsedByExecute();
  void aCutExecute();
  void aCopyExecute();
  void aPasteNewExecute(bool fromImport = false);
  void PasteConfiguration(bool keepReferences);
  void aDeleteExecute();
  void aSelectAllExecute();
  void aEditClipboardExecute();
  void aUpExecute();
  void aDownExecute();
  void aMoveExecute();
  void aImportExecute();
  void ExportTools(const std::vector<int>* indexes);
  void aExportGroupExecute();
  void aSaveTemplateExecute();
  void aSaveAsTemplateExecute();
  void aAttachTemplateExecute();
  void aDetachTemplateExecute();
  // The class of the first selected tool when every selected tool is of it; none otherwise.
  TCheckerToolClass SelectionClass() const;
  // Sets another screen cursor (the hourglass during long commands); PopCursor restores the
  // one before.
  void PushCursor(Qt::CursorShape cursor);
  void PopCursor();
  std::vector<Qt::CursorShape> CursorStack;
  void aSetYesNo(const char* action);
  void aSetReferenceExecute();
  void aSetVariantExecute();
  void aSetGroupExecute();
  void aSetImageIndexExecute();
  void aSetColorPlaneExecute();
  void aSetGuardExecute();
  void aHelpExecute();
  bool ImportFromClipboard();
  void DeleteToolsAt(const std::vector<int>& indexes);
  void AddToolsFromDialog();
  // Sends the clipboard's point list to the tool as its region; false without points.
  bool SetRoiFromClipboard(TCustomCheckerTool& tool);
  // Refreshes the popup's enabling and captions (done each time it opens).
  void pmPopup();
  // Fills the "Tool" submenu with the tool's own actions (a toolbox's selected inner tool's);
  // none empties and disables it.
  void ShowToolActions(TCustomCheckerTool* tool);
  QMenu* ToolMenu() const { return toolMenu_; }

  std::string ImportFolder, ExportFolder;
  std::vector<std::string> NameFilters, GroupFilters, TypeFilters, ReferenceFilters, GuardFilters;
  int ImageFilterIndex = 1;
  int NewToolPage = 0;
  int LastVisualization = 1;
  std::string HelpTopic = "Default", HelpPath = "ToolBox";
  std::vector<TConfigDialogHistory> DialogHistory;
  // A setting the owner may keep changed (columns, buttons, filters, visualisation).
  std::function<void(TCheckerToolView& sender)> OnViewChanged;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAction* MakeAction(const char* name, const QString& caption, const QString& hint = {},
                      const QKeySequence& key = {});
  void BuildActions();
  void BuildMenu();
  void BuildButtons(QWidget* panel);
  void DialogClosed(QWidget* dialog);
  // The owner of the view's two dialogs: inside a toolbox's configuration dialog that
  // dialog, so that disabling its frame leaves them enabled; else the view.
  QWidget* DialogOwner();
  void cbViewFilterChange();
  void cbFilterChange();
  void StoreFilterItems();
  std::vector<std::string>* FilterList(int kind);
  void SelectionChanged();
  TCustomCheckerTool* ToolAboveSelection() const;
  TCustomCheckerTool* ToolBelowSelection() const;
  std::vector<int> SelectedRows() const;
  void SelectToolsByName(const std::vector<std::string>& names);
  void MoveSelection(int target);
  void ApplyVisualization();
  // The tool whose actions the "Tool" submenu offers now.
  TCustomCheckerTool* ToolMenuTool() const;
  // The view lies on the current page of every page control that holds it.
  bool OnActivePages() const;
  int VisibleRowCount() const;

  TChecker* checker_ = nullptr;
  TCheckerToolModel* model_ = nullptr;
  QTreeView* lv_ = nullptr;
  QWidget* panelButtons_ = nullptr;
  QComboBox* cbViewFilter_ = nullptr;
  QComboBox* cbFilter_ = nullptr;
  QCheckBox* cbFilters_ = nullptr;
  QMenu* pm_ = nullptr;
  QMenu* toolMenu_ = nullptr;
  QMenu* pasteMenu_ = nullptr;
  std::map<std::string, QAction*> actions_;
  std::vector<QAction*> toolActions_;
  QPointer<TCheckerToolDlg> newToolDialog_;
  QPointer<TCheckerToolConfigDlg> configDialog_;
  TCheckerClipboard clipboard_;
  int clipboardCount_ = 0;
  bool refreshing_ = false;
  bool headerPressed_ = false, columnDragged_ = false;
};

}  // namespace zyl
