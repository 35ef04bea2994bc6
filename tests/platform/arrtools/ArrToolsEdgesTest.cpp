#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/arrtools/ArrToolsEdges.h"
#include "platform/kravik/KravikCalib.h"
#include "tests/platform/arrtools/ArrToolsEdgeFixture.h"

namespace arrtools::test {
namespace {

constexpr XYf kCentre{80, 80};

// The base line's start for a comb of length len centred on kCentre at angle a.
XYf StartFor(double a, float len) {
  const double r = a * kPi / 180;
  return {static_cast<float>(kCentre.x - len / 2 * std::cos(r)), static_cast<float>(kCentre.y - len / 2 * std::sin(r))};
}

class EdgeFinderTest : public TEdgeScene {};

// A dark band across the comb, the edges tilted by `tilt` against the base line: the positions
// are where the middle normal crosses them.
TEST_F(EdgeFinderTest, BandEdgesAtSubPixelPositions) {
  struct Case {
    double angle, tilt, c1, c2;
  };
  for (const Case& c : {Case{0, 0, -3.3, 4.15}, Case{90, 0, -6.75, 2.4}, Case{30, 0, 1.2, 8.9}, Case{-45, 0, -9.45, -2.05},
                        Case{90, 4, -3.3, 4.15}, Case{180, 0, 0.5, 5.5}}) {
    SCOPED_TRACE(testing::Message() << c.angle << " tilt " << c.tilt);
    const double edgeNormal = c.angle + 90 + c.tilt;
    void* img = Across(160, 160, kCentre, edgeNormal, [&](double d) { return Band(d, c.c1, c.c2); });
    void* tree = edgeFinder(s, Comb(img, StartFor(c.angle, 60), c.angle, 60, 21, -20, 20).F("minSeparation", 3).Build());
    ASSERT_TRUE(tree) << Error();
    const std::vector<float> pos = Values<float>(tree, "measurements.edgePositions");
    const std::vector<float> grad = Values<float>(tree, "measurements.gradients");
    ASSERT_EQ(pos.size(), 2u);
    const double k = std::cos(c.tilt * kPi / 180);
    EXPECT_NEAR(pos[0], c.c1 / k, 0.05);
    EXPECT_NEAR(pos[1], c.c2 / k, 0.05);
    EXPECT_LT(grad[0], -40);  // light to dark along the trace lines
    EXPECT_GT(grad[1], 40);
    const std::vector<XYf> low = Values<XYf>(tree, "measurements.lowBands");
    ASSERT_EQ(low.size(), 1u);
    EXPECT_NEAR(low[0].y - low[0].x, (c.c2 - c.c1) / k, 0.07);
    EXPECT_TRUE(Values<XYf>(tree, "measurements.highBands").empty());
    // the middle normal through the comb's centre, unit direction
    const std::vector<Lin2f> normal = Values<Lin2f>(tree, "measurements.baseMiddleNormal");
    ASSERT_EQ(normal.size(), 1u);
    EXPECT_NEAR(normal[0].p.x, kCentre.x, 1e-3);
    EXPECT_NEAR(normal[0].p.y, kCentre.y, 1e-3);
    EXPECT_NEAR(std::hypot(normal[0].d.x, normal[0].d.y), 1, 1e-5);
    for (const char* child : {"scanRect", "baseLine", "baseMiddleNormal", "traceLines", "traceLineSamples", "edgePointClusters",
                              "edgePoints", "lowWidthLines", "lowCenterPoints"})
      EXPECT_TRUE(Child(tree, std::string("visualization.") + child)) << child;
    EXPECT_EQ(vecLen(Child(tree, "visualization.traceLines")), 21);
    EXPECT_EQ(vecLen(Child(tree, "visualization.edgePoints")), 42);
    EXPECT_TRUE(Child(tree, "visualization.traceLineSamples.filtered"));
  }
}

TEST_F(EdgeFinderTest, BandsAlternateAndCoverageFilters) {
  // three dark bands on light: five light-dark transitions bound two light bands between them
  void* img = Across(160, 160, kCentre, 180, [](double d) { return Band(d, -15.5, -10.2) + Band(d, -3.7, 2.6) + Band(d, 9.1, 14.3) - 400; });
  TParams q = Comb(img, StartFor(90, 60), 90, 60, 11, -20, 20);
  void* tree = edgeFinder(s, q.F("minSeparation", 2).Build());
  ASSERT_TRUE(tree) << Error();
  const std::vector<float> pos = Values<float>(tree, "measurements.edgePositions");
  ASSERT_EQ(pos.size(), 6u);
  const double expect[] = {-15.5, -10.2, -3.7, 2.6, 9.1, 14.3};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(pos[static_cast<size_t>(i)], expect[i], 0.05) << i;
  EXPECT_EQ(Values<XYf>(tree, "measurements.lowBands").size(), 3u);
  const std::vector<XYf> high = Values<XYf>(tree, "measurements.highBands");
  ASSERT_EQ(high.size(), 2u);
  EXPECT_NEAR(high[0].x, -10.2, 0.05);
  EXPECT_NEAR(high[0].y, -3.7, 0.05);
  EXPECT_EQ(vecLen(Child(tree, "visualization.highCenterPoints")), 2);
  EXPECT_EQ(vecLen(Child(tree, "visualization.edgePointClusters")), 6);
  // an edge on only half of the comb: kept with a coverage of 0.4, dropped with 0.8
  void* half = draw(160, 160, [](int i, int j) { return j < 80 ? Rise(i - 80.5, 0) : 120.0; });
  for (auto [coverage, count] : {std::pair{0.4f, 1u}, std::pair{0.8f, 0u}}) {
    void* t = edgeFinder(s, Comb(half, StartFor(90, 60), 90, 60, 11, -20, 20).F("minClusterFraction", coverage).Build());
    ASSERT_TRUE(t) << Error();
    EXPECT_EQ(Values<float>(t, "measurements.edgePositions").size(), count) << coverage;
  }
  // no edge at all: a tree with empty measurements
  void* flat = draw(160, 160, [](int, int) { return 90.0; });
  void* none = edgeFinder(s, Comb(flat, StartFor(0, 60), 0, 60, 11, -20, 20).Build());
  ASSERT_TRUE(none);
  EXPECT_TRUE(Values<float>(none, "measurements.edgePositions").empty());
  EXPECT_TRUE(Child(none, "measurements.baseMiddleNormal"));
}

// Threshold crossings of a smoothed grey profile (no differentiation), as the wafer search uses.
TEST_F(EdgeFinderTest, ThresholdCrossingsOfGreyValues) {
  void* img = Across(160, 160, kCentre, 90, [](double d) { return Rise(d, 2.25, 20, 180); });
  TParams q = Comb(img, StartFor(0, 60), 0, 60, 11, -20, 20, 1, 100);
  void* tree = edgeFinder(s, q.U("differentiation", 0).U("smoothCount", 0).Build());
  ASSERT_TRUE(tree) << Error();
  const std::vector<float> pos = Values<float>(tree, "measurements.edgePositions");
  ASSERT_EQ(pos.size(), 1u);
  EXPECT_NEAR(pos[0], 2.25, 0.05);  // the grey value 100 lies halfway up the step
  EXPECT_FLOAT_EQ(Float(tree, "measurements.gradients"), 100);
}

TEST_F(EdgeFinderTest, LocalUnitsThroughTheSystemAndACalibration) {
  void* img = Across(160, 160, kCentre, 180, [](double d) { return Band(d, -4.2, 3.35); });
  // local = pixels · 0.5: the comb is given in local units
  const M33f half{{0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 1}};
  TParams q(s);
  const XYf p = StartFor(90, 60);
  const float id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  M33f one;
  std::copy(id, id + 9, one.m);
  q.Add(img, "image").Add(_newCalibration(s, one, one, nullptr), nullptr).M("toObj", half);
  q.L("baseLine", Lin2f{{p.x / 2, p.y / 2}, {0, 1}}).F("combStart", 0).F("combStop", 30).F("combStep", 3);
  q.F("start", -10).F("stop", 10).F("step", 0.5f).F("threshold", 10).F("minSeparation", 1);
  void* tree = edgeFinder(s, q.Build());
  ASSERT_TRUE(tree) << Error();
  const std::vector<float> pos = Values<float>(tree, "measurements.edgePositions");
  ASSERT_EQ(pos.size(), 2u);
  EXPECT_NEAR(pos[0], -4.2 / 2, 0.025);
  EXPECT_NEAR(pos[1], 3.35 / 2, 0.025);
  const std::vector<XYf> rect = Values<XYf>(tree, "visualization.scanRect");
  ASSERT_EQ(rect.size(), 4u);
  EXPECT_NEAR(rect[0].x, 100, 1e-3);  // pixels again: the corner at s = −10 local, 20 pixels
}

class EdgeRoutineErrors : public TEdgeScene {};

// Bad combs fail with their error text and no result; none of them crashes.
TEST_F(EdgeRoutineErrors, BadCombsFailClearly) {
  void* img = draw(60, 60, [](int i, int) { return i < 30 ? 40.0 : 200.0; });
  struct Case {
    const char* what;
    std::function<void(TParams&)> change;
    const char* error;
  };
  const Case cases[] = {
      {"outside", [](TParams& q) { q.L("baseLine", Lin2f{{500, 500}, {0, 1}}); }, "Comb outside image"},
      {"reversed", [](TParams& q) { q.F("combStop", -5); }, "Wrong ROI size"},
      {"flat trace", [](TParams& q) { q.F("stop", -20); }, "Wrong ROI size"},
      {"no step", [](TParams& q) { q.F("step", 0); }, "Wrong ROI size"},
      {"zero base", [](TParams& q) { q.L("baseLine", Lin2f{{30, 5}, {0, 0}}); }, "Wrong ROI size"},
      {"many lines", [](TParams& q) { q.F("combStep", 1e-5f); }, "Buffer overflow"},
      {"long lines", [](TParams& q) { q.F("step", 1e-6f); }, "Buffer overflow"},
  };
  using Routine = void* (*)(ArrState, const void*);
  for (Routine r : {&edgeFinder, &lineEdgeFinder, &lineEdgeCaliper, &lineEdgeFaults})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      TParams q(s);
      q.Add(img, "image").M("toObj", Identity());
      q.L("baseLine", Lin2f{{30, 5}, {0, 1}}).F("combStart", 0).F("combStop", 50).F("combStep", 5);
      q.F("start", -20).F("stop", 20).F("step", 1);
      c.change(q);
      EXPECT_EQ(r(s, q.Build()), nullptr);
      EXPECT_NE(Error().find(c.error), std::string::npos) << Error();
      _clearErr(s);
    }
  // a comb reaching the image only in part still measures
  TParams part(s);
  part.Add(img, "image").L("baseLine", Lin2f{{30, -40}, {0, 1}}).F("combStart", 0).F("combStop", 60).F("combStep", 5);
  void* tree = edgeFinder(s, part.F("start", -20).F("stop", 20).Build());
  ASSERT_TRUE(tree) << Error();
  EXPECT_EQ(Values<float>(tree, "measurements.edgePositions").size(), 1u);
}

class LineEdgeFinderTest : public TEdgeScene {};

TEST_F(LineEdgeFinderTest, LinesOfBothPolaritiesInOrder) {
  for (double angle : {0.0, 90.0, 25.0}) {
    SCOPED_TRACE(angle);
    // a weak falling edge on most of the comb (its end halfway between two trace lines), a
    // strong rising one over all of it
    const double r = (angle + 90) * kPi / 180;
    const XYf m{static_cast<float>(std::cos(r)), static_cast<float>(std::sin(r))};
    const XYf d{m.y, -m.x};
    void* img = draw(160, 160, [&](int i, int j) {
      const double s0 = (i - kCentre.x) * m.x + (j - kCentre.y) * m.y, u = (i - kCentre.x) * d.x + (j - kCentre.y) * d.y;
      return u > -15 ? 120 - 80 * Phi(s0 + 5.35) + 160 * Phi(s0 - 4.7) : Rise(s0, 4.7);
    }, 0.5);
    TParams q = Comb(img, StartFor(angle, 60), angle, 60, 11, -15, 15);
    void* tree = lineEdgeFinder(s, q.U("width", 3).F("fitTolerance", 1).F("goodFraction", 0.3f).F("risk", 1e-5f).Build());
    ASSERT_TRUE(tree) << Error();
    const std::vector<Lin2f> lines = Values<Lin2f>(tree, "measurements.lines");
    const std::vector<float> grad = Values<float>(tree, "measurements.gradients");
    const std::vector<float> frac = Values<float>(tree, "measurements.fitFraction");
    const std::vector<float> noise = Values<float>(tree, "measurements.fitNoise");
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(grad.size(), 2u);
    EXPECT_GT(grad[0], 0);  // the full-length rising edge first
    EXPECT_LT(grad[1], 0);
    EXPECT_NEAR(frac[0], 1, 0.01);
    EXPECT_NEAR(frac[1], 8.0 / 11, 0.01);
    EXPECT_LT(noise[0], 0.1);
    for (int k = 0; k < 2; ++k) {
      // the fitted line where it passes the comb's centre, and its angle, against the drawn edge
      const Lin2f& l = lines[static_cast<size_t>(k)];
      const double c = k == 0 ? 4.7 : -5.35;
      auto off = [&](double x, double y) { return (x - kCentre.x) * m.x + (y - kCentre.y) * m.y - c; };
      const double d0 = off(l.p.x, l.p.y), d1 = off(l.p.x + l.d.x, l.p.y + l.d.y);
      const double len2 = static_cast<double>(l.d.x) * l.d.x + static_cast<double>(l.d.y) * l.d.y;
      const double tc = ((kCentre.x - l.p.x) * l.d.x + (kCentre.y - l.p.y) * l.d.y) / len2;
      EXPECT_NEAR(d0 + tc * (d1 - d0), 0, 0.05) << k;
      EXPECT_NEAR(std::atan((d1 - d0) / std::sqrt(len2)) * 180 / kPi, 0, 0.05) << k;
    }
    EXPECT_EQ(vecLen(Child(tree, "visualization.fittedEdgePoints")), 2);
    EXPECT_EQ(vecLen(Child(tree, "visualization.edgeLines")), 2);
    EXPECT_EQ(vecLen(Child(tree, "visualization.edgePointClusters")), 3);  // per line, then the rest
    // one edge per trace line, the strongest: the weak falling edge is gone
    void* one = lineEdgeFinder(s, Comb(img, StartFor(angle, 60), angle, 60, 11, -15, 15).U("maxEdges", 1).F("goodFraction", 0.3f).Build());
    ASSERT_TRUE(one) << Error();
    EXPECT_EQ(Values<Lin2f>(one, "measurements.lines").size(), 1u);
  }
}

class CaliperTest : public TEdgeScene {};

TEST_F(CaliperTest, WidthCentreAndAnglesOfABand) {
  struct Case {
    double angle, tilt, c1, c2;
    int polarity;
  };
  for (const Case& c : {Case{0, 0, -6.15, 5.3, 2}, Case{90, 0, -4.5, 7.25, 0}, Case{35, 3, -8.05, 3.6, 2}, Case{90, -2.5, -5.5, 5.5, 2}}) {
    SCOPED_TRACE(testing::Message() << c.angle << " tilt " << c.tilt);
    void* img = Across(160, 160, kCentre, c.angle + 90 + c.tilt, [&](double d) { return Band(d, c.c1, c.c2); }, 0.5);
    TParams q = Comb(img, StartFor(c.angle, 50), c.angle, 50, 21, -15, 15);
    q.U("width", 3);  // averaged across, the sampling's sub-pixel phase no longer tilts the lines
    void* tree = lineEdgeCaliper(s, q.U("polarity", static_cast<uint32_t>(c.polarity)).F("fitTolerance", 1).F("goodFraction", 0.5f).F("risk", 1e-5f).Build());
    ASSERT_TRUE(tree) << Error();
    const double k = std::cos(c.tilt * kPi / 180);
    EXPECT_NEAR(Float(tree, "measurements.width"), c.c2 - c.c1, 0.05);
    EXPECT_NEAR(Float(tree, "measurements.center"), (c.c1 + c.c2) / 2 / k, 0.05);
    EXPECT_NEAR(Float(tree, "measurements.parallelity"), 0, 0.05);
    EXPECT_NEAR(Float(tree, "measurements.parallelityAngle") * 180 / kPi, 0, 0.05);
    EXPECT_NEAR(Float(tree, "measurements.baseLineAngle") * 180 / kPi, c.tilt, 0.05);
    const std::vector<Lin2f> lines = Values<Lin2f>(tree, "measurements.lines");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Values<float>(tree, "measurements.fitNoise").size(), 2u);
    EXPECT_EQ(Values<Lin2f>(tree, "measurements.middleLine").size(), 1u);
    for (const char* v : {"edgeLines", "bandLine", "widthLine", "centerPoint", "leftTraceLineSamples", "rightTraceLineSamples"})
      EXPECT_TRUE(Child(tree, std::string("visualization.") + v)) << v;
    // "traceLineSamples" 0 leaves the sample polylines out and nothing else
    void* bare = lineEdgeCaliper(s, q.U("traceLineSamples", 0).Build());
    ASSERT_TRUE(bare) << Error();
    EXPECT_FALSE(Child(bare, "visualization.leftTraceLineSamples"));
    EXPECT_FALSE(Child(bare, "visualization.rightTraceLineSamples"));
    EXPECT_EQ(vecLen(Child(bare, "visualization")), vecLen(Child(tree, "visualization")) - 2);
    EXPECT_EQ(Values<float>(bare, "measurements.width"), Values<float>(tree, "measurements.width"));
    EXPECT_EQ(Values<Lin2f>(bare, "visualization.edgeLines").size(), 2u);
  }
}

