/*
 * Finds the pose of a template in a scene, by trying the poses of a grid or by refining a start
 * pose. Both ways thin the template to evenly spread marks, put the search points in a tree, move
 * the marks and judge a pose by their mean distance to the nearest search points. Inside, poses
 * lead from template to scene; the interface uses the other direction, so results are inverted
 * before they are answered, and icp inverts its start pose too.
 */
#include "platform/plenumo/PlenumoMatch3D.h"

#include <Eigen/Dense>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace zyl::plenumo {

namespace {

using V3 = Eigen::Vector3d;
V3 E(const XYZf& p) { return {p.x, p.y, p.z}; }

constexpr double kMaxPoses = 1e6;

bool PoseFinite(const M44f& m) {
  for (float v : m.m)
    if (!std::isfinite(v)) return false;
  return true;
}

// Mean distance of the moved points to the tree (sqrt of the squared nearest distances).
double MeanNearest(const TKdTree& tree, const std::vector<XYZf>& moved) {
  double sum = 0;
  for (const XYZf& p : moved) {
    float d2 = 0;
    tree.Nearest(p, d2);
    sum += std::sqrt(static_cast<double>(d2));
  }
  return moved.empty() ? 0 : sum / static_cast<double>(moved.size());
}

}  // namespace

// A count of 10 and an n of 4 give 0, 2, 5 and 7. With n at or above the count every index comes
// once; with either at 0 the list is empty and the division by m is not reached.
std::vector<uint32_t> SpreadIndices(size_t count, int n) {
  std::vector<uint32_t> idx;
  const size_t m = n <= 0 ? 0 : std::min(count, static_cast<size_t>(n));
  idx.reserve(m);
  for (size_t i = 0; i < m; ++i) idx.push_back(static_cast<uint32_t>(i * count / m));
  return idx;
}

const char* TemplateMatch3D(ArrState, const void* search, const void* searchSubset, const void* templ,
                            const void* templSubset, float xStart, float xStop, int32_t xCount, float yStart,
                            float yStop, int32_t yCount, float zStart, float zStop, int32_t zCount, float aStart,
                            float aStop, int32_t aCount, float bStart, float bStop, int32_t bCount, float gStart,
                            float gStop, int32_t gCount, int32_t pointCount, M44f* pose, float* meanDistance) {
  if (!pose || !meanDistance) return "missing argument";
  const float starts[6] = {xStart, yStart, zStart, aStart, bStart, gStart};
  const float stops[6] = {xStop, yStop, zStop, aStop, bStop, gStop};
  const int32_t counts[6] = {xCount, yCount, zCount, aCount, bCount, gCount};
  double poses = 1;
  for (int k = 0; k < 6; ++k) {
    if (counts[k] < 1) return "grid count below 1";
    if (!std::isfinite(starts[k]) || !std::isfinite(stops[k])) return "grid range is not a number";
    // The product is kept in double, since six int32 counts could overflow an integer; within the
    // limit it fits the int that ParallelFor is given.
    poses *= counts[k];
  }
  if (poses > kMaxPoses) return "grid search of more than 1000000 poses";
  if (pointCount < 1) return "point count below 1";
  std::vector<XYZf> s, t;
  if (const char* e = GatherXYZ(search, searchSubset, s)) return e;
  if (const char* e = GatherXYZ(templ, templSubset, t)) return e;
  if (s.empty()) return "no search points";
  if (t.empty()) return "no template points";
  V3 c = V3::Zero();
  for (const XYZf& p : t) c += E(p);
  c /= static_cast<double>(t.size());
  std::vector<XYZf> marks;
  for (uint32_t i : SpreadIndices(t.size(), pointCount)) marks.push_back(t[i]);
  const TKdTree tree(std::move(s));
  // Both ends belong to the grid: 0 to 10 with count 5 gives 0, 2.5, 5, 7.5 and 10. A count of 1
  // uses the start alone, which avoids a division by zero.
  auto value = [&](int k, int i) {
    return counts[k] == 1 ? static_cast<double>(starts[k])
                          : starts[k] + (static_cast<double>(stops[k]) - starts[k]) * i / (counts[k] - 1);
  };
  // The pose of grid index i (x outermost).
  auto poseAt = [&](int64_t i) {
    int idx[6];
    // The index is read as digits, the last angle changing fastest. With 2 y steps, 3 g steps and
    // 1 of the others, index 4 gives g 4 % 3 = 1 and then y 1 % 2 = 1.
    for (int k = 5; k >= 0; --k) {
      idx[k] = static_cast<int>(i % counts[k]);
      i /= counts[k];
    }
    TPose g;
    // The template turns about its centroid, so the angles do not shift it and the grid offsets
    // tell how far the centroid moves.
    RotationXYZ(value(3, idx[3]), value(4, idx[4]), value(5, idx[5]), g.r);
    // (x − c)·R + c + t
    for (int j = 0; j < 3; ++j)
      g.t[j] = c[j] + value(j, idx[j]) - (c[0] * g.r[j] + c[1] * g.r[3 + j] + c[2] * g.r[6 + j]);
    return g;
  };
  const int64_t total = static_cast<int64_t>(poses);
  std::mutex m;
  double best = -1;
  int64_t bestIndex = 0;
  ParallelFor(static_cast<int>(total), 4, [&](int first, int last) {
    std::vector<XYZf> moved(marks.size());
    double localBest = -1;
    int64_t localIndex = 0;
    for (int i = first; i < last; ++i) {
      const TPose g = poseAt(i);
      for (size_t k = 0; k < marks.size(); ++k) moved[k] = g.Apply(marks[k]);
      const double d = MeanNearest(tree, moved);
      if (localBest < 0 || d < localBest) {
        localBest = d;
        localIndex = i;
      }
    }
    std::lock_guard<std::mutex> lock(m);
    // Bands may finish in any order; on equal distances the lower index wins, so the answer does
    // not depend on thread timing.
    if (localBest >= 0 && (best < 0 || localBest < best || (localBest == best && localIndex < bestIndex))) {
      best = localBest;
      bestIndex = localIndex;
    }
  });
  if (!(best >= 0) || !std::isfinite(best)) return "no pose measured";
  *pose = PoseToM44f(poseAt(bestIndex).Inverse());
  *meanDistance = static_cast<float>(best);
  return nullptr;
}

