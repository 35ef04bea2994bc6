// PolyLineEdgeFaults on drawn edges: faults by the minimum depth in both directions, seven of
// them with six published, the edge point text per polygon, and its plain keys and results.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "checker/CheckerClassList.h"
#include "tests/support/LocaleGuard.h"
#include "tests/support/PyLiteralEval.h"
#include "tests/support/ToolChecks.h"
#include "tests/tools/polygon/PolygonScene.h"
#include "tools/polygon/PolyLineEdgeFaults.h"

namespace zyl {
namespace {

using namespace polytest;

// The bright area from row 50 down, with bumps of the given depths (up, toward row 0), each
// 8 columns wide, 22 apart from column 25 on; a path along row 50 sees one fault per bump.
cv::Mat Bumps(const std::vector<float>& depths) {
  std::vector<XYf> bright = {{50, -5}};
  float c = 25;
  for (float d : depths) {
    bright.insert(bright.end(), {{50, c}, {50 - d, c}, {50 - d, c + 8}, {50, c + 8}});
    c += 22;
  }
  bright.insert(bright.end(), {{50, 205}, {100, 205}, {100, -5}});
  return Draw(100, 200, {bright});
}

class PolyLineEdgeFaultsTest : public PolygonToolFixture {
 protected:
  void SetUp() override {
    PolygonToolFixture::SetUp();
    tool = Add<TPolyLineEdgeFaults>("TPolyLineEdgeFaults", "PLEF");
    ASSERT_TRUE(tool);
    for (auto [k, v] : std::vector<std::pair<const char*, double>>{{"UseTraceLineCount", 0}, {"StepLength", 2},
                                                                    {"Base", 1}, {"Count", 0}, {"Differentiation", 2}})
      tool->SetParam(k, v);
    tool->Polygons().SetPolygonText(tool->Polygons().Add(), "{(50;20)(50;180)}");
  }
  double Fault(const char* name, int i) { return R(*tool, TCustomCheckerTool::IndexedName(name, i)); }

