#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "platform/kravik/KravikEdges.h"
#include "platform/kravik/KravikFits.h"
#include "platform/kravik/KravikTypes.h"
#include "tests/platform/kravik/KravikDrawFixture.h"

using namespace kravik;

namespace {

constexpr double kPi = 3.14159265358979323846;

class KravikEdgesTest : public test::TDrawFixture {
 protected:
  void* one(float v) { return floats({v}); }
  std::vector<XYf> pairs(const void* v) {
    return std::vector<XYf>(vecData<XYf>(v), vecData<XYf>(v) + vecLen(v));
  }
};

// A blurred (sigma 1) step from 50 to 200 across the signed distance d.
double edge(double d) { return 50.0 + 150.0 * 0.5 * (1.0 + std::erf(d / std::sqrt(2.0))); }

TEST_F(KravikEdgesTest, TraceLineCombStepsAlongTheBaseAndTurnsTheDirection) {
  void* c = _traceLineComb(s, XYf{10, 20}, XYf{0.6f, 0.8f}, -2, 2.5f, 1);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(vecLen(c), 5);  // -2 … 2, not past 2.5
  const Lin2f& l = vecData<Lin2f>(c)[4];
  EXPECT_FLOAT_EQ(l.p.x, 10 + 2 * 0.6f);
  EXPECT_FLOAT_EQ(l.p.y, 20 + 2 * 0.8f);
  EXPECT_FLOAT_EQ(l.d.x, -0.8f);
  EXPECT_FLOAT_EQ(l.d.y, 0.6f);
  EXPECT_EQ(vecLen(_traceLineComb(s, XYf{0, 0}, XYf{1, 0}, 0, 2, 0.5f)), 5);  // inclusive end
  EXPECT_EQ(_traceLineComb(s, XYf{0, 0}, XYf{1, 0}, 0, 2, 0), nullptr);
  EXPECT_NE(_errStr(s), nullptr);
}

TEST_F(KravikEdgesTest, BilinearSamplesMatchOpenCvSubPixelSampling) {
  void* img = draw(40, 50, [](int i, int j) { return 100 + 60 * std::sin(0.3 * i) * std::cos(0.2 * j); });
  cv::Mat m(40, 50, CV_8U), f;
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 50; ++j) m.at<uint8_t>(i, j) = matrRow<uint8_t>(img, i)[j];
  m.convertTo(f, CV_32F);
  const Lin2f line{XYf{5.3f, 7.7f}, XYf{0.8f, 0.6f}};
  void* v = _bilInterpolateLin2f(s, img, line, 0, 30, 0.75f);
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(vecLen(v), 41);
  std::vector<XYf> pts;
  for (int k = 0; k < vecLen(v); ++k) {
    const float t = 0.75f * k;
    const float x = line.p.x + t * line.d.x, y = line.p.y + t * line.d.y;
    pts.push_back(XYf{x, y});
    cv::Mat px;
    cv::getRectSubPix(f, cv::Size(1, 1), cv::Point2f(y, x), px);
    EXPECT_NEAR(vecData<float>(v)[k], px.at<float>(0, 0), 1e-3) << k;
  }
  void* w = _bilInterpolate(s, img, points(pts));
  ASSERT_NE(w, nullptr);
  for (int k = 0; k < vecLen(v); ++k) EXPECT_FLOAT_EQ(vecData<float>(w)[k], vecData<float>(v)[k]);
  EXPECT_EQ(_bilInterpolate(s, img, floats({1, 2})), nullptr);  // not points
}

// The buffer form samples bit for bit as the array routine: lines inside (the vector form),
// along a row, a pixel from the border, reaching or leaving the image (clamped), on "uint8"
// and "float" images; it fails where the array routine does.
TEST_F(KravikEdgesTest, SamplingIntoABufferEqualsTheArrayRoutineToTheBit) {
  void* img = draw(60, 70, [](int i, int j) { return 3.0 * i + 2.0 * j + ((i * 7 + j * 13) % 11); }, 2.0);
  void* fimg = _newMatrAlign(s, t::Float, 60, 70, 0);
  for (int i = 0; i < 60; ++i)
    for (int j = 0; j < 70; ++j) matrRow<float>(fimg, i)[j] = matrRow<uint8_t>(img, i)[j] * 0.37f;
  struct Case {
    Lin2f line;
    float t0, t1, step;
  };
  const Case cases[] = {
      {{{5.3f, 7.7f}, {0.8f, 0.6f}}, 0, 50, 0.73f},      // inside, oblique
      {{{20.25f, 3.5f}, {0, 1}}, 0, 60, 0.5f},           // along a row
      {{{1.0f, 1.0f}, {1, 1}}, 0, 57, 1},                // corner to a pixel from the far corner
      {{{58.0f, 68.0f}, {-0.6f, -0.8f}}, 0, 70, 0.9f},  // from a pixel inside, backwards
      {{{0.0f, 10.0f}, {1, 0}}, 0, 59, 1},               // on the first row to the last
      {{{-3.0f, 20.0f}, {1, 0.1f}}, 0, 70, 0.6f},        // entering and leaving: clamped
      {{{100.0f, -50.0f}, {0, 1}}, 0, 30, 1},            // wholly outside
      {{{30.0f, 30.0f}, {0.3f, 0.4f}}, -20, 20, 0.25f},  // negative parameters
      {{{30.0f, 30.0f}, {1, 0}}, 5, 4, 1},               // no position
  };
  std::vector<float> out;
  for (void* m : {img, fimg})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.line.p.x << ", " << c.line.p.y << (m == img ? " uint8" : " float"));
      void* v = _bilInterpolateLin2f(s, m, c.line, c.t0, c.t1, c.step);
      ASSERT_NE(v, nullptr);
      out.assign(3, -1.0f);
      ASSERT_TRUE(sampleLineInto(m, c.line, c.t0, c.t1, c.step, out));
      ASSERT_EQ(out.size(), static_cast<size_t>(vecLen(v)));
      EXPECT_EQ(std::memcmp(out.data(), vecData<float>(v), out.size() * sizeof(float)), 0);
    }
  const Lin2f l{{5, 5}, {1, 0}};
  EXPECT_FALSE(sampleLineInto(img, l, 0, 10, 0, out));
  EXPECT_EQ(_bilInterpolateLin2f(s, img, l, 0, 10, 0), nullptr);
  EXPECT_FALSE(sampleLineInto(floats({1, 2, 3}), l, 0, 10, 1, out));
  EXPECT_FALSE(sampleLineInto(img, l, 0, 1e9f, 1e-3f, out));  // more positions than a profile holds
  EXPECT_EQ(_bilInterpolateLin2f(s, img, l, 0, 1e9f, 1e-3f), nullptr);
}

