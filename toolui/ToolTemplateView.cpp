/*
 * Lists tool templates from the checker's local folder and the shared folder, and offers copying,
 * moving, renaming and deleting; a dialog around the list picks or names a template. Rows hold
 * plain pointers to templates owned by their lists, so commands that change files refresh those
 * lists and then rebuild the rows through Update. Selection changes flow from the list to
 * UpdateActions and on to the host's callback, which the dialog uses to fill its fields. In the
 * dialog, eNameChange is the one place that decides whether OK is available.
 */
#include "toolui/ToolTemplateView.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "checker/ToolTemplates.h"
#include "checker/ui/EditValues.h"
#include "foundation/AsciiCase.h"
#include "foundation/StrUtils.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/Prompt.h"

namespace zyl {

namespace {
constexpr int kTemplateRole = Qt::UserRole;
// Every row must carry a template in column 0; Update stores it there when it creates the row.
TToolTemplate* RowTemplate(const QTreeWidgetItem* row) {
  return static_cast<TToolTemplate*>(row->data(0, kTemplateRole).value<void*>());
}
}  // namespace

TToolTemplateView::TToolTemplateView(QWidget* parent) : QWidget(parent) {
  setObjectName("ToolTemplateView");
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lv = new QTreeWidget(this);
  lv->setObjectName("lv");
  lv->setRootIsDecorated(false);
  lv->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lv->setSelectionBehavior(QAbstractItemView::SelectRows);
  lv->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lv->setHeaderLabels({"", "Name", "Type", "Last Modified", "Description"});
  // Starting widths for the first four columns; the description takes the rest.
  const int widths[] = {25, 125, 100, 125};
  for (int i = 0; i < 4; ++i) lv->setColumnWidth(i, widths[i]);
  lv->header()->setStretchLastSection(true);
  lv->header()->setSectionsClickable(true);
  lv->setContextMenuPolicy(Qt::CustomContextMenu);
  lay->addWidget(lv);

  pm = new QMenu(this);
  pm->setObjectName("pm");
  auto act = [this](const char* name, const QString& text) {
    QAction* a = pm->addAction(text);
    a->setObjectName(name);
    return a;
  };
  aCopy = act("aCopy", "Copy");
  aMove = act("aMove", "Move");
  aRename = act("aRename", "Rename");
  aDelete = act("aDelete", "Delete");
  pm->addSeparator();
  aRefresh = act("aRefresh", "Refresh");
  aSharedDir = act("aSharedDir", "Shared Folder");
  ShowSharedFolderCommand(false);

  connect(aCopy, &QAction::triggered, this, [this] { aCopyExecute(); });
  connect(aMove, &QAction::triggered, this, [this] { aMoveExecute(); });
  connect(aRename, &QAction::triggered, this, [this] { aRenameExecute(); });
  connect(aDelete, &QAction::triggered, this, [this] { aDeleteExecute(); });
  connect(aRefresh, &QAction::triggered, this, [this] { aRefreshExecute(); });
  connect(aSharedDir, &QAction::triggered, this, [this] { aSharedDirExecute(); });
  connect(lv, &QTreeWidget::itemSelectionChanged, this, [this] {
    // Update reselects rows while it rebuilds the list; the flag keeps the host from being called
    // with a half-filled list.
    if (updating_) return;
    UpdateActions();
    if (OnSelectTemplate) OnSelectTemplate(*this, SelectedTemplate());
  });
  connect(lv, &QTreeWidget::itemDoubleClicked, this, [this] {
    // Passes null unless exactly one row is selected.
    if (OnOpenTemplate) OnOpenTemplate(*this, SelectedTemplate());
  });
  connect(lv->header(), &QHeaderView::sectionClicked, this, [this](int c) { SortBy(c); });
  connect(lv, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // Tools may have taken or dropped a template since the last selection change, so the use
    // counts are taken afresh before the menu opens.
    UpdateActions();
    pm->popup(lv->viewport()->mapToGlobal(p));
  });
  UpdateActions();
}

TToolTemplateView::~TToolTemplateView() = default;

// A null checker is allowed: there are then no local templates, and only shared ones can be
// listed.
void TToolTemplateView::SetChecker(TChecker* list) {
  checker_ = list;
  Update();
}

TToolTemplateList* TToolTemplateView::LocalTemplates() const {
  return checker_ ? checker_->Templates() : nullptr;
}

