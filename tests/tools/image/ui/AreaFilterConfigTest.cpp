// The AreaFilter's frame: every setting through the controls and back, links, the enabling
// rules and the polygon editor's list.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/ui/PolygonListEdit.h"
#include "foundation/NamedValues.h"
#include "foundation/ZylCmd.h"
#include "tests/support/FrameTester.h"
#include "tools/image/AreaFilter.h"
#include "tools/image/ImageToolsRegistration.h"
#include "tools/image/ui/AreaFilterConfig.h"
#include "tools/image/ui/ImageToolFrames.h"

namespace zyl {
namespace {

// Works the area filter's settings frame through its named controls and compares the tool behind
// it, in both directions. Each test starts with a checker list holding two area filters: the frame
// opens on the second, while the first supplies a result to link to. Edits stay in the controls
// until Apply writes them to the tool, and opening the frame again shows what the tool then holds.
// ROI commands go the other way: they are sent to the tool and show up in the polygon editor of
// the open frame.
class AreaFilterConfigTest : public ::testing::Test, public test::TFrameTester<TAreaFilterConfig> {
 protected:
  void SetUp() override {
    // SetUp runs once per test in the same process, so both registrations must also return true
    // when repeated. They come first because the tools are created by class name.
    ASSERT_TRUE(RegisterImageTools());
    ASSERT_TRUE(RegisterImageToolFrames());
    src = dynamic_cast<TAreaFilter*>(list.AddTool(0, "TAreaFilter", "Src"));
    tool = dynamic_cast<TAreaFilter*>(list.AddTool(1, "TAreaFilter", "A"));
    // dynamic_cast gives null for a tool of another class, and a fatal failure in SetUp keeps the
    // test body from running on it.
    ASSERT_TRUE(src && tool);
    Open();
    ASSERT_TRUE(frame);
  }
  // The frame belongs to a base class and would outlive the member list, so it is dropped here
  // while the tool it shows still exists.
  void TearDown() override { frame.reset(); }
  void Open() { OpenFrame(*tool); }
  TChecker list;
  TAreaFilter* src = nullptr;
  TAreaFilter* tool = nullptr;
};

TEST_F(AreaFilterConfigTest, DefaultsShowAndEverySettingRoundTrips) {
  EXPECT_TRUE(Find<QRadioButton>("rbEnergyFilter")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>("rbInplace")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>("cbCommit")->isChecked());
  EXPECT_EQ(Find<QLineEdit>("eLowThreshold")->text(), "7");
  // 31.875 is exact in binary floating point, so the text can be compared digit by digit.
  EXPECT_EQ(Find<QLineEdit>("eWeightedDevLimit")->text(), "31.875");
  EXPECT_EQ(Find<QCheckBox>("cbLowNeighbourFilter")->text(), "Remove if a neighbour pixel is below Threshold1");

  Click<QCheckBox>("cbWholeImage");
  SetText("eROIMorph", "d2e1");
  Click<QRadioButton>("rbOutput");
  Find<QComboBox>("cbDestination")->setEditText("Out");
  // The box starts checked, so this one click clears it and Commit must read false after Apply.
  Click<QCheckBox>("cbCommit");
  Click<QCheckBox>("cbLowNeighbourFilter");  // while the energy filter is chosen
  // A click on a disabled box does nothing in Qt, which is why the energy filter's box had to be
  // clicked before this choice.
  Click<QRadioButton>("rbMedianFilter");
  SetText("eLowThreshold", "3");
  SetText("eHighThreshold", "40");
  SetText("eMeanDevFactor", "0,5");  // a comma reads as the decimal point
  SetText("eStdDevFactor", "1.25");
  SetText("eSquareDevFactor", "2");
  SetText("eWeightedDevLimit", "12.5");
  // The median filter is chosen by now, yet Apply must store the settings of the other filters
  // too, not just those of the active one.
  Find<QPlainTextEdit>("mFIRCoeffs")->setPlainText("0 1 0\n\n1 -4 1");
  SetText("eFIROffset", "-3");
  SetText("eNormalizeAperture", "9");
  SetText("eNormalizePercentile", "40");
  SetText("eNormalizeFactor", "128");
  SetText("eMedianAperture", "5");
  SetText("eMedianPercentile", "60");
  Click<QCheckBox>("cbActiveMinLimit");
  Click<QCheckBox>("cbActiveMaxLimit");
  SetText("eMinLimit", "20");
  SetText("eMaxLimit", "220");
  Apply();

  EXPECT_TRUE(tool->WholeImage->Value());
  EXPECT_EQ(tool->ROIMorph->Value(), "d2e1");
  EXPECT_EQ(tool->OutputType->Value(), 1);
  EXPECT_EQ(tool->Destination->Value(), "Out");
  EXPECT_FALSE(tool->Commit->Value());
  EXPECT_EQ(tool->FilterType->Value(), 3);
  EXPECT_EQ(tool->LowThreshold->Value(), 3);
  EXPECT_EQ(tool->HighThreshold->Value(), 40);
  EXPECT_TRUE(tool->LowNeighbourFilter->Value());
  EXPECT_FLOAT_EQ(tool->MeanDevFactor->Value(), 0.5f);
  EXPECT_FLOAT_EQ(tool->StdDevFactor->Value(), 1.25f);
  EXPECT_FLOAT_EQ(tool->SquareDevFactor->Value(), 2);
  EXPECT_FLOAT_EQ(tool->WeightedDevLimit->Value(), 12.5f);
  // The ImageFilter frame drops empty lines from its memo, so a clean-up shared by both frames
  // would break one of them.
  EXPECT_EQ(tool->FirCoeffs(), "0 1 0\n\n1 -4 1");  // empty lines kept
  EXPECT_FLOAT_EQ(tool->FIROffset->Value(), -3);
  EXPECT_EQ(tool->NormalizeAperture->Value(), 9);
  EXPECT_EQ(tool->NormalizePercentile->Value(), 40);
  EXPECT_FLOAT_EQ(tool->NormalizeFactor->Value(), 128);
  EXPECT_EQ(tool->MedianAperture->Value(), 5);
  EXPECT_EQ(tool->MedianPercentile->Value(), 60);
  EXPECT_TRUE(tool->ActiveMinLimit->Value());
  EXPECT_TRUE(tool->ActiveMaxLimit->Value());
  EXPECT_EQ(tool->MinLimit->Value(), 20);
  EXPECT_EQ(tool->MaxLimit->Value(), 220);

  // a fresh frame shows what the tool holds
  Open();
  EXPECT_TRUE(Find<QCheckBox>("cbWholeImage")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>("rbMedianFilter")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>("rbOutput")->isChecked());
  EXPECT_EQ(Find<QComboBox>("cbDestination")->currentText(), "Out");
  EXPECT_DOUBLE_EQ(Find<QLineEdit>("eMeanDevFactor")->text().toDouble(), 0.5);
  EXPECT_EQ(Find<QPlainTextEdit>("mFIRCoeffs")->toPlainText(), "0 1 0\n\n1 -4 1");
  EXPECT_EQ(Find<QLineEdit>("eMaxLimit")->text(), "220");
}

TEST_F(AreaFilterConfigTest, ABadNumberIsRefusedBeforeAnythingIsWritten) {
  SetText("eLowThreshold", "12");
  SetText("eMedianAperture", "five");
  EXPECT_ANY_THROW(frame->ValidateControls());
  // 7 is the default: the valid 12 typed first must not reach the tool when a different edit
  // fails.
  EXPECT_EQ(tool->LowThreshold->Value(), 7);
  // With the aperture repaired, the next refusal can only come from the normalize factor. The
  // energy filter is still chosen, so edits of filters not in use are checked as well.
  SetText("eMedianAperture", "5");
  SetText("eNormalizeFactor", "x");
  EXPECT_ANY_THROW(frame->ValidateControls());
}

TEST_F(AreaFilterConfigTest, AResultNameLinksAndANumberUnlinks) {
  const std::string caption = src->Results().FindItem("ModifyCount")->GetFullCaption();
  SetText("eHighThreshold", caption.c_str());
  SetText("eWeightedDevLimit", caption.c_str());
  Apply();
  // Comparing pointers shows that the setting is bound to the result item itself and did not just
  // take over its current value.
  EXPECT_EQ(tool->HighThreshold->LinkedItem(), src->Results().FindItem("ModifyCount"));
  EXPECT_EQ(tool->WeightedDevLimit->LinkedItem(), src->Results().FindItem("ModifyCount"));
  Open();
  EXPECT_EQ(Find<QLineEdit>("eHighThreshold")->text().toStdString(), caption);
  SetText("eHighThreshold", "30");
  Apply();
  EXPECT_EQ(tool->HighThreshold->LinkedItem(), nullptr);
  EXPECT_EQ(tool->HighThreshold->Value(), 30);
}

TEST_F(AreaFilterConfigTest, TheChosenFilterAndTheBoxesEnableTheirControls) {
  struct TCase {
    const char* radio;
    // Both the index into FilterGroups and the stored FilterType, such as 3 for the median filter.
    int filter;
  } const cases[] = {{"rbFIRFilter", 1}, {"rbNormalizeFilter", 2}, {"rbMedianFilter", 3}, {"rbEnergyFilter", 0}};
  // The energy filter is active at the start, so beginning with another makes every click a real
  // change; ending with it sets the state that the checks after the loop rely on.
  for (const TCase& c : cases) {
    Click<QRadioButton>(c.radio);
    // isEnabled also takes disabled parents into account. After rbMedianFilter, every widget
    // inside group 3 must be enabled and every one in groups 0 to 2 disabled, so a control with an
    // extra rule of its own would fail here.
    for (int i = 0; i < 4; ++i)
      for (QWidget* w : frame->FilterGroups[i]->findChildren<QWidget*>())
        EXPECT_EQ(w->isEnabled(), i == c.filter) << c.radio << " " << w->objectName().toStdString();
  }
  EXPECT_TRUE(Find<QLineEdit>("eWeightedDevLimit")->isEnabled());
  EXPECT_FALSE(Find<QPlainTextEdit>("mFIRCoeffs")->isEnabled());

  EXPECT_FALSE(Find<QLineEdit>("eMinLimit")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("bBrowseMinLimit")->isEnabled());
  Click<QCheckBox>("cbActiveMinLimit");
  EXPECT_TRUE(Find<QLineEdit>("eMinLimit")->isEnabled());
  EXPECT_TRUE(Find<QPushButton>("bBrowseMinLimit")->isEnabled());
  // The two limits are independent: switching on the minimum leaves the maximum disabled.
  EXPECT_FALSE(Find<QLineEdit>("eMaxLimit")->isEnabled());

  EXPECT_FALSE(Find<QComboBox>("cbDestination")->isEnabled());
  Click<QRadioButton>("rbOutput");
  EXPECT_TRUE(Find<QComboBox>("cbDestination")->isEnabled());
}

TEST_F(AreaFilterConfigTest, ThePolygonEditorEditsACopyThatApplyTakes) {
  // The polygons must be set before Open, because the editor takes its copy when the frame is
  // opened.
  tool->Polygons.SetPolygonsText("[(1;1)(1;9)(9;9)(9;1)]");
  Open();
  auto* editor = Find<TStrArrEdit4>("StrArrEdit");
  ASSERT_EQ(editor->Polygons().Count(), 1);
  // the editor's own New command adds to its copy only
  QTest::mouseClick(Find<QPushButton>("bNew"), Qt::LeftButton);
  EXPECT_EQ(editor->Polygons().Count(), 2);
  EXPECT_EQ(tool->Polygons.Count(), 1);
  Apply();
  EXPECT_EQ(tool->Polygons.Count(), 2);
  EXPECT_EQ(tool->Polygons.GetPolygonText(0), editor->Polygons().GetPolygonText(0));
}

// While the frame is open: a ROI command on "Setup" pastes into the editor's active polygon,
// the list commands show the new list at once, and the editor works with 1 decimal.
TEST_F(AreaFilterConfigTest, RoiCommandsReachTheOpenFramesEditor) {
  tool->Polygons.SetPolygonsText("[(1;1)(1;9)(9;9)(9;1)]");
  Open();
  auto* editor = Find<TStrArrEdit4>("StrArrEdit");
  // The current page decides where a ROI command goes, so the page is chosen explicitly before
  // each command.
  frame->PageControl()->setCurrentWidget(frame->tsSetup);
  // One decimal in the editor.
  auto* memo = Find<QPlainTextEdit>("mSingleVec");
  memo->setFocus();
  // Selecting everything makes the typed keys replace the old polygon text instead of adding to
  // it.
  memo->selectAll();
  QTest::keyClicks(memo, "((1.26;2)(3;4)(5;6))");
  Apply();
  ASSERT_EQ(tool->Polygons.Count(), 1);
  // 1.26 is rounded to 1.3 and whole numbers gain a decimal, so 2 becomes 2.0.
  EXPECT_EQ(tool->Polygons.GetPolygonText(0), "((1.3;2.0)(3.0;4.0)(5.0;6.0))");
  tool->Polygons.SetPolygonsText("[(1;1)(1;9)(9;9)(9;1)]");
  Open();
  // The reopened frame has an editor of its own; the earlier pointer must not be used any more.
  editor = Find<TStrArrEdit4>("StrArrEdit");
  frame->PageControl()->setCurrentWidget(frame->tsSetup);
  QApplication::clipboard()->setText("((2;2)(2;8)(8;8)(8;2))");
  std::string answer;
  // The value differs from the clipboard on purpose: x = 2 in the editor afterwards shows that the
  // clipboard was pasted and the 50 ignored.
  TZylCmd paste("SET;OBJECT=ROI;VALUE=((50;50))");
  EXPECT_TRUE(tool->ExecuteCmd(paste, answer));
  EXPECT_EQ(editor->Polygons().GetPoints(0).front().x, 2.0f);
  EXPECT_EQ(tool->Polygons.GetPoints(0).front().x, 1.0f);  // the tool's list changes on apply
  // Another page: the command places the tool's list, and the frame reloads it.
  frame->PageControl()->setCurrentWidget(frame->tsFilters);
  TZylCmd place("SET;OBJECT=ROI;NUMBER=2;VALUE=((1;1)(1;5)(5;5))");
  EXPECT_TRUE(tool->ExecuteCmd(place, answer));
  // The paste above was not applied, so the tool still held one polygon and number 2 extends the
  // list.
  EXPECT_EQ(tool->Polygons.Count(), 2);
  EXPECT_EQ(editor->Polygons().Count(), 2);
  TZylCmd clear("DELETEALL");
  EXPECT_TRUE(tool->ExecuteCmd(clear, answer));
  // The editor empties without an Apply, even though another page is showing.
  EXPECT_EQ(editor->Polygons().Count(), 0);
}

}  // namespace
}  // namespace zyl
