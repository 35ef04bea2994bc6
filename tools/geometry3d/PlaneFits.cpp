/*
 * Fits planes to 3D point vectors and packs each result as a tagged tree, which ReadPlaneFit turns
 * back into a plain struct. The RANSAC fit builds a plane from three drawn points per try, has
 * AcceptPlaneCandidate refuse those outside the limits and CountInliers score the rest, then
 * refines the best one by least squares and tests it again. The searching and least squares fits
 * keep their working arrays in a TTemps, and must release the index vector from it before
 * returning, because the tree holds that vector.
 */
#include "tools/geometry3d/PlaneFits.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <opencv2/core.hpp>

#include "foundation/LinesPlanes.h"
#include "platform/kravik/KravikSpace.h"

namespace zyl {

namespace {

constexpr double kRadToDeg = 57.29577951308232;
// Close to the largest float, so the first counted sample with an ordinary weight replaces it. If
// no later sample improves on that one, "deltaWeight" stays near this huge value.
constexpr float kNoWeight = 3.4e38f;

float AbsDist(XYZf p, XYZWf e) { return std::fabs(DistXYZfPlane(p, e, true)); }

// The temporaries of a fit, freed when it ends; what the answer holds is let go first.  The
// answer itself stays in the caller's scope.
class TTemps {
 public:
  explicit TTemps(ArrState state) : state_(state) {}
  ~TTemps() {
    for (void* a : arrays_) kravik::_delArr(state_, a);
  }
  TTemps(const TTemps&) = delete;
  TTemps& operator=(const TTemps&) = delete;
  // Null passes through unrecorded, so an allocation can be wrapped in this call and its result
  // tested afterwards.
  void* Add(void* a) {
    if (a) arrays_.push_back(a);
    return a;
  }
  // Only forgets the array, without freeing it; from here on the destructor leaves it alone.
  void Release(void* a) { arrays_.erase(std::remove(arrays_.begin(), arrays_.end(), a), arrays_.end()); }

