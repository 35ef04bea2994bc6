/*
 * Draws synthetic discs, ellipses and bands with known edges and checks that the circle gauger
 * measures them back to fractions of a pixel. The fixture places one gauger at (60, 60) with
 * radius 40. Each test draws its image, sets parameters through their Constant members, runs
 * Execute and reads the results by name. Settings stay on the gauger between runs within a test,
 * so later steps build on earlier ones and switch off what they no longer want.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/VectorAlgebra.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/ZylCmd.h"
#include "tests/tools/edge/EdgeToolsFixture.h"
#include "tools/edge/CircleGauger.h"

namespace zyl::edgetest {
namespace {

// Test bodies use g unchecked: the assertion in SetUp is fatal, so GoogleTest skips the body when
// the tool could not be created.
class CircleGaugerTest : public EdgeToolsFixture {
 protected:
  void SetUp() override {
    EdgeToolsFixture::SetUp();
    g = Add<TCircleGauger>("TCircleGauger", "CG");
    ASSERT_TRUE(g);
    g->Center->X->Constant = 60;
    g->Center->Y->Constant = 60;
    g->Radius->Constant = 40;
  }
  // A light ellipse with half axes a (rows) and b (columns) around c.
  void* Ellipse(XYf c, double a, double b, double noise = 1.0) {
    return Draw(120, 120, [=](double i, double j) {
      const double x = (i - c.x) / a, y = (j - c.y) / b, r = std::hypot(x, y);
      // signed distance, to first order, scaled to pixels along the radial direction
      const double scale = r > 0 ? std::hypot(x / a, y / b) / r : 1 / a;
      // Positive inside, so the inside is light. For a circle of radius R the scale is 1/R and the
      // argument is exactly R minus the distance from the centre; the floor keeps the divisor
      // above zero.
      return Step((1 - r) / std::max(scale, 1e-9));
    }, noise);
  }
  double R(const std::string& name) { return g->GetResultFloat(name); }
  TCircleGauger* g = nullptr;
};

TEST_F(CircleGaugerTest, TraceLineLayout) {
  struct Case {
    int count;
    float start, stop;
    int full, lines, quarter;
  };
  // Full is the line count of a whole turn and stays divisible by four, so Quarter is a whole
  // number of lines: 10 over 360 degrees becomes 12. Over 90 degrees, 10 lines make 9 gaps of 10
  // degrees, so Full is 36. The turn from 10 to 370 gets 13 lines, one more than from 0 to 360.
  for (const Case& c : {Case{36, 0, 360, 36, 36, 9}, Case{10, 0, 360, 12, 12, 3}, Case{10, 0, 90, 36, 10, 9},
                        Case{10, 10, 370, 12, 13, 3}, Case{8, 0, 0, 8, 8, 2}}) {
    SCOPED_TRACE(c.count * 1000 + c.stop);
    g->TraceLineCount->Constant = c.count;
    g->SectorStart->Constant = c.start;
    g->SectorStop->Constant = c.stop;
    const TCircleGauger::TLayout l = g->Layout();
    EXPECT_EQ(l.Full, c.full);
    EXPECT_EQ(l.Count, c.lines);
    EXPECT_EQ(l.Quarter, c.quarter);
  }
}

// A circle off the nominal centre: the refined centre and the radius statistics find it.
TEST_F(CircleGaugerTest, RefinedCentreAndRadiusOfADisc) {
  const XYf c{61.3f, 58.6f};
  void* img = Ellipse(c, 40.3, 40.3);
  for (int type : {0, 1}) {
    SCOPED_TRACE(type);
    g->ActiveRefine->Constant = true;
    g->RefineType->Constant = type;
    g->GoodPoints->Constant = 25;
    ASSERT_TRUE(g->Execute(img)) << Status(*g);
    XYf best;
    bool valid;
    ASSERT_TRUE(g->GetPointValue("BestCenter", best, valid));
    EXPECT_NEAR(best.x, c.x, 0.05);
    EXPECT_NEAR(best.y, c.y, 0.05);
    EXPECT_NEAR(R("BestRadius"), 40.3, 0.05);
    EXPECT_EQ(R("CircleFitted"), 1);
    EXPECT_NEAR(R("RadiusMean"), 40.3, 0.05);
    EXPECT_LT(R("RadiusStd"), 0.1);
    EXPECT_NEAR(R("DiameterMean"), 80.6, 0.1);
    EXPECT_EQ(R("RadiusCount"), 36);
    // Opposite trace lines pair up, so 36 radii give 18 diameters.
    EXPECT_EQ(R("DiameterCount"), 18);
    EXPECT_NEAR(R("Ovality"), 1, 0.01);
    EXPECT_EQ(R("OK"), 1);
  }
  // without refinement the nominal centre is used: the radii spread
  g->ActiveRefine->Constant = false;
  ASSERT_TRUE(g->Execute(img));
  EXPECT_EQ(R("CircleFitted"), 0);
  // The disc lies about 1.9 off the nominal centre, so the radii vary by about 3.8. Diameters
  // hardly notice, as a chord 1.9 off the centre is only 0.1 shorter than 80.6.
  EXPECT_GT(R("RadiusMax") - R("RadiusMin"), 3);
  EXPECT_NEAR(R("DiameterMean"), 80.6, 0.3);
}

TEST_F(CircleGaugerTest, EllipseOvalityAndExtremes) {
  void* img = Ellipse(XYf{60, 60}, 50, 40, 0.5);  // 100 along the rows, 80 along the columns
  g->Radius->Constant = 45;
  // Searching 12 either side of 45 covers radii 33 to 57, which takes in both half axes, 40 and
  // 50.
  g->TraceStart->Constant = -12;
  g->TraceStop->Constant = 12;
  ASSERT_TRUE(g->Execute(img)) << Status(*g);
  EXPECT_NEAR(R("Ovality"), 0.8, 0.01);
  EXPECT_NEAR(R("DiameterMax"), 100, 0.3);
  EXPECT_NEAR(R("DiameterMin"), 80, 0.3);
  EXPECT_NEAR(R("RadiusMax"), 50, 0.2);
  Lin2f l;
  bool valid;
  ASSERT_TRUE(g->GetLineValue("RadiusMinLine", l, valid));
  // The magnitude is compared because the ellipse is equally narrow on both sides, so the line may
  // point either way.
  EXPECT_NEAR(std::fabs(l.d.y), 40, 0.2);  // the smallest radius lies along the columns
  EXPECT_NEAR(l.d.x, 0, 0.2);
}

TEST_F(CircleGaugerTest, OutlierDropAndVerdict) {
  // a disc with a dark notch on one trace line (angle 0: along +rows)
  const XYf c{60, 60};
  void* img = Draw(120, 120, [&](double i, double j) {
    const double d = std::hypot(i - c.x, j - c.y);
    // Narrow enough for one trace line: at 10 degrees spacing the neighbours are already 6 columns
    // away at radius 35.
    const double notch = (std::fabs(j - c.y) < 3 && i > c.x) ? 5 : 0;  // the edge 5 nearer
    return Step(40 - notch - d);
  });
  ASSERT_TRUE(g->Execute(img));
  EXPECT_NEAR(R("RadiusMin"), 35, 0.2);
  g->ActiveRadiusFit->Constant = true;
  // The notch radius is 5 off the others, beyond this limit of 2, so it is dropped and 35 of 36
  // radii remain.
  g->RadiusFit->Constant = 2;
  ASSERT_TRUE(g->Execute(img));
  EXPECT_EQ(R("RadiusCount"), 35);
  EXPECT_NEAR(R("RadiusMin"), 40, 0.2);
  g->ActiveRadiusMinC->Constant = true;
  g->RadiusMinC->Constant = 36;
  ASSERT_TRUE(g->Execute(img));
  // A failed limit shows only in OK; Execute still returns true.
  EXPECT_EQ(R("OK"), 0);
  // no edge at all still passes, with OK from the counts
  void* flat = Draw(120, 120, [](double, double) { return 90.0; });
  g->ActiveRadiusMinC->Constant = false;
  g->Reset();
  ASSERT_TRUE(g->Execute(flat));
  EXPECT_EQ(R("RadiusCount"), 0);
  EXPECT_EQ(R("Ovality"), 0);
  EXPECT_EQ(R("OK"), 1);
  EXPECT_FALSE(g->Results().FindItem("RadiusMean")->Assigned());
}

TEST_F(CircleGaugerTest, EdgeChoiceAndPolarity) {
  // a light band between radius 30 and 40: the inner edge rises by 70, the outer falls by 150
  auto band = [&](double inner, double outer) {
    return Draw(120, 120, [=](double i, double j) {
      // Each step is rescaled to run from 0 to 1, so the factors in the return line are grey level
      // changes: 70 and 150 give 100, 170 and 20 from the centre outwards.
      const double d = std::hypot(i - 60, j - 60), s0 = (Step(d - 30) - 50) / 150, s1 = (Step(d - 40) - 50) / 150;
      return 100 + inner * s0 - outer * s1;
    });
  };
  void* img = band(70, 150);
  g->Radius->Constant = 35;
  // Selection 0 takes the innermost edge, 2 the outermost and 1 the strongest. Polarity 2 admits
  // rising edges and 1 falling ones, seen outwards, so the strongest rising edge is at 30 although
  // the falling one is larger.
  for (auto [select, polarity, expect] : {std::tuple{0, 0, 30.0}, std::tuple{2, 0, 40.0}, std::tuple{1, 0, 40.0},
                                          std::tuple{1, 2, 30.0}, std::tuple{0, 1, 40.0}}) {
    SCOPED_TRACE(select * 10 + polarity);
    g->EdgeSelect->Constant = select;
    g->Polarity->Constant = polarity;
    ASSERT_TRUE(g->Execute(img));
    EXPECT_NEAR(R("RadiusMean"), expect, 0.1);
  }
  // the stronger inner edge is the largest one
  g->EdgeSelect->Constant = 1;
  g->Polarity->Constant = 0;
  ASSERT_TRUE(g->Execute(band(150, 70)));
  EXPECT_NEAR(R("RadiusMean"), 30, 0.1);
}

TEST_F(CircleGaugerTest, CommandsAndSettings) {
  std::string answer;
  TZylCmd set("SET;OBJECT=ROI;VALUE={(10;20)(10;50)}");
  EXPECT_TRUE(g->ExecuteCmd(set, answer));
  EXPECT_FLOAT_EQ(g->Center->X->Constant, 10);
  EXPECT_FLOAT_EQ(g->Radius->Constant, 30);
  TZylCmd get("GET;OBJECT=ROI");
  EXPECT_TRUE(g->ExecuteCmd(get, answer));
  // The second point is rebuilt as centre plus radius along the rows, so the direction given to
  // SET is not kept: (10;50) comes back as (40;20).
  EXPECT_EQ(answer, "{(10;20)(40;20)}");
  g->EdgeSelect->Constant = 2;
  TVrkXXInifile store("Tools");
  g->WriteConfig(store, "T");
  EXPECT_TRUE(store.ValueExists("T", "CenterX"));
  auto* h = Add<TCircleGauger>("TCircleGauger", "H");
  h->ReadConfig(store, "T");
  EXPECT_EQ(h->EdgeSelect->Constant, 2);
  // The radius set by the ROI command is saved like a directly set parameter.
  EXPECT_FLOAT_EQ(h->Radius->Constant, 30);
}

}  // namespace
}  // namespace zyl::edgetest