TEST_F(KravikEdgesTest, WideSamplingAveragesAcrossAndClipsAtTheBorder) {
  // Grey value = column: across a vertical trace line the mean stays the column.
  void* img = draw(30, 30, [](int, int j) { return 4.0 * j; });
  float first = -1;
  // Along the rows at column 10, starting outside the image.
  void* v = _bilInterpolateClipWideLin2f(s, img, Lin2f{XYf{-5, 10}, XYf{1, 0}}, 0, 40, 1, 5, &first);
  ASSERT_NE(v, nullptr);
  EXPECT_FLOAT_EQ(first, 5);      // first row inside
  EXPECT_EQ(vecLen(v), 30);       // rows 0 … 29
  for (int k = 0; k < vecLen(v); ++k) EXPECT_NEAR(vecData<float>(v)[k], 40, 1e-4);
  // Width 5 at column 1 reaches column −1: nothing lies wholly inside.
  EXPECT_EQ(_bilInterpolateClipWideLin2f(s, img, Lin2f{XYf{0, 1}, XYf{1, 0}}, 0, 20, 1, 5, &first), nullptr);
  EXPECT_NE(std::string(_errStr(s)).find("outside"), std::string::npos);
}

TEST_F(KravikEdgesTest, SmooDiffPlacesAStepAtItsPositionWithOffsetAndGain) {
  struct Case { int base, count, diff; } cases[] = {{1, 0, 1}, {3, 1, 2}, {5, 2, 2}, {4, 1, 3}, {3, 2, 0}};
  for (const Case& c : cases) {
    // Linear ramp of slope 2: a differentiated output is 2·gain everywhere.
    std::vector<float> ramp(40);
    for (int i = 0; i < 40; ++i) ramp[static_cast<size_t>(i)] = 2.0f * i;
    float offset = 0, gain = 0;
    void* out = _smooDiff(s, floats(ramp), c.base, c.count, c.diff, &offset, &gain);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(vecLen(out), 40 - minTraceLength(c.base, c.count, c.diff) + 1);
    EXPECT_FLOAT_EQ(offset, 0.5f * (c.count * (c.base - 1) + c.diff));
    for (int i = 0; i < vecLen(out); ++i) {
      const float want = c.diff ? 2.0f * gain : 2.0f * (i + offset);
      EXPECT_NEAR(vecData<float>(out)[i], want, 1e-3) << c.base << " " << c.count << " " << c.diff;
    }
  }
  EXPECT_EQ(_smooDiff(s, floats({1, 2, 3}), 3, 1, 2, nullptr, nullptr), nullptr);  // too short
  EXPECT_NE(_errStr(s), nullptr);
  _clearErr(s);
  // Cyclic: a closed ramp with one jump down; output keeps the length and wraps.
  std::vector<float> saw(20);
  for (int i = 0; i < 20; ++i) saw[static_cast<size_t>(i)] = static_cast<float>(i);
  float offset, gain;
  void* cyc = _cycSmooDiff(s, floats(saw), 1, 0, 1, &offset, &gain);
  ASSERT_EQ(vecLen(cyc), 20);
  EXPECT_FLOAT_EQ(vecData<float>(cyc)[0], 1);
  EXPECT_FLOAT_EQ(vecData<float>(cyc)[19], -19);
}

TEST_F(KravikEdgesTest, PeaksAreRefinedToTheirSubSampleCentre) {
  // Parabola samples: the vertex lies exactly where the refinement puts it.
  std::vector<float> p(30, 0.0f);
  for (int i = 8; i <= 12; ++i) p[static_cast<size_t>(i)] = 10.0f - static_cast<float>((i - 10.3) * (i - 10.3));
  for (int i = 18; i <= 22; ++i) p[static_cast<size_t>(i)] = -(8.0f - static_cast<float>((i - 19.8) * (i - 19.8)));
  std::vector<XYf> pk = pairs(_findPeaks(s, floats(p), 5));
  ASSERT_EQ(pk.size(), 2u);
  EXPECT_NEAR(pk[0].x, 10.3, 1e-4);
  EXPECT_NEAR(pk[0].y, 10, 1e-3);
  EXPECT_NEAR(pk[1].x, 19.8, 1e-4);
  EXPECT_NEAR(pk[1].y, -8, 1e-3);
  EXPECT_EQ(vecLen(_findPeaks(s, floats(p), 9)), 1);
  EXPECT_EQ(vecLen(_findPeaks2(s, floats(p), 5, 9)), 1);  // the 10 is too high
  XYf pv;
  ASSERT_EQ(_findPeakValues(s, floats(p), 0, 0, pv), 1);
  EXPECT_NEAR(pv.x, -8, 1e-3);
  EXPECT_NEAR(pv.y, 10, 1e-3);
  ASSERT_EQ(_findPeakValues(s, floats(p), 1, 9, pv), 1);
  EXPECT_FLOAT_EQ(pv.y, 0);
  EXPECT_EQ(_findPeakValues(s, floats({1, 1, 1}), 0, 0, pv), 0);
  // A peak across the end of a closed profile.
  std::vector<float> c(12, 0.0f);
  c[11] = 3, c[0] = 5, c[1] = 3;
  std::vector<XYf> cp = pairs(_cycFindPeaks(s, floats(c), 1));
  ASSERT_EQ(cp.size(), 1u);
  EXPECT_NEAR(cp[0].x, 0, 1e-5);
  EXPECT_TRUE(pairs(_findPeaks(s, floats(c), 1)).empty());  // open: no peak at the end
}

