/*
 * Builds the keypad and logon dialogs in code and turns buttons and keystrokes into a result of
 * accept or reject. On the keypad, clicks and key presses meet in the same edit methods, which
 * change the typed text and redraw it as stars; OK compares that text with the PIN list and, where
 * users are shown, with the chosen user. The logon dialog compares nothing: it closes on OK, and
 * its caller then reads the user and password from it.
 */
#include "scripting/ui/AccessDialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace zyl {

// PINs and names are matched by index, so each user entry carries its original index as item data.
// With names "A", "", "B" the list has rows 0 and 1 with data 0 and 2, and a selectedUser of 2
// selects row 1.
TPinUserDlg::TPinUserDlg(QWidget* parent, int selectedUser, const QStringList& pins, const QStringList& userNames)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), pins_(pins), names_(userNames) {
  setObjectName("TPinUserDlg");
  setWindowTitle("Access Control");
  info_ = new QLabel(this);
  info_->setObjectName("PanelInfo");
  info_->setAlignment(Qt::AlignCenter);
  info_->setMinimumHeight(36);
  info_->setStyleSheet("QLabel { background: black; color: lime; font-weight: bold; font-size: 16pt; }");

  auto* keys = new QGridLayout;
  const char* captions[4][3] = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}, {"Clear", "0", "OK"}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) {
      const QString cap = captions[r][c];
      auto* b = new QPushButton(cap, this);
      b->setAutoDefault(false);
      // Neither the buttons nor the user list take the focus, so typed digits reach the dialog's
      // keyPressEvent.
      b->setFocusPolicy(Qt::NoFocus);
      b->setMinimumSize(56, 44);
      QFont f = b->font();
      f.setBold(true);
      f.setPointSize(f.pointSize() + 4);
      b->setFont(f);
      if (cap == "Clear") {
        b->setObjectName("bClear");
        b->setStyleSheet("QPushButton { color: red; }");
        connect(b, &QPushButton::clicked, this, &TPinUserDlg::ClearPin);
      } else if (cap == "OK") {
        b->setObjectName("bOK");
        b->setStyleSheet("QPushButton { color: green; }");
        connect(b, &QPushButton::clicked, this, &TPinUserDlg::OKClick);
      } else {
        b->setObjectName("b" + cap);
        connect(b, &QPushButton::clicked, this, [this, cap] { AddDigit(cap[0]); });
      }
      keys->addWidget(b, r, c);
    }

  userRow_ = new QWidget(this);
  userRow_->setObjectName("PanelUser");
  auto* ul = new QHBoxLayout(userRow_);
  ul->setContentsMargins(0, 0, 0, 0);
  ul->addWidget(new QLabel("User", userRow_));
  users_ = new QComboBox(userRow_);
  users_->setObjectName("cbUser");
  users_->setFocusPolicy(Qt::NoFocus);
  ul->addWidget(users_, 1);
  bool anyUser = false;
  for (int i = 0; i < names_.size(); ++i)
    if (!names_[i].isEmpty()) {
      users_->addItem(names_[i], i);
      anyUser = true;
    }
  for (int i = 0; i < users_->count(); ++i)
    if (users_->itemData(i).toInt() == selectedUser) users_->setCurrentIndex(i);
  userRow_->setVisible(anyUser);
  // A list holding nothing but empty names counts as no names, since OKClick picks its check by
  // names_.isEmpty().
  if (!anyUser) names_.clear();

  errorTimer_ = new QTimer(this);
  errorTimer_->setObjectName("ErrorTimer");
  errorTimer_->setSingleShot(true);
  errorTimer_->setInterval(1000);
  // A wrong PIN ends the dialog: the message stands for one second, then the dialog is rejected.
  connect(errorTimer_, &QTimer::timeout, this, [this] {
    errorTimer_->stop();
    info_->clear();
    reject();
  });

  auto* l = new QVBoxLayout(this);
  l->addWidget(info_);
  l->addLayout(keys);
  l->addWidget(userRow_);
  l->setSizeConstraint(QLayout::SetFixedSize);
}

// An empty name list puts the base class into its PIN-only check; the object name replaces the one
// the base constructor has just set.
TPinDlg::TPinDlg(QWidget* parent, const QStringList& pins) : TPinUserDlg(parent, -1, pins, {}) { setObjectName("TPinDlg"); }

