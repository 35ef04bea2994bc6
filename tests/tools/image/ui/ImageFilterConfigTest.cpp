// The ImageFilter's frame: every setting through the controls and back, the filter-order list
// with the stage boxes, the linked edits and the region switch.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/CustomCheckerTool.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "tests/support/FrameTester.h"
#include "tools/image/ImageFilter.h"
#include "tools/image/ImageToolsRegistration.h"
#include "tools/image/ui/ImageToolFrames.h"

namespace zyl {
namespace {

// Checks the image filter's settings frame against the tool's filter chain, reaching the controls
// by name through the general frame class. A test first sets up the tool, then opens the frame,
// which loads its controls from the tool; edits return to the tool on Apply. The order of the
// filter stages lives in a list whose rows carry check marks, and those marks must agree with the
// separate stage boxes. Two helpers read that list, one as a string of stage letters and one by
// caption.
class ImageFilterConfigTest : public ::testing::Test, public test::TFrameTester<TCustomCheckerToolConfig> {
 protected:
  // The frame is not opened here, since it shows the settings the tool has at opening and the
  // tests change those first.
  void SetUp() override {
    ASSERT_TRUE(RegisterImageTools());
    ASSERT_TRUE(RegisterImageToolFrames());
    tool = dynamic_cast<TImageFilter*>(list.AddTool(0, "TImageFilter", "F"));
    ASSERT_NE(tool, nullptr);
  }
  // The list is a member and is destroyed before the base class that holds the frame, so the frame
  // has to go first.
  void TearDown() override { frame.reset(); }
  // Turns the captions, top to bottom, into stage letters, which gives the same form as
  // FilterOrder, for example "2TMFLSCAE".
  QString Order() {
    QString s;
    auto* lb = Find<QListWidget>("lbFilterOrder");
    for (int i = 0; i < lb->count(); ++i) s += QChar(FilterStageLetter(lb->item(i)->text().toStdString()));
    return s;
  }
  bool ItemChecked(const char* caption) {
    auto* lb = Find<QListWidget>("lbFilterOrder");
    for (int i = 0; i < lb->count(); ++i)
      if (lb->item(i)->text() == caption) return lb->item(i)->checkState() == Qt::Checked;
    // An unknown caption fails the test by itself; otherwise a misspelt one would pass wherever an
    // unchecked item is expected.
    ADD_FAILURE() << caption;
    return false;
  }