TEST_F(CaliperTest, WedgeAndPolarity) {
  // edges at ±4° against the base line, crossing its normal at −5 and +6
  const double a = 90;
  auto img = draw(160, 160, [&](int i, int j) {
    const double u = (j - kCentre.y), s0 = -(i - kCentre.x);  // base along the columns, normal towards lower rows
    const double e1 = -5 + std::tan(4 * kPi / 180) * u, e2 = 6 - std::tan(4 * kPi / 180) * u;
    return 40 + 160 * (Phi(e1 - s0) + Phi(s0 - e2));  // light outside, dark inside
  });
  void* tree = lineEdgeCaliper(s, Comb(img, StartFor(a, 40), a, 40, 21, -15, 15).U("polarity", 2).Build());
  ASSERT_TRUE(tree) << Error();
  // widths along the first and last trace line (u = −20, +20): 11 ∓ 2·20·tan 4° … their difference
  EXPECT_NEAR(Float(tree, "measurements.parallelity"), 4 * 20 * std::tan(4 * kPi / 180), 0.06);
  EXPECT_NEAR(Float(tree, "measurements.parallelityAngle") * 180 / kPi, -8, 0.05);
  EXPECT_NEAR(Float(tree, "measurements.center"), 0.5, 0.05);
  // light to dark outward finds no such edges: no measurement
  void* none = lineEdgeCaliper(s, Comb(img, StartFor(a, 40), a, 40, 21, -15, 15).U("polarity", 1).Build());
  ASSERT_TRUE(none) << Error();
  EXPECT_FALSE(Child(none, "measurements.width"));
  EXPECT_TRUE(Child(none, "visualization.traceLines"));
}

