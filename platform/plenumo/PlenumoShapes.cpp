/*
 * Fits cylinders and spheres to clouds by least squares from a guess, by random sampling, or by
 * sampling followed by rounds of refitting. The entry points check their arguments, turn the
 * nominal radius and tolerance into a band where they take them, and gather the finite points into
 * two vectors that share one index. Sampling builds candidates from a few nearby points and ranks
 * them by how many points lie within epsilon; refitting then alternates between selecting such
 * points and minimising over them. Arithmetic is in doubles, while shapes pass between the steps
 * as float records. A null answer means success, otherwise the text tells what stopped the call.
 */
#include "platform/plenumo/PlenumoShapes.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/plenumo/PlenumoMinimise.h"

namespace zyl::plenumo {

namespace {

using V3 = Eigen::Vector3d;

// Fitting runs in doubles because squared coordinates far from the origin would use up the digits
// of a float; F narrows the results again.
V3 E(const XYZf& p) { return {p.x, p.y, p.z}; }
XYZf F(const V3& v) { return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())}; }

// A unit vector across d.
V3 Across(const V3& d) {
  // Crossing with the axis of the smallest component keeps the product well away from zero,
  // whatever way d points. For d = (0, 0, 1) that axis is x and the answer is (0, 1, 0). A zero d
  // has no valid answer.
  const V3 a = d.cwiseAbs();
  const V3 e = a.x() <= a.y() && a.x() <= a.z() ? V3::UnitX() : a.y() <= a.z() ? V3::UnitY() : V3::UnitZ();
  return d.cross(e).normalized();
}

// d must have unit length: w.dot(d) * d is then the part of w along the axis, and what remains is
// the distance vector.
double AxisDistance(const V3& p, const V3& d, const V3& q) {
  const V3 w = q - p;
  return (w - w.dot(d) * d).norm();
}

// The radius band.
struct TBand {
  // Limits for the radius in the same unit as the points. A tolerance of 0 makes lo equal hi, and
  // the radius is then a constant instead of an unknown.
  double lo, hi;
  bool fixed() const { return hi <= lo; }
  // The sine folds any real s into the band, so the minimiser can step freely without constraints.
  // For a band of 4 to 6, s = 0 gives 5 and s = π/2 gives 6.
  double at(double s) const { return fixed() ? lo : lo + (hi - lo) * (1 + std::sin(s)) / 2; }
  double param(double r) const {
    if (fixed()) return 0;
    // Inverse of at() for radii inside the band: with 4 to 6, r = 5.5 gives u = 0.5 and s of about
    // 0.524. The clamp keeps u in the domain of asin when r lies outside.
    const double u = std::clamp(2 * (r - lo) / (hi - lo) - 1, -1.0, 1.0);
    return std::asin(u);
  }
  // std::clamp requires that its limits are in order, which the max ensures even if hi is below
  // lo.
  double clamp(double r) const { return std::clamp(r, lo, std::max(lo, hi)); }
};

const char* BandOf(float nominal, float tolerance, TBand& band) {
  if (!std::isfinite(nominal) || !std::isfinite(tolerance)) return "radius is not a number";
  if (tolerance < 0) return "radius tolerance below 0";
  // The lower limit is cut at 0 because a radius cannot be negative: nominal 2 with tolerance 3
  // gives 0 to 5. A negative nominal value passes only if the tolerance lifts hi to 0 or above.
  band = {std::max(0.0, static_cast<double>(nominal) - tolerance), static_cast<double>(nominal) + tolerance};
  if (band.hi < 0) return "radius band below 0";
  return nullptr;
}

const char* CheckRansac(int32_t count, float minDist, float maxDist, float epsilon) {
  if (count < 1) return "RANSAC sample count below 1";
  // The comparisons are negated so that a value that is not a number fails them too.
  if (!(minDist >= 0) || !(maxDist > minDist)) return "RANSAC sample distances out of order";
  if (!(epsilon > 0)) return "RANSAC epsilon must be above 0";
  return nullptr;
}

// ---- cylinder least squares ----

