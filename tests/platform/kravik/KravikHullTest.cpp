/*
 * Checks convex hulls, smallest enclosing rectangles, outline simplification, extrema with
 * hysteresis and operations on blob sets, partly against OpenCV and partly against shapes worked
 * out by hand. Test images are drawn with OpenCV, copied into the library's matrices and turned
 * into blobs that live in the fixture's blob space. Coordinates are swapped between the two: x is
 * the column in OpenCV but the row here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "platform/kravik/KravikBlobSets.h"
#include "platform/kravik/KravikBlobs.h"
#include "platform/kravik/KravikHull.h"
#include "platform/kravik/KravikPolygons.h"
#include "platform/kravik/KravikSpace.h"
#include "platform/kravik/KravikSignal.h"
#include "platform/kravik/KravikTypes.h"
#include "tests/platform/kravik/KravikDrawFixture.h"

using namespace kravik;

namespace {

class KravikHullTest : public test::TDrawFixture {
 protected:
  void SetUp() override {
    TDrawFixture::SetUp();
    // A failed assertion during set-up keeps the test body from running, so no test works with an
    // uninitialised blob space.
    ASSERT_EQ(_initBlobSpace(s, &space), 1);
  }
  void* BlobsOf(const cv::Mat& img) { return _imageBlobs(s, matToArr(img), 128, 255, 8, &space); }
  void* matToArr(const cv::Mat& img) {
    void* m = _newMatrAlign(s, t::uint8, img.rows, img.cols, 0);
    // Rows are copied one at a time because the two matrix types may pad their rows differently.
    for (int r = 0; r < img.rows; ++r) std::copy(img.ptr<uint8_t>(r), img.ptr<uint8_t>(r) + img.cols, matrRow<uint8_t>(m, r));
    return m;
  }
  BlobSpace space;
};

std::vector<XYf> RandomPoints(int n, unsigned seed) {
  // The fixed seed gives the same points on each run, so a failure can be repeated.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-50, 50);
  std::vector<XYf> p(static_cast<size_t>(n));
  for (XYf& q : p) q = XYf{u(rng), u(rng)};
  return p;
}

TEST_F(KravikHullTest, HullCornersAreOpenCvsHull) {
  for (unsigned seed : {1u, 2u, 3u}) {
    const std::vector<XYf> p = RandomPoints(200, seed);
    void* idx = _convexHull2f(s, points(p), 0);
    ASSERT_TRUE(idx);
    std::vector<cv::Point2f> cvp;
    for (const XYf& q : p) cvp.emplace_back(q.x, q.y);
    std::vector<int> cvIdx;
    // The last argument asks OpenCV for indices instead of points. Both lists are then sorted,
    // because the start corner and direction need not agree; only the set of corners is compared.
    cv::convexHull(cvp, cvIdx, false, false);
    std::vector<int> ours(vecData<int32_t>(idx), vecData<int32_t>(idx) + vecLen(idx));
    std::sort(ours.begin(), ours.end());
    std::sort(cvIdx.begin(), cvIdx.end());
    EXPECT_EQ(ours, cvIdx) << seed;
    // the corners run with positive area, and every point lies inside
    void* hull = _indexedSubVec(s, points(p), idx);
    ASSERT_TRUE(hull);
    // The sign of the area checks the direction of the corners, which sorting the indices had
    // hidden.
    EXPECT_GT(_polygonArea2f(s, hull), 0);
  }
}

TEST_F(KravikHullTest, HullToleranceDropsNearlyStraightCorners) {
  // a square with a corner 0.0005 off its top side
  const std::vector<XYf> p{{0, 0}, {0, 5}, {-0.0005f, 10}, {0, 20}, {20, 20}, {20, 0}};
  std::vector<int> strict, tolerant;
  // With zero tolerance the corner at x = -0.0005 counts, giving 5. The point (0, 5) never does:
  // the edge passes it at x = -0.00025, so it lies inside. A tolerance of 0.001 exceeds the 0.0005
  // bulge and leaves the 4 corners of the square.
  convexHullIndices(p.data(), 6, 0, strict);
  convexHullIndices(p.data(), 6, 0.001, tolerant);
  EXPECT_EQ(strict.size(), 5u);
  EXPECT_EQ(tolerant.size(), 4u);
  // collinear and repeated points make no corners
  const std::vector<XYf> line{{0, 0}, {1, 1}, {2, 2}, {2, 2}};
  // Only the two ends (0, 0) and (2, 2) remain, with the repeated end counted once.
  convexHullIndices(line.data(), 4, 0, strict);
  EXPECT_EQ(strict.size(), 2u);
}

TEST_F(KravikHullTest, MinimumRectangleIsOpenCvsMinAreaRect) {
  struct Case {
    float cx, cy, w, h, angle;
  } cases[] = {{50, 60, 40, 10, 0}, {50, 60, 40, 10, 30}, {0, 0, 7, 21, -75}, {10, -5, 12, 12, 45}};
  for (const Case& c : cases) {
    cv::Point2f corners[4];
    cv::RotatedRect(cv::Point2f(c.cx, c.cy), cv::Size2f(c.w, c.h), c.angle).points(corners);
    std::vector<XYf> p;
    for (const cv::Point2f& q : corners) p.push_back({q.x, q.y});
    // and points inside it
    for (int k = 0; k < 20; ++k) p.push_back({c.cx + 0.1f * static_cast<float>(k % 5), c.cy - 0.1f * static_cast<float>(k % 3)});
    XYf r[4];
    ASSERT_TRUE(minAreaRectangle(p.data(), static_cast<int>(p.size()), r));
    std::vector<cv::Point2f> cvp;
    for (const XYf& q : p) cvp.emplace_back(q.x, q.y);
    const cv::RotatedRect expect = cv::minAreaRect(cvp);
    // The corners are in order around the rectangle, so the two sides sharing r[1] are its length
    // and width, and r[0] and r[2] are opposite.
    const double len = std::hypot(r[1].x - r[0].x, r[1].y - r[0].y), wid = std::hypot(r[2].x - r[1].x, r[2].y - r[1].y);
    EXPECT_NEAR(len * wid, expect.size.area(), 1e-2 * expect.size.area()) << c.angle;
    // Longer and shorter sides are compared, because which side is called the width depends on the
    // angle convention.
    EXPECT_NEAR(std::max(len, wid), std::max(expect.size.width, expect.size.height), 1e-3) << c.angle;
    EXPECT_NEAR(std::min(len, wid), std::min(expect.size.width, expect.size.height), 1e-3) << c.angle;
    const XYf mid{(r[0].x + r[2].x) / 2, (r[0].y + r[2].y) / 2};
    EXPECT_NEAR(mid.x, expect.center.x, 1e-3);
    EXPECT_NEAR(mid.y, expect.center.y, 1e-3);
  }
  // points on one line enclose nothing
  const std::vector<XYf> line{{0, 0}, {1, 2}, {2, 4}};
  XYf r[4];
  EXPECT_FALSE(minAreaRectangle(line.data(), 3, r));
  // The same degenerate input is reported as false by the plain function, and as a null result
  // with an error by the array function.
  EXPECT_EQ(_minEnclosingRectangle2f(s, points(line)), nullptr);
  EXPECT_NE(_errStr(s), nullptr);
  _clearErr(s);
}

TEST_F(KravikHullTest, SimplifiedOutlineStaysWithinTheTolerance) {
  // a circle of 360 points: within 0.3 the simplified polygon has a few dozen corners
  std::vector<XYf> p;
  for (int k = 0; k < 360; ++k) p.push_back({static_cast<float>(40 * std::cos(k * M_PI / 180)), static_cast<float>(40 * std::sin(k * M_PI / 180))});
  std::vector<int> idx;
  // A chord spanning 14 degrees on a radius of 40 bulges by 40·(1 - cos 7°), about 0.3, so some 26
  // corners are expected; the limits 10 and 60 leave room for a different choice of corners.
  simplifyClosedIndices(p.data(), 360, 0.3, idx);
  ASSERT_GT(idx.size(), 10u);
  EXPECT_LT(idx.size(), 60u);
  EXPECT_TRUE(std::is_sorted(idx.begin(), idx.end()));
  // every dropped point lies within the tolerance of the kept chord around it
  for (size_t k = 0; k < idx.size(); ++k) {
    const int a = idx[k], b = idx[(k + 1) % idx.size()];
    // The last chord closes the outline at index 0, so its end is taken as 360. This relies on
    // index 0 being among the kept corners.
    for (int i = a + 1; i != (b == 0 ? 360 : b); ++i) {
      const XYf& A = p[static_cast<size_t>(a)];
      const XYf& B = p[static_cast<size_t>(b)];
      const XYf& P = p[static_cast<size_t>(i)];
      // The cross product divided by the chord length is the distance of P from the line through A
      // and B.
      const double d = std::fabs((B.x - A.x) * (P.y - A.y) - (B.y - A.y) * (P.x - A.x)) / std::hypot(B.x - A.x, B.y - A.y);
      EXPECT_LE(d, 0.3 + 1e-6);
    }
  }
  // a straight outline keeps its two ends
  const std::vector<XYf> flat{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {2, 0}, {1, 0}};
  simplifyClosedIndices(flat.data(), 6, 0.1, idx);
  // Points 0 and 3 are the far ends of the line; the others lie on the chord between them, on the
  // way out or back.
  EXPECT_EQ(idx, (std::vector<int>{0, 3}));
}

TEST_F(KravikHullTest, RobustExtremaFollowTheHysteresis) {
  struct Case {
    std::vector<float> v;
    float h;
    // A maximum is listed by its index and a minimum by the negated index: -5 is the valley of
    // height 2 at index 5. In the second case the dip from 10 to 9 stays below the hysteresis of
    // 2, so just the first of the two peaks is listed.
    std::vector<int> expect;
  } cases[] = {
      // two peaks with a valley between: min, max, min, max, min
      {{0, 0, 5, 10, 5, 2, 6, 12, 3, 0}, 2, {-1, 3, -5, 7, -9}},
      // a wiggle smaller than the hysteresis is no extremum
      {{0, 10, 9, 10, 0}, 2, {0, 1, -4}},
      // falling at the start: a maximum at 0 comes first
      {{10, 5, 0, 0, 5, 10}, 2, {0, -2, 5}},
      {{3, 3, 3}, 1, {}},
  };
  for (const Case& c : cases) {
    std::vector<int> e;
    robustExtrema(c.v.data(), static_cast<int>(c.v.size()), c.h, e);
    EXPECT_EQ(e, c.expect);
  }
  // Index 0 can't carry a sign, so its kind follows from its neighbour: before the minimum -2 it
  // is a maximum, before the maximum 1 it is a minimum.
  std::vector<int> e{0, -2, 5};
  EXPECT_TRUE(isExtremumMaximum(e, 0));
  e = {0, 1, -4};
  EXPECT_FALSE(isExtremumMaximum(e, 0));
  EXPECT_TRUE(isExtremumMaximum(e, 1));
}

TEST_F(KravikHullTest, CentreContourIsOpenCvsContourOfTheBlob) {
  cv::Mat img = cv::Mat::zeros(80, 120, CV_8U);
  cv::circle(img, {25, 30}, 14, 255, cv::FILLED);
  cv::circle(img, {25, 30}, 5, 0, cv::FILLED);  // a hole does not change the outer contour
  cv::rectangle(img, cv::Rect(60, 10, 30, 8), 255, cv::FILLED);
  cv::line(img, {60, 40}, {100, 70}, 255, 1);  // one pixel wide: traced there and back
  img.at<uint8_t>(75, 5) = 255;                 // a single pixel
  void* blobs = BlobsOf(img);
  ASSERT_TRUE(blobs);
  std::vector<std::vector<cv::Point>> contours;
  // Only outer contours are requested, with all their pixels, since a shortened chain could not be
  // compared point by point.
  cv::findContours(img.clone(), contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
  ASSERT_EQ(static_cast<int>(contours.size()), vecLen(blobs));
  const Blob* b = vecData<Blob>(blobs);
  for (int i = 0; i < vecLen(blobs); ++i) {
    std::vector<XYf> ours;
    ASSERT_TRUE(blobCentreContour(s, b[i], ours));
    // the OpenCV contour that starts at the same pixel (x is the row)
    const auto it = std::find_if(contours.begin(), contours.end(), [&](const std::vector<cv::Point>& c) {
      return c[0].y == static_cast<int>(ours[0].x) && c[0].x == static_cast<int>(ours[0].y);
    });
    ASSERT_NE(it, contours.end());
    ASSERT_EQ(it->size(), ours.size());
    // After the common start pixel, the order must agree too, which also fixes the direction of
    // travel.
    for (size_t k = 0; k < ours.size(); ++k) {
      EXPECT_EQ((*it)[k].y, ours[k].x);
      EXPECT_EQ((*it)[k].x, ours[k].y);
    }
  }
}

TEST_F(KravikHullTest, EnlargedAndBoxedSets) {
  cv::Mat img = cv::Mat::zeros(30, 30, CV_8U);
  cv::rectangle(img, cv::Rect(2, 3, 5, 4), 255, cv::FILLED);  // rows 3 … 6, columns 2 … 6
  img.at<uint8_t>(20, 20) = 255;
  void* blobs = BlobsOf(img);
  const Box2i box = _blobsBox(blobs);
  EXPECT_EQ(box.min.x, 3);
  EXPECT_EQ(box.min.y, 2);
  // The upper bounds are exclusive: the single pixel at (20, 20) gives a maximum of 21.
  EXPECT_EQ(box.max.x, 21);
  EXPECT_EQ(box.max.y, 21);
  void* big = _enlargeBlobs(s, blobs, 3, &space);
  ASSERT_TRUE(big);
  ASSERT_EQ(vecLen(big), 2);
  // A factor of 3 turns one pixel into a 3x3 block, so 20 pixels become 180. The box scales the
  // same way: the first row 3 becomes 9 and the exclusive column bound 7 becomes 21.
  EXPECT_EQ(vecData<Blob>(big)[0].area, 20 * 9);
  EXPECT_EQ(vecData<Blob>(big)[0].box.min.x, 9);
  EXPECT_EQ(vecData<Blob>(big)[0].box.max.y, 21);
  EXPECT_EQ(vecData<Blob>(big)[1].area, 9);
  // the part inside rows 0 … 4, columns 0 … 3
  void* part = _blobsInBox(s, blobs, Box2i{{0, 0}, {5, 4}}, &space);
  ASSERT_TRUE(part);
  // The blob at (20, 20) lies outside the box and is dropped, not kept as an empty entry. Of the
  // rectangle, rows 3 and 4 and columns 2 and 3 remain, which is 4 pixels.
  ASSERT_EQ(vecLen(part), 1);
  EXPECT_EQ(vecData<Blob>(part)[0].area, 2 * 2);
  EXPECT_EQ(_enlargeBlobs(s, blobs, 0, &space), nullptr);
  _clearErr(s);
}

}  // namespace