 private:
  ArrState state_;
  std::vector<void*> arrays_;
};

void* IndexVec(ArrState state, const std::vector<uint32_t>& idx) {
  void* v = NewVecAlign(state, kravik::t::UInt, static_cast<int>(idx.size()));
  if (v) std::copy(idx.begin(), idx.end(), vecData<uint32_t>(v));
  return v;
}

// The four common children; `indices` is a "uint" vector.
std::vector<void*> BaseChildren(ArrState state, XYZWf plane, float rms, void* indices) {
  return {XYZWfToVecTagged(state, plane, "planes"), FloatToVecTagged(state, rms, "RMS"),
          ArrToArrVecTagged(state, indices, "fittedIdx"), UIntToVecTagged(state, 0, "sortIdx")};
}

// The tree stores the child pointers themselves, so the children have to live as long as it does.
// One failed child makes the whole answer null.
void* Tree(ArrState state, const std::vector<void*>& children) {
  for (void* c : children)
    if (!c) return nullptr;
  void* t = NewVecAlign(state, kravik::t::arr, static_cast<int>(children.size()));
  if (!t) return nullptr;
  std::copy(children.begin(), children.end(), vecData<void*>(t));
  return t;
}

bool PointVector(const void* points) {
  return IsArray(points) && IsVectorArray(points) && ArrElemType(points) == kravik::t::XYZf;
}

// The first child with the tag wins. An empty child counts as absent, which is why ReadPlaneFit
// may read element 0 of "sortIdx" without checking its length.
const void* Child(const void* tree, const char* name) {
  if (!IsArray(tree) || ArrElemType(tree) != kravik::t::arr || !IsVectorArray(tree)) return nullptr;
  for (int i = 0; i < VecLength(tree); ++i) {
    const void* c = vecData<void*>(tree)[i];
    if (IsArray(c) && arrTag(c) && std::string(arrTag(c)) == name && VecLength(c) > 0) return c;
  }
  return nullptr;
}

}  // namespace

TPlaneMeasures MeasurePlane(XYZWf e, const TPlaneCandidateTest& t) {
  TPlaneMeasures m;
  m.OriginDist = AbsDist(t.Origin, e);
  m.PointDist = AbsDist(t.Point, e);
  const XYZf u = UnitXYZf(t.Direction);
  // Rounding can push the product of two unit vectors just past 1, where acos gives NaN; the clamp
  // prevents that. A product of 0.5 gives 60 degrees, and a normal exactly opposite to Direction
  // gives 180, not 0.
  const double c = std::clamp(static_cast<double>(e.x) * u.x + static_cast<double>(e.y) * u.y + static_cast<double>(e.z) * u.z,
                              -1.0, 1.0);
  m.AngleDeviation = static_cast<float>(std::fabs(std::acos(c)) * kRadToDeg);
  return m;
}

// A distance is computed only when one of its limits is on, and the angle only after the distances
// have passed. With both limits on and the minimum above the maximum, no plane can pass.
bool AcceptPlaneCandidate(XYZWf e, const TPlaneCandidateTest& t) {
  if (t.UseMinOriginDist || t.UseMaxOriginDist) {
    const float d = AbsDist(t.Origin, e);
    if ((t.UseMinOriginDist && d < t.MinOriginDist) || (t.UseMaxOriginDist && d > t.MaxOriginDist)) return false;
  }
  if (t.UseMinPointDist || t.UseMaxPointDist) {
    const float d = AbsDist(t.Point, e);
    if ((t.UseMinPointDist && d < t.MinPointDist) || (t.UseMaxPointDist && d > t.MaxPointDist)) return false;
  }
  return !t.UseDirection || MeasurePlane(e, t).AngleDeviation <= t.MaxAngleDeviation;
}

namespace {

// The points within the distance of a plane, counted and their squared distances summed over
// fixed blocks (in parallel for large sets) and added in block order, so the sums are the
// same whatever the number of threads.
constexpr int kBlock = 1 << 15;

struct TBlockSum {
  int Count;
  double Sum;
};

// Needs at least one point, since run(0) writes the first block's entry; the caller guarantees
// four. The caller also owns the block vector, so its storage is reused from try to try.
TBlockSum CountInliers(const XYZf* p, int n, XYZWf e, float distance, std::vector<TBlockSum>& blocks) {
  // Rounds up: 70000 points make 3 blocks, the last holding 70000 - 65536 = 4464. Each run writes
  // just its own entry, so the threads need no lock.
  const int nb = (n + kBlock - 1) / kBlock;
  blocks.resize(static_cast<size_t>(nb));
  auto run = [&](int b) {
    const int k0 = b * kBlock, k1 = std::min(n, k0 + kBlock);
    // Eight independent lanes, added in a fixed order: vector code that sums the same way
    // every time.
    constexpr int kLanes = 8;
    // A lane takes at most 32768 / 8 = 4096 points of a block, so a float counts them exactly. A
    // much larger kBlock would cost the sums precision and, past 2^24 points per lane, the count
    // too.
    float sum[kLanes] = {}, count[kLanes] = {};
    int k = k0;
    for (; k + kLanes <= k1; k += kLanes)
      for (int j = 0; j < kLanes; ++j) {
        const XYZf& q = p[k + j];
        const float d = std::fabs(e.x * q.x + e.y * q.y + e.z * q.z + e.w);
        // The test becomes a factor of 0 or 1, which keeps the lane loop free of branches.
        const float in = d <= distance ? 1.0f : 0.0f;
        count[j] += in;
        sum[j] += in * d * d;
      }
    double total = 0, m = 0;
    for (int j = 0; j < kLanes; ++j) total += sum[j], m += count[j];
    // The up to seven points left over after the lanes. Only the last block can have any, because
    // kBlock is a multiple of 8.
    for (; k < k1; ++k) {
      const float d = std::fabs(e.x * p[k].x + e.y * p[k].y + e.z * p[k].z + e.w);
      if (d <= distance) m += 1, total += static_cast<double>(d) * d;
    }
    blocks[static_cast<size_t>(b)] = {static_cast<int>(m), total};
  };
  if (nb > 1)
    cv::parallel_for_(cv::Range(0, nb), [&](const cv::Range& r) {
      for (int b = r.start; b < r.end; ++b) run(b);
    });
  else
    run(0);
  TBlockSum total{0, 0};
  for (const TBlockSum& b : blocks) total.Count += b.Count, total.Sum += b.Sum;
  return total;
}

}  // namespace

void* FitPlaneRansac(ArrState state, const void* points, int maxTries, int minInliers, float inlierDistance,
                     float rmsWeight, const TPlaneCandidateTest& test) {
  TTemps temps(state);
  if (!PointVector(points)) return nullptr;
  const int n = VecLength(points);
  if (n < 4) return nullptr;
  const XYZf* p = vecData<XYZf>(points);
  // The best sample's inliers, written when a sample improves (most do not).
  void* best = temps.Add(NewVecAlign(state, kravik::t::UInt, n));
  if (!best) return nullptr;
  float bestWeight = kNoWeight, deltaWeight = 0;
  XYZWf bestSample{0, 0, 0, 0};
  int bestCount = 0, ok = 0, bad = 0, better = 0;
  std::vector<TBlockSum> blocks;
  kravik::_setRandSeed(state, 10);
  for (int tr = 0; tr < maxTries; ++tr) {
    const int i0 = kravik::_randomu(state, n);
    // The redrawing ends because n is at least 4. Different indices can still name equal points;
    // the zero normal test below catches those.
    int i1 = i0, i2 = i0;
    while (i1 == i0) i1 = kravik::_randomu(state, n);
    while (i2 == i0 || i2 == i1) i2 = kravik::_randomu(state, n);
    const XYZWf e = PlaneFrom3Points(p[i0], p[i1], p[i2]);
    // Three points on one line span no plane: such a sample is as bad as a refused one.
    if ((e.x == 0 && e.y == 0 && e.z == 0) || !AcceptPlaneCandidate(e, test)) {
      ++bad;
      continue;
    }
    const TBlockSum in = CountInliers(p, n, e, inlierDistance, blocks);
    const int m = in.Count;
    // The test for zero matters when minInliers is 0 or negative: the RMS and the weight both
    // divide by m.
    if (m < minInliers || m == 0) {
      ++bad;
      continue;
    }
    ++ok;
    const float rms = static_cast<float>(std::sqrt(in.Sum / m));
    // With minInliers 100 and rmsWeight 0.5, 400 inliers at RMS 0.2 weigh 0.1 + 0.125 = 0.225 and
    // beat 200 inliers at RMS 0.1, which weigh 0.05 + 0.25 = 0.3. A factor of 1 ranks by RMS
    // alone, 0 by count alone.
    const float weight = rms * rmsWeight + (static_cast<float>(minInliers) / m) * (1 - rmsWeight);
    if (weight < bestWeight) {
      ++better;
      deltaWeight = bestWeight - weight;
      bestWeight = weight;
      bestCount = m;
      bestSample = e;
      // The vector was allocated for n indices, so a later sample may hold more than the length
      // set here for an earlier one. The distance expression below has to stay the same as in
      // CountInliers, or the list and the count could disagree.
      uint32_t* idx = vecData<uint32_t>(best);
      int j = 0;
      for (int k = 0; k < n; ++k)
        if (std::fabs(e.x * p[k].x + e.y * p[k].y + e.z * p[k].z + e.w) <= inlierDistance) idx[j++] = static_cast<uint32_t>(k);
      SetVecLength(best, j);
    }
  }
  // Still 0 when no sample counted, so this also covers a search that found nothing or made no
  // tries.
  if (bestCount < 4) return nullptr;
  void* subset = temps.Add(kravik::_indexedSubVec(state, points, best));
  if (!subset) return nullptr;
  float rms = 0;
  XYZWf plane = kravik::pascal__fitPlane(state, subset, rms);
  // The refit keeps the side of the sample it refines, which passed the direction test.
  if (static_cast<double>(plane.x) * bestSample.x + static_cast<double>(plane.y) * bestSample.y +
          static_cast<double>(plane.z) * bestSample.z < 0)
    plane = {-plane.x, -plane.y, -plane.z, -plane.w};
  // The refit shifts and tilts the plane, so a limit that the sample only just met may now be
  // broken. No second-best sample is tried then.
  if (!AcceptPlaneCandidate(plane, test)) return nullptr;
  // The plane, its RMS and these measures describe the refit, while "fittedIdx" and the weights
  // describe the sample. A listed point can therefore lie farther than inlierDistance from the
  // published plane.
  const TPlaneMeasures m = MeasurePlane(plane, test);
  std::vector<void*> c = BaseChildren(state, plane, rms, best);
  c.push_back(IntToVecTagged(state, ok, "nOK"));
  c.push_back(IntToVecTagged(state, bad, "nBad"));
  c.push_back(IntToVecTagged(state, better, "nBetter"));
  c.push_back(FloatToVecTagged(state, bestWeight, "bestWeight"));
  c.push_back(FloatToVecTagged(state, deltaWeight, "deltaWeight"));
  c.push_back(FloatToVecTagged(state, m.OriginDist, "originDist"));
  c.push_back(FloatToVecTagged(state, m.PointDist, "pointDist"));
  c.push_back(FloatToVecTagged(state, m.AngleDeviation, "angleDeviation"));
  temps.Release(best);
  return Tree(state, c);
}

void* FitPlaneLeastSquares(ArrState state, const void* points, bool useLimit, float limit) {
  TTemps temps(state);
  if (!PointVector(points) || VecLength(points) < 4) return nullptr;
  const int n = VecLength(points);
  const XYZf* p = vecData<XYZf>(points);
  float rms = 0;
  // Normalised so that the limit compares against true distances. With a limit of 0.5, a point 0.6
  // away from this first plane is left out of the second fit.
  const XYZWf first = NormalizePlane(kravik::pascal__fitPlane(state, points, rms));
  std::vector<uint32_t> kept;
  for (int k = 0; k < n; ++k)
    if (!useLimit || AbsDist(p[k], first) <= limit) kept.push_back(static_cast<uint32_t>(k));
  if (kept.size() < 4) return nullptr;
  void* idx = temps.Add(IndexVec(state, kept));
  void* subset = idx ? temps.Add(kravik::_indexedSubVec(state, points, idx)) : nullptr;
  if (!subset) return nullptr;
  // Overwrites the RMS of the first fit, so the published value covers the kept points only.
  // Without the limit, this repeats the fit over all points.
  const XYZWf plane = kravik::pascal__fitPlane(state, subset, rms);
  temps.Release(idx);
  return Tree(state, BaseChildren(state, plane, rms, idx));
}

void* PlaneFromThreePoints(ArrState state, const void* points) {
  if (!PointVector(points) || VecLength(points) != 3) return nullptr;
  const XYZf* p = vecData<XYZf>(points);
  const XYZWf plane = PlaneFrom3Points(p[0], p[1], p[2]);
  // Only three points on one line are refused; a plane through the origin is a plane.
  if (plane.x == 0 && plane.y == 0 && plane.z == 0) return nullptr;
  // Three points determine the plane exactly, so no fit is run and the RMS is given as 0.
  return Tree(state, BaseChildren(state, plane, 0, IndexVec(state, {0, 1, 2})));
}

// The struct is reset first, so a false answer leaves no values from an earlier read.
bool ReadPlaneFit(const void* tree, TPlaneFit& fit) {
  fit = TPlaneFit{};
  const void* planes = Child(tree, "planes");
  if (!planes) return false;
  const void* sort = Child(tree, "sortIdx");
  // One position selects the entry in every child. A child too short for it leaves its field at
  // zero, but a "planes" child too short makes the read fail.
  const int s = sort ? static_cast<int>(vecData<uint32_t>(sort)[0]) : 0;
  auto floatAt = [&](const char* name, float& out) {
    if (const void* c = Child(tree, name); c && s < VecLength(c)) out = vecData<float>(c)[s];
  };
  auto intAt = [&](const char* name, int32_t& out) {
    if (const void* c = Child(tree, name); c && s < VecLength(c)) out = vecData<int32_t>(c)[s];
  };
  if (s >= VecLength(planes)) return false;
  fit.Plane = vecData<XYZWf>(planes)[s];
  floatAt("RMS", fit.Rms);
  if (const void* f = Child(tree, "fittedIdx"); f && s < VecLength(f)) {
    const void* idx = vecData<void*>(f)[s];
    // The indices are copied, so the struct stays valid after the tree's scope is freed.
    if (IsArray(idx)) fit.Fitted.assign(vecData<uint32_t>(idx), vecData<uint32_t>(idx) + VecLength(idx));
  }
  intAt("nOK", fit.Ok);
  intAt("nBad", fit.Bad);
  intAt("nBetter", fit.Better);
  floatAt("bestWeight", fit.BestWeight);
  floatAt("deltaWeight", fit.DeltaWeight);
  floatAt("originDist", fit.OriginDist);
  floatAt("pointDist", fit.PointDist);
  floatAt("angleDeviation", fit.AngleDeviation);
  return true;
}

}  // namespace zyl
