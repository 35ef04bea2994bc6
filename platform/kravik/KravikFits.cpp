#include "platform/kravik/KravikFits.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "platform/kravik/KravikCircleSums.h"
#include "platform/kravik/KravikInternal.h"
#include "platform/kravik/KravikSeededPicks.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace kravik {

using detail::fail;

namespace {

constexpr unsigned kSeed = 0x5eed1234u;

// A generator in its seeded state: a copy of one seeded once, since seeding costs more than a
// short search.
std::mt19937 seededRng() {
  static const std::mt19937 seeded(kSeed);
  return seeded;
}

// The first `count` picks of uniform_int_distribution(0, n − 1) on the seeded generator, kept
// per thread for the last few n: a robust fit's tries draw the same sequence for the same
// number of points.  Longer sequences are drawn into `own`.
const int* seededPicks(int n, size_t count, std::vector<int>& own) {
  if (count > 65536) {
    std::mt19937 rng = seededRng();
    std::uniform_int_distribution<int> pick(0, n - 1);
    own.resize(count);
    for (int& v : own) v = pick(rng);
    return own.data();
  }
  thread_local TSeededPickCache cache{seededRng()};
  return cache.Picks(n, count);
}

// The first `count` picks of uniform_int_distribution(0, n − 1) on the seeded generator and the
// generator as those draws leave it, kept per thread for the last few (n, count); longer
// sequences are drawn into `own`.
const int* seededPicksAndAfter(int n, size_t count, std::vector<int>& own, std::mt19937& after) {
  if (count > 65536) {
    after = seededRng();
    std::uniform_int_distribution<int> pick(0, n - 1);
    own.resize(count);
    for (int& v : own) v = pick(after);
    return own.data();
  }
  struct Entry {
    int n = -1;
    size_t count = 0;
    std::vector<int> picks;
    std::mt19937 after;
    unsigned used = 0;
  };
  thread_local Entry cache[4];
  thread_local unsigned clock = 0;
  Entry* e = nullptr;
  for (Entry& c : cache)
    if (c.n == n && c.count == count) e = &c;
  if (!e) {
    e = &cache[0];
    for (Entry& c : cache)
      if (c.used < e->used) e = &c;
    e->n = n, e->count = count, e->after = seededRng();
    std::uniform_int_distribution<int> pick(0, n - 1);
    e->picks.resize(count);
    for (int& v : e->picks) v = pick(e->after);
  }
  e->used = ++clock;
  after = e->after;
  return e->picks.data();
}

std::atomic<bool> fitQuick{true};
std::atomic<bool> lineScreen{true};
std::atomic<bool> combStop{true};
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

// The count and sum inliersOf finds, or false as soon as the model can no longer beat a best
// of bestCount inliers and sum bestSq (more inliers, or as many with a smaller sum): sums of
// squares only grow.
template <class Model>
bool mayBeatBest(const std::vector<P>& pts, const Model& m, double tol, size_t bestCount, double bestSq, size_t& n,
                 double& sq) {
  n = 0;
  sq = 0;
  const size_t count = pts.size();
  for (size_t i = 0; i < count; ++i) {
    const double d = m.dist(pts[i]);
    const size_t rest = count - i - 1;
    if (d <= tol) {
      ++n, sq += d * d;
      if (n + rest == bestCount && sq >= bestSq) return false;
    } else if (n + rest < bestCount) {
      return false;
    }
  }
  return true;
}

// A line that cannot pass countLineInliers' caller: fewer than bestCount inliers, or exactly
// bestCount with a sum above sqCut.  Once the inliers so far and the points left make at most
// bestCount, the sum so far (a lower bound of the sum in any order of its terms, all at least
// 0) above sqCut settles it.
struct InlierStop {
  size_t bestCount;
  double sqCut;
};

#if defined(__x86_64__) && defined(__GNUC__)
// countLineInliers' count and sum over points i … count − 1, four at a time: the first point
// left, or count + 1 when `stop` shows the line lost (see countLineInliers).
__attribute__((target("avx2"))) size_t lineInliersAvx2(const double* xs, const double* ys, size_t i, size_t count,
                                                       const Line& l, double tol, size_t& n, double& sq,
                                                       const InlierStop* stop) {
  static constexpr int kBits[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
  const __m256d a = _mm256_set1_pd(l.a), b = _mm256_set1_pd(l.b), c = _mm256_set1_pd(l.c), t = _mm256_set1_pd(tol);
  const __m256d sign = _mm256_set1_pd(-0.0);
  __m256d acc[2] = {_mm256_setzero_pd(), _mm256_setzero_pd()};
  auto step = [&](size_t at, __m256d& sum) __attribute__((target("avx2"))) {
    const __m256d v = _mm256_add_pd(
        _mm256_add_pd(_mm256_mul_pd(a, _mm256_loadu_pd(xs + at)), _mm256_mul_pd(b, _mm256_loadu_pd(ys + at))), c);
    const __m256d d = _mm256_andnot_pd(sign, v);
    const __m256d in = _mm256_cmp_pd(d, t, _CMP_LE_OQ);
    n += static_cast<size_t>(kBits[_mm256_movemask_pd(in)]);
    sum = _mm256_add_pd(sum, _mm256_and_pd(in, _mm256_mul_pd(d, d)));
  };
  for (; i + 8 <= count; i += 8) {
    step(i, acc[0]), step(i + 4, acc[1]);
    if (stop && (i & 8)) {  // every sixteen points
      const size_t most = n + (count - i - 8);
      if (most < stop->bestCount) return count + 1;
      if (most == stop->bestCount) {
        // summed as the end sums its lanes, so that it is at most the full sum
        const __m256d s = _mm256_add_pd(acc[0], acc[1]);
        const __m128d h = _mm_hadd_pd(_mm256_castpd256_pd128(s), _mm256_extractf128_pd(s, 1));
        if (_mm_cvtsd_f64(_mm_add_sd(h, _mm_unpackhi_pd(h, h))) > stop->sqCut) return count + 1;
      }
    }
  }
  for (; i + 4 <= count; i += 4) step(i, acc[0]);
  double lanes[4];
  _mm256_storeu_pd(lanes, _mm256_add_pd(acc[0], acc[1]));
  sq += (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
  return i;
}

bool lineAvx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}

// mayBeatBest for a line over the points as columns, the distances formed four at a time
// (the same operations, so the same bits) and taken in order as mayBeatBest takes them.
__attribute__((target("avx2"))) bool lineMayBeatBestAvx2(const double* xs, const double* ys, size_t count,
                                                         const Line& l, double tol, size_t bestCount, double bestSq,
                                                         size_t& n, double& sq) {
  const __m256d a = _mm256_set1_pd(l.a), b = _mm256_set1_pd(l.b), c = _mm256_set1_pd(l.c);
  const __m256d sign = _mm256_set1_pd(-0.0);
  alignas(32) double d4[4];
  n = 0;
  sq = 0;
  // the inliers so far plus the points after the current one: mayBeatBest's n + rest
  size_t most = count;
  auto take = [&](double d) {
    if (d <= tol) {
      ++n, sq += d * d;
      return !(most == bestCount && sq >= bestSq);
    }
    return --most >= bestCount;
  };
  size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m256d v =
        _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(a, _mm256_loadu_pd(xs + i)), _mm256_mul_pd(b, _mm256_loadu_pd(ys + i))), c);
    _mm256_store_pd(d4, _mm256_andnot_pd(sign, v));
    if (!take(d4[0]) || !take(d4[1]) || !take(d4[2]) || !take(d4[3])) return false;
  }
  for (; i < count; ++i)
    if (!take(std::fabs(l.a * xs[i] + l.b * ys[i] + l.c))) return false;
  return true;
}
#endif