struct TCylChart {
  // Describes a cylinder near a reference axis by five numbers: x[0] and x[1] shift the axis point
  // along u and v, x[2] and x[3] tilt the direction the same way, and x[4] is the band parameter.
  // Sliding along the axis or spinning about it changes no distance, so neither is a parameter;
  // they would leave the problem without a unique solution.
  V3 p0, d0, u, v;
  TBand band;
  void set(const V3& p, const V3& d) {
    p0 = p;
    d0 = d.normalized();
    // u and v come from the normalised d0, so the three vectors are perpendicular and of unit
    // length. All three must be renewed together.
    u = Across(d0);
    v = d0.cross(u);
  }
  // A tilt is the tangent of an angle, so 0.1 leans the axis by about 5.7 degrees.
  V3 dir(const double* x) const { return (d0 + x[2] * u + x[3] * v).normalized(); }
  V3 point(const double* x) const { return p0 + x[0] * u + x[1] * v; }
  double radius(const double* x) const { return band.at(x[4]); }
};

// Finds the stretch of the axis that the points cover and moves the axis point to its lower end.
// Projections from −3 to 7 shift p by −3 along d and give t0 = 0 and t1 = 10. d must have unit
// length; with no points the length is 0.
TCylinder CylinderOf(const V3& p, const V3& d, double r, const std::vector<XYZf>& pts) {
  double t0 = 0, t1 = 0;
  bool first = true;
  for (const XYZf& q : pts) {
    const double t = (E(q) - p).dot(d);
    if (first || t < t0) t0 = t;
    if (first || t > t1) t1 = t;
    first = false;
  }
  TCylinder c;
  c.p = F(p + t0 * d);
  c.d = F(d);
  c.r = static_cast<float>(r);
  c.t0 = 0;
  c.t1 = static_cast<float>(t1 - t0);
  return c;
}

// Least squares over pts from the guess; answers the mean square.
bool FitCylinderLsq(const std::vector<XYZf>& pts, const TCylinder& guess, const TBand& band, int method,
                    TCylinder& out, double& meanSquare) {
  // The guess supplies the first frame, so its direction must not be zero. pts must not be empty,
  // since the mean divides by its size. The outputs are written only on success.
  TCylChart chart;
  chart.band = band;
  chart.set(E(guess.p), E(guess.d));
  std::vector<V3> q(pts.size());
  for (size_t i = 0; i < pts.size(); ++i) q[i] = E(pts[i]);
  TLsqProblem prob;
  prob.Params = 5;
  // A residual is the signed distance to the surface, positive outside. The frame is captured by
  // reference, so a rebase takes effect at the next evaluation.
  prob.Residuals = [&](const double* x, std::vector<double>& r) {
    const V3 d = chart.dir(x), p = chart.point(x);
    const double rad = chart.radius(x);
    r.resize(q.size());
    for (size_t i = 0; i < q.size(); ++i) r[i] = AxisDistance(p, d, q[i]) - rad;
  };
  const double scale = std::max(1.0, static_cast<double>(std::fabs(guess.r)));
  // Entries follow the order of x. Shifts are lengths and grow with the guess radius, so a radius
  // of 50 gives 10, while tilts do not depend on size. With a fixed band x[4] has no influence on
  // the residuals and gets 0.
  prob.Scale = {0.2 * scale, 0.2 * scale, 0.1, 0.1, band.fixed() ? 0.0 : 0.3};
  prob.Rebase = [&](std::vector<double>& x) {
    // Both arguments are computed from the old frame before set overwrites it. Zeroing the four
    // offsets afterwards leaves the same cylinder described from its new frame; x[4] stays because
    // the band does not depend on the frame.
    chart.set(chart.point(x.data()), chart.dir(x.data()));
    x[0] = x[1] = x[2] = x[3] = 0;
  };
  std::vector<double> x = {0, 0, 0, 0, band.param(guess.r)};
  bool ok = false;
  const double f = Minimise(prob, method, x, ok);
  if (!ok || !std::isfinite(f)) return false;
  // x is relative to the frame as last rebased, so the axis has to be read back through the chart.
  V3 d = chart.dir(x.data());
  const V3 p = chart.point(x.data());
  if (!d.allFinite() || !p.allFinite()) return false;
  out = CylinderOf(p, d, chart.radius(x.data()), pts);
  // f is the sum of squares over the points, hence the division.
  meanSquare = f / static_cast<double>(pts.size());
  return true;
}

