/*
 * Drives the circle gauger's settings frame through its widgets and checks what arrives in the
 * tool. The fixture keeps one tool in a checker and opens a frame on it; typed and clicked values
 * stay in the widgets until ControlsToTool moves them into the tool's Constant fields, and a newly
 * opened frame reads them back. Further tests follow the enabling of dependent controls, the way
 * of the ROI over the clipboard, and the sample chart that a run of the tool fills. The tests lean
 * on the defaults of a new tool, because a click on a check box flips its state instead of setting
 * a given one.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/DynVar.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikTypes.h"
#include "tests/support/FrameTester.h"
#include "tests/tools/edge/ui/EdgeFrameSamples.h"
#include "tools/edge/CircleGauger.h"
#include "tools/edge/EdgeToolsRegistration.h"
#include "tools/edge/ui/CircleGaugerConfig.h"
#include "toolui/SampleDlg.h"

namespace zyl {
namespace {

class CircleGaugerConfigTest : public ::testing::Test, public test::TFrameTester<TCircleGaugerConfig> {
 protected:
  // Registration comes first because the tool is created by its class name. A failed ASSERT here
  // makes GoogleTest skip the test body, so no test meets a null tool.
  void SetUp() override {
    ASSERT_TRUE(RegisterEdgeTools());
    tool = dynamic_cast<TCircleGauger*>(list.AddTool(0, "TCircleGauger", "Gauge"));
    ASSERT_TRUE(tool);
    Open();
  }
  // May be called again within a test: the frame is then built anew and shows the tool's present
  // settings.
  void Open() { OpenFrame(*tool, TCircleGauger::ConfigFrameClass); }
  TChecker list;
  TCircleGauger* tool = nullptr;
};

TEST_F(CircleGaugerConfigTest, EveryControlRoundTrips) {
  // Two entries use a decimal comma: "-3,25" and "0,5" are expected in the tool as -3.25 and 0.5.
  struct {
    const char* edit;
    const char* text;
  } floats[] = {{"eCenterX", "12.5"}, {"eCenterY", "-3,25"}, {"eRadius", "44"},       {"eTraceStart", "-6"},
                {"eTraceStop", "7.5"}, {"eTraceStep", "0,5"}, {"eSectorStart", "15"}, {"eSectorStop", "200"},
                {"eThreshold", "22"},  {"eFitTolerance", "1.5"}, {"eRadiusFit", "3"}};
  // These clicks come before the typing because they enable edits filled below: eGoodPoints needs
  // both cbActiveRefine and rbFit, eRadiusFit needs cbActiveRadiusFit.
  Click("cbActiveRefine");
  Click("rbFit");
  Click("cbActiveRadiusFit");
  for (auto& f : floats) Type(f.edit, f.text);
  Type("eTraceLineCount", "20");
  Type("eTraceWidth", "3");
  Type("eSmoothBase", "4");
  Type("eSmoothCount", "2");
  Type("eDifferentiation", "3");
  Find<QComboBox>("cbMode")->setCurrentIndex(1);
  Find<QComboBox>("cbPolarity")->setCurrentIndex(2);
  Find<QComboBox>("cbEdgeSelect")->setCurrentIndex(2);
  // Typed before the next click, which disables this edit. The number must reach the tool all the
  // same: RefineMin is 12 below while ActiveRefineMin is false.
  Type("eRefineMin", "12");
  Click("cbActiveRefineMin");  // on by default: now off
  Type("eGoodPoints", "18");
  Type("eMaxTries", "90");
  Click("cbActiveRadiusMinC");
  Type("eRadiusMinC", "11");
  Click("cbActiveDiameterMinC");
  Type("eDiameterMinC", "5");
  Click("rbSelection");
  Type("eSelection", "2-4 9");
  // Validation throws on text that is no number, so it runs before anything is written to the
  // tool.
  frame->ValidateControls();
  frame->ControlsToTool();
  EXPECT_FLOAT_EQ(tool->Center->X->Constant, 12.5f);
  EXPECT_FLOAT_EQ(tool->Center->Y->Constant, -3.25f);
  EXPECT_FLOAT_EQ(tool->Radius->Constant, 44);
  EXPECT_FLOAT_EQ(tool->TraceStart->Constant, -6);
  EXPECT_FLOAT_EQ(tool->TraceStop->Constant, 7.5f);
  EXPECT_FLOAT_EQ(tool->TraceStep->Constant, 0.5f);
  EXPECT_FLOAT_EQ(tool->SectorStart->Constant, 15);
  EXPECT_FLOAT_EQ(tool->SectorStop->Constant, 200);
  EXPECT_FLOAT_EQ(tool->Threshold->Constant, 22);
  EXPECT_FLOAT_EQ(tool->FitTolerance->Constant, 1.5f);
  EXPECT_FLOAT_EQ(tool->RadiusFit->Constant, 3);
  EXPECT_EQ(tool->TraceLineCount->Constant, 20);
  EXPECT_EQ(tool->TraceWidth->Constant, 3);
  EXPECT_EQ(tool->SmoothBase->Constant, 4);
  EXPECT_EQ(tool->SmoothCount->Constant, 2);
  EXPECT_EQ(tool->Differentiation->Constant, 3);
  EXPECT_EQ(tool->EdgeMode->Constant, 1);
  EXPECT_EQ(tool->Polarity->Constant, 2);
  EXPECT_EQ(tool->EdgeSelect->Constant, 2);
  EXPECT_TRUE(tool->ActiveRefine->Constant);
  EXPECT_FALSE(tool->ActiveRefineMin->Constant);
  EXPECT_EQ(tool->RefineType->Constant, 1);
  EXPECT_EQ(tool->RefineMin->Constant, 12);
  EXPECT_EQ(tool->GoodPoints->Constant, 18);
  EXPECT_EQ(tool->MaxTries->Constant, 90);
  EXPECT_TRUE(tool->ActiveRadiusFit->Constant);
  EXPECT_TRUE(tool->ActiveRadiusMinC->Constant);
  EXPECT_EQ(tool->RadiusMinC->Constant, 11);
  EXPECT_TRUE(tool->ActiveDiameterMinC->Constant);
  EXPECT_EQ(tool->DiameterMinC->Constant, 5);
  EXPECT_EQ(tool->SampleMode->Constant, 2);
  EXPECT_EQ(tool->Selection->Constant, "2-4 9");
  // a fresh frame shows what was written
  Open();
  for (auto& f : floats) {
    bool ok = false;
    // Both sides are compared as numbers, since the frame may format a value differently from the
    // way it was typed. QString::toFloat expects a decimal point, so the typed "-3,25" is turned
    // into "-3.25" first. The ok flag matters because toFloat returns 0 for text it cannot read.
    EXPECT_FLOAT_EQ(Find<QLineEdit>(f.edit)->text().toFloat(&ok), QString(f.text).replace(',', '.').toFloat()) << f.edit;
    EXPECT_TRUE(ok) << f.edit;
  }
  EXPECT_EQ(Find<QLineEdit>("eMaxTries")->text(), "90");
  EXPECT_TRUE(Find<QRadioButton>("rbFit")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>("cbActiveRefineMin")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>("rbSelection")->isChecked());
  EXPECT_EQ(Find<QComboBox>("cbEdgeSelect")->currentIndex(), 2);
  Type("eRadius", "abc");
  EXPECT_THROW(frame->ValidateControls(), std::runtime_error);
}

// The refinement, fit and acceptance controls follow their check boxes and radio buttons.
// Each Setup column's groups put their fields at one x.
TEST_F(CircleGaugerConfigTest, EachSetupColumnPutsItsFieldsAtOneX) {
  Open();
  // Two calls, because each column has an x of its own; a single list of all seven names would
  // demand one x for both columns.
  test::ExpectFieldsStartAtOneX(frame.get(), {"eCenterX", "eRadius", "cbReference"});
  test::ExpectFieldsStartAtOneX(frame.get(), {"eTraceLineCount", "eSectorStop", "eSmoothBase", "eSmoothCount"});
}

TEST_F(CircleGaugerConfigTest, EnablingFollowsTheChecks) {
  // Refinement is off in a new tool, so the controls under it are disabled, even
  // cbActiveRefineMin, which is itself checked.
  EXPECT_FALSE(Find<QCheckBox>("cbActiveRefineMin")->isEnabled());
  EXPECT_FALSE(Find<QRadioButton>("rbFit")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>("eRefineMin")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>("eGoodPoints")->isEnabled());
  Click("cbActiveRefine");
  EXPECT_TRUE(Find<QRadioButton>("rbFit")->isEnabled());
  EXPECT_TRUE(Find<QLineEdit>("eRefineMin")->isEnabled());      // "Only if more..." is on by default
  EXPECT_TRUE(Find<QPushButton>("bRefineMin")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>("eGoodPoints")->isEnabled());    // centre of gravity
  Click("rbFit");
  EXPECT_TRUE(Find<QLineEdit>("eGoodPoints")->isEnabled());
  EXPECT_TRUE(Find<QLineEdit>("eFitTolerance")->isEnabled());
  EXPECT_TRUE(Find<QLabel>("lMaxTries")->isEnabled());
  Click("cbActiveRefineMin");
  EXPECT_FALSE(Find<QLineEdit>("eRefineMin")->isEnabled());
  // Refinement goes off while rbFit stays selected: the outer check box wins, and the fit edits
  // are disabled together with their labels.
  Click("cbActiveRefine");
  EXPECT_FALSE(Find<QLineEdit>("eGoodPoints")->isEnabled());
  EXPECT_FALSE(Find<QLabel>("lMaxTries")->isEnabled());
  for (const char* pair : {"RadiusFit", "RadiusMinC", "DiameterMinC"}) {
    // One suffix names the whole set of controls: "RadiusFit" gives eRadiusFit, cbActiveRadiusFit
    // and bRadiusFit.
    const QByteArray edit = QByteArray("e") + pair, box = QByteArray("cbActive") + pair;
    EXPECT_FALSE(Find<QLineEdit>(edit.constData())->isEnabled()) << pair;
    Click(box.constData());
    EXPECT_TRUE(Find<QLineEdit>(edit.constData())->isEnabled()) << pair;
    // The temporary byte array lives until the end of the full expression, so the pointer from
    // constData() is valid during the search.
    EXPECT_TRUE(Find<QPushButton>((QByteArray("b") + pair).constData())->isEnabled()) << pair;
  }
  EXPECT_FALSE(Find<QLineEdit>("eSelection")->isEnabled());
  Click("rbSelection");
  EXPECT_TRUE(Find<QLineEdit>("eSelection")->isEnabled());
  Click("rbEdges");
  EXPECT_FALSE(Find<QLineEdit>("eSelection")->isEnabled());
}

// Copy puts centre and radius on the clipboard as a line; paste and "SET ROI" with the frame
// open bring them back into the edits.
TEST_F(CircleGaugerConfigTest, CopyAndPasteRoi) {
  EXPECT_EQ(Find<QPushButton>("bPasteROI")->toolTip(), "Paste ROI from Clipboard");
  EXPECT_EQ(Find<QPushButton>("bCopyROI")->toolTip(), "Copy ROI to Clipboard");
  Type("eCenterX", "40");
  Type("eCenterY", "55.5");
  Type("eRadius", "25");
  Click("bCopyROI");
  const QString copied = QGuiApplication::clipboard()->text();
  EXPECT_FALSE(copied.isEmpty());
  // Other numbers replace the copied ones, so a paste that did nothing would fail the checks that
  // follow.
  Type("eCenterX", "0");
  Type("eCenterY", "0");
  Type("eRadius", "1");
  Click("bPasteROI");
  EXPECT_FLOAT_EQ(Find<QLineEdit>("eCenterX")->text().toFloat(), 40);
  EXPECT_FLOAT_EQ(Find<QLineEdit>("eCenterY")->text().toFloat(), 55.5f);
  EXPECT_FLOAT_EQ(Find<QLineEdit>("eRadius")->text().toFloat(), 25);
  // the tool's own "SET ROI" while the frame is open goes through the frame's paste
  QGuiApplication::clipboard()->setText(copied);
  Type("eRadius", "1");
  tool->ConfigFrameOpen = true;
  // The value in the command does not reach the edits: with the frame open the numbers come from
  // the clipboard, so the radius returns from 1 to 25.
  TZylCmd cmd("SET;OBJECT=ROI;VALUE=[(1;2)]");
  std::string answer;
  EXPECT_TRUE(tool->ExecuteCmd(cmd, answer));
  EXPECT_FLOAT_EQ(Find<QLineEdit>("eRadius")->text().toFloat(), 25);
  EXPECT_FLOAT_EQ(tool->Center->X->Constant, 0);  // the tool itself is untouched until applied
  tool->ConfigFrameOpen = false;
  frame.reset();
  // Destroying the frame must clear the tool's callback; if it stayed set, a later "SET ROI" would
  // call into a deleted frame.
  EXPECT_FALSE(tool->OnPasteRoi);
}

// The tool draws its profiles into the frame's sample dialog.
TEST_F(CircleGaugerConfigTest, SampleChartShowsTheProfiles) {
  // A filled disc of radius 30 around row 60, column 60. Column 89 in row 60 gives 29 * 29 = 841,
  // below 900, and is bright; column 90 gives exactly 900 and is dark. The centre and radius typed
  // below match it, so the trace lines cross a real edge.
  const test::TDrawnPicture img([](int i, int j) { return (i - 60) * (i - 60) + (j - 60) * (j - 60) < 30 * 30; });
  Type("eCenterX", "60");
  Type("eCenterY", "60");
  Type("eRadius", "30");
  Click("rbEdges");
  Type("eSectorStop", "180");
  // Execute works with the tool's own values, so the typed ones must be applied before the run.
  // The dialog is also shown before it, as the run is what draws the profiles.
  frame->ControlsToTool();
  TSampleDlg* dlg = test::ShowSamples(*frame);
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(tool->Execute(img.Get()));
  test::ExpectProfiles(*dlg);
  // The sample dialog goes with the frame. The tool must drop its chart pointer then, or the run
  // after this would draw into a deleted chart.
  frame.reset();
  EXPECT_EQ(tool->ProfileChart, nullptr);
  EXPECT_TRUE(tool->Execute(img.Get()));
}

}  // namespace
}  // namespace zyl
