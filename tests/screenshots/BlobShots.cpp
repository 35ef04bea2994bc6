// Screenshots of the blob tools' frames in the tool configuration dialog.
#include "Screenshots.h"

#include <QTabWidget>

#include "checker/Checker.h"
#include "tools/blob/Blob1.h"
#include "tools/blob/BlobToolsRegistration.h"
#include "tools/blob/ui/Blob1Config.h"
#include "toolui/CheckerToolConfigDlg.h"

namespace {

using namespace zyl;

TChecker& List() {
  static TChecker* list = [] {
    RegisterBlobTools();
    RegisterBlobToolFrames();
    auto* l = new TChecker;
    auto* b = static_cast<TBlob1*>(l->AddTool(0, "TBlob1", "Holes"));
    b->Center->X->Constant = 240, b->Center->Y->Constant = 320;
    b->Size->X->Constant = 200, b->Size->Y->Constant = 300;
    b->ThresholdMin->Constant = 128;
    b->Morph->Constant = "e1d1";
    b->ActiveMin->Constant = true;
    b->RangeMin->Constant = 25;
    return l;
  }();
  return *list;
}

QWidget* Dialog(int page) {
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *List().FindTool("Holes"));
  dlg->Frame()->PageControl()->setCurrentIndex(page);
  return dlg;
}

}  // namespace

ZYL_SCREENSHOT("TBlob1Config", [] { return Dialog(1); });
ZYL_SCREENSHOT("TBlob1Config_Visualisation", [] { return Dialog(2); });
ZYL_SCREENSHOT("TBlobToolConfig", [] {
  TCustomCheckerTool* t = List().FindTool("Plain");
  if (!t) t = List().AddTool(1, "TBlobTool", "Plain");
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *t);
  dlg->Frame()->PageControl()->setCurrentIndex(1);
  return dlg;
});
