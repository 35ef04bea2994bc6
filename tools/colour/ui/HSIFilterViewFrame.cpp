/*
 * Shows a filter list as rows and runs the commands that edit it. Row number equals filter index,
 * and Selected() relies on this to turn the current row into a filter. Commands that alter the
 * list change it first, then call Rebuild and, where the selection has to move, Select.
 * UpdateActions works out what is enabled from the selection, the clipboard and whether the dialog
 * is visible. One dialog is created at the first edit and then reused; while it is open, the rows
 * and the actions are disabled.
 */
#include "tools/colour/ui/HSIFilterViewFrame.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>

#include "checker/ui/ClassRefLists.h"
#include "checker/ui/FrameWidgets.h"
#include "foundation/NamedValues.h"
#include "foundation/ui/Clipboard.h"
#include "foundation/ui/Prompt.h"
#include "foundation/ui/VrkClipBoard.h"
#include "tools/colour/HSIFilter.h"
#include "tools/colour/ui/HSIFilterDialog.h"

namespace zyl {

THSIFilterView::THSIFilterView(QWidget* parent) : QWidget(parent), clip_(std::make_unique<TVrkClipBoard>()) {
  setObjectName("HSIFilterView");
  clip_->SetRequiredSections({"H", "S", "I"});
  clip_->SetRequiredTypes({{"Active", 1}, {"Mask", 5}});
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  lv = new QTreeWidget(this);
  lv->setObjectName("lv");
  lv->setHeaderLabels({"A", "H", "S", "I", "Mask"});
  lv->setRootIsDecorated(false);
  lv->setSelectionBehavior(QAbstractItemView::SelectRows);
  lv->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lv->setContextMenuPolicy(Qt::CustomContextMenu);
  lv->header()->setStretchLastSection(false);
  const int widths[] = {28, 75, 75, 75, 60};
  for (int i = 0; i < 5; ++i) lv->setColumnWidth(i, widths[i]);
  for (int i = 1; i < 4; ++i) lv->headerItem()->setTextAlignment(i, Qt::AlignHCenter);
  lv->headerItem()->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
  l->addWidget(lv, 1);
  tb = new QToolBar(this);
  tb->setObjectName("tb");
  tb->setOrientation(Qt::Vertical);
  tb->setToolButtonStyle(Qt::ToolButtonTextOnly);
  l->addWidget(tb);
  pm = new QMenu(this);
  pm->setObjectName("pm");
  struct TAct {
    QAction** action;
    const char* name;
    const char* caption;
    const char* button;
    const char* item;
    void (THSIFilterView::*run)();
  };
  const TAct acts[] = {
      {&aNew, "aNew", "New", "tbNew", "miNew", &THSIFilterView::New},
      {&aEdit, "aEdit", "Edit", "tbEdit", "miEdit", &THSIFilterView::EditFilter},
      {&aActive, "aActive", "Active", "tbActive", "miActive", &THSIFilterView::ToggleActive},
      {&aUp, "aUp", "Up", "tbUp", "miUp", &THSIFilterView::MoveUp},
      {&aDown, "aDown", "Down", "tbDown", "miDown", &THSIFilterView::MoveDown},
      {&aDelete, "aDelete", "Delete", "tbDel", "miDelete", &THSIFilterView::Delete},
      {&aCopy, "aCopy", "Copy", "tbCopy", "miCopy", &THSIFilterView::Copy},
      {&aPaste, "aPaste", "Paste", "tbPaste", "nmiPaste", &THSIFilterView::Paste},
  };
  for (const TAct& a : acts) {
    *a.action = new QAction(a.caption, this);
    (*a.action)->setObjectName(a.name);
    addAction(*a.action);
    frameui::AddFramedToolButton(tb, *a.action, a.button);
    if (a.action == &aCopy) pm->addSeparator();
    pm->addAction(*a.action);
    // The handler outlives the local table, so it takes a copy of the method pointer, not a
    // reference to the row.
    auto run = a.run;
    connect(*a.action, &QAction::triggered, this, [this, run] { (this->*run)(); });
  }
  aActive->setCheckable(true);
  connect(lv, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
  connect(lv, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (Selected() && aEdit->isEnabled()) EditFilter();
  });
  connect(lv, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu(*pm, lv->viewport()->mapToGlobal(p)); });
  clip_->ReadClipboard();
  // The callback holds this view, so the destructor has to unsubscribe it.
  SubscribeClipboardChange(this, [this](const void*) {
    clip_->ClipboardChanged();
    UpdateActions();
  });
  UpdateActions();
}

