#include "platform/kravik/KravikFits.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "platform/kravik/KravikInternal.h"

namespace kravik {

using detail::fail;

namespace {

constexpr unsigned kSeed = 0x5eed1234u;
constexpr long kTryCap = 100000;
constexpr double kPiHalf() { return 1.57079632679489661923; }

struct P {
  double x, y;
};

std::vector<P> readPoints(const void* points) {
  std::vector<P> out(static_cast<size_t>(vecLen(points)));
  for (size_t i = 0; i < out.size(); ++i) {
    const XYf& q = vecData<XYf>(points)[i];
    out[i] = P{q.x, q.y};
  }
  return out;
}

void* indexVec(ArrState state, const std::vector<int>& idx) {
  const int n = static_cast<int>(idx.size());
  void* v = _newVecAlign(state, t::Int, n, n, 0);
  if (v && n) std::copy(idx.begin(), idx.end(), vecData<int32_t>(v));
  return v;
}

// Tries needed so that a sample of k points, all good, is missed with at most `risk`.
long triesFor(double goodFraction, int k, double risk) {
  goodFraction = std::clamp(goodFraction, 1e-6, 1.0);
  const double all = std::pow(goodFraction, k);
  if (all >= 1.0 - 1e-12) return 1;
  if (!(risk > 0.0 && risk < 1.0)) risk = 0.01;
  const double n = std::ceil(std::log(risk) / std::log(1.0 - all));
  return static_cast<long>(std::clamp(n, 1.0, static_cast<double>(kTryCap)));
}

struct Line {
  double a = 0, b = 0, c = 0;
  double dist(const P& p) const { return std::fabs(a * p.x + b * p.y + c); }
};

bool lineThrough(const P& p, const P& q, Line& l) {
  const double dx = q.x - p.x, dy = q.y - p.y, len = std::hypot(dx, dy);
  if (len < 1e-9) return false;
  l.a = -dy / len;
  l.b = dx / len;
  l.c = -(l.a * p.x + l.b * p.y);
  return true;
}

// Total least squares line of the chosen points.
bool tlsLine(const std::vector<P>& pts, const std::vector<int>& idx, Line& l) {
  if (idx.size() < 2) return false;
  double mx = 0, my = 0;
  for (int i : idx) mx += pts[static_cast<size_t>(i)].x, my += pts[static_cast<size_t>(i)].y;
  mx /= static_cast<double>(idx.size());
  my /= static_cast<double>(idx.size());
  double sxx = 0, sxy = 0, syy = 0;
  for (int i : idx) {
    const double dx = pts[static_cast<size_t>(i)].x - mx, dy = pts[static_cast<size_t>(i)].y - my;
    sxx += dx * dx, sxy += dx * dy, syy += dy * dy;
  }
  if (sxx + syy < 1e-18) return false;
  // The normal is the eigenvector of the smaller eigenvalue of the scatter matrix.
  const double theta = 0.5 * std::atan2(2.0 * sxy, sxx - syy);  // direction of the line
  l.a = -std::sin(theta);
  l.b = std::cos(theta);
  l.c = -(l.a * mx + l.b * my);
  return true;
}

template <class Model>
std::vector<int> inliersOf(const std::vector<P>& pts, const Model& m, double tol, double& sq) {
  std::vector<int> idx;
  sq = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const double d = m.dist(pts[i]);
    if (d <= tol) {
      idx.push_back(static_cast<int>(i));
      sq += d * d;
    }
  }
  return idx;
}

struct Circle {
  double x = 0, y = 0, r = 0;
  double dist(const P& p) const { return std::fabs(std::hypot(p.x - x, p.y - y) - r); }
};

bool circleThrough(const P& p, const P& q, const P& s, Circle& c) {
  const double ax = q.x - p.x, ay = q.y - p.y, bx = s.x - p.x, by = s.y - p.y;
  const double d = 2.0 * (ax * by - ay * bx);
  const double scale = (ax * ax + ay * ay) * (bx * bx + by * by);
  if (std::fabs(d) < 1e-9 * std::sqrt(scale) || scale < 1e-18) return false;
  const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
  const double ux = (by * a2 - ay * b2) / d, uy = (ax * b2 - bx * a2) / d;
  c.x = p.x + ux;
  c.y = p.y + uy;
  c.r = std::hypot(ux, uy);
  return true;
}

// Geometric least squares (Gauss-Newton from the start circle) on the chosen points.
bool refineCircle(const std::vector<P>& pts, const std::vector<int>& idx, Circle& c) {
  if (idx.size() < 3) return false;
  for (int it = 0; it < 20; ++it) {
    double jtj[3][3] = {}, jtr[3] = {};
    for (int i : idx) {
      const P& p = pts[static_cast<size_t>(i)];
      const double dx = p.x - c.x, dy = p.y - c.y, rho = std::hypot(dx, dy);
      if (rho < 1e-12) continue;
      const double res = rho - c.r;
      const double j[3] = {-dx / rho, -dy / rho, -1.0};
      for (int u = 0; u < 3; ++u) {
        jtr[u] += j[u] * res;
        for (int v = 0; v < 3; ++v) jtj[u][v] += j[u] * j[v];
      }
    }
    // Solve jtj·delta = −jtr by Cramer's rule.
    auto det3 = [](double m[3][3]) {
      return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
             m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    const double D = det3(jtj);
    if (std::fabs(D) < 1e-18) return false;
    double delta[3];
    for (int col = 0; col < 3; ++col) {
      double m[3][3];
      for (int u = 0; u < 3; ++u)
        for (int v = 0; v < 3; ++v) m[u][v] = v == col ? -jtr[u] : jtj[u][v];
      delta[col] = det3(m) / D;
    }
    c.x += delta[0];
    c.y += delta[1];
    c.r += delta[2];
    if (std::fabs(delta[0]) + std::fabs(delta[1]) + std::fabs(delta[2]) < 1e-10) break;
  }
  return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.r) && c.r > 0;
}

double rmsOf(double sq, size_t n) { return n ? std::sqrt(sq / static_cast<double>(n)) : 0.0; }

}  // namespace

