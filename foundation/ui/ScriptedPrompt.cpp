/*
 * Answers prompt calls without a modal loop: a question appends a record, then takes the front of
 * its queue or calls the hook for dialogs and menus. The variants call the plain method first and
 * then amend the last record, which works because that method has just added it. TScopedPrompt
 * swaps such a prompt in and puts the earlier one back.
 */
#include "foundation/ui/ScriptedPrompt.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMenu>

namespace zyl {

int TScriptedPrompt::MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                QWidget*) {
  Records.push_back({TRecord::TKind::Message, text, type, buttons});
  // A queued answer is returned as it is, without a check against buttons.
  if (!Answers.empty()) {
    const int a = Answers.front();
    Answers.pop_front();
    return a;
  }
  // Yes, No and Cancel together give mrCancel, Yes and No give mrNo, and OK alone gives mrOk.
  if (buttons & mbCancel) return mrCancel;
  if (buttons & mbNo) return mrNo;
  return mrOk;
}

int TScriptedPrompt::MessageDlgTitled(const QString& title, const QString& text, TMsgDlgType type,
                                      TMsgDlgButtons buttons, QWidget* parent) {
  const int r = MessageDlg(text, type, buttons, parent);
  Records.back().Title = title;
  return r;
}

QString TScriptedPrompt::OpenPictureName(const QString& caption, const QString& dir, const QString& filter,
                                         QWidget* parent) {
  // OpenFileName is virtual, so an override may record nothing; comparing the counts keeps an
  // older record from being marked, and back() from being called on an empty vector.
  const size_t before = Records.size();
  const QString f = OpenFileName(caption, dir, filter, parent);
  if (Records.size() > before) Records.back().Picture = true;
  return f;
}

QString TScriptedPrompt::SavePictureName(const QString& caption, const QString& dir, const QString& filter,
                                         QWidget* parent) {
  const size_t before = Records.size();
  const QString f = SaveFileName(caption, dir, filter, parent);
  if (Records.size() > before) Records.back().Picture = true;
  return f;
}

bool TScriptedPrompt::InputQuery(const QString& caption, const QString& prompt, QString& value,
                                 QWidget*) {
  Records.push_back({TRecord::TKind::Input, prompt.isEmpty() ? caption : prompt});
  if (Inputs.empty()) return false;
  auto a = Inputs.front();
  Inputs.pop_front();
  // A nullopt is used up like any answer, but value keeps what the caller put in.
  if (!a) return false;
  value = *a;
  return true;
}

void TScriptedPrompt::ShowMessage(const QString& text, QWidget*) {
  Records.push_back({TRecord::TKind::Info, text});
}

int TScriptedPrompt::ExecDialog(QDialog& dialog) {
  Records.push_back({TRecord::TKind::Dialog, dialog.objectName()});
  if (!OnExec) return QDialog::Rejected;
  dialog.show();
  // Lets the pending show and layout events arrive, so OnExec meets a dialog that is already laid
  // out.
  QCoreApplication::processEvents();
  const int r = OnExec(dialog);
  dialog.hide();
  return r;
}

QString TScriptedPrompt::OpenFileName(const QString& caption, const QString&, const QString&,
                                      QWidget*) {
  Records.push_back({TRecord::TKind::OpenFile, caption});
  if (FileNames.empty()) return {};
  QString f = FileNames.front();
  FileNames.pop_front();
  return f;
}

QAction* TScriptedPrompt::PopupMenu(QMenu& menu, const QPoint&) {
  Records.push_back({TRecord::TKind::Popup, menu.objectName()});
  return OnPopup ? OnPopup(menu) : nullptr;
}

QString TScriptedPrompt::SaveFileName(const QString& caption, const QString& dir,
                                      const QString& filter, QWidget* parent) {
  // Takes its answer from the same queue as the open question, so FileNames must follow the order
  // of the file and directory questions together.
  const QString f = OpenFileName(caption, dir, filter, parent);
  Records.back().Kind = TRecord::TKind::SaveFile;
  return f;
}

int TScriptedPrompt::MessageDlgDefault(const QString& text, TMsgDlgType type,
                                       TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                                       QWidget* parent) {
  const int r = MessageDlg(text, type, buttons, parent);
  Records.back().DefaultButton = defaultButton;
  return r;
}

int TScriptedPrompt::MessageDlgAt(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                  const QPoint& topLeft, QWidget* parent) {
  const int r = MessageDlg(text, type, buttons, parent);
  Records.back().TopLeft = topLeft;
  return r;
}

QString TScriptedPrompt::DirectoryName(const QString& caption, const QString& dir, QWidget* parent) {
  const QString f = OpenFileName(caption, dir, QString(), parent);
  Records.back().Kind = TRecord::TKind::Directory;
  return f;
}

QStringList TScriptedPrompt::Messages() const {
  QStringList out;
  for (const auto& r : Records)
    if (r.Kind == TRecord::TKind::Message || r.Kind == TRecord::TKind::Info) out << r.Text;
  return out;
}

QString TScriptedPrompt::LastMessage() const {
  const QStringList m = Messages();
  return m.isEmpty() ? QString() : m.back();
}

TScopedPrompt::TScopedPrompt() {
  auto p = std::make_unique<TScriptedPrompt>();
  // Taken before the move leaves p null, so the test can still reach the prompt it no longer owns.
  prompt_ = p.get();
  previous_ = SetZylPrompt(std::move(p));
}

// Nested scopes have to end in reverse order, as local objects do, or the wrong prompt would be
// put back.
TScopedPrompt::~TScopedPrompt() { SetZylPrompt(std::move(previous_)); }

}  // namespace zyl
