// deps: zyl_tools_geometry3d Open3D::Open3D OpenMP::OpenMP_CXX
// The RANSAC plane search of the 3D tools on a million points beside Open3D's segment_plane
// with the same tries, the inlier distance and three-point samples, on one thread and on all
// (Open3D's OpenMP threads set to the same count); both planes are checked against each other
// first.
#include <omp.h>
#include <open3d/geometry/PointCloud.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/BenchPairs.h"
#include "foundation/ArrBinding.h"
#include "tools/geometry3d/PlaneFits.h"

namespace {

using namespace zyl;

constexpr int kPoints = 1000000;
constexpr int kTries = 100;
constexpr float kDistance = 0.5f;

struct Cloud {
  open3d::geometry::PointCloud o3d;
  void* vec = nullptr;
  Cloud() {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> u(-500, 500), e(-0.2, 0.2), pick(0, 1);
    const Eigen::Vector3d n = Eigen::Vector3d(0.2, -0.1, 1).normalized();
    const Eigen::Vector3d a = n.unitOrthogonal(), b = n.cross(a);
    vec = NewVecAlign(GlobalArrState, kravik::t::XYZf, kPoints);
    kravik::_unchainArr(GlobalArrState, vec);
    for (int i = 0; i < kPoints; ++i) {
      const Eigen::Vector3d p = pick(rng) < 0.15 ? Eigen::Vector3d(u(rng), u(rng), u(rng))
                                                 : Eigen::Vector3d(-50 * n + u(rng) * a + u(rng) * b + e(rng) * n);
      o3d.points_.push_back(p);
      vecData<XYZf>(vec)[i] = {float(p.x()), float(p.y()), float(p.z())};
    }
  }
};

Cloud& TheCloud() {
  static Cloud c;
  return c;
}

Eigen::Vector4d Ours() {
  ArrScope scope(GlobalArrState);
  TPlaneFit fit;
  ReadPlaneFit(FitPlaneRansac(GlobalArrState, TheCloud().vec, kTries, 1000, kDistance, 1.0f, TPlaneCandidateTest{}), fit);
  return {fit.Plane.x, fit.Plane.y, fit.Plane.z, fit.Plane.w};
}

// Probability 1: every try runs, as ours does.
Eigen::Vector4d Theirs() { return std::get<0>(TheCloud().o3d.SegmentPlane(kDistance, 3, kTries, 1.0)); }

zylbench::Verdict Check() {
  const Eigen::Vector4d a = Ours();
  Eigen::Vector4d b = Theirs();
  b /= b.head<3>().norm();
  if (a.head<3>().dot(b.head<3>()) < 0) b = -b;
  const double angle = std::acos(std::min(1.0, a.head<3>().dot(b.head<3>()))) * 57.29577951308232;
  char note[96];
  std::snprintf(note, sizeof note, "planes %.3g deg, %.3g apart", angle, std::fabs(a.w() - b.w()));
  return {angle < 0.1 && std::fabs(a.w() - b.w()) < 0.1, note};
}

}  // namespace

int main(int argc, char** argv) {
  zylbench::Pair(
      "RANSAC plane 1M points 100 tries",
      [](benchmark::State& st) {
        for (auto _ : st) benchmark::DoNotOptimize(Ours());
      },
      [](benchmark::State& st) {
        omp_set_num_threads(static_cast<int>(st.range(0)));
        for (auto _ : st) benchmark::DoNotOptimize(Theirs());
      },
      Check, true, "Open3D");
  return zylbench::Main(argc, argv, "RANSAC plane: ours against Open3D");
}
