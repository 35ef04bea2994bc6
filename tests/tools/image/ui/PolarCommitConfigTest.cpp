// The PolarUnwrap and CommitImage frames: settings through the controls and back, and the
// resampling switch.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <memory>

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/CustomCheckerTool.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "tests/support/FrameTester.h"
#include "tools/image/CommitImage.h"
#include "tools/image/ImageConverter.h"
#include "tools/image/ImageExtrema.h"
#include "tools/image/ImageMerger.h"
#include "tools/image/ImageMixer.h"
#include "tools/image/ImageToolsRegistration.h"
#include "tools/image/PolarUnwrap.h"
#include "tools/image/ui/ImageToolFrames.h"
#include "views/Overlay.h"
#include "views/ui/OverlayImageWidget.h"

namespace zyl {
namespace {

// Checks that the settings frames of several image tools show a tool's values, enable the right
// controls and write edits back. The usual path is to add a tool to the list, set its constants,
// open the frame, work its controls, apply, and read the tool again. Constants set after opening
// do not pass through the controls, which lets a test tell a value written by the frame from one
// that was there before. SetUp must register tools and frames first, since each test adds its tool
// by class name.
class PolarCommitConfigTest : public ::testing::Test, public test::TFrameTester<TCustomCheckerToolConfig> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterImageTools());
    ASSERT_TRUE(RegisterImageToolFrames());
  }
  // The frame belongs to a base class and would outlive the list and its tools. Closing it can
  // still work on the tool, as the merger's frame does when it calibrates, so it is closed while
  // the list exists.
  void TearDown() override { frame.reset(); }
  TChecker list;
  TScopedPrompt prompt;
};

TEST_F(PolarCommitConfigTest, PolarUnwrapFrameRoundTripsItsSettings) {
  auto* t = dynamic_cast<TPolarUnwrap*>(list.AddTool(0, "TPolarUnwrap", "P"));
  ASSERT_NE(t, nullptr);
  t->Center->X->Constant = 12.5f;
  t->Radii->Y->Constant = 75;
  t->Angles->X->Constant = -30;
  t->SizeType->Constant = 1;
  t->Sizes->Y->Constant = 256;
  t->Pitches->Y->Constant = 0.5f;
  t->Destination->Constant = "Unwrapped";
  OpenFrame(*t);
  EXPECT_EQ(Find<QLineEdit>("eCenterX")->text(), "12.5");
  // SizeType 1 selects the size pair, so width is open for editing and the radial pitch is not.
  EXPECT_TRUE(Find<QRadioButton>("rbUseSize")->isChecked());
  EXPECT_TRUE(Find<QLineEdit>("eWidth")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>("eRadialPitch")->isEnabled());
  // the switch enables the other pair
  Find<QRadioButton>("rbUsePitch")->click();
  EXPECT_TRUE(Find<QLineEdit>("eRadialPitch")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>("eWidth")->isEnabled());
  // Back to size, because SizeType is expected to be 1 after applying.
  Find<QRadioButton>("rbUseSize")->click();
  // applying writes every setting back
  t->Center->X->Constant = 0;
  t->Radii->Y->Constant = 0;
  t->Angles->X->Constant = 0;
  t->SizeType->Constant = 0;
  t->Sizes->Y->Constant = 0;
  t->Pitches->Y->Constant = 0;
  t->Destination->Constant.clear();
  // The tool now holds zeros and an empty destination, so the values expected below can only come
  // from the controls filled at opening.
  Apply();
  EXPECT_FLOAT_EQ(t->Center->X->Constant, 12.5f);
  EXPECT_FLOAT_EQ(t->Radii->Y->Constant, 75);
  EXPECT_FLOAT_EQ(t->Angles->X->Constant, -30);
  EXPECT_EQ(t->SizeType->Constant, 1);
  EXPECT_EQ(t->Sizes->Value().y, 256);
  // The pitch is written back even though its field is disabled while the size is in use.
  EXPECT_FLOAT_EQ(t->Pitches->Y->Constant, 0.5f);
  EXPECT_EQ(t->Destination->Value(), "Unwrapped");
  // Text that is no number must make validation throw. Nothing is applied afterwards.
  Find<QLineEdit>("eAngleEnd")->setText("x");
  EXPECT_ANY_THROW(frame->ValidateControls());
}

