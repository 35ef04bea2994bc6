// Principal components, connected pieces and normals of drawn clouds: the known axes,
// variances, pieces and normals, and Open3D doing the same job on the same points.
#include "PlenumoFixture.h"
#include "platform/plenumo/PlenumoAnalysis.h"

#ifdef ZYL_HAVE_OPEN3D
#include <open3d/geometry/KDTreeSearchParam.h>
#include <open3d/geometry/PointCloud.h>
#endif

namespace zyl::plenumotest {
namespace {

using namespace zyl::plenumo;

class AnalysisTest : public PlenumoTest {};

// A box of points with known axes and spreads, turned: the axes and variances come back.
TEST_F(AnalysisTest, PrincipalComponentsOfATurnedBox) {
  std::mt19937 rng(2);
  std::uniform_real_distribution<double> u(-1, 1);
  const Eigen::Matrix3d R = (Eigen::AngleAxisd(0.4, V3(1, 2, 3).normalized())).toRotationMatrix();
  const V3 half(30, 10, 2), centre(5, -3, 40);
  std::vector<XYZf> pts;
  for (int i = 0; i < 20000; ++i) pts.push_back(F(centre + R * V3(u(rng) * half.x(), u(rng) * half.y(), u(rng) * half.z())));
  XYZf c, e[3];
  float l[3];
  ASSERT_EQ(FindPrincipalComponents(state, Row(pts), nullptr, &c, e, l), nullptr);
  EXPECT_LT((E(c) - centre).norm(), 0.3);
  for (int k = 0; k < 3; ++k) {
    EXPECT_LT(AngleDeg(E(e[k]), R.col(k)), 1.0) << k;
    EXPECT_NEAR(l[k], half[k] * half[k] / 3, 0.03 * half[k] * half[k] / 3) << k;  // uniform: a²/3
  }
  EXPECT_GE(l[0], l[1]);
  EXPECT_GE(l[1], l[2]);
  EXPECT_LT((E(e[0]).cross(E(e[1])) - E(e[2])).norm(), 1e-6);
#ifdef ZYL_HAVE_OPEN3D
  open3d::geometry::PointCloud pc;
  for (const XYZf& p : pts) pc.points_.push_back(E(p));
  const auto [mean, cov] = pc.ComputeMeanAndCovariance();
  Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> es(cov);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(l[k], es.eigenvalues()[2 - k], 1e-3 * es.eigenvalues()[2]) << k;
    EXPECT_LT(AngleDeg(E(e[k]), es.eigenvectors().col(2 - k)), 0.01) << k;
  }
  EXPECT_LT((E(c) - mean).norm(), 1e-4);
#endif
  // Points on one line: one large variance, two zero.
  std::vector<XYZf> line;
  for (int i = 0; i < 50; ++i) line.push_back(F(V3(1, 1, 1) * i));
  ASSERT_EQ(FindPrincipalComponents(state, Vec(line), nullptr, &c, e, l), nullptr);
  EXPECT_NEAR(l[0], 3 * (50 * 50 - 1) / 12.0, 1e-2);
  EXPECT_NEAR(l[1], 0, 1e-4);
  EXPECT_NEAR(l[2], 0, 1e-4);
  EXPECT_LT(AngleDeg(E(e[0]), {1, 1, 1}), 1e-3);
  EXPECT_STREQ(FindPrincipalComponents(state, Vec({}), nullptr, &c, e, l), "no points");
}

// Three flat pieces on a grid with gaps wider than the threshold: their sizes in order, the
// small one marked −1, points outside the runs 0; Open3D's DBSCAN with one point per cluster
// and the same distance finds the same partition.
TEST_F(AnalysisTest, ConnectedPiecesOfAnOrderedCloud) {
  const int rows = 40, cols = 60;
  // Piece A: columns 0-29 (1200 points); B: columns 35-59 rows 0-19 (500); C: columns 35-59
  // rows 25-39 at another height (375); the gap cells lie far away.
  void* cloud = Grid(rows, cols, [](int r, int c) -> XYZf {
    if (c < 30) return {float(c), float(r), 0};
    if (c < 35) return {float(c), float(r), 500 + float(r * 100 + c)};  // isolated points, far apart
    if (r < 20) return {float(c), float(r), 0};
    if (r < 25) return {float(c), float(r), 800 + float(r * 100 + c)};
    return {float(c), float(r), 50};
  });
  void* labels = nullptr;
  int32_t count = 0;
  ASSERT_EQ(LabelConnectedComponents(state, cloud, nullptr, 1.5f, 300, 1000, &labels, &count), nullptr);
  EXPECT_EQ(count, 2);  // B (500) and C (375) within 300 … 1000; A above
  std::map<int, int> sizes;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) ++sizes[kravik::matrRow<int32_t>(labels, r)[c]];
  EXPECT_EQ(sizes[1], 500);
  EXPECT_EQ(sizes[2], 375);
  EXPECT_EQ(sizes[-2], 1200);
  EXPECT_EQ(sizes[-1], 5 * 40 + 5 * 25);  // the isolated gap points, pieces of one
  EXPECT_EQ(kravik::matrRow<int32_t>(labels, 30)[40], 2);
  // Exactly at the limits the pieces count.
  ASSERT_EQ(LabelConnectedComponents(state, cloud, nullptr, 1.5f, 375, 1200, &labels, &count), nullptr);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(kravik::matrRow<int32_t>(labels, 0)[0], 1);  // the largest first
  // Runs limit the points: only rows 0-9 of columns 0-9.
  std::vector<XYZi> runs;
  for (int r = 0; r < 10; ++r) runs.push_back({r, 0, 10});
  ASSERT_EQ(LabelConnectedComponents(state, cloud, Runs(runs), 1.5f, 1, 1000, &labels, &count), nullptr);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(kravik::matrRow<int32_t>(labels, 10)[0], 0);
#ifdef ZYL_HAVE_OPEN3D
  open3d::geometry::PointCloud pc;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const XYZWVf q = kravik::matrRow<XYZWVf>(cloud, r)[c];
      pc.points_.push_back({q.x, q.y, q.z});
    }
  ASSERT_EQ(LabelConnectedComponents(state, cloud, nullptr, 1.2f, 1, 100000, &labels, &count), nullptr);
  const std::vector<int> theirs = pc.ClusterDBSCAN(1.2, 1, false);
  // The same partition: labels map one to one.
  std::map<int, int> ours2theirs, theirs2ours;
  bool same = true;
  for (int i = 0; i < rows * cols; ++i) {
    const int a = kravik::matrRow<int32_t>(labels, i / cols)[i % cols], b = theirs[i];
    if (!ours2theirs.count(a)) ours2theirs[a] = b;
    if (!theirs2ours.count(b)) theirs2ours[b] = a;
    same = same && ours2theirs[a] == b && theirs2ours[b] == a;
  }
  EXPECT_TRUE(same);
  EXPECT_EQ(static_cast<int>(ours2theirs.size()), count);
