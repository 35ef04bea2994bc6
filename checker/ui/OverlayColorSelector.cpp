/*
 * Shows the items of a bound TOverlayItemControlList as checkable rows with a colour swatch and
 * writes edits straight back into that list, which the widget points to but does not copy.
 * SetItems fills the rows in list order, and from then on a row's index is the item's index, which
 * the check box and double-click handlers rely on. The default colour is also kept in the widget,
 * so it can be shown and edited while no list is bound. Whenever code rewrites rows, the tree's
 * signals are blocked so that the edits do not come back as user input.
 */
#include "checker/ui/OverlayColorSelector.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "checker/ui/EditValues.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/Prompt.h"

namespace zyl {

// Red sits in the lowest byte, then green, then blue: 0x00FFFF gives red 255, green 255, blue 0,
// which is yellow.
QColor ItemColorToQColor(TItemColor c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

// The inverse of ItemColorToQColor; an alpha value in the QColor is dropped.
TItemColor QColorToItemColor(const QColor& c) {
  return static_cast<TItemColor>(c.red()) | (static_cast<TItemColor>(c.green()) << 8) |
         (static_cast<TItemColor>(c.blue()) << 16);
}

namespace {

constexpr int kColorRole = Qt::UserRole + 1;

// The colour column: inside the cell (2 px from its top, bottom and left edge, the right
// edge 4 px inside the column) a black frame filled with the item's colour; no text.
class TSwatchDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& idx) const override {
    QStyleOptionViewItem o(opt);
    initStyleOption(&o, idx);
    // The colour's text stays in the model but is cleared in this copy of the option, so the style
    // still draws background and selection without writing under the swatch.
    o.text.clear();
    QStyle* style = o.widget ? o.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
    const QRect frame(QPoint(o.rect.left() + 2, o.rect.top() + 2),
                      QPoint(o.rect.right() - 4, o.rect.bottom() - 2));
    // A cell too small to hold a border and at least one pixel of colour gets no swatch.
    if (frame.width() < 3 || frame.height() < 3) return;
    p->save();
    p->setPen(Qt::black);
    p->setBrush(Qt::NoBrush);
    // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and height,
    // hence the -1; the fill below then takes exactly the area inside the border.
    p->drawRect(frame.adjusted(0, 0, -1, -1));
    p->fillRect(frame.adjusted(1, 1, -1, -1),
                ItemColorToQColor(static_cast<TItemColor>(idx.data(kColorRole).toUInt())));
    p->restore();
  }
};

}  // namespace

TOverlayColorSelector::TOverlayColorSelector(QWidget* parent) : QWidget(parent) {
  setObjectName("OverlayColorSelector");
  auto* lay = new QVBoxLayout(this);
  lv = new QTreeWidget(this);
  lv->setObjectName("lv");
  lv->setRootIsDecorated(false);
  lv->setHeaderLabels({"Item", "Color"});
  lv->setColumnWidth(0, 180);
  lv->setItemDelegateForColumn(1, new TSwatchDelegate(lv));
  lv->setEnabled(false);
  lay->addWidget(lv, 1);
  gbColor = new QGroupBox("Inspection graphics", this);
  gbColor->setObjectName("gbColor");
  auto* gl = new QHBoxLayout(gbColor);
  gl->addWidget(new QLabel("Default", gbColor));
  pColor = new QFrame(gbColor);
  pColor->setObjectName("pColor");
  pColor->setFrameShape(QFrame::Box);
  pColor->setFixedSize(40, 20);
  pColor->setAutoFillBackground(true);
  pColor->installEventFilter(this);
  gl->addWidget(pColor);
  bChangeColor = new QPushButton("Edit", gbColor);
  bChangeColor->setObjectName("bChangeColor");
  gl->addWidget(bChangeColor);
  gl->addStretch();
  cbVisible = new QCheckBox("Show graphics", gbColor);
  cbVisible->setObjectName("cbVisible");
  gl->addWidget(cbVisible);
  lay->addWidget(gbColor);
  ShowPanelColor();

  connect(bChangeColor, &QPushButton::clicked, this, [this] { bChangeColorClick(); });
  connect(lv, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* row, int) { lvDblClick(row); });
  // itemChanged reports colour text in column 1 as well, so only column 0, which carries the check
  // box, may change the item's visibility.
  connect(lv, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row, int column) {
    if (!list_ || column != 0) return;
    const int i = lv->indexOfTopLevelItem(row);
    if (i >= 0 && i < list_->Count()) list_->Item(i).Visible = row->checkState(0) == Qt::Checked;
  });
}

