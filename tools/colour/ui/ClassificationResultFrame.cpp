/*
 * Shows the result of a classification run as a table: a row for the measured vector, followed by
 * rows for the references of the model's classes. Binding a model sets the columns, which are
 * name, distance and one per setup parameter; Update then rebuilds the rows from whatever the
 * model holds at that moment. The display options live in the checkable actions themselves, so
 * menu clicks and setter calls both end in Update. The view runs no classification and holds the
 * model by plain pointer, so the model has to stay alive while it is bound.
 */
#include "tools/colour/ui/ClassificationResultFrame.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "checker/ui/ClassRefLists.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/Prompt.h"

namespace zyl {

namespace {

// Raw sort keys kept in column 0, so that the order does not depend on the displayed distance,
// which is rounded to one decimal.
constexpr int kDistanceRole = Qt::UserRole;
constexpr int kStateRole = Qt::UserRole + 1;
constexpr int kReferenceRole = Qt::UserRole + 2;

QString Q(const std::string& s) { return QString::fromStdString(s); }
TRowIcon StateIcon(int state) { return state == 1 ? TRowIcon::Good : state == 2 ? TRowIcon::Bad : TRowIcon::None; }

// "Measured" first; then by distance; equal distances by reference name when the states are
// equal, else the one in state 1 first.
class TResultItem : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  // A plain member, not item data: changing it does not make the tree sort again, so it has to be
  // set before the sort at the end of Update.
  bool measured = false;
  // The sorted column plays no part here, so a click on another header gives the same order, and
  // descending merely reverses it. The cast relies on the tree holding only TResultItem rows.
  // Example: distances 1.24 and 1.21 both read "1.2", yet 1.21 comes first.
  bool operator<(const QTreeWidgetItem& o) const override {
    const auto& other = static_cast<const TResultItem&>(o);
    if (measured != other.measured) return measured;
    const double a = data(0, kDistanceRole).toDouble(), b = other.data(0, kDistanceRole).toDouble();
    if (a != b) return a < b;
    const int sa = data(0, kStateRole).toInt(), sb = other.data(0, kStateRole).toInt();
    if (sa != sb) return sa == 1;
    return data(0, kReferenceRole).toString().compare(other.data(0, kReferenceRole).toString(), Qt::CaseInsensitive) < 0;
  }
};

}  // namespace

TClassificationResultView::TClassificationResultView(QWidget* parent) : QWidget(parent) {
  setObjectName("ClassificationResultView");
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  lv = new QTreeWidget(this);
  lv->setObjectName("lv");
  lv->setRootIsDecorated(false);
  lv->setSelectionBehavior(QAbstractItemView::SelectRows);
  lv->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lv->setContextMenuPolicy(Qt::CustomContextMenu);
  lv->header()->setStretchLastSection(false);
  l->addWidget(lv);
  pm = new QMenu(this);
  pm->setObjectName("pm");
  auto check = [this](const char* name, const QString& caption, const QString& hint, bool on) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    a->setToolTip(hint.isEmpty() ? caption : hint);
    a->setCheckable(true);
    a->setChecked(on);
    pm->addAction(a);
    addAction(a);
    // triggered fires on user activation but not on setChecked, which is why the setters below
    // call Update themselves.
    connect(a, &QAction::triggered, this, [this] { Update(); });
    return a;
  };
  aShowConverted = check("aShowConverted", "Show converted", "show converted values", false);
  aShowDeviation = check("aShowDeviation", "Show deviation", {}, false);
  aShowAll = check("aShowAll", "Show all", {}, true);
  connect(lv, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu(*pm, lv->viewport()->mapToGlobal(p)); });
  // Gives the empty view its two fixed columns and their widths.
  SetClassification(nullptr);
}

void TClassificationResultView::SetClassification(TClassification* classification) {
  classification_ = classification;
  QStringList headers{"Name", "Distance"};
  // The null test sits in the loop condition, so without a model only the fixed headers remain;
  // with three parameters there are five columns.
  for (int i = 0; classification_ && i < classification_->Setup.Count(); ++i)
    headers << Q(classification_->Setup.GetParameter(i)->Name);
  lv->clear();
  lv->setColumnCount(headers.size());
  lv->setHeaderLabels(headers);
  lv->setColumnWidth(0, 100);
  for (int i = 1; i < headers.size(); ++i) {
    lv->setColumnWidth(i, 55);
    lv->headerItem()->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
  }
  FitColumnsToContents(lv);  // no caption cut before the first fill
  Update();
}