TEST_F(PolarCommitConfigTest, CommitImageFrameSaysThereIsNothingToSet) {
  auto* t = list.AddTool(0, "TCommitImage", "C");
  ASSERT_NE(t, nullptr);
  OpenFrame(*t);
  EXPECT_EQ(Find<QLabel>("lNoSettings")->text(), "This tool has no settings");
  // Applying a frame without settings must simply go through; an exception here would fail the
  // test.
  Apply();
}

TEST_F(PolarCommitConfigTest, ImageConverterFrameBandRulesAndRoundTrip) {
  auto* t = dynamic_cast<TImageConverter*>(list.AddTool(0, "TImageConverter", "C"));
  ASSERT_NE(t, nullptr);
  // A reference into the tool, so the checks after applying read the plane's new values. Its
  // controls carry the suffix S.
  TImageConverter::TPlane& s = t->Planes[1];
  s.Active->Constant = true;
  s.LowActive->Constant = true;
  s.HighActive->Constant = true;
  s.Band->Constant = true;
  s.LowLimit->Constant = 40;
  s.HighValue->Constant = 222;
  t->Roi->Constant = true;
  t->Size->Y->Constant = 33;
  OpenFrame(*t);
  auto* band = Find<QCheckBox>("cbBandS");
  auto* high = Find<QCheckBox>("cbHiS");
  auto* highSet = Find<QLineEdit>("eHiSetS");
  EXPECT_TRUE(band->isChecked());
  EXPECT_TRUE(band->isEnabled());
  EXPECT_FALSE(highSet->isEnabled());  // band mode uses only the low value
  EXPECT_TRUE(Find("plROI")->isEnabled());
  // a plane that is not transferred disables its filter
  EXPECT_FALSE(Find<QLineEdit>("eLoH")->isEnabled());
  EXPECT_FALSE(Find<QComboBox>("cbDestH")->isEnabled());
  // unchecking "High" unchecks and disables the band
  high->click();
  EXPECT_FALSE(band->isChecked());
  EXPECT_FALSE(band->isEnabled());
  // Without the band the high value counts again, so its field opens.
  EXPECT_TRUE(highSet->isEnabled());
  Find<QCheckBox>("cbROI")->click();
  EXPECT_FALSE(Find("plROI")->isEnabled());
  Apply();
  EXPECT_FALSE(t->Roi->Value());
  EXPECT_FALSE(s.Band->Value());
  EXPECT_FALSE(s.HighActive->Value());
  EXPECT_TRUE(s.LowActive->Value());
  EXPECT_EQ(s.LowLimit->Value(), 40);
  // Switching a filter off keeps its numbers: 222 stays although High is off, and the size of 33
  // stays although the region is off.
  EXPECT_EQ(s.HighValue->Value(), 222);
  EXPECT_FLOAT_EQ(t->Size->Value().y, 33);
}

TEST_F(PolarCommitConfigTest, ImageMixerFrameTermsAndImageTwo) {
  // Gives the reference list an earlier tool to offer.
  auto* first = list.AddTool(0, "TImageMixer", "Ref");
  auto* t = dynamic_cast<TImageMixer*>(list.AddTool(1, "TImageMixer", "M"));
  ASSERT_TRUE(first && t);
  t->Outputs[1].Active->Constant = false;
  t->Outputs[0].Factor[2]->Constant = 99;
  t->ImageIndex2->Constant = 2;
  OpenFrame(*t);
  EXPECT_EQ(Find<QLineEdit>("eImageIndex2")->text(), "3");  // shown 1-based
  // output 2 off: its terms are disabled; output 1's ratio term is off: its factor is disabled
  EXPECT_FALSE(Find<QCheckBox>("cbActive21")->isEnabled());
  // Switching an output off locks its terms but leaves its destination selectable.
  EXPECT_TRUE(Find<QComboBox>("cbDestination2")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>("eFactor14")->isEnabled());
  EXPECT_TRUE(Find<QLineEdit>("eFactor11")->isEnabled());
  Find<QCheckBox>("cbActive14")->click();
  EXPECT_TRUE(Find<QLineEdit>("eFactor14")->isEnabled());
  // image 2's reference lists the earlier tools after "<Pixels>"
  auto* ref2 = Find<QComboBox>("cbReference2");
  EXPECT_EQ(ref2->itemText(0), "<Pixels>");
  // The field counts from 1, so 1 is stored as index 0.
  Find<QLineEdit>("eImageIndex2")->setText("1");
  // The digits in the control names do not follow the array indexes throughout: the first is the
  // output counted from 1, but eFactor23 belongs to Factor[3] and cbActive14 to Term[2]. The
  // factor is stored although output 2 stays off.
  Find<QLineEdit>("eFactor23")->setText("64");
  Apply();
  EXPECT_EQ(t->ImageIndex2->Value(), 0);
  EXPECT_EQ(t->ImageRef2, nullptr);
  EXPECT_TRUE(t->Outputs[0].Term[2]->Value());
  EXPECT_FLOAT_EQ(t->Outputs[0].Factor[2]->Value(), 99);
  EXPECT_FLOAT_EQ(t->Outputs[1].Factor[3]->Value(), 64);
  EXPECT_FALSE(t->Outputs[1].Active->Value());
  EXPECT_EQ(t->Reference2, nullptr);
  Find<QCheckBox>("cbWholeImage")->click();
  EXPECT_FALSE(Find("plROI")->isEnabled());
}