// Binds the list without taking ownership, so it must outlive its use here or be unbound with
// null. Null empties and disables the tree but keeps the last default colour.
void TOverlayColorSelector::SetItems(TOverlayItemControlList* list) {
  list_ = list;
  // Without the blocker, filling column 0 would fire itemChanged and write half-built check states
  // back into the list just bound.
  const QSignalBlocker block(lv);
  lv->clear();
  if (list) {
    for (int i = 0; i < list->Count(); ++i) {
      const TOverlayItemControl& it = list->Item(i);
      auto* row = new QTreeWidgetItem(lv);
      row->setText(0, ToQ(it.Name));
      row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
      row->setCheckState(0, list->GetItemVisible(it.Name) ? Qt::Checked : Qt::Unchecked);
      row->setText(1, ToQ(ColorToString(list->GetItemColor(it.Name))));
      row->setData(1, kColorRole, static_cast<uint>(list->GetItemColor(it.Name)));
    }
    defaultColor_ = list->DefaultColor();
  }
  // whole item names ("traceLineSamples.normal…" and longer), the list as wide as they need
  lv->setMinimumWidth(std::min(FitColumnsToContents(lv), 520));
  lv->setEnabled(list != nullptr);
  ShowPanelColor();
}

// The list gets the colour first, then every row's colour is read back from it, so the rows show
// whatever the list holds after the change.
void TOverlayColorSelector::SetDefaultColor(TItemColor color) {
  if (list_) list_->SetDefaultColor(color);
  defaultColor_ = color;
  ShowPanelColor();
  if (list_) {
    const QSignalBlocker block(lv);
    for (int i = 0; i < lv->topLevelItemCount() && i < list_->Count(); ++i) {
      lv->topLevelItem(i)->setText(1, ToQ(ColorToString(list_->Item(i).Color)));
      lv->topLevelItem(i)->setData(1, kColorRole, static_cast<uint>(list_->Item(i).Color));
    }
  }
  lv->viewport()->update();
}

bool TOverlayColorSelector::GetShowGraphics() const { return cbVisible->isChecked(); }
void TOverlayColorSelector::SetShowGraphics(bool on) { cbVisible->setChecked(on); }

void TOverlayColorSelector::ShowPanelColor() {
  QPalette p = pColor->palette();
  p.setColor(QPalette::Window, ItemColorToQColor(defaultColor_));
  pColor->setPalette(p);
}

// The caller's colour is written only on acceptance, so a cancelled dialog leaves it as it was.
bool TOverlayColorSelector::PickColor(TItemColor& color) {
  QColorDialog dlg(ItemColorToQColor(color), this);
  dlg.setObjectName("ColorDialog");
  dlg.setOption(QColorDialog::DontUseNativeDialog, true);
  if (ExecDialog(dlg) != QDialog::Accepted) return false;
  color = QColorToItemColor(dlg.currentColor());
  return true;
}

void TOverlayColorSelector::bChangeColorClick() {
  TItemColor c = defaultColor_;
  if (PickColor(c)) SetDefaultColor(c);
}

// Changes the colour of this one item; the default colour and the other rows stay.
void TOverlayColorSelector::lvDblClick(QTreeWidgetItem* row) {
  if (!list_ || !row) return;
  const int i = lv->indexOfTopLevelItem(row);
  if (i < 0 || i >= list_->Count()) return;
  TItemColor c = list_->Item(i).Color;
  if (!PickColor(c)) return;
  list_->Item(i).Color = c;
  const QSignalBlocker block(lv);
  row->setText(1, ToQ(ColorToString(c)));
  row->setData(1, kColorRole, static_cast<uint>(c));
}

// The colour panel is a plain frame without a click signal, so a mouse release on it is caught
// here and opens the same dialog as the Edit button.
bool TOverlayColorSelector::eventFilter(QObject* watched, QEvent* event) {
  if (watched == pColor && event->type() == QEvent::MouseButtonRelease) {
    bChangeColorClick();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zyl
