// Screenshots of the frames of the tools that measure through the edge tool library, the width
// gauger and the angle tool, in the tool configuration dialog.
#include "Screenshots.h"

#include <QTabWidget>

#include "checker/Checker.h"
#include "tools/edge/EdgeFinderTool.h"
#include "tools/edge/EdgeToolsRegistration.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "toolui/CheckerToolConfigDlg.h"

namespace {

using namespace zyl;

// Built on the first call and kept until the process ends, so the dialogs share one list and its
// tools outlive them.
TChecker& List() {
  static TChecker* list = [] {
    // Tools are created below from class names given as text, so the classes are registered first.
    RegisterEdgeTools();
    auto* l = new TChecker;
    auto* e = static_cast<TEdgeFinderTool*>(l->AddTool(0, "TEdgeFinderTool", "Edges"));
    e->Baseline = Lin2f{{120, 200}, {0, 160}};
    // Each tool goes to the end of the list and is named after its class without the leading T:
    // "TWidthGauger" becomes "WidthGauger".
    for (const char* c : {"TLineEdgeFinderTool", "TLineEdgeCaliperTool", "TLineEdgeFaultsTool", "TWidthGauger", "TAngle"})
      l->AddTool(l->Count(), c, std::string(c).substr(1));
    return l;
  }();
  return *list;
}

// The dialog of the list's tool of that class, on a page.
QWidget* Dialog(const char* cls, int page) {
  // Takes the first tool whose class matches, so a second tool of the same class would not be
  // reached. A class that isn't in the list gives null instead of a dialog.
  TChecker& l = List();
  for (int i = 0; i < l.Count(); ++i)
    if (l.GetTool(i)->ClassName() == cls) {
      auto* dlg = new TCheckerToolConfigDlg(nullptr, *l.GetTool(i));
      dlg->Frame()->PageControl()->setCurrentIndex(page);
      return dlg;
    }
  return nullptr;
}

}  // namespace

// Page numbers are tab indexes. In these shots 1 goes without a suffix and 2 is the advanced page.
ZYL_SCREENSHOT("TEdgeFinderToolConfig", [] { return Dialog("TEdgeFinderTool", 1); });
ZYL_SCREENSHOT("TEdgeFinderToolConfig_Advanced", [] { return Dialog("TEdgeFinderTool", 2); });
ZYL_SCREENSHOT("TLineEdgeFinderToolConfig", [] { return Dialog("TLineEdgeFinderTool", 1); });
ZYL_SCREENSHOT("TLineEdgeFinderToolConfig_Advanced", [] { return Dialog("TLineEdgeFinderTool", 2); });
ZYL_SCREENSHOT("TLineEdgeCaliperToolConfig", [] { return Dialog("TLineEdgeCaliperTool", 1); });
ZYL_SCREENSHOT("TLineEdgeCaliperToolConfig_Advanced", [] { return Dialog("TLineEdgeCaliperTool", 2); });
ZYL_SCREENSHOT("TLineEdgeFaultsToolConfig", [] { return Dialog("TLineEdgeFaultsTool", 1); });
ZYL_SCREENSHOT("TLineEdgeFaultsToolConfig_Advanced", [] { return Dialog("TLineEdgeFaultsTool", 2); });
// What index 3 shows depends on the tool: the visualisation page here, the constraints page for
// TWidthGauger below.
ZYL_SCREENSHOT("TEdgeFinderToolConfig_Visualisation", [] { return Dialog("TEdgeFinderTool", 3); });
ZYL_SCREENSHOT("TWidthGaugerConfig", [] { return Dialog("TWidthGauger", 1); });
ZYL_SCREENSHOT("TWidthGaugerConfig_Advanced", [] { return Dialog("TWidthGauger", 2); });
ZYL_SCREENSHOT("TWidthGaugerConfig_Constraints", [] { return Dialog("TWidthGauger", 3); });
ZYL_SCREENSHOT("TAngleConfig", [] { return Dialog("TAngle", 1); });
