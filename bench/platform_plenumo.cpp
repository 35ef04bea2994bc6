// deps: zyl_plenumo zyl_foundation Open3D::Open3D OpenMP::OpenMP_CXX
// The 3D geometry library beside Open3D doing the same jobs with the same parameters, at one
// thread and at all (Open3D's OpenMP threads set to the same count): ICP of 100,000 points
// from a known small move (50 point-to-point iterations each), normals of 1,000,000 points
// from 25 neighbours, nearest neighbours of 100,000 queries among 1,000,000 points (tree
// built in the timing), connected pieces of 250,000 grid points with a 1.5 join distance
// (Open3D: DBSCAN, one point per cluster) and the distances of 200,000 points to a model of
// 20,000 triangles.  Each pair's answers are checked against each other first.
#include <omp.h>
#include <open3d/geometry/KDTreeFlann.h>
#include <open3d/geometry/KDTreeSearchParam.h>
#include <open3d/geometry/PointCloud.h>
#include <open3d/pipelines/registration/Registration.h>
#include <open3d/t/geometry/RaycastingScene.h>

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

#include "bench/BenchPairs.h"
#include "foundation/ArrBinding.h"
#include "platform/plenumo/PlenumoAnalysis.h"
#include "platform/plenumo/PlenumoMatch3D.h"
#include "platform/plenumo/PlenumoPoints.h"
#include "platform/plenumo/PlenumoStl.h"

namespace {

using namespace zyl;
using namespace zyl::plenumo;

// E and F convert between the library's float points and Eigen's doubles. Test data are rounded to
// float by F before either library gets them, so Open3D's doubles hold the very same coordinates
// and gain no precision.
Eigen::Vector3d E(const XYZf& p) { return {p.x, p.y, p.z}; }
XYZf F(const Eigen::Vector3d& p) { return {float(p.x()), float(p.y()), float(p.z())}; }

// A smooth wavy surface sampled on a rows × cols grid of spacing `step`.
XYZf Surface(int r, int c, double step) {
  // Columns run along x and rows along y, so neighbours in the grid are also neighbours in space.
  const double x = c * step, y = r * step;
  return F({x, y, 4 * std::sin(x / 9) * std::cos(y / 7) + 0.02 * x});
}

// Row r, column c of the result holds the surface point of that grid place. The array is unchained
// from the global state because it has to outlive the ArrScope that may be open when the static
// test data are first built.
void* OrderedCloud(int rows, int cols, double step) {
  void* m = NewMatrAlign(GlobalArrState, kravik::t::XYZf, rows, cols);
  kravik::_unchainArr(GlobalArrState, m);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) kravik::matrRow<XYZf>(m, r)[c] = Surface(r, c, step);
  return m;
}

// Keeps the order of the points. Like the ordered cloud, the vector is unchained since it is held
// for the whole run.
void* VectorOf(const std::vector<XYZf>& pts) {
  void* v = NewVecAlign(GlobalArrState, kravik::t::XYZf, static_cast<int>(pts.size()));
  kravik::_unchainArr(GlobalArrState, v);
  std::copy(pts.begin(), pts.end(), kravik::vecData<XYZf>(v));
  return v;
}

// The order is kept, so index i names the same point in both libraries; the nearest neighbour
// check relies on that.
open3d::geometry::PointCloud O3d(const std::vector<XYZf>& pts) {
  open3d::geometry::PointCloud pc;
  pc.points_.reserve(pts.size());
  for (const XYZf& p : pts) pc.points_.push_back(E(p));
  return pc;
}

// The benchmark's argument is the number of threads. Both pools are set whichever side is about to
// run, and this has to happen before the timed loop starts. The OpenMP setting also governs the
// parallel loop in TheirsKnn.
void SetThreads(benchmark::State& st) {
  SetWorkerThreads(static_cast<int>(st.range(0)));
  omp_set_num_threads(static_cast<int>(st.range(0)));
}

