/*
 * Shows two linked lists side by side, the right one holding the references of the class current
 * in the left one, with a tool bar, context menus and an optional status bar. Rows come from a
 * model addressed by index, but a row is identified by its name, and the name is searched again in
 * the model whenever an index is needed. The commands ask the user, change the model, refill the
 * lists and then emit Changed. While Fill rebuilds a list, filling_ holds back the selection
 * signals, so the refresh methods update the dependent list themselves.
 */
#include "checker/ui/ClassRefLists.h"

#include <QAction>
#include <QDate>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "checker/ui/FrameWidgets.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/Prompt.h"

namespace zyl {

namespace {

// Sorting moves rows, so a row's position says nothing about its model index. The index is stored
// with the row at fill time, and RefreshIcons renews it.
constexpr int kIndexRole = Qt::UserRole;
// The name that NameOf reads back and the look-ups compare.
constexpr int kNameRole = Qt::UserRole + 1;
constexpr int kSwatchRole = Qt::UserRole + 2;

// Cells with a display colour: the colour framed in black inside the cell.
class TSwatchDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The base class paints text and selection first, so the swatch lies on top of them. In a 50x20
  // cell the swatch takes 46x16 pixels: drawRect gets 45x15 because a one-pixel pen reaches one
  // pixel further right and down, and the fill covers the 44x14 pixels inside that frame.
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    QStyledItemDelegate::paint(p, o, i);
    const QVariant v = i.data(kSwatchRole);
    if (!v.isValid()) return;
    const QRect r = o.rect.adjusted(2, 2, -2, -2);
    p->save();
    p->setPen(Qt::black);
    p->setBrush(Qt::NoBrush);
    p->drawRect(r.adjusted(0, 0, -1, -1));
    p->fillRect(r.adjusted(1, 1, -1, -1), v.value<QColor>());
    p->restore();
  }
};

// Column 0 holds the icon and the name and takes no swatch; an invalid colour sets nothing.
void SetSwatch(QTreeWidgetItem* item, const TClassRefRow& row) {
  if (row.SwatchColumn >= 1 && row.Swatch.isValid()) item->setData(row.SwatchColumn, kSwatchRole, row.Swatch);
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Rows sorted by their first column without regard to case.
class TNameItem : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  // Compares the column the tree is sorted by, or column 0 for an item outside a tree. Texts that
  // differ only in case fall back to an exact comparison, which keeps their order definite:
  // "Alpha" comes before "alpha".
  bool operator<(const QTreeWidgetItem& other) const override {
    const int c = treeWidget() ? treeWidget()->sortColumn() : 0;
    const int r = text(c).compare(other.text(c), Qt::CaseInsensitive);
    return r != 0 ? r < 0 : text(c) < other.text(c);
  }
};

// The list is at least as wide as its columns need (long names: up to a bound), so a frame at
// its smallest size still shows every column.
void FitToColumns(QTreeWidget* l) { l->setMinimumWidth(std::min(FitColumnsToContents(l), 400)); }

QTreeWidget* NewList(QWidget* parent, const QString& name, const QStringList& columns) {
  auto* l = new QTreeWidget(parent);
  l->setObjectName(name);
  l->setHeaderLabels(columns);
  l->setRootIsDecorated(false);
  l->setSelectionMode(QAbstractItemView::SingleSelection);
  l->setSelectionBehavior(QAbstractItemView::SelectRows);
  l->setEditTriggers(QAbstractItemView::NoEditTriggers);
  l->setSortingEnabled(true);
  l->sortByColumn(0, Qt::AscendingOrder);
  l->setContextMenuPolicy(Qt::CustomContextMenu);
  l->setAllColumnsShowFocus(true);
  // Cells after the name are right-aligned, so their headers are too.
  for (int i = 1; i < columns.size(); ++i) l->headerItem()->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
  l->header()->setStretchLastSection(true);
  l->setItemDelegate(new TSwatchDelegate(l));
  // With no rows yet this measures the headers; Fill repeats it once the contents are known.
  FitToColumns(l);
  return l;
}

