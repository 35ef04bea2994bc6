/*
 * Shows a list of parameter aliases as tree rows and edits it through a dialog that picks a name,
 * a type and an optional source parameter. SetAliasList fills the rows, each holding a pointer to
 * its alias. Edits, renames and deletions change the bound list at once, while new rows and
 * changes of order live in the rows alone until RebuildList writes the whole list afresh from
 * their text. Parameters are shown in translated form and go through ToStorage on their way back.
 * The owner supplies checks, translation and notifications as callbacks, which may be left unset.
 */
#include "tools/toolbox/ui/ParameterAliasView.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/CustomCheckerTool.h"
#include "checker/ToolPickers.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/Prompt.h"
#include "tools/toolbox/ParameterAlias.h"

namespace zyl {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

constexpr int kAliasRole = Qt::UserRole;
constexpr int kIconRole = Qt::UserRole + 1;

// The dialog's type buttons in their shown order, with their codes.
constexpr int kTypeOrder[7] = {0, 3, 4, 1, 2, 5, 6};

// Null for a row that was added in the view and has not yet been through RebuildList.
TParameterAlias* AliasOf(const QTreeWidgetItem* row) {
  return reinterpret_cast<TParameterAlias*>(row->data(0, kAliasRole).value<quintptr>());
}

}  // namespace

// ---- dialog ----

