// The pass loop of TemplateFinder3's polygon fit on drawn edges with known positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "checker/Checker.h"
#include "checker/PolygonList.h"
#include "foundation/ArrBinding.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/template/TemplateFinder3.h"
#include "tools/template/TemplateFinder3Search.h"
#include "tools/template/TemplateToolsRegistration.h"

namespace zyl {
namespace {

// A dark top and a bright bottom whose boundary row (in pixel-centre coordinates) is
// `boundary(col)`, drawn eight times larger and shrunk, then blurred a little.
template <class F>
cv::Mat StepScene(int rows, int cols, F boundary) {
  constexpr int k = 8;
  cv::Mat big(rows * k, cols * k, CV_8U, cv::Scalar(40));
  for (int c = 0; c < cols * k; ++c) {
    const double b = boundary((c + 0.5) / k - 0.5);
    const int from = std::max(0, static_cast<int>(std::lround((b + 0.5) * k)));
    for (int r = from; r < rows * k; ++r) big.at<uint8_t>(r, c) = 200;
  }
  cv::Mat out;
  cv::resize(big, out, {cols, rows}, 0, 0, cv::INTER_AREA);
  cv::GaussianBlur(out, out, {0, 0}, 1.0);
  return out;
}

// The polygon (row, column points in pixel-centre coordinates) filled bright on dark, drawn
// eight times larger: a large pixel is bright when its centre lies inside (scan lines).
cv::Mat FilledPolygon(int rows, int cols, const std::vector<XYf>& polygon) {
  constexpr int k = 8;
  cv::Mat big(rows * k, cols * k, CV_8U, cv::Scalar(40));
  const size_t n = polygon.size();
  for (int r = 0; r < big.rows; ++r) {
    const double y = (r + 0.5) / k - 0.5;
    std::vector<double> xs;
    for (size_t i = 0; i < n; ++i) {
      const XYf a = polygon[i], b = polygon[(i + 1) % n];
      if ((a.x <= y && y < b.x) || (b.x <= y && y < a.x)) xs.push_back(a.y + (y - a.x) * (b.y - a.y) / (b.x - a.x));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      const int from = std::max(0, static_cast<int>(std::ceil((xs[i] + 0.5) * k - 0.5)));
      const int to = std::min(big.cols, static_cast<int>(std::ceil((xs[i + 1] + 0.5) * k - 0.5)));
      for (int c = from; c < to; ++c) big.at<uint8_t>(r, c) = 200;
    }
  }
  return big;
}

cv::Mat Shrunk(const cv::Mat& big, int rows, int cols) {
  cv::Mat out;
  cv::resize(big, out, {cols, rows}, 0, 0, cv::INTER_AREA);
  cv::GaussianBlur(out, out, {0, 0}, 1.0);
  return out;
}

class TF3FitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state = kravik::newArrState(0, 0, 0);
    ASSERT_TRUE(state);
    TTF3SearchSettings::TFit& f = s.Fit;
    f.TraceStart = -6, f.TraceStop = 6, f.TraceStep = 0.25f;
    f.SmoothBase = 3, f.SmoothCount = 1, f.Differentiation = 2;
    f.EdgeThreshold = 5;
    f.EdgeSelect = 1;
    f.StepLength = 5;
    f.KeepPercent = 100;
    f.FinalFitActive = false;
    f.TraceOrigPixels = false;
  }
  void TearDown() override {
    for (void* a : arrays) kravik::_delArr(state, a);
    kravik::delArrState(state, nullptr);
  }
  void* Image(const cv::Mat& m) {
    void* a = kravik::matToArr(state, m, kravik::t::uint8);
    kravik::_unchainArr(state, a);
    arrays.push_back(a);
    return a;
  }
  bool Fit(const void* image, const TXPolygonList& polygons, const M33f& placement = IdentityM33f) {
    rec = TTF3Record{};
    error.clear();
    correction = IdentityM33f;
    return TF3FitTemplatePolygons(state, s, image, polygons, placement, correction, rec, error);
  }

  kravik::ArrState state = nullptr;
  TTF3SearchSettings s;
  TTF3Record rec;
  M33f correction = IdentityM33f;
  std::string error;
  std::vector<void*> arrays;
};

