// Screenshots of the segment tools' frames in the tool configuration dialog: the circle
// segmentor with a model picked from a run on drawn disks.
#include "Screenshots.h"

#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>

#include <cmath>
#include <string>

#include "checker/Checker.h"
#include "foundation/ArrBinding.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/segment/CircleSegmentor.h"
#include "tools/segment/SegmentToolsRegistration.h"
#include "tools/segment/ui/CircleSegmentorConfig.h"
#include "toolui/CheckerToolConfigDlg.h"

namespace {

using namespace zyl;

// Dark disks of diameter 30 on a light ground, with a notch in each.
void* DiskScene(int rows, int cols) {
  void* m = NewMatrAlign(GlobalArrState, kravik::t::uint8, rows, cols);
  kravik::_unchainArr(GlobalArrState, m);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      int v = 200;
      for (int i = 0; i < 3; ++i) {
        const double cx = 40 + 60 * i, cy = 50 + 55 * i;
        const double d = std::hypot(r - cx, c - cy);
        if (d <= 15 && !(r > cx + 5 && std::fabs(c - cy) < 3)) v = 50;
      }
      kravik::matrRow<uint8_t>(m, r)[c] = static_cast<uint8_t>(v);
    }
  return m;
}

QTabWidget* Tabs(QWidget* dlg, const char* name) { return dlg->findChild<QTabWidget*>(name); }
void Show(QTabWidget* tabs, const char* page) {
  if (!tabs) return;
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->widget(i)->objectName() == page) tabs->setCurrentIndex(i);
}

TChecker& CircleList() {
  static TChecker* list = [] {
    RegisterSegmentTools();
    RegisterSegmentToolFrames();
    auto* l = new TChecker;
    auto* cs = static_cast<TCircleSegmentor*>(l->AddTool(0, "TCircleSegmentor", "Circles"));
    cs->Polygons.SetPolygonText(cs->Polygons.Add(), "[(5;5)(5;195)(175;195)(175;5)]");
    void* scene = DiskScene(180, 200);
    cs->Execute(scene);
    kravik::_delArr(GlobalArrState, scene);
    return l;
  }();
  return *list;
}

QWidget* CircleDialog(const char* page, const char* sub = nullptr, const char* subsub = nullptr) {
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *CircleList().FindTool("Circles"));
  auto* f = dlg->findChild<TCircleSegmentorConfig*>();
  if (f && f->Slots().empty()) {
    f->aPM2PickNewExecute();
    f->K.Edit("ePickNo")->setText("2");
    f->aPM2PickNewExecute();
  }
  Show(dlg->Frame()->PageControl(), page);
  if (sub) Show(Tabs(dlg, "pcPolygonMatch"), sub);
  if (subsub) {
    Show(Tabs(dlg, "pcCircleMatch"), subsub);
    Show(Tabs(dlg, "pcPolygonMatch2"), subsub);
  }
  dlg->resize(980, 700);
  return dlg;
}

}  // namespace

ZYL_SCREENSHOT("TCircleSegmentorConfig", [] { return CircleDialog("tsSetup"); });
ZYL_SCREENSHOT("TCircleSegmentorConfig_Gradients", [] { return CircleDialog("tsGradients"); });
ZYL_SCREENSHOT("TCircleSegmentorConfig_Tracelines", [] { return CircleDialog("tsPolygonMatch", "tsCircleMatch", "tsTracelines"); });
ZYL_SCREENSHOT("TCircleSegmentorConfig_PolygonMatch",
               [] { return CircleDialog("tsPolygonMatch", "tsCircleMatch", "tsCirclePolygonMatch"); });
ZYL_SCREENSHOT("TCircleSegmentorConfig_Constraints",
               [] { return CircleDialog("tsPolygonMatch", "tsCircleMatch", "tsCircleConstraints"); });
ZYL_SCREENSHOT("TCircleSegmentorConfig_Models", [] { return CircleDialog("tsPolygonMatch", "tsAdditionalMatch", "tsPolygons"); });
ZYL_SCREENSHOT("TCircleSegmentorConfig_Tracelines2",
               [] { return CircleDialog("tsPolygonMatch", "tsAdditionalMatch", "tsTracelines2"); });
ZYL_SCREENSHOT("TCircleSegmentorConfig_PolygonMatch2",
               [] { return CircleDialog("tsPolygonMatch", "tsAdditionalMatch", "tsPolygonMatch2"); });
ZYL_SCREENSHOT("TCircleSegmentorConfig_Constraints2",
               [] { return CircleDialog("tsPolygonMatch", "tsAdditionalMatch", "tsConstraints2"); });
ZYL_SCREENSHOT("TCircleSegmentorConfig_Advanced", [] { return CircleDialog("tsAdvanced"); });
