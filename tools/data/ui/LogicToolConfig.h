// The logic tool's frame: the list of conditions (edited in TLogicParamDlg), the operator,
// the inversion and the manual override.  The rows hold copies of the conditions; applying
// replaces the tool's conditions by them.
#pragma once

#include "checker/ui/CustomCheckerToolConfig.h"
#include "tools/data/LogicTool.h"

class QRadioButton;

namespace zyl {

class TRadioGroup;

class TLogicToolConfig : public TCustomCheckerToolConfig {
  Q_OBJECT
 public:
  explicit TLogicToolConfig(QWidget* parent = nullptr);
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ControlsToTool() override;
  void Update() override;
  // Rebuilds the rows now (the frame also does it queued after every change).
  void RefreshRows();
  void UpdateActions();
  const TLogicItemList& Rows() const { return rows_; }

  void aNewExecute();
  void aEditExecute();
  void aDeleteExecute();

  QTreeWidget* lvItems;
  QAction* aNew;
  QAction* aEdit;
  QAction* aDelete;
  QPushButton* bNew;
  QPushButton* bEdit;
  QPushButton* bDelete;
  TRadioGroup* rgOperator;
  QCheckBox* cbInverted;
  QGroupBox* gbManual;
  QCheckBox* cbManual;
  QRadioButton* rbTrue;
  QRadioButton* rbFalse;

 private:
  void QueueRefresh();
  TLogicItemList rows_;
};

}  // namespace zyl
