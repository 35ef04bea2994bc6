// The frame in which users list, create, edit, rename, order, activate, run, copy and
// paste the named scripts of one owner.  It runs nothing itself: defining, removing and
// running go to the owner through events.
#pragma once

#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scripting/ScriptList.h"
#include "scripting/ui/PythonEditor.h"

class QAction;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace zyl {

class IXInifile;
class TScriptEditor;

class TScriptView : public QWidget {
  Q_OBJECT
 public:
  using TNameEvent = std::function<bool(TScriptView*, const std::string& name)>;
  using TExecuteEvent = std::function<bool(TScriptView*, const std::string& name, const std::string& text)>;
  using TChangeEvent = std::function<void(TScriptView*)>;

  explicit TScriptView(QWidget* parent = nullptr);
  ~TScriptView() override;

  TScriptList& List() { return *list_; }
  // Created on first use.
  TScriptEditor* Editor() const { return editor_.get(); }
  TScriptEditor* EnsureEditor();

  TNameEvent OnDefineScript;
  TNameEvent OnUndefineScript;
  TNameEvent OnActivateScript;
  void SetOnExecuteScript(TExecuteEvent h);
  TChangeEvent OnChange;
  TPythonEditor::TInsertEvent OnInsertText;
  // New functions get a first parameter self; Run from the editor is off.
  bool ToolScriptMode = false;

  void SetCaptionVisible(bool visible);
  bool ShowButtons() const;
  void SetShowButtons(bool on);
  void SetShowButtonsActionVisible(bool visible);
  void SetHelp(const std::string& path, const std::string& topic);
  QRect EditorBounds;

  TScript* SelectedScript() const;
  void SelectScript(TScript* script);
  void Update();
  bool DefineScript(TScript* script);
  bool UndefineScript(TScript* script);
  void UndefineAll();
  void LoadFromConfig(IXInifile& ini, const std::string& base);
  void SaveToConfig(IXInifile& ini, const std::string& base);
  bool RunScript(const std::string& name, const std::string& params);
  void ExecuteInteractive(TScript* script);
  // Marks the script failed and, with the editor open, shows it at the line.
  bool ShowScriptError(const std::string& name, const std::string& message, int line);

  // The commands as the actions run them.
  void NewScript();
  void EditSelected();
  void RenameSelected();
  void DeleteSelected();
  void ToggleActive();
  void MoveSelected(int delta);
  void CopySelected();
  void Paste();
  // The editor's apply event.
  void ApplyFromEditor(const std::string& name);

  QAction* Action(const QString& name) const;
  QTreeWidget* ListView() const { return listView_; }
  void UpdateActions();

 private:
  QAction* MakeAction(const char* name, const QString& caption, void (TScriptView::*slot)());
  std::vector<TScript*> SelectedScripts() const;
  void FillRow(QTreeWidgetItem* item, TScript* script);
  void RefreshRow(TScript* script);
  QTreeWidgetItem* RowOf(const TScript* script) const;
  void Changed();
  void EditScript(TScript* script);

  std::unique_ptr<TScriptList> list_;
  std::unique_ptr<TScriptEditor> editor_;
  QLabel* caption_;
  QWidget* buttons_;
  QTreeWidget* listView_;
  QMenu* pm_;
  std::vector<QAction*> actions_;
  TExecuteEvent onExecute_;
  std::string helpPath_ = "Python";
  std::string helpTopic_ = "Default";
  bool selecting_ = false;
};

}  // namespace zyl