// No item gives an empty name, so "nothing selected" passes through the name look-ups as a name
// that is normally not found.
std::string NameOf(const QTreeWidgetItem* item) { return item ? item->data(0, kNameRole).toString().toStdString() : ""; }

}  // namespace

// Each kind is a filled disc with a grey outline. None keeps the outline around a transparent
// inside, and Disabled adds a diagonal stroke, so it differs from Inactive by more than its shade.
QIcon RowIcon(TRowIcon kind) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QColor fill;
  switch (kind) {
    case TRowIcon::None: fill = Qt::transparent; break;
    case TRowIcon::Good: fill = QColor(40, 170, 60); break;
    case TRowIcon::Bad: fill = QColor(210, 40, 40); break;
    case TRowIcon::Warning: fill = QColor(240, 170, 0); break;
    case TRowIcon::Inactive: fill = QColor(150, 150, 150); break;
    case TRowIcon::Disabled: fill = QColor(230, 230, 230); break;
  }
  p.setPen(QPen(QColor(70, 70, 70), 1));
  p.setBrush(fill);
  p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
  if (kind == TRowIcon::Disabled) p.drawLine(QPointF(5, 11), QPointF(11, 5));
  return QIcon(pm);
}

// The whole part counts days from 30 December 1899 and the fraction is the time of day. 2.25 gives
// 1 January 1900 and 0.25 * 86400000 = 21600000 ms, which is 06:00. Using floor keeps the fraction
// from going negative.
QString DateTimeText(double dateTime) {
  const double days = std::floor(dateTime);
  const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(days));
  const QTime time = QTime(0, 0).addMSecs(static_cast<int>(std::lround((dateTime - days) * 86400000.0)) % 86400000);
  return QLocale().toString(QDateTime(date, time), QLocale::ShortFormat);
}

TClassRefLists::TClassRefLists(QWidget* parent, const QString& classListName, const QStringList& classColumns,
                               const QString& referenceListName, const QStringList& referenceColumns)
    : QWidget(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* row = new QHBoxLayout;
  Classes = NewList(this, classListName, classColumns);
  References = NewList(this, referenceListName, referenceColumns);
  ToolBar = new QToolBar(this);
  ToolBar->setObjectName("tb");
  ToolBar->setOrientation(Qt::Vertical);
  ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  row->addWidget(Classes, 1);
  row->addWidget(References, 1);
  row->addWidget(ToolBar);
  outer->addLayout(row, 1);
  // The references are refilled before ClassSelected goes out, so a receiver already finds those
  // of the new class. That refill runs under filling_ and emits no ReferenceSelected of its own.
  connect(Classes, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (filling_) return;
    RefreshReferences();
    emit ClassSelected();
  });
  connect(References, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (!filling_) emit ReferenceSelected();
  });
  connect(Classes, &QTreeWidget::itemDoubleClicked, this, [this] { emit ClassActivated(); });
  connect(References, &QTreeWidget::itemDoubleClicked, this, [this] { emit ReferenceActivated(); });
  // The menu member is read at the time of the click, so a menu set after construction is used as
  // well.
  connect(Classes, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupAt(Classes, ClassMenu, p); });
  connect(References, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupAt(References, ReferenceMenu, p); });
}

// The row under the pointer becomes current first, because the commands act on the current row. A
// click on empty space leaves the current row as it was. The position is relative to the viewport,
// not to the whole list with its header.
void TClassRefLists::PopupAt(QTreeWidget* list, QMenu* menu, const QPoint& pos) {
  if (!menu) return;
  if (QTreeWidgetItem* item = list->itemAt(pos)) list->setCurrentItem(item);
  PopupMenu(*menu, list->viewport()->mapToGlobal(pos));
}

