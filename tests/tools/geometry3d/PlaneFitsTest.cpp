// The plane fits: RANSAC on noisy points with outliers (within the noise of the truth, the
// same plane every run), least squares against Eigen's SVD plane, the three-point plane, the
// candidate test's limits and the trees they answer.
#include <random>

#include "Geometry3DFixture.h"
#include "platform/kravik/KravikInternal.h"
#include "tools/geometry3d/PlaneFits.h"

namespace zyl::geo3dtest {
namespace {

struct Cloud {
  std::vector<XYZf> points;
  Eigen::Vector3d normal;
  double d;  // normal·p + d = 0
};

// n points on the plane normal·p + d = 0 within ±noise (uniform), of which a share are
// outliers spread over a cube of ±range.
Cloud NoisyPlane(Eigen::Vector3d normal, double d, int n, double noise, double outliers, unsigned seed,
                 double range = 50) {
  normal.normalize();
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-range, range), e(-noise, noise), pick(0, 1);
  const Eigen::Vector3d a = normal.unitOrthogonal(), b = normal.cross(a);
  Cloud c{{}, normal, d};
  for (int i = 0; i < n; ++i) {
    Eigen::Vector3d p;
    if (pick(rng) < outliers)
      p = {u(rng), u(rng), u(rng)};
    else
      p = -d * normal + u(rng) * a + u(rng) * b + e(rng) * normal;
    c.points.push_back(F(p));
  }
  return c;
}

class PlaneFitsTest : public ::testing::Test {
 protected:
  void* Vec(const std::vector<XYZf>& pts) {
    void* v = NewVecAlign(state, kravik::t::XYZf, static_cast<int>(pts.size()));
    std::copy(pts.begin(), pts.end(), vecData<XYZf>(v));
    return v;
  }
  // The plane's angle to the truth (degrees, either sign) and its offset along the normal.
  static void ExpectNear(XYZWf e, const Cloud& c, double degrees, double offset) {
    Eigen::Vector3d n(e.x, e.y, e.z);
    EXPECT_NEAR(n.norm(), 1, 1e-5);
    const double sign = n.dot(c.normal) < 0 ? -1 : 1;
    EXPECT_LT(std::acos(std::min(1.0, sign * n.dot(c.normal))) * 57.29577951308232, degrees);
    EXPECT_NEAR(sign * e.w, c.d, offset);
  }
  ArrState state = GlobalArrState;
  ArrScope scope{GlobalArrState};
  TPlaneCandidateTest open;  // every limit off
};

TEST_F(PlaneFitsTest, RansacFindsThePlaneWithinTheNoiseAndRepeatsItself) {
  const struct {
    const char* what;
    Eigen::Vector3d normal;
    double d;
  } cases[] = {{"tilted, far", {0.3, -0.2, 1}, -40},
               {"through the origin", {1, 1, 1}, 0},
               {"near the origin", {0, 0, 1}, -0.0004},
               {"vertical", {1, 0, 0}, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Cloud cloud = NoisyPlane(c.normal, c.d, 2000, 0.05, 0.15, 3);
    void* pts = Vec(cloud.points);
    void* tree = FitPlaneRansac(state, pts, 200, 150, 0.2f, 1.0f, open);
    ASSERT_TRUE(tree);
    TPlaneFit fit, again;
    ASSERT_TRUE(ReadPlaneFit(tree, fit));
    ExpectNear(fit.Plane, cloud, 0.1, 0.02);
    EXPECT_LT(fit.Rms, 0.05);
    // About the 85 % on the plane are fitted, and no outlier far from it.
    EXPECT_GT(fit.Fitted.size(), 1600u);
    EXPECT_LT(fit.Fitted.size(), 1800u);
    for (uint32_t i : fit.Fitted) EXPECT_LT(std::fabs(E(cloud.points[i]).dot(cloud.normal) + cloud.d), 0.21);
    EXPECT_TRUE(std::is_sorted(fit.Fitted.begin(), fit.Fitted.end()));
    EXPECT_EQ(fit.Ok + fit.Bad, 200);
    EXPECT_GE(fit.Better, 1);
    ASSERT_TRUE(ReadPlaneFit(FitPlaneRansac(state, pts, 200, 150, 0.2f, 1.0f, open), again));
    EXPECT_EQ(again.Plane.x, fit.Plane.x);
    EXPECT_EQ(again.Plane.w, fit.Plane.w);
    EXPECT_EQ(again.Ok, fit.Ok);
    EXPECT_EQ(again.Bad, fit.Bad);
    EXPECT_EQ(again.Better, fit.Better);
    EXPECT_EQ(again.Fitted, fit.Fitted);
  }
}

// Ranked by count alone (ω = 0) the search still lands on the plane; a weight mix as well.
TEST_F(PlaneFitsTest, RankingByCountOrByAMix) {
  const Cloud cloud = NoisyPlane({0, 1, 2}, -7, 1500, 0.05, 0.15, 11);
  void* pts = Vec(cloud.points);
  for (float w : {0.0f, 0.5f}) {
    SCOPED_TRACE(w);
    TPlaneFit fit;
    ASSERT_TRUE(ReadPlaneFit(FitPlaneRansac(state, pts, 150, 100, 0.2f, w, open), fit));
    ExpectNear(fit.Plane, cloud, 0.15, 0.03);
  }
}

TEST_F(PlaneFitsTest, RansacAnswersNothingWhereNoPlaneResults) {
  const Cloud cloud = NoisyPlane({0, 0, 1}, -5, 300, 0.01, 0, 5);
  void* pts = Vec(cloud.points);
  EXPECT_EQ(FitPlaneRansac(state, Vec({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), 100, 1, 1, 1, open), nullptr);
  EXPECT_EQ(FitPlaneRansac(state, pts, 0, 10, 0.1f, 1, open), nullptr);
  EXPECT_EQ(FitPlaneRansac(state, pts, -3, 10, 0.1f, 1, open), nullptr);
  EXPECT_EQ(FitPlaneRansac(state, pts, 50, 301, 0.1f, 1, open), nullptr);  // never enough inliers
  // Five scattered points: every sample holds only its own three, fewer than four.
  EXPECT_EQ(FitPlaneRansac(state, Vec({{0, 0, 0}, {10, 0, 1}, {0, 10, 2}, {10, 10, 9}, {5, 5, -8}}), 50, 3, 0.01f, 1, open),
            nullptr);
  EXPECT_EQ(kravik::_errStr(state), nullptr);
}

// Three points on one line span no plane: such samples are refused, so points on a grid of
// lines (a scanned cloud) still give their plane, not a fit of everything.
TEST_F(PlaneFitsTest, CollinearSamplesDoNotWin) {
  std::vector<XYZf> pts;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 30; ++c) pts.push_back({static_cast<float>(c), static_cast<float>(r), 2});
  for (int k = 0; k < 20; ++k) pts.push_back({static_cast<float>(k), 1.5f, 40.0f + k});  // off the plane
  TPlaneFit fit;
  ASSERT_TRUE(ReadPlaneFit(FitPlaneRansac(state, Vec(pts), 300, 50, 0.01f, 1, open), fit));
  EXPECT_NEAR(std::fabs(fit.Plane.z), 1, 1e-5);
  EXPECT_NEAR(std::fabs(fit.Plane.w), 2, 1e-4);
  EXPECT_EQ(fit.Fitted.size(), 120u);
}

TEST_F(PlaneFitsTest, CandidateTestLimits) {
  const XYZWf plane{0, 0, 1, -5};  // z = 5
  struct Case {
    const char* what;
    TPlaneCandidateTest test;
    bool accepted;
  };
  auto with = [](auto set) {
    TPlaneCandidateTest t;
    set(t);
    return t;
  };
  const Case cases[] = {
      {"no limits", {}, true},
      {"min origin 5 (equal)", with([](auto& t) { t.UseMinOriginDist = true, t.MinOriginDist = 5; }), true},
      {"min origin 6", with([](auto& t) { t.UseMinOriginDist = true, t.MinOriginDist = 6; }), false},
      {"max origin 4", with([](auto& t) { t.UseMaxOriginDist = true, t.MaxOriginDist = 4; }), false},
      {"max point 1 near the point", with([](auto& t) { t.UseMaxPointDist = true, t.MaxPointDist = 1, t.Point = {3, 3, 5.5f}; }), true},
      {"min point 1 near the point", with([](auto& t) { t.UseMinPointDist = true, t.MinPointDist = 1, t.Point = {3, 3, 5.5f}; }), false},
      {"direction along", with([](auto& t) { t.UseDirection = true, t.MaxAngleDeviation = 5, t.Direction = {0, 0.05f, 2}; }), true},
      {"direction against", with([](auto& t) { t.UseDirection = true, t.MaxAngleDeviation = 5, t.Direction = {0, 0, -1}; }), false},
      {"direction off by 10 degrees", with([](auto& t) { t.UseDirection = true, t.MaxAngleDeviation = 9.9f, t.Direction = {0, std::sin(0.1745329f), std::cos(0.1745329f)}; }), false},
  };
  for (const Case& c : cases) EXPECT_EQ(AcceptPlaneCandidate(plane, c.test), c.accepted) << c.what;
  TPlaneCandidateTest t;
  t.Direction = {0, 0, -3};
  EXPECT_NEAR(MeasurePlane(plane, t).AngleDeviation, 180, 1e-3);
  EXPECT_NEAR(MeasurePlane(plane, t).OriginDist, 5, 1e-6);
}

// With the direction test on, the search keeps the plane with the normal the test asks for,
// whichever side the least-squares refit first gives.
TEST_F(PlaneFitsTest, DirectionTestKeepsTheAskedSide) {
  const Cloud cloud = NoisyPlane({0, 0, 1}, 5, 800, 0.02, 0.1, 21);  // z = −5
  void* pts = Vec(cloud.points);
  for (float dz : {1.0f, -1.0f}) {
    SCOPED_TRACE(dz);
    TPlaneCandidateTest t;
    t.UseDirection = true;
    t.MaxAngleDeviation = 5;
    t.Direction = {0, 0, dz};
    TPlaneFit fit;
    ASSERT_TRUE(ReadPlaneFit(FitPlaneRansac(state, pts, 200, 100, 0.1f, 1, t), fit));
    EXPECT_NEAR(fit.Plane.z, dz, 1e-3);
    EXPECT_LT(fit.AngleDeviation, 1);
  }
}

TEST_F(PlaneFitsTest, LeastSquaresIsTheSvdPlane) {
  const Cloud cloud = NoisyPlane({0.2, 0.5, -1}, 3, 400, 0.3, 0, 8);
  TPlaneFit fit;
  ASSERT_TRUE(ReadPlaneFit(FitPlaneLeastSquares(state, Vec(cloud.points), false, 0), fit));
  // Independent: the right singular vector of the smallest singular value of the centred points.
  Eigen::MatrixXd A(cloud.points.size(), 3);
  for (size_t i = 0; i < cloud.points.size(); ++i) A.row(static_cast<int>(i)) = E(cloud.points[i]).transpose();
  const Eigen::RowVector3d c = A.colwise().mean();
  A.rowwise() -= c;
  Eigen::JacobiSVD<Eigen::MatrixXd> svd(A, Eigen::ComputeThinV);
  Eigen::Vector3d n = svd.matrixV().col(2);
  double d = -n.dot(c.transpose());
  if (n.dot(Eigen::Vector3d(fit.Plane.x, fit.Plane.y, fit.Plane.z)) < 0) n = -n, d = -d;
  EXPECT_TRUE(Near3(XYZf{fit.Plane.x, fit.Plane.y, fit.Plane.z}, F(n), 1e-5));
  EXPECT_NEAR(fit.Plane.w, d, 1e-4);
  EXPECT_NEAR(fit.Rms, std::sqrt(svd.singularValues()(2) * svd.singularValues()(2) / cloud.points.size()), 1e-4);
  EXPECT_EQ(fit.Fitted.size(), cloud.points.size());
}

TEST_F(PlaneFitsTest, LeastSquaresDropsFarPointsOrGivesNothing) {
  std::vector<XYZf> pts;
  for (int i = 0; i < 9; ++i) pts.push_back({static_cast<float>(50 * (i % 3)), static_cast<float>(50 * (i / 3)), 0});
  pts.push_back({50, 50, 20});  // far from the plane z = 0 of the others
  TPlaneFit all, near;
  ASSERT_TRUE(ReadPlaneFit(FitPlaneLeastSquares(state, Vec(pts), false, 0), all));
  EXPECT_GT(all.Rms, 1);
  EXPECT_EQ(all.Fitted.size(), 10u);
  ASSERT_TRUE(ReadPlaneFit(FitPlaneLeastSquares(state, Vec(pts), true, 10), near));
  EXPECT_EQ(near.Fitted, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_NEAR(near.Rms, 0, 1e-5);
  EXPECT_NEAR(std::fabs(near.Plane.z), 1, 1e-5);
  EXPECT_EQ(FitPlaneLeastSquares(state, Vec(pts), true, 0.001f), nullptr);  // every point too far
  EXPECT_EQ(FitPlaneLeastSquares(state, Vec({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), false, 0), nullptr);
}

TEST_F(PlaneFitsTest, ThreePointPlane) {
  struct Case {
    const char* what;
    std::vector<XYZf> points;
    bool plane;
  } cases[] = {{"through the origin", {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, true},
               {"near the origin", {{1, 0, 0.0001f}, {0, 1, 0.0001f}, {0, 0, 0.0001f}}, true},
               {"away", {{1, 0, 3}, {0, 1, 3}, {0, 0, 4}}, true},
               {"on one line", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, false},
               {"four points", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    void* tree = PlaneFromThreePoints(state, Vec(c.points));
    ASSERT_EQ(tree != nullptr, c.plane);
    if (!tree) continue;
    TPlaneFit fit;
    ASSERT_TRUE(ReadPlaneFit(tree, fit));
    EXPECT_EQ(fit.Rms, 0);
    EXPECT_EQ(fit.Fitted, (std::vector<uint32_t>{0, 1, 2}));
    for (XYZf p : c.points) EXPECT_NEAR(fit.Plane.x * p.x + fit.Plane.y * p.y + fit.Plane.z * p.z + fit.Plane.w, 0, 1e-6);
  }
}

// The trees live in the caller's scope and go with it; the fits' temporaries go at once.
TEST_F(PlaneFitsTest, TreesLiveInTheCallersScopeAndTemporariesDoNot) {
  const Cloud cloud = NoisyPlane({1, 0, 0}, 0, 200, 0.01, 0.1, 2);
  void* pts = Vec(cloud.points);
  const long before = kravik::detail::liveArrays();
  {
    ArrScope inner(state);
    TPlaneFit fit;
    ASSERT_TRUE(ReadPlaneFit(FitPlaneRansac(state, pts, 50, 50, 0.05f, 1, open), fit));
    EXPECT_EQ(kravik::detail::liveArrays() - before, 1 + 12 + 1);  // the tree, its children, the index vector
    ASSERT_TRUE(FitPlaneLeastSquares(state, pts, true, 0.5f));
    EXPECT_EQ(kravik::detail::liveArrays() - before, 14 + 1 + 4 + 1);
    EXPECT_EQ(FitPlaneRansac(state, pts, 50, 500, 0.05f, 1, open), nullptr);
    EXPECT_EQ(kravik::detail::liveArrays() - before, 20);
  }
  EXPECT_EQ(kravik::detail::liveArrays(), before);
}

}  // namespace
}  // namespace zyl::geo3dtest
