// The vector forms of the edge routines and the quick circle search against their plain
// forms on the same inputs: the edges to the last bit, the circle within a millionth of a
// pixel with the same points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/kravik/KravikEdges.h"
#include "platform/kravik/KravikFits.h"
#include "platform/kravik/KravikTypes.h"
#include "tests/platform/kravik/KravikDrawFixture.h"

using namespace kravik;

namespace {

class KravikEdgesFastTest : public test::TDrawFixture {
 protected:
  void TearDown() override {
    setEdgeVectorForms(true);
    setCircleFitQuick(true);
    setCombSearchStop(true);
    setLineFitScreen(true);
    TDrawFixture::TearDown();
  }
  void* one(float v) { return floats({v}); }
  // The bits of a result vector (null: empty), children of "arr" vectors in order.
  static std::string Bits(const void* v) {
    if (!v) return "null";
    std::string out;
    if (arrType(v) == t::arr) {
      for (int i = 0; i < vecLen(v); ++i) out += Bits(static_cast<void* const*>(v)[i]) + "|";
      return out;
    }
    out.assign(static_cast<const char*>(v), static_cast<size_t>(vecLen(v)) * elemSize(v));
    return out;
  }
  // The robust line fit of the points with its screen on or off: whether it fitted, and the
  // bits of its line, noise and inliers.
  std::pair<int, std::string> LineFitBits(void* pts, int good, float risk, float tolerance, bool screen) {
    setLineFitScreen(screen);
    XYZf l{};
    void* idx = nullptr;
    float rms = -1;
    const int ok = robustFitHomlin(s, pts, good, risk, tolerance, l, &idx, &rms);
    std::string bits(reinterpret_cast<const char*>(&l), sizeof l);
    bits += std::string(reinterpret_cast<const char*>(&rms), sizeof rms) + std::to_string(ok) + "|" + Bits(idx);
    return {ok, bits};
  }
  // Both forms of one call, their bits compared.
  template <class Call>
  void ExpectSameBits(Call call, const std::string& what) {
    setEdgeVectorForms(false);
    const std::string plain = Bits(call());
    setEdgeVectorForms(true);
    const std::string vector = Bits(call());
    EXPECT_EQ(plain, vector) << what;
  }
  // A blurred step across the image at an angle, with noise; as "float" when asked.
  void* StepImage(int rows, int cols, double angle, bool asFloat, unsigned seed) {
    void* img = draw(rows, cols, [&](int i, int j) {
      const double d = (i - rows / 2.0) * std::cos(angle) + (j - cols / 2.0) * std::sin(angle);
      return 60 + 120 / (1 + std::exp(-d)) + 25 * std::sin(0.4 * i);
    }, 6.0, seed);
    if (!asFloat) return img;
    void* m = _newMatrAlign(s, t::Float, rows, cols, 0);
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j) matrRow<float>(m, i)[j] = 0.37f * matrRow<uint8_t>(img, i)[j];
    return m;
  }
};

struct CombCase {
  const char* what;
  int rows, cols;
  bool asFloat;
  XYf base;        // comb base point
  float angle;     // comb direction, radians
  float length;    // trace line length
  float width;     // trace line width
  int smoothBase, smoothCount, diff, mode;
  float threshold;
};

