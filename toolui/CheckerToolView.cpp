/*
 * Drives the tool list panel: a tree view over the tool model, with buttons, a context menu and
 * shortcuts that share one set of named actions. Commands take the selected rows, turn them into
 * list indexes, change the tools through the checker list, notify it, and rebuild the view with
 * RefreshList, which restores selection and scrolling. UpdateActions decides what is enabled and
 * is called again after changes of selection, list, filter or dialog. The New and configuration
 * dialogs are modeless; while one is open most commands are off, and DialogClosed brings them
 * back.
 */
#include "toolui/CheckerToolView.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/CustomCheckerTool.h"
#include "checker/CustomToolBox.h"
#include "checker/ToolMapping.h"
#include "checker/ToolTemplates.h"
#include "checker/ToolViews.h"
#include "checker/VisualCheckerTool.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "checker/ui/ToolPickerDialogs.h"
#include "checker/ui/ToolResultWindow.h"
#include "foundation/AsciiCase.h"
#include "foundation/Paths.h"
#include "foundation/TextForms.h"
#include "foundation/ZylCmd.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/Prompt.h"
#include "foundation/ui/ResultView.h"
#include "foundation/ui/SharedDialogs.h"
#include "toolui/CheckerToolConfigDlg.h"
#include "toolui/CheckerToolDlg.h"
#include "toolui/CheckerToolModel.h"
#include "toolui/ImportToolsDlg.h"
#include "toolui/ToolTemplateView.h"
#include "views/ui/OverlayImageWidget.h"
#include "views/ui/SceneView.h"

namespace zyl {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

}  // namespace

// Shows the hourglass through the view's cursor stack for the life of the scope.
class TCursorScope {
 public:
  explicit TCursorScope(TCheckerToolView& view) : view_(view) { view_.PushCursor(Qt::WaitCursor); }
  ~TCursorScope() { view_.PopCursor(); }
  TCursorScope(const TCursorScope&) = delete;
  TCursorScope& operator=(const TCursorScope&) = delete;

 private:
  TCheckerToolView& view_;
};

// Qt keeps its own stack of override cursors; CursorStack grows and shrinks with it, so pushes can
// be nested.
void TCheckerToolView::PushCursor(Qt::CursorShape cursor) {
  const QCursor* current = QApplication::overrideCursor();
  CursorStack.push_back(current ? current->shape() : Qt::ArrowCursor);
  QApplication::setOverrideCursor(cursor);
}

void TCheckerToolView::PopCursor() {
  // Without an open push there is nothing to restore, and an override set elsewhere in the program
  // must not be removed.
  if (CursorStack.empty()) return;
  CursorStack.pop_back();
  QApplication::restoreOverrideCursor();
}

// Returns the name unchanged when it is free. Otherwise it counts up from the number at the end:
// with "Edge7" taken it tries "Edge8", "Edge9" and so on, and with "Edge" taken it starts at
// "Edge1". Leading zeros are lost, so "Edge009" leads to "Edge10".
std::string NextToolName(TChecker& list, const std::string& name) {
  if (list.IndexOfTool(name) < 0) return name;
  size_t digits = name.size();
  while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
  std::string base;
  long long number = 1;
  if (digits < name.size() && digits > 0) {
    base = name.substr(0, digits);
    std::string run = name.substr(digits);
    if (run.size() > 15) run = run.substr(run.size() - 15);  // keep the number in range
    number = std::stoll(run) + 1;
  } else {
    // A name of digits only has no text to count behind, so an underscore is added: "123" becomes
    // "123_1".
    base = digits == 0 ? name + "_" : name;
  }
  for (;; ++number) {
    std::string candidate = base + std::to_string(number);
    if (list.IndexOfTool(candidate) < 0) return candidate;
  }
}

TCheckerToolView::TCheckerToolView(QWidget* owner) : QFrame(owner) {
  setObjectName("TCheckerToolView");
  auto* title = new QLabel("Tool Settings");
  title->setObjectName("PanelTitle");
  title->setAlignment(Qt::AlignCenter);
  title->setFrameShape(QFrame::StyledPanel);

  model_ = new TCheckerToolModel(this);
  // The filter is set before anything fills the model. PassesFilter reads the filter controls,
  // which do not exist yet, and lets every tool pass until they do.
  model_->SetFilter([this](const TCustomCheckerTool& t) { return PassesFilter(t); });
  lv_ = new QTreeView;
  lv_->setObjectName("lv");
  lv_->setModel(model_);
  lv_->setRootIsDecorated(false);
  lv_->setUniformRowHeights(true);
  lv_->setAllColumnsShowFocus(true);
  lv_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lv_->setSelectionBehavior(QAbstractItemView::SelectRows);
  lv_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lv_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The widths stand in the order of TColumn, so a new column needs an entry here and a caption in
  // the model's headerData.
  static const int widths[] = {65, 60, 150, 110, 45, 110, 110, 70};
  for (int c = 0; c < TCheckerToolModel::colCount; ++c) lv_->setColumnWidth(c, widths[c]);
  // Column widths the owner keeps: reported when a drag of a divider ends (the header's
  // mouse release, in eventFilter) and when a divider is double-clicked.
  connect(lv_->header(), &QHeaderView::sectionResized, this, [this](int, int, int) {
    // Sections are also resized by code, for instance when RefreshList fits the columns. Only a
    // resize with the mouse button held down on the header counts as the user's.
    if (headerPressed_ && !refreshing_) columnDragged_ = true;
  });
  connect(lv_->header(), &QHeaderView::sectionHandleDoubleClicked, this, [this](int) {
    // Clears the mark so that the mouse release after the double-click does not report the same
    // change a second time.
    columnDragged_ = false;
    if (OnViewChanged) OnViewChanged(*this);
  });
  lv_->header()->viewport()->installEventFilter(this);

  for (int i = 0; i < CheckerClassList().Count(); ++i)
    TypeFilters.push_back(ToolTypeName(CheckerClassList().GetClass(i)->ClassName));
  std::sort(TypeFilters.begin(), TypeFilters.end());

  // The actions must exist before the buttons and the menu are built, since both fetch them by
  // name through Action().
  BuildActions();
  panelButtons_ = new QWidget;
  panelButtons_->setObjectName("PanelButtons");
  BuildButtons(panelButtons_);
  BuildMenu();

  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->addWidget(lv_, 1);
  body->addWidget(panelButtons_);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(2, 2, 2, 2);
  root->addWidget(title);
  root->addLayout(body, 1);

  connect(lv_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    if (!checker_) return;
    // The captions and enabled states of the paste items depend on the clipboard and are worked
    // out just before the menu is shown.
    pmPopup();
    zyl::PopupMenu(*pm_, lv_->viewport()->mapToGlobal(p));
  });
  connect(lv_, &QAbstractItemView::doubleClicked, this, [this] {
    if (Action("aEdit")->isEnabled()) aEditExecute();
  });
  // A model reset clears the selection without a selectionChanged signal, so the actions are
  // updated from the reset itself.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { UpdateActions(); });
  // The selection model belongs to the model set above. A later setModel would create another one
  // and leave this connection behind on the old.
  connect(lv_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { SelectionChanged(); });
  // Starts with the image filter. Setting the index in code does not send the combo box's
  // activated signal, so the change handler is called by hand to fill the second combo box.
  SetViewFilter(2);
  cbViewFilterChange();
  SetVisualizationMode(0);
  UpdateActions();
}

// Follows the mouse button on the header so that a drag of a divider is reported once, on release,
// and not for every pixel. The event is always passed on, because the header still needs it for
// the resize itself.
bool TCheckerToolView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lv_->header()->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      headerPressed_ = true;
      columnDragged_ = false;
    } else if (event->type() == QEvent::MouseButtonRelease) {
      headerPressed_ = false;
      if (columnDragged_) {
        columnDragged_ = false;
        if (OnViewChanged) OnViewChanged(*this);
      }
    }
  }
  return QFrame::eventFilter(watched, event);
}

// The dialogs hold references to tools and the list and are deleted first. The model is a child
// object and outlives this body, so it is detached here, while the filter and the slots it calls
// back into still have their members.
TCheckerToolView::~TCheckerToolView() {
  delete newToolDialog_.data();
  delete configDialog_.data();
  model_->SetChecker(nullptr);
}