// The staircase: a straight open path along row 40 from column 10 to 110 gets 21 trace
// lines 5 pixels apart (columns 10, 15, ..., 110), each 12 pixels long across the row.
// The boundary lies a rows below the path under the 5 middle lines, c under the 7 lines on
// each side of them and b under the two end lines.  The lines reach 6 pixels either side,
// so at first only the a and b lines see their edge.  Everything is symmetric about column
// 60, so the fit is a pure move along the rows.
constexpr double kA = 4.5, kB = -1, kC = 7.4;
double Staircase(double col) {
  const double j = (col - 10) / 5;
  if (j < 0.5 || j > 19.5) return 40 + kB;
  if (j < 7.5 || j > 12.5) return 40 + kC;
  return 40 + kA;
}

TXPolygonList Path() {
  TXPolygonList pl;
  pl.SetPoints(pl.Add(), {{40, 10}, {40, 110}});
  return pl;
}

// The kept count: K = found × keep percent, halves to even, never more than the lines with
// an edge.  Ten trace lines; the one at column 30 crosses no edge.
TEST_F(TF3FitTest, KeptCountFollowsTheKeepPercent) {
  void* img = Image(StepScene(80, 70, [](double col) { return std::fabs(col - 30) < 2.5 ? 500.0 : 41.0; }));
  TXPolygonList pl;
  pl.SetPoints(pl.Add(), {{40, 10}, {40, 55}});
  s.Fit.EdgeMatchCount = 1;
  struct {
    float keep;
    bool dynamic;
    int kept;
  } cases[] = {{80, false, 7},     // 9 × 0.8 = 7.2
               {80, true, 9},      // 50 × 9 / 10 + 50 = 95 %, 8.55
               {150, false, 9},    // never more than the 9 with an edge
               {50, false, 4},     // 4.5: halves to even
               {61, false, 5},     // 5.49
               {0, false, 0}};
  for (const auto& c : cases) {
    s.Fit.KeepPercent = c.keep;
    s.Fit.KeepPercentDynamic = c.dynamic;
    const bool ok = Fit(img, pl);
    ASSERT_EQ(rec.TraceLinesOrig.size(), 10u);
    EXPECT_EQ(rec.MatchedPoints.size(), static_cast<size_t>(c.kept)) << c.keep << " " << c.dynamic;
    EXPECT_FLOAT_EQ(rec.PolygonMatchPercent, c.kept * 10.0f) << c.keep;
    EXPECT_EQ(ok, c.kept >= 2) << c.keep;  // a fit of rotation and shift needs two
    for (const XYf& q : rec.MatchedPoints) {
      EXPECT_NEAR(q.x, 41, 0.1);
      EXPECT_GT(std::fabs(q.y - 30), 4);  // never the line without an edge
    }
  }
}

// A pass worse than the one before starts the run again with one regular pass fewer; the
// restarted run gets no final pass.  Pass 2 of the staircase brings the outer lines in,
// which moves the path so far that pass 3 loses the two end lines (fewer kept); by RMS
// already pass 2 is worse than pass 1.
TEST_F(TF3FitTest, RestartAfterAWorsePassEqualsTheShorterRun) {
  void* img = Image(StepScene(80, 120, Staircase));
  const TXPolygonList pl = Path();
  struct {
    bool byCount, byRMS;
    int count, equalTo;
  } cases[] = {{true, false, 3, 2}, {true, false, 4, 2}, {false, true, 3, 1}, {true, true, 4, 1}};
  for (const auto& c : cases) {
    s.Fit.StopIfWorseActive = s.Fit.StopIfRMSWorseActive = false;
    s.Fit.FinalFitActive = false;
    s.Fit.EdgeMatchCount = c.equalTo;
    ASSERT_TRUE(Fit(img, pl));
    const TTF3Record want = rec;
    const M33f wantCorrection = correction;
    EXPECT_EQ(want.PolygonMatchIter, c.equalTo);

    s.Fit.EdgeMatchCount = c.count;
    ASSERT_TRUE(Fit(img, pl));
    EXPECT_EQ(rec.PolygonMatchIter, c.count);  // without the rule every pass runs ...
    EXPECT_NE(correction.m[6], wantCorrection.m[6]);

    s.Fit.StopIfWorseActive = c.byCount, s.Fit.StopIfRMSWorseActive = c.byRMS;
    s.Fit.FinalFitActive = true;
    s.Fit.FinalFitDist = 2;
    ASSERT_TRUE(Fit(img, pl)) << c.count;
    EXPECT_EQ(rec.PolygonMatchIter, c.equalTo) << c.count;  // ... with it no final pass either
    for (int k = 0; k < 9; ++k) EXPECT_EQ(correction.m[k], wantCorrection.m[k]) << c.count << " " << k;
    EXPECT_EQ(rec.PolygonMatchPercent, want.PolygonMatchPercent);
    EXPECT_EQ(rec.PolygonMatchRMS, want.PolygonMatchRMS);
    ASSERT_EQ(rec.MatchedPoints.size(), want.MatchedPoints.size());
    for (size_t i = 0; i < want.MatchedPoints.size(); ++i) EXPECT_EQ(rec.MatchedPoints[i].x, want.MatchedPoints[i].x);
    ASSERT_EQ(rec.TraceLines.size(), want.TraceLines.size());
    for (size_t i = 0; i < want.TraceLines.size(); ++i) EXPECT_EQ(rec.TraceLines[i].p.x, want.TraceLines[i].p.x);
    EXPECT_EQ(rec.Polygon[0][0].x, want.Polygon[0][0].x);
  }
}

