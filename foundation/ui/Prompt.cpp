#include "foundation/ui/Prompt.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include <utility>
#include <vector>

namespace zyl {

namespace {

std::unique_ptr<IPrompt>& Installed() {
  static std::unique_ptr<IPrompt> prompt;
  return prompt;
}

struct TButtonMap {
  TMsgDlgBtn Btn;
  const char* Caption;
  QMessageBox::ButtonRole Role;
  TModalResult Result;
};
constexpr TButtonMap kButtons[] = {
    {mbYes, "&Yes", QMessageBox::YesRole, mrYes},
    {mbNo, "&No", QMessageBox::NoRole, mrNo},
    {mbOK, "OK", QMessageBox::AcceptRole, mrOk},
    {mbCancel, "Cancel", QMessageBox::RejectRole, mrCancel},
    {mbAbort, "&Abort", QMessageBox::RejectRole, mrAbort},
    {mbRetry, "&Retry", QMessageBox::AcceptRole, mrRetry},
    {mbIgnore, "&Ignore", QMessageBox::AcceptRole, mrIgnore},
    {mbAll, "&All", QMessageBox::AcceptRole, mrAll},
    {mbNoToAll, "N&o to All", QMessageBox::NoRole, mrNoToAll},
    {mbYesToAll, "Yes to &All", QMessageBox::YesRole, mrYesToAll},
    {mbHelp, "&Help", QMessageBox::HelpRole, mrNone},
};

}  // namespace

IPrompt& ZylPrompt() {
  static TWidgetPrompt real;
  auto& p = Installed();
  return p ? *p : static_cast<IPrompt&>(real);
}

std::unique_ptr<IPrompt> SetZylPrompt(std::unique_ptr<IPrompt> prompt) {
  std::swap(Installed(), prompt);
  return prompt;
}

bool AskYesNo(const QString& text, QWidget* parent) {
  return ZylPrompt().MessageDlg(text, TMsgDlgType::mtConfirmation, mbYesNo, parent) == mrYes;
}

void ShowError(const QString& text, QWidget* parent) {
  ZylPrompt().MessageDlg(text, TMsgDlgType::mtError, mbOK, parent);
}

void ShowInfo(const QString& text, QWidget* parent) { ZylPrompt().ShowMessage(text, parent); }

int ExecDialog(QDialog& dialog) { return ZylPrompt().ExecDialog(dialog); }

int TWidgetPrompt::MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                              QWidget* parent) {
  QMessageBox box(parent);
  box.setText(text);
  box.setWindowTitle(QApplication::applicationDisplayName());
  switch (type) {
    case TMsgDlgType::mtWarning: box.setIcon(QMessageBox::Warning); break;
    case TMsgDlgType::mtError: box.setIcon(QMessageBox::Critical); break;
    case TMsgDlgType::mtInformation: box.setIcon(QMessageBox::Information); break;
    case TMsgDlgType::mtConfirmation: box.setIcon(QMessageBox::Question); break;
    case TMsgDlgType::mtCustom: break;
  }
  if (!(buttons & ~unsigned(mbHelp))) buttons |= mbOK;
  std::vector<std::pair<QAbstractButton*, TModalResult>> added;
  for (const auto& b : kButtons)
    if (buttons & b.Btn) added.emplace_back(box.addButton(QString::fromUtf8(b.Caption), b.Role), b.Result);
  box.exec();
  for (const auto& [button, result] : added)
    if (box.clickedButton() == button) return result;
  return mrCancel;
}

bool TWidgetPrompt::InputQuery(const QString& caption, const QString& prompt, QString& value,
                               QWidget* parent) {
  bool ok = false;
  const QString text = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &ok);
  if (ok) value = text;
  return ok;
}

void TWidgetPrompt::ShowMessage(const QString& text, QWidget* parent) {
  QMessageBox::information(parent, QApplication::applicationDisplayName(), text);
}

int TWidgetPrompt::ExecDialog(QDialog& dialog) { return dialog.exec(); }

QString TWidgetPrompt::OpenFileName(const QString& caption, const QString& dir,
                                    const QString& filter, QWidget* parent) {
  return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString TWidgetPrompt::SaveFileName(const QString& caption, const QString& dir,
                                    const QString& filter, QWidget* parent) {
  return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

}  // namespace zyl