// ---- sphere least squares ----

bool FitSphereLsq(const std::vector<XYZf>& pts, const Cir3f& guess, const TBand* band, int method, Cir3f& out,
                  double& meanSquare) {
  // A null band leaves the radius free, with x[3] being the radius itself; otherwise x[3] is the
  // band parameter. The centre needs no chart because its three coordinates are independent.
  std::vector<V3> q(pts.size());
  for (size_t i = 0; i < pts.size(); ++i) q[i] = E(pts[i]);
  TLsqProblem prob;
  prob.Params = 4;
  auto radius = [band](double s) { return band ? band->at(s) : s; };
  prob.Residuals = [&](const double* x, std::vector<double>& r) {
    const V3 c(x[0], x[1], x[2]);
    const double rad = radius(x[3]);
    r.resize(q.size());
    for (size_t i = 0; i < q.size(); ++i) r[i] = (q[i] - c).norm() - rad;
  };
  const double scale = std::max(1.0, static_cast<double>(std::fabs(guess.r)));
  prob.Scale = {0.2 * scale, 0.2 * scale, 0.2 * scale, band ? (band->fixed() ? 0.0 : 0.3) : 0.1 * scale};
  std::vector<double> x = {guess.x, guess.y, guess.z, band ? band->param(guess.r) : guess.r};
  bool ok = false;
  const double f = Minimise(prob, method, x, ok);
  if (!ok || !std::isfinite(f)) return false;
  out = {static_cast<float>(x[0]), static_cast<float>(x[1]), static_cast<float>(x[2]),
         static_cast<float>(std::fabs(radius(x[3])))};
  meanSquare = f / static_cast<double>(pts.size());
  // The test looks at the narrowed floats. out and meanSquare are already written at this point,
  // so they count only when the answer is true.
  return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z) && std::isfinite(out.r);
}

// ---- RANSAC ----

// At most this many points rank the candidates; the winner is counted over all.
constexpr size_t kRankPoints = 4000;

// Spreads the indices evenly over the input instead of taking the first ones, which would cover
// just the top rows of a cloud. For 10000 points the subset has 4000 and starts 0, 2, 5, 7. Up to
// the limit it holds every index.
std::vector<uint32_t> RankSubset(size_t n) {
  std::vector<uint32_t> idx;
  const size_t m = std::min(n, kRankPoints);
  idx.reserve(m);
  for (size_t i = 0; i < m; ++i) idx.push_back(static_cast<uint32_t>(i * n / m));
  return idx;
}

// Partners of point i within [minDist, maxDist].
void Partners(const TKdTree& tree, int i, float minDist, float maxDist, std::vector<uint32_t>& out) {
  std::vector<uint32_t> idx;
  std::vector<float> d2;
  tree.Radius(tree.Points()[static_cast<size_t>(i)], maxDist, idx, d2);
  out.clear();
  // The tree answers squared distances, so the lower limit is squared as well. Point i finds
  // itself at distance 0 and has to be dropped by index, which matters when minDist is 0.
  const float min2 = minDist * minDist;
  for (size_t k = 0; k < idx.size(); ++k)
    if (d2[k] >= min2 && static_cast<int>(idx[k]) != i) out.push_back(idx[k]);
}

// Counts the points whose residual is at most eps on either side of the surface and adds up their
// absolute residuals. The sum lets callers choose between candidates with equal counts.
template <class Shape, class Residual>
void Score(const Shape& s, const std::vector<XYZf>& pts, const std::vector<uint32_t>& which, float eps,
           Residual residual, int& count, double& sum) {
  count = 0;
  sum = 0;
  for (uint32_t i : which) {
    const double e = std::fabs(residual(s, pts[i]));
    if (e <= eps) {
      ++count;
      sum += e;
    }
  }
}

