// Screenshots of the tool configuration UI: the dialog with each data tool's frame, the base
// frame's pages, the pickers, the template dialogs and the profile chart.
#include "Screenshots.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTreeWidget>

#include <cmath>

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "checker/DynVar.h"
#include "checker/ToolTemplates.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "checker/ui/OverlayColorSelector.h"
#include "checker/ui/ToolPickerDialogs.h"
#include "tools/data/DataToolsRegistration.h"
#include "tools/data/DummyTool.h"
#include "tools/data/ExternalScalar.h"
#include "tools/data/ExternalText.h"
#include "tools/data/LinearScaleTool.h"
#include "tools/data/LogicPackTool.h"
#include "tools/data/LogicTool.h"
#include "tools/data/SimpleMathTool.h"
#include "tools/data/ui/DataToolFrames.h"
#include "tools/data/ui/LogicParamDlg.h"
#include "toolui/CheckerToolConfigDlg.h"
#include "toolui/SampleDlg.h"
#include "toolui/ToolTemplateView.h"

namespace {

using namespace zyl;

// One tool list for every shot (lives as long as the program).
struct TFixture {
  // Declared before the list, whose constructor takes its address.
  TToolTemplateList templates;
  TChecker list{nullptr, &templates};
  std::vector<std::string> groups{"STATION1", "STATION2"};
  TFixture() {
    RegisterDataTools();
    RegisterDataToolFrames();
    // Set before TemplateFolder() is asked for below, and inside the temporary directory to keep
    // the shots' data out of other places.
    list.BasePath = QDir(shots::TempDir()).filePath("tools").toStdString();
    list.Groups = &groups;
    auto* num = static_cast<TExternalScalar*>(list.AddTool(0, "TExternalScalar", "Diameter"));
    num->SetValue(12.375);
    num->InitialValue = 12;
    auto* flag = static_cast<TExternalScalar*>(list.AddTool(1, "TExternalLogic", "PartPresent"));
    flag->SetValue(1);
    auto* txt = static_cast<TExternalText*>(list.AddTool(2, "TExternalText", "Batch"));
    txt->InitialValue = "A-1042";
    txt->SetText("A-1042");
    auto* logic = static_cast<TLogicTool*>(list.AddTool(3, "TLogicTool", "DiameterOk"));
    TLogicItem c1;
    // The condition points at the result item of Diameter, so that tool has to exist first. Its
    // value 12.375 lies within the limits 11.5 and 12.5.
    c1.Parameter = num->Results().FindItem("Value");
    c1.UseMinValue = c1.UseMaxValue = true;
    c1.MinValue = 11.5;
    c1.MaxValue = 12.5;
    TLogicItem c2;
    // The second condition reads PartPresent, set to 1 above, and leaves the limits as a new item
    // has them.
    c2.Parameter = flag->Results().FindItem("Value");
    logic->Items = {c1, c2};
    // Executed once so that the tool holds a result for its conditions. BatchOk below gets no
    // conditions and is not run.
    logic->Execute(nullptr);
    auto* logic2 = static_cast<TLogicTool*>(list.AddTool(4, "TLogicTool", "BatchOk"));
    auto* pack = static_cast<TLogicPackTool*>(list.AddTool(5, "TLogicPackTool", "Flags"));
    // The pack refers to the two logic tools by pointer, so both are added before it.
    pack->Items = {{logic, false}, {logic2, true}};
    auto* math = static_cast<TSimpleMathTool*>(list.AddTool(6, "TSimpleMathTool", "Radius"));
    // Divides the diameter by the fixed 2: 12.375 / 2 = 6.1875, which then goes to the rounding
    // step.
    math->ParamA = num->Results().FindItem("Value");
    math->ValueB = 2;
    math->Operator = TSimpleMathTool::opDiv;
    math->Step2 = TSimpleMathTool::s2Round;
    auto* scale = static_cast<TLinearScaleTool*>(list.AddTool(7, "TLinearScaleTool", "Millimetres"));
    // The input is given by the name "Value" alone, so the tool that it belongs to is set first.
    scale->SetReference(math);
    scale->SetInput("Value");
    scale->Coefficient->Constant = 0.05f;
    list.AddTool(8, "TGoto", "Repeat");
    list.AddTool(9, "TSeparator", "Section2");
    auto* dummy = static_cast<TDummyTool*>(list.AddTool(10, "TDummyTool", "Load"));
    dummy->OverlayItems().AddItem("Dummy.Lines", true, 0x00FF00);
    // The inner quotes are part of the text, as they are in the template descriptions below, where
    // two quoted strings are joined by a comma.
    dummy->Description = "\"Load generator for timing tests\"";
    // The order matters: the folder is set, the two templates are saved into it, and Refresh comes
    // last so that the list can pick up the new files.
    templates.SetFolder(list.TemplateFolder());
    SaveToolTemplate(*num, TemplateFileName(list.TemplateFolder(), "Diameter gauge"),
                     "\"Outer diameter\",\"in mm\"");
    SaveToolTemplate(*txt, TemplateFileName(list.TemplateFolder(), "Batch number"), "\"From PLC\"");
    templates.Refresh();
  }
};

TFixture& Fx() {
  static TFixture* f = new TFixture;  // shared by every shot, never freed
  return *f;
}

// Opens a new dialog on a tool of the shared fixture. An unknown name gives null and no dialog.
// Pages are chosen by index, and the default 1 is the one that most of the shots below want.
QWidget* DialogFor(const char* toolName, int page = 1) {
  TCustomCheckerTool* t = Fx().list.FindTool(toolName);
  if (!t) return nullptr;
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *t);
  dlg->Frame()->PageControl()->setCurrentIndex(page);
  return dlg;
}