TParameterAliasDlg::TParameterAliasDlg(QWidget* parent, TAddEvent add, TChecker* tools, bool mappedOnly)
    : QDialog(parent), add_(std::move(add)), tools_(tools) {
  setObjectName("TParameterAliasDlg");
  setWindowTitle("Parameter setup");
  auto* lay = new QVBoxLayout(this);
  auto* gbParam = new QGroupBox("Parameter", this);
  gbParam->setObjectName("gbParameter");
  auto* pg = new QGridLayout(gbParam);
  pg->addWidget(new QLabel("Name", gbParam), 0, 0);
  eAlias = new QLineEdit(gbParam);
  eAlias->setObjectName("eAlias");
  pg->addWidget(eAlias, 0, 1, 1, 6);
  const char* captions[7] = {"Scalar", "Point", "Line", "Text", "Logic", "Point 3D", "Line 3D"};
  for (int k = 0; k < 7; ++k) {
    // Buttons, captions and object names are indexed by type code, and only the grid column
    // follows k: at k = 1 the code is 3, so "Text" stands second.
    const int code = kTypeOrder[k];
    rbType[code] = new QRadioButton(captions[code], gbParam);
    rbType[code]->setObjectName(QString("rbType%1").arg(code));
    pg->addWidget(rbType[code], 1, k);
    connect(rbType[code], &QRadioButton::toggled, this, [this](bool on) {
      if (on) FillParams();
    });
  }
  lay->addWidget(gbParam);
  auto* gbValue = new QGroupBox("Parameter value", this);
  gbValue->setObjectName("gbParameterValue");
  auto* vg = new QGridLayout(gbValue);
  vg->addWidget(new QLabel("Tool", gbValue), 0, 0);
  vg->addWidget(new QLabel("Parameter", gbValue), 0, 1);
  lvTools = new QListWidget(gbValue);
  lvTools->setObjectName("lvTools");
  lvParams = new QListWidget(gbValue);
  lvParams->setObjectName("lvParams");
  vg->addWidget(lvTools, 1, 0);
  vg->addWidget(lvParams, 1, 1);
  rbLocal = new QRadioButton("Local parameter", gbValue);
  rbLocal->setObjectName("rbLocal");
  rbMap = new QRadioButton("Map to parameter", gbValue);
  rbMap->setObjectName("rbMap");
  vg->addWidget(rbLocal, 2, 0);
  vg->addWidget(rbMap, 2, 1);
  lay->addWidget(gbValue, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  bOK = new QPushButton(add_ ? "Add" : "OK", this);
  bOK->setObjectName("bOK");
  bCancel = new QPushButton(add_ ? "Close" : "Cancel", this);
  bCancel->setObjectName("bCancel");
  buttons->addWidget(bOK);
  buttons->addWidget(bCancel);
  lay->addLayout(buttons);
  if (tools_)
    for (int i = 0; i < tools_->Count(); ++i) lvTools->addItem(Q(tools_->GetTool(i)->GetName()));
  // The type buttons are already connected, so this runs FillParams and UpdateOK at once. It has
  // to stay below the creation of both lists, rbMap and bOK, which those two use.
  rbType[0]->setChecked(true);
  rbLocal->setChecked(true);
  if (mappedOnly) {
    rbMap->setChecked(true);
    rbLocal->setEnabled(false);
  }
  connect(lvTools, &QListWidget::currentRowChanged, this, [this](int) { FillParams(); });
  connect(lvParams, &QListWidget::currentRowChanged, this, [this](int row) {
    // Row -1 is reported when the list loses its current row, as when FillParams clears it.
    if (row < 0) return;
    rbMap->setChecked(true);
    // The picked parameter lends its name only to an empty field: picking "Width" gives the alias
    // "Width", but a name already typed stays.
    if (eAlias->text().trimmed().isEmpty()) eAlias->setText(lvParams->item(row)->text());
    UpdateOK();
  });
  connect(eAlias, &QLineEdit::textChanged, this, [this] { UpdateOK(); });
  connect(rbMap, &QRadioButton::toggled, this, [this] { UpdateOK(); });
  connect(bOK, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
  UpdateOK();
}

// Order matters: choosing the type or the tool refills lvParams, so the parameter can be looked up
// only after both. For "Gauge.Width" the tool row "Gauge" is selected first, then "Width" in the
// list this produced.
void TParameterAliasDlg::SetEntry(const std::string& name, int type, const std::string& param) {
  eAlias->setText(Q(name).trimmed());
  if (type >= 0 && type < 7) rbType[type]->setChecked(true);
  locked_ = true;
  // An existing alias keeps its type, so the other buttons are switched off.
  for (int k = 0; k < 7; ++k) rbType[k]->setEnabled(k == type);
  std::string tool, item;
  if (SplitItemName(param, tool, item)) {
    const auto found = lvTools->findItems(Q(tool), Qt::MatchExactly);
    if (!found.isEmpty()) {
      lvTools->setCurrentItem(found.first());
      const auto p = lvParams->findItems(Q(item), Qt::MatchExactly);
      if (!p.isEmpty()) lvParams->setCurrentItem(p.first());
    }
    // Set even if the tool or parameter was not found; OK then stays disabled until a parameter is
    // picked or the entry is made local.
    rbMap->setChecked(true);
  }
  UpdateOK();
}

int TParameterAliasDlg::AliasType() const {
  for (int k = 0; k < 7; ++k)
    if (rbType[k]->isChecked()) return k;
  return 0;
}

std::string TParameterAliasDlg::AliasName() const { return S(eAlias->text().trimmed()); }

std::string TParameterAliasDlg::ParamText() const {
  // Empty text means a local parameter, or a mapping whose tool or parameter is not selected.
  if (!rbMap->isChecked() || !lvTools->currentItem() || !lvParams->currentItem()) return {};
  return S(lvTools->currentItem()->text()) + "." + S(lvParams->currentItem()->text());
}

void TParameterAliasDlg::FillParams() {
  // Clearing deletes the items, so the selected text is kept to select the same name again if the
  // new tool or type also offers it.
  const QString keep = lvParams->currentItem() ? lvParams->currentItem()->text() : QString();
  lvParams->clear();
  TCustomCheckerTool* t = tools_ && lvTools->currentItem() ? tools_->FindTool(S(lvTools->currentItem()->text())) : nullptr;
  if (t) {
    TTextList names;
    switch (AliasType()) {
      case 3:
        ListToolTextResults(*t, names, true);
        break;
      case 1:
      case 5:
        ListToolPointResults(*t, names, true, AliasType() == 5);
        break;
      case 2:
      case 6:
        ListToolLineResults(*t, names, true, AliasType() == 6);
        break;
      // Scalar (0) and logic (4) share this list.
      default:
        ListToolResults(*t, names, true);
    }
    for (const std::string& n : names) lvParams->addItem(Q(n));
    const auto again = lvParams->findItems(keep, Qt::MatchExactly);
    if (!again.isEmpty()) lvParams->setCurrentItem(again.first());
  }
  UpdateOK();
}

void TParameterAliasDlg::UpdateOK() {
  bool ok = !eAlias->text().trimmed().isEmpty();
  // Only a mapped entry needs a parameter and the owner's consent here; a local one needs just a
  // name.
  if (ok && rbMap->isChecked()) ok = lvParams->currentItem() && (!OnCheck || OnCheck(AliasName(), AliasType()));
  bOK->setEnabled(ok);
}

void TParameterAliasDlg::OkClick() {
  // The answer of OnCheck may have changed since the last keystroke, for example after a row was
  // added, so the state is worked out again before it is used.
  UpdateOK();
  if (!bOK->isEnabled()) return;
  if (add_) {
    // OnCheck is asked here as well because UpdateOK does not ask it for local parameters. The
    // dialog then stays open with an empty name for the next entry.
    if (!OnCheck || OnCheck(AliasName(), AliasType())) add_(AliasName(), AliasType(), ParamText());
    eAlias->clear();
    return;
  }
  accept();
}

// ---- view ----

TParameterAliasView::TParameterAliasView(QWidget* parent) : QWidget(parent) {
  setObjectName("ParameterAliasView");
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lvAliases = new QTreeWidget(this);
  lvAliases->setObjectName("lvAliases");
  lvAliases->setHeaderLabels({"Alias", "Type", "Parameter"});
  lvAliases->setRootIsDecorated(false);
  lvAliases->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvAliases->setColumnWidth(0, 125);
  lvAliases->setColumnWidth(1, 75);
  lvAliases->header()->setStretchLastSection(true);
  lay->addWidget(lvAliases, 1);
  auto* buttons = new QVBoxLayout;
  pmAliases = new QMenu(this);
  // Creates a menu action and a button that triggers it, so both run the same method. The button's
  // object name swaps the first letter: "aNew" becomes "bNew".
  auto make = [&](const char* name, const QString& caption, void (TParameterAliasView::*run)()) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [this, run] { (this->*run)(); });
    pmAliases->addAction(a);
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString("b") + (name + 1));
    connect(b, &QPushButton::clicked, a, &QAction::trigger);
    // Buttons follow their actions, so UpdateActions only has to set the actions.
    connect(a, &QAction::changed, b, [a, b] {
      b->setEnabled(a->isEnabled());
      b->setVisible(a->isVisible());
    });
    buttons->addWidget(b);
    return a;
  };
  aNew = make("aNew", "New", &TParameterAliasView::New);
  aEdit = make("aEdit", "Edit", &TParameterAliasView::Edit);
  aUp = make("aUp", "Up", &TParameterAliasView::Up);
  aDown = make("aDown", "Down", &TParameterAliasView::Down);
  aDelete = make("aDelete", "Delete", &TParameterAliasView::Delete);
  aRename = make("aRename", "Rename", &TParameterAliasView::Rename);
  aDefaults = make("aDefaults", "Defaults", &TParameterAliasView::Defaults);
  aDefaults->setToolTip("add default alias");
  buttons->addStretch();
  lay->addLayout(buttons);
  // Without this policy the tree does not emit the request signal connected below.
  lvAliases->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(lvAliases, &QTreeWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { ZylPrompt().PopupMenu(*pmAliases, lvAliases->viewport()->mapToGlobal(p)); });
  connect(lvAliases, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
  connect(lvAliases, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { Edit(); });
  UpdateActions();
}

