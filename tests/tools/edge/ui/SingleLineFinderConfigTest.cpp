/*
 * Drives the line finder's configuration frame and its curve dialog through real Qt widgets and
 * checks what reaches the tool. The frame tests share a fixture that puts one tool in a checker
 * list and opens the frame on it; they then type and click by object name, write back with
 * ControlsToTool and read the tool's settings. Because controls are found by string, a renamed one
 * fails when the test runs, not when it compiles. The last test needs no tool and works on the
 * dialog alone.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/DynVar.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "tests/support/FrameTester.h"
#include "tools/edge/EdgeToolsRegistration.h"
#include "tools/edge/SingleLineFinder.h"
#include "tools/edge/ui/CustomCurveDlg.h"
#include "tools/edge/ui/SingleLineFinderConfig.h"

namespace zyl {
namespace {

class SingleLineFinderConfigTest : public ::testing::Test, public test::TFrameTester<TSingleLineFinderConfig> {
 protected:
  void SetUp() override {
    // Registration comes first because AddTool is given the class as a string. The cast then turns
    // a missing or wrong class into null, which the next assertion stops on.
    ASSERT_TRUE(RegisterEdgeTools());
    tool = dynamic_cast<TSingleLineFinder*>(list.AddTool(0, "TSingleLineFinder", "SLF"));
    ASSERT_TRUE(tool);
    Open();
  }
  void Open() { OpenFrame(*tool, TSingleLineFinder::ConfigFrameClass); }
  TChecker list;
  TSingleLineFinder* tool = nullptr;
};

TEST_F(SingleLineFinderConfigTest, ControlsRoundTrip) {
  Type("eCenterX", "12.5");
  Type("eWidth", "80");
  Type("eLength", "25");
  Click("rbUseTraceLineDist");
  Type("eTraceLineDist", "4");
  Click("cbTwoPass");
  // The comma has to be read as a decimal separator: "0,5" must arrive as 0.5.
  Type("eSampleStep", "0,5");
  Find<QComboBox>("cbMode")->setCurrentIndex(2);
  Click("rbPulse");
  Type("ePulseWidth", "7");
  Find<QComboBox>("cbPolarity")->setCurrentIndex(2);
  Click("cbPThresholdActive");
  Type("ePThreshold", "40");
  Click("rbFitRef");
  Find<QComboBox>("cbSelect")->setCurrentIndex(3);
  Click("cbInvSelect");
  Click("rbSelection");
  Type("eSelection", "1 5");
  Click("cbCreateFitStr");
  Click("cbInterpolateStr");
  Click("rbPosLast");
  Type("ePosMax", "3");
  Click("rbGradLargest");
  Type("eGradMax", "2");
  Click("cLenActive");
  Type("eLenMin", "10");
  Click("cMaxGapActive");
  Type("eMaxGap", "3");
  frame->ValidateControls();
  frame->ControlsToTool();
  EXPECT_FLOAT_EQ(tool->Center->X->Constant, 12.5f);
  EXPECT_FLOAT_EQ(tool->Size->X->Constant, 80);
  EXPECT_FLOAT_EQ(tool->Size->Y->Constant, 25);
  EXPECT_EQ(tool->TraceLineMode->Constant, 1);
  EXPECT_FLOAT_EQ(tool->TraceLineDist->Constant, 4);
  EXPECT_TRUE(tool->TwoPass->Constant);
  EXPECT_FLOAT_EQ(tool->SampleStep->Constant, 0.5f);
  EXPECT_EQ(tool->EdgeMode->Constant, 2);
  EXPECT_EQ(tool->CorrMode->Constant, 1);
  EXPECT_EQ(tool->PulseWidth->Constant, 7);
  EXPECT_EQ(tool->Polarity->Constant, 2);
  EXPECT_TRUE(tool->PThresholdActive->Constant);
  EXPECT_FLOAT_EQ(tool->PThreshold->Constant, 40);
  EXPECT_FALSE(tool->ToleranceInPixels->Constant);
  EXPECT_EQ(tool->SelectBy->Constant, 3);
  EXPECT_TRUE(tool->InvSelect->Constant);
  EXPECT_EQ(tool->SampleMode->Constant, 2);
  EXPECT_EQ(tool->Selection->Constant, "1 5");
  EXPECT_TRUE(tool->CreateFitStr->Constant);
  EXPECT_TRUE(tool->InterpolateStr->Constant);
  EXPECT_TRUE(tool->EgdePosActive->Constant);
  // The radio choice and the number share one signed integer: rbPosLast with 3 typed is stored as
  // -3, and rbGradLargest with 2 as -2.
  EXPECT_EQ(tool->EgdePos->Constant, -3);
  EXPECT_EQ(tool->EdgeGrad->Constant, -2);
  EXPECT_TRUE(tool->LinLenActive->Constant);
  EXPECT_FLOAT_EQ(tool->LinLen->X->Constant, 10);
  EXPECT_TRUE(tool->MaxGapActive->Constant);
  EXPECT_EQ(tool->MaxGap->Constant, 3);
  // A second frame on the same tool must split -3 back into the text "3" and the checked
  // rbPosLast; the old frame would only show what was typed into it.
  Open();
  EXPECT_EQ(Find<QLineEdit>("ePosMax")->text(), "3");
  EXPECT_TRUE(Find<QRadioButton>("rbPosLast")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>("rbGradLargest")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>("rbPulse")->isChecked());
  EXPECT_EQ(Find<QLabel>("lThreshold")->text(), "Min threshold");
}

// Changing the mode enables or disables the whole group, then the curve choice enables its own
// controls again.
TEST_F(SingleLineFinderConfigTest, CorrelationGroupFollowsModeAndCurveChoice) {
  EXPECT_FALSE(Find<QRadioButton>("rbPulse")->isEnabled());  // peak mode: the group is off
  EXPECT_TRUE(Find<QLineEdit>("eLeading")->isEnabled());     // but the step's own controls are on
  Find<QComboBox>("cbMode")->setCurrentIndex(2);
  EXPECT_TRUE(Find<QRadioButton>("rbPulse")->isEnabled());
  EXPECT_TRUE(Find<QLineEdit>("eLeading")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>("ePulseWidth")->isEnabled());  // step
  EXPECT_FALSE(Find<QPushButton>("bEditCustom")->isEnabled());
  Click("rbCustom");
  EXPECT_FALSE(Find<QLineEdit>("eLeading")->isEnabled());
  EXPECT_TRUE(Find<QPushButton>("bEditCustom")->isEnabled());
  // rbCustom is still checked at this point, so bEditCustom stays enabled even though the radio
  // button itself goes off with the mode.
  Find<QComboBox>("cbMode")->setCurrentIndex(0);
  EXPECT_FALSE(Find<QRadioButton>("rbCustom")->isEnabled());
  EXPECT_TRUE(Find<QPushButton>("bEditCustom")->isEnabled());
  EXPECT_FALSE(Find<QCheckBox>("cbInterpolateStr")->isEnabled());
  Click("cbCreatePlgStr");
  EXPECT_TRUE(Find<QCheckBox>("cbInterpolateStr")->isEnabled());
}

// The curve dialog edits the frame's copies; cancelling keeps them.
TEST_F(SingleLineFinderConfigTest, CustomCurveDialog) {
  Find<QComboBox>("cbMode")->setCurrentIndex(2);
  Click("rbCustom");
  TScopedPrompt p;
  // The handler gets the dialog in place of a user, and its return value acts as the dialog's
  // result. The static_cast is unchecked, so bEditCustom must open a TCustomCurveDlg.
  p->OnExec = [](QDialog& d) {
    auto& dlg = static_cast<TCustomCurveDlg&>(d);
    EXPECT_EQ(dlg.GetCurve().toStdString(), "0 0 0 0 0 0 0 0 0 0 1 1 1 1 1 1 1 1 1 1");
    // Uneven blanks and the line break must be reduced to single blanks, giving "0 0 1 1" in the
    // frame.
    dlg.mCurve->setPlainText(" 0  0\n1 1 ");
    dlg.eCenter->setText("1,5");
    return QDialog::Accepted;
  };
  Click("bEditCustom");
  EXPECT_EQ(frame->CurveText.toStdString(), "0 0 1 1");
  EXPECT_DOUBLE_EQ(frame->CurveCenter, 1.5);
  p->OnExec = [](QDialog& d) {
    static_cast<TCustomCurveDlg&>(d).mCurve->setPlainText("9 9 9");
    return QDialog::Rejected;
  };
  Click("bEditCustom");
  EXPECT_EQ(frame->CurveText.toStdString(), "0 0 1 1");
  // Up to here the checks concern the frame's CurveText and CurveCenter; the write-back carries
  // them into the tool.
  frame->ControlsToTool();
  EXPECT_EQ(tool->CustomCurve->Constant, "0 0 1 1");
  EXPECT_FLOAT_EQ(tool->CustomShift->Constant, 1.5f);
}

// A click is turned into a position on the curve: five values have the positions 0 to 4, so the
// left border must give 0 and the last pixel column, width - 1, must give 4.
TEST(CustomCurveDlgTest, ClickOnThePlotSetsTheCentre) {
  TCustomCurveDlg dlg;
  dlg.SetCurve("0 0 1 1 1");
  dlg.resize(400, 300);
  // Showing the dialog lays it out, so plot->width() below is the real width and not a default.
  dlg.show();
  QWidget* plot = dlg.findChild<QWidget*>("pbCurve");
  ASSERT_TRUE(plot);
  QTest::mouseClick(plot, Qt::LeftButton, {}, QPoint(0, 5));
  EXPECT_DOUBLE_EQ(dlg.GetCenter(), 0);
  QTest::mouseClick(plot, Qt::LeftButton, {}, QPoint(plot->width() - 1, 5));
  EXPECT_DOUBLE_EQ(dlg.GetCenter(), 4);
  // A text that is no number reads as 0; the 4 from the last click is not kept.
  dlg.eCenter->setText("x");
  EXPECT_DOUBLE_EQ(dlg.GetCenter(), 0);
}

}  // namespace
}  // namespace zyl
