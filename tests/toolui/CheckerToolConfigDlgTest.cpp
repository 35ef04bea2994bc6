// The configuration dialog: its frame from the registry, Apply / OK / Cancel, errors, the
// toolbar toggles, "Scripts" and the template commands.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QTreeWidget>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <filesystem>

#include "checker/ui/CustomCheckerToolConfig.h"
#include "foundation/PositionManager.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/RadioGroup.h"
#include "foundation/ui/ResultView.h"
#include "tools/data/ExternalScalar.h"
#include "tools/data/ui/ExternalScalarConfig.h"
#include "checker/ToolResultDialog.h"
#include "toolui/CheckerToolConfigDlg.h"
#include "toolui/ToolTemplateView.h"
#include "ToolUiFixture.h"

namespace zyl::uitest {

// Opens the configuration dialog on a scalar tool named Num and checks what its buttons, tool bar
// and remembered place do to the tool, the list and the template files. Input goes into the init
// field, Apply or OK passes it to the tool, and the OnApply handler set here counts the calls and
// runs the tool when asked to. What the dialog shows about its tool is read on opening, so tests
// that change the tool or the list first close the dialog and build another. Messages and nested
// dialogs are answered through prompt.
class ConfigDlgTest : public ToolUiFixture {
 protected:
  void SetUp() override {
    ToolUiFixture::SetUp();
    tool = static_cast<TExternalScalar*>(Add("TExternalScalar", "Num"));
    dlg = std::make_unique<TCheckerToolConfigDlg>(nullptr, *tool);
    // The dialog only reports that it was applied and whether the tool should run; running it is
    // left to this handler.
    dlg->OnApply = [this](TCheckerToolConfigDlg&, TCustomCheckerTool& t, bool execute) {
      ++applies;
      lastExecute = execute;
      if (execute) t.Checker().ExecuteTool(t, nullptr, true);
    };
    dlg->show();
    init = dlg->findChild<QLineEdit*>("eInitValue");
    // A fatal failure in SetUp keeps the test body from running, so the tests can use init without
    // checking it.
    ASSERT_NE(init, nullptr);
  }
  void TearDown() override {
    // The dialog was built on the tool, so it has to go before the base fixture is torn down.
    dlg.reset();
    ToolUiFixture::TearDown();
  }
  // A tool of no image runs alone without an image cache.
  void ReopenWithoutImage() {
    // The old dialog goes first, which also leaves init pointing at a deleted field until it is
    // looked up again below.
    dlg.reset();
    tool->ImageIndex = -1;
    // This dialog gets no OnApply handler, so applies and lastExecute stand still after this call.
    dlg = std::make_unique<TCheckerToolConfigDlg>(nullptr, *tool);
    dlg->show();
    init = dlg->findChild<QLineEdit*>("eInitValue");
    ASSERT_EQ(tool->GetImageIndex(), -1);
  }
  TExternalScalar* tool = nullptr;
  std::unique_ptr<TCheckerToolConfigDlg> dlg;
  QLineEdit* init = nullptr;
  int applies = 0;
  bool lastExecute = false;
};

TEST_F(ConfigDlgTest, HostsTheRegisteredFrameOnItsFirstOwnPage) {
  // The dialog is given only the tool; the frame type follows from the tool's class.
  EXPECT_NE(qobject_cast<TExternalScalarConfig*>(dlg->Frame()), nullptr);
  EXPECT_EQ(dlg->Frame()->PageControl()->currentWidget()->objectName(), "tsSetup");
  EXPECT_EQ(dlg->windowTitle(), "Change Num [ 2 - ExternalScalar ]");
  for (const char* name : {"bOK", "bClose", "bApply", "bHelp", "bSaveTemplate", "bSaveAsTemplate"})
    EXPECT_NE(dlg->findChild<QPushButton*>(name), nullptr) << name;
  EXPECT_FALSE(dlg->bSaveTemplate->isEnabled());  // no template attached
  EXPECT_TRUE(dlg->lTemplateBased->isHidden());
  EXPECT_EQ(dlg->rgVisibility->ItemIndex(), 0);   // not a visual tool
  EXPECT_FALSE(dlg->rgVisibility->isEnabled());
  // The first status panel shows the tool's state, which is unknown before the first run.
  EXPECT_EQ(dlg->SBarPanels[0]->text(), "Unknown");
}

TEST_F(ConfigDlgTest, ApplyWritesAndExecutesOkWritesWithoutExecuting) {
  // A comma is accepted as the decimal sign, so "4,5" is stored as 4.5.
  init->setText("4,5");
  QTest::mouseClick(dlg->bApply, Qt::LeftButton);
  EXPECT_DOUBLE_EQ(tool->InitialValue, 4.5);
  EXPECT_EQ(applies, 1);
  EXPECT_TRUE(lastExecute);
  EXPECT_EQ(tool->State(), toolstate::Executed);
  init->setText("7");
  QTest::mouseClick(dlg->bOK, Qt::LeftButton);
  EXPECT_DOUBLE_EQ(tool->InitialValue, 7);
  // OK calls the handler as well, but with execute false, so the 7 is written without a run.
  EXPECT_FALSE(lastExecute);
  // OK hides the dialog and does not delete it; the test still owns it and may ask.
  EXPECT_FALSE(dlg->isVisible());
}

TEST_F(ConfigDlgTest, BadNumberLeavesTheToolWhollyUntouchedAndTheDialogOpen) {
  // Two valid changes on the general page come with one bad number. If the dialog wrote as it
  // went, Active and ManualExecute would already be changed when the number failed, so the whole
  // frame has to be checked before the first write.
  dlg->Frame()->cbActive->setChecked(false);
  dlg->Frame()->cbManualExecute->setChecked(true);
  init->setText("abc");
  QTest::mouseClick(dlg->bOK, Qt::LeftButton);
  ASSERT_EQ(prompt->Messages().size(), 1);
  EXPECT_TRUE(prompt->LastMessage().startsWith("Configuration Error !\r\r"));
  EXPECT_TRUE(prompt->LastMessage().contains("'abc'"));
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_TRUE(tool->GetActive());
  EXPECT_FALSE(tool->ManualExecute);
  // The handler is not called for a failed OK.
  EXPECT_EQ(applies, 0);
  // Cancel must not write the two valid changes either.
  QTest::mouseClick(dlg->bClose, Qt::LeftButton);
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_TRUE(tool->GetActive());
}

TEST_F(ConfigDlgTest, ATemplatedToolMarksItsGroupsAndNamesTheTemplate) {
  // The file has to exist before Refresh reads the folder, and only after that can FindTemplate
  // return the template.
  ASSERT_TRUE(SaveToolTemplate(*tool, TemplateFileName(list.TemplateFolder(), "Gauge"), ""));
  templates.Refresh();
  tool->SetTemplate(templates.FindTemplate("Gauge"));
  dlg.reset();
  // Opened anew because the title, the label and the marked groups are set up for the tool as it
  // is on opening.
  dlg = std::make_unique<TCheckerToolConfigDlg>(nullptr, *tool);
  EXPECT_FALSE(dlg->lTemplateBased->isHidden());
  EXPECT_TRUE(dlg->bSaveTemplate->isEnabled());
  EXPECT_EQ(dlg->windowTitle(), "Change Num [ 2 - Gauge - ExternalScalar ]");
  EXPECT_EQ(dlg->Frame()->eToolTemplate->text(), "Gauge");
  EXPECT_TRUE(dlg->Frame()->gbGeneral->autoFillBackground());
}

TEST_F(ConfigDlgTest, TheListHearsTheDialogOpenAndGoAndShowsItsImage) {
  // Closes the dialog from SetUp before the handler is set, so its going is not counted among the
  // events.
  dlg.reset();
  std::vector<bool> events;
  list.OnConfigDialog = [&](QWidget*, TCustomCheckerTool& t, bool open) {
    EXPECT_EQ(&t, tool);
    events.push_back(open);
  };
  int shownImage = -1;
  list.OnShowImage = [&](QWidget*, int index) { shownImage = index; };
  dlg = std::make_unique<TCheckerToolConfigDlg>(nullptr, *tool);
  dlg->aShowImageExecute();
  EXPECT_EQ(shownImage, 0);
  dlg.reset();
  // One event on opening and one on destruction, in that order.
  EXPECT_EQ(events, (std::vector<bool>{true, false}));
  // The handler writes to a local of this test, so it is removed before that local goes.
  list.OnConfigDialog = nullptr;
}

TEST_F(ConfigDlgTest, ActiveToggleFlipsTheFrameBoxOnlyUntilApply) {
  // The button and the frame's check box move together, while the tool keeps its value until
  // Apply.
  QTest::mouseClick(dlg->tbActive, Qt::LeftButton);
  EXPECT_FALSE(dlg->Frame()->cbActive->isChecked());
  EXPECT_FALSE(dlg->tbActive->isChecked());
  EXPECT_TRUE(tool->GetActive());
  QTest::mouseClick(dlg->tbActive, Qt::LeftButton);
  EXPECT_TRUE(dlg->Frame()->cbActive->isChecked());
  // The third click leaves the box off again, so Apply has a change to write.
  QTest::mouseClick(dlg->tbActive, Qt::LeftButton);
  QTest::mouseClick(dlg->bApply, Qt::LeftButton);
  // Apply also asks for a run, yet a tool that is not active ends as Inactive and not as Executed.
  EXPECT_EQ(tool->State(), toolstate::Inactive);
}

// The value text of a row of the tool's result window.
QString ResultRow(QWidget* window, const QString& name) {
  // The texts returned for a missing list and a missing row differ, so a failed comparison tells
  // which one it was.
  auto* rows = window ? window->findChild<QTreeWidget*>("ListView") : nullptr;
  if (!rows) return "<no rows>";
  for (int i = 0; i < rows->topLevelItemCount(); ++i)
    if (rows->topLevelItem(i)->text(0) == name) return rows->topLevelItem(i)->text(1);
  return "<no row>";
}

TEST_F(ConfigDlgTest, ResultsButtonShowsAndClosesTheToolsResults) {
  // Clicks the button that the tool bar made for the action, which also shows that the action is
  // on the bar.
  QWidget* button = dlg->ToolBar->widgetForAction(dlg->aResultDialog);
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_NE(dlg->ResultDialog(), nullptr);
  EXPECT_TRUE(dlg->ResultDialog()->isVisible());
  EXPECT_EQ(dlg->ResultDialog()->windowTitle(), "Results for Num");
  // The dialog and the tool refer to the same window, so closing it has to clear both, as checked
  // below.
  EXPECT_EQ(tool->ResultDialog()->Widget(), dlg->ResultDialog());
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(dlg->ResultDialog(), nullptr);
  EXPECT_EQ(tool->ResultDialog(), nullptr);
}

TEST_F(ConfigDlgTest, ExecuteRefreshesTheOpenResultDialog) {
  ReopenWithoutImage();
  QTest::mouseClick(dlg->ToolBar->widgetForAction(dlg->aResultDialog), Qt::LeftButton);
  // The window is open before the run and is not opened again, so the change from 0 to 1 has to
  // come from a refresh.
  EXPECT_EQ(ResultRow(dlg->ResultDialog(), "Status"), "0");
  QTest::mouseClick(dlg->ToolBar->widgetForAction(dlg->aExecute), Qt::LeftButton);
  EXPECT_EQ(tool->State(), toolstate::Executed);
  EXPECT_EQ(ResultRow(dlg->ResultDialog(), "Status"), "1");
}

TEST_F(ConfigDlgTest, ResultsStartsCheckedWhileTheToolsDialogIsOpen) {
  EXPECT_FALSE(dlg->aResultDialog->isChecked());
  dlg.reset();
  // The results are opened through the tool while no configuration dialog exists, so the second
  // dialog has to ask the tool on opening.
  tool->ShowResults(nullptr);
  TCheckerToolConfigDlg second(nullptr, *tool);
  EXPECT_TRUE(second.aResultDialog->isChecked());
  tool->CloseResults();
}

TEST_F(ConfigDlgTest, ExecuteAfterAFailedApplyStillRunsTheToolAndTheErrorSitsByTheCorner) {
  ReopenWithoutImage();
  init->setText("abc");
  // Execute tries to apply first. The bad number brings up the message, but the run goes ahead
  // with the tool's old settings.
  QTest::mouseClick(dlg->ToolBar->widgetForAction(dlg->aExecute), Qt::LeftButton);
  ASSERT_EQ(prompt->Messages().size(), 1);
  // The place is optional, so it is checked before it is read.
  ASSERT_TRUE(prompt->Records.back().TopLeft.has_value());
  // The message sits 10 pixels right of and below the corner of the dialog, frame included: a
  // dialog at (100, 50) gets it at (110, 60).
  EXPECT_EQ(*prompt->Records.back().TopLeft, dlg->frameGeometry().topLeft() + QPoint(10, 10));
  EXPECT_EQ(tool->State(), toolstate::Executed);
  EXPECT_EQ(dlg->SBarPanels[0]->text(), "Executed");
}

TEST_F(ConfigDlgTest, MulticoreThreadedFollowsTheListAndTheClass) {
  TCustomCheckerTool* dummy = Add("TDummyTool", "D");
  ASSERT_TRUE(dummy->ThreadingAllowed);
  {
    // Kept in a block of its own, so this dialog is gone before the list's setting changes.
    TCheckerToolConfigDlg d(nullptr, *dummy);
    EXPECT_TRUE(d.tbThreaded->isEnabled());
    ASSERT_GE(d.Frame()->PageControl()->count(), 2);
    EXPECT_EQ(d.Frame()->PageControl()->currentIndex(), 1);  // the page after "General"
  }
  list.ThreadingAllowed = false;
  TCheckerToolConfigDlg d(nullptr, *dummy);
  // The tool itself still allows threading; the list's setting alone is enough to disable both
  // controls.
  EXPECT_FALSE(d.tbThreaded->isEnabled());
  EXPECT_FALSE(d.Frame()->cbThreaded->isEnabled());
  list.ThreadingAllowed = true;
}

TEST_F(ConfigDlgTest, ScriptsTwiceReturnsToThePageShownBefore) {
  // Kept to compare with later: the first call jumps to the scripts on the general page, the
  // second has to come back here.
  QWidget* before = dlg->Frame()->PageControl()->currentWidget();
  dlg->aScriptsExecute();
  EXPECT_EQ(dlg->Frame()->PageControl()->currentWidget(), dlg->Frame()->tsGeneral);
  EXPECT_EQ(dlg->Frame()->pcGeneral->currentWidget(), dlg->Frame()->tsGeneralScripts);
  dlg->aScriptsExecute();
  EXPECT_EQ(dlg->Frame()->PageControl()->currentWidget(), before);
}

TEST_F(ConfigDlgTest, SaveAsTemplateAsksBeforeReplacing) {
  tool->Description = "\"my scalar\"";
  int shown = 0;
  // Runs for each of the three saves below, and the description is checked on the first one only.
  // The cast to a reference throws if some other dialog turns up.
  prompt->OnExec = [&shown](QDialog& d) {
    auto& t = dynamic_cast<TSaveToolTemplateDlg&>(d);
    if (shown++ == 0) {
      EXPECT_EQ(t.Description(), "\"my scalar\"");
    }
    t.eName->setText("Scalar1");
    return int(QDialog::Accepted);
  };
  dlg->bSaveAsTemplateClick();
  const std::string file = TemplateFileName(list.TemplateFolder(), "Scalar1");
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(templates.Count(), 1);
  // The name was new, so no question was asked.
  EXPECT_TRUE(prompt->Messages().isEmpty());

  auto size = std::filesystem::file_size(file);
  // The longer number makes the template file larger, so its size alone tells whether the file was
  // replaced.
  init->setText("123456789");
  prompt->Answers = {mrNo};
  dlg->bSaveAsTemplateClick();
  ASSERT_EQ(prompt->Messages().size(), 1);
  EXPECT_EQ(prompt->LastMessage(), "Template exists. Replace?");
  // Answering No leaves the file as it was, although the dialog had been accepted with that name.
  EXPECT_EQ(std::filesystem::file_size(file), size);

  prompt->Answers = {mrYes};
  dlg->bSaveAsTemplateClick();
  EXPECT_NE(std::filesystem::file_size(file), size);

  // The saved template lists, and opens as one of the tool's class.
  TToolTemplateView view;
  view.SetChecker(&list);
  ASSERT_EQ(view.lv->topLevelItemCount(), 1);
  EXPECT_EQ(view.lv->topLevelItem(0)->text(TToolTemplateView::colName), "Scalar1");
  EXPECT_EQ(view.lv->topLevelItem(0)->text(TToolTemplateView::colType), "ExternalScalar");
  std::unique_ptr<TSaveToolTemplateDlg> open(TSaveToolTemplateDlg::CreateForOpen(nullptr, tool, &list));
  EXPECT_EQ(open->windowTitle(), "Open Tool Template");
  // There is nothing to open until a template is selected, so OK waits for one.
  EXPECT_FALSE(open->bOK->isEnabled());
  open->ToolTemplateView->SelectTemplate(templates.GetTemplate(0));
  EXPECT_TRUE(open->bOK->isEnabled());
  EXPECT_EQ(open->TemplateName(), "Scalar1");
}

TEST_F(ConfigDlgTest, RemembersItsPlaceInTheToolsGuiConfigSection) {
  // Places are stored under a key for the current screen resolution, and the same key is used to
  // find them in the tool and in the store.
  const std::string key = CurrentResolutionKey(dlg.get());
  EXPECT_EQ(tool->ConfigPositions.Find(key), nullptr);  // the opener's place stays
  dlg->move(120, 70);
  QTest::mouseClick(dlg->bClose, Qt::LeftButton);  // Cancel hides and remembers
  const TDataItem* item = tool->ConfigPositions.Find(key);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Left, 120);
  EXPECT_EQ(item->Top, 70);
  EXPECT_EQ(item->Width, 0);  // a fixed-size dialog keeps no size

