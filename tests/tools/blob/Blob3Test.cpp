#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "checker/Checker.h"
#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/NamedValues.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/ZylCmd.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikBlobScan.h"
#include "platform/kravik/KravikCalib.h"
#include "platform/kravik/KravikPolygons.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/blob/Blob3.h"
#include "tools/blob/BlobToolsRegistration.h"
#include "views/Overlay.h"

namespace zyl {
namespace {

class Blob3Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterBlobTools());
    b = dynamic_cast<TBlob3*>(list.AddTool(0, "TBlob3", "B3"));
    ASSERT_TRUE(b);
    b->WholePicture = true;
    b->ThresholdMin = 128;
    b->ThresholdMax = 255;
  }
  void TearDown() override {
    for (void* m : images) kravik::_delArr(GlobalArrState, m);
  }
  void* Image(const cv::Mat& m) {
    void* a = kravik::matToArr(GlobalArrState, m, kravik::t::uint8);
    kravik::_unchainArr(GlobalArrState, a);
    images.push_back(a);
    return a;
  }
  double R(const std::string& n) { return b->GetResultFloat(n); }
  TChecker list;
  TBlob3* b = nullptr;
  std::vector<void*> images;
};

TEST_F(Blob3Test, AreasAndCentresEqualConnectedComponents) {
  cv::Mat img(200, 300, CV_8U, cv::Scalar(0));
  cv::circle(img, {60, 60}, 25, 255, cv::FILLED);
  cv::rectangle(img, cv::Rect(150, 40, 60, 30), 255, cv::FILLED);
  cv::circle(img, {230, 150}, 30, 255, cv::FILLED);
  cv::circle(img, {230, 150}, 10, 0, cv::FILLED);  // a ring
  ASSERT_TRUE(b->Execute(Image(img)));
  cv::Mat labels, stats, centroids;
  const int n = cv::connectedComponentsWithStats(img >= 128, labels, stats, centroids, 8);
  ASSERT_EQ(R("Count"), n - 1);
  double total = 0;
  for (int i = 1; i < n; ++i) total += stats.at<int>(i, cv::CC_STAT_AREA);
  EXPECT_NEAR(R("TotalBlobArea"), total, 1e-3);
  // indexed from 1, largest contour first: the ring (contour includes its hole)
  const int ring = labels.at<int>(150, 200);
  EXPECT_NEAR(R("BlobArea[1]"), stats.at<int>(ring, cv::CC_STAT_AREA), 1e-3);
  EXPECT_EQ(R("HoleCount[1]"), 1);
  XYf c;
  bool valid = false;
  ASSERT_TRUE(b->GetPointValue("Center[1]", c, valid));
  EXPECT_NEAR(c.x, 150, 0.05);  // the ring's outer contour is centred on the disc
  EXPECT_NEAR(c.y, 230, 0.05);
  EXPECT_EQ(b->Results().IndexOf("ContourArea[0]"), -1);
  std::string contour;
  ASSERT_TRUE(b->GetStringValue("Contour[1]", contour, valid));
  EXPECT_EQ(contour.front(), '[');
}

// Coverage is the blobs' share of the ROI in percent: outer ROI contours count positive, ROI
// holes negative, whatever the polygons' own orientation.
TEST_F(Blob3Test, CoverageIsThePositiveShareOfTheRoi) {
  struct Case {
    const char* what;
    std::vector<const char*> polygons;  // none: the whole picture
    double roiPixels;
    cv::Rect blob;  // 200 pixels
  } cases[] = {
      {"whole picture", {}, 99 * 99, {40, 40, 10, 20}},
      {"square, clockwise", {"[(10;10)(10;90)(90;90)(90;10)]"}, 80 * 80, {40, 40, 10, 20}},
      {"square, counter-clockwise", {"[(10;10)(90;10)(90;90)(10;90)]"}, 80 * 80, {40, 40, 10, 20}},
      // four bars joined into a frame: a ROI with a 50 x 50 hole; the blob in the top bar
      {"frame",
       {"[(10;10)(10;90)(25;90)(25;10)]", "[(75;10)(75;90)(90;90)(90;10)]", "[(10;10)(10;25)(90;25)(90;10)]",
        "[(10;75)(10;90)(90;90)(90;75)]"},
       80 * 80 - 50 * 50,
       {40, 12, 20, 10}},
  };
  for (const Case& c : cases) {
    b->WholePicture = c.polygons.empty();
    b->Polygons.Clear();
    for (size_t i = 0; i < c.polygons.size(); ++i) {
      b->Polygons.Add();
      b->Polygons.SetPolygonText(static_cast<int>(i), c.polygons[i]);
    }
    cv::Mat img(100, 100, CV_8U, cv::Scalar(0));
    cv::rectangle(img, c.blob, 255, cv::FILLED);
    ASSERT_TRUE(b->Execute(Image(img))) << c.what;
    ASSERT_EQ(R("Count"), 1) << c.what;
    EXPECT_NEAR(R("TotalBlobArea"), 200, 1e-3) << c.what;
    EXPECT_NEAR(R("Coverage"), 200 * 100 / c.roiPixels, 1e-3) << c.what;
  }
}

