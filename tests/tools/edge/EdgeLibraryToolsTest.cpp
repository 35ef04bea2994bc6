#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/LinesPlanes.h"
#include "foundation/VrkXXInifile.h"
#include "tests/tools/edge/EdgeToolsFixture.h"
#include "platform/arrtools/ArrToolsEdges.h"
#include "tools/edge/EdgeFinderTool.h"
#include "tools/edge/LineEdgeCaliperTool.h"
#include "tools/edge/LineEdgeFaultsTool.h"
#include "tools/edge/LineEdgeFinderTool.h"

namespace zyl::edgetest {
namespace {

using test::NearXY;
using test::OwnOrigin;
using test::RunCmd;

double Phi(double x) { return 0.5 * (1 + std::erf(x / std::sqrt(2.0))); }

class EdgeLibraryToolsTest : public EdgeToolsFixture {
 protected:
  // A base line of length len centred on c at angle a (degrees).
  static Lin2f BaseAt(XYf c, double a, double len) {
    const double r = a * kPi / 180;
    const XYf d{static_cast<float>(len * std::cos(r)), static_cast<float>(len * std::sin(r))};
    return Lin2f{{c.x - d.x / 2, c.y - d.y / 2}, d};
  }
  // The signed distance of (i, j) from the line through c at angle a, along its normal
  // (−sin a, cos a): the direction the trace lines run.
  static double Across(double i, double j, XYf c, double a) {
    const double r = a * kPi / 180;
    return (i - c.x) * -std::sin(r) + (j - c.y) * std::cos(r);
  }
  // A dark band between the distances c1 and c2 across the base line.
  void* Band(XYf c, double a, double c1, double c2, double noise = 0.5) {
    return Draw(160, 160, [=](double i, double j) {
      const double s = Across(i, j, c, a);
      return 200 - 160 * (Phi(s - c1) - Phi(s - c2));
    }, noise);
  }
  double R(TCustomCheckerTool& t, const std::string& name) { return t.GetResultFloat(name); }
  bool Assigned(TCustomCheckerTool& t, const std::string& name) {
    const TVectorItem* i = t.Results().FindItem(name);
    return i && i->Assigned();
  }
  static constexpr XYf kC{80, 80};
};

TEST_F(EdgeLibraryToolsTest, EdgeFinderBandsAndOwnSystem) {
  auto* t = Add<TEdgeFinderTool>("TEdgeFinderTool", "Edges");
  ASSERT_TRUE(t);
  for (double a : {0.0, 90.0, -30.0}) {
    SCOPED_TRACE(a);
    t->Baseline = BaseAt(kC, a, 60);
    t->TraceStart = -20, t->TraceStop = 20;
    t->Separation = 3;
    t->Reset();
    ASSERT_TRUE(t->Execute(Band(kC, a, -4.35, 6.2))) << Status(*t);
    EXPECT_EQ(R(*t, "EdgeCount"), 2);
    EXPECT_NEAR(R(*t, "EdgePos[1]"), -4.35, 0.05);
    EXPECT_NEAR(R(*t, "EdgePos[2]"), 6.2, 0.05);
    EXPECT_LT(R(*t, "Gradient[1]"), 0);
    EXPECT_GT(R(*t, "Gradient[2]"), 0);
    EXPECT_EQ(R(*t, "DarkBandCount"), 1);
    EXPECT_EQ(R(*t, "LightBandCount"), 0);
    EXPECT_NEAR(R(*t, "DarkWidth[1]"), 10.55, 0.07);
    EXPECT_NEAR(R(*t, "MaxDarkWidth"), 10.55, 0.07);
    EXPECT_NEAR(R(*t, "MinDarkWidth"), 10.55, 0.07);
    EXPECT_EQ(R(*t, "MinLightWidth"), 0);
    EXPECT_EQ(R(*t, "MaxLightWidth"), 0);
    EXPECT_TRUE(Assigned(*t, "MinLightWidth"));
    // the band's centre and the own system's origin at the first edge, in the incoming system
    const double r = a * kPi / 180;
    const XYf n{static_cast<float>(-std::sin(r)), static_cast<float>(std::cos(r))};
    XYf centre;
    bool valid;
    ASSERT_TRUE(t->GetPointValue("DarkCenter[1]", centre, valid));
    EXPECT_TRUE(NearXY(centre, AddXYf(kC, ScaleXYf(n, (6.2 - 4.35) / 2)), 0.05));
    EXPECT_TRUE(NearXY(OwnOrigin(*t), AddXYf(kC, ScaleXYf(n, -4.35)), 0.05));
    EXPECT_FALSE(Assigned(*t, "EdgePos[3]"));
    for (const char* item : {"scanRect", "traceLines", "edgePoints", "lowWidthLines", "lowCenterPoints", "baseMiddleNormal"})
      EXPECT_GE(CountItems(*t, item), 1) << item;
    EXPECT_GE(CountItems(*t, "edgePointClusters.edge1"), 1);
    ClearOverlay(*t);
  }
}

// The library's result without its middle normal: the bands are still counted and measured
// (their centres, which lie on the normal, stay unset), the edges not.
void* WithoutMiddleNormal(kravik::ArrState state, const void* params) {
  void* tree = arrtools::edgeFinder(state, params);
  if (void* normal = TEdgeLibraryTool::Child(tree, "measurements.baseMiddleNormal", 0))
    TagArr(state, normal, "elsewhere");
  return tree;
}

TEST_F(EdgeLibraryToolsTest, EdgeFinderBandsWithoutMiddleNormal) {
  auto* t = Add<TEdgeFinderTool>("TEdgeFinderTool", "Edges");
  t->Baseline = BaseAt(kC, 0, 60);
  t->TraceStart = -20, t->TraceStop = 20;
  t->Separation = 3;
  t->EdgeFinder = WithoutMiddleNormal;
  ASSERT_TRUE(t->Execute(Band(kC, 0, -4.35, 6.2))) << Status(*t);
  EXPECT_FALSE(Assigned(*t, "EdgeCount"));
  EXPECT_EQ(R(*t, "DarkBandCount"), 1);
  EXPECT_NEAR(R(*t, "DarkWidth[1]"), 10.55, 0.07);
  EXPECT_NEAR(R(*t, "MaxDarkWidth"), 10.55, 0.07);
  EXPECT_EQ(R(*t, "LightBandCount"), 0);
  EXPECT_TRUE(Assigned(*t, "MinLightWidth"));
  EXPECT_FALSE(Assigned(*t, "DarkCenter[1]"));
}

// More edges and bands than there are results: the counts and extremes take them all.
TEST_F(EdgeLibraryToolsTest, EdgeFinderManyBands) {
  auto* t = Add<TEdgeFinderTool>("TEdgeFinderTool", "Stripes");
  t->Baseline = BaseAt(kC, 90, 40);
  t->TraceStart = -75, t->TraceStop = 75;
  t->Separation = 2;
  // 12 dark bands 5 wide every 11, the fourth 7 wide, and a last rising step: 25 edges
  void* img = Draw(160, 160, [&](double i, double j) {
    const double s = Across(i, j, kC, 90);
    double v = 200;
    for (int k = 0; k < 12; ++k) {
      const double a = -70 + 11 * k, b = a + (k == 3 ? 7 : 5);
      v -= 160 * (Phi(s - a) - Phi(s - b));
    }
    return v - 100 * Phi(s - 65.5);
  });
  ASSERT_TRUE(t->Execute(img)) << Status(*t);
  EXPECT_EQ(R(*t, "EdgeCount"), 25);
  EXPECT_TRUE(Assigned(*t, "EdgePos[20]"));
  EXPECT_EQ(R(*t, "DarkBandCount"), 12);
  EXPECT_EQ(R(*t, "LightBandCount"), 12);
  EXPECT_TRUE(Assigned(*t, "DarkWidth[10]"));
  EXPECT_NEAR(R(*t, "MaxDarkWidth"), 7, 0.07);
  EXPECT_NEAR(R(*t, "MinDarkWidth"), 5, 0.07);
  EXPECT_NEAR(R(*t, "LightWidth[1]"), 6, 0.07);
  // no edge at all: a valid run with nothing but the counts, the own system the incoming one
  t->Reset();
  ASSERT_TRUE(t->Execute(Draw(160, 160, [](double, double) { return 100.0; })));
  EXPECT_EQ(R(*t, "EdgeCount"), 0);
  EXPECT_FALSE(Assigned(*t, "EdgePos[1]"));
  EXPECT_TRUE(NearXY(OwnOrigin(*t), XYf{0, 0}));
}

// Settings, old configurations and the base line commands every base line tool answers.
TEST_F(EdgeLibraryToolsTest, BaseLineSettingsAndCommands) {
  auto* t = Add<TEdgeFinderTool>("TEdgeFinderTool", "E");
  t->Separation = 4.5f, t->Coverage = 0.6f, t->Mode = 1, t->TraceLineCount = 7, t->BaselineCenter = false;
  t->TraceStart = -3, t->TraceStop = 12, t->TraceStep = 0.5f, t->TraceWidth = 2, t->Threshold = 33;
  t->SmoothBase = 3, t->SmoothCount = 2, t->Differentiation = 2, t->Baseline = Lin2f{{1, 2}, {30, 40}};
  TVrkXXInifile store("Tools");
  t->WriteConfig(store, "T");
  EXPECT_TRUE(store.ValueExists("T.Baseline", "Center"));
  EXPECT_TRUE(store.ValueExists("T.TraceLine", "Threshold"));
  EXPECT_TRUE(store.ValueExists("T.Prefilter", "SmoothCount"));
  auto* u = Add<TEdgeFinderTool>("TEdgeFinderTool", "U");
  u->ReadConfig(store, "T");
  EXPECT_FLOAT_EQ(u->Separation, 4.5f);
  EXPECT_FLOAT_EQ(u->Coverage, 0.6f);
  EXPECT_EQ(u->Mode, 1);
  EXPECT_EQ(u->TraceLineCount, 7);
  EXPECT_FALSE(u->BaselineCenter);
  EXPECT_FLOAT_EQ(u->TraceStep, 0.5f);
  EXPECT_EQ(u->TraceWidth, 2);
  EXPECT_FLOAT_EQ(u->Threshold, 33);
  EXPECT_EQ(u->Differentiation, 2);
  EXPECT_TRUE(NearXY(u->Baseline.d, XYf{30, 40}));
  // an old configuration: a step of 20 and no count reads as 21 trace lines and loses the step
  store.DeleteKey("T", "TraceLineCount");
  store.WriteFloat("T.Baseline", "Step", 20);
  u->ReadConfig(store, "T");
  EXPECT_EQ(u->TraceLineCount, 21);
  EXPECT_FALSE(store.ValueExists("T.Baseline", "Step"));

  // GET answers the end points centred on the middle in the order of the arc-sine angle
  std::string answer;
  t->Baseline = Lin2f{{50, 20}, {-10, 0}};
  ASSERT_TRUE(RunCmd(*t, "GET;OBJECT=ROI", &answer));
  EXPECT_EQ(answer, "{(40;20)(50;20)}");
  // SET with one point centres the line on it, keeping length and (arc-sine) angle
  t->Baseline = Lin2f{{0, 0}, {0, 20}};
  ASSERT_TRUE(RunCmd(*t, "SET;OBJECT=ROI;VALUE=[(100;60)]"));
  EXPECT_TRUE(NearXY(t->Baseline.p, XYf{100, 50}, 1e-3));
  EXPECT_TRUE(NearXY(t->Baseline.d, XYf{0, 20}, 1e-3));
  // two points: from the first, the length and angle towards the second
  ASSERT_TRUE(RunCmd(*t, "SET;OBJECT=ROI;VALUE={(10;10)(10;40)}"));
  EXPECT_TRUE(NearXY(t->Baseline.p, XYf{10, 10}, 1e-3));
  EXPECT_TRUE(NearXY(t->Baseline.d, XYf{0, 30}, 1e-3));
  EXPECT_FALSE(RunCmd(*t, "SET;OBJECT=ROI;VALUE={(1;1)(2;2)(3;3)}"));
}

// Inputs that cannot be measured end with a status text or a reported library error and false.
TEST_F(EdgeLibraryToolsTest, BadInputsFailClearly) {
  auto* t = Add<TEdgeFinderTool>("TEdgeFinderTool", "E");
  void* img = Band(kC, 0, -3, 3);
  EXPECT_FALSE(t->Execute(nullptr));
  EXPECT_EQ(Status(*t), "Bad image pointer");
  t->Baseline = BaseAt(kC, 0, 40);
  for (int n : {1, 0, -3}) {
    t->TraceLineCount = n;
    EXPECT_FALSE(t->Execute(img)) << n;
    EXPECT_EQ(Status(*t), "Trace line count must be at least 2");
  }
  t->TraceLineCount = 11;
  t->Baseline = BaseAt(XYf{900, 900}, 0, 40);
  errors.clear();
  EXPECT_FALSE(t->Execute(img));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("Kravik ERROR: edgeFinder: Comb outside image"), std::string::npos) << errors.back();
  t->Baseline = BaseAt(kC, 0, 40);
  t->TraceStep = 0;
  EXPECT_FALSE(t->Execute(img));
  EXPECT_NE(errors.back().find("Wrong ROI size"), std::string::npos) << errors.back();
  // a base line without length is the library's error as well
  t->TraceStep = 1;
  t->Baseline = Lin2f{kC, {0, 0}};
  errors.clear();
  EXPECT_FALSE(t->Execute(img));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("Kravik ERROR: edgeFinder: Wrong ROI size"), std::string::npos) << errors.back();
  EXPECT_EQ(kravik::_errStr(t->ArrState), nullptr);
}