// On a cylinder the surface normals are perpendicular to the axis, so their cross product gives
// its direction, and the lines along the normals meet on it. Both normals must have unit length.
// Their signs do not matter, because the steps along the lines may be negative.
bool CylinderFromPair(const V3& p1, const V3& n1, const V3& p2, const V3& n2, V3& p, V3& d, double& r) {
  d = n1.cross(n2);
  // The length of the cross product is the sine of the angle between the normals. Below 0.05,
  // about 2.9 degrees, the direction would be mostly noise; opposite normals fail the same way.
  if (d.norm() < 0.05) return false;
  d.normalize();
  V3 m1 = n1 - n1.dot(d) * d, m2 = n2 - n2.dot(d) * d;
  if (m1.norm() < 1e-9 || m2.norm() < 1e-9) return false;
  m1.normalize();
  m2.normalize();
  // p1 + s·m1 and p2 + t·m2, nearest to each other.
  const V3 w = p1 - p2;
  // Closest points of two lines with unit directions; den is the squared sine of their angle. For
  // p1 = (5, 0, 0) and p2 = (0, 5, 0) with normals along x and y, b is 0, dd is 5 and e is −5, so
  // s and t are both −5. Both lines then reach the origin and r becomes 5.
  const double b = m1.dot(m2), dd = m1.dot(w), e = m2.dot(w), den = 1 - b * b;
  if (den < 1e-9) return false;
  const double s = (b * e - dd) / den, t = (e - b * dd) / den;
  // Noisy normals leave a gap between the lines, so the axis point is its middle and the radius
  // the mean of both distances.
  p = 0.5 * ((p1 + s * m1) + (p2 + t * m2));
  r = 0.5 * (AxisDistance(p, d, p1) + AxisDistance(p, d, p2));
  return p.allFinite() && std::isfinite(r);
}

bool SphereFrom4(const V3* q, V3& c, double& r) {
  // Setting the distances from c to q[0] and q[k] equal cancels the squared unknowns and leaves
  // the linear equation 2(q[k] − q[0])·c = |q[k]|² − |q[0]|², one row for each k.
  Eigen::Matrix3d A;
  Eigen::Vector3d b;
  for (int k = 1; k < 4; ++k) {
    A.row(k - 1) = 2 * (q[k] - q[0]).transpose();
    b[k - 1] = q[k].squaredNorm() - q[0].squaredNorm();
  }
  const double scale = (q[1] - q[0]).norm() * (q[2] - q[0]).norm() * (q[3] - q[0]).norm();
  // The factor 2 in three rows makes the determinant 8 times that of the edge vectors. Dividing by
  // the edge lengths would make the test independent of size, and multiplying does the same
  // without a division by zero. Points in one plane and repeated points are rejected, the latter
  // because both sides are then 0.
  if (!(std::fabs(A.determinant()) > 1e-6 * 8 * scale)) return false;
  c = A.partialPivLu().solve(b);
  r = (q[0] - c).norm();
  return c.allFinite() && std::isfinite(r);
}

// count refers to the ranking points, so for large clouds it is smaller than the number of all
// points near the shape.
struct TRansacOut {
  bool found = false;
  int count = 0;
};

// Each attempt draws a point and one partner, and builds a cylinder from their positions and
// estimated normals. pts must not be empty, or the range of pick is invalid. best is written only
// when a candidate has at least one ranking point within eps.
TRansacOut RansacCylinder(const std::vector<XYZf>& pts, int32_t count, float minDist, float maxDist, const TBand& band,
                          float eps, TCylinder& best) {
  TKdTree tree(pts);
  std::vector<XYZf> normals;
  PointNormals(tree, 12, normals);
  const std::vector<uint32_t> rank = RankSubset(pts.size());
  // The fixed seed makes repeated calls with the same input give the same result.
  std::mt19937 rng(10);
  std::uniform_int_distribution<int> pick(0, static_cast<int>(pts.size()) - 1);
  std::vector<uint32_t> partners;
  TRansacOut out;
  double bestSum = 0;
  // count limits the attempts: a sample without partners or with unusable geometry uses one up.
  for (int s = 0; s < count; ++s) {
    const int i = pick(rng);
    Partners(tree, i, minDist, maxDist, partners);
    if (partners.empty()) continue;
    const int j = static_cast<int>(partners[std::uniform_int_distribution<size_t>(0, partners.size() - 1)(rng)]);
    V3 p, d;
    double r;
    if (!CylinderFromPair(E(pts[i]), E(normals[i]), E(pts[j]), E(normals[j]), p, d, r)) continue;
    // A fixed band replaces the estimated radius, however far off it was, and lets the scoring
    // judge the outcome. A real band turns away candidates outside it.
    if (band.fixed())
      r = band.lo;
    else if (r < band.lo || r > band.hi)
      continue;
    // Scoring uses the record rounded to float, so the rank belongs to the shape that is returned.
    // The extent is filled in later for the winner only.
    TCylinder c{F(p), F(d), static_cast<float>(r), 0, 0};
    int n;
    double sum;
    Score(c, pts, rank, eps, CylinderResidual, n, sum);
    // More points win; at equal counts the smaller sum does. Thus 80 points with a sum of 3.1
    // replace 80 with 3.4, but not 81 with any sum.
    if (n > out.count || (n == out.count && out.found && sum < bestSum)) {
      out.found = n > 0;
      out.count = n;
      bestSum = sum;
      best = c;
    }
  }
  if (out.found) {
    std::vector<XYZf> in;
    // The extent is measured over all points near the winner, since the ranking subset could miss
    // the ends.
    for (const XYZf& q : pts)
      if (std::fabs(CylinderResidual(best, q)) <= eps) in.push_back(q);
    if (in.empty()) in = pts;
    best = CylinderOf(E(best.p), E(best.d).normalized(), best.r, in);
  }
  return out;
}