const char* icp(ArrState, const void* search, const void* searchSubset, const void* templ, const void* templSubset,
                int32_t maxIterations, int32_t maxLandmarks, float maxMeanDistance, M44f* pose, float* meanError,
                int32_t* iterations) {
  if (!pose || !meanError || !iterations) return "missing argument";
  if (maxIterations < 0) return "iterations below 0";
  if (maxLandmarks < 3) return "fewer than 3 landmarks";
  if (!(maxMeanDistance >= 0)) return "mean distance limit below 0";
  if (!PoseFinite(*pose)) return "start pose is not a number";
  std::vector<XYZf> s, t;
  if (const char* e = GatherXYZ(search, searchSubset, s)) return e;
  if (const char* e = GatherXYZ(templ, templSubset, t)) return e;
  if (s.size() < 3) return "fewer than 3 search points";
  if (t.size() < 3) return "fewer than 3 template points";
  std::vector<XYZf> marks;
  for (uint32_t i : SpreadIndices(t.size(), maxLandmarks)) marks.push_back(t[i]);
  const TKdTree tree(std::move(s));
  const std::vector<XYZf>& sp = tree.Points();
  TPose g = PoseFromM44f(*pose).Inverse();  // template → scene
  const size_t n = marks.size();
  std::vector<XYZf> moved(n);
  std::vector<uint32_t> partner(n);
  std::vector<float> d2(n);
  // Measures the current g and leaves moved, partner and d2 matching it. The loop below reads all
  // three, so each change of g must be followed by this call.
  auto pair = [&] {
    ParallelFor(static_cast<int>(n), 1024, [&](int first, int last) {
      for (int i = first; i < last; ++i) {
        moved[i] = g.Apply(marks[i]);
        partner[i] = static_cast<uint32_t>(tree.Nearest(moved[i], d2[i]));
      }
    });
    double sum = 0;
    for (float v : d2) sum += std::sqrt(static_cast<double>(v));
    return sum / static_cast<double>(n);
  };
  double mean = pair();
  int it = 0;
  std::vector<float> sorted;
  while (it < maxIterations && mean >= maxMeanDistance) {
    // Pairs beyond 3 median distances are left out (their squares beyond 9 median squares).
    sorted = d2;
    // The call reorders its input, so it works on a copy while d2 stays aligned with partner.
    // Distances 1, 1, 2, 3 and 8 have the median square 4 and the limit 36, so 8 (square 64) is
    // left out.
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<ptrdiff_t>(n / 2), sorted.end());
    const double limit = 9.0 * sorted[n / 2];
    V3 ma = V3::Zero(), mb = V3::Zero();
    size_t used = 0;
    for (size_t i = 0; i < n; ++i)
      if (d2[i] <= limit) {
        ma += E(moved[i]);
        mb += E(sp[partner[i]]);
        ++used;
      }
    if (used < 3) return "fewer than 3 point pairs";
    ma /= static_cast<double>(used);
    mb /= static_cast<double>(used);
    Eigen::Matrix3d H = Eigen::Matrix3d::Zero();
    for (size_t i = 0; i < n; ++i)
      if (d2[i] <= limit) H += (E(moved[i]) - ma) * (E(sp[partner[i]]) - mb).transpose();
    Eigen::JacobiSVD<Eigen::Matrix3d> svd(H, Eigen::ComputeFullU | Eigen::ComputeFullV);
    Eigen::Matrix3d D = Eigen::Matrix3d::Identity();
    // Flat or noisy marks can make the best orthogonal fit a mirror image. Flipping the direction
    // of the smallest singular value gives the best true rotation instead.
    if ((svd.matrixV() * svd.matrixU().transpose()).determinant() < 0) D(2, 2) = -1;
    // Column form b = Rc·a + t; row form p·R with R = Rcᵀ.
    const Eigen::Matrix3d Rc = svd.matrixV() * D * svd.matrixU().transpose();
    const V3 tc = mb - Rc * ma;
    TPose step;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) step.r[3 * i + j] = Rc(j, i);
    for (int j = 0; j < 3; ++j) step.t[j] = tc[j];
    // The step was fitted to marks that g had already moved, so it has to come after g.
    g = g.Then(step);
    ++it;
    const double next = pair();
    const double gain = mean - next;
    mean = next;
    if (!std::isfinite(mean)) return "ICP diverged";
    // The distance limit is also the least gain: with 0.01, a fall from 0.5 to 0.495 ends the
    // loop. A rise does not, and a limit of 0 leaves the loop to run until maxIterations.
    if (gain >= 0 && gain < maxMeanDistance) break;
  }
  *pose = PoseToM44f(g.Inverse());
  *meanError = static_cast<float>(mean);
  *iterations = it;
  return nullptr;
}

}  // namespace zyl::plenumo