// Edges of every trace line, the same bits from the vector and the plain forms: lines inside,
// along and across the last row and column, partly outside, wide, over float images, with
// every filter the forms treat apart.
TEST_F(KravikEdgesFastTest, FindEdgesGivesThePlainFormsBits) {
  const CombCase cases[] = {
      {"inside, peaks", 120, 150, false, {60, 70}, 0.3f, 60, 1, 2, 1, 1, 0, 10},
      {"inside, crossings", 120, 150, false, {60, 70}, 1.2f, 60, 1, 3, 1, 1, 1, 8},
      {"no smoothing", 120, 150, false, {60, 70}, 2.0f, 70, 1, 3, 0, 2, 0, 5},
      {"smoothed twice", 120, 150, false, {60, 70}, -0.7f, 70, 1, 3, 2, 1, 0, 5},
      {"no differentiation", 120, 150, false, {60, 70}, 0.9f, 70, 1, 4, 1, 0, 1, 120},
      {"mean of three", 120, 150, false, {60, 70}, 0.1f, 50, 1, 3, 1, 2, 0, 3},
      {"along the last row", 80, 90, false, {79, 45}, 1.5708f, 40, 1, 2, 1, 1, 0, 5},
      {"across the last column", 80, 90, false, {40, 70}, 0.0f, 38, 1, 2, 1, 1, 0, 5},
      {"clipped at the border", 80, 90, false, {5, 5}, 0.8f, 60, 1, 2, 1, 1, 0, 5},
      {"wide", 120, 150, false, {60, 70}, 0.5f, 60, 3, 2, 1, 1, 0, 10},
      {"float image", 120, 150, true, {60, 70}, 0.3f, 60, 1, 2, 1, 1, 0, 4},
      {"threshold 0", 120, 150, false, {60, 70}, 0.3f, 60, 1, 2, 1, 1, 1, 0},
  };
  unsigned seed = 1;
  for (const CombCase& c : cases) {
    void* img = StepImage(c.rows, c.cols, 0.6, c.asFloat, seed++);
    void* comb = _traceLineComb(s, c.base, XYf{std::cos(c.angle), std::sin(c.angle)}, -20, 20, 1.3f);
    for (int i = 0; i < vecLen(comb); ++i) {
      Lin2f& l = vecData<Lin2f>(comb)[i];
      l.d = XYf{l.d.x * c.length, l.d.y * c.length};
    }
    const float step = 0.7f / c.length;
    ExpectSameBits(
        [&] {
          void* e = _findEdges(s, img, comb, one(0), one(1), one(step), one(c.width), one(c.smoothBase),
                               one(c.smoothCount), one(c.diff), one(0), one(0), one(c.mode), one(c.threshold));
          if (!e) _clearErr(s);
          return e;
        },
        c.what);
  }
}

// Trace lines along image rows (a comb across the columns) are sampled from the row's bytes
// directly: steps from well below a pixel to two, lines from the first column to near the last.
TEST_F(KravikEdgesFastTest, TraceLinesAlongRowsGiveThePlainFormsBits) {
  void* img = StepImage(90, 140, 1.2, false, 9);
  for (float step : {0.3f, 1.0f, 1.75f, 1.9f, 2.3f})
    for (float first : {0.0f, 40.3f, 100.0f}) {
      // base point (row 5, column first), direction down the rows: trace lines along the columns
      void* comb = _traceLineComb(s, XYf{5, first}, XYf{1, 0}, 0, 80, 3.5f);
      for (int i = 0; i < vecLen(comb); ++i) vecData<Lin2f>(comb)[i].d.y = 130 - first;
      ExpectSameBits(
          [&] {
            void* e = _findEdges(s, img, comb, one(0), one(1), one(step / (130 - first)), one(1), one(2), one(1),
                                 one(1), one(0), one(0), one(0), one(4));
            if (!e) _clearErr(s);
            return e;
          },
          "step " + std::to_string(step) + " from column " + std::to_string(first));
    }
}

// Trace lines across rows over an image whose row table is out of order: the vector form
// reads rows at one step from row 0 only where they lie there.
TEST_F(KravikEdgesFastTest, TraceLinesOverRowsOutOfOrderGiveThePlainFormsBits) {
  void* img = StepImage(70, 60, 0.4, false, 3);
  void** table = static_cast<void**>(img);
  for (int swap : {-1, 9, 21, 30, 31, 34}) {
    if (swap >= 0) std::swap(table[swap], table[swap + 20]);
    for (float row : {2.0f, 3.4f, 5.0f, 6.7f})
      for (float len : {8.0f, 29.0f, 33.0f, 60.0f}) {
        const Lin2f line{XYf{row, 7.3f}, XYf{1.0f, 0.45f}};
        ExpectSameBits(
            [&] {
              void* v = _bilInterpolateClipWideLin2f(s, img, line, 0, len, 0.5f, 1.0f, nullptr);
              if (!v) _clearErr(s);
              return v;
            },
            "rows " + std::to_string(swap) + " swapped, from row " + std::to_string(row) + ", " + std::to_string(len));
      }
    if (swap >= 0) std::swap(table[swap], table[swap + 20]);
  }
}

