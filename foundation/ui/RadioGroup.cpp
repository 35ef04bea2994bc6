/*
 * Keeps index_ and the checked button in step from two sides: a click reaches index_ through
 * idClicked, while SetItemIndex sets the button and emits the change itself. A new item list or
 * column count deletes the buttons and builds them again, so a pointer got from Button does not
 * survive it.
 */
#include "foundation/ui/RadioGroup.h"

#include <QGridLayout>
#include <QRadioButton>

namespace zyl {

TRadioGroup::TRadioGroup(QWidget* parent)
    : QGroupBox(parent), group_(new QButtonGroup(this)), layout_(new QGridLayout(this)) {
  group_->setExclusive(true);
  connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
    const bool changed = id != index_;
    // Stored before the signals go out, so a handler that reads ItemIndex gets the new one.
    index_ = id;
    if (changed) emit ItemIndexChanged(id);
    emit Clicked(id);
  });
  connect(this, &QObject::objectNameChanged, this, [this](const QString& name) {
    for (auto* b : group_->buttons()) b->setObjectName(name + "_" + QString::number(group_->id(b)));
  });
}

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : TRadioGroup(parent) {
  setTitle(caption);
  SetItems(items);
}

void TRadioGroup::SetItems(const QStringList& items) {
  items_ = items;
  // Index 3 with only 3 items left falls back to -1; no ItemIndexChanged is sent for it.
  if (index_ >= items_.size()) index_ = -1;
  Rebuild();
}

int TRadioGroup::ItemIndex() const { return index_; }

void TRadioGroup::SetItemIndex(int index) {
  if (index < -1 || index >= items_.size()) index = -1;
  if (index == index_) return;
  index_ = index;
  if (index < 0) {
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for the
    // loop.
    group_->setExclusive(false);
    for (auto* b : group_->buttons()) b->setChecked(false);
    group_->setExclusive(true);
  } else if (auto* b = group_->button(index)) {
    b->setChecked(true);
  }
  emit ItemIndexChanged(index_);
}

void TRadioGroup::SetColumns(int columns) {
  columns_ = columns < 1 ? 1 : columns;
  Rebuild();
}

QRadioButton* TRadioGroup::Button(int index) const {
  return qobject_cast<QRadioButton*>(group_->button(index));
}

void TRadioGroup::Rebuild() {
  for (auto* b : group_->buttons()) {
    group_->removeButton(b);
    delete b;
  }
  const int n = items_.size();
  // Rounded up: 5 items in 2 columns give 3 rows, so items 0 to 2 fill the first column and 3 and
  // 4 the second.
  const int rows = (n + columns_ - 1) / columns_;
  for (int i = 0; i < n; ++i) {
    auto* b = new QRadioButton(items_[i], this);
    b->setObjectName(objectName() + "_" + QString::number(i));
    group_->addButton(b, i);
    layout_->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
    if (i == index_) b->setChecked(true);
  }
}

}  // namespace zyl
