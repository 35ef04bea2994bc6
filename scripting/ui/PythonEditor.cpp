/*
 * A script editing frame: a QScintilla control under a tool bar, with named actions that serve the
 * tool bar, the popup menu and the shortcuts alike. The constructor makes the actions first, since
 * the later wiring and UpdateActions look them up by name. Editor signals flow into UpdateActions
 * and NotifyCursorPos, which keep buttons and listeners in step. Settings, help file and user
 * buttons are process-wide statics, and a settings change reaches the open frames through a
 * subscriber list. Searches run from Find, FindNext or FindPrevious into DoSearch, using the
 * setups shared with the dialogs.
 */
#include "foundation/ui/FormUtils.h"
#include "scripting/ui/PythonEditor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QFocusEvent>
#include <QFontDialog>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#include <Qsci/qscilexerpython.h>
#include <Qsci/qsciscintilla.h>

#include "foundation/NotificationSubscribers.h"
#include "foundation/OutsideInput.h"
#include "foundation/ui/Prompt.h"
#include "foundation/ui/SharedDialogs.h"
#include "scripting/Console.h"
#include "scripting/ui/FindTextDlg.h"

namespace zyl {

namespace {

constexpr int kErrorMarker = 1;
constexpr int kErrorIndicator = 8;

TEditorSettings& Settings() {
  static TEditorSettings s;
  return s;
}

TNotificationSubscriberList& SettingsSubscribers() {
  static TNotificationSubscriberList l;
  return l;
}

QString& HelpFile() {
  static QString f;
  return f;
}

std::vector<TUserButton>& UserButtons() {
  static std::vector<TUserButton> b;
  return b;
}

// The 1-based column of the first non-blank character of a line's text, -1 when blank.
int FirstNonBlank(const QString& line) {
  // The result is a zero-based index, which CommentBlock hands to insertAt and UncommentBlock uses
  // to index the text: for "  x" it is 2. Line ends are tested because the control returns a line
  // together with its end.
  for (int i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (c == '\r' || c == '\n') return -1;
    if (c != ' ' && c != '\t') return i;
  }
  return -1;
}

bool IsDottedWordChar(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '.'; }

}  // namespace

const TEditorSettings& EditorSettings() { return Settings(); }

// An empty name or a size of zero or less keeps the current value. The size check matters for
// ChooseFont, since QFont::pointSize gives -1 for a font sized in pixels. The notification comes
// last, when the new values are in place for ApplyEditorSettings to read.
void SetEditorSettings(const QString& fontName, int fontSize, bool lineNumbers) {
  if (!fontName.isEmpty()) Settings().FontName = fontName;
  if (fontSize > 0) Settings().FontSize = fontSize;
  Settings().LineNumbers = lineNumbers;
  SettingsSubscribers().Notify(nullptr);
}

// The editor's constructor checks this path once to decide whether the help action is shown, so
// set it before creating editors.
void SetPythonHelpFile(const QString& path) { HelpFile() = path; }
QString PythonHelpFile() { return HelpFile(); }

void RegisterUserButton(TUserButton button) { UserButtons().push_back(std::move(button)); }
void ClearUserButtons() { UserButtons().clear(); }

TPythonEditor::TPythonEditor(QWidget* parent) : QWidget(parent) {
  setObjectName("TPythonEditor");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  toolBar_ = new QToolBar(this);
  toolBar_->setObjectName("ToolBar");
  toolBar_->setIconSize(QSize(16, 16));
  toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  editor_ = new QsciScintilla(this);
  editor_->setObjectName("Editor");
  layout->addWidget(toolBar_);
  layout->addWidget(editor_, 1);

  lexer_ = new QsciLexerPython(editor_);
  lexer_->setObjectName("SynPythonSyn");
  editor_->setLexer(lexer_);
  // Python behaviour: indent 2, spaces for tabs, Tab and Shift+Tab indent a selection.
  editor_->setIndentationWidth(2);
  editor_->setTabWidth(2);
  editor_->setIndentationsUseTabs(false);
  editor_->setAutoIndent(true);
  editor_->setTabIndents(true);
  editor_->setBackspaceUnindents(true);
  editor_->setUtf8(true);
  editor_->setEolMode(QsciScintilla::EolUnix);
  editor_->setMarginType(0, QsciScintilla::NumberMargin);
  editor_->setMarginsFont(QFont("Terminal", 8));
  editor_->markerDefine(QsciScintilla::Background, kErrorMarker);
  editor_->setMarkerBackgroundColor(QColor(255, 0, 0), kErrorMarker);
  editor_->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, kErrorIndicator, QsciScintillaBase::INDIC_TEXTFORE);
  editor_->SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, kErrorIndicator, 0xFFFFFFL);
  editor_->setContextMenuPolicy(Qt::CustomContextMenu);

  auto sicon = [this](QStyle::StandardPixmap p) { return style()->standardIcon(p); };
  auto theme = [](const char* name) { return QIcon::fromTheme(name); };
  // A null slot leaves the action without a function from MakeAction. The run calls below wire
  // those actions, apart from aHelp, which the constructor hides.
  struct Def {
    const char* name;
    const char* caption;
    const char* hint;
    void (TPythonEditor::*slot)();
    QIcon icon;
  };
  const std::vector<Def> defs = {
      {"aNew", "New", "", nullptr, sicon(QStyle::SP_FileIcon)},
      {"aOpen", "Open", "", nullptr, sicon(QStyle::SP_DirOpenIcon)},
      {"aSave", "Save", "", nullptr, sicon(QStyle::SP_DialogSaveButton)},
      {"aPrint", "Print", "", nullptr, theme("document-print")},
      {"aApply", "Apply", "", nullptr, sicon(QStyle::SP_DialogApplyButton)},
      {"aExecute", "Execute", "", nullptr, sicon(QStyle::SP_MediaPlay)},
      {"aCut", "Cut", "cut selection", nullptr, theme("edit-cut")},
      {"aCopy", "Copy", "copy to clipboard", nullptr, theme("edit-copy")},
      {"aPaste", "Paste", "paste from clipboard", nullptr, theme("edit-paste")},
      {"aUndo", "Undo", "undo last changes", nullptr, theme("edit-undo")},
      {"aUnIndent", "Unindent", "unindent selection", &TPythonEditor::Unindent, sicon(QStyle::SP_ArrowLeft)},
      {"aIndent", "Indent", "indent selection", &TPythonEditor::Indent, sicon(QStyle::SP_ArrowRight)},
      {"aFind", "Find", "", nullptr, theme("edit-find")},
      {"aFindPrev", "", "find previous", &TPythonEditor::FindPrevious, sicon(QStyle::SP_ArrowUp)},
      {"aFindNext", "", "find next", &TPythonEditor::FindNext, sicon(QStyle::SP_ArrowDown)},
      {"aReplace", "Replace", "", nullptr, theme("edit-find-replace")},
      {"aInsert", "Insert..", "insert text", &TPythonEditor::Insert, theme("insert-text")},
      {"aConsoleWindow", "Console window", "show/hide console window", nullptr, sicon(QStyle::SP_ComputerIcon)},
      {"aPythonHelp", "Python Help", "load Python Help", nullptr, sicon(QStyle::SP_DialogHelpButton)},
      {"aCommentBlock", "Comment block", "", &TPythonEditor::CommentBlock, QIcon()},
      {"aUncommentBlock", "Uncomment block", "", &TPythonEditor::UncommentBlock, QIcon()},
      {"aFont", "Font", "", &TPythonEditor::ChooseFont, QIcon()},
      {"aLineNumbers", "Line numbers", "show/hide line numbers", &TPythonEditor::ToggleLineNumbers, QIcon()},
      {"aSelectAll", "Select all", "", nullptr, QIcon()},
      {"aHelp", "Help", "", nullptr, QIcon()},
      {"aGotoLine", "Go to line", "go to a line number", &TPythonEditor::AskGotoLine, QIcon()},
  };
  for (const Def& d : defs) {
    QAction* a = MakeAction(d.name, d.caption, d.hint, d.slot);
    if (!d.icon.isNull()) a->setIcon(d.icon);
    if (QString(d.caption).isEmpty()) a->setText(d.hint);
  }
  // Finds the action by name, so it must come after the loop above. The handlers read members such
  // as onNew_ when triggered, so a callback installed after construction still takes effect.
  auto run = [this](const char* name, std::function<void()> fn) {
    connect(Action(name), &QAction::triggered, this, [fn = std::move(fn)] { fn(); });
  };
  run("aNew", [this] { RunNotify(onNew_); });
  run("aOpen", [this] { RunNotify(onOpen_); });
  run("aSave", [this] { RunNotify(onSave_); });
  run("aPrint", [this] { RunNotify(onPrint_); });
  run("aApply", [this] { RunNotify(onApply_); });
  run("aExecute", [this] { RunNotify(onExecute_); });
  run("aCut", [this] { editor_->cut(); FocusEditor(); });
  run("aCopy", [this] { editor_->copy(); FocusEditor(); });
  run("aPaste", [this] { editor_->paste(); FocusEditor(); });
  run("aUndo", [this] { editor_->undo(); FocusEditor(); });
  run("aSelectAll", [this] { editor_->selectAll(true); FocusEditor(); });
  run("aFind", [this] { Find(false); });
  run("aReplace", [this] { Find(true); });
  run("aConsoleWindow", [] { SetConsoleVisible(!IsConsoleVisible()); });
  run("aPythonHelp", [] {
    if (!HelpFile().isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(HelpFile()));
  });
  // Must come before ApplyEditorSettings, which ticks the action through SetShowLineNumbers:
  // setChecked does nothing on an action that is not checkable.
  Action("aLineNumbers")->setCheckable(true);

  // Frame-wide shortcuts: they work only while the focus is inside this frame, so frames
  // on one form do not compete.
  for (const char* n : {"aFind", "aFindNext", "aFindPrev", "aReplace", "aPythonHelp", "aUnIndent", "aIndent", "aGotoLine"}) {
    addAction(Action(n));
    Action(n)->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  }
  SetSearchShortcuts(true);
  Action("aPythonHelp")->setShortcut(QKeySequence(Qt::Key_F1));
  Action("aGotoLine")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));

  // Framed buttons, as the frames' tool bars have: a tool bar's own buttons are flat, and one
  // whose icon the platform lacks then shows its caption as plain text.
  auto addFramed = [this](QAction* a) {
    toolBar_->addAction(a);
    if (auto* b = qobject_cast<QToolButton*>(toolBar_->widgetForAction(a))) b->setAutoRaise(false);
  };
  auto add = [&](const char* n) { addFramed(Action(n)); };
  add("aNew");
  add("aOpen");
  add("aSave");
  add("aPrint");
  tbDividerApply_ = toolBar_->addSeparator();
  tbDividerApply_->setObjectName("tbDividerApply");
  add("aApply");
  add("aExecute");
  tbDividerCut_ = toolBar_->addSeparator();
  tbDividerCut_->setObjectName("tbDividerCut");
  add("aCut");
  add("aCopy");
  add("aPaste");
  add("aUndo");
  toolBar_->addSeparator();
  add("aUnIndent");
  add("aIndent");
  toolBar_->addSeparator();
  add("aFind");
  add("aFindPrev");
  add("aFindNext");
  add("aReplace");
  toolBar_->addSeparator();
  add("aInsert");
  add("aConsoleWindow");
  add("aPythonHelp");
  tbDividerUser_ = toolBar_->addSeparator();
  tbDividerUser_->setObjectName("tbDividerUser");
  for (const TUserButton& b : UserButtons()) {
    auto* a = new QAction(b.Caption, this);
    a->setObjectName("TUserToolButton");
    a->setToolTip(b.Hint.isEmpty() ? b.Caption : b.Hint);
    a->setIcon(b.Icon.isNull() ? Action("aPythonHelp")->icon() : b.Icon);
    a->setProperty("context", b.Context);
    // Copied out of the registry entry, so the button keeps working after ClearUserButtons has
    // emptied the list that b refers to.
    auto click = b.OnClick;
    connect(a, &QAction::triggered, this, [click] {
      if (click) click();
    });
    addFramed(a);
    userButtons_.push_back(a);
  }
  // Every button stays in view (none hides behind the tool bar's overflow arrow): the frame
  // is at least as wide as its tool bar.
  toolBar_->setMinimumWidth(toolBar_->sizeHint().width());

  pm_ = new QMenu(this);
  pm_->setObjectName("pm");
  for (const char* n : {"aInsert", "aUndo", "-", "aCut", "aCopy", "aPaste", "-", "aSelectAll", "-", "aCommentBlock",
                        "aUncommentBlock", "-", "aFont", "aLineNumbers", "aConsoleWindow", "-", "aHelp", "aPythonHelp"}) {
    if (QString(n) == "-")
      pm_->addSeparator();
    else
      pm_->addAction(Action(n));
  }
  connect(editor_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu(*pm_, editor_->mapToGlobal(p)); });

  // An edit makes the error position stale, so the highlight goes at the first change. Loading
  // text counts as a change too: set the text first and call ShowErrorLine afterwards, or the mark
  // is cleared at once.
  connect(editor_, &QsciScintilla::textChanged, this, [this] {
    if (errorLine_ != 0) ShowErrorLine(0);
    UpdateActions();
  });
  connect(editor_, &QsciScintilla::cursorPositionChanged, this, [this](int, int) { NotifyCursorPos(); });
  connect(editor_, &QsciScintilla::selectionChanged, this, [this] { UpdateActions(); });
  connect(editor_, &QsciScintilla::modificationChanged, this, [this](bool) { NotifyCursorPos(); });
  if (QClipboard* cb = QApplication::clipboard()) connect(cb, &QClipboard::dataChanged, this, [this] { UpdateActions(); });

  Action("aHelp")->setVisible(false);
  const bool help = !HelpFile().isEmpty() && QFileInfo::exists(HelpFile());
  Action("aPythonHelp")->setVisible(help);
  Action("aPythonHelp")->setEnabled(help);
  SetUserButtonContext(QString());
  SettingsSubscribers().Subscribe(this, [this](const void*) { ApplyEditorSettings(); });
  ApplyEditorSettings();
  UpdateActions();
}