TEST_F(KravikEdgesTest, ThresholdCrossingsAreInterpolatedAndSigned) {
  std::vector<float> p = {0, 2, 4, 6, 4, 2, 0, -2, -4, -2, 0};
  std::vector<XYf> c = pairs(_findThresholds(s, floats(p), 3));
  ASSERT_EQ(c.size(), 4u);
  EXPECT_NEAR(c[0].x, 1.5, 1e-5);
  EXPECT_FLOAT_EQ(c[0].y, 3);
  EXPECT_NEAR(c[1].x, 4.5, 1e-5);
  EXPECT_FLOAT_EQ(c[1].y, -3);
  EXPECT_NEAR(c[2].x, 7.5, 1e-5);
  EXPECT_FLOAT_EQ(c[2].y, -3);
  EXPECT_NEAR(c[3].x, 8.5, 1e-5);
  EXPECT_FLOAT_EQ(c[3].y, 3);
  // Closed profile: the crossing between the last and the first sample is found.
  std::vector<XYf> w = pairs(_cycFindThresholds(s, floats({5, 5, 0, 0}), 2));
  ASSERT_EQ(w.size(), 2u);
  EXPECT_NEAR(w[0].x, 1.6, 1e-5);
  EXPECT_NEAR(w[1].x, 3.4, 1e-5);
  EXPECT_FLOAT_EQ(w[1].y, 2);
}

TEST_F(KravikEdgesTest, NormalisersRemoveTheLocalMeanAndScale) {
  std::vector<float> p(50);
  for (int i = 0; i < 50; ++i) p[static_cast<size_t>(i)] = 100.0f + 20.0f * ((i / 5) % 2);
  void* a = _normalizeTrace(s, floats(p), 10, 0);
  void* b = _normalizeTrace(s, floats(p), 10, 1);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NEAR(vecData<float>(a)[25], 10, 1e-3);  // window 20 … 29 holds both levels evenly
  EXPECT_NEAR(vecData<float>(b)[25], 1, 1e-3);
  void* c = _cycNormalizeTrace(s, floats(p), 10, 0);
  EXPECT_NEAR(vecData<float>(c)[0], -10, 1e-3);  // wraps: samples 45 … 49 and 0 … 4
  EXPECT_EQ(_normalizeTrace(s, floats(p), 0, 0), nullptr);
}

// Finds the edge of an image drawn at a known line through a comb of trace lines and fits it.
struct LineCase {
  double angleDeg;  // direction of the edge line from the row axis
  double offset;    // sub-pixel shift of the line
};

class KravikLineEdgeTest : public KravikEdgesTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(KravikLineEdgeTest, DrawnEdgeIsFoundWithinTwentiethOfAPixelAndDegree) {
  const LineCase c = GetParam();
  const double a = c.angleDeg * kPi / 180.0;
  const double dx = std::cos(a), dy = std::sin(a);  // line direction (row, column)
  const double nx = -dy, ny = dx;                   // normal
  const double cx = 60.0 + c.offset, cy = 60.0 + 0.7 * c.offset;
  void* img = draw(120, 120, [&](int i, int j) { return edge((i - cx) * nx + (j - cy) * ny); }, 2.0);
  // Comb along the edge, trace lines along the normal.
  void* comb = _traceLineComb(s, XYf{static_cast<float>(cx - 10 * nx), static_cast<float>(cy - 10 * ny)},
                              XYf{static_cast<float>(dx), static_cast<float>(dy)}, -40, 40, 1);
  // _traceLineComb turns d by +90°: (−dy, dx) = n.
  void* edges = _findEdges(s, img, comb, one(0), one(20), one(0.5f), one(5), one(3), one(1), one(2), one(0),
                           one(0), one(0), one(10));
  ASSERT_NE(edges, nullptr) << _errStr(s);
  ASSERT_EQ(vecLen(edges), 81);
  std::vector<XYf> pts;
  for (int k = 0; k < vecLen(edges); ++k) {
    const void* e = static_cast<void* const*>(edges)[k];
    ASSERT_EQ(vecLen(e), 1) << k;
    EXPECT_GT(vecData<XYf>(e)[0].y, 0);  // dark to light along the normal
    const Lin2f& l = vecData<Lin2f>(comb)[k];
    const float t = vecData<XYf>(e)[0].x;
    pts.push_back(XYf{l.p.x + t * l.d.x, l.p.y + t * l.d.y});
  }
  XYZf line;
  void* idx = nullptr;
  float noise = -1;
  ASSERT_EQ(robustFitHomlin(s, points(pts), 70, 0.001f, 0.5f, line, &idx, &noise), 1);
  EXPECT_EQ(vecLen(idx), 81);
  // Angle of the fitted normal against the true one (sign free), and distance of the true
  // centre from the fitted line.
  const double cross = line.x * ny - line.y * nx;
  EXPECT_LT(std::fabs(std::asin(std::clamp(cross, -1.0, 1.0))) * 180 / kPi, 0.05);
  EXPECT_LT(std::fabs(line.x * cx + line.y * cy + line.z), 0.05);
  EXPECT_LT(noise, 0.2f);
}