ZYL_SCREENSHOT("TCheckerToolConfigDlg", [] { return DialogFor("Diameter", 0); });
ZYL_SCREENSHOT("TCustomCheckerToolConfig_Results", [] {
  QWidget* d = DialogFor("Radius");
  auto* dlg = static_cast<TCheckerToolConfigDlg*>(d);
  // Replaces the page that DialogFor chose by index. Going by the widget keeps this right even if
  // the number of pages before it changes.
  dlg->Frame()->PageControl()->setCurrentWidget(dlg->Frame()->tsResults);
  return d;
});
ZYL_SCREENSHOT("TCustomCheckerToolConfig_Scripts", [] {
  QWidget* d = DialogFor("Radius", 0);
  // Triggers the dialog's script action directly, as no user is there to do it. The cast holds
  // because DialogFor creates exactly this class, and "Radius" is in the fixture.
  static_cast<TCheckerToolConfigDlg*>(d)->aScriptsExecute();
  return d;
});
ZYL_SCREENSHOT("TLogicToolConfig", [] { return DialogFor("DiameterOk"); });
ZYL_SCREENSHOT("TLogicPackToolConfig", [] { return DialogFor("Flags"); });
ZYL_SCREENSHOT("TGotoConfig", [] { return DialogFor("Repeat"); });
ZYL_SCREENSHOT("TSeparatorConfig", [] { return DialogFor("Section2"); });
ZYL_SCREENSHOT("TDummyToolConfig", [] { return DialogFor("Load"); });
// Uses index 2, one page further than the default shot of the same tool.
ZYL_SCREENSHOT("TDummyToolConfig_Visualisation", [] { return DialogFor("Load", 2); });
ZYL_SCREENSHOT("TExternalScalarConfig", [] { return DialogFor("Diameter"); });
ZYL_SCREENSHOT("TExternalTextConfig", [] { return DialogFor("Batch"); });
ZYL_SCREENSHOT("TSimpleMathToolConfig", [] { return DialogFor("Radius"); });
ZYL_SCREENSHOT("TLinearScaleToolConfig", [] { return DialogFor("Millimetres"); });

ZYL_SCREENSHOT("TLogicParamDlg", [] {
  auto* logic = static_cast<TLogicTool*>(Fx().list.FindTool("DiameterOk"));
  // The first condition is the one on Diameter with both limits in use, so the dialog has a
  // minimum and a maximum to show. Items must not be empty here.
  return new TLogicParamDlg(nullptr, *logic, logic->Items.front());
});
ZYL_SCREENSHOT("TImageIndexDlg", [] {
  return new TImageIndexDlg(nullptr, Fx().list.FindTool("Load"), Fx().list);
});
ZYL_SCREENSHOT("TToolTemplateView", [] {
  auto* v = new TToolTemplateView;
  // The checker is the fixture's, whose template list already holds the two saved templates.
  v->SetChecker(&Fx().list);
  v->resize(520, 160);
  return v;
});
ZYL_SCREENSHOT("TSaveToolTemplateDlg", [] {
  auto* d = new TSaveToolTemplateDlg(nullptr, Fx().list.FindTool("Diameter"), &Fx().list);
  // A name that neither saved template has, so the dialog shows the saving of a new one.
  d->eName->setText("Diameter gauge 2");
  return d;
});
ZYL_SCREENSHOT("TOpenToolTemplateDlg", [] {
  auto* d = TSaveToolTemplateDlg::CreateForOpen(nullptr, Fx().list.FindTool("Diameter"), &Fx().list);
  // The check avoids asking for template 0 of an empty list; the dialog then opens with nothing
  // selected.
  if (Fx().templates.Count()) d->ToolTemplateView->SelectTemplate(Fx().templates.GetTemplate(0));
  return static_cast<QWidget*>(d);
});
ZYL_SCREENSHOT("TOverlayColorSelector", [] {
  auto* dummy = static_cast<TDummyTool*>(Fx().list.FindTool("Load"));
  auto* s = new TOverlayColorSelector;
  // The selector gets a pointer to the tool's own items, which stay alive because the fixture is
  // never freed. They include the "Dummy.Lines" item added there.
  s->SetItems(&dummy->OverlayItems());
  s->SetShowGraphics(true);
  s->resize(380, 220);
  return s;
});
ZYL_SCREENSHOT("TSampleDlg", [] {
  auto* d = new TSampleDlg(nullptr, "Best match trace line samples, polygon 1");
  std::vector<float> a, b;
  // Two bell curves over 60 samples. The first rises from about -5 to 40 - 5 = 35 at i = 30; the
  // second falls from about 3 to -30 + 3 = -27 at i = 20, so the chart shows a peak and a dip.
  for (int i = 0; i < 60; ++i) {
    a.push_back(static_cast<float>(40 * std::exp(-0.02 * (i - 30) * (i - 30)) - 5));
    b.push_back(static_cast<float>(-30 * std::exp(-0.03 * (i - 20) * (i - 20)) + 3));
  }
  d->AddProfile(a, "trace 1", 1.0);
  d->AddProfile(b, "trace 2", 1.0);
  // The thresholds fall within the range of the first trace, 35 being exactly its peak.
  d->SetThresholds(2, 15, 35);
  return d;
});

}  // namespace
