// The access dialogs scripts open: the PIN keypad and the logon dialog.  They check only
// what the calling script hands them; no PIN, user name or password is kept.
#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace zyl {

class TPinUserDlg : public QDialog {
  Q_OBJECT
 public:
  // User names (empty ones skipped) stand at the index of their PIN; without any the user
  // row is hidden and any PIN of the list is accepted.
  TPinUserDlg(QWidget* parent, int selectedUser, const QStringList& pins, const QStringList& userNames);
  QString Typed() const { return typed_; }
  QLabel* InfoPanel() const { return info_; }
  QComboBox* UserList() const { return users_; }
  QTimer* ErrorTimer() const { return errorTimer_; }
  QPushButton* Key(const QString& caption) const;
  void AddDigit(QChar digit);
  void RemoveDigit();
  void ClearPin();
  void OKClick();

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void ShowPin();
  QStringList pins_;
  QStringList names_;
  QString typed_;
  QLabel* info_;
  QComboBox* users_;
  QWidget* userRow_;
  QTimer* errorTimer_;
};

class TPinDlg : public TPinUserDlg {
  Q_OBJECT
 public:
  TPinDlg(QWidget* parent, const QStringList& pins);
};

class TLogonDlg : public QDialog {
  Q_OBJECT
 public:
  TLogonDlg(QWidget* parent, bool cancelAllowed, const QStringList& userNames);
  // Selects the user when listed (without regard to case).
  void SetDefaultUser(const QString& user);
  QString SelectedUser() const;
  QString Password() const;
  QComboBox* UserList() const { return users_; }
  QLineEdit* PasswordEdit() const { return password_; }
  QPushButton* CancelButton() const { return cancel_; }
  // Escape and the window's close button cancel only when cancelling is allowed.
  void reject() override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  bool cancelAllowed_;
  QComboBox* users_;
  QLineEdit* password_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace zyl
