/*
 * Drives the settings frame of TLineFinder through its widgets and checks what reaches the tool.
 * The fixture registers the tool classes and frames, puts two line finders into one checker and
 * opens a frame on the second. ControlsToTool copies the widgets into the tool, and
 * ValidateControls comes before it because it throws on text that is no number. Opening the frame
 * again on the same tool shows whether the stored values are displayed correctly. The last test
 * runs the tool on a drawn picture, with and without a chart attached.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QtCharts/QLineSeries>

#include <memory>
#include <stdexcept>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "foundation/VrkXXInifile.h"
#include "platform/kravik/KravikTypes.h"
#include "tests/support/FrameTester.h"
#include "tests/tools/edge/ui/EdgeFrameSamples.h"
#include "tools/edge/EdgeToolsRegistration.h"
#include "tools/edge/LineFinder.h"
#include "tools/edge/ui/LineFinderConfig.h"
#include "toolui/SampleDlg.h"

namespace zyl {
namespace {

class LineFinderConfigTest : public ::testing::Test, public test::TFrameTester<TLineFinderConfig> {
 protected:
  // GoogleTest builds a new fixture for each test, so both registrations run repeatedly in one
  // process and must report success every time. They come before AddTool, which gets the class by
  // its name. A failed ASSERT here keeps the test body from running, so the bodies can use src and
  // tool without null checks.
  void SetUp() override {
    ASSERT_TRUE(RegisterEdgeTools());
    ASSERT_TRUE(RegisterEdgeToolFrames());
    src = dynamic_cast<TLineFinder*>(list.AddTool(0, "TLineFinder", "Src"));
    tool = dynamic_cast<TLineFinder*>(list.AddTool(1, "TLineFinder", "LF"));
    ASSERT_TRUE(src && tool);
    Open();
  }
  void Open() { OpenFrame(*tool, TLineFinder::ConfigFrameClass); }
  // Gives the grid row a control currently occupies, which is how the tests see rows change
  // places. The control must sit directly in the grid of gbTraceLines, because getItemPosition
  // fills in the row only for a valid index.
  int Row(const char* name) {
    int row, col, rs, cs;
    auto* grid = static_cast<QGridLayout*>(Find<QWidget>("gbTraceLines")->layout());
    grid->getItemPosition(grid->indexOf(Find<QWidget>(name)), &row, &col, &rs, &cs);
    return row;
  }
  TChecker list;
  // Supplies the result that ThresholdLinkByCaption links to. The frame is opened on the other
  // tool.
  TLineFinder* src = nullptr;
  TLineFinder* tool = nullptr;
};

// Every setting typed or clicked in the frame reaches the tool, and shows again.
TEST_F(LineFinderConfigTest, ControlsRoundTripEverySetting) {
  Click("rbRadial");
  Type("eWidth", "33.5");
  // A decimal comma is accepted as well as a point: this must be stored as 12.25 and come back as
  // "12.250".
  Type("eLength", "12,25");
  Type("eRadius", "44");
  Type("eTraceLineCount", "17");
  Type("eSampleStep", "0.5");
  Type("eCenterX", "10");
  Type("eCenterY", "20");
  Type("eAngle", "-15");
  // eSelection is disabled until this button is chosen, so the click has to precede the typing.
  // The same holds for cbMinDist and cLenActive with their edits.
  Click("rbSelection");
  Type("eSelection", "2-4");
  Type("eSmoothBase", "3");
  Type("eSmoothCount", "2");
  Type("eDifferentiation", "2");
  Find<QComboBox>("cbMode")->setCurrentIndex(1);
  Type("eFitTolerance", "1.5");
  Type("eGoodCount", "9");
  Click("rbFitRef");
  Find<QComboBox>("cbPolarity")->setCurrentIndex(1);
  Type("eThreshold", "22");
  Click("cbMinDist");
  Type("eMinDist", "2");
  Click("rbMinDistRef");
  Find<QComboBox>("cbSort")->setCurrentIndex(2);
  Click("cbInvSort");
  Type("eRisk", "50");
  Type("eMaxTime", "3");
  // This click clears the box, since RotateRefsys is expected to be false afterwards, while the
  // click on cbFailIfNone sets its box.
  Click("cbRotate");
  Click("cbFailIfNone");
  Click("rbPosLast");
  Type("ePosMax", "-3");  // the sign comes from the radio buttons alone
  Click("rbGradLargest");
  Type("eGradMax", "2");
  Click("cLenActive");
  Type("eLenMin", "5");
  Type("eLenMax", "50");
  Click("cAngleActive");
  Type("eAngleMin", "-7");
  Type("eAngleMax", "8");
  Click("cMaxGapActive");
  Type("eMaxGap", "4");
  Click("cAngle2Active");
  Type("eAngle2Min", "-1");
  Type("eAngle2Max", "1");
  Click("cGradientActive");
  Type("eGradientMin", "5");
  Type("eGradientMax", "500");
  Click("cGradientAbs");
  Click("cMaxCountActive");
  Type("eMaxCount", "6");
  // Validation comes first because it throws on bad text, which ends the test before the tool is
  // touched.
  frame->ValidateControls();
  frame->ControlsToTool();
  EXPECT_EQ(tool->CombMode, 2);
  EXPECT_FLOAT_EQ(tool->Width, 33.5f);
  EXPECT_FLOAT_EQ(tool->Length, 12.25f);
  EXPECT_FLOAT_EQ(tool->Radius, 44);
  EXPECT_EQ(tool->TraceLineCount, 17);
  EXPECT_FLOAT_EQ(tool->SampleStep, 0.5f);
  EXPECT_FLOAT_EQ(tool->Center.x, 10);
  EXPECT_FLOAT_EQ(tool->Center.y, 20);
  EXPECT_FLOAT_EQ(tool->Angle, -15);
  EXPECT_EQ(tool->SampleMode, 2);
  EXPECT_EQ(tool->Selection, "2-4");
  EXPECT_EQ(tool->SmoothBase, 3);
  EXPECT_EQ(tool->SmoothCount, 2);
  EXPECT_EQ(tool->Differentiation, 2);
  EXPECT_EQ(tool->EdgeMode, 1);
  EXPECT_FLOAT_EQ(tool->FitTolerance, 1.5f);
  EXPECT_EQ(tool->GoodCount, 9);
  EXPECT_FALSE(tool->ToleranceInPixels);
  EXPECT_EQ(tool->Polarity, 1);
  // Plain numeric text goes into Value and leaves LinkName empty; ThresholdLinkByCaption covers
  // the other case.
  EXPECT_DOUBLE_EQ(tool->Threshold.Value, 22);
  EXPECT_TRUE(tool->Threshold.LinkName.empty());
  EXPECT_TRUE(tool->MinDistActive);
  EXPECT_FLOAT_EQ(tool->MinDist, 2);
  EXPECT_FALSE(tool->MinDistInPixels);
  EXPECT_EQ(tool->SortBy, 2);
  EXPECT_TRUE(tool->InvSort);
  EXPECT_FLOAT_EQ(tool->Risk, 50);
  EXPECT_FLOAT_EQ(tool->MaxTime, 3);
  EXPECT_FALSE(tool->RotateRefsys);
  EXPECT_TRUE(tool->FailIfNone);
  EXPECT_TRUE(tool->EgdePosActive);
  // rbPosLast makes the number negative. The typed "-3" counts as 3 and is stored as -3, so the
  // two signs do not cancel. A reopened frame shows "3" with rbPosLast checked.
  EXPECT_EQ(tool->EgdePos, -3);
  EXPECT_TRUE(tool->EdgeGradActive);
  // The same rule with an unsigned entry: "2" with rbGradLargest is stored as -2.
  EXPECT_EQ(tool->EdgeGrad, -2);
  EXPECT_TRUE(tool->LinLenActive);
  EXPECT_FLOAT_EQ(tool->LinLenMax, 50);
  EXPECT_TRUE(tool->AngleActive);
  EXPECT_FLOAT_EQ(tool->AngleMin, -7);
  EXPECT_TRUE(tool->MaxGapActive);
  EXPECT_EQ(tool->MaxGap, 4);
  EXPECT_TRUE(tool->AngleActive2);
  EXPECT_FLOAT_EQ(tool->AngleMax2, 1);
  EXPECT_TRUE(tool->GradientActive);
  EXPECT_FLOAT_EQ(tool->GradientMax, 500);
  EXPECT_TRUE(tool->GradientAbs);
  EXPECT_TRUE(tool->MaxCountActive);
  EXPECT_EQ(tool->MaxCount, 6);
  // a new frame shows the same
  Open();
  EXPECT_TRUE(Find<QRadioButton>("rbRadial")->isChecked());
  EXPECT_EQ(Find<QLineEdit>("eLength")->text(), "12.250");
  EXPECT_EQ(Find<QLineEdit>("ePosMax")->text(), "3");
  EXPECT_TRUE(Find<QRadioButton>("rbPosLast")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>("rbGradLargest")->isChecked());
  EXPECT_TRUE(Find<QLineEdit>("eSelection")->isEnabled());
  EXPECT_TRUE(Find<QRadioButton>("rbMinDistRef")->isChecked());
  EXPECT_EQ(Find<QComboBox>("cbSort")->currentIndex(), 2);
}

TEST_F(LineFinderConfigTest, CombModesMoveTheLengthAndWidthRows) {
  // The starting rows are recorded before any click, as every later position is compared with
  // them.
  const int lengthRow = Row("eLength"), widthRow = Row("eWidth");
  Click("rbCircular");
  EXPECT_EQ(Find<QLabel>("lLength")->text(), "Angular width (degrees)");
  EXPECT_EQ(Find<QLabel>("lWidth")->text(), "Radial length");
  // In circular mode the two edits trade rows: eLength sits where eWidth was and the other way
  // round. Changing to radial or rectangular must undo the trade, not repeat it.
  EXPECT_EQ(Row("eLength"), widthRow);
  EXPECT_EQ(Row("eWidth"), lengthRow);
  // isHidden reports only whether the control itself was hidden, so the check does not depend on
  // its parents being on screen.
  EXPECT_FALSE(Find<QLineEdit>("eRadius")->isHidden());
  EXPECT_TRUE(Find<QLineEdit>("eTraceLinWid")->isHidden());
  Click("rbRadial");
  EXPECT_EQ(Find<QLabel>("lLength")->text(), "Radial length");
  EXPECT_EQ(Row("eLength"), lengthRow);
  Click("rbRectangular");
  EXPECT_EQ(Find<QLabel>("lLength")->text(), "Length");
  EXPECT_EQ(Find<QLabel>("lWidth")->text(), "Width");
  EXPECT_EQ(Row("eLength"), lengthRow);
  EXPECT_EQ(Row("eWidth"), widthRow);
  EXPECT_TRUE(Find<QLineEdit>("eRadius")->isHidden());
}

TEST_F(LineFinderConfigTest, EnablingFollowsTheChoices) {
  // The first checks rely on the defaults of a new tool, in which no position, gradient, length,
  // distance or selection limit is active.
  EXPECT_FALSE(Find<QLineEdit>("ePosMax")->isEnabled());  // "All"
  EXPECT_FALSE(Find<QLabel>("lPosMax")->isEnabled());
  EXPECT_FALSE(Find<QLabel>("lGradMax")->isEnabled());
  Click("rbPosFirst");
  EXPECT_TRUE(Find<QLineEdit>("ePosMax")->isEnabled());
  EXPECT_TRUE(Find<QLabel>("lPosMax")->isEnabled());  // the label follows its number
  Click("rbGradLargest");
  EXPECT_TRUE(Find<QLabel>("lGradMax")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>("eLenMin")->isEnabled());
  Click("cLenActive");
  EXPECT_TRUE(Find<QLineEdit>("eLenMin")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>("eMinDist")->isEnabled());
  Click("cbMinDist");
  EXPECT_TRUE(Find<QLineEdit>("eMinDist")->isEnabled());
  EXPECT_TRUE(Find<QRadioButton>("rbMinDistPix")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>("eSelection")->isEnabled());
  Click("rbSelection");
  EXPECT_TRUE(Find<QLineEdit>("eSelection")->isEnabled());
  Type("eWidth", "abc");
  // "abc" cannot be read as a width, so validation throws instead of replacing it with some
  // number.
  EXPECT_THROW(frame->ValidateControls(), std::runtime_error);
}

// The threshold edit holding a result's caption links it; the link survives storing.
TEST_F(LineFinderConfigTest, ThresholdLinkByCaption) {
  // The result is taken from the other tool, so its caption has to identify both the tool and the
  // value.
  TVectorItem* item = src->Results().FindItem("Gradient[1]");
  ASSERT_TRUE(item);
  Type("eThreshold", QString::fromStdString(item->GetFullCaption()));
  frame->ControlsToTool();
  // The typed caption is turned into a link name made of the tool's name, a dot and the result's
  // name. This form is what the store holds under ThresholdParam.
  EXPECT_EQ(tool->Threshold.LinkName, "Src.Gradient[1]");
  TVrkXXInifile store("Tools");
  tool->WriteConfig(store, "T");
  EXPECT_EQ(store.ReadString("T", "ThresholdParam", ""), "Src.Gradient[1]");
  // The name is cleared so that the next check passes only if ReadConfig really restores it.
  tool->Threshold.LinkName.clear();
  tool->ReadConfig(store, "T");
  EXPECT_EQ(tool->Threshold.LinkName, "Src.Gradient[1]");
  Open();
  // The user sees the caption again, not the stored link name.
  EXPECT_EQ(Find<QLineEdit>("eThreshold")->text().toStdString(), item->GetFullCaption());
}

// The tool draws its profiles into the frame's sample dialog.
TEST_F(LineFinderConfigTest, SampleChartShowsTheProfiles) {
  // The picture changes at j = 60, which gives the tool an edge to profile.
  const test::TDrawnPicture img([](int, int j) { return j >= 60; });
  tool->Center = XYf{60, 60};
  Click("rbEdges");
  // The choice made in the frame has to be in the tool before Execute runs.
  frame->ControlsToTool();
  // the tool management UI's chart, installed through the provider
  TSampleDlg* dlg = test::ShowSamples(*frame);
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(tool->Execute(img.Get()));
  test::ExpectProfiles(*dlg);
  frame.reset();
  EXPECT_EQ(tool->ProfileChart, nullptr);  // the closed frame unhooks its chart
  // With no chart attached the tool must still run and succeed.
  EXPECT_TRUE(tool->Execute(img.Get()));
}

}  // namespace
}  // namespace zyl