  TChecker list;
  TImageFilter* tool = nullptr;
  TScopedPrompt prompt;
};

TEST_F(ImageFilterConfigTest, ImageFilterFrameRoundTripsEverySetting) {
  // A reference to the tool's own chain: changing c changes the tool, and reading it after Apply
  // shows what the frame wrote.
  TFilterChainSettings& c = tool->Chain;
  tool->WholeImage = false;
  tool->CenterX.Constant = 12.5f;
  tool->CenterY.Constant = 34.25f;
  tool->SizeX.Constant = 56;
  tool->SizeY.Constant = 78;
  tool->Pitch.Constant = 0.5f;
  // The default order with stage 2 moved from the last place but one to the front.
  c.FilterOrder = "2TMFLSCAE";
  // Trend removal is on by default and is switched off here, while the other eight stages are
  // switched on.
  c.RemoveTrend = false, c.Divisions = 6, c.TrendType = 1, c.HybridLength = 5;
  c.MedianActive = true, c.MedianRows = 2, c.MedianCols = 3, c.Percentile = 40;
  c.FIRActive = true, c.FIRCoeffs = "1 2\n3 4", c.FIRA = 0.25f, c.FIRB = 2;
  c.FilterActive = true, c.SmoothBase = {5, 7}, c.SmoothCount = {2, 4}, c.Differentiation = {1, 3};
  c.LowpassPercent = 70, c.FilterScale = 1.5f, c.FilterOffset = -3;
  c.SobelActive = true, c.SobelType = 1, c.SobelScale = 2, c.SobelOffset = 4;
  c.ContrastActive = true, c.ContrastScale = 0.75f, c.ContrastOffset = 8;
  c.CannyActive = true, c.CannyThreshold1 = 11, c.CannyThreshold2 = 22, c.CannyAperture = 5;
  c.Median2Active = true, c.Median2Aperture = 7;
  c.StretchActive = true, c.StretchType = 1, c.StretchRows = 3, c.StretchCols = 2, c.StretchLevel = 0.05f;
  c.StretchMinDist = 64;
  OpenFrame(*tool);
  EXPECT_EQ(Order(), "2TMFLSCAE");
  EXPECT_EQ(Find<QLineEdit>("eCenterY")->text(), "34.25");
  // Not a setting of its own but the rest to 100 of the lowpass share: 100 - 70 = 30.
  EXPECT_EQ(Find<QLineEdit>("eHighpassPercent")->text(), "30");
  EXPECT_TRUE(Find<QRadioButton>("rbMedian")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>("rbSobelAngle")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>("rbEqualize")->isChecked());
  // the tool changes behind the frame; applying writes every setting back
  const TFilterChainSettings want = c;
  // The frame still shows the old values while the tool is wiped. A frame that wrote back only the
  // controls a user had touched would fail the checks below.
  c = TFilterChainSettings();
  tool->WholeImage = true;
  tool->CenterX.Constant = tool->CenterY.Constant = tool->SizeX.Constant = tool->SizeY.Constant = 0;
  tool->Pitch.Constant = 9;
  Apply();
  EXPECT_FALSE(tool->WholeImage);
  EXPECT_FLOAT_EQ(tool->CenterX.Constant, 12.5f);
  EXPECT_FLOAT_EQ(tool->CenterY.Constant, 34.25f);
  EXPECT_FLOAT_EQ(tool->SizeX.Constant, 56);
  EXPECT_FLOAT_EQ(tool->SizeY.Constant, 78);
  EXPECT_FLOAT_EQ(tool->Pitch.Constant, 0.5f);
  EXPECT_EQ(c.FilterOrder, want.FilterOrder);
  // Walks the stage table, so a stage added there is compared without a change here.
  for (const TFilterStageInfo& s : FilterStages) EXPECT_EQ(*c.StageSwitch(s.Letter), *want.StageSwitch(s.Letter)) << s.Letter;
  EXPECT_EQ(std::tie(c.Divisions, c.TrendType, c.HybridLength), std::tie(want.Divisions, want.TrendType, want.HybridLength));
  EXPECT_EQ(std::tie(c.MedianRows, c.MedianCols, c.Percentile), std::tie(want.MedianRows, want.MedianCols, want.Percentile));
  EXPECT_EQ(c.FIRCoeffs, want.FIRCoeffs);
  EXPECT_FLOAT_EQ(c.FIRA, want.FIRA);
  EXPECT_FLOAT_EQ(c.FIRB, want.FIRB);
  EXPECT_EQ(std::tie(c.SmoothBase.x, c.SmoothBase.y, c.SmoothCount.x, c.SmoothCount.y, c.Differentiation.x,
                     c.Differentiation.y),
            std::make_tuple(5, 7, 2, 4, 1, 3));
  EXPECT_FLOAT_EQ(c.LowpassPercent, 70);
  EXPECT_FLOAT_EQ(c.FilterScale, 1.5f);
  EXPECT_FLOAT_EQ(c.FilterOffset, -3);
  EXPECT_EQ(c.SobelType, 1);
  EXPECT_FLOAT_EQ(c.SobelScale, 2);
  EXPECT_FLOAT_EQ(c.SobelOffset, 4);
  EXPECT_FLOAT_EQ(c.ContrastScale, 0.75f);
  EXPECT_FLOAT_EQ(c.ContrastOffset, 8);
  EXPECT_FLOAT_EQ(c.CannyThreshold1, 11);
  EXPECT_FLOAT_EQ(c.CannyThreshold2, 22);
  EXPECT_EQ(std::tie(c.CannyAperture, c.Median2Aperture), std::make_tuple(5, 7));
  EXPECT_EQ(std::tie(c.StretchType, c.StretchRows, c.StretchCols, c.StretchMinDist), std::make_tuple(1, 3, 2, 64));
  EXPECT_FLOAT_EQ(c.StretchLevel, 0.05f);
  // The coefficient text has two lines, yet the kernel has 3 rows, so the row count is not the
  // line count. The kernel is derived from the text and must follow when Apply changes it.
  EXPECT_EQ(tool->FirKernel().Rows, 3);  // the kernel is rebuilt
  // a text that is no number is refused before anything is written
  Find<QLineEdit>("eFIRA")->setText("abc");
  EXPECT_ANY_THROW(frame->ValidateControls());
}

TEST_F(ImageFilterConfigTest, ImageFilterFrameOrderListAndStageBoxesAgree) {
  OpenFrame(*tool);
  auto* lb = Find<QListWidget>("lbFilterOrder");
  auto* up = Find<QPushButton>("bFilterUp");
  auto* down = Find<QPushButton>("bFilterDown");
  ASSERT_EQ(lb->count(), 9);
  EXPECT_TRUE(ItemChecked("Trend removal"));
  // No row is selected after opening, so there is nothing to move in either direction.
  EXPECT_FALSE(up->isEnabled());
  EXPECT_FALSE(down->isEnabled());
  // the box switches its list item and its group's controls
  auto* contrast = Find<QCheckBox>("cbContrastActive");
  auto* scale = Find<QLineEdit>("eContrastScale");
  EXPECT_FALSE(scale->isEnabled());
  contrast->click();
  EXPECT_TRUE(ItemChecked("Contrast adjustment"));
  EXPECT_TRUE(scale->isEnabled());
  // the list item switches the box
  lb->item(0)->setCheckState(Qt::Unchecked);
  // Agreement must hold both ways: above the box set the item, here the item clears the box and
  // thereby disables the group's edits and radio buttons.
  EXPECT_FALSE(Find<QCheckBox>("cbRemoveTrend")->isChecked());
  EXPECT_FALSE(Find<QLineEdit>("eDivisions")->isEnabled());
  EXPECT_FALSE(Find<QRadioButton>("rbMean")->isEnabled());
  // "Contrast adjustment" (row 5) moved to the top keeps its mark and selection
  lb->setCurrentRow(5);
  EXPECT_TRUE(up->isEnabled());
  // Each click moves the item up one row, from 5 to 0. The selection has to travel with it, or the
  // second click would move a different stage.
  for (int i = 0; i < 5; ++i) QTest::mouseClick(up, Qt::LeftButton);
  EXPECT_EQ(lb->currentRow(), 0);
  EXPECT_FALSE(up->isEnabled());
  EXPECT_TRUE(down->isEnabled());
  // From TMFLSCA2E only C has moved; the other stages keep their order among themselves.
  EXPECT_EQ(Order(), "CTMFLSA2E");
  EXPECT_TRUE(ItemChecked("Contrast adjustment"));
  lb->setCurrentRow(8);
  EXPECT_FALSE(down->isEnabled());
  Apply();
  EXPECT_EQ(tool->Chain.FilterOrder, "CTMFLSA2E");
  EXPECT_TRUE(tool->Chain.ContrastActive);
  // This stage was switched off through its list item alone, and that still reaches the tool.
  EXPECT_FALSE(tool->Chain.RemoveTrend);
}

TEST_F(ImageFilterConfigTest, ImageFilterFrameDependentControls) {
  OpenFrame(*tool);
  // highpass follows the lowpass edit and is never editable
  auto* low = Find<QLineEdit>("eLowpassPercent");
  auto* high = Find<QLineEdit>("eHighpassPercent");
  // Switches the filter group on, so that the highpass edit being disabled is its own rule and not
  // the effect of an inactive stage.
  Find<QCheckBox>("cbFilterActive")->click();
  EXPECT_FALSE(high->isEnabled());
  low->setText("25");
  EXPECT_EQ(high->text(), "75");
  low->setText("x");
  // Text that is no number counts as 0 for this display, hence 100 - 0.
  EXPECT_EQ(high->text(), "100");
  // stretch levels only with "Contrast stretch auto"
  Find<QCheckBox>("cbStretchActive")->click();
  auto* level = Find<QLineEdit>("eStretchLevel");
  EXPECT_TRUE(level->isEnabled());
  Find<QRadioButton>("rbEqualize")->click();
  EXPECT_FALSE(level->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>("eStretchMinDist")->isEnabled());
  // The choice of type disables only the level and the minimum distance; the rows apply to both
  // types.
  EXPECT_TRUE(Find<QLineEdit>("eStretchRows")->isEnabled());
  Find<QRadioButton>("rbStretchAuto")->click();
  EXPECT_TRUE(level->isEnabled());
  // whole image disables the region panel
  auto* whole = Find<QCheckBox>("cbWholeImage");
  EXPECT_TRUE(whole->isChecked());
  EXPECT_FALSE(Find("plROI")->isEnabled());
  whole->click();
  EXPECT_TRUE(Find("plROI")->isEnabled());
  // the memo loses its empty lines
  Find<QPlainTextEdit>("mFIRCoeffs")->setPlainText("1 2 3\n\n4 5 6\n\n");
  // Replaces the "x" left in the edit, which validation would refuse on Apply.
  low->setText("100");
  Apply();
  EXPECT_EQ(tool->Chain.FIRCoeffs, "1 2 3\n4 5 6");
  EXPECT_EQ(tool->FirKernel().Rows, 3);
  // Indices count from 0 as row, then column: 4 is the first number of the second line that is
  // left.
  EXPECT_FLOAT_EQ(tool->FirKernel().At(1, 0), 4);
}

TEST_F(ImageFilterConfigTest, ImageFilterFrameLinksValuesByCaption) {
  // Inserted at position 0, so the source stands ahead of the tool that SetUp added.
  auto* source = dynamic_cast<TImageFilter*>(list.AddTool(0, "TImageFilter", "A"));
  ASSERT_NE(source, nullptr);
  // Sets the result directly, giving the link a known value without running the tool.
  source->Results().FindByCaption("Analysis time")->SetValue(42);
  OpenFrame(*tool);
  Find<QLineEdit>("eCenterX")->setText("A.Analysis time");
  Find<QLineEdit>("ePitch")->setText("2,5");
  Apply();
  // The edit takes the caption "Analysis time", but the link is stored under the result's name,
  // AnalyzeTime.
  EXPECT_EQ(tool->CenterX.Link, "A.AnalyzeTime");
  // The centre is read through the link and gives the source's 42, not the constant.
  EXPECT_FLOAT_EQ(tool->GetCenter().x, 42);
  EXPECT_TRUE(tool->Pitch.Link.empty());
  EXPECT_FLOAT_EQ(tool->Pitch.Constant, 2.5f);
  // shown again by its caption; a number clears the link
  OpenFrame(*tool);
  EXPECT_EQ(Find<QLineEdit>("eCenterX")->text(), "A.Analysis time");
  Find<QLineEdit>("eCenterX")->setText("7");
  Apply();
  EXPECT_TRUE(tool->CenterX.Link.empty());
  EXPECT_FLOAT_EQ(tool->GetCenter().x, 7);
}

}  // namespace
}  // namespace zyl