// The subscription captures this, so it has to end with the object; a later settings change would
// otherwise call into a destroyed editor.
TPythonEditor::~TPythonEditor() { SettingsSubscribers().Unsubscribe(this); }

QAction* TPythonEditor::MakeAction(const char* name, const QString& caption, const QString& hint,
                                   void (TPythonEditor::*slot)()) {
  std::function<void()> fn;
  if (slot) fn = [this, slot] { (this->*slot)(); };
  return NewNamedAction(this, actions_, name, caption, hint, std::move(fn), false);
}

QAction* TPythonEditor::Action(const QString& name) const { return FindNamedAction(actions_, name); }

QAction* TPythonEditor::Divider(const QString& name) const {
  for (QAction* a : {tbDividerApply_, tbDividerCut_, tbDividerUser_})
    if (a->objectName() == name) return a;
  return nullptr;
}

void TPythonEditor::RunNotify(const TNotify& h) {
  if (h) h(this);
}

bool TPythonEditor::Modified() const { return forcedModified_ || editor_->isModified(); }

void TPythonEditor::SetModified(bool modified) {
  // the editor control only clears its flag; a text marked as changed is kept here
  forcedModified_ = modified;
  if (!modified) editor_->setModified(false);
  NotifyCursorPos();
}

// Drops one empty piece at the end, which a final line feed leaves behind: "a\nb\n" gives a and b,
// "a\n\n" gives a and an empty line, and empty text gives an empty list.
QStringList TPythonEditor::Lines() const {
  QString t = editor_->text();
  t.replace("\r\n", "\n");
  QStringList l = t.split('\n');
  if (!l.isEmpty() && l.back().isEmpty()) l.removeLast();
  return l;
}