TEST_F(Blob3Test, EveryBlobAndHoleIsMappedThroughTheCalibration) {
  // a distorting calibration: each blob's result area is the sum of its pixels' areas in
  // result units (the Jacobian of the mapping at each pixel)
  cv::Mat img(240, 320, CV_8U, cv::Scalar(0));
  cv::rectangle(img, cv::Rect(20, 30, 80, 40), 255, cv::FILLED);
  cv::rectangle(img, cv::Rect(40, 40, 20, 10), 0, cv::FILLED);  // a hole of 200
  cv::circle(img, {240, 160}, 40, 255, cv::FILLED);
  cv::Mat labels, stats, centroids;
  const int n = cv::connectedComponentsWithStats(img >= 128, labels, stats, centroids, 8);
  ASSERT_EQ(n, 3);
  kravik::ArrState s = kravik::newArrState();
  const float dist[5] = {120, 160, -0.08f, 0.0f, 400};
  void* calib = kravik::_newCalibration(s, ScalingM33f(0.1f, 0.1f), IdentityM33f, dist);
  SetToolCalibration(*b, calib);
  std::vector<double> area(3, 0), hull(3, 0);
  cv::Mat filled = img.clone();
  cv::rectangle(filled, cv::Rect(40, 40, 20, 10), 255, cv::FILLED);
  for (int r = 0; r < img.rows; ++r)
    for (int c = 0; c < img.cols; ++c) {
      const bool on = img.at<uint8_t>(r, c) >= 128, in = filled.at<uint8_t>(r, c) >= 128;
      if (!in) continue;
      const float x = float(r), y = float(c);
      const XYf a = PixToLocalPoint(*b, s, {x - 0.5f, y}), b2 = PixToLocalPoint(*b, s, {x + 0.5f, y});
      const XYf c1 = PixToLocalPoint(*b, s, {x, y - 0.5f}), c2 = PixToLocalPoint(*b, s, {x, y + 0.5f});
      const double j = std::fabs((b2.x - a.x) * (c2.y - c1.y) - (b2.y - a.y) * (c2.x - c1.x));
      const int label = labels.at<int>(r, c) > 0 ? labels.at<int>(r, c) : labels.at<int>(35, 25);
      hull[static_cast<size_t>(label)] += j;
      if (on) area[static_cast<size_t>(label)] += j;
    }
  ASSERT_EQ(GetCalibration(*b), calib);
  // result units are not pixels: the distortion grows the disc by more than the tolerance
  ASSERT_GT(std::fabs(hull[2] / stats.at<int>(2, cv::CC_STAT_AREA) - 1), 0.01);
  const bool ran = b->Execute(Image(img));
  SetToolCalibration(*b, nullptr);
  kravik::_delArrTree(s, calib);
  kravik::delArrState(s, nullptr);
  ASSERT_TRUE(ran);
  ASSERT_EQ(R("Count"), 2);
  // largest contour first: the ring-like rectangle or the disc, whichever maps larger
  std::vector<double> got = {R("ContourArea[1]"), R("ContourArea[2]")};
  std::vector<double> blobGot = {R("BlobArea[1]"), R("BlobArea[2]")};
  for (int label = 1; label <= 2; ++label) {
    const size_t k = std::fabs(got[0] - hull[label]) < std::fabs(got[1] - hull[label]) ? 0 : 1;
    EXPECT_NEAR(got[k], hull[label], 0.003 * hull[label]) << label;
    EXPECT_NEAR(blobGot[k], area[label], 0.003 * area[label]) << label;
  }
}

