/*
 * Builds the polygon list editor and some smaller polygon and line editors on their own, without a
 * checker, and fills them with fixed sample values. Each shot makes a new widget and returns it to
 * the screenshot macro. The shots share no state, so their order does not matter.
 */
#include "Screenshots.h"

#include "checker/PolygonList.h"
#include "checker/ui/CustomTraceDlg.h"
#include "checker/ui/PolygonListEdit.h"

namespace {

ZYL_SCREENSHOT("TStrArrEdit4", [] {
  auto* edit = new zyl::TStrArrEdit4;
  zyl::TXPolygonList list;
  list.SetPolygonText(list.Add(), "((10;10)(120;10)(120;80)(10;80))");
  list.SetPolygonText(list.Add(), "[(200;40)(260;20)(300;90)(230;120)]");
  // Polygons are addressed by position from 0, so this needs the second Add to have happened.
  list.SetCustomTrace(1, zyl::floatArr{4, 1, 0, 10, 5, 1, -10, 10, 1, 3, 1, 1, 1, 0, 50, 20, 0, 0, 0, 0, 150});
  list.SetPolygonText(list.Add(), "((40;150)(90;150)(65;200))");
  list.SetCustomMatch(2, zyl::floatArr{4, 1, 80, 0});
  list.SetActive(2, false);
  edit->SetGridVisible(true);
  edit->SetPolygons(&list);
  edit->resize(520, 400);
  return edit;
});

ZYL_SCREENSHOT("TRegularGridDlg", [] {
  auto* dlg = new zyl::TRegularGridDlg;
  dlg->SetGridText("((3;4)(0;0)(300;400)(-10;-10))");
  return dlg;
});

ZYL_SCREENSHOT("TLin2fConfig", [] {
  auto* f = new zyl::TLin2fConfig;
  f->SetCenterMode(true);
  f->SetLine(zyl::Lin2f{{20, 30}, {80, 60}});
  return f;
});

ZYL_SCREENSHOT("TCustomTraceDlg4", [] {
  auto* dlg = new zyl::TCustomTraceDlg4;
  const zyl::floatArr defaults{4, 0, 0, 10, 5, 1, -10, 10, 1, 3, 1, 1, 1, 0, 50, 20, 0, 0, 0, 0, 150};
  // Starting from a copy, only two entries differ from the defaults that the dialog is also given.
  zyl::floatArr own = defaults;
  own[1] = 1;   // closed
  own[18] = 3;  // nearest edge
  dlg->SetDefault(zyl::PolygonFloatsToText(defaults));
  dlg->SetValues(zyl::PolygonFloatsToText(own));
  return dlg;
});

ZYL_SCREENSHOT("TCustomMatchDlg4", [] {
  auto* dlg = new zyl::TCustomMatchDlg4;
  dlg->SetDefault(zyl::PolygonFloatsToText({4, 0, 60, 0}));
  dlg->SetValues(zyl::PolygonFloatsToText({4, 1, 75, 0}));
  return dlg;
});

}  // namespace