std::vector<std::string> TPythonEditor::LinesStd() const {
  std::vector<std::string> r;
  for (const QString& l : Lines()) r.push_back(l.toStdString());
  return r;
}

void TPythonEditor::SetLines(const QStringList& lines) {
  editor_->setText(lines.join('\n'));
  editor_->setModified(false);
  forcedModified_ = false;
}

void TPythonEditor::SetLines(const std::vector<std::string>& lines) {
  QStringList l;
  for (const std::string& s : lines) l << QString::fromStdString(s);
  SetLines(l);
}

// The checks run before setText, so a file that cannot be opened, holds a zero byte or is not
// valid UTF-8 leaves the present text untouched, sets error and returns false.
bool TPythonEditor::LoadFromFile(const QString& fileName, QString& error) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) {
    error = QString("Cannot open file \"%1\": %2").arg(fileName, f.errorString());
    return false;
  }
  const QByteArray data = f.readAll();
  // A zero byte is valid UTF-8, so the decoder would not reject such a file.
  if (data.contains('\0')) {
    error = QString("\"%1\" is not a text file.").arg(fileName);
    return false;
  }
  QStringDecoder decoder(QStringDecoder::Utf8);
  QString text = decoder.decode(data);
  if (decoder.hasError()) {
    error = QString("\"%1\" holds a byte sequence that is not valid UTF-8 text.").arg(fileName);
    return false;
  }
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  // Pairs go first: if single carriage returns were converted before them, "a\r\nb" would become
  // "a\n\nb" and gain an empty line.
  text.replace("\r\n", "\n");
  text.replace('\r', '\n');
  editor_->setText(text);
  editor_->setModified(false);
  forcedModified_ = false;
  return true;
}

