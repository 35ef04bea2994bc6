/*
 * Answers the application's questions with Qt's modal dialogs, or with a replacement object held
 * in one static slot. Free functions such as AskYesNo look that slot up on each call, so a swap
 * takes effect from the next question on. The message box variants of TWidgetPrompt meet in
 * ShowBox, which turns button bits into push buttons through kButtons and the pressed button back
 * into a modal result. The two picture questions share a file dialog with an added preview label.
 * A startup hook installs the plug-in bridge when the application object is created.
 */
#include "foundation/ui/Prompt.h"
#include "foundation/ui/PromptBridge.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <utility>
#include <vector>

namespace zyl {

namespace {

// A function-local static is built on first use, so the slot can be used during static
// initialisation of other sources. Null stands for the built-in dialogs.
std::unique_ptr<IPrompt>& Installed() {
  static std::unique_ptr<IPrompt> prompt;
  return prompt;
}

// One row ties a button bit to its caption, the role by which Qt places it, and the result it
// answers. Help carries mrNone.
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

// The reference stays good until SetZylPrompt replaces the prompt and the returned previous one is
// destroyed.
IPrompt& ZylPrompt() {
  static TWidgetPrompt real;
  auto& p = Installed();
  return p ? *p : static_cast<IPrompt&>(real);
}

// After the swap the parameter holds the previous prompt, and ownership passes to the caller.
// Dropping the result destroys that prompt.
std::unique_ptr<IPrompt> SetZylPrompt(std::unique_ptr<IPrompt> prompt) {
  std::swap(Installed(), prompt);
  return prompt;
}

// Any answer other than mrYes, including mrCancel, counts as no.
bool AskYesNo(const QString& text, QWidget* parent) {
  return ZylPrompt().MessageDlg(text, TMsgDlgType::mtConfirmation, mbYesNo, parent) == mrYes;
}

void ShowError(const QString& text, QWidget* parent) {
  ZylPrompt().MessageDlg(text, TMsgDlgType::mtError, mbOK, parent);
}

void ShowInfo(const QString& text, QWidget* parent) { ZylPrompt().ShowMessage(text, parent); }

int ExecDialog(QDialog& dialog) { return ZylPrompt().ExecDialog(dialog); }
QAction* PopupMenu(QMenu& menu, const QPoint& globalPos) { return ZylPrompt().PopupMenu(menu, globalPos); }

// TWidgetPrompt does not override this, so the real prompt runs menus here too.
QAction* IPrompt::PopupMenu(QMenu& menu, const QPoint& globalPos) { return menu.exec(globalPos); }

int TWidgetPrompt::MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                              QWidget* parent) {
  // Zero matches no row of kButtons, so ShowBox sets no default button and QMessageBox picks its
  // own.
  return MessageDlgDefault(text, type, buttons, TMsgDlgBtn(0), parent);
}

int TWidgetPrompt::MessageDlgDefault(const QString& text, TMsgDlgType type,
                                     TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                                     QWidget* parent) {
  return ShowBox(text, type, buttons, defaultButton, nullptr, parent);
}

int TWidgetPrompt::MessageDlgAt(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                const QPoint& topLeft, QWidget* parent) {
  return ShowBox(text, type, buttons, TMsgDlgBtn(0), &topLeft, parent);
}

int TWidgetPrompt::MessageDlgTitled(const QString& title, const QString& text, TMsgDlgType type,
                                    TMsgDlgButtons buttons, QWidget* parent) {
  return ShowBox(text, type, buttons, TMsgDlgBtn(0), nullptr, parent, &title);
}

// The pointers mark optional parts: a null topLeft leaves placement to Qt, and a null title gives
// the application's display name.
int TWidgetPrompt::ShowBox(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                           TMsgDlgBtn defaultButton, const QPoint* topLeft, QWidget* parent,
                           const QString* title) {
  QMessageBox box(parent);
  box.setText(text);
  box.setWindowTitle(title ? *title : QApplication::applicationDisplayName());
  switch (type) {
    case TMsgDlgType::mtWarning: box.setIcon(QMessageBox::Warning); break;
    case TMsgDlgType::mtError: box.setIcon(QMessageBox::Critical); break;
    case TMsgDlgType::mtInformation: box.setIcon(QMessageBox::Information); break;
    case TMsgDlgType::mtConfirmation: box.setIcon(QMessageBox::Question); break;
    case TMsgDlgType::mtCustom: break;
  }
  // A box with no button, or with Help alone, gets OK as well: mbHelp is 1024, nothing remains
  // after masking, and buttons becomes 1024 + 4 = 1028.
  if (!(buttons & ~unsigned(mbHelp))) buttons |= mbOK;
  // Remembers which result each button stands for, because the return value of exec() is opaque
  // for buttons added by caption and role.
  std::vector<std::pair<QAbstractButton*, TModalResult>> added;
  // Closing the box with the window's close button answers Cancel.
  for (const auto& b : kButtons)
    if (buttons & b.Btn) {
      QPushButton* button = box.addButton(QString::fromUtf8(b.Caption), b.Role);
      if (b.Btn == defaultButton) box.setDefaultButton(button);
      added.emplace_back(button, b.Result);
    }
  if (topLeft) {
    // The size is settled before the move. An explicit move also keeps QDialog from placing the
    // box itself when it is shown.
    box.adjustSize();
    box.move(*topLeft);
  }
  box.exec();
  for (const auto& [button, result] : added)
    if (box.clickedButton() == button) return result;
  // Reached when the clicked button is none of those added.
  return mrCancel;
}

bool TWidgetPrompt::InputQuery(const QString& caption, const QString& prompt, QString& value,
                               QWidget* parent) {
  bool ok = false;
  const QString text = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &ok);
  // On cancel the caller's value stays untouched. An empty text confirmed with OK is still an
  // answer: value becomes empty and the result is true.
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

namespace {

// A file dialog with a picture preview beside its file list.
QString PictureName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                    QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent, caption, dir, filter);
  // The preview is inserted into the layout of Qt's own dialog; a native one has no such widget
  // layout.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(mode);
  // When saving, the mode stays as it is, so a name that does not exist yet can be entered.
  if (mode == QFileDialog::AcceptOpen) dialog.setFileMode(QFileDialog::ExistingFile);
  auto* preview = new QLabel(&dialog);
  preview->setObjectName("Preview");
  preview->setFixedSize(180, 180);
  preview->setAlignment(Qt::AlignCenter);
  preview->setFrameShape(QFrame::StyledPanel);
  // columnCount() is the first free column index, so the preview lands to the right of everything
  // and spans all rows. With three columns, 0 to 2, it takes column 3.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
    grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
  // With the preview as context object, the connection ends when the label is destroyed.
  QObject::connect(&dialog, &QFileDialog::currentChanged, preview, [preview](const QString& file) {
    QImageReader reader(file);
    const QSize size = reader.size();
    // Scaling is set before read(), so the image arrives at its final size: 360 x 240 becomes 180
    // x 120, and smaller pictures are enlarged. When the size can't be told beforehand, the
    // picture is read unscaled.
    if (size.isValid()) reader.setScaledSize(size.scaled(preview->size(), Qt::KeepAspectRatio));
    const QImage image = reader.read();
    preview->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    // Must follow setPixmap, since a label shows either a pixmap or a text and the later call
    // replaces the earlier. Folders and files that are no readable picture end here.
    if (image.isNull()) preview->setText("(None)");
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

}  // namespace

QString TWidgetPrompt::OpenPictureName(const QString& caption, const QString& dir, const QString& filter,
                                       QWidget* parent) {
  return PictureName(parent, caption, dir, filter, QFileDialog::AcceptOpen);
}

QString TWidgetPrompt::SavePictureName(const QString& caption, const QString& dir, const QString& filter,
                                       QWidget* parent) {
  return PictureName(parent, caption, dir, filter, QFileDialog::AcceptSave);
}

QString TWidgetPrompt::DirectoryName(const QString& caption, const QString& dir, QWidget* parent) {
  return QFileDialog::getExistingDirectory(parent, caption, dir, QFileDialog::ShowDirsOnly);
}

}  // namespace zyl

// Every program with the prompt offers it to its plug-ins from the application's start.
static void ZylInstallPromptBridge() { zyl::InstallPromptBridge(); }
// Runs the function while QCoreApplication is being constructed. The macro builds a helper's name
// from its argument, so it needs a plain unqualified function name.
Q_COREAPP_STARTUP_FUNCTION(ZylInstallPromptBridge)
