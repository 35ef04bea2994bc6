/*
 * Small helpers give new Qt widgets their object names and captions, and layout functions then
 * even out pages already filled with widgets. The alignment functions measure across their groups
 * or grids first and apply the shared sizes afterwards, so they belong after the widgets are in
 * place. Flowing a page replaces its layout but keeps its widgets, and the column count is stored
 * as a property on the page itself. Height balancing builds on this: it flows the tallest tab page
 * one column wider at a time and undoes a step that does not help.
 */
#include "checker/ui/FrameWidgets.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>

namespace zyl::frameui {

namespace {
// Hands back the same pointer with its own type, so creation, naming and return fit in one
// expression.
template <class T>
T* Named(T* w, const QString& name) {
  w->setObjectName(name);
  return w;
}
}  // namespace

QLineEdit* Edit(QWidget* parent, const QString& name, const QString& hint) {
  auto* e = Named(new QLineEdit(parent), name);
  if (!hint.isEmpty()) e->setToolTip(hint);
  return e;
}

QAction* Action(QObject* owner, const QString& name, const QString& caption, const QString& hint) {
  auto* a = new QAction(caption, owner);
  a->setObjectName(name);
  if (!hint.isEmpty()) a->setToolTip(hint);
  return a;
}

// The width is fixed to the caption plus 16 pixels. AlignAcross recognises such a button by its
// "..." text even when its name does not start with "bBrowse".
QPushButton* Browse(QWidget* parent, const QString& name) {
  auto* b = Named(new QPushButton("...", parent), name);
  b->setFixedWidth(b->fontMetrics().horizontalAdvance("...") + 16);
  return b;
}

QPushButton* Button(QWidget* parent, const QString& name, const QString& caption, const QString& hint) {
  auto* b = Named(new QPushButton(caption, parent), name);
  if (!hint.isEmpty()) b->setToolTip(hint);
  return b;
}

QCheckBox* Check(QWidget* parent, const QString& name, const QString& caption) {
  return Named(new QCheckBox(caption, parent), name);
}

QRadioButton* Radio(QWidget* parent, const QString& name, const QString& caption) {
  return Named(new QRadioButton(caption, parent), name);
}

QGroupBox* Group(QWidget* parent, const QString& name, const QString& caption) {
  return Named(new QGroupBox(caption, parent), name);
}

QLabel* Label(QWidget* parent, const QString& name, const QString& caption) {
  return Named(new QLabel(caption, parent), name);
}

// Adding the widgets to the layout makes them children of the new row widget, whatever their
// parent was before. The zero margins keep the row flush with neighbouring fields.
QWidget* Row(QWidget* parent, QWidget* first, QWidget* second) {
  auto* w = new QWidget(parent);
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(first);
  l->addWidget(second);
  return w;
}

// The widest size hint over all the groups becomes the first column's minimum in each: with hints
// of 80 and 120 both columns start at 120. Null groups and groups without a layout are skipped. A
// grid takes the minimum on its column, while a form layout has no such setting, so its labels get
// it one by one.
void AlignFirstColumns(const std::vector<QWidget*>& groups) {
  // The first column's widgets of one layout (spanning ones do not set the column's width).
  auto firstColumn = [](QLayout* layout) {
    std::vector<QWidget*> out;
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
      for (int i = 0; i < grid->count(); ++i) {
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        if (column == 0 && columnSpan == 1 && grid->itemAt(i)->widget()) out.push_back(grid->itemAt(i)->widget());
      }
    } else if (auto* form = qobject_cast<QFormLayout*>(layout)) {
      for (int r = 0; r < form->rowCount(); ++r)
        if (QLayoutItem* item = form->itemAt(r, QFormLayout::LabelRole); item && item->widget())
          out.push_back(item->widget());
    }
    return out;
  };
  int widest = 0;
  for (QWidget* g : groups)
    if (g && g->layout())
      for (QWidget* w : firstColumn(g->layout())) widest = std::max(widest, w->sizeHint().width());
  for (QWidget* g : groups) {
    if (!g || !g->layout()) continue;
    if (auto* grid = qobject_cast<QGridLayout*>(g->layout()))
      grid->setColumnMinimumWidth(0, widest);
    else
      for (QWidget* w : firstColumn(g->layout())) w->setMinimumWidth(widest);
  }
}