bool TPythonEditor::SaveToFile(const QString& fileName, QString& error) const {
  // written beside the file and renamed over it: a failed write keeps the old file
  const QByteArray data = editor_->text().toUtf8();
  std::string why;
  if (!WriteFileAtomic(QFile::encodeName(fileName).toStdString(), std::string_view(data.constData(), data.size()), &why)) {
    error = QString("Cannot write file \"%1\": %2").arg(fileName, QString::fromStdString(why));
    return false;
  }
  return true;
}

QFont TPythonEditor::EditorFont() const { return lexer_->font(QsciLexerPython::Default); }

// Changes this editor alone; ToggleLineNumbers adds the step that shares the choice. The margin is
// made as wide as five digits, and width 0 closes it.
void TPythonEditor::SetShowLineNumbers(bool on) {
  showLineNumbers_ = on;
  editor_->setMarginLineNumbers(0, on);
  editor_->setMarginWidth(0, on ? QString("00000") : QString());
  if (!on) editor_->setMarginWidth(0, 0);
  Action("aLineNumbers")->setChecked(on);
}

void TPythonEditor::ApplyEditorSettings() {
  const TEditorSettings& s = Settings();
  QFont f(s.FontName, s.FontSize);
  f.setStyleHint(QFont::Monospace);
  lexer_->setDefaultFont(f);
  lexer_->setFont(f);
  // every style takes the font; comments green
  for (int style = 0; style < 128; ++style) lexer_->setFont(f, style);
  for (int style : {QsciLexerPython::Comment, QsciLexerPython::CommentBlock})
    lexer_->setColor(QColor(0, 128, 0), style);
  editor_->setLexer(lexer_);
  editor_->markerDefine(QsciScintilla::Background, kErrorMarker);
  editor_->setMarkerBackgroundColor(QColor(255, 0, 0), kErrorMarker);
  SetShowLineNumbers(s.LineNumbers);
}

