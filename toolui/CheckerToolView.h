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

#include "checker/ToolClipboard.h"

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
  void aDetachTemplateExecute();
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
  // Refreshes the popup's enabling and captions (done each time it opens).
  void pmPopup();

  std::string ImportFolder, ExportFolder;
  std::vector<std::string> NameFilters, GroupFilters, TypeFilters, ReferenceFilters, GuardFilters;
  int ImageFilterIndex = 1;
  int NewToolPage = 0;
  int LastVisualization = 1;
  std::string HelpTopic = "Default", HelpPath = "ToolBox";
  std::vector<TConfigDialogHistory> DialogHistory;
  // A setting the owner may keep changed (columns, buttons, filters, visualisation).
  std::function<void(TCheckerToolView& sender)> OnViewChanged;

 private:
  QAction* MakeAction(const char* name, const QString& caption, const QString& hint = {},
                      const QKeySequence& key = {});
  void BuildActions();
  void BuildMenu();
  void BuildButtons(QWidget* panel);
  void DialogClosed(QWidget* dialog);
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
  QPointer<TCheckerToolDlg> newToolDialog_;
  QPointer<TCheckerToolConfigDlg> configDialog_;
  TCheckerClipboard clipboard_;
  int clipboardCount_ = 0;
  bool refreshing_ = false;
};

}  // namespace zyl