TEST_F(EdgeLibraryToolsTest, LineEdgeFinderPolarityAndLine) {
  auto* t = Add<TLineEdgeFinderTool>("TLineEdgeFinderTool", "Line");
  for (double a : {0.0, 90.0, 20.0}) {
    SCOPED_TRACE(a);
    t->Baseline = BaseAt(kC, a, 50);
    t->TraceStart = -15, t->TraceStop = 15, t->TraceWidth = 3;
    void* img = Band(kC, a + 2, -5.3, 4.45);  // the band turned by 2° against the base line
    for (bool darkToLight : {true, false}) {
      t->DarkToLight = darkToLight;
      t->Reset();
      ASSERT_TRUE(t->Execute(img)) << Status(*t);
      EXPECT_GT(R(*t, "Gradient") * (darkToLight ? 1 : -1), 0);
      EXPECT_NEAR(R(*t, "BaselineAngle"), 2, 0.05);
      EXPECT_NEAR(R(*t, "FitFraction"), 100, 0.01);
      Lin2f line;
      bool valid;
      ASSERT_TRUE(t->GetLineValue("Line", line, valid));
      const double c = darkToLight ? 4.45 : -5.3;
      EXPECT_NEAR(Across(line.p.x + line.d.x / 2, line.p.y + line.d.y / 2, kC, a + 2), c, 0.05);
      const double angle = std::atan2(line.d.y, line.d.x) * 180 / kPi;
      EXPECT_NEAR(R(*t, "Angle"), angle, 1e-3);
      EXPECT_LT(AngleDiff(angle, a + 2), 0.05);
      XYf centre;
      ASSERT_TRUE(t->GetPointValue("Center", centre, valid));
      EXPECT_TRUE(NearXY(OwnOrigin(*t), centre, 1e-3));
      EXPECT_GE(CountItems(*t, "edgeLine"), 1);
      EXPECT_GE(CountItems(*t, "fittedEdgePoints"), 1);
      ClearOverlay(*t);
    }
  }
  // only a falling edge: dark to light finds no line, silently
  t->Baseline = BaseAt(kC, 0, 50);
  t->DarkToLight = true;
  t->Reset();
  EXPECT_FALSE(t->Execute(Draw(160, 160, [](double i, double j) { return 200 - 150 * Phi(Across(i, j, kC, 0)); })));
  EXPECT_EQ(Status(*t), "");
}

