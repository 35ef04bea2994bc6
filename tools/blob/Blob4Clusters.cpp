// Blob4's proximity filter and clusters: blobs too close to a larger (or smaller) one go, then
// blobs chained by distances up to ClusterDistance become clusters described by their convex
// hull, which replace their blobs or join them; the cluster-stage limits follow.  Clustering
// has its own time limit and falls back to the blobs as found when it runs out.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "checker/ToolMapping.h"
#include "foundation/Stopwatch.h"
#include "platform/kravik/KravikBlobs.h"
#include "platform/kravik/KravikHull.h"
#include "platform/kravik/KravikPolygons.h"
#include "tools/blob/Blob4Pass.h"
#include "tools/blob/BlobUnit.h"

namespace zyl::blob4 {

namespace {

double Dist2(const XYf& a, const XYf& b) {
  // Widened to double before subtracting. The root is left to the callers, so that comparisons can
  // use the square.
  const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
  return dx * dx + dy * dy;
}

// Whether x lies on the inner side of every edge of the convex polygon (either direction).
bool InsideConvex(const XYfArr& v, const XYf& x) {
  const size_t n = v.size();
  if (n < 3) return false;
  int sign = 0;
  for (size_t k = 0; k < n; ++k) {
    const XYf& a = v[k];
    const XYf& b = v[(k + 1) % n];
    const double c = (static_cast<double>(b.x) - a.x) * (static_cast<double>(x.y) - a.y) -
                     (static_cast<double>(b.y) - a.y) * (static_cast<double>(x.x) - a.x);
    // A point on the line of an edge favours neither side, so points on the outline count as
    // inside. Cluster needs this: its members' own points are corners of the hull.
    if (c == 0) continue;
    const int s = c > 0 ? 1 : -1;
    // The first edge with a clear side sets the direction, and one edge that disagrees puts the
    // point outside.
    if (sign == 0) sign = s;
    if (s != sign) return false;
  }
  return true;
}

// Keeps the records the predicate keeps, in order.
template <class Keep>
void Compact(std::vector<TRecord>& records, Keep keep) {
  records.erase(std::remove_if(records.begin(), records.end(), [&](const TRecord& r) { return !keep(r); }),
                records.end());
}

}  // namespace

// Compares the blobs in pairs, from the smallest contour area up, by the distance of their local
// centres. Centres at exactly the limit do not conflict.
void TPass::ProximityFilter() {
  const size_t n = records_.size();
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
    return static_cast<float>(records_[static_cast<size_t>(a)].ContourArea) <
           static_cast<float>(records_[static_cast<size_t>(b)].ContourArea);
  });
  const double limit = tool_.Proximity->Value();
  const bool keepSmaller = tool_.ProximityKeep->Value() == 1;
  // Written as m + 1 < n because n - 1 would wrap round for an empty list.
  for (size_t m = 0; m + 1 < n; ++m) {
    TRecord& a = records_[static_cast<size_t>(order[m])];
    // A dropped blob no longer drops others. Take areas 10, 20 and 30 in a row, 4 apart, with
    // limit 5: keeping the smaller, 10 drops 20, and 30 stays since 20 is gone. Keeping the
    // larger, 20 drops 10 and 30 drops 20, so only 30 stays.
    if (!a.Valid) continue;
    for (size_t g = m + 1; g < n; ++g) {
      TRecord& b = records_[static_cast<size_t>(order[g])];
      if (!b.Valid) continue;
      if (!(limit > std::sqrt(Dist2(a.LocalCenter, b.LocalCenter)))) continue;
      // The areas are compared again in double, since the sort saw them as floats and may have
      // called two different ones equal. Of two equal areas the later one in the order stays, or
      // the earlier one when the smaller is kept.
      const bool dropA = keepSmaller ? a.ContourArea > b.ContourArea : a.ContourArea <= b.ContourArea;
      (dropA ? a : b).Valid = false;
    }
  }
  Compact(records_, [](const TRecord& r) { return r.Valid; });
}

// Adds to the fields without clearing them, so a second call would count the blobs twice.
void TPass::Totals() {
  for (const TRecord& r : records_) {
    maxContour_ = std::max(maxContour_, r.ContourArea), maxBlob_ = std::max(maxBlob_, r.BlobArea);
    totalContour_ += r.ContourArea, totalBlob_ += r.BlobArea;
  }
}

// Measures from clusterStamp_, which Cluster sets on entry, and is never true while
// ActiveMaxClusterTime is off.
bool TPass::ClusterTimedOut() const {
  return tool_.ActiveMaxClusterTime->Value() &&
         static_cast<double>(ElapsedSince(3, clusterStamp_)) > tool_.MaxClusterTime->Value() * 1000.0;
}