// Gives the grids a common row height and combo box width, and lets fields without a browse button
// reach across the columns to their right. Null grids are skipped.
void AlignAcross(const std::vector<QGridLayout*>& grids) {
  auto isBrowse = [](const QWidget* w) {
    auto* b = qobject_cast<const QPushButton*>(w);
    return b && (b->objectName().startsWith("bBrowse") || b->text() == "...");
  };
  int rowHeight = 0, comboWidth = 0;
  for (QGridLayout* g : grids)
    if (g)
      for (int i = 0; i < g->count(); ++i)
        if (QWidget* w = g->itemAt(i)->widget()) {
          const bool combo = qobject_cast<QComboBox*>(w);
          if (combo || qobject_cast<QLineEdit*>(w)) rowHeight = std::max(rowHeight, w->sizeHint().height());
          if (combo) comboWidth = std::max(comboWidth, w->sizeHint().width());
        }
  for (QGridLayout* g : grids) {
    if (!g) continue;
    struct TCell {
      QWidget* W;
      int Row, Column;
    };
    // Cells are collected first and moved later, because removing and adding items during the loop
    // would shift the indexes it runs over.
    std::vector<TCell> widen;
    for (int i = 0; i < g->count(); ++i) {
      QWidget* w = g->itemAt(i)->widget();
      if (!w) continue;
      int row, column, rowSpan, columnSpan;
      g->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
      // a row as high as a field (a hidden row still collapses)
      if (rowSpan == 1 && w->sizeHint().height() < rowHeight) w->setMinimumHeight(rowHeight);
      // Only cells ending in column 1 or 2 are widened, so a label alone in column 0 stays as it
      // is. A widget that itself covers column 2 does not count as its own neighbour.
      const int last = column + columnSpan - 1;
      const bool browsed = g->itemAtPosition(row, 2) && g->itemAtPosition(row, 2)->widget() != w;
      if (!isBrowse(w) && (last == 1 || last == 2) && !browsed) widen.push_back({w, row, column});
    }
    for (const TCell& c : widen) {
      g->removeWidget(c.W);
      // The span reaches through column 3: a field in column 1 gets 3 columns. It then ends in
      // column 3, so a second run leaves it alone. Left alignment keeps it from being stretched
      // over the whole span.
      g->addWidget(c.W, c.Row, c.Column, 1, 4 - c.Column, Qt::AlignLeft);
      if (qobject_cast<QComboBox*>(c.W)) c.W->setMinimumWidth(comboWidth);
    }
    g->setColumnStretch(1, 0);
    g->setColumnStretch(2, 0);
    // Column 3 takes the spare width, which keeps the fields together on the left.
    g->setColumnStretch(3, 1);
  }
}

namespace {
constexpr const char* kFlowedColumns = "flowedColumns";

// The widgets of a plain stack, or of the columns a flow made; false for any other layout.
bool StackedWidgets(const QWidget* page, std::vector<QWidget*>& out) {
  auto take = [&out](QLayout* l) {
    for (int i = 0; i < l->count(); ++i) {
      QLayoutItem* it = l->itemAt(i);
      if (it->widget())
        out.push_back(it->widget());
      else if (!it->spacerItem())
        return false;
    }
    return true;
  };
  if (auto* v = qobject_cast<QVBoxLayout*>(page->layout())) return take(v);
  auto* h = qobject_cast<QHBoxLayout*>(page->layout());
  // A horizontal layout counts only when the page's property says a flow made it; an ordinary row
  // of widgets is refused.
  if (!h || FlowedColumns(page) < 2) return false;
  for (int i = 0; i < h->count(); ++i) {
    QLayout* column = h->itemAt(i)->layout();
    if (!column || !take(column)) return false;
  }
  return true;
}
}  // namespace

// A null page, or one that was never flowed, counts as one column.
int FlowedColumns(const QWidget* page) {
  const QVariant v = page ? page->property(kFlowedColumns) : QVariant();
  return v.isValid() ? v.toInt() : 1;
}

void NumberWide(QLineEdit* edit) {
  if (edit) edit->setFixedWidth(edit->fontMetrics().horizontalAdvance("-00000.000") + 16);
}

void ShowAsReadOnly(QLineEdit* edit) {
  if (!edit) return;
  edit->setReadOnly(true);
  QPalette p = edit->palette();
  // The field gets the window's background colour, so it looks like part of the page rather than
  // an input.
  p.setColor(QPalette::Base, p.color(QPalette::Window));
  edit->setPalette(p);
}