TEST_F(PolarCommitConfigTest, ImageMergerFrameGridAndCalibration) {
  auto* t = dynamic_cast<TImageMerger*>(list.AddTool(0, "TImageMerger", "G"));
  ASSERT_NE(t, nullptr);
  t->ImgSize = {100, 100};
  t->UpdateGrid();
  OpenFrame(*t);
  // A tile step of 90 gives 11 columns: 100 + 10 · 90 = 1000, while ten tiles would end at 910.
  EXPECT_EQ(Find<QLineEdit>("eGridSizeX")->text(), "11");
  EXPECT_FALSE(Find<QLineEdit>("eGridSizeX")->isEnabled());
  // isHidden reads the label's own flag, so the check does not depend on the frame being visible
  // on screen.
  EXPECT_TRUE(Find<QLabel>("OKImage")->isHidden());
  EXPECT_FALSE(Find<QLabel>("ErrImage")->isHidden());
  // an overlap of 100 % leaves no tile step: the grid size stays
  Find<QLineEdit>("eOverlapX")->setText("100");
  Apply();
  // The overlap itself is still stored; only the grid size is left alone, as a step of 100 − 100 =
  // 0 could never reach the end.
  EXPECT_FLOAT_EQ(t->Overlap.x, 100);
  EXPECT_EQ(t->GridSize.x, 11);
  Find<QLineEdit>("eOverlapX")->setText("20");
  Find<QLineEdit>("eEndY")->setText("500");
  // Control names count the points from 1, so this field belongs to Robot[1].
  Find<QLineEdit>("eRobot2X")->setText("250.5");
  Apply();
  EXPECT_FLOAT_EQ(t->Overlap.x, 20);
  EXPECT_FLOAT_EQ(t->Robot[1].x, 250.5f);
  // One tile fewer falls short both ways: 100 + 11 · 80 = 980 and 100 + 4 · 90 = 460.
  EXPECT_EQ(t->GridSize.x, 13);  // 100 + 12 · 80 ≥ 1000
  EXPECT_EQ(t->GridSize.y, 6);   // 100 + 5 · 90 ≥ 500
  EXPECT_EQ(Find<QLineEdit>("eGridSizeY")->text(), "6");
}