TEST_F(Blob3Test, BoundingBoxesEncloseEachBlobInTheOverlay) {
  // two upright rectangles: their boxes lie on the pixel edges (x the row, y the column)
  cv::Mat img(120, 160, CV_8U, cv::Scalar(0));
  cv::rectangle(img, cv::Rect(10, 20, 60, 30), 255, cv::FILLED);  // rows 20 … 49, columns 10 … 69
  cv::rectangle(img, cv::Rect(100, 70, 20, 40), 255, cv::FILLED);  // rows 70 … 109, columns 100 … 119
  ASSERT_NE(b->Overlay(), nullptr);
  ASSERT_TRUE(b->Execute(Image(img)));
  std::vector<Box2f> boxes;
  for (int i = 0; i < b->Overlay()->GetCount(); ++i) {
    const auto* p = dynamic_cast<const TOverlayPolygon*>(b->Overlay()->GetItem(i));
    if (!p || p->name != "BoundingBox") continue;
    ASSERT_EQ(p->vertices.size(), 4u);
    Box2f box{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    for (const auto& v : p->vertices) {
      box.min.x = std::min(box.min.x, v.point.x), box.min.y = std::min(box.min.y, v.point.y);
      box.max.x = std::max(box.max.x, v.point.x), box.max.y = std::max(box.max.y, v.point.y);
    }
    boxes.push_back(box);
  }
  ASSERT_EQ(boxes.size(), 2u);
  std::sort(boxes.begin(), boxes.end(), [](const Box2f& a, const Box2f& c) { return a.min.x < c.min.x; });
  const float expect[2][4] = {{19.5f, 9.5f, 49.5f, 69.5f}, {69.5f, 99.5f, 109.5f, 119.5f}};
  for (int k = 0; k < 2; ++k) {
    EXPECT_NEAR(boxes[k].min.x, expect[k][0], 1e-3) << k;
    EXPECT_NEAR(boxes[k].min.y, expect[k][1], 1e-3) << k;
    EXPECT_NEAR(boxes[k].max.x, expect[k][2], 1e-3) << k;
    EXPECT_NEAR(boxes[k].max.y, expect[k][3], 1e-3) << k;
  }
}

// The overlay of a run: per blob its contour, bounding box, holes and index text; the centre
// markers and the two axes of all blobs in one item each, a vertex per blob in sorted order.
TEST_F(Blob3Test, OverlayItemsOfEveryBlob) {
  cv::Mat img(120, 200, CV_8U, cv::Scalar(0));
  cv::rectangle(img, cv::Rect(10, 10, 40, 20), 255, cv::FILLED);  // rows 10 … 29, columns 10 … 49: the largest
  cv::rectangle(img, cv::Rect(100, 60, 10, 30), 255, cv::FILLED);  // rows 60 … 89, columns 100 … 109
  cv::rectangle(img, cv::Rect(150, 20, 21, 21), 255, cv::FILLED);  // a square with a hole
  cv::rectangle(img, cv::Rect(158, 28, 5, 5), 0, cv::FILLED);
  ASSERT_NE(b->Overlay(), nullptr);
  ASSERT_TRUE(b->Execute(Image(img)));
  ASSERT_EQ(R("Count"), 3);
  TOverlay* o = b->Overlay();
  std::map<std::string, std::vector<const TOverlayItem*>> items;
  for (int i = 0; i < o->GetCount(); ++i) items[o->GetItem(i)->name].push_back(o->GetItem(i));
  EXPECT_EQ(items["AllContours"].size(), 3u);
  EXPECT_EQ(items["BoundingBox"].size(), 3u);
  EXPECT_EQ(items["AllHoles"].size(), 1u);
  EXPECT_EQ(items["Index"].size(), 3u);
  EXPECT_EQ(items["Contour"].size(), 1u);
  EXPECT_EQ(items["Center"].size(), 1u);
  ASSERT_EQ(items["AllCenters"].size(), 1u);
  ASSERT_EQ(items["MajorAxis"].size(), 1u);
  ASSERT_EQ(items["MinorAxis"].size(), 1u);
  const auto* centers = dynamic_cast<const TOverlayPolygon*>(items["AllCenters"][0]);
  const auto* major = dynamic_cast<const TOverlayPolygon*>(items["MajorAxis"][0]);
  const auto* minor = dynamic_cast<const TOverlayPolygon*>(items["MinorAxis"][0]);
  ASSERT_TRUE(centers && major && minor);
  ASSERT_EQ(centers->vertices.size(), 3u);
  ASSERT_EQ(major->vertices.size(), 3u);
  ASSERT_EQ(minor->vertices.size(), 3u);
  // markers and line markers only: no edge joins the blobs
  EXPECT_EQ(centers->edgeStyle, 5);
  EXPECT_EQ(major->edgeStyle, 5);
  EXPECT_FALSE(centers->closed);
  EXPECT_TRUE(centers->GetVisible());
  EXPECT_FALSE(major->GetVisible());  // the axes are hidden unless asked for
  for (int j = 0; j < 3; ++j) {
    XYf c;
    bool valid = false;
    ASSERT_TRUE(b->GetPointValue("Center[" + std::to_string(j + 1) + "]", c, valid));
    const TVertex& v = centers->vertices[static_cast<size_t>(j)];
    EXPECT_EQ(v.style, 4);
    EXPECT_NEAR(v.point.x, c.x, 1e-4) << j;
    EXPECT_NEAR(v.point.y, c.y, 1e-4) << j;
    const TVertex& a = major->vertices[static_cast<size_t>(j)];
    EXPECT_EQ(a.style, 14);
    EXPECT_NEAR(a.point.x, c.x, 1e-4) << j;
    EXPECT_NEAR(std::hypot(a.direction.x, a.direction.y), R("MajorAxis[" + std::to_string(j + 1) + "]"), 1e-3) << j;
    const TVertex& m = minor->vertices[static_cast<size_t>(j)];
    EXPECT_NEAR(std::hypot(m.direction.x, m.direction.y), R("MinorAxis[" + std::to_string(j + 1) + "]"), 1e-3) << j;
    EXPECT_NEAR(a.direction.x * m.direction.x + a.direction.y * m.direction.y, 0, 1e-3) << j;
  }
  // the first in order is the largest: its contour is drawn as "Contour" too
  const auto* first = dynamic_cast<const TOverlayPolygon*>(items["Contour"][0]);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->vertices.size(), 2u * (40 + 20));
  EXPECT_EQ(dynamic_cast<const TOverlayText*>(items["Index"][2])->text, "  3");
  // a run without blobs draws none of them
  o->Clear();
  ASSERT_TRUE(b->Execute(Image(cv::Mat(120, 200, CV_8U, cv::Scalar(0)))));
  for (int i = 0; i < o->GetCount(); ++i)
    for (const char* name : {"AllCenters", "MajorAxis", "MinorAxis", "AllContours"}) EXPECT_NE(o->GetItem(i)->name, name);
}

