/*
 * Edits a logic tool's conditions, their AND/OR combination, the inversion and the manual
 * override. ToolToControls copies the conditions into rows_, the new, edit and delete handlers
 * change only that copy, and ControlsToTool writes it back to the tool. RefreshRows rebuilds the
 * list from rows_ after a change and keeps list row i equal to rows_[i], which the handlers rely
 * on when they use the current row as an index. It ends in UpdateActions, so the enabled actions
 * follow the list.
 */
#include "tools/data/ui/LogicToolConfig.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "checker/Checker.h"
#include "checker/ToolPickers.h"
#include "checker/ui/EditValues.h"
#include "foundation/NamedValues.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/Prompt.h"
#include "foundation/ui/RadioGroup.h"
#include "tools/data/ui/LogicParamDlg.h"

namespace zyl {

namespace {

// Icons: 0 no test, 1 true now, 2 false now.
QIcon StateIcon(int i) {
  QPixmap pm(14, 14);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::darkGray);
  // Any state other than 1 or 2 gets the grey disc, so 0 needs no case of its own.
  p.setBrush(i == 1 ? QColor(40, 170, 60) : i == 2 ? QColor(210, 50, 40) : QColor(200, 200, 200));
  p.drawEllipse(1, 1, 12, 12);
  return QIcon(pm);
}

// A condition on a logic parameter shows no limits, so `logic` wins over `use` and gives a dash.
// Otherwise a link hides the constant: with a link set and a value of 5, the link's caption
// appears, not 5.
QString LimitText(bool use, const TVectorItem* link, double value, bool logic) {
  if (logic || !use) return "-";
  return link ? ToQ(link->GetFullCaption()) : FloatText(value, 3);
}

}  // namespace

TLogicToolConfig::TLogicToolConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TLogicToolConfig");
  QWidget* page = AddPage("tsSetup", "Setup");
  auto* lay = new QVBoxLayout(page);
  lvItems = new QTreeWidget(page);
  lvItems->setObjectName("lvItems");
  lvItems->setRootIsDecorated(false);
  lvItems->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvItems->setHeaderLabels({"Tool", "Parameter", "Value", "Minimum", "Maximum", "INV"});
  const int widths[] = {90, 110, 70, 80, 80, 40};
  for (int i = 0; i < 6; ++i) lvItems->setColumnWidth(i, widths[i]);
  // With this policy the context menu consists of the actions added to the list below.
  lvItems->setContextMenuPolicy(Qt::ActionsContextMenu);
  lay->addWidget(lvItems, 1);

  aNew = new QAction("&New", this);
  aNew->setObjectName("aNew");
  aNew->setShortcut(Qt::Key_Insert);
  aEdit = new QAction("&Edit", this);
  aEdit->setObjectName("aEdit");
  aDelete = new QAction("&Delete", this);
  aDelete->setObjectName("aDelete");
  aDelete->setShortcut(Qt::Key_Delete);
  for (QAction* a : {aNew, aEdit, aDelete}) {
    // Insert and Delete act only while the list or a child of it has the focus, so the keys stay
    // free for other controls.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    lvItems->addAction(a);
  }
  auto* buttons = new QHBoxLayout;
  auto button = [page, buttons](QAction* a, const char* name) {
    auto* b = new QPushButton(a->text(), page);
    b->setObjectName(name);
    // A click goes through the action, so button, menu and shortcut end in the same handler.
    QObject::connect(b, &QPushButton::clicked, a, &QAction::trigger);
    buttons->addWidget(b);
    return b;
  };
  bNew = button(aNew, "bNew");
  bEdit = button(aEdit, "bEdit");
  bDelete = button(aDelete, "bDelete");
  buttons->addStretch();
  lay->addLayout(buttons);

  auto* bottom = new QHBoxLayout;
  // The order of the entries counts: ToolToControls and ControlsToTool take index 0 as AND.
  rgOperator = new TRadioGroup("Operator", {"AND", "OR"}, page);
  rgOperator->setObjectName("rgOperator");
  bottom->addWidget(rgOperator);
  cbInverted = new QCheckBox("Inverted", page);
  cbInverted->setObjectName("cbInverted");
  cbInverted->setToolTip("invert result");
  bottom->addWidget(cbInverted);
  gbManual = new QGroupBox("Manual", page);
  gbManual->setObjectName("gbManual");
  auto* ml = new QVBoxLayout(gbManual);
  cbManual = new QCheckBox("Active", gbManual);
  cbManual->setObjectName("cbManual");
  cbManual->setToolTip("check to override logic result");
  // The two radio buttons exclude each other because they share gbManual as parent.
  rbTrue = new QRadioButton("TRUE", gbManual);
  rbTrue->setObjectName("rbTrue");
  rbFalse = new QRadioButton("FALSE", gbManual);
  rbFalse->setObjectName("rbFalse");
  ml->addWidget(cbManual);
  ml->addWidget(rbTrue);
  ml->addWidget(rbFalse);
  bottom->addWidget(gbManual);
  bottom->addStretch();
  lay->addLayout(bottom);

  connect(aNew, &QAction::triggered, this, [this] { aNewExecute(); });
  connect(aEdit, &QAction::triggered, this, [this] { aEditExecute(); });
  connect(aDelete, &QAction::triggered, this, [this] { aDeleteExecute(); });
  // A double click calls the handler directly and not through aEdit, so aEditExecute has to check
  // the row itself.
  connect(lvItems, &QTreeWidget::itemDoubleClicked, this, [this] { aEditExecute(); });
  connect(lvItems, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
}