// Creates an action owned by the view and files it under its name. Adding it to the view as well
// makes the shortcut work for actions that are on no visible button or menu.
QAction* TCheckerToolView::MakeAction(const char* name, const QString& caption, const QString& hint,
                                      const QKeySequence& key) {
  auto* a = new QAction(caption, this);
  a->setObjectName(name);
  if (!hint.isEmpty()) a->setToolTip(hint);
  if (!key.isEmpty()) {
    a->setShortcut(key);
    // Shortcuts act only while the view (or a child) has the focus.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  }
  addAction(a);
  actions_[name] = a;
  return a;
}

bool TCheckerToolView::IsDialogOpen() const { return newToolDialog_ || configDialog_; }
TCheckerToolDlg* TCheckerToolView::NewToolDialog() const { return newToolDialog_; }
TCheckerToolConfigDlg* TCheckerToolView::ConfigDialog() const { return configDialog_; }

// Returns null for an unknown name. Most callers use the result without a test, so the names in
// the tables of buttons, menus and enabled states must match those given to MakeAction.
QAction* TCheckerToolView::Action(const char* name) const {
  auto it = actions_.find(name);
  return it == actions_.end() ? nullptr : it->second;
}

void TCheckerToolView::BuildActions() {
  auto on = [this](QAction* a, auto f) { connect(a, &QAction::triggered, this, f); };
  on(MakeAction("aNew", "New", "add new tool", QKeySequence("Ctrl+N")), [this] { aNewExecute(); });
  // A second action for the same command, because it carries its own shortcut. Its enabled state
  // has to follow that of aNew, which aNewExecute tests.
  on(MakeAction("aInsert", "Insert", {}, QKeySequence(Qt::Key_Insert)), [this] { aNewExecute(); });
  on(MakeAction("aEdit", "Edit", "edit tool settings", QKeySequence("Ctrl+E")),
     [this] { aEditExecute(); });
  on(MakeAction("aExecute", "Execute"), [this] { aExecuteExecute(); });
  on(MakeAction("aRename", "Rename", "rename tool"), [this] { aRenameExecute(); });
  on(MakeAction("aActivate", "Activate", {}, QKeySequence("Ctrl+A")),
     [this] { aActivateExecute(); });
  on(MakeAction("aUsedBy", "Used by", "view tool dependencies", QKeySequence("Ctrl+B")),
     [this] { aUsedByExecute(); });
  on(MakeAction("aCut", "Cut", {}, QKeySequence("Ctrl+X")), [this] { aCutExecute(); });
  on(MakeAction("aCopy", "Copy", {}, QKeySequence("Ctrl+C")), [this] { aCopyExecute(); });
  on(MakeAction("aPasteNew", "New tool", {}, QKeySequence("Ctrl+V")),
     [this] { aPasteNewExecute(); });
  on(MakeAction("aPasteConfig", "Configuration"), [this] { PasteConfiguration(false); });
  on(MakeAction("aPasteConfigExRef", "Configuration without Reference", {},
                QKeySequence("Ctrl+F")),
     [this] { PasteConfiguration(true); });
  on(MakeAction("aDelete", "Delete", "delete tool", QKeySequence(Qt::Key_Delete)),
     [this] { aDeleteExecute(); });
  on(MakeAction("aSelectAll", "Select all"), [this] { aSelectAllExecute(); });
  on(MakeAction("aEditClipboard", "Edit Clipboard", "edit tools on clipboard"),
     [this] { aEditClipboardExecute(); });
  on(MakeAction("aUp", "Up", "move selected tool up", QKeySequence("Ctrl+U")),
     [this] { aUpExecute(); });
  on(MakeAction("aDown", "Down", "move selected tool down", QKeySequence("Ctrl+D")),
     [this] { aDownExecute(); });
  on(MakeAction("aMove", "Move", "move selected tool", QKeySequence("Ctrl+M")),
     [this] { aMoveExecute(); });
  on(MakeAction("aSaveTemplate", "Save Template"), [this] { aSaveTemplateExecute(); });
  on(MakeAction("aSaveAsTemplate", "Save as Template"), [this] { aSaveAsTemplateExecute(); });
  on(MakeAction("aAttachTemplate", "Attach Template"), [this] { aAttachTemplateExecute(); });
  on(MakeAction("aDetachTemplate", "Detach Template"), [this] { aDetachTemplateExecute(); });
  on(MakeAction("aImport", "Import", "imports tools from file"), [this] { aImportExecute(); });
  on(MakeAction("aExportSelected", "Selected", "export selected tools"), [this] {
    // ExportTools takes a pointer, where null means the whole list, so the selection needs a
    // variable that lives through the call.
    std::vector<int> s = SelectedIndexes();
    ExportTools(&s);
  });
  on(MakeAction("aExportGroup", "Group", "export tools by group"),
     [this] { aExportGroupExecute(); });
  on(MakeAction("aExportAll", "All", "export all tools"), [this] { ExportTools(nullptr); });
  on(MakeAction("aOpenResults", "Open result dialog", "opens results dialog for selected tool",
                QKeySequence("Ctrl+R")),
     [this] {
       RegisterToolResultDialogs();
       for (int i : SelectedIndexes()) checker_->GetTool(i)->ShowResults(OutermostOwnerForm(this));
       Action("aCloseResults")->setEnabled(true);
       // Puts the focus back on the list; the view's shortcuts work only while the view or one of
       // its children has it.
       lv_->setFocus();
     });
  on(MakeAction("aCloseResults", "Close result dialog", {}, QKeySequence("Shift+R")), [this] {
    // Goes through the whole list and not the selection, since the selection may have changed
    // after the result dialogs were opened.
    if (checker_)
      for (int i = 0; i < checker_->Count(); ++i) checker_->GetTool(i)->CloseResults();
    Action("aCloseResults")->setEnabled(false);
  });
  for (const char* n : {"aSetVisible", "aSetThreaded", "aSetInvGuard", "aSetManualExecute",
                        "aSetInheritedImageIndex", "aSetInheritedColorPlane"}) {
    static const std::map<std::string, QString> captions = {
        {"aSetVisible", "Visible"},
        {"aSetThreaded", "Multicore Threaded"},
        {"aSetInvGuard", "Inverted guard"},
        {"aSetManualExecute", "Manual execution"},
        {"aSetInheritedImageIndex", "Inherited Image index"},
        {"aSetInheritedColorPlane", "Inherited Color plane"}};
    // The lambda keeps the bare pointer n. That is enough because it points to a string literal,
    // which lives as long as the program.
    on(MakeAction(n, captions.at(n)), [this, n] { aSetYesNo(n); });
  }
  on(MakeAction("aSetImageIndex", "Image index"), [this] { aSetImageIndexExecute(); });
  on(MakeAction("aSetColorPlane", "Color plane"), [this] { aSetColorPlaneExecute(); });
  on(MakeAction("aSetReference", "Reference"), [this] { aSetReferenceExecute(); });
  on(MakeAction("aSetGroup", "Group"), [this] { aSetGroupExecute(); });
  on(MakeAction("aSetVariant", "Variant"), [this] { aSetVariantExecute(); });
  on(MakeAction("aSetGuard", "Guard"), [this] { aSetGuardExecute(); });
  QAction* sb = MakeAction("aShowButtons", "Show Buttons");
  sb->setCheckable(true);
  sb->setChecked(true);
  // The triggered signal comes from the user's click and not from setChecked, so SetShowButtons
  // has to show or hide the panel itself.
  on(sb, [this] {
    panelButtons_->setVisible(Action("aShowButtons")->isChecked());
    if (OnViewChanged) OnViewChanged(*this);
  });
  QAction* f = MakeAction("aFiltering", "Filtering");
  f->setCheckable(true);
  on(f, [this] { RefreshList(); });
  on(MakeAction("aAddFilter", "+", "add filter"), [this] {
    QString t = cbFilter_->currentText();
    // findText compares whole texts with regard to case, so "edge" can be added next to "Edge",
    // while an exact duplicate or an empty text is ignored.
    if (t.isEmpty() || cbFilter_->findText(t) >= 0) return;
    // the list is sorted without regard to case: the new filter takes its place
    int at = 0;
    while (at < cbFilter_->count() && cbFilter_->itemText(at).compare(t, Qt::CaseInsensitive) <= 0) ++at;
    cbFilter_->insertItem(at, t);
    StoreFilterItems();
    if (OnViewChanged) OnViewChanged(*this);
  });
  on(MakeAction("aDeleteFilter", "-", "delete filter"), [this] {
    int i = cbFilter_->findText(cbFilter_->currentText());
    if (i < 0) return;
    cbFilter_->removeItem(i);
    cbFilter_->setCurrentIndex(0);
    // The combo box is the master copy while it is shown. The list behind it is written back
    // before the owner is told, so that the owner reads the new state.
    StoreFilterItems();
    if (OnViewChanged) OnViewChanged(*this);
  });
  const char* vis[] = {"aVisualizeAll", "aVisualizeSel", "aVisualizeSelRef", "aVisualizeNone"};
  const char* visCaptions[] = {"All", "Selected", "Sel + Ref", "None"};
  // An action group is exclusive by default: checking one mode unchecks the others, which
  // VisualizationMode relies on.
  auto* group = new QActionGroup(this);
  for (int i = 0; i < 4; ++i) {
    QAction* a = MakeAction(vis[i], visCaptions[i]);
    a->setCheckable(true);
    a->setData(i);
    group->addAction(a);
    on(a, [this, i] { SetVisualizationMode(i); });
  }
  on(MakeAction("aHelp", "Help"), [this] { aHelpExecute(); });
}

// The buttons take their text, tool tip and enabled state from their default action, so
// UpdateActions never has to touch them. The panel must be built after the actions.
void TCheckerToolView::BuildButtons(QWidget* panel) {
  auto* l = new QVBoxLayout(panel);
  l->setContentsMargins(2, 0, 2, 0);
  auto button = [&](const char* name, const char* action) {
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setDefaultAction(Action(action));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    l->addWidget(b);
  };
  button("bNew", "aNew");
  button("bEdit", "aEdit");
  button("bUp", "aUp");
  button("bDown", "aDown");
  button("bDelete", "aDelete");
  button("bActivate", "aActivate");
  button("bUsedBy", "aUsedBy");
  button("bHelp", "aHelp");
  button("bMove", "aMove");
  l->addSpacing(8);
  cbViewFilter_ = new QComboBox;
  cbViewFilter_->setObjectName("cbViewFilter");
  // The position in this list is the filter kind used in FilterList, PassesFilter,
  // StoreFilterItems and UpdateActions: 0 name, 1 type, 2 image, 3 reference, 4 guard, 5 group. A
  // new entry or another order must be carried into all of them.
  cbViewFilter_->addItems({"Name", "Type", "Image", "Reference", "Guard", "Group"});
  l->addWidget(cbViewFilter_);
  cbFilter_ = new QComboBox;
  cbFilter_->setObjectName("cbFilter");
  cbFilter_->setEditable(true);
  cbFilter_->setInsertPolicy(QComboBox::NoInsert);  // filter items come through "+" only
  l->addWidget(cbFilter_);
  auto* row = new QHBoxLayout;
  for (auto [name, action] : {std::pair{"bAddFilter", "aAddFilter"}, {"bDeleteFilter", "aDeleteFilter"}}) {
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setDefaultAction(Action(action));
    row->addWidget(b);
  }
  l->addLayout(row);
  cbFilters_ = new QCheckBox("Filtering");
  cbFilters_->setObjectName("cbFilters");
  // The check box and the action follow each other in both directions. This ends by itself,
  // because setChecked with the present state sends no signal.
  connect(cbFilters_, &QCheckBox::toggled, this, [this](bool on) {
    Action("aFiltering")->setChecked(on);
    RefreshList();
  });
  connect(Action("aFiltering"), &QAction::toggled, cbFilters_, &QCheckBox::setChecked);
  l->addWidget(cbFilters_);
  l->addSpacing(8);
  l->addWidget(new QLabel("Visualisation"));
  const char* vis[] = {"aVisualizeAll", "aVisualizeSel", "aVisualizeSelRef", "aVisualizeNone"};
  for (int i = 0; i < 4; ++i) {
    auto* r = new QRadioButton(Action(vis[i])->text());
    // The "+ 1" skips the leading "a" of the action name: "aVisualizeAll" gives the object name
    // "rbVisualizeAll".
    r->setObjectName(QString("rb") + (vis[i] + 1));
    QAction* a = Action(vis[i]);
    // A click triggers the action, and the action reports its checked and enabled states back, so
    // the radio buttons also follow changes made through the menu or in code.
    connect(r, &QRadioButton::clicked, a, &QAction::trigger);
    connect(a, &QAction::toggled, r, &QRadioButton::setChecked);
    connect(a, &QAction::changed, r, [r, a] { r->setEnabled(a->isEnabled()); });
    l->addWidget(r);
  }
  l->addStretch();
  // The kind reacts to the user's choice alone, while the filter text reacts to any change, typed
  // or set in code. That is why cbViewFilterChange blocks the second combo box while it refills
  // it.
  connect(cbViewFilter_, &QComboBox::activated, this, [this] { cbViewFilterChange(); });
  connect(cbFilter_, &QComboBox::currentTextChanged, this, [this] { cbFilterChange(); });
  // Leaving the filter combo keeps its items (and the image filter's item).
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    // An editable combo box gives the focus to its inner line edit, so children count as inside.
    // If the focus leaves the application, now is null, and that counts as leaving too.
    auto inFilter = [this](QWidget* w) { return w && (w == cbFilter_ || cbFilter_->isAncestorOf(w)); };
    if (inFilter(old) && !inFilter(now)) StoreFilterItems();
  });
}

