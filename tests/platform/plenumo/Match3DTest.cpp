// 3D template matching: the grid search finds a template moved within its grid, ICP refines
// a cloud moved by a known pose to within 0.01 units and 0.05°, at least as close as Open3D's
// point-to-point registration from the same start; failures are said, never answered as a
// pose.
#include "PlenumoFixture.h"
#include "platform/plenumo/PlenumoMatch3D.h"

#ifdef ZYL_HAVE_OPEN3D
#include <open3d/geometry/PointCloud.h>
#include <open3d/pipelines/registration/Registration.h>
#endif

namespace zyl::plenumotest {
namespace {

using namespace zyl::plenumo;

// A bumpy patch: no symmetry that would let a turned copy fit as well.
std::vector<XYZf> Patch(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-20, 20);
  std::vector<XYZf> pts;
  for (int i = 0; i < n; ++i) {
    const double x = u(rng), y = u(rng) * 0.7;
    pts.push_back(F({x, y, 3 * std::sin(x / 6) * std::cos(y / 5) + 0.05 * x * y}));
  }
  return pts;
}

// The template moved: x ↦ x·R + t (row form); R from degrees about x, y, z (Rx·Ry·Rz).
struct TMove {
  V3 deg, t;
  Eigen::Matrix3d Rrow() const {
    double r[9];
    RotationXYZ(deg.x() * M_PI / 180, deg.y() * M_PI / 180, deg.z() * M_PI / 180, r);
    Eigen::Matrix3d m;
    for (int i = 0; i < 9; ++i) m(i / 3, i % 3) = r[i];
    return m;
  }
  XYZf Apply(const XYZf& p) const { return F(Rrow().transpose() * E(p) + t); }
};

// Translation error and rotation error (degrees) of a pose P (scene → template) against the
// move (template → scene).
void PoseErrors(const M44f& P, const TMove& m, double& dt, double& dr) {
  const TPose found = PoseFromM44f(P).Inverse();  // template → scene
  Eigen::Matrix3d R;
  for (int i = 0; i < 9; ++i) R(i / 3, i % 3) = found.r[i];
  const Eigen::Matrix3d D = R * m.Rrow().transpose();
  dr = std::acos(std::clamp((D.trace() - 1) / 2, -1.0, 1.0)) * 180 / M_PI;
  dt = (V3(found.t[0], found.t[1], found.t[2]) - m.t).norm();
}

class Match3DTest : public PlenumoTest {};

TEST_F(Match3DTest, GridSearchFindsTheMoveOnItsGrid) {
  const std::vector<XYZf> templ = Patch(1500, 1);
  V3 c = V3::Zero();
  for (const XYZf& p : templ) c += E(p);
  c /= templ.size();
  // Moved by 10 along x and turned 10° about z about the centroid: a grid point.
  const TMove move{{0, 0, 10}, {}};
  std::vector<XYZf> scene;
  const Eigen::Matrix3d R = move.Rrow();
  for (const XYZf& p : templ) scene.push_back(F(R.transpose() * (E(p) - c) + c + V3(10, 0, 0)));
  M44f P;
  float dist = -1;
  const float g = float(M_PI / 18);
  ASSERT_EQ(TemplateMatch3D(state, Row(scene), nullptr, Row(templ), nullptr, -20, 20, 5, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0,
                            0, 1, -2 * g, 2 * g, 5, 1000, &P, &dist),
            nullptr);
  EXPECT_LT(dist, 1e-4);
  const TPose found = PoseFromM44f(P).Inverse();
  for (const XYZf& p : {templ[0], templ[700]}) {
    const XYZf a = found.Apply(p), b = F(R.transpose() * (E(p) - c) + c + V3(10, 0, 0));
    EXPECT_LT((E(a) - E(b)).norm(), 1e-3);
  }
  // Refused grids and empty inputs say so.
  EXPECT_STREQ(TemplateMatch3D(state, Row(scene), nullptr, Row(templ), nullptr, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0,
                               0, 1, 0, 0, 1, 10, &P, &dist),
               "grid count below 1");
  EXPECT_STREQ(TemplateMatch3D(state, Row(scene), nullptr, Row(templ), nullptr, 0, 1, 101, 0, 1, 100, 0, 1, 100, 0, 0,
                               1, 0, 0, 1, 0, 0, 1, 10, &P, &dist),
               "grid search of more than 1000000 poses");
  EXPECT_STREQ(TemplateMatch3D(state, Vec({}), nullptr, Row(templ), nullptr, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0,
                               1, 0, 0, 1, 10, &P, &dist),
               "no search points");
}

TEST_F(Match3DTest, IcpRefinesAKnownMoveAsCloseAsOpen3D) {
  const std::vector<XYZf> templ = Patch(20000, 2);
  struct Case {
    TMove move;
  } cases[] = {
      {{{2, -1.5, 4}, {1.2, -0.8, 0.5}}},
      {{{-3, 2, -6}, {-1.5, 1.0, -0.7}}},
  };
  for (const Case& k : cases) {
    std::vector<XYZf> scene;
    for (const XYZf& p : templ) scene.push_back(k.move.Apply(p));
    M44f P{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};  // from the identity
    float err = -1;
    int32_t iters = -1;
    ASSERT_EQ(icp(state, Row(scene), nullptr, Row(templ), nullptr, 200, 5000, 1e-7f, &P, &err, &iters), nullptr);
    double dt, dr;
    PoseErrors(P, k.move, dt, dr);
    EXPECT_LT(dt, 0.01);
    EXPECT_LT(dr, 0.05);
    EXPECT_LT(err, 0.01);
    EXPECT_GT(iters, 0);
#ifdef ZYL_HAVE_OPEN3D
    open3d::geometry::PointCloud src, dst;
    for (const XYZf& p : templ) src.points_.push_back(E(p));
    for (const XYZf& p : scene) dst.points_.push_back(E(p));
    const auto res = open3d::pipelines::registration::RegistrationICP(
        src, dst, 10.0, Eigen::Matrix4d::Identity(),
        open3d::pipelines::registration::TransformationEstimationPointToPoint(),
        open3d::pipelines::registration::ICPConvergenceCriteria(1e-7, 1e-7, 200));
    // Open3D's column form T·x: its rotation Rc, ours in row form Rrow = Rcᵀ.
    const Eigen::Matrix3d Rc = res.transformation_.topLeftCorner<3, 3>();
    const Eigen::Matrix3d D = Rc * k.move.Rrow();
    const double theirR = std::acos(std::clamp((D.trace() - 1) / 2, -1.0, 1.0)) * 180 / M_PI;
    const double theirT = (V3(res.transformation_.topRightCorner<3, 1>()) - k.move.t).norm();
    std::printf("ICP: ours %.6f units %.6f° in %d iterations; Open3D %.6f units %.6f°\n", dt, dr, iters, theirT, theirR);
    EXPECT_LE(dt, theirT + 1e-3);
    EXPECT_LE(dr, theirR + 5e-3);
#endif
  }
}

TEST_F(Match3DTest, NoisyPartialSceneAndFailures) {
  // The scene holds 70 % of the template, noisy, and clutter: ICP still lands within noise.
  const std::vector<XYZf> templ = Patch(8000, 3);
  const TMove move{{1, 1, -2}, {0.5, 0.3, -0.2}};
  std::mt19937 rng(4);
  std::normal_distribution<double> g(0, 0.02);
  std::uniform_real_distribution<double> u(-25, 25);
  std::vector<XYZf> scene;
  for (size_t i = 0; i < templ.size(); ++i)
    if (templ[i].x < 12) scene.push_back(F(E(move.Apply(templ[i])) + V3(g(rng), g(rng), g(rng))));
  for (int i = 0; i < 1000; ++i) scene.push_back(F({u(rng), u(rng), u(rng) + 30}));
  M44f P{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  float err;
  int32_t iters;
  ASSERT_EQ(icp(state, Row(scene), nullptr, Row(templ), nullptr, 200, 8000, 1e-7f, &P, &err, &iters), nullptr);
  double dt, dr;
  PoseErrors(P, move, dt, dr);
  EXPECT_LT(dt, 0.05);
  EXPECT_LT(dr, 0.2);
  // What cannot be matched is said.
  M44f bad = P;
  bad.m[0] = std::nanf("");
  EXPECT_STREQ(icp(state, Row(scene), nullptr, Row(templ), nullptr, 10, 100, 0, &bad, &err, &iters),
               "start pose is not a number");
  EXPECT_STREQ(icp(state, Row({{0, 0, 0}, {1, 0, 0}}), nullptr, Row(templ), nullptr, 10, 100, 0, &P, &err, &iters),
               "fewer than 3 search points");
  EXPECT_STREQ(icp(state, Row(scene), nullptr, Row(templ), nullptr, 10, 2, 0, &P, &err, &iters),
               "fewer than 3 landmarks");
}

}  // namespace
}  // namespace zyl::plenumotest
