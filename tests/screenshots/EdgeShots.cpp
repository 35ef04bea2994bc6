// Screenshots of the edge tools' frames in the tool configuration dialog.
#include "Screenshots.h"

#include <QTabWidget>

#include "checker/Checker.h"
#include "tools/edge/CircleGauger.h"
#include "tools/edge/EdgeToolsRegistration.h"
#include "tools/edge/LineFinder.h"
#include "tools/edge/LineFinder2.h"
#include "tools/edge/MultiArcFinder.h"
#include "tools/edge/SingleLineFinder.h"
#include "tools/edge/ui/CustomCurveDlg.h"
#include "tools/edge/ui/LineFinderConfig.h"
#include "toolui/CheckerToolConfigDlg.h"

namespace {

using namespace zyl;

// One list serves the shots below and lives until the process ends. Several of them add tools to
// it, so its contents depend on which shots have already run; tools are therefore looked up by
// name and not by position.
TChecker& List() {
  static TChecker* list = [] {
    // Both registrations precede the first AddTool, which takes the class as text; the second one
    // covers the frames that the dialogs show.
    RegisterEdgeTools();
    RegisterEdgeToolFrames();
    auto* l = new TChecker;
    auto* f = static_cast<TLineFinder*>(l->AddTool(0, "TLineFinder", "Edges"));
    // This finder holds plain values, whereas the single line finder below is set through the
    // Constant of each of its parameters.
    f->Center = XYf{240, 320};
    f->Width = 120;
    f->Length = 40;
    f->Angle = 30;
    auto* s = static_cast<TSingleLineFinder*>(l->AddTool(1, "TSingleLineFinder", "Border"));
    s->Center->X->Constant = 200, s->Center->Y->Constant = 150;
    s->Size->X->Constant = 80;
    s->EdgeMode->Constant = 2;
    return l;
  }();
  return *list;
}

// The result of FindTool is dereferenced unchecked, so the named tool must already be in the list.
// "Edges" and "Border" come with the list; other callers add theirs first.
QWidget* Dialog(const char* tool, int page) {
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *List().FindTool(tool));
  dlg->Frame()->PageControl()->setCurrentIndex(page);
  return dlg;
}

}  // namespace

ZYL_TOOL_SCREENSHOT("TLineFinderConfig", [] { return Dialog("Edges", 1); });
ZYL_SCREENSHOT("TLineFinderConfig_Advanced", [] { return Dialog("Edges", 2); });
ZYL_SCREENSHOT("TLineFinderConfig_Constraints", [] { return Dialog("Edges", 3); });
ZYL_TOOL_SCREENSHOT("TSingleLineFinderConfig", [] { return Dialog("Border", 1); });
ZYL_SCREENSHOT("TSingleLineFinderConfig_Advanced", [] { return Dialog("Border", 2); });
ZYL_SCREENSHOT("TSingleLineFinderConfig_Constraints", [] { return Dialog("Border", 3); });
ZYL_SCREENSHOT("TCustomCurveDlg", [] {
  auto* d = new TCustomCurveDlg;
  d->SetCurve("0 0 0 0.2 0.6 1 1 1 1 0.8 0.3 0 0");
  d->SetCenter(3.5);
  return d;
});
// The tool is added on first use, so the shot works alone or in any order and a repeat doesn't add
// a second "Fan". Position 2 lies just behind the two tools the list starts with.
ZYL_TOOL_SCREENSHOT("TRadialLineFinderConfig", [] {
  if (!List().FindTool("Fan")) List().AddTool(2, "TRadialLineFinder", "Fan");
  return Dialog("Fan", 1);
});
ZYL_SCREENSHOT("TArcialLineFinderConfig_Advanced", [] {
  if (!List().FindTool("Arcs")) List().AddTool(2, "TArcialLineFinder", "Arcs");
  return Dialog("Arcs", 2);
});
ZYL_TOOL_SCREENSHOT("TCircleGaugerConfig", [] {
  // The centre is set only when the tool is added here; a "Ring" already in the list keeps the
  // settings it has.
  if (!List().FindTool("Ring")) {
    auto* g = static_cast<TCircleGauger*>(List().AddTool(2, "TCircleGauger", "Ring"));
    g->Center->X->Constant = 320, g->Center->Y->Constant = 240;
  }
  return Dialog("Ring", 1);
});
ZYL_SCREENSHOT("TCircleGaugerConfig_Advanced", [] {
  if (!List().FindTool("Ring")) List().AddTool(2, "TCircleGauger", "Ring");
  return Dialog("Ring", 2);
});
// The three arc shots share one tool named "Arc": whichever runs first adds it, and the others
// find it by name.
ZYL_TOOL_SCREENSHOT("TRadialArcFinderConfig", [] {
  if (!List().FindTool("Arc")) List().AddTool(2, "TRadialArcFinder", "Arc");
  return Dialog("Arc", 1);
});
ZYL_SCREENSHOT("TRadialArcFinderConfig_Advanced", [] {
  if (!List().FindTool("Arc")) List().AddTool(2, "TRadialArcFinder", "Arc");
  return Dialog("Arc", 2);
});
ZYL_SCREENSHOT("TRadialArcFinderConfig_Constraints", [] {
  if (!List().FindTool("Arc")) List().AddTool(2, "TRadialArcFinder", "Arc");
  return Dialog("Arc", 3);
});

