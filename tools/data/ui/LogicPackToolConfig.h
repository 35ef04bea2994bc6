// The logic pack tool's frame: the ordered list of logic tools with their inversion.  The
// rows hold copies of the items; applying replaces the tool's items by them.
#pragma once

#include "checker/ui/CustomCheckerToolConfig.h"
#include "tools/data/LogicPackTool.h"

namespace zyl {

class TLogicPackToolConfig : public TCustomCheckerToolConfig {
  Q_OBJECT
 public:
  explicit TLogicPackToolConfig(QWidget* parent = nullptr);
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ControlsToTool() override;
  void RefreshRows();
  void UpdateActions();
  const TLogicPackItemList& Rows() const { return rows_; }

  void aNewExecute();
  void aDeleteExecute();
  void aUpExecute();
  void aDownExecute();
  void aInvertExecute();

  QTreeWidget* lvItems;
  QAction* aNew;
  QAction* aDelete;
  QAction* aUp;
  QAction* aDown;
  QAction* aInvert;

 private:
  void Swap(int a, int b);
  TLogicPackItemList rows_;
};

}  // namespace zyl