// ---- ICP ----
constexpr int kIcpIterations = 50;
struct IcpData {
  std::vector<XYZf> scene, templ;
  void *sceneVec, *templVec;
  open3d::geometry::PointCloud o3dScene, o3dTempl;
  Eigen::Matrix4d truth;  // template → scene, column form
  IcpData() {
    // Three bumps of different sizes on a gentle slope (a surface that holds a pose), the
    // scene on a grid, the template sampled at random places inside it and moved by the
    // inverse of the truth: a turn of 1° about the patch's middle and a shift.
    auto h = [](double x, double y) {
      auto bump = [x, y](double cx, double cy, double a, double s) {
        return a * std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / s);
      };
      // Two hills, one hollow and a slight slope along x. The differing sizes and places leave no
      // turn or shift that maps the surface onto itself, so ICP has one pose to find.
      return bump(40, 50, 10, 300) + bump(110, 100, 6, 500) - bump(60, 120, 8, 200) + 0.01 * x;
    };
    // 316 × 316 gives 99,856 points, spaced 0.5 and reaching from 0 to 157.5.
    for (int r = 0; r < 316; ++r)
      for (int c = 0; c < 316; ++c) scene.push_back(F({c * 0.5, r * 0.5, h(c * 0.5, r * 0.5)}));
    // 0.0175 radians is about 1.003°, around an axis tilted slightly away from z.
    const Eigen::Matrix3d R = (Eigen::AngleAxisd(0.0175, Eigen::Vector3d(0.3, 0.2, 1).normalized())).toRotationMatrix();
    const Eigen::Vector3d c(79, 79, 0), t(0.6, -0.4, 0.3);
    truth.setIdentity();
    truth.topLeftCorner<3, 3>() = R;
    // Turning about c and then shifting by t is R·(x - c) + c + t, so the translation column is c
    // + t - R·c. The centre (79, 79, 0), for example, goes to (79.6, 78.6, 0.3).
    truth.topRightCorner<3, 1>() = c + t - R * c;
    std::mt19937 rng(2);
    // Sampling between 8 and 150 keeps the template more than 7 units inside the scene's edge, so
    // its points still have scene points all around them after the move.
    std::uniform_real_distribution<double> u(8, 150);
    for (int i = 0; i < 100000; ++i) {
      const double x = u(rng), y = u(rng);
      // The exact inverse of the truth: applying R·(x - c) + c + t to this point gives (x, y, h)
      // back, up to float rounding.
      templ.push_back(F(R.transpose() * (Eigen::Vector3d(x, y, h(x, y)) - c - t) + c));
    }
    sceneVec = VectorOf(scene);
    templVec = VectorOf(templ);
    o3dScene = O3d(scene);
    o3dTempl = O3d(templ);
  }
};
// The data are built by the first call. As the check runs before the timing, that cost falls
// outside the measured loops; the other data accessors below work the same way.
IcpData& Icp() {
  static IcpData d;
  return d;
}
// The template → scene motion ours found (column form).
Eigen::Matrix4d OursIcp(float* error = nullptr, int* iterations = nullptr) {
  // Releases what the library allocates from the global state during this call, so repeated passes
  // do not pile up arrays.
  ArrScope scope(GlobalArrState);
  M44f pose{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  float err = 0;
  int32_t it = 0;
  // The search starts from the identity. A returned text means failure: it is printed, and the
  // function still goes on with the pose at hand, leaving the judgement to CheckIcp.
  if (const char* e = icp(GlobalArrState, Icp().sceneVec, nullptr, Icp().templVec, nullptr, kIcpIterations, 100000, 0,
                          &pose, &err, &it))
    std::fprintf(stderr, "icp: %s\n", e);
  if (error) *error = err;
  if (iterations) *iterations = it;
  // P maps scene to template coordinates; its inverse carries the template into the scene.
  const TPose back = PoseFromM44f(pose).Inverse();
  Eigen::Matrix4d m = Eigen::Matrix4d::Identity();
  // Index j·3 + i transposes the rotation: m(0, 1) reads r[3]. The translation is the same in both
  // forms and is copied unchanged.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m(i, j) = back.r[j * 3 + i];  // row-vector form → column form
  for (int i = 0; i < 3; ++i) m(i, 3) = back.t[i];
  return m;
}
Eigen::Matrix4d TheirsIcp(int* iterations = nullptr) {
  using namespace open3d::pipelines::registration;
  // Both relative thresholds are 0 and no change is smaller than that, so Open3D runs all 50
  // iterations instead of stopping early. The false rules out scaling. The pairing distance of 3.0
  // covers the start: the shift is 0.78 long and the turn moves the farthest points by about 1.8,
  // together under 2.6.
  const RegistrationResult r =
      RegistrationICP(Icp().o3dTempl, Icp().o3dScene, 3.0, Eigen::Matrix4d::Identity(),
                      TransformationEstimationPointToPoint(false), ICPConvergenceCriteria(0, 0, kIcpIterations));
  (void)iterations;
  return r.transformation_;
}
// Largest displacement of the template's points between a motion and the truth.
double MotionError(const Eigen::Matrix4d& m) {
  double worst = 0;
  // Every 97th point is enough for the largest displacement: 1031 of the 100,000.
  for (size_t i = 0; i < Icp().templ.size(); i += 97) {
    const Eigen::Vector4d p(Icp().templ[i].x, Icp().templ[i].y, Icp().templ[i].z, 1);
    // Both matrices end in the same row, so the product is the difference of the two moved points
    // and its w is 0.
    worst = std::max(worst, ((m - Icp().truth) * p).head<3>().norm());
  }
  return worst;
}
zylbench::Verdict CheckIcp() {
  float err = 0;
  int it = 0;
  const Eigen::Matrix4d a = OursIcp(&err, &it), b = TheirsIcp();
  // Point-to-point pairs against a grid of 0.5 hold both a little off the truth; the same job
  // ends in the same place.
  double apart = 0;
  for (size_t i = 0; i < Icp().templ.size(); i += 97) {
    const Eigen::Vector4d p(Icp().templ[i].x, Icp().templ[i].y, Icp().templ[i].z, 1);
    apart = std::max(apart, ((a - b) * p).head<3>().norm());
  }
  // Two conditions: the two results lie within 0.05 of each other, a tenth of the grid spacing,
  // and ours is at most 0.01 farther from the truth than Open3D's. Being closer to the truth is
  // not penalised.
  const double ours = MotionError(a), theirs = MotionError(b);
  char note[128];
  std::snprintf(note, sizeof note, "%.2g apart; off the truth: ours %.2g, Open3D %.2g", apart, ours, theirs);
  return {apart < 0.05 && ours <= theirs + 0.01, note};
}

// ---- normals ----
struct NormalsData {
  void* cloud;
  open3d::geometry::PointCloud o3d;
  NormalsData() {
    cloud = OrderedCloud(1000, 1000, 0.5);
    // Copied row by row, so grid place (r, c) becomes index r · 1000 + c. CheckNormals pairs the
    // normals by index and depends on this order.
    for (int r = 0; r < 1000; ++r)
      for (int c = 0; c < 1000; ++c) o3d.points_.push_back(E(kravik::matrRow<XYZf>(cloud, r)[c]));
  }
};
NormalsData& Normals() {
  static NormalsData d;
  return d;
}
std::vector<Eigen::Vector3d> OursNormals() {
  ArrScope scope(GlobalArrState);
  void *pts = nullptr, *nrm = nullptr;
  // The 5 stands against the 25 neighbours asked of Open3D. On a flat square grid the 25 nearest
  // points, the point itself included, are exactly the 5 × 5 window: its corners lie at √8 steps,
  // the next points outside it at 3.
  if (const char* e = CalculateNormals(GlobalArrState, Normals().cloud, nullptr, 5, &pts, &nrm))
    std::fprintf(stderr, "normals: %s\n", e);
  std::vector<Eigen::Vector3d> out;
  // Without a result the list stays empty, and the check reports different counts.
  if (nrm)
    for (int i = 0; i < VecLength(nrm); ++i) out.push_back(E(kravik::vecData<XYZf>(nrm)[i]));
  return out;
}
std::vector<Eigen::Vector3d> TheirsNormals() {
  // EstimateNormals writes into the cloud it is called on, so it works on a copy and the shared
  // cloud stays without normals for the next pass.
  open3d::geometry::PointCloud pc = Normals().o3d;  // the copy is outside what Open3D would do
  pc.EstimateNormals(open3d::geometry::KDTreeSearchParamKNN(25), true);
  return pc.normals_;
}
zylbench::Verdict CheckNormals() {
  const auto a = OursNormals(), b = TheirsNormals();
  if (a.size() != b.size()) return {false, "different counts"};
  std::vector<double> angles;
  // A normal may point to either side of the surface, so the sign of the dot product is dropped.
  // Rounding can lift the product just above 1, where acos would return NaN, hence the cap. The
  // factor 57.2958 turns radians into degrees.
  for (size_t i = 0; i < a.size(); i += 101) angles.push_back(std::acos(std::min(1.0, std::abs(a[i].dot(b[i])))) * 57.2958);
  // Only the middle element has to be in place, so a partial sort will do. The median lets a
  // minority of points, such as those at the border where the neighbourhoods differ, disagree
  // without failing the check.
  std::nth_element(angles.begin(), angles.begin() + angles.size() / 2, angles.end());
  const double median = angles[angles.size() / 2];
  char note[96];
  std::snprintf(note, sizeof note, "median angle %.3g deg", median);
  return {median < 1.0, note};
}

// ---- nearest neighbours ----
struct KnnData {
  std::vector<XYZf> points, queries;
  open3d::geometry::PointCloud o3d;
  KnnData() {
    // Points and queries come from one generator, so the order of the two loops is part of the
    // test data. A million points in a cube of side 100 means one per unit volume, with a typical
    // nearest distance of about 0.55.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(0, 100);
    for (int i = 0; i < 1000000; ++i) points.push_back({u(rng), u(rng), u(rng)});
    for (int i = 0; i < 100000; ++i) queries.push_back({u(rng), u(rng), u(rng)});
    o3d = O3d(points);
  }
};
KnnData& Knn() {
  static KnnData d;
  return d;
}
std::vector<int> OursKnn() {
  // The tree is built on each call, which puts its construction into the measured time, as on
  // Open3D's side.
  TKdTree tree(Knn().points);
  std::vector<int> out(Knn().queries.size());
  // Each range writes only its own entries of `out`, so no locking is needed. The distance d is
  // local to the range and not used further.
  ParallelFor(static_cast<int>(out.size()), 1024, [&](int first, int last) {
    float d = 0;
    for (int i = first; i < last; ++i) out[i] = tree.Nearest(Knn().queries[i], d);
  });
  return out;
}
std::vector<int> TheirsKnn() {
  open3d::geometry::KDTreeFlann tree(Knn().o3d);
  std::vector<int> out(Knn().queries.size());
#pragma omp parallel for schedule(static)
  for (int i = 0; i < static_cast<int>(out.size()); ++i) {
    // Declared inside the loop body, so each iteration has its own buffers and no thread shares
    // them.
    std::vector<int> idx;
    std::vector<double> d;
    tree.SearchKNN(E(Knn().queries[i]), 1, idx, d);
    out[i] = idx.empty() ? -1 : idx[0];
  }
  return out;
}
zylbench::Verdict CheckKnn() {
  const auto a = OursKnn(), b = TheirsKnn();
  size_t differ = 0;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) {
      // A tie at float precision is no difference.
      const XYZf q = Knn().queries[i], p = Knn().points[a[i]], o = Knn().points[b[i]];
      // What counts is the distance to the query, not the index: two points equally far away are
      // both right. The tolerance of 1e-4 is tiny against the typical distance of about 0.55.
      if (std::abs((E(p) - E(q)).norm() - (E(o) - E(q)).norm()) > 1e-4) ++differ;
    }
  char note[64];
  std::snprintf(note, sizeof note, "%zu of %zu differ", differ, a.size());
  return {differ == 0, note};
}

