#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "checker/Checker.h"
#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikCalib.h"
#include "platform/kravik/KravikEdges.h"
#include "platform/kravik/KravikFits.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/edge/EdgeToolsRegistration.h"
#include "tools/edge/TraceEdges.h"

namespace zyl::edge {
namespace {

// Two blurred steps across the columns (up at 40.3, down at 90.7) with noise.
void* DrawSteps(kravik::ArrState s) {
  std::mt19937 rng(3);
  std::normal_distribution<double> g(0, 2);
  void* m = kravik::_newMatrAlign(s, kravik::t::uint8, 120, 130, 0);
  for (int i = 0; i < 120; ++i)
    for (int j = 0; j < 130; ++j) {
      const double v = 60 + 70 * (std::erf((j - 40.3) / 1.4) - std::erf((j - 90.7) / 1.4)) / 2 + 70 + g(rng);
      kravik::matrRow<uint8_t>(m, i)[j] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
    }
  return m;
}

void ExpectSame(const TTraceEdges& a, const TTraceEdges& b) {
  EXPECT_EQ(a.HasProfile, b.HasProfile);
  EXPECT_EQ(a.Scale, b.Scale);
  EXPECT_EQ(a.Threshold, b.Threshold);
  EXPECT_EQ(a.Profile, b.Profile);
  ASSERT_EQ(a.Edges.size(), b.Edges.size());
  for (size_t i = 0; i < a.Edges.size(); ++i) {
    EXPECT_EQ(a.Edges[i].Pos, b.Edges[i].Pos) << i;
    EXPECT_EQ(a.Edges[i].Value, b.Edges[i].Value) << i;
  }
}

// One record reused trace line after trace line answers what a fresh one does: its edges,
// profile, scale and threshold are those of the last line alone, also after a line with more
// edges, a line outside the image or one too short for the filter.
TEST(TraceEdges, ReusedRecordAnswersAsAFreshOne) {
  kravik::ArrState s = GlobalArrState;
  ArrScope scope(s);
  void* img = DrawSteps(s);
  TTraceEdgeParams peaks;
  TTraceEdgeParams crossings;
  crossings.EdgeMode = 1;
  crossings.Threshold = 20;
  TTraceEdgeParams relative;
  relative.PThresholdActive = true;
  relative.PThreshold = 60;
  relative.KeepProfile = false;
  TTraceEdgeParams gated;
  gated.Gate = XYf{100, 200};
  gated.SmoothBase = 3;
  gated.SmoothCount = 2;
  const Lin2f lines[] = {
      {{60, 5}, {0, 120}},     // both steps
      {{-50, 5}, {0, 120}},    // outside the image
      {{30, 35}, {0, 12}},     // the rising step only
      {{60, 60}, {0, 4}},      // too short for the filter
      {{10, 100}, {100, -95}}, // diagonal, both steps
  };
  int found = 0;
  for (const TTraceEdgeParams* p : {&peaks, &crossings, &relative, &gated}) {
    TTraceEdges reused;
    for (const Lin2f& l : lines) {
      const float step = 1.0f / std::hypot(l.d.x, l.d.y);
      const TTraceEdges fresh = FindTraceEdges(s, img, l, step, *p, {}, 0);
      FindTraceEdgesInto(s, img, l, step, *p, {}, 0, reused);
      ExpectSame(reused, fresh);
      found += static_cast<int>(fresh.Edges.size());
    }
  }
  EXPECT_GT(found, 12);  // the lines do meet edges
}

// Values given flat (one list with offsets per trace line) read the same lines as values per
// trace line: the same gradient means, fitted indices and points.
TEST(TraceEdges, FlatValuesReadTheSameLinesAsNested) {
  kravik::ArrState s = GlobalArrState;
  ArrScope scope(s);
  std::mt19937 rng(8);
  std::normal_distribution<double> g(0, 0.05);
  std::uniform_real_distribution<double> u(0, 80);
  std::vector<std::vector<XYf>> pts(30);
  std::vector<std::vector<float>> vals(30);
  for (int t = 0; t < 30; ++t) {
    if (t % 4 == 0) pts[t].push_back(XYf{static_cast<float>(u(rng)), static_cast<float>(t)}), vals[t].push_back(7);
    if (t != 12) pts[t].push_back(XYf{static_cast<float>(20 + 0.1 * t + g(rng)), static_cast<float>(t)}), vals[t].push_back(30.0f + t);
    if (t > 8) pts[t].push_back(XYf{static_cast<float>(60 - 0.2 * t + g(rng)), static_cast<float>(t)}), vals[t].push_back(-3.5f * t);
  }
  std::vector<XYf> flat;
  std::vector<float> flatVals;
  std::vector<int> start{0};
  for (int t = 0; t < 30; ++t) {
    flat.insert(flat.end(), pts[t].begin(), pts[t].end());
    flatVals.insert(flatVals.end(), vals[t].begin(), vals[t].end());
    start.push_back(static_cast<int>(flat.size()));
  }
  void* tree = kravik::combLineFinderFlat(s, flat.data(), start.data(), 30, 10, 30, 1e-4f, 0.5f, 0, 0, 0, 1, 0, 0, 0);
  ASSERT_NE(tree, nullptr);
  const std::vector<TCombLine> a = ReadCombLines(s, tree, vals);
  const std::vector<TCombLine> b = ReadCombLines(s, tree, flatVals, start);
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(b.size(), a.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].Gradient, b[i].Gradient);
    EXPECT_EQ(a[i].FittedIdx, b[i].FittedIdx);
    EXPECT_EQ(a[i].Fitted.size(), b[i].Fitted.size());
    EXPECT_EQ(a[i].Span, b[i].Span);
    EXPECT_EQ(a[i].Rms, b[i].Rms);
  }
  // the line of 29 points has the mean of its values 30 + t
  EXPECT_NEAR(a[0].Gradient, (30 * 29 + (435 - 12)) / 29.0, 1e-9);
  EXPECT_EQ(a[0].FittedIdx[12], -1);
}