// The run rules on the staircase: pass 1 sees the 7 lines over a and b and moves the path
// by m1 = (5a + 2b) / 7; pass 2 sees all 21 and moves it on to about 5.93; the final pass
// keeps the lines within "FinalFitDist".
TEST_F(TF3FitTest, AbortStopOnFitFinalPassAndStepLimits) {
  void* img = Image(StepScene(80, 120, Staircase));
  const TXPolygonList pl = Path();
  const double m1 = (5 * kA + 2 * kB) / 7;
  struct TCase {
    const char* name;
    void (*set)(TTF3SearchSettings::TFit&);
    bool verdict;
    int iter;
    double move;     // along the rows
    float percent;   // of the last pass
  } cases[] = {
      {"one pass", [](auto& f) { f.EdgeMatchCount = 1; }, true, 1, m1, 700 / 21.0f},
      {"abort", [](auto& f) { f.EdgeMatchCount = 3, f.StopPercentActive = true, f.StopPercent = 50, f.FinalFitActive = true; },
       false, 1, 0, 700 / 21.0f},
      {"no abort", [](auto& f) { f.EdgeMatchCount = 1, f.StopPercentActive = true, f.StopPercent = 33; }, true, 1, m1,
       700 / 21.0f},
      {"stop on fit", [](auto& f) { f.EdgeMatchCount = 5, f.StopOnFitActive = true, f.StopOnFit = 90; }, true, 2, 5.93,
       100},
      // a final pass follows: the lines over a and c lie within 2 pixels
      {"stop on fit, final", [](auto& f) {
         f.EdgeMatchCount = 5, f.StopOnFitActive = true, f.StopOnFit = 90, f.FinalFitActive = true, f.FinalFitDist = 2;
       }, true, 3, 6.64, 1900 / 21.0f},
      {"no stop on fit", [](auto& f) { f.EdgeMatchCount = 1, f.StopOnFitActive = true, f.StopOnFit = 34; }, true, 1, m1,
       700 / 21.0f},
      // after pass 1 only the lines over a lie within 2 pixels: the final pass puts the path on a
      {"final", [](auto& f) { f.EdgeMatchCount = 1, f.FinalFitActive = true, f.FinalFitDist = 2; }, true, 2, kA,
       500 / 21.0f},
      // nothing within 0.5: the final fit fails, is applied as nothing, and the verdict is false
      {"final fails", [](auto& f) { f.EdgeMatchCount = 1, f.FinalFitActive = true, f.FinalFitDist = 0.5f; }, false, 2,
       m1, 0},
      // no regular pass: one final pass from the placement, where the end lines lie 1 away
      {"final only", [](auto& f) { f.EdgeMatchCount = 0, f.FinalFitActive = true, f.FinalFitDist = 2; }, true, 1, kB,
       200 / 21.0f},
      {"nothing", [](auto& f) { f.EdgeMatchCount = 0; }, false, 0, 0, 0},
      // a step beyond the limit ends the regular passes; the final pass starts where it was
      {"step rejected", [](auto& f) { f.EdgeMatchCount = 3, f.MaxDDXActive = true, f.MaxDDX = 2; }, false, 1, 0,
       700 / 21.0f},
      {"step rejected, final", [](auto& f) {
         f.EdgeMatchCount = 3, f.MaxDDXActive = true, f.MaxDDX = 2, f.FinalFitActive = true, f.FinalFitDist = 2;
       }, true, 2, kB, 200 / 21.0f},
      {"step within", [](auto& f) { f.EdgeMatchCount = 1, f.MaxDDXActive = true, f.MaxDDX = 3, f.MaxDDYActive = true, f.MaxDDY = 0.01f; },
       true, 1, m1, 700 / 21.0f},
      // perspective needs 8 kept lines: no fit, but percent and RMS are set
      {"too few", [](auto& f) { f.EdgeMatchCount = 2, f.EdgeMatchType = 3; }, false, 1, 0, 700 / 21.0f},
      {"other type", [](auto& f) { f.EdgeMatchCount = 2, f.EdgeMatchType = 7; }, false, 1, 0, 700 / 21.0f},
      // the acceptance limits on the whole correction
      {"max dx", [](auto& f) { f.EdgeMatchCount = 1, f.MaxDXActive = true, f.MaxDX = 2.9f; }, false, 1, m1, 700 / 21.0f},
      {"max dist", [](auto& f) { f.EdgeMatchCount = 1, f.MaxDDistActive = true, f.MaxDDist = 3; }, true, 1, m1, 700 / 21.0f},
      {"max dy", [](auto& f) { f.EdgeMatchCount = 1, f.MaxDYActive = true, f.MaxDY = 0.01f; }, true, 1, m1, 700 / 21.0f},
      {"min percent", [](auto& f) { f.EdgeMatchCount = 1, f.MinPercentActive = true, f.MinPercent = 34; }, false, 1, m1,
       700 / 21.0f},
      {"max rms", [](auto& f) { f.EdgeMatchCount = 1, f.MaxRMSActive = true, f.MaxRMS = 3.8f; }, false, 1, m1, 700 / 21.0f},
      {"max rms met", [](auto& f) { f.EdgeMatchCount = 1, f.MaxRMSActive = true, f.MaxRMS = 3.9f; }, true, 1, m1, 700 / 21.0f},
  };
  for (const TCase& c : cases) {
    const TTF3SearchSettings::TFit defaults = s.Fit;
    c.set(s.Fit);
    EXPECT_EQ(Fit(img, pl), c.verdict) << c.name;
    s.Fit = defaults;
    EXPECT_EQ(rec.PolygonMatchIter, c.iter) << c.name;
    EXPECT_NEAR(correction.m[6], c.move, 0.1) << c.name;
    EXPECT_NEAR(correction.m[7], 0, 0.01) << c.name;
    EXPECT_NEAR(correction.m[1], 0, 1e-4) << c.name;
    EXPECT_NEAR(rec.PolygonMatchPercent, c.percent, 1e-3) << c.name;
    ASSERT_EQ(rec.Polygon.size(), 1u);
    ASSERT_EQ(rec.Polygon[0].size(), 2u);
    EXPECT_NEAR(rec.Polygon[0][0].x, 40 + c.move, 0.1) << c.name;
    EXPECT_TRUE(error.empty());
  }
  // the RMS of one pass: the 5 lines over a and the 2 over b where the path was placed
  s.Fit.EdgeMatchCount = 2, s.Fit.EdgeMatchType = 3;
  Fit(img, pl);
  EXPECT_NEAR(rec.PolygonMatchRMS, std::sqrt((5 * kA * kA + 2 * kB * kB) / 7), 0.05);
}

