/*
 * Runs two grey-level statistics tools, TIntensity and TIntensityTool, on small images whose
 * results can be worked out by hand. The measuring tests add a tool to the fixture's list by class
 * name, set its area and limits, pass Execute an image built from a cv::Mat and read the results
 * back by name. Settings stay on the tool between runs, so later steps in a test build on earlier
 * ones. The tools differ on clip limits given in reverse: TIntensity leaves its settings alone,
 * TIntensityTool rewrites them. The last test covers stored configuration and text commands and
 * runs no image.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "checker/Checker.h"
#include "foundation/ArrBinding.h"
#include "foundation/NamedValues.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/blob/BlobToolsRegistration.h"
#include "tools/blob/Intensity.h"
#include "tools/blob/IntensityTool.h"

namespace zyl {
namespace {

class IntensityToolsTest : public ::testing::Test {
 protected:
  // Runs before every test in the same process, so the registration has to return true when
  // repeated.
  void SetUp() override { ASSERT_TRUE(RegisterBlobTools()); }
  void TearDown() override {
    for (void* m : images) kravik::_delArr(GlobalArrState, m);
  }
  void* Image(const cv::Mat& m) {
    void* a = kravik::matToArr(GlobalArrState, m, kravik::t::uint8);
    kravik::_unchainArr(GlobalArrState, a);
    // TearDown deletes what is listed here, also when an ASSERT ends the test early.
    images.push_back(a);
    return a;
  }
  // 10, 20 / 30, 40 at rows 10-11, columns 20-21 of an image of 200
  void* FourPixels() {
    // The bright surround exposes an area that is off by a pixel: a single 200 taken in would lift
    // Max above 40.
    cv::Mat img(50, 50, CV_8U, cv::Scalar(200));
    img.at<uint8_t>(10, 20) = 10, img.at<uint8_t>(10, 21) = 20;
    img.at<uint8_t>(11, 20) = 30, img.at<uint8_t>(11, 21) = 40;
    return Image(img);
  }
  static double R(TCustomCheckerTool* t, const std::string& n) { return t->GetResultFloat(n); }
  static std::string Status(TCustomCheckerTool* t) {
    std::string s;
    bool valid;
    t->GetStringValue("StatusText", s, valid);
    return s;
  }
  TChecker list;
  std::vector<void*> images;
};

TEST_F(IntensityToolsTest, IntensityOfFourPixelsWithAClipRange) {
  auto* t = dynamic_cast<TIntensity*>(list.AddTool(0, "TIntensity", "I"));
  ASSERT_TRUE(t);
  // X runs along the rows and Y along the columns. A centre of 10.5 with size 2 spans 9.5 to 11.5,
  // which takes in the pixel centres 10 and 11.
  t->X->Constant = 10.5f, t->Y->Constant = 20.5f, t->DX->Constant = 2, t->DY->Constant = 2;
  t->ClipMin->Constant = 15, t->ClipMax->Constant = 35;
  ASSERT_TRUE(t->Execute(FourPixels())) << Status(t);
  EXPECT_EQ(R(t, "Count"), 4);
  EXPECT_NEAR(R(t, "Intensity"), 25, 1e-4);
  // Population deviation, divided by 4 and not 3: (225 + 25 + 25 + 225) / 4 = 125.
  EXPECT_NEAR(R(t, "Std"), std::sqrt(125.0), 1e-4);
  EXPECT_EQ(R(t, "Min"), 10);
  EXPECT_EQ(R(t, "Max"), 40);
  EXPECT_NEAR(R(t, "MinClipped"), 25, 1e-4);
  EXPECT_NEAR(R(t, "MaxClipped"), 25, 1e-4);
  // Only 20 and 30 lie within 15 to 35, each 5 away from their mean of 25.
  EXPECT_EQ(R(t, "ClipCount"), 2);
  EXPECT_NEAR(R(t, "ClipIntensity"), 25, 1e-4);
  EXPECT_NEAR(R(t, "ClipStd"), 5, 1e-4);
  EXPECT_EQ(R(t, "Percentile[50]"), 20);
  EXPECT_EQ(R(t, "Percentile[60]"), 30);
  EXPECT_EQ(R(t, "OptimumThreshold"), 20);
  // histograms over the clip range only
  t->ClipHist->Constant = true;
  ASSERT_TRUE(t->Execute(FourPixels()));
  const auto* h = dynamic_cast<const TFloatArrVectorItem*>(t->Results().FindItem("Histogram"));
  const auto* a = dynamic_cast<const TFloatArrVectorItem*>(t->Results().FindItem("AccumHistogram"));
  ASSERT_TRUE(h && a);
  EXPECT_EQ(h->Values()[10], 0);
  EXPECT_EQ(h->Values()[20], 1);
  EXPECT_EQ(h->Values()[30], 1);
  // The running count starts inside the clip range, so the pixel of 10 is never counted, and it
  // drops back to 0 above the upper limit.
  EXPECT_EQ(a->Values()[19], 0);
  EXPECT_EQ(a->Values()[25], 1);
  EXPECT_EQ(a->Values()[35], 2);
  EXPECT_EQ(a->Values()[36], 0);
  // limits out of order are used exchanged and stay as set
  t->ClipMin->Constant = 35, t->ClipMax->Constant = 15;
  ASSERT_TRUE(t->Execute(FourPixels()));
  EXPECT_EQ(R(t, "ClipMin"), 15);
  EXPECT_EQ(t->ClipMin->Constant, 35);
  // limits outside the grey levels are refused with a text, nothing indexed
  t->ClipMin->Constant = -5, t->ClipMax->Constant = 300;
  EXPECT_FALSE(t->Execute(FourPixels()));
  EXPECT_EQ(Status(t), "Clip limits outside 0 ... 255");
}

TEST_F(IntensityToolsTest, IntensityDecimatesAndRefusesBadFactors) {
  cv::Mat img(480, 640, CV_8U);
  // Only even rows and columns hold 100, so one sample at an odd position would pull the mean
  // below 100.
  for (int r = 0; r < img.rows; ++r)
    for (int c = 0; c < img.cols; ++c) img.at<uint8_t>(r, c) = (r % 2 == 0 && c % 2 == 0) ? 100 : 0;
  auto* t = dynamic_cast<TIntensity*>(list.AddTool(0, "TIntensity", "I"));
  t->X->Constant = 200, t->Y->Constant = 300, t->DX->Constant = 100, t->DY->Constant = 100;
  t->ActiveDecimation->Constant = true;
  t->Decimation->Constant = 2;
  ASSERT_TRUE(t->Execute(Image(img)));
  EXPECT_NEAR(R(t, "Count"), 2500, 60);  // about a quarter
  EXPECT_EQ(R(t, "Intensity"), 100);     // read at even rows and columns
  t->Decimation->Constant = 0;
  std::vector<std::string> errors;
  list.OnError = [&](void*, const std::string& e) { errors.push_back(e); };
  EXPECT_FALSE(t->Execute(Image(img)));
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0].find("I - TIntensity EXCEPTION: "), 0u) << errors[0];
}

TEST_F(IntensityToolsTest, IntensityToolPercentilesAndClipRange) {
  auto* t = dynamic_cast<TIntensityTool*>(list.AddTool(0, "TIntensityTool", "T"));
  ASSERT_TRUE(t);
  // The corner lies half a pixel before the first pixel centre, so this is the same area as centre
  // (10.5, 20.5) with size 2.
  t->Corner = {9.5f, 19.5f};
  t->Height = 2, t->Width = 2;
  ASSERT_TRUE(t->Execute(FourPixels())) << Status(t);
  EXPECT_NEAR(R(t, "Intensity"), 25, 1e-4);
  EXPECT_EQ(R(t, "Min"), 10);
  EXPECT_EQ(R(t, "Max"), 40);
  struct TCase {
    int p, grey;
  };
  // The answer is the first grey value whose running count reaches p percent of the four pixels:
  // 30 percent is 1.2 pixels, reached at 20, and 80 percent is 3.2, reached at 40.
  for (const TCase& c : {TCase{1, 10}, TCase{20, 10}, TCase{30, 20}, TCase{50, 20}, TCase{60, 30}, TCase{70, 30},
                         TCase{80, 40}, TCase{99, 40}})
    EXPECT_EQ(R(t, "Percentile[" + std::to_string(c.p) + "]"), c.grey) << c.p;
  t->ClipMin = 15, t->ClipMax = 35;
  ASSERT_TRUE(t->Execute(FourPixels()));
  EXPECT_NEAR(R(t, "MinClipped"), 25, 1e-4);
  EXPECT_EQ(R(t, "Percentile[50]"), 20);
  EXPECT_EQ(R(t, "Percentile[60]"), 30);
  t->ClipMin = 100, t->ClipMax = 120;  // none of the ROI's levels
  ASSERT_TRUE(t->Execute(FourPixels()));
  // With no pixel in the clip range the percentile falls back to 0, so the percentiles here follow
  // the clip limits.
  EXPECT_EQ(R(t, "Percentile[50]"), 0);
  // swapped limits are exchanged by the run, and the configuration then holds them so
  t->ClipMin = 200, t->ClipMax = 100;
  ASSERT_TRUE(t->Execute(FourPixels()));
  EXPECT_EQ(t->ClipMin, 100);
  EXPECT_EQ(t->ClipMax, 200);
  TVrkXXInifile store("x");
  t->WriteConfig(store, "S");
  // The default of -1 shows up a key that was not written.
  EXPECT_EQ(store.ReadInteger("S.HistClip", "Min", -1), 100);
  EXPECT_EQ(store.ReadInteger("S.HistClip", "Max", -1), 200);
  t->ClipMin = 35, t->ClipMax = 15;
  ASSERT_TRUE(t->Execute(FourPixels()));
  EXPECT_EQ(R(t, "Percentile[60]"), 30);
  EXPECT_EQ(t->ClipMin, 15);
  t->Width = 0;
  EXPECT_FALSE(t->Execute(FourPixels()));
  EXPECT_EQ(Status(t), "Degenerate ROI");
}

TEST_F(IntensityToolsTest, IntensityToolOldRoiAndCommands) {
  auto* t = dynamic_cast<TIntensityTool*>(list.AddTool(0, "TIntensityTool", "T"));
  TVrkXXInifile store("x");
  store.WriteInteger("S.ROI", "Row", 10);
  store.WriteInteger("S.ROI", "Col", 20);
  store.WriteInteger("S.ROI", "Width", 30);
  store.WriteInteger("S.ROI", "Height", 40);
  t->ReadConfig(store, "S");
  // The older integer keys map Row to x and Col to y; writing the configuration then replaces them
  // with X.
  EXPECT_EQ(t->Corner.x, 10);
  EXPECT_EQ(t->Corner.y, 20);
  EXPECT_EQ(t->Width, 30);
  EXPECT_EQ(t->Height, 40);
  t->WriteConfig(store, "S");
  EXPECT_FALSE(store.ValueExists("S.ROI", "Row"));
  EXPECT_EQ(store.ReadFloat("S.ROI", "X", 0), 10);
  std::string answer;
  TZylCmd set("SET;OBJECT=ROI;VALUE=100,100,20,40");
  ASSERT_TRUE(t->ExecuteCmd(set, answer));
  EXPECT_EQ(t->Height, 20);
  EXPECT_EQ(t->Width, 40);
  // The command gives centre row, centre column, height and width, while the tool keeps a corner:
  // 100 - 20 / 2 = 90 and 100 - 40 / 2 = 80.
  EXPECT_EQ(t->Corner.x, 90);
  EXPECT_EQ(t->Corner.y, 80);
}

}  // namespace
}  // namespace zyl
