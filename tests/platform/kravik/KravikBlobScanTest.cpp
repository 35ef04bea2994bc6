#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "platform/kravik/KravikBlobScan.h"
#include "platform/kravik/KravikPolygons.h"
#include "platform/kravik/KravikTypes.h"
#include "tests/platform/kravik/KravikDrawFixture.h"

using namespace kravik;

namespace {

class KravikBlobScanTest : public test::TDrawFixture {
 protected:
  void SetUp() override {
    TDrawFixture::SetUp();
    ASSERT_EQ(_initBlobSpace(s, &space), 1);
  }
  // The blobs of the pixels >= 128, found row by row through the scan.
  void* Scan(const cv::Mat& img, int connectivity = 8) {
    BlobScan scan;
    void* row = _initBlobScan(s, 0, img.cols, img.rows / 10, connectivity, 0, &scan, &space);
    EXPECT_TRUE(row);
    for (int r = 0; r < img.rows; ++r) {
      BlobSlice* out = vecData<BlobSlice>(row);
      int k = 0;
      bool in = false;
      for (int c = 0; c < img.cols; ++c) {
        const bool on = img.at<uint8_t>(r, c) >= 128;
        if (on && !in) out[k].start = c;
        if (!on && in) out[k++].end = c;
        in = on;
      }
      if (in) out[k++].end = img.cols;
      setVecLen(row, k);
      row = _blobScanRow(s, &scan);
      EXPECT_TRUE(row);
    }
    return _endBlobScan(s, &scan);
  }
  BlobSpace space;
};

cv::Mat Scene() {
  cv::Mat img = cv::Mat::zeros(120, 160, CV_8U);
  cv::circle(img, {30, 30}, 17, 255, cv::FILLED);                   // disc
  cv::rectangle(img, cv::Rect(70, 10, 40, 25), 255, cv::FILLED);    // rectangle
  cv::circle(img, {40, 85}, 22, 255, cv::FILLED);                   // ring with two holes
  cv::circle(img, {32, 85}, 6, 0, cv::FILLED);
  cv::circle(img, {50, 85}, 5, 0, cv::FILLED);
  cv::rectangle(img, cv::Rect(0, 100, 20, 20), 255, cv::FILLED);    // on the border
  cv::rectangle(img, cv::Rect(120, 60, 10, 10), 255, cv::FILLED);   // two squares touching
  cv::rectangle(img, cv::Rect(130, 70, 10, 10), 255, cv::FILLED);   // only at a corner
  return img;
}

TEST_F(KravikBlobScanTest, ScannedBlobsEqualConnectedComponents) {
  const cv::Mat img = Scene();
  for (int connectivity : {8, 4}) {
    void* blobs = Scan(img, connectivity);
    ASSERT_TRUE(blobs) << _errStr(s);
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(img >= 128, labels, stats, centroids, connectivity);
    ASSERT_EQ(vecLen(blobs), n - 1) << connectivity;
    const Blob* b = vecData<Blob>(blobs);
    for (int i = 0; i < vecLen(blobs); ++i) {
      // the component whose label the blob's first pixel carries
      const int label = labels.at<int>(b[i].box.min.x, b[i].strips->runs[0].start);
      EXPECT_EQ(b[i].area, stats.at<int>(label, cv::CC_STAT_AREA));
      EXPECT_EQ(b[i].box.min.y, stats.at<int>(label, cv::CC_STAT_LEFT));
      EXPECT_EQ(b[i].box.min.x, stats.at<int>(label, cv::CC_STAT_TOP));
      EXPECT_EQ(b[i].box.max.y - b[i].box.min.y, stats.at<int>(label, cv::CC_STAT_WIDTH));
    }
  }
}

TEST_F(KravikBlobScanTest, ContoursGiveAreasCentresAndHolesOfTheImage) {
  const cv::Mat img = Scene();
  void* blobs = Scan(img);
  ASSERT_TRUE(blobs);
  cv::Mat labels, stats, centroids;
  cv::connectedComponentsWithStats(img >= 128, labels, stats, centroids, 8);
  const Blob* b = vecData<Blob>(blobs);
  int ringsSeen = 0;
  for (int i = 0; i < vecLen(blobs); ++i) {
    const int label = labels.at<int>(b[i].box.min.x, b[i].strips->runs[0].start);
    void* outer = _blobPolygon(s, &b[i], 0);
    ASSERT_TRUE(outer) << _errStr(s);
    XYf c0;
    ASSERT_TRUE(_polygonCenterOfGravity2f(s, outer, &c0));
    double area = std::fabs(_polygonArea2f(s, outer));
    double mx = area * c0.x, my = area * c0.y;
    for (int h = 1; h <= b[i].holes; ++h) {
      void* hole = _blobPolygon(s, &b[i], h);
      ASSERT_TRUE(hole) << "blob " << i << " hole " << h << ": " << _errStr(s);
      XYf ch;
      ASSERT_TRUE(_polygonCenterOfGravity2f(s, hole, &ch));
      const double ah = std::fabs(_polygonArea2f(s, hole));
      EXPECT_LT(_polygonArea2f(s, outer) * _polygonArea2f(s, hole), 0);  // holes turn the other way
      area -= ah;
      mx -= ah * ch.x;
      my -= ah * ch.y;
    }
    if (b[i].holes == 2) ++ringsSeen;
    EXPECT_NEAR(area, stats.at<int>(label, cv::CC_STAT_AREA), 1e-6) << "blob " << i;
    // centroids: x is the row, OpenCV's (x, y) is (column, row)
    EXPECT_NEAR(mx / area, centroids.at<double>(label, 1), 1e-6) << "blob " << i;
    EXPECT_NEAR(my / area, centroids.at<double>(label, 0), 1e-6) << "blob " << i;
    EXPECT_FALSE(_blobPolygon(s, &b[i], b[i].holes + 1));
    _clearErr(s);
  }
  EXPECT_EQ(ringsSeen, 1);
}

TEST_F(KravikBlobScanTest, ContourCornersLieOnPixelEdges) {
  cv::Mat img = cv::Mat::zeros(10, 10, CV_8U);
  cv::rectangle(img, cv::Rect(2, 3, 4, 2), 255, cv::FILLED);  // rows 3-4, columns 2-5
  void* blobs = Scan(img);
  ASSERT_EQ(vecLen(blobs), 1);
  void* c = _blobContour(s, vecData<Blob>(blobs), 0);
  ASSERT_TRUE(c);
  ASSERT_EQ(vecLen(c), 4);
  const XYi* p = vecData<XYi>(c);
  // corner (i, j) is the point (i - 0.5, j - 0.5): the top-left corner of pixel (3, 2) first
  EXPECT_EQ(p[0].x, 3);
  EXPECT_EQ(p[0].y, 2);
  EXPECT_EQ(p[2].x, 5);
  EXPECT_EQ(p[2].y, 6);
  void* poly = _blobPolygon(s, vecData<Blob>(blobs), 0);
  EXPECT_EQ(vecLen(poly), 12);  // one point per edge step
  EXPECT_DOUBLE_EQ(std::fabs(_polygonArea2f(s, poly)), 8);
  EXPECT_DOUBLE_EQ(_polygonPerimeter2f(s, poly), 12);
}

TEST_F(KravikBlobScanTest, RescanGivesTheRunsOfTheRegionRowByRow) {
  void* square = _newVecAlign(s, t::XYf, 4, 4, 0);
  XYf* q = vecData<XYf>(square);
  q[0] = {2, 3}, q[1] = {2, 8}, q[2] = {6, 8}, q[3] = {6, 3};
  void* roi = _polygonBlob(s, square, &space);
  ASSERT_TRUE(roi);
  BlobRescan rescan;
  Box2i box;
  ASSERT_EQ(_initBlobRescan(s, roi, &rescan, &box), 1);
  EXPECT_EQ(box.min.x, 2);
  EXPECT_EQ(box.max.x, 6);
  EXPECT_EQ(box.min.y, 3);
  EXPECT_EQ(box.max.y, 8);
  std::vector<BlobSlice> buf(static_cast<size_t>(box.max.y - box.min.y));
  int pixels = 0;
  for (int r = box.min.x; r < box.max.x; ++r) {
    const int n = _blobRescanRow(s, buf.data(), &rescan);
    ASSERT_EQ(n, 1);
    pixels += buf[0].end - buf[0].start;
  }
  EXPECT_EQ(pixels, vecData<Blob>(roi)->area);
  EXPECT_EQ(_blobRescanRow(s, buf.data(), &rescan), -1);
  _clearErr(s);
  _endBlobRescan(s, &rescan);
}

TEST_F(KravikBlobScanTest, BadScanRowsAreRefused) {
  BlobScan scan;
  void* row = _initBlobScan(s, 0, 10, 1, 8, 0, &scan, &space);
  ASSERT_TRUE(row);
  BlobSlice* r = vecData<BlobSlice>(row);
  r[0] = {5, 3};  // end before start
  setVecLen(row, 1);
  EXPECT_FALSE(_blobScanRow(s, &scan));
  EXPECT_TRUE(_errStr(s));
  _clearErr(s);
  r[0] = {0, 11};  // beyond the columns
  EXPECT_FALSE(_blobScanRow(s, &scan));
  _clearErr(s);
  EXPECT_FALSE(_initBlobScan(s, 0, 10, 1, 6, 0, &scan, &space));
  _clearErr(s);
}

TEST_F(KravikBlobScanTest, PolygonMeasures) {
  void* p = _newVecAlign(s, t::XYf, 4, 4, 0);
  XYf* q = vecData<XYf>(p);
  q[0] = {0, 0}, q[1] = {0, 4}, q[2] = {2, 4}, q[3] = {2, 0};  // 2 rows x 4 columns
  double area = 0, major = 0, minor = 0, angle = 0;
  XYf c;
  ASSERT_TRUE(_polygonAxes2f(s, p, &c, &area, &major, &minor, &angle));
  EXPECT_DOUBLE_EQ(area, 8);
  EXPECT_NEAR(c.x, 1, 1e-6);
  EXPECT_NEAR(c.y, 2, 1e-6);
  // a w x h rectangle: axis lengths w * 2 / sqrt(3)
  EXPECT_NEAR(major, 4 * 2 / std::sqrt(3.0), 1e-5);
  EXPECT_NEAR(minor, 2 * 2 / std::sqrt(3.0), 1e-5);
  EXPECT_NEAR(std::fabs(angle), 3.14159265 / 2, 1e-6);  // along the columns
  const Box2f b = _polygonBox2f(s, p);
  EXPECT_EQ(b.max.y, 4);
  void* clipped = _clipPolygon2f(s, p, 0, 1, 1, 3);
  EXPECT_DOUBLE_EQ(std::fabs(_polygonArea2f(s, clipped)), 2);
  void* none = _clipPolygon2f(s, p, 5, 5, 6, 6);
  EXPECT_EQ(vecLen(none), 0);
  void* same = _polygonSmooth(s, p, 0);
  EXPECT_EQ(vecData<XYf>(same)[2].y, 4);
  void* round = _regularPolygon2f(s, 64);
  EXPECT_NEAR(std::fabs(_polygonArea2f(s, round)), 3.14159265, 0.01);
  void* smooth = _polygonSmooth(s, round, 2);
  EXPECT_LT(std::fabs(_polygonArea2f(s, smooth)), std::fabs(_polygonArea2f(s, round)));
  void* v = _newVecAlign(s, t::Float, 5, 5, 0);
  float* f = vecData<float>(v);
  f[0] = 3, f[1] = 1, f[2] = 2, f[3] = 1, f[4] = -5;
  void* idx = _indSortVec(s, v);
  const int32_t* i = vecData<int32_t>(idx);
  EXPECT_EQ(std::vector<int32_t>(i, i + 5), std::vector<int32_t>({4, 1, 3, 2, 0}));
}

// Dense random pixels: blobs with many holes, pinches where pixels touch only at a corner,
// and holes that touch each other only at a corner.
cv::Mat Noise(int seed, int rows, int cols, int percent) {
  std::mt19937 rng(static_cast<unsigned>(seed));
  cv::Mat img(rows, cols, CV_8U);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) img.at<uint8_t>(r, c) = static_cast<int>(rng() % 100) < percent ? 255 : 0;
  return img;
}

