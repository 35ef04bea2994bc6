/*
 * Builds and runs a dialog that offers result names for a text entry. PickValueName lets
 * MakeValueNamePicker fill the dialog, runs it and writes the caller's text only after OK, so
 * cancelling leaves that text untouched.
 */
#include "control/ui/ScriptNamePicker.h"

#include <QStringList>

#include "checker/Checker.h"
#include "checker/ToolPickers.h"
#include "foundation/StrUtils.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/Prompt.h"
#include "foundation/ui/TagNameSelectDlg.h"

namespace zyl {

std::unique_ptr<TTagNameSelectDlg> MakeValueNamePicker(QWidget* owner, TChecker& list, const std::string& text,
                                                       const std::string& word) {
  auto dlg = std::make_unique<TTagNameSelectDlg>(owner, TFormPosition::OwnerFormCenter);
  const std::string trimmed = TrimText(text);
  TTextList names;
  if (!trimmed.empty()) ResolvePickerEntry(list, trimmed, word.empty() ? trimmed : word, names);
  // Blank text skips the lookup above and lands here too, so the dialog then offers the whole list
  // with nothing preselected.
  if (names.empty()) ListResultNames(list, nullptr, names);
  QStringList q;
  for (const std::string& n : names) q << QString::fromStdString(n);
  dlg->SetTagNames(q);
  dlg->SetTagName(QString::fromStdString(trimmed));
  return dlg;
}

bool PickValueName(QWidget* owner, TChecker& list, std::string& text, const std::string& word) {
  std::unique_ptr<TTagNameSelectDlg> dlg = MakeValueNamePicker(owner, list, text, word);
  if (ExecDialog(*dlg) != QDialog::Accepted) return false;
  text = dlg->GetTagName().toStdString();
  return true;
}

}  // namespace zyl
