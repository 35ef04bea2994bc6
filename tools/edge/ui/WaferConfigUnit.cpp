/*
 * Builds group boxes whose rows are appended to a grid, with captions in column 0 and fields in
 * column 1. GridGroup installs the grid, and the row builders find it again through GridOf and
 * append at rowCount(). Rows therefore appear in call order, and a group not made with a grid must
 * not be passed in.
 */
#include "tools/edge/ui/WaferConfigUnit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <vector>

#include "checker/ui/FrameWidgets.h"

namespace zyl::waferui {

QGroupBox* GridGroup(QWidget* parent, QLayout* column, const char* name, const QString& caption) {
  QGroupBox* g = edgeui::Group(parent, name, caption);
  new QGridLayout(g);
  column->addWidget(g);
  return g;
}

// The cast is unchecked, so the group must already have a QGridLayout.
QGridLayout* GridOf(QGroupBox* group) { return static_cast<QGridLayout*>(group->layout()); }

void AlignColumnGroups(QLayout* column) {
  std::vector<QWidget*> groups;
  // Stretches have no widget and other groups may have no grid; both fail a cast and are skipped.
  for (int i = 0; i < column->count(); ++i)
    if (auto* g = qobject_cast<QGroupBox*>(column->itemAt(i)->widget()); g && qobject_cast<QGridLayout*>(g->layout()))
      groups.push_back(g);
  frameui::AlignFirstColumns(groups);
}

QLabel* AddRow(QGroupBox* group, const QString& caption, QWidget* widget) {
  QGridLayout* g = GridOf(group);
  // An empty QGridLayout already reports one row, so the first widget lands in row 1 and row 0
  // stays empty.
  const int row = g->rowCount();
  QLabel* label = caption.isEmpty() ? nullptr : new QLabel(caption, group);
  if (label) g->addWidget(label, row, 0);
  // Without a caption the widget starts in column 0 and spans both columns.
  g->addWidget(widget, row, label ? 1 : 0, 1, label ? 1 : 2);
  return label;
}

QLineEdit* PlainRow(QGroupBox* group, const char* name, const QString& caption) {
  QLineEdit* e = edgeui::Edit(group, name);
  AddRow(group, caption, e);
  return e;
}

QLineEdit* DynRow(edgeui::TDynEditBindings& bindings, TCustomCheckerToolConfig& frame, QGroupBox* group, const char* name,
                  const QString& caption, edgeui::TDynEditBindings::TVar var, QLabel** label) {
  QLineEdit* e = bindings.Add(frame, group, name, std::move(var));
  // The edit sits inside a row widget with its button, so the parent is what goes into the grid.
  QLabel* l = AddRow(group, caption, e->parentWidget());
  // Skips the first letter of the name: "eLPL" gives the label "lLPL".
  if (l) l->setObjectName(QString("l") + (name + 1));
  if (label) *label = l;
  return e;
}

void EnableDynRow(QLineEdit* edit, QLabel* label, bool on) {
  edgeui::EnableRow(edit, on);
  if (label) label->setEnabled(on);
}

QCheckBox* GateRow(edgeui::TDynEditBindings& bindings, TCustomCheckerToolConfig& frame, QGroupBox* group, const char* check,
                   const QString& caption, const char* edit, edgeui::TDynEditBindings::TVar var, QLineEdit** out) {
  // Nothing is connected here; the caller has to enable the edit when the box changes.
  QCheckBox* c = edgeui::Check(group, check, caption);
  QLineEdit* e = bindings.Add(frame, group, edit, std::move(var));
  QGridLayout* g = GridOf(group);
  const int row = g->rowCount();
  g->addWidget(c, row, 0);
  g->addWidget(e->parentWidget(), row, 1);
  if (out) *out = e;
  return c;
}

}  // namespace zyl::waferui