  // Stored with the tool set under the tool's "GUI.Config" section.
  TVrkXXInifile store{"Vrk"};
  list.SaveTools(store, "Tools");
  // The default of -1 tells a missing entry from a stored place.
  EXPECT_EQ(store.ReadInteger("Tools.Num.GUI.Config." + key, "L", -1), 120);
  EXPECT_EQ(store.ReadInteger("Tools.Num.GUI.Config." + key, "T", -1), 70);

  // Opened again, the remembered place wins over the opener's.
  {
    TCheckerToolConfigDlg again(nullptr, *tool);
    // Stands for the opener placing the dialog before it is shown; showing it then puts the
    // remembered place back.
    again.move(5, 5);
    again.show();
    // Lets the events of the showing run before the position is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(again.pos(), QPoint(120, 70));
    again.move(200, 90);
    QTest::mouseClick(again.bOK, Qt::LeftButton);  // OK remembers too
    EXPECT_EQ(tool->ConfigPositions.Find(key)->Left, 200);
  }

  // A place off every screen (another monitor once) comes back onto the screen.
  tool->ConfigPositions.Store(key, 5000, 4000, 0, 0);
  TCheckerToolConfigDlg off(nullptr, *tool);
  off.show();
  // As above, the place is corrected during showing, so the events have to run first.
  QCoreApplication::processEvents();
  const QRect screen = ScreenRectOf(&off);
  // Only the top left corner is required to be on the screen, which is enough to reach the title
  // bar.
  EXPECT_TRUE(screen.contains(off.frameGeometry().topLeft())) << off.x() << "," << off.y();
}

