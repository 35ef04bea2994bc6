// The base configuration frame: the binding cycle of the common settings, the group row,
// the results page and the pickers.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "checker/ui/FrameFixture.h"
#include "foundation/NotificationSubscribers.h"
#include "checker/ui/ToolPickerDialogs.h"
#include "foundation/ArrBinding.h"
#include "foundation/NamedValues.h"
#include "foundation/ui/TagNameSelectDlg.h"
#include "scripting/ScriptList.h"
#include "scripting/ui/ScriptView.h"

namespace zyl::uitest {

TEST_F(FrameFixture, ShowsTheCommonSettingsAndBindsTheTool) {
  dyn->ImageIndex = 0;
  // The stored form is a list of quoted lines parted by commas, while the memo shows plain lines.
  // Two quoted entries therefore become two memo lines, and applying without an edit has to give
  // back the same quoted text.
  dyn->Description = "\"first line\",\"second line\"";
  frame->ToolToControls(*dyn);
  EXPECT_EQ(TCustomCheckerToolConfig::OpenFrameOf(dyn), frame.get());
  EXPECT_TRUE(dyn->ConfigFrameOpen);
  EXPECT_EQ(frame->findChild<QLineEdit*>("eToolName")->text(), "Dyn");
  EXPECT_EQ(frame->findChild<QLineEdit*>("eToolType")->text().toStdString(), ToolTypeName("TDynTool"));
  EXPECT_EQ(frame->findChild<QLineEdit*>("eToolTemplate")->text(), "<None>");
  // The edit counts images from 1 and the tool from 0, so ImageIndex 0 is shown as "1".
  EXPECT_EQ(frame->findChild<QLineEdit*>("eImageIndex")->text(), "1");
  EXPECT_EQ(frame->mDescription->toPlainText(), "first line\nsecond line");
  EXPECT_EQ(frame->cbColorPlane->count(), 4);
  EXPECT_EQ(frame->cbGuard->itemText(0), "<None>");
  frame->ControlsToTool();
  EXPECT_EQ(dyn->Description, "\"first line\",\"second line\"");
  // Destroying the frame has to undo both ends of the binding: the lookup from tool to frame and
  // the flag kept in the tool.
  frame.reset();
  EXPECT_EQ(TCustomCheckerToolConfig::OpenFrameOf(dyn), nullptr);
  EXPECT_FALSE(dyn->ConfigFrameOpen);
}

// ToolToControls fills the script view's own list and ControlsToTool copies that list back. The
// reference taken here is to the view's list, so an edit through it must stay invisible to the
// tool until the apply.
TEST_F(FrameFixture, ScriptsPageHoldsACopyThatApplyWritesBack) {
  dyn->Scripts().InsertUserFunction(dyn->Scripts().Count(), "Check", "", "");
  frame->ToolToControls(*dyn);
  TScriptList& shown = frame->ScriptView->List();
  ASSERT_EQ(shown.Count(), dyn->Scripts().Count());
  TScript* s = shown.FindScript("Check");
  ASSERT_NE(s, nullptr);
  s->Lines = {"def Check(self):", "  return 1"};
  EXPECT_TRUE(dyn->Scripts().FindScript("Check")->Lines.empty());  // not before apply
  frame->ControlsToTool();
  EXPECT_EQ(dyn->Scripts().FindScript("Check")->Lines.size(), 2u);
  EXPECT_EQ(dyn->Scripts().Count(), shown.Count());
}

TEST_F(FrameFixture, ClosingWithoutApplyLeavesTheToolsScriptsAsTheyWere) {
  dyn->Scripts().InsertUserFunction(dyn->Scripts().Count(), "Check", "", "");
  dyn->Scripts().FindScript("Check")->Lines = {"def Check(self):", "  return 0"};
  frame->ToolToControls(*dyn);
  TScript* shown = frame->ScriptView->List().FindScript("Check");
  ASSERT_NE(shown, nullptr);
  shown->Lines = {"def Check(self):", "  return 1"};  // edited, never applied
  // Going away must not count as an apply. The tool's script still returns 0, while the discarded
  // copy returned 1.
  frame.reset();
  EXPECT_EQ(dyn->Scripts().FindScript("Check")->Lines, (std::vector<std::string>{"def Check(self):", "  return 0"}));
}

namespace {
// A script module whose calls of one script fail with a message that reaches the tool.
class TFailingScriptHost : public IToolScriptHost {
 public:
  // Throws just for text that holds ".Check(", so other evaluated text gets an empty answer. Error
  // is read at the moment of the call, which lets a test set the message after the script's line
  // number is known.
  std::string EvalString(const std::string&, const std::string& text) override {
    if (text.find(".Check(") != std::string::npos) throw std::runtime_error(Error);
    return "";
  }
  // Reports success without running the lines it is given.
  bool ExecStrings(const std::string&, const std::vector<std::string>&) override { return true; }
  std::string Error;
};
}  // namespace

// A tool script's fault shows in the open frame's script view, at the script's own line.
TEST_F(FrameFixture, AToolScriptFaultIsShownInTheFramesScriptView) {
  TFailingScriptHost host;
  list.ScriptHost = &host;
  dyn->Scripts().InsertUserFunction(dyn->Scripts().Count(), "Check", "", "");
  dyn->Scripts().FindScript("Check")->Lines = {"def Check(self):", "  return x"};
  ASSERT_TRUE(dyn->RegisterScriptClass());
  frame->ToolToControls(*dyn);
  // The line number in the message is counted from the script's FirstLine, so the fault falls in
  // this script however much text stands ahead of it in the module.
  const int first = dyn->Scripts().FindScript("Check")->FirstLine;
  host.Error = "NameError: name 'x' is not defined (line " + std::to_string(first + 2) + ")";
  std::string answer;
  // The host's exception does not leave RunScript: it comes back as false, and on the way the open
  // frame has marked the script.
  EXPECT_FALSE(dyn->RunScript("Check", "", answer));
  QTreeWidget* rows = frame->ScriptView->ListView();
  const auto found = rows->findItems("Check", Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1);
  // The state is kept twice, in the row's item data for display and in the view's script list, and
  // the two have to agree.
  EXPECT_EQ(found[0]->data(0, Qt::UserRole).toInt(), int(TScript::ssError));
  EXPECT_EQ(frame->ScriptView->List().FindScript("Check")->ScriptState, TScript::ssError);
  frame.reset();  // the frame unhooks: a later fault reaches no frame
  EXPECT_FALSE(dyn->OnScriptError);
  EXPECT_FALSE(dyn->RunScript("Check", "", answer));
  // Unregistering is done while the host is still set. The pointer is then cleared because the
  // host is a local of this test, while the list belongs to the fixture.
  dyn->UnregisterScriptClass();
  list.ScriptHost = nullptr;
}

// A number n is stored as index n - 1 with no reference, so "3" gives 2. A tool name instead binds
// that tool's "Value" result and leaves the stored index alone, which is why ImageIndex is still 2
// after "A".
TEST_F(FrameFixture, ImageIndexTextTakesNumbersAndEarlierValueTools) {
  frame->ToolToControls(*dyn);
  frame->eImageIndex->setText("3");
  frame->ValidateControls();
  frame->ControlsToTool();
  EXPECT_EQ(dyn->ImageIndex, 2);
  EXPECT_EQ(dyn->ImageRef(), nullptr);
  frame->eImageIndex->setText("A");
  frame->ControlsToTool();
  EXPECT_EQ(dyn->ImageRef(), a->Results().FindItem("Value"));
  EXPECT_EQ(dyn->ImageIndex, 2);
}

TEST_F(FrameFixture, BadImageIndexIsRefusedBeforeAnythingIsWritten) {
  frame->ToolToControls(*dyn);
  // A second, valid change waits beside the bad text. If the check wrote controls as it went
  // along, GetActive() would turn false.
  frame->cbActive->setChecked(false);
  frame->eImageIndex->setText("x1");
  EXPECT_THROW(frame->ValidateControls(), EConvertError);
  EXPECT_TRUE(dyn->GetActive());  // nothing written by the check
}

TEST_F(FrameFixture, GroupRowHiddenWithoutGroupList) {
  frame->ToolToControls(*dyn);
  // isHidden() tells an explicit hide. isVisible() would be false for any control here, because
  // the frame itself is not shown.
  EXPECT_TRUE(frame->cbGroup->isHidden());
  TScopedPrompt p;
  // Called directly, since a hidden row cannot be clicked. The prompt records each dialog it is
  // asked to run, so an empty record proves that no name was asked for.
  frame->bAddGroupClick();
  EXPECT_TRUE(p->Records.empty());
}

TEST_F(FrameFixture, AddedGroupIsUpperCaseSelectedAndApplied) {
  std::vector<std::string> groups;
  list.Groups = &groups;
  frame->ToolToControls(*dyn);
  EXPECT_FALSE(frame->cbGroup->isHidden());
  // An empty group list still leaves the combo with an entry for tools that belong to no group.
  EXPECT_EQ(frame->cbGroup->currentText(), "UNGROUPED");
  TScopedPrompt p;
  p->Inputs = {QString("station1")};
  // The new name goes through the pointer into the caller's vector at once, in upper case. The
  // tool's own group is checked after ControlsToTool.
  frame->bAddGroupClick();
  EXPECT_EQ(groups, std::vector<std::string>{"STATION1"});
  EXPECT_EQ(frame->cbGroup->currentText(), "STATION1");
  frame->ControlsToTool();
  EXPECT_EQ(dyn->Group(), "STATION1");
  // The vector is a local of this test, so the list must let go of it before the test ends.
  list.Groups = nullptr;
}

TEST_F(FrameFixture, AskNewGroupNameRefusesDashesAndKnownNames) {
  std::vector<std::string> groups{"LINE"};
  std::string name;
  TScopedPrompt p;
  // Each call takes the next input. "a-b" fails for its dash, "line" fails because it equals
  // "LINE" once case is ignored, and "ok" passes and is returned as "OK".
  p->Inputs = {QString("a-b"), QString("line"), QString("ok")};
  EXPECT_FALSE(AskNewGroupName(groups, name));
  EXPECT_FALSE(AskNewGroupName(groups, name));
  EXPECT_TRUE(AskNewGroupName(groups, name));
  EXPECT_EQ(name, "OK");
}

TEST_F(FrameFixture, TypedGuardTextStaysAndIsApplied) {
  dyn->SetGuardText("A.Value > 0.5");
  frame->ToolToControls(*dyn);
  EXPECT_EQ(frame->cbGuard->currentText(), "A.Value > 0.5");
  frame->cbGuard->setEditText("A");
  frame->ControlsToTool();
  EXPECT_EQ(dyn->GetGuardText(), "A");
  // Entry 0 is "<None>". Applying it has to remove the guard, not store the entry's text as an
  // expression.
  frame->cbGuard->setCurrentIndex(0);
  frame->ControlsToTool();
  EXPECT_FALSE(dyn->HasGuard());
}

TEST_F(FrameFixture, InheritedBoxesEnableForToolboxToolsOnlyAndDisableTheirControls) {
  frame->ToolToControls(*dyn);
  EXPECT_FALSE(frame->cbInheritColorPlane->isEnabled());
  // The box starts disabled for this tool and a disabled box ignores clicks, so it is enabled by
  // hand to let a real click tick it and lock the combo.
  frame->cbInheritColorPlane->setEnabled(true);
  QTest::mouseClick(frame->cbInheritColorPlane, Qt::LeftButton);
  EXPECT_FALSE(frame->cbColorPlane->isEnabled());
}

TEST_F(FrameFixture, ResultRowsShowValidityAndFollowExecutions) {
  frame->ToolToControls(*a);
  QTreeWidget* lv = frame->lvParameters;
  ASSERT_EQ(lv->topLevelItemCount(), a->Results().Count());
  // Rows stand in the order of the results, so the index of a result is also its row.
  int row = a->Results().IndexOf("Value");
  EXPECT_EQ(lv->topLevelItem(row)->data(0, Qt::UserRole + 1).toInt(), 4);  // scalar, not valid
  // Setting the value makes the result valid. After Update() the number kept in the row's data
  // goes from 4 to 0.
  a->SetFloatValue("Value", 1);
  frame->Update();
  EXPECT_EQ(lv->topLevelItem(row)->data(0, Qt::UserRole + 1).toInt(), 0);
  EXPECT_EQ(lv->topLevelItem(row)->text(0), "Value");
  EXPECT_EQ(frame->RowItem(row), a->Results().FindItem("Value"));
}

TEST_F(FrameFixture, PrecisionAndUnitOfSeveralRows) {
  frame->ToolToControls(*shape);
  QTreeWidget* lv = frame->lvParameters;
  // Rows 0 to 2 are selected and row 3 is left out as the control. One answer per command must
  // reach the three selected rows and not the fourth.
  for (int i = 0; i < 3; ++i) lv->topLevelItem(i)->setSelected(true);
  // Cleared so that a later true can come only from the two commands below.
  shape->Results().Changed = false;
  TScopedPrompt p;
  p->Inputs = {QString("4"), QString("um")};
  frame->aPrecisionExecute();
  frame->aMeasurementUnitExecute();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(frame->RowItem(i)->Precision(), 4);
    EXPECT_EQ(frame->RowItem(i)->MeasurementUnit(), "um");
    EXPECT_EQ(lv->topLevelItem(i)->text(2), "um");
  }
  EXPECT_NE(frame->RowItem(3)->Precision(), 4);
  EXPECT_TRUE(shape->Results().Changed);
  // A number box: a text that is no integer changes nothing and shows no message.
  shape->Results().Changed = false;
  // The count must rise by exactly one: the number box itself, with no second dialog to complain
  // about the text.
  const size_t asked = p->Records.size();
  p->Inputs = {QString("four")};
  frame->aPrecisionExecute();
  EXPECT_EQ(frame->RowItem(0)->Precision(), 4);
  EXPECT_FALSE(shape->Results().Changed);
  EXPECT_TRUE(p->Messages().isEmpty());
  EXPECT_EQ(p->Records.size(), asked + 1);
}

