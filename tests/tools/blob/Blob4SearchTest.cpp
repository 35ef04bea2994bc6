// Blob4's search area, threshold windows and scan on drawn images with known answers.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "tests/tools/blob/Blob4Fixture.h"

namespace zyl {
namespace {

using Blob4Search = test::Blob4Fixture;

// 16 rows of the grey ramp 0 … 255: every grey value 16 times.
cv::Mat Ramp() {
  cv::Mat img(16, 256, CV_8U);
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 256; ++c) img.at<uint8_t>(r, c) = static_cast<uint8_t>(c);
  return img;
}

XYfArr Thresholds(TBlob4& b) {
  XYfArr w;
  bool valid = false;
  b.GetXYArrayValue("Thresholds", w, valid);
  return w;
}

TEST_F(Blob4Search, FixedWindowsOnTheRamp) {
  struct Case {
    float min, max;
    bool inclusive, invert;
    int low, high;  // the window the results report
    int count;
    double area;  // of the largest blob
  } cases[] = {
      {100, 200, true, false, 100, 201, 1, 16 * 101},
      {100, 200, false, false, 100, 200, 1, 16 * 100},
      {2.5f, 10, false, false, 2, 10, 1, 16 * 8},     // halves round to even
      {3.5f, 10, false, false, 4, 10, 1, 16 * 6},
      {100, 200, true, true, 100, 201, 2, 16 * 100},  // outside: 0 … 99 and 201 … 255
      {300, 400, false, false, 256, 256, 0, 0},       // clamped: an empty window
      {-20, 255, true, false, 0, 256, 1, 16 * 256},
      {-1e30f, 1e30f, true, false, 0, 256, 1, 16 * 256},  // no overflow on the way
  };
  const cv::Mat ramp = Ramp();
  for (const Case& c : cases) {
    b->ThresholdMin->Constant = c.min;
    b->ThresholdMax->Constant = c.max;
    b->MaxInclusive->Constant = c.inclusive;
    b->ThresholdInvert->Constant = c.invert;
    ASSERT_TRUE(Run(ramp));
    EXPECT_EQ(R("ThresholdLow"), c.low) << c.min;
    EXPECT_EQ(R("ThresholdHigh"), c.high) << c.max;
    EXPECT_EQ(R("Count"), c.count) << c.min;
    EXPECT_EQ(R("MaxContourArea"), c.area) << c.min;
    const XYfArr w = Thresholds(*b);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].x, c.low);
  }
}

TEST_F(Blob4Search, AutomaticThresholdIsOtsus) {
  // dark discs on a bright, noisy background
  cv::Mat clean(200, 200, CV_16S, cv::Scalar(170));
  for (int k = 0; k < 4; ++k) cv::circle(clean, {40 + 40 * k, 60 + 25 * (k % 2)}, 12, 60, cv::FILLED);
  cv::Mat noise(clean.size(), CV_16S);
  cv::randn(noise, 0, 12);
  cv::Mat img;
  cv::Mat(clean + noise).convertTo(img, CV_8U);
  cv::Mat bin;
  const double otsu = cv::threshold(img, bin, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
  b->ThresholdType->Constant = 1;  // dark
  b->Bimodal->Constant = true;
  b->ThresholdPosition->Constant = 0;
  b->Limits[TBlob4::lgContourArea].ActiveMin->Constant = true;
  static_cast<TDynFloat*>(b->Limits[TBlob4::lgContourArea].Min)->Constant = 100;
  ASSERT_TRUE(Run(img));
  EXPECT_EQ(R("Threshold"), otsu);
  EXPECT_EQ(R("Count"), 4);
  // the window takes the grey values up to and including t
  const XYfArr w = Thresholds(*b);
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].x, 0);
  EXPECT_EQ(w[0].y, otsu + 1);
  b->ThresholdType->Constant = 2;  // bright: the background is one blob
  ASSERT_TRUE(Run(img));
  EXPECT_EQ(Thresholds(*b)[0].x, otsu);
  EXPECT_EQ(R("Count"), 1);
  // the search area's statistics
  cv::Scalar mean, dev;
  cv::meanStdDev(img, mean, dev);
  EXPECT_NEAR(R("ROIIntensity"), mean[0], 1e-2);
  EXPECT_NEAR(R("ROIStd"), dev[0], 1e-2);
}

