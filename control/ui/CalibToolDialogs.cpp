#include "control/ui/CalibToolDialogs.h"

#include <QTabWidget>

#include "checker/ui/CustomCheckerToolConfig.h"
#include "foundation/ui/RadioGroup.h"
#include "tools/calib/ui/CameraCalibratorDlg.h"
#include "toolui/CheckerToolConfigDlg.h"

namespace zyl {

namespace {

// The calibration dialog shows the tool's graphics itself, so the dialog has no "General"
// page and no visualisation choice.
std::unique_ptr<QDialog> HostedToolDialog(QWidget* owner, TCustomCheckerTool& tool, std::function<void()> onApply) {
  auto dlg = std::make_unique<TCheckerToolConfigDlg>(owner, tool);
  if (TCustomCheckerToolConfig* frame = dlg->Frame())
    frame->PageControl()->setTabVisible(frame->PageControl()->indexOf(frame->tsGeneral), false);
  dlg->rgVisibility->hide();
  dlg->OnApply = [onApply = std::move(onApply)](TCheckerToolConfigDlg&, TCustomCheckerTool&, bool) {
    if (onApply) onApply();
  };
  dlg->SetVisualization(2);
  return dlg;
}

}  // namespace

void InstallCalibToolDialogs() {
  if (!TCameraCalibratorDlg::ToolDialogFactory) TCameraCalibratorDlg::ToolDialogFactory = HostedToolDialog;
}

}  // namespace zyl