// ---- connected pieces ----
constexpr int kCcSide = 500;
struct CcData {
  void* cloud;
  open3d::geometry::PointCloud o3d;
  CcData() {
    // A floor with 36 raised blocks of different sizes, 10 above it.
    cloud = NewMatrAlign(GlobalArrState, kravik::t::XYZf, kCcSide, kCcSide);
    kravik::_unchainArr(GlobalArrState, cloud);
    for (int r = 0; r < kCcSide; ++r)
      for (int c = 0; c < kCcSide; ++c) {
        // The first 480 rows and columns hold 6 × 6 cells of side 80, with one block in each,
        // starting at 10. In cell row 1, column 2, k is 9, so the block covers rows 10 … 35 and
        // columns 10 … 59 of its cell, 1300 points. No block reaches its cell's far edge, so the
        // floor between them stays in one piece.
        const int br = r % 80, bc = c % 80, k = (r / 80) * 7 + c / 80;
        const bool block = r < 480 && c < 480 && br >= 10 && bc >= 10 && br < 20 + k % 7 * 8 && bc < 20 + k % 5 * 10;
        // Grid neighbours are 1 apart, diagonal ones 1.41, both within the join distance of 1.5,
        // while the step of 10 in height is not. Each block is therefore cut off from the floor.
        const XYZf p{float(c), float(r), block ? 10.0f : 0.0f};
        kravik::matrRow<XYZf>(cloud, r)[c] = p;
        o3d.points_.push_back(E(p));
      }
  }
};
CcData& Cc() {
  static CcData d;
  return d;
}
std::vector<int> OursCc() {
  ArrScope scope(GlobalArrState);
  void* labels = nullptr;
  int32_t count = 0;
  if (const char* e = LabelConnectedComponents(GlobalArrState, Cc().cloud, nullptr, 1.5f, 1, kCcSide * kCcSide, &labels,
                                               &count))
    std::fprintf(stderr, "pieces: %s\n", e);
  // Labels count from 1, so label l is tallied at l - 1 and anything below 1 is passed over. If no
  // labels came back, the loop does not run.
  std::vector<int> sizes(static_cast<size_t>(count), 0);
  for (int r = 0; labels && r < kCcSide; ++r)
    for (int c = 0; c < kCcSide; ++c)
      if (const int l = kravik::matrRow<int32_t>(labels, r)[c]; l >= 1) ++sizes[l - 1];
  // The two libraries may number the pieces differently, so both sides return sorted sizes, which
  // can be compared directly.
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}
std::vector<int> TheirsCc() {
  // With a minimum of one point each point is a core point, so density clustering reduces to
  // joining everything within 1.5. Negative labels mark noise and are dropped below.
  const std::vector<int> labels = Cc().o3d.ClusterDBSCAN(1.5, 1, false);
  std::map<int, int> count;
  for (int l : labels) ++count[l];
  std::vector<int> sizes;
  for (const auto& [l, n] : count)
    if (l >= 0) sizes.push_back(n);
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}
zylbench::Verdict CheckCc() {
  const auto a = OursCc(), b = TheirsCc();
  char note[64];
  std::snprintf(note, sizeof note, "%zu and %zu pieces", a.size(), b.size());
  // 36 blocks and the floor make 37 pieces. The fixed number keeps the check from passing when
  // both sides agree on a wrong split.
  return {a == b && a.size() == 37, note};
}