class EdgeFaultsTest : public TEdgeScene {
 protected:
  // A rising edge at s = 0 with the base line along the columns (angle 90) or the rows (0), its
  // position shifted by shift(u) along the trace lines, and no edge where flat(u).
  template <class Shift, class Flat>
  void* Edge(double angle, Shift shift, Flat flat) {
    return draw(160, 160, [&](int i, int j) {
      const double u = angle == 90 ? j - kCentre.y + 30 : i - kCentre.x + 30;  // base position from the comb's start
      const double s0 = angle == 90 ? -(i - kCentre.x) : (j - kCentre.y);
      if (flat(u)) return 120.0;
      return Rise(s0, shift(u));
    });
  }
  void* Run(void* img, double angle, bool interpolate, int findFirst = 0) {
    TParams q = Comb(img, StartFor(angle, 60), angle, 60, 61, -10, 10);
    q.U("findFirst", static_cast<uint32_t>(findFirst)).U("doInterpolate", interpolate ? 1 : 0).U("polarity", 2);
    q.F("fitTolerance", 0.5f).F("goodFraction", 0.5f).F("risk", 1e-5f);
    q.Us("activationFlags", {1, 1, 1, 0}).Fs("faultThresholds", {2, -1.5f, 2, 1}).Fs("faultLengthThresholds", {5, 2, 15, 0});
    return lineEdgeFaults(s, q.Build());
  }
};

