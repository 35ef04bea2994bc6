#include "platform/arrtools/ArrToolsCircle.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ZYL_CIRCLE_SSE2 1
#endif

#include "platform/kravik/KravikCircleSums.h"
#include "platform/kravik/KravikInternal.h"
#include "platform/kravik/KravikSeededPicks.h"
#include "platform/kravik/KravikTypes.h"

namespace arrtools {

using namespace kravik;

namespace {

constexpr unsigned kSeed = 0x0c1c1e5u;
constexpr long kTryCap = 100000;

// The first `count` (at most kCachedPicks) picks of 0 … m − 1 that the seeded generator
// draws, cached per thread for the last few m: a fit over as many points draws the same.
constexpr size_t kCachedPicks = 3 * 32768;
const int* seededPicks(int m, size_t count) {
  thread_local TSeededPickCache cache{std::mt19937(kSeed)};
  return cache.Picks(m, count);
}

struct P {
  double x, y;
};
struct Circle {
  double x = 0, y = 0, r = 0;
  double dist(const P& p) const { return std::fabs(std::hypot(p.x - x, p.y - y) - r); }
};

// The circle through three points; u receives the centre's offset from p, and the radius is
// hypot(u), or with `rough` the root of its square (a few units in the last place apart).
bool through(const P& p, const P& q, const P& s, Circle& c, P& u, bool rough = false) {
  const double ax = q.x - p.x, ay = q.y - p.y, bx = s.x - p.x, by = s.y - p.y;
  const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
  const double d = 2.0 * (ax * by - ay * bx);
  if (a2 * b2 < 1e-18 || std::fabs(d) < 1e-9 * std::sqrt(a2 * b2)) return false;
  u = P{(by * a2 - ay * b2) / d, (ax * b2 - bx * a2) / d};
  c = Circle{p.x + u.x, p.y + u.y, rough ? std::sqrt(u.x * u.x + u.y * u.y) : std::hypot(u.x, u.y)};
  return true;
}

bool refine(const std::vector<P>& pts, const std::vector<int>& idx, Circle& c) {
  if (idx.size() < 3) return false;
  for (int it = 0; it < 20; ++it) {
    double a[3][4] = {};
    for (int i : idx) {
      const P& p = pts[static_cast<size_t>(i)];
      const double dx = p.x - c.x, dy = p.y - c.y, rho = std::hypot(dx, dy);
      if (rho < 1e-12) continue;
      // the Jacobian row (−dx/ρ, −dy/ρ, −1): the symmetric sums once each, the products with
      // −1 as negations (both exact, so the same terms in the same order)
      const double j0 = -dx / rho, j1 = -dy / rho, res = rho - c.r;
      a[0][0] += j0 * j0, a[0][1] += j0 * j1, a[0][2] += -j0, a[0][3] -= j0 * res;
      a[1][1] += j1 * j1, a[1][2] += -j1, a[1][3] -= j1 * res;
      a[2][2] += 1.0, a[2][3] -= -res;
    }
    a[1][0] = a[0][1], a[2][0] = a[0][2], a[2][1] = a[1][2];
    // Gaussian elimination with partial pivoting.
    for (int col = 0; col < 3; ++col) {
      int piv = col;
      for (int r = col + 1; r < 3; ++r)
        if (std::fabs(a[r][col]) > std::fabs(a[piv][col])) piv = r;
      if (std::fabs(a[piv][col]) < 1e-15) return false;
      std::swap(a[col], a[piv]);
      for (int r = 0; r < 3; ++r) {
        if (r == col) continue;
        const double f = a[r][col] / a[col][col];
        for (int k = col; k < 4; ++k) a[r][k] -= f * a[col][k];
      }
    }
    const double dx = a[0][3] / a[0][0], dy = a[1][3] / a[1][1], dr = a[2][3] / a[2][2];
    c.x += dx, c.y += dy, c.r += dr;
    if (std::fabs(dx) + std::fabs(dy) + std::fabs(dr) < 1e-10) break;
  }
  return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.r) && c.r > 0;
}

std::vector<int> inliers(const std::vector<P>& pts, const std::vector<int>& usable, const Circle& c, double tol,
                         double& sq) {
  std::vector<int> in;
  sq = 0;
  for (int i : usable) {
    const double d = c.dist(pts[static_cast<size_t>(i)]);
    if (d <= tol) in.push_back(i), sq += d * d;
  }
  return in;
}

// The number of inliers and their sum of squared distances, as `inliers` gives them, in the
// same order of sums.  A circle that can no longer reach `need` inliers, or that cannot beat
// `bound` (the sums of the best circle so far under the match mode), is given up early:
// answers false then.
struct Bound {
  int mode = -1;  // fmMostPoints or fmLeastRms; anything else does not cut
  size_t count = 0;
  double sq = 0, rms = 0;
  double root = 0;  // CircleSums::RootOf(sq)
};

bool countInliers(const std::vector<P>& pts, const std::vector<int>& usable, const Circle& c, double tol,
                  size_t need, const Bound& bound, size_t& n, double& sq) {
  n = 0;
  sq = 0;
  const size_t m = usable.size();
  const int* u = usable.data();
  const P* q = pts.data();
  for (size_t k = 0; k < m; ++k) {
    const double d = c.dist(q[u[k]]);
    if (d <= tol) {
      ++n, sq += d * d;
      // at most n + (m - k - 1) inliers in the end; sums only grow
      if (bound.mode == fmMostPoints && n + (m - k - 1) == bound.count && sq >= bound.sq) return false;
      if (bound.mode == fmLeastRms && (k & 15) == 15 &&
          std::sqrt(sq / static_cast<double>(n + (m - k - 1))) >= bound.rms)
        return false;
    } else {
      const size_t most = n + (m - k - 1);
      if (most < need || (bound.mode == fmMostPoints && most < bound.count)) return false;
    }
  }
  return true;
}

#if ZYL_CIRCLE_SSE2
// mayCount's sums over points j … e − 1, four at a time: the first point left.
__attribute__((target("avx2"))) size_t screenAvx2(const double* xs, const double* ys, size_t j, size_t e,
                                                  const Circle& c, double tol, double rel, size_t& hi,
                                                  double& sqLo) {
  static constexpr int kBits[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
  const __m256d cx = _mm256_set1_pd(c.x), cy = _mm256_set1_pd(c.y), cr = _mm256_set1_pd(c.r);
  const __m256d vt = _mm256_set1_pd(tol), vrel = _mm256_set1_pd(rel), one = _mm256_set1_pd(1);
  const __m256d zero = _mm256_setzero_pd(), sign = _mm256_set1_pd(-0.0);
  __m256d acc = zero;
  for (; j + 4 <= e; j += 4) {
    const __m256d dx = _mm256_sub_pd(_mm256_loadu_pd(xs + j), cx), dy = _mm256_sub_pd(_mm256_loadu_pd(ys + j), cy);
    const __m256d rho = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)));
    const __m256d d = _mm256_andnot_pd(sign, _mm256_sub_pd(rho, cr));
    const __m256d eps = _mm256_mul_pd(vrel, _mm256_add_pd(_mm256_add_pd(rho, cr), one));
    hi += static_cast<size_t>(kBits[_mm256_movemask_pd(_mm256_cmp_pd(d, _mm256_add_pd(vt, eps), _CMP_LE_OQ))]);
    const __m256d lo = _mm256_max_pd(_mm256_sub_pd(d, eps), zero);
    acc = _mm256_add_pd(acc, _mm256_and_pd(_mm256_cmp_pd(d, _mm256_sub_pd(vt, eps), _CMP_LE_OQ), _mm256_mul_pd(lo, lo)));
  }
  double lanes[4];
  _mm256_storeu_pd(lanes, acc);
  sqLo += (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
  return j;
}