// The line's inlier count among the points (separate x and y arrays) as inliersOf counts
// them, and their sum of squared distances in another order of sums (within a relative
// 1e-9 of inliersOf's for up to a million points).  With `stop`, it may answer 0 with sq
// infinite for a line that surely has fewer than stop->bestCount inliers, or as many with a
// sum above stop->sqCut.
size_t countLineInliers(const double* xs, const double* ys, size_t count, const Line& l, double tol, double& sq,
                        const InlierStop* stop = nullptr) {
  size_t n = 0, i = 0;
  sq = 0;
#if defined(__x86_64__) && defined(__GNUC__)
  if (lineAvx2()) i = lineInliersAvx2(xs, ys, i, count, l, tol, n, sq, stop);
  if (i > count) {
    sq = HUGE_VAL;
    return 0;
  }
  const __m128d a = _mm_set1_pd(l.a), b = _mm_set1_pd(l.b), c = _mm_set1_pd(l.c), t = _mm_set1_pd(tol);
  const __m128d sign = _mm_set1_pd(-0.0);
  __m128d acc = _mm_setzero_pd();
  for (; i + 2 <= count; i += 2) {
    const __m128d v = _mm_add_pd(_mm_add_pd(_mm_mul_pd(a, _mm_loadu_pd(xs + i)), _mm_mul_pd(b, _mm_loadu_pd(ys + i))), c);
    const __m128d d = _mm_andnot_pd(sign, v);
    const __m128d in = _mm_cmple_pd(d, t);
    const int mask = _mm_movemask_pd(in);
    n += static_cast<size_t>((mask & 1) + (mask >> 1));
    acc = _mm_add_pd(acc, _mm_and_pd(in, _mm_mul_pd(d, d)));
  }
  double lanes[2];
  _mm_storeu_pd(lanes, acc);
  sq += lanes[0] + lanes[1];
#endif
  for (; i < count; ++i) {
    const double d = std::fabs(l.a * xs[i] + l.b * ys[i] + l.c);
    if (d <= tol) ++n, sq += d * d;
  }
  return n;
}

// Tries' lines from their two points without hypot, for passing over tries that cannot win:
// their distances are within screenSlack of lineThrough's.  A try whose points are too close
// for the screen is marked, and left to lineThrough.
struct ScreenLine {
  double a = 0, b = 0, c = 0;
};

struct ScreenLines {
  static constexpr size_t kChunk = 256;
  double dx[kChunk], dy[kChunk], px[kChunk], py[kChunk];
  double a[kChunk], b[kChunk], c[kChunk];
  bool ok[kChunk];
  ScreenLine at(size_t k) const { return ScreenLine{a[k], b[k], c[k]}; }
};

void screenLinesPlain(ScreenLines& s, size_t from, size_t m) {
  for (size_t k = from; k < m; ++k) {
    const double len2 = s.dx[k] * s.dx[k] + s.dy[k] * s.dy[k], r = 1.0 / std::sqrt(len2);
    s.ok[k] = len2 >= 1e-18;
    s.a[k] = -s.dy[k] * r;
    s.b[k] = s.dx[k] * r;
    s.c[k] = -(s.a[k] * s.px[k] + s.b[k] * s.py[k]);
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) size_t screenLinesAvx2(ScreenLines& s, size_t m) {
  const __m256d one = _mm256_set1_pd(1.0), sign = _mm256_set1_pd(-0.0);
  size_t k = 0;
  for (; k + 4 <= m; k += 4) {
    const __m256d dx = _mm256_loadu_pd(s.dx + k), dy = _mm256_loadu_pd(s.dy + k);
    const __m256d len2 = _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy));
    const __m256d r = _mm256_div_pd(one, _mm256_sqrt_pd(len2));
    const __m256d a = _mm256_mul_pd(_mm256_xor_pd(dy, sign), r), b = _mm256_mul_pd(dx, r);
    const __m256d ab = _mm256_add_pd(_mm256_mul_pd(a, _mm256_loadu_pd(s.px + k)), _mm256_mul_pd(b, _mm256_loadu_pd(s.py + k)));
    _mm256_storeu_pd(s.a + k, a);
    _mm256_storeu_pd(s.b + k, b);
    _mm256_storeu_pd(s.c + k, _mm256_xor_pd(ab, sign));
    const int ok = _mm256_movemask_pd(_mm256_cmp_pd(len2, _mm256_set1_pd(1e-18), _CMP_GE_OQ));
    for (int j = 0; j < 4; ++j) s.ok[k + static_cast<size_t>(j)] = (ok >> j) & 1;
  }
  return k;
}
#endif

// Fills the lines of the first m tries from their dx, dy, px and py.
void screenLines(ScreenLines& s, size_t m) {
  size_t k = 0;
#if defined(__x86_64__) && defined(__GNUC__)
  if (lineAvx2()) k = screenLinesAvx2(s, m);
#endif
  screenLinesPlain(s, k, m);
}

// A bound on |screen distance − lineThrough's distance| for points whose |x| + |y| is at most
// `extent`: each side is a few roundings of terms no larger than extent, far below 256 of them.
double screenSlack(double extent) { return 256 * std::numeric_limits<double>::epsilon() * (extent + 1); }

// Sums over the points from one place in the screen's order to its end, about a centre g:
// counts, x', y', x'², x'y', y'² and the magnitudes |x'|, |y'|, |x'y'| (x' = x − g.x).
struct TailSums {
  double n = 0, x = 0, y = 0, xx = 0, xy = 0, yy = 0, ax = 0, ay = 0, axy = 0;

  // The least sum of squared distances from the line over these points, the rounding of the
  // sums and of this evaluation taken off: a quadratic in the line's coefficients.
  double leastSq(const ScreenLine& l, double gx, double gy, double count) const {
    const double a = l.a, b = l.b, c = l.c + l.a * gx + l.b * gy;
    const double q = a * a * xx + 2 * a * b * xy + b * b * yy + 2 * a * c * x + 2 * b * c * y + c * c * n;
    // the terms' magnitudes, with |a|, |b| at most 1 (a unit normal, within roundings the
    // factor 4 covers)
    const double ac = std::fabs(c);
    const double mag = (xx + 2 * axy + yy) + 2 * ac * (ax + ay) + ac * ac * n;
    return q - 4 * (count + 16) * std::numeric_limits<double>::epsilon() * mag;
  }
};

// What the screen knows of a try against the best so far.  Points within `slack` of the
// tolerance count as in but add nothing to the sum.  It may win only while its inliers can
// still reach bestCount; once they can at most equal it, every point left must be in, so its
// sum is at least the points surely in so far plus the least sum over the points left, and that
// must stay at most sqCut: the best's sum with room for the screen's slack on every point (a
// point in adds at least d² − 2·slack·d ≥ d² − 2·slack·(tol + slack) to the exact sum).
// tails[k] sums the points from 8·(k + 1) on, and headTail those from `head` on (at most 8:
// the first check of four tries takes the points before it one by one).
struct ScreenBound {
  size_t bestCount;
  double sqCut, tol, slack;
  const TailSums* tails;
  double gx, gy;
  size_t head;
  const TailSums* headTail;
  ScreenBound(size_t count, size_t bestCount, double bestSq, double tol, double slack, const TailSums* tails,
              double gx, double gy, size_t head = 8, const TailSums* headTail = nullptr)
      : bestCount(bestCount),
        sqCut(bestSq * (1 + 1e-9) + 2 * slack * (tol + slack) * static_cast<double>(count)),
        tol(tol),
        slack(slack),
        tails(tails),
        gx(gx),
        gy(gy),
        head(headTail ? head : 8),
        headTail(headTail ? headTail : tails) {}
  // After the block of 8 that ends before the points left (rest of count).
  bool lostAfterBlock(size_t block, size_t nHi, size_t rest, double sqLo, const ScreenLine& l, size_t count) const {
    if (nHi + rest < bestCount) return true;
    if (nHi + rest > bestCount) return false;
    const double left = rest && tails ? tails[block].leastSq(l, gx, gy, static_cast<double>(count)) : 0.0;
    return sqLo + std::max(0.0, left) > sqCut;
  }
  bool lostAtEnd(size_t nHi, double sqLo) const {
    return nHi < bestCount || (nHi == bestCount && sqLo > sqCut);
  }
};

