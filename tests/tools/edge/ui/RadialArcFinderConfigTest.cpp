/*
 * Checks the settings frame of TRadialArcFinder, whose settings are objects that keep the entered
 * value in Constant. Values travel from the widgets through ValidateControls and ControlsToTool
 * into those objects, and a reopened frame must show them again. Further tests cover which
 * controls are enabled by which choice, copying and pasting the region as a line on the clipboard,
 * and the profile chart. Since many edits are disabled until an option is chosen, the order of
 * clicks and typing matters throughout.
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
#include "tools/edge/EdgeToolsRegistration.h"
#include "tools/edge/RadialArcFinder.h"
#include "tools/edge/ui/RadialArcFinderConfig.h"
#include "toolui/SampleDlg.h"

namespace zyl {
namespace {

class RadialArcFinderConfigTest : public ::testing::Test, public test::TFrameTester<TRadialArcFinderConfig> {
 protected:
  // The tool class is registered before AddTool asks for it by name. The cast gives null for any
  // other class, and the ASSERT then stops the test before a frame is opened on it.
  void SetUp() override {
    ASSERT_TRUE(RegisterEdgeTools());
    tool = dynamic_cast<TRadialArcFinder*>(list.AddTool(0, "TRadialArcFinder", "Arc"));
    ASSERT_TRUE(tool);
    Open();
  }
  void Open() { OpenFrame(*tool, TRadialArcFinder::ConfigFrameClass); }
  TChecker list;
  TRadialArcFinder* tool = nullptr;
};

TEST_F(RadialArcFinderConfigTest, EveryControlRoundTrips) {
  // These boxes enable the limit edits that the table below types into, so they are clicked first.
  Click("cbRemoveCloseActive");
  Click("cbPThresholdActive");
  Click("cbMaxThresholdActive");
  Click("cbRadiusActive");
  Click("cbGradientActive");
  Click("rbMaxSearchCount");  // risk mode 0 enables the count; the risk is typed after
  // eRMSFactor is enabled by match mode 3 and not by modes 0 or 2, so the mode is chosen before
  // the table is typed.
  Find<QComboBox>("cbMatchSelect")->setCurrentIndex(3);
  // Lists the edits with fractional values. The table serves twice, for typing and for checking
  // the reopened frame, and some rows use a decimal comma on purpose.
  struct {
    const char* edit;
    const char* text;
  } floats[] = {{"eCenterX", "12.5"},   {"eCenterY", "-3,25"},   {"eSectorA", "45"},       {"eSectorB", "120"},
                {"eInnerRange", "11"},  {"eOuterRange", "66"},   {"eCombStep", "2,5"},     {"eSampleStep", "0.5"},
                {"eFitTolerance", "1.5"}, {"eRMSFactor", "30"},  {"eThreshold", "22"},     {"eCloseDistance", "4"},
                {"ePThreshold", "35"},  {"eMaxThreshold", "180"}, {"eRadiusMin", "7"},     {"eRadiusMax", "70"},
                {"eGradientMin", "15"}, {"eGradientMax", "90"}};
  for (auto& f : floats) Type(f.edit, f.text);
  // Whole-number settings stay out of the table and are compared exactly further down.
  Type("eLineWid", "3");
  Type("eSmoothBase", "4");
  Type("eSmoothCount", "2");
  Type("eDifferentiation", "3");
  Type("eGoodPoints", "14");
  Type("eMaxSearchCount", "500");
  // eMaxSearchCount and eRisk are never enabled together. The count is typed while
  // rbMaxSearchCount is chosen, and only then does this click release eRisk.
  Click("rbRisk");
  Type("eRisk", "2.5");
  Find<QComboBox>("cbEdgeMode")->setCurrentIndex(1);
  Find<QComboBox>("cbPolarity")->setCurrentIndex(2);
  Find<QComboBox>("cbEdgeFilter")->setCurrentIndex(3);
  Click("cbStringPointResult");
  Click("cbStringCircleResult");
  Click("cbDualPass");
  Click("rbFitRef");
  Click("rbCloseRef");
  Click("rbSelection");
  Type("eSelection", "1-3 7");
  Click("cbShowFirst");
  Click("cbRadiusInvert");
  Click("cbGradientInvert");
  frame->ValidateControls();
  frame->ControlsToTool();
  auto* t = tool;
  // The comma entry "-3,25" for the Y coordinate must arrive as -3.25, with its sign kept.
  EXPECT_FLOAT_EQ(t->Center->X->Constant, 12.5f);
  EXPECT_FLOAT_EQ(t->Center->Y->Constant, -3.25f);
  EXPECT_FLOAT_EQ(t->Sector->Constant, 45);
  EXPECT_FLOAT_EQ(t->SectorWid->Constant, 120);
  EXPECT_FLOAT_EQ(t->InnerRange->Constant, 11);
  EXPECT_FLOAT_EQ(t->OuterRange->Constant, 66);
  EXPECT_FLOAT_EQ(t->CombStep->Constant, 2.5f);
  EXPECT_FLOAT_EQ(t->SampleStep->Constant, 0.5f);
  EXPECT_FLOAT_EQ(t->FitTolerance->Constant, 1.5f);
  EXPECT_FLOAT_EQ(t->RMSFactor->Constant, 30);
  EXPECT_FLOAT_EQ(t->Threshold->Constant, 22);
  EXPECT_FLOAT_EQ(t->CloseDistance->Constant, 4);
  EXPECT_FLOAT_EQ(t->PThreshold->Constant, 35);
  EXPECT_FLOAT_EQ(t->MaxThreshold->Constant, 180);
  EXPECT_FLOAT_EQ(t->RadiusMin->Constant, 7);
  EXPECT_FLOAT_EQ(t->RadiusMax->Constant, 70);
  EXPECT_FLOAT_EQ(t->GradientMin->Constant, 15);
  EXPECT_FLOAT_EQ(t->GradientMax->Constant, 90);
  EXPECT_FLOAT_EQ(t->Risk->Constant, 2.5f);
  EXPECT_EQ(t->LineWid->Constant, 3);
  EXPECT_EQ(t->SmoothBase->Constant, 4);
  EXPECT_EQ(t->SmoothCount->Constant, 2);
  EXPECT_EQ(t->Differentiation->Constant, 3);
  EXPECT_EQ(t->GoodPoints->Constant, 14);
  // The count is stored although rbRisk has disabled its edit in the meantime, so switching the
  // mode does not lose the entry.
  EXPECT_EQ(t->MaxSearchCount->Constant, 500);
  EXPECT_EQ(t->RiskMode->Constant, 1);
  EXPECT_EQ(t->MatchMode->Constant, 3);
  EXPECT_EQ(t->EdgeMode->Constant, 1);
  EXPECT_EQ(t->Polarity->Constant, 2);
  EXPECT_EQ(t->EdgeFilter->Constant, 3);
  EXPECT_TRUE(t->StringResult->Constant);
  EXPECT_TRUE(t->StringCircleResult->Constant);
  EXPECT_TRUE(t->DualPass->Constant);
  EXPECT_FALSE(t->ToleranceInPixels->Constant);
  EXPECT_TRUE(t->RemoveClose->Constant);
  EXPECT_FALSE(t->PixelClose->Constant);
  EXPECT_TRUE(t->PThresholdActive->Constant);
  EXPECT_TRUE(t->MaxThresholdActive->Constant);
  EXPECT_EQ(t->SampleMode->Constant, 2);
  EXPECT_EQ(t->Selection->Constant, "1-3 7");
  EXPECT_TRUE(t->ShowFirst->Constant);
  EXPECT_TRUE(t->RadiusActive->Constant);
  EXPECT_TRUE(t->RadiusInvert->Constant);
  EXPECT_TRUE(t->GradientActive->Constant);
  EXPECT_TRUE(t->GradientInvert->Constant);
  Open();
  // QString::toFloat reads only a decimal point, so the typed text is converted first: "2,5"
  // becomes "2.5" and is compared with the number shown.
  for (auto& f : floats)
    EXPECT_FLOAT_EQ(Find<QLineEdit>(f.edit)->text().toFloat(), QString(f.text).replace(',', '.').toFloat()) << f.edit;
  EXPECT_TRUE(Find<QRadioButton>("rbRisk")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>("rbCloseRef")->isChecked());
  EXPECT_EQ(Find<QComboBox>("cbEdgeFilter")->currentIndex(), 3);
  // The caption follows the stored threshold boxes in a new frame too, not just after a click.
  EXPECT_EQ(Find<QLabel>("lThreshold")->text(), "Min threshold");
  // Two points do not form a number, so validation has to throw.
  Type("eInnerRange", "1..2");
  EXPECT_THROW(frame->ValidateControls(), std::runtime_error);
}

TEST_F(RadialArcFinderConfigTest, EnablingFollowsTheChecks) {
  // defaults: risk mode 0, match mode 2, nothing active
  EXPECT_TRUE(Find<QLineEdit>("eMaxSearchCount")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>("eRisk")->isEnabled());
  // Choosing the risk swaps the two edits: eRisk and its button become usable and eMaxSearchCount
  // is locked.
  Click("rbRisk");
  EXPECT_TRUE(Find<QLineEdit>("eRisk")->isEnabled());
  EXPECT_TRUE(Find<QPushButton>("bRisk")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>("eMaxSearchCount")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>("eRMSFactor")->isEnabled());
  Find<QComboBox>("cbMatchSelect")->setCurrentIndex(3);
  EXPECT_TRUE(Find<QLineEdit>("eRMSFactor")->isEnabled());
  // Going back to mode 0 must lock the factor again, so enabling has to work in both directions.
  Find<QComboBox>("cbMatchSelect")->setCurrentIndex(0);
  EXPECT_FALSE(Find<QLineEdit>("eRMSFactor")->isEnabled());
  EXPECT_EQ(Find<QLabel>("lThreshold")->text(), "Threshold");
  // One of the two extra thresholds is enough to rename the main one to "Min threshold". Each box
  // still enables only its own edit, so eMaxThreshold stays locked until its box is clicked.
  Click("cbPThresholdActive");
  EXPECT_EQ(Find<QLabel>("lThreshold")->text(), "Min threshold");
  EXPECT_TRUE(Find<QLineEdit>("ePThreshold")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>("eMaxThreshold")->isEnabled());
  Click("cbMaxThresholdActive");
  EXPECT_TRUE(Find<QLineEdit>("eMaxThreshold")->isEnabled());
  EXPECT_FALSE(Find<QRadioButton>("rbClosePix")->isEnabled());
  Click("cbRemoveCloseActive");
  EXPECT_TRUE(Find<QRadioButton>("rbClosePix")->isEnabled());
  EXPECT_TRUE(Find<QLineEdit>("eCloseDistance")->isEnabled());
  // Both groups follow one naming pattern, so the names are put together from the group: "Radius"
  // gives cbRadiusActive, cbRadiusInvert and eRadiusMin. The byte arrays are named variables
  // because constData is valid only while they live.
  for (const char* g : {"Radius", "Gradient"}) {
    const QByteArray box = QByteArray("cb") + g + "Active", inv = QByteArray("cb") + g + "Invert",
                     lo = QByteArray("e") + g + "Min";
    EXPECT_FALSE(Find<QCheckBox>(inv.constData())->isEnabled()) << g;
    EXPECT_FALSE(Find<QLineEdit>(lo.constData())->isEnabled()) << g;
    Click(box.constData());
    EXPECT_TRUE(Find<QCheckBox>(inv.constData())->isEnabled()) << g;
    EXPECT_TRUE(Find<QLineEdit>(lo.constData())->isEnabled()) << g;
  }
  EXPECT_FALSE(Find<QLineEdit>("eSelection")->isEnabled());
  Click("rbSelection");
  EXPECT_TRUE(Find<QLineEdit>("eSelection")->isEnabled());
}

// Copy gives the line from the centre at the sector angle with the mean radius; paste puts the
// radii at its length around the current band width; "SET ROI" with the frame open pastes.
TEST_F(RadialArcFinderConfigTest, CopyAndPasteRoi) {
  EXPECT_EQ(Find<QPushButton>("bPasteROI")->toolTip(), "Paste ROI from Clipboard");
  // The copied line starts at (40, 50), points at 30 degrees and has the mean radius (20 + 40) / 2
  // = 30 as its length.
  Type("eCenterX", "40");
  Type("eCenterY", "50");
  Type("eSectorA", "30");
  Type("eInnerRange", "20");
  Type("eOuterRange", "40");
  Click("bCopyROI");
  const QString copied = QGuiApplication::clipboard()->text();
  EXPECT_FALSE(copied.isEmpty());
  // The centre and angle are overwritten so that the 40 and 30 checked later can only come from
  // the paste.
  Type("eCenterX", "0");
  Type("eSectorA", "0");
  Type("eInnerRange", "5");
  Type("eOuterRange", "15");  // band width 10
  Click("bPasteROI");
  EXPECT_FLOAT_EQ(Find<QLineEdit>("eCenterX")->text().toFloat(), 40);
  EXPECT_FLOAT_EQ(Find<QLineEdit>("eSectorA")->text().toFloat(), 30);
  // The line has length 30 and half of the current band width is 5, giving radii of 25 and 35
  // instead of the copied 20 and 40. The tolerance allows for rounding, as the length is recovered
  // from text.
  EXPECT_NEAR(Find<QLineEdit>("eInnerRange")->text().toFloat(), 25, 1e-3);
  EXPECT_NEAR(Find<QLineEdit>("eOuterRange")->text().toFloat(), 35, 1e-3);
  EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());  // paste clears the clipboard
  // The first paste emptied the clipboard, so the line is put back for the command to use.
  QGuiApplication::clipboard()->setText(copied);
  Type("eCenterX", "1");
  // The flag is set by hand here, so that the command goes to the frame. It then pastes the
  // clipboard line, and the centre becomes 40, not the 1 named in VALUE.
  tool->ConfigFrameOpen = true;
  TZylCmd cmd("SET;OBJECT=ROI;VALUE=[(1;2)]");
  std::string answer;
  EXPECT_TRUE(tool->ExecuteCmd(cmd, answer));
  EXPECT_FLOAT_EQ(Find<QLineEdit>("eCenterX")->text().toFloat(), 40);
  EXPECT_FLOAT_EQ(tool->Center->X->Constant, 100);  // the tool keeps its own until applied
  tool->ConfigFrameOpen = false;
  frame.reset();
  // Closing the frame must remove its handler, or the tool would keep a callback into a destroyed
  // frame.
  EXPECT_FALSE(tool->OnPasteRoi);
}

TEST_F(RadialArcFinderConfigTest, SampleChartShowsTheProfiles) {
  // Draws a disc of radius 30 around (60, 60). The radii 15 and 45 typed below lie on either side
  // of its border, so the trace lines cross it.
  const test::TDrawnPicture img([](int i, int j) { return (i - 60) * (i - 60) + (j - 60) * (j - 60) < 30 * 30; });
  Type("eCenterX", "60");
  Type("eCenterY", "60");
  Type("eInnerRange", "15");
  Type("eOuterRange", "45");
  Type("eSectorB", "180");
  Click("rbEdges");
  // Execute works with the tool's settings, so the typed values have to be applied first.
  frame->ControlsToTool();
  TSampleDlg* dlg = test::ShowSamples(*frame);
  ASSERT_TRUE(dlg);
  tool->Execute(img.Get());
  // The chart is checked through one named series, which shows that the run drew into this dialog.
  EXPECT_TRUE(dlg->FindSeries("Middle trace line"));
  frame.reset();
  EXPECT_EQ(tool->ProfileChart, nullptr);
  // Runs once more without a chart; the test only requires that this completes.
  tool->Execute(img.Get());
}

}  // namespace
}  // namespace zyl
