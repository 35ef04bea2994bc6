// The script editor window: one tab per open script, each with a Python editor frame.
// Apply, cancel, execute and close go to the owner through events; the owner reports
// script errors back with ShowScript, which keeps the tab open with the message and the
// marked line.  Tabs are freed by a posted close, never inside one of their own handlers.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "scripting/ui/PythonEditor.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class QTabWidget;

namespace zyl {

class TScriptEditSheet : public QWidget {
  Q_OBJECT
 public:
  TScriptEditSheet(const QString& caption, QWidget* parent = nullptr);
  QString Caption() const { return caption_; }
  TPythonEditor* Editor;
  QString ErrorText;

 private:
  QString caption_;
};

class TScriptEditor : public QWidget {
  Q_OBJECT
 public:
  using TNotify = std::function<void(TScriptEditor*)>;
  using TApplyEvent = std::function<void(TScriptEditor*, const QString& scriptName)>;
  using TRunEvent = std::function<void(TScriptEditor*, const QString& scriptName)>;

  explicit TScriptEditor(QWidget* parent = nullptr);
  ~TScriptEditor() override;

  QString Context;
  bool ShowButtons() const;
  void SetShowButtons(bool on);
  void SetOnNew(TNotify h);
  void SetOnOpen(TNotify h);
  TNotify OnHelp;
  TPythonEditor::TInsertEvent OnInsert;
  TApplyEvent OnApply;
  TRunEvent OnRun;
  TNotify OnClosed;

  TScriptEditSheet* OpenScript(const QString& name, const QStringList& lines);
  // Opens (an open tab keeps its text), activates, shows the message and marks the
  // 1-based line (below 1 marks nothing), shows the window and focuses the editor.
  void ShowScript(const QString& name, const QStringList& lines, int line, const QString& message);
  TScriptEditSheet* FindSheet(const QString& name) const;
  void ScheduleClose(const QString& name, bool post);
  void ApplySheet(TScriptEditSheet* sheet);
  void CancelSheet(TScriptEditSheet* sheet, bool post);
  void CloseSheet(TScriptEditSheet* sheet, bool post);
  void ExecuteSheet(TScriptEditSheet* sheet);
  void ClearError(TScriptEditSheet* sheet);

  TScriptEditSheet* ActiveSheet() const;
  int SheetCount() const;
  TScriptEditSheet* Sheet(int i) const;
  QAction* Action(const QString& name) const;
  QString PanelText(int panel) const;
  const QStringList& PendingClose() const { return pendingClose_; }

  // Frees the scheduled tabs (what the posted close runs).
  void ProcessPendingClose();

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAction* MakeAction(const char* name, const QString& caption, std::function<void()> fn);
  void CloseAll();
  void ApplyAll();
  void CancelAll();
  void CloseAllButThis();
  void TabChanged();
  void Post();

  QWidget* panelButtons_;
  QStatusBar* statusBar_;
  QLabel* panels_[3];
  QTabWidget* pages_;
  QMenu* pm_;
  std::vector<QAction*> actions_;
  QStringList pendingClose_;
  TNotify onNew_, onOpen_;
  bool postQueued_ = false;
};

// Shared by every editor window of the process (on at start).
bool& ShowButtonsSetting();

}  // namespace zyl