// Works like the cylinder search, but needs no normals: a point and three of its partners fix a
// sphere. Partners lie within the distance limits of the first point, not necessarily of each
// other.
TRansacOut RansacSphere(const std::vector<XYZf>& pts, int32_t count, float minDist, float maxDist, const TBand& band,
                        float eps, Cir3f& best) {
  TKdTree tree(pts);
  const std::vector<uint32_t> rank = RankSubset(pts.size());
  std::mt19937 rng(10);
  std::uniform_int_distribution<int> pick(0, static_cast<int>(pts.size()) - 1);
  std::vector<uint32_t> partners;
  TRansacOut out;
  double bestSum = 0;
  for (int s = 0; s < count; ++s) {
    const int i = pick(rng);
    Partners(tree, i, minDist, maxDist, partners);
    if (partners.size() < 3) continue;
    std::uniform_int_distribution<size_t> pp(0, partners.size() - 1);
    // The three draws may repeat a partner, which SphereFrom4 then rejects. Braced initialisers
    // are evaluated from left to right, so the order of the random draws is fixed.
    V3 q[4] = {E(pts[i]), E(pts[partners[pp(rng)]]), E(pts[partners[pp(rng)]]), E(pts[partners[pp(rng)]])};
    V3 c;
    double r;
    if (!SphereFrom4(q, c, r)) continue;
    if (band.fixed())
      r = band.lo;
    else if (r < band.lo || r > band.hi)
      continue;
    const Cir3f sph{static_cast<float>(c.x()), static_cast<float>(c.y()), static_cast<float>(c.z()),
                    static_cast<float>(r)};
    int n;
    double sum;
    Score(sph, pts, rank, eps, SphereResidual, n, sum);
    if (n > out.count || (n == out.count && out.found && sum < bestSum)) {
      out.found = n > 0;
      out.count = n;
      bestSum = sum;
      best = sph;
    }
  }
  return out;
}

// Fills cp and pts in step, so that index i means the same point in both; the inlier masks built
// from pts are later applied to cp. The minimum equals the number of unknowns, five for a cylinder
// and four for a sphere.
const char* Gather(const void* points, const void* subset, std::vector<TCloudPoint>& cp, std::vector<XYZf>& pts,
                   size_t minimum) {
  if (const char* e = GatherPoints(points, subset, cp)) return e;
  pts.clear();
  pts.reserve(cp.size());
  for (const TCloudPoint& q : cp) pts.push_back(q.p);
  if (pts.size() < minimum) return "too few points";
  return nullptr;
}

