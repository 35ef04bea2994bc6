/*
 * Edits an ordered list of logic tools on a working copy, rows_, which ToolToControls loads and
 * ControlsToTool writes back as a whole. The tree is only a view of that copy: the handlers change
 * rows_ and then call RefreshRows, which rebuilds the tree and finishes with UpdateActions. After
 * a refresh, tree row n shows rows_[n], and the handlers rely on this when they use the current
 * row as an index.
 */
#include "tools/data/ui/LogicPackToolConfig.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

#include "checker/Checker.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/ToolPickerDialogs.h"
#include "foundation/ui/Prompt.h"
#include "tools/data/LogicTool.h"

namespace zyl {

TLogicPackToolConfig::TLogicPackToolConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TLogicPackToolConfig");
  QWidget* page = AddPage("tsSetup", "Setup");
  auto* lay = new QHBoxLayout(page);
  lvItems = new QTreeWidget(page);
  lvItems->setObjectName("lvItems");
  lvItems->setRootIsDecorated(false);
  lvItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvItems->setHeaderLabels({"Tool", "Inverted"});
  lvItems->setColumnWidth(0, 200);
  lvItems->setColumnWidth(1, 75);
  lvItems->headerItem()->setTextAlignment(1, Qt::AlignHCenter);
  lvItems->setContextMenuPolicy(Qt::ActionsContextMenu);
  lay->addWidget(lvItems, 1);
  auto* buttons = new QVBoxLayout;
  // One action serves both the context menu and the button. A click triggers the action, and the
  // action's changed signal carries its enabled state to the button, so UpdateActions has to deal
  // with the actions only.
  auto action = [this, page, buttons](const char* name, const QString& text, const char* button) {
    auto* a = new QAction(text, this);
    a->setObjectName(name);
    lvItems->addAction(a);
    auto* b = new QPushButton(text, page);
    b->setObjectName(button);
    connect(b, &QPushButton::clicked, a, &QAction::trigger);
    connect(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
    buttons->addWidget(b);
    return a;
  };
  aNew = action("aNew", "&New", "bNew");
  aDelete = action("aDelete", "&Delete", "bDelete");
  aUp = action("aUp", "&Up", "bUp");
  aDown = action("aDown", "D&own", "bDown");
  aInvert = action("aInvert", "&Invert", "bInvert");
  buttons->addStretch();
  lay->addLayout(buttons);
  connect(aNew, &QAction::triggered, this, [this] { aNewExecute(); });
  connect(aDelete, &QAction::triggered, this, [this] { aDeleteExecute(); });
  connect(aUp, &QAction::triggered, this, [this] { aUpExecute(); });
  connect(aDown, &QAction::triggered, this, [this] { aDownExecute(); });
  connect(aInvert, &QAction::triggered, this, [this] { aInvertExecute(); });
  connect(lvItems, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
}

void TLogicPackToolConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  // The list is copied, but the Tool pointers in it still refer to the same logic tools.
  rows_ = static_cast<TLogicPackTool&>(tool).Items;
  RefreshRows();
}

void TLogicPackToolConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  if (auto* t = static_cast<TLogicPackTool*>(Tool())) t->Items = rows_;
}

void TLogicPackToolConfig::RefreshRows() {
  // The row number is kept rather than the item, because clear() deletes the items.
  const int keep = lvItems->currentIndex().row();
  // Blocked signals keep itemSelectionChanged from running UpdateActions on a half-built tree; the
  // explicit call at the end makes up for it.
  const QSignalBlocker block(lvItems);
  lvItems->clear();
  for (const TLogicPackItem& it : rows_) {
    auto* row = new QTreeWidgetItem(lvItems);
    row->setText(0, it.Tool ? ToQ(it.Tool->GetName()) : QString());
    row->setText(1, it.Inverted ? "Yes" : "No");
    row->setTextAlignment(1, Qt::AlignHCenter);
  }
  // Deleting the last of three rows leaves keep at 2 with a count of 2, so no row is restored.
  // Deleting the middle one leaves keep at 1, which is now the row that followed it.
  if (keep >= 0 && keep < lvItems->topLevelItemCount())
    lvItems->setCurrentItem(lvItems->topLevelItem(keep));
  UpdateActions();
}

void TLogicPackToolConfig::UpdateActions() {
  // With no current item the row is -1, which fails the row tests below and disables the four
  // actions that need a row.
  const int row = lvItems->currentItem() ? lvItems->currentIndex().row() : -1;
  aNew->setEnabled(Tool() && Tool()->Checker().Count() > 1);
  aInvert->setEnabled(row >= 0);
  aDelete->setEnabled(row >= 0);
  aUp->setEnabled(row > 0);
  // The cast to int matters for an empty list: the limit becomes -1, where unsigned arithmetic
  // would wrap to a huge number.
  aDown->setEnabled(row >= 0 && row < static_cast<int>(rows_.size()) - 1);
}

void TLogicPackToolConfig::aNewExecute() {
  if (!Tool()) return;
  QStringList names;
  TChecker& list = Tool()->Checker();
  // The loop ends at this tool, so only logic tools that come before it in the list are offered.
  for (int i = 0; i < list.Count() && list.GetTool(i) != Tool(); ++i)
    if (dynamic_cast<TLogicTool*>(list.GetTool(i))) names << ToQ(list.GetTool(i)->GetName());
  auto pick = PickTagName("Select.....", names, QString(), this);
  if (!pick) return;
  // The dialog returns a name, which is looked up again here; a name that does not lead to a logic
  // tool adds nothing.
  auto* logic = dynamic_cast<TLogicTool*>(list.FindTool(ToStd(*pick)));
  if (!logic) return;
  rows_.push_back({logic, false});
  RefreshRows();
  // RefreshRows restores the previous current row, so the new last row has to be selected after
  // it.
  lvItems->setCurrentItem(lvItems->topLevelItem(static_cast<int>(rows_.size()) - 1));
}

void TLogicPackToolConfig::aDeleteExecute() {
  const int row = lvItems->currentIndex().row();
  // The current row is -1 when nothing is current, and both bounds are tested before the row is
  // used as an index.
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  if (!AskYesNo(QString("Delete %1").arg(lvItems->topLevelItem(row)->text(0)), this)) return;
  rows_.erase(rows_.begin() + row);
  RefreshRows();
}

// Both indexes must be valid; the callers check them. Row b becomes current, so the selection
// follows the moved item: with A, B, C and C current, moving up calls Swap(2, 1) and gives A, C, B
// with C still current.
void TLogicPackToolConfig::Swap(int a, int b) {
  std::swap(rows_[static_cast<size_t>(a)], rows_[static_cast<size_t>(b)]);
  RefreshRows();
  lvItems->setCurrentItem(lvItems->topLevelItem(b));
}

void TLogicPackToolConfig::aUpExecute() {
  const int row = lvItems->currentIndex().row();
  if (row > 0 && row < static_cast<int>(rows_.size())) Swap(row, row - 1);
}

void TLogicPackToolConfig::aDownExecute() {
  const int row = lvItems->currentIndex().row();
  if (row >= 0 && row + 1 < static_cast<int>(rows_.size())) Swap(row, row + 1);
}

void TLogicPackToolConfig::aInvertExecute() {
  const int row = lvItems->currentIndex().row();
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  rows_[static_cast<size_t>(row)].Inverted = !rows_[static_cast<size_t>(row)].Inverted;
  RefreshRows();
}

}  // namespace zyl