std::string TToolTemplateView::LocalFolder() const {
  TToolTemplateList* l = LocalTemplates();
  return l ? l->Folder() : std::string();
}

// False for null and when there is no local list; otherwise the owning list decides, not the
// folder path.
bool TToolTemplateView::IsLocal(const TToolTemplate* tmpl) const {
  return tmpl && LocalTemplates() && tmpl->List() == LocalTemplates();
}

// Counts tools of the current checker only, comparing template pointers rather than names.
int TToolTemplateView::UseCount(const TToolTemplate* tmpl) const {
  if (!checker_ || !tmpl) return 0;
  int n = 0;
  for (int i = 0; i < checker_->Count(); ++i)
    if (checker_->GetTool(i)->Template() == tmpl) ++n;
  return n;
}

void TToolTemplateView::ShowSharedFolderCommand(bool show) { aSharedDir->setVisible(show); }

QString TToolTemplateView::DescriptionLine(const std::string& description) {
  QString out;
  // A blank follows each item, the last one included.
  for (const auto& l : FromCommaText(description)) out += ToQ(l) + " ";
  return out;
}

// Rebuilds all rows from the lists in memory without reading the folders; callers that changed
// files call Refresh on the lists first.
void TToolTemplateView::Update() {
  updating_ = true;
  // These pointers are only compared with the new rows' templates and never dereferenced, so
  // entries that have left the lists do no harm here.
  std::vector<TToolTemplate*> keep = Selected();
  lv->clear();
  std::vector<TToolTemplate*> rows;
  if (TToolTemplateList* l = LocalTemplates())
    for (int i = 0; i < l->Count(); ++i) rows.push_back(l->GetTemplate(i));
  if (ListShared) {
    TToolTemplateList& s = ToolTemplateList();
    // The checker's list may be the shared list itself; without this test its templates would
    // appear twice.
    if (&s != LocalTemplates())
      for (int i = 0; i < s.Count(); ++i) rows.push_back(s.GetTemplate(i));
  }
  // Strict "comes before" test for the sort. Example: sorted by name and reversed, a = "A" and b =
  // "B" are swapped to x = "B" and y = "A", c is positive, the result is false, and "B" ends up
  // above "A".
  auto cmp = [this](TToolTemplate* a, TToolTemplate* b) {
    // The primary order (swapped when reversed), then names ascending.
    TToolTemplate* x = reversed_ ? b : a;
    TToolTemplate* y = reversed_ ? a : b;
    int c = 0;
    switch (sortColumn_) {
      // Local counts as 0 and shared as 1, so local templates come first unless reversed.
      case colIcon: c = (IsLocal(x) ? 0 : 1) - (IsLocal(y) ? 0 : 1); break;
      case colName: c = CompareText(x->GetName(), y->GetName()); break;
      case colType:
        // Orders by class name, not by the text that ToolTypeName puts in the column; a template
        // without a class counts as an empty name.
        c = CompareText(x->ToolClass() ? x->ToolClass()->ClassName : "",
                        y->ToolClass() ? y->ToolClass()->ClassName : "");
        break;
      // The signs are turned round on purpose: the first click on this column shows the newest
      // template on top.
      case colDate: c = x->Date() > y->Date() ? -1 : (x->Date() < y->Date() ? 1 : 0); break;
      default: c = CompareText(x->Description(), y->Description()); break;
    }
    if (c != 0) return c < 0;
    // Uses a and b instead of x and y, so of two equal names the local one stays first in reversed
    // order as well.
    if (sortColumn_ == colName) return (IsLocal(a) ? 0 : 1) < (IsLocal(b) ? 0 : 1);
    return CompareText(a->GetName(), b->GetName()) < 0;
  };
  // Stable, so rows that tie in everything keep the order of their lists.
  std::stable_sort(rows.begin(), rows.end(), cmp);
  QStyle* st = QApplication::style();
  for (TToolTemplate* t : rows) {
    auto* row = new QTreeWidgetItem(lv);
    row->setData(0, kTemplateRole, QVariant::fromValue(static_cast<void*>(t)));
    const bool local = IsLocal(t);
    row->setIcon(0, st->standardIcon(local ? QStyle::SP_DirHomeIcon : QStyle::SP_DriveNetIcon));
    row->setData(0, Qt::UserRole + 1, local ? 0 : 1);
    row->setText(colName, ToQ(t->GetName()));
    row->setText(colType, ToQ(t->ToolClass() ? ToolTypeName(t->ToolClass()->ClassName) : ""));
    row->setText(colDate, QDateTime::fromSecsSinceEpoch(static_cast<qint64>(t->Date()))
                              .toString(QLocale().dateTimeFormat(QLocale::ShortFormat)));
    row->setText(colDescription, DescriptionLine(t->Description()));
    if (std::find(keep.begin(), keep.end(), t) != keep.end()) row->setSelected(true);
  }
  FitColumnsToContents(lv);
  // Cleared only after the last selection change; the actions are then updated once for the
  // finished list.
  updating_ = false;
  UpdateActions();
}

