// Screenshots of the external point, line and polygon tools' frames in the tool configuration
// dialog, over a small list with values set.
#include "Screenshots.h"

#include <QTabWidget>

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "tools/external/ExternalData.h"
#include "tools/external/ExternalDictionary.h"
#include "tools/external/ExternalLine.h"
#include "tools/external/ExternalPoint.h"
#include "tools/external/ExternalPolygon.h"
#include "tools/external/ExternalToolsRegistration.h"
#include "tools/external/ui/ExternalToolFrames.h"
#include "toolui/CheckerToolConfigDlg.h"

namespace {

using namespace zyl;

// The list is filled once, on the first call, and then shared by the shots for the life of the
// process. None of them adds tools later, so the names used here are the complete set that Dialog
// can find.
TChecker& List() {
  static TChecker* list = [] {
    RegisterExternalTools();
    RegisterExternalToolFrames();
    auto* l = new TChecker;
    auto* p = static_cast<TExternalPoint*>(l->AddTool(l->Count(), "TExternalPoint", "Datum"));
    // The initial value and the current value are set separately and differ, (120.5;64.25) against
    // (121;65), so the two can be told apart in the frame.
    p->InitialValue = {120.5f, 64.25f};
    p->SetValue({121, 65});
    auto* line = static_cast<TExternalLine*>(l->AddTool(l->Count(), "TExternalLine", "Edge"));
    line->InitialValue = {{20, 30}, {100, 40}};
    auto* poly = static_cast<TExternalPolygon*>(l->AddTool(l->Count(), "TExternalPolygon", "Zones"));
    poly->Polygons().SetPolygonText(poly->Polygons().Add(), "((10;10)(90;10)(90;60)(10;60))");
    poly->Polygons().SetPolygonText(poly->Polygons().Add(), "((120;20)(160;20)(140;50))");
    auto* poly2 = static_cast<TExternalPolygon2*>(l->AddTool(l->Count(), "TExternalPolygon2", "Masks"));
    poly2->Polygons().SetPolygonText(poly2->Polygons().Add(), "((0;0)(40;0)(40;30))");
    poly2->InitValueOnReset->Constant = true;
    auto* data = static_cast<TExternalData*>(l->AddTool(l->Count(), "TExternalData", "Recipe"));
    const struct {
      int type;
      const char* name;
      const char* text;
    } items[] = {{0, "Tolerance", "0.05"}, {3, "Batch", "A-1042"}, {1, "Datum", "(120;64)"},
                 {2, "Edge", "{(20;30)(100;0)}"}, {7, "Bore", "(80;60)(12.5)"}, {4, "Strict", "1"}};
    for (const auto& it : items) {
      auto item = std::make_unique<TExternalDataItem>();
      item->Type = static_cast<uint8_t>(it.type);
      item->Name = it.name;
      item->InitValue = it.text;
      // The item is filled in before this call because the move hands over its ownership and
      // leaves `item` empty.
      data->AddItem(std::move(item), true);
    }
    // Refers by name to an item from the table above, so it is set after the loop has added that
    // item.
    data->ChildRef = "Bore";
    auto* dict = static_cast<TExternalDictionary*>(l->AddTool(l->Count(), "TExternalDictionary", "Product"));
    // The text creates the entries, so it must come before the two calls below: one selects an
    // entry by its name, the other describes the entry at index 0. Values may be numbers or quoted
    // strings.
    dict->SetStringValue("Dictionary", "{'Red cap':1,'Blue cap':2,'Dark blue':'B 2'}");
    dict->SelectByName("Blue cap");
    dict->Dictionary().Item(0).Description = "Standard red closure";
    return l;
  }();
  return *list;
}

// The tool's dialog showing the page of that object name.
QWidget* Dialog(const char* name, const char* page) {
  // An unknown tool name gives null, so the dialog is never built on a missing tool.
  TCustomCheckerTool* t = List().FindTool(name);
  if (!t) return nullptr;
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *t);
  QTabWidget* pages = dlg->Frame()->PageControl();
  // Pages are found by object name and not by index, so their order may differ between frames. The
  // search has to be recursive, which findChild is by default, since a QTabWidget keeps its pages
  // inside an inner stacked widget. If the name isn't found, the dialog stays on the page it
  // opened with.
  if (QWidget* w = pages->findChild<QWidget*>(page)) pages->setCurrentWidget(w);
  return dlg;
}

}  // namespace

ZYL_SCREENSHOT("TExternalPointConfig", [] { return Dialog("Datum", "tsSetup"); });
ZYL_SCREENSHOT("TExternalLineConfig", [] { return Dialog("Edge", "tsSetup"); });
ZYL_SCREENSHOT("TExternalDataConfig", [] { return Dialog("Recipe", "tsSetup"); });
ZYL_SCREENSHOT("TExternalDictionaryConfig", [] { return Dialog("Product", "tsSetup"); });
ZYL_SCREENSHOT("TExternalPolygonConfig", [] { return Dialog("Zones", "tsSetup"); });
ZYL_SCREENSHOT("TExternalPolygon2Config", [] { return Dialog("Masks", "tsSetup"); });