TEST_F(Blob3Test, WindowEdgesAndInvert) {
  cv::Mat img(40, 40, CV_8U, cv::Scalar(100));
  cv::rectangle(img, cv::Rect(10, 10, 10, 10), 255, cv::FILLED);
  b->ThresholdMin = 255, b->ThresholdMax = 255, b->MaxInclusive = true;  // holds at 256: 255 passes
  ASSERT_TRUE(b->Execute(Image(img)));
  EXPECT_EQ(R("Count"), 1);
  EXPECT_NEAR(R("TotalBlobArea"), 100, 1e-3);
  b->ThresholdMin = 100, b->ThresholdMax = 100, b->MaxInclusive = false;  // empty window
  ASSERT_TRUE(b->Execute(Image(img)));  // nothing found is no failure ...
  EXPECT_EQ(R("Count"), 0);
  b->FailIfNone = true;
  EXPECT_FALSE(b->Execute(Image(img)));  // ... unless asked
  b->InvertThreshold = true;              // everything in the ROI passes
  ASSERT_TRUE(b->Execute(Image(img)));
  EXPECT_NEAR(R("TotalBlobArea"), 39 * 39, 1e-3);  // the whole picture ends at the last pixel centres
}

TEST_F(Blob3Test, DecimationMeasuresAtFullResolution) {
  cv::Mat img(480, 640, CV_8U, cv::Scalar(0));
  cv::rectangle(img, cv::Rect(100, 100, 80, 40), 255, cv::FILLED);  // 40 rows x 80 columns
  b->ActiveDecimation->Constant = true;
  b->Decimation->Constant = 2;
  ASSERT_TRUE(b->Execute(Image(img)));
  ASSERT_EQ(R("Count"), 1);
  EXPECT_NEAR(R("ContourArea[1]"), 40 * 80, 1e-3);
  EXPECT_NEAR(R("Length[1]"), 80, 1e-3);
  EXPECT_NEAR(R("Width[1]"), 40, 1e-3);
}

