/*
 * Tests a finder that sends trace lines outward from a centre, collects edge points in a ring and
 * fits one circle to them. Most tests draw a dark disc of known centre and radius, change a few
 * settings, run the tool and compare its results and overlay items with the drawing. The others
 * check the angles of the trace lines, the region commands, the reading of older configurations
 * and the calls made to a profile chart. Settings are objects whose stored value is Constant, and
 * a setting can also be linked to another tool's result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "checker/RoiCommands.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/ZylCmd.h"
#include "tests/tools/edge/EdgeToolsFixture.h"
#include "tools/edge/RadialArcFinder.h"

namespace zyl::edgetest {
namespace {

class RadialArcFinderTest : public EdgeToolsFixture {
 protected:
  void SetUp() override {
    EdgeToolsFixture::SetUp();
    f = Add<TRadialArcFinder>("TRadialArcFinder", "RAF");
    ASSERT_TRUE(f);
    f->Center->X->Constant = 100;
    f->Center->Y->Constant = 100;
  }
  // A dark disc (light outside) of radius r around c: rising along the rays (dark to light).
  void* Disc(XYf c, double r, double noise = 1.5) {
    return Draw(200, 200, [=](double i, double j) { return Step(std::hypot(i - c.x, j - c.y) - r); }, noise);
  }
  // Returns the zeroed circle if the tool gives none. The failed expectation is recorded but does
  // not stop the test.
  Cir2f Circle() {
    Cir2f c{};
    bool valid = false;
    EXPECT_TRUE(f->GetCircleValue("Circle", c, valid));
    return c;
  }
  double R(const std::string& name) { return f->GetResultFloat(name); }
  TRadialArcFinder* f = nullptr;
};

TEST_F(RadialArcFinderTest, TraceAngles) {
  EXPECT_EQ(f->TraceAngles().size(), 36u);
  f->SectorWid->Constant = 90;
  f->CombStep->Constant = 10;
  const std::vector<double> a = f->TraceAngles();
  // 90° in steps of 10° makes 9 gaps and so 10 lines, with both ends of the sector included. A
  // full circle has no such extra line: steps of 5° give 72 below, not 73.
  ASSERT_EQ(a.size(), 10u);
  EXPECT_NEAR(a.front(), -45 * kPi / 180, 1e-9);
  EXPECT_NEAR(a.back(), 45 * kPi / 180, 1e-9);
}

TEST_F(RadialArcFinderTest, FindsACircleOffTheCentre) {
  const XYf c{103.4f, 97.7f};
  void* img = Disc(c, 40.3);
  f->CombStep->Constant = 5;  // 72 trace lines
  f->GoodPoints->Constant = 40;
  ASSERT_TRUE(f->Execute(img)) << Status(*f);
  const Cir2f k = Circle();
  EXPECT_NEAR(k.x, c.x, 0.05);
  EXPECT_NEAR(k.y, c.y, 0.05);
  EXPECT_NEAR(k.r, 40.3, 0.05);
  EXPECT_NEAR(R("FitFraction"), 100, 0.5);
  EXPECT_EQ(R("FitCount"), 72);
  EXPECT_GT(R("Gradient"), 0);
  EXPECT_EQ(R("Passes"), 1);
  EXPECT_EQ(CountItems(*f, "ROI"), 2);
  EXPECT_EQ(CountItems(*f, "Circle"), 1);
  EXPECT_EQ(CountItems(*f, "Error"), 0);
  // the provided system is centred on the circle
  const XYf o = TransformXYf(c, f->ChildSystem);
  EXPECT_NEAR(o.x, 0, 0.05);
  EXPECT_NEAR(o.y, 0, 0.05);
  // an arc of 120° only
  f->SectorWid->Constant = 120;
  f->Sector->Constant = 90;
  // The sector leaves 120 / 5 + 1 = 25 trace lines, too few for the 40 good points asked for
  // above.
  f->GoodPoints->Constant = 20;
  // Overlay items of the first run would otherwise be counted again below.
  ClearOverlay(*f);
  ASSERT_TRUE(f->Execute(img)) << Status(*f);
  EXPECT_NEAR(Circle().r, 40.3, 0.1);
  EXPECT_EQ(CountItems(*f, "ROI"), 1);
}

TEST_F(RadialArcFinderTest, PolarityRadiusLimitsAndDualPass) {
  const XYf c{100.4f, 99.6f};
  void* img = Disc(c, 30.2);
  f->Polarity->Constant = 1;  // light to dark: none on a dark disc
  EXPECT_FALSE(f->Execute(img));
  EXPECT_EQ(CountItems(*f, "Error"), 1);
  // With the polarity matching the disc again, the next failure can come only from the radius
  // limits.
  f->Polarity->Constant = 0;
  f->RadiusActive->Constant = true;
  f->RadiusMin->Constant = 35;
  f->RadiusMax->Constant = 80;
  EXPECT_FALSE(f->Execute(img));
  // The radius of 30.2 lies outside 35 to 80. Inverting the limits accepts what lies outside them,
  // so the same image now passes.
  f->RadiusInvert->Constant = true;
  EXPECT_TRUE(f->Execute(img));
  f->RadiusActive->Constant = false;
  // the second pass, centred on the first circle
  f->DualPass->Constant = true;
  ClearOverlay(*f);
  ASSERT_TRUE(f->Execute(img));
  EXPECT_EQ(R("Passes"), 2);
  EXPECT_NEAR(Circle().r, 30.2, 0.05);
  EXPECT_EQ(CountItems(*f, "OrigCircle"), 1);
  EXPECT_EQ(CountItems(*f, "Circle"), 1);
  // equal radii end the search without a circle
  f->InnerRange->Constant = 50;
  f->OuterRange->Constant = 50;
  EXPECT_FALSE(f->Execute(img));
}

TEST_F(RadialArcFinderTest, CommandsAndOlderConfigurations) {
  std::string answer;
  TZylCmd set("SET;OBJECT=ROI;VALUE={(10;10)(10;110)}");  // length 100, radii 20 and 80
  ASSERT_TRUE(f->ExecuteCmd(set, answer));
  // The line's length becomes the middle radius and the ring keeps its width: 80 - 20 = 60, so 100
  // - 30 = 70 and 100 + 30 = 130. The line runs along the columns, which is 90°.
  EXPECT_FLOAT_EQ(f->InnerRange->Constant, 70);
  EXPECT_FLOAT_EQ(f->OuterRange->Constant, 130);
  EXPECT_FLOAT_EQ(f->Sector->Constant, 90);
  TVrkXXInifile store("Tools");
  f->WriteConfig(store, "T");
  // Turns the saved section into an older one: newer keys are removed and the former ones written
  // in their place, all before g reads it.
  store.DeleteKey("T", "StringResult");
  store.DeleteKey("T", "RiskMode");
  store.DeleteKey("T", "ToleranceInPixels");
  store.DeleteKey("T", "GoodPoints");
  store.WriteFloat("T", "GoodFraction", 50);
  store.DeleteKey("T", "InnerRange");
  store.DeleteKey("T", "OuterRange");
  store.WriteFloat("T", "Range", 50);
  store.WriteFloat("T", "RangeWid", 20);
  auto* g = Add<TRadialArcFinder>("TRadialArcFinder", "G");
  g->ReadConfig(store, "T");
  EXPECT_TRUE(g->StringResult->Constant);
  EXPECT_EQ(g->RiskMode->Constant, 1);
  EXPECT_FALSE(g->ToleranceInPixels->Constant);
  EXPECT_EQ(g->GoodPoints->Constant, 18);  // half of 36 trace lines
  // The older pair is a middle radius and a width: 50 - 20 / 2 = 40 and 50 + 20 / 2 = 60.
  EXPECT_FLOAT_EQ(g->InnerRange->Constant, 40);
  EXPECT_FLOAT_EQ(g->OuterRange->Constant, 60);
  // Reading also changes the store, as the converted keys are removed from it.
  EXPECT_FALSE(store.ValueExists("T", "Range"));
  EXPECT_FALSE(store.ValueExists("T", "GoodFraction"));
}

// The samples dialog draws the maximum threshold while it is active, in peak mode.
TEST_F(RadialArcFinderTest, SamplesShowTheActiveMaximumThreshold) {
  // Records threshold calls. The counts start over in ClearSeries, so the expectations below hold
  // only if each run clears the chart before drawing.
  struct Chart : edge::IProfileChart {
    void ClearSeries() override { singles = 0, maxima.clear(); }
    void SetMode(int) override {}
    void AddProfile(const std::vector<float>&, const std::string&, double) override {}
    void SetThreshold(int, double) override { ++singles; }
    void SetThresholds(int, double, double maximum) override { maxima.push_back(maximum); }
    int singles = 0;
    std::vector<double> maxima;
  } chart;
  void* img = Disc(XYf{100, 100}, 40);
  f->ProfileChart = &chart;
  f->MaxThreshold->Constant = 140;
  f->Execute(img);
  EXPECT_EQ(chart.singles, 1);
  EXPECT_TRUE(chart.maxima.empty());
  f->MaxThresholdActive->Constant = true;
  f->Execute(img);
  EXPECT_EQ(chart.singles, 0);
  EXPECT_EQ(chart.maxima, std::vector<double>{140});
  f->EdgeMode->Constant = 1;  // threshold mode: one threshold
  f->Execute(img);
  EXPECT_EQ(chart.singles, 1);
  EXPECT_TRUE(chart.maxima.empty());
  // The chart is local to this test, so the tool must not keep a pointer to it.
  f->ProfileChart = nullptr;
}

// "GET" of the ROI answers the stored constants, also of linked settings.
TEST_F(RadialArcFinderTest, GetRoiAnswersTheConstants) {
  auto* source = Add<TRadialArcFinder>("TRadialArcFinder", "Src");
  ASSERT_TRUE(source);
  source->SetFloatValue("Radius", 500);
  TVectorItem* link = source->Results().FindItem("Radius");
  ASSERT_TRUE(link);
  f->Sector->Constant = 0;
  f->InnerRange->Constant = 20;
  f->OuterRange->Constant = 60;
  f->OuterRange->SetLinkedItem(link);
  // Guards the test's meaning: if both were equal, the reply could not show which one was used.
  // With 500 as the outer radius the length would be (20 + 500) / 2 = 260 instead of 40.
  ASSERT_NE(f->OuterRange->Value(), f->OuterRange->Constant);
  std::string answer;
  TZylCmd get("GET;OBJECT=ROI");
  ASSERT_TRUE(f->ExecuteCmd(get, answer));
  // a line of length (20 + 60) / 2 at angle 0 whose middle is the centre
  std::string expected;
  ASSERT_TRUE(ReplyRoiCenteredLine(get, 100, 100, 40, 0, expected));
  EXPECT_EQ(answer, expected);
}

}  // namespace
}  // namespace zyl::edgetest
