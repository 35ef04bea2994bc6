/*
 * Runs a tabbed window of script editors whose commands are named actions, shared by the buttons,
 * the context menu and the editors' toolbars. Applying a script calls the owner, which reports a
 * failure by calling ShowScript before it returns; the sheet's ErrorText then tells the close and
 * execute paths to stop. Closing only records the script name, and a queued call to
 * ProcessPendingClose later deletes the tabs. Handlers, Context and OnInsert should be set before
 * OpenScript, which wires them into each new tab.
 */
#include "foundation/ui/FormUtils.h"
#include "scripting/ui/ScriptEditor.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

#include "foundation/ui/Prompt.h"

namespace zyl {

// A window reads this when it is built and writes it in SetShowButtons; windows already open keep
// their panel as it is.
bool& ShowButtonsSetting() {
  static bool on = true;
  return on;
}

TScriptEditSheet::TScriptEditSheet(const QString& caption, QWidget* parent) : QWidget(parent), caption_(caption) {
  setObjectName("TScriptEditSheet");
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  Editor = new TPythonEditor(this);
  l->addWidget(Editor);
}

TScriptEditor::TScriptEditor(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("TScriptEditor");
  setWindowTitle("Script editor");
  resize(720, 520);

  // The actions come first because the buttons and the menu below look them up by name. Those for
  // one tab check ActiveSheet, which is null when no tab is open.
  MakeAction("aClose", "Close", [this] {
    if (auto* s = ActiveSheet()) CloseSheet(s, true);
  });
  MakeAction("aApply", "Apply", [this] {
    if (auto* s = ActiveSheet()) ApplySheet(s);
  });
  MakeAction("aExecute", "Execute", [this] {
    if (auto* s = ActiveSheet()) ExecuteSheet(s);
  });
  MakeAction("aCancel", "Cancel", [this] {
    if (auto* s = ActiveSheet()) CancelSheet(s, true);
  });
  MakeAction("aCloseAll", "Close all", [this] { CloseAll(); });
  MakeAction("aApplyAll", "Apply all", [this] { ApplyAll(); });
  MakeAction("aCancelAll", "Cancel all", [this] { CancelAll(); });
  MakeAction("aHelp", "Help", [this] {
    if (OnHelp) OnHelp(this);
  });
  MakeAction("aNew", "New", [this] {
    if (onNew_) onNew_(this);
  });
  MakeAction("aOpen", "Open", [this] {
    if (onOpen_) onOpen_(this);
  });
  MakeAction("aCloseAllButThis", "Close all but this", [this] { CloseAllButThis(); });
  MakeAction("aShowButtons", "Show buttons", [this] { SetShowButtons(!ShowButtons()); });
  Action("aNew")->setEnabled(false);
  Action("aOpen")->setEnabled(false);

  panelButtons_ = new QWidget(this);
  panelButtons_->setObjectName("PanelButtons");
  auto* bl = new QHBoxLayout(panelButtons_);
  bl->setContentsMargins(4, 4, 4, 4);
  const std::pair<const char*, const char*> buttons[] = {
      {"bApplyAll", "aApplyAll"}, {"bCancelAll", "aCancelAll"}, {"bCloseAll", "aCloseAll"}, {"bClose", "aClose"},
      {"bApply", "aApply"},       {"bCancel", "aCancel"},       {"bExecute", "aExecute"},   {"bHelp", "aHelp"}};
  for (const auto& [name, action] : buttons) {
    auto* b = new QPushButton(Action(action)->text(), panelButtons_);
    b->setObjectName(name);
    QAction* a = Action(action);
    connect(b, &QPushButton::clicked, a, &QAction::trigger);
    // The button follows its action's state from here on, for example when SetOnNew style setters
    // enable or disable an action; passing `b` as context ends the link with the button.
    connect(a, &QAction::changed, b, [a, b] {
      b->setEnabled(a->isEnabled());
      b->setVisible(a->isVisible());
    });
    // The stretch pushes Help to the right edge, away from the other buttons.
    if (QString(name) == "bHelp") bl->addStretch();
    bl->addWidget(b);
  }

  pages_ = new QTabWidget(this);
  pages_->setObjectName("EditorPageControl");
  pages_->setContextMenuPolicy(Qt::CustomContextMenu);
  pm_ = new QMenu(this);
  pm_->setObjectName("pm");
  for (const char* n : {"aClose", "aApply", "aExecute", "-", "aNew", "aOpen", "aCloseAllButThis", "-", "aShowButtons", "aHelp"}) {
    if (QString(n) == "-")
      pm_->addSeparator();
    else
      pm_->addAction(Action(n));
  }
  connect(pages_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu(*pm_, pages_->mapToGlobal(p)); });
  connect(pages_, &QTabWidget::currentChanged, this, [this](int) { TabChanged(); });

