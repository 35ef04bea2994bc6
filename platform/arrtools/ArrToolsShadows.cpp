/*
 * Finds the walls of parallel shades position by position and supplies the numeric steps for
 * turning wall series into profiles and jump curves. TraceShades samples one line across the
 * shades at each position, differentiates it, and gives each shade the gradient peaks nearest its
 * expected place, which it carries from position to position. The other functions share no state:
 * FitSeries gives a straight line with residuals, FillGaps closes invalid stretches, NoiseFilter
 * and TrendFilter condition a profile, and JumpCurve compares neighbouring windows. They work by
 * sample index, so series passed together must have equal length.
 */
#include "platform/arrtools/ArrToolsShadows.h"

#include <algorithm>
#include <cmath>

#include "platform/arrtools/ArrToolsComb.h"
#include "platform/kravik/KravikCalib.h"
#include "platform/kravik/KravikEdges.h"
#include "platform/kravik/KravikTypes.h"

namespace arrtools {

using namespace kravik;

namespace {

constexpr int kMaxPositions = 100000;
constexpr double kMaxSamples = 100000;
// A wall last seen at position 10 still steers the search at 15; from 16 on the nominal offset is
// used.
constexpr int kLostAfter = 5;  // positions without a wall before a shade's expected place resets

// The points start as the local values, so after a failed mapping the result is no pixel distance;
// TraceShades checks the error state before using it.
double PixelDistance(ArrState state, const TShadeSet& set, XYf a, XYf b) {
  XYf pa = a, pb = b;
  _objToPix2f(state, set.Calib, a, set.ToObj, pa);
  _objToPix2f(state, set.Calib, b, set.ToObj, pb);
  return std::hypot(pb.x - pa.x, pb.y - pa.y);
}

}  // namespace

bool TraceShades(ArrState state, const TShadeSet& set, TShadeTrace& out, const char* routine) {
  out = TShadeTrace{};
  if (!set.Image || set.Offsets.empty()) return Fail(state, routine, "Wrong ROI size"), false;
  const double span = static_cast<double>(set.Stop) - set.Start, extent = static_cast<double>(set.TraceTo) - set.TraceFrom;
  // The negated comparisons also reject NaN. A span of zero is allowed and gives a single
  // position.
  if (!(span >= 0) || !(extent > 0) || !std::isfinite(span) || !std::isfinite(extent))
    return Fail(state, routine, "Wrong ROI size"), false;
  const XYf mid = ShadePoint(set, set.Start, (set.TraceFrom + set.TraceTo) / 2);
  // The points lie one local unit apart, so the distance is the scale in pixels per unit. It is
  // measured once, at the start and mid-extent, and serves the whole trace.
  const double alongPx = PixelDistance(state, set, mid, ShadePoint(set, set.Start + 1, (set.TraceFrom + set.TraceTo) / 2));
  const double acrossPx = PixelDistance(state, set, mid, ShadePoint(set, set.Start, (set.TraceFrom + set.TraceTo) / 2 + 1));
  if (_errStr(state)) return false;
  if (!(alongPx > 0) || !(acrossPx > 0)) return Fail(state, routine, "Wrong ROI size"), false;
  const double step = 1 / alongPx;  // one pixel along the shades
  out.PixelMm = static_cast<float>(1 / acrossPx);
  // Both ends count, and the small term keeps rounding from losing the last one: a span of 1 at 10
  // pixels a millimetre gives 11 positions.
  const double positions = std::floor(span / step + 1e-6) + 1;
  if (positions > kMaxPositions || extent * acrossPx > kMaxSamples) return Fail(state, routine, "Buffer overflow"), false;
  const int n = static_cast<int>(positions), shades = static_cast<int>(set.Offsets.size());
  // Every wall starts as not found, so a position skipped below stays a gap and the indices still
  // match Positions.
  out.Neg.assign(static_cast<size_t>(shades), std::vector<TWall>(static_cast<size_t>(n)));
  out.Pos = out.Neg;
  out.Profiles.resize(static_cast<size_t>(n));
  out.Normalized.resize(static_cast<size_t>(n));
  std::vector<float> expected(set.Offsets), lastSeen(static_cast<size_t>(shades), -1e9f);
  // One pixel as a fraction of the trace line: 0.1 mm a pixel over an extent of 20 mm gives 0.005.
  const float paramStep = static_cast<float>(out.PixelMm / extent);
  int reached = 0;
  for (int i = 0; i < n; ++i) {
    const double s = set.Start + i * step;
    out.Positions.push_back(static_cast<float>(s));
    TScratch scratch(state);
    const Lin2f local{ShadePoint(set, s, set.TraceFrom),
                      {static_cast<float>(-extent * set.U.y), static_cast<float>(extent * set.U.x)}};
    Lin2f pix{};
    if (!_objToPixLin2f(state, set.Calib, local, set.ToObj, pix)) return false;
    float t0 = 0;
    void* raw = _bilInterpolateClipWideLin2f(state, set.Image, pix, 0, 1, paramStep, 0, &t0);
    if (!raw) {
      // A line that yields no samples is a gap, not a failure, so its error must not remain in the
      // state for the later checks.
      _clearErr(state);
      continue;
    }
    ++reached;
    std::vector<float> grey(vecData<float>(raw), vecData<float>(raw) + vecLen(raw));
    if (set.Image2) {
      // the same points of the second image, through the two systems
      Lin2f local2{}, pix2{};
      if (!_pixToObjLin2f(state, set.Calib, pix, set.ToObj, local2) ||
          !_objToPixLin2f(state, set.NonLinear2 ? set.Calib : nullptr, local2, set.System2, pix2))
        return false;
      float u0 = 0;
      void* second = _bilInterpolateClipWideLin2f(state, set.Image2, pix2, t0, 1, paramStep, 0, &u0);
      if (!second) {
        _clearErr(state);
      } else {
        // Both sample rows may be clipped at different places. With t0 = 0.1, u0 = 0.12 and a step
        // of 0.005 the skip is 4, so grey[4] is paired with the second row's first sample.
        const int skip = static_cast<int>(std::lround((u0 - t0) / paramStep));
        for (size_t k = 0; k < grey.size(); ++k) {
          const long j = static_cast<long>(k) - skip;
          const float d = j >= 0 && j < vecLen(second) ? vecData<float>(second)[j] : 0;
          // Equal brightness gives 128. Where the second image has no sample or a value of at most
          // 1, the grey value stays undivided.
          grey[k] = d > 1 ? 128 * grey[k] / d : grey[k];
        }
      }
    }
    out.Normalized[static_cast<size_t>(i)] = grey;
    out.Samples = std::max(out.Samples, static_cast<int>(grey.size()));
    const int base = std::max(1, set.Smoothing);
    if (static_cast<int>(grey.size()) < minTraceLength(base, 1, 1) + 2) continue;
    void* gv = NewTaggedVector(state, t::Float, grey.data(), static_cast<int>(grey.size()), nullptr);
    float o = 0, g = 1;
    void* f = gv ? _smooDiff(state, gv, base, 1, 1, &o, &g) : nullptr;
    if (!f) return false;
    std::vector<float> prof(vecData<float>(f), vecData<float>(f) + vecLen(f));
    for (float& v : prof) v /= g;
    out.Profiles[static_cast<size_t>(i)] = prof;
    // The peaks are sought in f, which still carries the filter's gain g, so the threshold is
    // scaled up by g and each peak's value is divided by it later.
    void* peaks = _findPeaks(state, f, set.Threshold * g);
    if (!peaks) {
      if (_errStr(state)) return false;
      continue;
    }
    struct TPeak {
      float At, Value;
    };
    std::vector<TPeak> found;
    for (int k = 0; k < vecLen(peaks); ++k) {
      const XYf e = vecData<XYf>(peaks)[k];
      const float x = RefinePeak(vecData<float>(f), vecLen(f), e.x);
      // Undoes the offsets in turn: peak index, filter offset o, clipped start t0, then the
      // extent. With TraceFrom = -1, extent 20, step 0.005, t0 = 0, o = 2 and x = 98, t is 0.5 and
      // the wall lies at 9 mm.
      const double t = t0 + static_cast<double>(paramStep) * (o + x);
      found.push_back({static_cast<float>(set.TraceFrom + t * extent), e.y / g});
    }
    for (int k = 0; k < shades; ++k) {
      if (i - lastSeen[static_cast<size_t>(k)] > kLostAfter) expected[static_cast<size_t>(k)] = set.Offsets[static_cast<size_t>(k)];
      const float c = expected[static_cast<size_t>(k)];
      // the wall of the sign nearest to where it is expected, within the search window
      auto nearest = [&](float at, int sign) {
        TWall w;
        // The window is taken about the wall's own expected place and need not be symmetric; of
        // two equally near peaks the earlier one stays.
        for (const TPeak& p : found)
          if (p.Value * sign > 0 && p.At >= at + set.SearchFrom && p.At <= at + set.SearchTo &&
              (!w.Found || std::fabs(p.At - at) < std::fabs(w.At - at)))
            w = TWall{true, p.At, p.Value};
        return w;
      };
      const TWall neg = nearest(c - set.HalfWidth, -1), pos = nearest(c + set.HalfWidth, 1);
      out.Neg[static_cast<size_t>(k)][static_cast<size_t>(i)] = neg;
      out.Pos[static_cast<size_t>(k)][static_cast<size_t>(i)] = pos;
      // One wall is enough to follow the shade: with HalfWidth 0.1, a falling wall alone at 4.95
      // puts the middle at 5.05.
      if (neg.Found && pos.Found) expected[static_cast<size_t>(k)] = (neg.At + pos.At) / 2;
      else if (neg.Found) expected[static_cast<size_t>(k)] = neg.At + set.HalfWidth;
      else if (pos.Found) expected[static_cast<size_t>(k)] = pos.At - set.HalfWidth;
      if (neg.Found || pos.Found) lastSeen[static_cast<size_t>(k)] = static_cast<float>(i);
    }
  }
  // Counts sampled lines, not walls, so a trace without a single wall still succeeds and callers
  // must look at Found.
  if (reached == 0) return Fail(state, routine, "Comb outside image"), false;
  return true;
}

TSeriesFit FitSeries(const std::vector<float>& s, const std::vector<double>& v, const std::vector<bool>& valid,
                     double goodFraction, int segments) {
  TSeriesFit fit;
  const size_t n = s.size();
  fit.Residual.assign(n, 0);
  fit.Used.assign(n, false);
  if (n == 0) return fit;
  segments = std::max(1, std::min(segments, static_cast<int>(n)));
  for (int g = 0; g < segments; ++g) {
    // The integer bounds cover each sample exactly once even when n does not divide evenly: 25
    // samples in 10 segments start at 0, 2, 5, 7, 10 and so on.
    const size_t a = n * static_cast<size_t>(g) / static_cast<size_t>(segments), b = n * static_cast<size_t>(g + 1) / static_cast<size_t>(segments);
    size_t good = 0;
    for (size_t i = a; i < b; ++i) good += valid[i] ? 1 : 0;
    if (b > a && static_cast<double>(good) >= goodFraction * static_cast<double>(b - a))
      for (size_t i = a; i < b; ++i) fit.Used[i] = valid[i];
  }
  double sn = 0, ss = 0, sv = 0, sss = 0, ssv = 0;
  for (size_t i = 0; i < n; ++i)
    if (fit.Used[i]) sn += 1, ss += s[i], sv += v[i], sss += static_cast<double>(s[i]) * s[i], ssv += s[i] * v[i];
  const double den = sn * sss - ss * ss;
  // A slope needs two samples at different s. Otherwise Valid stays false and the residuals stay
  // zero, though Used may already be set.
  if (sn < 2 || !(std::fabs(den) > 0)) return fit;
  fit.B = (sn * ssv - ss * sv) / den;
  fit.A = (sv - fit.B * ss) / sn;
  double sq = 0;
  for (size_t i = 0; i < n; ++i)
    if (fit.Used[i]) {
      // Valid samples in a dropped segment also keep residual 0, so Used, not the residual, tells
      // whether a sample took part.
      fit.Residual[i] = v[i] - (fit.A + fit.B * s[i]);
      sq += fit.Residual[i] * fit.Residual[i];
    }
  fit.Rms = std::sqrt(sq / sn);
  fit.Valid = true;
  return fit;
}

std::vector<double> NoiseFilter(std::vector<double> p, int count, int type) {
  const size_t n = p.size();
  const int h = type == 1 ? 2 : 1;
  for (int pass = 0; pass < count && n > static_cast<size_t>(2 * h); ++pass) {
    // Each pass reads p and writes q, so no mean mixes in values already smoothed in the same
    // pass.
    std::vector<double> q = p;
    for (size_t i = 0; i < n; ++i) {
      double sum = 0, weight = 0;
      for (int d = -h; d <= h; ++d) {
        const long j = static_cast<long>(i) + d;
        // At the ends the mean runs over the neighbours that exist, with their weights: type 2
        // gives (2·p0 + p1) / 3 at the first sample.
        if (j < 0 || j >= static_cast<long>(n)) continue;
        const double w = type == 2 && d == 0 ? 2 : 1;
        sum += w * p[static_cast<size_t>(j)];
        weight += w;
      }
      q[i] = sum / weight;
    }
    p.swap(q);
  }
  return p;
}

std::vector<double> TrendFilter(const std::vector<double>& p, double factor, int type) {
  const size_t n = p.size();
  if (n == 0) return p;
  factor = std::clamp(factor, 0.0, 1.0);
  auto run = [&](bool forwards) {
    std::vector<double> t(n);
    double acc = forwards ? p.front() : p.back();
    for (size_t k = 0; k < n; ++k) {
      const size_t i = forwards ? k : n - 1 - k;
      // Starting from the end sample makes the trend equal the profile there. With factor 0.9, the
      // profile 0, 0, 1, 1 run forwards has the trend 0, 0, 0.1, 0.19, leaving 0, 0, 0.9, 0.81.
      // Factor 0 removes everything; factor 1 subtracts only the starting value.
      acc = factor * acc + (1 - factor) * p[i];
      t[i] = acc;
    }
    return t;
  };
  std::vector<double> trend;
  if (type == 0) trend = run(true);
  else if (type == 1) trend = run(false);
  else {
    const std::vector<double> a = run(true), b = run(false);
    trend.resize(n);
    for (size_t i = 0; i < n; ++i) trend[i] = (a[i] + b[i]) / 2;
  }
  std::vector<double> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = p[i] - trend[i];
  return out;
}

std::vector<double> JumpCurve(const std::vector<double>& p, double step, double window) {
  const long n = static_cast<long>(p.size());
  std::vector<double> j(p.size(), 0);
  const long m = std::max(1L, std::lround(window / step));
  if (!(window > 0) || n < 2 * m) return j;
  // Prefix sums make each window sum one subtraction, whatever the window's length.
  std::vector<double> prefix(p.size() + 1, 0);
  for (long i = 0; i < n; ++i) prefix[static_cast<size_t>(i) + 1] = prefix[static_cast<size_t>(i)] + p[static_cast<size_t>(i)];
  // Both windows must fit completely. For 0, 0, 0, 1, 1, 1 and m = 2, i runs from 1 to 3 and gives
  // 0.5, 1, 0.5, with the peak at the last sample before the step.
  for (long i = m - 1; i + m < n; ++i) {
    const double left = prefix[static_cast<size_t>(i) + 1] - prefix[static_cast<size_t>(i - m + 1)];
    const double right = prefix[static_cast<size_t>(i + m) + 1] - prefix[static_cast<size_t>(i) + 1];
    j[static_cast<size_t>(i)] = (right - left) / static_cast<double>(m);
  }
  return j;
}

std::vector<double> FillGaps(std::vector<double> p, const std::vector<bool>& valid) {
  const long n = static_cast<long>(p.size());
  long last = -1;
  for (long i = 0; i < n; ++i) {
    if (!valid[static_cast<size_t>(i)]) continue;
    if (last < 0)
      for (long k = 0; k < i; ++k) p[static_cast<size_t>(k)] = p[static_cast<size_t>(i)];
    else
      for (long k = last + 1; k < i; ++k)
        p[static_cast<size_t>(k)] = p[static_cast<size_t>(last)] + (p[static_cast<size_t>(i)] - p[static_cast<size_t>(last)]) * (k - last) / (i - last);
    // Gaps are filled once their right end is known: valid values 1 at index 2 and 4 at index 5
    // put 2 and 3 between them.
    last = i;
  }
  if (last >= 0)
    for (long k = last + 1; k < n; ++k) p[static_cast<size_t>(k)] = p[static_cast<size_t>(last)];
  return p;
}

}  // namespace arrtools
