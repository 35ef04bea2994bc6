/*
 * Keeps a table of scripts in step with a TScriptList and turns the user's commands into changes
 * of that list. Rows and list entries are matched by index, so after a change in order or number
 * the rows have to be rebuilt or refilled. Defining, removing and running go to the owner's
 * handlers; the outcome is kept in ScriptState and shown as the row's icon. The editor is created
 * on demand and its text comes back through ApplyFromEditor. UpdateActions derives the state of
 * menu and buttons from the selection.
 */
#include "foundation/ui/FormUtils.h"
#include "scripting/ui/ScriptView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "foundation/AsciiCase.h"
#include "foundation/Paths.h"
#include "foundation/VrkXInifile.h"
#include "foundation/ui/Prompt.h"
#include "scripting/ScriptConvert.h"
#include "scripting/ui/ScriptEditor.h"
#include "scripting/ui/ScriptListPick.h"

namespace zyl {

namespace {

// Draws a 12 by 12 dot for a script state. The state is clamped to the four colours, so -1 takes
// the first and 7 the last instead of reading outside the array.
QIcon StateIcon(int state) {
  static const QColor colors[4] = {QColor(160, 160, 160), QColor(0, 170, 0), QColor(220, 0, 0), QColor(255, 255, 255)};
  QPixmap pm(12, 12);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(80, 80, 80));
  p.setBrush(colors[std::clamp(state, 0, 3)]);
  p.drawEllipse(1, 1, 10, 10);
  return QIcon(pm);
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

QStringList ToQ(const std::vector<std::string>& lines) {
  QStringList l;
  for (const std::string& s : lines) l << Q(s);
  return l;
}

}  // namespace

TScriptView::TScriptView(QWidget* parent) : QWidget(parent), list_(std::make_unique<TScriptList>(this)) {
  setObjectName("TScriptView");
  caption_ = new QLabel("Script", this);
  caption_->setObjectName("PanelCaption");
  caption_->setStyleSheet("QLabel { background: grey; color: white; font-weight: bold; padding: 2px; }");

  // Menu and buttons look the actions up by name, so the actions have to be made before them.
  // Those made with nullptr need an argument or several steps and are connected by hand.
  MakeAction("aCopy", "Copy", &TScriptView::CopySelected);
  MakeAction("aPaste", "Paste", &TScriptView::Paste);
  MakeAction("aNew", "&New", &TScriptView::NewScript);
  MakeAction("aEdit", "&Edit", &TScriptView::EditSelected);
  MakeAction("aRename", "&Rename", &TScriptView::RenameSelected);
  QAction* up = MakeAction("aUp", "&Up", nullptr);
  QAction* down = MakeAction("aDown", "Dow&n", nullptr);
  connect(up, &QAction::triggered, this, [this] { MoveSelected(-1); });
  connect(down, &QAction::triggered, this, [this] { MoveSelected(1); });
  MakeAction("aActive", "&Active", &TScriptView::ToggleActive);
  MakeAction("aDelete", "&Delete", &TScriptView::DeleteSelected);
  QAction* exec = MakeAction("aExecute", "E&xecute", nullptr);
  connect(exec, &QAction::triggered, this, [this] {
    if (TScript* s = SelectedScript()) ExecuteInteractive(s);
  });
  QAction* show = MakeAction("aShowButtons", "&Show Buttons", nullptr);
  show->setCheckable(true);
  connect(show, &QAction::triggered, this, [this] {
    SetShowButtons(!ShowButtons());
    Changed();
  });
  QAction* help = MakeAction("aHelp", "&Help", nullptr);
  connect(help, &QAction::triggered, this, [this] { ShowHelpTopic(helpPath_, helpTopic_); });

  listView_ = new QTreeWidget(this);
  listView_->setObjectName("ListView");
  listView_->setRootIsDecorated(false);
  listView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  listView_->setSelectionBehavior(QAbstractItemView::SelectRows);
  listView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  listView_->setHeaderLabels({"Name", "Type", "Lines"});
  listView_->header()->resizeSection(0, 150);
  listView_->header()->resizeSection(1, 60);
  listView_->headerItem()->setTextAlignment(1, Qt::AlignCenter);
  listView_->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
  listView_->setContextMenuPolicy(Qt::CustomContextMenu);
  // While selecting_ is set, the view itself is changing the selection, and UpdateActions is
  // called once when it is done instead of at every step.
  connect(listView_, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (!selecting_) UpdateActions();
  });
  connect(listView_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { EditSelected(); });

