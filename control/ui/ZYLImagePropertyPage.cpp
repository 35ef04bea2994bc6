#include "control/ui/ZYLImagePropertyPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/ui/Prompt.h"

namespace zyl {

using namespace com;

TZYLImagePropertyPage::TZYLImagePropertyPage(QWidget* parent) : QWidget(parent) {
  setObjectName("ZYLImagePropertyPage");
  setWindowTitle("ZYLImage Properties");
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("Configuration File", this), 0, 0);
  eConfigFile_ = new QLineEdit(this);
  eConfigFile_->setObjectName("eConfigFile");
  eConfigFile_->setMinimumWidth(260);
  grid->addWidget(eConfigFile_, 0, 1);
  auto* bBrowse = new QPushButton("...", this);
  bBrowse->setObjectName("bBrowse");
  grid->addWidget(bBrowse, 0, 2);
  grid->addWidget(new QLabel("Visible Tabs", this), 1, 0, Qt::AlignTop);
  auto* tabs = new QVBoxLayout;
  const char* captions[4] = {"Image", "Scripts", "Camera", "Misc"};
  const char* names[4] = {"cbImage", "cbScripts", "cbCamera", "cbMisc"};
  for (int i = 0; i < 4; ++i) {
    boxes_[i] = new QCheckBox(captions[i], this);
    boxes_[i]->setObjectName(names[i]);
    tabs->addWidget(boxes_[i]);
    connect(boxes_[i], &QCheckBox::clicked, this, [this] { modified_ = true; });
  }
  grid->addLayout(tabs, 1, 1);
  grid->setRowStretch(2, 1);
  connect(eConfigFile_, &QLineEdit::textChanged, this, [this] {
    if (!updating_) modified_ = true;
  });
  connect(bBrowse, &QPushButton::clicked, this, [this] { Browse(); });
}

void TZYLImagePropertyPage::SetObject(IDispatch* control) {
  control_ = ComPtr<IDispatch>::Share(control);
  UpdatePropertyPage();
}

void TZYLImagePropertyPage::UpdatePropertyPage() {
  if (!control_) return;
  TVariant file, mask;
  InvokeByName(control_.Get(), "ConfigFile", DISPATCH_PROPERTYGET, {}, &file);
  InvokeByName(control_.Get(), "TabMask", DISPATCH_PROPERTYGET, {}, &mask);
  updating_ = true;
  eConfigFile_->setText(QString::fromStdString(file.ToText()));
  int m = mask.IsEmpty() ? 0 : mask.ToInt();
  for (int i = 0; i < 4; ++i) boxes_[i]->setChecked(m & (1 << i));
  updating_ = false;
  modified_ = false;
}

bool TZYLImagePropertyPage::UpdateObject() {
  if (!control_) return false;
  int32_t m = 0;
  for (int i = 0; i < 4; ++i)
    if (boxes_[i]->isChecked()) m |= 1 << i;
  bool ok = SUCCEEDED(InvokeByName(control_.Get(), "ConfigFile", DISPATCH_PROPERTYPUT,
                                   {TVariant(eConfigFile_->text().toStdString())}, nullptr));
  ok = SUCCEEDED(InvokeByName(control_.Get(), "TabMask", DISPATCH_PROPERTYPUT, {TVariant(m)}, nullptr)) && ok;
  if (ok) modified_ = false;
  return ok;
}

void TZYLImagePropertyPage::Browse() {
  QString file = ZylPrompt().OpenFileName("Open", eConfigFile_->text(), "VRK Files (*.vrk);;Any File (*)", this);
  if (!file.isEmpty()) eConfigFile_->setText(file);
}

}  // namespace zyl