// Clicking the current column again turns the order round; a new column starts unreversed.
void TToolTemplateView::SortBy(int column) {
  if (column == sortColumn_)
    reversed_ = !reversed_;
  else {
    sortColumn_ = column;
    reversed_ = false;
  }
  Update();
}

// The result follows the rows from top to bottom, not the order in which they were clicked.
std::vector<TToolTemplate*> TToolTemplateView::Selected() const {
  std::vector<TToolTemplate*> out;
  for (int i = 0; i < lv->topLevelItemCount(); ++i)
    if (lv->topLevelItem(i)->isSelected()) out.push_back(RowTemplate(lv->topLevelItem(i)));
  return out;
}

// Null both for no selection and for several rows, so callers need no count of their own.
TToolTemplate* TToolTemplateView::SelectedTemplate() const {
  const auto sel = Selected();
  return sel.size() == 1 ? sel.front() : nullptr;
}

// If no row shows the template, the selection stays as it is. If something was selected before,
// clearing it reports null to the host before the new template is reported.
void TToolTemplateView::SelectTemplate(TToolTemplate* tmpl) {
  for (int i = 0; i < lv->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = lv->topLevelItem(i);
    if (RowTemplate(row) == tmpl) {
      lv->clearSelection();
      row->setSelected(true);
      lv->setCurrentItem(row);
      return;
    }
  }
}

// Counts local (a) and shared (c) templates and the tools using them (u). Example: two local
// templates, one of them used by three tools, give a = 2, c = 0, u = 3: copying is possible, while
// moving, renaming and deleting are not.
void TToolTemplateView::UpdateActions() {
  int a = 0, c = 0, u = 0;
  for (TToolTemplate* t : Selected()) {
    (IsLocal(t) ? a : c)++;
    u += UseCount(t);
  }
  // Copying goes to the other folder, so a mixed selection has no single direction.
  const bool copy = (a > 0 && c == 0) || (a == 0 && c > 0);
  aCopy->setEnabled(copy);
  aMove->setEnabled(copy && u == 0);
  aRename->setEnabled(a + c == 1);
  aDelete->setEnabled(a + c > 0 && u == 0);
}

void TToolTemplateView::CopyOrMove(bool move) {
  // Applies the menu's rules to direct calls too. Past this test the selection is not empty and
  // lies on one side, so its first template can speak for all.
  UpdateActions();
  if (!(move ? aMove : aCopy)->isEnabled()) return;
  const auto sel = Selected();
  const bool local = IsLocal(sel.front());
  const QString q = QString("%1 %2 %3").arg(move ? "Move" : "Copy", "selection",
                                            QString("to %1 folder").arg(local ? "Shared" : "Local"));
  if (!AskYesNo(q, this)) return;
  // The target is the opposite side: local templates go to the shared folder, shared ones to the
  // local folder.
  const std::string target = local ? ToolTemplateFolder() : LocalFolder();
  TToolTemplateList* targetList = local ? &ToolTemplateList() : LocalTemplates();
  for (TToolTemplate* t : sel) {
    if (move)
      t->MoveTo(target);
    else {
      t->CopyTo(target);
      // Refreshes the target list only; the templates still to be copied belong to the other list.
      if (targetList) targetList->Refresh();
    }
  }
  // Moving changes both folders, and the loop still uses templates of the source list, so both
  // refreshes wait until it has ended.
  if (move) {
    if (LocalTemplates()) LocalTemplates()->Refresh();
    ToolTemplateList().Refresh();
  }
  Update();
}

void TToolTemplateView::aCopyExecute() { CopyOrMove(false); }
void TToolTemplateView::aMoveExecute() { CopyOrMove(true); }