// Bilinear samples at listed points: inside, on and past the last row and column, in the
// first two columns (read from the row's start), at signed zeros and NaN, with counts that
// leave a group of eight unfinished, on images as small as the vector form takes.
TEST_F(KravikEdgesFastTest, PointSamplesGiveThePlainFormsBits) {
  std::mt19937 rng(13);
  for (const auto& [rows, cols] : {std::pair{2, 5}, {3, 6}, {9, 5}, {40, 17}, {130, 260}})
    for (bool asFloat : {false, true}) {
      void* img = StepImage(rows, cols, 0.7, asFloat, 3);
      const float r1 = static_cast<float>(rows - 1), c1 = static_cast<float>(cols - 1);
      std::uniform_real_distribution<float> x(0, r1), y(0, c1), out(-2, 2);
      std::vector<XYf> edge = {{0, 0},        {-0.0f, -0.0f}, {r1, 0},        {0, c1},         {r1, c1},
                               {r1 - 1e-4f, c1 - 1e-4f},      {0.5f, 1.5f},   {0.5f, 1.999f},  {0.2f, 2.0f},
                               {0.7f, 0.3f},  {NAN, 1},       {1, NAN},       {-1e-6f, 1},     {1, c1 + 1e-4f}};
      for (int n : {1, 7, 8, 9, 16, 61, 200}) {
        std::vector<XYf> pts;
        for (int i = 0; i < n; ++i) {
          const int kind = static_cast<int>(rng() % 8);
          if (kind == 0) pts.push_back(edge[rng() % edge.size()]);
          else if (kind == 1) pts.push_back(XYf{x(rng) + out(rng), y(rng) + out(rng)});
          else pts.push_back(XYf{x(rng), y(rng)});
        }
        void* v = _newVecAlign(s, t::XYf, n, n, 0);
        std::copy(pts.begin(), pts.end(), vecData<XYf>(v));
        ExpectSameBits([&] { return _bilInterpolate(s, img, v); },
                       std::to_string(rows) + " x " + std::to_string(cols) + (asFloat ? " float, " : " uint8, ") +
                           std::to_string(n) + " points");
        // every point inside: the groups of eight take the vector form throughout
        for (XYf& p : pts) p = XYf{x(rng) * 0.999f, y(rng) * 0.999f};
        std::copy(pts.begin(), pts.end(), vecData<XYf>(v));
        ExpectSameBits([&] { return _bilInterpolate(s, img, v); },
                       std::to_string(rows) + " x " + std::to_string(cols) + ", " + std::to_string(n) + " inside");
      }
      // runs along one row, a column apart (eight in a row read together) or nearly so, up to
      // the last column, on rows from a signed zero to the last
      for (float row : {-0.0f, 0.0f, 0.25f, r1 * 0.5f, r1 - 1e-3f, r1})
        for (float step : {1.0f, 0.999f, 1.001f, 0.5f})
          for (float from : {0.0f, 0.3f, c1 - 9.0f}) {
            std::vector<XYf> pts;
            for (float c = from; c < c1 && pts.size() < 300; c += step) pts.push_back(XYf{row, c});
            if (pts.empty()) continue;
            void* v = _newVecAlign(s, t::XYf, static_cast<int>(pts.size()), static_cast<int>(pts.size()), 0);
            std::copy(pts.begin(), pts.end(), vecData<XYf>(v));
            ExpectSameBits([&] { return _bilInterpolate(s, img, v); },
                           std::to_string(rows) + " x " + std::to_string(cols) + ", along row " + std::to_string(row) +
                               " by " + std::to_string(step) + " from " + std::to_string(from));
          }
    }
}