int robustFitHomlin(ArrState state, const void* points, int goodCount, float risk, float tolerance, XYZf& line,
                    void** indices, float* noise) {
  detail::Trace trace(state, "robustFitHomlin");
  if (indices) *indices = nullptr;
  if (!detail::checkState(state)) return 0;
  if (!detail::checkVec(state, points, t::XYf, "robustFitHomlin")) return 0;
  if (!(tolerance > 0.0f)) {
    fail(state, "robustFitHomlin: tolerance must be positive");
    return 0;
  }
  const std::vector<P> pts = readPoints(points);
  const int n = static_cast<int>(pts.size());
  const int need = std::max(2, goodCount);
  auto none = [&]() {
    if (indices) *indices = indexVec(state, {});
    return 0;
  };
  if (n < need) return none();

  Line best;
  size_t bestCount = 0;
  double bestSq = 0;
  auto consider = [&](const Line& l) {
    double sq;
    const std::vector<int> in = inliersOf(pts, l, tolerance, sq);
    if (in.size() > bestCount || (in.size() == bestCount && sq < bestSq)) {
      best = l, bestCount = in.size(), bestSq = sq;
    }
  };
  const long pairs = static_cast<long>(n) * (n - 1) / 2;
  const long tries = triesFor(static_cast<double>(need) / n, 2, risk);
  if (pairs <= tries) {
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j) {
        Line l;
        if (lineThrough(pts[static_cast<size_t>(i)], pts[static_cast<size_t>(j)], l)) consider(l);
      }
  } else {
    std::mt19937 rng(kSeed);
    std::uniform_int_distribution<int> pick(0, n - 1);
    for (long k = 0; k < tries; ++k) {
      const int i = pick(rng);
      int j = pick(rng);
      if (j == i) j = (j + 1) % n;
      Line l;
      if (lineThrough(pts[static_cast<size_t>(i)], pts[static_cast<size_t>(j)], l)) consider(l);
    }
  }
  if (static_cast<int>(bestCount) < need) return none();

  double sq;
  std::vector<int> in = inliersOf(pts, best, tolerance, sq);
  for (int it = 0; it < 5; ++it) {
    Line l;
    if (!tlsLine(pts, in, l)) break;
    double sq2;
    std::vector<int> in2 = inliersOf(pts, l, tolerance, sq2);
    if (static_cast<int>(in2.size()) < need) break;
    const bool same = in2 == in;
    best = l, in.swap(in2), sq = sq2;
    if (same) break;
  }
  if (best.a < 0 || (best.a == 0 && best.b < 0)) best.a = -best.a, best.b = -best.b, best.c = -best.c;
  line = XYZf{static_cast<float>(best.a), static_cast<float>(best.b), static_cast<float>(best.c)};
  if (noise) *noise = static_cast<float>(rmsOf(sq, in.size()));
  if (indices) *indices = indexVec(state, in);
  return 1;
}

