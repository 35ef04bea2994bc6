/*
 * Builds a fixed-size dialog around one list, with OK, Cancel and two arrow buttons beside it, and
 * wires all of them in the constructor. A caller fills the list, may preselect an entry by its
 * text, and reads the current entry or the new order back afterwards. Whatever changes the list or
 * its current row ends in UpdateButtons, which derives the enabled state of OK and the arrows from
 * the current row alone. OK ends the dialog with 1, while Cancel and Escape reject it. The arrange
 * variant adds no logic and just reveals the arrows that the base constructor hides.
 */
#include "views/ui/ListBoxDlg.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/AsciiCase.h"
#include "foundation/ui/Prompt.h"

namespace zyl {

TListBoxDlg::TListBoxDlg(QWidget* owner, bool showButtons) : QDialog(owner) {
  setObjectName("TListBoxDlg");
  setWindowTitle("List");
  lb = new QListWidget(this);
  lb->setObjectName("lb");
  lb->setContextMenuPolicy(Qt::CustomContextMenu);
  pnButtons = new QFrame(this);
  pnButtons->setObjectName("pnButtons");
  sbUp = new QToolButton(pnButtons);
  sbUp->setObjectName("sbUp");
  sbUp->setArrowType(Qt::UpArrow);
  sbDown = new QToolButton(pnButtons);
  sbDown->setObjectName("sbDown");
  sbDown->setArrowType(Qt::DownArrow);
  bOK = new QPushButton("OK", pnButtons);
  bOK->setObjectName("bOK");
  bOK->setDefault(true);
  bCancel = new QPushButton("Cancel", pnButtons);
  bCancel->setObjectName("bCancel");
  auto* arrows = new QHBoxLayout;
  arrows->addWidget(sbUp);
  arrows->addWidget(sbDown);
  arrows->addStretch(1);
  auto* v = new QVBoxLayout(pnButtons);
  v->setContentsMargins(0, 0, 0, 0);
  v->addWidget(bOK);
  v->addWidget(bCancel);
  v->addSpacing(8);
  v->addLayout(arrows);
  v->addStretch(1);
  auto* h = new QHBoxLayout(this);
  h->addWidget(lb, 1);
  h->addWidget(pnButtons);

  pmList = new QMenu(this);
  pmList->setObjectName("pmList");
  aSelectAll = pmList->addAction("Select all");
  aSelectAll->setObjectName("aSelectAll");
  aUnselectAll = pmList->addAction("Unselect all");
  aUnselectAll->setObjectName("aUnselectAll");

  connect(aSelectAll, &QAction::triggered, this, [this] {
    lb->selectAll();
    UpdateButtons();
  });
  connect(aUnselectAll, &QAction::triggered, this, [this] {
    lb->clearSelection();
    UpdateButtons();
  });
  connect(lb, &QListWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    // The mode is tested at each right click, so SetMultiSelect takes effect without rewiring. The
    // position arrives in viewport coordinates, hence the mapping through the viewport.
    if (MultiSelect()) PopupMenu(*pmList, lb->viewport()->mapToGlobal(pos));
  });
  connect(lb, &QListWidget::itemClicked, this, [this] { UpdateButtons(); });
  connect(lb, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
  connect(lb, &QListWidget::itemDoubleClicked, this, [this] {
    // Going through the button means that a disabled OK also blocks the double click.
    if (bOK->isEnabled()) bOK->click();
  });
  connect(sbUp, &QToolButton::clicked, this, [this] { MoveCurrent(-1); });
  connect(sbDown, &QToolButton::clicked, this, [this] { MoveCurrent(1); });
  connect(bOK, &QPushButton::clicked, this, [this] { done(1); });
  connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);

  resize(320, 280);
  if (!showButtons) {
    // The size hint is read because no layout has run yet. Taking it off the window leaves the
    // list about as wide as before: a hint of 80 turns 320 into 240.
    const int w = pnButtons->sizeHint().width();
    pnButtons->hide();
    resize(width() - w, height());
  }
  sbUp->hide();
  sbDown->hide();
  // The size is frozen last, after the narrowing above, since a fixed size would hold back a later
  // resize.
  setFixedSize(size());
  UpdateButtons();
}

QStringList TListBoxDlg::GetItems() const {
  QStringList out;
  for (int i = 0; i < lb->count(); ++i) out << lb->item(i)->text();
  return out;
}

void TListBoxDlg::SetItems(const QStringList& items) {
  // Clearing also drops the current item, so SetSelected belongs after SetItems.
  lb->clear();
  lb->addItems(items);
  if (sorted_) lb->sortItems();
  UpdateButtons();
}

void TListBoxDlg::SetSorted(bool flag) {
  sorted_ = flag;
  lb->setSortingEnabled(flag);
  if (flag) lb->sortItems();
}

bool TListBoxDlg::MultiSelect() const {
  return lb->selectionMode() == QAbstractItemView::ExtendedSelection;
}

void TListBoxDlg::SetMultiSelect(bool flag) {
  lb->setSelectionMode(flag ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

QString TListBoxDlg::GetSelected() const {
  const QListWidgetItem* it = lb->currentItem();
  return it ? it->text() : QString();
}

void TListBoxDlg::SetSelected(const QString& text) {
  const std::string t = text.toStdString();
  for (int i = 0; i < lb->count(); ++i) {
    // The first match wins. Without a match the current row stays as it was.
    if (SameText(lb->item(i)->text().toStdString(), t)) {
      lb->setCurrentRow(i);
      break;
    }
  }
  UpdateButtons();
}

void TListBoxDlg::UpdateButtons() {
  const int row = lb->currentRow();
  const bool current = row >= 0 && lb->currentItem();
  bOK->setEnabled(current);
  // With three items, row 0 allows only down, row 2 only up and row 1 both.
  sbUp->setEnabled(current && row > 0);
  sbDown->setEnabled(current && row < lb->count() - 1);
}

void TListBoxDlg::MoveCurrent(int delta) {
  const int row = lb->currentRow();
  const int to = row + delta;
  if (row < 0 || to < 0 || to >= lb->count()) return;
  // A sorted list would put the item straight back.
  const bool sorting = lb->isSortingEnabled();
  lb->setSortingEnabled(false);
  // takeItem hands the item over to this function and insertItem gives it back. The target counts
  // rows after the removal: moving row 1 of 3 down inserts at 2, the end of the two that remain.
  QListWidgetItem* it = lb->takeItem(row);
  lb->insertItem(to, it);
  lb->setCurrentRow(to);
  lb->setSortingEnabled(sorting);
  lb->setFocus();
  UpdateButtons();
}

void TListBoxDlg::keyPressEvent(QKeyEvent* event) {
  // Escape cancels also while the buttons are hidden.
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

TArrangeListDlg::TArrangeListDlg(QWidget* owner) : TListBoxDlg(owner, true) {
  setObjectName("TArrangeListDlg");
  // The base constructor has hidden the arrows and fixed the window size, so showing them does not
  // resize the dialog.
  sbUp->show();
  sbDown->show();
  UpdateButtons();
}

}  // namespace zyl