// The single-profile routines on profiles the forms treat apart: sums that are not exact in
// double (tiny and huge values together), plateaus, signed zeros and NaN.
TEST_F(KravikEdgesFastTest, ProfileRoutinesGiveThePlainFormsBits) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> level(-3, 3);
  const struct {
    const char* what;
    std::vector<float> extra;  // set at the start of the profile
  } kinds[] = {
      {"plateaus", {}},
      {"tiny and large", {1e-20f, 3e6f}},
      {"signed zeros", {-0.0f, 0.0f, -0.0f}},
      {"NaN", {NAN}},
      {"infinities", {INFINITY, -INFINITY, INFINITY}}};
  for (const auto& k : kinds)
    for (int n : {2, 3, 7, 8, 9, 40, 65, 200}) {
      std::vector<float> v(static_cast<size_t>(n));
      for (float& x : v) x = static_cast<float>(level(rng));
      for (size_t i = 0; i < k.extra.size() && i < v.size(); ++i) v[(i * 5) % v.size()] = k.extra[i];
      void* p = floats(v);
      const std::string what = std::string(k.what) + ", " + std::to_string(n) + " samples";
      for (int base : {1, 2, 3})
        for (int diff : {0, 1, 2})
          ExpectSameBits([&] {
            float o, g;
            void* r = _smooDiff(s, p, base, 1, diff, &o, &g);
            if (!r) _clearErr(s);
            return r;
          }, what + " smoothed");
      for (float th : {0.0f, 1.0f, 2.5f}) {
        ExpectSameBits([&] { return _findPeaks(s, p, th); }, what + " peaks");
        ExpectSameBits([&] { return _findPeaks2(s, p, th, 2.0f); }, what + " peaks below 2");
        ExpectSameBits([&] { return _findThresholds(s, p, th); }, what + " crossings");
      }
    }
}

// Profiles of every length up to 40 as sampling gives them (fractions), with signed zeros and
// spreads of magnitude on both sides of where window sums stop being exact: the difference
// over one sample after a mean of a power of two, and the peak screen whose last group of
// eight overlaps the one before it, give the plain forms' bits.
TEST_F(KravikEdgesFastTest, UnitStepMeansAndPeakTailsGiveThePlainFormsBits) {
  std::mt19937 rng(21);
  std::uniform_real_distribution<double> u(0, 1);
  // magnitudes from 2^-3 up (then scaled down and up to where the float form of the means
  // stops and starts, least magnitudes about 2^-60, greatest about 2^100, and on to where
  // float differences would fall below the normal range or overflow)
  for (int scale : {0, -62, -57, -112, 66, 70, 130})
  for (int spread : {0, 8, 26, 27, 28, 29, 30, 40})
    for (int n = 1; n <= 40; ++n) {
      std::vector<float> v(static_cast<size_t>(n));
      for (float& x : v) {
        const double q = u(rng);
        x = q < 0.1 ? 0.0f : q < 0.2 ? -0.0f : static_cast<float>((u(rng) < 0.3 ? -1 : 1) * std::ldexp(1 + u(rng), scale - 3 + static_cast<int>(u(rng) * (spread + 1))));
      }
      void* p = floats(v);
      const std::string what = "scale " + std::to_string(scale) + ", spread " + std::to_string(spread) + ", " +
                               std::to_string(n) + " samples";
      for (int base : {2, 4, 8, 16})
        ExpectSameBits([&] {
          void* r = _smooDiff(s, p, base, 1, 1, nullptr, nullptr);
          if (!r) _clearErr(s);
          return r;
        }, what + ", mean of " + std::to_string(base));
      for (float th : {0.0f, 1.5f})
        ExpectSameBits([&] { return _findPeaks(s, p, th); }, what + " peaks");
    }
}