void TToolTemplateView::aRenameExecute() {
  TToolTemplate* t = SelectedTemplate();
  if (!t) return;
  QString name = ToQ(t->GetName());
  // The variable supplies the current name and receives the new one; cancelling leaves the
  // template untouched.
  if (!ZylPrompt().InputQuery(QString("%1 %2?").arg("Rename", name), "Rename", name, this)) return;
  t->Rename(ToStd(name));
  Update();
}

void TToolTemplateView::aDeleteExecute() {
  // Checks the use counts again, so a template that a tool has taken in the meantime is not
  // deleted.
  UpdateActions();
  if (!aDelete->isEnabled()) return;
  if (!AskYesNo(QString("%1 %2?").arg("Delete", "selection"), this)) return;
  for (TToolTemplate* t : Selected()) {
    try {
      TToolTemplateList* owner = t->List();
      // With an error code, remove reports a failure instead of throwing, and the catch swallows
      // other exceptions, so the remaining templates still get their turn.
      std::error_code ec;
      std::filesystem::remove(t->FileName(), ec);
      if (owner) owner->Refresh();
    } catch (...) {
    }
  }
  Update();
}

void TToolTemplateView::aRefreshExecute() {
  // Both folders are read again, even when shared templates are not listed.
  if (LocalTemplates()) LocalTemplates()->Refresh();
  ToolTemplateList().Refresh();
  Update();
}

