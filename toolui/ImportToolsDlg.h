// Two modal dialogs over the tool clipboard: "Import tools" lists the clipboard's tools before
// they are pasted as new tools (add or overwrite, landing position, type and position
// conflicts) and lets the user tick the tools to take; "Clipboard content" renames and
// deletes clipboard tools and edits the whole document as text.
#pragma once

#include <QDialog>

#include <functional>
#include <vector>

#include "checker/ToolClipboard.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zyl {

class TChecker;
class TCustomCheckerTool;

class TImportToolsDlg : public QDialog {
  Q_OBJECT

 public:
  TImportToolsDlg(QWidget* owner, int insertIndex, TCheckerClipboard& clipboard,
                  std::function<void()> onHelp = {});

  void Update();
  int CheckedCount() const;
  bool IsChecked(int row) const;
  void SetChecked(int row, bool on);
  // Ticked clipboard indexes in clipboard order.
  std::vector<int> TickedIndexes() const;
  // The conflict icon of a row: 0..3, -1 none.
  int ConflictIcon(int row) const;
  QTreeWidget* List() const { return lv_; }
  QString Message() const;

  std::function<void()> OnHelp;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void UpdateIndexes();
  void UpdateStatus();
  void SetCheck(bool on, bool selectedOnly);
  void lvSelectItem();

  TCheckerClipboard& clipboard_;
  int insert_;
  std::vector<TCustomCheckerTool*> tools_;
  std::vector<int> origins_, icons_;
  bool updating_ = false;
  QTreeWidget* lv_;
  QPushButton* bSelect_;
  QPushButton* bUnselect_;
  QPushButton* bHelp_;
  QLabel* panels_[5];
  bool placed_ = false;
};

class TCheckerClipbrdEditorDlg : public QDialog {
  Q_OBJECT

 public:
  TCheckerClipbrdEditorDlg(QWidget* owner, TChecker* list);

  void FillList();
  void RenameEntry(int row, const QString& name);
  void bRenameClick();
  void bDeleteClick();
  void bEditorClick();
  void bOKClick();
  TCheckerClipboard& Clipboard() { return clipboard_; }
  QTreeWidget* List() const { return lv_; }
  // The row's icon: 0 free name, 1 a tool of the list has it, 2 the last rename was refused.
  int RowIcon(int row) const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SetRowIcon(QTreeWidgetItem* item, int icon);

  TCheckerClipboard clipboard_;
  bool updating_ = false;
  QTreeWidget* lv_;
  QPushButton* bRename_;
  QPushButton* bDelete_;
  bool placed_ = false;
};

}  // namespace zyl