// The exhaustive fit's loop, shared by both shapes.
template <class Shape, class Residual, class Fit>
bool Alternate(const std::vector<TCloudPoint>& cp, const std::vector<XYZf>& pts, int iterations, float eps,
               size_t minimum, Residual residual, Fit fit, Shape& shape, double& meanSquare,
               std::vector<uint8_t>& take) {
  // Selecting points near the shape and fitting to them take turns until the selection settles or
  // the rounds run out. Every selection goes through all points, so a point dropped in one round
  // can come back in the next.
  auto select = [&](const Shape& s, std::vector<uint8_t>& t, std::vector<XYZf>& in) {
    t.assign(pts.size(), 0);
    in.clear();
    for (size_t i = 0; i < pts.size(); ++i)
      if (std::fabs(residual(s, pts[i])) <= eps) {
        t[i] = 1;
        in.push_back(pts[i]);
      }
  };
  std::vector<XYZf> in;
  select(shape, take, in);
  // The starting shape gets its own mean square, so the result is complete with 0 iterations or
  // when the first refit is turned down.
  meanSquare = 0;
  for (const XYZf& q : in) meanSquare += residual(shape, q) * residual(shape, q);
  meanSquare = in.empty() ? 0 : meanSquare / static_cast<double>(in.size());
  for (int it = 0; it < iterations && in.size() >= minimum; ++it) {
    Shape next;
    double ms;
    // A failed fit ends the loop with the last accepted shape, mask and mean square intact.
    if (!fit(in, shape, next, ms)) break;
    std::vector<uint8_t> t;
    std::vector<XYZf> nextIn;
    select(next, t, nextIn);
    // Fewer points than unknowns would not determine the next fit, so a refit that loses too many
    // is discarded.
    if (nextIn.size() < minimum) break;
    // Shape, mean square, mask and point list are replaced together, so they describe the same
    // round whenever the loop ends.
    shape = next;
    meanSquare = 0;
    for (const XYZf& q : nextIn) meanSquare += residual(shape, q) * residual(shape, q);
    meanSquare /= static_cast<double>(nextIn.size());
    // Must be compared before the move empties t. An unchanged mask means the next round would fit
    // the same points again.
    const bool same = t == take;
    take = std::move(t);
    in = std::move(nextIn);
    if (same) break;
  }
  (void)cp;
  // False means that the starting shape had no point within eps. A start with some points, but
  // fewer than the minimum, is answered without refitting.
  return !in.empty();
}

}  // namespace

// Signed distance to the surface, negative inside. The axis counts as endless, so t0 and t1 play
// no part. The direction is normalised on every call, so its length does not matter.
double CylinderResidual(const TCylinder& c, const XYZf& q) {
  const V3 d = E(c.d).normalized();
  return AxisDistance(E(c.p), d, E(q)) - c.r;
}

double SphereResidual(const Cir3f& s, const XYZf& q) { return (E(q) - V3(s.x, s.y, s.z)).norm() - s.r; }

// The normal of a point is the direction in which its k nearest points spread least. The point
// itself is among those k.
void PointNormals(const TKdTree& tree, int k, std::vector<XYZf>& normals) {
  const std::vector<XYZf>& pts = tree.Points();
  normals.assign(pts.size(), XYZf{0, 0, 1});
  ParallelFor(static_cast<int>(pts.size()), 2048, [&](int first, int last) {
    // The work vectors are local to a block, and each index writes its own entry of normals, so
    // the threads need no lock.
    std::vector<uint32_t> idx;
    std::vector<float> d2;
    for (int i = first; i < last; ++i) {
      tree.Knn(pts[static_cast<size_t>(i)], k, idx, d2);
      // Fewer than three points define no plane; the entry keeps its initial (0, 0, 1).
      if (idx.size() < 3) continue;
      V3 m = V3::Zero();
      for (uint32_t j : idx) m += E(pts[j]);
      m /= static_cast<double>(idx.size());
      Eigen::Matrix3d C = Eigen::Matrix3d::Zero();
      for (uint32_t j : idx) {
        const V3 w = E(pts[j]) - m;
        // The sum is not divided by the count, since that would scale the eigenvalues but not turn
        // the eigenvectors.
        C += w * w.transpose();
      }
      Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> es(C);
      // Eigen sorts the eigenvalues in ascending order, so column 0 belongs to the smallest
      // spread.
      V3 n = es.eigenvectors().col(0);
      // An eigenvector has no set sign; choosing the one with z not negative makes the results
      // uniform.
      if (n.z() < 0) n = -n;
      normals[static_cast<size_t>(i)] = F(n);
    }
  });
}