// The edge each line takes: two edges cross every line, a strong one 4.5 pixels from the
// path (first along the line) and a weak one 0.5 from it (last, nearest).  The two paths run
// opposite ways, so either pair of edges pulls them evenly apart and nothing moves.
// "First then nearest" and "Largest then nearest" switch after (count + 1) / 2 passes.
TEST_F(TF3FitTest, EdgeSelectionPerPass) {
  cv::Mat img(90, 100, CV_8U);
  for (int r = 0; r < img.rows; ++r) img.row(r).setTo(r <= 30 ? 100 : r <= 34 ? 140 : r <= 55 ? 255 : r <= 59 ? 140 : 100);
  cv::GaussianBlur(img, img, {0, 0}, 1.0);  // edges at rows 30.5, 34.5, 55.5 and 59.5
  void* image = Image(img);
  TXPolygonList pl;
  pl.SetPoints(pl.Add(), {{30, 20}, {30, 80}});  // its lines run from row 36 up to 24
  pl.SetPoints(pl.Add(), {{60, 80}, {60, 20}});  // from row 54 down to 66
  s.Fit.EdgeThreshold = 2;
  struct {
    int select, count;
    bool firstPass, lastPass;  // the pass took the strong edges (else the near ones)
  } cases[] = {{0, 2, true, true},   {1, 2, true, true},   {2, 2, false, false}, {3, 1, false, false},
               {4, 1, true, true},   {4, 2, true, false},  {4, 5, true, false},  {5, 1, true, true},
               {5, 2, true, false},  {6, 2, false, false}};
  for (const auto& c : cases) {
    s.Fit.EdgeSelect = c.select;
    s.Fit.EdgeMatchCount = c.count;
    const bool ok = Fit(image, pl);
    SCOPED_TRACE(testing::Message() << "select " << c.select << " count " << c.count);
    if (c.select == 6) {  // no such selection: no edges
      EXPECT_FALSE(ok);
      EXPECT_TRUE(rec.MatchedPoints.empty());
      continue;
    }
    EXPECT_TRUE(ok);
    EXPECT_EQ(rec.PolygonMatchIter, c.count);
    EXPECT_NEAR(correction.m[6], 0, 0.05);
    auto want = [](const XYf& q, bool strong) { return q.x < 45 ? (strong ? 34.5 : 30.5) : (strong ? 55.5 : 59.5); };
    ASSERT_EQ(rec.MatchedPoints.size(), 26u);
    for (const XYf& q : rec.MatchedPoints) EXPECT_NEAR(q.x, want(q, c.lastPass), 0.1);
    for (const XYf& q : rec.MatchedPointsOrig) EXPECT_NEAR(q.x, want(q, c.firstPass), 0.1);
  }
}

