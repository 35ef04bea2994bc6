// Screenshots of the polygon matching and polyline fault tools' frames in the tool
// configuration dialog.
#include "Screenshots.h"

#include <QCheckBox>
#include <QTabWidget>

#include <string>

#include "checker/Checker.h"
#include "checker/PolygonList.h"
#include "tools/polygon/PolyLineEdgeFaults.h"
#include "tools/polygon/PolyLineEdgeFaults2.h"
#include "tools/polygon/PolygonToolBase.h"
#include "tools/polygon/PolygonToolsRegistration.h"
#include "tools/polygon/ui/PolygonFrameBase.h"
#include "toolui/CheckerToolConfigDlg.h"

namespace {

using namespace zyl;

// One tool of each class with two polygons: a closed square and an open line.
TChecker& List() {
  // Runs once; every shot then opens its dialog on these same tools, so a setting changed by one
  // shot stays changed for the next.
  static TChecker* list = [] {
    RegisterPolygonTools();
    RegisterPolygonFrames();
    auto* l = new TChecker;
    int i = 0;
    for (const char* cls : {"TPolygonMatch", "TPolygonMatch2", "TPolygonMatch3", "TPolyLineEdgeFaults2", "TPolyLineEdgeFaults"}) {
      // cls + 1 skips the leading T, so "TPolygonMatch" becomes the tool "PolygonMatch". The shots
      // below look the tools up by these shortened names.
      auto* t = dynamic_cast<TPolygonToolBase*>(l->AddTool(i++, cls, std::string(cls + 1)));
      // The cast gives null both when no tool was made and when it has no polygon list of this
      // kind; such a class is passed over, and its shot may then find no tool.
      if (!t) continue;
      // Add makes an empty polygon and returns its index, which SetPolygonText then fills. Square
      // brackets write the closed square, with sides of 200; braces on the next line write the
      // open one.
      t->Polygons().SetPolygonText(t->Polygons().Add(), "[(100;100)(100;300)(300;300)(300;100)]");
      t->Polygons().SetPolygonText(t->Polygons().Add(), "{(350;100)(350;300)}");
    }
    return l;
  }();
  return *list;
}

// The dialog of the tool on a page (and inner page) of its frame.
QWidget* Dialog(const char* tool, const char* page, const char* inner = nullptr, const char* innerTabs = nullptr) {
  // Only looks the tool up and never adds one, so a name that List did not make gives null.
  TCustomCheckerTool* t = List().FindTool(tool);
  if (!t) return nullptr;
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *t);
  QTabWidget* pages = dlg->Frame()->PageControl();
  // Pages are matched by object name, so a shot survives a change in the order of the tabs. If no
  // name matches, the page the dialog opened with stays in front.
  for (int i = 0; i < pages->count(); ++i)
    if (pages->widget(i)->objectName() == page) pages->setCurrentIndex(i);
  // The inner page needs both names: innerTabs finds the nested tab widget, inner the page in it.
  // The search covers the whole dialog, not just the page chosen above.
  if (inner && innerTabs)
    if (auto* sub = dlg->findChild<QTabWidget*>(innerTabs))
      for (int i = 0; i < sub->count(); ++i)
        if (sub->widget(i)->objectName() == inner) sub->setCurrentIndex(i);
  // One fixed size for all shots of this file, whatever size the frame would ask for.
  dlg->resize(1000, 780);
  return dlg;
}

}  // namespace

ZYL_TOOL_SCREENSHOT("TPolygonMatchConfig", [] { return Dialog("PolygonMatch", "tsSetup"); });
ZYL_SCREENSHOT("TPolygonMatchConfig_Advanced", [] { return Dialog("PolygonMatch", "tsAdvanced"); });
ZYL_SCREENSHOT("TPolygonMatchConfig_Advanced2", [] { return Dialog("PolygonMatch", "tsAdvanced2"); });
ZYL_SCREENSHOT("TPolygonMatchConfig_Polygons", [] { return Dialog("PolygonMatch", "tsPolygons"); });
// Shows the same outer page as the shot before it, with an inner page chosen as well.
ZYL_SCREENSHOT("TPolygonMatchConfig_AddPolygon",
               [] { return Dialog("PolygonMatch", "tsPolygons", "tsAddpolygon", "pcPolygons"); });
