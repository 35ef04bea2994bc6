// Screenshots of the segment tools' frames in the tool configuration dialog: the circle
// segmentor with a model picked from a run on drawn disks, the rectangle segmentor, the gap
// finder with two search lines and its gap dialog.
#include "Screenshots.h"

#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>

#include <cmath>
#include <string>

#include "checker/Checker.h"
#include "foundation/ArrBinding.h"
#include "foundation/TextForms.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/segment/CircleSegmentor.h"
#include "tools/segment/PolyLineGapFinder.h"
#include "tools/segment/RectangleSegmentor.h"
#include "tools/segment/SegmentToolsRegistration.h"
#include "tools/segment/ui/CircleSegmentorConfig.h"
#include "tools/segment/ui/CustomGapDialog4.h"
#include "toolui/CheckerToolConfigDlg.h"

namespace {

using namespace zyl;

// Dark disks of diameter 30 on a light ground, with a notch in each.
void* DiskScene(int rows, int cols) {
  void* m = NewMatrAlign(GlobalArrState, kravik::t::uint8, rows, cols);
  // Takes the array off the chain, so it is the caller who must release it with _delArr, as
  // CircleList does after the run.
  kravik::_unchainArr(GlobalArrState, m);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      int v = 200;
      for (int i = 0; i < 3; ++i) {
        // cx counts rows and cy columns. The centres lie at (40, 50), (100, 105) and (160, 160),
        // so with radius 15 the lowest disk ends at row 175 and needs at least 176 rows.
        const double cx = 40 + 60 * i, cy = 50 + 55 * i;
        const double d = std::hypot(r - cx, c - cy);
        // The notch is five columns wide and starts more than five rows below the centre; there
        // the light ground of 200 is kept.
        if (d <= 15 && !(r > cx + 5 && std::fabs(c - cy) < 3)) v = 50;
      }
      kravik::matrRow<uint8_t>(m, r)[c] = static_cast<uint8_t>(v);
    }
  return m;
}

// Answers nullptr when the dialog has no tab widget of that name, which Show accepts.
QTabWidget* Tabs(QWidget* dlg, const char* name) { return dlg->findChild<QTabWidget*>(name); }
// The page is found by its object name, not by the caption on the tab. Without a match the current
// page stays as it is.
void Show(QTabWidget* tabs, const char* page) {
  if (!tabs) return;
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->widget(i)->objectName() == page) tabs->setCurrentIndex(i);
}

TChecker& CircleList() {
  // The lambda runs once, at the first circle shot; later shots get the same list. It is never
  // deleted, so the tool outlives the dialogs opened on it.
  static TChecker* list = [] {
    // Tools are created by class name, so the classes are registered before AddTool is called, and
    // the frames before a dialog needs them.
    RegisterSegmentTools();
    RegisterSegmentToolFrames();
    auto* l = new TChecker;
    auto* cs = static_cast<TCircleSegmentor*>(l->AddTool(0, "TCircleSegmentor", "Circles"));
    // The first number of each point is the row: the area covers rows 5 to 175 and columns 5 to
    // 195 of the 180 x 200 scene, which takes in all three disks.
    cs->Polygons.SetPolygonText(cs->Polygons.Add(), "[(5;5)(5;195)(175;195)(175;5)]");
    void* scene = DiskScene(180, 200);
    // The run has to come before the dialog, because the models are picked from its result.
    cs->Execute(scene);
    kravik::_delArr(GlobalArrState, scene);
    return l;
  }();
  return *list;
}