// Each calibration page is an overlay view whose "Blob" overlay shows that image's smoothed
// mark outline and centre, whether the calibration as a whole holds or not; closing the frame
// calibrates again.
TEST_F(PolarCommitConfigTest, ImageMergerFrameShowsEachMarkAndCalibratesOnClose) {
  auto* t = dynamic_cast<TImageMerger*>(list.AddTool(0, "TImageMerger", "G"));
  ASSERT_NE(t, nullptr);
  cv::Mat mark(100, 100, CV_8U, cv::Scalar(200));
  // OpenCV points are (column, row), so the mark lies at column 40, row 30. The overlay's x is the
  // row, which is why the centre is expected at x 30, y 40.
  cv::circle(mark, {40, 30}, 8, cv::Scalar(0), cv::FILLED);
  t->ImgSize = {100, 100};
  t->Threshold1 = 0;
  // The range 0 to 100 takes in the mark's grey of 0 and leaves out the background of 200.
  t->Threshold2 = 100;
  const XYf positions[4] = {{100, 100}, {200, 100}, {200, 200}, {100, 200}};
  for (size_t k = 0; k < 4; ++k) {
    t->Position[k] = positions[k];
    // Robot positions are exactly twice the image positions, so the four pairs agree on one scale.
    t->Robot[k] = {2 * positions[k].x, 2 * positions[k].y};
    // Copying a cv::Mat shares its pixels; clone gives each image its own.
    t->CalibImages[k] = mark.clone();
  }
  t->CalibImages[3] = cv::Mat(80, 80, CV_8U, cv::Scalar(200));  // another size: no calibration
  OpenFrame(*t);
  EXPECT_FALSE(t->Calibrated);
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    const std::string name = "pbImage" + std::to_string(k);
    auto* view = Find<TOverlayImageWidget>(name.c_str());
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->IsEmpty());
    TOverlay* blob = view->FindOverlay("Blob");
    ASSERT_NE(blob, nullptr);
    // dynamic_cast passes a null pointer through, so a page without the item gives null here.
    auto* outline = dynamic_cast<TOverlayPolygon*>(blob->FindItem("Blob"));
    auto* centre = dynamic_cast<TOverlayPolygon*>(blob->FindItem("Center"));
    if (k == 4) {
      // The fourth image is evenly grey and has no mark to outline, yet its view and its "Blob"
      // overlay still exist.
      EXPECT_EQ(outline, nullptr);
      EXPECT_EQ(centre, nullptr);
      continue;
    }
    ASSERT_NE(outline, nullptr);
    ASSERT_NE(centre, nullptr);
    EXPECT_GT(outline->vertices.size(), 8u);
    ASSERT_EQ(centre->vertices.size(), 1u);
    EXPECT_NEAR(centre->vertices[0].point.x, 30, 0.75);
    EXPECT_NEAR(centre->vertices[0].point.y, 40, 0.75);
  }
  // the fourth image mended behind the frame's back: closing the frame calibrates
  t->CalibImages[3] = mark.clone();
  // Replacing the image alone does not calibrate; the change shows only once the frame closes.
  EXPECT_FALSE(t->Calibrated);
  // The tool belongs to the list, so it can still be read after its frame is gone.
  frame.reset();
  EXPECT_TRUE(t->Calibrated);
}

TEST_F(PolarCommitConfigTest, ImageExtremaFrameLimitsAndRoundTrip) {
  auto* t = dynamic_cast<TImageExtrema*>(list.AddTool(0, "TImageExtrema", "E"));
  ASSERT_NE(t, nullptr);
  t->ActiveMaxArea->Constant = true;
  t->MaxArea->Constant = 42;
  t->SortBy->Constant = 1;
  t->OutRef->Constant = 1;
  OpenFrame(*t);
  EXPECT_TRUE(Find<QLineEdit>("eMaxArea")->isEnabled());
  // Each limit's field follows its own switch: the maximum area is on, the minimum is not.
  EXPECT_FALSE(Find<QLineEdit>("eMinArea")->isEnabled());
  EXPECT_EQ(Find<QComboBox>("cbSortBy")->currentText(), "Area");
  EXPECT_TRUE(Find<QRadioButton>("RadioButton2")->isChecked());
  Find<QCheckBox>("cbActiveMinCircularity")->click();
  EXPECT_TRUE(Find<QLineEdit>("eMinCircularity")->isEnabled());
  // A decimal comma is accepted as well as a point: "0,75" is read as 0.75.
  Find<QLineEdit>("eMinCircularity")->setText("0,75");
  Find<QLineEdit>("eThreshold")->setText("25");
  // The buttons count from 1 and OutRef from 0, so this choice stores 0 in place of 1.
  Find<QRadioButton>("RadioButton1")->click();
  Apply();
  EXPECT_TRUE(t->ActiveMinCircularity->Value());
  EXPECT_FLOAT_EQ(t->MinCircularity->Value(), 0.75f);
  EXPECT_EQ(t->Threshold->Value(), 25);
  EXPECT_EQ(t->OutRef->Value(), 0);
  // Settings whose controls were not touched must come through applying unchanged.
  EXPECT_EQ(t->SortBy->Value(), 1);
  EXPECT_FLOAT_EQ(t->MaxArea->Value(), 42);
}

}  // namespace
}  // namespace zyl
