// Screenshots of the wafer tools' frames in the tool configuration dialog.
#include "Screenshots.h"

#include <QTabWidget>

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "toolui/CheckerToolConfigDlg.h"
#include "tools/edge/WaferToolsRegistration.h"
#include "tools/edge/ui/WaferToolsConfig.h"

namespace {

using namespace zyl;

// Builds one list with a tool of each wafer class on first use and returns the same list
// afterwards. Both registrations run before the first AddTool, which is given its class by name.
TChecker& List() {
  static TChecker* list = [] {
    RegisterWaferTools();
    RegisterWaferToolFrames();
    auto* l = new TChecker;
    // Added first and kept in a variable, because the tools in the loop refer to it.
    TCustomCheckerTool* wafer = l->AddTool(0, "TFindWaferTool", "Wafer");
    for (const char* c : {"TWaferEdgeFaultsTool", "TWaferSawMarkTool", "TWaferSurfaceFaultsTool", "TWaferSeparatorTool",
                          "TWaferProfile", "TWaferThickness", "TWaferSawMark3"}) {
      // The tool's name is its class name without the leading T: "TWaferProfile" gives
      // "WaferProfile". Adding at Count() puts these seven behind the wafer, at indexes 1 to 7.
      TCustomCheckerTool* t = l->AddTool(l->Count(), c, std::string(c).substr(1));
      // The thickness tool is the one that is left without a reference to the wafer; the other six
      // get it.
      if (std::string(c) != "TWaferThickness") t->SetReference(wafer);
    }
    return l;
  }();
  return *list;
}

// The dialog of the list's tool of that class, on a page.
QWidget* Dialog(const char* cls, int page) {
  TChecker& l = List();
  // Looks a tool up by class and not by name. The list has one tool per class, so the first match
  // is the right one. A class that was not added ends the loop and gives null.
  for (int i = 0; i < l.Count(); ++i)
    if (l.GetTool(i)->ClassName() == cls) {
      auto* dlg = new TCheckerToolConfigDlg(nullptr, *l.GetTool(i));
      dlg->Frame()->PageControl()->setCurrentIndex(page);
      return dlg;
    }
  return nullptr;
}

}  // namespace

ZYL_TOOL_SCREENSHOT("TFindWaferToolConfig", [] { return Dialog("TFindWaferTool", 1); });
ZYL_SCREENSHOT("TFindWaferToolConfig_Advanced", [] { return Dialog("TFindWaferTool", 2); });
ZYL_TOOL_SCREENSHOT("TWaferEdgeFaultsToolConfig", [] { return Dialog("TWaferEdgeFaultsTool", 1); });
ZYL_SCREENSHOT("TWaferEdgeFaultsToolConfig_Advanced", [] { return Dialog("TWaferEdgeFaultsTool", 2); });
ZYL_TOOL_SCREENSHOT("TWaferSawMarkToolConfig", [] { return Dialog("TWaferSawMarkTool", 1); });
ZYL_SCREENSHOT("TWaferSawMarkToolConfig_Advanced", [] { return Dialog("TWaferSawMarkTool", 2); });
ZYL_TOOL_SCREENSHOT("TWaferSurfaceFaultsToolConfig", [] { return Dialog("TWaferSurfaceFaultsTool", 1); });
ZYL_SCREENSHOT("TWaferSurfaceFaultsToolConfig_Advanced", [] { return Dialog("TWaferSurfaceFaultsTool", 2); });
ZYL_TOOL_SCREENSHOT("TWaferSeparatorToolConfig", [] { return Dialog("TWaferSeparatorTool", 1); });
ZYL_TOOL_SCREENSHOT("TWaferProfileConfig", [] { return Dialog("TWaferProfile", 1); });
// A page index has no fixed meaning across the tools: 2 is the offset calibration here but the
// advanced page for the saw mark tools, and 3 is the gain calibration here but the constraints
// page for TWaferSawMark3. A page inserted into a frame shifts the indexes after it.
ZYL_SCREENSHOT("TWaferProfileConfig_OffsetCalib", [] { return Dialog("TWaferProfile", 2); });
ZYL_SCREENSHOT("TWaferProfileConfig_GainCalib", [] { return Dialog("TWaferProfile", 3); });
ZYL_TOOL_SCREENSHOT("TWaferThicknessConfig", [] { return Dialog("TWaferThickness", 1); });
ZYL_TOOL_SCREENSHOT("TWaferSawMark3Config", [] { return Dialog("TWaferSawMark3", 1); });
ZYL_SCREENSHOT("TWaferSawMark3Config_Advanced", [] { return Dialog("TWaferSawMark3", 2); });
ZYL_SCREENSHOT("TWaferSawMark3Config_Constraints", [] { return Dialog("TWaferSawMark3", 3); });