TEST_F(EdgeLibraryToolsTest, LineEdgeSettingsFromOldConfigurations) {
  auto* t = Add<TLineEdgeFinderTool>("TLineEdgeFinderTool", "L");
  auto* c = Add<TLineEdgeCaliperTool>("TLineEdgeCaliperTool", "C");
  auto* f = Add<TLineEdgeFaultsTool>("TLineEdgeFaultsTool", "F");
  TVrkXXInifile store("Tools");
  for (TBaseLineTool* tool : {static_cast<TBaseLineTool*>(t), static_cast<TBaseLineTool*>(c), static_cast<TBaseLineTool*>(f)}) {
    SCOPED_TRACE(tool->ClassName());
    tool->WriteConfig(store, "S");
    store.DeleteKey("S", "GoodPoints");
    store.DeleteKey("S", "ToleranceInPixels");
    store.WriteFloat("S", "GoodFraction", 0.5);
    store.WriteInteger("S", "TraceLineCount", 21);
    tool->ReadConfig(store, "S");
    EXPECT_FALSE(store.ValueExists("S", "GoodFraction"));
    store.EraseSection("S");
  }
  EXPECT_EQ(t->GoodPoints, 10);
  EXPECT_FALSE(t->ToleranceInPixels);  // missing reads as false …
  EXPECT_EQ(c->GoodPoints, 10);
  EXPECT_FALSE(c->ToleranceInPixels);
  EXPECT_EQ(f->GoodPoints, 10);
  EXPECT_TRUE(f->ToleranceInPixels);  // … except for the faults tool, an ordinary key
  // the caliper's polarity and the faults tool's classes stay
  c->Polarity = 2;
  f->ActiveTol[2] = true, f->FaultWid[2] = -1.5f, f->FaultLen[3] = 7, f->Polarity = 1, f->FindFirst = true;
  c->WriteConfig(store, "C");
  f->WriteConfig(store, "F");
  auto* c2 = Add<TLineEdgeCaliperTool>("TLineEdgeCaliperTool", "C2");
  auto* f2 = Add<TLineEdgeFaultsTool>("TLineEdgeFaultsTool", "F2");
  c2->ReadConfig(store, "C");
  f2->ReadConfig(store, "F");
  EXPECT_EQ(c2->Polarity, 2);
  EXPECT_TRUE(f2->ActiveTol[2]);
  EXPECT_FLOAT_EQ(f2->FaultWid[2], -1.5f);
  EXPECT_FLOAT_EQ(f2->FaultLen[3], 7);
  EXPECT_EQ(f2->Polarity, 1);
  EXPECT_TRUE(f2->FindFirst);
}