// The filter of a trace line's samples answers the array routine's profile, refuses too few
// samples without an error and records the array routine's error for a bad filter.
TEST(TraceEdges, FilteredSamplesAsTheArrayRoutine) {
  kravik::ArrState s = GlobalArrState;
  ArrScope scope(s);
  std::vector<float> samples;
  for (int i = 0; i < 40; ++i) samples.push_back(static_cast<float>(50 + 100 / (1 + std::exp(-(i - 20.3) / 1.5))));
  struct Case {
    int base, count, diff, minLen;
    bool ok;
    const char* error;  // part of the recorded error, or nullptr
  };
  for (const Case& c : {Case{2, 1, 1, 3, true, nullptr}, Case{4, 2, 2, 9, true, nullptr}, Case{3, 0, 1, 3, true, nullptr},
                        Case{2, 1, 1, 41, false, nullptr}, Case{0, 1, 1, 3, false, "bad filter"},
                        Case{2, -1, 1, 3, false, "bad filter"}}) {
    SCOPED_TRACE(testing::Message() << c.base << " " << c.count << " " << c.diff << " " << c.minLen);
    kravik::_clearErr(s);
    std::vector<float> profile{1, 2, 3};
    EXPECT_EQ(FilterTraceSamples(s, samples, c.base, c.count, c.diff, c.minLen, profile), c.ok);
    const char* err = kravik::_errStr(s);
    if (c.error) {
      ASSERT_NE(err, nullptr);
      EXPECT_NE(std::string(err).find(c.error), std::string::npos) << err;
    } else {
      EXPECT_EQ(err, nullptr) << err;
    }
    if (!c.ok) continue;
    void* v = NewTypedVec(s, kravik::t::Float, samples.data(), static_cast<int>(samples.size()));
    void* f = kravik::_smooDiff(s, v, c.base, c.count, c.diff, nullptr, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(profile, std::vector<float>(kravik::vecData<float>(f), kravik::vecData<float>(f) + VecLength(f)));
  }
  kravik::_clearErr(s);
}

// A tool whose mappings go through a reference tool before it (its system and calibration).
class TraceMappings : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterEdgeTools());
    ref = list.AddTool(0, "TCircleGauger", "Ref");
    tool = list.AddTool(1, "TCircleGauger", "T");
    ASSERT_TRUE(ref && tool);
  }
  kravik::ArrState s = GlobalArrState;
  ArrScope scope{s};
  TChecker list;
  TCustomCheckerTool* ref = nullptr;
  TCustomCheckerTool* tool = nullptr;
};

