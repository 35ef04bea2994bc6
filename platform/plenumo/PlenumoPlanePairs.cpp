/*
 * Finds poses of a two-plane template in an ordered cloud by trying pairs of cloud points.
 * SimulPlaneFinder collects the searchable points that have normals into a TScene, which the
 * parallel workers then only read. Each suitable pair gives a frame through FrameOf, which is slid
 * into place, screened and counted by CountMatch, improved by Refine and counted again. Survivors
 * are merged under a lock, sorted by cost, thinned by the kill radius and copied into the record
 * matrix.
 */
#include "platform/plenumo/PlenumoPlanePairs.h"

#include <Eigen/Dense>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <cmath>
#include <mutex>

#include "platform/kravik/KravikTypes.h"
#include "platform/plenumo/PlenumoAnalysis.h"
#include "platform/plenumo/PlenumoMatch3D.h"

namespace zyl::plenumo {

using namespace kravik;

namespace {

using V3 = Eigen::Vector3d;
V3 E(const XYZf& p) { return {p.x, p.y, p.z}; }

// The four arrays share one index per point, and the tree answers with that same index, so they
// have to be filled together.
struct TScene {
  std::vector<XYZf> points, normals;
  std::vector<int> row, col;
  std::unique_ptr<TKdTree> tree;
};

struct TLimits {
  float minMatch, maxNoData, maxOverlap, maxUnderlap, eps, scalarUncertainty;
};

// Each template point lands in exactly one of the four counts; sumS adds up the plane distances of
// the matched ones only.
struct TCount {
  int matched = 0, noData = 0, overlap = 0, underlap = 0;
  double sumS = 0;
  // The limits are shares, scaled up by the total instead of dividing the counts: with minMatch
  // 0.75 and 40 points, at least 30 must match.
  bool Passes(const TLimits& l, int total) const {
    return matched >= l.minMatch * total && noData <= l.maxNoData * total && overlap <= l.maxOverlap * total &&
           underlap <= l.maxUnderlap * total;
  }
  // With 50 points one count weighs 20, while the distance term stays within 0 to 1 and so only
  // separates poses of equal counts. Example: 45 matched, 2 overlap, 1 underlap, mean distance
  // 0.25·eps gives (3 − 45)·20 + 0.25 = −839.75. No-data points cost only the match they fail to
  // be.
  double Cost(int total, float eps) const {
    return (overlap + underlap - matched) * 1000.0 / total + (matched ? sumS / matched / eps : 1.0);
  }
};

// Rotation rows (the template's axes in the cloud) and origin.
struct TFrame {
  // The rows are the template's axes in cloud coordinates, so going from template to cloud takes
  // the transpose.
  Eigen::Matrix3d R;  // rows
  V3 o;
  V3 Map(const V3& x) const { return R.transpose() * x + o; }
  V3 Turn(const V3& v) const { return R.transpose() * v; }
};

// The third axis a × e is the part of p2 − p1 perpendicular to n1, so it points from p1 across
// towards p2. With n1 = (0, 0, 1) and p2 − p1 = (3, 0, 1), a is (0, 0, −1), e is (0, 3, 0) and g
// is (3, 0, 0). The frame is undefined, and false is returned, when p2 lies on the normal line
// through p1.
bool FrameOf(const V3& p1, const V3& n1, const V3& p2, TFrame& f) {
  const V3 a = -n1, e = (p2 - p1).cross(a), g = a.cross(e);
  if (a.norm() < 1e-12 || e.norm() < 1e-12 || g.norm() < 1e-12) return false;
  f.R.row(0) = a.normalized();
  f.R.row(1) = e.normalized();
  f.R.row(2) = g.normalized();
  f.o = p1;
  return f.R.allFinite();
}

// Counts the template under the frame; with `pairs`, the matched (template, cloud) indices.
TCount CountMatch(const TScene& s, const std::vector<XYZf>& tp, const std::vector<XYZf>& tn,
                  const std::vector<uint32_t>& which, const TFrame& f, const TLimits& l,
                  std::vector<std::pair<uint32_t, uint32_t>>* pairs) {
  TCount c;
  for (uint32_t i : which) {
    const V3 t = f.Map(E(tp[i]));
    float d2 = 0;
    // The answer is used as an index straight away, so the scene must hold at least one point;
    // SimulPlaneFinder returns early when it is empty.
    const int k = s.tree->Nearest({static_cast<float>(t.x()), static_cast<float>(t.y()), static_cast<float>(t.z())}, d2);
    const V3 q = E(s.points[static_cast<size_t>(k)]), n = E(s.normals[static_cast<size_t>(k)]);
    const V3 w = t - q;
    const double sd = w.dot(n), lat = (w - sd * n).norm();
    // The sideways offset is tested first: far from any cloud point, the sign of sd would say
    // nothing about lying in front of or behind the surface.
    if (lat > l.eps) {
      ++c.noData;
    } else if (std::fabs(sd) <= l.eps) {
      // The template normal is turned into the cloud before the comparison. Both normals have unit
      // length, so scalarUncertainty is a cosine.
      if (f.Turn(E(tn[i])).dot(n) >= l.scalarUncertainty) {
        ++c.matched;
        c.sumS += std::fabs(sd);
        if (pairs) pairs->push_back({i, static_cast<uint32_t>(k)});
      } else {
        ++c.noData;
      }
    } else if (sd > 0) {
      ++c.underlap;
    } else {
      ++c.overlap;
    }
  }
  return c;
}

// Point-to-plane steps: small rotation ω and translation τ minimising Σ((R t + τ − q)·n)².
void Refine(const TScene& s, const std::vector<XYZf>& tp, const std::vector<XYZf>& tn, const std::vector<uint32_t>& all,
            const TLimits& l, TFrame& f) {
  for (int step = 0; step < 3; ++step) {
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    CountMatch(s, tp, tn, all, f, l, &pairs);
    // Six unknowns need at least six pairs; with fewer, the frame stays as the previous step left
    // it.
    if (pairs.size() < 6) return;
    Eigen::Matrix<double, 6, 6> A = Eigen::Matrix<double, 6, 6>::Zero();
    Eigen::Matrix<double, 6, 1> b = Eigen::Matrix<double, 6, 1>::Zero();
    for (const auto& [i, k] : pairs) {
      const V3 t = f.Map(E(tp[i])), q = E(s.points[k]), n = E(s.normals[k]);
      Eigen::Matrix<double, 6, 1> J;
      // A small turn ω moves t by ω × t, which changes the distance along n by ω·(t × n); a shift
      // τ changes it by τ·n. Hence the order of the unknowns: rotation first, translation last.
      J << t.cross(n), n;
      A += J * J.transpose();
      b -= J * (t - q).dot(n);
    }
    const Eigen::Matrix<double, 6, 1> x = A.ldlt().solve(b);
    if (!x.allFinite()) return;
    const V3 w = x.head<3>();
    const double angle = w.norm();
    // Builds a true rotation from the vector instead of adding the linear term, so the rows of R
    // stay orthonormal over the steps.
    const Eigen::Matrix3d dR =
        angle > 0 ? Eigen::AngleAxisd(angle, w / angle).toRotationMatrix() : Eigen::Matrix3d::Identity();
    // Column form: t' = dR·t + τ; the frame maps x to Rᵀx + o.
    const Eigen::Matrix3d Rt = dR * f.R.transpose();
    f.R = Rt.transpose();
    // The turn is about the cloud's origin, not the frame's, so the frame's origin has to be
    // turned along with the axes.
    f.o = dR * f.o + x.tail<3>();
  }
}

// Keeps the cost in double for sorting, as the record holds it rounded to float, together with a
// key that settles ties.
struct TCandidate {
  TPlanePairMatch rec;
  double cost;
  int64_t order;
};

}  // namespace

const char* SimulPlaneFinder(ArrState state, const void* cloud, const void* templPoints, const void* templNormals,
                             float scalarMin, float scalarMax, float scalarUncertainty, float alongMin,
                             float alongMax, float acrossBaseMin, float acrossBaseMax, float acrossScaleMin,
                             float acrossScaleMax, int32_t stride, float normalSize, float epsilon,
                             float minMatchRatio, float maxNoDataRatio, float maxOverlapRatio,
                             float maxUnderlapRatio, float killRadius, float maxSeconds, int32_t* count,
                             void** records) {
  // Both outputs are cleared before the other arguments are tested, so a refused argument or a
  // search without matches leaves zero and null.
  if (!count || !records) return "missing argument";
  *count = 0;
  *records = nullptr;
  if (!isMatr(cloud) || arrType(cloud) != t::XYZWVf) return "cloud is no XYZWVf matrix";
  if (!isVec(templPoints) || !isVec(templNormals) || arrType(templPoints) != t::XYZf ||
      arrType(templNormals) != t::XYZf)
    return "template points and normals are no XYZf vectors";
  if (vecLen(templPoints) != vecLen(templNormals)) return "template points and normals differ in number";
  if (vecLen(templPoints) < 2) return "template of fewer than 2 points";
  if (stride < 1) return "stride below 1";
  // Negated comparisons like this one also refuse NaN, for which a plain "below 1" test would be
  // false.
  if (!(normalSize >= 1) || normalSize > 1001) return "normal size out of range (1 to 1001)";
  if (!(epsilon > 0)) return "epsilon must be above 0";
  if (!(killRadius >= 0) || !(maxSeconds >= 0)) return "kill radius and time limit must not be negative";
  const float all[] = {scalarMin, scalarMax, scalarUncertainty, alongMin, alongMax, acrossBaseMin, acrossBaseMax,
                       acrossScaleMin, acrossScaleMax, minMatchRatio, maxNoDataRatio, maxOverlapRatio,
                       maxUnderlapRatio};
  // A NaN bound would make the rejecting comparisons in the pair loop false and so let pairs
  // through unchecked.
  for (float v : all)
    if (!std::isfinite(v)) return "search bound is not a number";
  if (alongMax < alongMin) return "along bounds out of order";

  const auto start = std::chrono::steady_clock::now();
  int rows = 0, cols = 0;
  CloudShape(cloud, rows, cols);
  std::vector<uint8_t> mask(static_cast<size_t>(rows) * cols, 0);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      XYZf p;
      float w = 0;
      mask[static_cast<size_t>(r) * cols + c] = CloudPointAt(cloud, r, c, p, &w) && w == 1.0f;
    }
  std::vector<XYZf> gridNormal;
  std::vector<uint8_t> has;
  GridNormals(cloud, mask, static_cast<int>(std::lround(normalSize)), gridNormal, has);
  TScene scene;
  std::vector<int> index(mask.size(), -1);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const size_t i = static_cast<size_t>(r) * cols + c;
      // Points without a normal are left out altogether, so neither a pair nor a nearest-point
      // query can meet one. The row-by-row filling also fixes the index order used for ties.
      if (!has[i]) continue;
      XYZf p;
      CloudPointAt(cloud, r, c, p);
      index[i] = static_cast<int>(scene.points.size());
      scene.points.push_back(p);
      scene.normals.push_back(gridNormal[i]);
      scene.row.push_back(r);
      scene.col.push_back(c);
    }
  if (scene.points.empty()) return nullptr;
  scene.tree = std::make_unique<TKdTree>(scene.points);

  std::vector<XYZf> tp(vecData<XYZf>(templPoints), vecData<XYZf>(templPoints) + vecLen(templPoints));
  std::vector<XYZf> tn(vecData<XYZf>(templNormals), vecData<XYZf>(templNormals) + vecLen(templNormals));
  // Normalised here because the comparison in CountMatch reads the dot product as a cosine.
  for (XYZf& n : tn) {
    const V3 u = E(n).normalized();
    n = {static_cast<float>(u.x()), static_cast<float>(u.y()), static_cast<float>(u.z())};
  }
  std::vector<uint32_t> allIdx(tp.size());
  for (size_t i = 0; i < tp.size(); ++i) allIdx[i] = static_cast<uint32_t>(i);
  const std::vector<uint32_t> quick = SpreadIndices(tp.size(), 24);
  const TLimits lim{minMatchRatio, maxNoDataRatio, maxOverlapRatio, maxUnderlapRatio, epsilon, scalarUncertainty};
  // A quick look at a few template points first: a pose far below the match share is dropped.
  const TLimits quickLim{minMatchRatio * 0.5f, 1, 1, 1, epsilon, scalarUncertainty};

  std::vector<int> refs;
  // The stride counts rows and columns of the cloud grid, not entries of the list: stride 4 takes
  // rows and columns 0, 4, 8 and so on.
  for (size_t i = 0; i < scene.points.size(); ++i)
    if (scene.row[i] % stride == 0 && scene.col[i] % stride == 0) refs.push_back(static_cast<int>(i));
  // The upper across limit is linear in a, so its largest value lies at one end of the along
  // range. Together they bound the pair distance: along −2 to 3 with a constant across limit of 4
  // gives √(9 + 16) = 5.
  const double acrossMax = std::max({acrossBaseMax + acrossScaleMax * alongMin, acrossBaseMax + acrossScaleMax * alongMax, 0.0f});
  const double reach = std::sqrt(std::max(alongMin * alongMin, alongMax * alongMax) + acrossMax * acrossMax);
  std::atomic<bool> late{false};
  std::mutex m;
  std::vector<TCandidate> found;
  const int total = static_cast<int>(tp.size());
  ParallelFor(static_cast<int>(refs.size()), 8, [&](int first, int last) {
    std::vector<uint32_t> idx;
    std::vector<float> d2;
    std::vector<TCandidate> local;
    for (int ri = first; ri < last; ++ri) {
      // The clock is read once per reference point, so one already begun still runs through all
      // its partners. The shared flag makes the other workers stop as well; maxSeconds 0 switches
      // the limit off.
      if (maxSeconds > 0 &&
          (late.load() || std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > maxSeconds)) {
        late.store(true);
        break;
      }
      const int i = refs[static_cast<size_t>(ri)];
      const V3 p1 = E(scene.points[static_cast<size_t>(i)]), n1 = E(scene.normals[static_cast<size_t>(i)]);
      scene.tree->Radius(scene.points[static_cast<size_t>(i)], static_cast<float>(reach) + 1e-3f, idx, d2);
      for (uint32_t j : idx) {
        // Two grid points can meet twice with their roles swapped. Both orders are needed, since
        // the first point supplies the reference plane and the second the search plane.
        if (static_cast<int>(j) == i || scene.row[j] % stride != 0 || scene.col[j] % stride != 0) continue;
        const V3 p2 = E(scene.points[j]), n2 = E(scene.normals[j]);
        const double dot = n1.dot(n2);
        if (dot < scalarMin || dot > scalarMax) continue;
        const V3 w = p2 - p1;
        const double a = w.dot(n1);
        if (a < alongMin || a > alongMax) continue;
        const double across = (w - a * n1).norm();
        if (across < acrossBaseMin + acrossScaleMin * a || across > acrossBaseMax + acrossScaleMax * a) continue;
        TFrame f;
        if (!FrameOf(p1, n1, p2, f)) continue;
        // Slide the origin in the reference plane, across the crease, until the template's
        // search point lies on the search plane through p2.
        const V3 g = f.R.row(2).transpose();
        const double gn = g.dot(n2);
        // Sliding by one unit along g changes the distance to the search plane by gn. Near 0 the
        // slide runs almost parallel to that plane and would become huge.
        if (std::fabs(gn) < 1e-3) continue;
        // With a distance of 0.6 and gn = −0.5 the origin moves by +1.2·g, which changes the
        // distance by −0.6 to 0. Reading tp[1] relies on the earlier check for two template
        // points.
        f.o -= ((f.Map(E(tp[1])) - p2).dot(n2) / gn) * g;
        // Only the match share can fail here, as the other limits are 1. With minMatchRatio 0.8
        // and 24 sampled points, at least 10 must match.
        if (!CountMatch(scene, tp, tn, quick, f, quickLim, nullptr).Passes(quickLim, static_cast<int>(quick.size())))
          continue;
        TCount c = CountMatch(scene, tp, tn, allIdx, f, lim, nullptr);
        if (!c.Passes(lim, total)) continue;
        // Refining needs several passes over the template, so only poses that already pass get it.
        // The recount is needed because the moved frame can gain or lose matches.
        Refine(scene, tp, tn, allIdx, lim, f);
        c = CountMatch(scene, tp, tn, allIdx, f, lim, nullptr);
        if (!c.Passes(lim, total)) continue;
        TCandidate cand{};
        cand.cost = c.Cost(total, epsilon);
        // Unique per pair, since j is below the number of points: with 1000 points, ri = 2 and j =
        // 7 give 2007. Ties are thus settled independently of which worker finishes first.
        cand.order = static_cast<int64_t>(ri) * static_cast<int64_t>(scene.points.size()) + j;
        TPlanePairMatch& rec = cand.rec;
        rec.Cost = static_cast<float>(cand.cost);
        rec.Total = total;
        rec.Matched = c.matched;
        rec.NoData = c.noData;
        rec.Overlap = c.overlap;
        rec.Underlap = c.underlap;
        for (int r = 0; r < 3; ++r)
          for (int k = 0; k < 3; ++k) rec.Rotation.m[3 * r + k] = static_cast<float>(f.R(r, k));
        rec.Translation = {static_cast<float>(f.o.x()), static_cast<float>(f.o.y()), static_cast<float>(f.o.z())};
        local.push_back(cand);
      }
    }
    // Workers collect into their own list and take the lock once at the end, so the search itself
    // runs without waiting.
    std::lock_guard<std::mutex> lock(m);
    found.insert(found.end(), local.begin(), local.end());
  });
  std::sort(found.begin(), found.end(), [](const TCandidate& a, const TCandidate& b) {
    return a.cost != b.cost ? a.cost < b.cost : a.order < b.order;
  });
  std::vector<TPlanePairMatch> kept;
  const double kill2 = static_cast<double>(killRadius) * killRadius;
  // Going from the lowest cost up, each candidate is compared only with matches already kept, so a
  // dropped one suppresses nobody. Only origins count, not rotations. With radius 5, an origin
  // exactly 5 away stays, and radius 0 drops nothing.
  for (const TCandidate& c : found) {
    bool close = false;
    for (const TPlanePairMatch& k : kept) {
      const double dx = c.rec.Translation.x - k.Translation.x, dy = c.rec.Translation.y - k.Translation.y,
                   dz = c.rec.Translation.z - k.Translation.z;
      if (dx * dx + dy * dy + dz * dz < kill2) {
        close = true;
        break;
      }
    }
    if (!close) kept.push_back(c.rec);
  }
  *count = static_cast<int32_t>(kept.size());
  if (kept.empty()) return nullptr;
  void* recs = _newMatrAlign(state, t::Float, static_cast<int>(kept.size()), 20, 0);
  if (!recs) return "match records not allocated";
  // Copies the bytes unchanged, so the five counts sit in the float matrix as int32 bit patterns
  // and must be read back as integers.
  for (size_t k = 0; k < kept.size(); ++k) std::memcpy(matrRow<float>(recs, static_cast<int>(k)), &kept[k], 80);
  *records = _keepArr(state, recs);
  return nullptr;
}

}  // namespace zyl::plenumo