bool screenMayWinPlain(const double* xs, const double* ys, size_t count, const ScreenLine& l, const ScreenBound& b) {
  const double hi = b.tol + b.slack, lo = b.tol - b.slack;
  size_t n = 0;
  double sq = 0;
  for (size_t i = 0; i < count; ++i) {
    const double d = std::fabs(l.a * xs[i] + l.b * ys[i] + l.c);
    if (d <= hi) ++n;
    if (d <= lo) sq += d * d;
    if ((i & 7) == 7 && b.lostAfterBlock(i / 8, n, count - i - 1, sq, l, count)) return false;
  }
  return !b.lostAtEnd(n, sq);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"), always_inline)) inline bool screenMayWinAvx2(const double* xs, const double* ys, size_t count,
                                                      const ScreenLine& l, const ScreenBound& b) {
  static constexpr int kBits[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
  const __m256d a = _mm256_set1_pd(l.a), bb = _mm256_set1_pd(l.b), c = _mm256_set1_pd(l.c);
  const __m256d hi = _mm256_set1_pd(b.tol + b.slack), lo = _mm256_set1_pd(b.tol - b.slack);
  const __m256d sign = _mm256_set1_pd(-0.0);
  __m256d acc = _mm256_setzero_pd();
  size_t n = 0, i = 0;
  auto step = [&](size_t at) __attribute__((target("avx2"))) {
    const __m256d v = _mm256_add_pd(
        _mm256_add_pd(_mm256_mul_pd(a, _mm256_loadu_pd(xs + at)), _mm256_mul_pd(bb, _mm256_loadu_pd(ys + at))), c);
    const __m256d d = _mm256_andnot_pd(sign, v);
    n += static_cast<size_t>(kBits[_mm256_movemask_pd(_mm256_cmp_pd(d, hi, _CMP_LE_OQ))]);
    acc = _mm256_add_pd(acc, _mm256_and_pd(_mm256_cmp_pd(d, lo, _CMP_LE_OQ), _mm256_mul_pd(d, d)));
  };
  auto sum = [&]() __attribute__((target("avx2"))) {
    const __m128d h = _mm_add_pd(_mm256_castpd256_pd128(acc), _mm256_extractf128_pd(acc, 1));
    return _mm_cvtsd_f64(_mm_add_sd(h, _mm_unpackhi_pd(h, h)));
  };
  for (; i + 8 <= count; i += 8) {
    step(i), step(i + 4);
    const size_t rest = count - i - 8;
    if (n + rest < b.bestCount) return false;
    if (n + rest == b.bestCount && b.lostAfterBlock(i / 8, n, rest, sum(), l, count)) return false;
  }
  double sq = sum();
  for (; i < count; ++i) {
    const double d = std::fabs(l.a * xs[i] + l.b * ys[i] + l.c);
    if (d <= b.tol + b.slack) ++n;
    if (d <= b.tol - b.slack) sq += d * d;
  }
  return !b.lostAtEnd(n, sq);
}
#endif

// False only when lineThrough's line of the same points surely cannot beat the best.
// The first of the chunk's tries k … m − 1 that the screen cannot pass over (m when none): one
// that may beat the best, or whose points were too close for a screen line.
size_t screenChunkPlain(const ScreenLines& c, size_t k, size_t m, const double* xs, const double* ys, size_t count,
                        const ScreenBound& b) {
  for (; k < m; ++k)
    if (!c.ok[k] || screenMayWinPlain(xs, ys, count, c.at(k), b)) return k;
  return m;
}

#if defined(__x86_64__) && defined(__GNUC__)
// TailSums::leastSq of four lines side by side, term for term.
__attribute__((target("avx2"), always_inline)) inline __m256d leastSq4(const TailSums& t, __m256d a, __m256d bb, __m256d cc, double gx,
                                                 double gy, double count) {
  const __m256d sign = _mm256_set1_pd(-0.0), two = _mm256_set1_pd(2.0);
  const __m256d cg = _mm256_add_pd(_mm256_add_pd(cc, _mm256_mul_pd(a, _mm256_set1_pd(gx))), _mm256_mul_pd(bb, _mm256_set1_pd(gy)));
  __m256d q = _mm256_mul_pd(_mm256_mul_pd(a, a), _mm256_set1_pd(t.xx));
  q = _mm256_add_pd(q, _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(two, a), bb), _mm256_set1_pd(t.xy)));
  q = _mm256_add_pd(q, _mm256_mul_pd(_mm256_mul_pd(bb, bb), _mm256_set1_pd(t.yy)));
  q = _mm256_add_pd(q, _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(two, a), cg), _mm256_set1_pd(t.x)));
  q = _mm256_add_pd(q, _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(two, bb), cg), _mm256_set1_pd(t.y)));
  q = _mm256_add_pd(q, _mm256_mul_pd(_mm256_mul_pd(cg, cg), _mm256_set1_pd(t.n)));
  const __m256d ac = _mm256_andnot_pd(sign, cg);
  const __m256d mag = _mm256_add_pd(
      _mm256_add_pd(_mm256_set1_pd(t.xx + 2 * t.axy + t.yy), _mm256_mul_pd(_mm256_mul_pd(two, ac), _mm256_set1_pd(t.ax + t.ay))),
      _mm256_mul_pd(_mm256_mul_pd(ac, ac), _mm256_set1_pd(t.n)));
  const double room = 4 * (count + 16) * std::numeric_limits<double>::epsilon();
  return _mm256_sub_pd(q, _mm256_mul_pd(_mm256_set1_pd(room), mag));
}

// Of tries k … k + 3 (lines with ok set), those the first b.head points already show lost, as
// bits: lostAfterBlock for four lines side by side after those points, the least sum of the
// points left from b.headTail.  A rejection needs only to be sure, not the same as one line's
// screen: any order of the block's sums is within the cut's room.
__attribute__((target("avx2"))) unsigned lostAtFirstBlock4(const ScreenLines& c, size_t k, const double* xs,
                                                           const double* ys, size_t count, const ScreenBound& b) {
  const __m256d a = _mm256_loadu_pd(c.a + k), bb = _mm256_loadu_pd(c.b + k), cc = _mm256_loadu_pd(c.c + k);
  const __m256d hi = _mm256_set1_pd(b.tol + b.slack), lo = _mm256_set1_pd(b.tol - b.slack);
  const __m256d sign = _mm256_set1_pd(-0.0), one = _mm256_set1_pd(1.0), zero = _mm256_setzero_pd();
  // even and odd points summed apart, so that the additions do not wait on each other (the
  // sums named, so that they stay in registers)
  __m256d nEven = zero, nOdd = zero, sqEven = zero, sqOdd = zero;
  auto add = [&](size_t i, __m256d& count, __m256d& sum) __attribute__((target("avx2"), always_inline)) {
    const __m256d v = _mm256_add_pd(
        _mm256_add_pd(_mm256_mul_pd(a, _mm256_set1_pd(xs[i])), _mm256_mul_pd(bb, _mm256_set1_pd(ys[i]))), cc);
    const __m256d d = _mm256_andnot_pd(sign, v);
    count = _mm256_add_pd(count, _mm256_and_pd(_mm256_cmp_pd(d, hi, _CMP_LE_OQ), one));
    sum = _mm256_add_pd(sum, _mm256_and_pd(_mm256_cmp_pd(d, lo, _CMP_LE_OQ), _mm256_mul_pd(d, d)));
  };
  const size_t head = b.head;
  size_t i = 0;
  for (; i + 2 <= head; i += 2) add(i, nEven, sqEven), add(i + 1, nOdd, sqOdd);
  if (i < head) add(i, nEven, sqEven);
  const __m256d n = _mm256_add_pd(nEven, nOdd), sq = _mm256_add_pd(sqEven, sqOdd);
  const size_t rest = count - head;
  const __m256d total = _mm256_add_pd(n, _mm256_set1_pd(static_cast<double>(rest)));
  const __m256d best = _mm256_set1_pd(static_cast<double>(b.bestCount));
  __m256d left = zero;
  // max(left, 0) is 0 for a NaN, as std::max(0.0, left) is
  if (rest && b.headTail)
    left = _mm256_max_pd(leastSq4(*b.headTail, a, bb, cc, b.gx, b.gy, static_cast<double>(count)), zero);
  const __m256d over = _mm256_cmp_pd(_mm256_add_pd(sq, left), _mm256_set1_pd(b.sqCut), _CMP_GT_OQ);
  const __m256d lost = _mm256_or_pd(_mm256_cmp_pd(total, best, _CMP_LT_OQ),
                                    _mm256_and_pd(_mm256_cmp_pd(total, best, _CMP_EQ_OQ), over));
  unsigned ok = 0;
  for (unsigned j = 0; j < 4; ++j) ok |= static_cast<unsigned>(c.ok[k + j]) << j;
  return static_cast<unsigned>(_mm256_movemask_pd(lost)) & ok;
}

__attribute__((target("avx2"))) size_t screenChunkAvx2(const ScreenLines& c, size_t k, size_t m, const double* xs,
                                                       const double* ys, size_t count, const ScreenBound& b) {
  while (k < m) {
    if (count >= 8 && k + 4 <= m) {
      const unsigned lost = lostAtFirstBlock4(c, k, xs, ys, count, b);
      for (unsigned j = 0; j < 4; ++j, ++k)
        if (!((lost >> j) & 1) && (!c.ok[k] || screenMayWinAvx2(xs, ys, count, c.at(k), b))) return k;
      continue;
    }
    if (!c.ok[k] || screenMayWinAvx2(xs, ys, count, c.at(k), b)) return k;
    ++k;
  }
  return m;
}
#endif

size_t screenChunk(const ScreenLines& c, size_t k, size_t m, const double* xs, const double* ys, size_t count,
                   const ScreenBound& b) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (lineAvx2()) return screenChunkAvx2(c, k, m, xs, ys, count, b);
