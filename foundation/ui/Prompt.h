// Questions and messages to the user.  Every dialog box of the UI goes through the one
// prompt installed here, so tests can install a scripted one and never block on a modal loop.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QAction;
class QDialog;
class QMenu;
class QPoint;
class QWidget;

namespace zyl {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons of a message box, combinable: mbYes | mbNo.
enum TMsgDlgBtn : unsigned {
  mbYes = 1u << 0, mbNo = 1u << 1, mbOK = 1u << 2, mbCancel = 1u << 3, mbAbort = 1u << 4,
  mbRetry = 1u << 5, mbIgnore = 1u << 6, mbAll = 1u << 7, mbNoToAll = 1u << 8,
  mbYesToAll = 1u << 9, mbHelp = 1u << 10
};
using TMsgDlgButtons = unsigned;
constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;
constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;

// What a dialog or message box answers.
enum TModalResult : int {
  mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
  mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10
};

class IPrompt {
 public:
  virtual ~IPrompt() = default;
  // A message box with the given buttons; answers the button pressed (mrCancel when closed).
  virtual int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                         QWidget* parent = nullptr) = 0;
  // An input box; answers false when cancelled, `value` is the initial and the entered text.
  virtual bool InputQuery(const QString& caption, const QString& prompt, QString& value,
                          QWidget* parent = nullptr) = 0;
  // A plain information box with an OK button.
  virtual void ShowMessage(const QString& text, QWidget* parent = nullptr) = 0;
  // Runs a filled dialog modally and answers its result (QDialog::Accepted / Rejected or a
  // TModalResult the dialog set with done()).
  virtual int ExecDialog(QDialog& dialog) = 0;
  // A file name to open or save; empty when cancelled.  `filter` uses Qt's "Text (*.txt)" form.
  virtual QString OpenFileName(const QString& caption, const QString& dir, const QString& filter,
                               QWidget* parent = nullptr) = 0;
  virtual QString SaveFileName(const QString& caption, const QString& dir, const QString& filter,
                               QWidget* parent = nullptr) = 0;
  // Pops a menu up at a global screen position; answers the entry chosen (triggered), or null.
  // The default runs the menu's own modal loop.
  virtual QAction* PopupMenu(QMenu& menu, const QPoint& globalPos);
  // A message box with a given default button (the plain one's default otherwise).
  virtual int MessageDlgDefault(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                TMsgDlgBtn defaultButton, QWidget* parent = nullptr) {
    (void)defaultButton;
    return MessageDlg(text, type, buttons, parent);
  }
  // A message box whose top-left corner is placed at a global screen position.
  virtual int MessageDlgAt(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                           const QPoint& topLeft, QWidget* parent = nullptr) {
    (void)topLeft;
    return MessageDlg(text, type, buttons, parent);
  }
  // A message box with a title of its own (the plain one's title otherwise).
  virtual int MessageDlgTitled(const QString& title, const QString& text, TMsgDlgType type,
                               TMsgDlgButtons buttons, QWidget* parent = nullptr) {
    (void)title;
    return MessageDlg(text, type, buttons, parent);
  }
  // File names of pictures: the file questions with a preview of the picture where the
  // prompt can show one.
  virtual QString OpenPictureName(const QString& caption, const QString& dir, const QString& filter,
                                  QWidget* parent = nullptr) {
    return OpenFileName(caption, dir, filter, parent);
  }
  virtual QString SavePictureName(const QString& caption, const QString& dir, const QString& filter,
                                  QWidget* parent = nullptr) {
    return SaveFileName(caption, dir, filter, parent);
  }
  // A folder to use; empty when cancelled.
  virtual QString DirectoryName(const QString& caption, const QString& dir,
                                QWidget* parent = nullptr) {
    (void)caption, (void)dir, (void)parent;
    return {};
  }
};

// The prompt in use (the real dialogs unless one was installed).
IPrompt& ZylPrompt();
// Installs `prompt` (empty restores the real dialogs) and answers the previous one.
std::unique_ptr<IPrompt> SetZylPrompt(std::unique_ptr<IPrompt> prompt);

// Shorthands over ZylPrompt().
bool AskYesNo(const QString& text, QWidget* parent = nullptr);
void ShowError(const QString& text, QWidget* parent = nullptr);
void ShowInfo(const QString& text, QWidget* parent = nullptr);
int ExecDialog(QDialog& dialog);
QAction* PopupMenu(QMenu& menu, const QPoint& globalPos);

// The real dialogs: QMessageBox, QInputDialog, QFileDialog and QDialog::exec().
class TWidgetPrompt : public IPrompt {
 public:
  int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                 QWidget* parent) override;
  bool InputQuery(const QString& caption, const QString& prompt, QString& value,
                  QWidget* parent) override;
  void ShowMessage(const QString& text, QWidget* parent) override;
  int ExecDialog(QDialog& dialog) override;
  QString OpenFileName(const QString& caption, const QString& dir, const QString& filter,
                       QWidget* parent) override;
  QString SaveFileName(const QString& caption, const QString& dir, const QString& filter,
                       QWidget* parent) override;
  int MessageDlgDefault(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                        TMsgDlgBtn defaultButton, QWidget* parent) override;
  int MessageDlgAt(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                   const QPoint& topLeft, QWidget* parent) override;
  int MessageDlgTitled(const QString& title, const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                       QWidget* parent) override;
  QString DirectoryName(const QString& caption, const QString& dir, QWidget* parent) override;
  QString OpenPictureName(const QString& caption, const QString& dir, const QString& filter,
                          QWidget* parent) override;
  QString SavePictureName(const QString& caption, const QString& dir, const QString& filter,
                          QWidget* parent) override;
 private:
  int ShowBox(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
              TMsgDlgBtn defaultButton, const QPoint* topLeft, QWidget* parent,
              const QString* title = nullptr);
};

}  // namespace zyl