bool haveAvx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
#endif

// Bounds on what countInliers would find, from the root of the squared distance instead of
// hypot (the two within a few units in the last place): false when the circle surely cannot
// reach `need` inliers or beat `bound`, true when only the exact count can tell.  The points
// are the usable ones as separate x and y arrays.
bool mayCount(const double* xs, const double* ys, size_t m, const Circle& c, double tol, size_t need,
              const Bound& bound) {
  // |root - hypot| + the rounding of |root - r| stay far below kRel · (root + r + 1); sums of
  // at most kMaxScreen terms in any order stay within kSumSlack of each other
  constexpr double kRel = 1e-13, kSumSlack = 1 - 1e-9;
  constexpr size_t kBlock = 32;
  size_t hi = 0;  // points that may be inliers
  double sqLo = 0;  // sum of the squared distances' lower bounds over the sure inliers
  for (size_t k = 0; k < m; k += kBlock) {
    const size_t e = std::min(m, k + kBlock);
    size_t j = k;
#if ZYL_CIRCLE_SSE2
    if (haveAvx2()) j = screenAvx2(xs, ys, j, e, c, tol, kRel, hi, sqLo);
    const __m128d cx = _mm_set1_pd(c.x), cy = _mm_set1_pd(c.y), cr = _mm_set1_pd(c.r), vt = _mm_set1_pd(tol);
    const __m128d rel = _mm_set1_pd(kRel), one = _mm_set1_pd(1), zero = _mm_setzero_pd();
    const __m128d sign = _mm_set1_pd(-0.0);
    __m128d acc = zero;
    for (; j + 2 <= e; j += 2) {
      const __m128d dx = _mm_sub_pd(_mm_loadu_pd(xs + j), cx), dy = _mm_sub_pd(_mm_loadu_pd(ys + j), cy);
      const __m128d rho = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy)));
      const __m128d d = _mm_andnot_pd(sign, _mm_sub_pd(rho, cr));
      const __m128d eps = _mm_mul_pd(rel, _mm_add_pd(_mm_add_pd(rho, cr), one));
      const int in = _mm_movemask_pd(_mm_cmple_pd(d, _mm_add_pd(vt, eps)));
      hi += static_cast<size_t>((in & 1) + (in >> 1));
      const __m128d lo = _mm_max_pd(_mm_sub_pd(d, eps), zero);
      acc = _mm_add_pd(acc, _mm_and_pd(_mm_cmple_pd(d, _mm_sub_pd(vt, eps)), _mm_mul_pd(lo, lo)));
    }
    double lanes[2];
    _mm_storeu_pd(lanes, acc);
    sqLo += lanes[0] + lanes[1];