double TPass::BlobDistance(const TRecord& a, const TRecord& b) const {
  if (tool_.ClusterByCenter->Value()) return std::sqrt(Dist2(a.LocalCenter, b.LocalCenter));
  // nearest points, two passes from each side
  const XYfArr& p = a.ClusterContour;
  const XYfArr& q = b.ClusterContour;
  double best = 3.4e38;
  // A blob without contour points is about 1.8e19 away from the others, beyond any ordinary
  // ClusterDistance.
  if (p.empty() || q.empty()) return std::sqrt(best);
  size_t i = 0, j = 0;
  // Each pass holds one point and finds its nearest on the other contour, by turns. For 200 and
  // 300 points this takes 1000 distances instead of 60000. The result is a distance between two
  // real points, so it can exceed the smallest one but never fall below it.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t k = 0; k < p.size(); ++k)
      if (const double d = Dist2(p[k], q[j]); d < best) best = d, i = k;
    for (size_t k = 0; k < q.size(); ++k)
      if (const double d = Dist2(p[i], q[k]); d < best) best = d, j = k;
  }
  return std::sqrt(best);
}

// Describes a cluster by the convex hull of its members' pixel contours. The hull is found in
// pixels and then mapped, so the areas and lengths are in result units.
TRecord TPass::ClusterRecord(const std::vector<int>& members) {
  TRecord r;
  r.Valid = r.Clustered = true;
  XYfArr all;
  for (int m : members) {
    const XYfArr& c = records_[static_cast<size_t>(m)].PixelContour;
    all.insert(all.end(), c.begin(), c.end());
  }
  std::vector<int> idx;
  kravik::convexHullIndices(all.data(), static_cast<int>(all.size()), 0, idx);
  XYfArr hull(idx.size());
  for (size_t k = 0; k < idx.size(); ++k) hull[k] = all[static_cast<size_t>(idx[k])];
  r.PixelContour = hull;
  r.Contour = ToResult(hull);
  r.ConvexHull = r.Contour;
  const XYf* q = r.Contour.data();
  const int n = static_cast<int>(r.Contour.size());
  const TShape shape = Shape(q, n);
  // Both areas are the hull's, so the gaps between the members count too.
  r.ContourArea = r.BlobArea = shape.Area;
  const XYf cog = shape.Cog;
  AxesAndBox(q, n, shape, r);
  // Corners 0 and 2 are opposite, so their midpoint is the rectangle's centre: (0, 0) and (10, 4)
  // give (5, 2). Without a box of four corners the centre of gravity serves.
  if (tool_.CenterDefinition->Value() == 0 && r.BoundingBox.size() == 4)
    r.Center = XYf{(r.BoundingBox[0].x + r.BoundingBox[2].x) / 2, (r.BoundingBox[0].y + r.BoundingBox[2].y) / 2};
  else
    r.Center = cog;
  r.LocalCenter = identity_ ? r.Center : ResultToLocalPoint(tool_, state_, r.Center);
  r.CenterDistance = std::hypot(r.Center.x, r.Center.y);
  r.ContourLength = n > 1 ? kravik::_polygonPerimeter2f(state_, Scratch(q, n)) : 0;
  // 4 pi A / P^2 is 1 for a circle; a 10 x 10 square gives about 0.785. A hull without length gets
  // 0 instead of a division by zero.
  r.Circularity = r.ContourLength != 0 ? r.ContourArea * 4 * 3.14159265358979323846 / (r.ContourLength * r.ContourLength) : 0;
  r.AxisRatio = r.MinorAxis != 0 ? r.MajorAxis / r.MinorAxis : 0;
  SetAlignedRect(q, n, r);
  if (tool_.IntensityCalc->Value() && hull.size() >= 3) {
    // the pixels whose centres lie inside the hull, in scan coordinates
    XYfArr scan(hull.size());
    // Undoes the scale and offset of PrepareGeometry: interpolated twofold, image position 10.25
    // is scan position (10.25 + 0.25) / 0.5 = 21.
    for (size_t k = 0; k < hull.size(); ++k)
      scan[k] = XYf{(hull[k].x - offset_) / scale_, (hull[k].y - offset_) / scale_};
    if (void* v = blob::NewXYfVec(state_, scan))
      if (void* set = kravik::_polygonBlob(state_, v, &space_); set && kravik::blobSetPixelCount(set) > 0)
        GreyStatistics(kravik::vecData<kravik::Blob>(set), kravik::vecLen(set), r);
  }
  // Must follow GreyStatistics, which supplies the intensity.
  r.Volume = r.Intensity * r.ContourArea;
  r.ContourSmooth = r.ContourLength > 0 ? 1 : 0;
  return r;
}