// An empty hint falls back to the caption as tool tip.
QAction* TClassRefLists::NewAction(const char* name, const QString& caption, const QString& shortcut,
                                   const QString& hint) {
  auto* a = new QAction(caption, this);
  a->setObjectName(name);
  a->setToolTip(hint.isEmpty() ? caption : hint);
  if (!shortcut.isEmpty()) {
    a->setShortcut(QKeySequence(shortcut));
    // The shortcut works only while the focus is in this widget or one of its children, so several
    // such widgets in one window can use the same keys. It also needs the addAction below, which
    // ties the action to this widget.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  }
  addAction(a);
  return a;
}

void TClassRefLists::AddToToolBar(const std::vector<QAction*>& actions) {
  for (QAction* a : actions) {
    // The button's name replaces the first letter of the action's name by "tb": "aAdd" gives
    // "tbAdd".
    frameui::AddFramedToolButton(ToolBar, a, "tb" + a->objectName().mid(1));
  }
}

namespace {
// A null entry in the list stands for a separator. The menu belongs to the owner widget and goes
// with it; the actions are not taken over.
QMenu* BuildMenu(QWidget* owner, const char* name, const std::vector<QAction*>& actions) {
  auto* m = new QMenu(owner);
  m->setObjectName(name);
  for (QAction* a : actions) {
    if (a)
      m->addAction(a);
    else
      m->addSeparator();
  }
  return m;
}
}  // namespace

void TClassRefLists::SetClassMenu(const char* name, const std::vector<QAction*>& actions) {
  ClassMenu = BuildMenu(this, name, actions);
}

void TClassRefLists::SetReferenceMenu(const char* name, const std::vector<QAction*>& actions) {
  ReferenceMenu = BuildMenu(this, name, actions);
}

// Creates six panels in caption and value pairs: 0, 2 and 4 show the fixed texts (index / 2 picks
// them), while 1, 3 and 5 start empty for ShowBest. Panel 1 takes the spare width. The bar is
// appended to the outer layout made in the constructor, so it sits below the lists.
QStatusBar* TClassRefLists::AddStatusBar(const char* name) {
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(name);
  StatusBar->setSizeGripEnabled(false);
  const char* fixed[3] = {"Best", "Dist", "Sep"};
  for (int i = 0; i < 6; ++i) {
    StatusPanels[i] = new QLabel(i % 2 == 0 ? fixed[i / 2] : "", StatusBar);
    StatusPanels[i]->setObjectName(QString("SBarPanel%1").arg(i));
    StatusPanels[i]->setMinimumWidth(i % 2 == 0 ? 30 : 70);
    StatusBar->addWidget(StatusPanels[i], i == 1 ? 1 : 0);
  }
  layout()->addWidget(StatusBar);
  return StatusBar;
}

// Writes the value panels only; without a status bar the call does nothing.
void TClassRefLists::ShowBest(const QString& best, const QString& distance, const QString& separation) {
  if (!StatusBar) return;
  StatusPanels[1]->setText(best);
  StatusPanels[3]->setText(distance);
  StatusPanels[5]->setText(separation);
}

// Rebuilds the list and chooses the current row in this order: the row named keep, the row named
// prefer, the model's first row if Texts.FirstOfModel is set, then the top row. For model rows
// "b", "a" with neither name found, FirstOfModel selects "b" and otherwise "a" is selected, being
// first after sorting.
void TClassRefLists::Fill(QTreeWidget* list, const std::vector<TClassRefRow>& rows, const std::string& keep,
                          const std::string& prefer) {
  // Clearing the list and setting the current row would otherwise fire the selection handlers on a
  // half-built list.
  filling_ = true;
  // With sorting on, rows could be moved each time a text is set during the filling.
  list->setSortingEnabled(false);
  list->clear();
  for (size_t i = 0; i < rows.size(); ++i) {
    auto* item = new TNameItem(list);
    item->setText(0, Q(rows[i].Name));
    item->setIcon(0, RowIcon(rows[i].Icon));
    item->setData(0, kIndexRole, static_cast<int>(i));
    item->setData(0, kNameRole, Q(rows[i].Name));
    // Cells starts at the second column, since column 0 is the name.
    for (int c = 0; c < rows[i].Cells.size(); ++c) {
      item->setText(c + 1, rows[i].Cells[c]);
      item->setTextAlignment(c + 1, Qt::AlignRight | Qt::AlignVCenter);
    }
    SetSwatch(item, rows[i]);
  }
  list->setSortingEnabled(true);
  // A refill returns to ascending names, whatever column the user had sorted by.
  list->sortByColumn(0, Qt::AscendingOrder);
  // The last column is left out because the header stretches it over the remaining width.
  for (int c = 0; c + 1 < list->columnCount(); ++c) {
    list->resizeColumnToContents(c);
    list->setColumnWidth(c, std::max(list->columnWidth(c), 50));
  }
  FitToColumns(list);
  QTreeWidgetItem* select = nullptr;
  for (const std::string& want : {keep, prefer}) {
    if (select || want.empty()) continue;
    for (int i = 0; i < list->topLevelItemCount() && !select; ++i)
      if (NameOf(list->topLevelItem(i)) == want) select = list->topLevelItem(i);
  }
  for (int i = 0; !select && Texts.FirstOfModel && i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->data(0, kIndexRole).toInt() == 0) select = list->topLevelItem(i);
  if (!select && list->topLevelItemCount() > 0) select = list->topLevelItem(0);
  // An empty list ends up with no current row.
  list->setCurrentItem(select);
  if (select) select->setSelected(true);
  filling_ = false;
}

// The selection is remembered by name, because Fill deletes the items. A given prefer goes first
// and the old selection is the fallback. Without a model both lists become empty.
void TClassRefLists::RefreshClasses(const std::string& prefer) {
  const std::string keep = SelectedClassName();
  std::vector<TClassRefRow> rows;
  for (int c = 0; model_ && c < model_->ClassCount(); ++c) rows.push_back(model_->ClassRow(c));
  Fill(Classes, rows, prefer.empty() ? keep : prefer, keep);
  // Fill suppressed the selection signal that would normally do this.
  RefreshReferences();
}

// Without a current class the list is emptied. The old name is also tried after a change of class,
// so a reference of the same name in the new class becomes the current one.
void TClassRefLists::RefreshReferences(const std::string& prefer) {
  const std::string keep = SelectedReferenceName();
  const int c = SelectedClass();
  std::vector<TClassRefRow> rows;
  for (int r = 0; model_ && c >= 0 && r < model_->ReferenceCount(c); ++r) rows.push_back(model_->ReferenceRow(c, r));
  Fill(References, rows, prefer.empty() ? keep : prefer, keep);
}

// Updates the rows in place and so keeps the selection, unlike a refill. Names the model no longer
// has keep their old contents, and new model entries get no row; those cases need RefreshClasses.
void TClassRefLists::RefreshIcons() {
  if (!model_) return;
  // rows are found by name: a run may have reordered the model
  auto update = [](QTreeWidget* list, auto rowOf, auto indexOf) {
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = list->topLevelItem(i);
      const int idx = indexOf(NameOf(item));
      if (idx < 0) continue;
      const TClassRefRow row = rowOf(idx);
      item->setData(0, kIndexRole, idx);
      item->setIcon(0, RowIcon(row.Icon));
      for (int c = 0; c < row.Cells.size(); ++c) item->setText(c + 1, row.Cells[c]);
      SetSwatch(item, row);
    }
  };
  update(Classes, [this](int c) { return model_->ClassRow(c); }, [this](const std::string& n) { return IndexOfClass(n); });
  // Looked up by name again, so this is the class's index after any reordering. If the class is
  // gone, the reference rows stay untouched.
  const int c = SelectedClass();
  if (c >= 0)
    update(References, [this, c](int r) { return model_->ReferenceRow(c, r); },
           [this, c](const std::string& n) { return IndexOfReference(c, n); });
}