QWidget* CircleDialog(const char* page, const char* sub = nullptr, const char* subsub = nullptr) {
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *CircleList().FindTool("Circles"));
  auto* f = dlg->findChild<TCircleSegmentorConfig*>();
  // The tool is shared by the circle shots, so models are picked only while there are none. The
  // first pick takes the number that already stands in the field, the second takes number 2.
  if (f && f->Slots().empty()) {
    f->aPM2PickNewExecute();
    f->K.Edit("ePickNo")->setText("2");
    f->aPM2PickNewExecute();
  }
  // The tabs are switched from the outside in: the page of the frame, then the tab on it, then the
  // tab inside that one.
  Show(dlg->Frame()->PageControl(), page);
  if (sub) Show(Tabs(dlg, "pcPolygonMatch"), sub);
  // The name is tried in both inner tab widgets, so the caller need not say which one holds the
  // page. The one without a match is left alone.
  if (subsub) {
    Show(Tabs(dlg, "pcCircleMatch"), subsub);
    Show(Tabs(dlg, "pcPolygonMatch2"), subsub);
  }
  dlg->resize(980, 700);
  return dlg;
}

// A rectangle segmentor run on a drawn bar.
QWidget* RectangleDialog(const char* page, const char* sub = nullptr) {
  // Built once and shared by the rectangle shots, so a setting changed through one dialog could
  // show up in the next.
  static TChecker* list = [] {
    RegisterSegmentTools();
    RegisterSegmentToolFrames();
    auto* l = new TChecker;
    auto* rs = static_cast<TRectangleSegmentor*>(l->AddTool(0, "TRectangleSegmentor", "Rectangles"));
    rs->Polygons.SetPolygonText(rs->Polygons.Add(), "[(5;5)(5;115)(95;115)(95;5)]");
    // The parameters are set by name, before the first dialog on this tool is built.
    rs->P.Set("Length", 40);
    rs->P.Set("Width", 20);
    rs->P.Set("UseGradientMax", 1);
    return l;
  }();
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *list->FindTool("Rectangles"));
  Show(dlg->Frame()->PageControl(), page);
  if (sub) Show(Tabs(dlg, "pcPolygonMatch"), sub);
  dlg->resize(980, 640);
  return dlg;
}

// A gap finder with two search lines, the second with its own settings, short gaps searched
// and the autofit settings shown.
QWidget* GapDialog(const char* page) {
  static TChecker* list = [] {
    RegisterSegmentTools();
    RegisterSegmentToolFrames();
    auto* l = new TChecker;
    auto* gf = static_cast<TPolyLineGapFinder*>(l->AddTool(0, "TPolyLineGapFinder", "Gaps"));
    gf->Polygons.SetPolygonText(gf->Polygons.Add(), "[(40;30)(40;140)]");
    // The index is kept because both the points and the custom settings have to go to the same
    // line.
    const int second = gf->Polygons.Add();
    gf->Polygons.SetPolygonText(second, "{(60;30)(80;90)(60;140)}");
    // A full set of 21 values, in the same layout as the lists in CustomGap. Only this line gets
    // its own set; the first one is left without.
    gf->Polygons.SetCustomTrace(second, {4, 0.5f, 3, 2, 1, 20, 1, 1, 3, 2, 1, 20, 0, 6.5f, 0, 0, 0, 0, 0, 0, 0});
    gf->P.Set("ShortSearch", 1);
    gf->P.Set("AutoFit", 1);
    gf->P.Set("WShow", 1);
    gf->P.SetText("Pathfile", "lines.txt");
    gf->P.SetText("Selection", "1-2");
    return l;
  }();
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *list->FindTool("Gaps"));
  Show(dlg->Frame()->PageControl(), page);
  dlg->resize(980, 640);
  return dlg;
}

QWidget* CustomGap() {
  auto* d = new TCustomGapDlg4;
  // Both texts are made from 21 values with the same format arguments. They differ in three
  // places: the second value is 1 against 0.5, the seventh 0 against 2, and the fourteenth 10
  // against 6.5.
  const std::string def = FloatArrToStr({4, 1, 3, 2, 1, 20, 0, 1, 3, 2, 1, 20, 0, 10, 0, 0, 0, 0, 0, 0, 0}, 2, 5);
  d->SetDefault(def);
  d->SetValues(FloatArrToStr({4, 0.5f, 3, 2, 1, 20, 2, 1, 3, 2, 1, 20, 0, 6.5f, 0, 0, 0, 0, 0, 0, 0}, 2, 5));
  return d;
}

}  // namespace