TEST_F(ConfigDlgTest, TheButtonColumnKeepsItsSpacingFromThePagesAndBetweenItsControls) {
  // Lets the layout finish, since the rectangles below are read from the placed widgets.
  QApplication::processEvents();
  auto rect = [this](const char* name) {
    auto* w = dlg->findChild<QWidget*>(name);
    EXPECT_NE(w, nullptr) << name;
    // The controls have different parents, so each is converted to the dialog's coordinates before
    // they are compared. A missing one is reported and gives an empty rectangle instead of a
    // crash.
    return w ? QRect(w->mapTo(dlg.get(), QPoint(0, 0)), w->size()) : QRect();
  };
  const QRect pages = rect("pcConfig");
  // Top to bottom, each control clear of the one above it.
  const char* column[] = {"bOK", "bClose", "bApply", "bHelp", "gbTemplate", "rgVisibility"};
  for (size_t i = 0; i < std::size(column); ++i) {
    const QRect r = rect(column[i]);
    // QRect::right() is the last pixel inside, so a difference of 4 means three free pixels: pages
    // ending at 99 and a button starting at 103 leave 100 to 102.
    EXPECT_GE(r.left() - pages.right(), 4) << column[i] << " touches the pages";
    if (i > 0) {
      // bottom() counts the same way, so 3 means two free pixels between neighbours.
      EXPECT_GE(r.top() - rect(column[i - 1]).bottom(), 3) << column[i] << " touches " << column[i - 1];
    }
  }
}

}  // namespace zyl::uitest