// Lines and points mapped in one pass equal those mapped one by one; a failing pass of points
// falls back to one by one, failing points kept as they are and the point mapping's error left;
// a failing pass of lines answers false.
TEST_F(TraceMappings, OnePassMappingsAsOneByOne) {
  ref->ChildSystem = MulM33f(RotationM33f(0.4f), M33f{{1, 0, 0, 0, 1, 0, -12.5f, 8.25f, 1}});
  ref->ReferenceValid = true;
  tool->SetReference(ref);
  const float dist[5] = {60, 70, -0.03f, 0.002f, 300};
  void* calib = kravik::_newCalibration(s, IdentityM33f, IdentityM33f, dist);
  ref->SetCalibration(calib);
  std::vector<Lin2f> lines;
  XYfArr points;
  for (int k = 0; k < 30; ++k) {
    const XYf d = UnitXYfFromAngle(k * 0.2);
    lines.push_back(Lin2f{XYf{50 + 3.0f * d.x, 40 + 3.0f * d.y}, ScaleXYf(d, 25)});
    points.push_back(XYf{10.0f + 4 * k, 100.0f - 3 * k});
  }
  std::vector<Lin2f> pix{Lin2f{}};
  ASSERT_TRUE(LocalToPixLines(*tool, s, lines, pix));
  ASSERT_EQ(pix.size(), lines.size());
  for (size_t k = 0; k < lines.size(); ++k) {
    const Lin2f one = LocalToPixLine(*tool, s, lines[k]);
    EXPECT_EQ(std::memcmp(&one, &pix[k], sizeof one), 0) << k;
  }
  EXPECT_EQ(kravik::_errStr(s), nullptr);
  const XYfArr local = MapPointsOrEach(*tool, s, points, PixToLocalXYfArr, PixToLocalPoint);
  for (size_t k = 0; k < points.size(); ++k) {
    const XYf one = PixToLocalPoint(*tool, s, points[k]);
    EXPECT_EQ(one.x, local[k].x) << k;
    EXPECT_EQ(one.y, local[k].y) << k;
  }
  EXPECT_EQ(kravik::_errStr(s), nullptr);
  // a distortion that cannot be undone beyond about 52 pixels from (30, 30)
  const float strong[5] = {30, 30, -0.2f, 0, 60};
  void* bent = kravik::_newCalibration(s, IdentityM33f, IdentityM33f, strong);
  ref->SetCalibration(bent);
  const XYfArr partly = MapPointsOrEach(*tool, s, points, PixToLocalXYfArr, PixToLocalPoint);
  ASSERT_NE(kravik::_errStr(s), nullptr);
  EXPECT_NE(std::string(kravik::_errStr(s)).find("_pixToObj2f"), std::string::npos) << kravik::_errStr(s);
  kravik::_clearErr(s);
  int kept = 0, mapped = 0;
  for (size_t k = 0; k < points.size(); ++k) {
    const XYf one = PixToLocalPoint(*tool, s, points[k]);
    const bool failed = kravik::_errStr(s) != nullptr;
    kravik::_clearErr(s);
    EXPECT_EQ(one.x, partly[k].x) << k;
    EXPECT_EQ(one.y, partly[k].y) << k;
    if (failed) {
      EXPECT_EQ(partly[k].x, points[k].x) << k;
      ++kept;
    } else {
      ++mapped;
    }
  }
  EXPECT_GT(kept, 0);
  EXPECT_GT(mapped, 0);
  // a singular system: no lines
  ref->SetCalibration(nullptr);
  ref->ChildSystem = M33f{{0, 0, 0, 0, 0, 0, 0, 0, 1}};
  EXPECT_FALSE(LocalToPixLines(*tool, s, lines, pix));
  EXPECT_NE(kravik::_errStr(s), nullptr);
  kravik::_clearErr(s);
  EXPECT_TRUE(LocalToPixLines(*tool, s, {}, pix));
  EXPECT_TRUE(pix.empty());
}