INSTANTIATE_TEST_SUITE_P(Angles, KravikLineEdgeTest,
                         ::testing::Values(LineCase{0, 0.3}, LineCase{90, 0.45}, LineCase{12.5, 0.2},
                                           LineCase{45, 0.1}, LineCase{-33, 0.37}, LineCase{135, 0.25},
                                           LineCase{180, 0.6}, LineCase{270, 0.15}));

TEST_F(KravikEdgesTest, FindEdgesRefusesTraceLinesOutsideTheImageAndBadScalars) {
  void* img = draw(20, 20, [](int, int j) { return j < 10 ? 20.0 : 200.0; });
  void* outside = _traceLineComb(s, XYf{-50, -50}, XYf{1, 0}, 0, 3, 1);
  EXPECT_EQ(_findEdges(s, img, outside, one(0), one(10), one(1), one(1), one(1), one(0), one(1), one(0), one(0),
                       one(0), one(10)),
            nullptr);
  EXPECT_NE(std::string(_errStr(s)).find("outside"), std::string::npos);
  _clearErr(s);
  void* comb = _traceLineComb(s, XYf{5, 0}, XYf{1, 0}, 0, 3, 1);
  EXPECT_EQ(_findEdges(s, img, comb, floats({}), one(19), one(1), one(1), one(1), one(0), one(1), one(0), one(0),
                       one(0), one(10)),
            nullptr);
  _clearErr(s);
  // Crossings mode on the grey profile (no differentiation): one rising crossing per trace
  // line at column 9.5, the level halfway up the step.
  void* e = _findEdges(s, img, comb, one(0), one(19), one(1), one(1), one(1), one(0), one(0), one(0), one(0), one(1),
                       one(110));
  ASSERT_NE(e, nullptr);
  for (int k = 0; k < 4; ++k) {
    std::vector<XYf> p = pairs(static_cast<void* const*>(e)[k]);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_NEAR(p[0].x, 9.5, 0.01);
    EXPECT_FLOAT_EQ(p[0].y, 110);
  }
}

TEST_F(KravikEdgesTest, RobustLineIgnoresOutliersAndReportsTooFewPointsWithoutError) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(0, 100);
  std::normal_distribution<double> g(0, 0.05);
  std::vector<XYf> pts;
  // y = 0.5·x + 10 → 0.5x − y + 10 = 0
  for (int i = 0; i < 70; ++i) pts.push_back(XYf{static_cast<float>(i), static_cast<float>(0.5 * i + 10 + g(rng))});
  for (int i = 0; i < 30; ++i) pts.push_back(XYf{static_cast<float>(u(rng)), static_cast<float>(u(rng))});
  XYZf l;
  void* idx = nullptr;
  float noise;
  ASSERT_EQ(robustFitHomlin(s, points(pts), 50, 0.001f, 0.3f, l, &idx, &noise), 1);
  const double k = std::hypot(0.5, 1.0);
  EXPECT_NEAR(l.x, 0.5 / k, 1e-3);
  EXPECT_NEAR(l.y, -1.0 / k, 1e-3);
  EXPECT_NEAR(l.z, 10 / k, 0.02);
  EXPECT_GE(vecLen(idx), 70);
  EXPECT_LT(noise, 0.1f);
  // Same answer on a second call (fixed seed).
  XYZf l2;
  ASSERT_EQ(robustFitHomlin(s, points(pts), 50, 0.001f, 0.3f, l2, &idx, &noise), 1);
  EXPECT_EQ(l.z, l2.z);
  // Too few points: no line, no error.
  EXPECT_EQ(robustFitHomlin(s, points({XYf{1, 1}}), 2, 0.01f, 1, l, &idx, &noise), 0);
  EXPECT_EQ(_errStr(s), nullptr);
  EXPECT_EQ(vecLen(idx), 0);
  EXPECT_EQ(robustFitHomlin(s, points(pts), 90, 0.001f, 0.3f, l, &idx, &noise), 0);  // 90 good asked
  EXPECT_EQ(robustFitHomlin(s, floats({1}), 2, 0.01f, 1, l, &idx, &noise), 0);
  EXPECT_NE(_errStr(s), nullptr);
}