// Puts the shared actions into the context menu, so their captions and enabled states are the same
// as on the buttons. Two submenus are kept as members: the tool menu, which ShowToolActions fills,
// and the paste menu, which pmPopup switches.
void TCheckerToolView::BuildMenu() {
  pm_ = new QMenu(this);
  pm_->setObjectName("pm");
  auto add = [this](QMenu* m, const char* n) { m->addAction(Action(n)); };
  for (const char* n : {"aNew", "aEdit", "aExecute", "aRename", "aActivate", "aUsedBy"})
    add(pm_, n);
  toolMenu_ = pm_->addMenu("Tool");
  toolMenu_->setObjectName("pmTool");
  toolMenu_->setEnabled(false);
  QMenu* set = pm_->addMenu("Set");
  set->setObjectName("pmSet");
  for (const char* n : {"aSetVisible", "aSetImageIndex", "aSetColorPlane", "aSetReference",
                        "aSetThreaded", "aSetGroup", "aSetVariant", "aSetGuard", "aSetInvGuard",
                        "aSetManualExecute", "aSetInheritedImageIndex", "aSetInheritedColorPlane"})
    add(set, n);
  QMenu* vis = pm_->addMenu("Visualisation");
  for (const char* n : {"aVisualizeAll", "aVisualizeSel", "aVisualizeSelRef", "aVisualizeNone"})
    add(vis, n);
  pm_->addSeparator();
  add(pm_, "aCut");
  add(pm_, "aCopy");
  pasteMenu_ = pm_->addMenu("Paste");
  pasteMenu_->setObjectName("pmPaste");
  for (const char* n : {"aPasteNew", "aPasteConfig", "aPasteConfigExRef"}) add(pasteMenu_, n);
  for (const char* n : {"aDelete", "aSelectAll", "aEditClipboard"}) add(pm_, n);
  pm_->addSeparator();
  for (const char* n : {"aUp", "aDown", "aMove"}) add(pm_, n);
  pm_->addSeparator();
  for (const char* n : {"aSaveTemplate", "aSaveAsTemplate", "aAttachTemplate", "aDetachTemplate"})
    add(pm_, n);
  pm_->addSeparator();
  add(pm_, "aImport");
  QMenu* exp = pm_->addMenu("Export");
  exp->setObjectName("pmExport");
  for (const char* n : {"aExportSelected", "aExportGroup", "aExportAll"}) add(exp, n);
  pm_->addSeparator();
  add(pm_, "aOpenResults");
  // A separate item with its own plural caption. It triggers aCloseResults and copies its enabled
  // state, instead of being that action.
  QAction* close = pm_->addAction("Close result dialogs");
  close->setObjectName("miCloseResults");
  connect(close, &QAction::triggered, Action("aCloseResults"), &QAction::trigger);
  connect(Action("aCloseResults"), &QAction::changed, close,
          [this, close] { close->setEnabled(Action("aCloseResults")->isEnabled()); });
  pm_->addSeparator();
  add(pm_, "aShowButtons");
  add(pm_, "aHelp");
}

// Open dialogs belong to tools of the old list and are deleted before it is replaced. The
// clipboard helper and the model must both get the new list before RefreshList asks them for
// anything. Null is allowed and shows an empty list.
void TCheckerToolView::SetChecker(TChecker* list) {
  if (list == checker_) return;
  delete newToolDialog_.data();
  delete configDialog_.data();
  checker_ = list;
  clipboard_.Checker = list;
  model_->SetChecker(list);
  RefreshList();
}

