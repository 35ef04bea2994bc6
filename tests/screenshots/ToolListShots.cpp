// Screenshots of the tool list view with a populated tool set, the New Tool dialog and the
// import dialog.
#include "Screenshots.h"

#include <QDir>
#include <QTreeView>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/CustomCheckerTool.h"
#include "checker/ToolClipboard.h"
#include "checker/ToolTemplates.h"
#include "tools/data/DataToolsRegistration.h"
#include "tools/data/LogicTool.h"
#include "tools/data/ui/DataToolFrames.h"
#include "toolui/CheckerToolDlg.h"
#include "toolui/CheckerToolView.h"
#include "toolui/ImportToolsDlg.h"

namespace {

using namespace zyl;

// The templates member stands before the list because the list's constructor takes its address.
// Members are destroyed in reverse order, so the templates also outlive the list.
struct TListFixture {
  TToolTemplateList templates;
  TChecker list{nullptr, &templates};
  std::vector<std::string> groups{"STATION1", "STATION2"};
  TListFixture() {
    RegisterDataTools();
    RegisterDataToolFrames();
    list.BasePath = QDir(shots::TempDir()).filePath("toollist").toStdString();
    list.Groups = &groups;
    struct {
      const char* cls;
      const char* name;
    } tools[] = {{"TExternalScalar", "Diameter"}, {"TExternalLogic", "PartPresent"},
                 {"TLogicTool", "DiameterOk"},    {"TSimpleMathTool", "Area"},
                 {"TLinearScaleTool", "AreaMm"},  {"TDummyTool", "Marker"},
                 {"TExternalText", "Batch"}};
    // Appending at Count() makes a tool's index equal to its row in the table, from 0 for Diameter
    // to 6 for Batch. The settings below address tools by that index, so a row added in the middle
    // shifts them.
    for (auto& t : tools) list.AddTool(list.Count(), t.cls, t.name);
    list.GetTool(1)->SetGroup("STATION1");
    // Area at index 3 is guarded by DiameterOk, which stands before it at index 2.
    list.GetTool(3)->SetGuardText("DiameterOk");
    list.GetTool(3)->ImageIndex = 1;
    list.GetTool(4)->ColorPlane = 3;
    list.GetTool(5)->ManualExecute = true;
    list.GetTool(6)->SetActive(false);
    if (auto* logic = dynamic_cast<TLogicTool*>(list.GetTool(2))) logic->Manual = true;
    // Runs after all the settings above, so that the view shows their effect on a list that has
    // been executed.
    list.ExecuteAll(-2);
  }
};

// Built on first use and shared by the shots below, which all see the same seven tools.
TListFixture& Fixture() {
  static TListFixture f;
  return f;
}

ZYL_SCREENSHOT("TCheckerToolView", [] {
  auto* v = new TCheckerToolView;
  v->resize(900, 360);
  v->SetChecker(&Fixture().list);
  v->SelectTool(Fixture().list.GetTool(2));
  return static_cast<QWidget*>(v);
});

ZYL_SCREENSHOT("TCheckerToolDlg", [] {
  auto* d = new TCheckerToolDlg(nullptr, Fixture().list.GetTool(2), Fixture().list,
                                CheckerClassList());
  d->SelectClass("TLogicTool");
  d->SetToolName("DiameterOk1");
  return static_cast<QWidget*>(d);
});

ZYL_SCREENSHOT("TImportToolsDlg", [] {
  static TChecker source;
  static TCheckerClipboard clip(&source);
  // Source and clip are static, so this check keeps a second call from adding the four tools
  // again.
  if (source.Count() == 0) {
    for (auto [cls, name] : {std::pair{"TExternalScalar", "Diameter"}, {"TDummyTool", "NewMarker"},
                             {"TDummyTool", "Area"}, {"TLogicTool", "Check2"}})
      source.AddTool(source.Count(), cls, name);
    // These indexes are all four tools just added.
    clip.CopyTools({0, 1, 2, 3});
    // The copy is taken from source first; then the clipboard is pointed at the fixture's list.
    // Diameter and Area exist there already while NewMarker and Check2 do not, so the dialog has
    // both cases to show.
    clip.Checker = &Fixture().list;
  }
  auto* d = new TImportToolsDlg(nullptr, 3, clip, [] {});
  return static_cast<QWidget*>(d);
});

ZYL_SCREENSHOT("TCheckerClipbrdEditorDlg", [] {
  TCheckerClipboard clip(&Fixture().list);
  // Must come before the dialog is created, because the dialog is handed the list and not clip.
  clip.CopyToClipboard({0, 2, 3});
  return static_cast<QWidget*>(new TCheckerClipbrdEditorDlg(nullptr, &Fixture().list));
});

}  // namespace