struct CircleCase {
  const char* what;
  int points;
  double outliers;   // fraction
  double noise;      // of the radius, pixels
  double arc;        // of the full circle the good points cover
  int goodCount, radiusLimits, riskMode, maxTries, matchMode;
  float tolerance;
};

// The quick circle search chooses the same points as the reference and places the circle
// within a millionth of a pixel of it: many points, few points (every triple tried), short
// arcs, exact circles (ties everywhere), radius limits, the first match.
TEST_F(KravikEdgesFastTest, QuickCircleSearchKeepsTheReferencePointsAndCircle) {
  const CircleCase cases[] = {
      {"outliers", 1000, 0.3, 0.05, 1, 600, 0, 1, 0, cmBest, 0.3f},
      {"few points", 12, 0.2, 0.02, 1, 8, 0, 1, 0, cmBest, 0.2f},
      {"short arc", 400, 0.2, 0.1, 0.2, 250, 0, 0, 300, cmBest, 0.4f},
      {"exact points", 300, 0.0, 0.0, 1, 200, 0, 0, 100, cmBest, 0.1f},
      {"radius limits", 500, 0.4, 0.05, 1, 250, 1, 1, 0, cmBest, 0.3f},
      {"first match", 500, 0.1, 0.05, 1, 300, 0, 0, 200, cmFirst, 0.3f},
  };
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(0, 1);
  std::normal_distribution<double> g(0, 1);
  for (const CircleCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<XYf> pts;
    const double cx = 150 + 10 * u(rng), cy = 170 + 10 * u(rng), r = 90 + 20 * u(rng);
    for (int i = 0; i < c.points; ++i) {
      if (u(rng) < c.outliers) {
        pts.push_back(XYf{static_cast<float>(cx + (u(rng) - 0.5) * 3 * r), static_cast<float>(cy + (u(rng) - 0.5) * 3 * r)});
        continue;
      }
      const double a = 6.283185307 * c.arc * u(rng), rr = r + c.noise * g(rng);
      pts.push_back(XYf{static_cast<float>(cx + rr * std::cos(a)), static_cast<float>(cy + rr * std::sin(a))});
    }
    void* p = points(pts);
    Cir2f fits[2];
    std::vector<int> kept[2];
    float rms[2];
    for (int quick = 0; quick < 2; ++quick) {
      setCircleFitQuick(quick == 1);
      void* idx = nullptr;
      ASSERT_EQ(robustFitCir(s, p, c.goodCount, c.radiusLimits, static_cast<float>(r - 5), static_cast<float>(r + 5),
                             c.riskMode, 1e-4f, c.maxTries, c.matchMode, 0, c.tolerance, fits[quick], &idx, &rms[quick]),
                1);
      kept[quick].assign(vecData<int32_t>(idx), vecData<int32_t>(idx) + vecLen(idx));
    }
    EXPECT_EQ(kept[0], kept[1]);
    EXPECT_NEAR(fits[0].x, fits[1].x, 1e-6);
    EXPECT_NEAR(fits[0].y, fits[1].y, 1e-6);
    EXPECT_NEAR(fits[0].r, fits[1].r, 1e-6);
    EXPECT_NEAR(rms[0], rms[1], 1e-6);
    EXPECT_NEAR(fits[1].x, cx, 0.1);
    EXPECT_NEAR(fits[1].r, r, 0.1);
  }
}

struct CombSearchCase {
  const char* what;
  int traces;
  int lines;         // straight lines across the comb
  bool crossing;     // two lines crossing in the middle (else apart)
  double coverage;   // of the trace lines each line has a point on
  double clutter;    // points per trace line at random
  double noise;      // of the line points
  int goodCount, maxGap;
  float tolerance;
  int cyclic;
  // a line of slope −0.0005 under the angle range −0.05 … 0: its refinement falls outside the
  // range, so the search's own best line stands
  bool rangeEnd = false;
};