bool TPass::ClusterLimits(TRecord& r) {
  using L = TBlob4;
  bool pass = true;
  // the first four are each tested, the last four up to the first failure
  for (int g : {L::lgCContourArea, L::lgCAxisRatio, L::lgCBoxLength, L::lgCBoxWidth}) {
    const double v = g == L::lgCContourArea ? r.ContourArea
                     : g == L::lgCAxisRatio ? r.AxisRatio
                     : g == L::lgCBoxLength ? r.Length
                                            : r.Width;
    // No early exit here, so that Limit sees all four values even after a failure.
    if (!Limit(g, v)) pass = false;
  }
  pass = pass && Limit(L::lgCIntensity, r.Intensity) && Limit(L::lgCStdIntensity, r.StdIntensity) &&
         Limit(L::lgCCircularity, r.Circularity) && Limit(L::lgCContourSmooth, r.ContourSmooth);
  if (!pass) r.Valid = false;
  return pass;
}

// Chains blobs into clusters, adds the cluster records, drops the blobs they cover and applies the
// cluster-stage limits. Each timeout puts back the records as they were on entry.
void TPass::Cluster() {
  clusterStamp_ = GetTimeStamp();
  // A full copy, because the steps below clear Valid flags, append records and erase some.
  const std::vector<TRecord> saved = records_;
  auto timeOut = [&] {
    clusterTimeout_ = true;
    maxClustered_ = 0;
    records_ = saved;
  };
  const double distance = tool_.ClusterDistance->Value();
  const size_t count = records_.size();
  std::vector<int> unassigned(count);
  std::iota(unassigned.begin(), unassigned.end(), 0);
  std::vector<std::vector<int>> clusters;
  while (!unassigned.empty()) {
    clusters.push_back({unassigned.front()});
    std::vector<int>& members = clusters.back();
    unassigned.erase(unassigned.begin());
    size_t p = 0;
    while (p < unassigned.size()) {
      const TRecord& candidate = records_[static_cast<size_t>(unassigned[p])];
      bool joined = false;
      // Near one member is enough, so a cluster can be far longer than ClusterDistance.
      for (int m : members)
        if (distance >= BlobDistance(records_[static_cast<size_t>(m)], candidate)) {
          joined = true;
          break;
        }
      if (joined) {
        members.push_back(unassigned[p]);
        unassigned.erase(unassigned.begin() + static_cast<std::ptrdiff_t>(p));
        // The search starts over because a blob refused before may lie near the new member. With
        // centres at 0, 8 and 4 and distance 5, 8 is refused at first, 4 joins 0, and then 8 joins
        // through 4.
        p = 0;
      } else {
        ++p;
      }
      if (ClusterTimedOut()) return timeOut();
    }
  }
  const bool replace = tool_.ClusterType->Value() == 0;
  for (const std::vector<int>& members : clusters) {
    // A blob on its own stays an ordinary record.
    if (members.size() < 2) continue;
    TRecord c = ClusterRecord(members);
    if (replace)
      for (int m : members) records_[static_cast<size_t>(m)].Valid = false;
    // Appending may move the records in memory, but the members are held as indices into the front
    // part, which stay right.
    records_.push_back(std::move(c));
    if (ClusterTimedOut()) return timeOut();
  }
  Compact(records_, [](const TRecord& r) { return r.Valid || r.Clustered; });
  if (replace) {
    // blobs inside a cluster's hull go
    const bool byCenter = tool_.EliminateByCenter->Value();
    // The clusters stand at the end, as they were appended and Compact keeps the order; walking
    // backwards therefore stops at the first plain blob.
    for (size_t j = records_.size(); j-- > 0 && records_[j].Clustered;) {
      const TRecord& c = records_[j];
      // The other clusters are tested too, so a cluster inside another's hull goes as well.
      for (size_t m = 0; m < records_.size(); ++m) {
        TRecord& r = records_[m];
        if (m == j || !r.Valid) continue;
        if (!InsideConvex(c.Contour, r.Center)) continue;
        // Unless the centre alone decides, every contour point must lie in the hull; a blob that
        // sticks out stays.
        if (!byCenter && !std::all_of(r.Contour.begin(), r.Contour.end(), [&](const XYf& x) { return InsideConvex(c.Contour, x); }))
          continue;
        r.Valid = false;
      }
      if (ClusterTimedOut()) return timeOut();
    }
  }
  // The limits apply to plain blobs and clusters alike, but only clusters are classified here. The
  // time is no longer checked: ClassifyCluster adds to the class totals, and putting back the
  // records would not undo that.
  for (TRecord& r : records_)
    if (ClusterLimits(r) && tool_.CFeatureClassify->Value() && r.Valid && r.Clustered) ClassifyCluster(r);
  Compact(records_, [](const TRecord& r) { return r.Valid; });
  // Taken from the records that passed the limits, and 0 if none is left.
  maxClustered_ = 0;
  for (const TRecord& r : records_) maxClustered_ = std::max(maxClustered_, r.ContourArea);
}

}  // namespace zyl::blob4