// Qt returns selected rows in no fixed order. They are sorted here because callers take front() as
// the topmost and back() as the lowest row.
std::vector<int> TCheckerToolView::SelectedRows() const {
  std::vector<int> rows;
  if (!lv_->selectionModel()) return rows;
  for (const QModelIndex& i : lv_->selectionModel()->selectedRows()) rows.push_back(i.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

// With several rows selected this is the topmost one; with none it is null.
TCustomCheckerTool* TCheckerToolView::SelectedTool() const {
  std::vector<int> rows = SelectedRows();
  return rows.empty() ? nullptr : model_->ToolAt(rows.front());
}

// Leaves nothing selected when the tool is null or has no row, for example because the filter
// hides it.
void TCheckerToolView::SelectTool(TCustomCheckerTool* tool) {
  lv_->clearSelection();
  int row = model_->RowOf(tool);
  if (row < 0) return;
  QModelIndex idx = model_->index(row, 0);
  lv_->selectionModel()->setCurrentIndex(
      idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  lv_->scrollTo(idx);
}

// Turns rows into list indexes, which differ while a filter is on: if it shows just the tools at 2
// and 5, rows 0 and 1 give 2 and 5. Rows keep the list order, so the result is ascending, and
// callers use S[0] and S.back() as the ends.
std::vector<int> TCheckerToolView::SelectedIndexes() const {
  std::vector<int> out;
  if (!checker_) return out;
  for (int r : SelectedRows())
    if (TCustomCheckerTool* t = model_->ToolAt(r)) out.push_back(checker_->IndexOf(t));
  return out;
}

// An index out of range gives an empty name, so the result has the same length and order as the
// indexes.
std::vector<std::string> TCheckerToolView::ToolNames(const std::vector<int>& indexes) const {
  std::vector<std::string> names;
  for (int i : indexes)
    names.push_back(checker_ && i >= 0 && i < checker_->Count() ? checker_->GetTool(i)->GetName()
                                                                : std::string());
  return names;
}

bool TCheckerToolView::EditTool(TCustomCheckerTool& tool) {
  if (!IsDialogOpen() && checker_ && checker_->IndexOf(&tool) >= 0) {
    SelectTool(&tool);
    aEditExecute();
  }
  // True when a dialog is open afterwards, which includes one that was already open, possibly for
  // another tool. False means the tool is not in this list or has no configuration frame.
  return IsDialogOpen();
}

// Builds one selection and applies it in a single step, so that SelectionChanged runs once and not
// per row. Names without a row are skipped, and if no name is found the present selection stays as
// it is.
void TCheckerToolView::SelectToolsByName(const std::vector<std::string>& names) {
  QItemSelection sel;
  QModelIndex first;
  for (const std::string& n : names) {
    int row = checker_ ? model_->RowOf(checker_->FindTool(n)) : -1;
    if (row < 0) continue;
    QModelIndex idx = model_->index(row, 0);
    if (!first.isValid()) first = idx;
    sel.select(idx, model_->index(row, TCheckerToolModel::colCount - 1));
  }
  if (!first.isValid()) return;
  // The current row is set without touching the selection, which the next line then replaces as a
  // whole.
  lv_->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
  lv_->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
  lv_->scrollTo(first);
}

void TCheckerToolView::RefreshList() {
  // The model reset below loses selection and scroll position. The selection is kept as names,
  // because rows shift and tools may be gone by the time it is restored.
  std::vector<std::string> names = ToolNames(SelectedIndexes());
  const int top = TopRow();
  // While this is set, SelectionChanged does nothing and column resizes do not count as the
  // user's. The tool menu and the actions are then brought up to date once, after the restore.
  refreshing_ = true;
  model_->Refresh();
  FitColumnsToContents(lv_);
  RestoreScroll(top);
  SelectToolsByName(names);
  refreshing_ = false;
  ShowToolActions(ToolMenuTool());
  UpdateActions();
}

int TCheckerToolView::TopRow() const {
  QModelIndex i = lv_->indexAt(QPoint(1, 1));
  return i.isValid() ? i.row() : 0;
}

// Works from the height of the first row, which is valid because the view uses uniform row
// heights. The result is at least 1, also for an empty list.
int TCheckerToolView::VisibleRowCount() const {
  const int h = lv_->sizeHintForRow(0);
  return h > 0 ? std::max(1, lv_->viewport()->height() / h) : 1;
}

void TCheckerToolView::RestoreScroll(int top) {
  const int rows = model_->rowCount();
  if (rows == 0) return;
  const int last = rows - 1;
  // Two steps are needed, since scrolling down to a row puts it at the bottom edge. With row 20
  // formerly on top and ten rows visible, row 20 is shown first, then row 29, which leaves row 20
  // on top again. Both are limited to the last row in case the list became shorter.
  lv_->scrollTo(model_->index(std::min(top, last), 0), QAbstractItemView::EnsureVisible);
  lv_->scrollTo(model_->index(std::min(top + VisibleRowCount() - 1, last), 0),
                QAbstractItemView::EnsureVisible);
}

// Redraws the rows without rebuilding them, so selection and scrolling stay. The filter is not
// applied again.
void TCheckerToolView::Update() {
  model_->UpdateAllRows();
  if (configDialog_) configDialog_->Update();
}

bool TCheckerToolView::ShowButtons() const { return Action("aShowButtons")->isChecked(); }
void TCheckerToolView::SetShowButtons(bool show) {
  Action("aShowButtons")->setChecked(show);
  panelButtons_->setVisible(show);
}

int TCheckerToolView::ViewFilter() const { return cbViewFilter_->currentIndex(); }
void TCheckerToolView::SetViewFilter(int kind) { cbViewFilter_->setCurrentIndex(kind); }

int TCheckerToolView::VisualizationMode() const {
  if (Action("aVisualizeAll")->isChecked()) return 0;
  if (Action("aVisualizeSel")->isChecked()) return 1;
  if (Action("aVisualizeSelRef")->isChecked()) return 2;
  return 3;
}

void TCheckerToolView::SetVisualizationMode(int mode) {
  const char* vis[] = {"aVisualizeAll", "aVisualizeSel", "aVisualizeSelRef", "aVisualizeNone"};
  // Out of range modes are limited, so 7 selects "None". The exclusive group unchecks the others,
  // and UpdateActions ends by drawing the overlays in the new mode.
  Action(vis[std::clamp(mode, 0, 3)])->setChecked(true);
  UpdateActions();
}

// Gives the stored texts of a filter kind. Image, kind 2, has none, because its items are fixed
// numbers and only the chosen position is kept.
std::vector<std::string>* TCheckerToolView::FilterList(int kind) {
  switch (kind) {
    case 0: return &NameFilters;
    case 1: return &TypeFilters;
    case 3: return &ReferenceFilters;
    case 4: return &GuardFilters;
    case 5: return &GroupFilters;
    default: return nullptr;
  }
}

void TCheckerToolView::cbViewFilterChange() {
  int kind = ViewFilter();
  // Clearing and filling the combo box would otherwise run cbFilterChange on half-built contents,
  // which could refresh the list and store the wrong items.
  QSignalBlocker block(cbFilter_);
  cbFilter_->clear();
  // Types and image numbers can only be picked; the other kinds also accept typed text.
  cbFilter_->setEditable(kind != 1 && kind != 2);
  cbFilter_->setInsertPolicy(QComboBox::NoInsert);
  QStringList items;
  if (kind == 2) {
    for (int i = 0; i <= 48; ++i) items << QString::number(i);
  } else if (std::vector<std::string>* l = FilterList(kind)) {
    for (const std::string& s : *l) items << Q(s);
    items.sort(Qt::CaseInsensitive);
  }
  cbFilter_->addItems(items);
  // The image kind returns to the position it had before; other kinds start at their first item,
  // or at none when the list is empty.
  cbFilter_->setCurrentIndex(kind == 2 ? ImageFilterIndex : (items.isEmpty() ? -1 : 0));
  block.unblock();
  if (cbFilters_->isChecked()) RefreshList();
  UpdateActions();
  if (OnViewChanged) OnViewChanged(*this);
}

// With filtering on, the list follows each change of the text as it is typed. The owner is told
// only when the text equals an existing item, so half-typed texts are not reported.
void TCheckerToolView::cbFilterChange() {
  if (cbFilters_->isChecked()) RefreshList();
  if (OnViewChanged && cbFilter_->findText(cbFilter_->currentText()) >= 0) {
    StoreFilterItems();
    OnViewChanged(*this);
  }
}

void TCheckerToolView::StoreFilterItems() {
  int kind = ViewFilter();
  if (kind == 2) {
    ImageFilterIndex = cbFilter_->currentIndex();
    return;
  }
  // The type items come from the registered classes and are never changed by the user, so there is
  // nothing to write back.
  if (kind == 1) return;
  if (std::vector<std::string>* l = FilterList(kind)) {
    l->clear();
    for (int i = 0; i < cbFilter_->count(); ++i) l->push_back(S(cbFilter_->itemText(i)));
  }
}

bool TCheckerToolView::PassesFilter(const TCustomCheckerTool& tool) const {
  // Also covers the time before BuildButtons has created the check box.
  if (!cbFilters_ || !cbFilters_->isChecked()) return true;
  std::string t = S(cbFilter_->currentText());
  bool blank = cbFilter_->currentText().trimmed().isEmpty();
  // Matches any part of the text and regards case: "dge" finds "Edge1", "edge" does not. A blank
  // filter matches everything, yet the reference and guard kinds still demand that the tool has a
  // reference or a guard.
  auto has = [&](const std::string& s) { return blank || s.find(t) != std::string::npos; };
  switch (ViewFilter()) {
    case 0: return has(tool.GetName());
    case 1: return ToolTypeName(tool.ClassName()) == t;
    // The items are the numbers from 0, so position and number are equal, and they count images
    // from 1 as the image column does. Item "3" finds image index 2.
    case 2: return cbFilter_->currentIndex() == tool.GetImageIndex() + 1;
    case 3: return tool.Reference() && has(tool.Reference()->GetName());
    case 4: return tool.HasGuard() && has(tool.GetGuardCaption());
    case 5: return has(tool.Group());
    default: return true;
  }
}

std::string TCheckerToolView::NextToolName(const std::string& name) const {
  return checker_ ? zyl::NextToolName(*checker_, name) : name;
}

// The neighbour is the next visible row, so with a filter its list index may lie further away than
// one. There is none when the selection is empty or starts at the first row.
TCustomCheckerTool* TCheckerToolView::ToolAboveSelection() const {
  std::vector<int> rows = SelectedRows();
  return rows.empty() || rows.front() == 0 ? nullptr : model_->ToolAt(rows.front() - 1);
}

TCustomCheckerTool* TCheckerToolView::ToolBelowSelection() const {
  std::vector<int> rows = SelectedRows();
  // One past the last row is fine here, since ToolAt returns null for it.
  return rows.empty() ? nullptr : model_->ToolAt(rows.back() + 1);
}

void TCheckerToolView::SelectionChanged() {
  if (refreshing_) return;
  // While the New dialog is open the list stays usable, and the selected tool tells the dialog
  // where new tools will go. The tool menu is left empty for that time.
  if (newToolDialog_)
    newToolDialog_->SetInsertTool(SelectedTool());
  else
    ShowToolActions(ToolMenuTool());
  UpdateActions();
}

void TCheckerToolView::ApplyVisualization() {
  // Overlays are left alone while a dialog is open or several tools are selected. With no
  // selection a null tool is passed along with the mode.
  if (!IsDialogOpen() && SelectedRows().size() < 2 && checker_)
    checker_->ShowOverlays(SelectedTool(), VisualizationMode());
}

void TCheckerToolView::UpdateActions() {
  // The constructor's helpers can lead here before the actions and the filter box exist.
  if (actions_.empty() || !cbViewFilter_) return;
  const int n = static_cast<int>(SelectedRows().size());
  // D: a dialog is open, which switches off nearly everything that changes the list. L: a list is
  // set. Without a list S is empty, so the loops below do not touch checker_.
  const bool D = IsDialogOpen(), L = checker_ != nullptr;
  const std::vector<int> S = SelectedIndexes();
  auto en = [this](const char* a, bool on) { Action(a)->setEnabled(on); };
  en("aNew", !D && n < 2);
  en("aInsert", !D && n < 2);
  for (const char* a : {"aEdit", "aRename", "aUsedBy"}) en(a, !D && n == 1);
  en("aExecute", !D && n > 0);
  bool canDelete = !D && n > 0 && L && checker_->CanDeleteTools(S);
  en("aDelete", canDelete);
  en("aCut", canDelete);
  TCustomCheckerTool* above = ToolAboveSelection();
  TCustomCheckerTool* below = ToolBelowSelection();
  // Whether a move is possible is asked of the list, with the visible neighbour's list index as
  // the target.
  en("aUp", !D && n > 0 && L && above && checker_->CanMoveTools(S, checker_->IndexOf(above)));
  en("aDown", !D && n > 0 && L && below && checker_->CanMoveTools(S, checker_->IndexOf(below)));
  en("aActivate", !D && n > 0 && L);
  en("aMove", !D && n > 0 && L);
  en("aOpenResults", n > 0);
  // The paste actions do not look at the clipboard here, since that is not known to change;
  // pmPopup does so for the menu, and the commands test it themselves when reached by a shortcut.
  en("aPasteNew", !D && L);
  en("aPasteConfig", !D && L);
  en("aPasteConfigExRef", !D && L);
  en("aCopy", !D && n >= 1);
  int kind = ViewFilter();
  // The filter kinds whose items the user may add and delete.
  bool textKind = kind == 0 || kind == 3 || kind == 4 || kind == 5;
  en("aAddFilter", textKind);
  en("aDeleteFilter", textKind);
  for (const char* a : {"aVisualizeAll", "aVisualizeSel", "aVisualizeSelRef", "aVisualizeNone"})
    en(a, !D && L);
  for (const char* a : {"aSetManualExecute", "aSetVariant", "aSetImageIndex", "aSetColorPlane",
                        "aSetGuard", "aSetInvGuard", "aSetInheritedImageIndex",
                        "aSetInheritedColorPlane"})
    en(a, !D && n > 0 && L);
  bool anyVisual = false;
  // One visual tool in the selection is enough to offer reference and visibility.
  for (int i : S) anyVisual |= dynamic_cast<TVisualCheckerTool*>(checker_->GetTool(i)) != nullptr;
  en("aSetReference", !D && n > 0 && L && anyVisual);
  en("aSetVisible", !D && n > 0 && L && anyVisual);
  en("aSetThreaded", !D && n > 0 && L && checker_->ThreadingAllowed);
  en("aSetGroup", !D && n >= 1 && L && checker_->Groups);
  bool inBox = L && checker_->IsToolBoxList();
  Action("aSetInheritedImageIndex")->setVisible(inBox);
  Action("aSetInheritedColorPlane")->setVisible(inBox);
  en("aSelectAll", model_->rowCount() > 0);
  en("aDetachTemplate", !D && n > 0 && L);
  {
    TCustomCheckerTool* t = n == 1 ? SelectedTool() : nullptr;
    TCheckerToolClass cls = t ? CheckerClassList().FindClass(t->ClassName()) : nullptr;
    // Saving back needs a tool that already has a template and a class that supports templates;
    // cls is null when the class is not registered.
    en("aSaveTemplate", !D && t && t->Template() && cls && cls->SupportsTemplates);
    en("aSaveAsTemplate", !D && n == 1 && L);
    // A template fits one class, so attaching needs a selection in which all tools share it.
    TCheckerToolClass same = SelectionClass();
    en("aAttachTemplate", !D && same && same->SupportsTemplates);
  }
  en("aImport", !D && L);
  en("aExportSelected", !D && n > 0 && L);
  en("aExportGroup", !D && L && checker_->Count() > 0 && checker_->Groups);
  en("aExportAll", !D && L && checker_->Count() > 0);
  en("aEditClipboard", !D && L);
  en("aHelp", HelpTopicExists(HelpPath, HelpTopic));
  if (Action("aActivate")->isEnabled()) {
    // The caption follows the first selected tool, the same one from which aActivateExecute takes
    // the new state.
    TCustomCheckerTool* t = SelectedTool();
    Action("aActivate")->setText(t && t->GetActive() ? "Deactivate" : "Activate");
  }
  ApplyVisualization();
  // Inside a toolbox's configuration dialog the outer toolbox is not edited meanwhile.
  if (auto* outer = qobject_cast<TCheckerToolConfigDlg*>(window()))
    if (outer->Frame()) outer->Frame()->setEnabled(!D);
}

void TCheckerToolView::pmPopup() {
  UpdateActions();
  const int n = static_cast<int>(SelectedRows().size());
  const bool D = IsDialogOpen();
  const std::vector<int> S = SelectedIndexes();
  int c = 0;
  if (clipboard_.IsValidContent()) {
    c = clipboard_.ToolCount();
    // With one tool on the clipboard and at most one row selected the captions carry its name,
    // such as "Copy of Edge1". Otherwise they carry the count, such as "New [3 Tools]".
    if (n < 2 && c == 1) {
      QString name = Q(clipboard_.ToolName(0));
      // Both texts go into a single arg call, so a "%1" inside a tool name is not taken for a
      // placeholder.
      Action("aPasteNew")->setText(QString("%1 %2").arg("Copy of", name));
      Action("aPasteConfig")->setText(QString("%1 %2").arg("Configuration from", name));
      Action("aPasteConfigExRef")
          ->setText(QString("%1 %2 %3").arg("Configuration from", name, "without Reference"));
    } else {
      Action("aPasteNew")->setText(QString("%1 [%2 %3]").arg("New").arg(c).arg("Tools"));
      Action("aPasteConfig")
          ->setText(QString("%1 [%2 %3]").arg("Configuration").arg(c).arg("Tools"));
      Action("aPasteConfigExRef")
          ->setText(QString("%1 %2 [%3 %4]")
                        .arg("Configuration", "without Reference")
                        .arg(c)
                        .arg("Tools"));
    }
    Action("aPasteNew")->setEnabled(!D && c >= 1 && n < 2);
    // Pasting onto tools depends on how the clipboard fits the selection, which the clipboard
    // helper decides. The submenu stays open for use if either way of pasting is possible.
    bool onto = !D && clipboard_.CanPasteOnto(S);
    Action("aPasteConfig")->setEnabled(onto);
    Action("aPasteConfigExRef")->setEnabled(onto);
    pasteMenu_->setEnabled(Action("aPasteNew")->isEnabled() || onto);
  } else {
    pasteMenu_->setEnabled(false);
  }
  clipboardCount_ = c;
  Action("aEditClipboard")->setEnabled(!D && c >= 1);
}

void TCheckerToolView::ShowToolActions(TCustomCheckerTool* tool) {
  for (QAction* a : toolActions_) {
    // The old actions may include the one whose click led here, so they are taken off the view now
    // and destroyed later, from the event loop.
    removeAction(a);
    a->deleteLater();
  }
  toolActions_.clear();
  toolMenu_->clear();
  // For a toolbox the menu offers the actions of the tool selected inside it, if there is one.
  if (auto* box = dynamic_cast<TCustomToolBox*>(tool))
    if (TCustomCheckerTool* inner = box->SelectedTool()) tool = inner;
  auto* visual = dynamic_cast<TVisualCheckerTool*>(tool);
  if (visual) {
    TActionContainer container(visual->Actions());
    // Taken after the step into the toolbox, so that it watches the tool whose actions are shown
    // and not the box.
    std::weak_ptr<const int> life = tool->LifeToken();
    for (int i = 0; i < container.Count(); ++i) {
      const TToolAction* ta = container.GetAction(i);
      auto* a = new QAction(Q(ta->Caption), this);
      a->setObjectName(QString("aTool%1").arg(i));
      if (!ta->ShortCut.empty()) {
        a->setShortcut(QKeySequence(Q(ta->ShortCut)));
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
      }
      // The tool may go before the item is chosen: it is reached through its life token.
      connect(a, &QAction::triggered, this, [this, visual, life, i] {
        // Nothing of the tool may be used before this test. The action list is then fetched again
        // and the entry looked up by its index, because the entries seen while the menu was built
        // belong to a container that no longer exists.
        if (life.expired()) return;
        TActionContainer actions(visual->Actions());
        if (const TToolAction* action = actions.GetAction(i)) {
          visual->ExecuteAction(*action);
          model_->UpdateTool(visual);
        }
      });
      // Added to the view as well as to the menu, so that the shortcut works while the menu is
      // closed.
      addAction(a);
      toolMenu_->addAction(a);
      toolActions_.push_back(a);
    }
  }
  toolMenu_->setEnabled(!toolMenu_->isEmpty());
}

// The open configuration dialog's tool comes first, whatever is selected. Otherwise it takes
// exactly one selected row and no open New dialog.
TCustomCheckerTool* TCheckerToolView::ToolMenuTool() const {
  if (configDialog_) return &configDialog_->Tool();
  return SelectedRows().size() == 1 && !newToolDialog_ ? SelectedTool() : nullptr;
}

// ---- commands ----

void TCheckerToolView::aNewExecute() {
  // The enabled state is tested as well, because the command has two actions and can also be
  // called directly.
  if (!checker_ || newToolDialog_ || !Action("aNew")->isEnabled()) return;
  auto* dlg = new TCheckerToolDlg(DialogOwner(), SelectedTool(), *checker_, CheckerClassList());
  newToolDialog_ = dlg;
  // The dialog only collects the entries; its Add and OK come back here to create the tools. Both
  // callbacks are set before show(), so none can be missed.
  dlg->OnAdd = [this](TCheckerToolDlg&) { AddToolsFromDialog(); };
  dlg->OnClosed = [this](TCheckerToolDlg& d) { DialogClosed(&d); };
  dlg->SetToolName("");
  // Returns to the page that was open when the dialog was last closed, which DialogClosed stored.
  dlg->SetPageIndex(NewToolPage);
  dlg->show();
  ShowToolActions(nullptr);
  UpdateActions();
}

// Reads a polygon from the clipboard through the widget of the given image and converts its points
// to that image's pixels. The result is empty when there is no image, no widget or no polygon, so
// callers need to test nothing else.
XYfArr PasteViewPoints(TChecker& list, int imageIndex, int& kind) {
  TOverlayImage* image = list.OnGetOverlayImage ? list.OnGetOverlayImage(list, imageIndex) : nullptr;
  TOverlayImageWidget* widget = OverlayImageWidgetOf(image);
  XYfArr points;
  kind = 0;
  if (!widget || !widget->ReadClipboardPolygon(points, kind)) return {};
  for (XYf& p : points) p = widget->RefToPix(p);
  return points;
}

XYfArr PasteViewPoints(TChecker& list, int imageIndex) {
  int kind = 0;
  return PasteViewPoints(list, imageIndex, kind);
}

// The tool reads the points itself, and they are then set by a text command, the same way as from
// outside. False means there were no points or the tool did not accept the command.
bool TCheckerToolView::SetRoiFromClipboard(TCustomCheckerTool& tool) {
  int kind = lkParen;
  XYfArr points;
  if (!tool.PasteRoiPoints(kind, points) || points.empty()) return false;
  TZylCmd cmd("SET;OBJECT=ROI;VALUE=" + XYfArrToStr(points, kind, 5));
  std::string answer;
  return tool.ExecuteCmd(cmd, answer);
}

void TCheckerToolView::AddToolsFromDialog() {
  TCheckerToolDlg* dlg = newToolDialog_;
  if (!dlg || !checker_) return;
  std::string cls = dlg->SelectedClassName(), name = dlg->ToolName();
  // The entered name must be free or the whole addition is refused. Later tools of the same round
  // get numbered names instead.
  if (!checker_->CanAddTool(cls, name)) {
    ZylPrompt().MessageDlg(QString("Duplicate or invalid name %1").arg(Q(name)),
                           TMsgDlgType::mtError, mbOK, this);
    return;
  }
  TCustomCheckerTool* sel = SelectedTool();
  // New tools go behind the topmost selected one, or at the end of the list when nothing is
  // selected.
  const int at = sel ? checker_->IndexOf(sel) + 1 : checker_->Count();
  const XYfArr points = PasteViewPoints(*checker_, dlg->ImageIndex());
  TToolTemplate* tmpl = dlg->SelectedTemplate();
  // Decides whether the clipboard points form one region for one tool or stand for one tool each.
  // Without centre points, a plain class takes them all as one region, and a template does so for
  // exactly two points. A template with four points thus gives four tools.
  const bool single = tmpl ? points.size() == 2 && !dlg->UseCenterPoints() : !dlg->UseCenterPoints();
  TCustomCheckerTool* last = nullptr;
  bool taken = false;
  for (size_t k = 0;; ++k) {
    // The k-th tool goes k places further down, so the tools stand in the order of the points.
    // Starting from "Edge", three points give "Edge", "Edge1" and "Edge2".
    TCustomCheckerTool* tool = checker_->AddTool(at + static_cast<int>(k), cls, NextToolName(name));
    // A refusal ends the round; tools added before it stay.
    if (!tool) break;
    last = tool;
    if (TCustomCheckerTool* v = dlg->ConfigVariantTool()) tool->SetConfigVariant(v);
    tool->ImageIndex = dlg->ImageIndex();
    tool->SetImageRef(dlg->ImageReference());
    tool->ColorPlane = static_cast<TColorPlane>(dlg->ColorPlane());
    tool->SetGuardText(GuardTextOfEntry(*tool, dlg->GuardText()));
    tool->InvGuard = dlg->InvGuard();
    tool->InheritImageIndex = dlg->InheritImageIndex();
    tool->InheritColorPlane = dlg->InheritColorPlane();
    if (dynamic_cast<TVisualCheckerTool*>(tool)) tool->SetReference(dlg->ReferenceTool());
    if (tmpl) {
      if (dlg->AttachTemplate())
        AttachToolTemplate(*tool, tmpl, false);
      else
        LoadToolTemplate(*tool, tmpl->FileName(), false);
    }
    if (!points.empty()) {
      float cx = 0, cy = 0, angle = 0;
      // Comes after the template step, so the angle read is the one the tool has with its
      // template. The dialog's angle is added to it, and a tool without a centre counts as 0.
      if (!tool->GetCenter(cx, cy, angle)) angle = 0;
      if (single) {
        taken |= SetRoiFromClipboard(*tool);
      } else {
        XYf p = PixToLocalPoint(*tool, tool->ArrState ? tool->ArrState : GlobalArrState, points[k]);
        // A tool that does not accept a centre with an angle is offered the bare point instead.
        if (tool->SetCenter(p, static_cast<float>(dlg->TemplateAngle()) + angle) ||
            tool->SetRoiPoint(p))
          taken = true;
      }
    }
    // Sent once per tool, after its settings are complete, so that listeners do not see a
    // half-configured tool.
    checker_->NotifyToolChanged(*tool);
    // Without points the loop ends after one tool; with one tool per point it runs until the
    // points are used up.
    if (single || points.empty() || k + 1 >= points.size()) break;
  }
  // Emptied once the points have been used, so that the next Add does not place its tools on the
  // same spot.
  if (taken) ClipboardText().SetText("");
  RefreshList();
  if (last) SelectTool(last);
  // The dialog can stay open for more tools; the next one then goes behind the one added last.
  if (newToolDialog_) newToolDialog_->SetInsertTool(SelectedTool());
}

// A list shown inside a toolbox's configuration dialog hands that dialog on as the owner, so
// nested dialogs belong to it and not to the panel.
QWidget* TCheckerToolView::DialogOwner() {
  if (auto* outer = qobject_cast<TCheckerToolConfigDlg*>(window())) return outer;
  return this;
}

void TCheckerToolView::DialogClosed(QWidget* dialog) {
  if (dialog == newToolDialog_.data()) {
    // Everything worth keeping is read before the dialog is released. deleteLater is used because
    // this runs inside a signal of that very dialog, and the pointer is cleared at once so that
    // IsDialogOpen is already false for UpdateActions.
    NewToolPage = newToolDialog_->PageIndex();
    newToolDialog_->deleteLater();
    newToolDialog_ = nullptr;
  } else if (dialog == configDialog_.data()) {
    TCustomCheckerTool& tool = configDialog_->Tool();
    // The open tab pages are remembered by tool name. There is one entry per tool, replaced at
    // each close.
    auto it = std::find_if(DialogHistory.begin(), DialogHistory.end(),
                           [&](const TConfigDialogHistory& h) { return h.Name == tool.GetName(); });
    if (it == DialogHistory.end()) {
      DialogHistory.push_back({tool.GetName(), {}});
      it = DialogHistory.end() - 1;
    }
    it->Pages.clear();
    for (QTabWidget* tabs : configDialog_->findChildren<QTabWidget*>())
      it->Pages.push_back(tabs->currentIndex());
    // The mode is kept for visual tools alone, since aEditExecute gives other tools 0 and storing
    // that would overwrite the user's choice.
    if (dynamic_cast<TVisualCheckerTool*>(&tool)) {
      int v = configDialog_->Visualization();
      bool changed = v != LastVisualization;
      LastVisualization = v;
      if (changed && OnViewChanged) OnViewChanged(*this);
    }
    configDialog_->deleteLater();
    configDialog_ = nullptr;
  }
  // A view on a hidden page gets no tool actions, so their shortcuts do not stay in force there.
  ShowToolActions(OnActivePages() ? ToolMenuTool() : nullptr);
  UpdateActions();
}

// Walks up through the parents and checks at each stacked widget whether this branch is the page
// shown. Tab widgets are covered too, because Qt keeps their pages in a stacked widget.
bool TCheckerToolView::OnActivePages() const {
  const QWidget* child = this;
  for (const QWidget* w = parentWidget(); w; child = w, w = w->parentWidget())
    if (auto* stack = qobject_cast<const QStackedWidget*>(w))
      if (stack->currentWidget() != child) return false;
  return true;
}

void TCheckerToolView::aEditExecute() {
  TCustomCheckerTool* tool = SelectedTool();
  if (!tool || IsDialogOpen() || !checker_) return;
  // Without a registered frame there is nothing to edit, and the command ends silently.
  if (!CheckerClassList().FindConfigFrameFor(*tool)) return;
  auto* dlg = new TCheckerToolConfigDlg(DialogOwner(), *tool);
  configDialog_ = dlg;
  auto it = std::find_if(DialogHistory.begin(), DialogHistory.end(),
                         [&](const TConfigDialogHistory& h) { return h.Name == tool->GetName(); });
  if (it != DialogHistory.end()) {
    QList<QTabWidget*> tabs = dlg->findChildren<QTabWidget*>();
    // Pages are matched by the order in which findChildren returns the tab widgets, the same call
    // that DialogClosed used. Both counts limit the loop in case they differ.
    for (int i = 0; i < tabs.size() && i < static_cast<int>(it->Pages.size()); ++i)
      tabs[i]->setCurrentIndex(it->Pages[i]);
  }
  dlg->OnApply = [this](TCheckerToolConfigDlg&, TCustomCheckerTool& t, bool) {
    model_->UpdateTool(&t);
    if (checker_) checker_->NotifyToolChanged(t);
  };
  // The finished signal covers every way of closing, so the state is saved and the actions come
  // back in each case.
  connect(dlg, &QDialog::finished, this, [this, dlg] { DialogClosed(dlg); });
  dlg->SetVisualization(dynamic_cast<TVisualCheckerTool*>(tool) ? LastVisualization : 0);
  const bool restored = dlg->RestorePosition();
  if (!restored) {
    // No position for this resolution: beside the outer configuration dialog, else at the
    // view's corner.
    if (auto* outer = qobject_cast<TCheckerToolConfigDlg*>(window()))
      dlg->move(outer->x() + style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                outer->y() + style()->pixelMetric(QStyle::PM_TitleBarHeight));
    else
      dlg->move(mapToGlobal(QPoint(0, 0)));
    KeepFormOnScreen(dlg);
  }
  dlg->show();
  // shown, the dialog has its size and its window frame: placed here, it goes wholly onto the
  // screen's free area where it fits
  if (QScreen* screen = dlg->screen(); screen && !restored) {
    const QRect room = screen->availableGeometry(), f = dlg->frameGeometry();
    // Example: on a screen from 0 to 1919, a frame 600 wide at 1500 is moved to 1919 - 600 + 1 =
    // 1320. The outer max wins when the frame is wider than the screen, which keeps the left edge
    // visible.
    const int x = std::max(room.left(), std::min(f.left(), room.right() - f.width() + 1));
    const int y = std::max(room.top(), std::min(f.top(), room.bottom() - f.height() + 1));
    dlg->move(x, y);
  }
  ShowToolActions(tool);
  if (dlg->Frame()) dlg->Frame()->ShowPasteRoiPreview();
  UpdateActions();
}

void TCheckerToolView::aExecuteExecute() {
  if (!checker_) return;
  for (int i : SelectedIndexes()) {
    TCustomCheckerTool* t = checker_->GetTool(i);
    // The selected tools run one after the other in list order, and each row is updated right
    // after its tool.
    checker_->ExecuteThisTool(*t);
    model_->UpdateTool(t);
  }
}

void TCheckerToolView::aRenameExecute() {
  TCustomCheckerTool* tool = SelectedTool();
  if (!tool || SelectedRows().size() != 1 || !checker_) return;
  QString value = Q(tool->GetName());
  if (!ZylPrompt().InputQuery(Action("aRename")->text(), "Name", value, this)) return;
  std::string name = S(value), old = tool->GetName();
  if (name == old || checker_->IndexOfTool(name) >= 0) return;
  // A change of case alone, such as "edge" to "Edge", goes through an intermediate name that
  // differs from both.
  if (SameText(name, old)) checker_->RenameTool(*tool, "BEGINRENAME_" + old + "_ENDRENAME");
  if (!checker_->RenameTool(*tool, name) && tool->GetName() != old)
    checker_->RenameTool(*tool, old);  // the final name was refused: back to the old one
  RefreshList();
  SelectTool(tool);
}

void TCheckerToolView::aActivateExecute() {
  std::vector<int> S = SelectedIndexes();
  if (S.empty() || !checker_) return;
  // The first selected tool decides, and all selected tools get the same state; a mixed selection
  // is made uniform, not inverted one by one.
  bool active = !checker_->GetTool(S[0])->GetActive();
  for (int i : S) checker_->GetTool(i)->SetActive(active);
  Update();
  UpdateActions();
  // Listeners are told after all tools have been set, so that they see the final state of the
  // whole selection.
  for (int i : S) checker_->NotifyToolChanged(*checker_->GetTool(i));
}

void TCheckerToolView::aUsedByExecute() {
  TCustomCheckerTool* sel = SelectedTool();
  if (!sel || !checker_) return;
  QStringList names;
  for (int i = 0; i < checker_->Count(); ++i) {
    TCustomCheckerTool* t = checker_->GetTool(i);
    std::set<const TCustomCheckerTool*> seen;
    // Follows each tool's chain of references and stops at the first one that depends on the
    // selected tool. If B depends on A and C refers to B, then for A both are listed, C with the
    // remark unless it depends on A itself. The set ends the walk if references form a circle.
    for (TCustomCheckerTool* p = t; p && seen.insert(p).second; p = p->Reference()) {
      if (p != sel && p->DependsOn(sel)) {
        QString n = Q(t->GetName());
        if (p != t) n += "    ( via reference )";
        if (!names.contains(n)) names << n;
        break;
      }
    }
  }
  QDialog dlg(this);
  dlg.setObjectName("TListBoxDlg");
  dlg.setWindowTitle(QString("%1 is used by...").arg(Q(sel->GetName())));
  auto* l = new QVBoxLayout(&dlg);
  auto* list = new QListWidget;
  list->setObjectName("ListBox");
  list->addItems(names);
  l->addWidget(list);
  ZylPrompt().ExecDialog(dlg);
}

void TCheckerToolView::aCopyExecute() {
  if (!checker_ || !SelectedTool()) return;
  TCursorScope h(*this);
  clipboard_.CopyToClipboard(SelectedIndexes());
}

void TCheckerToolView::aCutExecute() {
  std::vector<int> S = SelectedIndexes();
  // Tested before copying, so that a selection that cannot be deleted does not replace the
  // clipboard either.
  if (S.empty() || !checker_ || !checker_->CanDeleteTools(S)) return;
  aCopyExecute();
  DeleteToolsAt(S);
}

void TCheckerToolView::aDeleteExecute() {
  std::vector<int> S = SelectedIndexes();
  if (S.empty() || !checker_ || !checker_->CanDeleteTools(S)) return;
  QString q = S.size() == 1
                  ? QString("%1 %2 ?").arg("Delete", Q(checker_->GetTool(S[0])->GetName()))
                  : QString("%1 %2 %3 ?").arg("Delete").arg(S.size()).arg("Tools");
  if (ZylPrompt().MessageDlg(q, TMsgDlgType::mtConfirmation, mbYesNo, this) == mrYes)
    DeleteToolsAt(S);
}

void TCheckerToolView::DeleteToolsAt(const std::vector<int>& S) {
  // Checked again here because aDeleteExecute has had a prompt open since its own test.
  if (!checker_ || !checker_->CanDeleteTools(S)) return;
  // The names must be read before the tools are gone. Their remembered tab pages are removed
  // below, so that a later tool with the same name does not inherit them.
  std::vector<std::string> names = ToolNames(S);
  int first = *std::min_element(S.begin(), S.end());
  if (!checker_->DeleteTools(S)) return;
  for (const std::string& n : names)
    std::erase_if(DialogHistory, [&](const TConfigDialogHistory& h) { return h.Name == n; });
  RefreshList();
  if (checker_->Count() > 0) {
    // Selects the tool before the first deleted one: after deleting 3 and 4 this is 2, after
    // deleting 0 it is the new 0.
    TCustomCheckerTool* t = checker_->GetTool(std::max(0, std::min(first - 1, checker_->Count() - 1)));
    SelectTool(t);
  }
  UpdateActions();
}

void TCheckerToolView::aSelectAllExecute() {
  {
    // Blocked so that selecting a long list does not run SelectionChanged. The view's own repaint
    // hangs on the same signal, so the repaint and the update of the actions are asked for below.
    QSignalBlocker b(lv_->selectionModel());
    lv_->selectAll();
  }
  lv_->viewport()->update();
  UpdateActions();
}

void TCheckerToolView::aPasteNewExecute(bool fromImport) {
  if (!checker_) return;
  // A single tool is pasted here under a name the user confirms. Several tools, or an import of
  // any size, go through the import dialog.
  if (fromImport || !clipboard_.IsValidContent() || clipboard_.ToolCount() != 1) {
    if (fromImport || clipboard_.IsValidContent()) ImportFromClipboard();
    return;
  }
  TCustomCheckerTool* sel = SelectedTool();
  // Goes behind the selected tool, else behind the last visible one, else to the start of an empty
  // view. The model is asked for the last row because a filter may hide tools after it.
  int at = sel ? checker_->IndexOf(sel) + 1
               : (model_->rowCount() ? checker_->IndexOf(model_->ToolAt(model_->rowCount() - 1)) + 1
                                     : 0);
  std::string src = clipboard_.ToolName(0), cls = clipboard_.ToolClassName(0);
  QString value = Q(NextToolName(src));
  if (!ZylPrompt().InputQuery(QString("Create copy of %1").arg(Q(src)), "Name", value, this))
    return;
  std::string name = S(value);
  // The user may have changed the proposed name, so it is tested again together with the class.
  if (!checker_->CanAddTool(cls, name)) {
    ZylPrompt().MessageDlg(QString("Duplicate or invalid name %1").arg(Q(name)),
                           TMsgDlgType::mtError, mbOK, this);
    return;
  }
  TCustomCheckerTool* tool = checker_->AddTool(at, cls, name);
  if (!tool) return;
  tool->SetConfigText(clipboard_.ToolText(0));
  checker_->NotifyToolChanged(*tool);
  RefreshList();
  SelectTool(tool);
}

bool TCheckerToolView::ImportFromClipboard() {
  if (!checker_) return false;
  TCustomCheckerTool* sel = SelectedTool();
  int at = sel ? checker_->IndexOf(sel) + 1
               : (model_->rowCount() ? checker_->IndexOf(model_->ToolAt(model_->rowCount() - 1)) + 1
                                     : 0);
  // The dialog works on what the clipboard helper holds now, whether it was copied or loaded by
  // aImportExecute. True is returned only when the paste itself succeeded; a cancelled dialog or
  // no ticked tool gives false and changes nothing.
  TImportToolsDlg dlg(this, at, clipboard_, [this] { ShowHelpTopic(HelpPath, "Import"); });
  if (ZylPrompt().ExecDialog(dlg) != QDialog::Accepted) return false;
  std::vector<int> indexes = dlg.TickedIndexes();
  if (indexes.empty()) return false;
  // Starts after the dialog has closed, so the hourglass covers the paste alone.
  TCursorScope h(*this);
  bool replaced = false;
  bool ok = clipboard_.PasteTools(at, indexes, replaced);
  RefreshList();
  return ok;
}

void TCheckerToolView::PasteConfiguration(bool keep) {
  std::vector<int> S = SelectedIndexes();
  if (S.empty() || !checker_) return;
  TCursorScope h(*this);
  if (!clipboard_.CanPasteOnto(S)) return;
  try {
    clipboard_.PasteOnto(S, keep);
  } catch (const std::exception& e) {
    ZylPrompt().MessageDlg(Q(e.what()), TMsgDlgType::mtError, mbOK, this);
  }
  // Runs after an error as well, because some of the tools may have been changed before it
  // occurred.
  for (int i : S) checker_->NotifyToolChanged(*checker_->GetTool(i));
  RefreshList();
}

void TCheckerToolView::aEditClipboardExecute() {
  if (!checker_ || !clipboard_.IsValidContent()) return;
  TCheckerClipbrdEditorDlg dlg(this, checker_);
  ZylPrompt().ExecDialog(dlg);
}

// Expects a list to be set, which its callers check. The moved tools are selected again by name,
// as their indexes have changed.
void TCheckerToolView::MoveSelection(int target) {
  std::vector<int> S = SelectedIndexes();
  std::vector<std::string> names = ToolNames(S);
  if (checker_->CanMoveTools(S, target) && checker_->MoveTools(S, target)) {
    RefreshList();
    SelectToolsByName(names);
  }
  UpdateActions();
}

void TCheckerToolView::aUpExecute() {
  std::vector<int> S = SelectedIndexes();
  TCustomCheckerTool* above = ToolAboveSelection();
  if (S.empty() || !checker_ || !above) return;
  int a = checker_->IndexOf(above);
  // If the visible neighbour is also the neighbour in the list, the target is simply one place up.
  // If hidden tools lie between, it is the place behind that neighbour or behind the upper limit,
  // whichever is lower down. For a selection at 6, a neighbour at 2 and a limit of 3, that is
  // max(4, 3) = 4.
  int target = a == S[0] - 1 ? S[0] - 1 : std::max(checker_->MoveLimit(S, true) + 1, a + 1);
  MoveSelection(target);
}

void TCheckerToolView::aDownExecute() {
  std::vector<int> S = SelectedIndexes();
  TCustomCheckerTool* below = ToolBelowSelection();
  if (S.empty() || !checker_ || !below) return;
  int b = checker_->IndexOf(below);
  // The counterpart of moving up: one place down, or with hidden tools in between the place before
  // the visible neighbour. From 2 with the neighbour at 6 the target is 5.
  int target = b == S.back() + 1 ? S.back() + 1 : b - 1;
  MoveSelection(target);
}

void TCheckerToolView::aMoveExecute() {
  std::vector<int> S = SelectedIndexes();
  if (S.empty() || !checker_) return;
  int u = checker_->MoveLimit(S, true);
  int d = checker_->MoveLimit(S, false);
  // A negative value means that nothing limits the move downwards, so the end of the list does.
  if (d < 0) d = checker_->Count();
  // The user sees positions from 1 as in the status column, while the list counts from 0. With
  // limits u = 1 and d = 7 the prompt shows [3..7], and an entry of 3 moves to index 2.
  int32_t v = S[0] + 1;
  if (!InputInteger("Move tool", QString("Insert new index in range [%1..%2]").arg(u + 2).arg(d), v,
                    this))
    return;
  std::vector<std::string> names = ToolNames(S);
  if (checker_->MoveTools(S, v - 1)) {
    RefreshList();
    SelectToolsByName(names);
  }
}

void TCheckerToolView::aSetYesNo(const char* action) {
  std::vector<int> S = SelectedIndexes();
  if (S.empty() || !checker_) return;
  std::string a = action;
  TCustomCheckerTool* first = checker_->GetTool(S[0]);
  bool current = false;
  // The question starts with the value of the first selected tool. For visibility this is the
  // first visual tool, as others have no such setting.
  if (a == "aSetManualExecute") current = first->ManualExecute;
  else if (a == "aSetInvGuard") current = first->InvGuard;
  else if (a == "aSetInheritedImageIndex") current = first->InheritImageIndex;
  else if (a == "aSetInheritedColorPlane") current = first->InheritColorPlane;
  else if (a == "aSetThreaded") current = first->ThreadExecute;
  else if (a == "aSetVisible") {
    for (int i : S)
      if (auto* v = dynamic_cast<TVisualCheckerTool*>(checker_->GetTool(i))) {
        current = v->IsVisible();
        break;
      }
  }
  bool on = current;
  if (!ConfirmYesNoCancel(QString("%1 [%2]").arg("Set").arg(S.size()), Action(action)->text(), on,
                          this))
    return;
  std::vector<TCustomCheckerTool*> changed;
  for (int i : S) {
    TCustomCheckerTool* t = checker_->GetTool(i);
    if (a == "aSetManualExecute") t->ManualExecute = on;
    else if (a == "aSetInvGuard") t->InvGuard = on;
    else if (a == "aSetInheritedImageIndex") t->InheritImageIndex = on;
    else if (a == "aSetInheritedColorPlane") t->InheritColorPlane = on;
    else if (a == "aSetThreaded") t->SetThreadExecute(on);
    else if (a == "aSetVisible") {
      auto* v = dynamic_cast<TVisualCheckerTool*>(t);
      // Tools without a visible part are skipped and get no change notification.
      if (!v) continue;
      v->Visible = on;
    }
    changed.push_back(t);
  }
  for (TCustomCheckerTool* t : changed) checker_->NotifyToolChanged(*t);
  RefreshList();
}

void TCheckerToolView::aSetReferenceExecute() {
  std::vector<int> S = SelectedIndexes();
  if (S.empty() || !checker_) return;
  TCustomCheckerTool* first = checker_->GetTool(S[0]);
  TCustomCheckerTool* ref = first->Reference();
  // The kinds are combined as bits: 1 for 2D, 2 for 3D, so a tool that takes both gives 3.
  int kinds = (first->NeededReferenceKinds.Kind2D ? 1 : 0) | (first->NeededReferenceKinds.Kind3D ? 2 : 0);
  if (!SelectReferenceTool(this, *checker_, *first, ref, kinds)) return;
  for (int i : S) checker_->GetTool(i)->SetReference(ref);
  for (int i : S) checker_->NotifyToolChanged(*checker_->GetTool(i));
  RefreshList();
}

void TCheckerToolView::aSetVariantExecute() {
  std::vector<int> S = SelectedIndexes();
  if (S.empty() || !checker_) return;
  TCustomCheckerTool* first = checker_->GetTool(S[0]);
  TCustomCheckerTool* v = reinterpret_cast<TCustomCheckerTool*>(first->ConfigVariant());
  if (!SelectConfigVariantTool(this, *checker_, *first, v)) return;
  for (int i : S) checker_->GetTool(i)->SetConfigVariant(v);
  for (int i : S) checker_->NotifyToolChanged(*checker_->GetTool(i));
  RefreshList();
}

void TCheckerToolView::aSetGroupExecute() {
  std::vector<int> S = SelectedIndexes();
  if (S.empty() || !checker_ || !checker_->Groups) return;
  TCustomCheckerTool* first = checker_->GetTool(S[0]);
  // The dialog writes the group into the first tool, from which it is then copied to the others. A
  // cancelled dialog leaves all of them alone.
  if (!SelectToolGroup(this, *first)) return;
  for (int i : S) checker_->GetTool(i)->SetGroup(first->Group());
  for (int i : S) checker_->NotifyToolChanged(*checker_->GetTool(i));
  RefreshList();
}

void TCheckerToolView::aSetImageIndexExecute() {
  std::vector<int> S = SelectedIndexes();
  if (S.empty() || !checker_) return;
  TCustomCheckerTool* first = checker_->GetTool(S[0]);
  TImageIndexDlg dlg(this, first, *checker_);
  if (first->ImageRef())
    dlg.SetReference(first->ImageRef());
  else
    dlg.SetImageIndex(first->GetImageIndex());
  if (ZylPrompt().ExecDialog(dlg) != QDialog::Accepted) return;
  TVectorItem* ref = dlg.GetReference();
  int index = 0;
  try {
    // Reading the index can throw. Both values are therefore read before the first tool is
    // changed, and after an error the selection keeps its settings.
    index = dlg.GetImageIndex();
  } catch (const std::exception&) {
    return;
  }
  for (int i : S) {
    TCustomCheckerTool* t = checker_->GetTool(i);
    // A null reference removes an old one, so the plain index set next takes effect. With a
    // reference, the tool's own index is left as it was.
    t->SetImageRef(ref);
    if (!ref) t->ImageIndex = index;
  }
  for (int i : S) checker_->NotifyToolChanged(*checker_->GetTool(i));
  RefreshList();
}

void TCheckerToolView::aSetColorPlaneExecute() {
  std::vector<int> S = SelectedIndexes();
  if (S.empty() || !checker_) return;
  TColorPlane plane = checker_->GetTool(S[0])->GetColorPlane();
  if (!SelectColorPlane(this, plane)) return;
  for (int i : S) checker_->GetTool(i)->ColorPlane = plane;
  for (int i : S) checker_->NotifyToolChanged(*checker_->GetTool(i));
  RefreshList();
}

void TCheckerToolView::aSetGuardExecute() {
  std::vector<int> S = SelectedIndexes();
  if (S.empty() || !checker_) return;
  TCustomCheckerTool* first = checker_->GetTool(S[0]);
  if (!SelectGuard(this, *first)) return;
  // The dialog has edited the first tool directly, so its guard text is the source for the rest.
  for (int i : S) checker_->GetTool(i)->SetGuardText(first->GetGuardText());
  for (int i : S) checker_->NotifyToolChanged(*checker_->GetTool(i));
  RefreshList();
}

// The common class of the selection, or null when nothing is selected, a class is not registered
// or the classes differ.
TCheckerToolClass TCheckerToolView::SelectionClass() const {
  std::vector<int> S = SelectedIndexes();
  if (S.empty() || !checker_) return nullptr;
  TCheckerToolClass first = CheckerClassList().FindClass(checker_->GetTool(S[0])->ClassName());
  if (!first) return nullptr;
  for (int i : S)
    if (CheckerClassList().FindClass(checker_->GetTool(i)->ClassName()) != first) return nullptr;
  return first;
}

void TCheckerToolView::aSaveTemplateExecute() {
  TCustomCheckerTool* tool = SelectedTool();
  if (!tool || SelectedRows().size() != 1) return;
  TToolTemplate* t = tool->Template();
  if (!t) return;
  TCursorScope h(*this);
  if (SaveToolTemplate(*tool, t->FileName(), t->Description())) t->NotifyChanged(tool);
}

void TCheckerToolView::aSaveAsTemplateExecute() {
  TCustomCheckerTool* tool = SelectedTool();
  if (!tool || SelectedRows().size() != 1 || !checker_) return;
  TSaveToolTemplateDlg dlg(this, tool, checker_);
  if (ZylPrompt().ExecDialog(dlg) != QDialog::Accepted) return;
  const std::string name = S(dlg.TemplateName());
  const bool local = dlg.IsLocal();
  auto confirm = [this](const std::string&) {
    // Asked when a template of that name exists. Only Yes replaces it; No and Cancel both keep the
    // old one.
    return ZylPrompt().MessageDlg("Template exists. Replace?", TMsgDlgType::mtConfirmation,
                                  mbYesNoCancel, this) == mrYes;
  };
  if (!SaveToolTemplateAs(*tool, name, dlg.Description(), local, confirm)) return;
  if (local && checker_->Templates())
    if (TToolTemplate* t = checker_->Templates()->FindTemplate(name)) t->NotifyChanged(nullptr);
}

void TCheckerToolView::aAttachTemplateExecute() {
  TCustomCheckerTool* tool = SelectedTool();
  if (!tool || !checker_ || !SelectionClass()) return;
  // The smart pointer frees the dialog on every return. The view is also its Qt parent, which
  // causes no second delete because a child leaves its parent when destroyed.
  std::unique_ptr<TSaveToolTemplateDlg> dlg(TSaveToolTemplateDlg::CreateForOpen(this, tool, checker_));
  if (ZylPrompt().ExecDialog(*dlg) != QDialog::Accepted) return;
  TToolTemplate* t =
      checker_->Templates() ? checker_->Templates()->FindTemplate(S(dlg->TemplateName())) : nullptr;
  // The chosen template may not be found in the list's own collection; then no tool is changed.
  if (!t) return;
  TCursorScope h(*this);
  for (int i : SelectedIndexes()) {
    TCustomCheckerTool* target = checker_->GetTool(i);
    target->SetTemplate(t);
    checker_->NotifyToolChanged(*target);
  }
  RefreshList();
}

void TCheckerToolView::aDetachTemplateExecute() {
  std::vector<int> S = SelectedIndexes();
  if (S.empty() || !checker_) return;
  TCursorScope h(*this);
  for (int i : S) {
    checker_->GetTool(i)->SetTemplate(nullptr);
    checker_->NotifyToolChanged(*checker_->GetTool(i));
  }
  RefreshList();
}

// A null pointer exports the whole list through the list itself; otherwise the clipboard helper
// writes the given indexes.
void TCheckerToolView::ExportTools(const std::vector<int>* indexes) {
  if (!checker_) return;
  int n = indexes ? static_cast<int>(indexes->size()) : checker_->Count();
  QString dir = Q(ExportFolder.empty() ? checker_->BasePath : ExportFolder);
  QString file = ZylPrompt().SaveFileName(QString("Export %1 tools to file").arg(n), dir,
                                          "VRK Files (*.vrk);;All Files (*)", this);
  if (file.isEmpty()) return;
  // A name without an extension gets one, so "tools" becomes "tools.vrk", while an extension the
  // user typed is kept. The folder is remembered for the next export.
  if (QFileInfo(file).suffix().isEmpty()) file += ".vrk";
  ExportFolder = S(QFileInfo(file).absolutePath());
  TCursorScope h(*this);
  if (indexes)
    clipboard_.SaveToFile(*indexes, S(file));
  else
    checker_->SaveToFile(S(file), "");
}

void TCheckerToolView::aExportGroupExecute() {
  if (!checker_ || !checker_->Groups) return;
  bool accepted = false;
  std::vector<std::string> groups = SelectToolGroups(this, *checker_, &accepted);
  if (!accepted || groups.empty()) return;
  std::vector<int> indexes;
  // Collects the tools in list order, comparing group names without regard to case. The break
  // keeps a tool from being taken twice.
  for (int i = 0; i < checker_->Count(); ++i)
    for (const std::string& g : groups)
      if (SameText(checker_->GetTool(i)->Group(), g)) {
        indexes.push_back(i);
        break;
      }
  ExportTools(&indexes);
}

void TCheckerToolView::aImportExecute() {
  if (!checker_) return;
  // The import borrows the clipboard helper as its store, so the fact that it held tools is noted
  // first. Once the import is over, the contents are read again from the clipboard, and paste
  // works as before.
  bool hadClipboard = clipboard_.IsValidContent();
  QString dir = Q(ImportFolder.empty() ? checker_->BasePath : ImportFolder);
  QString file = ZylPrompt().OpenFileName("Import", dir, "VRK Files (*.vrk);;All Files (*)", this);
  if (file.isEmpty() || !QFileInfo::exists(file)) return;
  TCursorScope h(*this);
  // Passing true leads to the import dialog even for a file with a single tool.
  if (clipboard_.LoadFromFile(S(file)) && clipboard_.ToolCount() > 0) aPasteNewExecute(true);
  ImportFolder = S(QFileInfo(file).absolutePath());
  if (hadClipboard) clipboard_.ReadClipboard();
}

void TCheckerToolView::aHelpExecute() { ShowHelpTopic(HelpPath, HelpTopic); }

}  // namespace zyl
