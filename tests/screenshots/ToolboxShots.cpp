// Screenshots of the toolbox family: the toolbox's frame on its pages, the data and tool
// import frames inside it, the Python script frame and the alias dialog.
#include "Screenshots.h"

#include <QListWidget>
#include <QTabWidget>

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "tools/data/DataToolsRegistration.h"
#include "tools/data/ExternalScalar.h"
#include "tools/external/ExternalPoint.h"
#include "tools/external/ExternalToolsRegistration.h"
#include "tools/toolbox/DataImport.h"
#include "tools/toolbox/PythonScript.h"
#include "tools/toolbox/ToolBox.h"
#include "tools/toolbox/ToolImport.h"
#include "tools/toolbox/ToolboxToolsRegistration.h"
#include "tools/toolbox/ui/ParameterAliasView.h"
#include "tools/toolbox/ui/ToolBoxConfig.h"
#include "tools/toolbox/ui/ToolboxToolFrames.h"
#include "toolui/CheckerToolConfigDlg.h"
#include "toolui/ToolListViewRegistration.h"

namespace {

using namespace zyl;

// Builds an outer list holding Diameter and the toolbox Station, whose inner list holds four more
// tools. It is made once and shared, so a change made in one dialog is seen by the next.
TChecker& List() {
  static TChecker* list = [] {
    RegisterDataTools();
    RegisterExternalTools();
    RegisterToolboxTools();
    RegisterToolboxToolFrames();
    RegisterToolListView();
    auto* l = new TChecker;
    auto* d = static_cast<TExternalScalar*>(l->AddTool(0, "TExternalScalar", "Diameter"));
    d->SetValue(12.4);
    auto* box = static_cast<TToolBox*>(l->AddTool(1, "TToolBox", "Station"));
    box->Origo->X->Constant = 120;
    box->Origo->Y->Constant = 80;
    box->Rotation->Z->Constant = 15;
    // A reference to the box's own list: tools added through it go into the box and not into the
    // outer list.
    TChecker& in = box->InnerList();
    auto* imp = static_cast<TDataImport*>(in.AddTool(0, "TDataImport", "Inputs"));
    // Makes the outer Diameter.Value known inside the box as "Diameter". The script below reads it
    // as Inputs.Diameter, this tool's name plus the alias. BuildParameters follows, as it works
    // from the entries added so far.
    imp->Imports().Add("Diameter", 0, "Diameter.Value");
    imp->BuildParameters();
    // The same name as the outer scalar, which is possible because the two tools are in different
    // lists.
    in.AddTool(1, "TToolImport", "Diameter");
    auto* pt = static_cast<TExternalPoint*>(in.AddTool(2, "TExternalPoint", "Hole"));
    pt->SetValue({4, 6});
    auto* py = static_cast<TPythonScript*>(in.AddTool(3, "TPythonScript", "Check"));
    // With the outer value 12.4 the script would compute 12.4 / 2 = 6.2 and put it into its own
    // tool's Value, which the Radius export names below.
    py->SetLines({"# radius from the imported diameter", "r = GetValue('Inputs.Diameter') / 2",
                  "SetValue('Check.Value', r)"});
    // Exports name results of inner tools, so Check and Hole are added before this point.
    box->Exports().Add("Radius", 0, "Check.Value");
    box->Exports().Add("HolePos", 1, "Hole.Value");
    box->Exports().Add("Pass", 4, "");
    // Comes after the last Add so that all three exports are included.
    box->BuildExports();
    return l;
  }();
  return *list;
}

// Searches the inner list alone, so "Diameter" finds the import tool here and not the scalar
// outside the box.
TCustomCheckerTool* Inner(const char* name) {
  auto* box = static_cast<TToolBox*>(List().FindTool("Station"));
  return box->InnerList().FindTool(name);
}

// Opens a dialog and picks its pages by object name. A null tool gives null, so a failed lookup
// can be passed straight in. A page name that is not found leaves the current page showing.
QWidget* Dialog(TCustomCheckerTool* t, const char* page, const char* subPage = nullptr) {
  if (!t) return nullptr;
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *t);
  QTabWidget* pages = dlg->Frame()->PageControl();
  if (QWidget* w = pages->findChild<QWidget*>(page)) pages->setCurrentWidget(w);
  // Two levels are needed for pages inside the setup page. If either the pcSetup tabs or the named
  // page is missing, the step is skipped.
  if (subPage)
    if (auto* sub = dlg->Frame()->findChild<QTabWidget*>("pcSetup"))
      if (QWidget* w = sub->findChild<QWidget*>(subPage)) sub->setCurrentWidget(w);
  return dlg;
}

}  // namespace

ZYL_SCREENSHOT("TToolBoxConfig", [] { return Dialog(List().FindTool("Station"), "tsToolbox"); });
ZYL_SCREENSHOT("TToolBoxConfig_Exports", [] { return Dialog(List().FindTool("Station"), "tsSetup", "tsExports"); });
ZYL_SCREENSHOT("TToolBoxConfig_Placement", [] { return Dialog(List().FindTool("Station"), "tsSetup", "tsPlacement"); });
ZYL_SCREENSHOT("TToolBoxConfig_Visualisation",
               [] { return Dialog(List().FindTool("Station"), "tsSetup", "tsSetupVisualisation"); });
ZYL_SCREENSHOT("TDataImportConfig", [] { return Dialog(Inner("Inputs"), "tsSetup"); });
ZYL_SCREENSHOT("TToolImportConfig", [] { return Dialog(Inner("Diameter"), "tsSetup"); });
ZYL_SCREENSHOT("TPythonScriptConfig", [] { return Dialog(Inner("Check"), "tsSetup"); });
ZYL_SCREENSHOT("TParameterAliasDlg", [] {
  auto* box = static_cast<TToolBox*>(List().FindTool("Station"));
  // The callback does nothing, so accepting the dialog would not change the toolbox.
  auto* dlg = new TParameterAliasDlg(nullptr, [](const std::string&, int, const std::string&) {}, &box->InnerList(), false);
  // The tool row is chosen before the parameter row, since the parameters offered belong to a
  // tool. Counting from 0, index 3 in the inner list is Check.
  dlg->lvTools->setCurrentRow(3);
  dlg->lvParams->setCurrentRow(0);
  return dlg;
});