int TParameterAliasView::IconFor(int type, const std::string& storageParam) const {
  // A local parameter has nothing to resolve, and without a validator nothing can be refuted; both
  // count as good.
  if (storageParam.empty() || !OnValidate) return 1;
  return OnValidate(storageParam, type) ? 1 : 2;
}

void TParameterAliasView::SetIcon(QTreeWidgetItem* row, int icon) {
  // The code is stored beside the picture so that RowIcon can report it: 0 new, 1 good, 2 not
  // resolved.
  row->setData(0, kIconRole, icon);
  const QStyle::StandardPixmap px = icon == 0   ? QStyle::SP_FileDialogNewFolder
                                    : icon == 1 ? QStyle::SP_DialogApplyButton
                                                : QStyle::SP_MessageBoxWarning;
  row->setIcon(0, style()->standardIcon(px));
}

QTreeWidgetItem* TParameterAliasView::MakeRow(const std::string& name, int type, const std::string& param,
                                              TParameterAlias* alias, int icon) {
  auto* row = new QTreeWidgetItem({Q(name), Q(ValueTypeCaption(type)), Q(param)});
  // The row only refers to the alias and does not own it; the pointer must be replaced or the row
  // removed when the alias goes.
  row->setData(0, kAliasRole, QVariant::fromValue(reinterpret_cast<quintptr>(alias)));
  SetIcon(row, icon);
  return row;
}

std::string TParameterAliasView::ToStorage(const std::string& display, int type) const {
  return OnTranslate ? OnTranslate(display, type, 0) : display;
}

