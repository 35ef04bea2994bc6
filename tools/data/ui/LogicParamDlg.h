// "Logic Parameter": the dialog that edits one condition of a logic tool.
#pragma once

#include <QDialog>

#include "tools/data/LogicTool.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zyl {

class TRadioGroup;

class TLogicParamDlg : public QDialog {
  Q_OBJECT
 public:
  // Shows the condition of a logic tool; `item` is changed only by Apply (OK).
  TLogicParamDlg(QWidget* owner, TLogicTool& tool, const TLogicItem& item);

  // Refills "Parameter" for the chosen tool.
  void cbToolChange();
  void BrowseLimit(QLineEdit* edit);
  // Checks both limits (minimum first); false, an error box and the focus on the edit when
  // one is neither a display name nor a number.
  bool CheckLimit();
  // OK: the checks, then the condition is taken from the controls.
  void bOKClick();
  const TLogicItem& Item() const { return item_; }
  bool SelectedIsLogic() const;

  QGroupBox* gbMeasured;
  QComboBox* cbTool;
  QComboBox* cbParameter;
  QGroupBox* gbConditions;
  QCheckBox* cbMin;
  QLineEdit* eMin;
  QPushButton* bBrowseMin;
  QCheckBox* cbMax;
  QLineEdit* eMax;
  QPushButton* bBrowseMax;
  QLabel* lAutomatic;
  TRadioGroup* rgUndefined;
  QCheckBox* cbInverted;
  QPushButton* bOK;
  QPushButton* bCancel;

 private:
  void ShowLogicState();
  TVectorItem* SelectedParameter() const;
  TLogicTool& tool_;
  TLogicItem item_;
  bool minClicked_ = false, maxClicked_ = false;
};

}  // namespace zyl