// Fits with hundreds of tries or more, which screen each try before counting it: the line a
// few far points miss, drawn along the rows as a comb finds it, at small and large coordinates,
// and exact integer points where many tries tie.
TEST_F(KravikEdgesTest, RobustLineWithManyTriesKeepsExactlyThePointsOnTheLine) {
  struct Case {
    const char* name;
    double origin;  // added to both coordinates
    double noise;
    bool integer;
    int good;
    float risk, tolerance;
  };
  const Case cases[] = {{"comb", 0, 0.03, false, 10, 1e-5f, 1.0f},
                        {"far from the origin", 30000, 0.03, false, 10, 1e-5f, 1.0f},
                        {"integer points, ties", 0, 0, true, 3, 1e-9f, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(5);
    std::normal_distribution<double> g(0, c.noise > 0 ? c.noise : 1);
    std::vector<XYf> pts;
    std::vector<int> on;
    // column = 0.5·row + 40 (0.5·row − column + 40 = 0); every twentieth point 6 columns off
    const int n = c.integer ? 36 : 100;
    for (int k = 0; k < n; ++k) {
      const double row = c.integer ? 2 * k : 5 * k;
      const bool off = k % 20 == 7 || (c.integer && k % 6 == 1);
      const double col = 0.5 * row + 40 + (off ? 6 : (c.noise > 0 ? g(rng) : 0));
      pts.push_back(XYf{static_cast<float>(row + c.origin), static_cast<float>(col + c.origin)});
      if (!off) on.push_back(k);
    }
    XYZf l;
    void* idx = nullptr;
    float noise;
    ASSERT_EQ(robustFitHomlin(s, points(pts), c.good, c.risk, c.tolerance, l, &idx, &noise), 1);
    std::vector<int> in(vecData<int32_t>(idx), vecData<int32_t>(idx) + vecLen(idx));
    EXPECT_EQ(in, on);
    const double k = std::hypot(0.5, 1.0);
    EXPECT_NEAR(l.x, 0.5 / k, 1e-4);
    EXPECT_NEAR(l.y, -1.0 / k, 1e-4);
    // the column where the line crosses the row `origin`
    EXPECT_NEAR(-(l.x * c.origin + l.z) / l.y, c.origin + 40, c.integer ? 1e-3 : 0.02);
    if (c.integer) {
      EXPECT_LT(noise, 1e-3f);
    }
  }
}

TEST_F(KravikEdgesTest, RobustCircleFindsTheCircleAmongThirtyPercentOutliers) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(0, 200), ang(0, 2 * kPi);
  std::normal_distribution<double> g(0, 0.05);
  std::vector<XYf> pts;
  const double X = 101.3, Y = 87.6, R = 42.25;
  for (int i = 0; i < 700; ++i) {
    const double a = ang(rng), r = R + g(rng);
    pts.push_back(XYf{static_cast<float>(X + r * std::cos(a)), static_cast<float>(Y + r * std::sin(a))});
  }
  for (int i = 0; i < 300; ++i) pts.push_back(XYf{static_cast<float>(u(rng)), static_cast<float>(u(rng))});
  Cir2f c;
  void* idx = nullptr;
  float rms;
  for (int mode : {0, 1}) {
    ASSERT_EQ(robustFitCir(s, points(pts), 500, 0, 0, 0, 1, 0.001f, 0, mode, 0, 0.3f, c, &idx, &rms), 1);
    EXPECT_NEAR(c.x, X, 0.02);
    EXPECT_NEAR(c.y, Y, 0.02);
    EXPECT_NEAR(c.r, R, 0.02);
    EXPECT_GE(vecLen(idx), 690);
    EXPECT_LT(rms, 0.1f);
  }
  // Radius limits that exclude the circle: none, and no error.
  EXPECT_EQ(robustFitCir(s, points(pts), 500, 1, 10, 30, 0, 0, 2000, 0, 0, 0.3f, c, &idx, &rms), 0);
  EXPECT_EQ(vecLen(idx), 0);
  EXPECT_EQ(_errStr(s), nullptr);
  EXPECT_EQ(robustFitCir(s, points({XYf{0, 0}, XYf{1, 0}}), 3, 0, 0, 0, 0, 0, 100, 0, 0, 0.3f, c, &idx, &rms), 0);
  EXPECT_EQ(_errStr(s), nullptr);
  EXPECT_EQ(robustFitCir(s, points(pts), 500, 0, 0, 0, 0, 0, 0, 0, 0, 0.3f, c, &idx, &rms), 0);  // 0 tries
  EXPECT_NE(_errStr(s), nullptr);
}

TEST_F(KravikEdgesTest, DrawnCircleIsFoundThroughRadialTraceLines) {
  const double X = 50.35, Y = 48.8, R = 25.4;
  void* img = draw(100, 100, [&](int i, int j) { return edge(R - std::hypot(i - X, j - Y)); }, 2.0);
  // Rays from a rough centre, outwards.
  const int n = 72;
  void* rays = _newVecAlign(s, t::Lin2f, n, n, 0);
  for (int k = 0; k < n; ++k) {
    const double a = 2 * kPi * k / n;
    vecData<Lin2f>(rays)[k] = Lin2f{XYf{51, 48}, XYf{static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))}};
  }
  void* edges = _findEdges(s, img, rays, one(10), one(40), one(0.5f), one(1), one(3), one(1), one(2), one(0),
                           one(0), one(0), one(10));
  ASSERT_NE(edges, nullptr) << _errStr(s);
  std::vector<XYf> pts;
  for (int k = 0; k < n; ++k) {
    const void* e = static_cast<void* const*>(edges)[k];
    ASSERT_EQ(vecLen(e), 1);
    EXPECT_LT(vecData<XYf>(e)[0].y, 0);  // light inside, dark outside
    const Lin2f& l = vecData<Lin2f>(rays)[k];
    const float t = vecData<XYf>(e)[0].x;
    pts.push_back(XYf{l.p.x + t * l.d.x, l.p.y + t * l.d.y});
  }
  Cir2f c;
  void* idx = nullptr;
  float rms;
  ASSERT_EQ(robustFitCir(s, points(pts), 60, 1, 20, 30, 1, 0.001f, 5000, 0, 0, 0.5f, c, &idx, &rms), 1);
  EXPECT_NEAR(c.x, X, 0.05);
  EXPECT_NEAR(c.y, Y, 0.05);
  EXPECT_NEAR(c.r, R, 0.05);
}