// ---- distances to a model ----
struct StlData {
  TDiff3D model;
  std::vector<XYZf> points;
  void* cloud;
  open3d::t::geometry::RaycastingScene scene;
  open3d::core::Tensor queries;
  StlData() {
    // A sphere of radius 50 as 100 × 100 quads: 19,800 triangles (at the poles one of each
    // quad's two is degenerate and left out).
    const int n = 100;
    // i runs from pole to pole and j around the axis, so i = 0 and i = 100 each collapse to a
    // single point.
    auto at = [](int i, int j) {
      const double th = M_PI * i / 100, ph = 2 * M_PI * j / 100;
      return F({50 * std::sin(th) * std::cos(ph), 50 * std::sin(th) * std::sin(ph), 50 * std::cos(th)});
    };
    std::vector<float> verts;
    std::vector<uint32_t> tris;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const XYZf a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
        for (const auto& t : {std::array<XYZf, 3>{a, b, c}, std::array<XYZf, 3>{a, c, d}}) {
          // The cross product's length is twice the triangle's area. The test uses a small limit
          // instead of 0 because the sine of M_PI is not exactly 0 and leaves a tiny remainder at
          // the far pole.
          const Eigen::Vector3d area = (E(t[1]) - E(t[0])).cross(E(t[2]) - E(t[0]));
          if (area.norm() < 1e-9) continue;  // the poles' fans
          model.Model.Triangles.push_back(t);
          for (const XYZf& v : t) {
            // The index is taken before the vertex is appended. Vertices are not shared between
            // triangles, which gives 59,400 of them for 19,800 triangles.
            tris.push_back(static_cast<uint32_t>(verts.size() / 3));
            verts.insert(verts.end(), {v.x, v.y, v.z});
          }
        }
      }
    // The tree is built from the triangles present at this moment, so this has to follow the loop
    // that adds them.
    model.Tree = std::make_unique<TTriangleTree>(model.Model);
    std::mt19937 rng(5);
    // The cube from -80 to 80 encloses the sphere of radius 50, so the queries lie both inside and
    // outside it.
    std::uniform_real_distribution<float> u(-80, 80);
    for (int i = 0; i < 200000; ++i) points.push_back({u(rng), u(rng), u(rng)});
    cloud = VectorOf(points);
    using open3d::core::Tensor;
    const auto nv = static_cast<int64_t>(verts.size() / 3), nt = static_cast<int64_t>(tris.size() / 3);
    scene.AddTriangles(Tensor(verts, {nv, 3}, open3d::core::Float32), Tensor(tris, {nt, 3}, open3d::core::UInt32));
    std::vector<float> q;
    for (const XYZf& p : points) q.insert(q.end(), {p.x, p.y, p.z});
    queries = Tensor(q, {static_cast<int64_t>(points.size()), 3}, open3d::core::Float32);
  }
};
StlData& Stl() {
  static StlData d;
  return d;
}
std::vector<float> OursStl() {
  ArrScope scope(GlobalArrState);
  void* dist = nullptr;
  if (const char* e = Diff3D_CalculateDifferenceTriangles(GlobalArrState, &Stl().model, Stl().cloud, nullptr, &dist))
    std::fprintf(stderr, "distances: %s\n", e);
  std::vector<float> out;
  // The distances come as a single row, one per query in query order. Without a result the list
  // stays empty and the check fails on the count.
  if (dist) out.assign(kravik::matrRow<float>(dist, 0), kravik::matrRow<float>(dist, 0) + Stl().points.size());
  return out;
}
std::vector<float> TheirsStl(int threads) {
  // Open3D's raycasting takes its thread count as an argument, which is why the benchmark passes
  // it on; the check's 0 leaves the choice to the library.
  const open3d::core::Tensor d = Stl().scene.ComputeDistance(Stl().queries, threads);
  return d.ToFlatVector<float>();
}
zylbench::Verdict CheckStl() {
  const auto a = OursStl(), b = TheirsStl(0);
  if (a.size() != b.size()) return {false, "different counts"};
  double worst = 0;
  // The values are compared with their signs, so both sides have to deliver plain distances, also
  // for points inside the sphere.
  for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, double(std::abs(a[i] - b[i])));
  char note[64];
  std::snprintf(note, sizeof note, "max |d| %.2g", worst);
  return {worst < 1e-3, note};
}

}  // namespace

