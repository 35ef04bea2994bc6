#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "checker/DynVar.h"
#include "foundation/VrkXXInifile.h"
#include "tests/tools/edge/EdgeToolsFixture.h"
#include "tools/edge/EdgeFinderTool.h"
#include "tools/edge/LineEdgeFinderTool.h"
#include "tools/edge/WidthGauger.h"

namespace zyl::edgetest {
namespace {

using test::NearXY;
using test::RunCmd;

double Phi(double x) { return 0.5 * (1 + std::erf(x / std::sqrt(2.0))); }

// A profile chart that records what a tool draws into it.
struct TRecordingChart : edge::IProfileChart {
  std::vector<std::string> Titles;
  std::string Caption;
  int Mode = -1;
  void ClearSeries() override { Titles.clear(); }
  void SetMode(int) override {}
  void AddProfile(const std::vector<float>&, const std::string& title, double) override { Titles.push_back(title); }
  void SetThreshold(int mode, double) override { Mode = mode; }
  void SetCaption(const std::string& caption) override { Caption = caption; }
};

class WidthGaugerTest : public EdgeToolsFixture {
 protected:
  void SetUp() override {
    EdgeToolsFixture::SetUp();
    g = Add<TWidthGauger>("TWidthGauger", "Width");
    ASSERT_TRUE(g);
    g->BaseType->Constant = 1;
  }
  // A defined base line of length len centred on c at angle a.
  void Base(XYf c, double a, double len) {
    const double r = a * kPi / 180;
    g->BaseX->Constant = static_cast<float>(c.x - len / 2 * std::cos(r));
    g->BaseY->Constant = static_cast<float>(c.y - len / 2 * std::sin(r));
    g->BaseLength->Constant = static_cast<float>(len);
    g->BaseAngle->Constant = static_cast<float>(a);
  }
  // A light band from −neg to +pos across the line through c at angle a (dark outside).
  void* Band(XYf c, double a, double neg, double pos, double noise = 0.5) {
    const double r = a * kPi / 180;
    return Draw(160, 160, [=](double i, double j) {
      const double s = (i - c.x) * -std::sin(r) + (j - c.y) * std::cos(r);
      return 40 + 160 * (Phi(s + neg) - Phi(s - pos));
    }, noise);
  }
  void* CoverageBand(XYf c, double a, double neg, double pos);
  double R(const std::string& name) { return g->GetResultFloat(name); }
  bool Assigned(const std::string& name) {
    const TVectorItem* i = g->Results().FindItem(name);
    return i && i->Assigned();
  }
  TWidthGauger* g = nullptr;
  static constexpr XYf kC{80, 80};
};

TEST_F(WidthGaugerTest, DistancesWidthsAndLines) {
  for (double a : {0.0, 90.0, 30.0}) {
    SCOPED_TRACE(a);
    Base(kC, a, 50);
    g->PosTraceStart->Constant = 0, g->PosTraceStop->Constant = 15;
    g->NegTraceStart->Constant = 0, g->NegTraceStop->Constant = 15;
    g->TraceWidth->Constant = 3;
    g->Reset();
    ASSERT_TRUE(g->Execute(Band(kC, a, 5.35, 7.2))) << Status(*g);
    EXPECT_EQ(R("PosCount"), 21);
    EXPECT_EQ(R("NegCount"), 21);
    EXPECT_EQ(R("WidthCount"), 21);
    EXPECT_NEAR(R("PosMean"), 7.2, 0.05);
    EXPECT_NEAR(R("PosMedian"), 7.2, 0.05);
    EXPECT_NEAR(R("NegMean"), 5.35, 0.05);
    // a width adds the parabola's lean of two blurred edges (AxisAlignedBandsFollowTheRule)
    EXPECT_NEAR(R("WidthMean"), 12.55, 0.08);
    EXPECT_NEAR(R("WidthMin"), 12.55, 0.1);
    EXPECT_NEAR(R("WidthMax"), 12.55, 0.1);
    EXPECT_LT(R("WidthStd"), 0.05);
    // the mean lines lie parallel to the base line at the mean distances
    const double r = a * kPi / 180;
    const XYf e{static_cast<float>(-std::sin(r)), static_cast<float>(std::cos(r))};
    Lin2f pos, neg, wmin;
    bool valid;
    ASSERT_TRUE(g->GetLineValue("PosMeanLine", pos, valid));
    ASSERT_TRUE(g->GetLineValue("NegMeanLine", neg, valid));
    EXPECT_TRUE(NearXY(pos.p, AddXYf(XYf{g->BaseX->Constant, g->BaseY->Constant}, ScaleXYf(e, 7.2)), 0.05));
    EXPECT_TRUE(NearXY(neg.p, AddXYf(XYf{g->BaseX->Constant, g->BaseY->Constant}, ScaleXYf(e, -5.35)), 0.05));
    EXPECT_NEAR(LengthXYf(pos.d), 50, 1e-3);
    // the width lines run from the negative edge to the positive one
    ASSERT_TRUE(g->GetLineValue("WidthMinLine", wmin, valid));
    EXPECT_NEAR(LengthXYf(wmin.d), 12.55, 0.1);
    EXPECT_GT(DotXYf(wmin.d, e), 0);
    for (const char* item : {"BaseLine", "TraceLines", "EdgePoints", "MeanLines", "MinWidth", "MaxDistance"})
      EXPECT_GE(CountItems(*g, item), 1) << item;
    ClearOverlay(*g);
  }
}

// On axis-aligned bands every sample lies on a pixel: the edge of a trace is the strongest peak
// of the filtered profile (base 2, count 1, differentiation 1: (p[k+2] − p[k]) / 2), at the
// array library's three-point parabola position x, and lies (x + o)·q + t0 from the base point,
// o = 1: distances follow that rule to 1e-3.  On a band drawn by pixel coverage the rule is
// exact up to the grey rounding; on a band blurred by a Gaussian of one pixel the peak is
// rounded, not a parabola, and its vertex leans towards the nearest sample by up to 0.033
// pixels (none at whole and half pixels), so a width adds two such errors.
double RuleDistance(void* img, XYf base, XYf u, int samples) {
  std::vector<double> p;
  for (int k = 0; k < samples; ++k)
    p.push_back(kravik::matrRow<uint8_t>(img, static_cast<int>(std::lround(base.x + k * u.x)))[std::lround(base.y + k * u.y)]);
  std::vector<float> f;
  for (size_t k = 0; k + 2 < p.size(); ++k) f.push_back(static_cast<float>((p[k + 2] - p[k]) / 2));
  size_t best = 1;
  for (size_t k = 1; k + 1 < f.size(); ++k)
    if (std::fabs(f[k]) > std::fabs(f[best])) best = k;
  const float a = f[best - 1], b = f[best], c = f[best + 1];
  const float dx = std::clamp(0.5f * (a - c) / (a - 2 * b + c), -0.5f, 0.5f);
  return static_cast<double>(best) + dx + 1;
}

// A light band from −neg to +pos across the line through c at 0° or 90°, each pixel's grey
// the part of its area inside the band.
void* WidthGaugerTest::CoverageBand(XYf c, double a, double neg, double pos) {
  const double r = a * kPi / 180;
  return Draw(160, 160, [=](double i, double j) {
    const double s = std::round((i - c.x) * -std::sin(r) + (j - c.y) * std::cos(r));
    return 40 + 160 * std::clamp(std::min(s + 0.5, pos) - std::max(s - 0.5, -neg), 0.0, 1.0);
  });
}

TEST_F(WidthGaugerTest, AxisAlignedBandsFollowTheRule) {
  struct Case {
    double neg, pos;
  };
  for (bool coverage : {true, false})
    for (double a : {0.0, 90.0})
      for (const Case& c : {Case{5.35, 7.2}, Case{4.6, 14.878}, Case{9.25, 3.7}}) {
        SCOPED_TRACE(testing::Message() << (coverage ? "coverage " : "blurred ") << a << " " << c.neg << " " << c.pos);
        Base(kC, a, 40);
        g->PosTraceStart->Constant = 0, g->PosTraceStop->Constant = 20;
        g->NegTraceStart->Constant = 0, g->NegTraceStop->Constant = 20;
        g->Reset();
        void* img = coverage ? CoverageBand(kC, a, c.neg, c.pos) : Band(kC, a, c.neg, c.pos, 0);
        ASSERT_TRUE(g->Execute(img)) << Status(*g);
        EXPECT_EQ(R("WidthCount"), 21);
        const XYf u = a == 0 ? XYf{0, 1} : XYf{-1, 0};
        const double pos = RuleDistance(img, kC, u, 21), neg = RuleDistance(img, kC, ScaleXYf(u, -1), 21);
        for (const char* r : {"PosMin", "PosMax", "PosMean"}) EXPECT_NEAR(R(r), pos, 1e-3) << r;
        for (const char* r : {"NegMin", "NegMax", "NegMean"}) EXPECT_NEAR(R(r), neg, 1e-3) << r;
        EXPECT_NEAR(R("WidthMin"), pos + neg, 2e-3);
        EXPECT_NEAR(R("WidthMax"), pos + neg, 2e-3);
        const double tol = coverage ? 0.01 : 0.035;  // per edge
        EXPECT_NEAR(R("PosMean"), c.pos, tol);
        EXPECT_NEAR(R("NegMean"), c.neg, tol);
        EXPECT_NEAR(R("WidthMean"), c.neg + c.pos, 2 * tol);
      }
  // a single step on the positive side only (dark below, light beyond 14.878)
  for (double a : {0.0, 90.0}) {
    SCOPED_TRACE(a);
    const double r = a * kPi / 180;
    void* step = Draw(160, 160, [=](double i, double j) {
      const double s = (i - kC.x) * -std::sin(r) + (j - kC.y) * std::cos(r);
      return 40 + 160 * Phi(s - 14.878);
    });
    Base(kC, a, 40);
    g->PosTraceStart->Constant = 0, g->PosTraceStop->Constant = 25;
    g->Reset();
    ASSERT_TRUE(g->Execute(step)) << Status(*g);
    EXPECT_EQ(R("PosCount"), 21);
    const XYf u = a == 0 ? XYf{0, 1} : XYf{-1, 0};
    EXPECT_NEAR(R("PosMin"), RuleDistance(step, kC, u, 26), 1e-3);
    EXPECT_NEAR(R("PosMin"), 14.878, 0.05);
  }
}

// A trace wholly outside the image is an array-library error that ends the whole run false.
TEST_F(WidthGaugerTest, TraceOutsideTheImageEndsTheRun) {
  Base(XYf{150, 80}, 90, 40);  // along the columns on row 150; the negative side runs past row 159
  g->PosTraceStart->Constant = 0, g->PosTraceStop->Constant = 20;
  g->NegTraceStart->Constant = 12, g->NegTraceStop->Constant = 30;
  errors.clear();
  EXPECT_FALSE(g->Execute(Band(XYf{145, 80}, 90, 3, 3)));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("Kravik ERROR: "), std::string::npos) << errors.back();
  EXPECT_EQ(kravik::_errStr(g->ArrState), nullptr);
}

// The narrowest and widest places of a tapering band, and the edge choice along a trace.
TEST_F(WidthGaugerTest, ExtremesAndEdgeChoice) {
  Base(XYf{80, 80}, 90, 40);  // along the columns 60 … 100, positive side towards lower rows
  g->PosTraceStart->Constant = 0, g->PosTraceStop->Constant = 20;
  g->NegTraceStart->Constant = 0, g->NegTraceStop->Constant = 20;
  // the positive edge moves outwards by 0.1 a column: 4 at column 60, 8 at column 100
  void* taper = Draw(160, 160, [](double i, double j) {
    const double s = 80 - i, pos = 4 + 0.1 * (j - 60);
    return 40 + 160 * (Phi(s + 5) - Phi(s - pos));
  }, 0.3);
  ASSERT_TRUE(g->Execute(taper)) << Status(*g);
  EXPECT_NEAR(R("PosMin"), 4, 0.05);
  EXPECT_NEAR(R("PosMax"), 8, 0.05);
  EXPECT_NEAR(R("WidthMin"), 9, 0.05);
  XYf pmin;
  bool valid;
  ASSERT_TRUE(g->GetPointValue("PosPointMin", pmin, valid));
  EXPECT_TRUE(NearXY(pmin, XYf{76, 60}, 0.05));
  // two rising edges of equal strength on the positive side, at 4 and 10: largest takes the
  // later, first the earlier, last the later
  void* two = Draw(160, 160, [](double i, double) {
    const double s = 80 - i;
    return 20 + 100 * Phi(s - 4) + 100 * Phi(s - 10);
  });
  g->Polarity->Constant = 2;
  for (auto [select, expect] : {std::pair{1, 10.0}, std::pair{0, 4.0}, std::pair{2, 10.0}}) {
    g->EdgeSelect->Constant = select;
    g->Reset();
    ASSERT_TRUE(g->Execute(two));
    EXPECT_NEAR(R("PosMean"), expect, 0.05) << select;
    // the negative side sees a falling profile only: a rising polarity finds nothing there
    EXPECT_EQ(R("NegCount"), 0);
    EXPECT_EQ(R("WidthCount"), 0);
    EXPECT_FALSE(Assigned("NegMean"));
    EXPECT_FALSE(Assigned("WidthMean"));
  }
}

// Crossings of the threshold 0 have the strength ±0, which qualifies for either polarity.
TEST_F(WidthGaugerTest, StrengthZeroQualifiesForEitherPolarity) {
  Base(kC, 0, 40);
  g->PosTraceStart->Constant = 0, g->PosTraceStop->Constant = 15;
  g->NegTraceStart->Constant = 0, g->NegTraceStop->Constant = 15;
  g->EdgeMode->Constant = 1;
  g->Threshold->Constant = 0;
  void* band = Band(kC, 0, 5, 6, 1.0);
  for (int polarity : {1, 2}) {
    g->Polarity->Constant = polarity;
    g->Reset();
    ASSERT_TRUE(g->Execute(band)) << polarity;
    EXPECT_EQ(R("PosCount"), 21) << polarity;
    EXPECT_EQ(R("NegCount"), 21) << polarity;
  }
}

TEST_F(WidthGaugerTest, AcceptanceAndEmptyRuns) {
  Base(kC, 0, 50);
  g->PosTraceStart->Constant = 0, g->PosTraceStop->Constant = 15;
  g->NegTraceStart->Constant = 0, g->NegTraceStop->Constant = 15;
  void* flat = Draw(160, 160, [](double, double) { return 90.0; });
  ASSERT_TRUE(g->Execute(flat));  // nothing found and no minimum: true, counts 0
  EXPECT_EQ(R("PosCount"), 0);
  EXPECT_TRUE(Assigned("WidthCount"));
  EXPECT_FALSE(Assigned("PosMin"));
  void* band = Band(kC, 0, 5, 6);
  struct Case {
    bool pos, neg, width;
    int min;
    bool expect;
  };
  for (const Case& c : {Case{true, false, false, 21, true}, Case{true, false, false, 22, false}, Case{false, true, false, 22, false},
                        Case{false, false, true, 21, true}, Case{false, false, true, 22, false}}) {
    g->ActivePosMin->Constant = c.pos, g->ActiveNegMin->Constant = c.neg, g->ActiveWidthMin->Constant = c.width;
    g->PosMin->Constant = g->NegMin->Constant = g->WidthMin->Constant = c.min;
    g->Reset();
    EXPECT_EQ(g->Execute(band), c.expect) << c.pos << c.neg << c.width << c.min;
    EXPECT_EQ(R("PosCount"), 21);
  }
}

// The base line from a line result of an earlier tool, turned by the angle adjustment.
TEST_F(WidthGaugerTest, ExternalBaseLine) {
  auto* finder = dynamic_cast<TLineEdgeFinderTool*>(list.AddTool(0, "TLineEdgeFinderTool", "Edge"));
  ASSERT_TRUE(finder);
  g->BaseType->Constant = 0;
  g->Line = list.FindLineItem("Edge", "Line", false);
  ASSERT_GE(g->Line.Index, 0);
  EXPECT_TRUE(g->DependsOn(finder));
  void* band = Band(kC, 0, 5, 6);
  EXPECT_FALSE(g->Execute(band));  // the line's tool has no valid result: silently false
  EXPECT_EQ(Status(*g), "");
  // a light band over the rows 74 … 85: the finder's line runs along the columns on row 85
  void* img = Draw(160, 160, [](double i, double) {
    const double s = 80 - i;
    return 40 + 160 * (Phi(s + 5) - Phi(s - 6));
  });
  finder->Baseline = Lin2f{{80, 50}, {0, 40}};
  finder->TraceStart = -15, finder->TraceStop = 15;
  ASSERT_TRUE(finder->Execute(img)) << Status(*finder);
  g->PosTraceStart->Constant = 0, g->PosTraceStop->Constant = 15;
  g->NegTraceStart->Constant = 2, g->NegTraceStop->Constant = 15;
  ASSERT_TRUE(g->Execute(img)) << Status(*g);
  EXPECT_NEAR(R("PosMean"), 11, 0.05);  // the upper edge, towards lower rows
  EXPECT_EQ(R("NegCount"), 0);
  // turned half round, the sides change places
  g->BaseDAngle->Constant = 180;
  g->Reset();
  ASSERT_TRUE(g->Execute(img)) << Status(*g);
  EXPECT_NEAR(R("NegMean"), 11, 0.08);  // the finder's line and this tool's edge, both refined
  EXPECT_EQ(R("PosCount"), 0);
  // written and read back
  TVrkXXInifile store("Tools");
  g->WriteConfig(store, "W");
  EXPECT_EQ(store.ReadString("W", "LineTool", ""), "Edge");
  EXPECT_EQ(store.ReadString("W", "Parameter", ""), "Line");
  auto* h = Add<TWidthGauger>("TWidthGauger", "H");
  h->ReadConfig(store, "W");
  EXPECT_EQ(h->Line.Tool, finder);
  // removing the line's tool drops the link
  list.DeleteTool(list.IndexOfTool("Edge"));
  EXPECT_EQ(g->Line.Tool, nullptr);
}

TEST_F(WidthGaugerTest, CommandsChartAndBadSettings) {
  std::string answer;
  ASSERT_TRUE(RunCmd(*g, "SET;OBJECT=ROI;VALUE={(10;20)(40;60)}"));
  EXPECT_FLOAT_EQ(g->BaseX->Constant, 10);
  EXPECT_FLOAT_EQ(g->BaseLength->Constant, 50);
  EXPECT_NEAR(g->BaseAngle->Constant, std::atan2(40, 30) * 180 / kPi, 1e-4);
  ASSERT_TRUE(RunCmd(*g, "SET;OBJECT=ROI;VALUE=[(1;2)]"));
  EXPECT_FLOAT_EQ(g->BaseY->Constant, 2);
  EXPECT_FLOAT_EQ(g->BaseLength->Constant, 50);
  ASSERT_TRUE(RunCmd(*g, "GET;OBJECT=ROI", &answer));
  EXPECT_EQ(answer, "{(1;2)(31;42)}");
  // the chart: the middle trace of the chosen side
  TRecordingChart chart;
  g->ProfileChart = &chart;
  Base(kC, 0, 50);
  g->SideSelect->Constant = 1;
  g->SampleMode->Constant = 1;
  ASSERT_TRUE(g->Execute(Band(kC, 0, 5, 6)));
  EXPECT_EQ(chart.Caption, "Trace line samples, negative side");
  EXPECT_EQ(chart.Titles, (std::vector<std::string>{"First trace line", "Middle trace line", "Last trace line"}));
  EXPECT_EQ(chart.Mode, 3);
  g->SampleMode->Constant = 2;
  g->Selection->Constant = "2 4-5";
  ASSERT_TRUE(g->Execute(Band(kC, 0, 5, 6)));
  EXPECT_EQ(chart.Titles, (std::vector<std::string>{"Trace line 2", "Trace line 4", "Trace line 5"}));
  // the threshold lines are drawn for the chosen side also when no trace is charted
  g->Selection->Constant = "99";
  g->Polarity->Constant = 1;
  chart.Mode = -1;
  ASSERT_TRUE(g->Execute(Band(kC, 0, 5, 6)));
  EXPECT_TRUE(chart.Titles.empty());
  EXPECT_EQ(chart.Mode, 0);
  g->Polarity->Constant = 0;
  g->ProfileChart = nullptr;
  // settings that cannot make a comb
  g->TraceLineCount->Constant = 1;
  EXPECT_FALSE(g->Execute(Band(kC, 0, 5, 6)));
  EXPECT_EQ(Status(*g), "Trace line count must be at least 2");
  g->TraceLineCount->Constant = 21;
  g->PosTraceStop->Constant = g->PosTraceStart->Constant;
  EXPECT_FALSE(g->Execute(Band(kC, 0, 5, 6)));
  EXPECT_EQ(Status(*g), "Invalid trace line length or step");
  g->PosTraceStop->Constant = 15;
  g->BaseLength->Constant = 0;
  EXPECT_FALSE(g->Execute(Band(kC, 0, 5, 6)));
  EXPECT_FALSE(g->Execute(nullptr));
  EXPECT_EQ(Status(*g), "Bad image pointer");
}

}  // namespace
}  // namespace zyl::edgetest
