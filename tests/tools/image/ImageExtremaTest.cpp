#include <gtest/gtest.h>

#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "tools/image/ImageExtrema.h"
#include "tools/image/ImageToolFixture.h"

namespace zyl {
namespace {

using imagetest::ImageToolFixture;

class ImageExtremaTest : public ImageToolFixture {
 protected:
  TImageExtrema* Extrema() {
    auto* t = Add<TImageExtrema>("TImageExtrema", "E" + std::to_string(++made));
    t->WholeImage->Constant = true;
    return t;
  }
  // Three bright discs of 200, 180 and 160 and two dark ones of 20 and 40 on grey 100.
  static cv::Mat Spots() {
    cv::Mat m(120, 160, CV_8U, cv::Scalar(100));
    cv::circle(m, {30, 30}, 6, cv::Scalar(200), cv::FILLED);   // row 30, column 30
    cv::circle(m, {100, 40}, 8, cv::Scalar(180), cv::FILLED);  // row 40, column 100
    cv::circle(m, {60, 90}, 5, cv::Scalar(160), cv::FILLED);   // row 90, column 60
    cv::circle(m, {130, 90}, 7, cv::Scalar(20), cv::FILLED);   // row 90, column 130
    cv::circle(m, {20, 100}, 4, cv::Scalar(40), cv::FILLED);   // row 100, column 20
    return m;
  }
  static XYf P(TCustomCheckerTool* t, const std::string& n) {
    XYf p{0, 0};
    bool valid = false;
    t->GetPointValue(n, p, valid);
    return p;
  }
  int made = 0;
};

TEST_F(ImageExtremaTest, ImageExtremaBlobsStandOutByTheThreshold) {
  cv::Mat m(7, 9, CV_32S, cv::Scalar(10));
  m.at<int32_t>(3, 2) = 30;                 // a peak 20 above its ground
  m.at<int32_t>(3, 6) = 16;                 // a bump of 6
  m.at<int32_t>(3, 7) = 15;
  auto peaks = FindExtremumBlobs(m, 10, true);
  ASSERT_EQ(peaks.size(), 1u);
  EXPECT_EQ(peaks[0].Value, 30);
  EXPECT_EQ(peaks[0].Pixels.size(), 1u);
  // with a threshold of 8 the bump's hill takes in the plain, which reaches the higher peak
  peaks = FindExtremumBlobs(m, 8, true);
  EXPECT_EQ(peaks.size(), 1u);
  peaks = FindExtremumBlobs(m, 3, true);
  EXPECT_EQ(peaks.size(), 2u);
  // the plain itself is a regional minimum
  const auto pits = FindExtremumBlobs(m, 3, false);
  ASSERT_EQ(pits.size(), 1u);
  EXPECT_EQ(pits[0].Value, 10);
}

TEST_F(ImageExtremaTest, ImageExtremaReportsBrightestAndDarkestFirst) {
  TImageExtrema* t = Extrema();
  t->MaxMaxima->Constant = 3;
  ASSERT_TRUE(t->Execute(Arr(Spots())));
  EXPECT_EQ(t->GetResultFloat("MaximaCount"), 3);
  EXPECT_EQ(t->GetResultFloat("MinimaCount"), 2);
  const XYf m1 = P(t, "MaximaCenter1"), m3 = P(t, "MaximaCenter3");
  EXPECT_NEAR(m1.x, 30, 1);
  EXPECT_NEAR(m1.y, 30, 1);
  EXPECT_NEAR(m3.x, 90, 1);
  EXPECT_NEAR(m3.y, 60, 1);
  EXPECT_NEAR(t->GetResultFloat("MaximaIntensity1"), 200, 1);
  EXPECT_NEAR(P(t, "MinimaCenter1").y, 130, 1);
  EXPECT_NEAR(t->GetResultFloat("MinimaIntensity1"), 20, 1);
  // the disc of radius 8, smoothed: the pixels within the threshold of its top, radius about 7
  EXPECT_NEAR(t->GetResultFloat("MaximaArea2"), 154, 25);
  EXPECT_GT(t->GetResultFloat("MaximaCircularity2"), 0.6);
  // reversed: the least bright first
  t->InvSort->Constant = true;
  ASSERT_TRUE(t->Execute(Arr(Spots())));
  EXPECT_NEAR(P(t, "MaximaCenter1").x, 90, 1);
  // by area: the largest disc first
  t->InvSort->Constant = false;
  t->SortBy->Constant = 1;
  ASSERT_TRUE(t->Execute(Arr(Spots())));
  EXPECT_NEAR(P(t, "MaximaCenter1").y, 100, 1);
  // an area limit drops the small ones
  t->ActiveMinArea->Constant = true;
  t->MinArea->Constant = 100;
  ASSERT_TRUE(t->Execute(Arr(Spots())));
  EXPECT_EQ(t->GetResultFloat("MaximaCount"), 1);
}

TEST_F(ImageExtremaTest, ImageExtremaOffersTheFirstExtremumAsOrigin) {
  TImageExtrema* t = Extrema();
  ASSERT_TRUE(t->Execute(Arr(Spots())));
  const XYf o = TransformXYf({30, 30}, t->ChildSystem);
  EXPECT_NEAR(o.x, 0, 1);
  EXPECT_NEAR(o.y, 0, 1);
  // no search: the offered reference is the incoming one
  t->MaxMaxima->Constant = 0;
  t->MaxMinima->Constant = 0;
  ASSERT_TRUE(t->Execute(Arr(Spots())));
  const XYf same = TransformXYf({30, 30}, t->ChildSystem);
  EXPECT_FLOAT_EQ(same.x, 30);
  // the first minimum, none of which is accepted: the incoming reference too
  t->MaxMinima->Constant = 5;
  t->OutRef->Constant = 1;
  t->ActiveMaxArea->Constant = true;
  t->MaxArea->Constant = 1;
  ASSERT_TRUE(t->Execute(Arr(Spots())));
  EXPECT_FLOAT_EQ(TransformXYf({30, 30}, t->ChildSystem).x, 30);
}

TEST_F(ImageExtremaTest, ImageExtremaOriginBehindAReferenceIsTheExtremum) {
  // the first tool's system has its origin on the brightest spot; the second finds the same spot
  TImageExtrema* first = Extrema();
  TImageExtrema* second = Extrema();
  second->SetReference(first);
  ASSERT_EQ(second->Reference(), first);
  void* image = Arr(Spots());
  first->Reset();
  ASSERT_TRUE(first->Execute(image));
  second->Reset();
  ASSERT_TRUE(second->Execute(image));
  EXPECT_NEAR(TransformXYf({30, 30}, first->ChildSystem).x, 0, 1);
  // the spot in the second tool's offered system is its origin
  const XYf o = TransformXYf({30, 30}, second->ChildSystem);
  EXPECT_NEAR(o.x, 0, 1);
  EXPECT_NEAR(o.y, 0, 1);
  // and a point beside it lies as far from it as in pixels
  const XYf b = TransformXYf({40, 50}, second->ChildSystem);
  EXPECT_NEAR(b.x, 10, 1);
  EXPECT_NEAR(b.y, 20, 1);
}

TEST_F(ImageExtremaTest, ImageExtremaRegionMustLieInside) {
  TImageExtrema* t = Extrema();
  t->WholeImage->Constant = false;
  t->Center->X->Constant = 60;
  t->Center->Y->Constant = 80;
  t->Size->X->Constant = 120;
  t->Size->Y->Constant = 160;
  EXPECT_TRUE(t->Execute(Arr(Spots())));  // touches the border: accepted
  t->Size->X->Constant = 122;
  EXPECT_FALSE(t->Execute(Arr(Spots())));
  EXPECT_EQ(Status(t), "ROI outside image");
  EXPECT_FALSE(t->Execute(Arr(cv::Mat(10, 10, CV_16U, cv::Scalar(1)))));
}

}  // namespace
}  // namespace zyl
