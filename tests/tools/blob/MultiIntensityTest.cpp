/*
 * Runs a TMultiIntensity over polygon regions of synthetic images and checks the grey statistics,
 * histogram peaks and verdicts it lists per region. Tests set polygons and limits on the fixture's
 * tool, call Execute, then read the results by name through S and R. The peak and smoothing
 * functions in the profile namespace are also called directly on short vectors. Further tests
 * cover centre commands and the storing of settings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "checker/Checker.h"
#include "foundation/ArrBinding.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/blob/BlobToolsRegistration.h"
#include "tools/blob/MultiIntensity.h"

namespace zyl {
namespace {

class MultiIntensityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterBlobTools());
    t = dynamic_cast<TMultiIntensity*>(list.AddTool(0, "TMultiIntensity", "MI"));
    ASSERT_TRUE(t);
  }
  // The arrays were unchained in Image, so nothing but this loop in the fixture deletes them.
  void TearDown() override {
    for (void* m : images) kravik::_delArr(GlobalArrState, m);
  }
  void* Image(const cv::Mat& m) {
    void* a = kravik::matToArr(GlobalArrState, m, kravik::t::uint8);
    kravik::_unchainArr(GlobalArrState, a);
    images.push_back(a);
    return a;
  }
  std::string S(const std::string& n) {
    std::string s;
    bool v;
    t->GetStringValue(n, s, v);
    return s;
  }
  double R(const std::string& n) { return t->GetResultFloat(n); }
  TChecker list;
  TMultiIntensity* t = nullptr;
  std::vector<void*> images;
};

TEST_F(MultiIntensityTest, UniformAndTwoLevelRois) {
  cv::Mat img(100, 100, CV_8U, cv::Scalar(128));
  img(cv::Rect(60, 0, 40, 50)).setTo(10);    // rows 0-49, columns 60-99: 10 ...
  img(cv::Rect(80, 0, 20, 50)).setTo(200);  // ... and 200 on its right half
  t->Polygons.Add();
  t->Polygons.SetPolygonText(0, "[(0;0)(0;40)(40;40)(40;0)]");  // uniform 128
  t->Polygons.Add();
  // The polygon's last column is left out, so columns 60 to 98 count: 20 of grey 10 and 19 of grey
  // 200.
  t->Polygons.SetPolygonText(1, "[(0;60)(0;99)(40;99)(40;60)]");  // half 10, half 200
  t->PeaksCurve = 0;
  t->PeakHeight = 1;
  ASSERT_TRUE(t->Execute(Image(img)));
  EXPECT_EQ(S("Intensities").substr(0, 5), "(128,");
  EXPECT_EQ(S("MinPixVals"), "(128,10,)");
  EXPECT_EQ(S("MaxPixVals"), "(128,200,)");
  EXPECT_EQ(S("Contrasts"), "(0,190,)");  // percentile 75 minus percentile 25
  // Grey 10 is both the lower level and the taller peak; 200 reaches only 256 * 19 / 39 = 124.7.
  EXPECT_EQ(S("Position1"), "(128,10,)");
  EXPECT_EQ(S("Height1"), "(256,131.28,)");  // 20 of the 39 columns are 10: 256 * 20 / 39
  EXPECT_EQ(S("Width1").substr(0, 3), "(2,");
  EXPECT_EQ(R("OKCount"), 2);
  EXPECT_EQ(R("AllOK"), 1);
  EXPECT_EQ(R("MinPixVal"), 10);
  EXPECT_EQ(R("MaxPixVal"), 200);
  ASSERT_EQ(t->KeptCount(), 2);
  // Heights are scaled so that a region of one single level reaches 256 there, whatever its pixel
  // count.
  EXPECT_FLOAT_EQ(t->KeptProfile(0, 0)[128], 256);
  // a limit on the mean judges the second ROI an error
  t->Intensity.ActiveMax = true;
  t->Intensity.Max = 120;
  ASSERT_TRUE(t->Execute(Image(img)));
  // Flag 1 means within the limits. The uniform region's mean of 128 exceeds 120 and gives 0; the
  // split one has (20 * 10 + 19 * 200) / 39 = 102.6 and gives 1.
  EXPECT_EQ(S("OKFlags"), "(0,1,)");
  EXPECT_EQ(R("AllOK"), 0);
  // One region passes and one fails, so neither summary flag is set.
  EXPECT_EQ(R("AllError"), 0);
}

TEST_F(MultiIntensityTest, InactiveAndBadPolygons) {
  cv::Mat img(50, 50, CV_8U, cv::Scalar(90));
  for (int i = 0; i < 2; ++i) {
    t->Polygons.Add();
    t->Polygons.SetPolygonText(i, "[(0;0)(0;10)(10;10)(10;0)]");
    t->Polygons.SetActive(i, false);
  }
  EXPECT_FALSE(t->Execute(Image(img)));  // no active polygon
  EXPECT_EQ(S("Position1"), "(-1,-1,)");
  EXPECT_EQ(S("OKFlags"), "(0,0,)");
  // Inactive polygons count as errors here, though they leave AllOK at 1 below.
  EXPECT_EQ(R("ErrorCount"), 2);
  EXPECT_EQ(R("AllOK"), 1);
  EXPECT_EQ(R("AllError"), 1);
  // With no pixels looked at, the minimum stays at the top grey level.
  EXPECT_EQ(R("MinPixVal"), 255);
  t->Polygons.SetActive(1, true);
  t->Polygons.SetPolygonText(1, "[(200;200)(200;210)(210;210)(210;200)]");
  // A region off the 50 x 50 image does not fail the run; it is only told in StatusText, which
  // numbers polygons from one, so index 1 is "polygon 2".
  ASSERT_TRUE(t->Execute(Image(img)));
  std::string status;
  bool valid;
  t->GetStringValue("StatusText", status, valid);
  EXPECT_EQ(status, "ROI polygon 2 outside image");
  // Assigning the value raises nothing; the range is checked when Execute runs.
  t->ContrastHigh = 101;  // outside the percentile table: refused
  EXPECT_FALSE(t->Execute(Image(img)));
  t->GetStringValue("StatusText", status, valid);
  EXPECT_EQ(status, "Contrast percentiles outside 0 ... 100");
}

TEST_F(MultiIntensityTest, ProfileFilters) {
  const std::vector<float> v = {0, 0, 3, 0, 0};
  EXPECT_EQ(profile::Smooth(v, 4), profile::Smooth(v, 5));  // even lengths become odd
  EXPECT_EQ(profile::Median(v, 1), v);
  const auto peaks = profile::FindPeaks({0, 1, 0}, 1);  // rises and falls by exactly d
  ASSERT_EQ(peaks.size(), 1u);
  EXPECT_EQ(peaks[0].Position, 1);
  // A peak one sample wide has width 2, the same figure the single-level region gives in Width1.
  EXPECT_EQ(peaks[0].Width, 2);
  EXPECT_TRUE(profile::FindPeaks({0, 0, 0, 0}, 1).empty());
  std::vector<float> x(256), flat(256, 1.0f);
  for (int i = 0; i < 256; ++i) x[static_cast<size_t>(i)] = static_cast<float>(i);
  float a, b, d;
  ASSERT_TRUE(profile::FitLine(x, flat, a, b, d));
  EXPECT_NEAR(b, 0, 1e-6);
  EXPECT_NEAR(d, 0, 1e-3);
}

// MultiIntensity has no centre commands: they reach the base handler and move nothing.
TEST_F(MultiIntensityTest, CentreCommandsAreTheBaseHandlers) {
  t->Polygons.SetPolygonsText("[(10;10)(10;20)(20;20)(20;10)]");
  const std::string before = t->Polygons.GetPolygonsText();
  std::string answer;
  TZylCmd set("SET;OBJECT=CENTER;VALUE=((50,60),0)");
  t->ExecuteCmd(set, answer);
  // What ExecuteCmd returns is not checked; the unchanged text is the proof that nothing moved.
  EXPECT_EQ(t->Polygons.GetPolygonsText(), before);
  TZylCmd get("GET;OBJECT=CENTER");
  t->ExecuteCmd(get, answer);
  EXPECT_EQ(answer, "");
}

TEST_F(MultiIntensityTest, SettingsRoundTrip) {
  t->Polygons.Add();
  t->Polygons.SetPolygonText(0, "[(0;0)(0;10)(10;10)(10;0)]");
  t->Contrast.ActiveMin = true;
  t->Contrast.Min = 7;
  t->ContrastLow = 10;
  t->PeakSeparation.Max = 0.75;
  t->SmoothLength = 9;
  TVrkXXInifile store("Tools");
  list.SaveTools(store, "Tools");
  TChecker other;
  ASSERT_TRUE(other.LoadTools(store, "Tools"));
  // The tool found here is a new object made by LoadTools and owned by the other checker, so its
  // values can only come from the store.
  auto* u = dynamic_cast<TMultiIntensity*>(other.FindTool("MI"));
  ASSERT_TRUE(u);
  EXPECT_TRUE(u->Contrast.ActiveMin);
  EXPECT_EQ(u->Contrast.Min, 7);
  EXPECT_EQ(u->ContrastLow, 10);
  EXPECT_FLOAT_EQ(u->PeakSeparation.Max, 0.75);
  EXPECT_EQ(u->SmoothLength, 9);
  EXPECT_EQ(u->Polygons.Count(), 1);
}

}  // namespace
}  // namespace zyl
