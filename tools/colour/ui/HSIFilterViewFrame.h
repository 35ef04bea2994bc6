// The list of a colour segmentor's HSI filters: one row per filter with its bands and mask,
// new, edit (in the modeless "HSI Filter" dialog), active, order, delete, and copy and paste
// of one filter through the clipboard.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QToolBar;
class QTreeWidget;

namespace zyl {

class THSIFilter;
class THSIFilterDlg;
class THSIFilterList;
class TVrkClipBoard;

class THSIFilterView : public QWidget {
  Q_OBJECT

 public:
  explicit THSIFilterView(QWidget* parent = nullptr);
  ~THSIFilterView() override;

  // Binds a list (or none) and rebuilds the rows.
  void SetFilters(THSIFilterList* filters);
  THSIFilterList* Filters() const { return filters_; }
  THSIFilterDlg* Dialog() const { return dlg_; }
  // The selected filter, none when there is none.
  THSIFilter* Selected() const;
  void UpdateActions();

  // Fired on the dialog's Apply.
  std::function<void(THSIFilterView* sender)> OnChange;

  void New();
  void EditFilter();
  void ToggleActive();
  void MoveUp();
  void MoveDown();
  void Delete();
  void Copy();
  void Paste();

  QTreeWidget* lv;
  QToolBar* tb;
  QMenu* pm;
  QAction *aNew, *aEdit, *aActive, *aUp, *aDown, *aDelete, *aCopy, *aPaste;

 private:
  void Rebuild();
  void Select(int index);
  bool ClipboardHoldsFilter();
  bool DialogOpen() const;

  THSIFilterList* filters_ = nullptr;
  THSIFilterDlg* dlg_ = nullptr;
  std::unique_ptr<TVrkClipBoard> clip_;
};

}  // namespace zyl
