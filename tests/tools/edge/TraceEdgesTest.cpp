#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "foundation/ArrBinding.h"
#include "platform/kravik/KravikFits.h"
#include "platform/kravik/KravikTypes.h"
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

}  // namespace
}  // namespace zyl::edge