TEST_F(EdgeLibraryToolsTest, CaliperWidthCentreAndLines) {
  auto* t = Add<TLineEdgeCaliperTool>("TLineEdgeCaliperTool", "Cal");
  for (double a : {90.0, 0.0, 40.0}) {
    SCOPED_TRACE(a);
    t->Baseline = BaseAt(kC, a, 50);
    t->TraceStart = -15, t->TraceStop = 15, t->TraceWidth = 3, t->Polarity = 2;
    t->Reset();
    ASSERT_TRUE(t->Execute(Band(kC, a, -6.4, 4.85))) << Status(*t);
    EXPECT_NEAR(R(*t, "Width"), 11.25, 0.05);
    EXPECT_NEAR(R(*t, "Parallelity"), 0, 0.05);
    EXPECT_NEAR(R(*t, "ParallelityAngle"), 0, 0.05);
    EXPECT_NEAR(R(*t, "BaselineAngle"), 0, 0.05);
    EXPECT_LT(R(*t, "FitNoise0"), 0.1);
    XYf centre;
    bool valid;
    ASSERT_TRUE(t->GetPointValue("Center", centre, valid));
    // on the perpendicular through the base line's middle, in the direction (−d.y, d.x)
    const double r = a * kPi / 180;
    EXPECT_TRUE(NearXY(centre, AddXYf(kC, ScaleXYf(XYf{static_cast<float>(-std::sin(r)), static_cast<float>(std::cos(r))}, (4.85 - 6.4) / 2)), 0.05));
    EXPECT_TRUE(NearXY(OwnOrigin(*t), centre, 1e-3));
    Lin2f l1, l2, middle;
    ASSERT_TRUE(t->GetLineValue("Line1", l1, valid));
    ASSERT_TRUE(t->GetLineValue("Line2", l2, valid));
    ASSERT_TRUE(t->GetLineValue("MiddleLine", middle, valid));
    EXPECT_NEAR(Across(l1.p.x, l1.p.y, kC, a), -6.4, 0.05);
    EXPECT_NEAR(Across(l2.p.x, l2.p.y, kC, a), 4.85, 0.05);
    EXPECT_GE(CountItems(*t, "edgeLines"), 1);
  }
  // light to dark outward finds nothing: not valid
  t->Polarity = 1;
  t->Reset();
  EXPECT_FALSE(t->Execute(Band(kC, 40, -6.4, 4.85)));
  EXPECT_FALSE(Assigned(*t, "Width"));
}