// OnTranslate and OnValidate must be set beforehand, as they are applied while the rows are made.
// The icon is judged on the stored parameter, not on the shown text. A null list leaves the view
// empty and its editing actions disabled.
void TParameterAliasView::SetAliasList(TParameterAliasList* list) {
  list_ = list;
  lvAliases->clear();
  if (list_)
    for (int i = 0; i < list_->Count(); ++i) {
      TParameterAlias* a = list_->GetAlias(i);
      const std::string shown = OnTranslate ? OnTranslate(a->Param, a->Type, 1) : a->Param;
      lvAliases->addTopLevelItem(MakeRow(a->Name, a->Type, shown, a, IconFor(a->Type, a->Param)));
    }
  // The parameters show whole: the list is as wide as its columns need (within reason).
  lvAliases->setMinimumWidth(std::min(FitColumnsToContents(lvAliases), 640));
  UpdateActions();
}

int TParameterAliasView::RowCount() const { return lvAliases->topLevelItemCount(); }

int TParameterAliasView::RowIcon(int row) const {
  const QTreeWidgetItem* r = lvAliases->topLevelItem(row);
  return r ? r->data(0, kIconRole).toInt() : -1;
}

void TParameterAliasView::RebuildList() {
  if (!list_) return;
  // The old aliases go out here, so from now on the row text is the only source and the pointers
  // in the rows are stale until replaced below.
  list_->Clear();
  for (int i = 0; i < RowCount(); ++i) {
    QTreeWidgetItem* r = lvAliases->topLevelItem(i);
    const int type = ValueTypeByCaption(S(r->text(1)));
    const std::string param = ToStorage(S(r->text(2)), type);
    // A caption that matches no type gives a negative code and is stored as type 0.
    TParameterAlias* a = list_->Add(S(r->text(0)), static_cast<uint8_t>(type < 0 ? 0 : type), param);
    r->setData(0, kAliasRole, QVariant::fromValue(reinterpret_cast<quintptr>(a)));
    SetIcon(r, IconFor(a->Type, param));
  }
}

void TParameterAliasView::UpdateActions() {
  const auto sel = lvAliases->selectedItems();
  const bool bound = list_ != nullptr;
  // -1 unless exactly one row is selected, which disables the actions meant for a single row. With
  // three rows, Up works for rows 1 and 2, Down for rows 0 and 1.
  const int one = sel.size() == 1 ? lvAliases->indexOfTopLevelItem(sel.first()) : -1;
  aNew->setEnabled(bound);
  aEdit->setEnabled(bound && one >= 0);
  aRename->setEnabled(bound && one >= 0);
  aUp->setEnabled(one > 0);
  aDown->setEnabled(one >= 0 && one < RowCount() - 1);
  aDelete->setEnabled(bound && !sel.isEmpty());
  aDefaults->setVisible(bound && static_cast<bool>(OnDefaults));
}

bool TParameterAliasView::CheckName(const std::string& name, int type, const QTreeWidgetItem* own) const {
  // An edited row may keep its name; otherwise changing only its parameter would be refused.
  if (own && S(own->text(0)) == name) return true;
  if (OnValidate && OnValidate(name, type)) return true;
  // One name, one alias: the owner's results and the stored aliases are found by name.
  for (int i = 0; i < RowCount(); ++i) {
    const QTreeWidgetItem* r = lvAliases->topLevelItem(i);
    if (r != own && S(r->text(0)) == name) return false;
  }
  return true;
}

void TParameterAliasView::AddRow(const std::string& name, int type, const std::string& param) {
  if (!CheckName(name, type, nullptr)) return;
  // A null alias and icon 0 mark the row as not yet stored; RebuildList supplies both.
  lvAliases->addTopLevelItem(MakeRow(name, type, param, nullptr, 0));
  if (OnAdded) OnAdded(name);
  UpdateActions();
}

void TParameterAliasView::New() {
  if (!list_) return;
  // The dialog calls back for each entry added, so one opening can create several rows.
  TParameterAliasDlg dlg(this, [this](const std::string& n, int t, const std::string& p) { AddRow(n, t, p); }, tools_,
                         list_->MappedOnly());
  dlg.OnCheck = [this](const std::string& n, int t) { return CheckName(n, t, nullptr); };
  ZylPrompt().ExecDialog(dlg);
}

