// An index-valued group of radio buttons: the items are captions, the value is the index of
// the checked one (-1 when none).
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

class QGridLayout;
class QRadioButton;

namespace zyl {

class TRadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  explicit TRadioGroup(QWidget* parent = nullptr);
  TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);

  void SetItems(const QStringList& items);
  QStringList Items() const { return items_; }
  int Count() const { return items_.size(); }

  int ItemIndex() const;
  // Checks item `index` (-1 unchecks all); emits ItemIndexChanged only when it changes.
  void SetItemIndex(int index);

  // Buttons are laid out in this many columns, filled column by column.
  void SetColumns(int columns);
  int Columns() const { return columns_; }

  // The button of item `index` (objectName "<group objectName>_<index>").
  QRadioButton* Button(int index) const;

 signals:
  void ItemIndexChanged(int index);
  // The user clicked an item (also when it was checked already).
  void Clicked(int index);

 private:
  void Rebuild();

  QStringList items_;
  int columns_ = 1;
  int index_ = -1;
  QButtonGroup* group_;
  QGridLayout* layout_;
};

}  // namespace zyl