// The trace line sample polylines are drawn on every run, hidden until their item is shown;
// the results and the rest of the overlay are the same either way.
TEST_F(EdgeLibraryToolsTest, CaliperSamplesDrawnHiddenUntilShown) {
  auto* t = Add<TLineEdgeCaliperTool>("TLineEdgeCaliperTool", "Cal");
  t->Baseline = BaseAt(kC, 40, 50);
  t->TraceStart = -15, t->TraceStop = 15, t->TraceWidth = 3, t->Polarity = 2;
  void* img = Band(kC, 40, -6.4, 4.85);
  const char* samples[] = {"leftTraceLineSamples.raw", "leftTraceLineSamples.filtered", "rightTraceLineSamples.raw",
                           "rightTraceLineSamples.filtered"};
  auto run = [&] {
    ClearOverlay(*t);
    t->Reset();
    EXPECT_TRUE(t->Execute(img)) << Status(*t);
    return std::vector<double>{R(*t, "Width"), R(*t, "Parallelity"), R(*t, "FitNoise0"), R(*t, "FitNoise1")};
  };
  auto visible = [&](const char* name) {
    for (int i = 0; i < t->Overlay()->GetCount(); ++i)
      if (TOverlayItem* it = t->Overlay()->GetItem(i); it->name == name) return it->GetVisible();
    return false;
  };
  const std::vector<double> hidden = run();
  for (const char* item : samples) {
    EXPECT_EQ(CountItems(*t, item), 1) << item;
    EXPECT_FALSE(visible(item)) << item;
  }
  const int edgeLines = CountItems(*t, "edgeLines"), traces = CountItems(*t, "traceLines");
  EXPECT_GE(edgeLines, 1);
  t->OverlayItems().SetItemVisible("rightTraceLineSamples.filtered", true);
  const std::vector<double> shown = run();
  EXPECT_EQ(shown, hidden);
  for (const char* item : samples) EXPECT_EQ(CountItems(*t, item), 1) << item;
  EXPECT_TRUE(visible("rightTraceLineSamples.filtered"));
  EXPECT_FALSE(visible("leftTraceLineSamples.raw"));
  EXPECT_EQ(CountItems(*t, "edgeLines"), edgeLines);
  EXPECT_EQ(CountItems(*t, "traceLines"), traces);
}