  statusBar_ = new QStatusBar(this);
  statusBar_->setObjectName("StatusBar");
  statusBar_->setSizeGripEnabled(false);
  for (int i = 0; i < 3; ++i) {
    panels_[i] = new QLabel(statusBar_);
    panels_[i]->setObjectName(QString("Panel%1").arg(i));
    // The labels cover parts of the status bar, so each needs the filter too for a double click to
    // be seen.
    panels_[i]->installEventFilter(this);
  }
  panels_[0]->setMinimumWidth(80);
  panels_[1]->setMinimumWidth(70);
  statusBar_->addWidget(panels_[0]);
  statusBar_->addWidget(panels_[1]);
  statusBar_->addWidget(panels_[2], 1);
  statusBar_->installEventFilter(this);

  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  l->addWidget(panelButtons_);
  l->addWidget(pages_, 1);
  l->addWidget(statusBar_);
  // Must come after the panel and the aShowButtons action exist, as it changes both.
  SetShowButtons(ShowButtonsSetting());
}

TScriptEditor::~TScriptEditor() = default;

QAction* TScriptEditor::MakeAction(const char* name, const QString& caption, std::function<void()> fn) {
  return NewNamedAction(this, actions_, name, caption, QString(), std::move(fn));
}

QAction* TScriptEditor::Action(const QString& name) const { return FindNamedAction(actions_, name); }

// Tests the panel's own hidden flag, since isVisible would be false as long as the window itself
// is not shown.
bool TScriptEditor::ShowButtons() const { return !panelButtons_->isHidden(); }

void TScriptEditor::SetShowButtons(bool on) {
  ShowButtonsSetting() = on;
  panelButtons_->setVisible(on);
  Action("aShowButtons")->setText(on ? "Hide buttons" : "Show buttons");
}

// Enables the action only while a handler is set. Tabs already open keep the toolbar they got in
// OpenScript.
void TScriptEditor::SetOnNew(TNotify h) {
  onNew_ = std::move(h);
  Action("aNew")->setEnabled(static_cast<bool>(onNew_));
}

void TScriptEditor::SetOnOpen(TNotify h) {
  onOpen_ = std::move(h);
  Action("aOpen")->setEnabled(static_cast<bool>(onOpen_));
}

int TScriptEditor::SheetCount() const { return pages_->count(); }
// Null for an index outside the tabs.
TScriptEditSheet* TScriptEditor::Sheet(int i) const { return qobject_cast<TScriptEditSheet*>(pages_->widget(i)); }
TScriptEditSheet* TScriptEditor::ActiveSheet() const { return qobject_cast<TScriptEditSheet*>(pages_->currentWidget()); }
QString TScriptEditor::PanelText(int panel) const { return panels_[panel]->text(); }

// Exact, case-sensitive match on the caption. OpenScript reuses a tab it finds here, so a name
// stands for one tab.
TScriptEditSheet* TScriptEditor::FindSheet(const QString& name) const {
  for (int i = 0; i < pages_->count(); ++i)
    if (Sheet(i)->Caption() == name) return Sheet(i);
  return nullptr;
}