QPushButton* TPinUserDlg::Key(const QString& caption) const {
  for (QPushButton* b : findChildren<QPushButton*>())
    if (b->text() == caption) return b;
  return nullptr;
}

// Shows one star per typed character, overwriting whatever the panel held.
void TPinUserDlg::ShowPin() { info_->setText(QString(typed_.size(), '*')); }

void TPinUserDlg::AddDigit(QChar digit) {
  typed_ += digit;
  ShowPin();
}

void TPinUserDlg::RemoveDigit() {
  typed_.chop(1);
  ShowPin();
}

void TPinUserDlg::ClearPin() {
  typed_.clear();
  ShowPin();
}

void TPinUserDlg::OKClick() {
  // While the error message is up the dialog is about to be rejected, so a further OK does
  // nothing.
  if (errorTimer_->isActive()) return;
  bool accepted = false;
  if (names_.isEmpty()) {
    accepted = pins_.contains(typed_);
  } else {
    const int index = pins_.indexOf(typed_);
    // With PINs "11" and "22", typing "22" gives index 1 and passes only if the selected user's
    // data is 1; an unlisted PIN gives -1 and fails.
    accepted = index >= 0 && users_->currentIndex() >= 0 && users_->currentData().toInt() == index;
  }
  if (accepted) {
    accept();
    return;
  }
  info_->setText("Invalid PIN code");
  errorTimer_->start();
}

void TPinUserDlg::keyPressEvent(QKeyEvent* e) {
  const int k = e->key();
  if (k >= Qt::Key_0 && k <= Qt::Key_9) {
    AddDigit(QChar('0' + (k - Qt::Key_0)));
  } else if (k == Qt::Key_Backspace) {
    RemoveDigit();
  } else if (k == Qt::Key_Delete) {
    ClearPin();
  } else if (k == Qt::Key_Return || k == Qt::Key_Enter) {
    OKClick();
  } else {
    // Other keys keep their QDialog meaning, so Escape still rejects.
    QDialog::keyPressEvent(e);
  }
}

TLogonDlg::TLogonDlg(QWidget* parent, bool cancelAllowed, const QStringList& userNames)
    : QDialog(parent), cancelAllowed_(cancelAllowed) {
  setObjectName("TLogonDlg");
  if (!cancelAllowed) setWindowFlag(Qt::WindowCloseButtonHint, false);
  setWindowTitle("Logon");
  users_ = new QComboBox(this);
  users_->setObjectName("cbUser");
  users_->addItems(userNames);
  if (users_->count() > 0) users_->setCurrentIndex(0);
  password_ = new QLineEdit(this);
  password_->setObjectName("ePassword");
  password_->setEchoMode(QLineEdit::Password);
  password_->clear();
  ok_ = new QPushButton("OK", this);
  ok_->setObjectName("bOK");
  ok_->setDefault(true);
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("bCancel");
  cancel_->setVisible(cancelAllowed);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("User", this), 0, 0);
  grid->addWidget(users_, 0, 1);
  grid->addWidget(new QLabel("Password", this), 1, 0);
  grid->addWidget(password_, 1, 1);
  grid->setColumnMinimumWidth(1, 180);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* l = new QVBoxLayout(this);
  l->addLayout(grid);
  l->addLayout(buttons);
  l->setSizeConstraint(QLayout::SetFixedSize);
  password_->setFocus();
}

// The first match wins; an unlisted user leaves the selection as it was.
void TLogonDlg::SetDefaultUser(const QString& user) {
  for (int i = 0; i < users_->count(); ++i)
    if (users_->itemText(i).compare(user, Qt::CaseInsensitive) == 0) {
      users_->setCurrentIndex(i);
      return;
    }
}

QString TLogonDlg::SelectedUser() const { return users_->currentIndex() >= 0 ? users_->currentText() : QString(); }
QString TLogonDlg::Password() const { return password_->text(); }

void TLogonDlg::reject() {
  // QDialog sends Escape and a close request through this virtual, so doing nothing here keeps the
  // dialog open.
  if (cancelAllowed_) QDialog::reject();
}

void TLogonDlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The focus returns to the password at each showing, as a user is normally preselected.
  password_->setFocus();
}

}  // namespace zyl