int robustFitCir(ArrState state, const void* points, int goodCount, int radiusLimitsOn, float minRadius,
                 float maxRadius, int riskMode, float risk, int maxTries, int matchMode, int /*reserved*/,
                 float tolerance, Cir2f& circle, void** indices, float* rms) {
  detail::Trace trace(state, "robustFitCir");
  if (indices) *indices = nullptr;
  if (!detail::checkState(state)) return 0;
  if (!detail::checkVec(state, points, t::XYf, "robustFitCir")) return 0;
  if (!(tolerance > 0.0f) || (riskMode != 0 && riskMode != 1) || (matchMode != cmBest && matchMode != cmFirst) ||
      (radiusLimitsOn && !(maxRadius >= minRadius)) || (riskMode == 0 && maxTries < 1)) {
    fail(state, "robustFitCir: bad arguments");
    return 0;
  }
  const std::vector<P> pts = readPoints(points);
  const int n = static_cast<int>(pts.size());
  const int need = std::max(3, goodCount);
  auto none = [&]() {
    if (indices) *indices = indexVec(state, {});
    return 0;
  };
  if (n < need) return none();
  auto radiusOk = [&](const Circle& c) { return !radiusLimitsOn || (c.r >= minRadius && c.r <= maxRadius); };

  long tries = riskMode == 0 ? maxTries : triesFor(static_cast<double>(need) / n, 3, risk);
  if (riskMode == 1 && maxTries > 0) tries = std::min<long>(tries, maxTries);
  Circle best;
  size_t bestCount = 0;
  double bestSq = 0;
  bool done = false;
  auto consider = [&](const Circle& c) {
    if (!radiusOk(c)) return;
    double sq;
    const std::vector<int> in = inliersOf(pts, c, tolerance, sq);
    if (in.size() > bestCount || (in.size() == bestCount && sq < bestSq)) best = c, bestCount = in.size(), bestSq = sq;
    if (matchMode == cmFirst && static_cast<int>(in.size()) >= need) done = true;
  };
  const long triples = static_cast<long>(n) * (n - 1) * (n - 2) / 6;
  if (triples <= tries) {
    for (int i = 0; i < n && !done; ++i)
      for (int j = i + 1; j < n && !done; ++j)
        for (int k = j + 1; k < n && !done; ++k) {
          Circle c;
          if (circleThrough(pts[static_cast<size_t>(i)], pts[static_cast<size_t>(j)], pts[static_cast<size_t>(k)], c))
            consider(c);
        }
  } else {
    std::mt19937 rng(kSeed);
    std::uniform_int_distribution<int> pick(0, n - 1);
    for (long t = 0; t < tries && !done; ++t) {
      const int i = pick(rng), j = pick(rng), k = pick(rng);
      if (i == j || j == k || i == k) continue;
      Circle c;
      if (circleThrough(pts[static_cast<size_t>(i)], pts[static_cast<size_t>(j)], pts[static_cast<size_t>(k)], c))
        consider(c);
    }
  }
  if (static_cast<int>(bestCount) < need) return none();

  double sq;
  std::vector<int> in = inliersOf(pts, best, tolerance, sq);
  for (int it = 0; it < 5; ++it) {
    Circle c = best;
    if (!refineCircle(pts, in, c) || !radiusOk(c)) break;
    double sq2;
    std::vector<int> in2 = inliersOf(pts, c, tolerance, sq2);
    if (static_cast<int>(in2.size()) < need) break;
    const bool same = in2 == in;
    best = c, in.swap(in2), sq = sq2;
    if (same) break;
  }
  circle = Cir2f{static_cast<float>(best.x), static_cast<float>(best.y), static_cast<float>(best.r)};
  if (rms) *rms = static_cast<float>(rmsOf(sq, in.size()));
  if (indices) *indices = indexVec(state, in);
  return 1;
}

}  // namespace kravik