// The choice between names and captions is shared by the open frames, not kept in each. A switch
// in one frame must redraw the rows of the others and tick their action too.
TEST_F(FrameFixture, LocalizedSwitchReachesEveryOpenFrame) {
  const bool start = LocalizedNames();
  TCustomCheckerToolConfig other;
  frame->ToolToControls(*shape);
  other.ToolToControls(*a);
  const int row = shape->Results().IndexOf("Center_x");
  ASSERT_GE(row, 0);
  const TVectorItem* item = shape->Results().GetItem(row);
  auto shown = [&](bool localized) {
    return QString::fromStdString(localized ? item->Caption() : item->Name());
  };
  EXPECT_EQ(frame->lvParameters->topLevelItem(row)->text(0), shown(start));
  frame->aLocalizedExecute();
  EXPECT_EQ(LocalizedNames(), !start);
  EXPECT_EQ(frame->lvParameters->topLevelItem(row)->text(0), shown(!start));
  EXPECT_EQ(other.aLocalized->isChecked(), !start);
  // Switching from the second frame proves the other direction and also puts the shared setting
  // back to its starting value for the tests that follow.
  other.aLocalizedExecute();
  EXPECT_EQ(LocalizedNames(), start);
  EXPECT_EQ(frame->lvParameters->topLevelItem(row)->text(0), shown(start));
}