THSIFilterView::~THSIFilterView() {
  UnsubscribeClipboardChange(this);
  // The dialog's parent is the window, not this view. Without the delete it could outlive the
  // view, with callbacks that still point to it.
  delete dlg_;
}

bool THSIFilterView::DialogOpen() const { return dlg_ && dlg_->isVisible(); }

THSIFilter* THSIFilterView::Selected() const {
  // The current item alone is not enough, since Qt can keep an item current after it has been
  // deselected.
  if (!filters_ || !lv->currentItem() || !lv->currentItem()->isSelected()) return nullptr;
  const int i = lv->indexOfTopLevelItem(lv->currentItem());
  // The rows may be older than the list, so the index is checked against the present count.
  return i >= 0 && i < filters_->Count() ? filters_->GetFilter(i) : nullptr;
}

void THSIFilterView::SetFilters(THSIFilterList* filters) {
  // Rebuild looks up the old row in the new list, so the selection carries over by position: with
  // row 2 selected, the new list's filter 2 is selected, if it has one.
  filters_ = filters;
  Rebuild();
}

void THSIFilterView::Rebuild() {
  // Must be read before clear(), which removes the current item.
  THSIFilter* keep = Selected();
  lv->clear();
  for (int i = 0; filters_ && i < filters_->Count(); ++i) {
    const THSIFilter* f = filters_->GetFilter(i);
    auto* item = new QTreeWidgetItem(lv);
    // Inactive wins over inverted: a filter that is both shows the inactive icon, and only an
    // active inverted one shows the warning.
    item->setIcon(0, RowIcon(!f->Active ? TRowIcon::Inactive : f->Inv ? TRowIcon::Warning : TRowIcon::Good));
    for (int k = 0; k < 3; ++k) {
      item->setText(k + 1, QString::fromStdString(f->GetChannel(k).GetText()));
      item->setTextAlignment(k + 1, Qt::AlignHCenter);
    }
    item->setText(4, f->MaskLink ? QString::fromStdString(f->MaskLink->GetFullCaption())
                                 : QString::number(f->GetMaskValue()));
    item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
  }
  lv->resizeColumnToContents(4);
  // The column fits its contents but never drops below 60: a fitted width of 45 becomes 60, while
  // 90 stays.
  lv->setColumnWidth(4, std::max(60, lv->columnWidth(4)));
  if (keep && filters_) Select(filters_->IndexOf(keep));
  UpdateActions();
}

// An index out of range, such as -1, clears the selection. Otherwise the row is made both current
// and selected, as Selected() asks for both.
void THSIFilterView::Select(int index) {
  if (index < 0 || index >= lv->topLevelItemCount()) {
    lv->setCurrentItem(nullptr);
    lv->clearSelection();
    return;
  }
  lv->setCurrentItem(lv->topLevelItem(index));
  lv->topLevelItem(index)->setSelected(true);
}

// Reads the clipboard anew on each call, so after true clip_ holds the content that Paste takes. A
// read or check that throws a standard exception counts as no filter.
bool THSIFilterView::ClipboardHoldsFilter() {
  try {
    clip_->ReadClipboard();
    return clip_->IsValidContent();
  } catch (const std::exception&) {
    return false;
  }
}

void THSIFilterView::UpdateActions() {
  const bool idle = !DialogOpen();
  THSIFilter* sel = Selected();
  const int i = sel ? filters_->IndexOf(sel) : -1;
  aNew->setEnabled(idle && filters_);
  aEdit->setEnabled(idle && sel);
  aActive->setEnabled(idle && sel);
  // setChecked does not emit triggered, so showing the state here does not run ToggleActive.
  aActive->setChecked(idle && sel && sel->Active);
  aUp->setEnabled(idle && sel && i > 0);
  // A selected filter implies a list, so Count() is reached only when filters_ is set. With three
  // filters, index 2 gives 3 < 3 and Down is off.
  aDown->setEnabled(idle && sel && i + 1 < filters_->Count());
  aDelete->setEnabled(idle && sel);
  aCopy->setEnabled(idle && sel);
  // The clipboard is tested last, so it is not read while the dialog is open or no list is bound.
  aPaste->setEnabled(idle && filters_ && ClipboardHoldsFilter());
  lv->setEnabled(idle);
}