void TPythonEditor::SetOnNew(TNotify h) { onNew_ = std::move(h); UpdateActions(); }
void TPythonEditor::SetOnOpen(TNotify h) { onOpen_ = std::move(h); UpdateActions(); }
void TPythonEditor::SetOnSave(TNotify h) { onSave_ = std::move(h); UpdateActions(); }
void TPythonEditor::SetOnPrint(TNotify h) { onPrint_ = std::move(h); UpdateActions(); }
void TPythonEditor::SetOnApply(TNotify h) { onApply_ = std::move(h); UpdateActions(); }
void TPythonEditor::SetOnExecute(TNotify h) { onExecute_ = std::move(h); UpdateActions(); }
void TPythonEditor::SetOnInsert(TInsertEvent h) { onInsert_ = std::move(h); UpdateActions(); }

// Derives the actions' state afresh from the callbacks, selection, undo history and clipboard, so
// repeated calls do no harm. The dividers follow their neighbours: with just onSave_ set, the
// Apply divider shows and the Cut divider stays hidden, so the two do not stand side by side.
void TPythonEditor::UpdateActions() {
  const bool file = onNew_ || onOpen_ || onSave_ || onPrint_;
  Action("aNew")->setVisible(static_cast<bool>(onNew_));
  Action("aOpen")->setVisible(static_cast<bool>(onOpen_));
  Action("aSave")->setVisible(static_cast<bool>(onSave_));
  Action("aPrint")->setVisible(static_cast<bool>(onPrint_));
  tbDividerApply_->setVisible(file);
  Action("aApply")->setVisible(static_cast<bool>(onApply_));
  Action("aExecute")->setVisible(static_cast<bool>(onExecute_));
  tbDividerCut_->setVisible(file && (onApply_ || onExecute_));
  const bool sel = editor_->hasSelectedText();
  for (const char* n : {"aCut", "aCopy", "aUnIndent", "aIndent"}) Action(n)->setEnabled(sel);
  Action("aUndo")->setEnabled(editor_->isUndoAvailable());
  Action("aPaste")->setEnabled(editor_->SendScintilla(QsciScintillaBase::SCI_CANPASTE) != 0);
  Action("aInsert")->setVisible(static_cast<bool>(onInsert_));
}

