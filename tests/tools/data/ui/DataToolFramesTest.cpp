// The data tools' frames: every defined control, settings -> controls -> settings for every
// setting, and the frame-specific commands.
#include <QHeaderView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "foundation/NamedValues.h"
#include "foundation/ui/RadioGroup.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "foundation/ui/TagNameSelectDlg.h"
#include "tests/support/FrameTester.h"
#include "tools/data/DataToolsRegistration.h"
#include "tools/data/DummyTool.h"
#include "tools/data/ExternalScalar.h"
#include "tools/data/ExternalText.h"
#include "tools/data/Goto.h"
#include "tools/data/LinearScaleTool.h"
#include "tools/data/LogicPackTool.h"
#include "tools/data/LogicTool.h"
#include "tools/data/SimpleMathTool.h"
#include "tools/data/ui/DataToolFrames.h"
#include "tools/data/ui/LogicParamDlg.h"
#include "tools/data/ui/LogicPackToolConfig.h"
#include "tools/data/ui/LogicToolConfig.h"
#include "toolui/CheckerToolConfigDlg.h"

namespace zyl {

// Fixture for the frame tests: the second base supplies the frame under test with OpenFrame and
// Find, and this class supplies a list to put tools in. Num stands at index 0 and Flag at index 1,
// so a test that adds a tool at index 2 has both in front of it and can link to their results.
class DataFramesTest : public ::testing::Test, public test::TFrameTester<TCustomCheckerToolConfig> {
 protected:
  void SetUp() override {
    // Registration comes before AddTool, which creates tools from their class names. SetUp runs
    // again for each test, so both functions must also report success when they are called
    // repeatedly in one process.
    ASSERT_TRUE(RegisterDataTools());
    ASSERT_TRUE(RegisterDataToolFrames());
    num = static_cast<TExternalScalar*>(list.AddTool(0, "TExternalScalar", "Num"));
    // The cast is not checked at run time: it relies on the object created for "TExternalLogic"
    // being a TExternalScalar too.
    flag = static_cast<TExternalScalar*>(list.AddTool(1, "TExternalLogic", "Flag"));
    num->SetValue(3);
    flag->SetValue(1);
  }
  // The frame belongs to a base class, and bases are destroyed after the members declared here.
  // Without this reset the list and its tools would go first, while a frame opened on one of them
  // still existed.
  void TearDown() override { frame.reset(); }
  TChecker list;
  TExternalScalar* num = nullptr;
  TExternalScalar* flag = nullptr;
  // Stands in for the user: OnExec plays a modal dialog, Answers feeds the confirmations, and the
  // messages shown can be read back afterwards.
  TScopedPrompt prompt;
};

// One row per frame: settings are set, shown, overwritten in the tool and written back from
// the controls; `check` then sees the first settings again.
struct TRoundTrip {
  // Class name passed to AddTool; with an "X" in front it is also the tool's name.
  const char* cls;
  // The functions take the common base and cast down to the row's class, so cls and the casts must
  // agree. They are std::function because some rows capture the fixture to reach num and flag.
  std::function<void(TCustomCheckerTool&)> set;    // distinctive settings
  std::function<void(TCustomCheckerTool&)> clear;  // other settings
  std::function<void(TCustomCheckerTool&)> check;  // the distinctive ones again
  // Object names of the controls that the opened frame must contain.
  std::vector<const char*> controls;
};

// A setting that the controls fail to carry keeps the value from clear, and check then sees it.
// For a new row, choose values in set and clear that differ, or the comparison proves nothing.
TEST_F(DataFramesTest, EverySettingRoundTripsThroughTheControls) {
  const std::vector<TRoundTrip> table = {
      {"TExternalScalar",
       [](TCustomCheckerTool& t) {
         auto& s = static_cast<TExternalScalar&>(t);
         // 2.125 is 17/8, exact in binary, so going through the text of the edit field loses
         // nothing and the exact comparison holds.
         s.InitialValue = 2.125, s.Persistant = false, s.InitValueOnReset = true;
       },
       [](TCustomCheckerTool& t) {
         auto& s = static_cast<TExternalScalar&>(t);
         s.InitialValue = 0, s.Persistant = true, s.InitValueOnReset = false;
       },
       [](TCustomCheckerTool& t) {
         auto& s = static_cast<TExternalScalar&>(t);
         EXPECT_DOUBLE_EQ(s.InitialValue, 2.125);
         EXPECT_FALSE(s.Persistant);
         EXPECT_TRUE(s.InitValueOnReset);
       },
       {"eInitValue", "cbPersistent", "cbInitValueOnReset", "bTransfer", "bTransferBack"}},
      {"TExternalText",
       [](TCustomCheckerTool& t) {
         auto& s = static_cast<TExternalText&>(t);
         s.InitialValue = "hello world", s.Persistant = false, s.InitValueOnReset = true;
       },
       [](TCustomCheckerTool& t) {
         auto& s = static_cast<TExternalText&>(t);
         s.InitialValue.clear(), s.Persistant = true, s.InitValueOnReset = false;
       },
       [](TCustomCheckerTool& t) {
         auto& s = static_cast<TExternalText&>(t);
         EXPECT_EQ(s.InitialValue, "hello world");
         EXPECT_FALSE(s.Persistant);
         EXPECT_TRUE(s.InitValueOnReset);
       },
       {"eInitValue", "cbPersistent", "cbInitValueOnReset"}},
      {"TDummyTool",
       [](TCustomCheckerTool& t) {
         auto& d = static_cast<TDummyTool&>(t);
         d.Time = 12.5f, d.Memory = 3, d.Graph = 7, d.Visible = false;
       },
       [](TCustomCheckerTool& t) {
         auto& d = static_cast<TDummyTool&>(t);
         d.Time = 0, d.Memory = 0, d.Graph = 0, d.Visible = true;
       },
       [](TCustomCheckerTool& t) {
         auto& d = static_cast<TDummyTool&>(t);
         EXPECT_FLOAT_EQ(d.Time, 12.5f);
         EXPECT_FLOAT_EQ(d.Memory, 3);
         EXPECT_FLOAT_EQ(d.Graph, 7);
         EXPECT_FALSE(d.Visible);
       },
       {"eTime", "eMem", "eGraph", "OverlayColorSelector", "cbVisible"}},
      {"TGoto",
       [](TCustomCheckerTool& t) {
         auto& g = static_cast<TGoto&>(t);
         // The link is dropped first so that the constant 17 is what MaxCnt holds. "Num" names a
         // tool that is really in the list.
         g.Destination->Constant = "Num", g.MaxCnt->SetLinkedItem(nullptr), g.MaxCnt->Constant = 17;
       },
       [](TCustomCheckerTool& t) {
         auto& g = static_cast<TGoto&>(t);
         g.Destination->Constant.clear(), g.MaxCnt->Constant = 0;
       },
       [](TCustomCheckerTool& t) {
         auto& g = static_cast<TGoto&>(t);
         EXPECT_EQ(g.Destination->Constant, "Num");
         EXPECT_EQ(g.MaxCnt->Constant, 17);
       },
       {"eDestination", "bBrowseDestination", "eMaxCnt", "bBrowseMaxCnt"}},
      {"TSimpleMathTool",
       [this](TCustomCheckerTool& t) {
         auto& m = static_cast<TSimpleMathTool&>(t);
         // One operand is a link to a result and the other a plain number, so eA and eB cover both
         // kinds of input in a single pass.
         m.ParamA = num->Results().FindItem("Value"), m.ValueB = -1.5, m.ParamB = nullptr;
         // The numbers have to stay within the radio groups: rgOperator has eight captions, so 5
         // fits, and rgStep2 has four, so 2 fits.
         m.Operator = 5, m.Step1 = 3, m.Step2 = 2, m.AbsOperator = true, m.AbsStep1 = false;
         m.AbsStep2 = true, m.UseUndef = true, m.Undef = 9.25;
       },
       [](TCustomCheckerTool& t) {
         auto& m = static_cast<TSimpleMathTool&>(t);
         m.ParamA = nullptr, m.ValueA = 0, m.ValueB = 0, m.Operator = 0, m.Step1 = 0, m.Step2 = 0;
         m.AbsOperator = false, m.AbsStep1 = true, m.AbsStep2 = false, m.UseUndef = false, m.Undef = 0;
       },
       [this](TCustomCheckerTool& t) {
         auto& m = static_cast<TSimpleMathTool&>(t);
         EXPECT_EQ(m.ParamA, num->Results().FindItem("Value"));
         EXPECT_EQ(m.ParamB, nullptr);
         EXPECT_DOUBLE_EQ(m.ValueB, -1.5);
         EXPECT_EQ(m.Operator, 5);
         EXPECT_EQ(m.Step1, 3);
         EXPECT_EQ(m.Step2, 2);
         EXPECT_TRUE(m.AbsOperator);
         EXPECT_FALSE(m.AbsStep1);
         EXPECT_TRUE(m.AbsStep2);
         EXPECT_TRUE(m.UseUndef);
         EXPECT_DOUBLE_EQ(m.Undef, 9.25);
       },
       {"eA", "bBrowseA", "eB", "bBrowseB", "rgOperator", "rgStep1", "rgStep2", "cbAbsOperator",
        "cbAbsStep1", "cbAbsStep2", "cbUseUndef", "eUndef"}},
      {"TLinearScaleTool",
       [this](TCustomCheckerTool& t) {
         auto& l = static_cast<TLinearScaleTool&>(t);
         // The reference is set before the input because SetInput receives just the name of a
         // result, which has to be looked up in the reference tool.
         l.SetReference(num);
         l.SetInput("Value");
         l.Coefficient->Constant = 2.5f;
         // Offset carries a link while Coefficient carries a constant, so both forms of a
         // parameter make the round trip.
         l.Offset->SetLinkedItem(flag->Results().FindItem("Value"));
       },
       [](TCustomCheckerTool& t) {
         auto& l = static_cast<TLinearScaleTool&>(t);
         l.SetReference(nullptr);
         l.Input = nullptr;
         l.Coefficient->Constant = 0;
         l.Offset->SetLinkedItem(nullptr);
       },
       [this](TCustomCheckerTool& t) {
         auto& l = static_cast<TLinearScaleTool&>(t);
         EXPECT_EQ(l.Reference(), num);
         EXPECT_EQ(l.Input, num->Results().FindItem("Value"));
         EXPECT_FLOAT_EQ(l.Coefficient->Constant, 2.5f);
         EXPECT_EQ(l.Offset->LinkedItem(), flag->Results().FindItem("Value"));
       },
       {"cbTool", "cbParam", "eCoefficient", "bBrowseCoefficient", "eOffset", "bBrowseOffset"}},
      {"TLogicTool",
       [this](TCustomCheckerTool& t) {
         auto& l = static_cast<TLogicTool&>(t);
         TLogicItem c;
         c.Parameter = num->Results().FindItem("Value");
         // The lower limit is the constant 1 and the upper limit is linked to Flag's value, which
         // covers both kinds of limit in one condition.
         c.UseMinValue = true, c.MinValue = 1, c.MaxParam = flag->Results().FindItem("Value");
         c.UseMaxValue = true, c.TrueOnUndef = true;
         l.Items = {c};
         l.AndOperator = false, l.Inverted = true, l.Manual = true, l.ManualTrue = false;
       },
       [](TCustomCheckerTool& t) {
         auto& l = static_cast<TLogicTool&>(t);
         // Emptying Items here means that the condition found by check can come back only from the
         // rows the frame keeps itself.
         l.Items.clear(), l.AndOperator = true, l.Inverted = false, l.Manual = false, l.ManualTrue = true;
       },
       [this](TCustomCheckerTool& t) {
         auto& l = static_cast<TLogicTool&>(t);
         // An ASSERT, because the lines below index Items[0] and must not run on an empty list.
         ASSERT_EQ(l.Items.size(), 1u);
         EXPECT_EQ(l.Items[0].Parameter, num->Results().FindItem("Value"));
         EXPECT_EQ(l.Items[0].MaxParam, flag->Results().FindItem("Value"));
         EXPECT_DOUBLE_EQ(l.Items[0].MinValue, 1);
         EXPECT_TRUE(l.Items[0].TrueOnUndef);
         EXPECT_FALSE(l.AndOperator);
         EXPECT_TRUE(l.Inverted);
         EXPECT_TRUE(l.Manual);
         EXPECT_FALSE(l.ManualTrue);
       },
       {"lvItems", "bNew", "bEdit", "bDelete", "rgOperator", "cbInverted", "gbManual", "cbManual",
        "rbTrue", "rbFalse"}},
  };
  for (const TRoundTrip& row : table) {
    SCOPED_TRACE(row.cls);
    // Appending at the end leaves Num and Flag at their places, and the class name in the tool
    // name keeps the names of the rows distinct, for example "XTGoto".
    TCustomCheckerTool* t = list.AddTool(list.Count(), row.cls, std::string("X") + row.cls);
    ASSERT_NE(t, nullptr);
    row.set(*t);
    // The frame is opened after set, since opening is what loads the settings into the controls.
    OpenFrame(*t);
    // The returned control is not needed; the lookup itself is the check.
    for (const char* c : row.controls) Find(c);
    row.clear(*t);
    // Same order as when applying: validation throws on input it cannot read, so it runs before
    // anything is written to the tool.
    frame->ValidateControls();
    frame->ControlsToTool();
    row.check(*t);
  }
}

TEST_F(DataFramesTest, CaptionsOfTheArithmeticFrame) {
  auto* t = list.AddTool(2, "TSimpleMathTool", "M");
  OpenFrame(*t);
  auto* op = Find<TRadioGroup>("rgOperator");
  // The list comparison covers order as well as wording. Operator is stored as a number, so moving
  // a caption would change what a stored number appears to mean.
  EXPECT_EQ(op->Items(), (QStringList{"+ (A+B)", "- (A-B)", "* (A*B)", "/ (A/B)", "% (A*100/B)",
                                      "^ (A^B)", "Min", "Max"}));
  EXPECT_EQ(Find<TRadioGroup>("rgStep2")->Items(),
            (QStringList{"None", "Round", "Frac", "Int"}));
  EXPECT_EQ(Find<QCheckBox>("cbUseUndef")->text(), "Value when undefined");
  // The text is neither a number nor the name of an existing result, so validation has to throw;
  // the type of the exception is left open.
  Find<QLineEdit>("eA")->setText("no such thing");
  EXPECT_ANY_THROW(frame->ValidateControls());
}

TEST_F(DataFramesTest, SeparatorSaysItHasNoSettings) {
  auto* t = list.AddTool(2, "TSeparator", "Sep");
  OpenFrame(*t);
  EXPECT_EQ(Find<QLabel>("lNoSettings")->text(), "This tool has no settings");
  EXPECT_EQ(frame->PageControl()->tabText(1), "Setup");
  EXPECT_EQ(frame->PageControl()->tabText(2), "Results");
}

TEST_F(DataFramesTest, GotoBrowseOffersEveryToolButItself) {
  // Index 1 puts Jump between the two others, giving Num, Jump, Flag. The expected offer therefore
  // shows that the tool itself is skipped while tools before and after it are listed.
  auto* g = list.AddTool(1, "TGoto", "Jump");
  OpenFrame(*g);
  QStringList offered;
  // Runs in place of the dialog's modal loop, and its return value serves as the dialog result.
  prompt->OnExec = [&](QDialog& d) {
    auto* lb = d.findChild<QListWidget*>("lb");
    for (int i = 0; i < lb->count(); ++i) offered << lb->item(i)->text();
    // Row 1 counts in the offered list, where Jump is absent, so it is Flag.
    lb->setCurrentRow(1);
    return int(QDialog::Accepted);
  };
  QTest::mouseClick(Find<QPushButton>("bBrowseDestination"), Qt::LeftButton);
  EXPECT_EQ(offered, (QStringList{"Num", "Flag"}));
  EXPECT_EQ(Find<QLineEdit>("eDestination")->text(), "Flag");
}

TEST_F(DataFramesTest, TransferButtonsMoveTheValueBothWays) {
  OpenFrame(*num);
  auto* e = Find<QLineEdit>("eInitValue");
  // The live value goes from 3 to 8.5 while InitialValue stays 0. Later the live value -2 comes
  // back into the edit field as text.
  e->setText("8.5");
  QTest::mouseClick(Find<QPushButton>("bTransfer"), Qt::LeftButton);
  EXPECT_DOUBLE_EQ(num->Value(), 8.5);
  EXPECT_DOUBLE_EQ(num->InitialValue, 0);  // the setting follows only on apply
  num->SetValue(-2);
  QTest::mouseClick(Find<QPushButton>("bTransferBack"), Qt::LeftButton);
  EXPECT_EQ(e->text(), "-2");
}

TEST_F(DataFramesTest, TransferOfAnInitialValueWithoutANumberShowsTheConversionError) {
  OpenFrame(*num);
  num->SetValue(3);
  test::TypeInto(Find<QLineEdit>("eInitValue"), "abc");
  QTest::mouseClick(Find<QPushButton>("bTransfer"), Qt::LeftButton);
  // Exactly one message is expected, and LastMessage needs one to be there.
  ASSERT_EQ(prompt->Messages().size(), 1);
  EXPECT_TRUE(prompt->LastMessage().contains("'abc'")) << prompt->LastMessage().toStdString();
  // The failed conversion leaves the value from before the click.
  EXPECT_DOUBLE_EQ(num->Value(), 3);
}

TEST_F(DataFramesTest, LogicParamDlgRefusesBadLimitsAndHidesThemForLogicValues) {
  auto* logic = static_cast<TLogicTool*>(list.AddTool(2, "TLogicTool", "L"));
  TLogicItem c;
  c.Parameter = num->Results().FindItem("Value");
  TLogicParamDlg dlg(nullptr, *logic, c);
  // The dialog is shown without a modal loop so that the test can go on. isVisible is true only
  // for a widget whose window is shown as well, so the checks below depend on this call.
  dlg.show();
  EXPECT_FALSE(dlg.lAutomatic->isVisible());
  EXPECT_TRUE(dlg.eMin->isVisible());
  dlg.eMin->setText("abc");
  QTest::mouseClick(dlg.bOK, Qt::LeftButton);
  EXPECT_EQ(prompt->LastMessage(), "abc is not a valid number or the parameter is nonexistent");
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  // Removes "abc" first; otherwise the typed keys would add to it instead of giving "2.5".
  dlg.eMin->setText("");
  QTest::keyClicks(dlg.eMin, "2.5");  // typing checks the box
  EXPECT_TRUE(dlg.cbMin->isChecked());
  // A text of the form tool.result becomes a link in MaxParam, whereas the number typed for the
  // minimum ends up in MinValue.
  dlg.eMax->setText("Flag.Value");
  QTest::mouseClick(dlg.bOK, Qt::LeftButton);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_TRUE(dlg.Item().UseMinValue);
  EXPECT_DOUBLE_EQ(dlg.Item().MinValue, 2.5);
  EXPECT_EQ(dlg.Item().MaxParam, flag->Results().FindItem("Value"));

  dlg.cbTool->setCurrentIndex(dlg.cbTool->findText("Flag"));
  // Called directly because setCurrentIndex does not emit the combo box's activated signal, which
  // is reserved for user choices.
  dlg.cbToolChange();
  // Accepting has hidden the dialog, so isVisible would be false for each of its controls.
  // isHidden still tells whether a control itself was hidden.
  EXPECT_FALSE(dlg.lAutomatic->isHidden());
  EXPECT_TRUE(dlg.eMin->isHidden());
}

TEST_F(DataFramesTest, LogicFrameNewEditDeleteThroughTheDialog) {
  auto* logic = static_cast<TLogicTool*>(list.AddTool(2, "TLogicTool", "L"));
  OpenFrame(*logic);
  auto* config = static_cast<TLogicToolConfig*>(frame.get());
  EXPECT_TRUE(config->aNew->isEnabled());
  EXPECT_FALSE(config->aEdit->isEnabled());
  prompt->OnExec = [](QDialog& d) {
    // The reference cast throws if the command opens another kind of dialog, so the test cannot
    // pass by accepting the wrong one.
    auto& p = dynamic_cast<TLogicParamDlg&>(d);
    p.bOKClick();
    return p.result();
  };
  config->aNewExecute();  // a condition on the first result of the tool before (Flag)
  ASSERT_EQ(config->Rows().size(), 1u);
  EXPECT_EQ(config->Rows()[0].Parameter, flag->Results().GetItem(0));
  ASSERT_EQ(config->lvItems->topLevelItemCount(), 1);
  EXPECT_EQ(config->lvItems->topLevelItem(0)->text(0), "Flag");
  // Answers the question that the delete command asks; the message is checked below.
  prompt->Answers = {mrYes};
  config->aDeleteExecute();
  EXPECT_TRUE(config->Rows().empty());
  EXPECT_TRUE(prompt->LastMessage().startsWith("Delete Flag"));
}

TEST_F(DataFramesTest, LogicFrameColumnsShowTheirTextsWhole) {
  auto* longName = static_cast<TExternalScalar*>(list.AddTool(2, "TExternalScalar", "AVeryLongToolNameForTheColumn"));
  auto* logic = static_cast<TLogicTool*>(list.AddTool(3, "TLogicTool", "L"));
  TLogicItem c;
  c.Parameter = longName->Results().FindItem("Value");
  // A linked minimum, a long number as maximum and a long tool name give several columns wide
  // texts.
  c.UseMinValue = true, c.MinParam = num->Results().FindItem("Value");
  c.UseMaxValue = true, c.MaxValue = 123456.789;
  logic->Items = {c};
  OpenFrame(*logic);
  QTreeWidget* lv = static_cast<TLogicToolConfig*>(frame.get())->lvItems;
  ASSERT_EQ(lv->topLevelItemCount(), 1);
  QTreeWidgetItem* row = lv->topLevelItem(0);
  for (int col = 0; col < lv->columnCount(); ++col) {
    // Space needed by a cell: the text in the view's font, plus the icon width where the cell has
    // an icon. This is a lower bound, so wider columns pass too.
    const int text = lv->fontMetrics().horizontalAdvance(row->text(col)) + (row->icon(col).isNull() ? 0 : lv->iconSize().width());
    EXPECT_GE(lv->columnWidth(col), text) << row->text(col).toStdString();
    EXPECT_GE(lv->columnWidth(col), lv->header()->sectionSizeHint(col)) << col;
  }
}

TEST_F(DataFramesTest, LogicPackFrameAddsMovesInvertsAndDeletes) {
  auto* l1 = static_cast<TLogicTool*>(list.AddTool(2, "TLogicTool", "L1"));
  auto* l2 = static_cast<TLogicTool*>(list.AddTool(3, "TLogicTool", "L2"));
  auto* pack = static_cast<TLogicPackTool*>(list.AddTool(4, "TLogicPackTool", "P"));
  OpenFrame(*pack);
  auto* config = static_cast<TLogicPackToolConfig*>(frame.get());
  QStringList offered;
  for (const char* pick : {"L1", "L2"}) {
    // pick is captured by value for this pass, while offered is shared and overwritten. After the
    // loop it holds the list from the second dialog, which shows that L1 is still offered after it
    // was added.
    prompt->OnExec = [&offered, pick](QDialog& d) {
      auto& t = dynamic_cast<TTagNameSelectDlg&>(d);
      offered = t.TagNames();
      // The object selection is cleared first, so the result comes from the value selected next.
      t.SelectObject(TTagNameSelectDlg::kNoObject);
      t.SelectValue(pick);
      return int(QDialog::Accepted);
    };
    config->aNewExecute();
  }
  EXPECT_EQ(offered, (QStringList{"L1", "L2"}));
  ASSERT_EQ(config->Rows().size(), 2u);
  EXPECT_EQ(config->Rows()[1].Tool, l2);
  EXPECT_FALSE(config->aDown->isEnabled());  // the new row is selected and last
  // Turns L1, L2 into L2, L1. The selection has to move with the row, because the invert command
  // below works on the selected row and is expected to hit L2.
  config->aUpExecute();
  EXPECT_EQ(config->Rows()[0].Tool, l2);
  EXPECT_EQ(config->lvItems->currentIndex().row(), 0);
  config->aInvertExecute();
  EXPECT_TRUE(config->Rows()[0].Inverted);
  EXPECT_EQ(config->lvItems->topLevelItem(0)->text(1), "Yes");
  // Until this call the changes are in the frame's rows; here they reach pack->Items.
  config->ControlsToTool();
  ASSERT_EQ(pack->Items.size(), 2u);
  EXPECT_EQ(pack->Items[0].Tool, l2);
  EXPECT_TRUE(pack->Items[0].Inverted);
  EXPECT_EQ(pack->Items[1].Tool, l1);
  prompt->Answers = {mrYes};
  config->aDeleteExecute();
  EXPECT_EQ(config->Rows().size(), 1u);
}

TEST_F(DataFramesTest, DialogAppliesAFrameWithLinksThatFollowARename) {
  auto* scale = static_cast<TLinearScaleTool*>(list.AddTool(2, "TLinearScaleTool", "Scale"));
  TCheckerToolConfigDlg dlg(nullptr, *scale);
  auto* coef = Find<QLineEdit>("eCoefficient", &dlg);
  // Entered as text, but applying turns it into a link to the result item, and that is why it can
  // outlive the tool's name.
  coef->setText("Num.Value");
  ASSERT_TRUE(dlg.ApplyChanges(false));
  EXPECT_EQ(scale->Coefficient->LinkedItem(), num->Results().FindItem("Value"));
  ASSERT_TRUE(list.RenameTool(*num, "Input"));
  // Loads the controls again from the tool. The text is built from the link, so it shows the new
  // name, and applying it once more must resolve to the same item.
  dlg.Frame()->ToolToControls(*scale);
  EXPECT_EQ(coef->text(), "Input.Value");
  ASSERT_TRUE(dlg.ApplyChanges(false));
  EXPECT_EQ(scale->Coefficient->LinkedItem(), num->Results().FindItem("Value"));
}

// A click on the label "Reference" refills "Parameter" from the chosen tool, as choosing the
// tool does: the tool's input is selected again.
TEST_F(DataFramesTest, LinearScaleReferenceLabelRefillsTheParameters) {
  auto* scale = static_cast<TLinearScaleTool*>(list.AddTool(2, "TLinearScaleTool", "Scale"));
  scale->SetReference(num);
  ASSERT_TRUE(scale->SetInput("Value"));
  OpenFrame(*scale);
  auto* param = Find<QComboBox>("cbParam");
  ASSERT_GT(param->count(), 1);
  const QString input = param->currentText();
  // Moves to a different entry, whichever is selected: from 0 to 1, from anything else to 0. This
  // needs the two entries asserted above.
  param->setCurrentIndex(param->currentIndex() == 0 ? 1 : 0);
  ASSERT_NE(param->currentText(), input);
  QTest::mouseClick(Find<QLabel>("lTool"), Qt::LeftButton);
  EXPECT_EQ(param->currentText(), input);
}

}  // namespace zyl