TEST_F(EdgeLibraryToolsTest, FaultsOfAStraightEdge) {
  auto* t = Add<TLineEdgeFaultsTool>("TLineEdgeFaultsTool", "Faults");
  t->Baseline = Lin2f{{80, 50}, {0, 60}};  // along the columns, traces towards lower rows
  t->TraceLineCount = 61;
  t->TraceStart = -10, t->TraceStop = 10;
  t->GoodPoints = 30;
  t->FitTolerance = 0.5f;
  t->Polarity = 2;
  t->ActiveTol[0] = t->ActiveTol[1] = true;
  t->FaultWid[0] = 2, t->FaultLen[0] = 5;
  t->FaultWid[1] = -1.5f, t->FaultLen[1] = 2;
  // a rest 3 out over the columns 71…80, a cut 2 in over 90…93
  void* img = Draw(160, 160, [](double i, double j) {
    const double shift = j > 70.5 && j < 80.5 ? 3 : j > 89.5 && j < 93.5 ? -2 : 0;
    return 40 + 160 * Phi(80 - i - shift);
  });
  ASSERT_TRUE(t->Execute(img)) << Status(*t);
  EXPECT_EQ(R(*t, "FaultCount"), 2);
  EXPECT_EQ(R(*t, "FaultCount1"), 1);
  EXPECT_EQ(R(*t, "FaultCount2"), 1);
  EXPECT_EQ(R(*t, "FaultCount3"), 0);
  EXPECT_NEAR(R(*t, "MaxFaultArea1"), 30, 0.5);
  EXPECT_NEAR(R(*t, "MaxFaultArea2"), 8, 0.5);
  EXPECT_EQ(R(*t, "MissingEdges"), 0);
  EXPECT_NEAR(R(*t, "FitFraction"), 100.0 * 47 / 61, 1);
  EXPECT_NEAR(R(*t, "Angle"), 90, 0.05);
  EXPECT_NEAR(R(*t, "BaselineAngle"), 0, 0.05);
  XYf centre;
  bool valid;
  ASSERT_TRUE(t->GetPointValue("Center", centre, valid));
  EXPECT_TRUE(NearXY(centre, XYf{80, 80}, 0.05));
  EXPECT_GE(CountItems(*t, "faultPoints"), 1);
  EXPECT_GE(CountItems(*t, "axes"), 1);
  // no edge: the axes are drawn, the measurements are missing and the tool is not valid
  ClearOverlay(*t);
  t->Reset();
  EXPECT_FALSE(t->Execute(Draw(160, 160, [](double, double) { return 90.0; })));
  EXPECT_GE(CountItems(*t, "axes"), 1);
  EXPECT_FALSE(Assigned(*t, "FaultCount"));
}

// The pixel scale: the comb's step and a tolerance in pixels are worked into incoming units.
TEST_F(EdgeLibraryToolsTest, IncomingUnitsThroughTheReference) {
  auto* ref = Add<TEdgeFinderTool>("TEdgeFinderTool", "Ref");
  auto* t = Add<TLineEdgeCaliperTool>("TLineEdgeCaliperTool", "Cal");
  t->SetReference(ref);
  ref->ChildSystem = M33f{{0.1f, 0, 0, 0, 0.1f, 0, 0, 0, 1}};  // 0.1 units a pixel
  ASSERT_NEAR(t->PixelScale(), 0.1, 1e-6);
  t->Baseline = Lin2f{{8, 5.5f}, {0, 5}};  // columns 55 … 105 of row 80
  t->TraceStart = -1.5f, t->TraceStop = 1.5f, t->TraceWidth = 3, t->Polarity = 2, t->FitTolerance = 1;
  ASSERT_TRUE(t->Execute(Band(kC, 90, -6.4, 4.85))) << Status(*t);
  EXPECT_NEAR(R(*t, "Width"), 1.125, 0.005);
}

}  // namespace
}  // namespace zyl::edgetest