// Sets of a parallel comb of 30 vertical trace lines (column t): a line at row 20 + 0.05·t
// with trace lines 10 … 13 missing, a line at row 60 − 0.1·t on trace lines 5 … 24, and clutter.
class KravikCombLineTest : public KravikEdgesTest {
 protected:
  void* sets(bool clutter) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0, 100);
    std::normal_distribution<double> g(0, 0.05);
    void* v = _newVecAlign(s, t::arr, 30, 30, 0);
    for (int t = 0; t < 30; ++t) {
      std::vector<XYf> p;
      if (clutter) p.push_back(XYf{static_cast<float>(u(rng)), static_cast<float>(t)});
      if (t < 10 || t > 13) p.push_back(XYf{static_cast<float>(20 + 0.05 * t + g(rng)), static_cast<float>(t)});
      if (t >= 5 && t <= 24) p.push_back(XYf{static_cast<float>(60 - 0.1 * t + g(rng)), static_cast<float>(t)});
      static_cast<void**>(v)[t] = points(p);
    }
    return v;
  }
  static const void* child(const void* tree, const char* name) {
    for (int i = 0; i < vecLen(tree); ++i) {
      const void* c = static_cast<void* const*>(tree)[i];
      if (std::string(arrTag(c)) == name) return c;
    }
    return nullptr;
  }
};

TEST_F(KravikCombLineTest, FindsEveryLineWithSpanGapAndFittedIndices) {
  void* tree = _combLineFinder(s, sets(true), 15, 30, 1e-4f, 0.5f, 0, 0, 0, 0, 1, 0, 0, 0);
  ASSERT_NE(tree, nullptr) << _errStr(s);
  const void* lines = child(tree, "lines");
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(vecLen(lines), 2);
  const void* span = child(tree, "spanCount");
  const void* gap = child(tree, "maxGap");
  const void* miss = child(tree, "missing");
  const void* rms = child(tree, "RMS");
  const void* idx = child(tree, "fittedIdx");
  const void* fp = child(tree, "fittedPoints");
  ASSERT_TRUE(span && gap && miss && rms && idx && fp);
  // The longer line first: 26 points over 30 trace lines, one gap of 4.
  EXPECT_EQ(vecData<int32_t>(span)[0], 30);
  EXPECT_EQ(vecData<int32_t>(gap)[0], 4);
  EXPECT_EQ(vecData<int32_t>(miss)[0], 4);
  EXPECT_EQ(vecLen(static_cast<void* const*>(fp)[0]), 26);
  EXPECT_LT(vecData<float>(rms)[0], 0.15f);
  const Lin2f l0 = vecData<Lin2f>(lines)[0];
  EXPECT_NEAR(l0.p.x, 20, 0.1);
  EXPECT_NEAR(l0.p.y, 0, 0.1);
  EXPECT_NEAR(l0.p.x + l0.d.x, 20 + 0.05 * 29, 0.1);
  EXPECT_NEAR(l0.d.y, 29, 0.1);
  const void* i0 = static_cast<void* const*>(idx)[0];
  ASSERT_EQ(vecLen(i0), 30);
  EXPECT_EQ(vecData<int32_t>(i0)[11], -1);
  EXPECT_EQ(vecData<int32_t>(i0)[0], 1);  // after the clutter point
  EXPECT_EQ(vecData<int32_t>(span)[1], 20);
  EXPECT_EQ(vecData<int32_t>(gap)[1], 0);
  const Lin2f l1 = vecData<Lin2f>(lines)[1];
  EXPECT_NEAR(l1.p.x, 60 - 0.5, 0.1);
  EXPECT_NEAR(l1.p.y, 5, 0.1);
}

TEST_F(KravikCombLineTest, GapLimitAngleRangeAndGoodCountFilterLines) {
  // Gap limit 3 splits the first line into 10 + 16 points: its 16-point part stays.
  void* tree = _combLineFinder(s, sets(false), 15, 3, 1e-4f, 0.5f, 0, 0, 0, 0, 1, 0, 0, 0);
  ASSERT_NE(tree, nullptr);
  const void* span = child(tree, "spanCount");
  ASSERT_EQ(vecLen(span), 2);
  EXPECT_EQ(vecData<int32_t>(span)[0], 20);  // the second line, 20 points
  EXPECT_EQ(vecData<int32_t>(span)[1], 16);  // trace lines 14 … 29
  // Angles are measured from the comb vector (0, 1) as ArcTan2 measures from x towards y: the
  // first line lies at −0.05 rad, the second at +0.1 rad; −0.08 … 0 keeps only the first.
  tree = _combLineFinder(s, sets(true), 15, 30, 1e-4f, 0.5f, -0.08f, 0.0f, 0, 0, 1, 0, 0, 0);
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(vecLen(child(tree, "lines")), 1);
  EXPECT_NEAR(vecData<Lin2f>(child(tree, "lines"))[0].p.x, 20, 0.1);
  tree = _combLineFinder(s, sets(true), 27, 30, 1e-4f, 0.5f, 0, 0, 0, 0, 1, 0, 0, 0);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(vecLen(child(tree, "lines")), 0);
  EXPECT_EQ(_errStr(s), nullptr);
  EXPECT_EQ(_combLineFinder(s, points({XYf{0, 0}}), 2, 3, 0.01f, 0.5f, 0, 0, 0, 0, 1, 0, 0, 0), nullptr);
  EXPECT_NE(_errStr(s), nullptr);
}

