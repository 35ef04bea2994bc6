// The plane fit on point clouds: the plane of the points in a rotated box, its normal line,
// counts and limits, the sampling and contrast filter of the region, its failures, its scene
// items and its reference along the normal.
#include <random>

#include "Geometry3DFixture.h"
#include "tools/geometry3d/PlaneFit3D.h"

namespace zyl::geo3dtest {
namespace {

class PlaneFit3DTest : public Geometry3DFixture {
 protected:
  // A grid of n × n points on z = height over ±40, noise and outliers as given.
  static std::vector<XYZf> Grid(int n, float height, float noise, int outlierEvery, unsigned seed = 1) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> e(-noise, noise), o(-45, 45);
    std::vector<XYZf> pts;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const float x = -40 + 80.0f * j / (n - 1), y = -40 + 80.0f * i / (n - 1);
        const bool out = outlierEvery > 0 && (i * n + j) % outlierEvery == 0;
        pts.push_back({x, y, out ? o(rng) : height + e(rng)});
      }
    return pts;
  }
  // An ordered cloud of XYZWVf points on z = height, fourth value = column · 10.
  void UseOrderedCloud(int rows, int cols, float height) {
    void* m = NewMatrAlign(GlobalArrState, kravik::t::XYZWVf, rows, cols);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c)
        matrRow<XYZWVf>(m, r)[c] = {static_cast<float>(c), static_cast<float>(r), height, c * 10.0f, 1};
    UseCloudArray(m);
  }
  // Ranked by RMS (the default), a sample must hold more points than a row of the grids
  // here, or a plane through one row would fit better than the grid's plane.
  TPlaneFit3D* AddFit(int minPoints = 60) {
    auto* t = Add<TPlaneFit3D>("PF");
    t->MinPoints->Constant = minPoints;
    t->MaxTries->Constant = 200;
    t->MaxDist->Constant = 0.1f;
    return t;
  }
};

TEST_F(PlaneFit3DTest, HorizontalPlaneInABox) {
  const std::vector<XYZf> pts = Grid(30, 5, 0.02f, 10);
  UseCloud(pts);
  TPlaneFit3D* t = AddFit();
  Run();
  ASSERT_TRUE(t->ReferenceValid) << Status(*t);
  const XYZWf e = Plane(*t, "Plane");
  EXPECT_TRUE(Near3(XYZf{e.x, e.y, e.z}, {0, 0, 1}, 1e-3));
  EXPECT_NEAR(e.w, -5, 0.01);
  EXPECT_EQ(Float(*t, "PointCount"), 900);
  // The grid's points and any outlier that fell within the inlier distance.
  int near = 0;
  for (XYZf p : pts) near += std::fabs(p.z - 5) <= 0.1f;
  EXPECT_NEAR(Float(*t, "FitCount"), near, 2);
  EXPECT_NEAR(Float(*t, "FitPercent"), Float(*t, "FitCount") / 9, 1e-9);
  EXPECT_LT(Float(*t, "RMS"), 0.02);
  EXPECT_EQ(Float(*t, "RANSACOK") + Float(*t, "RANSACBad"), 200);
  // The normal line starts on the plane below the centroid of all the box's points.
  Eigen::Vector3d c = Eigen::Vector3d::Zero();
  for (XYZf p : pts) c += E(p);
  c /= static_cast<double>(pts.size());
  const Lin3f n = Line(*t, "NormalLine");
  EXPECT_TRUE(Near3(n.p, {float(c.x()), float(c.y()), 5}, 0.01));
  EXPECT_TRUE(Near3(UnitXYZf(n.d), {0, 0, 1}, 1e-3));
  // Its reference: z along the normal, origin there.
  EXPECT_TRUE(Near3(FromOwn(*t, {0, 0, 0}), n.p, 0.01));
  EXPECT_TRUE(Near3(SubXYZf(FromOwn(*t, {0, 0, 1}), FromOwn(*t, {0, 0, 0})), {0, 0, 1}, 1e-3));
  // In the scene: 12 box edges, the points, the fitted points and the plane's square patch.
  EXPECT_EQ(scene.Named("PF.ROI").size(), 12u);
  ASSERT_EQ(scene.Named("PF.Points").size(), 1u);
  EXPECT_EQ(scene.Named("PF.Points")[0]->points.size(), 900u);
  EXPECT_FALSE(scene.Named("PF.Points")[0]->visible);
  EXPECT_EQ(scene.Named("PF.FittedPoints")[0]->points.size(), Float(*t, "FitCount"));
  ASSERT_EQ(scene.Named("PF.Plane").size(), 1u);
  const std::vector<XYZf>& patch = scene.Named("PF.Plane")[0]->points;
  ASSERT_EQ(patch.size(), 4u);
  EXPECT_TRUE(scene.Named("PF.Plane")[0]->polyline);
  EXPECT_FALSE(scene.Named("PF.Plane")[0]->closed);  // an open polyline
  for (XYZf p : patch) {
    EXPECT_NEAR(std::fabs(p.x), 50, 0.05);
    EXPECT_NEAR(std::fabs(p.y), 50, 0.05);
    EXPECT_NEAR(p.z, 5, 0.01);
  }
  EXPECT_GT(std::atan2(patch[0].y, patch[0].x), std::atan2(patch[1].y, patch[1].x));  // descending angle
}