TEST_F(EdgeFaultsTest, FaultsInTheirClasses) {
  for (double angle : {90.0, 0.0}) {
    SCOPED_TRACE(angle);
    // a rest 3 out over traces 21…30, a cut 2 in over traces 40…43
    void* img = Edge(angle, [](double u) { return u > 20.5 && u < 30.5 ? 3.0 : u > 39.5 && u < 43.5 ? -2.0 : 0.0; },
                     [](double) { return false; });
    void* tree = Run(img, angle, false);
    ASSERT_TRUE(tree) << Error();
    const std::vector<uint32_t> counts = Values<uint32_t>(tree, "measurements.faultCounts");
    ASSERT_EQ(counts.size(), 4u);
    EXPECT_EQ(counts[0], 1u);  // 10 long > 5
    EXPECT_EQ(counts[1], 1u);  // the cut: 4 long > 2
    EXPECT_EQ(counts[2], 0u);  // 10 is not more than 15
    EXPECT_EQ(counts[3], 0u);  // inactive
    EXPECT_EQ(Values<uint32_t>(tree, "measurements.nFaults")[0], 2u);
    const std::vector<float> areas = Values<float>(tree, "measurements.maxFaultAreas");
    EXPECT_NEAR(areas[0], 30, 0.5);
    EXPECT_NEAR(areas[1], 8, 0.5);
    EXPECT_EQ(Values<uint32_t>(tree, "measurements.missingEdges")[0], 0u);
    EXPECT_NEAR(Float(tree, "measurements.fitFraction"), 47.0 / 61, 0.02);
    EXPECT_LT(Float(tree, "measurements.fitNoise"), 0.05);
    EXPECT_EQ(vecLen(Child(tree, "visualization.faultPoints")), 14);
    const Lin2f line = Values<Lin2f>(tree, "measurements.line")[0];
    EXPECT_NEAR(std::hypot(line.d.x, line.d.y), 60, 0.05);
  }
}

