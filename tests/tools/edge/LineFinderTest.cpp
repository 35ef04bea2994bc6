#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/VectorAlgebra.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/ZylCmd.h"
#include "tests/tools/edge/EdgeToolsFixture.h"
#include "tools/edge/LineFinder.h"

namespace zyl::edgetest {
namespace {

class LineFinderTest : public EdgeToolsFixture {
 protected:
  void SetUp() override {
    EdgeToolsFixture::SetUp();
    f = Add<TLineFinder>("TLineFinder", "LF");
    ASSERT_TRUE(f);
  }
  Lin2f LineResult(int i) {
    Lin2f l{};
    bool valid = false;
    EXPECT_TRUE(f->GetLineValue(TCustomCheckerTool::IndexedName("Line", i), l, valid));
    EXPECT_TRUE(valid);
    return l;
  }
  double R(const std::string& name) { return f->GetResultFloat(name); }
  TLineFinder* f = nullptr;
};

// The rectangular comb across one edge at a sub-pixel position, over a table of angles that
// includes exactly vertical (0°) and horizontal (90°) edges, with noise.
TEST_F(LineFinderTest, RectangularCombFindsAnEdgeWithinAHundredthOfAPixel) {
  const XYf p{100.37f, 99.71f};
  for (double a : {0.0, 90.0, 30.0, -45.0, 13.7, 171.0}) {
    SCOPED_TRACE(a);
    void* img = DrawEdge(200, 200, p, a, 2.0);
    f->Center = p;
    f->Angle = static_cast<float>(a);
    f->Width = 60;
    f->Length = 24;
    f->TraceLineCount = 31;
    f->GoodCount = 20;
    f->Polarity = 3;
    ClearOverlay(*f);
    ASSERT_TRUE(f->Execute(img)) << Status(*f);
    ASSERT_EQ(R("LineCount"), 1);
    const Lin2f l = LineResult(1);
    EXPECT_LT(DistToLine(l.p, p, a), 0.05);
    EXPECT_LT(DistToLine(AddXYf(l.p, l.d), p, a), 0.05);
    EXPECT_LT(AngleDiff(R("Angle[1]"), a), 0.05);
    EXPECT_NEAR(R("Length[1]"), 60, 1.0);  // from the first trace line to the last
    EXPECT_GT(R("Gradient[1]"), 0);        // dark to light along the trace lines
    EXPECT_EQ(R("SpanCount[1]"), 31);
    EXPECT_EQ(R("PointCount[1]"), 31);
    EXPECT_LT(R("FitNoise[1]"), 0.1);
    // the provided system has its origin at the line's middle and its x axis along the line
    XYf c;
    bool valid;
    ASSERT_TRUE(f->GetPointValue("Center[1]", c, valid));
    const XYf o = TransformXYf(c, f->ChildSystem);
    EXPECT_NEAR(o.x, 0, 1e-3);
    EXPECT_NEAR(o.y, 0, 1e-3);
    const XYf x1 = TransformXYf(AddXYf(c, UnitXYf(l.d)), f->ChildSystem);
    EXPECT_NEAR(x1.x, 1, 1e-3);
    EXPECT_NEAR(x1.y, 0, 1e-3);
    // the items drawn: the region, the trace lines, edge and fitted points, the best line
    EXPECT_EQ(CountItems(*f, "ROI"), 1);
    EXPECT_EQ(CountItems(*f, "TraceLines"), 1);
    EXPECT_EQ(CountItems(*f, "EdgePoints"), 1);
    EXPECT_EQ(CountItems(*f, "FittedPoints"), 1);
    EXPECT_EQ(CountItems(*f, "BestLine"), 2);  // the polyline and its direction marker
    EXPECT_EQ(CountItems(*f, "Lines"), 0);
  }
}

// A bright bar: a rising and a falling edge.  Polarity picks the gradient signs; "SortBy"
// 3 orders them along the comb's normal, "InvSort" reverses it.
TEST_F(LineFinderTest, PolarityAndSortOrderOfTwoEdges) {
  // bar between columns 90.4 and 110.6, edges along the rows
  void* img = Draw(160, 200, [](double, double j) { return Step(j - 90.4) + Step(110.6 - j) - 200; }, 1.0);
  f->Center = XYf{80, 100};
  f->Angle = 0;  // base line along the rows, trace lines along the columns
  f->Width = 60;
  f->Length = 50;
  f->TraceLineCount = 21;
  f->SortBy = 3;
  struct Case {
    int polarity;
    bool inv;
    int count;
    double firstColumn;
    double gradientSign;
  };
  for (const Case& c : {Case{3, false, 2, 90.4, 1}, Case{3, true, 2, 110.6, -1}, Case{1, false, 1, 110.6, -1},
                        Case{2, false, 1, 90.4, 1}, Case{0, false, 2, 90.4, 1}}) {
    SCOPED_TRACE(c.polarity * 10 + c.inv);
    f->Polarity = c.polarity;
    f->InvSort = c.inv;
    ASSERT_TRUE(f->Execute(img)) << Status(*f);
    ASSERT_EQ(R("LineCount"), c.count);
    const Lin2f l = LineResult(1);
    EXPECT_NEAR(l.p.y, c.firstColumn, 0.05);
    EXPECT_NEAR(l.p.y + l.d.y, c.firstColumn, 0.05);
    EXPECT_EQ(R("Gradient[1]") > 0 ? 1 : -1, c.gradientSign);
  }
}

// Stripes give 20 lines: all are counted, 15 are published; a count limit above 15 acts as 15.
TEST_F(LineFinderTest, TwentyLinesPublishFifteen) {
  // stripes of period 10 columns: edges at 20.5, 25.5, … (20 edges between columns 20 and 120)
  // ten bright stripes: rising edges at 20.5 + 10k, falling ones at 25.5 + 10k
  void* stripes = Draw(80, 140, [](double, double j) {
    double v = 50;
    for (int k = 0; k < 10; ++k) v += Step(j - (20.5 + 10 * k)) - 50 + Step((25.5 + 10 * k) - j) - 200;
    return v;
  });
  f->Center = XYf{40, 70};
  f->Angle = 0;
  f->Width = 40;
  f->Length = 120;
  f->TraceLineCount = 21;
  f->SortBy = 3;
  f->Polarity = 3;
  ASSERT_TRUE(f->Execute(stripes)) << Status(*f);
  EXPECT_EQ(R("LineCount"), 20);
  bool valid = false;
  double v;
  EXPECT_TRUE(f->GetFloatValue("Angle[15]", v, valid));
  EXPECT_TRUE(valid);
  EXPECT_EQ(f->Results().IndexOf("Angle[16]"), -1);  // only 15 sets of indexed results exist
  // ordered by centre: the first line lies at the first edge
  EXPECT_NEAR(LineResult(1).p.y, 20.5, 0.1);
  EXPECT_NEAR(LineResult(15).p.y, 20.5 + 7 * 10, 0.1);
  f->MaxCountActive = true;
  f->MaxCount = 40;
  ASSERT_TRUE(f->Execute(stripes));
  EXPECT_EQ(R("LineCount"), 15);
  f->MaxCount = 3;
  ASSERT_TRUE(f->Execute(stripes));
  EXPECT_EQ(R("LineCount"), 3);
}

// Line filters after the search: the line angle against the comb's base line, the length.
TEST_F(LineFinderTest, LineAngleAndLengthFilters) {
  const XYf p{80, 80};
  void* img = DrawEdge(160, 160, p, 4, 1.0);  // 4° off the base line
  f->Center = p;
  f->Angle = 0;
  f->Width = 60;
  f->Length = 30;
  f->AngleActive2 = true;
  f->AngleMin2 = 3;
  f->AngleMax2 = 5;
  ASSERT_TRUE(f->Execute(img));
  EXPECT_EQ(R("LineCount"), 1);
  f->AngleMin2 = -5;
  f->AngleMax2 = 3;
  f->FailIfNone = true;
  EXPECT_FALSE(f->Execute(img));
  f->AngleActive2 = false;
  f->LinLenActive = true;
  f->LinLenMin = 70;
  f->LinLenMax = 80;
  EXPECT_FALSE(f->Execute(img));
  f->LinLenMin = 55;
  EXPECT_TRUE(f->Execute(img));
}

// Arcs around a centre crossed by a straight radial edge; rays from a centre crossed by a
// chord; both at exactly horizontal and vertical directions too.
TEST_F(LineFinderTest, CircularAndRadialCombs) {
  const XYf c{100.2f, 100.6f};
  for (double a : {0.0, 90.0, 35.0}) {
    SCOPED_TRACE(a);
    // circular comb: the edge runs along the ray at angle a through the centre
    void* img = DrawEdge(200, 200, c, a, 2.0);
    f->CombMode = 1;
    f->Center = c;
    f->Angle = static_cast<float>(a);
    f->Radius = 50;
    f->Length = 40;  // angular width, degrees
    f->Width = 40;   // radial length
    f->TraceLineCount = 11;
    f->GoodCount = 8;
    ASSERT_TRUE(f->Execute(img)) << Status(*f);
    ASSERT_GE(R("LineCount"), 1);
    Lin2f l = LineResult(1);
    EXPECT_LT(DistToLine(l.p, c, a), 0.05);
    EXPECT_LT(DistToLine(AddXYf(l.p, l.d), c, a), 0.05);
    EXPECT_LT(AngleDiff(R("Angle[1]"), a), 0.05);
    // radial comb: a chord perpendicular to the ray at angle a, 50.3 from the centre
    const double r = a * kPi / 180;
    const XYf foot{static_cast<float>(c.x + 50.3 * std::cos(r)), static_cast<float>(c.y + 50.3 * std::sin(r))};
    void* chord = DrawEdge(200, 200, foot, a + 90, 2.0);
    f->CombMode = 2;
    f->Length = 30;  // radial length
    f->Width = 60;   // angular width
    f->TraceLineCount = 41;
    f->GoodCount = 30;
    ASSERT_TRUE(f->Execute(chord)) << Status(*f);
    ASSERT_EQ(R("LineCount"), 1);
    l = LineResult(1);
    EXPECT_LT(DistToLine(l.p, foot, a + 90), 0.05);
    EXPECT_LT(DistToLine(AddXYf(l.p, l.d), foot, a + 90), 0.05);
    EXPECT_LT(AngleDiff(R("Angle[1]"), a + 90), 0.05);
  }
}

// Failures of the comb itself never pass as a valid run, even with "FailIfNone" off; finding
// nothing does.
TEST_F(LineFinderTest, FailuresAndNoneFound) {
  void* flat = Draw(100, 100, [](double, double) { return 100.0; });
  f->Center = XYf{50, 50};
  f->FailIfNone = false;
  EXPECT_TRUE(f->Execute(flat));  // nothing found passes
  EXPECT_FALSE(f->Results().FindItem("LineCount")->Assigned());
  f->FailIfNone = true;
  EXPECT_FALSE(f->Execute(flat));
  f->FailIfNone = false;

  EXPECT_FALSE(f->Execute(nullptr));
  EXPECT_EQ(Status(*f), "Bad image pointer");

  f->TraceLineCount = 1;
  EXPECT_FALSE(f->Execute(flat));
  EXPECT_EQ(Status(*f), "Trace line count below 2");
  f->TraceLineCount = 21;

  f->CombMode = 1;  // circular comb reaching past the border
  f->Radius = 45;
  f->Width = 20;
  f->Length = 90;
  EXPECT_FALSE(f->Execute(flat));
  EXPECT_EQ(Status(*f), "Comb outside image");
  f->Radius = 20;
  f->SampleStep = 0.01f;  // more samples per arc than the buffer holds
  EXPECT_FALSE(f->Execute(flat));
  EXPECT_EQ(Status(*f), "Buffer overflow");
  f->SampleStep = 1;
  EXPECT_TRUE(f->Execute(flat));

  // the rectangular comb wholly outside the image is an error of the edge search
  f->CombMode = 0;
  f->Center = XYf{500, 500};
  errors.clear();
  EXPECT_FALSE(f->Execute(flat));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("Kravik ERROR: "), std::string::npos) << errors.back();