// A linear, case-sensitive search that asks the model for a row per step. The first match counts;
// no match or no model gives -1.
int TClassRefLists::IndexOfClass(const std::string& name) const {
  for (int c = 0; model_ && c < model_->ClassCount(); ++c)
    if (model_->ClassRow(c).Name == name) return c;
  return -1;
}

int TClassRefLists::IndexOfReference(int c, const std::string& name) const {
  for (int r = 0; model_ && c >= 0 && r < model_->ReferenceCount(c); ++r)
    if (model_->ReferenceRow(c, r).Name == name) return r;
  return -1;
}

std::string TClassRefLists::SelectedClassName() const { return NameOf(Classes->currentItem()); }
std::string TClassRefLists::SelectedReferenceName() const { return NameOf(References->currentItem()); }
// The index is worked out anew on each call and holds only until the model changes, so use it at
// once and do not store it.
int TClassRefLists::SelectedClass() const { return IndexOfClass(SelectedClassName()); }
// Without a selected class this is -1 too, so a reference index of 0 or more implies a valid class
// index.
int TClassRefLists::SelectedReference() const { return IndexOfReference(SelectedClass(), SelectedReferenceName()); }

// For a known name the selection signal refills the references. For an unknown one no class stays
// current, and the explicit refresh empties the reference list.
void TClassRefLists::SelectClass(const std::string& name) {
  for (int i = 0; i < Classes->topLevelItemCount(); ++i)
    if (NameOf(Classes->topLevelItem(i)) == name) {
      Classes->setCurrentItem(Classes->topLevelItem(i));
      return;
    }
  Classes->setCurrentItem(nullptr);
  RefreshReferences();
}