// The one-pass line mapping leaves a pending error as it is and clears the error of a pass that
// fails; edge candidates are kept in their order, those close to a kept point dropped, and a
// failing mapping keeps none and leaves no error.
TEST_F(TraceMappings, OnePassStepsLeaveTheStateAsFound) {
  ref->ChildSystem = IdentityM33f;
  ref->ReferenceValid = true;
  tool->SetReference(ref);
  const std::vector<Lin2f> lines{Lin2f{{10, 10}, {5, 0}}, Lin2f{{20, 10}, {0, 5}}};
  std::vector<Lin2f> pix;
  EXPECT_TRUE(LocalToPixLinesIfClear(*tool, s, lines, pix));
  kravik::_smooDiff(s, nullptr, 2, 1, 1, nullptr, nullptr);  // an error pending
  EXPECT_FALSE(LocalToPixLinesIfClear(*tool, s, lines, pix));
  ASSERT_NE(kravik::_errStr(s), nullptr);
  EXPECT_NE(std::string(kravik::_errStr(s)).find("_smooDiff"), std::string::npos) << kravik::_errStr(s);
  kravik::_clearErr(s);
  ref->ChildSystem = M33f{{0, 0, 0, 0, 0, 0, 0, 0, 1}};
  EXPECT_FALSE(LocalToPixLinesIfClear(*tool, s, lines, pix));
  EXPECT_EQ(kravik::_errStr(s), nullptr);
  ref->ChildSystem = IdentityM33f;

  TEdgeCandidates c;
  for (XYf p : {XYf{10, 10}, XYf{10.5f, 10}, XYf{30, 10}, XYf{10, 12.5f}}) c.Add(p, p.y - p.x, 4);
  struct Case {
    bool removeClose;
    std::vector<XYf> kept;
  };
  for (const Case& k : {Case{false, {{10, 10}, {10.5f, 10}, {30, 10}, {10, 12.5f}}}, Case{true, {{10, 10}, {30, 10}, {10, 12.5f}}}}) {
    std::vector<XYf> points;
    std::vector<float> values;
    ASSERT_TRUE(KeepEdgeCandidates(*tool, s, c, k.removeClose, points, values));
    ASSERT_EQ(points.size(), k.kept.size());
    for (size_t j = 0; j < points.size(); ++j) {
      EXPECT_EQ(points[j].x, k.kept[j].x) << j;
      EXPECT_EQ(points[j].y, k.kept[j].y) << j;
      EXPECT_EQ(values[j], k.kept[j].y - k.kept[j].x) << j;
    }
  }
  // beyond the distortion's range no point can be mapped back
  const float strong[5] = {0, 0, -0.2f, 0, 60};
  void* bent = kravik::_newCalibration(s, IdentityM33f, IdentityM33f, strong);
  ref->SetCalibration(bent);
  TEdgeCandidates far;
  far.Add(XYf{100, 100}, 1, 4);
  std::vector<XYf> points;
  std::vector<float> values;
  EXPECT_FALSE(KeepEdgeCandidates(*tool, s, far, true, points, values));
  EXPECT_TRUE(points.empty());
  EXPECT_EQ(kravik::_errStr(s), nullptr);
  ref->SetCalibration(nullptr);
}

}  // namespace
}  // namespace zyl::edge