  TPolyLineEdgeFaults* tool = nullptr;
};

TEST_F(PolyLineEdgeFaultsTest, RegisteredWithPlainKeysAndSixFaultsOfResults) {
  EXPECT_EQ(CheckerClassList().GetId("TPolyLineEdgeFaults"), 50);
  EXPECT_EQ(CheckerClassList().GetGroup("TPolyLineEdgeFaults"), 5);
  for (const char* r : {"Faults", "Gaps", "Errors", "LongestGap", "Pathindex[6]", "Center[6]_y", "EdgePoints",
                        "MatchPercent"})
    EXPECT_TRUE(tool->Results().FindItem(r)) << r;
  for (const char* r : {"Depth[7]", "Classification[1]", "ConnectedFaults", "FittedPoints"})
    EXPECT_FALSE(tool->Results().FindItem(r)) << r;
  for (const std::string& k : tool->Keys()) EXPECT_FALSE(tool->Param(k)->Linkable()) << k;
  for (const char* k : {"PThresholdActive", "MaxThreshold", "Depth.Min.Active", "Faults.DirFactor", "ChildRefType"})
    EXPECT_FALSE(tool->Param(k)) << k;
  // no clipboard fit
  std::string answer;
  EXPECT_FALSE(Cmd(*tool, "ClipboardWizard", &answer));
  // and no reference for other tools
  EXPECT_FALSE(tool->ProvidedReferenceKinds.Kind2D);
}

// A chart that keeps its threshold line.
struct TLevelChart : IPolygonSampleChart {
  void ClearSeries() override { shown = 0, mode = -1, level = -1; }
  void SetCaption(const std::string&) override {}
  void SetMode(int) override {}
  void AddProfile(const std::vector<float>&, const std::string&, double) override { ++shown; }
  void SetThreshold(int m, double l) override { mode = m, level = l; }
  void SetThresholds(int m, double l, double) override { mode = m, level = -2 - l; }
  int shown = 0, mode = -1;
  double level = -1;
};

TEST_F(PolyLineEdgeFaultsTest, SamplesShowTheToolsThreshold) {
  void* image = SetPicture(Bumps({}));
  // the polygon's own trace settings with a threshold of 25
  floatArr custom = {4, 0, 0, 21, 2, 1, -10, 10, 1, 0, 1, 0, 2, 0, 0, 25, 2, 0, 1, 0, 0};
  tool->Polygons().SetCustomTrace(0, custom);
  tool->SetParam("Threshold", 12);
  TLevelChart chart;
  tool->SampleChart = &chart;
  ASSERT_TRUE(Run(*tool, image));
  EXPECT_EQ(chart.shown, 1);
  EXPECT_EQ(chart.mode, 1);  // dark to light
  EXPECT_FLOAT_EQ(static_cast<float>(chart.level), 12);
  tool->SampleChart = nullptr;
}

TEST_F(PolyLineEdgeFaultsTest, SevenFaultsDrawnSixPublishedLargestFirst) {
  void* image = SetPicture(Bumps({3, 9, 4, 8, 5, 7, 6}));
  tool->SetParam("TraceStart", -14);  // the deepest edge well inside the trace lines
  tool->SetParam("TraceStop", 14);
  ASSERT_TRUE(Run(*tool, image));
  EXPECT_EQ(R(*tool, "Faults"), 7);
  EXPECT_EQ(R(*tool, "Errors"), 7);
  EXPECT_EQ(R(*tool, "Gaps"), 0);
  EXPECT_EQ(CountItems(*tool, "FaultPolygon"), 7);
  EXPECT_EQ(CountItems(*tool, "Center"), 7);
  const double depths[] = {9, 8, 7, 6, 5, 4};
  for (int k = 1; k <= 6; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(Fault("Depth", k), depths[k - 1], 0.15);
    EXPECT_EQ(Fault("Direction", k), 1);
    EXPECT_EQ(Fault("Pathindex", k), 1);
    EXPECT_FLOAT_EQ(Fault("Width", k), 10);  // from the normal line before to the one after
  }
  // the deepest bump lies over columns 47..55
  EXPECT_TRUE(test::NearXY(Point(*tool, "Center[1]"), {46.5f, 51}, 1.0f));
  EXPECT_GT(Fault("Area", 1), Fault("Area", 2));
  // shallower than the minimum depth: not a fault
  tool->SetParam("Depth.Min.Value", 6.5);
  ASSERT_TRUE(Run(*tool, image));
  EXPECT_EQ(R(*tool, "Faults"), 3);
}

TEST_F(PolyLineEdgeFaultsTest, ASignChangeSplitsTheFault) {
  // up by 5 then straight down by 5 below the path: the distances never fall under the
  // minimum depth in between
  tool->SetParam("Width.Min.Active", 0);
  const std::vector<XYf> zig = {{50, -5}, {50, 59}, {45, 59}, {45, 65}, {55, 65}, {55, 71}, {50, 71},
                                {50, 205}, {100, 205}, {100, -5}};
  void* image = SetPicture(Draw(100, 200, {zig}));
  ASSERT_TRUE(Run(*tool, image));
  ASSERT_EQ(R(*tool, "Faults"), 2);
  EXPECT_EQ(Fault("Direction", 1) + Fault("Direction", 2), 0);
  EXPECT_NEAR(Fault("Depth", 1), 5, 0.15);
  EXPECT_NEAR(Fault("Depth", 2), 5, 0.15);
  // the width limit counts from the lines before and after
  tool->SetParam("Width.Min.Active", 1);
  tool->SetParam("Width.Min.Value", 20);
  ASSERT_TRUE(Run(*tool, image));
  EXPECT_EQ(R(*tool, "Faults"), 0);
}

TEST_F(PolyLineEdgeFaultsTest, EdgePointTextPerPolygonInAnyLocale) {
  test::TLocaleGuard comma(test::kCommaLocale);
  void* image = SetPicture(Bumps({}));
  tool->Polygons().SetPolygonText(0, "{(52;20)(52;24)}");
  tool->Polygons().SetPolygonText(tool->Polygons().Add(), "{(47;100)(47;102)}");
  ASSERT_TRUE(Run(*tool, image));
  EXPECT_EQ(TextResult(*tool, "EdgePoints"), "");  // off
  tool->SetParam("StringResult", 1);
  ASSERT_TRUE(Run(*tool, image));
  const std::string text = TextResult(*tool, "EdgePoints");
  ASSERT_EQ(text.rfind("(((", 0), 0u) << text;
  EXPECT_EQ(text.substr(text.size() - 3), "),)");
  EXPECT_EQ(text.find(';'), std::string::npos);
  // per polygon its edge points, each on the edge at row 50
  std::vector<std::string> polygons;
  if (test::HavePython3()) ASSERT_TRUE(test::LiteralEvalStrings(text, polygons)) << text;
  else polygons = {text.substr(1, text.find(")),") + 2), text.substr(text.find(")),") + 3)};
  ASSERT_EQ(polygons.size(), 2u) << text;
  const std::regex point(R"(\(([-0-9.e]+), ?([-0-9.e]+)\))");
  const std::vector<std::vector<float>> columns = {{20, 22, 24}, {100, 102}};
  for (size_t i = 0; i < 2; ++i) {
    std::vector<float> found;
    for (std::sregex_iterator m(polygons[i].begin(), polygons[i].end(), point), e; m != e; ++m) {
      EXPECT_NEAR(std::strtod((*m)[1].str().c_str(), nullptr), 50, 0.1) << polygons[i];
      found.push_back(static_cast<float>(std::strtod((*m)[2].str().c_str(), nullptr)));
    }
    ASSERT_EQ(found.size(), columns[i].size()) << polygons[i];
    for (size_t k = 0; k < found.size(); ++k) EXPECT_NEAR(found[k], columns[i][k], 1e-3);
  }
  EXPECT_EQ(TextResult(*tool, "MatchPercent"), "()");
}

TEST_F(PolyLineEdgeFaultsTest, PathErrorsAndAClosedPolygonKeepsItsRepeatedPoint) {
  void* square = SetPicture(Draw(100, 100, {Rectangle({45, 50}, 50, 60)}));
  tool->SetParam("ClosedPolygons", 1);
  tool->Polygons().SetPolygonText(0, "[(20;20)(20;80)(70;80)(70;20)(20;20)]");
  ASSERT_TRUE(Run(*tool, square));
  EXPECT_EQ(ItemPoints(*tool, "Path.1").size(), 5u);
  EXPECT_EQ(R(*tool, "Faults"), 0);
  tool->Polygons().SetPolygonText(tool->Polygons().Add(), "[(1;1)(5;5)]");
  EXPECT_TRUE(Run(*tool, square));
  EXPECT_EQ(tool->StatusTextItem()->GetAsText(), "ath/polygon description error");
  EXPECT_EQ(CountItems(*tool, "Path.1"), 1);
}

}  // namespace
}  // namespace zyl