#endif
  EXPECT_STREQ(LabelConnectedComponents(state, cloud, nullptr, 0, 1, 10, &labels, &count),
               "difference threshold must be above 0");
  EXPECT_STREQ(LabelConnectedComponents(state, Vec({{0, 0, 0}}), nullptr, 1, 1, 10, &labels, &count),
               "cloud is no XYZWVf or XYZf matrix");
}

// A camera-like ordered cloud of a tilted plane and a sphere: normals as drawn, facing the
// camera; Open3D's normals from as many nearest points agree.
TEST_F(AnalysisTest, NormalsOfAnOrderedCloud) {
  const int rows = 80, cols = 100;
  const V3 n0 = V3(0.2, -0.3, -1).normalized();  // the plane's normal, towards the camera at the origin
  const V3 sc(0, 0, 200);
  const double sr = 40;
  // Rays through pixels (x along columns, y along rows, z forward) met with the surfaces.
  auto hit = [&](int r, int c) {
    const V3 ray = V3((c - cols / 2) * 0.01, (r - rows / 2) * 0.01, 1).normalized();
    const double b = ray.dot(sc), disc = b * b - (sc.squaredNorm() - sr * sr);
    if (disc > 0) return V3((b - std::sqrt(disc)) * ray);
    return V3(ray * (-(-n0.dot(V3(0, 0, 300))) / n0.dot(ray)));  // the plane through (0, 0, 300)
  };
  void* cloud = Grid(rows, cols, [&](int r, int c) { return F(hit(r, c)); });
  void *pts = nullptr, *nrm = nullptr;
  ASSERT_EQ(CalculateNormals(state, cloud, nullptr, 5, &pts, &nrm), nullptr);
  ASSERT_EQ(kravik::vecLen(pts), rows * cols);
  // Away from the silhouette and the plane's edge (windows on one surface), against the
  // surfaces as drawn; facing the camera everywhere but where a window straddles the jump.
  std::vector<int> clean;
  std::vector<V3> truth;
  int k = 0, facing = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c, ++k) {
      const V3 p = E(kravik::vecData<XYZf>(pts)[k]), n = E(kravik::vecData<XYZf>(nrm)[k]);
      EXPECT_NEAR(n.norm(), 1, 1e-5);
      facing += n.dot(p) < 0;
      const bool onSphere = std::fabs((p - sc).norm() - sr) < 1e-3;
      bool uniform = r >= 2 && r < rows - 2 && c >= 2 && c < cols - 2;
      for (int dr = -2; uniform && dr <= 2; ++dr)
        for (int dc = -2; dc <= 2; ++dc) uniform = uniform && (std::fabs((hit(r + dr, c + dc) - sc).norm() - sr) < 1e-3) == onSphere;
      if (!uniform) continue;
      EXPECT_LT(n.dot(p), 0) << r << "," << c;
      clean.push_back(k);
      truth.push_back(onSphere ? V3((p - sc).normalized()) : n0);
    }
  EXPECT_GT(facing, 0.97 * rows * cols);
  double ours = 0, worstPlane = 0;
  for (size_t i = 0; i < clean.size(); ++i) {
    const double a = AngleDeg(E(kravik::vecData<XYZf>(nrm)[clean[i]]), truth[i]);
    ours += a;
    if (truth[i] == n0) worstPlane = std::max(worstPlane, a);
  }
  ours /= static_cast<double>(clean.size());
  EXPECT_LT(worstPlane, 0.01);
  EXPECT_LT(ours, 0.5);