void TToolTemplateView::aSharedDirExecute() {
  QFileDialog dlg(this, "Shared Folder", ToQ(ToolTemplateFolder()));
  dlg.setFileMode(QFileDialog::Directory);
  dlg.setOption(QFileDialog::ShowDirsOnly, true);
  if (ExecDialog(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
  SetToolTemplateFolder(ToStd(dlg.selectedFiles().first()));
  // The rows are rebuilt before the host is told, so its callback finds the new list.
  Update();
  if (OnSharedFolderChanged) OnSharedFolderChanged(*this);
}

// ---- template dialog ----

TSaveToolTemplateDlg::TSaveToolTemplateDlg(QWidget* owner, TCustomCheckerTool* tool, TChecker* list)
    : QDialog(owner) {
  setObjectName("TSaveToolTemplateDlg");
  setWindowTitle("Tool Template");
  resize(557, 365);
  // The list and the template group side by side, the buttons under both: without the
  // group (opening a template) the list takes the whole width.
  auto* outer = new QVBoxLayout(this);
  auto* lay = new QHBoxLayout;
  outer->addLayout(lay, 1);
  ToolTemplateView = new TToolTemplateView(this);
  lay->addWidget(ToolTemplateView, 1);
  auto* right = new QVBoxLayout;
  gbTemplate = new QGroupBox("Template", this);
  gbTemplate->setObjectName("gbTemplate");
  auto* gl = new QVBoxLayout(gbTemplate);
  gl->addWidget(new QLabel("Name", gbTemplate));
  eName = new QLineEdit(gbTemplate);
  eName->setObjectName("eName");
  gl->addWidget(eName);
  gl->addWidget(new QLabel("Description", gbTemplate));
  mDescription = new QPlainTextEdit(gbTemplate);
  mDescription->setObjectName("mDescription");
  gl->addWidget(mDescription, 1);
  rbLocal = new QRadioButton("Local Template", gbTemplate);
  rbLocal->setObjectName("rbLocal");
  rbShared = new QRadioButton("Shared Template", gbTemplate);
  rbShared->setObjectName("rbShared");
  gl->addWidget(rbLocal);
  gl->addWidget(rbShared);
  right->addWidget(gbTemplate, 1);
  gbTemplate->setFixedWidth(230);
  auto* buttons = new QHBoxLayout;
  bOK = new QPushButton("OK", this);
  bOK->setObjectName("bOK");
  bOK->setDefault(true);
  bCancel = new QPushButton("Cancel", this);
  bCancel->setObjectName("bCancel");
  buttons->addStretch();
  buttons->addWidget(bOK);
  buttons->addWidget(bCancel);
  lay->addLayout(right);
  outer->addLayout(buttons);
  // Accepting only closes the dialog; the name, description and folder choice are then available
  // through its getters.
  connect(bOK, &QPushButton::clicked, this, [this] { accept(); });
  connect(bCancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(eName, &QLineEdit::textChanged, this, [this] { eNameChange(); });
  // The two buttons exclude each other, so watching one catches every switch.
  connect(rbLocal, &QRadioButton::toggled, this, [this] { eNameChange(); });

  SetTemplateName(QString());
  SetDescription(std::string());
  SetLocal(true);
  // Must be set before SelectTemplate below, or the fields would not take over the tool's current
  // template.
  ToolTemplateView->OnSelectTemplate = [this](TToolTemplateView&, TToolTemplate* t) {
    TemplateSelected(t);
  };
  // Fills the rows, which SelectTemplate needs in order to find the template.
  ToolTemplateView->SetChecker(list);
  if (tool && tool->Template()) ToolTemplateView->SelectTemplate(tool->Template());
  eNameChange();
  // Wide enough for the list's columns beside the template group.
  const int columns = std::min(FitColumnsToContents(ToolTemplateView->lv), 640);
  // Example: columns of 500 need 500 + 230 + 48 = 778, so the initial width of 557 grows to 778.
  // The list's share is capped at 640, and the dialog never gets narrower here.
  resize(std::max(width(), columns + gbTemplate->width() + 48), height());
}

// Builds the normal dialog first and then turns it into the open variant. The constructor has
// already set OK by the save rules, so eNameChange has to run again once the mode and class are
// set.
TSaveToolTemplateDlg* TSaveToolTemplateDlg::CreateForOpen(QWidget* owner, TCustomCheckerTool* tool,
                                                          TChecker* list) {
  auto* dlg = new TOpenToolTemplateDlg(owner, tool, list);
  dlg->setWindowTitle("Open Tool Template");
  dlg->openMode_ = true;
  dlg->gbTemplate->setVisible(false);
  // Restricts the choice to templates of the tool's class; without a tool, any class will do.
  if (tool) dlg->requiredClass_ = CheckerClassList().FindClass(tool->ClassName());
  dlg->eNameChange();
  return dlg;
}

// Centred on the screen at its first show; where the user moves it later it stays.
void TSaveToolTemplateDlg::showEvent(QShowEvent* event) {
  if (!placed_) {
    placed_ = true;
    PlaceForm(this, TFormPosition::ScreenCenter);
  }
  QDialog::showEvent(event);
}

QString TSaveToolTemplateDlg::TemplateName() const { return eName->text(); }

// Looks in the checker's templates before the shared ones, so a local template wins over a shared
// one of the same name. For a known template the selection callback fills all the fields; an
// unknown name is just put into the edit box.
void TSaveToolTemplateDlg::SetTemplateName(const QString& name) {
  TToolTemplate* t = nullptr;
  if (TChecker* c = ToolTemplateView->Checker())
    if (c->Templates()) t = c->Templates()->FindTemplate(ToStd(name));
  if (!t && !name.isEmpty()) t = ToolTemplateList().FindTemplate(ToStd(name));
  if (t)
    ToolTemplateView->SelectTemplate(t);
  else
    eName->setText(name);
}

std::string TSaveToolTemplateDlg::Description() const {
  // The memo shows one item per line, while templates keep the description as comma text;
  // SetDescription converts the other way.
  return LinesToCommaText(mDescription->toPlainText());
}

void TSaveToolTemplateDlg::SetDescription(const std::string& commaText) {
  mDescription->setPlainText(CommaTextToLines(commaText));
}

bool TSaveToolTemplateDlg::IsLocal() const { return rbLocal->isChecked(); }

void TSaveToolTemplateDlg::SetLocal(bool local) { (local ? rbLocal : rbShared)->setChecked(true); }

void TSaveToolTemplateDlg::TemplateSelected(TToolTemplate* tmpl) {
  // Null means no single selection; the fields then keep what the user typed.
  if (tmpl) {
    SetLocal(ToolTemplateView->IsLocal(tmpl));
    SetDescription(tmpl->Description());
    eName->setText(ToQ(tmpl->GetName()));
  }
  // Needed besides the edit's own signal: going from a local template to a shared one of the same
  // name leaves the text unchanged, and textChanged is not emitted.
  eNameChange();
}

// Saving needs only a name, plus a matching class if one is required and a template is selected.
// Opening also needs a single local template: with a shared one selected, OK stays disabled even
// though the name is filled in.
void TSaveToolTemplateDlg::eNameChange() {
  bool allowed = true;
  TToolTemplate* sel = ToolTemplateView->SelectedTemplate();
  if (requiredClass_ && sel) allowed = sel->ToolClass() == requiredClass_;
  if (eName->text().isEmpty()) allowed = false;
  if (openMode_) allowed = allowed && sel && ToolTemplateView->IsLocal(sel);
  bOK->setEnabled(allowed);
}

}  // namespace zyl