TEST_F(FrameFixture, ReferenceComboOfTheFirstToolHoldsOnlyPixels) {
  QComboBox combo;
  frame->ToolToControls(*a);
  // No tool stands before the first one, so there is nothing but pixels to refer to.
  frame->FillReferenceCombo(*a, 1, &combo);
  ASSERT_EQ(combo.count(), 1);
  EXPECT_EQ(combo.itemText(0), "<Pixels>");
  auto* r = AddTool<TRefTool>(list, "R");
  auto* n = AddTool<TValueTool>(list, "N");
  (void)r;
  frame->ToolToControls(*n);
  frame->FillReferenceCombo(*n, 3, &combo);  // 3D needed on a plain image: no first entry
  EXPECT_EQ(combo.count(), 0);
  frame->FillReferenceCombo(*n, 1, &combo);
  // R was added before N and is therefore offered. Were it missing, findText would return -1,
  // nothing would be selected and the reference checked below would not be R.
  combo.setCurrentIndex(combo.findText("R"));
  frame->ApplyReferenceCombo(*n, &combo);
  EXPECT_EQ(n->Reference(), r);
}

TEST_F(FrameFixture, PointPickerSelectsToolAndItemAndReadsThemBack) {
  auto* target = AddTool<TValueTool>(list, "Target");
  frame->ToolToControls(*target);
  QComboBox tools, items;
  TVectorPointItem ref = list.FindPointItem("Shape", "Center", false);
  frame->SetupPointPicker(&tools, &items, ref, false, true);
  EXPECT_EQ(tools.currentText(), "Shape");
  // The combo shows the caption "Centre" while the record stores the name "Center". The pick has
  // to come back under the name, since a caption would not find the item again.
  EXPECT_EQ(items.currentText(), "Centre");
  TVectorPointItem got = frame->GetPickedPoint(&tools, &items, false);
  EXPECT_EQ(got.Tool, shape);
  EXPECT_EQ(got.Name, "Center");
  // A record whose item the tool no longer offers selects the tool but no item.
  ref.Name = "Gone";
  frame->SetupPointPicker(&tools, &items, ref, false, true);
  EXPECT_EQ(items.currentIndex(), -1);
  got = frame->GetPickedPoint(&tools, &items, false);
  EXPECT_EQ(got.Index, -1);
  EXPECT_EQ(got.Tool, nullptr);
  // With the last argument false the tool combo ends up empty; the entries of the call before must
  // not stay.
  frame->SetupPointPicker(&tools, &items, ref, false, false);
  EXPECT_EQ(tools.count(), 0);
}

