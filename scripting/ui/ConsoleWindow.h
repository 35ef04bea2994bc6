// The console window: shows the process-wide console's lines, runs its command line and
// offers clear, freeze, copy, save, print, stay-on-top and the history length.  Only the
// user-interface thread creates it; writers on any thread reach it through the console
// model, whose pieces arrive on the main thread.
#pragma once

#include <QWidget>

class QAction;
class QComboBox;
class QMenu;
class QPlainTextEdit;

namespace zyl {

class TConsoleForm;

class TConsoleWindow : public QWidget {
  Q_OBJECT
 public:
  // Binds to the console model (which must outlive the binding; see DestroyConsoleWindow).
  explicit TConsoleWindow(TConsoleForm* model, QWidget* parent = nullptr);
  ~TConsoleWindow() override;

  TConsoleForm* Model() const { return model_; }
  QPlainTextEdit* TextBox() const { return text_; }
  QComboBox* CommandLine() const { return command_; }
  QWidget* CommandPanel() const { return panel_; }
  QMenu* PopupMenu() const { return pm_; }
  QAction* MenuItem(const QString& objectName) const;
  // Shows the model's lines, caption and command line now.
  void Refresh();
  // Prepares the menu as popping it up does.
  void PreparePopup();

  void ClearText();
  void ToggleFreeze();
  void CopySelection();
  void CopyAll();
  void SaveLines();
  void PrintText();
  void ToggleOnTop();
  void AskHistoryLength();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ScheduleRefresh();
  void Unbind();
  friend void DestroyConsoleWindow();

  TConsoleForm* model_;
  QPlainTextEdit* text_;
  QWidget* panel_;
  QComboBox* command_;
  QMenu* pm_;
  bool refreshQueued_ = false;
};

// Creates the console model (when missing) and its window (when missing) on the calling
// thread, which must be the user-interface thread; the window follows SetConsoleVisible.
TConsoleWindow* CreateConsoleWindow();
TConsoleWindow* ConsoleWindow();
// Destroys the window, then the console model.
void DestroyConsoleWindow();

}  // namespace zyl
