/*
 * Tests a finder that sends a fan of rays from a centre and fits a straight line to the edge
 * points met in a ring. SetUp places the centre off the pixel grid and asks for an edge from light
 * to dark. The tests draw a chord at a known angle and distance, run the tool and compare the line
 * with the drawing. Others check the fan's arithmetic, the failure texts, the stored settings and
 * the region commands.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/VectorAlgebra.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/ZylCmd.h"
#include "tests/tools/edge/EdgeToolsFixture.h"
#include "tools/edge/RadialLineFinder.h"

namespace zyl::edgetest {
namespace {

class RadialLineFinderTest : public EdgeToolsFixture {
 protected:
  void SetUp() override {
    EdgeToolsFixture::SetUp();
    f = Add<TRadialLineFinder>("TRadialLineFinder", "RLF");
    ASSERT_TRUE(f);
    f->Center = c;
    f->SectorWid = 90;
    f->Range = 30;
    f->RangeWid = 20;
    f->Good = 30;
    f->Polarity = 1;  // light inside, dark outside
  }
  // A chord perpendicular to the ray at angle a (degrees), dist from the centre, light on the
  // centre's side.
  void* Chord(double a, double dist, double noise = 2.0) {
    const double r = a * kPi / 180;
    // Rows go with the cosine and columns with the sine. The foot is kept so that a test can
    // measure how far the found line is from the drawn one.
    foot = XYf{static_cast<float>(c.x + dist * std::cos(r)), static_cast<float>(c.y + dist * std::sin(r))};
    return DrawEdge(160, 160, foot, a + 90, noise);
  }
  double R(const std::string& name) { return f->GetResultFloat(name); }
  const XYf c{80.3f, 79.8f};
  XYf foot{0, 0};
  TRadialLineFinder* f = nullptr;
};

TEST_F(RadialLineFinderTest, FanOfRays) {
  f->Sector = 10;
  f->SectorWid = 360;
  f->CombStep = 7;
  TRadialLineFinder::TFan fan = f->Fan();
  // 360 / 7 is 51.4, cut to 51 rays. The step is then widened to 360 / 51 so that they close the
  // circle evenly.
  EXPECT_EQ(fan.Count, 51);
  EXPECT_NEAR(fan.Step, 2 * kPi / 51, 1e-12);
  EXPECT_NEAR(fan.First, (10 - 180) * kPi / 180, 1e-6);
  f->SectorWid = 91;
  f->CombStep = 2;
  fan = f->Fan();
  // An open sector keeps its step: 91 / 2 gives 45 whole gaps, so 46 rays from -35.5° to 54.5°,
  // and the last degree stays unused.
  EXPECT_EQ(fan.Count, 46);
  EXPECT_NEAR(fan.First, (10 - 45.5) * kPi / 180, 1e-6);
  EXPECT_NEAR(fan.First + 45 * fan.Step, (10 + 44.5) * kPi / 180, 1e-6);
  f->CombStep = 0;
  EXPECT_EQ(f->Fan().Count, 0);
}

// Edges exactly parallel to an image axis are found as well as oblique ones.
TEST_F(RadialLineFinderTest, FindsChordsIncludingAxisParallelOnes) {
  for (double a : {0.0, 90.0, 180.0, -90.0, 33.0}) {
    SCOPED_TRACE(a);
    void* img = Chord(a, 30.4);
    f->Sector = static_cast<float>(a);
    // The ring is Range plus and minus half of RangeWid, here 10 to 50. The 20 to 40 of SetUp
    // would miss the chord on the outer rays.
    f->RangeWid = 40;  // the ring reaches the chord on every ray (up to 43 at ±45°)
    f->CombStep = 1;
    f->Good = 60;
    ClearOverlay(*f);
    ASSERT_TRUE(f->Execute(img)) << Status(*f);
    EXPECT_NEAR(R("CenterDistance"), 30.4, 0.05);
    EXPECT_LT(AngleDiff(R("Angle"), a + 90), 0.05);
    EXPECT_NEAR(R("FitFraction"), 100, 0.5);
    EXPECT_LT(R("Gradient"), 0);
    EXPECT_LT(R("FitNoise"), 0.15);
    Lin2f l;
    bool valid;
    ASSERT_TRUE(f->GetLineValue("Line", l, valid));
    EXPECT_LT(DistToLine(l.p, foot, a + 90), 0.05);
    // With both ends close to the drawn edge, the whole segment is.
    EXPECT_LT(DistToLine(AddXYf(l.p, l.d), foot, a + 90), 0.05);
    EXPECT_NEAR(LengthXYf(l.d), 2 * 30.4 * std::tan(kPi / 4), 2.0);  // the part the rays cover
    EXPECT_GE(CrossXYf(SubXYf(l.p, c), l.d), 0);  // runs counter-clockwise around the centre
    EXPECT_EQ(CountItems(*f, "ROI"), 1);
    EXPECT_EQ(CountItems(*f, "EdgePoints"), 1);
    EXPECT_EQ(CountItems(*f, "FittedPoints"), 1);
    EXPECT_EQ(CountItems(*f, "Line"), 1);
  }
}

TEST_F(RadialLineFinderTest, PolarityAndTooFewPoints) {
  void* img = Chord(0, 30.4, 0);
  f->Polarity = 0;  // dark to light: the chord falls outward, so nothing
  EXPECT_FALSE(f->Execute(img));
  EXPECT_EQ(Status(*f), "Too few edge points");
  f->Polarity = 2;
  EXPECT_TRUE(f->Execute(img));
  // 59 rays give 59 points: one short of 60 good points
  f->SectorWid = 116;
  f->Range = 40;
  f->RangeWid = 30;
  EXPECT_EQ(f->Fan().Count, 59);
  f->Good = 60;
  EXPECT_FALSE(f->Execute(img));
  f->Good = 59;
  // At 2° per ray, 100° gives 51 rays. The outermost meet the chord at 30.4 / cos 50° = 47.3,
  // inside the ring of 25 to 55, so 51 good points can just be reached.
  f->SectorWid = 100;
  f->Good = 51;
  EXPECT_TRUE(f->Execute(img)) << Status(*f);
  EXPECT_FALSE(f->Execute(nullptr));
  EXPECT_EQ(Status(*f), "Bad image pointer");
}

TEST_F(RadialLineFinderTest, SettingsRoundTripAndRegionCommands) {
  f->Sector = 12;
  f->CombStep = 3.5f;
  f->NormalizeWidth = 5;
  f->Polarity = 2;
  TVrkXXInifile store("Tools");
  f->WriteConfig(store, "T");
  auto* g = Add<TRadialLineFinder>("TRadialLineFinder", "G");
  g->ReadConfig(store, "T");
  EXPECT_FLOAT_EQ(g->Center.x, c.x);
  EXPECT_FLOAT_EQ(g->Center.y, c.y);
  EXPECT_FLOAT_EQ(g->Sector, 12);
  EXPECT_FLOAT_EQ(g->CombStep, 3.5f);
  EXPECT_EQ(g->NormalizeWidth, 5);
  EXPECT_EQ(g->Polarity, 2);
  std::string answer;
  TZylCmd set("SET;OBJECT=ROI;VALUE={(10;10)(10;30)}");
  EXPECT_TRUE(g->ExecuteCmd(set, answer));
  // The line starts at the centre; its length gives Range and its direction Sector.
  EXPECT_FLOAT_EQ(g->Range, 20);
  EXPECT_FLOAT_EQ(g->Sector, 90);
  TZylCmd bad("SET;OBJECT=ROI;VALUE=nothing");
  EXPECT_FALSE(g->ExecuteCmd(bad, answer));
  TZylCmd get("GET;OBJECT=ROI");
  EXPECT_TRUE(g->ExecuteCmd(get, answer));
  // Still the region set before the refused command, which therefore changed nothing.
  EXPECT_EQ(answer, "{(10;10)(10;30)}");
}

}  // namespace
}  // namespace zyl::edgetest