TEST_F(FrameFixture, RefreshLineItemsKeepsTheSameCaption) {
  auto* shape2 = AddTool<TShapeTool>(list, "Shape2");
  (void)shape2;
  auto* target = AddTool<TValueTool>(list, "Target");
  frame->ToolToControls(*target);
  QComboBox tools, items;
  frame->SetupLinePicker(&tools, &items, list.FindLineItem("Shape", "Edge", false), false, true);
  EXPECT_EQ(items.currentText(), "Edge");
  // Changing the tool leaves the items of the old one in the second combo until RefreshLineItems
  // runs. It looks for the previous caption among the new tool's lines, and both shapes have an
  // "Edge".
  tools.setCurrentIndex(tools.findText("Shape2"));
  frame->RefreshLineItems(&tools, &items, false);
  EXPECT_EQ(items.currentText(), "Edge");
  EXPECT_EQ(frame->GetPickedLine(&tools, &items, false).Tool, shape2);
}

// The plane and text pickers offer only tools with results of their kind.
TEST_F(FrameFixture, PlaneAndTextPickersOfferTheirKindOnly) {
  auto* target = AddTool<TValueTool>(list, "Target");
  frame->ToolToControls(*target);
  QComboBox tools, items;
  // at(0) throws if the shape has no result of this kind, so the test fails there and does not
  // read past the end.
  const TVectorPointItem plane = ListKindItems(*shape, TPickKind::Plane, 0).at(0);
  frame->SetupPlanePicker(&tools, &items, plane, true);
  EXPECT_EQ(tools.currentText(), "Shape");
  EXPECT_EQ(items.currentText(), "Plane");
  EXPECT_EQ(tools.findText("A"), -1);  // a value tool has no plane result
  EXPECT_EQ(frame->GetPickedPlane(&tools, &items).Name, "Plane");
  const TVectorPointItem code = ListKindItems(*shape, TPickKind::Text, 0).at(0);
  frame->SetupTextPicker(&tools, &items, code, true);
  // Refreshing without a change of tool must keep the item already picked.
  frame->RefreshTextItems(&tools, &items);
  const TVectorPointItem got = frame->GetPickedText(&tools, &items);
  EXPECT_EQ(got.Tool, shape);
  EXPECT_EQ(got.Name, "Code");
  tools.setCurrentIndex(0);  // "<None>"
  frame->RefreshTextItems(&tools, &items);
  EXPECT_EQ(frame->GetPickedText(&tools, &items).Tool, nullptr);
}

