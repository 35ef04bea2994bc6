#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/arrtools/ArrToolsSawMarks.h"
#include "platform/arrtools/ArrToolsShadows.h"
#include "tests/platform/arrtools/ArrToolsEdgeFixture.h"
#include "tests/support/TempDir.h"

namespace arrtools::test {
namespace {

// Shadows in a local system of 0.1 mm pixels (local = pixel · 0.1).  Shade k lies at the row
// offset o_k above the first line's row, each `width` wide; a surface of height h(s) (mm, s the
// position along the line) moves shade k by h(s)·(lampDist + o_k)/lampHeight towards lower rows.
class SawMarkScene : public TEdgeScene {
 protected:
  static constexpr double kPx = 0.1;
  void* Shadows(int rows, int cols, double lineRow, double lineCol0, const std::vector<double>& offsets, double width,
                const std::function<double(double)>& h, double lampHeight, double lampDist, double noise = 0.5,
                const std::function<bool(int, double)>& hidden = {}) {
    return draw(rows, cols, [=](int i, int j) {
      const double x = i * kPx, s = j * kPx - lineCol0 * kPx;
      double v = 200;
      for (size_t k = 0; k < offsets.size(); ++k) {
        if (hidden && hidden(static_cast<int>(k), s)) continue;
        const double c = lineRow * kPx - offsets[k] - h(s) * (lampDist + offsets[k]) / lampHeight;
        v -= 150 * (Phi((x - (c - width / 2)) / kPx) - Phi((x - (c + width / 2)) / kPx));
      }
      return v;
    }, noise);
  }
  static M33f Scale() { return M33f{{0.1f, 0, 0, 0, 0.1f, 0, 0, 0, 1}}; }
  // Glass bar shades: four bars 0.5 mm apart, 0.3 mm wide, along row 80 from column 30.
  TParams Bars(void* img, float length = 40) {
    TParams q(s);
    q.Add(img, "image1").L("line1", Lin2f{{8, 3}, {0, length}}).Us("linePosActive", {0, 0}).Fs("linePos", {0, 0});
    q.M("pinWaf", Scale()).M("pinWaf2", Scale()).U("nonLinearRef2", 0).U("nGroupLines", 4).F("lineStep", 0.5f).F("barWidth", 0.3f);
    q.F("lampHeight", 100).F("lampDist", 225).F("edgeMargin", 3).U("useGainCorr", 0).F("gainCorr", 1).F("traceStart", 1).F("traceEnd", 1);
    q.U("smoothing", 2).F("gradientThreshold", 10).F("wallStartPix", -3).F("wallEndPix", 3).F("surfaceProfileOverlayGain", 100);
    q.F("surfaceProfileOverlayPosition", 1).U("profileFilter", 0).U("filterType", 0).U("notchFilter", 0).F("notchFactor", 0.95f);
    q.U("leftEdgeJumps", 1).U("rightEdgeJumps", 1).F("jumpCountThreshold", 0.01f).Fs("jumpWidth", {1, 2, 0});
    q.F("minShadePix", 0).F("maxShadePix", 3.4e38f).I("shadeWidthNeighb", 0).I("extNeighb", 0).F("maxGradient", 3.4e38f);
    q.I("maxGradientNeighb", 0).I("minValidWalls", 4).I("corrMinValidWalls", 4).I("corrMinSamples", 10).I("jumpReportCount", 5);
    q.F("jumpMinGrad", 0).F("jumpMinCorr", 0).I("jumpMaxInvalid", 10000).I("jumpExtraNeighb", 0);
    q.U("showRawEdges", 1).U("showEdges", 1).U("showProfile", 1).Text("saveFile", "");
    return q;
  }
  float At(const void* tree, const char* path, int row, int col) {
    const void* m = Child(tree, path);
    EXPECT_TRUE(m) << path;
    return m ? matrRow<float>(m, row)[col] : NAN;
  }
};

const std::vector<double> kBars = {0, 0.5, 1.0, 1.5};

TEST_F(SawMarkScene, BarShadesMeasureAStep) {
  // a step of 20 µm at 20 mm: every shade moves by 0.45 pixels there
  auto step = [](double s) { return s > 20 ? 0.02 : 0.0; };
  void* img = Shadows(120, 480, 80, 30, kBars, 0.3, step, 100, 225);
  void* tree = findWaferSawMarks3(s, Bars(img).Build());
  ASSERT_TRUE(tree) << Error();
  EXPECT_EQ(Values<uint32_t>(tree, "validJumpCount")[0], 5u);
  EXPECT_NEAR(At(tree, "centralJumpMax", 0, 0), 0.02, 0.002);
  EXPECT_NEAR(At(tree, "centralJumpPos", 0, 0), 20, 0.1);
  EXPECT_NEAR(At(tree, "centralJumpGradient", 0, 0), 20, 2);  // 20 µm over a window of 1 mm
  EXPECT_NEAR(At(tree, "centralJumpFactor", 0, 0), 2, 0.2);
  EXPECT_NEAR(At(tree, "centralJumpStepval", 0, 0), 1, 0.1);
  EXPECT_GT(At(tree, "centralJumpCorr", 0, 0), 0.8);
  EXPECT_LT(At(tree, "centralJumpMax", 0, 1), 0.005);  // the others are noise
  EXPECT_NEAR(At(tree, "centralJumpMax", 1, 0), 0.02, 0.002);  // the 2 mm window too
  EXPECT_EQ(Values<uint32_t>(tree, "centralJumpCount")[0], 1u);
  EXPECT_EQ(Values<uint32_t>(tree, "validJumpCount")[2], 0u);  // window 3 is off
  EXPECT_NEAR(Float(tree, "sawMarkAmplitude"), 0.02, 0.005);  // the range takes the noise's extremes
  EXPECT_LT(Float(tree, "edgeJumpMax", 0), 0.004);
  EXPECT_EQ(Values<uint32_t>(tree, "nInvalid")[0], 0u);
  EXPECT_EQ(Values<uint32_t>(tree, "nExtrapolated")[0], 0u);
  EXPECT_LT(Float(tree, "noiseLevel"), 2);
  // the profile steps by 20 µm, less the slope of the walls' straight fits (1.5 Δ over the
  // 40 mm, 0.075 Δ over the 2 mm compared here)
  const std::vector<float> p = Values<float>(tree, "surfaceProfile");
  ASSERT_GT(p.size(), 390u);
  EXPECT_NEAR(p[210] - p[190], 0.02 * (1 - 0.075), 0.002);
  // the first shade's middle line runs along the first line (the step tilts it a little)
  const Lin2f fitted = Values<Lin2f>(tree, "fittedLine")[0];
  EXPECT_NEAR(fitted.p.x, 8, 0.05);
  EXPECT_NEAR(fitted.d.y, 40, 0.05);
  for (const char* v : {"ROI", "rawCenters", "negWalls", "posWalls", "surfaceProfileOverlay", "centralJumpMaxPt1", "samples"})
    EXPECT_TRUE(Child(tree, v)) << v;
  EXPECT_EQ(vecLen(Child(tree, "samples")), 3);
}

// The jump's factor and stepval tell its shape: about 2 and 1 for a step, about 1 and 0 for a
// saw mark narrower than the window; a slope gives more than a step (4 and 2 were it straight;
// the walls' straight fits and its curvature take some of that), beyond what the classification
// calls a slope (factor > 1.3 and stepval > 1.1).
TEST_F(SawMarkScene, SlopesStepsAndSawMarks) {
  struct Case {
    const char* what;
    std::function<double(double)> h;
    double factorMin, factorMax, stepMin, stepMax;
  };
  const Case cases[] = {
      {"step", [](double s) { return s > 20 ? 0.03 : 0.0; }, 1.7, 2.3, 0.8, 1.05},
      {"slope", [](double s) { return 0.03 * (1 + std::tanh((s - 20) / 4)); }, 2.5, 4.5, 1.4, 2.3},
      {"saw mark", [](double s) { return std::fabs(s - 20) < 0.25 ? 0.03 : 0.0; }, 0.7, 1.3, -0.25, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    void* tree = findWaferSawMarks3(s, Bars(Shadows(120, 480, 80, 30, kBars, 0.3, c.h, 100, 225, 0.3)).Build());
    ASSERT_TRUE(tree) << Error();
    const float factor = At(tree, "centralJumpFactor", 0, 0), stepval = At(tree, "centralJumpStepval", 0, 0);
    EXPECT_GE(factor, c.factorMin);
    EXPECT_LE(factor, c.factorMax);
    EXPECT_GE(stepval, c.stepMin);
    EXPECT_LE(stepval, c.stepMax);
  }
}

// Walls that vanish over a stretch are filled in, counted and make the positions without enough
// walls invalid; the neighbour rules widen that.
TEST_F(SawMarkScene, MissingWallsAndInvalidation) {
  auto flat = [](double) { return 0.0; };
  // bars 0 and 1 are missing between 10 and 12 mm: only two walls are left there
  void* img = Shadows(120, 480, 80, 30, kBars, 0.3, flat, 100, 225, 0.5, [](int k, double s) { return k < 2 && s > 10 && s < 12; });
  void* tree = findWaferSawMarks3(s, Bars(img).I("minValidWalls", 6).Build());
  ASSERT_TRUE(tree) << Error();
  const uint32_t invalid = Values<uint32_t>(tree, "nInvalid")[0];
  EXPECT_NEAR(static_cast<double>(invalid), 20, 3);  // 2 mm of 0.1 mm positions
  EXPECT_NEAR(static_cast<double>(Values<uint32_t>(tree, "nExtrapolated")[0]), 4 * 20, 8);
  EXPECT_EQ(vecLen(Child(tree, "invalidPoints")), static_cast<int>(invalid));
  void* wider = findWaferSawMarks3(s, Bars(img).I("minValidWalls", 6).I("extNeighb", 5).Build());
  ASSERT_TRUE(wider) << Error();
  EXPECT_NEAR(static_cast<double>(Values<uint32_t>(wider, "nInvalid")[0]), invalid + 10.0, 2);  // 5 more each side
  EXPECT_GT(Values<uint32_t>(wider, "nInvalidated")[0], 0u);
  // shades narrower than the smallest width are invalidated altogether
  void* narrow = findWaferSawMarks3(s, Bars(img).F("minShadePix", 5).Build());
  ASSERT_TRUE(narrow) << Error();
  EXPECT_FALSE(Child(narrow, "surfaceProfile"));
  EXPECT_TRUE(Child(narrow, "ROI"));
  // the show flags leave out what is not wanted
  void* quiet = findWaferSawMarks3(s, Bars(img).U("showRawEdges", 0).U("showEdges", 0).U("showProfile", 0).Build());
  ASSERT_TRUE(quiet) << Error();
  for (const char* v : {"rawCenters", "negWalls", "invalidPosWalls", "surfaceProfileOverlay", "invalidPoints"})
    EXPECT_FALSE(Child(quiet, v)) << v;
}

TEST_F(SawMarkScene, SecondImageAndSavedProfiles) {
  // a light falling off across the image, in both images: the ratio keeps the shades alone
  auto light = [](int i, int j) { return 0.5 + 0.5 * (i + j) / 600.0; };
  auto step = [](double s) { return s > 20 ? 0.02 : 0.0; };
  void* pattern = Shadows(120, 480, 80, 30, kBars, 0.3, step, 100, 225, 0);
  void* lit = draw(120, 480, [&](int i, int j) { return matrRow<uint8_t>(pattern, i)[j] * light(i, j); });
  void* bare = draw(120, 480, [&](int i, int j) { return 200 * light(i, j); });
  ::zyl::test::TTempDir dir;
  const std::string file = dir / "norm0000.arr";
  void* tree = findWaferSawMarks3(s, Bars(lit).Add(bare, "image2").Text("saveFile", file).Build());
  ASSERT_TRUE(tree) << Error();
  EXPECT_NEAR(At(tree, "centralJumpMax", 0, 0), 0.02, 0.003);
  const void* norm = Child(tree, "normImage");
  ASSERT_TRUE(norm);
  EXPECT_NEAR(matrRow<uint8_t>(norm, 10)[10] + 0.0, 128, 2);
  void* saved = _loadArr(s, file.c_str());
  ASSERT_TRUE(saved) << Error();
  EXPECT_EQ(arrRows(saved), static_cast<int>(Values<float>(tree, "surfaceProfile").size()));
  // a file that cannot be written is an error of the routine
  EXPECT_FALSE(findWaferSawMarks3(s, Bars(lit).Text("saveFile", dir / "no/such/folder/x.arr").Build()));
  EXPECT_NE(Error().find("Cannot save"), std::string::npos) << Error();
  _clearErr(s);
}

// Wire shadows: two groups of two wires over a wafer of 36 mm, the wafer centre at pixel (60, 240).
TEST_F(SawMarkScene, WireShadowsMeasureJumps) {
  const std::vector<double> wires = {0, 1, 4, 5};
  auto step = [](double s) { return s > 3 ? 0.025 : 0.0; };  // s from the wafer centre's foot
  void* img = Shadows(120, 480, 90, 240, wires, 0.4, step, 100, 200);
  const M33f pin{{0.1f, 0, 0, 0, 0.1f, 0, -6, -24, 1}};  // millimetres from pixel (60, 240)
  TParams q(s);
  q.Add(img, "image").M("pinWaf", pin).F("waferSize", 36).Pts("center", {{60, 240}}).U("nLineGroups", 2).U("nGroupLines", 2);
  q.Pts("firstLine", {{90, 40}, {90, 440}}).F("lineGroupStep", 4).F("lineStep", 1).F("lampHeight", 100).F("lampDist", 200);
  q.F("ignoreMargin", 1).F("edgeMargin", 4).F("threshold", 10).U("minValidLines", 4).Fs("jumpWidth", {1, 0, 2});
  q.F("surfaceProfileOverlayGain", 100).F("surfaceProfileOverlayPosition", 2).U("profileFilter", 0).U("notchFilter", 0);
  q.F("notchFactor", 0.95f).U("notchType", 2).F("shadeWidMin", 2).F("shadeWidMax", 6).F("shadeSkewMax", 0.5f);
  q.F("shadeAngleMax", 0.01f).F("segmentGoodFraction", 0.6f).F("jumpCountThreshold", 0.015f);
  void* tree = findWaferSawMarks(s, q.Build());
  ASSERT_TRUE(tree) << Error();
  EXPECT_NEAR(Float(tree, "centralJumpMax1"), 0.025, 0.0025);
  EXPECT_NEAR(Float(tree, "centralJumpMax3"), 0.025, 0.0025);
  EXPECT_EQ(Float(tree, "centralJumpMax2"), 0);  // window 2 is off
  EXPECT_EQ(Values<uint32_t>(tree, "jumpCount1")[0], 1u);
  EXPECT_LT(Float(tree, "edgeJumpMax1"), 0.005);
  EXPECT_NEAR(Float(tree, "sawMarkAmplitude"), 0.025, 0.004);
  EXPECT_LT(Float(tree, "maxRMS"), 0.05);
  EXPECT_EQ(Values<uint32_t>(tree, "badProfilePoints")[0], 0u);
  EXPECT_EQ(Values<float>(tree, "surfaceProfile").size(), 341u);  // 34 mm of 0.1 mm
  EXPECT_TRUE(Child(tree, "centralJumpMaxLine1"));
  EXPECT_FALSE(Child(tree, "centralJumpMaxLine2"));
  EXPECT_EQ(vecLen(Child(tree, "ROIs")), 4);
  // shadows outside the width limits leave no line: no measurement
  void* none = findWaferSawMarks(s, q.F("shadeWidMax", 2.5f).F("shadeWidMin", 2.2f).Build());
  ASSERT_TRUE(none) << Error();
  EXPECT_FALSE(Child(none, "surfaceProfile"));
  EXPECT_TRUE(Child(none, "ROIs"));
}

TEST(ShadowFilters, TrendJumpsAndGaps) {
  const std::vector<double> p = {0, 0, 0, 0, 1, 1, 1, 1};
  const std::vector<double> j = JumpCurve(p, 0.5, 1);  // windows of 2 samples
  EXPECT_EQ(j[3], 1);
  EXPECT_EQ(j[2], 0.5);
  EXPECT_EQ(j[0], 0);  // the windows do not fit
  const std::vector<double> filled = FillGaps({1, 0, 0, 4, 0}, {true, false, false, true, false});
  EXPECT_EQ(filled, (std::vector<double>{1, 2, 3, 4, 4}));
  const std::vector<double> smooth = NoiseFilter({0, 0, 3, 0, 0}, 1, 0);
  EXPECT_EQ(smooth, (std::vector<double>{0, 1, 1, 1, 0}));
  EXPECT_EQ(NoiseFilter({0, 0, 4, 0, 0}, 1, 2)[2], 2);
  // a constant has no trend left; a step keeps only its transient
  for (double v : TrendFilter({5, 5, 5, 5}, 0.9, 2)) EXPECT_NEAR(v, 0, 1e-12);
  const std::vector<double> t = TrendFilter(p, 0.5, 0);
  EXPECT_NEAR(t[4], 0.5, 1e-12);
  EXPECT_NEAR(t[7], 1.0 / 16, 1e-12);
}

}  // namespace
}  // namespace arrtools::test