  // a radial ray with fewer samples than the filter needs fails the search
  f->CombMode = 2;
  f->Center = XYf{30, 30};
  f->Radius = 10;
  f->Width = 60;
  f->Length = 2;
  f->SmoothBase = 5;
  f->SmoothCount = 2;
  errors.clear();
  EXPECT_FALSE(f->Execute(flat));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("shorter than the filter needs"), std::string::npos) << errors.back();
  f->Length = 20;
  EXPECT_TRUE(f->Execute(flat));

  f->CombMode = 3;  // no comb: nothing measured
  EXPECT_TRUE(f->Execute(flat));
  f->FailIfNone = true;
  EXPECT_FALSE(f->Execute(flat));
}

// A profile chart linked by the frame gets the chosen trace lines with their titles.
TEST_F(LineFinderTest, ProfileChartGetsTheChosenTraceLines) {
  struct Chart : edge::IProfileChart {
    void ClearSeries() override { titles.clear(); }
    void SetMode(int m) override { mode = m; }
    void AddProfile(const std::vector<float>& v, const std::string& t, double) override {
      titles.push_back(t);
      lengths.push_back(v.size());
    }
    void SetThreshold(int m, double t) override {
      thresholdMode = m;
      threshold = t;
    }
    std::vector<std::string> titles;
    std::vector<size_t> lengths;
    int mode = -1, thresholdMode = -1;
    double threshold = 0;
  } chart;
  void* img = DrawEdge(120, 120, XYf{60, 60}, 0);
  f->Center = XYf{60, 60};
  f->ProfileChart = &chart;
  f->SampleMode = 1;
  f->Polarity = 1;
  ASSERT_TRUE(f->Execute(img));
  EXPECT_EQ(chart.titles, (std::vector<std::string>{"First trace line", "Middle trace line", "Last trace line"}));
  EXPECT_EQ(chart.mode, 0);  // negative
  EXPECT_EQ(chart.threshold, 10);
  // Two trace lines: the first is also the middle one, and the rectangular comb charts all three.
  f->TraceLineCount = 2;
  ASSERT_TRUE(f->Execute(img));
  EXPECT_EQ(chart.titles, (std::vector<std::string>{"First trace line", "Middle trace line", "Last trace line"}));
  f->CombMode = 2;  // the radial comb charts each ray once
  f->Radius = 30;
  f->Width = 60;
  ASSERT_TRUE(f->Execute(img));
  EXPECT_EQ(chart.titles, (std::vector<std::string>{"First trace line", "Last trace line"}));
  f->CombMode = 0;
  f->TraceLineCount = 21;
  f->SampleMode = 2;
  f->Selection = "5 2-3 99";
  ASSERT_TRUE(f->Execute(img));
  EXPECT_EQ(chart.titles, (std::vector<std::string>{"Trace line 2", "Trace line 3", "Trace line 5"}));
  f->CombMode = 2;
  f->Radius = 30;
  f->Width = 60;
  f->SampleMode = 0;
  ASSERT_TRUE(f->Execute(img));
  EXPECT_EQ(chart.titles, (std::vector<std::string>{"Middle trace line"}));
  f->ProfileChart = nullptr;
}