TEST_F(Blob3Test, BorderBlobsAreRemoved) {
  cv::Mat img(100, 100, CV_8U, cv::Scalar(0));
  cv::rectangle(img, cv::Rect(20, 10, 10, 10), 255, cv::FILLED);  // touches the ROI's top edge
  cv::rectangle(img, cv::Rect(50, 50, 10, 10), 255, cv::FILLED);  // inside
  b->WholePicture = false;
  b->Polygons.Add();
  b->Polygons.SetPolygonText(0, "[(10;10)(10;90)(90;90)(90;10)]");
  ASSERT_TRUE(b->Execute(Image(img)));
  EXPECT_EQ(R("Count"), 2);
  EXPECT_EQ(R("BorderBlobs"), 0);
  b->ActiveBorderBlobs = true;
  ASSERT_TRUE(b->Execute(Image(img)));
  EXPECT_EQ(R("Count"), 1);
  EXPECT_EQ(R("BorderBlobs"), 1);
  cv::Mat inner(100, 100, CV_8U, cv::Scalar(0));
  cv::rectangle(inner, cv::Rect(50, 50, 10, 10), 255, cv::FILLED);
  ASSERT_TRUE(b->Execute(Image(inner)));
  EXPECT_EQ(R("BorderBlobs"), 0);
}

TEST_F(Blob3Test, HoleFilterAndLimits) {
  cv::Mat img(100, 100, CV_8U, cv::Scalar(0));
  cv::rectangle(img, cv::Rect(10, 10, 60, 60), 255, cv::FILLED);
  cv::rectangle(img, cv::Rect(20, 20, 5, 1), 0, cv::FILLED);   // hole of 5
  cv::rectangle(img, cv::Rect(40, 40, 10, 5), 0, cv::FILLED);  // hole of 50
  b->ActiveSmallHoleFilter = true;
  b->SmallHoleFilterArea = 10;
  ASSERT_TRUE(b->Execute(Image(img)));
  ASSERT_EQ(R("Count"), 1);
  EXPECT_EQ(R("HoleCount[1]"), 1);
  // the ignored hole is published beside the counted ones, as a run-time local value
  double ignored = -1;
  bool valid = false;
  ASSERT_TRUE(b->GetFloatValue("IgnoredHoles[1]", ignored, valid));
  EXPECT_TRUE(valid);
  EXPECT_EQ(ignored, 1);
  EXPECT_EQ(b->Results().IndexOf("IgnoredHoles[1]"), -1);
  EXPECT_NEAR(R("BlobArea[1]"), 3600 - 50, 1e-3);
  // hole-count minimum written as -1 reads as a huge unsigned number: every blob fails
  TVrkXXInifile store("x");
  b->WriteConfig(store, "S");
  store.WriteInteger("S.HoleCount", "Min", -1);
  store.WriteBool("S.HoleCount", "ActiveMin", true);
  b->ReadConfig(store, "S");
  ASSERT_TRUE(b->Execute(Image(img)));
  EXPECT_EQ(R("Count"), 0);
}