// Distances count in incoming-image pixels when the tool says so: with 2 incoming pixels per
// resampled one, doubled lengths lay the same trace lines, and the RMS doubles.
TEST_F(TF3FitTest, TraceLengthsInIncomingPixels) {
  void* img = Image(StepScene(80, 120, Staircase));
  const TXPolygonList pl = Path();
  s.Fit.EdgeMatchCount = 2;
  s.Fit.FinalFitActive = true;
  s.Fit.FinalFitDist = 2;
  ASSERT_TRUE(Fit(img, pl));
  const TTF3Record want = rec;
  const M33f wantCorrection = correction;
  TTF3SearchSettings::TFit& f = s.Fit;
  f.A = 2, f.TraceOrigPixels = true;
  f.StepLength *= 2, f.TraceStart *= 2, f.TraceStop *= 2, f.TraceStep *= 2, f.FinalFitDist *= 2;
  ASSERT_TRUE(Fit(img, pl));
  ASSERT_EQ(rec.TraceLinesOrig.size(), 21u);  // StepLength 10 lays them 5 resampled pixels apart
  EXPECT_FLOAT_EQ(rec.TraceLinesOrig[1].p.y - rec.TraceLinesOrig[0].p.y, 5);
  EXPECT_FLOAT_EQ(std::hypot(rec.TraceLinesOrig[0].d.x, rec.TraceLinesOrig[0].d.y), 12);
  for (int k = 0; k < 9; ++k) EXPECT_FLOAT_EQ(correction.m[k], wantCorrection.m[k]) << k;
  EXPECT_EQ(rec.PolygonMatchIter, want.PolygonMatchIter);
  EXPECT_FLOAT_EQ(rec.PolygonMatchPercent, want.PolygonMatchPercent);
  EXPECT_NEAR(rec.PolygonMatchRMS, 2 * want.PolygonMatchRMS, 1e-4);
  EXPECT_GT(want.PolygonMatchRMS, 0.1f);
}

