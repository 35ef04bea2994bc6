// The external tools' frames: every defined control, settings -> controls -> settings, and the
// frames' own buttons and commands, driven with real events.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <memory>

#include <gtest/gtest.h>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/DynVar.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/PolygonListEdit.h"
#include "foundation/XBitmap.h"
#include "foundation/ZylCmd.h"
#include "foundation/ui/Clipboard.h"
#include "foundation/ui/RadioGroup.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "tests/support/FrameTester.h"
#include "tools/external/ExternalData.h"
#include "tools/external/ExternalDictionary.h"
#include "tools/external/ExternalLine.h"
#include "tools/external/ExternalPoint.h"
#include "tools/external/ExternalPolygon.h"
#include "tools/external/ExternalToolsRegistration.h"
#include "tools/external/ui/ExternalDataConfig.h"
#include "tools/external/ui/ExternalDictionaryConfig.h"
#include "tools/external/ui/ExternalPointConfig.h"
#include "tools/external/ui/ExternalPolygonConfig.h"
#include "tools/external/ui/ExternalToolFrames.h"
#include "views/ui/OverlayImageWidget.h"

namespace zyl {
namespace {

// Fixture for the frame tests. A test adds a tool to the list, builds that tool's frame, drives
// the frame's controls and then reads the tool back. The frames are locals of the test body, so
// they are destroyed before the list that owns the tools they edit.
class ExternalFrames : public ::testing::Test {
 protected:
  // Runs before each test, so in a shared process both registrations have to succeed again when
  // their classes are already known. The clipboard outlives a test as well: without the clear,
  // text left by one test could be pasted in the next, and a Paste button expected to be disabled
  // could be enabled.
  void SetUp() override {
    ASSERT_TRUE(RegisterExternalTools());
    ASSERT_TRUE(RegisterExternalToolFrames());
    QApplication::clipboard()->clear();
  }
  // The caller owns the frame. Letting it go closes the frame while the tool stays in the list,
  // which the ROI command test relies on.
  std::unique_ptr<TCustomCheckerToolConfig> FrameFor(TCustomCheckerTool& tool) {
    return test::MakeFrameFor<TCustomCheckerToolConfig>(tool);
  }
  // Looks a control up by its object name, so those names are part of what the tests fix: renaming
  // a control in a frame breaks them.
  template <class W = QWidget>
  static W* Find(QWidget* f, const char* name) {
    return test::FindIn<W>(f, name);
  }
  static void Click(QWidget* f, const char* name) { test::ClickOn(Find<QPushButton>(f, name)); }
  static void Type(QWidget* f, const char* name, const QString& text) { test::TypeInto(Find<QLineEdit>(f, name), text); }
  // A missing edit gives -1e9, far from any expected number, so the comparison fails with a
  // readable value instead of dereferencing null.
  static double Num(QWidget* f, const char* name) {
    auto* e = Find<QLineEdit>(f, name);
    return e ? TextToFloat(e->text()) : -1e9;
  }
  TChecker list;
  // Answers the dialogs in place of a user. A test fills Inputs, Answers, FileNames or OnExec
  // before the click that opens a dialog, and Messages() collects the texts shown, adding up over
  // the whole test.
  TScopedPrompt prompt;
};

// The settings are put into the tool before the frame is built, since the frame takes them over at
// that point. The later changes to the tool are then not seen by the controls.
TEST_F(ExternalFrames, PointFrameRoundTripsEverySetting) {
  auto* p = static_cast<TExternalPoint*>(list.AddTool(0, "TExternalPoint", "P"));
  p->InitialValue = {1.5f, -2};
  p->Persistant = false;
  p->InitValueOnReset = true;
  p->TransferPaste = false;
  p->Visible = false;
  auto f = FrameFor(*p);
  for (const char* n : {"eInitX", "eInitY", "cbPersistent", "cbInitValueOnReset", "cbTransferPaste", "bPasteROI",
                        "bCopyROI", "bTransfer", "bTransferBack", "cbReference", "OverlayColorSelector"})
    EXPECT_NE(f->findChild<QWidget*>(n), nullptr) << n;
  EXPECT_NEAR(Num(f.get(), "eInitX"), 1.500, 1e-3);
  EXPECT_EQ(Find<QPushButton>(f.get(), "bPasteROI")->toolTip(), "Paste ROI from Clipboard");
  // Every setting gets a different value behind the frame's back. A control that is not written
  // back by ControlsToTool leaves this value in place and is caught below.
  p->InitialValue = {0, 0};
  p->Persistant = true;
  p->InitValueOnReset = false;
  p->TransferPaste = true;
  p->Visible = true;
  // The order used throughout: ValidateControls throws on text that cannot be converted, so a
  // caller going on to ControlsToTool does not reach it with bad input.
  f->ValidateControls();
  f->ControlsToTool();
  EXPECT_FLOAT_EQ(p->InitialValue.x, 1.5f);
  EXPECT_FLOAT_EQ(p->InitialValue.y, -2);
  EXPECT_FALSE(p->Persistant);
  EXPECT_TRUE(p->InitValueOnReset);
  EXPECT_FALSE(p->TransferPaste);
  EXPECT_FALSE(p->Visible);
  // Typed edits and the transfers both ways.
  Type(f.get(), "eInitX", "7.25");
  // The button moves the typed 7.25 into the tool's current value at once, without ControlsToTool.
  // TransferPaste is off here, which does not hold the button back.
  Click(f.get(), "bTransfer");
  EXPECT_FLOAT_EQ(p->Value().x, 7.25f);
  p->SetValue({3, 4});
  Click(f.get(), "bTransferBack");
  EXPECT_NEAR(Num(f.get(), "eInitY"), 4.000, 1e-3);
  Type(f.get(), "eInitX", "abc");
  EXPECT_ANY_THROW(f->ValidateControls());
}

// In a button click the conversion error has to end up as a message holding the offending text,
// unlike the direct ValidateControls call, which throws to its caller.
TEST_F(ExternalFrames, TransferAndPasteOfAnEditWithoutANumberShowTheConversionError) {
  auto* p = static_cast<TExternalPoint*>(list.AddTool(0, "TExternalPoint", "P"));
  auto* l = static_cast<TExternalLine*>(list.AddTool(1, "TExternalLine", "L"));
  p->SetValue({3, 4});
  // With this on, a paste is followed by a transfer. It is the transfer that reads the length edit
  // and meets the text "long".
  l->TransferPaste = true;
  auto f = FrameFor(*p);
  Type(f.get(), "eInitY", "abc");
  Click(f.get(), "bTransfer");
  ASSERT_EQ(prompt->Messages().size(), 1);
  EXPECT_TRUE(prompt->LastMessage().contains("'abc'")) << prompt->LastMessage().toStdString();
  // The value set before the click is still there, so a failed conversion does not write a partial
  // or zero y into the tool.
  EXPECT_FLOAT_EQ(p->Value().y, 4);
  // a line whose start is pasted and transferred while its length is no number
  auto g = FrameFor(*l);
  Type(g.get(), "eInitVX", "long");
  QApplication::clipboard()->setText("((7;8))");
  Click(g.get(), "bPasteROI");
  // Two, because the message from the point frame above is still counted.
  ASSERT_EQ(prompt->Messages().size(), 2);
  EXPECT_TRUE(prompt->LastMessage().contains("'long'")) << prompt->LastMessage().toStdString();
  EXPECT_NEAR(Num(g.get(), "eInitPY"), 8.000, 1e-3);  // the paste itself is done
}

TEST_F(ExternalFrames, PointPasteTakesTheClipboardAndSetRoiPressesIt) {
  auto* p = static_cast<TExternalPoint*>(list.AddTool(0, "TExternalPoint", "P"));
  auto f = FrameFor(*p);
  QApplication::clipboard()->setText("((5;6))");
  // The command's own (1,1) is not what arrives: while a frame is open the command acts like its
  // Paste button, so the clipboard's (5,6) is taken.
  TZylCmd cmd("SET;OBJECT=ROI;VALUE=(1,1)");
  std::string answer;
  EXPECT_TRUE(p->ExecuteCmd(cmd, answer));  // the frame's paste, with the clipboard's point
  EXPECT_NEAR(Num(f.get(), "eInitX"), 5.000, 1e-3);
  EXPECT_NEAR(Num(f.get(), "eInitY"), 6.000, 1e-3);
  EXPECT_FLOAT_EQ(p->Value().x, 5);  // "Always transfer pasted values" is on
  // Closing the frame must also end the tool's link to it. A link left behind would have the next
  // command reach a destroyed frame.
  f.reset();
  TZylCmd again("SET;OBJECT=ROI;VALUE=(1,1)");
  EXPECT_FALSE(p->ExecuteCmd(again, answer));  // the frame is gone: illegal for the base
}

TEST_F(ExternalFrames, LineFrameShowsTheSecondPairByMode) {
  auto* l = static_cast<TExternalLine*>(list.AddTool(0, "TExternalLine", "L"));
  // Start (10,20) and direction (3,4) give a different second pair in each mode: the direction
  // itself in mode 0, the end point (10+3, 20+4) = (13,24) in mode 1, and length 5 with angle
  // atan2(4,3) = 53.130 degrees in mode 2.
  l->InitialValue = {{10, 20}, {3, 4}};
  l->LineMode = 1;
  auto f = FrameFor(*l);
  auto* rg = Find<TRadioGroup>(f.get(), "rgLineMode");
  ASSERT_NE(rg, nullptr);
  EXPECT_EQ(rg->ItemIndex(), 1);
  struct Case {
    int mode;
    double vx, vy;
    const char* label;
  } cases[] = {{1, 13, 24, "Initial q.x value"}, {2, 5, 53.130, "Length"}, {0, 3, 4, "Initial v.x value"}};
  // The first case clicks the mode that is already set, so it also shows that such a click leaves
  // the numbers alone. The other two convert from one representation to the next, so an error in
  // one step would carry into the following case.
  for (const Case& c : cases) {
    QTest::mouseClick(rg->Button(c.mode), Qt::LeftButton);
    EXPECT_EQ(rg->ItemIndex(), c.mode);
    EXPECT_NEAR(Num(f.get(), "eInitVX"), c.vx, 1e-3) << c.mode;
    EXPECT_NEAR(Num(f.get(), "eInitVY"), c.vy, 1e-3) << c.mode;
    EXPECT_EQ(Find<QLabel>(f.get(), "LabelVX")->text(), c.label) << c.mode;
  }
  // Applying in mode 2 makes the frame turn length and angle back into a direction: 5·cos 53.130°
  // is about 3 and 5·sin 53.130° about 4. The edits hold rounded text, hence the wider tolerance
  // for d than for p.
  QTest::mouseClick(rg->Button(2), Qt::LeftButton);
  l->InitialValue = {{0, 0}, {1, 1}};
  l->LineMode = 0;
  f->ValidateControls();
  f->ControlsToTool();
  EXPECT_EQ(l->LineMode, 2);
  EXPECT_NEAR(l->InitialValue.p.x, 10, 1e-4);
  EXPECT_NEAR(l->InitialValue.d.x, 3, 1e-3);
  EXPECT_NEAR(l->InitialValue.d.y, 4, 1e-3);
}

TEST_F(ExternalFrames, LinePasteAcceptsOneOrTwoPoints) {
  auto* l = static_cast<TExternalLine*>(list.AddTool(0, "TExternalLine", "L"));
  l->InitialValue = {{1, 1}, {10, 0}};
  l->LineMode = 0;
  // Off, so that a paste changes the edits alone and the value is not written until the Transfer
  // button is clicked at the end.
  l->TransferPaste = false;
  auto f = FrameFor(*l);
  auto* rg = Find<TRadioGroup>(f.get(), "rgLineMode");
  QApplication::clipboard()->setText("nothing here");
  Click(f.get(), "bPasteROI");
  EXPECT_EQ(rg->ItemIndex(), 2);  // the mode switches all the same
  EXPECT_NEAR(Num(f.get(), "eInitPX"), 1.000, 1e-3);
  EXPECT_EQ(QApplication::clipboard()->text(), "nothing here");
  // From (2,3) to (2,13) the difference is (0,10), which the length and angle mode shows as 10 and
  // 90 degrees.
  QApplication::clipboard()->setText("((2;3)(2;13))");
  Click(f.get(), "bPasteROI");
  EXPECT_NEAR(Num(f.get(), "eInitPX"), 2.000, 1e-3);
  EXPECT_NEAR(Num(f.get(), "eInitVX"), 10.000, 1e-3);  // length
  EXPECT_NEAR(Num(f.get(), "eInitVY"), 90.000, 1e-3);  // angle
  QApplication::clipboard()->setText("((7;8))");
  Click(f.get(), "bPasteROI");
  EXPECT_NEAR(Num(f.get(), "eInitPY"), 8.000, 1e-3);
  EXPECT_NEAR(Num(f.get(), "eInitVX"), 10.000, 1e-3);  // start only
  // The single pasted point left length 10 and angle 90 standing, so the transferred direction is
  // (0,10). This checks that the polar edits are converted on transfer too, not just when the
  // settings are applied.
  Click(f.get(), "bTransfer");
  EXPECT_NEAR(l->Value().d.y, 10, 1e-4);
}

TEST_F(ExternalFrames, PolygonFramesEditTheListAndTransferResults) {
  auto* p = static_cast<TExternalPolygon2*>(list.AddTool(0, "TExternalPolygon2", "P"));
  // Add() returns the index of the new entry, which SetPolygonText then fills.
  p->Polygons().SetPolygonText(p->Polygons().Add(), "((0;0)(10;0)(10;10))");
  p->Polygons().SetPolygonText(p->Polygons().Add(), "((1;1)(2;1)(2;2))");
  p->InitValueOnReset->Constant = true;
  p->Persistent->Constant = false;
  auto f = FrameFor(*p);
  for (const char* n : {"StrArrEdit", "cbReference", "cbInitValueOnReset", "cbPersistent", "bTransfer", "bTransferBack",
                        "bTransferAll", "bTransferBackAll", "OverlayColorSelector"})
    EXPECT_NE(f->findChild<QWidget*>(n), nullptr) << n;
  EXPECT_EQ(Find<QPushButton>(f.get(), "bTransferAll")->toolTip(), "Transfer all initial values to results");
  // The tool has not been executed, so the results read below can come from nowhere but the
  // transfer of the initial values.
  Click(f.get(), "bTransferAll");
  XYfArr a;
  bool v = false;
  ASSERT_TRUE(p->GetXYArrayValue("Polygon[2]", a, v));
  EXPECT_TRUE(v);
  EXPECT_EQ(a.size(), 3u);
  // Result names count from 1 while the polygon list counts from 0: "Polygon[1]" comes back as
  // GetPoints(0). Its four points replace the three of the initial polygon, which tells the two
  // apart after the transfer back.
  p->SetXYArrayValue("Polygon[1]", {{5, 5}, {6, 5}, {6, 6}, {5, 6}});
  Click(f.get(), "bTransferBackAll");
  // Emptied so that both polygons found after applying must have come from the frame's own copy of
  // the list.
  p->Polygons().Clear();
  p->InitValueOnReset->Constant = false;
  p->Persistent->Constant = true;
  f->ValidateControls();
  f->ControlsToTool();
  ASSERT_EQ(p->Polygons().Count(), 2);
  EXPECT_EQ(p->Polygons().GetPoints(0).size(), 4u);
  EXPECT_TRUE(p->InitValueOnReset->Constant);
  EXPECT_FALSE(p->Persistent->Constant);
}

// The polygon editor of both frames works with 2 decimals.
TEST_F(ExternalFrames, PolygonFramesEditWithTwoDecimals) {
  for (const char* cls : {"TExternalPolygon", "TExternalPolygon2"}) {
    // Makes index 0 and the name "P" free for the second class. The frame of the previous pass is
    // already gone here, as it went out of scope at the end of the loop body.
    list.Clear();
    auto* p = static_cast<TExternalPolygonBase*>(list.AddTool(0, cls, "P"));
    p->Polygons().SetPolygonText(p->Polygons().Add(), "((0;0)(10;0)(10;10))");
    auto f = FrameFor(*p);
    auto* memo = Find<QPlainTextEdit>(f.get(), "mSingleVec");
    ASSERT_NE(memo, nullptr) << cls;
    memo->setFocus();
    // The typed text has to replace the old polygon; without the selection it would be inserted
    // into it.
    memo->selectAll();
    QTest::keyClicks(memo, "((1.23456;2)(3;4.5)(5;6))");
    f->ValidateControls();
    f->ControlsToTool();
    ASSERT_EQ(p->Polygons().Count(), 1) << cls;
    // The rounding works both ways: 1.23456 is cut to 1.23 and whole numbers are padded, so 2
    // becomes 2.00.
    EXPECT_EQ(p->Polygons().Item(0).Text, "((1.23;2.00)(3.00;4.50)(5.00;6.00))") << cls;
  }
}

TEST_F(ExternalFrames, DataFrameEditsItemsAndTransfers) {
  auto* d = static_cast<TExternalData*>(list.AddTool(0, "TExternalData", "D"));
  auto item = std::make_unique<TExternalDataItem>();
  item->Type = 1;
  item->Name = "P";
  item->InitValue = "(1;2)";
  // The tool takes over the item, so its fields have to be filled in before this call.
  ASSERT_TRUE(d->AddItem(std::move(item), true));
  d->TransferPaste = false;
  auto f = FrameFor(*d);
  auto* frame = static_cast<TExternalDataConfig*>(f.get());
  for (const char* n : {"cbPersistent", "cbInitValueOnReset", "cbTransferPaste", "lvData", "bNew", "bUp", "bDown", "bEdit",
                        "bDelete", "bTransferAll", "bTransferBackAll", "bTransfer", "bTransferBack", "bPasteROI",
                        "bCopyROI", "cbReference", "cbChildRef", "OverlayColorSelector"})
    EXPECT_NE(f->findChild<QWidget*>(n), nullptr) << n;
  ASSERT_EQ(frame->lvData->topLevelItemCount(), 1);
  EXPECT_EQ(frame->cbChildRef->itemText(0), "Incoming reference");
  // New: the "Datatype" dialog; a bad name is refused with the warning.
  prompt->OnExec = [](QDialog& dlg) {
    auto& t = static_cast<TDataTypeDlg&>(dlg);
    // Choosing type 7, the circle, must also put that type's empty value into the value edit: a
    // centre and a radius, "(0;0)(0)". The type therefore has to be picked before the value is
    // set.
    QTest::mouseClick(t.rbType[7], Qt::LeftButton);
    EXPECT_EQ(t.eValue->text(), "(0;0)(0)");
    // The blanks around the name are trimmed, as the row is expected to read "Ring".
    t.eAlias->setText("  Ring ");
    t.eValue->setText("(5;5)(2)");
    return QDialog::Accepted;
  };
  QTest::mouseClick(Find<QPushButton>(f.get(), "bNew"), Qt::LeftButton);
  ASSERT_EQ(frame->lvData->topLevelItemCount(), 2);
  EXPECT_EQ(frame->lvData->topLevelItem(1)->text(0), "Ring");
  // "P" is the name of the first entry, so accepting the dialog must add no row.
  prompt->OnExec = [](QDialog& dlg) {
    static_cast<TDataTypeDlg&>(dlg).eAlias->setText("P");
    return QDialog::Accepted;
  };
  frame->aNewExecute();
  EXPECT_EQ(prompt->LastMessage(), "Invalid or duplicate name.");
  EXPECT_EQ(frame->lvData->topLevelItemCount(), 2);
  // Moving and applying reorders the results; the circle can carry the system.
  frame->lvData->clearSelection();
  // Up works on the selected row. The selection is cleared first so that "Ring" is the single row
  // moved.
  frame->lvData->topLevelItem(1)->setSelected(true);
  QTest::mouseClick(Find<QPushButton>(f.get(), "bUp"), Qt::LeftButton);
  // The combo box already offers "Ring" although the new entry has not been applied to the tool.
  frame->cbChildRef->setCurrentIndex(frame->cbChildRef->findText("Ring"));
  f->ValidateControls();
  f->ControlsToTool();
  ASSERT_EQ(d->Items().Count(), 2);
  EXPECT_EQ(d->Items().Item(0).Name, "Ring");
  // The order of the rows decides the order of the results, so after the move the circle's result
  // comes before that of "P".
  EXPECT_LT(d->Results().IndexOfKind("Ring", 7), d->Results().IndexOfKind("P", 1));
  EXPECT_EQ(d->ChildRef, "Ring");
  // Transfers both ways.
  frame->lvData->clearSelection();
  frame->lvData->topLevelItem(0)->setSelected(true);
  QTest::mouseClick(Find<QPushButton>(f.get(), "bTransfer"), Qt::LeftButton);
  Cir2f c{};
  bool v = false;
  ASSERT_TRUE(d->GetCircleValue("Ring", c, v));
  EXPECT_FLOAT_EQ(c.r, 2);
  // A radius of 9 differs from the initial 2, so the row can show "(1;1)(9)" only if the result
  // was really fetched.
  d->SetCircleValue("Ring", {1, 1, 9});
  QTest::mouseClick(Find<QPushButton>(f.get(), "bTransferBack"), Qt::LeftButton);
  EXPECT_EQ(frame->lvData->topLevelItem(0)->text(2), "(1;1)(9)");
  // Paste ROI: a circle from two points.
  QApplication::clipboard()->setText("((10;10)(13;14))");
  // The first point becomes the centre and the distance to the second the radius: from (10,10) to
  // (13,14) that is the root of 9 + 16, so 5.
  QTest::mouseClick(Find<QPushButton>(f.get(), "bPasteROI"), Qt::LeftButton);
  EXPECT_EQ(frame->lvData->topLevelItem(0)->text(2), "(10;10)(5)");
  // Delete asks first.
  prompt->Answers = {mrNo};
  frame->aDelete->trigger();
  EXPECT_EQ(frame->lvData->topLevelItemCount(), 2);
  prompt->Answers = {mrYes};
  frame->aDelete->trigger();
  EXPECT_EQ(frame->lvData->topLevelItemCount(), 1);
}

TEST_F(ExternalFrames, DataFrameChecksNewAndEditedNamesAgainstTheToolsItems) {
  auto* d = static_cast<TExternalData*>(list.AddTool(0, "TExternalData", "D"));
  auto item = std::make_unique<TExternalDataItem>();
  item->Type = 0;
  item->Name = "S";
  item->InitValue = "1";
  ASSERT_TRUE(d->AddItem(std::move(item), true));
  auto f = FrameFor(*d);
  auto* frame = static_cast<TExternalDataConfig*>(f.get());
  // The entry is deleted but not applied: the tool still holds "S".
  frame->lvData->topLevelItem(0)->setSelected(true);
  prompt->Answers = {mrYes};
  frame->aDelete->trigger();
  ASSERT_EQ(frame->lvData->topLevelItemCount(), 0);
  // The transfers of all entries have no enable rule.
  for (const char* n : {"bTransferAll", "bTransferBackAll"}) EXPECT_TRUE(Find<QPushButton>(f.get(), n)->isEnabled()) << n;
  // Builds a dialog handler that enters the given name and accepts. The lambda keeps just the
  // pointer, which is fine for the string literals passed here but not for a temporary string.
  auto named = [](const char* name) {
    return [name](QDialog& dlg) {
      static_cast<TDataTypeDlg&>(dlg).eAlias->setText(name);
      return QDialog::Accepted;
    };
  };
  prompt->OnExec = named("S");
  // The frame's list is empty, so a check against its rows alone would let "S" through. The
  // refusal shows that the tool's items are consulted as well.
  QTest::mouseClick(Find<QPushButton>(f.get(), "bNew"), Qt::LeftButton);
  EXPECT_EQ(prompt->LastMessage(), "Invalid or duplicate name.");
  EXPECT_EQ(frame->lvData->topLevelItemCount(), 0);
  // A new entry cannot be renamed to the tool's item name either.
  prompt->OnExec = named("T");
  QTest::mouseClick(Find<QPushButton>(f.get(), "bNew"), Qt::LeftButton);
  ASSERT_EQ(frame->lvData->topLevelItemCount(), 1);
  prompt->OnExec = named("S");
  // Nothing selects a row here, so Edit depends on New leaving its entry selected.
  QTest::mouseClick(Find<QPushButton>(f.get(), "bEdit"), Qt::LeftButton);
  EXPECT_EQ(frame->lvData->topLevelItem(0)->text(0), "T");
}

TEST_F(ExternalFrames, DictionaryFrameEditsEntriesAndApplies) {
  auto* d = static_cast<TExternalDictionary*>(list.AddTool(0, "TExternalDictionary", "Dict"));
  d->SetStringValue("Dictionary", "{'Red':1,'Blue':2}");
  d->SelectByName("Blue");
  auto f = FrameFor(*d);
  auto* frame = static_cast<TExternalDictionaryConfig*>(f.get());
  for (const char* n : {"lvDict", "VariantImage", "mVariantDescription", "bAdd", "bID", "bDefault", "bCurrent", "bPaste",
                        "bLoad", "bClear"})
    EXPECT_NE(f->findChild<QWidget*>(n), nullptr) << n;
  ASSERT_EQ(frame->lvDict->topLevelItemCount(), 2);
  EXPECT_EQ(frame->lvDict->topLevelItem(0)->text(0), "1 *");
  EXPECT_EQ(frame->lvDict->topLevelItem(1)->text(1), "Blue");
  EXPECT_FALSE(frame->lvDict->topLevelItem(1)->icon(0).isNull());  // the current entry
  // Add after the selection, with its row number as ID; a bad name is refused.
  frame->lvDict->clearSelection();
  frame->lvDict->topLevelItem(0)->setSelected(true);
  prompt->Inputs = {QString("Green")};
  QTest::mouseClick(Find<QPushButton>(f.get(), "bAdd"), Qt::LeftButton);
  ASSERT_EQ(frame->lvDict->topLevelItemCount(), 3);
  EXPECT_EQ(frame->lvDict->topLevelItem(1)->text(1), "Green");
  // The ID is the new row's number counted from 1. "Blue" already has ID 2, so IDs may repeat, and
  // the applied text below holds 2 twice.
  EXPECT_EQ(frame->lvDict->topLevelItem(1)->text(2), "2");
  // The comma makes the name invalid, so no row is added.
  prompt->Inputs = {QString("a,b")};
  frame->aAddExecute();
  EXPECT_EQ(frame->lvDict->topLevelItemCount(), 3);
  // A hyphen passes the tool list's name rule.
  prompt->Inputs = {QString("Dark-Red")};
  QTest::mouseClick(Find<QPushButton>(f.get(), "bAdd"), Qt::LeftButton);
  ASSERT_EQ(frame->lvDict->topLevelItemCount(), 4);
  // Row 2 is directly after "Green", so adding an entry must also have moved the selection to it;
  // with "Red" still selected the new row would be at index 1.
  EXPECT_EQ(frame->lvDict->topLevelItem(2)->text(1), "Dark-Red");
  frame->lvDict->clearSelection();
  frame->lvDict->topLevelItem(2)->setSelected(true);
  frame->aDelete->trigger();
  ASSERT_EQ(frame->lvDict->topLevelItemCount(), 3);
  frame->lvDict->topLevelItem(1)->setSelected(true);
  EXPECT_TRUE(frame->IsChanged());
  EXPECT_FALSE(frame->aCurrent->isEnabled());  // not before the change is applied
  // Description of the selected entry, default moved, then apply.
  frame->mVariantDescription->setPlainText("fresh");
  QTest::mouseClick(Find<QPushButton>(f.get(), "bDefault"), Qt::LeftButton);
  f->ValidateControls();
  f->ControlsToTool();
  ASSERT_EQ(d->VariantCount(), 3);
  EXPECT_EQ(d->VariantName(1), "Green");
  EXPECT_EQ(d->Dictionary().Item(1).Description, "fresh");
  EXPECT_EQ(d->DefaultVariant(), "Green");
  // "Blue" moved from index 1 to 2 when "Green" was inserted, yet it is still the current entry.
  // The selection has to follow the entry and not its old index.
  EXPECT_EQ(d->CurrentVariant(), "Blue");
  std::string text;
  bool v = false;
  d->GetStringValue("Dictionary", text, v);
  EXPECT_EQ(text, "{'Red':1,'Green':2,'Blue':2}");
  // "Current" selects the entry in the tool at once.
  frame->lvDict->clearSelection();
  frame->lvDict->topLevelItem(0)->setSelected(true);
  // Possible now because the list has been applied; the tool changes without another
  // ControlsToTool.
  QTest::mouseClick(Find<QPushButton>(f.get(), "bCurrent"), Qt::LeftButton);
  EXPECT_EQ(d->CurrentVariant(), "Red");
  // The image and the description belong to a single selected entry only.
  QTreeWidget* lv = frame->lvDict;
  // The row clicks need real positions: the page must be visible and laid out before
  // visualItemRect gives a usable rectangle, so the events are processed after show().
  test::ShowPagesOf(lv);
  f->show();
  QApplication::processEvents();
  auto clickRow = [lv](int row, Qt::KeyboardModifiers mods) {
    QTest::mouseClick(lv->viewport(), Qt::LeftButton, mods, lv->visualItemRect(lv->topLevelItem(row)).center());
  };
  clickRow(0, {});
  EXPECT_TRUE(Find<QWidget>(f.get(), "VariantImage")->isEnabled());
  // The Ctrl click adds row 1 to the selection instead of replacing row 0, which makes two
  // selected rows.
  clickRow(1, Qt::ControlModifier);
  ASSERT_EQ(lv->selectedItems().size(), 2);
  EXPECT_FALSE(Find<QWidget>(f.get(), "VariantImage")->isEnabled());
  EXPECT_FALSE(frame->mVariantDescription->isEnabled());
}


TEST_F(ExternalFrames, DictionaryPasteFollowsTheClipboard) {
  auto* d = static_cast<TExternalDictionary*>(list.AddTool(0, "TExternalDictionary", "Dict"));
  d->SetStringValue("Dictionary", "{'Red':1,'Blue':2}");
  auto f = FrameFor(*d);
  auto* frame = static_cast<TExternalDictionaryConfig*>(f.get());
  // Copy, paste, load, save and info on the image view.
  EXPECT_EQ(frame->VariantImage->Options, 1140);
  frame->lvDict->clearSelection();
  frame->lvDict->topLevelItem(0)->setSelected(true);
  auto* paste = Find<QPushButton>(f.get(), "bPaste");
  ASSERT_NE(paste, nullptr);
  // A row is selected, so it is the clipboard emptied in SetUp that keeps Paste disabled.
  EXPECT_FALSE(paste->isEnabled());
  TBitmap bmp(6, 4, pf24bit);
  ASSERT_TRUE(CopyBitmapToClipboard(bmp));
  // Lets a pending clipboard notification reach the frame before the button is looked at.
  QCoreApplication::processEvents();
  EXPECT_TRUE(paste->isEnabled());  // no other action: the clipboard change alone
  QTest::mouseClick(paste, Qt::LeftButton);
  EXPECT_TRUE(Find<QPushButton>(f.get(), "bClear")->isEnabled());
  ASSERT_NE(frame->VariantImage->Bitmap(), nullptr);
  EXPECT_EQ(frame->VariantImage->Bitmap()->Width(), 6);
  QApplication::clipboard()->clear();
  QCoreApplication::processEvents();
  EXPECT_FALSE(paste->isEnabled());
  // Two rows selected: not even with a bitmap.
  ASSERT_TRUE(CopyBitmapToClipboard(bmp));
  // Added to row 0, which is still selected. The bitmap is on the clipboard again, so the number
  // of rows alone must disable the button.
  frame->lvDict->topLevelItem(1)->setSelected(true);
  QCoreApplication::processEvents();
  EXPECT_FALSE(paste->isEnabled());
}

// The memo's lines are the description's comma text; "Load" reads JPEG files as JPEG.
TEST_F(ExternalFrames, DictionaryDescriptionIsCommaTextAndLoadReadsJpeg) {
  auto* d = static_cast<TExternalDictionary*>(list.AddTool(0, "TExternalDictionary", "Dict"));
  d->SetStringValue("Dictionary", "{'Red':1,'Blue':2}");
  // In comma text the comma separates items, so this description is two lines in the memo.
  TZylCmd set("SET;OBJECT=DESCRIPTION;NAME=Red;VALUE=first,second");
  std::string answer;
  ASSERT_TRUE(d->ExecuteCmd(set, answer));
  auto f = FrameFor(*d);
  auto* frame = static_cast<TExternalDictionaryConfig*>(f.get());
  frame->lvDict->clearSelection();
  frame->lvDict->topLevelItem(0)->setSelected(true);
  EXPECT_EQ(frame->mVariantDescription->toPlainText(), "first\nsecond");
  frame->mVariantDescription->setFocus();
  // Moves the caret behind "second"; otherwise Return and the new words could split the existing
  // text.
  QTest::keyClick(frame->mVariantDescription, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(frame->mVariantDescription, Qt::Key_Return);
  QTest::keyClicks(frame->mVariantDescription, "third one");
  // The process ID in the name keeps test processes that run side by side from using the same
  // file.
  const QString jpg = QDir(QDir::tempPath()).filePath(QString("dict_%1.jpg").arg(QCoreApplication::applicationPid()));
  TBitmap colour(7, 5, pf24bit);
  ASSERT_TRUE(SaveBitmapAsJpeg(jpg.toStdString(), colour, 90));
  prompt->FileNames = {jpg};
  QTest::mouseClick(Find<QPushButton>(f.get(), "bLoad"), Qt::LeftButton);
  QFile::remove(jpg);
  ASSERT_NE(frame->VariantImage->Bitmap(), nullptr);
  EXPECT_EQ(frame->VariantImage->Bitmap()->Width(), 7);
  f->ValidateControls();
  f->ControlsToTool();
  // "third one" contains a blank, so it is quoted when the lines are joined; "first" and "second"
  // need no quotes.
  EXPECT_EQ(d->Dictionary().Item(0).Description, "first,second,\"third one\"");
  ASSERT_NE(d->Dictionary().Item(0).Image, nullptr);
  EXPECT_EQ(d->Dictionary().Item(0).Image->Height(), 5);
}

TEST_F(ExternalFrames, DictionaryImageCommandsUseTheSystemClipboard) {
  auto* d = static_cast<TExternalDictionary*>(list.AddTool(0, "TExternalDictionary", "Dict"));
  d->SetStringValue("Dictionary", "{'Red':1,'Blue':2}");
  // Returns just whether the command was accepted; the effects are read from the dictionary
  // itself.
  auto cmd = [d](const std::string& text) {
    TZylCmd c(text);
    std::string answer;
    return d->ExecuteCmd(c, answer);
  };
  // Nothing on the clipboard, no image to copy.
  EXPECT_FALSE(cmd("SET;OBJECT=IMAGE;NAME=Red;VALUE=CLIPBOARD"));
  EXPECT_FALSE(cmd("GET;OBJECT=IMAGE;NAME=Red;FILENAME=CLIPBOARD"));
  TBitmap bmp(5, 3, pf24bit);
  // In a 24-bit row, byte 3 is the first byte of the second pixel. The marker 200 shows that the
  // pixels are carried along and not just the size.
  bmp.ScanLine(1)[3] = 200;
  ASSERT_TRUE(CopyBitmapToClipboard(bmp));
  // Lower case throughout: the verb, the keys and the word for the clipboard are matched without
  // regard to case, while the entry's name is written as stored.
  EXPECT_TRUE(cmd("set;object=image;name=Red;value=clipboard"));
  ASSERT_NE(d->Dictionary().Item(0).Image, nullptr);
  EXPECT_EQ(d->Dictionary().Item(0).Image->Width(), 5);
  EXPECT_EQ(d->Dictionary().Item(0).Image->Height(), 3);
  EXPECT_EQ(d->Dictionary().Item(0).Image->ScanLine(1)[3], 200);
  EXPECT_EQ(d->Dictionary().Item(1).Image, nullptr);
  // Copied back out of the entry: the clipboard then holds the entry's image.
  QApplication::clipboard()->clear();
  EXPECT_FALSE(ClipboardHasBitmap());
  EXPECT_TRUE(cmd("GET;OBJECT=IMAGE;NAME=Red;FILENAME=Clipboard"));
  std::unique_ptr<TBitmap> back = PasteBitmapFromClipboard();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Width(), 5);
  EXPECT_EQ(back->ScanLine(1)[3], 200);
  // A text on the clipboard is no bitmap.
  QApplication::clipboard()->setText("Red");
  // The refused command must also leave the entry as it was, without an empty image.
  EXPECT_FALSE(cmd("SET;OBJECT=IMAGE;NAME=Blue;VALUE=CLIPBOARD"));
  EXPECT_EQ(d->Dictionary().Item(1).Image, nullptr);
}

}  // namespace
}  // namespace zyl
