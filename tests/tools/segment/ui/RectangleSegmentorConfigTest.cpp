/*
 * Checks the rectangle segmentor's configuration frame: which controls a switch or a choice
 * enables, which labels follow a setting, and how values travel between frame and tool. Each test
 * starts with a newly added tool opened in the frame, and several rely on the switch positions
 * such a tool has. Values typed or clicked reach the tool with Apply, while values set on the tool
 * reach the controls when it is opened or the frame is filled again.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTabWidget>

#include <string>

#include "checker/ui/PolygonListEdit.h"
#include "foundation/TextForms.h"
#include "tests/support/ToolChecks.h"
#include "tests/tools/segment/ui/SegmentFrameFixture.h"
#include "tools/segment/RectangleSegmentor.h"
#include "tools/segment/ui/RectangleSegmentorConfig.h"

namespace zyl::segtest {
namespace {

// Holds the tool that SetUp adds to the list and opens in the frame; the base fixture supplies
// both the list and the frame.
class RectangleSegmentorConfigTest : public TSegmentFrameFixture<TRectangleSegmentorConfig, TRectangleSegmentor> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TSegmentFrameFixture::SetUp());
    rs = AddTool("TRectangleSegmentor", "RS");
    ASSERT_TRUE(rs);
    Open(*rs);
  }
  TRectangleSegmentor* rs = nullptr;
};

TEST_F(RectangleSegmentorConfigTest, EverySettingRoundTripsThroughItsControl) {
  EXPECT_EQ(frame->PageControl()->currentWidget()->objectName(), "tsGeneral");
  RoundTripEveryBinding(*rs, [this](const segmentui::TKeyBinding& b) {
    const std::string n = b.Name;
    // The distance and direction controls of the grid rows are disabled for orders such as
    // "Width", so a grid order is chosen before they are used. One order is enough for X and Y,
    // since either grid order enables both rows.
    if (n.find("DistThreshold") != std::string::npos || n.find("cbAscending") == 0) Choose("cbSortOrder", "Grid X then Y");
  });
}

TEST_F(RectangleSegmentorConfigTest, TraceLineCountOrStepLength) {
  // The rest of the test assumes that the switch starts on: the single click below is meant to
  // turn it off and swap the two enabled groups.
  ASSERT_TRUE(Find<QCheckBox>("cbUseTraceLineCount")->isChecked());
  for (const char* n : {"eStepLength", "bBrowseStepLength", "lStepLength", "rbRefCoord", "rbPixels"})
    EXPECT_FALSE(Find<QWidget>(n)->isEnabled()) << n;
  for (const char* n : {"eTraceLines", "lTraceLines", "bBrowseTraceLines"}) EXPECT_TRUE(Find<QWidget>(n)->isEnabled()) << n;
  Click("cbUseTraceLineCount");
  for (const char* n : {"eStepLength", "bBrowseStepLength", "lStepLength", "rbRefCoord", "rbPixels"})
    EXPECT_TRUE(Find<QWidget>(n)->isEnabled()) << n;
  EXPECT_FALSE(Find<QWidget>("eTraceLines")->isEnabled());
}

TEST_F(RectangleSegmentorConfigTest, APercentThresholdShowsAMinimumThreshold) {
  rs->P.Set("PThresholdActive", 1);
  // The value was set on the tool alone; opening the tool again brings it to the switch and the
  // label.
  Open(*rs);
  EXPECT_EQ(Text("lThreshold"), "Min threshold");
  Click("cbPThresholdActive");
  EXPECT_EQ(Text("lThreshold"), "Threshold");
  EXPECT_FALSE(Find<QWidget>("bBrowsePThreshold")->isEnabled());
}

TEST_F(RectangleSegmentorConfigTest, GridOrdersEnableBothGridRows) {
  for (const char* order : {"Grid X then Y", "Grid Y then X"}) {
    ASSERT_TRUE(Choose("cbSortOrder", order));
    for (const char* n : {"lDistThresholdX", "cbAscendingX", "eDistThresholdX", "bBrowseDistThresholdX", "lDistThresholdY",
                          "cbAscendingY", "eDistThresholdY", "bBrowseDistThresholdY"})
      EXPECT_TRUE(Find<QWidget>(n)->isEnabled()) << order << " " << n;
  }
  ASSERT_TRUE(Choose("cbSortOrder", "Width"));
  EXPECT_FALSE(Find<QWidget>("cbAscendingY")->isEnabled());
}

TEST_F(RectangleSegmentorConfigTest, ThePolarityIsShownWithTheSearchSettings) {
  EXPECT_EQ(Text("lPolarity"), "All transitions");
  ASSERT_TRUE(Choose("cbPolarity", "Dark to light"));
  EXPECT_EQ(Text("lPolarity"), "Dark to light");
}

TEST_F(RectangleSegmentorConfigTest, TheOffsetYLimitIsStoredAsMinOffsetY) {
  Click("cbMaxOffsetYActive");
  Type("eMaxOffsetY", "2.75");
  Apply();
  // The value is stored under the opposite name but with its sign kept: 2.75 typed as the maximum
  // arrives as 2.75.
  EXPECT_FLOAT_EQ(rs->F("MinOffsetY"), 2.75f);
}

// The final-fit switch governs its distance and the unit buttons; the distance's "..." stays.
TEST_F(RectangleSegmentorConfigTest, TheFinalFitSwitchLeavesTheDistanceBrowseAlone) {
  // Two passes see the switch in both positions, whichever it starts in, and leave it where it
  // was.
  for (int pass = 0; pass < 2; ++pass) {
    Click("cbFinalFitActive");
    const bool on = Find<QCheckBox>("cbFinalFitActive")->isChecked();
    for (const char* n : {"lFinalFitDistance", "eFinalFitDistance", "rbFinalFitRefCoord", "rbFinalFitPixels"})
      EXPECT_EQ(Find<QWidget>(n)->isEnabled(), on) << n;
    EXPECT_TRUE(Find<QWidget>("bBrowseFinalFitDistance")->isEnabled());
  }
}

// Each unit pair shows the reference unit first and "Pixels" second, the button that means true.
TEST_F(RectangleSegmentorConfigTest, UnitPairsShowPixelsSecond) {
  for (const auto& [first, second] : {std::pair{"rbRefCoord", "rbPixels"}, {"rbFinalFitRefCoord", "rbFinalFitPixels"}}) {
    QWidget* a = Find<QWidget>(first);
    QWidget* b = Find<QWidget>(second);
    // The page has to be showing for the layout to place the buttons; their x positions could not
    // be compared before that.
    test::ShowPagesOf(a);
    EXPECT_LT(a->mapTo(frame.get(), QPoint(0, 0)).x(), b->mapTo(frame.get(), QPoint(0, 0)).x()) << first;
  }
  // Counting trace lines disables the unit buttons of the step length, so it is switched off
  // before they are clicked.
  Click("cbUseTraceLineCount");
  Click("rbPixels");
  Apply();
  EXPECT_TRUE(rs->B("PixStep"));
  Click("rbRefCoord");
  Apply();
  EXPECT_FALSE(rs->B("PixStep"));
}

TEST_F(RectangleSegmentorConfigTest, ThePolygonMatchSwitchDisablesNothing) {
  Click("cbPolygonMatch");
  ASSERT_FALSE(Find<QCheckBox>("cbPolygonMatch")->isChecked());
  for (const char* n : {"cbEdgeMatchType", "eEdgeMatchCount", "eKeepPercent", "cbFinalFitActive"})
    EXPECT_TRUE(Find<QWidget>(n)->isEnabled()) << n;
}

TEST_F(RectangleSegmentorConfigTest, PolygonEditsAskToApplyAndTheToolTakesThem) {
  // Created after SetUp has opened the tool, so signals sent while opening are not counted.
  QSignalSpy changes(frame.get(), &TCustomCheckerToolConfig::OnChange);
  frame->PageControl()->setCurrentWidget(Find<QWidget>("tsConfiguration"));
  ASSERT_TRUE(frame->SetupPageActive());
  rs->CopyRoiPoints({{10, 10}, {10, 60}, {60, 60}, {60, 10}}, lkBracket);
  // The four corners come from the preceding copy; the command's value "x" holds no points. The
  // polygon first lands in the editor, which reports a change, and Apply then moves it to the
  // tool.
  EXPECT_TRUE(test::RunCmd(*rs, "SET;OBJECT=ROI;VALUE=x"));
  EXPECT_GE(changes.count(), 1);
  ASSERT_EQ(frame->StrArrEdit->Polygons().Count(), 1);
  Apply();
  ASSERT_EQ(rs->Polygons.Count(), 1);
  EXPECT_EQ(rs->Polygons.GetPoints(0).size(), 4u);
}

// Filling the frame loads the polygon list without calling it a change: opening the frame of a
// tool asks for no apply.
TEST_F(RectangleSegmentorConfigTest, FillingTheFrameIsNoChange) {
  rs->Polygons.SetPolygonsText("[(0;0)(0;10)(10;10)(10;0)]");
  QSignalSpy changes(frame.get(), &TCustomCheckerToolConfig::OnChange);
  frame->ToolToControls(*rs);
  EXPECT_EQ(changes.count(), 0);
  // Shows that the list really was filled, so the absence of a change signal is not due to nothing
  // having happened.
  EXPECT_EQ(frame->StrArrEdit->Polygons().Count(), 1);
}

}  // namespace
}  // namespace zyl::segtest
