// A list of the named values of one descriptor (name or caption, value text, unit) with a
// popup menu to change an item's precision and unit and to switch between names and
// localized captions; and the small stay-on-top window that shows a tool's results in it.
#pragma once

#include <QDialog>
#include <QFrame>

#include <functional>

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace zyl {

class TVectorDescriptor;
class TVectorItem;

class TVectorDescriptorResultView : public QFrame {
  Q_OBJECT
 public:
  explicit TVectorDescriptorResultView(QWidget* parent = nullptr);
  ~TVectorDescriptorResultView() override;

  // The descriptor shown (not owned; null shows no rows).  Rebuilds every row.
  void SetDescriptor(TVectorDescriptor* descriptor);
  TVectorDescriptor* Descriptor() const { return descriptor_; }
  // Rebuilds when the item count changed, else refreshes images and value texts.
  void Update();
  TVectorItem* SelectedItem() const;
  void SelectItem(const TVectorItem* item);
  // Shows or hides the Precision and Unit actions.
  void SetSettingsEditable(bool flag);
  // Image of a row: 0 scalar, 1 text, 2 flat array, 3 array of arrays; + 4 when not assigned.
  static int ImageIndexOf(const TVectorItem* item);
  // The item shown in a row.
  TVectorItem* ItemOfRow(int row) const;

  // Fired after the user changed an item's precision or unit.
  std::function<void(TVectorDescriptorResultView* sender)> OnChange;

  QTreeWidget* ListView;
  QMenu* PopupMenu;
  QAction* aPrecision;
  QAction* aMeasurementUnit;
  QAction* aRefresh;
  QAction* aLocalized;

 private:
  void FillRow(QTreeWidgetItem* row, TVectorItem* item, bool all);
  void Precision();
  void MeasurementUnit();
  void LocalizedChanged();

  TVectorDescriptor* descriptor_ = nullptr;
};

class TVectorDescriptorResultDialog : public QDialog {
  Q_OBJECT
 public:
  TVectorDescriptorResultDialog(QWidget* owner, TVectorDescriptor* descriptor);
  void Update();
  TVectorDescriptorResultView* View;
};

}  // namespace zyl