void TPythonEditor::SetUserButtonContext(const QString& context) {
  userContext_ = context;
  bool any = false;
  // A button without a context is shown in all contexts, others need an exact match. With one
  // button for "" and one for "a", context "b" leaves the first visible.
  for (QAction* a : userButtons_) {
    const QString c = a->property("context").toString();
    const bool show = c.isEmpty() || c == context;
    a->setVisible(show);
    any = any || show;
  }
  tbDividerUser_->setVisible(any);
}

void TPythonEditor::ShowErrorLine(int line) {
  const int lines = editor_->lines();
  if (errorLine_ > 0) {
    editor_->markerDeleteAll(kErrorMarker);
    editor_->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kErrorIndicator);
    editor_->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0L, editor_->length());
  }
  errorLine_ = line;
  if (line > 0 && line <= lines) {
    editor_->markerAdd(line - 1, kErrorMarker);
    // Indicator ranges are measured in bytes, so the length is taken from the line's UTF-8 form:
    // "é = 1" has 5 characters but 6 bytes.
    const long start = editor_->positionFromLineIndex(line - 1, 0);
    const long len = editor_->text(line - 1).toUtf8().size();
    editor_->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kErrorIndicator);
    editor_->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, start, len);
  }
}

// A caret already on the wanted line keeps its column; otherwise it goes to the start of the line.
// Numbers below 1 are ignored.
void TPythonEditor::GotoLine(int line) {
  if (line < 1) return;
  int cur = 0, col = 0;
  editor_->getCursorPosition(&cur, &col);
  if (cur != line - 1) editor_->setCursorPosition(line - 1, 0);
  editor_->ensureLineVisible(line - 1);
}

// Widens a range to both sides of the caret while the neighbours are word characters or dots. In
// "x = os.path(1)" with the caret at column 6, b goes back to 4 and e on to 11, giving "os.path".
// A caret just behind a word still finds it; between blanks the result is empty.
QString TPythonEditor::DottedWordAtCaret() const {
  int line = 0, col = 0;
  editor_->getCursorPosition(&line, &col);
  const QString text = editor_->text(line);
  int b = col, e = col;
  while (b > 0 && IsDottedWordChar(text[b - 1])) --b;
  while (e < text.size() && IsDottedWordChar(text[e])) ++e;
  return text.mid(b, e - b);
}

// Reports line and column counted from 1, whereas the control counts from 0. It also runs when the
// modified flag changes, so listeners hear of that too.
void TPythonEditor::NotifyCursorPos() {
  int line = 0, col = 0;
  editor_->getCursorPosition(&line, &col);
  if (OnCursorPosChanged) OnCursorPosChanged(this, line + 1, col + 1);
  UpdateActions();
}

void TPythonEditor::FocusEditor() { editor_->setFocus(); }

void TPythonEditor::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  editor_->setFocus();
}


void TPythonEditor::SetSearchShortcuts(bool on) {
  Action("aFind")->setShortcut(on ? QKeySequence(Qt::CTRL | Qt::Key_F) : QKeySequence());
  Action("aFindNext")->setShortcut(on ? QKeySequence(Qt::Key_F3) : QKeySequence());
  Action("aFindPrev")->setShortcut(on ? QKeySequence(Qt::SHIFT | Qt::Key_F3) : QKeySequence());
  Action("aReplace")->setShortcut(on ? QKeySequence(Qt::CTRL | Qt::Key_H) : QKeySequence());
}

void TPythonEditor::AskGotoLine() {
  int line = 0, col = 0;
  editor_->getCursorPosition(&line, &col);
  int32_t n = line + 1;
  if (!InputInteger("Go to line", "Line number", n, this)) return;
  GotoLine(std::clamp<int>(n, 1, std::max(1, editor_->lines())));
  FocusEditor();
}

// Inserting at the first non-blank character keeps the indentation: "  x = 1" becomes "  #x = 1".
// Blank lines are passed over. Without a selection getSelection gives -1 and nothing happens. The
// undo bracket makes the block one undo step.
void TPythonEditor::CommentBlock() {
  int lf, if_, lt, it;
  editor_->getSelection(&lf, &if_, &lt, &it);
  if (lf < 0) return;
  editor_->beginUndoAction();
  for (int l = lf; l <= lt; ++l) {
    const int c = FirstNonBlank(editor_->text(l));
    if (c >= 0) editor_->insertAt("#", l, c);
  }
  editor_->endUndoAction();
}