  pm_ = new QMenu(this);
  pm_->setObjectName("pm");
  for (const char* n : {"aCopy", "aPaste", "-", "aNew", "aEdit", "aRename", "aUp", "aDown", "aActive", "aDelete",
                        "aExecute", "-", "aShowButtons", "aHelp"}) {
    if (QString(n) == "-")
      pm_->addSeparator();
    else
      pm_->addAction(Action(n));
  }
  connect(listView_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    UpdateActions();
    PopupMenu(*pm_, listView_->viewport()->mapToGlobal(p));
  });

  buttons_ = new QWidget(this);
  buttons_->setObjectName("PanelButtons");
  auto* bl = new QVBoxLayout(buttons_);
  bl->setContentsMargins(2, 2, 2, 2);
  // A click triggers the action, and the action's changed signal copies enabled state, visibility
  // and text back to the button. Until the first such signal the button has only the text.
  auto button = [this](const char* action, const char* name) {
    auto* b = new QPushButton(Action(action)->text(), buttons_);
    b->setObjectName(name);
    QAction* a = Action(action);
    connect(b, &QPushButton::clicked, a, &QAction::trigger);
    connect(a, &QAction::changed, b, [a, b] {
      b->setEnabled(a->isEnabled());
      b->setVisible(a->isVisible());
      b->setText(a->text());
    });
    return b;
  };
  bl->addWidget(button("aNew", "bNew"));
  bl->addWidget(button("aEdit", "bEdit"));
  auto* updown = new QHBoxLayout;
  updown->addWidget(button("aUp", "bUp"));
  updown->addWidget(button("aDown", "bDown"));
  bl->addLayout(updown);
  bl->addWidget(button("aActive", "bActive"));
  bl->addWidget(button("aDelete", "bDelete"));
  bl->addWidget(button("aExecute", "bExecute"));
  bl->addWidget(button("aHelp", "bHelp"));
  bl->addStretch();

  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->addWidget(listView_, 1);
  body->addWidget(buttons_);
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  main->setSpacing(0);
  main->addWidget(caption_);
  main->addLayout(body, 1);

  // These calls come last because SetShowButtons needs the panel, and the changes that SetHelp and
  // UpdateActions make to the actions must reach buttons that are already connected.
  SetShowButtons(true);
  SetHelp(helpPath_, helpTopic_);
  UpdateActions();
}

// The scripts are undefined while the list and the owner's handlers still exist. The editor goes
// next, because its callbacks use this view and its members.
TScriptView::~TScriptView() {
  UndefineAll();
  editor_.reset();
}

QAction* TScriptView::MakeAction(const char* name, const QString& caption, void (TScriptView::*slot)()) {
  std::function<void()> fn;
  if (slot) fn = [this, slot] { (this->*slot)(); };
  return NewNamedAction(this, actions_, name, caption, QString(), std::move(fn));
}

QAction* TScriptView::Action(const QString& name) const { return FindNamedAction(actions_, name); }

void TScriptView::SetOnExecuteScript(TExecuteEvent h) {
  onExecute_ = std::move(h);
  UpdateActions();
}

void TScriptView::SetCaptionVisible(bool visible) { caption_->setVisible(visible); }
// isHidden tells whether the panel itself was hidden; isVisible would also be false while the
// window around it is not shown, and SaveToConfig would store that.
bool TScriptView::ShowButtons() const { return !buttons_->isHidden(); }

void TScriptView::SetShowButtons(bool on) {
  buttons_->setVisible(on);
  Action("aShowButtons")->setChecked(on);
}