// Polygons: layout per polygon, custom settings, the per-polygon minimum, excluded
// polygons, inactive ones and a polygon without a path.
TEST_F(TF3FitTest, PolygonsTheirSettingsAndTheirChecks) {
  void* img = Image(StepScene(80, 120, [](double) { return 41.0; }));
  s.Fit.EdgeMatchCount = 2;
  s.Fit.ClosedPolygons = true;  // no effect on a polygon of two points
  {
    TXPolygonList pl;
    pl.SetPoints(pl.Add(), {{40, 30}, {40, 34}});
    s.Fit.StepLength = 100;  // longer than the path: still two lines
    ASSERT_TRUE(Fit(img, pl));
    EXPECT_EQ(rec.TraceLinesOrig.size(), 2u);
    EXPECT_EQ(rec.PolygonClosed, std::vector<int>{0});
    EXPECT_NEAR(rec.Polygon[0][0].x, 41, 0.05);
    s.Fit.StepLength = 5;
  }
  TXPolygonList pl;
  pl.SetPoints(pl.Add(), {{40, 10}, {40, 50}});   // 9 lines by the tool's step
  pl.SetPoints(pl.Add(), {{40, 60}, {40, 110}});  // its own: 4 lines, the edge found nowhere
  floatArr trace(kCustomTraceLength, 0);
  trace[0] = kCustomRecordVersion;
  trace[2] = 1, trace[3] = 4.7f;  // count 4 (truncated)
  trace[6] = -6, trace[7] = 6, trace[8] = 0.25f, trace[10] = 3, trace[11] = 1, trace[12] = 2;
  trace[15] = 5, trace[17] = 2;  // edge mode 2 finds no edges
  pl.SetCustomTrace(1, trace);
  pl.SetPoints(pl.Add(), {{20, 20}, {20, 30}, {30, 30}});
  pl.SetActive(2, false);
  ASSERT_TRUE(Fit(img, pl));
  EXPECT_EQ(rec.TraceLinesOrig.size(), 13u);
  EXPECT_EQ(rec.PolygonClosed, (std::vector<int>{0, 0, 0}));
  EXPECT_NEAR(rec.PolygonMatchPercent, 900 / 13.0f, 1e-3);
  ASSERT_EQ(rec.Polygon.size(), 3u);
  EXPECT_TRUE(rec.Polygon[2].empty());
  EXPECT_TRUE(rec.PolygonOrig[2].empty());
  EXPECT_NEAR(rec.Polygon[1][0].x, 41, 0.05);  // moved with the rest
  struct {
    floatArr match;
    bool verdict;
    float percent;
  } cases[] = {
      {{kCustomRecordVersion, 1, 50, 0}, false, 900 / 13.0f},  // polygon 2 keeps none of its 4
      {{kCustomRecordVersion, 1, 0, 0}, true, 900 / 13.0f},
      {{kCustomRecordVersion, 0, 0, 1}, true, 100},           // excluded from the total
      {{kCustomRecordVersion, 1, 50, 1}, false, 100},
  };
  for (const auto& c : cases) {
    pl.SetCustomMatch(1, c.match);
    EXPECT_EQ(Fit(img, pl), c.verdict) << c.match[1] << c.match[3];
    EXPECT_NEAR(rec.PolygonMatchPercent, c.percent, 1e-3);
  }
  // the only polygon, excluded: 0 %
  TXPolygonList one;
  one.SetPoints(one.Add(), {{40, 10}, {40, 50}});
  one.SetCustomMatch(0, {kCustomRecordVersion, 0, 0, 1});
  EXPECT_TRUE(Fit(img, one));
  EXPECT_EQ(rec.PolygonMatchPercent, 0);
  // a polygon of one point: no fit, the message, no polygon results
  one.SetPoints(0, {{40, 10}});
  EXPECT_FALSE(Fit(img, one));
  EXPECT_EQ(error, "MakeWalks: Path description error");
  EXPECT_TRUE(rec.PolygonOrig.empty());
  EXPECT_TRUE(rec.TraceLinesOrig.empty());
  // ... unless it is inactive
  one.SetActive(0, false);
  error.clear();
  EXPECT_FALSE(Fit(img, one));
  EXPECT_TRUE(error.empty());
}

