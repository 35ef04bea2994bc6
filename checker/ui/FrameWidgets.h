// Small builders for the controls of configuration frames: each control carries its defined
// name as objectName.  One place for what every frame needs, so frames read as their layout.
#pragma once

#include <QString>

#include <vector>

class QAction;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolBar;
class QToolButton;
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

// Gives the first column of the groups' grid (or form) layouts the width of the widest one, so
// that the edits of groups stacked on one page start at one x.
void AlignFirstColumns(const std::vector<QWidget*>& groups);
// Makes groups of one page read as one table: grids whose rows are a caption (column 0), a
// field (1) and its "..." button (2).  Every row is as high as a field; whatever is no
// field with its browse button (combo boxes, switches, longer texts) reaches into a last,
// stretching column, so that every group's fields and browse buttons stand at the same places;
// the combo boxes are of one width.  The first columns are aligned apart (AlignFirstColumns).
void AlignAcross(const std::vector<QGridLayout*>& grids);

// Lays a page's stack of groups (a vertical layout of widgets) out in that many columns side
// by side, in their order, the columns about equally high; a page flowed before is flowed
// again (into one column: a plain stack again).  False (page untouched) for a page that is no
// such stack or has too few groups.
bool FlowGroupsIntoColumns(QWidget* page, int columns);
// Pages of one page control share the tallest one's height.  While the tallest is a stack of
// groups and every other page is much shorter (so would be left half empty), the tallest takes
// one column more, as long as it stays within maxWidth, the pages get shorter and its columns
// are about equally filled.  The
// number of columns added.
int BalancePageHeights(QTabWidget* pages, int maxWidth);
// The columns a page was flowed into (1: a plain stack).
int FlowedColumns(const QWidget* page);

// An edit of a number as wide as a signed number with three decimals, not as its column.
void NumberWide(QLineEdit* edit);

// A read-only edit drawn on the window's colour, so that it does not look like one to type in.
void ShowAsReadOnly(QLineEdit* edit);

// Adds the action to the bar as a framed button (a tool bar's own buttons are flat, and a
// text-only one then reads as a label); a vertical bar's buttons are equally wide.  The
// button carries the name when one is given.
QToolButton* AddFramedToolButton(QToolBar* bar, QAction* action, const QString& name = QString());

}  // namespace zyl::frameui