void TScriptView::SetShowButtonsActionVisible(bool visible) {
  Action("aShowButtons")->setVisible(visible);
  if (!visible) SetShowButtons(false);
}

void TScriptView::SetHelp(const std::string& path, const std::string& topic) {
  helpPath_ = path;
  helpTopic_ = topic;
  Action("aHelp")->setVisible(HelpTopicExists(helpPath_, helpTopic_));
}

void TScriptView::Changed() {
  if (OnChange) OnChange(this);
}

// Reads the selection from the rows and takes the scripts at the same indexes, in list order. Rows
// beyond the end of the list are skipped, since the table can lag behind after a deletion.
std::vector<TScript*> TScriptView::SelectedScripts() const {
  std::vector<TScript*> r;
  for (int i = 0; i < listView_->topLevelItemCount(); ++i)
    if (listView_->topLevelItem(i)->isSelected() && i < list_->Count()) r.push_back(list_->GetScript(i));
  return r;
}

TScript* TScriptView::SelectedScript() const {
  std::vector<TScript*> s = SelectedScripts();
  return s.size() == 1 ? s.front() : nullptr;
}

void TScriptView::SelectScript(TScript* script) {
  selecting_ = true;
  listView_->clearSelection();
  if (QTreeWidgetItem* row = RowOf(script)) {
    row->setSelected(true);
    listView_->setCurrentItem(row);
    listView_->scrollToItem(row);
  }
  selecting_ = false;
  UpdateActions();
}

QTreeWidgetItem* TScriptView::RowOf(const TScript* script) const {
  const int i = list_->IndexOf(script);
  return i >= 0 && i < listView_->topLevelItemCount() ? listView_->topLevelItem(i) : nullptr;
}

void TScriptView::FillRow(QTreeWidgetItem* item, TScript* s) {
  item->setIcon(0, StateIcon(s->ScriptState));
  item->setData(0, Qt::UserRole, s->ScriptState);
  item->setText(0, Q(s->Name));
  item->setText(1, s->IsPredefined() ? "System" : "User");
  item->setTextAlignment(1, Qt::AlignCenter);
  item->setText(2, QString::number(static_cast<int>(s->Lines.size())));
  item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
}

void TScriptView::RefreshRow(TScript* script) {
  if (QTreeWidgetItem* row = RowOf(script)) FillRow(row, script);
}

// Rebuilds the rows from the list. The selection is remembered as script pointers before clear
// wipes it, and is put back by looking up each script's new row.
void TScriptView::Update() {
  std::vector<TScript*> sel = SelectedScripts();
  selecting_ = true;
  listView_->clear();
  for (int i = 0; i < list_->Count(); ++i) {
    auto* item = new QTreeWidgetItem(listView_);
    FillRow(item, list_->GetScript(i));
  }
  for (TScript* s : sel)
    if (QTreeWidgetItem* row = RowOf(s)) row->setSelected(true);
  selecting_ = false;
  UpdateActions();
}

void TScriptView::UpdateActions() {
  std::vector<TScript*> sel = SelectedScripts();
  TScript* one = sel.size() == 1 ? sel.front() : nullptr;
  const int index = one ? list_->IndexOf(one) : -1;
  if (one) {
    // A user script cannot move above a predefined one: with predefined scripts at 0 and 1, Up is
    // disabled for the script at 2 and enabled for a user script at 3 that follows another user
    // script.
    Action("aUp")->setEnabled(!one->IsPredefined() && index > 0 && !list_->GetScript(index - 1)->IsPredefined());
    Action("aDown")->setEnabled(!one->IsPredefined() && index < list_->Count() - 1);
    Action("aRename")->setEnabled(!one->IsPredefined());
    // ToggleActive reads its direction from this caption. With several scripts selected the
    // caption is left as it was.
    Action("aActive")->setText(one->IsActive() ? "Deactivate" : "Activate");
  } else {
    Action("aUp")->setEnabled(false);
    Action("aDown")->setEnabled(false);
    Action("aRename")->setEnabled(false);
  }
  Action("aActive")->setEnabled(!sel.empty());
  Action("aDelete")->setEnabled(!sel.empty());
  Action("aEdit")->setEnabled(one != nullptr);
  Action("aExecute")->setEnabled(one != nullptr);
  Action("aExecute")->setVisible(static_cast<bool>(onExecute_));
  Action("aCopy")->setEnabled(!sel.empty());
}