// A drawn outline placed off its pose: the fit moves it onto the drawing within 0.1 pixel
// and 0.1 degree; the total angle limit refuses turns beyond 5 degrees either way.
TEST_F(TF3FitTest, RefinesAPoseOnADrawnOutline) {
  const std::vector<XYf> model = {{30, 30}, {30, 90}, {55, 90}, {55, 70}, {80, 60}, {80, 30}};
  struct {
    int type;
    double angle, scale, dr, dc;
    bool within;
  } cases[] = {{0, 3, 1, 1.2, -0.8, true},   {0, -4, 1, -1.5, 0.6, true}, {4, 2, 1.03, 0.7, 0.4, true},
               {2, -1.5, 0.98, -0.6, 1.1, true}, {0, 6, 1, 0.3, 0.2, false}, {0, -6.5, 1, -0.3, 0.5, false}};
  TTF3SearchSettings::TFit& f = s.Fit;
  f.ClosedPolygons = true;
  f.StepLength = 3;
  f.TraceStep = 0.1f;  // smoothed over about a pixel, twice, so that the peak of a blurred step is round
  f.SmoothBase = 11, f.SmoothCount = 2, f.Differentiation = 1;
  f.KeepPercent = 90;
  f.EdgeMatchCount = 5;
  f.FinalFitActive = true;
  f.FinalFitDist = 0.5f;
  f.MaxDAngleActive = true, f.MaxDAngle = 5;
  for (const auto& c : cases) {
    f.EdgeMatchType = c.type;
    const XYf mid{55, 60};
    const M33f truth = MulM33f4(TranslationM33f(-mid.x, -mid.y), MulM33f(RotationM33f(c.angle * CV_PI / 180), ScalingM33f(c.scale, c.scale)),
                                TranslationM33f(mid.x, mid.y), TranslationM33f(c.dr, c.dc));
    std::vector<XYf> drawn;
    for (const XYf& q : model) drawn.push_back(TransformXYf(q, truth));
    const cv::Mat img = Shrunk(FilledPolygon(110, 120, drawn), 110, 120);
    TXPolygonList pl;
    pl.SetPoints(pl.Add(), model);
    EXPECT_EQ(Fit(Image(img), pl), c.within) << c.angle;

    const double want = std::atan2(-truth.m[1], truth.m[0]) * 180 / CV_PI;
    EXPECT_NEAR(std::atan2(-correction.m[1], correction.m[0]) * 180 / CV_PI, want, 0.1) << c.angle;
    ASSERT_EQ(rec.Polygon.size(), 1u);
    ASSERT_EQ(rec.Polygon[0].size(), model.size());
    for (size_t i = 0; i < model.size(); ++i) {
      EXPECT_NEAR(rec.Polygon[0][i].x, drawn[i].x, 0.1) << c.angle << " " << i;
      EXPECT_NEAR(rec.Polygon[0][i].y, drawn[i].y, 0.1) << c.angle << " " << i;
    }
    {  // every kept edge lies on the drawn outline
      double worst = 0;
      for (const XYf& q : rec.MatchedPoints) {
        double best = 1e9;
        for (size_t i = 0; i < drawn.size(); ++i) {
          const XYf a = drawn[i], b = drawn[(i + 1) % drawn.size()];
          const double dx = b.x - a.x, dy = b.y - a.y, L2 = dx * dx + dy * dy;
          double t = ((q.x - a.x) * dx + (q.y - a.y) * dy) / L2;
          t = std::clamp(t, 0.0, 1.0);
          best = std::min(best, std::hypot(q.x - a.x - t * dx, q.y - a.y - t * dy));
        }
        worst = std::max(worst, best);
      }
      EXPECT_LT(worst, 0.1) << c.angle;
      EXPECT_GE(rec.MatchedPoints.size(), 60u);
    }
    EXPECT_EQ(rec.PolygonClosed, std::vector<int>{1});
    EXPECT_LT(rec.PolygonMatchRMS, 0.1) << c.angle;
    EXPECT_EQ(rec.PolygonMatchIter, 6);
  }
  // the step angle limit: a first step of about 3 degrees is refused by a limit of 2, and
  // without a final pass nothing moves
  const M33f truth = MulM33f3(TranslationM33f(-55, -60), RotationM33f(3 * CV_PI / 180), TranslationM33f(55, 60));
  std::vector<XYf> drawn;
  for (const XYf& q : model) drawn.push_back(TransformXYf(q, truth));
  void* img = Image(Shrunk(FilledPolygon(110, 120, drawn), 110, 120));
  TXPolygonList pl;
  pl.SetPoints(pl.Add(), model);
  f.EdgeMatchType = 0;
  f.FinalFitActive = false;
  f.MaxDDAngleActive = true;
  for (float limit : {2.0f, 4.0f}) {
    f.MaxDDAngle = limit;
    EXPECT_EQ(Fit(img, pl), limit > 3) << limit;
    EXPECT_EQ(rec.PolygonMatchIter, limit > 3 ? 5 : 1);
    EXPECT_NEAR(std::atan2(-correction.m[1], correction.m[0]) * 180 / CV_PI, limit > 3 ? -3 : 0, 0.1);
  }
}