// This macro registers four shots, and each calls the lambda anew and so opens its own dialog. The
// variable behind a macro is named after its line, so two of them cannot share one line.
ZYL_TOOL_SCREENSHOT("TCircleSegmentorConfig", [] { return CircleDialog("tsSetup"); });
ZYL_SCREENSHOT("TCircleSegmentorConfig_Gradients", [] { return CircleDialog("tsGradients"); });
ZYL_SCREENSHOT("TCircleSegmentorConfig_Tracelines", [] { return CircleDialog("tsPolygonMatch", "tsCircleMatch", "tsTracelines"); });
ZYL_SCREENSHOT("TCircleSegmentorConfig_PolygonMatch",
               [] { return CircleDialog("tsPolygonMatch", "tsCircleMatch", "tsCirclePolygonMatch"); });
ZYL_SCREENSHOT("TCircleSegmentorConfig_Constraints",
               [] { return CircleDialog("tsPolygonMatch", "tsCircleMatch", "tsCircleConstraints"); });
// From here on the second tab is tsAdditionalMatch, so the third name is meant for a page of
// pcPolygonMatch2.
ZYL_SCREENSHOT("TCircleSegmentorConfig_Models", [] { return CircleDialog("tsPolygonMatch", "tsAdditionalMatch", "tsPolygons"); });
ZYL_SCREENSHOT("TCircleSegmentorConfig_Tracelines2",
               [] { return CircleDialog("tsPolygonMatch", "tsAdditionalMatch", "tsTracelines2"); });
ZYL_SCREENSHOT("TCircleSegmentorConfig_PolygonMatch2",
               [] { return CircleDialog("tsPolygonMatch", "tsAdditionalMatch", "tsPolygonMatch2"); });
ZYL_SCREENSHOT("TCircleSegmentorConfig_Constraints2",
               [] { return CircleDialog("tsPolygonMatch", "tsAdditionalMatch", "tsConstraints2"); });
ZYL_SCREENSHOT("TCircleSegmentorConfig_Advanced", [] { return CircleDialog("tsAdvanced"); });

ZYL_TOOL_SCREENSHOT("TRectangleSegmentorConfig", [] { return RectangleDialog("tsConfiguration"); });
ZYL_SCREENSHOT("TRectangleSegmentorConfig_Gradients", [] { return RectangleDialog("tsGradients"); });
// The comparison of page names is case-sensitive: this frame has tsTraceLines, the circle frame
// tsTracelines. The part of the shot name after the underscore only names the picture and selects
// nothing.
ZYL_SCREENSHOT("TRectangleSegmentorConfig_Tracelines", [] { return RectangleDialog("tsPM", "tsTraceLines"); });
ZYL_SCREENSHOT("TRectangleSegmentorConfig_PolygonMatch", [] { return RectangleDialog("tsPM", "TabSheet3"); });
ZYL_SCREENSHOT("TRectangleSegmentorConfig_Advanced", [] { return RectangleDialog("tsPM", "tsPMAdvanced"); });
ZYL_SCREENSHOT("TRectangleSegmentorConfig_Constraints", [] { return RectangleDialog("tsConstraints"); });

ZYL_TOOL_SCREENSHOT("TPolyLineGapFinderConfig", [] { return GapDialog("tsSetup"); });
ZYL_SCREENSHOT("TPolyLineGapFinderConfig_Advanced", [] { return GapDialog("tsAdvanced"); });
ZYL_SCREENSHOT("TPolyLineGapFinderConfig_SearchLines", [] { return GapDialog("tsPolygons"); });
// Shows the gap dialog by itself, without a tool or a configuration dialog around it.
ZYL_SCREENSHOT("TCustomGapDlg4", [] { return CustomGap(); });