void TParameterAliasView::Edit() {
  const auto sel = lvAliases->selectedItems();
  // A double click gets here without passing through the action, so the conditions are tested
  // again.
  if (!list_ || !tools_ || sel.size() != 1) return;
  QTreeWidgetItem* row = sel.first();
  const int type = ValueTypeByCaption(S(row->text(1)));
  TParameterAliasDlg dlg(this, nullptr, tools_, list_->MappedOnly());
  dlg.SetEntry(S(row->text(0)), type, S(row->text(2)));
  dlg.OnCheck = [this, row](const std::string& n, int t) { return CheckName(n, t, row); };
  if (ZylPrompt().ExecDialog(dlg) != QDialog::Accepted) return;
  const std::string oldName = S(row->text(0)), newName = dlg.AliasName(), param = dlg.ParamText();
  if (oldName == newName && param == S(row->text(2))) return;
  row->setText(0, Q(newName));
  row->setText(2, Q(param));
  // A row without an alias has only its text changed, which RebuildList picks up later. For a
  // stored one the owner hears of the new name before the alias takes it.
  if (TParameterAlias* a = AliasOf(row)) {
    if (oldName != newName) {
      if (OnRenamed) OnRenamed(oldName, a->Type, newName);
      a->Name = newName;
    }
    a->Param = ToStorage(param, a->Type);
  }
}

void TParameterAliasView::Delete() {
  if (!list_) return;
  // Runs from the bottom because removing a row shifts those below it: with rows 1 and 3 selected,
  // taking 3 first leaves 1 in place.
  for (int i = RowCount() - 1; i >= 0; --i) {
    QTreeWidgetItem* r = lvAliases->topLevelItem(i);
    if (!r->isSelected()) continue;
    if (TParameterAlias* a = AliasOf(r)) {
      // The owner is told while the alias still exists, as its name is read from it.
      if (OnDeleted) OnDeleted(a->Name);
      list_->Delete(list_->IndexOf(a));
    }
    // Taking an item out of the tree passes its ownership to the caller.
    delete lvAliases->takeTopLevelItem(i);
  }
  UpdateActions();
}

// Only rows change place; the bound list takes on the new order in RebuildList.
void TParameterAliasView::Move(int delta) {
  const int n = RowCount();
  std::vector<int> order;
  // The walk runs against the direction of movement, so a moved row is not met again. Moving B
  // down in A B C D goes 3, 2, 1, 0 and gives A C B D; counting upwards would find B again at 2
  // and carry it to the end.
  for (int k = 0; k < n; ++k) order.push_back(delta < 0 ? k : n - 1 - k);
  for (int i : order) {
    QTreeWidgetItem* r = lvAliases->topLevelItem(i);
    const int j = i + delta;
    // A row at the edge, or one whose neighbour is selected too, stays where it is.
    if (!r->isSelected() || j < 0 || j >= n || lvAliases->topLevelItem(j)->isSelected()) continue;
    lvAliases->takeTopLevelItem(i);
    lvAliases->insertTopLevelItem(j, r);
    // Removal from the tree drops the selection, so it is restored for the next press of Up or
    // Down.
    r->setSelected(true);
    lvAliases->setCurrentItem(r);
    if (TParameterAlias* a = AliasOf(r))
      if (OnMoved) OnMoved(a->Name, j);
  }
  UpdateActions();
}

void TParameterAliasView::Up() { Move(-1); }
void TParameterAliasView::Down() { Move(1); }

void TParameterAliasView::Rename() {
  const auto sel = lvAliases->selectedItems();
  if (!list_ || sel.size() != 1) return;
  QTreeWidgetItem* row = sel.first();
  QString value = row->text(0);
  if (!ZylPrompt().InputQuery("Rename", row->text(0), value)) return;
  const std::string oldName = S(row->text(0)), newName = S(value.trimmed());
  // An empty or unchanged name, like one another row already has, leaves everything as it was and
  // gives no message.
  if (newName.empty() || newName == oldName) return;
  for (int i = 0; i < RowCount(); ++i)
    if (lvAliases->topLevelItem(i) != row && S(lvAliases->topLevelItem(i)->text(0)) == newName) return;
  if (TParameterAlias* a = AliasOf(row)) {
    if (OnRenamed) OnRenamed(oldName, a->Type, newName);
    a->Name = newName;
  }
  row->setText(0, Q(newName));
}

void TParameterAliasView::Defaults() {
  // The view adds nothing itself; the action is visible only while a list is bound and this
  // callback is set.
  if (OnDefaults) OnDefaults();
}

}  // namespace zyl
