// PolygonMatch on drawn outlines at known poses: results, acceptance, the child reference,
// overlays, commands and stored settings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "checker/CheckerClassList.h"
#include "checker/DynVar.h"
#include "foundation/TextForms.h"
#include "foundation/VrkXXInifile.h"
#include "tests/support/ToolChecks.h"
#include "tests/tools/polygon/PolygonScene.h"
#include "tools/polygon/PolygonMatchTool.h"
#include "tools/template/PolygonMatch.h"

namespace zyl {
namespace {

using namespace polytest;

class PolygonMatchToolTest : public PolygonToolFixture {
 protected:
  void SetUp() override {
    PolygonToolFixture::SetUp();
    pm = Add<TPolygonMatch>("TPolygonMatch", "PM");
    ASSERT_TRUE(pm);
    SetTestFit(*pm);
  }
  void Model(const std::vector<XYf>& points) {
    pm->Polygons().Clear();
    pm->Polygons().SetPolygonText(pm->Polygons().Add(), PointsText(points));
  }
  // The drawn polygon, read back from the overlay.
  std::vector<XYf> Matched(int n = 1) { return ItemPoints(*pm, "MatchedPolygon." + std::to_string(n)); }

  TPolygonMatch* pm = nullptr;
};

TEST_F(PolygonMatchToolTest, RegisteredWithItsResultsItemsAndActions) {
  EXPECT_EQ(CheckerClassList().GetId("TPolygonMatch"), 62);
  EXPECT_EQ(CheckerClassList().GetGroup("TPolygonMatch"), 5);
  EXPECT_TRUE(pm->SupportsTemplates());
  EXPECT_EQ(pm->Version, 1);
  for (const char* r : {"Iterations", "FitPercent", "RMS", "OK", "OffsetX", "OffsetY", "Distance", "Angle", "ScaleX",
                        "ScaleY", "Skew", "Origin_x", "Origin_y", "FittedPoints", "FittedModel"})
    EXPECT_TRUE(pm->Results().FindItem(r)) << r;
  const auto& actions = pm->Actions();
  ASSERT_EQ(actions.size(), 1u + 1 + 20 + 1);
  EXPECT_EQ(actions[1].Caption, "Snap to model");
  EXPECT_EQ(actions[1].ShortCut, "Ctrl+P");
  EXPECT_EQ(actions[2].Command, "SET;OBJECT=ROI;NUMBER=1;SOURCE=CLIPBOARD");
  EXPECT_EQ(actions[11].Caption, "Set polygon 10");
  EXPECT_EQ(actions[11].ShortCut, "Ctrl+0");
  EXPECT_EQ(actions[12].Command, "CLEAR;OBJECT=ROI;NUMBER=1");
  EXPECT_EQ(actions[12].ShortCut, "Ctrl+Shift+1");
  EXPECT_EQ(actions.back().Command, "ClipboardWizard");
  EXPECT_EQ(pm->OverlayItems().GetItemColor("MatchedPolygon"), 0x00FF00u);
  EXPECT_FALSE(pm->OverlayItems().GetItemVisible("TraceLines"));
}

TEST_F(PolygonMatchToolTest, OffsetOriginAndChildReferenceFollowTheBasePoint) {
  const XYf c{80, 80};
  const M33f truth = Pose(3, 1, c, {2.0f, -1.5f});
  void* image = SetPicture(Draw(160, 160, {Apply(FreePolygon(), truth)}));
  Model(FreePolygon());
  // without a base point the offset is the move of the local origin, 110 pixels from the
  // outline (so a twentieth of a degree is a tenth of a pixel there)
  ASSERT_TRUE(Run(*pm, image));
  const XYf o0 = Apply(XYf{0, 0}, truth);
  EXPECT_NEAR(R(*pm, "OffsetX"), o0.x, 0.3);
  EXPECT_NEAR(R(*pm, "OffsetY"), o0.y, 0.3);
  EXPECT_NEAR(R(*pm, "Distance"), std::hypot(o0.x, o0.y), 0.3);
  // an explicit base point at the centre, turned by 90 degrees
  pm->SetParam("BaseActive", 1);
  pm->SetParam("CenterSelect", 1);
  pm->SetParam("OriginX", c.x);
  pm->SetParam("OriginY", c.y);
  pm->SetParam("Rotation", 90);
  ASSERT_TRUE(Run(*pm, image));
  EXPECT_NEAR(R(*pm, "OffsetX"), 2.0, 0.1);
  EXPECT_NEAR(R(*pm, "OffsetY"), -1.5, 0.1);
  EXPECT_TRUE(test::NearXY(Point(*pm, "Origin"), {82, 78.5f}, 0.1));
  // the child system: origin on the matched base point, x axis turned by 3 + 90 degrees
  const XYf origin = test::OwnOrigin(*pm);
  EXPECT_TRUE(test::NearXY(origin, {82, 78.5f}, 0.1));
  const M33f inv = InvertMatrix33(pm->ChildSystem);
  EXPECT_NEAR(std::atan2(inv.m[1], inv.m[0]) * 180 / kPi, 93, 0.1);
  // the polygon centre of gravity as base point
  pm->SetParam("CenterSelect", 0);
  pm->SetParam("Rotation", 0);
  ASSERT_TRUE(Run(*pm, image));
  XYf g{0, 0};
  ASSERT_TRUE(pm->Polygons().GetCenterOfGravity(0, g));
  EXPECT_TRUE(test::NearXY(Point(*pm, "Origin"), Apply(g, truth), 0.1));
}

TEST_F(PolygonMatchToolTest, AMatchBelowTheLimitsIsNotAccepted) {
  // a square of which one side is missing in the picture: three quarters of the lines
  const std::vector<XYf> square = Rectangle({80, 80}, 60, 60);
  // the bright area runs on to the picture's edge: the square's right side shows no edge
  void* image = SetPicture(Draw(160, 160, {{{50, 50}, {50, 165}, {110, 165}, {110, 50}}}));
  Model(square);
  pm->SetParam("MinPercent", 99);
  const M33f before = pm->GetReferenceSystem();
  EXPECT_TRUE(Run(*pm, image));  // not accepted, but FailIfNone is off
  EXPECT_EQ(R(*pm, "OK"), 0);
  EXPECT_TRUE(Valid(*pm, "OK"));
  EXPECT_FALSE(Valid(*pm, "FitPercent"));
  EXPECT_LT(R(*pm, "FitPercent"), 99);
  EXPECT_TRUE(SameM33f(pm->ChildSystem, before, 1e-6));
  EXPECT_EQ(CountItems(*pm, "NonAcceptedPolygon.1"), 1);
  EXPECT_EQ(CountItems(*pm, "MatchedPolygon.1"), 0);
  EXPECT_EQ(CountItems(*pm, "Description (invalid)"), 1);
  // the match items are hidden, the original polygon is not
  ASSERT_TRUE(Item(*pm, "TraceLines"));
  EXPECT_FALSE(Item(*pm, "TraceLines")->GetVisible());
  EXPECT_FALSE(Item(*pm, "EdgePointsOrig")->GetVisible());
  EXPECT_TRUE(Item(*pm, "OriginalPolygon.1")->GetVisible());
  pm->SetParam("FailIfNone", 1);
  EXPECT_FALSE(Run(*pm, image));
  // the same picture passes a lower limit
  pm->SetParam("MinPercent", 50);
  EXPECT_TRUE(Run(*pm, image));
  EXPECT_EQ(R(*pm, "OK"), 1);
}

TEST_F(PolygonMatchToolTest, NoTreeFailsWhateverFailIfNoneSays) {
  void* image = SetPicture(Draw(100, 100, {Rectangle({50, 50}, 30, 30)}));
  // a closed polygon of two points gives no vector
  pm->Polygons().SetPolygonText(pm->Polygons().Add(), "[(10;10)(20;20)]");
  EXPECT_FALSE(Run(*pm, image));
  pm->Polygons().Clear();
  EXPECT_FALSE(Run(*pm, image));
  EXPECT_FALSE(Run(*pm, nullptr));
  EXPECT_EQ(pm->StatusTextItem()->GetAsText(), "Bad image pointer");
}

TEST_F(PolygonMatchToolTest, DescriptionAndStringResults) {
  const XYf c{80, 80};
  void* image = SetPicture(Draw(160, 160, {Apply(FreePolygon(), Pose(2, 1, c, {1, 0}))}));
  Model(FreePolygon());
  pm->SetParam("ShowScale", 1);
  pm->SetParam("FittedPointsString", 1);
  pm->SetParam("FittedModelString", 1);
  ASSERT_TRUE(Run(*pm, image));
  // percent, offset, angle and scale joined
  const std::string d = pm->Description;
  EXPECT_NE(d.find("%, ("), std::string::npos) << d;
  EXPECT_NE(d.find("\xC2\xB0, ("), std::string::npos) << d;
  EXPECT_EQ(CountItems(*pm, "Description"), 1);
  EXPECT_EQ(CountItems(*pm, "Center"), 1);
  XYfArr arr;
  bool valid = false;
  auto* points = dynamic_cast<TXYfArrArrVectorItem*>(pm->Results().FindItem("FittedPoints"));
  ASSERT_TRUE(points);
  ASSERT_EQ(points->Values().size(), 1u);
  EXPECT_GT(points->Values()[0].size(), 20u);
  auto* model = dynamic_cast<TXYfArrArrVectorItem*>(pm->Results().FindItem("FittedModel"));
  ASSERT_TRUE(model);
  ASSERT_EQ(model->Values().size(), 1u);
  EXPECT_EQ(model->Values()[0].size(), FreePolygon().size());
  (void)arr, (void)valid;
}

}  // namespace
}  // namespace zyl