#endif
  return screenChunkPlain(c, k, m, xs, ys, count, b);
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
// `Exact` takes the distances as hypot gives them (the reference), else as the square root of
// the sum of squares (within a unit in the last place of them; the fit moves by far less than
// a millionth of a pixel).
#if defined(__x86_64__) && defined(__GNUC__)
// refineCircle<false>'s terms of points idx[k] from k on, four at a time: (−dx/ρ, −dy/ρ, ρ − r)
// into t (three per point), and whether ρ < 1e-12 leaves the point out.  The same operations
// as the plain form, so the same bits; answers how many it did.
__attribute__((target("avx2"))) size_t circleTermsAvx2(const P* pts, const int* idx, size_t n, const Circle& c,
                                                       double* t, uint8_t* out) {
  const __m256d cx = _mm256_set1_pd(c.x), cy = _mm256_set1_pd(c.y), cr = _mm256_set1_pd(c.r);
  const __m256d sign = _mm256_set1_pd(-0.0), tiny = _mm256_set1_pd(1e-12);
  size_t k = 0;
  for (; k + 4 <= n; k += 4) {
    const P& a = pts[idx[k]];
    const P& b = pts[idx[k + 1]];
    const P& e = pts[idx[k + 2]];
    const P& f = pts[idx[k + 3]];
    const __m256d dx = _mm256_sub_pd(_mm256_setr_pd(a.x, b.x, e.x, f.x), cx);
    const __m256d dy = _mm256_sub_pd(_mm256_setr_pd(a.y, b.y, e.y, f.y), cy);
    const __m256d rho = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)));
    const __m256d j0 = _mm256_div_pd(_mm256_xor_pd(dx, sign), rho), j1 = _mm256_div_pd(_mm256_xor_pd(dy, sign), rho);
    const __m256d res = _mm256_sub_pd(rho, cr);
    alignas(32) double v0[4], v1[4], vr[4];
    _mm256_store_pd(v0, j0), _mm256_store_pd(v1, j1), _mm256_store_pd(vr, res);
    const int skip = _mm256_movemask_pd(_mm256_cmp_pd(rho, tiny, _CMP_LT_OQ));
    for (int l = 0; l < 4; ++l) {
      t[3 * (k + l)] = v0[l], t[3 * (k + l) + 1] = v1[l], t[3 * (k + l) + 2] = vr[l];
      out[k + l] = static_cast<uint8_t>((skip >> l) & 1);
    }
  }
  return k;
}

bool haveAvx2Fits() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
#endif