namespace {

// The line finder 2 with a taught classifier; its constraints page shows inner page `inner`.
QWidget* LineFinder2Dialog(int page, int inner) {
  // The guard covers the teaching as well as the tool. Without it each of the five shots would add
  // the two classes and their references again.
  if (!List().FindTool("Lines")) {
    auto* t = static_cast<TLineFinder2*>(List().AddTool(2, "TLineFinder2", "Lines"));
    t->Center->X->Constant = 240, t->Center->Y->Constant = 200;
    TFeatureClass* c = t->Features().AddClass("Edge");
    c->DisplayColor = 0x00C000;
    // A reference has ten values in the feature order that FeatureShots.cpp lists for
    // TLineFinder2. This one has length 120.5, gradient 61.2 and 21 points, and its centre
    // (240.2;199.8) lies close to the tool's own centre at (240;200).
    c->AddReference({120.5f, 0.4f, 0.4f, 61.2f, 0.21f, 21, 0, 21, 240.2f, 199.8f}, "001");
    c->AddReference({118.0f, -0.3f, -0.3f, 58.9f, 0.25f, 21, 1, 20, 241.0f, 201.5f}, "002");
    t->Features().AddClass("Scratch")->AddReference({30.2f, 44.0f, 44.0f, 12.5f, 1.4f, 6, 2, 5, 200, 180}, "001");
  }
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *List().FindTool("Lines"));
  dlg->Frame()->PageControl()->setCurrentIndex(page);
  // The inner tabs are found by object name anywhere in the dialog; if they are missing, the shot
  // is taken without switching. `inner` matters for page 3, and the shots of pages 1 and 2 pass 0.
  if (auto* tabs = dlg->findChild<QTabWidget*>("pcConstraints")) tabs->setCurrentIndex(inner);
  return dlg;
}

}  // namespace

ZYL_TOOL_SCREENSHOT("TLineFinder2Config", [] { return LineFinder2Dialog(1, 0); });
ZYL_SCREENSHOT("TLineFinder2Config_Advanced", [] { return LineFinder2Dialog(2, 0); });
ZYL_SCREENSHOT("TLineFinder2Config_Constraints", [] { return LineFinder2Dialog(3, 0); });
ZYL_SCREENSHOT("TLineFinder2Config_Classification", [] { return LineFinder2Dialog(3, 1); });
ZYL_SCREENSHOT("TLineFinder2Config_Statistics", [] { return LineFinder2Dialog(3, 2); });

namespace {

QWidget* MultiArcDialog(int page) {
  if (!List().FindTool("Holes")) {
    auto* t = static_cast<TMultiArcFinder*>(List().AddTool(2, "TMultiArcFinder", "Holes"));
    // Add() creates the polygon and returns the index that SetPolygonText then fills. The first
    // text holds three points along y = 100, the second two along y = 250.
    t->Polygons().SetPolygonText(t->Polygons().Add(), "((100;100)(200;100)(300;100))");
    t->Polygons().SetPolygonText(t->Polygons().Add(), "((100;250)(200;250))");
  }
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *List().FindTool("Holes"));
  dlg->Frame()->PageControl()->setCurrentIndex(page);
  return dlg;
}

}  // namespace

ZYL_TOOL_SCREENSHOT("TMultiArcFinderConfig", [] { return MultiArcDialog(1); });
ZYL_SCREENSHOT("TMultiArcFinderConfig_Advanced", [] { return MultiArcDialog(2); });