TEST_F(Blob4Search, PercentileThresholds) {
  const cv::Mat ramp = Ramp();
  struct Case {
    int type, percentile, offset;
    int low, high;
  } cases[] = {
      {3, 50, 0, 0, 127},     // 16 (g + 1) reaches half of 4096 at g = 127
      {3, 50, -10, 0, 117},
      {4, 50, 0, 127, 256},
      {4, 10, 5, 30, 256},    // 16 (g + 1) >= 409.6 at g = 25
  };
  for (const Case& c : cases) {
    b->ThresholdType->Constant = c.type;
    b->Percentile->Constant = c.percentile;
    b->Offset->Constant = c.offset;
    ASSERT_TRUE(Run(ramp));
    const XYfArr w = Thresholds(*b);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].x, c.low) << c.type << " " << c.percentile;
    EXPECT_EQ(w[0].y, c.high) << c.type << " " << c.percentile;
    EXPECT_EQ(R("MaxContourArea"), 16 * (c.high - c.low));
  }
  // a median of 5 less 10 clamps to 0: the window takes nothing
  cv::Mat dark(20, 20, CV_8U, cv::Scalar(5));
  b->ThresholdType->Constant = 3;
  b->Offset->Constant = -10;
  ASSERT_TRUE(Run(dark));
  EXPECT_EQ(R("Threshold"), 0);
  EXPECT_EQ(R("Count"), 0);
  b->ThresholdType->Constant = 5;
  b->PercentileLow->Constant = 25;
  b->PercentileHigh->Constant = 75;
  ASSERT_TRUE(Run(ramp));
  EXPECT_EQ(R("ThresholdLow"), 63);
  EXPECT_EQ(R("ThresholdHigh"), 191);
  EXPECT_EQ(R("MaxContourArea"), 16 * (191 - 63));
}

TEST_F(Blob4Search, MultipassScansOncePerHistogramTop) {
  // two grey populations: 3000 pixels about 60 and 1200 about 180, between strips of 255
  cv::Mat img(60, 100, CV_8U, cv::Scalar(255));
  std::mt19937 rng(3);
  std::normal_distribution<double> g(0, 4);
  for (int r = 0; r < 60; ++r)
    for (int c = 0; c < 100; ++c) {
      if (c < 50) img.at<uint8_t>(r, c) = static_cast<uint8_t>(std::lround(60 + g(rng)));
      if (c >= 60 && c < 80) img.at<uint8_t>(r, c) = static_cast<uint8_t>(std::lround(180 + g(rng)));
    }
  b->ThresholdType->Constant = 5;
  b->PercentileLow->Constant = 0;
  b->PercentileHigh->Constant = 100;
  b->Tops->Constant = true;
  b->MaxTops->Constant = 3;
  b->Hyst->Constant = 20;
  b->Expand->Constant = 1;
  ASSERT_TRUE(Run(img));
  // the results report the percentile window 0 … 255
  EXPECT_EQ(R("ThresholdLow"), 0);
  EXPECT_EQ(R("ThresholdHigh"), 255);
  const XYfArr w = Thresholds(*b);
  ASSERT_EQ(w.size(), 2u);
  // the higher top first, each window from the minimum before it to the one after it
  EXPECT_GT(w[0].x, 30);
  EXPECT_LT(w[0].x, 50);
  EXPECT_GT(w[0].y, 65);
  EXPECT_LT(w[0].y, 100);
  EXPECT_EQ(w[1].x, w[0].y);
  EXPECT_GT(w[1].y, 185);
  // one blob per population (the 255 strips lie above every window); with several windows
  // there is no threshold distance or volume
  ASSERT_EQ(R("Count"), 2);
  EXPECT_EQ(R("BlobArea", 1), 3000);
  EXPECT_EQ(R("BlobArea", 2), 1200);
  EXPECT_EQ(R("ThresholdDistance", 1), 0);
  EXPECT_EQ(R("Volume", 1), 0);
  b->MaxTops->Constant = 1;
  ASSERT_TRUE(Run(img));
  EXPECT_EQ(Thresholds(*b).size(), 1u);
  EXPECT_EQ(R("Count"), 1);
}