// Takes away one sign per line, so "##x" becomes "#x", and lines that start otherwise stay as they
// are. Each removal selects the character first, which destroys the user's selection; the last
// call therefore selects the block anew, from the start of line lf to the end of lt.
void TPythonEditor::UncommentBlock() {
  int lf, if_, lt, it;
  editor_->getSelection(&lf, &if_, &lt, &it);
  if (lf < 0) return;
  editor_->beginUndoAction();
  for (int l = lf; l <= lt; ++l) {
    const QString t = editor_->text(l);
    const int c = FirstNonBlank(t);
    if (c >= 0 && t[c] == '#') {
      editor_->setSelection(l, c, l, c + 1);
      editor_->removeSelectedText();
    }
  }
  editor_->endUndoAction();
  editor_->setSelection(lf, 0, lt, editor_->text(lt).size());
}

void TPythonEditor::Indent() {
  editor_->SendScintilla(QsciScintillaBase::SCI_TAB);
  FocusEditor();
}

void TPythonEditor::Unindent() {
  editor_->SendScintilla(QsciScintillaBase::SCI_BACKTAB);
  FocusEditor();
}

// Hands the callback the selected text, empty without a selection, and changes the document just
// when it returns true. Text that replaced a selection is selected again; text inserted at the
// caret is not.
void TPythonEditor::Insert() {
  if (!onInsert_) return;
  int lf, if_, lt, it;
  editor_->getSelection(&lf, &if_, &lt, &it);
  const bool hadSelection = lf >= 0 && editor_->hasSelectedText();
  QString text = editor_->selectedText();
  if (onInsert_(this, text)) {
    int line = 0, col = 0;
    if (hadSelection) {
      line = lf;
      col = if_;
      editor_->replaceSelectedText(text);
    } else {
      editor_->getCursorPosition(&line, &col);
      editor_->insert(text);
    }
    if (hadSelection) {
      const long start = editor_->positionFromLineIndex(line, col);
      const long end = start + text.toUtf8().size();
      editor_->SendScintilla(QsciScintillaBase::SCI_SETSEL, start, end);
    }
  }
  FocusEditor();
}

void TPythonEditor::ChooseFont() {
  QFontDialog dlg(EditorFont(), this);
  dlg.setObjectName("FontDialog");
  if (ExecDialog(dlg) != QDialog::Accepted) return;
  const QFont f = dlg.selectedFont();
  SetEditorSettings(f.family(), f.pointSize(), showLineNumbers_);
}

// SetShowLineNumbers must run first, because it updates showLineNumbers_, which the second call
// then publishes to the other editors. The editor's present font is passed along, so the shared
// font stays as it is.
void TPythonEditor::ToggleLineNumbers() {
  SetShowLineNumbers(!showLineNumbers_);
  SetEditorSettings(EditorFont().family(), EditorFont().pointSize(), showLineNumbers_);
}

// The setup is a reference to the remembered one, so what ReadSetup collects is there for the next
// dialog and, in the find case, for FindNext and FindPrevious. A selection within one line becomes
// the proposed text; otherwise the word at the caret does.
void TPythonEditor::Find(bool replace) {
  std::unique_ptr<TFindTextDlg> dlg = replace ? std::make_unique<TReplaceTextDlg>(window())
                                              : std::make_unique<TFindTextDlg>(window());
  TFindTextSetup& setup = replace ? ReplaceSetup() : FindSetup();
  try {
    int lf, if_, lt, it;
    editor_->getSelection(&lf, &if_, &lt, &it);
    if (lf >= 0 && lf == lt && editor_->hasSelectedText()) {
      setup.FindText = editor_->selectedText();
      setup.Options |= soSelectedOnly;
    } else {
      int line = 0, col = 0;
      editor_->getCursorPosition(&line, &col);
      setup.FindText = editor_->wordAtLineIndex(line, col);
    }
  } catch (...) {
  }
  dlg->ApplySetup(setup);
  if (ExecDialog(*dlg) != 1) return;
  dlg->ReadSetup(setup);
  if (!setup.FindText.isEmpty()) DoSearch(setup, setup.Options & soBackward);
}