TEST_F(KravikCombLineTest, CyclicRaysJoinTheLastAndFirstTraceLine) {
  // 24 rays; a straight line crossing rays 20 … 23 and 0 … 5 at points on x = 30.
  void* v = _newVecAlign(s, t::arr, 24, 24, 0);
  for (int t = 0; t < 24; ++t) {
    const double a = 2 * kPi * t / 24;
    std::vector<XYf> p;
    if (std::cos(a) > 0.4) p.push_back(XYf{30.0f, static_cast<float>(30.0 * std::tan(a))});
    static_cast<void**>(v)[t] = points(p);
  }
  void* tree = _combLineFinder(s, v, 5, 2, 1e-4f, 0.3f, 0, 0, 0, 0, 0, -40, 1, 0);
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(vecLen(child(tree, "lines")), 1);
  const int count = vecLen(static_cast<void* const*>(child(tree, "fittedPoints"))[0]);
  EXPECT_EQ(vecData<int32_t>(child(tree, "spanCount"))[0], count);
  EXPECT_EQ(vecData<int32_t>(child(tree, "maxGap"))[0], 0);
  // The line runs from the first ray after the wrap (20) on to ray 5.
  const Lin2f l = vecData<Lin2f>(child(tree, "lines"))[0];
  EXPECT_NEAR(l.p.x, 30, 1e-3);
  EXPECT_LT(l.p.y, 0);
  EXPECT_GT(l.p.y + l.d.y, 0);
}

TEST(KravikLineCircle, CrossingsTouchingAndMisses) {
  struct Case {
    float px, py, dx, dy, cx, cy, r;
    int sign;  // of D
    float t1, t2;
  } cases[] = {
      {-10, 0, 1, 0, 0, 0, 5, 1, 5, 15},      // through the centre
      {-10, 5, 2, 0, 0, 0, 5, 0, 5, 5},       // touching at (0, 5)
      {-10, 6, 1, 0, 0, 0, 5, -1, 0, 0},      // passes by
      {3, 4, 0, -1, 3, 0, 4, 1, 0, 8},        // vertical, from a point on the circle
  };
  for (const Case& c : cases) {
    float t1 = -99, t2 = -99;
    const float D = intersectLinCir2f(c.px, c.py, c.dx, c.dy, c.cx, c.cy, c.r, t1, t2);
    EXPECT_EQ((D > 0) - (D < 0), c.sign);
    if (c.sign >= 0) {
      EXPECT_NEAR(t1, c.t1, 1e-5);
      EXPECT_NEAR(t2, c.t2, 1e-5);
    } else {
      EXPECT_EQ(t1, -99);
    }
  }
  float t1, t2;
  EXPECT_LT(intersectLinCir2f(0, 0, 0, 0, 0, 0, 5, t1, t2), 0);
}

TEST_F(KravikCombLineTest, DrawnEdgesWithClutterAndAGapGiveBothLines) {
  // Two edges of opposite sign across the columns: light band between column ≈ 30.3 (rising
  // at 2° off vertical) and column ≈ 70.6; rows 40 … 55 are covered by a flat patch (gap), and
  // a few dark specks lie around as clutter.
  const double a = 2.0 * kPi / 180;
  void* img = draw(120, 100, [&](int i, int j) {
    if (i >= 40 && i <= 55) return 120.0;
    double v = edge(j - (30.3 + std::tan(a) * (i - 60))) + edge(70.6 - j) - 200.0 + 50.0;
    if ((i * 7 + j * 3) % 97 == 0) v -= 60;
    return v;
  }, 2.0);
  void* comb = _traceLineComb(s, XYf{10, 10}, XYf{1, 0}, 0, 99, 1.5f);  // trace lines along the columns
  for (int k = 0; k < vecLen(comb); ++k) vecData<Lin2f>(comb)[k].d = XYf{0, 1};
  void* edges = _findEdges(s, img, comb, one(0), one(80), one(0.5f), one(3), one(3), one(1), one(2), one(0), one(0),
                           one(0), one(15));
  ASSERT_NE(edges, nullptr) << _errStr(s);
  const int n = vecLen(edges);
  void* neg = _newVecAlign(s, t::arr, n, n, 0);
  void* pos = _newVecAlign(s, t::arr, n, n, 0);
  for (int k = 0; k < n; ++k) {
    std::vector<XYf> np, pp;
    const Lin2f& l = vecData<Lin2f>(comb)[k];
    for (const XYf& e : pairs(static_cast<void* const*>(edges)[k]))
      (e.y < 0 ? np : pp).push_back(XYf{l.p.x + e.x * l.d.x, l.p.y + e.x * l.d.y});
    static_cast<void**>(neg)[k] = points(np);
    static_cast<void**>(pos)[k] = points(pp);
  }
  struct Want { void* set; double col60, angle; } wants[] = {{pos, 30.3, a}, {neg, 70.6, 0}};
  for (const Want& w : wants) {
    void* tree = _combLineFinder(s, w.set, 40, 20, 1e-4f, 0.5f, 0, 0, 0, 1, 0, 0, 0, 0);
    ASSERT_NE(tree, nullptr);
    const void* lines = child(tree, "lines");
    ASSERT_GE(vecLen(lines), 1);
    const Lin2f l = vecData<Lin2f>(lines)[0];
    const double col = l.p.y + (60 - l.p.x) / l.d.x * l.d.y;
    EXPECT_NEAR(col, w.col60, 0.05);
    EXPECT_NEAR(std::atan2(l.d.y, l.d.x) * 180 / kPi, w.angle * 180 / kPi, 0.05);
    EXPECT_GE(vecData<int32_t>(child(tree, "maxGap"))[0], 9);  // the patch hides about 11 trace lines
  }
}