template <bool Exact>
bool refineCircle(const std::vector<P>& pts, const std::vector<int>& idx, Circle& c) {
  if (idx.size() < 3) return false;
  thread_local std::vector<double> terms;
  thread_local std::vector<uint8_t> out;
  const size_t n = idx.size();
  terms.resize(3 * n), out.resize(n);
  for (int it = 0; it < 20; ++it) {
    double jtj[3][3] = {}, jtr[3] = {};
    // the Jacobian rows (−dx/ρ, −dy/ρ, −1) and residuals first (four at a time where the
    // distances are roots), then summed in the points' order
    size_t k = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (!Exact && haveAvx2Fits()) k = circleTermsAvx2(pts.data(), idx.data(), n, c, terms.data(), out.data());
#endif
    for (; k < n; ++k) {
      const P& p = pts[static_cast<size_t>(idx[k])];
      const double dx = p.x - c.x, dy = p.y - c.y, rho = Exact ? std::hypot(dx, dy) : std::sqrt(dx * dx + dy * dy);
      out[k] = rho < 1e-12;
      if (out[k]) continue;
      terms[3 * k] = -dx / rho, terms[3 * k + 1] = -dy / rho, terms[3 * k + 2] = rho - c.r;
    }
    for (k = 0; k < n; ++k) {
      if (out[k]) continue;
      const double j0 = terms[3 * k], j1 = terms[3 * k + 1], res = terms[3 * k + 2];
      // the symmetric sums once each, the products with −1 as negations (both exact, so the
      // same terms in the same order)
      jtr[0] += j0 * res, jtr[1] += j1 * res, jtr[2] += -res;
      jtj[0][0] += j0 * j0, jtj[0][1] += j0 * j1, jtj[0][2] += -j0;
      jtj[1][1] += j1 * j1, jtj[1][2] += -j1, jtj[2][2] += 1.0;
    }
    jtj[1][0] = jtj[0][1], jtj[2][0] = jtj[0][2], jtj[2][1] = jtj[1][2];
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

// Points as coordinate columns, for the counting pass of the circle search, and the bit sets
// of the last pass: points surely inside the ring and points rounding could decide.
struct Columns {
  std::vector<double> x, y;
  std::vector<uint64_t> in, maybe;
  explicit Columns(const std::vector<P>& pts)
      : x(pts.size()), y(pts.size()), in((pts.size() + 63) / 64), maybe((pts.size() + 63) / 64) {
    for (size_t i = 0; i < pts.size(); ++i) x[i] = pts[i].x, y[i] = pts[i].y;
  }
};

// The ring's squared bounds: a point lies surely outside when its squared distance from the
// centre exceeds outHi or stays below outLo, surely inside when it lies within [inLo, inHi];
// the margin between them is far above every rounding of the distances.
struct Ring {
  double cx, cy, outHi, outLo, inHi, inLo;
};

void ringBitsPlain(const Columns& col, int from, int n, const Ring& g, uint64_t* in, uint64_t* maybe) {
  for (int i = from; i < n; ++i) {
    const double dx = col.x[static_cast<size_t>(i)] - g.cx, dy = col.y[static_cast<size_t>(i)] - g.cy;
    const double q = dx * dx + dy * dy;
    const bool out = q > g.outHi || q < g.outLo, inside = q <= g.inHi && q >= g.inLo;
    const uint64_t bit = uint64_t(1) << (i & 63);
    if (inside) in[i >> 6] |= bit;
    else if (!out) maybe[i >> 6] |= bit;
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
// Four points at a time; answers how many it did (a multiple of 4).
__attribute__((target("avx2"))) int ringBitsAvx2(const Columns& col, int n, const Ring& g, uint64_t* in,
                                                 uint64_t* maybe) {
  const __m256d cx = _mm256_set1_pd(g.cx), cy = _mm256_set1_pd(g.cy);
  const __m256d outHi = _mm256_set1_pd(g.outHi), outLo = _mm256_set1_pd(g.outLo);
  const __m256d inHi = _mm256_set1_pd(g.inHi), inLo = _mm256_set1_pd(g.inLo);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m256d dx = _mm256_sub_pd(_mm256_loadu_pd(col.x.data() + i), cx);
    const __m256d dy = _mm256_sub_pd(_mm256_loadu_pd(col.y.data() + i), cy);
    const __m256d q = _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy));
    const __m256d out = _mm256_or_pd(_mm256_cmp_pd(q, outHi, _CMP_GT_OQ), _mm256_cmp_pd(q, outLo, _CMP_LT_OQ));
    const __m256d inside = _mm256_and_pd(_mm256_cmp_pd(q, inHi, _CMP_LE_OQ), _mm256_cmp_pd(q, inLo, _CMP_GE_OQ));
    const uint64_t a = static_cast<uint64_t>(_mm256_movemask_pd(inside));
    const uint64_t b = static_cast<uint64_t>(_mm256_movemask_pd(_mm256_andnot_pd(_mm256_or_pd(out, inside),
                                                                                  _mm256_castsi256_pd(_mm256_set1_epi64x(-1)))));
    in[i >> 6] |= a << (i & 63);
    maybe[i >> 6] |= b << (i & 63);
  }
  return i;
}
#endif

// Fills the column bit sets for the circle; false when its numbers are not finite (then the
// exact distances must decide every point).
bool ringBits(Columns& col, const Circle& c, double tol) {
  const double lo = c.r - tol, hi = c.r + tol, margin = 1e-9 * (std::fabs(c.r) + tol) + 1e-200;
  Ring g{c.x, c.y, (hi + margin) * (hi + margin), lo - margin > 0 ? (lo - margin) * (lo - margin) : -1.0,
         hi - margin > 0 ? (hi - margin) * (hi - margin) : -1.0, lo + margin > 0 ? (lo + margin) * (lo + margin) : 0.0};
  if (!(std::isfinite(g.outHi) && std::isfinite(g.inLo) && std::isfinite(c.x) && std::isfinite(c.y))) return false;
  std::fill(col.in.begin(), col.in.end(), 0);
  std::fill(col.maybe.begin(), col.maybe.end(), 0);
  const int n = static_cast<int>(col.x.size());
  int from = 0;
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool avx2 = __builtin_cpu_supports("avx2") != 0;
  if (avx2) from = ringBitsAvx2(col, n, g, col.in.data(), col.maybe.data());
#endif
  ringBitsPlain(col, from, n, g, col.in.data(), col.maybe.data());
  return true;
}

// The number of points within tol of the circle, as inliersOf counts them.
int countOnCircle(Columns& col, const std::vector<P>& pts, const Circle& c, double tol) {
  if (!ringBits(col, c, tol)) {
    double sq;
    return static_cast<int>(inliersOf(pts, c, tol, sq).size());
  }
  int count = 0;
  for (size_t w = 0; w < col.in.size(); ++w) {
    count += __builtin_popcountll(col.in[w]);
    for (uint64_t m = col.maybe[w]; m; m &= m - 1)
      count += c.dist(pts[w * 64 + static_cast<size_t>(__builtin_ctzll(m))]) <= tol;
  }
  return count;
}

// The indices of the points within tol of the circle, as inliersOf gives them.
std::vector<int> onCircle(Columns& col, const std::vector<P>& pts, const Circle& c, double tol) {
  if (!ringBits(col, c, tol)) {
    double sq;
    return inliersOf(pts, c, tol, sq);
  }
  std::vector<int> idx;
  idx.reserve(pts.size());
  for (size_t w = 0; w < col.in.size(); ++w) {
    uint64_t m = col.in[w];
    for (uint64_t a = col.maybe[w]; a; a &= a - 1) {
      const size_t i = w * 64 + static_cast<size_t>(__builtin_ctzll(a));
      if (c.dist(pts[i]) <= tol) m |= uint64_t(1) << (i & 63);
    }
    for (; m; m &= m - 1) idx.push_back(static_cast<int>(w * 64 + static_cast<size_t>(__builtin_ctzll(m))));
  }
  return idx;
}

// Σ dist² over the chosen points in their order, as inliersOf sums them.
double sqOf(const std::vector<P>& pts, const Circle& c, const std::vector<int>& idx) {
  double sq = 0;
  for (int i : idx) {
    const double d = c.dist(pts[static_cast<size_t>(i)]);
    sq += d * d;
  }
  return sq;
}

// The same sum from square roots, in another order; `bound` receives how far it may lie
// from sqOf (each distance within 10⁻¹⁵ of its size of hypot's, each sum within n units in
// the last place, the whole four times over).
double sqEstimate(const std::vector<P>& pts, const Circle& c, const std::vector<int>& idx, double& bound) {
  double s[4] = {0, 0, 0, 0}, big = 0;
  size_t k = 0;
  for (int i : idx) {
    const P& p = pts[static_cast<size_t>(i)];
    const double dx = p.x - c.x, dy = p.y - c.y, rho = std::sqrt(dx * dx + dy * dy), d = std::fabs(rho - c.r);
    s[k++ & 3] += d * d;
    big = std::max(big, rho + std::fabs(c.r));
  }
  const double sum = (s[0] + s[1]) + (s[2] + s[3]);
  const double n = static_cast<double>(idx.size());
  const double e = 1e-15 * big;  // how far one distance may lie from hypot's
  bound = 4 * (2 * e * std::sqrt(n * sum) + n * e * e + 4 * n * 2.3e-16 * sum) + 1e-300;
  return sum;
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
  // A try is screened first (below, or, for non-finite points, counted with the points'
  // coordinates apart): one with fewer inliers than the best, or as many and a surely larger
  // sum, is passed over; the others are counted as inliersOf counts them.
  const bool screen = pts.size() <= 1000000 && lineScreen.load(std::memory_order_relaxed);
  std::vector<double> xs, ys;
  if (screen)
    for (const P& p : pts) xs.push_back(p.x), ys.push_back(p.y);
  const long pairs = static_cast<long>(n) * (n - 1) / 2;
  const long tries = triesFor(static_cast<double>(need) / n, 2, risk);
  // The screen's ordering pays off over a few hundred tries.
  const bool many = screen && std::min(pairs, tries) >= 256;
  double extent = 0;
  if (many)
    for (const P& p : pts) extent = std::max(extent, std::fabs(p.x) + std::fabs(p.y));
  const bool quick = many && std::isfinite(extent);
  auto consider = [&](const Line& l) {
    double sq;
    size_t in;
    if (screen && !quick) {
      const InlierStop stop{bestCount, bestSq * (1 + 1e-9)};
      in = countLineInliers(xs.data(), ys.data(), xs.size(), l, tolerance, sq, &stop);
      if (in < bestCount || (in == bestCount && sq > stop.sqCut)) return false;
    }
#if defined(__x86_64__) && defined(__GNUC__)
    const bool may = screen && lineAvx2()
                         ? lineMayBeatBestAvx2(xs.data(), ys.data(), xs.size(), l, tolerance, bestCount, bestSq, in, sq)
                         : mayBeatBest(pts, l, tolerance, bestCount, bestSq, in, sq);
#else
    const bool may = mayBeatBest(pts, l, tolerance, bestCount, bestSq, in, sq);
#endif
    if (may && (in > bestCount || (in == bestCount && sq < bestSq))) {
      best = l, bestCount = in, bestSq = sq;
      return true;
    }
    return false;
  };
  // The screen takes a try's line without hypot and the points in an order that lets a loser
  // stop early: the best's outliers first, then its inliers from both ends in.
  const double slack = screenSlack(extent);
  std::vector<double> sx, sy;
  std::vector<int> bestIn;
  std::vector<TailSums> tails;
  TailSums headTail;  // the points from `head` (the best's outliers, at most 8) on
  size_t head = 8;
  double gx = 0, gy = 0;
  if (quick) {
    sx = xs, sy = ys;
    tails.resize(pts.size() / 8);
    for (const P& p : pts) gx += p.x, gy += p.y;
    gx /= static_cast<double>(pts.size()), gy /= static_cast<double>(pts.size());
  }
  // the outliers the order was made for (any order screens correctly; this one stops early)
  std::vector<char> ordered, out;
  auto reorder = [&]() {
    out.resize(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) out[i] = best.dist(pts[i]) <= tolerance ? 0 : 1;
    if (out == ordered) return;
    ordered = out;
    size_t k = 0;
    bestIn.clear();
    for (size_t i = 0; i < pts.size(); ++i)
      if (!out[i]) bestIn.push_back(static_cast<int>(i));
      else sx[k] = pts[i].x, sy[k] = pts[i].y, ++k;
    for (size_t lo = 0, hi = bestIn.size(); lo < hi;) {
      const P& p = pts[static_cast<size_t>(bestIn[(k & 1) ? --hi : lo++])];
      sx[k] = p.x, sy[k] = p.y, ++k;
    }
    head = std::min<size_t>(pts.size() - bestIn.size(), 8);
    TailSums t;
    for (size_t i = sx.size(); i-- > head;) {
      const double x = sx[i] - gx, y = sy[i] - gy;
      t.n += 1, t.x += x, t.y += y, t.xx += x * x, t.xy += x * y, t.yy += y * y;
      t.ax += std::fabs(x), t.ay += std::fabs(y), t.axy += std::fabs(x * y);
      if (i % 8 == 0 && i >= 8) tails[i / 8 - 1] = t;
      if (i == head) headTail = t;
    }
  };
  // Tries go in chunks, their screen lines computed together.
  ScreenLines chunk;
  int ci[ScreenLines::kChunk], cj[ScreenLines::kChunk];
  size_t m = 0;
  auto flush = [&]() {
    if (quick) screenLines(chunk, m);
    for (size_t k = 0; k < m; ++k) {
      if (quick) {
        const ScreenBound bound(sx.size(), bestCount, bestSq, tolerance, slack, tails.data(), gx, gy, head,
                                ordered.empty() ? nullptr : &headTail);
        k = screenChunk(chunk, k, m, sx.data(), sy.data(), sx.size(), bound);
        if (k == m) break;
      }
      Line l;
      if (lineThrough(pts[static_cast<size_t>(ci[k])], pts[static_cast<size_t>(cj[k])], l) && consider(l) && quick)
        reorder();
    }
    m = 0;
  };
  auto tryPair = [&](int i, int j) {
    const P& p = pts[static_cast<size_t>(i)];
    const P& q = pts[static_cast<size_t>(j)];
    ci[m] = i, cj[m] = j;
    chunk.dx[m] = q.x - p.x, chunk.dy[m] = q.y - p.y, chunk.px[m] = p.x, chunk.py[m] = p.y;
    if (++m == ScreenLines::kChunk) flush();
  };
  if (pairs <= tries) {
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j) tryPair(i, j);
  } else {
    std::vector<int> own;
    const int* picks = seededPicks(n, 2 * static_cast<size_t>(tries), own);
    for (long k = 0; k < tries; ++k) {
      const int i = picks[2 * k];
      int j = picks[2 * k + 1];
      if (j == i) j = (j + 1) % n;
      tryPair(i, j);
    }
  }
  flush();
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

bool setLineFitScreen(bool on) { return lineScreen.exchange(on); }

bool setCircleFitQuick(bool on) { return fitQuick.exchange(on); }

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
  const bool quick = fitQuick.load(std::memory_order_relaxed);
  Columns columns(pts);
  // with every point on the best circle, a circle whose least possible sum reaches the best's
  // cannot replace it (the power sums bound it without counting)
  CircleSums sums;
  const bool bySums = quick && matchMode == cmBest && pts.size() <= 1000000;
  if (bySums) sums.Build(columns.x.data(), columns.y.data(), pts.size());
  double rootOf = -1, root = 0;  // CircleSums::RootOf(rootOf)
  // the best circle's sum of squares: known exactly, or within [lo, hi], or not yet known
  bool bestExact = true, bestBounded = true;
  double bestLo = 0, bestHi = 0;
  auto plain = [&](const Circle& c) {
    double sq;
    const std::vector<int> in = inliersOf(pts, c, tolerance, sq);
    if (in.size() > bestCount || (in.size() == bestCount && sq < bestSq)) best = c, bestCount = in.size(), bestSq = sq;
    if (matchMode == cmFirst && static_cast<int>(in.size()) >= need) done = true;
  };
  // the same choice from the count first, the sums of squares only where they decide, and
  // those from square roots unless they are too close to call
  auto consider = [&](const Circle& c) {
    if (!radiusOk(c)) return;
    if (!quick) return plain(c);
    if (bySums && bestCount == pts.size() && (bestExact || bestBounded)) {
      const double hi = bestExact ? bestSq : bestHi;
      if (hi != rootOf) rootOf = hi, root = CircleSums::RootOf(hi);
      if (sums.Reaches(c.x, c.y, c.r, tolerance, root)) return;
    }
    const size_t count = static_cast<size_t>(countOnCircle(columns, pts, c, tolerance));
    if (count > bestCount) {
      best = c, bestCount = count, bestExact = bestBounded = false;
    } else if (count == bestCount && bestCount > 0) {
      const std::vector<int> in = onCircle(columns, pts, c, tolerance);
      double b;
      const double est = sqEstimate(pts, c, in, b);
      if (!bestExact && !bestBounded) {
        double bb;
        const double e = sqEstimate(pts, best, onCircle(columns, pts, best, tolerance), bb);
        bestLo = e - bb, bestHi = e + bb, bestBounded = true;
      }
      const double lo = bestExact ? bestSq : bestLo, hi = bestExact ? bestSq : bestHi;
      if (est - b >= hi) {
        // not smaller
      } else if (est + b < lo) {
        best = c, bestLo = est - b, bestHi = est + b, bestExact = false, bestBounded = true;
      } else {
        if (!bestExact) bestSq = sqOf(pts, best, onCircle(columns, pts, best, tolerance)), bestExact = true;
        const double sq = sqOf(pts, c, in);
        if (sq < bestSq) best = c, bestSq = sq;
      }
    }
    if (matchMode == cmFirst && static_cast<int>(count) >= need) done = true;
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
    // the cached picks where they are few; else drawn as they are used (a first match may
    // end the search early)
    std::vector<int> own;
    const size_t count = 3 * static_cast<size_t>(tries);
    const int* picks = count <= 65536 ? seededPicks(n, count, own) : nullptr;
    std::optional<std::mt19937> rng;
    if (!picks) rng = seededRng();
    std::uniform_int_distribution<int> pick(0, n - 1);
    for (long t = 0; t < tries && !done; ++t) {
      int i, j, k;
      if (picks) i = picks[3 * t], j = picks[3 * t + 1], k = picks[3 * t + 2];
      else i = pick(*rng), j = pick(*rng), k = pick(*rng);
      if (i == j || j == k || i == k) continue;
      Circle c;
      if (circleThrough(pts[static_cast<size_t>(i)], pts[static_cast<size_t>(j)], pts[static_cast<size_t>(k)], c))
        consider(c);
    }
  }
  if (static_cast<int>(bestCount) < need) return none();

  double sq;
  std::vector<int> in = quick ? onCircle(columns, pts, best, tolerance) : inliersOf(pts, best, tolerance, sq);
  for (int it = 0; it < 5; ++it) {
    Circle c = best;
    if (!(quick ? refineCircle<false>(pts, in, c) : refineCircle<true>(pts, in, c)) || !radiusOk(c)) break;
    double sq2;
    std::vector<int> in2 = quick ? onCircle(columns, pts, c, tolerance) : inliersOf(pts, c, tolerance, sq2);
    if (static_cast<int>(in2.size()) < need) break;
    const bool same = in2 == in;
    best = c, in.swap(in2);
    if (!quick) sq = sq2;
    if (same) break;
  }
  if (quick) sq = sqOf(pts, best, in);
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

// The points of all trace lines as columns, trace line t's at start[t] … start[t + 1] − 1.
struct CombColumns {
  std::vector<double> x, y;
  std::vector<int> start;
};

// Per trace line the nearest free point within tol of the line, into c.  Answers false (c
// unfinished) as soon as fewer than `least` trace lines can have one, or when c can neither
// hold more than `rivalCount` picks nor a smaller sum of squares than `rivalSq` (it would not
// beat that rival); `wide` tells whether two neighbouring picks lie more than maxGap trace
// lines apart.
bool pickPointsInto(const CombColumns& col, const std::vector<char>& used, const Line& l, double tol, int least,
                    int maxGap, CombLine& c, bool& wide, int rivalCount = -1, double rivalSq = 0) {
  const int n = static_cast<int>(col.start.size()) - 1;
  c.line = l;
  c.pick.assign(static_cast<size_t>(n), -1);
  c.count = 0;
  c.sq = 0;
  wide = false;
  int last = -1;
  for (int t = 0; t < n; ++t) {
    if (c.count + (n - t) < least) return false;
    if (c.count + (n - t) <= rivalCount && c.sq >= rivalSq) return false;
    double bestD = tol;
    int pick = -1;
    for (int k = col.start[static_cast<size_t>(t)]; k < col.start[static_cast<size_t>(t) + 1]; ++k) {
      if (used[static_cast<size_t>(k)]) continue;
      const double d = std::fabs(l.a * col.x[static_cast<size_t>(k)] + l.b * col.y[static_cast<size_t>(k)] + l.c);
      if (d <= bestD) bestD = d, pick = k;
    }
    if (pick >= 0) {
      c.pick[static_cast<size_t>(t)] = pick;
      ++c.count, c.sq += bestD * bestD;
      if (last >= 0 && t - last - 1 > maxGap) wide = true;
      last = t;
    }
  }
  return c.count >= least;
}

// The free points of a comb for the quick test of a line: those of trace lines that have just
// one free point as columns, the trace lines with more as their index ranges.
struct FreePoints {
  std::vector<double> x, y;
  std::vector<int> multi;
  void Build(const CombColumns& col, const std::vector<char>& used) {
    x.clear(), y.clear(), multi.clear();
    const int n = static_cast<int>(col.start.size()) - 1;
    for (int t = 0; t < n; ++t) {
      int free = 0, at = -1;
      for (int k = col.start[static_cast<size_t>(t)]; k < col.start[static_cast<size_t>(t) + 1]; ++k)
        if (!used[static_cast<size_t>(k)]) ++free, at = k;
      if (free == 1) x.push_back(col.x[static_cast<size_t>(at)]), y.push_back(col.y[static_cast<size_t>(at)]);
      else if (free > 1) multi.push_back(t);
    }
  }
};

// When a line cannot win, so that counting its picks may stop: more than `misses` trace lines
// without a pick leave it too few; a sum of squares reaching `sq` (finite only when no line can
// have more picks than the best) leaves it no better than the best.  A sum so far is a lower
// bound of the full one in any order: every term is at least 0.
struct PickStop {
  int misses;
  double sq;
};

// Of the single points: how many lie within tol of the line, and the sum of their squared
// distances in some order (the distances themselves as pickPoints forms them).
int singleHitsPlain(const FreePoints& f, int from, const Line& l, double tol, double& sq) {
  int count = 0;
  for (size_t k = static_cast<size_t>(from); k < f.x.size(); ++k) {
    const double d = std::fabs(l.a * f.x[k] + l.b * f.y[k] + l.c);
    if (d <= tol) ++count, sq += d * d;
  }
  return count;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Four points from k: their hits as bits, their squared distances (0 where no hit) in sq4; the
// distances as pickPoints forms them (no fused multiply-add).
__attribute__((target("avx2"), always_inline)) inline unsigned hits4(const FreePoints& f, size_t k, __m256d a,
                                                                     __m256d b, __m256d c, __m256d t, __m256d sign,
                                                                     __m256d& sq4) {
  const __m256d p =
      _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(a, _mm256_loadu_pd(f.x.data() + k)),
                                  _mm256_mul_pd(b, _mm256_loadu_pd(f.y.data() + k))),
                    c);
  const __m256d d = _mm256_andnot_pd(sign, p);
  const __m256d hit = _mm256_cmp_pd(d, t, _CMP_LE_OQ);
  sq4 = _mm256_and_pd(hit, _mm256_mul_pd(d, d));
  return static_cast<unsigned>(_mm256_movemask_pd(hit));
}

