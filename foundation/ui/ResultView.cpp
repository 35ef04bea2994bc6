/*
 * Shows each item of a descriptor as one row and keeps a raw pointer to the item in the row's
 * data, through which later refreshes, selection and edits reach it. SetDescriptor rebuilds the
 * rows, and Update falls back on it when the counts differ. The view owns neither descriptor nor
 * items, so they must outlive the rows that point to them. A change of the names switch comes back
 * through a subscription and rebuilds the list. The dialog wraps a view and sizes itself to its
 * rows.
 */
#include "foundation/ui/ResultView.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "foundation/NamedValues.h"
#include "foundation/NotificationSubscribers.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/Prompt.h"
#include "foundation/ui/SharedDialogs.h"

namespace zyl {

namespace {

// Only its address is used: together with the view it marks the subscription, so subscribing and
// unsubscribing must both pass it.
const char kSwitchCode = 0;
constexpr int kItemRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;
// The designed column widths; a column grows only where its texts would be cut.
constexpr int kParameterWidth = 120, kValueWidth = 70, kUnitWidth = 45;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Eight small images: scalar, text, array, array of arrays; then the same greyed (not assigned).
QIcon RowIcon(int index) {
  // Each icon is drawn at its first use and then kept, since a QPixmap needs the GUI application
  // to exist. index must be 0 to 7.
  static QIcon icons[8];
  if (icons[index].isNull()) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const bool unassigned = index >= 4;
    const QColor colors[4] = {QColor(40, 110, 200), QColor(40, 150, 60), QColor(200, 120, 30), QColor(150, 60, 170)};
    // The low two bits pick shape and colour, and 4 and up means not assigned: 6 is 4 + 2, the
    // flat array's boxes in grey.
    QColor c = colors[index & 3];
    if (unassigned) c = QColor(170, 170, 170);
    p.setPen(QPen(c.darker(130), 1));
    p.setBrush(c);
    switch (index & 3) {
      case 0: p.drawEllipse(QRectF(4, 4, 8, 8)); break;
      case 1: {
        QFont f = p.font();
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.setPen(c);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, "T");
        break;
      }
      case 2:
        for (int i = 0; i < 3; ++i) p.drawRect(QRectF(2 + 4.5 * i, 6, 3.5, 4));
        break;
      default:
        for (int r = 0; r < 2; ++r)
          for (int i = 0; i < 3; ++i) p.drawRect(QRectF(2 + 4.5 * i, 3 + 6 * r, 3.5, 4));
        break;
    }
    if (unassigned) {
      p.setPen(QPen(QColor(200, 40, 40), 1.5));
      p.drawLine(QPointF(11, 11), QPointF(15, 15));
      p.drawLine(QPointF(15, 11), QPointF(11, 15));
    }
    icons[index] = QIcon(pm);
  }
  return icons[index];
}

}  // namespace

TVectorDescriptorResultView::TVectorDescriptorResultView(QWidget* parent) : QFrame(parent) {
  setObjectName("TVectorDescriptorResultView");
  ListView = new QTreeWidget(this);
  ListView->setObjectName("ListView");
  ListView->setColumnCount(3);
  ListView->setHeaderLabels({"Parameter", "Value", "Unit"});
  ListView->setRootIsDecorated(false);
  ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView->setUniformRowHeights(true);
  ListView->setContextMenuPolicy(Qt::CustomContextMenu);
  ListView->setIconSize(QSize(16, 16));
  ListView->header()->setStretchLastSection(false);
  ListView->header()->resizeSection(0, kParameterWidth);
  ListView->header()->resizeSection(1, kValueWidth);
  ListView->header()->resizeSection(2, kUnitWidth);
  ListView->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  ListView->headerItem()->setTextAlignment(2, Qt::AlignHCenter | Qt::AlignVCenter);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(ListView);

  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName("PopupMenu");
  auto add = [this](const char* name, const QString& caption) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    addAction(a);
    return a;
  };
  aPrecision = add("aPrecision", "Precision");
  aMeasurementUnit = add("aMeasurementUnit", "Unit");
  aRefresh = add("aRefresh", "Refresh");
  aRefresh->setToolTip("refresh view");
  aLocalized = add("aLocalized", "Localized");
  aLocalized->setCheckable(true);
  aLocalized->setChecked(LocalizedNames());
  PopupMenu->addAction(aPrecision);
  PopupMenu->addAction(aMeasurementUnit);
  PopupMenu->addSeparator();
  PopupMenu->addAction(aRefresh);
  PopupMenu->addAction(aLocalized);

  connect(aPrecision, &QAction::triggered, this, [this] { Precision(); });
  connect(aMeasurementUnit, &QAction::triggered, this, [this] { MeasurementUnit(); });
  connect(aRefresh, &QAction::triggered, this, [this] { Update(); });
  // The check mark follows the switch; the switch's handler sets it.
  connect(aLocalized, &QAction::triggered, this, [this](bool checked) {
    // By the time triggered arrives Qt has flipped the mark, so this flips it back until
    // LocalizedChanged sets it from the switch. setChecked emits toggled but not triggered, so
    // this handler does not call itself.
    aLocalized->setChecked(!checked);
    SetLocalizedNames(checked);
  });
  connect(ListView, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    const bool selected = SelectedItem() != nullptr;
    aPrecision->setEnabled(selected);
    aMeasurementUnit->setEnabled(selected);
    // The qualifier is needed: inside the class PopupMenu is the menu member, which hides the
    // function.
    zyl::PopupMenu(*PopupMenu, ListView->viewport()->mapToGlobal(pos));
  });
  SubscribeLocalizedNames(this, [this](const void*) { LocalizedChanged(); }, &kSwitchCode);
  resize(250, 200);
}