// Works on a copy, so the remembered setup keeps its bits. soEntireScope has to go, since DoSearch
// would otherwise start from the edge of the text on each call and stop at the same match again.
void TPythonEditor::FindNext() {
  TFindTextSetup s = FindSetup();
  s.Options &= static_cast<uint8_t>(~(soEntireScope | soReplace | soReplaceAll));
  DoSearch(s, false);
}

void TPythonEditor::FindPrevious() {
  TFindTextSetup s = FindSetup();
  s.Options &= static_cast<uint8_t>(~(soEntireScope | soReplace | soReplaceAll | soBackward));
  DoSearch(s, true);
}

int TPythonEditor::AskReplace(const QString& found, const QString& replacement) {
  return ZylPrompt().MessageDlg(QString("Replace text %1 with %2").arg(found, replacement), TMsgDlgType::mtConfirmation,
                                mbYes | mbNo | mbCancel | mbYesToAll, this);
}

// Gives true once there was a match, even if the user then declined to replace it, and false for
// empty search text or no match. A match ends up selected, and the replace loop reads it from
// there.
bool TPythonEditor::DoSearch(TFindTextSetup& setup, bool backward) {
  if (setup.FindText.isEmpty()) return false;
  uint8_t o = setup.Options;
  if (backward) o |= soBackward;
  const bool re = setup.RegularExpressions, cs = o & soCaseSensitive, wo = o & soWholeWords;
  const bool forward = !(o & soBackward);
  const bool inSelection = (o & soSelectedOnly) && editor_->hasSelectedText();
  int sl, si, el, ei;
  editor_->getSelection(&sl, &si, &el, &ei);
  if (sl < 0) {
    editor_->getCursorPosition(&sl, &si);
    el = sl;
    ei = si;
  }
  const bool replacing = o & soReplace;
  const bool all = o & soReplaceAll;
  bool prompt = o & soPrompt;

  auto findFirst = [&]() -> bool {
    if (inSelection) return editor_->findFirstInSelection(setup.FindText, re, cs, wo, forward, true, false, true);
    // Starting behind the selection, or before it when going backward, keeps the present match
    // from being found again. In "ab ab" with the first ab selected, a forward search starts at
    // index 2 and finds the one at 3.
    int line = forward ? el : sl, index = forward ? ei : si;
    if (o & soEntireScope) {
      line = forward ? 0 : editor_->lines() - 1;
      index = forward ? 0 : editor_->text(line).size();
    }
    // The fifth argument turns wrapping off: the search ends at the edge of the text and does not
    // restart on the other side.
    return editor_->findFirst(setup.FindText, re, cs, wo, false, forward, line, index, true, false, true);
  };

  bool found = findFirst();
  if (!found) {
    QApplication::beep();
    if (forward)
      editor_->setSelection(el, ei, el, ei);
    else
      editor_->setSelection(sl, si, sl, si);
    editor_->setCursorPosition(forward ? el : sl, forward ? ei : si);
    return false;
  }
  if (!replacing) return true;
  // Replace the first match, or every match with Replace all.
  const int limit = editor_->length() + 1;
  // The bound is the byte length before the first replacement plus one, so a text of 10 bytes
  // allows 11 rounds. It ends the loop even if a pattern keeps matching empty text.
  for (int n = 0; found && n < limit; ++n) {
    const QString text = editor_->selectedText();
    bool doIt = true;
    if (prompt) {
      // Replacing text by itself would change nothing, so no question is asked for it.
      if (text == setup.ReplaceText) {
        doIt = false;
      } else {
        const int a = AskReplace(text, setup.ReplaceText);
        if (a == mrYesToAll) {
          prompt = false;
        } else if (a == mrNo) {
          doIt = false;
        } else if (a != mrYes) {
          // Another answer, such as Cancel, ends the run; replacements already made remain.
          break;
        }
      }
    }
    if (doIt) editor_->replace(setup.ReplaceText);
    if (!all) break;
    int l0, i0, l1, i1;
    editor_->getSelection(&l0, &i0, &l1, &i1);
    found = editor_->findNext();
    int l2, i2, l3, i3;
    editor_->getSelection(&l2, &i2, &l3, &i3);
    // an empty match that does not move ends the loop
    if (found && l2 == l0 && i2 == i0 && l3 == l1 && i3 == i1 && !doIt) break;
  }
  return true;
}

}  // namespace zyl