TEST_F(FrameFixture, ValueBrowserListsEarlierResultsAndPutsThePickInTheEdit) {
  frame->ToolToControls(*dyn);
  QLineEdit edit;
  QStringList offered;
  TScopedPrompt p;
  // The handler runs in place of the dialog's own loop, and its return value serves as the
  // dialog's result. The cast to a reference throws if a dialog of another type is opened.
  p->OnExec = [&](QDialog& d) {
    auto& pick = dynamic_cast<TTagNameSelectDlg&>(d);
    offered = pick.TagNames();
    pick.SelectObject("Shape");
    pick.SelectValue("Score");
    return int(QDialog::Accepted);
  };
  EXPECT_TRUE(frame->BrowseValueEdit(&edit));
  EXPECT_EQ(edit.text(), "Shape.Score");
  EXPECT_TRUE(offered.contains("A.Value"));
  // The bound tool's own parameter is left out, so a value cannot be linked to the tool that reads
  // it.
  EXPECT_FALSE(offered.contains("Dyn.Threshold"));
}


// The results page's popup menu with real clicks: a right click on a row selects it and opens
// the menu with Precision and Unit enabled; a right click below the rows offers neither.
TEST_F(FrameFixture, ResultsPopupMenuWithRealClicks) {
  frame->resize(500, 400);
  frame->ToolToControls(*shape);
  frame->show();
  // Row rectangles and clicks need a visible, laid-out tree, hence the shown frame, the results
  // page in front and the events processed before any position is taken.
  frame->pcConfig->setCurrentWidget(frame->tsResults);
  QApplication::processEvents();
  QTreeWidget* lv = frame->lvParameters;
  auto* pm = frame->findChild<QMenu*>("pmParameters");
  ASSERT_TRUE(pm);
  const QRect r1 = lv->visualItemRect(lv->topLevelItem(1));
  // The simulated click selects the row, and the context menu event that opens the menu is sent by
  // hand after it. The event takes the position twice, in viewport and in screen coordinates.
  auto rightClick = [&](QPoint at) {
    QTest::mouseClick(lv->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent ev(QContextMenuEvent::Mouse, at, lv->viewport()->mapToGlobal(at));
    QApplication::sendEvent(lv->viewport(), &ev);
    QApplication::processEvents();
  };
  rightClick(r1.center());
  ASSERT_TRUE(pm->isVisible());
  EXPECT_TRUE(lv->topLevelItem(1)->isSelected());
  EXPECT_TRUE(frame->aPrecision->isEnabled());
  EXPECT_TRUE(frame->aMeasurementUnit->isEnabled());
  TScopedPrompt p;
  p->Inputs = {QString("3")};
  QTest::mouseClick(pm, Qt::LeftButton, {}, pm->actionGeometry(frame->aPrecision).center());
  QApplication::processEvents();
  EXPECT_FALSE(pm->isVisible());
  EXPECT_EQ(frame->RowItem(1)->Precision(), 3);
  ASSERT_FALSE(p->Records.empty());
  EXPECT_EQ(p->Records.back().Text, "Number of decimals");
  // Below the rows: the selection is cleared and Precision and Unit are disabled.
  const QPoint below(5, lv->viewport()->height() - 3);
  // Makes sure the point really lies under the last row; a frame too low for its rows would turn
  // the checks below into checks of a row click.
  ASSERT_FALSE(lv->itemAt(below));
  // The left click on empty space clears the selection first, so the menu then opens with no row
  // to act on.
  QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, below);
  rightClick(below);
  ASSERT_TRUE(pm->isVisible());
  EXPECT_FALSE(frame->aPrecision->isEnabled());
  EXPECT_FALSE(frame->aMeasurementUnit->isEnabled());
  pm->hide();
}