// Refines a given cylinder over all gathered points, with no selection by distance, so outliers
// pull on the result. The radius stays in the band.
const char* FitCylinder_7(ArrState, const void* points, const void* subset, const TCylinder* guess,
                          float nominalRadius, float radiusTolerance, int32_t method, float* meanSquare,
                          TCylinder* out) {
  if (!guess || !out || !meanSquare) return "missing argument";
  // A text built at run time needs storage that outlives the return, which ErrorText provides; the
  // literals need none.
  if (!IsMinimiser(method)) return ErrorText("unknown minimiser " + std::to_string(method));
  TBand band;
  if (const char* e = BandOf(nominalRadius, radiusTolerance, band)) return e;
  const V3 gd = E(guess->d);
  // The direction may have any length above this limit, because the chart normalises it.
  if (!gd.allFinite() || gd.norm() < 1e-12 || !E(guess->p).allFinite()) return "guess axis is not a direction";
  std::vector<TCloudPoint> cp;
  std::vector<XYZf> pts;
  if (const char* e = Gather(points, subset, cp, pts, 5)) return e;
  // The radius is brought into the band on a copy, as the guess belongs to the caller.
  TCylinder g = *guess;
  g.r = static_cast<float>(band.clamp(g.r));
  double ms = 0;
  if (!FitCylinderLsq(pts, g, band, method, *out, ms)) return "cylinder fit did not converge";
  *meanSquare = static_cast<float>(ms);
  return nullptr;
}

// Answers the best sampled cylinder without refinement. Its radius is that of a single pair, or
// the nominal one when the tolerance is 0. Without a find, out is left untouched.
const char* CylinderRANSAC(ArrState, const void* points, const void* subset, int32_t count, float minDist,
                           float maxDist, float nominalRadius, float radiusTolerance, float epsilon, TCylinder* out) {
  if (!out) return "missing argument";
  if (const char* e = CheckRansac(count, minDist, maxDist, epsilon)) return e;
  TBand band;
  if (const char* e = BandOf(nominalRadius, radiusTolerance, band)) return e;
  std::vector<TCloudPoint> cp;
  std::vector<XYZf> pts;
  if (const char* e = Gather(points, subset, cp, pts, 5)) return e;
  if (!RansacCylinder(pts, count, minDist, maxDist, band, epsilon, *out).found) return "no cylinder found";
  return nullptr;
}

// Samples a cylinder, refits it in rounds to the points within epsilon, and answers the final
// points as runs into the cloud.
const char* FitCylinder2(ArrState state, const void* points, const void* subset, int32_t method, int32_t iterations,
                         int32_t count, float minDist, float maxDist, float nominalRadius, float radiusTolerance,
                         float epsilon, float* meanSquare, void** inlierRuns, TCylinder* out) {
  if (!out || !meanSquare || !inlierRuns) return "missing argument";
  *inlierRuns = nullptr;
  // The runs were set to null just above, so each failure from here on leaves the caller a null
  // pointer.
  if (!IsMinimiser(method)) return ErrorText("unknown minimiser " + std::to_string(method));
  if (iterations < 0) return "iterations below 0";
  if (const char* e = CheckRansac(count, minDist, maxDist, epsilon)) return e;
  TBand band;
  if (const char* e = BandOf(nominalRadius, radiusTolerance, band)) return e;
  std::vector<TCloudPoint> cp;
  std::vector<XYZf> pts;
  if (const char* e = Gather(points, subset, cp, pts, 5)) return e;
  TCylinder c;
  if (!RansacCylinder(pts, count, minDist, maxDist, band, epsilon, c).found) return "no cylinder found";
  double ms = 0;
  std::vector<uint8_t> take;
  // Binds band and method so that the shared loop needs to know neither. Each round starts from
  // the shape accepted before it.
  auto fit = [&](const std::vector<XYZf>& in, const TCylinder& from, TCylinder& to, double& m) {
    return FitCylinderLsq(in, from, band, method, to, m);
  };
  if (!Alternate(cp, pts, iterations, epsilon, 5, CylinderResidual, fit, c, ms, take)) return "no cylinder found";
  // The extent over the final points.
  std::vector<XYZf> in;
  // The extent in c comes from the points that went into the last fit, while the mask was made
  // after that fit. Measuring again makes the extent agree with the runs.
  for (size_t i = 0; i < pts.size(); ++i)
    if (take[i]) in.push_back(pts[i]);
  *out = CylinderOf(E(c.p), E(c.d).normalized(), c.r, in);
  *meanSquare = static_cast<float>(ms);
  *inlierRuns = RunsOf(state, cp, take);
  return nullptr;
}

