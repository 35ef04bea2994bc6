/*
 * Runs a modal list dialog that starts on the caller's current value and overwrites that value
 * only when a non-empty choice was accepted.
 */
#include "scripting/ui/ScriptListPick.h"

#include "foundation/ui/Prompt.h"
#include "views/ui/ListBoxDlg.h"

namespace zyl {

bool PickFromList(const QString& caption, const QStringList& items, QString& selected, QWidget* parent) {
  TListBoxDlg dlg(parent);
  dlg.setWindowTitle(caption);
  dlg.SetItems(items);
  dlg.SetSelected(selected);
  if (ExecDialog(dlg) != QDialog::Accepted || dlg.GetSelected().isEmpty()) return false;
  selected = dlg.GetSelected();
  return true;
}

}  // namespace zyl