// The variant combo starts with "<None>": a tool without variant shows it and keeps none on
// apply; the variant tools before it follow, chosen with the keyboard.
TEST_F(FrameFixture, VariantComboStartsWithNoneAndKeepsAToolWithoutVariant) {
  auto* v = AddTool<TVariantTool>(list, "V");
  auto* w = AddTool<TVariantTool>(list, "W");
  auto* t = AddTool<TValueTool>(list, "T");
  frame->ToolToControls(*t);
  frame->show();
  QComboBox* cb = frame->findChild<QComboBox*>("cbConfigVariant");
  ASSERT_TRUE(cb);
  // "<None>" plus V and W; the plain value tools of the fixture are not listed.
  ASSERT_EQ(cb->count(), 3);
  EXPECT_EQ(cb->itemText(0), "<None>");
  EXPECT_EQ(cb->currentText(), "<None>");
  frame->ControlsToTool();
  EXPECT_EQ(t->ConfigVariant(), nullptr);
  cb->setFocus();
  QTest::keyClick(cb, Qt::Key_Down);
  const QString picked = cb->currentText();
  // Either tool is accepted, so the test does not depend on the order in which the variants are
  // listed.
  EXPECT_TRUE(picked == "V" || picked == "W");
  frame->ControlsToTool();
  ASSERT_TRUE(t->ConfigVariant());
  EXPECT_EQ(t->ConfigVariant()->GetName(), picked.toStdString());
  (void)v;
  (void)w;
  // Shown again, the chosen variant is selected.
  frame->ToolToControls(*t);
  EXPECT_EQ(cb->currentText(), picked);
}


