// Small builders for the controls of configuration frames: each control carries its defined
// name as objectName.  One place for what every frame needs, so frames read as their layout.
#pragma once

#include <QString>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QRadioButton;
class QWidget;

namespace zyl::frameui {

QLineEdit* Edit(QWidget* parent, const QString& name, const QString& hint = {});
// The "..." button beside an edit that picks a result or a value.
QPushButton* Browse(QWidget* parent, const QString& name);
QPushButton* Button(QWidget* parent, const QString& name, const QString& caption, const QString& hint = {});
QCheckBox* Check(QWidget* parent, const QString& name, const QString& caption);
QRadioButton* Radio(QWidget* parent, const QString& name, const QString& caption);
QGroupBox* Group(QWidget* parent, const QString& name, const QString& caption);
QLabel* Label(QWidget* parent, const QString& name, const QString& caption);
// A menu or frame action owned by `owner`; without a hint its tool tip is its caption.
QAction* Action(QObject* owner, const QString& name, const QString& caption, const QString& hint = {});
// Two controls side by side in one form row (an edit and its browse button, two edits).
QWidget* Row(QWidget* parent, QWidget* first, QWidget* second);

}  // namespace zyl::frameui