// The box turned and moved: the points inside it counted as an independent test counts them.
TEST_F(PlaneFit3DTest, RotatedBoxSelectsItsPoints) {
  const std::vector<XYZf> pts = Grid(30, 0, 0.01f, 0);
  UseCloud(pts);
  TPlaneFit3D* t = AddFit();
  t->Center->X->Constant = 10;
  t->Angle->Z->Constant = 30;
  t->Size->X->Constant = 40;
  t->Size->Y->Constant = 20;
  Run();
  ASSERT_TRUE(t->ReferenceValid) << Status(*t);
  const Eigen::Matrix3d Rz = Eigen::AngleAxisd(30 * 0.017453292519943295, Eigen::Vector3d::UnitZ()).toRotationMatrix();
  int inside = 0;
  for (XYZf p : pts) {
    const Eigen::Vector3d q = Rz.transpose() * (E(p) - Eigen::Vector3d(10, 0, 0));  // into the box
    inside += std::fabs(q.x()) <= 20 && std::fabs(q.y()) <= 10 && std::fabs(q.z()) <= 50;
  }
  EXPECT_EQ(Float(*t, "PointCount"), inside);
  EXPECT_NEAR(std::fabs(Plane(*t, "Plane").z), 1, 1e-3);
}

TEST_F(PlaneFit3DTest, SamplingAndContrast) {
  UseOrderedCloud(20, 30, 2);
  TPlaneFit3D* t = AddFit();
  struct Case {
    int decimation;
    bool contrast;
    float min, max;
    int count;
  } cases[] = {
      {1, false, 0, 0, 600},
      {2, false, 0, 0, 150},   // rows and columns 0, 2, 4, … below (count div 2)·2
      {1, true, 50, 140, 200},  // columns 5 … 14 by their fourth value
  };
  for (const Case& c : cases) {
    t->Decimation->Constant = c.decimation;
    t->ActiveContrast->Constant = c.contrast;
    t->Contrast->X->Constant = c.min;
    t->Contrast->Y->Constant = c.max;
    Run();
    ASSERT_TRUE(t->ReferenceValid) << Status(*t);
    EXPECT_EQ(Float(*t, "PointCount"), c.count);
  }
}

// Decimation takes whole steps only: of 21 × 31 points rows 0 … 18 and columns 0 … 28 at
// step 2; of 401 unordered points every 4th of the first 400.
TEST_F(PlaneFit3DTest, DecimationTakesWholeSteps) {
  UseOrderedCloud(21, 31, 2);
  TPlaneFit3D* t = AddFit();
  t->Decimation->Constant = 2;
  Run();
  ASSERT_TRUE(t->ReferenceValid) << Status(*t);
  EXPECT_EQ(Float(*t, "PointCount"), 10 * 15);
  std::vector<XYZf> pts = Grid(20, 1, 0, 0);
  pts.push_back({0, 0, 1});
  UseCloud(pts);
  Run();
  ASSERT_TRUE(t->ReferenceValid) << Status(*t);
  EXPECT_EQ(Float(*t, "PointCount"), 100);
}