// Returns false before anything is changed, so a refused page keeps its layout. Asking for one
// column on an unflowed stack succeeds without touching it.
bool FlowGroupsIntoColumns(QWidget* page, int columns) {
  std::vector<QWidget*> widgets;
  if (!page || columns < 1 || !StackedWidgets(page, widgets)) return false;
  if (columns == 1) {
    if (FlowedColumns(page) == 1) return true;
    // back to one stack, spaced as its columns were
    const QMargins margins = page->layout()->contentsMargins();
    const int spacing = page->layout()->itemAt(0)->layout()->spacing();
    // Margins and spacing are read before this, since they go with the layout. The old layout must
    // be gone before the new one is made, because a widget accepts only one.
    delete page->layout();
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(margins);
    stack->setSpacing(spacing);
    for (QWidget* w : widgets) stack->addWidget(w);
    stack->addStretch();
    page->setProperty(kFlowedColumns, 1);
    return true;
  }
  std::vector<int> heights;
  int total = 0;
  // A hidden widget counts as height 0 but keeps its place in the order.
  for (QWidget* w : widgets) total += heights.emplace_back(w->isHidden() ? 0 : w->sizeHint().height());
  // A zero total would also be the divisor below.
  if (static_cast<int>(widgets.size()) < columns || total <= 0) return false;
  const QMargins margins = page->layout()->contentsMargins();
  const int spacing = page->layout()->spacing();
  delete page->layout();  // the widgets stay the page's children
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(margins);
  std::vector<QVBoxLayout*> stacks;
  for (int c = 0; c < columns; ++c) {
    stacks.push_back(new QVBoxLayout);
    stacks.back()->setSpacing(spacing);
    row->addLayout(stacks.back(), 1);
  }
  // each widget in the column its middle falls into, in order
  int above = 0;
  for (size_t i = 0; i < widgets.size(); ++i) {
    // Doubling keeps the half heights in whole numbers. Heights 100, 60 and 40 in two columns give
    // 200/400, 520/400 and 720/400, so columns 0, 1 and 1, each 100 high. A hidden last widget
    // would give 800/400 = 2, which the minimum brings back to 1.
    const int c = std::min(columns - 1, static_cast<int>((2LL * above + heights[i]) * columns / (2LL * total)));
    stacks[static_cast<size_t>(c)]->addWidget(widgets[i]);
    above += heights[i];
  }
  for (QVBoxLayout* s : stacks) s->addStretch();
  // StackedWidgets needs this mark to accept the new layout, both for flowing further and for
  // going back.
  page->setProperty(kFlowedColumns, columns);
  return true;
}

// Returns the number of columns added in total, 0 when nothing changed or there are fewer than two
// pages.
int BalancePageHeights(QTabWidget* pages, int maxWidth) {
  if (!pages || pages->count() < 2) return 0;
  // a page that others may be compared with: at least this share of the tallest one's height
  constexpr double kFilled = 0.6;
  auto onlyGroups = [](const QWidget* page) {
    std::vector<QWidget*> widgets;
    if (!StackedWidgets(page, widgets) || widgets.empty()) return false;
    return std::all_of(widgets.begin(), widgets.end(), [](QWidget* w) { return qobject_cast<QGroupBox*>(w); });
  };
  int added = 0;
  for (int round = 0; round < 4; ++round) {
    QWidget* tallest = nullptr;
    int height = 0, others = 0, widest = 0;
    for (int i = 0; i < pages->count(); ++i) {
      QWidget* p = pages->widget(i);
      const QSize hint = p->sizeHint();
      widest = std::max(widest, hint.width());
      if (hint.height() > height) {
        // The former tallest becomes the runner-up: heights 200, 500, 300 end with height 500 and
        // others 300.
        others = height;
        height = hint.height();
        tallest = p;
      } else {
        others = std::max(others, hint.height());
      }
    }
    // With a tallest page of 500, a second one of 310 ends the search, while one of 290 lets the
    // 500 page be flowed.
    if (!tallest || others >= kFilled * height) break;
    const int columns = FlowedColumns(tallest);
    if (columns >= 3 || !onlyGroups(tallest) || !FlowGroupsIntoColumns(tallest, columns + 1)) break;
    const QSize flowed = tallest->sizeHint();
    // the columns about equally filled (one big group may leave a column half empty)
    int lowest = flowed.height(), highest = 0;
    for (int c = 0; c < tallest->layout()->count(); ++c)
      if (QLayout* column = tallest->layout()->itemAt(c)->layout()) {
        lowest = std::min(lowest, column->sizeHint().height());
        highest = std::max(highest, column->sizeHint().height());
      }
    // The step is undone if the page gets wider than both maxWidth and the widest page, gets no
    // lower, or has a column under 0.6 of its highest one.
    if (flowed.width() > std::max(maxWidth, widest) || std::max(flowed.height(), others) >= height ||
        lowest < kFilled * highest) {
      FlowGroupsIntoColumns(tallest, columns);  // nothing gained
      break;
    }
    ++added;
  }
  return added;
}

// The tool bar creates the button when the action is added, so it can be looked up only
// afterwards. If the action's widget is no QToolButton the result is null, though the action stays
// on the bar.
QToolButton* AddFramedToolButton(QToolBar* bar, QAction* action, const QString& name) {
  if (!bar || !action) return nullptr;
  bar->addAction(action);
  auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(action));
  if (!b) return nullptr;
  if (!name.isEmpty()) b->setObjectName(name);
  // Besides drawing the frame, this marks the button for the width matching below, which skips
  // auto-raised ones.
  b->setAutoRaise(false);
  if (bar->orientation() == Qt::Vertical) {
    // one column of equally wide buttons
    const QList<QToolButton*> buttons = bar->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
    // Measured anew on each call, so a wider button added later also widens the earlier ones.
    int widest = 0;
    for (QToolButton* t : buttons)
      if (!t->autoRaise()) widest = std::max(widest, t->sizeHint().width());
    for (QToolButton* t : buttons)
      if (!t->autoRaise()) t->setMinimumWidth(widest);
  }
  return b;
}

}  // namespace zyl::frameui
