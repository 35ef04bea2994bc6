// The polyline fault core's profile routines on small tables, and PolyLineEdgeFaults2 on a
// drawn edge with a bump, a dent and a gap of known size.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "checker/CheckerClassList.h"
#include "checker/FeatureList.h"
#include "tests/support/PyLiteralEval.h"
#include "tests/support/ToolChecks.h"
#include "tests/tools/polygon/PolygonScene.h"
#include "checker/ToolMapping.h"
#include "platform/kravik/KravikCalib.h"
#include "tools/polygon/PolyLineEdgeFaults2.h"
#include "tools/polygon/PolyLineFaults.h"

namespace zyl {
namespace {

using namespace polytest;
using plef::FindGaps;
using plef::InterpolateMissing;

constexpr float N_ = std::numeric_limits<float>::quiet_NaN();

std::string Show(const std::vector<float>& v) {
  std::string s;
  for (float x : v) s += std::isnan(x) ? "n " : std::to_string(x).substr(0, 5) + " ";
  return s;
}

TEST(PolyLineProfile, InterpolationFillsShortRunsBetweenValues) {
  struct Case {
    const char* name;
    std::vector<float> in;
    int maximum;
    bool closed;
    std::vector<float> out;
    int filled;
  } cases[] = {
      {"three filled linearly", {0, N_, N_, N_, 4, 5}, 3, false, {0, 1, 2, 3, 4, 5}, 3},
      {"four too many", {0, N_, N_, N_, N_, 5, 6}, 3, false, {0, N_, N_, N_, N_, 5, 6}, 0},
      {"open ends stay", {N_, 1, N_, 3, N_}, 3, false, {N_, 1, 2, 3, N_}, 1},
      {"closed: the run wrapping to the first value stays", {N_, 1, N_, 3, N_}, 3, true, {N_, 1, 2, 3, N_}, 1},
      {"closed: a run before the last value", {1, 2, N_, N_, 5, 6}, 2, true, {1, 2, 3, 4, 5, 6}, 2},
      {"maximum beyond the profile", {0, N_, 2}, 2, false, {0, N_, 2}, 0},
      {"no value at all", {N_, N_, N_}, 1, true, {N_, N_, N_}, 0},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(InterpolateMissing(c.in, c.maximum, c.closed), c.filled);
    EXPECT_EQ(Show(c.in), Show(c.out));
  }
}

TEST(PolyLineProfile, GapsAreRunsOfMissingOrDistantEdges) {
  struct Case {
    const char* name;
    std::vector<float> d;
    bool closed;
    plef::TGapRules rules;
    int gaps, longest;
    std::vector<int> lines;
  } cases[] = {
      {"two runs", {0, N_, N_, 0, N_, 0}, false, {}, 2, 2, {1, 2, 4}},
      {"a run at the open end", {0, 0, N_, N_}, false, {}, 1, 2, {2, 3}},
      {"shorter than the minimum", {0, N_, 0, N_, N_, 0}, false, {false, 0, 2}, 1, 2, {3, 4}},
      {"longer than the maximum", {0, N_, 0, N_, N_, 0}, false, {false, 0, 1, true, 1}, 1, 1, {1}},
      {"distant edges count when the depth is on", {0, 9, 0, -12, 0}, false, {true, 8, 1}, 2, 1, {1, 3}},
      {"and not when it is off", {0, 9, 0, -12, 0}, false, {false, 8, 1}, 0, 0, {}},
      // three at the end and two at the start: one gap of five, counted at the start
      {"closed wrap", {N_, N_, 0, 0, 0, N_, N_, N_}, true, {false, 0, 1}, 1, 5, {0, 1, 5, 6, 7}},
      {"closed wrap with minimum 4", {N_, N_, 0, 0, 0, N_, N_, N_}, true, {false, 0, 4}, 0, 5, {5, 6, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const plef::TGapResult r = FindGaps(c.d, c.closed, c.rules);
    EXPECT_EQ(r.Gaps, c.gaps);
    EXPECT_EQ(r.Longest, c.longest);
    EXPECT_EQ(r.Lines, c.lines);
  }
}

TEST(PolyLineProfile, WindowsAndTrendFilter) {
  const std::vector<float> d = {0, 1, 5, 1, 0, 0, 2};
  // window 4 is made 5 wide
  EXPECT_EQ(Show(plef::WindowRange(d, 4, false)), Show({5, 5, 5, 5, 5, 2, 2}));
  EXPECT_EQ(Show(plef::WindowRange(d, 3, true)), Show({2, 5, 4, 5, 1, 2, 2}));
  EXPECT_EQ(Show(plef::WindowRange(d, 9, false)), Show({5, 5, 5, 5, 5, 5, 5}));
  EXPECT_EQ(Show(plef::BoxSmooth({3, -3, 3, 0, 0}, 3, false)), Show({3, 3, 2, 1, 0}));
  EXPECT_EQ(Show(plef::BoxSmooth({3, -3, 3, 0, 0}, 3, true)), Show({2, 3, 2, 1, 1}));
  EXPECT_EQ(Show(plef::BoxSmooth({3, -3}, 3, false)), Show({3, 3}));
  // a constant profile has no trend left; a step keeps a decaying response
  std::vector<float> flat(6, 2.0f);
  plef::TrendFilter(flat, 0.95f, true);
  for (float v : flat) EXPECT_NEAR(v, 0, 1e-6);
  std::vector<float> step = {0, 0, 0, 4, 4, 4};
  plef::TrendFilter(step, 0.5f, false);
  EXPECT_GT(std::fabs(step[2]) + std::fabs(step[3]), 1);
  EXPECT_NEAR(step[0], 0.5f * step[1], 1e-5);
}

class PolyLineEdgeFaults2Test : public PolygonToolFixture {
 protected:
  void SetUp() override {
    PolygonToolFixture::SetUp();
    tool = Add<TPolyLineEdgeFaults2>("TPolyLineEdgeFaults2", "PLEF");
    ASSERT_TRUE(tool);
    for (auto [k, v] : std::vector<std::pair<const char*, double>>{{"UseTraceLineCount", 0}, {"StepLength", 2},
                                                                    {"Base", 1}, {"Count", 0}, {"Differentiation", 2}})
      tool->SetParam(k, v);
    tool->Polygons().SetPolygonText(tool->Polygons().Add(), "{(50;20)(50;180)}");
    image = SetPicture(FaultScene());
  }
  double Fault(const char* name, int i) { return R(*tool, TCustomCheckerTool::IndexedName(name, i)); }

  TPolyLineEdgeFaults2* tool = nullptr;
  void* image = nullptr;
};

TEST_F(PolyLineEdgeFaults2Test, RegisteredWithItsResultsAndClassifier) {
  EXPECT_EQ(CheckerClassList().GetId("TPolyLineEdgeFaults2"), 85);
  EXPECT_EQ(CheckerClassList().GetGroup("TPolyLineEdgeFaults2"), 5);
  for (const char* r : {"Faults", "Errors", "DominantClass2", "ConnectedFaults", "MatchPercent", "Pathindex[1]",
                        "Center[32]_x", "Classification[32]", "Separation[32]"})
    EXPECT_TRUE(tool->Results().FindItem(r)) << r;
  EXPECT_FALSE(tool->Results().FindItem("Depth[33]"));
  EXPECT_EQ(tool->Features().FeatureCount(), 7);
  EXPECT_EQ(tool->Features().GetFeatureName(6), "Std");
  EXPECT_EQ(tool->Features().GetFeatureFuncType(2), ffSquareRoot);
  EXPECT_FALSE(tool->Features().GetFeatureActive(4));
  EXPECT_TRUE(tool->Features().GetFeatureActive(3));
}

TEST_F(PolyLineEdgeFaults2Test, BumpDentAndGapMeasured) {
  ASSERT_TRUE(Run(*tool, image));
  EXPECT_EQ(R(*tool, "Faults"), 2);
  EXPECT_EQ(R(*tool, "Gaps"), 1);
  EXPECT_EQ(R(*tool, "LongestGap"), 6);
  EXPECT_EQ(R(*tool, "MissingPoints"), 6);
  EXPECT_EQ(R(*tool, "InterpolatedPoints"), 0);  // six in a row are more than three
  EXPECT_EQ(R(*tool, "Errors"), 3);
  // the bump first (larger): six lines 5 pixels up, from the line before to the line after
  EXPECT_EQ(Fault("Pathindex", 1), 1);
  EXPECT_NEAR(Fault("Depth", 1), 5, 0.1);
  EXPECT_EQ(Fault("Direction", 1), 1);
  EXPECT_FLOAT_EQ(Fault("Width", 1), 14);
  EXPECT_NEAR(Fault("Area", 1), (14 + 10) / 2.0 * 5, 1.5);
  EXPECT_NEAR(Fault("Intensity", 1), kBright, 30);  // the bright bulge inside the bump's outline
  // the dent: five lines 4 pixels down
  EXPECT_NEAR(Fault("Depth", 2), 4, 0.1);
  EXPECT_EQ(Fault("Direction", 2), -1);
  EXPECT_FLOAT_EQ(Fault("Width", 2), 12);
  EXPECT_NEAR(Fault("Area", 2), (12 + 8) / 2.0 * 4, 1.5);
  EXPECT_TRUE(test::NearXY(Point(*tool, "CenterOnModel[1]"), {50, 65}, 1e-3));
  EXPECT_TRUE(test::NearXY(Point(*tool, "CenterOnModel[2]"), {50, 114}, 1e-3));
  EXPECT_EQ(ItemPoints(*tool, "MissingPoints").size(), 6u);
  EXPECT_EQ(ItemPoints(*tool, "GapPoints").size(), 6u);
  EXPECT_EQ(CountItems(*tool, "FaultPolygon.1"), 1);
  EXPECT_EQ(CountItems(*tool, "Description.2"), 1);
  // one direction only
  tool->SetParam("Faults.DirFactor", -1);
  ASSERT_TRUE(Run(*tool, image));
  EXPECT_EQ(R(*tool, "Faults"), 1);
  EXPECT_EQ(Fault("Direction", 1), -1);
  // the two opposite runs made one by "CollapseAdjacent" once they touch: a zigzag scene
  tool->SetParam("Faults.DirFactor", 0);
  tool->SetParam("Width.Min.Active", 0);
  tool->SetParam("CollapseAdjacent", 1);
  const std::vector<XYf> zig = {{50, -5}, {50, 59}, {45, 59}, {45, 65}, {55, 65}, {55, 71}, {50, 71},
                                {50, 205}, {100, 205}, {100, -5}};
  void* zigzag = SetPicture(Draw(100, 200, {zig}));
  ASSERT_TRUE(Run(*tool, zigzag));
  EXPECT_EQ(R(*tool, "Faults"), 1);
  EXPECT_EQ(Fault("Direction", 1), 0);
  EXPECT_EQ(Fault("Area", 1), 0);
  tool->SetParam("CollapseAdjacent", 0);
  ASSERT_TRUE(Run(*tool, zigzag));
  EXPECT_EQ(R(*tool, "Faults"), 2);
}

TEST_F(PolyLineEdgeFaults2Test, ShortGapsInterpolateAndDistantEdgesMayCountAsGaps) {
  // a three-line gap
  const std::vector<XYf> bright = {{50, -5}, {50, 205}, {100, 205}, {100, -5}};
  void* three = SetPicture(Draw(100, 200, {bright}, {{{30, 79}, {30, 85}, {75, 85}, {75, 79}}}));
  ASSERT_TRUE(Run(*tool, three));
  EXPECT_EQ(R(*tool, "InterpolatedPoints"), 3);
  EXPECT_EQ(R(*tool, "MissingPoints"), 0);
  EXPECT_EQ(R(*tool, "Gaps"), 0);
  // the bump as a gap: beyond the depth only while that rule is on
  image = SetPicture(FaultScene());
  tool->SetParam("Gaps.Depth.Value", 4.5);
  ASSERT_TRUE(Run(*tool, image));
  EXPECT_EQ(R(*tool, "Gaps"), 1);
  tool->SetParam("Gaps.Depth.Active", 1);
  ASSERT_TRUE(Run(*tool, image));
  EXPECT_EQ(R(*tool, "Gaps"), 2);
  EXPECT_EQ(R(*tool, "LongestGap"), 6);
}

TEST_F(PolyLineEdgeFaults2Test, TheClassifierNamesTheFaults) {
  TFeatureList& f = tool->Features();
  f.AddClass("bump")->AddReference({5, 14, 60, 1, 0, 0, 0}, "001");
  f.AddClass("dent")->AddReference({4, 12, 40, -1, 0, 0, 0}, "001");
  f.GetClass(0)->DisplayColor = 0x00FF00;
  ASSERT_TRUE(Run(*tool, image));
  EXPECT_EQ(TextResult(*tool, "Classification[1]"), "bump");
  EXPECT_EQ(TextResult(*tool, "Classification[2]"), "dent");
  EXPECT_LT(Fault("Distance", 1), 0.5);
  EXPECT_EQ(R(*tool, "DominantCount"), 1);
  // the label takes the class's colour
  auto* label = dynamic_cast<TOverlayText*>(Item(*tool, "Description.1"));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text, "1:bump");
  EXPECT_EQ(label->textColor, 0x00FF00u);
  // classes only: a fault far from every reference is rejected while constraints hold
  f.MaxDistanceActive = true;
  f.MaxDistance = 0.5;
  f.GetClass(1)->GetReference(0)->Values = {40, 120, 400, -1, 0, 0, 0};
  ASSERT_TRUE(Run(*tool, image));
  EXPECT_EQ(R(*tool, "Faults"), 1);
  // inverted: only the rejected one
  tool->InvertAcceptance = true;
  ASSERT_TRUE(Run(*tool, image));
  EXPECT_EQ(R(*tool, "Faults"), 1);
  EXPECT_EQ(Fault("Direction", 1), -1);
}

TEST_F(PolyLineEdgeFaults2Test, NearbyFaultsJoinIntoConnectedFaults) {
  // lines every 2 pixels from column 20: the bump's range runs over lines 19..26 (columns
  // 58..72), the dent's over 44..50 (108..120), 18 lines apart
  tool->SetParam("ConnectedFaultsActive", 1);
  auto connected = [&] {
    auto* item = dynamic_cast<TXYZfArrVectorItem*>(tool->Results().FindItem("ConnectedFaults"));
    return item ? item->Values() : XYZfArr{};
  };
  struct Case {
    int proximity;
    std::vector<XYZf> expected;  // centre (row, column) and length along the path
  };
  const Case cases[] = {
      {3, {{50, 65, 14}, {50, 114, 12}}},
      {17, {{50, 65, 14}, {50, 114, 12}}},
      {18, {{50, 89, 62}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proximity);
    tool->SetParam("ProximityFactor", c.proximity);
    ASSERT_TRUE(Run(*tool, image));
    EXPECT_EQ(R(*tool, "Faults"), 2);  // the faults themselves stay apart
    const XYZfArr got = connected();
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, c.expected[i].x, 1e-3) << i;
      EXPECT_NEAR(got[i].y, c.expected[i].y, 1e-3) << i;
      EXPECT_NEAR(got[i].z, c.expected[i].z, 1e-3) << i;
    }
    EXPECT_EQ(CountItems(*tool, "ConnectedFaults"), static_cast<int>(c.expected.size()));
  }
  // off: no connected faults
  tool->SetParam("ConnectedFaultsActive", 0);
  ASSERT_TRUE(Run(*tool, image));
  EXPECT_TRUE(connected().empty());
}

TEST_F(PolyLineEdgeFaults2Test, AdjustedPathAndTexts) {
  // the path drawn two pixels off the edge and moved onto it by edge matching
  tool->Polygons().SetPolygonText(0, "{(52;20)(52;130)}");
  for (auto [k, v] : std::vector<std::pair<const char*, double>>{
           {"EdgeMatch", 1}, {"EdgeMatchCount", 3}, {"StringResult", 1}, {"FittedStringResult", 1}, {"FaultResult", 1},
           {"ChildRefType", 1}})
    tool->SetParam(k, v);
  ASSERT_TRUE(Run(*tool, image));
  EXPECT_EQ(R(*tool, "Faults"), 2);
  EXPECT_NEAR(Fault("Depth", 1), 5, 0.15);
  const std::string match = TextResult(*tool, "MatchPercent");
  EXPECT_EQ(match.front(), '(');
  EXPECT_EQ(match.back(), ')');
  EXPECT_EQ(match.find(';'), std::string::npos);
  if (test::HavePython3())
    for (const char* name : {"EdgePoints", "FittedPoints", "FaultPolygons", "MatchPercent"}) {
      std::vector<std::string> items;
      EXPECT_TRUE(test::LiteralEvalStrings(TextResult(*tool, name), items)) << name << ": " << TextResult(*tool, name);
    }
  // the own system on the first fault found (the bump), along the path
  EXPECT_TRUE(test::NearXY(test::OwnOrigin(*tool), {50, 65}, 0.2));
  // the adjustment moved the path: its drawn copy lies on the edge
  const std::vector<XYf> path = ItemPoints(*tool, "Path.1");
  ASSERT_EQ(path.size(), 2u);
  EXPECT_NEAR(path[0].x, 50, 0.2);
  EXPECT_EQ(CountItems(*tool, "PathOrig.1"), 1);
  EXPECT_EQ(CountItems(*tool, "TraceLinesOrig"), 1);
}

TEST_F(PolyLineEdgeFaults2Test, AFitWithoutPairsIsClearedAndTheToolListPassesTheTool) {
  // an even picture: no pass of the edge matching finds an edge, each fit lacks its pairs
  void* even = SetPicture(cv::Mat(100, 200, CV_8U, cv::Scalar(kDark)));
  for (auto [k, v] : std::vector<std::pair<const char*, double>>{{"EdgeMatch", 1}, {"EdgeMatchCount", 2}})
    tool->SetParam(k, v);
  for (int type = 0; type <= 4; ++type) {
    SCOPED_TRACE(type);
    tool->SetParam("EdgeMatchType", type);
    errors.clear();
    EXPECT_TRUE(list->ExecuteTool(*tool, even, true));
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(tool->State(), toolstate::Executed);
    EXPECT_EQ(R(*tool, "MissingPoints"), 160 / 2 + 1);
    // the path stays where it was drawn
    const std::vector<XYf> path = ItemPoints(*tool, "Path.1");
    ASSERT_EQ(path.size(), 2u);
    EXPECT_FLOAT_EQ(path[0].x, 50);
  }
  // an error that ends the run is the tool's to report, once: here the normals refused
  tool->SetParam("UseTraceLineCount", 1);
  tool->SetParam("TraceLines", 0);
  errors.clear();
  EXPECT_FALSE(list->ExecuteTool(*tool, even, true));
  EXPECT_TRUE(HasError("Kravik ERROR: _stepPathNormals2f")) << (errors.empty() ? "" : errors.front());
  EXPECT_FALSE(HasError("KRAVIK ERROR after"));
}

TEST_F(PolyLineEdgeFaults2Test, APathTheCalibrationCannotMapBackDoesNotEndTheNextPolygon) {
  // a lens distortion about (50, 100) that maps no pixel farther than about 21 from it back
  const float dist[5] = {50, 100, -0.3f, 0, 30};
  void* calib = kravik::_newCalibration(GlobalArrState, IdentityM33f, IdentityM33f, dist);
  kravik::_unchainArr(GlobalArrState, calib);
  tool->SetCalibration(calib);
  // the first path lies out of that range in pixels, the second inside it
  tool->Polygons().SetPolygonText(0, "{(50;170)(50;175)}");
  tool->Polygons().SetPolygonText(tool->Polygons().Add(), "{(50;95)(50;105)}");
  void* even = SetPicture(cv::Mat(100, 200, CV_8U, cv::Scalar(kDark)));
  errors.clear();
  EXPECT_TRUE(list->ExecuteTool(*tool, even, true));
  EXPECT_TRUE(HasError("Kravik ERROR: _pixToObj")) << (errors.empty() ? "" : errors.front());
  EXPECT_FALSE(HasError("KRAVIK ERROR after"));
  EXPECT_EQ(CountItems(*tool, "Path.2"), 1);
  tool->SetCalibration(nullptr);
  kravik::_delArrTree(GlobalArrState, calib);
}

TEST_F(PolyLineEdgeFaults2Test, ASmoothingTheLinesCannotTakeLeavesThemWithoutEdges) {
  // a smoothing base of 0: no line has an edge, and the run goes on to the gap and the counts
  tool->SetParam("Base", 0);
  errors.clear();
  ASSERT_TRUE(Run(*tool, image));
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(R(*tool, "Faults"), 0);
  EXPECT_EQ(R(*tool, "MissingPoints"), 160 / 2 + 1);  // every line of the 160 pixel path
}

TEST_F(PolyLineEdgeFaults2Test, TheFaultPolygonsTextIsSetOnlyWhenThereAreFaults) {
  tool->SetParam("FaultResult", 1);
  ASSERT_TRUE(Run(*tool, image));
  ASSERT_EQ(R(*tool, "Faults"), 2);
  EXPECT_TRUE(Valid(*tool, "FaultPolygons"));
  EXPECT_EQ(TextResult(*tool, "FaultPolygons").substr(0, 3), "(((");
  // a straight edge: no fault, and no text either
  void* straight = SetPicture(Draw(100, 200, {{{50, -5}, {50, 205}, {100, 205}, {100, -5}}}));
  ASSERT_TRUE(Run(*tool, straight));
  EXPECT_EQ(R(*tool, "Faults"), 0);
  EXPECT_FALSE(Valid(*tool, "FaultPolygons"));
}

TEST_F(PolyLineEdgeFaults2Test, PolygonsAndFailures) {
  // a closed path given with its first point again at the end
  tool->Polygons().SetPolygonText(0, "[(20;20)(20;80)(70;80)(70;20)(20;20)]");
  tool->SetParam("ClosedPolygons", 1);
  void* square = SetPicture(Draw(100, 100, {Rectangle({45, 50}, 50, 60)}));
  ASSERT_TRUE(Run(*tool, square));
  EXPECT_EQ(R(*tool, "Faults"), 0);
  EXPECT_EQ(R(*tool, "MissingPoints"), 0);
  EXPECT_EQ(ItemPoints(*tool, "Path.1").size(), 4u);
  // too few points: told, the other polygons go on
  tool->Polygons().SetPolygonText(tool->Polygons().Add(), "[(1;1)(5;5)]");
  EXPECT_TRUE(Run(*tool, square));
  EXPECT_EQ(tool->StatusTextItem()->GetAsText(), "Makewalk: Path/polygon description error");
  tool->Polygons().Clear();
  EXPECT_FALSE(Run(*tool, square));
  EXPECT_FALSE(Run(*tool, nullptr));
}

}  // namespace
}  // namespace zyl