int main(int argc, char** argv) {
  using zylbench::Pair;
  Pair(
      "ICP 100k points 50 iterations",
      [](benchmark::State& st) {
        SetThreads(st);
        for (auto _ : st) benchmark::DoNotOptimize(OursIcp());
      },
      [](benchmark::State& st) {
        SetThreads(st);
        for (auto _ : st) benchmark::DoNotOptimize(TheirsIcp());
      },
      CheckIcp, true, "Open3D");
  Pair(
      "Normals 1M points 25 neighbours",
      [](benchmark::State& st) {
        SetThreads(st);
        // Our time includes copying the normals into Eigen vectors, as Open3D's includes the copy
        // of its cloud.
        for (auto _ : st) benchmark::DoNotOptimize(OursNormals());
      },
      [](benchmark::State& st) {
        SetThreads(st);
        for (auto _ : st) benchmark::DoNotOptimize(TheirsNormals());
      },
      CheckNormals, true, "Open3D");
  Pair(
      "Nearest of 100k among 1M points",
      [](benchmark::State& st) {
        SetThreads(st);
        // Building the tree and answering the queries are measured as one job on both sides.
        for (auto _ : st) benchmark::DoNotOptimize(OursKnn());
      },
      [](benchmark::State& st) {
        SetThreads(st);
        for (auto _ : st) benchmark::DoNotOptimize(TheirsKnn());
      },
      CheckKnn, true, "Open3D");
  Pair(
      "Connected pieces 250k grid points",
      [](benchmark::State& st) {
        SetThreads(st);
        for (auto _ : st) benchmark::DoNotOptimize(OursCc());
      },
      [](benchmark::State& st) {
        SetThreads(st);
        for (auto _ : st) benchmark::DoNotOptimize(TheirsCc());
      },
      CheckCc, true, "Open3D");
  Pair(
      "STL distances 200k points 20k triangles",
      [](benchmark::State& st) {
        SetThreads(st);
        for (auto _ : st) benchmark::DoNotOptimize(OursStl());
      },
      [](benchmark::State& st) {
        SetThreads(st);
        for (auto _ : st) benchmark::DoNotOptimize(TheirsStl(static_cast<int>(st.range(0))));
      },
      CheckStl, true, "Open3D");
  return zylbench::Main(argc, argv, "3D geometry library: ours against Open3D");
}
