// The list dialog of the script view: pick one entry of a list.
#pragma once

#include <QStringList>

class QWidget;

namespace zyl {

// Runs the list dialog (TListBoxDlg) titled `caption` through the prompt interface; false
// when cancelled or nothing chosen.
bool PickFromList(const QString& caption, const QStringList& items, QString& selected, QWidget* parent = nullptr);

}  // namespace zyl