// Returns true when there is nothing to define: no handler, an inactive script, a block or no
// lines. The state is set to ssOk before the handler runs and read again afterwards, so an error
// marked through ShowScriptError during the call also makes the result false.
bool TScriptView::DefineScript(TScript* s) {
  if (!OnDefineScript || !s->IsActive() || s->ScriptType == TScript::stBlock || s->Lines.empty()) return true;
  s->ScriptState = TScript::ssOk;
  if (!OnDefineScript(this, s->Name)) s->ScriptState = TScript::ssError;
  return s->ScriptState == TScript::ssOk;
}

// The handler goes by name, and a script without lines is skipped. Callers therefore undefine a
// script before they rename, clear or delete it.
bool TScriptView::UndefineScript(TScript* s) {
  if (!OnUndefineScript || !s->IsActive() || s->Lines.empty()) return true;
  s->ScriptState = TScript::ssNotRun;
  if (!OnUndefineScript(this, s->Name)) s->ScriptState = TScript::ssError;
  return s->ScriptState == TScript::ssNotRun;
}

// Only the view that owns the list removes its scripts. They go in reverse list order, so the last
// one defined by LoadFromConfig goes first.
void TScriptView::UndefineAll() {
  if (list_->OwnerObject != this) return;
  for (int i = list_->Count() - 1; i >= 0; --i) UndefineScript(list_->GetScript(i));
}

void TScriptView::LoadFromConfig(IXInifile& ini, const std::string& base) {
  SetShowButtons(ini.ReadBool(base, "ShowButtons", ShowButtons()));
  // The current values serve as defaults for missing keys. Left and top come before width and
  // height, because setLeft and setTop move one edge of a QRect and so alter its size.
  EditorBounds.setLeft(ini.ReadInteger(base, "EditorLeft", EditorBounds.left()));
  EditorBounds.setTop(ini.ReadInteger(base, "EditorTop", EditorBounds.top()));
  EditorBounds.setWidth(ini.ReadInteger(base, "EditorWidth", EditorBounds.width()));
  EditorBounds.setHeight(ini.ReadInteger(base, "EditorHeight", EditorBounds.height()));
  list_->LoadFromConfig(ini, base);
  for (int i = 0; i < list_->Count(); ++i) DefineScript(list_->GetScript(i));
  Update();
}

void TScriptView::SaveToConfig(IXInifile& ini, const std::string& base) {
  if (editor_ && editor_->isVisible()) EditorBounds = editor_->geometry();
  ini.WriteBool(base, "ShowButtons", ShowButtons());
  ini.WriteInteger(base, "EditorLeft", EditorBounds.left());
  ini.WriteInteger(base, "EditorTop", EditorBounds.top());
  ini.WriteInteger(base, "EditorWidth", EditorBounds.width());
  ini.WriteInteger(base, "EditorHeight", EditorBounds.height());
  list_->SaveToConfig(ini, base);
}

// Runs a script by name without asking the user. For a block the handler gets the block's own text
// and params is ignored. The handler's return value is not used: the result is the state
// afterwards, which ShowScriptError can have turned to ssError during the call.
bool TScriptView::RunScript(const std::string& name, const std::string& params) {
  TScript* s = list_->FindScript(name);
  if (!onExecute_ || !s) return false;
  if (!s->IsActive() || s->Lines.empty()) {
    RefreshRow(s);
    return false;
  }
  s->ScriptState = TScript::ssOk;
  onExecute_(this, s->Name, s->ScriptType == TScript::stBlock ? s->Text() : params);
  RefreshRow(s);
  return s->ScriptState != TScript::ssError;
}

