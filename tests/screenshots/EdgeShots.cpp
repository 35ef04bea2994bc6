// Screenshots of the edge tools' frames in the tool configuration dialog.
#include "Screenshots.h"

#include <QTabWidget>

#include "checker/Checker.h"
#include "tools/edge/CircleGauger.h"
#include "tools/edge/EdgeToolsRegistration.h"
#include "tools/edge/LineFinder.h"
#include "tools/edge/SingleLineFinder.h"
#include "tools/edge/ui/CustomCurveDlg.h"
#include "tools/edge/ui/LineFinderConfig.h"
#include "toolui/CheckerToolConfigDlg.h"

namespace {

using namespace zyl;

TChecker& List() {
  static TChecker* list = [] {
    RegisterEdgeTools();
    RegisterEdgeToolFrames();
    auto* l = new TChecker;
    auto* f = static_cast<TLineFinder*>(l->AddTool(0, "TLineFinder", "Edges"));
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

QWidget* Dialog(const char* tool, int page) {
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *List().FindTool(tool));
  dlg->Frame()->PageControl()->setCurrentIndex(page);
  return dlg;
}

}  // namespace

ZYL_SCREENSHOT("TLineFinderConfig", [] { return Dialog("Edges", 1); });
ZYL_SCREENSHOT("TLineFinderConfig_Advanced", [] { return Dialog("Edges", 2); });
ZYL_SCREENSHOT("TLineFinderConfig_Constraints", [] { return Dialog("Edges", 3); });
ZYL_SCREENSHOT("TSingleLineFinderConfig", [] { return Dialog("Border", 1); });
ZYL_SCREENSHOT("TSingleLineFinderConfig_Advanced", [] { return Dialog("Border", 2); });
ZYL_SCREENSHOT("TSingleLineFinderConfig_Constraints", [] { return Dialog("Border", 3); });
ZYL_SCREENSHOT("TCustomCurveDlg", [] {
  auto* d = new TCustomCurveDlg;
  d->SetCurve("0 0 0 0.2 0.6 1 1 1 1 0.8 0.3 0 0");
  d->SetCenter(3.5);
  return d;
});
ZYL_SCREENSHOT("TRadialLineFinderConfig", [] {
  if (!List().FindTool("Fan")) List().AddTool(2, "TRadialLineFinder", "Fan");
  return Dialog("Fan", 1);
});
ZYL_SCREENSHOT("TArcialLineFinderConfig_Advanced", [] {
  if (!List().FindTool("Arcs")) List().AddTool(2, "TArcialLineFinder", "Arcs");
  return Dialog("Arcs", 2);
});
ZYL_SCREENSHOT("TCircleGaugerConfig", [] {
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
ZYL_SCREENSHOT("TRadialArcFinderConfig", [] {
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
