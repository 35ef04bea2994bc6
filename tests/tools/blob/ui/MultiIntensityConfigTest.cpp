/*
 * Tests the multi-intensity frame in both directions. Limits and curve choices go from the
 * controls through ValidateControls and ControlsToTool into the tool, and a second frame reads
 * them back. For the histogram, Execute leaves curves in the tool, and the frame draws the one
 * picked by the curve buttons and the ROI list. The images are built with OpenCV and converted to
 * the array type that Execute takes.
 */
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

#include <opencv2/imgproc.hpp>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "foundation/ArrBinding.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/blob/BlobToolsRegistration.h"
#include "tools/blob/MultiIntensity.h"
#include "tools/blob/ui/Blob1Config.h"
#include "tools/blob/ui/MultiIntensityConfig.h"

namespace zyl {
namespace {

class MultiIntensityConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterBlobTools());
    ASSERT_TRUE(RegisterBlobToolFrames());
    tool = dynamic_cast<TMultiIntensity*>(list.AddTool(0, "TMultiIntensity", "MI"));
    ASSERT_TRUE(tool);
    auto factory = CheckerClassList().FindConfigFrame(TMultiIntensity::ConfigFrameClass);
    ASSERT_TRUE(factory);
    frame.reset(qobject_cast<TMultiIntensityConfig*>(factory(*tool, nullptr)));
    ASSERT_TRUE(frame);
    frame->ToolToControls(*tool);
    frame->show();
  }
  // Ticks both limits and fills their edits, all found by name: "Slope" gives cbActiveMinSlope,
  // cbActiveMaxSlope, eMinSlope and eMaxSlope. A failed lookup ends only this helper, so the
  // caller's later checks on the same suffix fail as well.
  void Fill(const QString& suffix, const char* min, const char* max) {
    auto* amin = frame->findChild<QCheckBox*>("cbActiveMin" + suffix);
    auto* amax = frame->findChild<QCheckBox*>("cbActiveMax" + suffix);
    auto* emin = frame->findChild<QLineEdit*>("eMin" + suffix);
    auto* emax = frame->findChild<QLineEdit*>("eMax" + suffix);
    ASSERT_TRUE(amin && amax && emin && emax) << suffix.toStdString();
    amin->setChecked(true);
    amax->setChecked(true);
    emin->setText(min);
    emax->setText(max);
  }
  TChecker list;
  TMultiIntensity* tool = nullptr;
  std::unique_ptr<TMultiIntensityConfig> frame;
};

TEST_F(MultiIntensityConfigTest, EveryLimitAndCurveRoundTrips) {
  using R = TMultiIntensity::TRange;
  // The pointer to member names the tool's field directly, since control suffix and field name may
  // differ, as with "PeakSep" and PeakSeparation. A new limit needs just one more row.
  struct TCase {
    const char* suffix;
    R TMultiIntensity::*range;
    const char* min;
    const char* max;
    double minValue, maxValue;
  };
  const TCase cases[] = {
      {"Intensity", &TMultiIntensity::Intensity, "20.5", "220", 20.5, 220},
      {"Contrast", &TMultiIntensity::Contrast, "5", "90", 5, 90},
      {"Slope", &TMultiIntensity::Slope, "-2.5", "2.5", -2.5, 2.5},
      {"STD", &TMultiIntensity::Std, "0.5", "12", 0.5, 12},
      {"PixVal", &TMultiIntensity::PixVal, "3", "250", 3, 250},
      {"Peaks", &TMultiIntensity::PeakCount, "1", "3", 1, 3},
      {"PeakSep", &TMultiIntensity::PeakSeparation, "0.2", "0.8", 0.2, 0.8},
      {"PeakHeight", &TMultiIntensity::PeakHeights, "2", "9", 2, 9},
      {"PeakWidth", &TMultiIntensity::PeakWidth, "4", "30", 4, 30},
      {"PeakPos", &TMultiIntensity::PeakPosition, "40", "160", 40, 160},
  };
  for (const TCase& c : cases) Fill(c.suffix, c.min, c.max);
  frame->eLoContrastPercentile->setText("10");
  frame->eHiContrastPercentile->setText("90");
  frame->eSmoothLength->setText("3");
  frame->eMedianLength->setText("9");
  // This sets the single PeakHeight value, which is separate from the PeakHeights range filled
  // through the table.
  frame->eHeight->setText("2.5");
  // The trailing digit tells two button groups apart: rbMedian2 sets ShapeCurve and rbRaw1 sets
  // PeaksCurve. Median is stored as 2 and raw as 0, the same numbers KeptProfile takes as its
  // first argument.
  frame->rbMedian2->setChecked(true);
  frame->rbRaw1->setChecked(true);
  frame->ValidateControls();
  frame->ControlsToTool();
  for (const TCase& c : cases) {
    // Member access binds tighter than ->*, so this reads tool->*(c.range).
    const R& r = tool->*c.range;
    EXPECT_TRUE(r.ActiveMin && r.ActiveMax) << c.suffix;
    EXPECT_NEAR(r.Min, c.minValue, 1e-6) << c.suffix;
    EXPECT_NEAR(r.Max, c.maxValue, 1e-6) << c.suffix;
  }
  EXPECT_EQ(tool->ContrastLow, 10);
  EXPECT_EQ(tool->ContrastHigh, 90);
  EXPECT_EQ(tool->SmoothLength, 3);
  EXPECT_EQ(tool->MedianLength, 9);
  EXPECT_FLOAT_EQ(tool->PeakHeight, 2.5f);
  EXPECT_EQ(tool->ShapeCurve, 2);
  EXPECT_EQ(tool->PeaksCurve, 0);

  TMultiIntensityConfig again;
  again.ToolToControls(*tool);
  EXPECT_TRUE(again.rbMedian2->isChecked());
  EXPECT_TRUE(again.rbRaw1->isChecked());
  EXPECT_TRUE(again.rbSmooth->isChecked());  // the chart shows the smoothed curve first
  EXPECT_DOUBLE_EQ(again.findChild<QLineEdit*>("eMaxSlope")->text().toDouble(), 2.5);
  // contrast and peak counts are whole numbers
  for (const char* e : {"eMinContrast", "eMaxPeaks", "eSmoothLength"}) {
    frame->findChild<QLineEdit*>(e)->setText("1.5");
    EXPECT_ANY_THROW(frame->ValidateControls()) << e;
    // A whole number goes back in before the next round, otherwise the old fraction would make the
    // next check throw whatever that edit does.
    frame->findChild<QLineEdit*>(e)->setText("1");
  }
}