TEST_F(Blob4Search, SobelTestsTheGradientInsideTheBorder) {
  // a step from 50 to 150 between columns 39 and 40: |gradient| / 4 = 100 on those two columns
  cv::Mat img(100, 80, CV_8U, cv::Scalar(50));
  img(cv::Rect(40, 0, 40, 100)).setTo(150);
  b->ActiveSobel->Constant = true;
  b->ThresholdMin->Constant = 50;
  b->ThresholdMax->Constant = 150;
  ASSERT_TRUE(Run(img));
  ASSERT_EQ(R("Count"), 1);
  // the first and last rows are never scanned
  EXPECT_EQ(R("BlobArea", 1), 2 * 98);
  EXPECT_EQ(R("AlignedLengthX", 1), 98);
  // the search area is the rectangle (0.5, 0.5) - (98.5, 78.5)
  EXPECT_NEAR(R("Coverage"), 2 * 98 * 100.0 / (98 * 78), 1e-3);
  b->ThresholdMax->Constant = 100;  // 100 fails with an exclusive maximum …
  b->MaxInclusive->Constant = false;
  ASSERT_TRUE(Run(img));
  EXPECT_EQ(R("Count"), 0);
  b->MaxInclusive->Constant = true;  // … and passes with an inclusive one
  ASSERT_TRUE(Run(img));
  EXPECT_EQ(R("Count"), 1);
}

TEST_F(Blob4Search, DecimationAndInterpolation) {
  cv::Mat white(101, 80, CV_8U, cv::Scalar(255));
  b->ActiveDecimation->Constant = true;
  b->Decimation->Constant = 4;
  ASSERT_TRUE(Run(white));
  // 25 scan rows of 4 pixels, 20 columns of 4
  EXPECT_EQ(R("AlignedLengthX", 1), 100);
  EXPECT_EQ(R("AlignedWidthY", 1), 80);
  // interpolation wins over decimation: a 10 x 10 square keeps its size
  cv::Mat img = cv::Mat::zeros(40, 40, CV_8U);
  img(cv::Rect(15, 12, 10, 10)).setTo(255);
  b->ActiveInterpolation->Constant = true;
  b->Interpolation->Constant = 3;
  ASSERT_TRUE(Run(img));
  ASSERT_EQ(R("Count"), 1);
  EXPECT_NEAR(R("ContourArea", 1), 100, 8);
  EXPECT_NEAR(P("Center", 1).x, 16.5, 0.05);
  EXPECT_NEAR(P("Center", 1).y, 19.5, 0.05);
  // a large factor over a small area is no error
  b->WholePicture->Constant = false;
  b->Polygons.SetPolygonText(b->Polygons.Add(), "[(10.5;13.5)(10.5;26.5)(23.5;26.5)(23.5;13.5)]");
  b->Interpolation->Constant = 40;
  ASSERT_TRUE(Run(img));
  ASSERT_EQ(R("Count"), 1);
  EXPECT_NEAR(R("ContourArea", 1), 100, 8);
  b->Polygons.Clear();
  b->WholePicture->Constant = true;
  // interpolation 1 leaves decimation alone
  b->Interpolation->Constant = 1;
  ASSERT_TRUE(Run(img));
  EXPECT_EQ(std::fmod(R("AlignedLengthX", 1), 4), 0);
  // factors that cannot be used are the tool's error
  b->ActiveInterpolation->Constant = false;
  b->Decimation->Constant = 0;
  EXPECT_FALSE(Run(img));
  std::string status;
  bool valid = false;
  b->GetStringValue("StatusText", status, valid);
  EXPECT_NE(status.find("Decimation factor 0"), std::string::npos) << status;
}

TEST_F(Blob4Search, TimeLimitStopsTheScanOfThousandsOfBlobs) {
  // every second pixel of every second row: a million single-pixel blobs
  cv::Mat img = cv::Mat::zeros(2048, 2048, CV_8U);
  for (int r = 0; r < 2048; r += 2)
    for (int c = 0; c < 2048; c += 2) img.at<uint8_t>(r, c) = 255;
  b->ActiveMaxBlobTime->Constant = true;
  b->MaxBlobTime->Constant = 0.001f;
  b->IntensityCalc->Constant = false;
  ASSERT_TRUE(Run(img));
  EXPECT_EQ(R("BlobTimeout"), 1);
  EXPECT_GT(R("Count"), 0);
  EXPECT_LT(R("Count"), 1024 * 1024);
}