// The comb search with its early stop finds the same lines, points and residuals to the last
// bit as without: clean and noisy lines, heavy clutter (several points per trace line), few
// trace lines (every pair tried), tolerances wide and narrow, gap limits, a cyclic comb, and
// two crossing lines on every trace line, where the sums of squares alone choose between them,
// and a line whose refinement leaves the angle range, so that the best of the tries is answered.
TEST_F(KravikEdgesFastTest, CombSearchStopsEarlyWithTheSameLines) {
  const CombSearchCase cases[] = {
      {"one clean line", 100, 1, false, 0.9, 0, 0.02, 15, 100, 1.0f, 0},
      {"two noisy lines", 80, 2, false, 0.9, 0.3, 0.3, 20, 80, 1.0f, 0},
      {"heavy clutter", 60, 2, false, 0.9, 2.5, 0.1, 15, 60, 0.5f, 0},
      {"few trace lines", 12, 1, false, 0.9, 0.5, 0.05, 5, 12, 0.3f, 0},
      {"narrow tolerance", 70, 3, false, 0.9, 0.5, 0.2, 10, 3, 0.15f, 0},
      {"wide tolerance", 50, 2, false, 0.9, 1.0, 0.5, 8, 50, 4.0f, 0},
      {"cyclic", 48, 1, false, 0.9, 0.4, 0.05, 10, 4, 0.5f, 1},
      {"crossing lines", 60, 2, true, 1.0, 0, 0.25, 15, 60, 1.0f, 0},
      {"crossing lines, many", 200, 2, true, 1.0, 0, 0.3, 40, 200, 1.2f, 0},
      {"best try answered", 100, 1, false, 1.0, 0, 0.3, 15, 100, 1.0f, 0, true},
      {"best try answered, clutter", 150, 1, false, 1.0, 0.5, 0.2, 30, 150, 0.8f, 0, true},
  };
  std::mt19937 rng(21);
  std::uniform_real_distribution<double> u(0, 1);
  std::normal_distribution<double> g(0, 1);
  for (const CombSearchCase& c : cases) {
    void* sets = _newVecAlign(s, t::arr, c.traces, c.traces, 0);
    std::vector<double> row(static_cast<size_t>(c.lines)), slope(static_cast<size_t>(c.lines));
    for (int k = 0; k < c.lines; ++k) {
      const double s0 = c.crossing ? (k ? -0.1 : 0.1) : c.rangeEnd ? -0.0005 : 0.2 * u(rng) - 0.1;
      row[static_cast<size_t>(k)] = c.crossing ? 50 - s0 * c.traces / 2 : 20 + 30 * k + 5 * u(rng);
      slope[static_cast<size_t>(k)] = s0;
    }
    for (int t = 0; t < c.traces; ++t) {
      std::vector<XYf> p;
      for (int k = 0; k < c.lines; ++k)
        if (u(rng) < c.coverage)
          p.push_back(XYf{static_cast<float>(row[static_cast<size_t>(k)] + slope[static_cast<size_t>(k)] * t + c.noise * g(rng)),
                          static_cast<float>(t)});
      for (double m = c.clutter; m > 0; m -= 1)
        if (u(rng) < m) p.push_back(XYf{static_cast<float>(120 * u(rng)), static_cast<float>(t)});
      std::shuffle(p.begin(), p.end(), rng);
      static_cast<void**>(sets)[t] = points(p);
    }
    auto search = [&] {
      return _combLineFinder(s, sets, c.goodCount, c.maxGap, 1e-4f, c.tolerance, c.rangeEnd ? -0.05f : 0.0f, 0, 0, 0, 1,
                             c.cyclic ? -40.0f : 0.0f, c.cyclic, 0);
    };
    setCombSearchStop(false);
    void* plain = search();
    setCombSearchStop(true);
    void* quick = search();
    ASSERT_TRUE(plain && quick) << c.what;
    ASSERT_GE(vecLen(static_cast<void* const*>(plain)[0]), 1) << c.what;
    EXPECT_EQ(Bits(plain), Bits(quick)) << c.what;
  }
}

