// The tool list view's tool submenu, template commands, clipboard points in the New Tool
// dialog, its help, the cursor stack, scrolling and dialog placement.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>

#include "ToolUiFixture.h"
#include "checker/CheckerClassList.h"
#include "checker/CheckerUtils.h"
#include "checker/RoiCommands.h"
#include "checker/ToolClipboard.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "checker/ui/SystemClipboardText.h"
#include "checker/VisualCheckerTool.h"
#include "foundation/AsciiCase.h"
#include "foundation/Paths.h"
#include "foundation/PositionManager.h"
#include "foundation/TextForms.h"
#include "foundation/ZylCmd.h"
#include "foundation/ui/FormUtils.h"
#include "tools/data/LogicTool.h"
#include "toolui/CheckerToolConfigDlg.h"
#include "toolui/CheckerToolDlg.h"
#include "toolui/CheckerToolModel.h"
#include "toolui/CheckerToolView.h"
#include "toolui/ToolTemplateView.h"
#include "views/ui/OverlayImageWidget.h"

namespace zyl::uitest {
namespace {

// A visual tool with a centre, a region and one stored value; it can be a template.
class TPointTestTool : public TVisualCheckerTool {
 public:
  using TVisualCheckerTool::TVisualCheckerTool;
  // Add and the dialog's SelectClass find the class by this name; the views show it without its
  // leading T, as in "Gauge - PointTestTool".
  static constexpr const char* ToolClassName = "TPointTestTool";
  static bool ClassSupportsTemplates() { return true; }
  std::string ClassName() const override { return ToolClassName; }
  bool Execute(void*) override { return true; }
  void ReadConfig(IXInifile& store, const std::string& section) override {
    TVisualCheckerTool::ReadConfig(store, section);
    // Size itself is passed as the default, so a section without the key leaves the current value
    // unchanged.
    Size = static_cast<float>(store.ReadFloat(section, "Size", Size));
  }
  // The base class writes its part first and Size goes into the same section. Saving to a template
  // uses this pair of methods, so Size is the value the tests watch to see whether a template was
  // applied.
  void WriteConfig(IXInifile& store, const std::string& section) override {
    TVisualCheckerTool::WriteConfig(store, section);
    store.WriteFloat(section, "Size", Size);
  }
  // X, Y, Angle and Roi are written only here. A test that finds them changed has therefore proved
  // that the view sent the tool a SET command, not just that a tool was created.
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override {
    const std::string object = cmd.GetValue("OBJECT");
    if (cmd.IsCommand("GET") && SameText(object, "CENTER")) {
      answer = FormatCenterText(X, Y, Angle);
      return true;
    }
    // The parser's result is the command's result, so a text that is no centre makes the command
    // report false.
    if (cmd.IsCommand("SET") && SameText(object, "CENTER"))
      return ParseCenterText(cmd.GetValue("VALUE"), X, Y, Angle);
    if (cmd.IsCommand("SET") && SameText(object, "ROI")) {
      // The text is stored unparsed, so a test can compare both the points and the kind of list
      // they were written in.
      Roi = cmd.GetValue("VALUE");
      return true;
    }
    // Other commands go to the base class; returning false here instead would cut off whatever it
    // handles.
    return TVisualCheckerTool::ExecuteCmd(cmd, answer);
  }
  float Size = 1, X = 0, Y = 0, Angle = 0;
  std::string Roi;
};

// Tests add their tools first and call Bind afterwards, so those tools are rows from the start;
// tools added later have to reach the view through the list's notifications.
class ToolViewCommandsTest : public ToolUiFixture {
 protected:
  void SetUp() override {
    ToolUiFixture::SetUp();
    // The class must be registered before AddPoint or the New Tool dialog can ask for it by name.
    RegisterCheckerTool(9101, ToolClassOf<TPointTestTool>(), static_cast<TToolGroup>(0));
    SetClipboardText(nullptr);
    // Text left by an earlier test would otherwise be read as points for a new tool.
    ClipboardText().SetText("");
  }
  void TearDown() override {
    // The view holds a pointer to the list, so it goes before the base class takes its own things
    // down.
    view.reset();
    // A derived fixture may have installed its own member as the clipboard; the global must not
    // keep pointing at it once the fixture is destroyed.
    SetClipboardText(nullptr);
    ToolUiFixture::TearDown();
  }
  void Bind() {
    view = std::make_unique<TCheckerToolView>();
    view->resize(900, 300);
    view->SetChecker(&list);
  }
  // Rows are added one at a time to a cleared selection, so the view passes through each partial
  // selection: {0, 1} is first {0}, then {0, 1}.
  void Select(std::initializer_list<int> rows) {
    view->ListView()->clearSelection();
    for (int r : rows)
      view->ListView()->selectionModel()->select(
          view->Model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // Gives null when Add returned no tool of this class.
  TPointTestTool* AddPoint(const std::string& name) {
    return dynamic_cast<TPointTestTool*>(Add("TPointTestTool", name));
  }
  // Looks the action up by object name and gives null for an unknown one, so a renamed action
  // shows up here at run time, not when compiling.
  QAction* A(const char* name) { return view->findChild<QAction*>(name); }
  std::vector<std::string> Names() {
    std::vector<std::string> n;
    for (int i = 0; i < list.Count(); ++i) n.push_back(list.GetTool(i)->GetName());
    return n;
  }
  std::unique_ptr<TCheckerToolView> view;
};

TEST_F(ToolViewCommandsTest, ToolSubmenuOffersTheSelectedToolsActions) {
  TPointTestTool* p = AddPoint("P");
  Add("TLogicTool", "L");
  Bind();
  QMenu* menu = view->ToolMenu();
  EXPECT_FALSE(menu->isEnabled());
  Select({0});
  ASSERT_EQ(menu->actions().size(), 1);
  // The submenu is refilled when the selection changes, so this pointer is used only until the
  // next Select.
  QAction* setRoi = menu->actions()[0];
  EXPECT_TRUE(menu->isEnabled());
  EXPECT_EQ(setRoi->text(), "Set ROI");
  EXPECT_EQ(setRoi->shortcut(), QKeySequence("Ctrl+Z"));

  // The action runs the tool's command with the clipboard points.
  ClipboardText().SetText(XYfArrToStr({{1, 2}, {3, 4}}, lkBracket, 5));
  setRoi->trigger();
  EXPECT_EQ(p->Roi, XYfArrToStr({{1, 2}, {3, 4}}, lkBracket, 5));

  // None for a tool without actions or for several rows.
  Select({1});
  EXPECT_TRUE(menu->actions().isEmpty());
  EXPECT_FALSE(menu->isEnabled());
  Select({0, 1});
  EXPECT_TRUE(menu->actions().isEmpty());

  // An item kept after its tool went does nothing.
  Select({0});
  // A QPointer turns null when its object is deleted; the check after the deletion makes sure that
  // trigger is called on a live action whose tool is gone.
  QPointer<QAction> stale = menu->actions()[0];
  list.DeleteTools({0});
  ASSERT_FALSE(stale.isNull());
  stale->trigger();
  // Only L is left, so the count is 1 both before and after the stale action runs.
  EXPECT_EQ(list.Count(), 1);
}

TEST_F(ToolViewCommandsTest, ToolSubmenuAfterADialogFollowsTheViewsPage) {
  AddPoint("P");
  QTabWidget tabs;
  // The first page added becomes the current one, so the view, added second, starts on a hidden
  // page.
  tabs.addTab(new QWidget, "Other");
  Bind();
  tabs.addTab(view.get(), "Toolbox");
  tabs.show();
  Select({0});
  ASSERT_EQ(view->ToolMenu()->actions().size(), 1);
  A("aNew")->trigger();
  EXPECT_TRUE(view->ToolMenu()->actions().isEmpty());  // emptied while the dialog is open
  view->NewToolDialog()->close();
  // Work posted by the closing dialog has to run before the menu is read.
  QCoreApplication::processEvents();
  EXPECT_TRUE(view->ToolMenu()->actions().isEmpty());  // the view is not on the shown page
  // The same open and close now happens with the view's page in front, and this time the menu is
  // filled again: its one action for P returns.
  tabs.setCurrentIndex(1);
  A("aNew")->trigger();
  view->NewToolDialog()->close();
  QCoreApplication::processEvents();
  EXPECT_EQ(view->ToolMenu()->actions().size(), 1);
  // addTab made the tab widget the view's parent. Taking the view back keeps the tab widget's
  // destructor from deleting an object that the unique_ptr also deletes.
  view->setParent(nullptr);
}

TEST_F(ToolViewCommandsTest, ManualLogicToolShowsAStarBehindItsPosition) {
  Add("TDummyTool", "D");
  auto* logic = dynamic_cast<TLogicTool*>(Add("TLogicTool", "L"));
  ASSERT_NE(logic, nullptr);
  Bind();
  EXPECT_EQ(view->Model()->index(1, 0).data().toString(), "2");
  logic->Manual = true;
  // Manual is a plain field and assigning it tells nobody; the row changes from "2" to "2 *" only
  // after this notification and the event round behind it.
  list.NotifyToolChanged(*logic);
  QCoreApplication::processEvents();
  EXPECT_EQ(view->Model()->index(1, 0).data().toString(), "2 *");
  EXPECT_EQ(view->Model()->index(0, 0).data().toString(), "1");
}

TEST_F(ToolViewCommandsTest, SaveAsAttachAndSaveTemplate) {
  TPointTestTool* a = AddPoint("A");
  TPointTestTool* b = AddPoint("B");
  Add("TLogicTool", "L");
  Bind();
  Select({0});
  EXPECT_TRUE(A("aSaveAsTemplate")->isEnabled());
  EXPECT_FALSE(A("aSaveTemplate")->isEnabled());  // no template yet
  // Set before the save, so the template carries 5 while B still has the initial 1.
  a->Size = 5;
  // The handler runs in place of the modal dialog. The cast is to a reference, so a dialog of
  // another class throws instead of passing unnoticed.
  prompt->OnExec = [](QDialog& d) {
    auto& dlg = dynamic_cast<TSaveToolTemplateDlg&>(d);
    dlg.eName->setText("Gauge");
    dlg.SetLocal(true);
    return int(QDialog::Accepted);
  };
  A("aSaveAsTemplate")->trigger();
  ASSERT_TRUE(std::filesystem::exists(TemplateFileName(list.TemplateFolder(), "Gauge")));
  // Found without a Refresh from the test: the save command itself brings the template list up to
  // date.
  TToolTemplate* gauge = templates.FindTemplate("Gauge");
  ASSERT_NE(gauge, nullptr);

  // Attach needs one class throughout.
  Select({1, 2});
  EXPECT_FALSE(A("aAttachTemplate")->isEnabled());
  Select({0, 1});
  ASSERT_TRUE(A("aAttachTemplate")->isEnabled());
  prompt->OnExec = [gauge](QDialog& d) {
    auto& dlg = dynamic_cast<TSaveToolTemplateDlg&>(d);
    dlg.ToolTemplateView->SelectTemplate(gauge);
    return int(QDialog::Accepted);
  };
  A("aAttachTemplate")->trigger();
  EXPECT_EQ(a->Template(), gauge);
  EXPECT_EQ(b->Template(), gauge);
  // B's Size goes from 1 to 5, which shows that attaching loads the template's settings and does
  // not merely store the link.
  EXPECT_EQ(b->Size, 5);
  EXPECT_EQ(view->Model()->index(1, TCheckerToolModel::colType).data().toString(),
            "Gauge - PointTestTool");

  // Saving the template from one tool reloads the others attached to it.
  Select({0});
  ASSERT_TRUE(A("aSaveTemplate")->isEnabled());
  // Only A is changed here. B can get from 5 to 9 only by reloading the template once it has been
  // saved.
  a->Size = 9;
  A("aSaveTemplate")->trigger();
  EXPECT_EQ(b->Size, 9);
  EXPECT_EQ(a->Size, 9);
}

// An overlay image view for image index 0 whose clipboard polygon holds the points; the
// system clipboard is the tools' clipboard meanwhile.
class ClipboardPointsTest : public ToolViewCommandsTest {
 protected:
  // The base class resets the clipboard to the default one, so the system clipboard must be
  // installed after it; the other way round it would be dropped again.
  void SetUp() override {
    ToolViewCommandsTest::SetUp();
    SetClipboardText(&system);
    list.OnGetOverlayImage = [this](TChecker&, int index) -> TOverlayImage* {
      // Other indexes get no image view, and for them PasteViewPoints returns an empty list.
      return index == 0 ? &image : nullptr;
    };
  }
  void TearDown() override {
    // The callback captures this fixture and hands out its image member, so it is removed before
    // anything else is torn down.
    list.OnGetOverlayImage = nullptr;
    ToolViewCommandsTest::TearDown();
  }
  // Adds through the New Tool dialog: class, name, centre points, optionally a template.
  void AddFromDialog(const char* name, bool centerPoints, TToolTemplate* tmpl = nullptr,
                     bool attach = false) {
    A("aNew")->trigger();
    TCheckerToolDlg* dlg = view->NewToolDialog();
    // A failed ASSERT leaves only this helper, not the calling test, which then fails at its own
    // checks of the tools.
    ASSERT_NE(dlg, nullptr);
    if (tmpl) {
      // Page 1 is the template page; choosing a template there takes the place of choosing a
      // class.
      dlg->SetPageIndex(1);
      dlg->findChild<TToolTemplateView*>()->SelectTemplate(tmpl);
      dlg->findChild<QCheckBox*>("cbAttachTemplate")->setChecked(attach);
    } else {
      ASSERT_TRUE(dlg->SelectClass("TPointTestTool"));
    }
    dlg->findChild<QLineEdit*>("eToolName")->setText(name);
    dlg->findChild<QCheckBox*>("cbCenterPoints")->setChecked(centerPoints);
    auto* ok = dlg->findChild<QPushButton*>("bOK");
    // Checked before the click because a click on a disabled button does nothing and the failure
    // would appear only later, as a missing tool.
    ASSERT_TRUE(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
    // Lets the view finish with the closed dialog, so that the helper can be called again within
    // one test.
    QCoreApplication::processEvents();
  }
  TSystemClipboardText system;
  TOverlayImageWidget image;
};

TEST_F(ClipboardPointsTest, CentrePointsMakeOneToolPerPointAndClearTheClipboard) {
  Bind();
  const XYfArr points = {{10, 20}, {30, 40}, {50, 60}, {70, 80}, {90, 100}};
  image.SetClipboardText(XYfArrToStr(points, lkParen, 5));
  // Shows that the points can be read before the dialog is involved, and that reading leaves them
  // in place, since the dialog still finds them.
  ASSERT_EQ(PasteViewPoints(list, 0).size(), 5u);
  AddFromDialog("P", true);
  // The first point's tool takes the typed name and the others are numbered from 1, so five points
  // end at P4.
  ASSERT_EQ(Names(), (std::vector<std::string>{"P", "P1", "P2", "P3", "P4"}));
  for (int i = 0; i < 5; ++i) {
    auto* t = dynamic_cast<TPointTestTool*>(list.GetTool(i));
    // Tool i belongs to point i: P lies at 10, 20 and P4 at 90, 100.
    EXPECT_FLOAT_EQ(t->X, points[i].x) << i;
    EXPECT_FLOAT_EQ(t->Y, points[i].y) << i;
    EXPECT_TRUE(t->Roi.empty());
  }
  // Of the tools added in one go, the last one ends up selected.
  EXPECT_EQ(view->SelectedTool(), list.GetTool(4));
  // Points that have been used are cleared, both as clipboard text and in the image view;
  // otherwise the next new tool would take them again.
  EXPECT_TRUE(ClipboardText().GetText().empty());
  EXPECT_TRUE(PasteViewPoints(list, 0).empty());
}

TEST_F(ClipboardPointsTest, ViewPointsComeWithTheirListKind) {
  Bind();
  const XYfArr points = {{1.5f, 2.5f}, {3, 4}};
  for (int kind : {lkBrace, lkBracket, lkParen}) {
    SCOPED_TRACE(kind);
    image.SetClipboardText(XYfArrToStr(points, kind, 5));
    // Starts at a value that is none of the kinds, so a kind that was never written back would be
    // noticed.
    int got = -1;
    const XYfArr read = PasteViewPoints(list, 0, got);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(got, kind);
    EXPECT_FLOAT_EQ(read[0].x, 1.5f);
    EXPECT_FLOAT_EQ(read[1].y, 4.0f);
  }
  int got = -1;
  EXPECT_TRUE(PasteViewPoints(list, 7, got).empty());  // no view for that image
}

TEST_F(ClipboardPointsTest, PointsWithoutCentreOptionBecomeOneToolsRegion) {
  Bind();
  const XYfArr points = {{1, 2}, {3, 4}, {5, 7}};
  const std::string text = XYfArrToStr(points, lkBracket, 5);
  image.SetClipboardText(text);
  AddFromDialog("R", false);
  ASSERT_EQ(Names(), (std::vector<std::string>{"R"}));
  auto* t = dynamic_cast<TPointTestTool*>(list.GetTool(0));
  int kind = -1;
  // The region is parsed and compared as numbers, so the test does not depend on how the text was
  // formatted on its way to the tool.
  const XYfArr roi = StrToXYfArrWithKind(t->Roi, 0, kind);
  ASSERT_EQ(roi.size(), points.size());
  for (size_t i = 0; i < roi.size(); ++i) {
    EXPECT_FLOAT_EQ(roi[i].x, points[i].x);
    EXPECT_FLOAT_EQ(roi[i].y, points[i].y);
  }
  EXPECT_EQ(kind, lkBracket);
  EXPECT_TRUE(ClipboardText().GetText().empty());

  // Without clipboard points one plain tool is made.
  AddFromDialog("S", false);
  ASSERT_EQ(Names(), (std::vector<std::string>{"R", "S"}));
  EXPECT_TRUE(dynamic_cast<TPointTestTool*>(list.GetTool(1))->Roi.empty());
}

TEST_F(ClipboardPointsTest, TemplateSettingsAreCopiedOrAttached) {
  TPointTestTool* source = AddPoint("Source");
  source->Size = 7;
  ASSERT_TRUE(SaveToolTemplate(*source, TemplateFileName(list.TemplateFolder(), "Seven"), ""));
  // The file was written directly, not by the view's command, so the template list has to be told
  // to look again.
  templates.Refresh();
  TToolTemplate* seven = templates.FindTemplate("Seven");
  ASSERT_NE(seven, nullptr);
  Bind();
  AddFromDialog("Copy", false, seven, false);
  auto* copy = dynamic_cast<TPointTestTool*>(list.FindTool("Copy"));
  ASSERT_NE(copy, nullptr);
  // A new tool starts with Size 1, so 7 can only come from the template. Here the settings are
  // copied without a link, whereas "Bound" below gets the same value and keeps its template.
  EXPECT_EQ(copy->Size, 7);
  EXPECT_EQ(copy->Template(), nullptr);
  EXPECT_EQ(copy->GetName(), "Copy");  // the template's tool name is not taken over

  AddFromDialog("Bound", false, seven, true);
  auto* bound = dynamic_cast<TPointTestTool*>(list.FindTool("Bound"));
  ASSERT_NE(bound, nullptr);
  EXPECT_EQ(bound->Size, 7);
  EXPECT_EQ(bound->Template(), seven);

  // Two points with a template and no centre option: one tool whose region they are.
  image.SetClipboardText(XYfArrToStr({{0, 0}, {4, 4}}, lkParen, 5));
  AddFromDialog("Two", false, seven, false);
  auto* two = dynamic_cast<TPointTestTool*>(list.FindTool("Two"));
  ASSERT_NE(two, nullptr);
  EXPECT_FALSE(two->Roi.empty());
  // "Two1" is the name a second tool would get if each point made a tool.
  EXPECT_EQ(list.FindTool("Two1"), nullptr);
}

// Records help requests.
class TRecordingHelp : public IHelpViewer {
 public:
  // Returning true reports the topic as shown; the help file's name is ignored, as only the topic
  // is compared.
  bool ShowTopic(const std::string&, const std::string& topic) override {
    Topics.push_back(topic);
    return true;
  }
  void CloseAll() override {}
  std::vector<std::string> Topics;
};

TEST_F(ToolViewCommandsTest, HelpButtonsFollowTheHelpFilesTopics) {
  const std::filesystem::path help = dir.filePath("help").toStdString();
  const std::string group = ToolGroupOfClass("TPointTestTool");
  // A class's page lies under Tools, then its group, and is named without the leading T. The pages
  // must exist before the buttons are looked at, because a missing page leaves the button
  // disabled.
  std::filesystem::create_directories(help / "Tools" / group);
  std::filesystem::create_directories(help / "ToolBox");
  std::ofstream(help / "Tools" / group / "PointTestTool.htm") << "<html/>";
  std::ofstream(help / "ToolBox" / "Default.htm") << "<html/>";
  const std::string oldHelp = GetHelpFile();
  SetHelpFile(help.string());
  TRecordingHelp viewer;
  SetHelpViewer(&viewer);

  Bind();
  EXPECT_TRUE(A("aHelp")->isEnabled());
  A("aHelp")->trigger();
  ASSERT_EQ(viewer.Topics.size(), 1u);
  EXPECT_EQ(viewer.Topics.back(), HelpTopicPath("ToolBox", "Default"));

  // Built directly instead of through the New action, so the help button can be followed as the
  // class changes without a view taking part.
  TCheckerToolDlg dlg(nullptr, nullptr, list, CheckerClassList());
  auto* bHelp = dlg.findChild<QPushButton*>("bHelp");
  EXPECT_FALSE(bHelp->isEnabled());  // no class chosen
  ASSERT_TRUE(dlg.SelectClass("TDummyTool"));
  EXPECT_FALSE(bHelp->isEnabled());  // no page for it
  ASSERT_TRUE(dlg.SelectClass("TPointTestTool"));
  ASSERT_TRUE(bHelp->isEnabled());
  QTest::mouseClick(bHelp, Qt::LeftButton);
  ASSERT_EQ(viewer.Topics.size(), 2u);
  EXPECT_TRUE(EndsWith(viewer.Topics.back(), "PointTestTool.htm"));

  // The viewer is a local object, so the global pointer to it is dropped before the test returns;
  // the help file's setting is global too and is put back.
  SetHelpViewer(nullptr);
  SetHelpFile(oldHelp);
}

TEST_F(ToolViewCommandsTest, CursorStackRestoresEachCursorInTurn) {
  Bind();
  // The test needs a start without an override cursor, since the last pop is expected to return to
  // exactly that state.
  ASSERT_EQ(QApplication::overrideCursor(), nullptr);
  view->PushCursor(Qt::WaitCursor);
  view->PushCursor(Qt::CrossCursor);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
  // Each push stores the shape that was there before it, not the new one: the arrow, as nothing
  // was set, and then the wait cursor that the cross replaced.
  EXPECT_EQ(view->CursorStack, (std::vector<Qt::CursorShape>{Qt::ArrowCursor, Qt::WaitCursor}));
  view->PopCursor();
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  view->PopCursor();
  // Popping back to the stored arrow removes the override altogether; an arrow left as override
  // would hide the widgets' own cursors.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  view->PopCursor();  // an empty stack leaves the cursor alone
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // Long commands leave the cursor as they found it.
  AddPoint("P");
  view->RefreshList();
  Select({0});
  A("aCopy")->trigger();
  A("aDetachTemplate")->trigger();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(view->CursorStack.empty());
}

TEST_F(ToolViewCommandsTest, RebuildKeepsTheTopRow) {
  // Sixty rows are far more than a view 300 pixels high can show, so the list really scrolls.
  for (int i = 0; i < 60; ++i) Add("TDummyTool", "T" + std::to_string(i));
  Bind();
  view->show();
  QTreeView* lv = view->ListView();
  lv->scrollTo(view->Model()->index(20, 0), QAbstractItemView::PositionAtTop);
  ASSERT_EQ(view->TopRow(), 20);
  view->RefreshList();
  EXPECT_EQ(view->TopRow(), 20);
  // A selected row moved up stays selected and the top row stays.
  Select({25});
  A("aUp")->trigger();
  // The selection follows the tool and not the row: T25 moves from index 25 to 24 and is still the
  // selected one.
  EXPECT_EQ(view->SelectedTool()->GetName(), "T25");
  EXPECT_EQ(list.IndexOf(view->SelectedTool()), 24);
  EXPECT_EQ(view->TopRow(), 20);
  // Near the end the last rows fill the view (a selected row would be scrolled to).
  lv->clearSelection();
  lv->scrollToBottom();
  // Measured instead of calculated, because the number of rows that fit depends on the style's row
  // height.
  const int bottomTop = view->TopRow();
  view->RefreshList();
  EXPECT_EQ(view->TopRow(), bottomTop);
}

TEST_F(ToolViewCommandsTest, ConfigDialogPlacementAndTheOuterFrame) {
  TCustomCheckerTool* logic = Add("TLogicTool", "L");
  Add("TLogicTool", "M");
  Bind();
  view->move(40, 30);
  view->show();
  Select({0});
  A("aEdit")->trigger();
  TCheckerToolConfigDlg* dlg = view->ConfigDialog();
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->pos(), view->mapToGlobal(QPoint(0, 0)));  // nothing stored yet
  dlg->move(150, 90);
  dlg->close();
  // After this round the view has let go of the closed dialog and the tool holds its position,
  // stored under the key of the current resolution.
  QCoreApplication::processEvents();
  ASSERT_EQ(view->ConfigDialog(), nullptr);
  const TDataItem* kept = logic->ConfigPositions.Find(CurrentResolutionKey(view.get()));
  ASSERT_NE(kept, nullptr);
  A("aEdit")->trigger();
  ASSERT_NE(view->ConfigDialog(), nullptr);
  // Compared with the stored position and not with 150, 90, since a window system may adjust a
  // move.
  EXPECT_EQ(view->ConfigDialog()->pos(), QPoint(kept->Left, kept->Top));
  view->ConfigDialog()->close();
  QCoreApplication::processEvents();

  // A view inside a configuration dialog (a toolbox's page) disables that dialog's frame
  // while one of its own dialogs is open, and places a new dialog beside the outer one.
  TCheckerToolConfigDlg outer(nullptr, *list.GetTool(1));
  view->setParent(outer.Frame());
  // The layout makes the view a child of the outer dialog's frame, so disabling that frame also
  // reaches the view.
  outer.Frame()->layout()->addWidget(view.get());
  // near the screen's corner, so that the new dialog has room beside it (one that has not is
  // moved back onto the screen)
  outer.move(20, 20);
  outer.show();
  view->show();
  Select({1});
  A("aNew")->trigger();
  ASSERT_NE(view->NewToolDialog(), nullptr);
  EXPECT_FALSE(outer.Frame()->isEnabled());
  // the view's own dialog is not part of the frame it disables: it takes input
  EXPECT_TRUE(view->NewToolDialog()->isEnabled());
  auto* name = view->NewToolDialog()->findChild<QLineEdit*>("eToolName");
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(name->isEnabled());
  // Typing shows more than isEnabled does: the keys really arrive in the edit.
  QTest::keyClicks(name, "Typed");
  EXPECT_EQ(name->text(), "Typed");
  view->NewToolDialog()->close();
  QCoreApplication::processEvents();
  EXPECT_TRUE(outer.Frame()->isEnabled());
  // With the stored position gone, the next dialog for this tool has to be placed by calculation,
  // which is the case tested here.
  logic->ConfigPositions.Clear();
  Select({0});
  A("aEdit")->trigger();
  ASSERT_NE(view->ConfigDialog(), nullptr);
  // To the right of and below the outer dialog's corner; the exact distance is left open.
  EXPECT_GT(view->ConfigDialog()->x(), outer.x());
  EXPECT_GT(view->ConfigDialog()->y(), outer.y());
  EXPECT_FALSE(outer.Frame()->isEnabled());
  EXPECT_TRUE(view->ConfigDialog()->isEnabled());
  EXPECT_TRUE(view->ConfigDialog()->bOK->isEnabled());
  view->ConfigDialog()->close();
  QCoreApplication::processEvents();
  EXPECT_TRUE(outer.Frame()->isEnabled());
  // The outer dialog is a local and the view's parent by now. The view is taken out first, so that
  // it is not deleted both there and by the unique_ptr.
  view->setParent(nullptr);
}

}  // namespace
}  // namespace zyl::uitest
