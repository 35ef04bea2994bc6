#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/kravik/KravikEdgeMatch.h"
#include "platform/kravik/KravikEdges.h"
#include "platform/kravik/KravikPolygons.h"
#include "platform/kravik/KravikTypes.h"
#include "tests/platform/kravik/KravikDrawFixture.h"

using namespace kravik;

namespace {

constexpr double kPi = 3.14159265358979323846;

using KravikEdgeMatchTest = test::TDrawFixture;

// A blurred (sigma 1) step from 50 to 200 across the signed distance d.
double edge(double d) { return 50.0 + 150.0 * 0.5 * (1.0 + std::erf(d / std::sqrt(2.0))); }

XYf mulPoint(const XYf& p, const M33f& m) {
  const double u = p.x * m.m[0] + p.y * m.m[3] + m.m[6];
  const double v = p.x * m.m[1] + p.y * m.m[4] + m.m[7];
  const double w = p.x * m.m[2] + p.y * m.m[5] + m.m[8];
  return XYf{static_cast<float>(u / w), static_cast<float>(v / w)};
}

TEST_F(KravikEdgeMatchTest, LengthsOfPathsAndOutlines) {
  void* square = points({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
  EXPECT_DOUBLE_EQ(_pathLength2f(s, square), 30.0);
  EXPECT_DOUBLE_EQ(_polygonPerimeter2f(s, square), 40.0);
  EXPECT_DOUBLE_EQ(_pathLength2f(s, points({{1, 1}})), 0.0);
  EXPECT_NEAR(_pathLength2f(s, points({{0, 0}, {3, 4}, {3, 4}, {6, 8}})), 10.0, 1e-12);
  EXPECT_LT(_pathLength2f(s, _newVecAlign(s, t::Float, 2, 2, 0)), 0.0);
  EXPECT_NE(_errStr(s), nullptr);
}

TEST_F(KravikEdgeMatchTest, NormalsAreSteppedEvenlyWithUnitNormalsOfTheirEdge) {
  void* square = points({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
  struct Case {
    bool closed;
    int n;
    XYf p[3];  // points 0, 1 and the last
    XYf d[3];
  };
  const Case cases[] = {
      // closed: spacing 40 / 8 = 5, corners take the edge starting there
      {true, 8, {{0, 0}, {0, 5}, {5, 0}}, {{-1, 0}, {-1, 0}, {0, -1}}},
      // open: 30 / 3 = 10, both ends included, the end keeps the last edge's normal
      {false, 4, {{0, 0}, {0, 10}, {10, 0}}, {{-1, 0}, {0, 1}, {1, 0}}},
      {false, 1, {{0, 0}, {0, 0}, {0, 0}}, {{-1, 0}, {-1, 0}, {-1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.closed ? "closed " : "open ") + std::to_string(c.n));
    void* v = c.closed ? _stepPolygonNormals2f(s, square, c.n) : _stepPathNormals2f(s, square, c.n);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(vecLen(v), c.n);
    const Lin2f* l = vecData<Lin2f>(v);
    const int idx[3] = {0, std::min(1, c.n - 1), c.n - 1};
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(l[idx[k]].p.x, c.p[k].x, 1e-5);
      EXPECT_NEAR(l[idx[k]].p.y, c.p[k].y, 1e-5);
      EXPECT_NEAR(l[idx[k]].d.x, c.d[k].x, 1e-6);
      EXPECT_NEAR(l[idx[k]].d.y, c.d[k].y, 1e-6);
    }
  }
  // A slanted edge: unit normal, points on the edge, repeated points skipped.
  void* v = _stepPathNormals2f(s, points({{0, 0}, {0, 0}, {30, 40}}), 6);
  ASSERT_NE(v, nullptr);
  for (int i = 0; i < 6; ++i) {
    const Lin2f& l = vecData<Lin2f>(v)[i];
    EXPECT_NEAR(l.p.x, 6.0 * i, 1e-4);
    EXPECT_NEAR(l.p.y, 8.0 * i, 1e-4);
    EXPECT_NEAR(l.d.x, -0.8, 1e-6);
    EXPECT_NEAR(l.d.y, 0.6, 1e-6);
  }
}

TEST_F(KravikEdgeMatchTest, NormalsRefuseBadCountsAndDegenerateOutlines) {
  void* square = points({{0, 0}, {0, 10}, {10, 10}});
  EXPECT_EQ(_stepPolygonNormals2f(s, square, 0), nullptr);
  EXPECT_NE(_errStr(s), nullptr);
  _clearErr(s);
  EXPECT_EQ(_stepPathNormals2f(s, points({{3, 3}, {3, 3}}), 4), nullptr);
  EXPECT_NE(_errStr(s), nullptr);
  _clearErr(s);
  EXPECT_EQ(_stepPathNormals2f(s, _newVecAlign(s, t::Lin2f, 3, 3, 0), 4), nullptr);
  EXPECT_NE(_errStr(s), nullptr);
}

TEST_F(KravikEdgeMatchTest, FillingPeakFindersGrowTheBufferAndMatchTheAllocatingOnes) {
  std::vector<float> prof(60);
  for (int i = 0; i < 60; ++i) prof[static_cast<size_t>(i)] = static_cast<float>(20 * std::sin(0.5 * i));
  void* p = _newVecAlign(s, t::Float, 60, 60, 0);
  std::copy(prof.begin(), prof.end(), vecData<float>(p));
  void* buf = _newVecAlign(s, t::XYf, 0, 2, 0);
  buf = _findPeaks(s, p, 5.0f, buf);
  ASSERT_NE(buf, nullptr);
  void* ref = _findPeaks(s, p, 5.0f);
  ASSERT_EQ(vecLen(buf), vecLen(ref));
  ASSERT_GT(vecLen(buf), 2);
  for (int i = 0; i < vecLen(buf); ++i) {
    EXPECT_EQ(vecData<XYf>(buf)[i].x, vecData<XYf>(ref)[i].x);
    EXPECT_EQ(vecData<XYf>(buf)[i].y, vecData<XYf>(ref)[i].y);
  }
  const int cap = vecCap(buf);
  buf = _findThresholds(s, p, 10.0f, buf);  // emptied and refilled in place
  ASSERT_NE(buf, nullptr);
  EXPECT_EQ(vecLen(buf), vecLen(_findThresholds(s, p, 10.0f)));
  EXPECT_GE(vecCap(buf), cap);
  buf = _findPeaks2(s, p, 5.0f, 1.0f, buf);  // every peak above the maximum
  ASSERT_NE(buf, nullptr);
  EXPECT_EQ(vecLen(buf), 0);
  EXPECT_EQ(_findPeaks(s, p, 5.0f, _newVecAlign(s, t::Float, 0, 4, 0)), nullptr);
}

// An image with a dark-to-light step (rows increasing) at row 20.3 and a weaker light-to-dark
// step at row 40.6.
TEST_F(KravikEdgeMatchTest, TraceLineEdgesFindSubPixelEdgesByPolarityAndPercent) {
  void* img = draw(64, 32, [](int i, int) { return edge(i - 20.3) - 60.0 * 0.5 * (1 + std::erf((i - 40.6) / 1.41)); });
  const Lin2f line{XYf{5, 16}, XYf{50, 0}};  // rows 5 … 55 down column 16
  TraceEdgeSettings es;
  es.base = 1;
  es.count = 0;
  es.differentiation = 2;
  es.threshold = 5;
  struct Case {
    int polarity;
    bool percent;
    std::vector<double> rows;  // expected edge rows
  };
  const Case cases[] = {
      {epAll, false, {20.3, 40.6}},
      {epDarkToLight, false, {20.3}},
      {epLightToDark, false, {40.6}},
      {epAll, true, {20.3}},  // 60 % of the strongest drops the weak one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.polarity * 10 + c.percent);
    es.polarity = c.polarity;
    es.percentActive = c.percent;
    es.percent = 60;
    void* e = _traceLineEdges(s, img, line, 0, 1, 1.0f / 50, es);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(vecLen(e), static_cast<int>(c.rows.size()));
    for (size_t k = 0; k < c.rows.size(); ++k) {
      const XYf q = vecData<XYf>(e)[k];
      EXPECT_NEAR(5 + 50 * q.x, c.rows[k], 0.05);
      EXPECT_EQ(q.y > 0, c.rows[k] < 30);  // rising value is positive
    }
  }
  // Threshold mode: crossings of the level, signed by direction.
  es.polarity = epAll;
  es.percentActive = false;
  es.edgeMode = efThreshold;
  es.threshold = 10;
  void* e = _traceLineEdges(s, img, line, 0, 1, 1.0f / 50, es);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(vecLen(e), 4);
  // An edge mode without meaning and a line wholly outside find nothing, without an error.
  es.edgeMode = 2;
  e = _traceLineEdges(s, img, line, 0, 1, 0.01f, es);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(vecLen(e), 0);
  es.edgeMode = efPeak;
  e = _traceLineEdges(s, img, Lin2f{XYf{-100, -100}, XYf{10, 0}}, 0, 1, 0.01f, es);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(vecLen(e), 0);
  EXPECT_EQ(_errStr(s), nullptr);
  // A profile shorter than the filter has no edge.
  es.base = 5;
  es.count = 3;
  e = _traceLineEdges(s, img, line, 0, 0.1f, 0.05f, es);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(vecLen(e), 0);
  EXPECT_EQ(_traceLineEdges(s, img, line, 0, 1, 0, es), nullptr);
  EXPECT_NE(_errStr(s), nullptr);
}

// The buffer form against the array routine over random lines (inside, crossing the border,
// outside) and settings (widths, filters, modes, polarities, percent and maximum thresholds,
// bad filters and steps): the same edges to the last bit, and false exactly where the array
// routine fails.
TEST_F(KravikEdgeMatchTest, TraceLineEdgesIntoGivesTheArrayRoutinesEdges) {
  void* img = draw(80, 90, [](int i, int j) { return edge(std::hypot(i - 40.0, j - 45.0) - 22.0) + 20 * std::sin(j * 0.3); }, 6.0);
  void* notImage = floats({1, 2, 3});
  std::mt19937 g(5);
  auto u = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(g); };
  auto k = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(g); };
  TraceEdgeBuffers b;
  int failures = 0, found = 0;
  for (int n = 0; n < 4000; ++n) {
    const Lin2f line{XYf{static_cast<float>(u(-20, 100)), static_cast<float>(u(-20, 110))},
                     XYf{static_cast<float>(u(-60, 60)), static_cast<float>(u(-60, 60))}};
    TraceEdgeSettings es;
    es.width = k(0, 2) == 0 ? 0.0f : static_cast<float>(u(0.5, 6));
    es.base = k(0, 30) == 0 ? 0 : k(1, 5);
    es.count = k(0, 3);
    es.differentiation = k(0, 30) == 0 ? -1 : k(0, 3);
    es.edgeMode = k(0, 20) == 0 ? 2 : k(0, 1);
    es.polarity = k(0, 2);
    es.percentActive = k(0, 2) == 0;
    es.percent = static_cast<float>(u(5, 95));
    es.threshold = static_cast<float>(u(1, 30));
    es.maximumActive = k(0, 4) == 0;
    es.maximum = static_cast<float>(u(10, 200));
    es.percentOfValues = k(0, 5) == 0;
    const float step = k(0, 40) == 0 ? 0.0f : static_cast<float>(u(0.002, 0.05));
    const float t0 = static_cast<float>(u(-0.2, 0.3)), t1 = static_cast<float>(u(0.5, 1.2));
    const void* image = k(0, 50) == 0 ? notImage : img;
    SCOPED_TRACE(n);
    void* e = _traceLineEdges(s, image, line, t0, t1, step, es);
    const bool ok = traceLineEdgesInto(image, line, t0, t1, step, es, b);
    ASSERT_EQ(ok, e != nullptr);
    if (!e) {
      ++failures;
      _clearErr(s);
      continue;
    }
    ASSERT_EQ(static_cast<int>(b.edges.size()), vecLen(e));
    found += vecLen(e);
    for (int i = 0; i < vecLen(e); ++i) {
      EXPECT_EQ(std::memcmp(&b.edges[static_cast<size_t>(i)], &vecData<XYf>(e)[i], sizeof(XYf)), 0);
    }
  }
  EXPECT_GT(failures, 50);
  EXPECT_GT(found, 1000);
}

TEST_F(KravikEdgeMatchTest, FindEdgesOverManyLinesGivesOneListPerLine) {
  void* img = draw(64, 64, [](int i, int j) { return edge(std::hypot(i - 32.0, j - 32.0) - 15.0); });
  std::vector<Lin2f> rays;
  for (int k = 0; k < 12; ++k) {
    const double a = 2 * kPi * k / 12;
    rays.push_back(Lin2f{XYf{static_cast<float>(32 + 5 * std::cos(a)), static_cast<float>(32 + 5 * std::sin(a))},
                         XYf{static_cast<float>(20 * std::cos(a)), static_cast<float>(20 * std::sin(a))}});
  }
  void* v = _findEdgesEx2(s, img, lines(rays), 0, 1, 0.05f, 1, 1, 0, 2, efPeak, epDarkToLight, 0, 0, 5, 0, 0);
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(vecLen(v), 12);
  for (int k = 0; k < 12; ++k) {
    const void* e = static_cast<void* const*>(v)[k];
    ASSERT_EQ(vecLen(e), 1);
    EXPECT_NEAR(5 + 20 * vecData<XYf>(e)[0].x, 15.0, 0.1);  // radius 15
  }
  void* w = _findEdgesEx(s, img, lines(rays), 0, 1, 0.05f, 1, 1, 0, 2, efPeak, epLightToDark, 0, 0, 5);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(vecLen(static_cast<void* const*>(w)[0]), 0);
}

// Each differentiation distance is its own filter: on an uneven edge the found edges follow the
// chain of sampling, _smooDiff with that distance and _findPeaks, and differ between 1 and 2.
TEST_F(KravikEdgeMatchTest, FindEdgesFollowTheDifferentiationDistance) {
  const double ramp[] = {0, 0, 0, 10, 40, 100, 100, 100};
  void* img = draw(8, 40, [&](int, int j) { return 20 + ramp[std::clamp(j - 14, 0, 7)]; });
  const Lin2f line{{4, 5}, {0, 30}};
  std::vector<XYf> found[3];
  for (int diff : {1, 2}) {
    void* v = _findEdgesEx(s, img, lines({line}), 0, 1, 1.0f / 30, 0, 1, 0, diff, efPeak, epDarkToLight, 0, 0, 5);
    ASSERT_NE(v, nullptr);
    const void* e = static_cast<void* const*>(v)[0];
    ASSERT_EQ(vecLen(e), 1) << diff;
    found[diff].assign(vecData<XYf>(e), vecData<XYf>(e) + 1);
    // the same chain by hand
    float first = 0, offset = 0, gain = 1;
    void* prof = _bilInterpolateClipWideLin2f(s, img, line, 0, 1, 1.0f / 30, 0, &first);
    ASSERT_NE(prof, nullptr);
    void* sd = _smooDiff(s, prof, 1, 0, diff, &offset, &gain);
    ASSERT_NE(sd, nullptr);
    void* peaks = _findPeaks(s, sd, 5 * gain);
    ASSERT_NE(peaks, nullptr);
    ASSERT_EQ(vecLen(peaks), 1);
    const XYf pk = vecData<XYf>(peaks)[0];
    EXPECT_NEAR(found[diff][0].x, first + (pk.x + offset) / 30, 1e-6) << diff;
    EXPECT_NEAR(found[diff][0].y, pk.y / gain, 1e-4) << diff;
  }
  EXPECT_GT(std::fabs(found[1][0].x - found[2][0].x) * 30, 0.1);  // in samples
  EXPECT_GT(std::fabs(found[1][0].y - found[2][0].y), 5);
}

// Model points on an outline with their normals; the found points are the model points moved
// by a known transform and then slid along the outline, which a fit measured along the
// normals must not see.
struct FitCase {
  const char* name;
  int kind;  // 3, 4, 6, 8
  M33f truth;
};

TEST_F(KravikEdgeMatchTest, EdgeMatchRecoversKnownTransformsAlongTheDirections) {
  const double a = 4 * kPi / 180;
  const float c = static_cast<float>(std::cos(a)), sn = static_cast<float>(std::sin(a));
  const FitCase cases[] = {
      {"rotation and shift", 3, M33f{{c, sn, 0, -sn, c, 0, 2.5f, -1.25f, 1}}},
      {"scales and shift", 4, M33f{{1.05f, 0, 0, 0, 0.97f, 0, -3, 2, 1}}},
      {"affine", 6, M33f{{1.03f, 0.04f, 0, -0.02f, 0.98f, 0, 1.5f, 0.5f, 1}}},
      {"perspective", 8, M33f{{1.02f, 0.01f, 2e-4f, -0.01f, 0.99f, -1e-4f, 1, -2, 1}}},
  };
  // A star-shaped outline round (50, 60), radius 20 ± 6, so the normals point every way.
  std::vector<Lin2f> model;
  std::vector<XYf> found;
  for (const FitCase& fc : cases) {
    SCOPED_TRACE(fc.name);
    model.clear();
    found.clear();
    const int n = 48;
    for (int i = 0; i < n; ++i) {
      const double t = 2 * kPi * i / n, r = 20 + 6 * std::cos(5 * t);
      const double dr = -30 * std::sin(5 * t);  // dr/dt
      const XYf p{static_cast<float>(50 + r * std::cos(t)), static_cast<float>(60 + r * std::sin(t))};
      const double tx = dr * std::cos(t) - r * std::sin(t), ty = dr * std::sin(t) + r * std::cos(t);
      const double tl = std::hypot(tx, ty);
      const XYf nrm{static_cast<float>(ty / tl), static_cast<float>(-tx / tl)};
      model.push_back(Lin2f{p, XYf{3 * nrm.x, 3 * nrm.y}});  // direction length does not matter
      // Moved, then slid along the moved outline's tangent by up to half a unit.
      const XYf q = mulPoint(p, fc.truth);
      const XYf q2 = mulPoint(XYf{static_cast<float>(p.x + 0.01 * tx / tl), static_cast<float>(p.y + 0.01 * ty / tl)},
                              fc.truth);
      const double slide = 50.0 * std::sin(3.0 * i);
      found.push_back(XYf{static_cast<float>(q.x + slide * (q2.x - q.x)), static_cast<float>(q.y + slide * (q2.y - q.y))});
    }
    M33f m{};
    int ok = 0;
    if (fc.kind == 3) ok = _edgeMatch3(m, s, lines(model), points(found), 0, 0);
    else if (fc.kind == 8) ok = _edgeMatch8(m, s, lines(model), points(found));
    else ok = _edgeMatch46(m, s, lines(model), points(found), fc.kind);
    ASSERT_EQ(ok, 1) << (_errStr(s) ? _errStr(s) : "");
    // Compare by where the model points go.
    for (const Lin2f& l : model) {
      const XYf u = mulPoint(l.p, m), v = mulPoint(l.p, fc.truth);
      EXPECT_NEAR(u.x, v.x, 0.01);
      EXPECT_NEAR(u.y, v.y, 0.01);
    }
  }
}

TEST_F(KravikEdgeMatchTest, EdgeMatchNeedsEnoughPairsOfLikeLength) {
  std::vector<Lin2f> model;
  std::vector<XYf> found;
  for (int i = 0; i < 7; ++i) {
    model.push_back(Lin2f{XYf{static_cast<float>(i), static_cast<float>(i * i)}, XYf{1, 0}});
    found.push_back(XYf{static_cast<float>(i) + 0.5f, static_cast<float>(i * i)});
  }
  M33f m{};
  EXPECT_EQ(_edgeMatch8(m, s, lines(model), points(found)), 0);  // 7 of 8
  EXPECT_NE(_errStr(s), nullptr);
  _clearErr(s);
  EXPECT_EQ(_edgeMatch46(m, s, lines({model[0], model[1]}), points({found[0], found[1]}), 6), 0);
  _clearErr(s);
  EXPECT_EQ(_edgeMatch46(m, s, lines(model), points(found), 5), 0);
  _clearErr(s);
  EXPECT_EQ(_edgeMatch3(m, s, lines(model), points({found[0], found[1]}), 0, 0), 0);
  _clearErr(s);
  // Two pairs fix only two of three parameters: the smallest move that satisfies both.
  ASSERT_EQ(_edgeMatch3(m, s, lines({Lin2f{{0, 0}, {1, 0}}, Lin2f{{0, 10}, {1, 0}}}),
                        points({XYf{0.5f, 0}, XYf{0.5f, 10}}), 0, 0),
            1);
  EXPECT_NEAR(m.m[6], 0.5, 1e-5);
  EXPECT_NEAR(m.m[7], 0.0, 1e-5);
  EXPECT_NEAR(m.m[1], 0.0, 1e-5);
}

TEST_F(KravikEdgeMatchTest, AlongANearlyStraightOutlineTheFitDoesNotSlide) {
  // A vertical outline tilted by 1e-4 rad, its edges found two units to the left with
  // a hundredth of noise: the shift along the outline is not determined and stays put.
  std::vector<Lin2f> model;
  std::vector<XYf> found;
  for (int i = 0; i < 45; ++i) {
    const float y = 20.0f + 2.5f * static_cast<float>(i);
    const XYf d{-20.0f, 0.002f};
    model.push_back(Lin2f{XYf{52.0f + 1e-4f * y, y}, d});
    found.push_back(XYf{50.0f + 1e-4f * y + 0.01f * static_cast<float>(std::sin(7.0 * i)), y});
  }
  M33f m{};
  for (int kind : {3, 4, 6}) {
    SCOPED_TRACE(kind);
    const int ok = kind == 3 ? _edgeMatch3(m, s, lines(model), points(found), 0, 0)
                             : _edgeMatch46(m, s, lines(model), points(found), kind);
    ASSERT_EQ(ok, 1) << (_errStr(s) ? _errStr(s) : "");
    for (const Lin2f& l : model) {
      const XYf u = mulPoint(l.p, m);
      EXPECT_NEAR(u.x, l.p.x - 2, 0.05);
      EXPECT_NEAR(u.y, l.p.y, 0.05);
    }
  }
}

}  // namespace
