// PolygonMatch2's pre-search over scales, rotations and positions, its passes, acceptance,
// results and texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "checker/CheckerClassList.h"
#include "tests/support/LocaleGuard.h"
#include "tests/support/PyLiteralEval.h"
#include "tests/support/ToolChecks.h"
#include "tests/tools/polygon/PolygonScene.h"
#include "tools/polygon/PolygonMatch2.h"

namespace zyl {
namespace {

using namespace polytest;

class PolygonMatch2Test : public PolygonToolFixture {
 protected:
  void SetUp() override {
    PolygonToolFixture::SetUp();
    pm = Add<TPolygonMatch2>("TPolygonMatch2", "PM2");
    ASSERT_TRUE(pm);
    for (auto [k, v] : std::vector<std::pair<const char*, double>>{
             {"ClosedPolygons", 1}, {"UseTraceLineCount", 0}, {"StepLength", 3}, {"TraceStart", -5}, {"TraceStop", 5},
             {"TraceWidth", 3}, {"Base", 1}, {"Count", 0}, {"Differentiation", 2}, {"Threshold", 8},
             {"KeepPercent", 90}, {"EdgeMatchCount", 8}, {"FinalFitDistance", 1.5}})
      pm->SetParam(k, v);
  }
  void Model(const std::vector<XYf>& v) {
    pm->Polygons().Clear();
    pm->Polygons().SetPolygonText(pm->Polygons().Add(), PointsText(v));
  }
  TPolygonMatch2* pm = nullptr;
};

TEST_F(PolygonMatch2Test, RegisteredWithItsResultsAndItems) {
  EXPECT_EQ(CheckerClassList().GetId("TPolygonMatch2"), 84);
  EXPECT_EQ(CheckerClassList().GetGroup("TPolygonMatch2"), 5);
  for (const char* r : {"Iterations", "PreScales", "PreResults", "BestScale", "BestRotation", "BestPosition_x",
                        "Origin_y", "FittedPoints", "FittedModel"})
    EXPECT_TRUE(pm->Results().FindItem(r)) << r;
  EXPECT_FALSE(pm->Param("MaxThreshold"));
  EXPECT_EQ(pm->I("DlgNumbers.gCX"), 3);
  EXPECT_FLOAT_EQ(pm->F("KeepPercent"), 90);  // set by the fixture; the default is 80
  EXPECT_EQ(pm->OverlayItems().GetItemColor("PreTraceLines"), 0x00C0C0u);
}

TEST_F(PolygonMatch2Test, PreSearchFindsAModelFarFromItsPlace) {
  const XYf c{80, 80};
  // drawn turned by 10 degrees, 10 percent larger and 12 pixels away
  const M33f truth = Pose(10, 1.1, c, {12, -9});
  void* image = SetPicture(Draw(170, 170, {Apply(FreePolygon(), truth)}));
  Model(FreePolygon());
  pm->SetParam("EnableScale", 1);
  pm->SetParam("EnableRotation", 1);
  pm->SetParam("EnablePositions", 1);
  pm->SetText("Positions", "((80;80)(92;71)(70;90))");
  pm->SetParam("StepRotation", 5);
  pm->SetParam("MakePreResultStrings", 1);
  ASSERT_TRUE(Run(*pm, image));
  EXPECT_NEAR(R(*pm, "BestScale"), 1.1, 1e-5);
  EXPECT_NEAR(R(*pm, "BestRotation"), 10, 1e-5);
  EXPECT_TRUE(test::NearXY(Point(*pm, "BestPosition"), {92, 71}));
  EXPECT_EQ(R(*pm, "OK"), 1);
  EXPECT_NEAR(R(*pm, "Angle"), 10, 0.1);
  EXPECT_NEAR(R(*pm, "ScaleX"), 1.1, 0.005);
  const std::vector<XYf> drawn = ItemPoints(*pm, "MatchedPolygon.1");
  ASSERT_EQ(drawn.size(), FreePolygon().size());
  for (size_t i = 0; i < drawn.size(); ++i) EXPECT_TRUE(test::NearXY(drawn[i], Apply(FreePolygon()[i], truth), 0.1)) << i;
  // the automatic centre is the mean of the outline's trace points, kept in the keys
  EXPECT_GT(pm->F("CenterX"), 60);
  EXPECT_GT(CountItems(*pm, "PreprocessedPolygon.1"), 1);
  EXPECT_EQ(TextResult(*pm, "PreScales"), "{0:0.90,1:1.00,2:1.10,}");
  EXPECT_EQ(TextResult(*pm, "PreRotations"), "{0:-10.0,1:-5.0,2:0.0,3:5.0,4:10.0,}");
  EXPECT_EQ(TextResult(*pm, "PrePositions"), "{0:(80.00,80.00),1:(92.00,71.00),2:(70.00,90.00),}");
  const std::string results = TextResult(*pm, "PreResults");
  EXPECT_EQ(results.rfind("{(0,0,0):", 0), 0u) << results;
  EXPECT_NE(results.find("(2,4,1):"), std::string::npos);
}

TEST_F(PolygonMatch2Test, TextsReadBackAsDictionariesInAnyLocale) {
  test::TLocaleGuard comma(test::kCommaLocale);
  if (!comma.ok()) GTEST_SKIP() << "no comma locale";
  void* image = SetPicture(Draw(160, 160, {Hexagon({80, 80}, 40)}));
  Model(Hexagon({80, 80}, 40));
  pm->SetParam("EnableScale", 1);
  pm->SetParam("EdgeMatchType", 4);  // scales 0.9 and 1 both see every edge: the fit mends the scale
  pm->SetParam("MakePreResultStrings", 1);
  pm->SetParam("FittedPointsString", 1);
  ASSERT_TRUE(Run(*pm, image));
  ASSERT_EQ(R(*pm, "OK"), 1);
  if (!test::HavePython3()) GTEST_SKIP() << "no python3";
  std::vector<std::string> items;
  ASSERT_TRUE(test::LiteralEvalStrings(TextResult(*pm, "PreScales"), items)) << TextResult(*pm, "PreScales");
  EXPECT_EQ(items, (std::vector<std::string>{"0", "0.9", "1", "1.0", "2", "1.1"}));
  ASSERT_TRUE(test::LiteralEvalStrings(TextResult(*pm, "PreResults"), items)) << TextResult(*pm, "PreResults");
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items[0], "(0, 0, 0)");
  EXPECT_EQ(items[3], "100.0");  // the right scale sees every edge
  const std::string fitted = TextResult(*pm, "FittedPoints");
  ASSERT_TRUE(test::LiteralEvalStrings(fitted, items)) << fitted;
  ASSERT_EQ(items.size(), 1u);  // one polygon
  EXPECT_EQ(fitted.rfind("(((", 0), 0u) << fitted;
}

TEST_F(PolygonMatch2Test, TheFirstOfEqualCandidatesStays) {
  // a square looks the same turned by 0 and by 90 degrees
  void* image = SetPicture(Draw(160, 160, {Rectangle({80, 80}, 60, 60)}));
  Model(Rectangle({80, 80}, 60, 60));
  pm->SetParam("EnableRotation", 1);
  pm->SetParam("MinRotation", -90);
  pm->SetParam("MaxRotation", 90);
  pm->SetParam("StepRotation", 90);
  ASSERT_TRUE(Run(*pm, image));
  EXPECT_FLOAT_EQ(R(*pm, "BestRotation"), -90);
  // all switches off: one candidate, no pre-search drawing, but the best is told
  pm->SetParam("EnableRotation", 0);
  ASSERT_TRUE(Run(*pm, image));
  EXPECT_FLOAT_EQ(R(*pm, "BestScale"), 1);
  EXPECT_FLOAT_EQ(R(*pm, "BestRotation"), 0);
  EXPECT_TRUE(test::NearXY(Point(*pm, "BestPosition"), {pm->F("CenterX"), pm->F("CenterY")}));
  EXPECT_EQ(CountItems(*pm, "PreprocessedPolygon.1"), 0);
  EXPECT_EQ(CountItems(*pm, "PreTraceLines"), 0);
  EXPECT_EQ(CountItems(*pm, "PreEdgePoints"), 1);
}

TEST_F(PolygonMatch2Test, StepsThatSearchNothingAreRefused) {
  void* image = SetPicture(Draw(160, 160, {Rectangle({80, 80}, 60, 60)}));
  Model(Rectangle({80, 80}, 60, 60));
  pm->SetParam("CenterX", 3);
  pm->SetParam("CenterY", 4);
  struct {
    const char* enable;
    const char* step;
    double value;
    const char* error;
  } cases[] = {
      {"EnableScale", "StepScale", 0, "Invalid scale step"},
      {"EnableRotation", "StepRotation", 0, "Invalid rotation step"},
      {"EnableRotation", "StepRotation", 1e-7, "Too many rotation steps"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    errors.clear();
    pm->SetParam("EnableScale", 0);
    pm->SetParam("EnableRotation", 0);
    pm->SetParam(c.enable, 1);
    pm->SetParam(c.step, c.value);
    EXPECT_FALSE(Run(*pm, image));
    EXPECT_TRUE(HasError(c.error));
    EXPECT_FLOAT_EQ(pm->F("CenterX"), 3);  // the automatic centre is not written
    EXPECT_FALSE(Valid(*pm, "FitPercent"));
  }
  // a range that comes out empty searches no candidate and fits from the unmoved model
  pm->SetParam("EnableRotation", 1);
  pm->SetParam("StepRotation", 10);
  pm->SetParam("MinRotation", 10);
  pm->SetParam("MaxRotation", -10);
  EXPECT_TRUE(Run(*pm, image));
  EXPECT_EQ(R(*pm, "OK"), 1);
  // a negative step counts down from the minimum; upwards it lists nothing
  pm->SetParam("EnableRotation", 0);
  pm->SetParam("EnableScale", 1);
  pm->SetParam("MakePreResultStrings", 1);
  pm->SetParam("StepScale", -0.1);
  pm->SetParam("MinScale", 1.1);
  pm->SetParam("MaxScale", 0.9);
  EXPECT_TRUE(Run(*pm, image));
  EXPECT_EQ(TextResult(*pm, "PreScales"), "{0:1.10,1:1.00,2:0.90,}");
  EXPECT_EQ(R(*pm, "OK"), 1);
  pm->SetParam("MinScale", 0.9);
  pm->SetParam("MaxScale", 1.1);
  EXPECT_TRUE(Run(*pm, image));
  EXPECT_EQ(TextResult(*pm, "PreScales"), "{}");
  EXPECT_EQ(R(*pm, "OK"), 1);
}

// The percent threshold is relative to the derivative's largest value, also where that is no
// peak: a steep ramp over the inner end of every trace line outweighs the outline's edge.
TEST_F(PolygonMatch2Test, PercentThresholdFollowsTheLargestDerivative) {
  cv::Mat img(160, 160, CV_8U);
  for (int i = 0; i < img.rows; ++i)
    for (int j = 0; j < img.cols; ++j) {
      const double u = 30 - std::max(std::abs(i - 80), std::abs(j - 80));  // inwards from the outline
      const double v = 50 + 30 * 0.5 * (1 + std::erf(u / 0.7 / std::sqrt(2.0))) + 40 * std::clamp(u - 3, 0.0, 4.0);
      img.at<uint8_t>(i, j) = static_cast<uint8_t>(std::lround(v));
    }
  void* image = SetPicture(img);
  Model(Rectangle({80, 80}, 60, 60));
  pm->SetParam("PThresholdActive", 1);
  // the outline's edge rises by about 25 over the differentiation, the ramp by 80
  pm->SetParam("PThreshold", 50);
  Run(*pm, image);
  // only the lines 3 from a corner, whose inner end the ramp does not reach, keep their edge
  const std::vector<XYf> kept = ItemPoints(*pm, "PreEdgePoints");
  EXPECT_LE(kept.size(), 8u);
  for (const XYf& e : kept) EXPECT_NEAR(std::min(std::fabs(e.x - 80), std::fabs(e.y - 80)), 27, 0.5) << e.x << " " << e.y;
  pm->SetParam("PThreshold", 20);
  Run(*pm, image);
  int onOutline = 0;
  for (const XYf& e : ItemPoints(*pm, "PreEdgePoints"))
    onOutline += std::fabs(std::max(std::fabs(e.x - 80), std::fabs(e.y - 80)) - 30) < 0.3;
  EXPECT_GE(onOutline, 70);  // of 80 trace lines
}

TEST_F(PolygonMatch2Test, PassesFinalFitAndStopRule) {
  void* image = SetPicture(Draw(160, 160, {Rectangle({80, 80}, 60, 60)}));
  Model(Apply(Rectangle({80, 80}, 60, 60), TranslationM33f(1, -1)));
  // no regular pass: the final pass alone
  pm->SetParam("EdgeMatchCount", 0);
  ASSERT_TRUE(Run(*pm, image));
  EXPECT_EQ(R(*pm, "Iterations"), 0);
  EXPECT_EQ(R(*pm, "OK"), 1);
  EXPECT_NEAR(R(*pm, "OffsetX"), -1, 0.1);
  // neither: nothing at all
  pm->SetParam("FinalFitActive", 0);
  EXPECT_FALSE(Run(*pm, image));
  EXPECT_EQ(CountItems(*pm, "OriginalPolygon.1"), 0);
  // too few lines with an edge: no fit, the match is not accepted
  pm->SetParam("EdgeMatchCount", 4);
  pm->SetParam("FinalFitActive", 1);
  pm->SetParam("StopPercentActive", 1);
  pm->SetParam("StopPercent", 99);
  void* half = SetPicture(Draw(160, 160, {{{50, 50}, {50, 165}, {110, 165}, {110, 50}}}));
  Model(Rectangle({80, 80}, 60, 60));
  const M33f before = pm->GetReferenceSystem();
  EXPECT_TRUE(Run(*pm, half));  // FailIfNone is off
  EXPECT_EQ(R(*pm, "OK"), 0);
  EXPECT_EQ(R(*pm, "Iterations"), 0);
  // not accepted but the tool succeeds: the own system is set from the unmoved placement (the
  // stop leaves the pre-search's transform, here the identity)
  EXPECT_TRUE(SameM33f(pm->ChildSystem, before, 1e-6));
  // with a placement that moved, the own system follows it although the match is refused
  pm->SetParam("StopPercentActive", 0);
  pm->SetParam("MinPercentActive", 1);
  pm->SetParam("MinPercent", 100.5);
  Model(Rectangle({83, 80}, 60, 60));  // 3 rows off the drawn square's rows
  EXPECT_TRUE(Run(*pm, half));
  EXPECT_EQ(R(*pm, "OK"), 0);
  EXPECT_FALSE(SameM33f(pm->ChildSystem, before, 1e-3));
  pm->SetParam("FailIfNone", 1);
  EXPECT_FALSE(Run(*pm, half));
  EXPECT_TRUE(SameM33f(pm->ChildSystem, before, 1e-6));  // a failed tool does not set it
  pm->SetParam("FailIfNone", 0);
  pm->SetParam("MinPercentActive", 0);
  pm->SetParam("StopPercentActive", 1);
  Model(Rectangle({80, 80}, 60, 60));
  EXPECT_TRUE(Run(*pm, half));
  EXPECT_EQ(CountItems(*pm, "NonAcceptedPolygon.1"), 1);
  // hidden: the match items and the pre-search's trace lines, not the polygons
  ASSERT_TRUE(Item(*pm, "TraceLinesOrig"));
  EXPECT_FALSE(Item(*pm, "TraceLinesOrig")->GetVisible());
  EXPECT_TRUE(Item(*pm, "OriginalPolygon.1")->GetVisible());
  EXPECT_TRUE(Item(*pm, "NonAcceptedPolygon.1")->GetVisible());
  pm->SetParam("FailIfNone", 1);
  EXPECT_FALSE(Run(*pm, half));
}

TEST_F(PolygonMatch2Test, ModelPolygonsFollowTheToolsClosedFlag) {
  void* image = SetPicture(Draw(100, 100, {Rectangle({50, 50}, 40, 40)}));
  pm->Polygons().SetPolygonText(pm->Polygons().Add(), "[(30;30)(30;70)]");
  // two points are too few for closed polygons
  EXPECT_FALSE(Run(*pm, image));
  EXPECT_EQ(pm->StatusTextItem()->GetAsText(), "Path/polygon description error");
  // as an open path along the top side they are enough, custom closed flag or not
  pm->SetParam("ClosedPolygons", 0);
  pm->SetParam("StepLength", 2);
  EXPECT_TRUE(Run(*pm, image));
  EXPECT_EQ(CountItems(*pm, "MatchedPolygon.1"), 1);
}


// A chart that keeps the threshold line it was given.
struct TThresholdChart : IPolygonSampleChart {
  void ClearSeries() override { titles.clear(), mode = -1, level = -1; }
  void SetCaption(const std::string&) override {}
  void SetMode(int) override {}
  void AddProfile(const std::vector<float>&, const std::string& title, double) override { titles.push_back(title); }
  void SetThreshold(int m, double l) override { mode = m, level = l; }
  void SetThresholds(int m, double l, double) override { mode = m, level = l; }
  std::vector<std::string> titles;
  int mode = -1;
  double level = -1;
};

TEST_F(PolygonMatch2Test, SamplesThresholdLineFollowsTheLastTraceLine) {
  void* image = SetPicture(Draw(170, 170, {Rectangle({50, 50}, 40, 40), Rectangle({120, 120}, 40, 40)}));
  pm->Polygons().Clear();
  pm->Polygons().SetPolygonText(pm->Polygons().Add(), PointsText(Rectangle({50, 50}, 40, 40)));
  pm->Polygons().SetPolygonText(pm->Polygons().Add(), PointsText(Rectangle({120, 120}, 40, 40)));
  pm->SetParam("Polarity", 2);
  TThresholdChart chart;
  pm->SampleChart = &chart;
  // the first polygon's lines are shown, but the last trace line is the second's
  pm->SetParam("PolygonNumber", 1);
  chart.ClearSeries();
  Run(*pm, image);
  EXPECT_EQ(chart.titles, std::vector<std::string>{"Middle trace line"});
  EXPECT_EQ(chart.mode, -1);
  // the last polygon's
  pm->SetParam("PolygonNumber", 2);
  chart.ClearSeries();
  Run(*pm, image);
  EXPECT_EQ(chart.titles, std::vector<std::string>{"Middle trace line"});
  EXPECT_EQ(chart.mode, 1);
  EXPECT_FLOAT_EQ(static_cast<float>(chart.level), 8);
  // nothing shown (no line chosen): the line at 0
  pm->SetParam("SampleMode", 2);
  pm->SetText("Selection", "");
  chart.ClearSeries();
  Run(*pm, image);
  EXPECT_TRUE(chart.titles.empty());
  EXPECT_EQ(chart.mode, 1);
  EXPECT_FLOAT_EQ(static_cast<float>(chart.level), 0);
  pm->SampleChart = nullptr;
}

}  // namespace
}  // namespace zyl