// At the tool: squares turned a little and placed off the pixel grid, found at the angle
// steps and refined by the polygon fit; one thread and all threads give the same matches.
TEST(TF3FitTool, RefinedMatchesAlikeWithOneAndAllThreads) {
  ASSERT_TRUE(RegisterTemplateTools());
  TChecker list;
  auto* tf = dynamic_cast<TTemplateFinder3*>(list.AddTool(0, "TTemplateFinder3", "TF3"));
  ASSERT_TRUE(tf);
  const std::vector<XYf> square = {{9.5f, 9.5f}, {9.5f, 39.5f}, {39.5f, 39.5f}, {39.5f, 9.5f}};
  auto arr = [](const cv::Mat& m) {
    void* a = kravik::matToArr(GlobalArrState, m, kravik::t::uint8);
    kravik::_unchainArr(GlobalArrState, a);
    return a;
  };
  const cv::Mat t = Shrunk(FilledPolygon(50, 50, square), 50, 50);
  TTF3Template& rec = tf->AddTemplate("square");
  rec.Center = {24.5f, 24.5f};
  rec.Image.Reset(GlobalArrState, arr(t));
  rec.Mask.Reset(GlobalArrState, arr(cv::Mat(t.rows, t.cols, CV_8U, cv::Scalar(255))));
  rec.PolygonFit = true;
  rec.Polygons->SetPoints(rec.Polygons->Add(), square);
  const std::pair<const char*, double> params[] = {
      {"WholePicture", 1},   {"Decimate", 0},      {"EnableRotate", 1},    {"MinAngle", -6},
      {"MaxAngle", 6},       {"AngleStep", 3},     {"Threshold", 120},     {"AngleStartActive", 1},
      {"ClosedPolygons", 1}, {"TraceStart", -4},   {"TraceStop", 4},       {"TraceStep", 0.1},
      {"EdgeThreshold", 2},  {"SmoothBase", 11},   {"SmoothCount", 2},     {"StepLength", 3},
      {"EdgeMatchCount", 4}, {"KeepPercentDynamic", 1}, {"StopOnFitActive", 1}, {"StopOnFit", 99},
      {"MinDistActive", 1},  {"MinDist", 20},      {"MinDistPix", 1}};
  for (const auto& [key, value] : params) tf->SetParam(key, value);
  tf->WriteTemplates();
  tf->ReadTemplates(true);

  struct TPlaced {
    double angle, r, c;
  } placed[] = {{1.3, 30.3, 35.6}, {-2.2, 32.7, 110.2}, {4.1, 100.45, 40.8}, {-4.6, 98.1, 104.35}};
  cv::Mat big(140 * 8, 150 * 8, CV_8U, cv::Scalar(40));
  for (const TPlaced& p : placed) {
    const M33f m = MulM33f3(TranslationM33f(-24.5f, -24.5f), RotationM33f(p.angle * CV_PI / 180),
                            TranslationM33f(static_cast<float>(p.r), static_cast<float>(p.c)));
    std::vector<XYf> drawn;
    for (const XYf& q : square) drawn.push_back(TransformXYf(q, m));
    big |= FilledPolygon(140, 150, drawn);
  }
  void* img = arr(Shrunk(big, 140, 150));
  std::vector<std::vector<TTemplateFinder3::TReported>> runs;
  for (int threads : {1, 0}) {
    tf->SetParam("NThreads", threads);
    tf->Reset();
    EXPECT_TRUE(tf->Execute(img)) << threads;
    runs.push_back(tf->LastMatches);
  }
  kravik::_delArr(GlobalArrState, img);
  ASSERT_EQ(runs[0].size(), 4u);
  for (const TPlaced& p : placed) {
    const auto it = std::find_if(runs[0].begin(), runs[0].end(), [&](const auto& m) {
      return std::hypot(m.Record.ResultCenter.x - p.r, m.Record.ResultCenter.y - p.c) < 1;
    });
    ASSERT_NE(it, runs[0].end()) << p.r << " " << p.c;
    const TTF3Record& r = it->Record;
    EXPECT_TRUE(r.PolygonMatchOK);
    EXPECT_NEAR(r.ResultCenter.x, p.r, 0.1);
    EXPECT_NEAR(r.ResultCenter.y, p.c, 0.1);
    EXPECT_NEAR(r.Angle, p.angle, 0.1);
    EXPECT_EQ(r.PolygonMatchIter, 2);  // every line has its edge at once: one pass, then the final one
    EXPECT_FLOAT_EQ(r.PolygonMatchPercent, 100);
  }
  ASSERT_EQ(runs[1].size(), runs[0].size());
  for (size_t i = 0; i < runs[0].size(); ++i) {
    const TTF3Record &x = runs[0][i].Record, &y = runs[1][i].Record;
    EXPECT_EQ(x.ResultCenter.x, y.ResultCenter.x);
    EXPECT_EQ(x.ResultCenter.y, y.ResultCenter.y);
    EXPECT_EQ(x.Angle, y.Angle);
    EXPECT_EQ(x.PolygonMatchRMS, y.PolygonMatchRMS);
    EXPECT_EQ(x.PolygonMatchIter, y.PolygonMatchIter);
    ASSERT_EQ(x.MatchedPoints.size(), y.MatchedPoints.size());
    for (size_t k = 0; k < x.MatchedPoints.size(); ++k) EXPECT_EQ(x.MatchedPoints[k].x, y.MatchedPoints[k].x);
  }
}

}  // namespace
}  // namespace zyl
