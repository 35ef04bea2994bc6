/*
 * Turns calls from scripts, which carry std::string values, into modal Qt dialogs and copies the
 * answers back. InstallScriptDialogs hands one object to the script side, whose methods then share
 * only the owner widget. Each method tests the thread first, converts its input, runs the dialog
 * and reports acceptance as its result. FilterToQt serves the file dialog alone.
 */
#include "scripting/ui/ScriptDialogsUi.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>
#include <QThread>

#include "foundation/ui/Prompt.h"
#include "foundation/ui/SharedDialogs.h"
#include "scripting/ui/AccessDialogs.h"

namespace zyl {

namespace {

// The cast fails when there is no application object or only one without widgets. It comes first,
// as qApp may not be used for its thread until then.
bool OnGuiThread() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) && QThread::currentThread() == qApp->thread();
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// "Python (*.py)|*.py;*.pyw|All|*" gives "Python (*.py *.pyw)" and "All (*)": text from the first
// bracket of a caption is cut, since the pattern is appended anyway. A last part without a partner
// is dropped, and an empty filter falls back to any file.
QStringList FilterToQt(const std::string& filter) {
  const QStringList parts = Q(filter).split('|');
  QStringList r;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString caption = parts[i], pattern = parts[i + 1];
    pattern.replace(';', ' ');
    r << (caption.contains('(') ? caption.section('(', 0, 0).trimmed() : caption) + " (" + pattern + ")";
  }
  if (r.isEmpty()) r << "Any File (*)";
  return r;
}

bool TWidgetScriptDialogs::SelectDirectory(const std::string& directory, std::string& chosen) {
  if (!OnGuiThread()) return false;
  QString folder = Q(directory);
  // The folder goes in as the starting point and comes back as the choice; `chosen` stays
  // untouched on cancel.
  if (!BrowseForDirectory("SelectDirectory", folder, owner_)) return false;
  chosen = folder.toStdString();
  return true;
}

bool TWidgetScriptDialogs::SelectFile(bool save, const std::string& fileName, const std::string& defaultExt,
                                      const std::string& filter, int, std::string& chosen) {
  if (!OnGuiThread()) return false;
  const QString cwd = QDir::currentPath();
  QFileDialog dlg(owner_, save ? "SelectFileSave" : "SelectFileOpen");
  dlg.setObjectName(save ? "SelectFileSave" : "SelectFileOpen");
  dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dlg.setNameFilters(FilterToQt(filter));
  dlg.setDefaultSuffix(Q(defaultExt));
  const QFileInfo fi(Q(fileName));
  if (!fileName.empty()) {
    // A bare file name has the path ".", which must not override the dialog's own starting
    // directory.
    if (!fi.path().isEmpty() && fi.path() != ".") dlg.setDirectory(fi.path());
    dlg.selectFile(fi.fileName());
  }
  const int r = ExecDialog(dlg);
  // the process's current directory stays as it was
  QDir::setCurrent(cwd);
  if (r != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
  chosen = QDir::toNativeSeparators(dlg.selectedFiles().front()).toStdString();
  return true;
}

bool TWidgetScriptDialogs::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  if (!OnGuiThread()) return false;
  QString v = Q(value);
  if (!ZylPrompt().InputQuery(Q(caption), Q(prompt), v, owner_)) return false;
  value = v.toStdString();
  return true;
}

bool TWidgetScriptDialogs::InputInteger(const std::string& caption, const std::string& prompt, int& value) {
  if (!OnGuiThread()) return false;
  int32_t v = value;
  // The qualifier is needed: unqualified, the name would find this method and not the free
  // function.
  if (!zyl::InputInteger(Q(caption), Q(prompt), v, owner_)) return false;
  value = v;
  return true;
}

bool TWidgetScriptDialogs::InputFloat(const std::string& caption, const std::string& prompt, double& value) {
  if (!OnGuiThread()) return false;
  // Fifteen digits hide binary rounding, so 0.1 + 0.2 is offered as 0.3.
  QString v = QString::number(value, 'g', 15);
  if (!ZylPrompt().InputQuery(Q(caption), Q(prompt), v, owner_)) return false;
  // "." or "," as decimal separator, whatever the locale
  QString t = v.trimmed();
  // "1,5" reads as 1.5, but "1,234.5" becomes "1.234.5", fails to parse and answers false like a
  // cancel, with `value` unchanged.
  t.replace(',', '.');
  bool ok = false;
  const double d = t.toDouble(&ok);
  if (!ok) return false;
  value = d;
  return true;
}

int TWidgetScriptDialogs::MessageDlg(const std::string& msg, int type, int buttons) {
  if (!OnGuiThread()) return 0;
  if (type < 0 || type > 4) type = 4;
  // Bits above the low eleven are dropped; when none remain, as with 0x800, the box still gets an
  // OK button.
  TMsgDlgButtons b = static_cast<TMsgDlgButtons>(buttons) & 0x7FFu;
  if (b == 0) b = mbOK;
  return ZylPrompt().MessageDlg(Q(msg), static_cast<TMsgDlgType>(type), b, owner_);
}

bool TWidgetScriptDialogs::LogonDialog(const std::vector<std::string>& users, const std::string& defaultUser,
                                       bool cancelAllowed, std::string& user, std::string& password) {
  if (!OnGuiThread()) return false;
  QStringList names;
  for (const std::string& u : users) names << Q(u);
  TLogonDlg dlg(owner_, cancelAllowed, names);
  if (!defaultUser.empty()) dlg.SetDefaultUser(Q(defaultUser));
  const bool ok = ExecDialog(dlg) == QDialog::Accepted;
  // Both outputs are written even after a cancel, so callers must go by the result.
  user = dlg.SelectedUser().toStdString();
  password = dlg.Password().toStdString();
  return ok;
}

bool TWidgetScriptDialogs::PinDialog(const std::vector<std::string>& pins, std::string& typed) {
  if (!OnGuiThread()) return false;
  QStringList list;
  for (const std::string& p : pins) list << Q(p);
  TPinDlg dlg(owner_, list);
  const bool ok = ExecDialog(dlg) == QDialog::Accepted;
  typed = dlg.Typed().toStdString();
  return ok;
}

bool InstallScriptDialogs(QWidget* owner) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  // The owner is held as a plain pointer and must outlive its use by the dialogs.
  SetScriptDialogs(std::make_shared<TWidgetScriptDialogs>(owner));
  return true;
}

}  // namespace zyl