#endif
    for (; j < e; ++j) {
      const double dx = xs[j] - c.x, dy = ys[j] - c.y;
      const double rho = std::sqrt(dx * dx + dy * dy), d = std::fabs(rho - c.r), eps = kRel * (rho + c.r + 1);
      if (d <= tol + eps) ++hi;
      if (d <= tol - eps) {
        const double lo = std::max(d - eps, 0.0);
        sqLo += lo * lo;
      }
    }
    const size_t most = hi + (m - e);
    if (most < need) return false;
    if (bound.mode == fmMostPoints &&
        (most < bound.count || (most == bound.count && sqLo * kSumSlack >= bound.sq)))
      return false;
    if (bound.mode == fmLeastRms && std::sqrt(sqLo * kSumSlack / static_cast<double>(most)) >= bound.rms)
      return false;
  }
  return true;
}

// Screening with mayCount holds for at most this many points.
constexpr size_t kMaxScreen = 1000000;

struct Candidate {
  Circle c;
  size_t count = 0;
  double rms = 0, sq = 0;
};

}  // namespace

int robustFitCirEx(ArrState state, const void* points, int goodCount, int radiusLimitsOn, float minRadius,
                   float maxRadius, int radiusInverted, int gradientLimitsOn, float minGradient, float maxGradient,
                   int gradientInverted, const void* gradients, int riskMode, float risk, int maxTries,
                   int matchMode, float rmsFactor, float tolerance, Cir2f& circle, void** indices, float* rms) {
  detail::Trace trace(state, "robustFitCirEx");
  if (indices) *indices = nullptr;
  if (!detail::checkState(state)) return 0;
  if (!detail::checkVec(state, points, t::XYf, "robustFitCirEx")) return 0;
  const int n = vecLen(points);
  if (gradientLimitsOn && (!isVec(gradients) || arrType(gradients) != t::Float || vecLen(gradients) != n)) {
    detail::fail(state, "robustFitCirEx: the gradients are no \"float\" vector of the points' length");
    return 0;
  }
  if (!(tolerance > 0.0f) || (riskMode != frTries && riskMode != frRisk) || matchMode < fmLeastRms ||
      matchMode > fmRmsFactor || (riskMode == frTries && maxTries < 1) ||
      (radiusLimitsOn && !(maxRadius >= minRadius)) || (gradientLimitsOn && !(maxGradient >= minGradient)) ||
      (matchMode == fmRmsFactor && !(rmsFactor >= 1.0f))) {
    detail::fail(state, "robustFitCirEx: bad arguments");
    return 0;
  }
  auto none = [&]() {
    if (indices) *indices = _newVecAlign(state, t::Int, 0, 0, 0);
    return 0;
  };
  std::vector<P> pts(static_cast<size_t>(n));
  std::vector<int> usable;
  for (int i = 0; i < n; ++i) {
    pts[static_cast<size_t>(i)] = P{vecData<XYf>(points)[i].x, vecData<XYf>(points)[i].y};
    if (gradientLimitsOn) {
      const float g = vecData<float>(gradients)[i];
      const bool inRange = g >= minGradient && g <= maxGradient;
      if (inRange == (gradientInverted != 0)) continue;
    }
    usable.push_back(i);
  }
  const int m = static_cast<int>(usable.size());
  const int need = std::max(3, goodCount);
  if (m < need) return none();
  auto radiusOk = [&](const Circle& c) {
    if (!radiusLimitsOn) return true;
    const bool inRange = c.r >= minRadius && c.r <= maxRadius;
    return inRange != (radiusInverted != 0);
  };
  long tries = maxTries;
  if (riskMode == frRisk) {
    const double w = std::pow(std::min(1.0, static_cast<double>(need) / m), 3);
    const double rk = risk > 0 && risk < 1 ? risk : 0.01;
    tries = w >= 1.0 - 1e-12 ? 1 : static_cast<long>(std::ceil(std::log(rk) / std::log(1.0 - w)));
    tries = std::clamp<long>(tries, 1, maxTries > 0 ? maxTries : kTryCap);
  }
  std::vector<Candidate> cands;
  bool done = false;
  // The best circle so far where the match mode chooses by it alone: circles that cannot beat
  // it are not kept, as the choice below would pass them over.
  Bound bound;
  const bool screen = usable.size() <= kMaxScreen;
  std::vector<double> xs, ys;
  if (screen)
    for (int i : usable) xs.push_back(pts[static_cast<size_t>(i)].x), ys.push_back(pts[static_cast<size_t>(i)].y);
  CircleSums sums;
  if (screen && matchMode == fmMostPoints) sums.Build(xs.data(), ys.data(), xs.size());
  auto consider = [&](int i, int j, int k) {
    Circle c;
    P u;
    // where only a circle through every point can win, one whose least possible sum is no
    // smaller than the best's cannot; the power sums tell that from a rough radius
    const bool bySums = screen && bound.mode == fmMostPoints && bound.count == xs.size();
    if (!through(pts[static_cast<size_t>(i)], pts[static_cast<size_t>(j)], pts[static_cast<size_t>(k)], c, u,
                 bySums && !radiusLimitsOn))
      return;
    if (bySums && !radiusLimitsOn) {
      if (sums.Reaches(c.x, c.y, c.r, tolerance, bound.root)) return;
      c.r = std::hypot(u.x, u.y);
    }
    if (!radiusOk(c)) return;
    if (bySums && radiusLimitsOn && sums.Reaches(c.x, c.y, c.r, tolerance, bound.root)) return;
    if (screen && !mayCount(xs.data(), ys.data(), xs.size(), c, tolerance, static_cast<size_t>(need), bound)) return;
    double sq;
    size_t in;
    if (!countInliers(pts, usable, c, tolerance, static_cast<size_t>(need), bound, in, sq) ||
        static_cast<int>(in) < need)
      return;
    const Candidate cand{c, in, std::sqrt(sq / static_cast<double>(in)), sq};
    cands.push_back(cand);
    if (matchMode == fmFirst) done = true;
    const bool better = bound.mode < 0 ||
                        (matchMode == fmMostPoints
                             ? cand.count > bound.count || (cand.count == bound.count && cand.rms < bound.rms)
                             : cand.rms < bound.rms);
    if ((matchMode == fmMostPoints || matchMode == fmLeastRms) && better)
      bound = Bound{matchMode, cand.count, cand.sq, cand.rms, CircleSums::RootOf(cand.sq)};
  };
  const long triples = static_cast<long>(m) * (m - 1) * (m - 2) / 6;
  if (triples <= tries) {
    for (int a = 0; a < m && !done; ++a)
      for (int b = a + 1; b < m && !done; ++b)
        for (int c = b + 1; c < m && !done; ++c)
          consider(usable[static_cast<size_t>(a)], usable[static_cast<size_t>(b)], usable[static_cast<size_t>(c)]);
  } else {
    // the cached picks where they are few; else drawn as they are used (a first match may
    // end the search early)
    const size_t count = 3 * static_cast<size_t>(tries);
    const int* picks = count <= kCachedPicks ? seededPicks(m, count) : nullptr;
    std::optional<std::mt19937> rng;
    if (!picks) rng.emplace(kSeed);
    std::uniform_int_distribution<int> pick(0, m - 1);
    for (long t = 0; t < tries && !done; ++t) {
      int a, b, c;
      if (picks) a = picks[3 * t], b = picks[3 * t + 1], c = picks[3 * t + 2];
      else a = pick(*rng), b = pick(*rng), c = pick(*rng);
      if (a == b || b == c || a == c) continue;
      consider(usable[static_cast<size_t>(a)], usable[static_cast<size_t>(b)], usable[static_cast<size_t>(c)]);
    }
  }
  if (cands.empty()) return none();
  const Candidate* best = &cands.front();
  if (matchMode == fmLeastRms) {
    for (const Candidate& c : cands)
      if (c.rms < best->rms) best = &c;
  } else if (matchMode == fmMostPoints || matchMode == fmRmsFactor) {
    double limit = HUGE_VAL;
    if (matchMode == fmRmsFactor) {
      double least = HUGE_VAL;
      for (const Candidate& c : cands) least = std::min(least, c.rms);
      limit = least * rmsFactor + 1e-12;
    }
    best = nullptr;
    for (const Candidate& c : cands)
      if (c.rms <= limit && (!best || c.count > best->count || (c.count == best->count && c.rms < best->rms)))
        best = &c;
  }
  Circle c = best->c;
  double sq;
  std::vector<int> in = inliers(pts, usable, c, tolerance, sq);
  for (int it = 0; it < 5; ++it) {
    Circle r = c;
    if (!refine(pts, in, r) || !radiusOk(r)) break;
    double sq2;
    std::vector<int> in2 = inliers(pts, usable, r, tolerance, sq2);
    if (static_cast<int>(in2.size()) < need) break;
    const bool same = in2 == in;
    c = r, in.swap(in2), sq = sq2;
    if (same) break;
  }
  circle = Cir2f{static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.r)};
  if (rms) *rms = static_cast<float>(std::sqrt(sq / static_cast<double>(in.size())));
  if (indices) {
    const int k = static_cast<int>(in.size());
    *indices = _newVecAlign(state, t::Int, k, k, 0);
    if (*indices) std::copy(in.begin(), in.end(), vecData<int32_t>(*indices));
  }
  return 1;
}

}  // namespace arrtools
