// The frame in which every script is edited: a Python editor control with a toolbar and a
// context menu of editing commands, find and replace with remembered setups, block
// commenting, a marked error line, insertion of owner-chosen texts, a console toggle and
// the interpreter's help file.  A toolbar button shows only for an assigned event.
#pragma once

#include <QIcon>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class QsciScintilla;
class QsciLexerPython;

namespace zyl {

struct TFindTextSetup;

// Shared by every frame of the process; a change reaches every frame at once.
struct TEditorSettings {
  QString FontName = "Courier New";
  int FontSize = 10;
  bool LineNumbers = true;
};
const TEditorSettings& EditorSettings();
// Stores the settings and applies them to every frame (a font name only when not empty,
// a size only when above 0).
void SetEditorSettings(const QString& fontName, int fontSize, bool lineNumbers);

// The interpreter's help file (empty until set).
void SetPythonHelpFile(const QString& path);
QString PythonHelpFile();

// A toolbar button that owners register for every frame of the process; shown in frames
// whose context matches (an empty context matches every frame).
struct TUserButton {
  QString Context;
  QString Caption;
  QString Hint;
  QIcon Icon;  // null: the last base image
  std::function<void()> OnClick;
};
void RegisterUserButton(TUserButton button);
void ClearUserButtons();

class TPythonEditor : public QWidget {
  Q_OBJECT
 public:
  using TNotify = std::function<void(TPythonEditor*)>;
  // (sender, text in and out) → whether to insert.
  using TInsertEvent = std::function<bool(TPythonEditor*, QString& value)>;
  // (sender, 1-based line, 1-based column).
  using TCursorPosEvent = std::function<void(TPythonEditor*, int line, int col)>;

  explicit TPythonEditor(QWidget* parent = nullptr);
  ~TPythonEditor() override;

  QsciScintilla* Editor() const { return editor_; }
  bool Modified() const;
  void SetModified(bool modified);
  QStringList Lines() const;
  std::vector<std::string> LinesStd() const;
  // Replaces the text (one entry a line); the modified flag is left to the caller.
  void SetLines(const QStringList& lines);
  void SetLines(const std::vector<std::string>& lines);
  // Loads a UTF-8 text file; a file that cannot be read, holds binary data or is not valid
  // UTF-8 leaves the text as it was and answers false with the reason in `error`.
  bool LoadFromFile(const QString& fileName, QString& error);
  bool SaveToFile(const QString& fileName, QString& error) const;
  QFont EditorFont() const;
  bool ShowLineNumbers() const { return showLineNumbers_; }
  void SetShowLineNumbers(bool on);

  // Each setter shows its action's button only while the event is set.
  void SetOnNew(TNotify h);
  void SetOnOpen(TNotify h);
  void SetOnSave(TNotify h);
  void SetOnPrint(TNotify h);
  void SetOnApply(TNotify h);
  void SetOnExecute(TNotify h);
  void SetOnInsert(TInsertEvent h);
  TCursorPosEvent OnCursorPosChanged;

  QString UserButtonContext() const { return userContext_; }
  void SetUserButtonContext(const QString& context);
  int ErrorLine() const { return errorLine_; }
  // Marks the 1-based line white on red (0 unmarks); any change of the text unmarks it.
  void ShowErrorLine(int line);
  // Moves the caret to the 1-based line and scrolls it into view.
  void GotoLine(int line);
  // Asks for a line number (Ctrl+G) and goes there.
  void AskGotoLine();
  // The word at the caret, full stops included (module.name).
  QString DottedWordAtCaret() const;
  void NotifyCursorPos();
  void UpdateActions();
  void FocusEditor();

  // The commands, as the actions run them.
  void CommentBlock();
  void UncommentBlock();
  void Indent();
  void Unindent();
  void Find(bool replace);
  // Runs a search (and replace, by the setup's bits); false when nothing was found.
  bool DoSearch(TFindTextSetup& setup, bool backward);
  void FindNext();
  void FindPrevious();
  void Insert();
  void ChooseFont();
  void ToggleLineNumbers();

  // Every action by its defined name.
  QAction* Action(const QString& name) const;
  QToolBar* ToolBar() const { return toolBar_; }
  QMenu* ContextMenu() const { return pm_; }
  // The toolbar widget of an action or divider by name (tests).
  QAction* Divider(const QString& name) const;

 protected:
  void focusInEvent(QFocusEvent* e) override;

 private:
  QAction* MakeAction(const char* name, const QString& caption, const QString& hint, void (TPythonEditor::*slot)());
  void ApplyEditorSettings();
  void SetSearchShortcuts(bool on);
  void RunNotify(const TNotify& h);
  // One replacement confirmation; answers the message box result.
  int AskReplace(const QString& found, const QString& replacement);

  QToolBar* toolBar_;
  QsciScintilla* editor_;
  QsciLexerPython* lexer_;
  QMenu* pm_;
  std::vector<QAction*> actions_;
  QAction* tbDividerApply_;
  QAction* tbDividerCut_;
  QAction* tbDividerUser_;
  std::vector<QAction*> userButtons_;
  std::vector<std::function<void()>> userClicks_;
  TNotify onNew_, onOpen_, onSave_, onPrint_, onApply_, onExecute_;
  TInsertEvent onInsert_;
  QString userContext_;
  int errorLine_ = 0;
  bool showLineNumbers_ = true;
  bool forcedModified_ = false;
  int errorMarker_ = -1;
};

}  // namespace zyl