// An open tab is only activated: `lines` is ignored and its edits are kept. A new tab gets its
// handlers and text before it is added, because adding the first tab already fires TabChanged.
TScriptEditSheet* TScriptEditor::OpenScript(const QString& name, const QStringList& lines) {
  if (TScriptEditSheet* s = FindSheet(name)) {
    pages_->setCurrentWidget(s);
    return s;
  }
  auto* sheet = new TScriptEditSheet(name);
  TPythonEditor* ed = sheet->Editor;
  ed->SetOnInsert(OnInsert);
  // Goes through the window's action, so a disabled action also stops the toolbar command.
  ed->SetOnNew(onNew_ ? TPythonEditor::TNotify([this](TPythonEditor*) { Action("aNew")->trigger(); }) : nullptr);
  ed->SetOnOpen(onOpen_ ? TPythonEditor::TNotify([this](TPythonEditor*) { Action("aOpen")->trigger(); }) : nullptr);
  if (OnApply) ed->SetOnApply([this](TPythonEditor*) { Action("aApply")->trigger(); });
  if (OnRun) ed->SetOnExecute([this](TPythonEditor*) { Action("aExecute")->trigger(); });
  ed->SetUserButtonContext(Context);
  ed->OnCursorPosChanged = [this, sheet](TPythonEditor* e, int line, int col) {
    if (ActiveSheet() != sheet) return;
    panels_[0]->setText(QString::asprintf("%4d:%4d", line, col));
    panels_[1]->setText(e->Modified() ? "Modified" : "");
  };
  ed->SetLines(lines);
  // SetLines leaves the flag to its caller; without this a freshly opened script could count as
  // modified and be applied on close.
  ed->SetModified(false);
  pages_->addTab(sheet, name);
  pages_->setCurrentWidget(sheet);
  return sheet;
}

void TScriptEditor::ShowScript(const QString& name, const QStringList& lines, int line, const QString& message) {
  TScriptEditSheet* s = FindSheet(name);
  if (!s) s = OpenScript(name, lines);
  // Activation precedes the new message, since a tab change makes TabChanged write the sheet's old
  // ErrorText into the panel.
  pages_->setCurrentWidget(s);
  // This text is what CloseSheet, CancelSheet and ExecuteSheet test after applying; an empty
  // message would let them go on.
  s->ErrorText = message;
  panels_[2]->setText(message);
  s->Editor->GotoLine(line);
  s->Editor->ShowErrorLine(line < 1 ? 0 : line);
  show();
  raise();
  s->Editor->FocusEditor();
}

// Several requests before the event loop runs lead to one close. The flag is cleared before the
// work, so a request made during it queues another round.
void TScriptEditor::Post() {
  if (postQueued_) return;
  postQueued_ = true;
  QMetaObject::invokeMethod(this, [this] {
    postQueued_ = false;
    ProcessPendingClose();
  }, Qt::QueuedConnection);
}

// Keeps the name and not the pointer, so a tab that is gone by then is simply not found. With
// `post` false the caller must call Post itself, as the loops over all tabs do.
void TScriptEditor::ScheduleClose(const QString& name, bool post) {
  pendingClose_ << name;
  if (post) Post();
}

void TScriptEditor::ApplySheet(TScriptEditSheet* sheet) {
  if (!OnApply || !sheet) return;
  // Cleared before the call, so that a message ShowScript sets during it stays visible.
  panels_[2]->clear();
  OnApply(this, sheet->Caption());
}

void TScriptEditor::ClearError(TScriptEditSheet* sheet) {
  sheet->Editor->ShowErrorLine(0);
  sheet->ErrorText.clear();
}

// Yes applies and closes unless an error came back, No closes and drops the edits, and any other
// answer keeps the tab. An unmodified sheet closes without a question.
void TScriptEditor::CancelSheet(TScriptEditSheet* sheet, bool post) {
  // An old message has to go first, or the test at the end would take it for a new failure and
  // keep the tab.
  ClearError(sheet);
  panels_[2]->clear();
  if (sheet->Editor->Modified()) {
    // Brings the script in question to the front before asking about it.
    pages_->setCurrentWidget(sheet);
    const int a = ZylPrompt().MessageDlg(
        QString("Script \"%1\" is modified. Save changes before exit?").arg(sheet->Caption()),
        TMsgDlgType::mtConfirmation, mbYesNoCancel, this);
    if (a == mrYes)
      ApplySheet(sheet);
    else if (a != mrNo)
      return;
  }
  if (sheet->ErrorText.isEmpty()) ScheduleClose(sheet->Caption(), post);
}