// The contour's points as a closed path of unit steps along rows or columns.
bool UnitSteps(const XYf* p, int n) {
  for (int i = 0; i < n; ++i) {
    const XYf& a = p[i];
    const XYf& b = p[(i + 1) % n];
    if (std::fabs(a.x - b.x) + std::fabs(a.y - b.y) != 1) return false;
  }
  return n >= 4;
}

double Area(const XYf* p, int n) {
  double a = 0;
  for (int i = 0; i < n; ++i) a += double(p[i].x) * p[(i + 1) % n].y - double(p[(i + 1) % n].x) * p[i].y;
  return a / 2;
}

// The border chain is the outer contour OpenCV's border following gives for the same blob: the
// same pixels, the same length, counter-clockwise on screen.
TEST_F(KravikBlobScanTest, BorderChainsAreTheBorderFollowersContours) {
  const cv::Mat images[] = {Scene(), Noise(5, 40, 56, 50), Noise(6, 40, 56, 70)};
  for (const cv::Mat& img : images) {
    void* blobs = Scan(img);
    ASSERT_TRUE(blobs) << _errStr(s);
    cv::Mat labels;
    cv::connectedComponents(img >= 128, labels, 8);
    const Blob* b = vecData<Blob>(blobs);
    for (int i = 0; i < vecLen(blobs); ++i) {
      void* chain = _blobBorderPolygon(s, &b[i], 0);
      ASSERT_TRUE(chain) << _errStr(s);
      const XYf* p = vecData<XYf>(chain);
      const int n = vecLen(chain);
      const int label = labels.at<int>(b[i].box.min.x, b[i].strips->runs[0].start);
      std::vector<std::vector<cv::Point>> contours;
      cv::findContours(labels == label, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
      ASSERT_EQ(contours.size(), 1u);
      std::vector<cv::Point> ours, theirs = contours[0];
      double length = 0;
      for (int k = 0; k < n; ++k) {
        ours.emplace_back(static_cast<int>(p[k].y), static_cast<int>(p[k].x));
        EXPECT_EQ(labels.at<int>(ours.back()), label);
        const XYf& q = p[(k + 1) % n];
        EXPECT_LE(std::max(std::fabs(q.x - p[k].x), std::fabs(q.y - p[k].y)), 1.0f);
        length += std::hypot(q.x - p[k].x, q.y - p[k].y);
      }
      EXPECT_NEAR(length, cv::arcLength(theirs, true), 1e-3) << "blob " << i;
      auto less = [](const cv::Point& a, const cv::Point& c) { return a.y < c.y || (a.y == c.y && a.x < c.x); };
      std::sort(ours.begin(), ours.end(), less);
      std::sort(theirs.begin(), theirs.end(), less);
      EXPECT_EQ(ours, theirs) << "blob " << i;
      if (n >= 3) {
        EXPECT_GE(_polygonArea2f(s, chain), 0) << "blob " << i;
      }
    }
  }
  EXPECT_EQ(_blobBorderPolygon(s, nullptr, 0), nullptr);
  _clearErr(s);
}

TEST_F(KravikBlobScanTest, AllContoursOfABlobFromOneTracing) {
  // (seed, percent): sparse, half and dense fill
  const int cases[][2] = {{1, 35}, {2, 50}, {3, 65}, {4, 80}};
  for (const auto& k : cases) {
    const cv::Mat img = Noise(k[0], 40, 56, k[1]);
    // (the contours follow 8-connected pixels: with 4-connected blobs a "hole" that meets the
    // outside at a corner is one for the contours, not for the hole count)
    {
      const int connectivity = 8;
      void* blobs = Scan(img, connectivity);
      ASSERT_TRUE(blobs) << _errStr(s);
      cv::Mat labels;
      cv::connectedComponents(img >= 128, labels, connectivity);
      const Blob* b = vecData<Blob>(blobs);
      // the buffers are appended to: what they held stays
      std::vector<XYf> points(3, XYf{-7, -7});
      std::vector<int> starts(1, 0);
      for (int i = 0; i < vecLen(blobs); ++i) {
        const size_t first = starts.size();
        ASSERT_EQ(_blobPolygons(s, &b[i], points, starts), 1) << _errStr(s);
        ASSERT_EQ(starts.size() - first, static_cast<size_t>(b[i].holes) + 1);
        // the parts of what is not the blob (4-connected beside an 8-connected blob, and the
        // other way round), in an image grown by one pixel: all but the outside one are holes
        const int label = labels.at<int>(b[i].box.min.x, b[i].strips->runs[0].start);
        cv::Mat background;
        cv::copyMakeBorder(labels != label, background, 1, 1, 1, 1, cv::BORDER_CONSTANT, 255);
        cv::Mat parts;
        const int n = cv::connectedComponents(background, parts, connectivity == 8 ? 4 : 8);
        EXPECT_EQ(b[i].holes, n - 2) << "seed " << k[0] << " blob " << i;
        double area = 0;
        int earlier = 0;  // pixels of a hole before the one its contour starts at
        for (size_t c = first; c < starts.size(); ++c) {
          const int from = starts[c];
          const int to = c + 1 < starts.size() ? starts[c + 1] : static_cast<int>(points.size());
          const XYf* p = points.data() + from;
          ASSERT_TRUE(UnitSteps(p, to - from)) << "seed " << k[0] << " blob " << i << " contour " << c - first;
          // equal to the contour taken alone
          void* one = _blobPolygon(s, &b[i], static_cast<int>(c - first));
          ASSERT_TRUE(one) << _errStr(s);
          ASSERT_EQ(vecLen(one), to - from);
          for (int q = 0; q < to - from; ++q) {
            ASSERT_EQ(vecData<XYf>(one)[q].x, p[q].x);
            ASSERT_EQ(vecData<XYf>(one)[q].y, p[q].y);
          }
          const double a = Area(p, to - from);
          if (c == first) {
            EXPECT_GT(a, 0);  // counter-clockwise on screen (rows down, columns right): positive in (x, y)
            // starts at the top-left corner of the first pixel, downwards
            EXPECT_EQ(p[0].x, b[i].box.min.x - 0.5f);
            EXPECT_EQ(p[0].y, b[i].strips->runs[0].start - 0.5f);
            EXPECT_EQ(p[1].x, p[0].x + 1);
          } else {
            EXPECT_LT(a, 0);
            // a hole starts at the top-right corner of its first background pixel, leaving
            // eastwards or downwards, and holes come in raster order of that pixel
            const int hr = static_cast<int>(p[0].x + 0.5f), hc = static_cast<int>(p[0].y - 0.5f);
            EXPECT_TRUE(p[1].y == p[0].y + 1 || p[1].x == p[0].x + 1);
            const int part = parts.at<int>(hr + 1, hc + 1);
            EXPECT_NE(part, 0);
            for (int r = 0; r <= hr; ++r)
              for (int cc = 0; cc < (r < hr ? img.cols : hc); ++cc) earlier += parts.at<int>(r + 1, cc + 1) == part;
            if (c > first + 1) {
              const XYf& prev = points[static_cast<size_t>(starts[c - 1])];
              EXPECT_TRUE(prev.x < p[0].x || (prev.x == p[0].x && prev.y < p[0].y));
            }
          }
          area += a;
        }
        EXPECT_EQ(earlier, 0) << "a hole contour did not start at the hole's first pixel";
        // outer area less the holes: the pixel count
        EXPECT_DOUBLE_EQ(area, b[i].area) << "seed " << k[0] << " blob " << i;
      }
      EXPECT_EQ(points[0].x, -7);
      EXPECT_EQ(points[2].y, -7);
      EXPECT_EQ(starts[0], 0);
    }
  }
}

TEST_F(KravikBlobScanTest, ContoursThroughPinchesAndOfLargeBlobs) {
  struct Case {
    const char* what;
    std::vector<cv::Rect> on, off;  // rectangles drawn, then cleared (x column, y row)
    int holes;
    int outerSteps;
    std::vector<int> holeSteps;
  };
  const Case cases[] = {
      {"squares touching at a corner", {{2, 2, 3, 3}, {5, 5, 3, 3}}, {}, 0, 24, {}},
      {"two holes touching at a corner", {{1, 1, 8, 8}}, {{3, 3, 2, 2}, {5, 5, 2, 2}}, 2, 32, {8, 8}},
      {"a hole meeting the outside at a corner", {{1, 1, 6, 6}}, {{4, 4, 2, 2}, {6, 6, 1, 1}}, 1, 24, {8}},
      {"a large rectangle", {{0, 0, 400, 300}}, {}, 0, 1400, {}},
      {"a frame", {{10, 10, 200, 100}}, {{20, 20, 180, 80}}, 1, 600, {520}},
  };
  for (const Case& c : cases) {
    cv::Mat img = cv::Mat::zeros(310, 410, CV_8U);
    for (const cv::Rect& r : c.on) cv::rectangle(img, r, 255, cv::FILLED);
    for (const cv::Rect& r : c.off) cv::rectangle(img, r, 0, cv::FILLED);
    void* blobs = Scan(img);
    ASSERT_EQ(vecLen(blobs), 1) << c.what;
    const Blob& b = vecData<Blob>(blobs)[0];
    EXPECT_EQ(b.holes, c.holes) << c.what;
    std::vector<XYf> points;
    std::vector<int> starts;
    ASSERT_EQ(_blobPolygons(s, &b, points, starts), 1) << c.what << ": " << _errStr(s);
    ASSERT_EQ(starts.size(), static_cast<size_t>(c.holes) + 1) << c.what;
    starts.push_back(static_cast<int>(points.size()));
    EXPECT_EQ(starts[1] - starts[0], c.outerSteps) << c.what;
    for (size_t h = 0; h < c.holeSteps.size(); ++h) EXPECT_EQ(starts[h + 2] - starts[h + 1], c.holeSteps[h]) << c.what;
    double area = 0;
    for (size_t k = 0; k + 1 < starts.size(); ++k) {
      EXPECT_TRUE(UnitSteps(points.data() + starts[k], starts[k + 1] - starts[k])) << c.what;
      area += Area(points.data() + starts[k], starts[k + 1] - starts[k]);
    }
    EXPECT_DOUBLE_EQ(area, cv::countNonZero(img)) << c.what;
    // the corner contour gives the same outline
    void* corners = _blobContour(s, &b, 0);
    ASSERT_TRUE(corners);
    double cornerArea = 0;
    const XYi* q = vecData<XYi>(corners);
    for (int i = 0, n = vecLen(corners); i < n; ++i)
      cornerArea += double(q[i].x) * q[(i + 1) % n].y - double(q[(i + 1) % n].x) * q[i].y;
    EXPECT_DOUBLE_EQ(cornerArea / 2, Area(points.data(), starts[1]));
  }
  // no blob, or no contour beyond the holes
  std::vector<XYf> points;
  std::vector<int> starts;
  EXPECT_EQ(_blobPolygons(s, nullptr, points, starts), 0);
  _clearErr(s);
  Blob empty{};
  EXPECT_EQ(_blobPolygons(s, &empty, points, starts), 0);
  _clearErr(s);
  EXPECT_TRUE(points.empty());
  EXPECT_TRUE(starts.empty());
}

}  // namespace
