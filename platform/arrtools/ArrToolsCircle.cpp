#include "platform/arrtools/ArrToolsCircle.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "platform/kravik/KravikInternal.h"
#include "platform/kravik/KravikTypes.h"

namespace arrtools {

using namespace kravik;

namespace {

constexpr unsigned kSeed = 0x0c1c1e5u;
constexpr long kTryCap = 100000;

struct P {
  double x, y;
};
struct Circle {
  double x = 0, y = 0, r = 0;
  double dist(const P& p) const { return std::fabs(std::hypot(p.x - x, p.y - y) - r); }
};

bool through(const P& p, const P& q, const P& s, Circle& c) {
  const double ax = q.x - p.x, ay = q.y - p.y, bx = s.x - p.x, by = s.y - p.y;
  const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
  const double d = 2.0 * (ax * by - ay * bx);
  if (a2 * b2 < 1e-18 || std::fabs(d) < 1e-9 * std::sqrt(a2 * b2)) return false;
  const double ux = (by * a2 - ay * b2) / d, uy = (ax * b2 - bx * a2) / d;
  c = Circle{p.x + ux, p.y + uy, std::hypot(ux, uy)};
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
      const double j[3] = {-dx / rho, -dy / rho, -1.0}, res = rho - c.r;
      for (int u = 0; u < 3; ++u) {
        for (int v = 0; v < 3; ++v) a[u][v] += j[u] * j[v];
        a[u][3] -= j[u] * res;
      }
    }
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

// The number of inliers and their sum of squared distances, as `inliers` gives them.
size_t countInliers(const std::vector<P>& pts, const std::vector<int>& usable, const Circle& c, double tol,
                    double& sq) {
  size_t n = 0;
  sq = 0;
  for (int i : usable) {
    const double d = c.dist(pts[static_cast<size_t>(i)]);
    if (d <= tol) ++n, sq += d * d;
  }
  return n;
}

struct Candidate {
  Circle c;
  size_t count = 0;
  double rms = 0;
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
  auto consider = [&](int i, int j, int k) {
    Circle c;
    if (!through(pts[static_cast<size_t>(i)], pts[static_cast<size_t>(j)], pts[static_cast<size_t>(k)], c) ||
        !radiusOk(c))
      return;
    double sq;
    const size_t in = countInliers(pts, usable, c, tolerance, sq);
    if (static_cast<int>(in) < need) return;
    cands.push_back(Candidate{c, in, std::sqrt(sq / static_cast<double>(in))});
    if (matchMode == fmFirst) done = true;
  };
  const long triples = static_cast<long>(m) * (m - 1) * (m - 2) / 6;
  if (triples <= tries) {
    for (int a = 0; a < m && !done; ++a)
      for (int b = a + 1; b < m && !done; ++b)
        for (int c = b + 1; c < m && !done; ++c)
          consider(usable[static_cast<size_t>(a)], usable[static_cast<size_t>(b)], usable[static_cast<size_t>(c)]);
  } else {
    std::mt19937 rng(kSeed);
    std::uniform_int_distribution<int> pick(0, m - 1);
    for (long t = 0; t < tries && !done; ++t) {
      const int a = pick(rng), b = pick(rng), c = pick(rng);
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