// Unlike CancelSheet, applies modified text without asking; an error reported by the owner keeps
// the tab open.
void TScriptEditor::CloseSheet(TScriptEditSheet* sheet, bool post) {
  ClearError(sheet);
  panels_[2]->clear();
  if (sheet->Editor->Modified()) ApplySheet(sheet);
  if (sheet->ErrorText.isEmpty()) ScheduleClose(sheet->Caption(), post);
}

// Applies even unmodified text, and runs the script only when the owner reported no error.
void TScriptEditor::ExecuteSheet(TScriptEditSheet* sheet) {
  ClearError(sheet);
  ApplySheet(sheet);
  if (sheet->ErrorText.isEmpty() && OnRun) OnRun(this, sheet->Caption());
}

void TScriptEditor::CloseAll() {
  // Nothing is deleted inside the loop, so the indexes stay valid; the single Post afterwards
  // removes the tabs together.
  for (int i = 0; i < SheetCount(); ++i) CloseSheet(Sheet(i), false);
  Post();
}

void TScriptEditor::ApplyAll() {
  for (int i = 0; i < SheetCount(); ++i) ApplySheet(Sheet(i));
}

void TScriptEditor::CancelAll() {
  // Cancelling the question for one script keeps that tab only; the loop still goes on to the
  // next.
  for (int i = 0; i < SheetCount(); ++i) CancelSheet(Sheet(i), false);
  Post();
}

void TScriptEditor::CloseAllButThis() {
  // Remembered before the loop, because an error reported while applying another tab makes that
  // one active.
  TScriptEditSheet* active = ActiveSheet();
  for (int i = 0; i < SheetCount(); ++i)
    if (Sheet(i) != active) CloseSheet(Sheet(i), false);
  Post();
}

void TScriptEditor::ProcessPendingClose() {
  // Also with nothing pending: a window left without tabs hides and says so.
  const int index = pages_->currentIndex();
  const QStringList names = pendingClose_;
  // Emptied before any tab is deleted, so names scheduled from now on wait for the next round.
  pendingClose_.clear();
  {
    // Otherwise each removal could run TabChanged on a neighbour that is itself about to go; it is
    // called once the survivors are settled.
    QSignalBlocker block(pages_);
    for (const QString& n : names)
      if (TScriptEditSheet* s = FindSheet(n)) {
        // removeTab only takes the page out of the control, so the sheet has to be deleted
        // separately. A name listed twice is not found the second time.
        pages_->removeTab(pages_->indexOf(s));
        delete s;
      }
  }
  if (pages_->count() > 0) {
    // Keeps the position, not the script: with index 3 and two tabs left, the last one, index 1,
    // becomes active.
    pages_->setCurrentIndex(index < pages_->count() ? index : pages_->count() - 1);
    TabChanged();
  } else {
    hide();
    if (OnClosed) OnClosed(this);
  }
}

// Shows the message stored with the sheet, so each tab's error returns when the user comes back to
// it. Without tabs all three panels end up empty.
void TScriptEditor::TabChanged() {
  TScriptEditSheet* s = ActiveSheet();
  panels_[2]->setText(s ? s->ErrorText : QString());
  if (s) {
    s->Editor->NotifyCursorPos();
    s->Editor->FocusEditor();
  } else {
    panels_[0]->clear();
    panels_[1]->clear();
  }
}

// With tabs open the close is refused and becomes a CancelAll, so the window stays if any script
// is kept. Only an empty window closes directly.
void TScriptEditor::closeEvent(QCloseEvent* e) {
  if (SheetCount() == 0) {
    e->accept();
    return;
  }
  CancelAll();
  // the posted close hides the window once every tab has gone
  e->ignore();
}

bool TScriptEditor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick &&
      (watched == statusBar_ || watched == panels_[0] || watched == panels_[1] || watched == panels_[2])) {
    if (!panels_[2]->text().trimmed().isEmpty()) ShowInfo(panels_[2]->text(), this);
    // The double click is consumed even when there is no message to show.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zyl