// With `stop` (see quickPicks) it answers −1 as soon as more than stop.misses points miss or
// the sum so far reaches stop.sq.
__attribute__((target("avx2"))) int singleHitsAvx2(const FreePoints& f, const Line& l, double tol, double& sq,
                                                   int& done, const PickStop& stop) {
  const __m256d a = _mm256_set1_pd(l.a), b = _mm256_set1_pd(l.b), c = _mm256_set1_pd(l.c), t = _mm256_set1_pd(tol);
  const __m256d sign = _mm256_set1_pd(-0.0);
  // two sums of squares side by side, so that the additions do not wait on each other
  __m256d acc0 = _mm256_setzero_pd(), acc1 = _mm256_setzero_pd(), sq0, sq1;
  int count = 0;
  size_t k = 0;
  for (; k + 8 <= f.x.size(); k += 8) {
    const unsigned m = hits4(f, k, a, b, c, t, sign, sq0) | hits4(f, k + 4, a, b, c, t, sign, sq1) << 4;
    count += __builtin_popcount(m);
    acc0 = _mm256_add_pd(acc0, sq0);
    acc1 = _mm256_add_pd(acc1, sq1);
    if (k & 8) {  // every sixteen points
      if (static_cast<int>(k + 8) - count > stop.misses) return -1;
      if (stop.sq < HUGE_VAL) {
        const __m256d s = _mm256_add_pd(acc0, acc1);
        const __m128d h = _mm_add_pd(_mm256_castpd256_pd128(s), _mm256_extractf128_pd(s, 1));
        if (_mm_cvtsd_f64(_mm_add_sd(h, _mm_unpackhi_pd(h, h))) >= stop.sq) return -1;
      }
    }
  }
  for (; k + 4 <= f.x.size(); k += 4) {
    count += __builtin_popcount(hits4(f, k, a, b, c, t, sign, sq0));
    acc0 = _mm256_add_pd(acc0, sq0);
  }
  alignas(32) double lanes[4];
  _mm256_store_pd(lanes, _mm256_add_pd(acc0, acc1));
  sq += (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
  done = static_cast<int>(k);
  return count;
}
#endif

// The count pickPoints gives the line (exact) and an estimate of its sum of squares with the
// bound of the estimate's error (another order of the same terms); −1 when it stopped early by
// `stop` (a line the caller would turn down anyway).
int quickPicks(const FreePoints& f, const CombColumns& col, const std::vector<char>& used, const Line& l, double tol,
               double& sq, double& bound, const PickStop& stop) {
  sq = 0;
  int from = 0, count = 0;
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool avx2 = __builtin_cpu_supports("avx2") != 0;
  if (avx2) count = singleHitsAvx2(f, l, tol, sq, from, stop);
  if (count < 0) return -1;
#endif
  count += singleHitsPlain(f, from, l, tol, sq);
  for (int t : f.multi) {
    double best = tol;
    bool hit = false;
    for (int k = col.start[static_cast<size_t>(t)]; k < col.start[static_cast<size_t>(t) + 1]; ++k) {
      if (used[static_cast<size_t>(k)]) continue;
      const double d = std::fabs(l.a * col.x[static_cast<size_t>(k)] + l.b * col.y[static_cast<size_t>(k)] + l.c);
      if (d <= best) best = d, hit = true;
    }
    if (hit) ++count, sq += best * best;
  }
  bound = 4.0 * (count + 4) * 1.2e-16 * sq + 1e-300;
  return count;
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

#if defined(__x86_64__) && defined(__GNUC__)
// combSearch's surelyLoses for four tries (points p[k], q[k]) side by side: their bits.
__attribute__((target("avx2"))) unsigned surelyLose4(const double* px, const double* py, const double* qx,
                                                     const double* qy, const TailSums& t, double gx, double gy,
                                                     double count, double cut) {
  const __m256d x0 = _mm256_loadu_pd(px), y0 = _mm256_loadu_pd(py);
  const __m256d dx = _mm256_sub_pd(_mm256_loadu_pd(qx), x0), dy = _mm256_sub_pd(_mm256_loadu_pd(qy), y0);
  const __m256d len2 = _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy));
  const __m256d ok = _mm256_cmp_pd(len2, _mm256_set1_pd(1e-18), _CMP_GE_OQ);
  const __m256d r = _mm256_div_pd(_mm256_set1_pd(1.0), _mm256_sqrt_pd(len2));
  const __m256d sign = _mm256_set1_pd(-0.0);
  const __m256d a = _mm256_mul_pd(_mm256_xor_pd(dy, sign), r), b = _mm256_mul_pd(dx, r);
  const __m256d c = _mm256_xor_pd(_mm256_add_pd(_mm256_mul_pd(a, x0), _mm256_mul_pd(b, y0)), sign);
  const __m256d lost = _mm256_cmp_pd(leastSq4(t, a, b, c, gx, gy, count), _mm256_set1_pd(cut), _CMP_GT_OQ);
  return static_cast<unsigned>(_mm256_movemask_pd(_mm256_and_pd(ok, lost)));
}
#endif