TEST_F(LineFinderTest, ThresholdLinkedToAnEarlierResult) {
  auto* src = Add<TLineFinder>("TLineFinder", "Src");
  list.MoveTool(list.IndexOfTool("Src"), 0);
  src->SetFloatValue("Gradient[1]", 70);
  f->Threshold.Resolve(list, "Src.Gradient[1]");
  EXPECT_EQ(f->EffectiveThreshold(), 70);
  EXPECT_TRUE(f->DependsOn(src));
  // a stronger threshold than the edge's gradient (150 over about 2.5 pixels) finds nothing
  f->Threshold.Resolve(list, "Src.Gradient[1]");
  src->SetFloatValue("Gradient[1]", 500);
  void* img = DrawEdge(120, 120, XYf{60, 60}, 0);
  f->Center = XYf{60, 60};
  f->FailIfNone = true;
  EXPECT_FALSE(f->Execute(img));
  src->SetFloatValue("Gradient[1]", 20);
  EXPECT_TRUE(f->Execute(img));
  // a name that resolves to nothing is no link
  f->Threshold.Resolve(list, "Gone.Gradient[1]");
  EXPECT_TRUE(f->Threshold.LinkName.empty());
  EXPECT_EQ(f->EffectiveThreshold(), 10);
}

TEST_F(LineFinderTest, SettingsRoundTripAndOldDefaults) {
  f->CombMode = 2;
  f->Center = XYf{12.5f, 33.25f};
  f->Angle = 17;
  f->Radius = 44;
  f->TraceLineCount = 9;
  f->Polarity = 1;
  f->EgdePosActive = true;
  f->EgdePos = -3;
  f->SortBy = 1;
  f->RotateRefsys = false;
  f->ToleranceInPixels = true;
  f->MinDistActive = true;
  f->Selection = "1-4";
  f->MaxTime = 2.5f;
  TVrkXXInifile store("Tools");
  f->WriteConfig(store, "T");
  auto* g = Add<TLineFinder>("TLineFinder", "G");
  g->ReadConfig(store, "T");
  EXPECT_EQ(g->CombMode, 2);
  EXPECT_FLOAT_EQ(g->Center.x, 12.5f);
  EXPECT_FLOAT_EQ(g->Center.y, 33.25f);
  EXPECT_FLOAT_EQ(g->Angle, 17);
  EXPECT_FLOAT_EQ(g->Radius, 44);
  EXPECT_EQ(g->TraceLineCount, 9);
  EXPECT_EQ(g->Polarity, 1);
  EXPECT_TRUE(g->EgdePosActive);
  EXPECT_EQ(g->EgdePos, -3);
  EXPECT_EQ(g->SortBy, 1);
  EXPECT_FALSE(g->RotateRefsys);
  EXPECT_TRUE(g->ToleranceInPixels);
  EXPECT_FALSE(g->MinDistActive);  // written but not read back
  EXPECT_EQ(g->Selection, "1-4");
  EXPECT_FLOAT_EQ(g->MaxTime, 2.5f);
  // settings stored before "ToleranceInPixels", "SortBy", "RotateRefsys" and "MinDist" existed
  store.DeleteKey("T", "ToleranceInPixels");
  store.DeleteKey("T", "SortBy");
  store.DeleteKey("T", "RotateRefsys");
  store.DeleteKey("T", "MinDist");
  store.WriteFloat("T", "FitTolerance", 2.5);
  g->ReadConfig(store, "T");
  EXPECT_FALSE(g->ToleranceInPixels);
  EXPECT_EQ(g->SortBy, 3);
  EXPECT_FALSE(g->RotateRefsys);
  EXPECT_FLOAT_EQ(g->MinDist, 2.5f);
}