ZYL_TOOL_SCREENSHOT("TPolygonMatch2Config", [] { return Dialog("PolygonMatch2", "tsSetup"); });
ZYL_SCREENSHOT("TPolygonMatch2Config_Match", [] { return Dialog("PolygonMatch2", "tsAdvanced", "tsMatch", "pcAdvanced"); });
ZYL_SCREENSHOT("TPolygonMatch2Config_Search",
               [] { return Dialog("PolygonMatch2", "tsAdvanced", "tsInitialsearch", "pcAdvanced"); });
ZYL_SCREENSHOT("TPolygonMatch2Config_Polygons", [] { return Dialog("PolygonMatch2", "tsPolygons"); });
ZYL_TOOL_SCREENSHOT("TPolygonMatch3Config", [] { return Dialog("PolygonMatch3", "tsSetup"); });
ZYL_SCREENSHOT("TPolygonMatch3Config_Match", [] { return Dialog("PolygonMatch3", "tsAdvanced", "tsMatch", "pcAdvanced"); });
ZYL_SCREENSHOT("TPolygonMatch3Config_Search", [] {
  QWidget* dlg = Dialog("PolygonMatch3", "tsAdvanced", "tsSearch", "pcAdvanced");
  // the search on, with separate scale factors
  for (const char* n : {"cbEnableSearch", "cbSplitScale", "cbEnableScaleX"})
    if (auto* c = dlg->findChild<QCheckBox*>(n)) c->setChecked(true);
  return dlg;
});
ZYL_SCREENSHOT("TPolygonMatch3Config_Advanced2", [] { return Dialog("PolygonMatch3", "tsAdvanced2"); });
ZYL_SCREENSHOT("TPolygonMatch3Config_Polygons", [] { return Dialog("PolygonMatch3", "tsPolygons"); });
ZYL_TOOL_SCREENSHOT("TPolyLineEdgeFaults2Config", [] {
  // with offsets, so that their group shows
  if (auto* t = dynamic_cast<TPolyLineEdgeFaults2*>(List().FindTool("PolyLineEdgeFaults2"))) t->OffsetIsZero = false;
  return Dialog("PolyLineEdgeFaults2", "tsSetup");
});
ZYL_SCREENSHOT("TPolyLineEdgeFaults2Config_Polygons", [] { return Dialog("PolyLineEdgeFaults2", "tsPolygons"); });
ZYL_SCREENSHOT("TPolyLineEdgeFaults2Config_Advanced1",
               [] { return Dialog("PolyLineEdgeFaults2", "tsAdvanced", "tsAdvanced1", "pcAdvanced"); });
ZYL_SCREENSHOT("TPolyLineEdgeFaults2Config_Advanced2",
               [] { return Dialog("PolyLineEdgeFaults2", "tsAdvanced", "tsAdvanced2", "pcAdvanced"); });
// The three Advanced shots of this tool differ only in the inner page.
ZYL_SCREENSHOT("TPolyLineEdgeFaults2Config_Classification",
               [] { return Dialog("PolyLineEdgeFaults2", "tsAdvanced", "tsFeatureclassification", "pcAdvanced"); });
ZYL_TOOL_SCREENSHOT("TPolyLineEdgeFaultsConfig", [] {
  // The same preparation for the other edge fault class, which is cast to its own type to reach
  // the flag.
  if (auto* t = dynamic_cast<TPolyLineEdgeFaults*>(List().FindTool("PolyLineEdgeFaults"))) t->OffsetIsZero = false;
  return Dialog("PolyLineEdgeFaults", "tsSetup");
});
ZYL_SCREENSHOT("TPolyLineEdgeFaultsConfig_Advanced", [] { return Dialog("PolyLineEdgeFaults", "tsAdvanced"); });
ZYL_SCREENSHOT("TPolyLineEdgeFaultsConfig_Polygons", [] { return Dialog("PolyLineEdgeFaults", "tsPolygons"); });