// The search over the points of every trace line, given flat (see combLineFinderFlat); the
// arguments are checked.
void* combSearch(ArrState state, const XYf* flat, const int* offsets, int nTrace, int goodCount, int maxGap,
                 float risk, float tolerance, float angMin, float angMax, float combX, float combY,
                 float combRadius, int cyclic, double timeLimit) {
  std::vector<CombPoint> pts;
  CombColumns col;
  const size_t total = static_cast<size_t>(offsets[nTrace]);
  pts.reserve(total), col.x.reserve(total), col.y.reserve(total), col.start.reserve(static_cast<size_t>(nTrace) + 1);
  col.start.push_back(0);
  for (int t = 0; t < nTrace; ++t) {
    for (int k = 0; k < offsets[t + 1] - offsets[t]; ++k) {
      const XYf& q = flat[offsets[t] + k];
      pts.push_back(CombPoint{P{q.x, q.y}, t, k});
      col.x.push_back(pts.back().p.x);
      col.y.push_back(pts.back().p.y);
    }
    col.start.push_back(static_cast<int>(pts.size()));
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
  const bool stopOn = combStop.load(std::memory_order_relaxed);
  // Once the best picks every trace line, a try's screen line (no hypot) and the sums of the
  // single free points bound its sum of squares from below: a try that surely cannot beat the
  // best's is passed over.
  double extent = 0;
  for (const CombPoint& q : pts) extent = std::max(extent, std::fabs(q.p.x) + std::fabs(q.p.y));
  const bool screenOn = stopOn && pts.size() < 1000000 && std::isfinite(extent);
  const double slack = screenSlack(extent);
  FreePoints free;
  std::vector<CombLine> found;
  std::mt19937 rng = seededRng();
  bool freshRng = true;  // no round has drawn from rng yet
  while (!timeUp()) {
    std::vector<int> freeIdx;
    for (size_t k = 0; k < pts.size(); ++k)
      if (!used[k]) freeIdx.push_back(static_cast<int>(k));
    if (static_cast<int>(freeIdx.size()) < need) break;
    const int n = static_cast<int>(freeIdx.size());
    const long tries = triesFor(static_cast<double>(need) / n, 2, risk);
    const long pairs = static_cast<long>(n) * (n - 1) / 2;
    CombLine best, c;
    free.Build(col, used);
    // trace lines with a free point: no line picks more
    const int traces = static_cast<int>(free.x.size() + free.multi.size());
    TailSums singles;
    double gx = 0, gy = 0;
    if (screenOn && !free.x.empty()) {
      for (size_t k = 0; k < free.x.size(); ++k) gx += free.x[k], gy += free.y[k];
      gx /= static_cast<double>(free.x.size()), gy /= static_cast<double>(free.x.size());
      for (size_t k = 0; k < free.x.size(); ++k) {
        const double x = free.x[k] - gx, y = free.y[k] - gy;
        singles.n += 1, singles.x += x, singles.y += y, singles.xx += x * x, singles.xy += x * y, singles.yy += y * y;
        singles.ax += std::fabs(x), singles.ay += std::fabs(y), singles.axy += std::fabs(x * y);
      }
    }
    const double singleCount = static_cast<double>(free.x.size());
    // A winner picks every trace line and sums less than the best; the single points' part of
    // its sum is at least their least sum from the screen line less the screen's slack on each.
    auto cutOf = [&]() { return best.sq * (1 + 1e-9) + 2 * slack * (tolerance + slack) * singleCount; };
    auto surelyLoses = [&](const P& p, const P& q) {
      const double dx = q.x - p.x, dy = q.y - p.y, len2 = dx * dx + dy * dy;
      if (!(len2 >= 1e-18)) return false;
      const double r = 1.0 / std::sqrt(len2);
      ScreenLine sl;
      sl.a = -dy * r, sl.b = dx * r, sl.c = -(sl.a * p.x + sl.b * p.y);
      return singles.leastSq(sl, gx, gy, singleCount) > cutOf();
    };
    const bool screened = screenOn && singleCount > 0;
    auto consider = [&](int i, int j) {
      const CombPoint &a = pts[static_cast<size_t>(i)], &b = pts[static_cast<size_t>(j)];
      if (a.trace == b.trace) return;
      if (screened && best.count == traces && surelyLoses(a.p, b.p)) return;
      Line l;
      if (!lineThrough(a.p, b.p, l)) return;
      // fewer picks than need or than the best has, or as many with no smaller sum of squares:
      // nothing to gain
      double est, bound;
      // a line that cannot reach the count it needs, or (when the best has a pick on every trace
      // line) whose sum so far exceeds the best's by more than the estimate's bound, is lost
      const int least = std::max(need, best.count);
      const PickStop stop = !stopOn ? PickStop{INT_MAX, HUGE_VAL}
                                    : PickStop{traces - least, best.count == traces && pts.size() < 1000000
                                                                   ? best.sq * (1 + 1e-7) + 1e-290
                                                                   : HUGE_VAL};
      const int count = quickPicks(free, col, used, l, tolerance, est, bound, stop);
      if (count < 0) return;
      if (count < std::max(need, best.count) || (count == best.count && est - bound >= best.sq)) return;
      bool wide;
      if (!pickPointsInto(col, used, l, tolerance, std::max(need, best.count), gapLimit, c, wide, best.count, best.sq))
        return;
      if (wide) limitGaps(c, gapLimit, cyclic != 0);
      if (c.count < need || !angleOk(c)) return;
      if (c.count > best.count || (c.count == best.count && c.sq < best.sq)) std::swap(best, c);
    };
    if (pairs <= tries) {
      for (int x = 0; x < n && !timeUp(); ++x)
        for (int y = x + 1; y < n; ++y) consider(freeIdx[static_cast<size_t>(x)], freeIdx[static_cast<size_t>(y)]);
    } else {
      // A try draws two picks and takes the second draw as its first point.  The first round's
      // draws come from a per-thread copy, which also leaves rng as the draws would.
      std::vector<int> own;
      const int* seq = freshRng ? seededPicksAndAfter(n, 2 * static_cast<size_t>(tries), own, rng) : nullptr;
      freshRng = false;
      std::uniform_int_distribution<int> pick(0, n - 1);
      // try k's points, its second draw first
      auto draw = [&](long k, int& i, int& j) {
        int d0, d1;
        if (seq) {
          d0 = seq[2 * k], d1 = seq[2 * k + 1];
        } else {
          d0 = pick(rng);
          d1 = pick(rng);
        }
        i = freeIdx[static_cast<size_t>(d1)], j = freeIdx[static_cast<size_t>(d0)];
      };
#if defined(__x86_64__) && defined(__GNUC__)
      static const bool quad = __builtin_cpu_supports("avx2") != 0;
#else
      const bool quad = false;
#endif
      for (long k = 0; k < tries;) {
        if ((k & 255) == 0 && timeUp()) break;
#if defined(__x86_64__) && defined(__GNUC__)
        // four tries screened together (a try passed over would lose; one let through is
        // considered as ever); groups start at multiples of 4, so the clock is read as often
        if (quad && screened && best.count == traces && (k & 3) == 0 && k + 4 <= tries) {
          int ii[4], jj[4];
          double px[4], py[4], qx[4], qy[4];
          for (int l = 0; l < 4; ++l) {
            draw(k + l, ii[l], jj[l]);
            const P &p = pts[static_cast<size_t>(ii[l])].p, &q = pts[static_cast<size_t>(jj[l])].p;
            px[l] = p.x, py[l] = p.y, qx[l] = q.x, qy[l] = q.y;
          }
          const unsigned lost = surelyLose4(px, py, qx, qy, singles, gx, gy, singleCount, cutOf());
          for (int l = 0; l < 4; ++l)
            if (!((lost >> l) & 1)) consider(ii[l], jj[l]);
          k += 4;
          continue;
        }
#endif
        int i, j;
        draw(k, i, j);
        consider(i, j);
        ++k;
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
      CombLine c;
      bool wide;
      pickPointsInto(col, used, l, tolerance, 0, gapLimit, c, wide);
      if (wide) limitGaps(c, gapLimit, cyclic != 0);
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

}  // namespace

void* _combLineFinder(ArrState state, const void* sets, int goodCount, int maxGap, float risk, float tolerance,
                      float angMin, float angMax, int /*reserved*/, float combX, float combY, float combRadius,
                      int cyclic, double timeLimit) {
  detail::Trace trace(state, "_combLineFinder");
  if (!detail::checkState(state)) return nullptr;
  if (!detail::checkVec(state, sets, t::arr, "_combLineFinder")) return nullptr;
  if (!(tolerance > 0.0f)) return fail(state, "_combLineFinder: tolerance must be positive");
  const int nTrace = vecLen(sets);
  std::vector<int> offsets(static_cast<size_t>(nTrace) + 1, 0);
  for (int t = 0; t < nTrace; ++t) {
    const void* v = static_cast<void* const*>(sets)[t];
    if (!isVec(v) || arrType(v) != t::XYf) return fail(state, "_combLineFinder: set %d is no \"XYf\" vector", t);
    offsets[static_cast<size_t>(t) + 1] = offsets[static_cast<size_t>(t)] + vecLen(v);
  }
  std::vector<XYf> flat(static_cast<size_t>(offsets.back()));
  for (int t = 0; t < nTrace; ++t) {
    const void* v = static_cast<void* const*>(sets)[t];
    std::copy(vecData<XYf>(v), vecData<XYf>(v) + vecLen(v), flat.begin() + offsets[static_cast<size_t>(t)]);
  }
  return combSearch(state, flat.data(), offsets.data(), nTrace, goodCount, maxGap, risk, tolerance, angMin, angMax,
                    combX, combY, combRadius, cyclic, timeLimit);
}

bool setCombSearchStop(bool on) { return combStop.exchange(on); }

void* combLineFinderFlat(ArrState state, const XYf* points, const int* start, int nTrace, int goodCount, int maxGap,
                         float risk, float tolerance, float angMin, float angMax, float combX, float combY,
                         float combRadius, int cyclic, double timeLimit) {
  detail::Trace trace(state, "combLineFinderFlat");
  if (!detail::checkState(state)) return nullptr;
  if (nTrace < 0 || (nTrace > 0 && !start) || (nTrace > 0 && start[0] != 0))
    return fail(state, "combLineFinderFlat: bad trace line offsets");
  for (int t = 0; t < nTrace; ++t)
    if (start[t + 1] < start[t]) return fail(state, "combLineFinderFlat: bad trace line offsets");
  if (nTrace > 0 && start[nTrace] > 0 && !points) return fail(state, "combLineFinderFlat: no points");
  if (!(tolerance > 0.0f)) return fail(state, "combLineFinderFlat: tolerance must be positive");
  static const int none = 0;
  return combSearch(state, points, nTrace > 0 ? start : &none, nTrace, goodCount, maxGap, risk, tolerance, angMin,
                    angMax, combX, combY, combRadius, cyclic, timeLimit);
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