TEST_F(Blob4Search, SearchAreaSetupErrorsFailTheTool) {
  cv::Mat img(50, 50, CV_8U, cv::Scalar(255));
  b->WholePicture->Constant = false;
  ASSERT_FALSE(b->FailIfNone->Value());
  struct Case {
    std::vector<std::string> polygons;
    bool result;
    const char* status;
  } cases[] = {
      {{}, false, "No ROI defined"},
      {{"[(100;100)(100;120)(120;120)(120;100)]"}, false, "No non-empty polygons defined"},
      {{"[(10;10)(10;20)(10;30)]", "[(5;5)(5;20)(20;20)(20;5)]"}, true, "Degenerate ROI polygon 1"},
  };
  for (const Case& c : cases) {
    b->Polygons.Clear();
    for (const std::string& p : c.polygons) b->Polygons.SetPolygonText(b->Polygons.Add(), p);
    b->SetStatusText("");
    EXPECT_EQ(Run(img), c.result) << c.status;
    std::string status;
    bool valid = false;
    b->GetStringValue("StatusText", status, valid);
    EXPECT_EQ(status, c.status);
  }
  EXPECT_EQ(R("Count"), 1);
  EXPECT_EQ(R("BlobArea", 1), 15 * 15);
}

TEST_F(Blob4Search, ASearchAreaGrownBeyondTheImageIsMeasuredWhole) {
  // the whole 40 × 40 image grown by three pixels on every side: 46 × 46 pixels of search
  // area, of which the image's 1600 are found
  b->ROIMorph->Constant = "d3";
  b->ThresholdMin->Constant = 0;
  ASSERT_TRUE(Run(cv::Mat(40, 40, CV_8U, cv::Scalar(200))));
  EXPECT_EQ(R("Count"), 1);
  EXPECT_EQ(R("BlobArea", 1), 1600);
  EXPECT_NEAR(R("Coverage"), 1600 * 100.0 / (46 * 46), 1e-3);
}

TEST_F(Blob4Search, PolygonsCutHolesAndTheBorderFilterDropsBlobsTouchingAnyBorder) {
  cv::Mat img = cv::Mat::zeros(100, 100, CV_8U);
  img(cv::Rect(20, 20, 6, 6)).setTo(255);   // inside the ring
  img(cv::Rect(45, 45, 10, 10)).setTo(255);  // in the ring's hole
  img(cv::Rect(8, 50, 6, 6)).setTo(255);    // across the outer edge
  img(cv::Rect(36, 50, 6, 6)).setTo(255);   // across the hole's edge
  b->WholePicture->Constant = false;
  // a ring: the second polygon lies inside the first
  b->Polygons.SetPolygonText(b->Polygons.Add(), "[(9.5;9.5)(89.5;9.5)(89.5;89.5)(9.5;89.5)]");
  b->Polygons.SetPolygonText(b->Polygons.Add(), "[(39.5;39.5)(59.5;39.5)(59.5;59.5)(39.5;59.5)]");
  ASSERT_TRUE(Run(img));
  EXPECT_EQ(R("Count"), 3);  // the blob in the hole is not searched
  EXPECT_NEAR(R("Coverage"), (36 + 24 + 24) * 100.0 / (80 * 80 - 20 * 20), 1e-3);
  b->ActiveBorderBlobs->Constant = true;
  ASSERT_TRUE(Run(img));
  EXPECT_EQ(R("Count"), 1);
  EXPECT_EQ(R("BorderBlobs"), 2);
  EXPECT_EQ(R("BlobArea", 1), 36);
  // the search area shrunk by its morphology
  b->ActiveBorderBlobs->Constant = false;
  b->ROIMorph->Constant = "e3";
  ASSERT_TRUE(Run(img));
  EXPECT_EQ(R("Count"), 3);
  EXPECT_LT(R("BlobArea", 3), 24);
}

}  // namespace
}  // namespace zyl
