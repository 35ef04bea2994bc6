// The control's property page "ZYLImage Properties": the configuration file and the
// visible tabs, read from and written to the control through its dispatch interface by
// member name only.
#pragma once

#include <QWidget>

#include "platform/com/Dispatch.h"

class QCheckBox;
class QLineEdit;

namespace zyl {

class TZYLImagePropertyPage : public QWidget {
  Q_OBJECT
 public:
  explicit TZYLImagePropertyPage(QWidget* parent = nullptr);

  // The control the page edits (a reference is kept).
  void SetObject(com::IDispatch* control);
  // Control -> page: "ConfigFile" and "TabMask".
  void UpdatePropertyPage();
  // Page -> control: "ConfigFile" first, then "TabMask"; false when the control refused.
  bool UpdateObject();
  void Browse();
  bool Modified() const { return modified_; }

 private:
  com::ComPtr<com::IDispatch> control_;
  QLineEdit* eConfigFile_;
  QCheckBox* boxes_[4];
  bool modified_ = false;
  bool updating_ = false;
};

}  // namespace zyl
