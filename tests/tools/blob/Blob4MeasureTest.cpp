// Blob4's features on drawn blobs, against OpenCV measuring the same pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "tests/support/ToolChecks.h"
#include "tests/tools/blob/Blob4Fixture.h"

namespace zyl {
namespace {

constexpr double kDeg = 180 / 3.14159265358979323846;

using Blob4Measure = test::Blob4Fixture;

// Discs, a turned ellipse, a ring, a turned rectangle and an L on a grey ramp, so that every
// blob has its own grey statistics.
cv::Mat Scene() {
  cv::Mat img(240, 320, CV_8U);
  for (int r = 0; r < img.rows; ++r)
    for (int c = 0; c < img.cols; ++c) img.at<uint8_t>(r, c) = static_cast<uint8_t>(20 + (r + c) % 40);
  cv::Mat mask = cv::Mat::zeros(img.size(), CV_8U);
  cv::circle(mask, {50, 50}, 30, 255, cv::FILLED);
  cv::ellipse(mask, {160, 60}, {45, 18}, 30, 0, 360, 255, cv::FILLED);
  cv::circle(mask, {260, 70}, 35, 255, cv::FILLED);
  cv::circle(mask, {262, 66}, 12, 0, cv::FILLED);
  cv::RotatedRect box({70, 170}, {70, 24}, -25);
  cv::Point2f p[4];
  box.points(p);
  std::vector<cv::Point> q(p, p + 4);
  cv::fillConvexPoly(mask, q, 255);
  cv::rectangle(mask, cv::Rect(180, 140, 60, 15), 255, cv::FILLED);
  cv::rectangle(mask, cv::Rect(180, 140, 15, 70), 255, cv::FILLED);
  for (int r = 0; r < img.rows; ++r)
    for (int c = 0; c < img.cols; ++c)
      if (mask.at<uint8_t>(r, c)) img.at<uint8_t>(r, c) = static_cast<uint8_t>(150 + (3 * r + c) % 100);
  return img;
}

TEST_F(Blob4Measure, FeaturesEqualOpenCvsMeasuresOfTheSamePixels) {
  const cv::Mat img = Scene();
  b->BoundingBoxMode->Constant = 0;  // the minimum rectangle, checked against minAreaRect
  ASSERT_TRUE(Run(img));
  const cv::Mat bin = img >= 128;
  cv::Mat labels, stats, centroids;
  const int n = cv::connectedComponentsWithStats(bin, labels, stats, centroids, 8);
  ASSERT_EQ(R("Count"), n - 1);
  std::vector<std::vector<cv::Point>> contours;
  std::vector<cv::Vec4i> hierarchy;
  cv::findContours(bin.clone(), contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_NONE);
  int checked = 0;
  for (size_t k = 0; k < contours.size(); ++k) {
    if (hierarchy[k][3] >= 0) continue;  // a hole
    cv::Mat filled = cv::Mat::zeros(img.size(), CV_8U);
    cv::drawContours(filled, contours, static_cast<int>(k), 255, cv::FILLED);
    const cv::Moments m = cv::moments(filled, true);
    // the same blob among ours: its centre (x is the row)
    const double row = m.m01 / m.m00, col = m.m10 / m.m00;
    const int i = BlobAt(row, col);
    ASSERT_GT(i, 0);
    SCOPED_TRACE("blob at row " + std::to_string(row) + " column " + std::to_string(col));
    const int label = labels.at<int>(contours[k][0]);
    const cv::Mat own = labels == label;
    // areas exact: the outer contour encloses the holes, the blob area does not
    EXPECT_DOUBLE_EQ(R("ContourArea", i), m.m00);
    EXPECT_DOUBLE_EQ(R("BlobArea", i), stats.at<int>(label, cv::CC_STAT_AREA));
    int holes = 0;
    for (int h = hierarchy[k][2]; h >= 0; h = hierarchy[static_cast<size_t>(h)][0]) ++holes;
    EXPECT_EQ(R("HoleCount", i), holes);
    // centre and orientation of the filled blob
    EXPECT_NEAR(P("Center", i).x, row, 0.01);
    EXPECT_NEAR(P("Center", i).y, col, 0.01);
    // perimeter through the boundary pixels' centres
    EXPECT_NEAR(R("ContourLength", i), cv::arcLength(contours[k], true), 1e-3);
    EXPECT_NEAR(R("Circularity", i), 4 * M_PI * m.m00 / std::pow(cv::arcLength(contours[k], true), 2), 1e-4);
    // grey statistics of the blob's own pixels
    cv::Scalar mean, dev;
    cv::meanStdDev(img, mean, dev, own);
    EXPECT_NEAR(R("Intensity", i), mean[0], 1e-3);
    EXPECT_NEAR(R("StdIntensity", i), dev[0], 1e-3);
    double lo, hi;
    cv::minMaxLoc(img, &lo, &hi, nullptr, nullptr, own);
    EXPECT_EQ(R("MinValue", i), lo);
    EXPECT_EQ(R("MaxValue", i), hi);
    // the minimum rectangle around the pixels' corners
    std::vector<cv::Point2f> corners;
    for (const cv::Point& q : contours[k])
      for (float dr : {-0.5f, 0.5f})
        for (float dc : {-0.5f, 0.5f}) corners.emplace_back(q.x + dc, q.y + dr);
    const cv::RotatedRect rect = cv::minAreaRect(corners);
    EXPECT_NEAR(R("Length", i), std::max(rect.size.width, rect.size.height), 1e-2);
    EXPECT_NEAR(R("Width", i), std::min(rect.size.width, rect.size.height), 1e-2);
    EXPECT_NEAR(R("BoundingBoxArea", i), rect.size.area(), 0.1);
    ++checked;
  }
  EXPECT_EQ(checked, n - 1);
}

TEST_F(Blob4Measure, AxesOfTheBlobAxesModeFollowTheMoments) {
  const cv::Mat img = Scene();
  ASSERT_TRUE(Run(img));
  struct Case {
    cv::Point at;  // a pixel of the blob (x column)
  } cases[] = {{{160, 60}}, {{70, 170}}, {{50, 50}}};
  cv::Mat labels;
  cv::connectedComponents(img >= 128, labels, 8);
  for (const Case& c : cases) {
    const cv::Moments m = cv::moments(labels == labels.at<int>(c.at), true);
    const int i = BlobAt(m.m01 / m.m00, m.m10 / m.m00);
    // x is the row: the angle from the row axis
    const double angle = 0.5 * std::atan2(2 * m.mu11, m.mu02 - m.mu20) * kDeg;
    if (c.at != cv::Point(50, 50)) {
      EXPECT_NEAR(R("Angle", i), angle, 0.1);
    }
    // the half axes of the ellipse of the same second moments: the blob's area, whose pixels are
    // squares (each adds 1/12 to both moments of its centre)
    const double a = m.mu02 / m.m00 + 1.0 / 12, bb = m.mu11 / m.m00, d = m.mu20 / m.m00 + 1.0 / 12;
    const double root = std::sqrt((a - d) * (a - d) + 4 * bb * bb);
    const double half = 0.5 * 4 * std::sqrt((a + d + root) / 2), halfMinor = 0.5 * 4 * std::sqrt((a + d - root) / 2);
    EXPECT_NEAR(R("MajorAxis", i), half, 0.05);
    EXPECT_NEAR(R("MinorAxis", i), halfMinor, 0.05);
    EXPECT_NEAR(R("AxisRatio", i), half / halfMinor, 1e-3);
  }
  // the turned ellipse: 30 degrees from the column axis is 60 from the row axis
  const int e = BlobAt(60, 160);
  EXPECT_NEAR(R("Angle", e), 60, 0.5);
  // the drawn outline belongs to the ellipse: half a pixel more on each axis
  EXPECT_NEAR(R("MajorAxis", e), 45.5, 0.5);
  EXPECT_NEAR(R("MinorAxis", e), 18.5, 0.5);
}

TEST_F(Blob4Measure, AlignedRectangleAndTheCentreOfAnL) {
  cv::Mat img = cv::Mat::zeros(120, 120, CV_8U);
  cv::rectangle(img, cv::Rect(20, 30, 60, 10), 255, cv::FILLED);  // rows 30 … 39, columns 20 … 79
  cv::rectangle(img, cv::Rect(20, 30, 10, 60), 255, cv::FILLED);  // rows 30 … 89, columns 20 … 29
  ASSERT_TRUE(Run(img));
  ASSERT_EQ(R("Count"), 1);
  EXPECT_DOUBLE_EQ(R("AlignedLengthX", 1), 60);
  EXPECT_DOUBLE_EQ(R("AlignedWidthY", 1), 60);
  EXPECT_DOUBLE_EQ(R("AlignedRectArea", 1), 3600);
  const cv::Moments m = cv::moments(img, true);
  const XYf cog = P("Center", 1);
  EXPECT_NEAR(cog.x, m.m01 / m.m00, 0.01);
  // the middle of the axis rectangle is another point than the centre of gravity
  b->CenterDefinition->Constant = 0;
  ASSERT_TRUE(Run(img));
  const XYf mid = P("Center", 1);
  EXPECT_GT(std::hypot(mid.x - cog.x, mid.y - cog.y), 1);
  EXPECT_NEAR(R("CenterDistance", 1), std::hypot(mid.x, mid.y), 1e-3);
}

TEST_F(Blob4Measure, AnglesFoldToTheNominalAngle) {
  // a bar at -80 degrees from the row axis (170 degrees from the column axis)
  cv::Mat img = cv::Mat::zeros(200, 200, CV_8U);
  cv::ellipse(img, {100, 100}, {70, 8}, 170, 0, 360, 255, cv::FILLED);
  struct Case {
    bool active;
    float nominal;
    double expect;
  } cases[] = {{false, 0, -80}, {true, 0, -80}, {true, 90, 100}, {true, -150, -80}, {true, 150, 100}};
  for (const Case& c : cases) {
    b->ActiveBlobAngle->Constant = c.active;
    b->BlobAngle->Constant = c.nominal;
    ASSERT_TRUE(Run(img));
    EXPECT_NEAR(R("Angle", 1), c.expect, 0.5) << c.nominal;
  }
}

TEST_F(Blob4Measure, OnePixelWideBlobsHaveTheirPixelExtent) {
  cv::Mat img = cv::Mat::zeros(50, 50, CV_8U);
  cv::line(img, {5, 10}, {40, 10}, 255, 1);  // one pixel wide: its pixel corners span 1 x 36
  img.at<uint8_t>(30, 30) = 255;
  b->BoundingBoxMode->Constant = 0;
  b->BoundingBoxStrings->Constant = true;
  ASSERT_TRUE(Run(img));
  ASSERT_EQ(R("Count"), 2);
  EXPECT_DOUBLE_EQ(R("Length", 1), 36);
  EXPECT_DOUBLE_EQ(R("Width", 1), 1);
  EXPECT_DOUBLE_EQ(R("AxisRatio", 1), 36);
  // one pixel: a perimeter of 0 and no circularity
  EXPECT_DOUBLE_EQ(R("ContourArea", 2), 1);
  EXPECT_DOUBLE_EQ(R("ContourLength", 2), 0);
  EXPECT_DOUBLE_EQ(R("Circularity", 2), 0);
}

TEST_F(Blob4Measure, NoiseFilterKeepsBlobsThreeStandardErrorsFromTheThreshold) {
  // grey 102 above the threshold 100: a distance of 2
  cv::Mat img = cv::Mat::zeros(40, 40, CV_8U);
  img(cv::Rect(5, 5, 2, 2)).setTo(102);     // 4 pixels: 3 * 2 / sqrt(4) = 3 > 2
  img(cv::Rect(20, 20, 3, 3)).setTo(102);   // 9 pixels: 3 * 2 / sqrt(9) = 2 <= 2
  b->ThresholdMin->Constant = 100;
  b->ThresholdMax->Constant = 255;
  ASSERT_TRUE(Run(img));
  ASSERT_EQ(R("Count"), 2);
  EXPECT_DOUBLE_EQ(R("ThresholdDistance", 1), 2);
  b->ActiveNoiseFilter->Constant = true;
  b->PixelStd->Constant = 2;
  ASSERT_TRUE(Run(img));
  ASSERT_EQ(R("Count"), 1);
  EXPECT_DOUBLE_EQ(R("BlobArea", 1), 9);
  // Volume: the mean above the lower threshold times the area
  EXPECT_DOUBLE_EQ(R("Volume", 1), 2 * 9);
}

TEST_F(Blob4Measure, HoleFiltersAndHoleLimits) {
  cv::Mat img = cv::Mat::zeros(80, 80, CV_8U);
  img(cv::Rect(10, 10, 40, 40)).setTo(255);
  img(cv::Rect(15, 15, 1, 5)).setTo(0);    // a hole of 5
  img(cv::Rect(30, 30, 5, 10)).setTo(0);   // a hole of 50
  img(cv::Rect(60, 60, 10, 10)).setTo(255);  // a square without holes
  b->ActiveSmallHoleFilter->Constant = true;
  b->SmallHoleFilterArea->Constant = 10;
  ASSERT_TRUE(Run(img));
  ASSERT_EQ(R("Count"), 2);
  EXPECT_EQ(R("HoleCount", 1), 1);
  EXPECT_EQ(V("IgnoredHoles[1]"), 1);
  EXPECT_EQ(b->Results().IndexOf("IgnoredHoles[1]"), -1);  // a local value, not a result
  EXPECT_DOUBLE_EQ(R("BlobArea", 1), 1600 - 50);
  EXPECT_DOUBLE_EQ(V("HoleArea[1]"), 50);
  struct Case {
    const char* what;
    std::function<void()> set;
    int count;
  } cases[] = {
      {"at least one hole", [&] { b->Limits[TBlob4::lgHoleCount].ActiveMin->Constant = true; }, 1},
      {"holes of at least 40", [&] {
         b->Limits[TBlob4::lgHoleArea].ActiveMin->Constant = true;
         static_cast<TDynFloat*>(b->Limits[TBlob4::lgHoleArea].Min)->Constant = 40;
       }, 1},  // the square without holes compares 0 with 40: dropped
      {"inverted: fewer than one hole", [&] {
         b->Limits[TBlob4::lgHoleCount].ActiveMin->Constant = true;
         b->Limits[TBlob4::lgHoleCount].Invert->Constant = true;
       }, 1},
  };
  for (const Case& c : cases) {
    for (TBlob4Limit& l : b->Limits) l.ActiveMin->Constant = l.ActiveMax->Constant = l.Invert->Constant = false;
    c.set();
    ASSERT_TRUE(Run(img));
    EXPECT_EQ(R("Count"), c.count) << c.what;
  }
}

// The reported hole outlines are the holes' contours point for point, as the blob's own
// "Contour" is: along pixel edges without smoothing, a point at every step.
TEST_F(Blob4Measure, HoleStringsAreTheWholeHoleContours) {
  cv::Mat img = cv::Mat::zeros(80, 80, CV_8U);
  img(cv::Rect(10, 10, 40, 40)).setTo(255);
  img(cv::Rect(30, 30, 5, 10)).setTo(0);  // the larger hole: 5 columns, 10 rows
  img(cv::Rect(15, 15, 3, 4)).setTo(0);   // the smaller: 3 columns, 4 rows
  img(cv::Rect(60, 60, 5, 10)).setTo(255);  // a solid blob of the larger hole's shape
  b->ContourStrings->Constant = true;
  ASSERT_TRUE(Run(img));
  ASSERT_EQ(R("Count"), 2);
  XYfArr hole1, hole2, solid;
  bool valid = false;
  ASSERT_TRUE(b->GetXYArrayValue("Hole1[1]", hole1, valid));
  ASSERT_TRUE(b->GetXYArrayValue("Hole2[1]", hole2, valid));
  ASSERT_TRUE(b->GetXYArrayValue("Contour[2]", solid, valid));
  EXPECT_EQ(solid.size(), 2u * (5 + 10));
  EXPECT_EQ(hole1.size(), 2u * (5 + 10));
  EXPECT_EQ(hole2.size(), 2u * (3 + 4));
  // each step of the outline is one pixel edge
  for (const XYfArr* h : {&hole1, &hole2})
    for (size_t k = 0; k < h->size(); ++k) {
      const XYf a = (*h)[k], c = (*h)[(k + 1) % h->size()];
      EXPECT_FLOAT_EQ(std::fabs(c.x - a.x) + std::fabs(c.y - a.y), 1) << k;
    }
}

TEST_F(Blob4Measure, EveryLimitGroupTestsItsFeature) {
  // a big square, a small disc and a long bar
  cv::Mat img = cv::Mat::zeros(200, 200, CV_8U);
  img(cv::Rect(10, 10, 50, 50)).setTo(200);
  cv::circle(img, {150, 40}, 8, 160, cv::FILLED);
  img(cv::Rect(20, 150, 150, 10)).setTo(240);
  using L = TBlob4;
  struct Case {
    int group;
    double min, max;
    bool activeMin, activeMax, invert;
    int count;
  } cases[] = {
      {L::lgContourArea, 1000, 0, true, false, false, 2},   // square 2500, bar 1500
      {L::lgContourArea, 0, 2500, false, true, false, 3},   // the maximum is inclusive
      {L::lgContourArea, 0, 2499, false, true, false, 2},
      {L::lgContourArea, 300, 2000, true, true, true, 2},   // outside 300 … 2000
      {L::lgIntensity, 180, 0, true, false, false, 2},
      {L::lgStdIntensity, 0, 0.5, false, true, false, 3},
      {L::lgCircularity, 0.8, 0, true, false, false, 2},    // the disc and the square
      {L::lgAxisRatio, 3, 0, true, false, false, 1},
      {L::lgBoxLength, 100, 0, true, false, false, 1},
      {L::lgBoxWidth, 20, 0, true, false, false, 1},
      {L::lgBoxArea, 2000, 0, true, false, false, 1},
      {L::lgRectLength, 40, 0, true, false, false, 1},
      {L::lgRectWidth, 40, 0, true, false, false, 2},
      {L::lgRectArea, 1000, 0, true, false, false, 2},
  };
  for (const Case& c : cases) {
    for (TBlob4Limit& l : b->Limits) l.ActiveMin->Constant = l.ActiveMax->Constant = l.Invert->Constant = false;
    TBlob4Limit& l = b->Limits[c.group];
    l.ActiveMin->Constant = c.activeMin;
    l.ActiveMax->Constant = c.activeMax;
    l.Invert->Constant = c.invert;
    static_cast<TDynFloat*>(l.Min)->Constant = static_cast<float>(c.min);
    static_cast<TDynFloat*>(l.Max)->Constant = static_cast<float>(c.max);
    ASSERT_TRUE(Run(img));
    EXPECT_EQ(R("Count"), c.count) << TBlob4::LimitKey(c.group) << " " << c.min << " " << c.max;
  }
}

TEST_F(Blob4Measure, SmoothnessIsOneForConvexBlobs) {
  cv::Mat img = cv::Mat::zeros(120, 120, CV_8U);
  cv::circle(img, {30, 30}, 20, 255, cv::FILLED);
  // a comb: far from convex
  img(cv::Rect(60, 60, 50, 6)).setTo(255);
  for (int k = 0; k < 5; ++k) img(cv::Rect(60 + 10 * k, 66, 4, 40)).setTo(255);
  b->Limits[TBlob4::lgContourSmooth].ActiveMax->Constant = true;
  static_cast<TDynFloat*>(b->Limits[TBlob4::lgContourSmooth].Max)->Constant = 2;
  ASSERT_TRUE(Run(img));
  ASSERT_EQ(R("Count"), 2);
  const int disc = BlobAt(30, 30), comb = 3 - disc;
  EXPECT_GT(R("ContourSmooth", disc), 0.9);
  EXPECT_LE(R("ContourSmooth", disc), 1);
  EXPECT_LT(R("ContourSmooth", comb), 0.5);
}

TEST_F(Blob4Measure, SortOrdersAndTheValuesBeyondThe32nd) {
  // 40 squares of growing size along the columns, in two rows
  cv::Mat img = cv::Mat::zeros(100, 820, CV_8U);
  for (int k = 0; k < 40; ++k) img(cv::Rect(10 + 20 * (k % 40), k % 2 ? 60 : 10, 2 + k % 15, 2 + k % 15)).setTo(255);
  ASSERT_TRUE(Run(img));
  ASSERT_EQ(R("Count"), 40);
  for (int i = 1; i < 32; ++i) EXPECT_GE(R("ContourArea", i), R("ContourArea", i + 1));
  EXPECT_TRUE(std::isnan(V("ContourArea[33]")));
  b->ActiveAdditional->Constant = true;
  b->ActiveLimitAdditional->Constant = true;
  b->LimitAdditional->Constant = 35;
  b->AscendingContourArea->Constant = true;
  ASSERT_TRUE(Run(img));
  EXPECT_EQ(R("ContourArea", 1), 4);
  EXPECT_FALSE(std::isnan(V("ContourArea[35]")));
  EXPECT_TRUE(std::isnan(V("ContourArea[36]")));
  EXPECT_EQ(b->Results().IndexOf("ContourArea[33]"), -1);
  // by columns descending, then the grid by rows
  b->SortOrder->Constant = 2;
  b->AscendingY->Constant = false;
  ASSERT_TRUE(Run(img));
  EXPECT_GT(P("Center", 1).y, P("Center", 2).y);
  b->SortOrder->Constant = 3;
  b->AscendingY->Constant = true;
  b->DistThreshold->Constant = 20;
  ASSERT_TRUE(Run(img));
  // the upper row first, left to right, then the lower row
  for (int i = 1; i < 20; ++i) {
    EXPECT_LT(P("Center", i).x, 30);
    EXPECT_LT(P("Center", i).y, P("Center", i + 1).y);
  }
  EXPECT_GT(P("Center", 21).x, 50);
}

TEST_F(Blob4Measure, FirstBlobPlacesTheChildReference) {
  cv::Mat img = cv::Mat::zeros(100, 100, CV_8U);
  img(cv::Rect(20, 30, 20, 10)).setTo(255);
  img(cv::Rect(70, 70, 4, 4)).setTo(255);
  ASSERT_TRUE(Run(img));
  EXPECT_TRUE(test::NearXY(test::OwnOrigin(*b), XYf{34.5f, 29.5f}));
  // turned with the blob's axis, which runs along the columns
  b->RotateChildRef->Constant = true;
  ASSERT_TRUE(Run(img));
  const XYf along = TransformXYf(XYf{1, 0}, InvertMatrix33(b->ChildSystem));
  EXPECT_NEAR(std::fabs(along.y - 29.5f), 1, 1e-3);
}

}  // namespace
}  // namespace zyl