// The cast is unchecked: `tool` must be a TLogicTool. The rows are rebuilt last, from the
// conditions just copied.
void TLogicToolConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TLogicTool&>(tool);
  rows_ = t.Items;
  rgOperator->SetItemIndex(t.AndOperator ? 0 : 1);
  cbInverted->setChecked(t.Inverted);
  cbManual->setChecked(t.Manual);
  (t.ManualTrue ? rbTrue : rbFalse)->setChecked(true);
  RefreshRows();
}

void TLogicToolConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = static_cast<TLogicTool*>(Tool());
  if (!t) return;
  t->Items = rows_;
  t->AndOperator = rgOperator->ItemIndex() == 0;
  t->Inverted = cbInverted->isChecked();
  t->Manual = cbManual->isChecked();
  // The chosen value is stored even while the override is off, so it is still there when the
  // override is switched on.
  t->ManualTrue = rbTrue->isChecked();
}

void TLogicToolConfig::Update() {
  TCustomCheckerToolConfig::Update();
  QueueRefresh();
}

// The zero timer runs the rebuild once control is back in the event loop, not inside the caller.
// With `this` as context the call is dropped if the frame is destroyed first.
void TLogicToolConfig::QueueRefresh() {
  QTimer::singleShot(0, this, [this] { RefreshRows(); });
}

void TLogicToolConfig::RefreshRows() {
  // Must be read before clear(), which removes the current item; -1 means there was none.
  const int keep = lvItems->currentIndex().row();
  lvItems->clear();
  for (const TLogicItem& c : rows_) {
    auto* row = new QTreeWidgetItem(lvItems);
    const TVectorItem* p = c.Parameter;
    TCustomCheckerTool* owner = p ? TCustomCheckerTool::ToolOfItem(p) : nullptr;
    const bool logic = c.IsLogic();
    row->setText(0, owner ? ToQ(owner->GetName()) : QString());
    row->setText(1, p ? ToQ(p->Caption()) : QString());
    row->setText(2, p ? ToQ(p->GetAsText()) : QString());
    row->setText(3, LimitText(c.UseMinValue, c.MinParam, c.MinValue, logic));
    row->setText(4, LimitText(c.UseMaxValue, c.MaxParam, c.MaxValue, logic));
    row->setText(5, c.Inverted ? "Yes" : "No");
    int icon = 0;
    // A condition with neither a logic parameter nor a limit in use tests nothing, so it is not
    // evaluated and keeps icon 0.
    if (logic || c.UseMinValue || c.UseMaxValue) icon = c.Evaluate() ? 1 : 2;
    row->setIcon(0, StateIcon(icon));
    row->setData(0, Qt::UserRole, icon);
  }
  // Every column whole: the list is as wide as its columns need (within reason).
  lvItems->setMinimumWidth(std::min(FitColumnsToContents(lvItems), 720));
  // This restores the position, not the condition. After deleting row 1 of three, the former row 2
  // becomes current; after deleting row 2, `keep` is 2 with two rows left and no row is restored.
  if (keep >= 0 && keep < lvItems->topLevelItemCount())
    lvItems->setCurrentItem(lvItems->topLevelItem(keep));
  UpdateActions();
}

void TLogicToolConfig::UpdateActions() {
  // An item can be current without being selected, so both are required.
  const bool sel = lvItems->currentItem() != nullptr && !lvItems->selectedItems().isEmpty();
  aEdit->setEnabled(sel);
  aDelete->setEnabled(sel);
  // The tool at index 0 has no tool before it whose results a condition could test, so it gets no
  // new ones.
  aNew->setEnabled(Tool() && Tool()->Checker().IndexOf(Tool()) > 0);
  bEdit->setEnabled(aEdit->isEnabled());
  bDelete->setEnabled(aDelete->isEnabled());
  bNew->setEnabled(aNew->isEnabled());
}

void TLogicToolConfig::aNewExecute() {
  auto* t = static_cast<TLogicTool*>(Tool());
  if (!t) return;
  const int idx = t->Checker().IndexOf(t);
  if (idx < 1) return;
  TLogicItem c;
  TCustomCheckerTool* before = t->Checker().GetTool(idx - 1);
  // The dialog opens with the first result of the tool directly before this one; if that tool has
  // no results, Parameter keeps its default.
  if (before->Results().Count()) c.Parameter = before->Results().GetItem(0);
  TLogicParamDlg dlg(this, *t, c);
  if (ExecDialog(dlg) != QDialog::Accepted) return;
  rows_.push_back(dlg.Item());
  RefreshRows();
  // RefreshRows has restored the former position, so the appended row is made current here.
  lvItems->setCurrentItem(lvItems->topLevelItem(static_cast<int>(rows_.size()) - 1));
}

void TLogicToolConfig::aEditExecute() {
  auto* t = static_cast<TLogicTool*>(Tool());
  const int row = lvItems->currentIndex().row();
  if (!t || row < 0 || row >= static_cast<int>(rows_.size())) return;
  TLogicParamDlg dlg(this, *t, rows_[static_cast<size_t>(row)]);
  if (ExecDialog(dlg) != QDialog::Accepted) return;
  // Reached only after OK; a cancelled dialog leaves the row as it was, since the dialog edits its
  // own copy.
  rows_[static_cast<size_t>(row)] = dlg.Item();
  RefreshRows();
}

void TLogicToolConfig::aDeleteExecute() {
  const int row = lvItems->currentIndex().row();
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  QTreeWidgetItem* it = lvItems->topLevelItem(row);
  if (!AskYesNo(QString("Delete %1 %2").arg(it->text(0), it->text(1)), this)) return;
  rows_.erase(rows_.begin() + row);
  RefreshRows();
}

}  // namespace zyl