namespace kravik {

namespace {

struct CombPoint {
  P p;
  int trace;  // trace line
  int index;  // index in its set
};

struct CombLine {
  Line line;
  std::vector<int> pick;  // per trace line the chosen point (into the flat list), −1 none
  int count = 0;
  double sq = 0;
};

// Per trace line the nearest free point within tol of the line.
CombLine pickPoints(const std::vector<CombPoint>& pts, const std::vector<std::vector<int>>& byTrace,
                    const std::vector<char>& used, const Line& l, double tol) {
  CombLine c;
  c.line = l;
  c.pick.assign(byTrace.size(), -1);
  for (size_t t = 0; t < byTrace.size(); ++t) {
    double bestD = tol;
    for (int k : byTrace[t]) {
      if (used[static_cast<size_t>(k)]) continue;
      const double d = l.dist(pts[static_cast<size_t>(k)].p);
      if (d <= bestD) bestD = d, c.pick[t] = k;
    }
    if (c.pick[t] >= 0) ++c.count, c.sq += bestD * bestD;
  }
  return c;
}

// The longest stretch of picks whose gaps (missing trace lines between two picks) stay within
// maxGap; the other picks are dropped.  Cyclic combs may wrap.
void limitGaps(CombLine& c, int maxGap, bool cyclic) {
  const int n = static_cast<int>(c.pick.size());
  std::vector<int> at;
  for (int t = 0; t < n; ++t)
    if (c.pick[static_cast<size_t>(t)] >= 0) at.push_back(t);
  if (at.size() < 2) return;
  const int m = static_cast<int>(at.size());
  // Split points: positions k where the gap from at[k] to the next pick is too wide.
  std::vector<int> breaks;
  for (int k = 0; k + 1 < m; ++k)
    if (at[static_cast<size_t>(k + 1)] - at[static_cast<size_t>(k)] - 1 > maxGap) breaks.push_back(k);
  const bool wrapOk = cyclic && n - 1 - at.back() + at.front() <= maxGap;
  if (breaks.empty()) return;
  // Runs of picks between breaks (indices into at); with wrapOk the last and first run join.
  struct Run { int from, to; };  // inclusive, may wrap
  std::vector<Run> runs;
  int start = 0;
  for (int b : breaks) runs.push_back({start, b}), start = b + 1;
  runs.push_back({start, m - 1});
  if (wrapOk && runs.size() > 1) {
    runs.front().from = runs.back().from;
    runs.pop_back();
  }
  auto len = [&](const Run& r) { return r.to >= r.from ? r.to - r.from + 1 : m - r.from + r.to + 1; };
  const Run best = *std::max_element(runs.begin(), runs.end(),
                                     [&](const Run& a, const Run& b) { return len(a) < len(b); });
  std::vector<char> keep(static_cast<size_t>(m), 0);
  for (int k = best.from, i = 0; i < len(best); ++i, k = (k + 1) % m) keep[static_cast<size_t>(k)] = 1;
  for (int k = 0; k < m; ++k)
    if (!keep[static_cast<size_t>(k)]) {
      c.pick[static_cast<size_t>(at[static_cast<size_t>(k)])] = -1;
      --c.count;
    }
}

// Span, widest gap and missing count of the picks; cyclic combs take the shortest arc.
void spanOf(const std::vector<int>& pick, bool cyclic, int& first, int& span, int& widest) {
  const int n = static_cast<int>(pick.size());
  std::vector<int> at;
  for (int t = 0; t < n; ++t)
    if (pick[static_cast<size_t>(t)] >= 0) at.push_back(t);
  first = at.empty() ? 0 : at.front();
  span = at.empty() ? 0 : at.back() - at.front() + 1;
  widest = 0;
  int outer = -1;  // index of the gap left out when wrapping
  if (cyclic && at.size() > 1) {
    int big = n - 1 - at.back() + at.front(), where = static_cast<int>(at.size()) - 1;
    for (size_t k = 0; k + 1 < at.size(); ++k) {
      const int g = at[k + 1] - at[k] - 1;
      if (g > big) big = g, where = static_cast<int>(k);
    }
    if (where != static_cast<int>(at.size()) - 1) {
      first = at[static_cast<size_t>(where + 1)];
      span = n - big;
    }
    outer = where;
  }
  for (size_t k = 0; k + 1 < at.size(); ++k)
    if (static_cast<int>(k) != outer) widest = std::max(widest, at[k + 1] - at[k] - 1);
  if (cyclic && at.size() > 1 && outer != static_cast<int>(at.size()) - 1)
    widest = std::max(widest, n - 1 - at.back() + at.front());
}

double lineAngle(const Line& l, double rx, double ry) {
  // Direction of the line (b, −a) against the reference (rx, ry), folded into (−π/2, π/2].
  double a = std::atan2(rx * -l.a - ry * l.b, rx * l.b + ry * -l.a);
  if (a > kPiHalf()) a -= 2 * kPiHalf();
  if (a <= -kPiHalf()) a += 2 * kPiHalf();
  return a;
}

}  // namespace

void* _combLineFinder(ArrState state, const void* sets, int goodCount, int maxGap, float risk, float tolerance,
                      float angMin, float angMax, int /*reserved*/, float combX, float combY, float combRadius,
                      int cyclic, double timeLimit) {
  detail::Trace trace(state, "_combLineFinder");
  if (!detail::checkState(state)) return nullptr;
  if (!detail::checkVec(state, sets, t::arr, "_combLineFinder")) return nullptr;
  if (!(tolerance > 0.0f)) return fail(state, "_combLineFinder: tolerance must be positive");
  const int nTrace = vecLen(sets);
  std::vector<CombPoint> pts;
  std::vector<std::vector<int>> byTrace(static_cast<size_t>(nTrace));
  for (int t = 0; t < nTrace; ++t) {
    const void* v = static_cast<void* const*>(sets)[t];
    if (!isVec(v) || arrType(v) != t::XYf) return fail(state, "_combLineFinder: set %d is no \"XYf\" vector", t);
    for (int k = 0; k < vecLen(v); ++k) {
      byTrace[static_cast<size_t>(t)].push_back(static_cast<int>(pts.size()));
      pts.push_back(CombPoint{P{vecData<XYf>(v)[k].x, vecData<XYf>(v)[k].y}, t, k});
    }
  }
  const int need = std::max(2, goodCount);
  const int gapLimit = std::max(0, maxGap);
  const bool angleOn = angMin < angMax;
  const auto start = std::chrono::steady_clock::now();
  auto timeUp = [&]() {
    return timeLimit > 0 &&
           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > timeLimit;
  };
  auto angleOk = [&](const CombLine& c) {
    if (!angleOn) return true;
    double rx = combX, ry = combY;
    if (combRadius != 0.0f) {
      // Mean of the picked points gives where the line lies around the centre.
      double mx = 0, my = 0;
      int k = 0;
      for (int id : c.pick)
        if (id >= 0) mx += pts[static_cast<size_t>(id)].p.x, my += pts[static_cast<size_t>(id)].p.y, ++k;
      if (!k) return false;
      rx = mx / k - combX, ry = my / k - combY;
      if (combRadius < 0) std::swap(rx, ry), rx = -rx;  // tangential for rays
    }
    const double a = lineAngle(c.line, rx, ry);
    return a >= angMin && a <= angMax;
  };

  std::vector<char> used(pts.size(), 0);
  std::vector<CombLine> found;
  std::mt19937 rng(kSeed);
  while (!timeUp()) {
    std::vector<int> freeIdx;
    for (size_t k = 0; k < pts.size(); ++k)
      if (!used[k]) freeIdx.push_back(static_cast<int>(k));
    if (static_cast<int>(freeIdx.size()) < need) break;
    const int n = static_cast<int>(freeIdx.size());
    const long tries = triesFor(static_cast<double>(need) / n, 2, risk);
    const long pairs = static_cast<long>(n) * (n - 1) / 2;
    CombLine best;
    auto consider = [&](int i, int j) {
      const CombPoint &a = pts[static_cast<size_t>(i)], &b = pts[static_cast<size_t>(j)];
      if (a.trace == b.trace) return;
      Line l;
      if (!lineThrough(a.p, b.p, l)) return;
      CombLine c = pickPoints(pts, byTrace, used, l, tolerance);
      if (c.count < need || c.count < best.count) return;
      limitGaps(c, gapLimit, cyclic != 0);
      if (c.count < need || !angleOk(c)) return;
      if (c.count > best.count || (c.count == best.count && c.sq < best.sq)) best = std::move(c);
    };
    if (pairs <= tries) {
      for (int x = 0; x < n && !timeUp(); ++x)
        for (int y = x + 1; y < n; ++y) consider(freeIdx[static_cast<size_t>(x)], freeIdx[static_cast<size_t>(y)]);
    } else {
      std::uniform_int_distribution<int> pick(0, n - 1);
      for (long k = 0; k < tries; ++k) {
        if ((k & 255) == 0 && timeUp()) break;
        consider(freeIdx[static_cast<size_t>(pick(rng))], freeIdx[static_cast<size_t>(pick(rng))]);
      }
    }
    if (best.count < need) break;
    // Refine on the picked points and pick again.
    for (int it = 0; it < 5; ++it) {
      std::vector<P> ps;
      std::vector<int> all;
      for (int id : best.pick)
        if (id >= 0) all.push_back(static_cast<int>(ps.size())), ps.push_back(pts[static_cast<size_t>(id)].p);
      Line l;
      if (!tlsLine(ps, all, l)) break;
      CombLine c = pickPoints(pts, byTrace, used, l, tolerance);
      limitGaps(c, gapLimit, cyclic != 0);
      if (c.count < need || !angleOk(c)) break;
      const bool same = c.pick == best.pick;
      best = std::move(c);
      if (same) break;
    }
    // Recompute the residuals against the final line.
    best.sq = 0;
    for (int id : best.pick)
      if (id >= 0) {
        const double d = best.line.dist(pts[static_cast<size_t>(id)].p);
        best.sq += d * d;
        used[static_cast<size_t>(id)] = 1;
      }
    found.push_back(std::move(best));
  }

  // Result tree.
  const int nl = static_cast<int>(found.size());
  void* lines = _newVecAlign(state, t::Lin2f, nl, nl, 0);
  void* fitted = _newVecAlign(state, t::arr, nl, nl, 0);
  void* rmsV = _newVecAlign(state, t::Float, nl, nl, 0);
  void* spanV = _newVecAlign(state, t::Int, nl, nl, 0);
  void* gapV = _newVecAlign(state, t::Int, nl, nl, 0);
  void* missV = _newVecAlign(state, t::Int, nl, nl, 0);
  void* idxV = _newVecAlign(state, t::arr, nl, nl, 0);
  void* tree = _newVecAlign(state, t::arr, 7, 7, 0);
  if (!lines || !fitted || !rmsV || !spanV || !gapV || !missV || !idxV || !tree) return nullptr;
  for (int i = 0; i < nl; ++i) {
    const CombLine& c = found[static_cast<size_t>(i)];
    int first, span, widest;
    spanOf(c.pick, cyclic != 0, first, span, widest);
    void* fp = _newVecAlign(state, t::XYf, c.count, c.count, 0);
    void* fi = _newVecAlign(state, t::Int, nTrace, nTrace, 0);
    if (!fp || !fi) return nullptr;
    int k = 0;
    P a{0, 0}, b{0, 0};
    for (int s = 0; s < nTrace; ++s) {
      const int t = (first + s) % nTrace;
      const int id = c.pick[static_cast<size_t>(t)];
      vecData<int32_t>(fi)[t] = id >= 0 ? pts[static_cast<size_t>(id)].index : -1;
      if (id < 0) continue;
      const P& q = pts[static_cast<size_t>(id)].p;
      vecData<XYf>(fp)[k] = XYf{static_cast<float>(q.x), static_cast<float>(q.y)};
      // Projection of the point on the line.
      const double d = c.line.a * q.x + c.line.b * q.y + c.line.c;
      const P on{q.x - d * c.line.a, q.y - d * c.line.b};
      if (k == 0) a = on;
      b = on;
      ++k;
    }
    vecData<Lin2f>(lines)[i] = Lin2f{XYf{static_cast<float>(a.x), static_cast<float>(a.y)},
                                     XYf{static_cast<float>(b.x - a.x), static_cast<float>(b.y - a.y)}};
    static_cast<void**>(fitted)[i] = fp;
    static_cast<void**>(idxV)[i] = fi;
    vecData<float>(rmsV)[i] = static_cast<float>(rmsOf(c.sq, static_cast<size_t>(c.count)));
    vecData<int32_t>(spanV)[i] = span;
    vecData<int32_t>(gapV)[i] = widest;
    vecData<int32_t>(missV)[i] = span - c.count;
  }
  void* children[7] = {lines, fitted, rmsV, spanV, gapV, missV, idxV};
  const char* names[7] = {"lines", "fittedPoints", "RMS", "spanCount", "maxGap", "missing", "fittedIdx"};
  for (int i = 0; i < 7; ++i) {
    _tagArr(state, children[i], names[i]);
    static_cast<void**>(tree)[i] = children[i];
  }
  return tree;
}

}  // namespace kravik

namespace kravik {

float intersectLinCir2f(float px, float py, float dx, float dy, float cx, float cy, float r, float& t1, float& t2) {
  const double a = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
  if (!(a > 0)) return -1.0f;
  const double ex = static_cast<double>(px) - cx, ey = static_cast<double>(py) - cy;
  const double b = 2.0 * (dx * ex + dy * ey);
  const double c = ex * ex + ey * ey - static_cast<double>(r) * r;
  double D = b * b - 4.0 * a * c;
  const double scale = b * b + 4.0 * a * std::fabs(c);
  if (std::fabs(D) <= 1e-9 * scale) D = 0;
  if (D < 0) return static_cast<float>(D);
  const double s = std::sqrt(D);
  t1 = static_cast<float>((-b - s) / (2.0 * a));
  t2 = static_cast<float>((-b + s) / (2.0 * a));
  return static_cast<float>(D);
}

}  // namespace kravik