TVectorDescriptorResultView::~TVectorDescriptorResultView() {
  // The subscribed handler captures this, so it has to go before the view does.
  UnsubscribeLocalizedNames(this, &kSwitchCode);
}

// Goes by the item's run-time class; a class not tested for, and null, give 0. An unassigned text
// gives 1 + 4 = 5.
int TVectorDescriptorResultView::ImageIndexOf(const TVectorItem* item) {
  int index = 0;
  if (dynamic_cast<const TFloatArrArrVectorItem*>(item) || dynamic_cast<const TXYfArrArrVectorItem*>(item) ||
      dynamic_cast<const TXYZfArrArrVectorItem*>(item))
    index = 3;
  else if (dynamic_cast<const TFloatArrVectorItem*>(item) || dynamic_cast<const TXYfArrVectorItem*>(item) ||
           dynamic_cast<const TXYZfArrVectorItem*>(item))
    index = 2;
  else if (dynamic_cast<const TTextVectorItem*>(item))
    index = 1;
  if (item && !item->Assigned()) index += 4;
  return index;
}

// Without all, only the icon and the value text are refreshed; the pointer, name and unit stay
// from the last full fill. The name column reads the check mark of aLocalized, so the mark has to
// be right before a rebuild.
void TVectorDescriptorResultView::FillRow(QTreeWidgetItem* row, TVectorItem* item, bool all) {
  const int image = ImageIndexOf(item);
  row->setIcon(0, RowIcon(image));
  row->setData(0, kImageRole, image);
  row->setText(1, Q(item->GetAsText()));
  if (!all) return;
  row->setData(0, kItemRole, QVariant::fromValue(static_cast<void*>(item)));
  row->setText(0, Q(aLocalized->isChecked() ? item->Caption() : item->Name()));
  row->setText(2, Q(item->MeasurementUnit()));
  row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  row->setTextAlignment(2, Qt::AlignHCenter | Qt::AlignVCenter);
}

TVectorItem* TVectorDescriptorResultView::ItemOfRow(int row) const {
  const QTreeWidgetItem* r = ListView->topLevelItem(row);
  return r ? static_cast<TVectorItem*>(r->data(0, kItemRole).value<void*>()) : nullptr;
}

void TVectorDescriptorResultView::SetDescriptor(TVectorDescriptor* descriptor) {
  // Read before clear() destroys the rows that hold the pointers. Afterwards it is only compared
  // by address, never dereferenced, so it may belong to the previous descriptor.
  const TVectorItem* selected = SelectedItem();
  descriptor_ = descriptor;
  ListView->setUpdatesEnabled(false);
  ListView->clear();
  if (descriptor_) {
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < descriptor_->Count(); ++i) {
      auto* row = new QTreeWidgetItem;
      FillRow(row, descriptor_->GetItem(i), true);
      rows << row;
    }
    ListView->addTopLevelItems(rows);
  }
  FitColumnsToContents(ListView);
  ListView->setUpdatesEnabled(true);
  if (selected) SelectItem(selected);
}

// Equal counts are taken to mean the same items: the pointers stored in the rows are used, not
// looked up again in the descriptor. After items were replaced one for one, SetDescriptor is the
// call that picks up the new ones.
void TVectorDescriptorResultView::Update() {
  const int count = descriptor_ ? descriptor_->Count() : 0;
  if (ListView->topLevelItemCount() != count) {
    SetDescriptor(descriptor_);
    return;
  }
  for (int i = 0; i < count; ++i)
    if (TVectorItem* item = ItemOfRow(i)) FillRow(ListView->topLevelItem(i), item, false);
}