void TClassRefLists::SelectReference(const std::string& name) {
  for (int i = 0; i < References->topLevelItemCount(); ++i)
    if (NameOf(References->topLevelItem(i)) == name) {
      References->setCurrentItem(References->topLevelItem(i));
      return;
    }
  References->setCurrentItem(nullptr);
}

void TClassRefLists::AddClassCmd() {
  if (!model_) return;
  QString name;
  if (!ZylPrompt().InputQuery(Texts.AddClassCaption, "Name", name, this)) return;
  const std::string n = name.toStdString();
  // a name in use gets the invalid-name message too
  if ((ValidName && !ValidName(n)) || IndexOfClass(n) >= 0 || !model_->AddClass(n)) {
    ShowError(Texts.InvalidName.arg(name), this);
    return;
  }
  // Passing the new name makes the added class current, and its references are shown with it.
  RefreshClasses(n);
  emit Changed();
}

void TClassRefLists::DeleteClassCmd() {
  const int c = SelectedClass();
  if (!model_ || c < 0) return;
  const std::string name = SelectedClassName();
  if (!AskYesNo(Texts.DeleteClassText.arg(Q(name)), this)) return;
  // The position has to be read before the refill deletes the items.
  const int row = Classes->indexOfTopLevelItem(Classes->currentItem());
  model_->DeleteClass(c);
  // With no current row there is no old name for the refresh to look for.
  Classes->setCurrentItem(nullptr);
  RefreshClasses();
  const int n = Classes->topLevelItemCount();
  // The row that moved into the gap becomes current, or the last one if the end was deleted:
  // deleting row 3 of 4 (counted from 0) leaves n = 3 and selects row 2.
  if (n > 0) Classes->setCurrentItem(Classes->topLevelItem(std::min(row, n - 1)));
  RefreshReferences();
  emit Changed();
}