TEST_F(LineFinderTest, RegionCommands) {
  std::string answer;
  TZylCmd set1("SET;OBJECT=ROI;VALUE=((10,20),30)");
  EXPECT_TRUE(f->ExecuteCmd(set1, answer));
  EXPECT_FLOAT_EQ(f->Center.x, 10);
  EXPECT_FLOAT_EQ(f->Angle, 30);
  TZylCmd set2("SET;OBJECT=ROI;VALUE={(0;0)(0;40)}");  // rectangular: a line through the middle
  EXPECT_TRUE(f->ExecuteCmd(set2, answer));
  EXPECT_FLOAT_EQ(f->Center.y, 20);
  EXPECT_FLOAT_EQ(f->Length, 40);
  EXPECT_FLOAT_EQ(f->Angle, 0);  // 90 less 90
  TZylCmd none("SET;OBJECT=ROI");
  EXPECT_FALSE(f->ExecuteCmd(none, answer));
  f->CombMode = 1;
  TZylCmd set3("SET;OBJECT=ROI;VALUE={(5;5)(5;35)}");
  EXPECT_TRUE(f->ExecuteCmd(set3, answer));
  EXPECT_FLOAT_EQ(f->Center.y, 5);
  EXPECT_FLOAT_EQ(f->Radius, 30);
  EXPECT_FLOAT_EQ(f->Angle, 90);
  TZylCmd get("GET;OBJECT=CENTER");
  EXPECT_TRUE(f->ExecuteCmd(get, answer));
  EXPECT_EQ(answer, "((5,5),90)");
}

// Under a rotated and shifted reference system and a lens distortion the rectangular comb, its
// edge points, fitted points and lines are mapped between local coordinates and pixels: every
// point drawn lies on the edge in the image, and the line found (local) maps onto it.
TEST_F(LineFinderTest, ReferenceAndCalibrationMapTheCombAndTheOverlays) {
  ExpectMappedOntoTheEdge(
      *f, "TLineFinder",
      [this](XYf c, float angle) {
        f->Center = c;
        f->Angle = angle;
        f->Width = 40;
        f->Length = 24;
      },
      [this] { return LineResult(1); }, {"EdgePoints", "FittedPoints", "BestLine"},
      21 + 21 + 11 + 1);  // the best line and its marker
}

}  // namespace
}  // namespace zyl::edgetest