// The frame follows executions: its Update refills the ROI list and redraws the chart.
TEST_F(MultiIntensityConfigTest, UpdateAfterAnExecutionRefreshesTheHistogram) {
  cv::Mat img(60, 60, CV_8U, cv::Scalar(128));
  tool->Polygons.Add();
  tool->Polygons.SetPolygonText(0, "[(0;0)(0;20)(20;20)(20;0)]");
  tool->Polygons.Add();
  tool->Polygons.SetPolygonText(1, "[(0;35)(0;55)(20;55)(20;35)]");
  frame->ToolToControls(*tool);
  // Loading the polygons into the frame does not fill the ROI list; the entries appear only once
  // the tool has run and the frame is updated.
  ASSERT_EQ(frame->cbROInumber->count(), 0);
  void* image = kravik::matToArr(GlobalArrState, img, kravik::t::uint8);
  kravik::_unchainArr(GlobalArrState, image);
  ASSERT_TRUE(tool->Execute(image));
  // The image is deleted before Update, so the curve drawn afterwards has to come from what the
  // tool kept.
  kravik::_delArr(GlobalArrState, image);
  frame->Update();
  EXPECT_EQ(frame->cbROInumber->count(), 2);
  EXPECT_EQ(frame->Histogram->Values(), tool->KeptProfile(1, 0));  // "Smoothed" of ROI 1
}

TEST_F(MultiIntensityConfigTest, HistogramPageShowsTheKeptCurves) {
  cv::Mat img(60, 60, CV_8U, cv::Scalar(128));
  // Rect takes x, y, width, height, so the right half becomes 40 and columns 0-29 stay at 128.
  img(cv::Rect(30, 0, 30, 60)).setTo(40);  // columns 30-59
  tool->Polygons.Add();
  tool->Polygons.SetPolygonText(0, "[(0;0)(0;20)(20;20)(20;0)]");   // all 128
  tool->Polygons.Add();
  // The pairs are row;column: columns 35 to 55 lie in the half set to 40. Read as x;y, the square
  // would fall on 128 and the two ROIs could not be told apart.
  tool->Polygons.SetPolygonText(1, "[(0;35)(0;55)(20;55)(20;35)]");  // all 40
  void* image = kravik::matToArr(GlobalArrState, img, kravik::t::uint8);
  kravik::_unchainArr(GlobalArrState, image);
  ASSERT_TRUE(tool->Execute(image));
  kravik::_delArr(GlobalArrState, image);
  ASSERT_EQ(tool->KeptCount(), 2);

  // showing the "Histogram" page fills the ROI list and draws the first ROI's curve
  auto* pages = frame->PageControl();
  // Update is not called in this test; changing the page has to be enough.
  pages->setCurrentWidget(frame->findChild<QWidget*>("tsHistogram"));
  ASSERT_EQ(frame->cbROInumber->count(), 2);
  // The list counts from one while KeptProfile counts ROIs from zero, so entry "2" at index 1
  // belongs to ROI 1.
  EXPECT_EQ(frame->cbROInumber->itemText(1), "2");
  QTest::mouseClick(frame->rbRaw, Qt::LeftButton);
  // One value for each 8-bit grey level. This is an ASSERT because the lines below index the curve
  // directly.
  ASSERT_EQ(frame->Histogram->Values().size(), 256u);
  EXPECT_EQ(frame->Histogram->Values(), tool->KeptProfile(0, 0));
  // Every pixel of the first ROI is 128, so the raw curve has its whole count at 128 and nothing
  // at 40. Choosing the second ROI swaps the two.
  EXPECT_GT(frame->Histogram->Values()[128], 0);
  EXPECT_EQ(frame->Histogram->Values()[40], 0);
  frame->cbROInumber->setCurrentIndex(1);
  EXPECT_GT(frame->Histogram->Values()[40], 0);
  EXPECT_EQ(frame->Histogram->Values()[128], 0);
  QTest::mouseClick(frame->rbMedian, Qt::LeftButton);
  // The first argument is the curve, the second the ROI: median of the second ROI, which stayed
  // selected when the button changed.
  EXPECT_EQ(frame->Histogram->Values(), tool->KeptProfile(2, 1));

  // fewer polygons in the next run: the list shrinks and the selection stays in range
  tool->Polygons.Delete(1);
  // The earlier array was deleted, so the unchanged picture is converted again for the second run.
  image = kravik::matToArr(GlobalArrState, img, kravik::t::uint8);
  kravik::_unchainArr(GlobalArrState, image);
  ASSERT_TRUE(tool->Execute(image));
  kravik::_delArr(GlobalArrState, image);
  // Index 1 was selected and just one ROI is left, so refilling has to move the selection to 0.
  frame->FillRoiNumberList();
  EXPECT_EQ(frame->cbROInumber->count(), 1);
  EXPECT_EQ(frame->cbROInumber->currentIndex(), 0);
}

}  // namespace
}  // namespace zyl
