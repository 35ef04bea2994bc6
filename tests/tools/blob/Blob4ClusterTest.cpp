// Blob4's proximity filter, clusters and classification on drawn squares and discs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "tests/support/ToolChecks.h"
#include "tests/tools/blob/Blob4Fixture.h"

namespace zyl {
namespace {

class Blob4Cluster : public test::Blob4Fixture {
 protected:
  // A square of side s with its top-left pixel at (row, col).
  static void Square(cv::Mat& img, int row, int col, int s) { img(cv::Rect(col, row, s, s)).setTo(255); }
  // The feature values of blob i as the frame's reference dialog reads them.
  std::vector<float> Features(int i) const {
    std::vector<float> v;
    for (const char* n : {"ContourArea", "BlobArea", "HoleCount", "HoleArea", "Intensity", "Circularity", "AxisRatio",
                          "Angle", "Length", "Width", "Volume"})
      v.push_back(static_cast<float>(V(std::string(n) + "[" + std::to_string(i) + "]")));
    const XYf c = P("Center", i);
    v.push_back(c.x);
    v.push_back(c.y);
    for (const char* n : {"CenterDistance", "StdIntensity", "MinValue", "MaxValue", "AlignedLengthX", "AlignedWidthY",
                          "ContourSmooth"})
      v.push_back(static_cast<float>(V(std::string(n) + "[" + std::to_string(i) + "]")));
    return v;
  }
};

TEST_F(Blob4Cluster, ProximityKeepsTheLargerOrTheSmallerBlob) {
  struct Case {
    std::vector<int> sides;  // squares along a row, 40 apart centre to centre
    int keep;
    std::vector<int> areas;  // of the blobs left, largest first
  } cases[] = {
      {{6, 10}, 0, {100}},
      {{6, 10}, 1, {36}},
      {{4, 6, 10}, 0, {100}},      // going up in area both smaller ones go
      {{8, 8}, 0, {64}},           // equal areas: one of them goes
      {{8, 8, 8}, 1, {64, 64}},    // the middle one goes, the outer two are 80 apart
  };
  for (const Case& c : cases) {
    cv::Mat img = cv::Mat::zeros(60, 200, CV_8U);
    for (size_t k = 0; k < c.sides.size(); ++k)
      Square(img, 30 - c.sides[k] / 2, 20 + 40 * static_cast<int>(k) - c.sides[k] / 2, c.sides[k]);
    b->ProximityActive->Constant = true;
    b->Proximity->Constant = 50;
    b->ProximityKeep->Constant = c.keep;
    ASSERT_TRUE(Run(img));
    ASSERT_EQ(R("Count"), static_cast<double>(c.areas.size())) << c.sides.size() << " keep " << c.keep;
    for (size_t k = 0; k < c.areas.size(); ++k) EXPECT_EQ(R("BlobArea", static_cast<int>(k) + 1), c.areas[k]);
    // the totals follow the filter
    double total = 0;
    for (int a : c.areas) total += a;
    EXPECT_EQ(R("TotalBlobArea"), total);
  }
}

TEST_F(Blob4Cluster, ChainedBlobsFormOneClusterThatReplacesOrJoinsThem) {
  // A, B and C 8 pixels apart edge to edge (A to C 26), D far away
  cv::Mat img = cv::Mat::zeros(100, 200, CV_8U);
  Square(img, 20, 20, 10);
  Square(img, 20, 38, 10);
  Square(img, 20, 56, 10);
  Square(img, 70, 150, 6);
  b->ClusterBlobs->Constant = true;
  b->ClusterDistance->Constant = 10;
  ASSERT_TRUE(Run(img));
  ASSERT_EQ(R("Count"), 2);
  EXPECT_EQ(V("Clustered[1]"), 1);
  // the cluster is the convex hull of its blobs: rows 19.5 … 29.5, columns 19.5 … 65.5
  EXPECT_DOUBLE_EQ(R("ContourArea", 1), 10 * 46);
  EXPECT_DOUBLE_EQ(R("MaxClusteredArea"), 10 * 46);
  EXPECT_DOUBLE_EQ(R("Length", 1), 46);
  EXPECT_NEAR(R("Intensity", 1), 255.0 * 30 / 46, 1e-3);
  EXPECT_DOUBLE_EQ(R("ContourSmooth", 1), 1);
  // the lone blob stays a plain blob
  EXPECT_EQ(V("Clustered[2]"), 0);
  EXPECT_EQ(R("BlobArea", 2), 36);
  // the totals are taken before clustering
  EXPECT_EQ(R("TotalBlobArea"), 300 + 36);
  // added beside its blobs
  b->ClusterType->Constant = 1;
  ASSERT_TRUE(Run(img));
  EXPECT_EQ(R("Count"), 5);
  // by centre distance (18 apart) the blobs stay apart
  b->ClusterByCenter->Constant = true;
  ASSERT_TRUE(Run(img));
  EXPECT_EQ(R("Count"), 4);
  EXPECT_DOUBLE_EQ(R("MaxClusteredArea"), 100);
  // the cluster stage limits apply to clusters and blobs alike
  b->ClusterByCenter->Constant = false;
  b->ClusterType->Constant = 0;
  for (int g : {TBlob4::lgCContourArea, TBlob4::lgCIntensity}) {
    for (TBlob4Limit& l : b->Limits) l.ActiveMin->Constant = false;
    b->Limits[g].ActiveMin->Constant = true;
    static_cast<TDynFloat*>(b->Limits[g].Min)->Constant = g == TBlob4::lgCIntensity ? 200 : 100;
    ASSERT_TRUE(Run(img));
    EXPECT_EQ(R("Count"), 1) << TBlob4::LimitKey(g);
    EXPECT_EQ(V("Clustered[1]"), g == TBlob4::lgCIntensity ? 0 : 1);
  }
}

TEST_F(Blob4Cluster, BlobsInsideAClusterHullGo) {
  // eight squares on a circle of radius 60, chained by centre distances of 46
  auto ring = [] {
    cv::Mat img = cv::Mat::zeros(200, 200, CV_8U);
    for (int k = 0; k < 8; ++k) {
      const double a = k * M_PI / 4;
      Square(img, static_cast<int>(std::lround(100 + 60 * std::sin(a))) - 3, static_cast<int>(std::lround(100 + 60 * std::cos(a))) - 3, 6);
    }
    return img;
  };
  b->ClusterBlobs->Constant = true;
  b->ClusterByCenter->Constant = true;
  b->ClusterDistance->Constant = 50;
  b->ClusterType->Constant = 0;
  // a square at the centre, 60 from every member: inside the hull, it goes
  cv::Mat inside = ring();
  Square(inside, 97, 97, 6);
  ASSERT_TRUE(Run(inside));
  ASSERT_EQ(R("Count"), 1);
  EXPECT_EQ(V("Clustered[1]"), 1);
  // a bar through the centre between the squares, its ends outside the hull: it stays unless
  // blobs are judged by their centre alone
  cv::Mat bar = ring();
  const double a = M_PI / 8;
  cv::line(bar, {static_cast<int>(100 - 72 * std::sin(a)), static_cast<int>(100 - 72 * std::cos(a))},
           {static_cast<int>(100 + 72 * std::sin(a)), static_cast<int>(100 + 72 * std::cos(a))}, 255, 3);
  ASSERT_TRUE(Run(bar));
  EXPECT_EQ(R("Count"), 2);
  b->EliminateByCenter->Constant = true;
  ASSERT_TRUE(Run(bar));
  EXPECT_EQ(R("Count"), 1);
}

TEST_F(Blob4Cluster, ClusteringOutOfTimeReportsTheBlobsAsFound) {
  // a grid of 900 squares, all chained
  cv::Mat img = cv::Mat::zeros(300, 300, CV_8U);
  for (int r = 0; r < 30; ++r)
    for (int c = 0; c < 30; ++c) Square(img, 2 + 10 * r, 2 + 10 * c, 4);
  b->ClusterBlobs->Constant = true;
  b->ClusterByCenter->Constant = true;
  b->ClusterDistance->Constant = 11;
  b->ActiveMaxClusterTime->Constant = true;
  b->MaxClusterTime->Constant = 0.001f;
  ASSERT_TRUE(Run(img));
  EXPECT_EQ(R("ClusterTimeout"), 1);
  EXPECT_EQ(R("MaxClusteredArea"), 0);
  EXPECT_EQ(R("Count"), 900);
  EXPECT_EQ(V("Clustered[1]"), 0);
}

TEST_F(Blob4Cluster, ClassesOfTaughtShapes) {
  // three squares (the last a little larger) and two discs
  cv::Mat img = cv::Mat::zeros(120, 300, CV_8U);
  for (int k = 0; k < 3; ++k) Square(img, 20, 20 + 60 * k, k == 2 ? 21 : 20);
  for (int k = 0; k < 2; ++k) cv::circle(img, {50 + 90 * k, 85}, 13, 255, cv::FILLED);
  TFeatureList& f = b->Features();
  // an empty classifier refuses nothing (its constraints off)
  f.ConstraintsActive = false;
  ASSERT_TRUE(Run(img));
  ASSERT_EQ(R("Count"), 5);
  EXPECT_EQ(S("Classification", 1), "");
  const int square = BlobAt(29.5, 29.5), disc = BlobAt(85, 50);
  f.AddClass("Square")->AddReference(Features(square), "001");
  f.AddClass("Disc")->AddReference(Features(disc), "001");
  b->DominantDef->Constant = 1;
  ASSERT_TRUE(Run(img));
  ASSERT_EQ(R("Count"), 5);
  for (int i = 1; i <= 5; ++i) {
    const bool isSquare = R("ContourArea", i) < 480;
    EXPECT_EQ(S("Classification", i), isSquare ? "Square" : "Disc") << i;
    // squares and discs have no axis of their own, wherever they lie
    EXPECT_EQ(R("Angle", i), 0) << i;
  }
  std::string dominant, second;
  bool valid = false;
  b->GetStringValue("DominantClass", dominant, valid);
  b->GetStringValue("DominantClass2", second, valid);
  EXPECT_EQ(dominant, "Square");
  EXPECT_EQ(R("DominantValue"), 3);
  EXPECT_EQ(second, "Disc");
  EXPECT_EQ(R("DominantValue2"), 2);
  EXPECT_NEAR(R("DominantSeparation"), 20 * std::log10(3.0 / 2.0), 1e-4);
  // by area: three squares of 400 against two discs
  b->DominantDef->Constant = 0;
  ASSERT_TRUE(Run(img));
  EXPECT_EQ(R("DominantValue"), 400 + 400 + 441);
  // a distance limit no blob meets: refused with the constraints on …
  f.MaxDistanceActive = true;
  f.MaxDistance = -1;
  f.ConstraintsActive = true;
  ASSERT_TRUE(Run(img));
  EXPECT_EQ(R("Count"), 0);
  // … and described as invalid with them off
  f.ConstraintsActive = false;
  b->Visible = true;
  ASSERT_TRUE(Run(img));
  EXPECT_EQ(R("Count"), 5);
  EXPECT_EQ(test::CountOverlayItems(*b, "Description (invalid).1"), 1);
  EXPECT_EQ(test::CountOverlayItems(*b, "Description.1"), 0);
  // the reference dialog's view: only the refused blobs (the larger square, the one blob not
  // at distance 0 from a reference)
  f.ConstraintsActive = true;
  f.MaxDistance = 0.001f;
  b->ShowRejectedOnly = true;
  ASSERT_TRUE(Run(img));
  ASSERT_EQ(R("Count"), 1);
  EXPECT_EQ(R("ContourArea", 1), 441);
  b->ShowRejectedOnly = false;
  ASSERT_TRUE(Run(img));
  EXPECT_EQ(R("Count"), 4);
}

TEST_F(Blob4Cluster, DescriptionsAndIndexTexts) {
  cv::Mat img = cv::Mat::zeros(60, 60, CV_8U);
  Square(img, 10, 10, 10);
  ASSERT_TRUE(Run(img));
  TOverlay* o = b->Overlay();
  ASSERT_TRUE(o);
  auto* d = dynamic_cast<TOverlayText*>(o->FindItem("Description.1"));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->text, "1:");
  EXPECT_EQ(d->textColor, b->OverlayItemColor("Description"));
  auto* index = dynamic_cast<TOverlayText*>(o->FindItem("Index"));
  ASSERT_TRUE(index);
  EXPECT_EQ(index->text, "  1");
  EXPECT_TRUE(o->FindItem("AllContours.1"));
  EXPECT_TRUE(o->FindItem("Contour"));
  // highlighting draws the chosen blob thick
  ASSERT_TRUE(b->HighlightBlob(1));
  EXPECT_EQ(dynamic_cast<TOverlayPolygon*>(o->FindItem("AllContours.1"))->edgeWidth, 5);
  // fewer blobs drawn than found
  Square(img, 40, 40, 6);
  b->ActiveLimitVisCount->Constant = true;
  b->LimitVisCount->Constant = 1;
  ASSERT_TRUE(Run(img));
  EXPECT_EQ(R("Count"), 2);
  EXPECT_FALSE(o->FindItem("AllContours.2"));
  EXPECT_EQ(R("BlobArea", 2), 36);
}

}  // namespace
}  // namespace zyl