// Smoothing: the outer contour and the holes are measured smoothed, each as the library
// smooths that contour alone.
TEST_F(Blob3Test, SmoothedContoursAndHoles) {
  cv::Mat img(100, 120, CV_8U, cv::Scalar(0));
  cv::rectangle(img, cv::Rect(10, 10, 50, 40), 255, cv::FILLED);  // rows 10 … 49, columns 10 … 59
  cv::rectangle(img, cv::Rect(20, 20, 10, 10), 0, cv::FILLED);
  cv::rectangle(img, cv::Rect(40, 25, 8, 12), 0, cv::FILLED);
  cv::circle(img, {90, 70}, 12, 255, cv::FILLED);
  const int factor = 3;
  b->SmoothFactor = factor;
  ASSERT_TRUE(b->Execute(Image(img)));
  ASSERT_EQ(R("Count"), 2);
  // the same by hand: the blobs of the image, each contour smoothed on its own
  kravik::ArrState s = kravik::newArrState(0, 0, 0);
  kravik::_newArrChain(s);
  kravik::BlobSpace space;
  ASSERT_EQ(kravik::_initBlobSpace(s, &space), 1);
  void* image = kravik::matToArr(s, img, kravik::t::uint8);
  void* blobs = kravik::_imageBlobs(s, image, 128, 255, 8, &space);
  ASSERT_EQ(kravik::vecLen(blobs), 2);
  const kravik::Blob& square = kravik::vecData<kravik::Blob>(blobs)[0];  // first in raster order
  ASSERT_EQ(square.holes, 2);
  auto smoothed = [&](int k) { return kravik::_polygonSmooth(s, kravik::_blobPolygon(s, &square, k), factor); };
  const double outer = std::fabs(kravik::_polygonArea2f(s, smoothed(0)));
  const double holes = std::fabs(kravik::_polygonArea2f(s, smoothed(1))) + std::fabs(kravik::_polygonArea2f(s, smoothed(2)));
  EXPECT_LT(outer, 2000);  // smoothing cuts the corners
  EXPECT_NEAR(R("ContourArea[1]"), outer, 1e-3);
  EXPECT_NEAR(R("BlobArea[1]"), outer - holes, 1e-3);
  EXPECT_EQ(R("HoleCount[1]"), 2);
  XYfArr tuple;
  bool valid = false;
  ASSERT_TRUE(b->GetXYArrayValue("ContourTuple[1]", tuple, valid));
  void* expect = smoothed(0);
  ASSERT_EQ(tuple.size(), static_cast<size_t>(kravik::vecLen(expect)));
  for (size_t i = 0; i < tuple.size(); ++i) {
    EXPECT_NEAR(tuple[i].x, kravik::vecData<XYf>(expect)[i].x, 1e-4) << i;
    EXPECT_NEAR(tuple[i].y, kravik::vecData<XYf>(expect)[i].y, 1e-4) << i;
  }
  kravik::_deleteUnkept(s, 1);
  kravik::delArrState(s, nullptr);
}

TEST_F(Blob3Test, ManyBlobsAndSortOrders) {
  cv::Mat img(200, 400, CV_8U, cv::Scalar(0));
  for (int i = 0; i < 40; ++i) cv::rectangle(img, cv::Rect(5 + (i % 10) * 38, 5 + (i / 10) * 45, 10 + i % 7, 10), 255, cv::FILLED);
  ASSERT_TRUE(b->Execute(Image(img)));
  EXPECT_EQ(R("Count"), 40);
  EXPECT_EQ(b->Results().IndexOf("ContourArea[33]"), -1);
  const auto* all = dynamic_cast<const TXYfArrVectorItem*>(b->Results().FindItem("AllCenters"));
  ASSERT_TRUE(all);
  EXPECT_EQ(all->Values().size(), 40u);
  EXPECT_GE(R("ContourArea[1]"), R("ContourArea[2]"));
  b->SortOrder = 2;  // strictly by y (column), ascending
  ASSERT_TRUE(b->Execute(Image(img)));
  XYf c1, c2;
  bool v;
  b->GetPointValue("Center[1]", c1, v);
  b->GetPointValue("Center[2]", c2, v);
  EXPECT_LE(c1.y, c2.y);
  const std::vector<int> order = SortPointIndicesXY({{100, 50}, {104, 10}, {200, 5}}, 10);
  EXPECT_EQ(order, std::vector<int>({1, 0, 2}));
}

TEST_F(Blob3Test, CommandsAndRoundTrip) {
  std::string answer;
  TZylCmd set("SET;OBJECT=ROI;NUMBER=2;VALUE=[(1;1)(1;5)(5;5)]");
  ASSERT_TRUE(b->ExecuteCmd(set, answer));
  EXPECT_EQ(b->Polygons.Count(), 2);
  TZylCmd bad("GET;OBJECT=BLOBCONTOUR;NUMBER=33");
  EXPECT_FALSE(b->ExecuteCmd(bad, answer));
  b->SortOrder = 3;
  b->DistThreshold = 4;
  b->ActiveDecimation->Constant = true;
  TVrkXXInifile store("Tools");
  list.SaveTools(store, "Tools");
  TChecker other;
  ASSERT_TRUE(other.LoadTools(store, "Tools"));
  auto* c = dynamic_cast<TBlob3*>(other.FindTool("B3"));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->SortOrder, 3);
  EXPECT_EQ(c->DistThreshold, 4);
  EXPECT_TRUE(c->ActiveDecimation->Value());
  EXPECT_EQ(c->Polygons.Count(), 2);
}

}  // namespace
}  // namespace zyl