// The robust line fit with its screen passes over only tries that cannot win: the same line,
// noise and inliers to the last bit as counting every try, over point sets along a comb (few
// far points, as the caliper finds them) with noise near the tolerance, heavy outliers, exact
// integer points where tries tie, points far from the origin, and sets too small for the
// screen's blocks.
TEST_F(KravikEdgesFastTest, LineFitScreenKeepsTheSameLine) {
  std::mt19937 rng(33);
  std::uniform_real_distribution<double> u(0, 1);
  std::normal_distribution<double> g(0, 1);
  int fitted = 0;
  for (int k = 0; k < 400; ++k) {
    const int n = k % 10 == 0 ? 4 + k % 9 : 20 + static_cast<int>(280 * u(rng));
    const double origin = k % 4 == 1 ? 30000 * u(rng) : 2048 * u(rng);
    const float risk = k % 2 ? 1e-5f : 1e-3f, tolerance = static_cast<float>(k % 5 == 4 ? 0.2 : 1.0);
    // noise near the tolerance: tries hold different numbers of points
    const double slope = 4 * u(rng) - 2;
    const double noise = k % 7 == 3 ? 0 : (k % 3 ? 0.2 + 0.5 * u(rng) : 0.5 * u(rng) * u(rng)) * tolerance;
    const double outliers = k % 3 == 0 ? 0.6 * u(rng) : 0.05 * u(rng);
    const bool integer = k % 6 == 5;
    std::vector<XYf> pts;
    for (int i = 0; i < n; ++i) {
      const double along = 600 * u(rng) - 300;
      const double across = u(rng) < outliers ? 80 * u(rng) - 40 : noise * g(rng);
      double x = origin + along, y = origin + slope * along + across;
      if (integer) x = std::round(x), y = std::round(y);
      pts.push_back(XYf{static_cast<float>(x), static_cast<float>(y)});
    }
    // mostly few good points asked: hundreds of tries, where the screen is used
    const int good = std::max(2, static_cast<int>(n * (1 - outliers) * (k % 8 == 0 ? 0.6 : 0.05 + 0.2 * u(rng))));
    void* v = points(pts);
    auto fit = [&](bool screen) { return LineFitBits(v, good, risk, tolerance, screen); };
    const auto plain = fit(false), screened = fit(true);
    fitted += plain.first;
    EXPECT_EQ(plain.second, screened.second) << "case " << k << ", " << n << " points";
  }
  EXPECT_GT(fitted, 300);
}

// Few outliers and noise near the tolerance, two good points asked: thousands of tries, many
// of them as many inliers as the best so far, whose few outliers the screen takes first and
// apart from the rest.
TEST_F(KravikEdgesFastTest, LineFitScreenKeepsTheSameLineAmongNearTies) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0, 1);
  std::normal_distribution<double> g(0, 1);
  for (int k = 0; k < 2000; ++k) {
    const int n = 16 + static_cast<int>(60 * u(rng));
    const double noise = 0.3 + 0.7 * u(rng), outliers = 0.02 + 0.15 * u(rng);
    std::vector<XYf> pts;
    for (int i = 0; i < n; ++i) {
      const double along = 600 * u(rng) - 300;
      const double across = u(rng) < outliers ? 6 * u(rng) - 3 : noise * g(rng);
      pts.push_back(XYf{static_cast<float>(500 + along), static_cast<float>(500 + 0.3 * along + across)});
    }
    void* v = points(pts);
    const std::string plain = LineFitBits(v, 2, 1e-5f, 1.0f, false).second;
    ASSERT_EQ(plain, LineFitBits(v, 2, 1e-5f, 1.0f, true).second) << "case " << k << ", " << n << " points";
  }
}

}  // namespace
