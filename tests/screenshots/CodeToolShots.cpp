// Screenshots of the code readers' frames in the tool dialog.
#include "Screenshots.h"

#include <QTabWidget>

#include "checker/Checker.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "tools/code/BarCodeReader.h"
#include "tools/code/CodeToolsRegistration.h"
#include "tools/code/EasyBarCode.h"
#include "tools/code/EasyMatrixCode.h"
#include "tools/code/ui/CodeToolFrames.h"
#include "toolui/CheckerToolConfigDlg.h"

namespace {

using namespace zyl;

// The list is a member and therefore exists before the constructor body runs; that body registers
// the classes first and then adds one tool per reader. The names "Label", "PartMark" and "Ean" are
// what the shots look up.
struct TCodeFixture {
  TChecker list;
  TCodeFixture() {
    RegisterCodeTools();
    RegisterCodeToolFrames();
    auto* bar = static_cast<TEasyBarCode*>(list.AddTool(0, "TEasyBarCode", "Label"));
    bar->WholePicture = false;
    bar->Center = {240, 320};
    bar->Size = {120, 300};
    bar->Angle = 5;
    auto* dm = static_cast<TEasyMatrixCode*>(list.AddTool(1, "TEasyMatrixCode", "PartMark"));
    dm->IncludeFamily = false;
    list.AddTool(2, "TBarCodeReader", "Ean");
  }
};

TCodeFixture& Fx() {
  static TCodeFixture* f = new TCodeFixture;  // shared by every shot, never freed
  return *f;
}

// Chooses the page by its object name, so reordering the tabs does not change the picture. An
// unknown tool gives a null pointer instead of a dialog; an unknown page leaves the frame on the
// tab it opened with.
QWidget* DialogOn(const char* toolName, const char* page) {
  TCustomCheckerTool* t = Fx().list.FindTool(toolName);
  if (!t) return nullptr;
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *t);
  QTabWidget* tabs = dlg->Frame()->PageControl();
  // The search starts at this dialog's frame, so "tsSetup" can be a page name in several frames
  // without confusion.
  if (QWidget* p = dlg->Frame()->findChild<QWidget*>(page)) tabs->setCurrentWidget(p);
  return dlg;
}

}  // namespace

ZYL_SCREENSHOT("TEasyBarCodeConfig", [] { return DialogOn("Label", "tsSetup"); });
ZYL_SCREENSHOT("TEasyBarCodeConfig_Symbologies", [] { return DialogOn("Label", "tsSymbologies"); });
ZYL_SCREENSHOT("TEasyMatrixCodeConfig", [] { return DialogOn("PartMark", "tsSetup"); });
ZYL_SCREENSHOT("TBarCodeReaderConfig", [] { return DialogOn("Ean", "tsSetup"); });
ZYL_SCREENSHOT("TBarCodeReaderConfig_Advanced", [] { return DialogOn("Ean", "tsAdvanced"); });