void TClassRefLists::SetCodeCmd() {
  const int c = SelectedClass();
  if (!model_ || c < 0) return;
  QString text;
  if (!ZylPrompt().InputQuery("Set code", QString("Change %1 to:").arg(model_->ClassCode(c)), text, this)) return;
  bool ok = false;
  // Blanks around the number are accepted, so " 12 " gives 12. Empty text, other characters or a
  // number outside the int range leave the code unchanged and show the error.
  const int code = text.trimmed().toInt(&ok);
  if (!ok) {
    ShowError(QString("Invalid integer \"%1\"").arg(text), this);
    return;
  }
  model_->SetClassCode(c, code);
  RefreshClasses();
  emit Changed();
}

void TClassRefLists::RenameClassCmd() {
  const int c = SelectedClass();
  if (!model_ || c < 0) return;
  const std::string old = SelectedClassName();
  QString name = Texts.RenameClassStartsEmpty ? QString() : Q(old);
  if (!ZylPrompt().InputQuery(Texts.RenameClassCaption, QString("Rename \"%1\" to:").arg(Q(old)), name, this)) return;
  const std::string n = name.toStdString();
  // Must come before the duplicate check, which would find the class itself. Without
  // OwnNameUnchanged, confirming the old name is therefore reported as a duplicate. A change of
  // case only counts as a new name.
  if (n == old && Texts.OwnNameUnchanged) return;
  if (ValidName && !ValidName(n)) {
    ShowError(Texts.InvalidName.arg(name), this);
    return;
  }
  if (IndexOfClass(n) >= 0) {
    ShowError(QString("Duplicate name \"%1\"").arg(name), this);
    return;
  }
  model_->RenameClass(c, n);
  // The old name no longer exists in the model, so the selection has to follow the new one.
  RefreshClasses(n);
  emit Changed();
}

void TClassRefLists::RenameReferenceCmd() {
  const int c = SelectedClass(), r = SelectedReference();
  if (!model_ || r < 0) return;
  const std::string old = SelectedReferenceName();
  QString name = Q(old);
  if (!ZylPrompt().InputQuery("Rename reference", QString("Rename \"%1\" to:").arg(Q(old)), name, this)) return;
  const std::string n = name.toStdString();
  if (n == old && Texts.OwnNameUnchanged) return;
  if (ValidName && !ValidName(n)) {
    ShowError(Texts.InvalidName.arg(name), this);
    return;
  }
  // Only the references of this class are compared; another class may use the same name.
  if (IndexOfReference(c, n) >= 0) {
    ShowError(QString("Duplicate name \"%1\"").arg(name), this);
    return;
  }
  model_->RenameReference(c, r, n);
  RefreshReferences(n);
  emit Changed();
}

void TClassRefLists::DeleteReferenceCmd() {
  const int c = SelectedClass(), r = SelectedReference();
  if (!model_ || r < 0) return;
  // The name is inserted only if the text has a place for it, since QString::arg expects a marker
  // to replace.
  const QString ask = Texts.DeleteReferenceText.contains("%1") ? Texts.DeleteReferenceText.arg(Q(SelectedReferenceName()))
                                                                 : Texts.DeleteReferenceText;
  if (!AskYesNo(ask, this)) return;
  const int row = References->indexOfTopLevelItem(References->currentItem());
  model_->DeleteReference(c, r);
  References->setCurrentItem(nullptr);
  // Refills the class rows as well, as their cells and icons come from the same model. The class
  // stays current by name, so the reference list still shows the same class.
  RefreshClasses();
  const int n = References->topLevelItemCount();
  // As for classes, the next row or the new last one is selected; after the only reference is
  // deleted nothing is.
  if (n > 0) References->setCurrentItem(References->topLevelItem(std::min(row, n - 1)));
  emit Changed();
}

void TClassRefLists::DeleteAllReferencesCmd() {
  const int c = SelectedClass();
  // A class without references returns before the question is asked.
  if (!model_ || c < 0 || model_->ReferenceCount(c) == 0) return;
  if (!AskYesNo(QString("Delete all references for \"%1\"").arg(Q(SelectedClassName())), this)) return;
  model_->DeleteAllReferences(c);
  RefreshClasses();
  emit Changed();
}

}  // namespace zyl
