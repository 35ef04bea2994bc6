// The list dialog of the camera views: pick one entry, or only show a list.
#pragma once

#include <QStringList>

class QWidget;

namespace zyl {

// Runs the list dialog (TListBoxDlg) titled `caption` through the prompt interface with
// `selected` current; false when cancelled or nothing chosen.
bool PickCameraListItem(const QString& caption, const QStringList& items, QString& selected, QWidget* parent = nullptr);
// The list dialog without buttons.
void ShowCameraList(const QString& caption, const QStringList& items, QWidget* parent = nullptr);

}  // namespace zyl