// The flat form of the comb search answers the same tree as the form over sets, bit for bit,
// for parallel combs with and without clutter, gap limits and angle ranges, and cyclic rays;
// offsets that do not describe the points are refused.
TEST_F(KravikCombLineTest, FlatPointsGiveTheSameTreeAsSets) {
  auto flatten = [](const void* sets, std::vector<XYf>& pts, std::vector<int>& start) {
    pts.clear();
    start.assign(1, 0);
    for (int t = 0; t < vecLen(sets); ++t) {
      const void* v = static_cast<void* const*>(sets)[t];
      pts.insert(pts.end(), vecData<XYf>(v), vecData<XYf>(v) + vecLen(v));
      start.push_back(static_cast<int>(pts.size()));
    }
  };
  auto same = [&](const void* a, const void* b) {
    ASSERT_EQ(vecLen(a), 7);
    ASSERT_EQ(vecLen(b), 7);
    for (const char* name : {"lines", "RMS", "spanCount", "maxGap", "missing"}) {
      const void* x = child(a, name);
      const void* y = child(b, name);
      ASSERT_TRUE(x && y) << name;
      ASSERT_EQ(vecLen(x), vecLen(y)) << name;
      EXPECT_EQ(std::memcmp(vecData<char>(x), vecData<char>(y), static_cast<size_t>(vecLen(x)) * arrType(x)->size),
                0)
          << name;
    }
    for (const char* name : {"fittedPoints", "fittedIdx"}) {
      const void* x = child(a, name);
      const void* y = child(b, name);
      ASSERT_EQ(vecLen(x), vecLen(y)) << name;
      for (int i = 0; i < vecLen(x); ++i) {
        const void* u = static_cast<void* const*>(x)[i];
        const void* w = static_cast<void* const*>(y)[i];
        ASSERT_EQ(vecLen(u), vecLen(w)) << name;
        EXPECT_EQ(std::memcmp(vecData<char>(u), vecData<char>(w), static_cast<size_t>(vecLen(u)) * arrType(u)->size), 0)
            << name << " " << i;
      }
    }
  };
  void* rays = _newVecAlign(s, t::arr, 24, 24, 0);
  for (int t = 0; t < 24; ++t) {
    const double a = 2 * kPi * t / 24;
    std::vector<XYf> p;
    if (std::cos(a) > 0.4) p.push_back(XYf{30.0f, static_cast<float>(30.0 * std::tan(a))});
    if (t % 5 == 0) p.push_back(XYf{static_cast<float>(10 + t), static_cast<float>(2 * t - 20)});
    static_cast<void**>(rays)[t] = points(p);
  }
  struct Case {
    void* sets;
    int good, gap;
    float tol, angMin, angMax, combX, combY, radius;
    int cyclic;
  } cases[] = {
      {sets(true), 15, 30, 0.5f, 0, 0, 0, 1, 0, 0},      {sets(false), 15, 3, 0.5f, 0, 0, 0, 1, 0, 0},
      {sets(true), 15, 30, 0.5f, -0.08f, 0, 0, 1, 0, 0}, {sets(true), 5, 2, 2.0f, 0, 0, 0, 1, 0, 0},
      {sets(true), 27, 30, 0.5f, 0, 0, 0, 1, 0, 0},      {rays, 5, 2, 0.3f, 0, 0, 0, 0, -40, 1},
      {rays, 3, 1, 0.3f, -1, 1, 5, 5, 40, 0},
  };
  std::vector<XYf> pts;
  std::vector<int> start;
  for (const Case& c : cases) {
    flatten(c.sets, pts, start);
    void* a = _combLineFinder(s, c.sets, c.good, c.gap, 1e-4f, c.tol, c.angMin, c.angMax, 0, c.combX, c.combY,
                              c.radius, c.cyclic, 0);
    void* b = combLineFinderFlat(s, pts.data(), start.data(), vecLen(c.sets), c.good, c.gap, 1e-4f, c.tol, c.angMin,
                                 c.angMax, c.combX, c.combY, c.radius, c.cyclic, 0);
    ASSERT_TRUE(a && b) << _errStr(s);
    same(a, b);
  }
  // no trace lines: an empty tree
  void* empty = combLineFinderFlat(s, nullptr, nullptr, 0, 5, 2, 1e-4f, 0.5f, 0, 0, 0, 1, 0, 0, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(vecLen(child(empty, "lines")), 0);
  // offsets that fall, do not start at 0, or points missing; a tolerance of 0
  const int falling[] = {0, 3, 2}, late[] = {1, 2, 3}, some[] = {0, 2, 3};
  const XYf three[] = {{0, 0}, {1, 1}, {2, 2}};
  EXPECT_EQ(combLineFinderFlat(s, three, falling, 2, 2, 3, 0.01f, 0.5f, 0, 0, 0, 1, 0, 0, 0), nullptr);
  EXPECT_NE(_errStr(s), nullptr);
  _clearErr(s);
  EXPECT_EQ(combLineFinderFlat(s, three, late, 2, 2, 3, 0.01f, 0.5f, 0, 0, 0, 1, 0, 0, 0), nullptr);
  _clearErr(s);
  EXPECT_EQ(combLineFinderFlat(s, nullptr, some, 2, 2, 3, 0.01f, 0.5f, 0, 0, 0, 1, 0, 0, 0), nullptr);
  _clearErr(s);
  EXPECT_EQ(combLineFinderFlat(s, three, some, 2, 2, 3, 0.01f, 0.0f, 0, 0, 0, 1, 0, 0, 0), nullptr);
  _clearErr(s);
  EXPECT_NE(combLineFinderFlat(s, three, some, 2, 2, 3, 0.01f, 0.5f, 0, 0, 0, 1, 0, 0, 0), nullptr);
}

}  // namespace