namespace zyl {
namespace {

using namespace polytest;

class PolygonMatchSettingsTest : public PolygonToolFixture {};

TEST_F(PolygonMatchSettingsTest, SettingsRoundTripAndOlderKeysMove) {
  auto* pm = Add<TPolygonMatch>("TPolygonMatch", "PM");
  ASSERT_TRUE(pm);
  // defaults of a table of keys
  struct {
    const char* key;
    double value;
  } defaults[] = {{"TraceLines", 21}, {"TraceStart", -10}, {"EdgeSelect", 1}, {"KeepPercent", 90},
                  {"FinalFitActive", 1}, {"MinPercent", 50}, {"ContourTolerance", 0.5}, {"WTraceStart", -15},
                  {"DlgNumbers.eR", 50}, {"MaxDAngle", 3}, {"CenterSelect", 0}};
  for (const auto& d : defaults) EXPECT_FLOAT_EQ(pm->F(d.key), static_cast<float>(d.value)) << d.key;
  EXPECT_EQ(pm->S("GridString"), "[(2;2)(0;0)(100;100)(-10;-10)]");
  pm->SetParam("KeepPercent", 77);
  pm->SetParam("StrMaxOffsetYActive", 1);
  pm->SetText("Selection", "2-4");
  pm->Polygons().SetPolygonText(pm->Polygons().Add(), "[(1;1)(1;9)(9;9)]");
  const std::string xml = test::SaveToolsXml(*list);
  EXPECT_NE(xml.find("Version"), std::string::npos);
  TChecker copy;
  test::LoadToolsXml(copy, xml);
  auto* back = dynamic_cast<TPolygonMatch*>(copy.GetTool(0));
  ASSERT_TRUE(back);
  EXPECT_FLOAT_EQ(back->F("KeepPercent"), 77);
  EXPECT_TRUE(back->B("StrMaxOffsetYActive"));
  EXPECT_EQ(back->S("Selection"), "2-4");
  EXPECT_EQ(back->Version, 1);
  EXPECT_EQ(back->Polygons().Count(), 1);

  // an older section: no "Version", the percent threshold and the final fit of then
  TVrkXXInifile store("Tools");
  const std::string s = "Tools.Old";
  store.WriteString(s, "Tool", "TPolygonMatch");
  store.WriteBool(s, "PercentThreshold", true);
  store.WriteFloat(s, "Threshold", 30);
  store.WriteString(s, "ThresholdVID", "PM.RMS");
  store.WriteFloat(s, "MinThreshold", 8);
  store.WriteBool(s, "PixFit", false);
  store.WriteBool(s, "FinalFitDistance", false);
  store.WriteFloat(s, "FitDistance", 2.5);
  auto* old = Add<TPolygonMatch>("TPolygonMatch", "Old");
  old->ReadConfig(store, s);
  EXPECT_EQ(old->Version, 0);
  EXPECT_EQ(old->I("CenterSelect"), 1);  // then the base point was always explicit
  EXPECT_TRUE(old->B("PThresholdActive"));
  EXPECT_FLOAT_EQ(static_cast<TDynFloat*>(old->Param("PThreshold"))->Constant, 30);
  ASSERT_TRUE(old->Param("PThreshold")->LinkedItem());
  EXPECT_EQ(old->Param("PThreshold")->LinkedItem()->GetFullName(), "PM.RMS");
  EXPECT_FLOAT_EQ(old->F("Threshold"), 8);
  EXPECT_FALSE(old->Param("Threshold")->LinkedItem());
  EXPECT_FALSE(old->B("FinalFitActive"));
  EXPECT_FLOAT_EQ(old->F("FinalFitDistance"), 2.5);
  EXPECT_FALSE(old->B("FinalFitPixels"));
  for (const char* gone : {"PercentThreshold", "MinThreshold", "PixFit", "FitDistance"})
    EXPECT_FALSE(store.ValueExists(s, gone)) << gone;
  // the moved link went with the percent; the threshold's own link key is empty
  EXPECT_EQ(store.ReadString(s, "PThresholdVID", ""), "PM.RMS");
  EXPECT_EQ(store.ReadString(s, "ThresholdVID", "?"), "");
}

// A chart that keeps what it was told.
struct TRecordingChart : IPolygonSampleChart {
  void ClearSeries() override { titles.clear(); }
  void SetCaption(const std::string& c) override { caption = c; }
  void SetMode(int m) override { mode = m; }
  void AddProfile(const std::vector<float>& v, const std::string& title, double) override {
    titles.push_back(title);
    lengths.push_back(v.size());
  }
  void SetThreshold(int m, double l) override { thresholdMode = m, level = l, maximum = -1; }
  void SetThresholds(int m, double l, double mx) override { thresholdMode = m, level = l, maximum = mx; }
  std::string caption;
  std::vector<std::string> titles;
  std::vector<size_t> lengths;
  int mode = -1, thresholdMode = -1;
  double level = 0, maximum = -1;
};

TEST_F(PolygonMatchSettingsTest, SamplesChartShowsTheChosenTraceLines) {
  auto* pm = Add<TPolygonMatch>("TPolygonMatch", "PM");
  void* image = SetPicture(Draw(160, 160, {Rectangle({80, 80}, 60, 60)}));
  pm->Polygons().SetPolygonText(pm->Polygons().Add(), PointsText(Rectangle({80, 80}, 60, 60), false));
  pm->SetParam("TraceLines", 9);
  pm->SetParam("Polarity", 2);
  TRecordingChart chart;
  pm->SampleChart = &chart;
  struct Case {
    int mode;
    const char* selection;
    std::vector<std::string> titles;
  } cases[] = {
      {0, "", {"Middle trace line"}},
      {1, "", {"First trace line", "Middle trace line", "Last trace line"}},
      {2, "2 4-5 2", {"Trace line 2", "Trace line 2", "Trace line 4", "Trace line 5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    pm->SetParam("SampleMode", c.mode);
    pm->SetText("Selection", c.selection);
    Run(*pm, image);
    EXPECT_EQ(chart.caption, "Trace line samples polygon 1");
    EXPECT_EQ(chart.titles, c.titles);
    EXPECT_EQ(chart.mode, 1);  // dark to light
    EXPECT_EQ(chart.thresholdMode, 1);
    EXPECT_FLOAT_EQ(static_cast<float>(chart.level), 10);
  }
  pm->SetParam("MaxThresholdActive", 1);
  pm->SetParam("Polarity", 1);
  pm->SetParam("SampleMode", 0);
  Run(*pm, image);
  EXPECT_EQ(chart.thresholdMode, 0);
  EXPECT_FLOAT_EQ(static_cast<float>(chart.maximum), 150);
  pm->SampleChart = nullptr;
}

TEST_F(PolygonMatchSettingsTest, SamplesLevelTakesTheMaximumThresholdAsItIs) {
  auto* pm = Add<TPolygonMatch>("TPolygonMatch", "PM");
  void* image = SetPicture(Draw(160, 160, {Rectangle({80, 80}, 60, 60)}));
  pm->Polygons().SetPolygonText(pm->Polygons().Add(), PointsText(Rectangle({80, 80}, 60, 60), false));
  pm->SetParam("Polarity", 0);
  pm->SetParam("Differentiation", 4);  // the gain
  pm->SetParam("PThresholdActive", 1);
  pm->SetParam("PThreshold", 50);
  pm->SetParam("Threshold", 1);
  TRecordingChart chart;
  pm->SampleChart = &chart;
  Run(*pm, image);
  // the level: half the peak over the gain
  const double level = chart.level, peak = level * 2 * 4;
  ASSERT_GT(level, 5);
  // a maximum between the peak over the gain and the peak itself leaves the peak out of the
  // samples' level, though the edge search (which scales it by the gain) keeps the edge
  pm->SetParam("MaxThresholdActive", 1);
  pm->SetParam("MaxThreshold", static_cast<float>(peak / 2));
  Run(*pm, image);
  EXPECT_GT(pm->GetResultFloat("FitPercent"), 90);
  EXPECT_FLOAT_EQ(static_cast<float>(chart.level), 1);
  EXPECT_FLOAT_EQ(static_cast<float>(chart.maximum), static_cast<float>(peak / 2));
  pm->SampleChart = nullptr;
}

TEST_F(PolygonMatchSettingsTest, AdjustPolygonSnapsTheClipboardLineAndSnapToModelKeepsTheMatch) {
  auto* pm = Add<TPolygonMatch>("TPolygonMatch", "PM");
  const std::vector<XYf> square = Rectangle({80, 80}, 60, 60);
  void* image = SetPicture(Draw(160, 160, {square}));
  // a line drawn 3 pixels inside the top side
  pm->CopyText("{(53;60)(53;100)}");
  EXPECT_TRUE(Cmd(*pm, "ClipboardWizard"));
  const XYfArr fit = StrToXYfArr(pm->PasteText());
  ASSERT_EQ(fit.size(), 2u);
  for (const XYf& p : fit) EXPECT_NEAR(p.x, 50, 0.1);  // the top side
  EXPECT_EQ(pm->AdjustedPolygon.size(), 2u);
  EXPECT_GT(CountItems(*pm, "tracelines"), 0);
  EXPECT_EQ(CountItems(*pm, "edgepoints"), CountItems(*pm, "tracelines"));
  // a line shorter than the step between trace lines still gets two of them: its two ends
  pm->SetParam("WStepLength", 100);
  pm->CopyText("{(53;60)(53;100)}");
  EXPECT_TRUE(Cmd(*pm, "ClipboardWizard"));
  ASSERT_EQ(pm->AdjustedPolygon.size(), 2u);
  EXPECT_NEAR(pm->AdjustedPolygon[0].x, 50, 0.1);
  EXPECT_NEAR(DistXYf(pm->AdjustedPolygon[0], pm->AdjustedPolygon[1]), 40, 0.1);
  EXPECT_EQ(CountItems(*pm, "tracelines"), 2);
  pm->SetParam("WStepLength", 5);
  // one point is no line: nothing changes
  pm->CopyText("{(53;60)}");
  EXPECT_TRUE(Cmd(*pm, "ClipboardWizard"));
  EXPECT_EQ(pm->PasteText(), "{(53;60)}");
  EXPECT_EQ(CountItems(*pm, "tracelines"), 0);

  // the model placed 2 pixels off, matched, then replaced by the match
  pm->Polygons().SetPolygonText(pm->Polygons().Add(), PointsText(Apply(square, TranslationM33f(2, 1))));
  for (auto [k, v] : std::vector<std::pair<const char*, double>>{{"ClosedPolygons", 1}, {"UseTraceLineCount", 0},
                                                                  {"StepLength", 3}, {"Base", 1}, {"Count", 0},
                                                                  {"Differentiation", 2}, {"EdgeMatchCount", 8}})
    pm->SetParam(k, v);
  ASSERT_TRUE(Run(*pm, image));
  EXPECT_TRUE(Cmd(*pm, "SNAPTOMODEL"));
  const XYfArr snapped = pm->Polygons().GetPoints(0);
  ASSERT_EQ(snapped.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(test::NearXY(snapped[i], square[i], 0.1)) << i;
  EXPECT_EQ(GetListKind(pm->Polygons().Item(0).Text), 1);
}

}  // namespace
}  // namespace zyl