// A block runs at once with its text. A function runs only if one of its lines is a def with the
// script's own name, and the parameters found there decide whether the user is asked for values.
void TScriptView::ExecuteInteractive(TScript* s) {
  if (!s) return;
  if (!onExecute_) {
    RefreshRow(s);
    return;
  }
  if (s->ScriptType == TScript::stBlock) {
    s->ScriptState = TScript::ssOk;
    onExecute_(this, s->Name, s->Text());
    RefreshRow(s);
    return;
  }
  std::string params;
  bool found = false;
  for (const std::string& line : s->Lines) {
    std::string n, p;
    if (ParseDefLine(line, n, p) && n == s->Name) {
      params = p;
      found = true;
      break;
    }
  }
  if (!found) {
    RefreshRow(s);
    return;
  }
  // The user is not asked for self: "self" leaves nothing and "self,a,b" leaves "a,b", the first
  // five characters being cut. In this mode a list that does not start with self counts as having
  // no parameters.
  if (ToolScriptMode) {
    if (params == "self")
      params.clear();
    else if (params.rfind("self,", 0) == 0)
      params = params.substr(5);
    else
      params.clear();
  }
  QString typed;
  if (!params.empty()) {
    const QString prompt = QString("%1 %2(%3)").arg("Insert parameters for", Q(s->Name), Q(params));
    if (!ZylPrompt().InputQuery(Action("aExecute")->text(), prompt, typed, this)) {
      RefreshRow(s);
      return;
    }
  }
  s->ScriptState = onExecute_(this, s->Name, typed.toStdString()) ? TScript::ssOk : TScript::ssError;
  RefreshRow(s);
}

bool TScriptView::ShowScriptError(const std::string& name, const std::string& message, int line) {
  TScript* s = list_->FindScript(name);
  if (!s) return false;
  s->ScriptState = TScript::ssError;
  RefreshRow(s);
  if (editor_ && editor_->isVisible()) {
    // an open tab keeps its text; otherwise the script opens
    editor_->ShowScript(Q(s->Name), ToQ(s->Lines), line, Q(message));
  }
  return true;
}

TScriptEditor* TScriptView::EnsureEditor() {
  if (editor_) return editor_.get();
  // A window of its own that belongs to this view's window, so that it takes input
  // while the host shows that window modally.
  editor_ = std::make_unique<TScriptEditor>(this);
  // The hooks are set once for each editor created. OnInsertText and ToolScriptMode are read at
  // this point, so a change made later does not reach an editor that already exists.
  TScriptEditor* e = editor_.get();
  if (EditorBounds.width() > 0 && EditorBounds.height() > 0) e->setGeometry(EditorBounds);
  e->SetOnNew([this](TScriptEditor*) { NewScript(); });
  e->SetOnOpen([this](TScriptEditor* ed) {
    QStringList names;
    for (int i = 0; i < list_->Count(); ++i) names << Q(list_->GetScript(i)->Name);
    QString chosen;
    if (PickFromList("Open", names, chosen, ed)) {
      if (TScript* s = list_->FindScript(chosen.toStdString())) {
        SelectScript(s);
        EditScript(s);
      }
    }
  });
  e->OnInsert = OnInsertText;
  e->OnApply = [this](TScriptEditor*, const QString& name) { ApplyFromEditor(name.toStdString()); };
  if (!ToolScriptMode)
    e->OnRun = [this](TScriptEditor*, const QString& name) {
      if (TScript* s = list_->FindScript(name.toStdString())) ExecuteInteractive(s);
    };
  e->OnHelp = [this](TScriptEditor*) { Action("aHelp")->trigger(); };
  e->OnClosed = [this](TScriptEditor* ed) {
    EditorBounds = ed->geometry();
    // freed after the close has finished running
    QMetaObject::invokeMethod(this, [this] {
      // The conditions are checked when the queued call runs, since a tab may have been opened in
      // the meantime. With this as context, the call is dropped if the view is gone.
      if (editor_ && editor_->SheetCount() == 0 && !editor_->isVisible()) editor_.reset();
    }, Qt::QueuedConnection);
  };
  return e;
}