TEST_F(PlaneFit3DTest, UnorderedSamplingAndNoContrastOnXYZf) {
  UseCloud(Grid(20, 1, 0, 0));
  TPlaneFit3D* t = AddFit();
  t->Decimation->Constant = 2;
  t->ActiveContrast->Constant = true;  // an XYZf cloud has no fourth value to filter by
  t->Contrast->X->Constant = 100;
  Run();
  ASSERT_TRUE(t->ReferenceValid) << Status(*t);
  EXPECT_EQ(Float(*t, "PointCount"), 100);  // every 4th of 400
}

TEST_F(PlaneFit3DTest, AcceptanceLimits) {
  // 60 of 100 points on the plane z = 0, 40 far from it inside the box.
  std::vector<XYZf> pts;
  for (int i = 0; i < 100; ++i)
    pts.push_back({static_cast<float>(i % 10) * 5, static_cast<float>(i / 10) * 5, i < 60 ? 0.0f : 20.0f + i});
  UseCloud(pts);
  TPlaneFit3D* t = AddFit(40);
  t->Size->Z->Constant = 400;
  t->ActiveMinFitPct->Constant = true;
  for (float pct : {60.0f, 60.5f}) {
    t->MinFitPct->Constant = pct;
    Run();
    EXPECT_EQ(Float(*t, "FitCount"), 60);
    EXPECT_EQ(t->ReferenceValid, pct == 60.0f);
    bool valid = true;
    Plane(*t, "Plane", &valid);
    EXPECT_EQ(valid, pct == 60.0f);  // published, its valid flag the pass
  }
  t->ActiveMinFitPct->Constant = false;
  t->ActiveMinFitPts->Constant = true;
  t->MinFitPts->Constant = 61;
  Run();
  EXPECT_FALSE(t->ReferenceValid);
}

TEST_F(PlaneFit3DTest, FailuresAndTheirTexts) {
  TPlaneFit3D* t = AddFit();
  Run();  // a plain image
  EXPECT_EQ(Status(*t), "No image, or wrong image format");
  UseCloud({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {500, 500, 500}});
  t->MinPoints->Constant = 3;
  Run();
  EXPECT_EQ(Status(*t), "No planes found");  // three points in the box
  t->Center->X->Constant = 1000;
  Run();
  EXPECT_EQ(Status(*t), "No points in ROI");
  t->Decimation->Constant = 0;
  Run();
  EXPECT_EQ(Status(*t), "One or more invalid input parameters");
  ExpectCleanResults(*t);
}

// A plane below the box centre with its normal found pointing down is published with c ≥ 0,
// and with the direction test the plane must face the asked direction.
TEST_F(PlaneFit3DTest, PublishedNormalFacesUpAndTheDirectionTest) {
  UseCloud(Grid(20, -5, 0.01f, 0));
  TPlaneFit3D* t = AddFit();
  t->ActiveDirection->Constant = true;
  t->Direction->Z->Constant = -1;
  Run();
  ASSERT_TRUE(t->ReferenceValid) << Status(*t);
  const XYZWf e = Plane(*t, "Plane");
  EXPECT_TRUE(Near3(XYZf{e.x, e.y, e.z}, {0, 0, 1}, 1e-3));
  EXPECT_NEAR(Plane(*t, "Plane").w, 5, 0.01);
  EXPECT_LT(Float(*t, "AngleDeviation"), 1);
  t->Direction->X->Constant = 1;
  t->Direction->Z->Constant = 0;
  Run();
  EXPECT_EQ(Status(*t), "No planes found");
}

}  // namespace
}  // namespace zyl::geo3dtest