// Takes no radius band, so the radius is free and the guess need only be finite. Every gathered
// point counts, however far from the guess.
const char* FitSphere(ArrState, const void* points, const void* subset, const Cir3f* guess, int32_t method,
                      float* meanSquare, Cir3f* out) {
  if (!guess || !out || !meanSquare) return "missing argument";
  if (!IsMinimiser(method)) return ErrorText("unknown minimiser " + std::to_string(method));
  if (!std::isfinite(guess->x) || !std::isfinite(guess->y) || !std::isfinite(guess->z) || !std::isfinite(guess->r))
    return "guess sphere is not a number";
  std::vector<TCloudPoint> cp;
  std::vector<XYZf> pts;
  if (const char* e = Gather(points, subset, cp, pts, 4)) return e;
  double ms = 0;
  if (!FitSphereLsq(pts, *guess, nullptr, method, *out, ms)) return "sphere fit did not converge";
  *meanSquare = static_cast<float>(ms);
  return nullptr;
}

// Answers the best sampled sphere as it is. Since the first point needs three partners, distance
// limits that are too narrow for the point spacing end in no find.
const char* SphereRANSAC(ArrState, const void* points, const void* subset, int32_t count, float minDist,
                         float maxDist, float nominalRadius, float radiusTolerance, float epsilon, Cir3f* out) {
  if (!out) return "missing argument";
  if (const char* e = CheckRansac(count, minDist, maxDist, epsilon)) return e;
  TBand band;
  if (const char* e = BandOf(nominalRadius, radiusTolerance, band)) return e;
  std::vector<TCloudPoint> cp;
  std::vector<XYZf> pts;
  if (const char* e = Gather(points, subset, cp, pts, 4)) return e;
  if (!RansacSphere(pts, count, minDist, maxDist, band, epsilon, *out).found) return "no sphere found";
  return nullptr;
}

// Follows the same path as FitCylinder2, except that a sphere has no extent to measure at the end.
const char* FitSphere2(ArrState state, const void* points, const void* subset, int32_t method, int32_t iterations,
                       int32_t count, float minDist, float maxDist, float nominalRadius, float radiusTolerance,
                       float epsilon, float* meanSquare, void** inlierRuns, Cir3f* out) {
  if (!out || !meanSquare || !inlierRuns) return "missing argument";
  *inlierRuns = nullptr;
  if (!IsMinimiser(method)) return ErrorText("unknown minimiser " + std::to_string(method));
  if (iterations < 0) return "iterations below 0";
  if (const char* e = CheckRansac(count, minDist, maxDist, epsilon)) return e;
  TBand band;
  if (const char* e = BandOf(nominalRadius, radiusTolerance, band)) return e;
  std::vector<TCloudPoint> cp;
  std::vector<XYZf> pts;
  if (const char* e = Gather(points, subset, cp, pts, 4)) return e;
  Cir3f s;
  if (!RansacSphere(pts, count, minDist, maxDist, band, epsilon, s).found) return "no sphere found";
  double ms = 0;
  std::vector<uint8_t> take;
  // Passing the band keeps the radius of each refit within the tolerance, unlike FitSphere, which
  // passes null.
  auto fit = [&](const std::vector<XYZf>& in, const Cir3f& from, Cir3f& to, double& m) {
    return FitSphereLsq(in, from, &band, method, to, m);
  };
  if (!Alternate(cp, pts, iterations, epsilon, 4, SphereResidual, fit, s, ms, take)) return "no sphere found";
  *out = s;
  *meanSquare = static_cast<float>(ms);
  *inlierRuns = RunsOf(state, cp, take);
  return nullptr;
}

}  // namespace zyl::plenumo