void TScriptView::EditScript(TScript* s) {
  TScriptEditor* e = EnsureEditor();
  // Stored lines or an open tab are simply shown. A script with neither gets its starting lines in
  // a new tab, marked as modified because the list does not hold that text until it is applied.
  if (!s->Lines.empty() || e->FindSheet(Q(s->Name))) {
    e->ShowScript(Q(s->Name), ToQ(s->Lines), -1, QString());
    return;
  }
  s->ScriptState = TScript::ssNotRun;
  e->ShowScript(Q(s->Name), ToQ(s->StartingLines(ToolScriptMode)), -1, QString());
  if (TScriptEditSheet* sheet = e->FindSheet(Q(s->Name))) sheet->Editor->SetModified(true);
  RefreshRow(s);
}

void TScriptView::EditSelected() {
  if (TScript* s = SelectedScript()) EditScript(s);
}

// Only opens a tab with a stub, for the name calc "def calc():" and "  pass". The script enters
// the list when ApplyFromEditor does not find its name there. An empty name or one already in use
// ends the command.
void TScriptView::NewScript() {
  QString name;
  if (!ZylPrompt().InputQuery("New Script", "Name", name, this)) return;
  name = name.trimmed();
  if (name.isEmpty() || list_->FindScript(name.toStdString())) return;
  QStringList lines;
  lines << (ToolScriptMode ? QString("def %1(self):").arg(name) : QString("def %1():").arg(name)) << "  pass";
  TScriptEditor* e = EnsureEditor();
  e->ShowScript(name, lines, -1, QString());
  if (TScriptEditSheet* sheet = e->FindSheet(name)) sheet->Editor->SetModified(true);
}

void TScriptView::ApplyFromEditor(const std::string& name) {
  if (!editor_) return;
  TScriptEditSheet* sheet = editor_->FindSheet(Q(name));
  if (!sheet) return;
  TScript* s = list_->FindScript(name);
  if (!s) {
    // A new script goes where the single selected one stands, otherwise to the end, and is moved
    // past predefined ones. With predefined scripts at 0 and 1 and the selection on 0, the index
    // becomes 2.
    int index = list_->Count();
    if (TScript* sel = SelectedScript()) index = list_->IndexOf(sel);
    while (index < list_->Count() && list_->GetScript(index)->IsPredefined()) ++index;
    s = list_->InsertUserFunction(index, name, "", "");
    if (!s) return;
    Update();
    if (QTreeWidgetItem* row = RowOf(s)) listView_->scrollToItem(row);
  }
  s->Lines = sheet->Editor->LinesStd();
  sheet->Editor->SetModified(false);
  DefineScript(s);
  RefreshRow(s);
  Changed();
}

void TScriptView::RenameSelected() {
  TScript* s = SelectedScript();
  if (!s || s->IsPredefined()) return;
  QString name = Q(s->Name);
  if (!ZylPrompt().InputQuery(Q(s->Name), "Name", name, this)) return;
  name = name.trimmed();
  if (name.isEmpty() || list_->FindScript(name.toStdString())) return;
  // The old definition is removed while the script still has its old name, because the handler is
  // told nothing else to find it by.
  UndefineScript(s);
  s->Name = name.toStdString();
  RefreshRow(s);
  DefineScript(s);
  RefreshRow(s);
  Changed();
}