// A logic result listed by its display name is guarded by its storage name: the tool takes
// the result as guard, and applying again keeps it, not a script expression of the caption.
TEST_F(FrameFixture, GuardPickedByDisplayNameGuardsByTheResult) {
  TVectorItem* ok = shape->Results().FindItem("Score");
  ASSERT_TRUE(ok);
  TCustomCheckerTool::SetLogicResultItem(ok, true);
  // The caption differs from the name "Score" on purpose: a guard stored by caption would show up
  // as "Shape.Is good" in the guard text.
  ok->SetCaption("Is good");
  auto* t = AddTool<TValueTool>(list, "T");
  frame->ToolToControls(*t);
  frame->show();
  QComboBox* cb = frame->findChild<QComboBox*>("cbGuard");
  ASSERT_TRUE(cb);
  const int at = cb->findText("Shape.Is good");
  // Refuses -1, the entry missing, as well as 0, which is "<None>". It also ensures that the loop
  // below has an entry to reach.
  ASSERT_GT(at, 0);
  cb->setFocus();
  while (cb->currentIndex() < at) QTest::keyClick(cb, Qt::Key_Down);
  ASSERT_EQ(cb->currentText(), "Shape.Is good");
  frame->ControlsToTool();
  EXPECT_EQ(t->GetGuardText(), "Shape.Score");
  EXPECT_EQ(t->GetGuardCaption(), "Shape.Is good");
  // The guard follows the live value of the result: 1 lets the tool run and 0 stops it, with no
  // new apply in between.
  ok->SetValue(1);
  EXPECT_TRUE(t->GuardPasses());
  ok->SetValue(0);
  EXPECT_FALSE(t->GuardPasses());
  // Shown and applied again unchanged.
  frame->ToolToControls(*t);
  EXPECT_EQ(cb->currentText(), "Shape.Is good");
  frame->ControlsToTool();
  EXPECT_EQ(t->GetGuardText(), "Shape.Score");
  // A typed expression stays an expression.
  cb->setEditText("Shape.Score > 2");
  frame->ControlsToTool();
  EXPECT_EQ(t->GetGuardText(), "Shape.Score > 2");
}

}  // namespace zyl::uitest