TVectorItem* TVectorDescriptorResultView::SelectedItem() const {
  QTreeWidgetItem* row = ListView->currentItem();
  // With extended selection the current row can be unselected, for example after a Ctrl+click on
  // it; the first selected row is used then.
  if (!row || !row->isSelected()) {
    const auto sel = ListView->selectedItems();
    row = sel.isEmpty() ? nullptr : sel.front();
  }
  return row ? static_cast<TVectorItem*>(row->data(0, kItemRole).value<void*>()) : nullptr;
}

void TVectorDescriptorResultView::SelectItem(const TVectorItem* item) {
  for (int i = 0; i < ListView->topLevelItemCount(); ++i) {
    if (ItemOfRow(i) == item) {
      ListView->clearSelection();
      ListView->setCurrentItem(ListView->topLevelItem(i));
      ListView->topLevelItem(i)->setSelected(true);
      return;
    }
  }
}

void TVectorDescriptorResultView::SetSettingsEditable(bool flag) {
  aPrecision->setVisible(flag);
  aMeasurementUnit->setVisible(flag);
}

void TVectorDescriptorResultView::Precision() {
  TVectorItem* item = SelectedItem();
  if (!item) return;
  int32_t p = item->Precision();
  // InputInteger leaves p alone on a cancel or a bad text. Entering the same number also ends
  // here, so OnChange is not fired for it.
  if (!InputInteger("Configuration", aPrecision->text(), p, this) || p == item->Precision()) return;
  item->SetPrecision(p);
  if (QTreeWidgetItem* row = ListView->currentItem()) row->setText(1, Q(item->GetAsText()));
  if (OnChange) OnChange(this);
}

void TVectorDescriptorResultView::MeasurementUnit() {
  TVectorItem* item = SelectedItem();
  if (!item) return;
  QString unit = Q(item->MeasurementUnit());
  if (!ZylPrompt().InputQuery("Configuration", aMeasurementUnit->text(), unit, this) ||
      unit.toStdString() == item->MeasurementUnit())
    return;
  item->SetMeasurementUnit(unit.toStdString());
  if (QTreeWidgetItem* row = ListView->currentItem()) row->setText(2, unit);
  if (OnChange) OnChange(this);
}

void TVectorDescriptorResultView::LocalizedChanged() {
  // The mark comes first, because FillRow reads it to choose captions or names.
  aLocalized->setChecked(LocalizedNames());
  SetDescriptor(descriptor_);
}

// ---- TVectorDescriptorResultDialog ----

TVectorDescriptorResultDialog::TVectorDescriptorResultDialog(QWidget* owner, TVectorDescriptor* descriptor)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName("TVectorDescriptorResultDialog");
  // Both places are filled in one pass, so a % sequence in the descriptor's name stays as it is.
  setWindowTitle(QString("%1 %2").arg("Results for", descriptor ? Q(descriptor->Name()) : QString()));
  View = new TVectorDescriptorResultView(this);
  View->SetDescriptor(descriptor);
  // Still the 200 set in the view's constructor; taken before the layout can resize the view.
  const int designed = View->height();
  // sizeHintForRow gives -1 for an empty list, so the font height is used there.
  const int rowHeight = std::max(1, View->ListView->sizeHintForRow(0) > 0 ? View->ListView->sizeHintForRow(0)
                                                                           : View->fontMetrics().height() + 4);
  const int count = descriptor ? descriptor->Count() : 0;
  // Two row heights more than the items need, which leaves room for the header: 3 rows of 18 ask
  // for 90, while 20 rows ask for 396, which the resize below cuts to 200.
  const int wanted = rowHeight * (count + 2);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(View);
  // As wide as the view, wider only where a column had to grow for its texts; as high as the
  // rows (up to the designed height).
  const int columns = FitColumnsToContents(View->ListView);
  const QTreeWidget* lv = View->ListView;
  const bool widened = lv->columnWidth(0) > kParameterWidth || lv->columnWidth(1) > kValueWidth ||
                       lv->columnWidth(2) > kUnitWidth;
  // With a widened column, a columns value of 400 gives a width of 400 and 900 gives 640; below
  // the view's 250 it stays 250.
  resize(widened ? std::max(View->width(), std::min(columns, 640)) : View->width(), std::min(designed, wanted));
  View->SetSettingsEditable(false);
}

void TVectorDescriptorResultDialog::Update() { View->Update(); }

}  // namespace zyl