void TScriptView::DeleteSelected() {
  std::vector<TScript*> sel = SelectedScripts();
  if (sel.empty()) return;
  const int top = list_->IndexOf(sel.front());
  for (auto it = sel.rbegin(); it != sel.rend(); ++it) {
    TScript* s = *it;
    if (editor_)
      if (TScriptEditSheet* sheet = editor_->FindSheet(Q(s->Name))) {
        sheet->Editor->SetModified(false);
        editor_->ScheduleClose(sheet->Caption(), true);
      }
    // This has to come before the lines are cleared or the script is deleted, since UndefineScript
    // needs both name and lines.
    UndefineScript(s);
    if (s->IsPredefined()) {
      s->Lines.clear();
      s->ScriptState = TScript::ssNotRun;
    } else {
      list_->Delete(list_->IndexOf(s));
    }
  }
  // The table still has rows for the deleted scripts, and Update reads the selection by row index.
  // Without the clearing, deleting row 1 would leave the script that has moved up to index 1
  // selected.
  selecting_ = true;
  listView_->clearSelection();
  selecting_ = false;
  Update();
  // Selects what now stands at the first deleted position, or else the last script. Deleting 3 and
  // 4 of five leaves three scripts, so min(3, 2) picks index 2.
  if (list_->Count() > 0) SelectScript(list_->GetScript(std::min(top, list_->Count() - 1)));
  Changed();
}

void TScriptView::ToggleActive() {
  std::vector<TScript*> sel = SelectedScripts();
  if (sel.empty()) return;
  const bool deactivate = Action("aActive")->text() == "Deactivate";
  for (TScript* s : sel) {
    // Activating gives a block ssNotRun and other scripts ssOk. The state is set before the event,
    // so the handler already sees the new one.
    s->ScriptState = deactivate ? TScript::ssInactive
                                : (s->ScriptType == TScript::stBlock ? TScript::ssNotRun : TScript::ssOk);
    if (OnActivateScript) OnActivateScript(this, s->Name);
    RefreshRow(s);
  }
  Action("aActive")->setText(deactivate ? "Activate" : "Deactivate");
  Changed();
}

void TScriptView::MoveSelected(int delta) {
  TScript* s = SelectedScript();
  if (!s) return;
  const int i = list_->IndexOf(s), j = i + delta;
  if (j < 0 || j >= list_->Count()) return;
  // Neither the script nor the one it changes places with may be predefined, so a move leaves
  // predefined scripts at their index.
  if (s->IsPredefined() || list_->GetScript(j)->IsPredefined()) return;
  list_->Exchange(i, j);
  FillRow(listView_->topLevelItem(i), list_->GetScript(i));
  FillRow(listView_->topLevelItem(j), list_->GetScript(j));
  SelectScript(s);
  Changed();
}

void TScriptView::CopySelected() {
  std::vector<TScript*> sel = SelectedScripts();
  if (sel.empty()) return;
  // The selection is copied into a list of its own, because SaveToConfig writes a whole list.
  // Paste reads back the XML this produces.
  TScriptList part;
  for (TScript* s : sel) {
    TScript* c = part.InsertUserFunction(part.Count(), s->Name, s->DefaultText, s->Params);
    if (!c) continue;
    c->ScriptType = s->ScriptType;
    c->ScriptState = s->ScriptState;
    c->Lines = s->Lines;
  }
  TVrkXInifile doc("Script");
  part.SaveToConfig(doc, "");
  QApplication::clipboard()->setText(Q(doc.GetXml()));
}

void TScriptView::Paste() {
  const std::string text = QApplication::clipboard()->text().toStdString();
  if (text.empty()) return;
  TVrkXInifile doc("Script");
  // Text that is not such a document is refused before parsing. Parsing errors arrive as
  // exceptions, and up to then the view's list has not been touched.
  if (!doc.IsValidXmlHeader(text)) {
    ShowError("The clipboard holds no scripts.", this);
    return;
  }
  try {
    doc.SetXml(text);
  } catch (const std::exception& e) {
    ShowError(QString::fromStdString(e.what()), this);
    return;
  }
  TScriptList pasted;
  pasted.LoadFromConfig(doc, "");
  for (int i = 0; i < pasted.Count(); ++i) {
    TScript* p = pasted.GetScript(i);
    // A pasted script with a known name replaces the lines of that script; an unknown name is
    // added at the end. Name and lines are taken over, type and state are not.
    TScript* s = list_->FindScript(p->Name);
    if (!s) s = list_->InsertUserFunction(list_->Count(), p->Name, "", "");
    if (!s) continue;
    s->Lines = p->Lines;
    DefineScript(s);
  }
  Update();
  Changed();
}

}  // namespace zyl
