#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "foundation/VrkXXInifile.h"
#include "foundation/ZylCmd.h"
#include "tools/image/ImageToolFixture.h"
#include "tools/image/PolarUnwrap.h"

namespace zyl {
namespace {

using imagetest::ImageToolFixture;

class PolarUnwrapTest : public ImageToolFixture {
 protected:
  TPolarUnwrap* Unwrap() {
    auto* t = Add<TPolarUnwrap>("TPolarUnwrap", "P" + std::to_string(++made));
    t->Destination->Constant = "Out";
    return t;
  }
  static double Result(TCustomCheckerTool* t, const char* name) { return t->GetResultFloat(name); }
  // Grey = 3 × the distance from (row 100, column 100), plus 60 in the quarter from 90 to 180
  // degrees (towards increasing columns, then decreasing rows).
  static cv::Mat Rings() {
    cv::Mat m(200, 200, CV_8U);
    for (int i = 0; i < 200; ++i)
      for (int j = 0; j < 200; ++j) {
        const double r = std::hypot(i - 100.0, j - 100.0);
        double a = std::atan2(j - 100.0, i - 100.0) * 180 / std::numbers::pi;
        if (a < 0) a += 360;
        m.at<uint8_t>(i, j) = cv::saturate_cast<uint8_t>(3 * r + (a > 95 && a < 175 ? 60 : 0));
      }
    return m;
  }
  int made = 0;
};

TEST_F(PolarUnwrapTest, PolarUnwrapSizesFollowThePitchesOrTheRequest) {
  const cv::Mat img = Rings();
  TPolarUnwrap* t = Unwrap();
  ASSERT_TRUE(t->Execute(Arr(img)));
  // the worked example: radial 30 pixels, half the middle circle 35·π
  EXPECT_DOUBLE_EQ(Result(t, "ImageHeight"), 30);
  EXPECT_DOUBLE_EQ(Result(t, "ImageWidth"), 110);
  EXPECT_DOUBLE_EQ(Result(t, "RadialPitch"), 1);
  cv::Mat out = Image("Out");
  EXPECT_EQ(out.rows, 30);
  EXPECT_EQ(out.cols, 110);
  // a full turn: the arc is the whole middle circle
  float lr = 0, lt = 0;
  t->Angles->Y->Constant = 360;
  t->SectorLengths(lr, lt);
  EXPECT_NEAR(lt, 2 * std::numbers::pi * 35, 1e-3);
  EXPECT_NEAR(lr, 30, 1e-4);
  // a requested size and the pitches that follow from it
  t->SizeType->Constant = 1;
  t->Sizes->X->Constant = 64;
  t->Sizes->Y->Constant = 256;
  ASSERT_TRUE(t->Execute(Arr(img)));
  out = Image("Out");
  EXPECT_EQ(out.rows, 64);
  EXPECT_EQ(out.cols, 256);
  EXPECT_NEAR(Result(t, "RadialPitch"), 30.0 / 64, 1e-3);
  EXPECT_NEAR(Result(t, "TangentalPitch"), lt / 256, 1e-3);
}

TEST_F(PolarUnwrapTest, PolarUnwrapRunsTheRadiusDownAndTheAngleAcross) {
  const cv::Mat img = Rings();
  TPolarUnwrap* t = Unwrap();
  t->Angles->Y->Constant = 360;
  t->Radii->X->Constant = 10;
  t->Radii->Y->Constant = 70;
  ASSERT_TRUE(t->Execute(Arr(img)));
  const cv::Mat out = Image("Out");
  ASSERT_EQ(out.rows, 60);
  for (int i = 0; i < out.rows; ++i) {
    const double r = 10 + (i + 0.5);
    // an angle outside the bright quarter: the grey is the ring's
    const int j = out.cols / 8;  // 45 degrees
    EXPECT_NEAR(out.at<uint8_t>(i, j), 3 * r, 2) << i;
    // 135 degrees lies in the bright quarter
    EXPECT_NEAR(out.at<uint8_t>(i, 3 * out.cols / 8), std::min(255.0, 3 * r + 60), 2) << i;
  }
  // grey images give grey outputs, colour images colour ones
  cv::Mat colour;
  cv::cvtColor(img, colour, cv::COLOR_GRAY2BGR);
  ASSERT_TRUE(t->Execute(Arr(colour)));
  EXPECT_EQ(ArrElemType(cache->GetMatrix(cache->IndexOfName("Out"), 0)), kravik::t::RGB);
}

TEST_F(PolarUnwrapTest, PolarUnwrapRefusesEmptySectorsAndRepeatsTheBorder) {
  const cv::Mat img = Rings();
  TPolarUnwrap* t = Unwrap();
  t->Angles->X->Constant = 90;
  t->Angles->Y->Constant = 90;
  EXPECT_FALSE(t->Execute(Arr(img)));
  t->Angles->Y->Constant = 180;
  t->Radii->X->Constant = 50;
  EXPECT_FALSE(t->Execute(Arr(img)));
  // beyond the image: the border pixels repeat
  t->Radii->X->Constant = 90;
  t->Radii->Y->Constant = 150;
  ASSERT_TRUE(t->Execute(Arr(img)));
  const cv::Mat out = Image("Out");
  EXPECT_EQ(out.rows, 60);
  // at 90 degrees (along the columns) the ring leaves the image at column 199
  const int j = out.cols / 2;
  EXPECT_EQ(out.at<uint8_t>(out.rows - 1, j), out.at<uint8_t>(out.rows - 5, j));
  // no destination, or a pitch of 0
  t->Destination->Constant = "";
  EXPECT_FALSE(t->Execute(Arr(img)));
  t->Destination->Constant = "Out";
  t->Pitches->X->Constant = 0;
  errors.clear();
  EXPECT_FALSE(t->Execute(Arr(img)));
  EXPECT_FALSE(errors.empty());
  // not an image
  t->Pitches->X->Constant = 1;
  EXPECT_FALSE(t->Execute(kravik::_newMatrAlign(state, kravik::t::Float, 3, 3, 0)));
}

// The destination may be the image the tool reads: it is replaced only at the end.
TEST_F(PolarUnwrapTest, PolarUnwrapMayReplaceItsOwnImage) {
  images.Delete(0);
  images.Insert(0, Bitmap(Rings()));
  TPolarUnwrap* t = Unwrap();
  t->Destination->Constant = "Camera";
  void* own = cache->GetMatrix(0, 0);
  ASSERT_NE(own, nullptr);
  ASSERT_TRUE(t->Execute(own));
  EXPECT_EQ(Image("Camera").rows, 30);
}

TEST_F(PolarUnwrapTest, PolarUnwrapCommandsAndKeys) {
  TPolarUnwrap* t = Unwrap();
  std::string answer;
  TZylCmd set("SET;OBJECT=ROI;VALUE=12.5,40");
  ASSERT_TRUE(t->ExecuteCmd(set, answer));
  EXPECT_FLOAT_EQ(t->Center->X->Constant, 12.5f);
  TZylCmd get("GET;OBJECT=ROI");
  ASSERT_TRUE(t->ExecuteCmd(get, answer));
  EXPECT_NE(answer.find("12.5"), std::string::npos) << answer;
  t->Sizes->Y->Constant = 77;
  TVrkXXInifile store("x");
  t->WriteConfig(store, "T");
  EXPECT_EQ(store.ReadString("T", "Destination", ""), "Out");
  TPolarUnwrap* u = Unwrap();
  u->Destination->Constant = "";
  u->ReadConfig(store, "T");
  EXPECT_EQ(u->Sizes->Value().y, 77);
  EXPECT_FLOAT_EQ(u->Center->Value().x, 12.5f);
  EXPECT_EQ(u->Destination->Value(), "Out");
  EXPECT_TRUE(u->UsesColorImage());
}

}  // namespace
}  // namespace zyl
