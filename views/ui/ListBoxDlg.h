// The general pick-one list dialog ("List") and the arrange dialog that reorders a list of
// names with up and down buttons.
#pragma once

#include <QDialog>
#include <QStringList>

class QAction;
class QFrame;
class QListWidget;
class QMenu;
class QPushButton;
class QToolButton;

namespace zyl {

class TListBoxDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TListBoxDlg(QWidget* owner = nullptr, bool showButtons = true);

  // The items, filled by the caller before showing the dialog.
  QStringList GetItems() const;
  void SetItems(const QStringList& items);
  bool Sorted() const { return sorted_; }
  void SetSorted(bool flag);
  bool MultiSelect() const;
  // The context menu with "Select all" and "Unselect all" is attached only while on.
  void SetMultiSelect(bool flag);
  // The current item's text, empty when none.
  QString GetSelected() const;
  // Makes the item equal to the text (letter case ignored) current, when there is one.
  void SetSelected(const QString& text);
  void UpdateButtons();

  QListWidget* lb;
  QFrame* pnButtons;
  QToolButton* sbUp;
  QToolButton* sbDown;
  QPushButton* bOK;
  QPushButton* bCancel;
  QMenu* pmList;
  QAction* aSelectAll;
  QAction* aUnselectAll;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void MoveCurrent(int delta);
  bool sorted_ = false;
};

class TArrangeListDlg : public TListBoxDlg {
  Q_OBJECT
 public:
  explicit TArrangeListDlg(QWidget* owner = nullptr);
};

}  // namespace zyl