#ifdef ZYL_HAVE_OPEN3D
  open3d::geometry::PointCloud pc;
  for (int i = 0; i < kravik::vecLen(pts); ++i) pc.points_.push_back(E(kravik::vecData<XYZf>(pts)[i]));
  pc.EstimateNormals(open3d::geometry::KDTreeSearchParamKNN(25), false);
  double theirs = 0;
  for (size_t i = 0; i < clean.size(); ++i) theirs += AngleDeg(pc.normals_[clean[i]], truth[i]);
  theirs /= static_cast<double>(clean.size());
  std::printf("normals off the drawn surfaces: ours %.4f°, Open3D (25 nearest) %.4f° on average\n", ours, theirs);
  // A grid window is a neighbourhood of pixels, not a ball: foreshortened near the rim, it
  // tilts the sphere's normals a little more than 25 nearest points do.
  EXPECT_LT(ours, 3 * theirs + 0.01);
#endif
  // Runs and sizes: a single row has no plane; an even size takes the next odd one.
  ASSERT_EQ(CalculateNormals(state, cloud, Runs({{10, 0, 100}}), 5, &pts, &nrm), nullptr);
  EXPECT_EQ(pts, nullptr);
  void *p4 = nullptr, *n4 = nullptr;
  ASSERT_EQ(CalculateNormals(state, cloud, nullptr, 4, &p4, &n4), nullptr);
  ASSERT_EQ(CalculateNormals(state, cloud, nullptr, 5, &pts, &nrm), nullptr);
  EXPECT_EQ(std::memcmp(kravik::vecData<XYZf>(n4), kravik::vecData<XYZf>(nrm), sizeof(XYZf) * rows * cols), 0);
  EXPECT_STREQ(CalculateNormals(state, cloud, nullptr, 0, &pts, &nrm), "neighbourhood size out of range (1 to 1001)");
}

}  // namespace
}  // namespace zyl::plenumotest