void TClassificationResultView::SetShowConverted(bool on) {
  aShowConverted->setChecked(on);
  Update();
}
void TClassificationResultView::SetShowDeviation(bool on) {
  aShowDeviation->setChecked(on);
  Update();
}
void TClassificationResultView::SetShowAll(bool on) {
  aShowAll->setChecked(on);
  Update();
}

void TClassificationResultView::Update() {
  // With sorting on, a new row would be placed by keys it does not have yet, and later changes
  // would move rows during the fill.
  lv->setSortingEnabled(false);
  lv->clear();
  if (!classification_) return;
  TClassification& m = *classification_;
  const bool converted = aShowConverted->isChecked(), deviation = aShowDeviation->isChecked(), all = aShowAll->isChecked();
  const TAttributeArr& measured = converted ? m.ConvertedValues : m.Values;
  auto* top = new TResultItem(lv);
  top->measured = true;
  top->setText(0, "Measured");
  // The measured row borrows its icon from the best class; without one, state 0 gives no icon.
  const TClassificationClass* best = m.GetBestClass();
  top->setIcon(0, RowIcon(StateIcon(best ? best->BestState() : 0)));
  for (int i = 0; i < m.Setup.Count(); ++i) {
    const TClassificationParameter* p = m.Setup.GetParameter(i);
    // The value array may be shorter than the parameter list, for instance before a first run;
    // missing entries count as 0.
    const double v = i < static_cast<int>(measured.size()) ? measured[static_cast<size_t>(i)] : 0;
    QString t;
    // The prefix shows the parameter state: 12.34 reads "12.3" when valid, "* 12.3" when invalid
    // and "E 12.3" in the remaining states.
    switch (p->State) {
      case psDisabled: t = "-"; break;
      case psValid: t = QString::asprintf("%.1f", v); break;
      case psInvalid: t = QString::asprintf("* %.1f", v); break;
      default: t = QString::asprintf("E %.1f", v); break;
    }
    top->setText(i + 2, t);
    top->setTextAlignment(i + 2, Qt::AlignRight | Qt::AlignVCenter);
  }
  for (int c = 0; c < m.Count(); ++c) {
    const TClassificationClass* k = m.GetClass(c);
    // With "Show all" off, a reference must pass twice: its class needs best state 1, and so does
    // the reference itself.
    if (!all && k->BestState() != 1) continue;
    for (int r = 0; r < k->Count(); ++r) {
      const TClassReference* ref = k->GetReference(r);
      if (!all && ref->State != 1) continue;
      auto* item = new TResultItem(lv);
      item->setText(0, QString("%1.%2").arg(Q(k->Name), Q(ref->Name)));
      item->setIcon(0, RowIcon(StateIcon(ref->State)));
      item->setData(0, kDistanceRole, ref->Distance);
      item->setData(0, kStateRole, ref->State);
      item->setData(0, kReferenceRole, Q(ref->Name));
      item->setText(1, QString::asprintf("%.1f", ref->Distance));
      item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
      const TAttributeArr& values = converted ? ref->ConvertedValues : ref->Values;
      for (int i = 0; i < m.Setup.Count() && i < static_cast<int>(values.size()); ++i) {
        const double v = values[static_cast<size_t>(i)];
        const double mv = i < static_cast<int>(measured.size()) ? measured[static_cast<size_t>(i)] : 0;
        // A deviation is measured minus reference, so 10.0 against 12.5 shows -2.5. Both sides
        // come from the same kind of array, converted or raw.
        item->setText(i + 2, QString::asprintf("%.1f", deviation ? mv - v : v));
        item->setTextAlignment(i + 2, Qt::AlignRight | Qt::AlignVCenter);
      }
    }
  }
  lv->setSortingEnabled(true);
  // Each rebuild returns to the ascending order, whatever header the user clicked before.
  lv->sortByColumn(0, Qt::AscendingOrder);
  lv->resizeColumnToContents(0);
  lv->setColumnWidth(0, std::max(100, lv->columnWidth(0)));
}

}  // namespace zyl
