// PolygonMatch3's search over scale pairs, rotations and positions with one engine fit per
// candidate, the best accepted candidate, its texts, results and own reference system.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "checker/CheckerClassList.h"
#include "tests/support/LocaleGuard.h"
#include "tests/support/PyLiteralEval.h"
#include "tests/support/ToolChecks.h"
#include "tests/tools/polygon/PolygonScene.h"
#include "tools/polygon/PolygonMatch3.h"

namespace zyl {
namespace {

using namespace polytest;

class PolygonMatch3Test : public PolygonToolFixture {
 protected:
  void SetUp() override {
    PolygonToolFixture::SetUp();
    pm = Add<TPolygonMatch3>("TPolygonMatch3", "PM3");
    ASSERT_TRUE(pm);
    for (auto [k, v] : std::vector<std::pair<const char*, double>>{
             {"ClosedPolygons", 1}, {"UseTraceLineCount", 0}, {"StepLength", 3}, {"TraceStart", -4}, {"TraceStop", 4},
             {"TraceWidth", 3}, {"Base", 1}, {"Count", 0}, {"Differentiation", 2}, {"Threshold", 8},
             {"EdgeMatchCount", 8}, {"FinalFitDistance", 1.5}})
      pm->SetParam(k, v);
  }
  void Model(const std::vector<XYf>& v) {
    pm->Polygons().Clear();
    pm->Polygons().SetPolygonText(pm->Polygons().Add(), PointsText(v));
  }
  TPolygonMatch3* pm = nullptr;
};

TEST_F(PolygonMatch3Test, RegisteredWithItsKeysAndResults) {
  EXPECT_EQ(CheckerClassList().GetId("TPolygonMatch3"), 160);
  EXPECT_EQ(CheckerClassList().GetGroup("TPolygonMatch3"), 5);
  EXPECT_EQ(pm->Keys().size(), 104u);  // 102 parameters, two of them points
  EXPECT_EQ(pm->Keys().front(), "FailIfNone");
  EXPECT_EQ(pm->Keys()[25], "Origin.X");
  EXPECT_EQ(pm->Keys().back(), "DlgNumbers.gDY");
  for (const char* r : {"SearchScales", "SearchResults", "BestScale_x", "BestScale_y", "BestRotation", "Origin_x"})
    EXPECT_TRUE(pm->Results().FindItem(r)) << r;
  EXPECT_EQ(pm->Actions().size(), 1u + 21);  // no "Snap to model"
  EXPECT_EQ(pm->Actions()[10].ShortCut, "Ctrl+0");
  EXPECT_EQ(pm->OverlayItems().GetItemColor("SearchTraceLines"), 0x00C0C0u);
}

TEST_F(PolygonMatch3Test, SearchFindsAModelStretchedAlongOneAxis) {
  const XYf c{80, 80};
  // drawn 8 percent longer along x only, turned by 12 degrees
  const M33f truth = MulM33f4(TranslationM33f(-c.x, -c.y), ScalingM33f(1.08f, 1), RotationM33f(12 * kPi / 180),
                              TranslationM33f(c.x, c.y));
  void* image = SetPicture(Draw(160, 160, {Apply(FreePolygon(), truth)}));
  Model(FreePolygon());
  for (auto [k, v] : std::vector<std::pair<const char*, double>>{
           {"EnableSearch", 1}, {"SplitScale", 1}, {"EnableScaleX", 1}, {"MinScaleX", 1}, {"MaxScaleX", 1.16},
           {"StepScaleX", 0.04}, {"EnableRotation", 1}, {"MinRotation", 0}, {"MaxRotation", 16}, {"StepRotation", 4},
           {"MakeSearchResultStrings", 1},
           // candidates must sit close: short trace lines, a small fit angle, nearly every edge
           {"TraceStart", -2}, {"TraceStop", 2}, {"StrMaxAngleActive", 1}, {"StrMaxAngle", 1}, {"MinPercent", 95}})
    pm->SetParam(k, v);
  ASSERT_TRUE(Run(*pm, image));
  EXPECT_EQ(R(*pm, "OK"), 1);
  EXPECT_TRUE(test::NearXY(Point(*pm, "BestScale"), {1.08f, 1}, 1e-5));
  EXPECT_NEAR(R(*pm, "BestRotation"), 12, 1e-5);
  EXPECT_NEAR(R(*pm, "Angle"), 12, 0.1);
  EXPECT_NEAR(R(*pm, "ScaleX"), 1.08, 0.005);
  const std::vector<XYf> drawn = ItemPoints(*pm, "MatchedPolygon.1");
  ASSERT_EQ(drawn.size(), FreePolygon().size());
  for (size_t i = 0; i < drawn.size(); ++i) EXPECT_TRUE(test::NearXY(drawn[i], Apply(FreePolygon()[i], truth), 0.1)) << i;
  // the model's centre of gravity was the search centre; the own system sits on the match
  XYf g{0, 0};
  ASSERT_TRUE(pm->Polygons().GetCenterOfGravity(0, g));
  EXPECT_TRUE(test::NearXY(pm->SearchCenter, g, 1e-3));
  EXPECT_TRUE(test::NearXY(test::OwnOrigin(*pm), Apply(XYf{0, 0}, truth), 0.3));
  // the matched origin lies where the search put it, not where the fit alone moved it
  EXPECT_TRUE(test::NearXY(Point(*pm, "Origin"), Apply(XYf{0, 0}, truth), 0.3));
  EXPECT_GT(CountItems(*pm, "SearchPolygon.1"), 1);
  EXPECT_EQ(TextResult(*pm, "SearchScales").substr(0, 24), "{0:(1.00,1.00),1:(1.04,1");
  EXPECT_EQ(TextResult(*pm, "SearchRotations"), "{0:0.0,1:4.0,2:8.0,3:12.0,4:16.0,}");
}

TEST_F(PolygonMatch3Test, SearchTextsAreDictionariesInAnyLocale) {
  test::TLocaleGuard comma(test::kCommaLocale);
  if (!comma.ok()) GTEST_SKIP() << "no comma locale";
  if (!test::HavePython3()) GTEST_SKIP() << "no python3";
  void* image = SetPicture(Draw(160, 160, {Hexagon({80, 80}, 40)}));
  Model(Hexagon({80, 80}, 40));
  for (auto [k, v] : std::vector<std::pair<const char*, double>>{
           {"EnableSearch", 1}, {"EnableRotation", 1}, {"MakeSearchResultStrings", 1}})
    pm->SetParam(k, v);
  ASSERT_TRUE(Run(*pm, image));
  for (const char* name : {"SearchScales", "SearchRotations", "SearchPositions"}) {
    std::vector<std::string> items;
    EXPECT_TRUE(test::LiteralEvalStrings(TextResult(*pm, name), items)) << name << ": " << TextResult(*pm, name);
  }
  // the results: (scale;rotation;position):percent; per candidate, "." as decimal separator
  const std::string results = TextResult(*pm, "SearchResults");
  EXPECT_EQ(results.rfind("{(0;0;0):", 0), 0u) << results;
  EXPECT_NE(results.find(";(0;1;0):"), std::string::npos) << results;
  EXPECT_EQ(results.find(','), std::string::npos) << results;
  EXPECT_EQ(results.substr(results.size() - 2), ";}") << results;
  std::vector<std::string> items;
  ASSERT_TRUE(test::LiteralEvalStrings(TextResult(*pm, "SearchRotations"), items));
  EXPECT_EQ(items, (std::vector<std::string>{"0", "-10.0", "1", "0.0", "2", "10.0"}));
}

TEST_F(PolygonMatch3Test, SearchOffIsOneCandidateEvaluatedWhateverItsLimits) {
  void* image = SetPicture(Draw(160, 160, {Rectangle({80, 80}, 60, 60)}));
  Model(Apply(Rectangle({80, 80}, 60, 60), TranslationM33f(1.5f, 0)));
  pm->SetParam("EnableSearch", 1);  // on with no dimension: off
  pm->SetParam("Center.X", 9);
  pm->SetParam("AutoCenter", 0);
  pm->SetParam("StrMaxDistanceActive", 1);
  pm->SetParam("StrMaxDistance", 0.5);
  const M33f before = pm->GetReferenceSystem();
  EXPECT_TRUE(Run(*pm, image));
  EXPECT_EQ(R(*pm, "OK"), 0);  // the 1.5 pixel move is beyond the limit
  EXPECT_TRUE(SameM33f(pm->ChildSystem, before, 1e-6));  // not moved by a rejected match
  EXPECT_NEAR(R(*pm, "OffsetX"), -1.5, 0.1);
  EXPECT_FALSE(Valid(*pm, "OffsetX"));
  EXPECT_TRUE(test::NearXY(pm->SearchCenter, {0, 0}));
  EXPECT_FALSE(Valid(*pm, "BestRotation"));
  EXPECT_EQ(TextResult(*pm, "SearchResults"), "");
  EXPECT_EQ(CountItems(*pm, "NonAcceptedPolygon.1"), 1);
  // with the search on, no accepted candidate: nothing is published, the run fails
  pm->SetParam("EnableRotation", 1);
  EXPECT_FALSE(Run(*pm, image));
  EXPECT_TRUE(Valid(*pm, "OK"));
  EXPECT_EQ(R(*pm, "OK"), 0);
  EXPECT_FALSE(Valid(*pm, "FitPercent"));
  EXPECT_EQ(CountItems(*pm, "NonAcceptedPolygon.1"), 1);
}

TEST_F(PolygonMatch3Test, SearchSettingsThatDescribeNoSearch) {
  void* image = SetPicture(Draw(160, 160, {Rectangle({80, 80}, 60, 60)}));
  Model(Rectangle({80, 80}, 60, 60));
  pm->SetParam("EnableSearch", 1);
  pm->SetParam("EnableRotation", 1);
  struct {
    const char* key;
    double value;
    const char* error;  // "" for a run that ends without candidates
  } cases[] = {
      {"StepRotation", 0, "EXCEPTION: Invalid rotation step"},
      {"StepRotation", -10, "EXCEPTION: Invalid rotation range"},
      {"StepRotation", 1e-6, "EXCEPTION: Too many rotation steps"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    errors.clear();
    pm->SetParam(c.key, c.value);
    EXPECT_FALSE(Run(*pm, image));
    EXPECT_TRUE(HasError(c.error));
  }
  // a count of 0 (the maximum one step below the minimum): no candidate
  pm->SetParam("StepRotation", 10);
  pm->SetParam("MinRotation", 10);
  pm->SetParam("MaxRotation", 0);
  errors.clear();
  EXPECT_FALSE(Run(*pm, image));
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(R(*pm, "OK"), 0);
  // the automatic centre needs an active polygon
  pm->SetParam("MaxRotation", 20);
  pm->Polygons().SetActive(0, false);
  EXPECT_FALSE(Run(*pm, image));
  EXPECT_TRUE(HasError("EXCEPTION: No active polygon"));
}

TEST_F(PolygonMatch3Test, CustomSettingsDecideThePolygonsClosedFlag) {
  void* image = SetPicture(Draw(100, 100, {Rectangle({50, 50}, 40, 40)}));
  pm->Polygons().SetPolygonText(pm->Polygons().Add(), "{(30;32)(30;68)}");
  // two points make no closed polygon
  EXPECT_FALSE(Run(*pm, image));
  // the polygon's own record says open: the top side is found
  floatArr custom = {4, 0, 0, 21, 2, 1, -4, 4, 1, 3, 1, 0, 2, 0, 50, 8, 0, 0, 1, 0, 150};
  pm->Polygons().SetCustomTrace(0, custom);
  ASSERT_TRUE(Run(*pm, image));
  EXPECT_EQ(R(*pm, "OK"), 1);
  EXPECT_NEAR(R(*pm, "OffsetX"), 0, 0.1);
  EXPECT_TRUE(Item(*pm, "OriginalPolygon.1"));
}

}  // namespace
}  // namespace zyl