void THSIFilterView::New() {
  if (!filters_ || DialogOpen()) return;
  THSIFilter* sel = Selected();
  // The new filter goes right after the selected one, or at the end: of three filters with the
  // first selected it gets index 1, with none selected index 3.
  const int at = sel ? filters_->IndexOf(sel) + 1 : filters_->Count();
  filters_->Insert(at);
  Rebuild();
  // EditFilter works on the selection, so the new row must be selected first. Cancelling the
  // dialog leaves the new filter in the list.
  Select(at);
  EditFilter();
}

void THSIFilterView::EditFilter() {
  THSIFilter* f = Selected();
  if (!f || DialogOpen()) return;
  if (!dlg_) {
    dlg_ = new THSIFilterDlg(window());
    dlg_->OnApply = [this](THSIFilterDlg* sender) {
      if (sender != dlg_) return;
      Rebuild();
      if (OnChange) OnChange(this);
    };
    dlg_->OnClosed = [this](THSIFilterDlg* sender) {
      if (sender != dlg_) return;
      // After Cancel the rows are already current, because each Apply has rebuilt them. The dialog
      // is hidden by now, so UpdateActions enables the list again.
      if (dlg_->result() == QDialog::Accepted) Rebuild();
      UpdateActions();
    };
  }
  dlg_->LoadFilter(f);
  dlg_->show();
  // Must follow show(), since DialogOpen tests visibility.
  UpdateActions();
}

void THSIFilterView::ToggleActive() {
  if (THSIFilter* f = Selected()) {
    f->Active = !f->Active;
    Rebuild();
  }
}

void THSIFilterView::MoveUp() {
  THSIFilter* f = Selected();
  const int i = f ? filters_->IndexOf(f) : -1;
  // Covers both no selection (-1) and the first row (0).
  if (i <= 0) return;
  filters_->Exchange(i, i - 1);
  Rebuild();
  // During Rebuild the old row i already stands for the neighbour, so the selection would stay at
  // i. Moving filter 2 up needs Select(1) to follow it.
  Select(i - 1);
}

void THSIFilterView::MoveDown() {
  THSIFilter* f = Selected();
  const int i = f ? filters_->IndexOf(f) : -1;
  if (i < 0 || i + 1 >= filters_->Count()) return;
  filters_->Exchange(i, i + 1);
  Rebuild();
  Select(i + 1);
}

void THSIFilterView::Delete() {
  THSIFilter* f = Selected();
  if (!f) return;
  const int i = filters_->IndexOf(f);
  filters_->Delete(i);
  // The rows are still those from before the deletion, so row i would now name the following
  // filter; dropping the current item keeps Rebuild from selecting it.
  lv->setCurrentItem(nullptr);
  Rebuild();
  // Selects the filter that moved into the gap, or the new last one: deleting index 2 of three
  // gives min(2, 1) = 1. Deleting the only filter gives -1, which clears the selection.
  Select(std::min(i, filters_->Count() - 1));
  UpdateActions();
}

void THSIFilterView::Copy() {
  THSIFilter* f = Selected();
  if (!f) return;
  clip_->SetXml(FilterToClipboardText(*f));
  clip_->WriteClipboard();
  UpdateActions();
}

void THSIFilterView::Paste() {
  if (!filters_ || !ClipboardHoldsFilter()) return;
  THSIFilter* target = Selected();
  // With a selection, paste overwrites that filter; without one, it fills a new filter at the end,
  // which Rebuild would not select by itself.
  if (!target) target = filters_->Insert(filters_->Count());
  const std::string xml = clip_->GetXml();
  ClipboardTextToFilter(xml, *target);
  Rebuild();
  Select(filters_->IndexOf(target));
  UpdateActions();
}

}  // namespace zyl
