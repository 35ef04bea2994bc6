// Small builders the wafer tools' frames share: labelled rows of a group's grid, for plain
// edits, edits bound to dynamic parameters and gate check boxes with their edits.
#pragma once

#include <QString>

#include <functional>

#include "tools/edge/ui/EdgeConfigUnit.h"

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QWidget;

namespace zyl::waferui {

// A group with a grid layout, added to the column.
QGroupBox* GridGroup(QWidget* parent, QLayout* column, const char* name, const QString& caption);
QGridLayout* GridOf(QGroupBox* group);
// The column's groups put their fields at one x (their captions' column as wide as the widest).
void AlignColumnGroups(QLayout* column);
// The next row of the group: a caption (its label returned; none when empty) and a widget.
QLabel* AddRow(QGroupBox* group, const QString& caption, QWidget* widget);
// A plain edit in the next row.
QLineEdit* PlainRow(QGroupBox* group, const char* name, const QString& caption);
// An edit bound to a dynamic parameter (with its "..." button) in the next row; its label is
// named "l" + the edit's name without the first letter.
QLineEdit* DynRow(edgeui::TDynEditBindings& bindings, TCustomCheckerToolConfig& frame, QGroupBox* group, const char* name,
                  const QString& caption, edgeui::TDynEditBindings::TVar var, QLabel** label = nullptr);
// The edit's row widget (edit and "..." button) and its label enabled together.
void EnableDynRow(QLineEdit* edit, QLabel* label, bool on);
// A check box with a bound edit beside it in the next row.
QCheckBox* GateRow(edgeui::TDynEditBindings& bindings, TCustomCheckerToolConfig& frame, QGroupBox* group, const char* check,
                   const QString& caption, const char* edit, edgeui::TDynEditBindings::TVar var, QLineEdit** out = nullptr);

}  // namespace zyl::waferui