// Missing edge points split a fault; interpolated they close it again and are counted in it.
TEST_F(EdgeFaultsTest, MissingPointsAndInterpolation) {
  void* img = Edge(90, [](double u) { return u > 20.5 && u < 30.5 ? 3.0 : 0.0; }, [](double u) { return u > 23.5 && u < 25.5; });
  void* plain = Run(img, 90, false);
  ASSERT_TRUE(plain) << Error();
  EXPECT_EQ(Values<uint32_t>(plain, "measurements.missingEdges")[0], 2u);
  EXPECT_EQ(Values<uint32_t>(plain, "measurements.faultCounts")[0], 0u);  // runs of 3 and 5 are not more than 5
  EXPECT_EQ(vecLen(Child(plain, "visualization.missingPoints")), 2);
  void* filled = Run(img, 90, true);
  ASSERT_TRUE(filled) << Error();
  EXPECT_EQ(Values<uint32_t>(filled, "measurements.faultCounts")[0], 1u);
  EXPECT_EQ(Values<uint32_t>(filled, "measurements.interpolatedEdges")[0], 2u);
  // first-edge search takes the same points on a single edge
  void* first = Run(img, 90, true, 1);
  ASSERT_TRUE(first) << Error();
  EXPECT_EQ(Values<uint32_t>(first, "measurements.faultCounts")[0], 1u);
  // no edge at all: only the missing count
  void* flat = draw(160, 160, [](int, int) { return 90.0; });
  void* none = Run(flat, 90, true);
  ASSERT_TRUE(none) << Error();
  EXPECT_EQ(Values<uint32_t>(none, "measurements.missingEdges")[0], 61u);
  EXPECT_FALSE(Child(none, "measurements.line"));
}

}  // namespace
}  // namespace arrtools::test
