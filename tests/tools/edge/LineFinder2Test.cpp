#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/VectorAlgebra.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikCounts.h"
#include "tests/tools/edge/EdgeToolsFixture.h"
#include "tools/edge/LineFinder.h"
#include "tools/edge/LineFinder2.h"
#include "tools/edge/SingleLineFinder.h"

namespace zyl::edgetest {
namespace {

class LineFinder2Test : public EdgeToolsFixture {
 protected:
  void SetUp() override {
    EdgeToolsFixture::SetUp();
    f = Add<TLineFinder2>("TLineFinder2", "LF2");
    ASSERT_TRUE(f);
  }
  void Place(XYf c, float angle, XYf size) {
    f->Center->X->Constant = c.x;
    f->Center->Y->Constant = c.y;
    f->Angle->Constant = angle;
    f->Size->X->Constant = size.x;
    f->Size->Y->Constant = size.y;
  }
  Lin2f LineResult(int i) {
    Lin2f l{};
    XYf end;
    double len, ang;
    bool valid = false;
    EXPECT_TRUE(f->GetLineExValue(TCustomCheckerTool::IndexedName("Line", i), l, end, len, ang, valid));
    return l;
  }
  double R(const std::string& name) { return f->GetResultFloat(name); }
  std::string Text(const std::string& name) {
    std::string s;
    bool valid;
    f->GetStringValue(name, s, valid);
    return s;
  }
  TLineFinder2* f = nullptr;
};

// Default comb (21 trace lines across a 50 by 20 rectangle) over one edge along the rectangle,
// at angles including exactly vertical and horizontal.
TEST_F(LineFinder2Test, FindsAnEdgeAlongTheRectangle) {
  const XYf p{80.37f, 79.62f};
  for (double a : {0.0, 90.0, -30.0, 61.3}) {
    SCOPED_TRACE(a);
    void* img = DrawEdge(160, 160, p, a, 1.5);
    Place(p, static_cast<float>(a), XYf{50, 20});
    ASSERT_TRUE(f->Execute(img)) << Status(*f);
    ASSERT_EQ(R("LineCount"), 1);
    EXPECT_EQ(R("TraceLines"), 21);
    EXPECT_EQ(R("PerpTraceLines"), 0);
    const Lin2f l = LineResult(1);
    EXPECT_LT(DistToLine(l.p, p, a), 0.05);
    EXPECT_LT(DistToLine(AddXYf(l.p, l.d), p, a), 0.05);
    EXPECT_LT(AngleDiff(R("Angle[1]"), a), 0.05);
    EXPECT_GE(R("LineAngle[1]"), -90);
    EXPECT_LE(R("LineAngle[1]"), 90);
    EXPECT_GT(R("Gradient[1]"), 0);
    EXPECT_EQ(R("PointCount[1]"), 21);
  }
}

TEST_F(LineFinder2Test, WrongRoiSizeAndFailIfNone) {
  void* img = DrawEdge(100, 100, XYf{50, 50}, 0);
  Place(XYf{50, 50}, 0, XYf{0, 20});
  f->FailIfNone->Constant = true;
  EXPECT_FALSE(f->Execute(img));
  EXPECT_EQ(Status(*f), "Wrong ROI size");
  f->FailIfNone->Constant = false;  // an unusable region fails even so
  EXPECT_FALSE(f->Execute(img));
  EXPECT_EQ(Status(*f), "Wrong ROI size");
  EXPECT_FALSE(f->Results().FindItem("LineCount")->Assigned());
  // finding nothing passes with FailIfNone off
  void* flat = Draw(100, 100, [](double, double) { return 80.0; });
  Place(XYf{50, 50}, 0, XYf{40, 20});
  EXPECT_TRUE(f->Execute(flat));
  EXPECT_EQ(R("TraceLines"), 21);
  // a trace line count below 2 is an error of the comb, never a pass
  Place(XYf{50, 50}, 0, XYf{40, 20});
  f->TraceLineCount->Constant = 1;
  EXPECT_FALSE(f->Execute(img));
  EXPECT_EQ(Status(*f), "Trace line count below 2");
  f->TraceLineCount->Constant = 21;
  EXPECT_FALSE(f->Execute(nullptr));
  EXPECT_EQ(Status(*f), "Bad image pointer");
}

// Two combs: an edge along the rectangle and one across it; a diagonal edge both combs find is
// reported once.
TEST_F(LineFinder2Test, DualCombFindsBothDirectionsAndMergesTwins) {
  // a bright quadrant: edges at row 60.3 (along the columns) and column 70.6 (along the rows)
  void* img = Draw(140, 140, [](double i, double j) { return 0.5 * (Step(i - 60.3) + Step(j - 70.6)) - 20; });
  Place(XYf{60, 70}, 0, XYf{40, 40});
  f->DualComb->Constant = true;
  f->FailIfNone->Constant = false;
  ASSERT_TRUE(f->Execute(img)) << Status(*f);
  EXPECT_EQ(R("PerpTraceLines"), 21);
  ASSERT_EQ(R("LineCount"), 2);
  // comb 0 (trace lines along the columns) sees the edge at column 70.6, comb 1 the other
  f->SortBy->Constant = 3;
  ASSERT_TRUE(f->Execute(img));
  bool column = false, row = false;
  for (int i = 1; i <= 2; ++i) {
    const Lin2f l = LineResult(i);
    column |= std::fabs(l.p.y - 70.6) < 0.1 && std::fabs(l.d.y) < 0.1;
    row |= std::fabs(l.p.x - 60.3) < 0.1 && std::fabs(l.d.x) < 0.1;
  }
  EXPECT_TRUE(column);
  EXPECT_TRUE(row);
  // a diagonal edge lies within ±50° of both combs: found twice, reported once
  void* diag = DrawEdge(140, 140, XYf{70, 70}, 45);
  Place(XYf{70, 70}, 0, XYf{40, 40});
  ASSERT_TRUE(f->Execute(diag));
  EXPECT_EQ(R("LineCount"), 1);
  f->DualComb->Constant = false;
  ASSERT_TRUE(f->Execute(diag));
  EXPECT_EQ(R("LineCount"), 1);
}

TEST_F(LineFinder2Test, PolarityZeroGivesPositiveGradients) {
  void* img = Draw(120, 120, [](double, double j) { return Step(j - 50.5) + Step(70.5 - j) - 200; });
  Place(XYf{60, 60}, 0, XYf{40, 40});
  f->Polarity->Constant = 0;
  ASSERT_TRUE(f->Execute(img));
  ASSERT_EQ(R("LineCount"), 2);
  EXPECT_GT(R("Gradient[1]"), 0);
  EXPECT_GT(R("Gradient[2]"), 0);
  f->Polarity->Constant = 1;
  ASSERT_TRUE(f->Execute(img));
  ASSERT_EQ(R("LineCount"), 1);
  EXPECT_LT(R("Gradient[1]"), 0);
  EXPECT_NEAR(LineResult(1).p.y, 70.5, 0.05);
}

// Correlation with the model step puts the edge where the peak and threshold modes put it.
TEST_F(LineFinder2Test, CurveCorrelationFindsTheEdge) {
  const XYf p{60.4f, 59.3f};
  void* img = DrawEdge(120, 120, p, 0, 1.0);
  Place(p, 0, XYf{40, 40});
  f->EdgeMode->Constant = 2;
  f->Threshold->Constant = 5;
  ASSERT_TRUE(f->Execute(img)) << Status(*f);
  ASSERT_EQ(R("LineCount"), 1);
  EXPECT_LT(DistToLine(LineResult(1).p, p, 0), 0.1);
  f->CorrMode->Constant = 2;
  f->CustomCurve->Constant = "";
  EXPECT_FALSE(f->Execute(img));
  EXPECT_EQ(Status(*f), "No correlation curve");
}

TEST_F(LineFinder2Test, TwentyLinesAndAdditionalResults) {
  void* stripes = Draw(80, 140, [](double, double j) {
    double v = 50;
    for (int k = 0; k < 10; ++k) v += Step(j - (20.5 + 10 * k)) - 50 + Step((25.5 + 10 * k) - j) - 200;
    return v;
  });
  Place(XYf{40, 70}, 0, XYf{40, 120});  // trace lines along the columns
  f->SortBy->Constant = 3;
  ASSERT_TRUE(f->Execute(stripes)) << Status(*f);
  EXPECT_EQ(R("LineCount"), 20);
  EXPECT_EQ(f->Locals().IndexOf("Length[16]"), -1);
  f->ActiveAdditional->Constant = true;
  ASSERT_TRUE(f->Execute(stripes));
  EXPECT_GE(f->Locals().IndexOf("Length[20]"), 0);
  f->ActiveLimitAdditional->Constant = true;
  f->LimitAdditional->Constant = 3;
  f->MaxCountActive->Constant = true;
  f->MaxCount->Constant = 4;
  f->Reset();
  ASSERT_TRUE(f->Execute(stripes));
  EXPECT_EQ(R("LineCount"), 4);
  EXPECT_FALSE(f->Results().FindItem("Length[4]")->Assigned());
}

// Teaching takes the features the classifier saw (incoming system), not the published results
// (result system): a line taught from itself is then at distance 0.
TEST_F(LineFinder2Test, TeachesAndClassifiesInTheSameCoordinates) {
  // a first tool provides a rotated system; the line finder 2 publishes its results in it
  auto* ref = Add<TLineFinder>("TLineFinder", "Ref");
  list.MoveTool(list.IndexOfTool("Ref"), 0);
  void* img = Draw(140, 140, [](double i, double j) {
    return Step((i - 40.2) * -std::sin(0.3) + (j - 30.1) * std::cos(0.3)) + Step(j - 90.4) - 200;
  });
  ref->Center = XYf{40.2f, 30.1f};
  ref->Angle = static_cast<float>(0.3 * 180 / kPi);
  ref->Width = 30;
  ref->Length = 20;
  ASSERT_TRUE(ref->Execute(img)) << Status(*ref);
  f->SetResultReference(ref);
  Place(XYf{70, 90}, 0, XYf{50, 30});
  ASSERT_TRUE(f->Execute(img)) << Status(*f);
  ASSERT_EQ(R("LineCount"), 1);
  TLineFinder2::TFeatures x;
  ASSERT_TRUE(f->LineFeatures(1, x));
  EXPECT_NEAR(x[1], 0, 0.1);  // along the rows in the incoming system
  EXPECT_GT(std::fabs(R("Angle[1]") - x[1]), 5);  // the published angle is in the rotated system
  ASSERT_TRUE(f->AddReferenceFromLine("Edge", 1));
  ASSERT_TRUE(f->Execute(img));
  EXPECT_EQ(Text("Classification[1]"), "Edge");
  EXPECT_NEAR(R("Distance[1]"), 0, 1e-3);
  EXPECT_EQ(Text("DominantClass"), "Edge");
  EXPECT_EQ(R("DominantCount"), 1);
  // with a tight distance limit the line is accepted; showing the unclassified ones hides it
  f->Features().MaxDistanceActive = true;
  f->Features().MaxDistance = 1;
  f->ShowUnclassified = true;
  f->FailIfNone->Constant = false;
  f->Reset();
  ASSERT_TRUE(f->Execute(img));
  EXPECT_FALSE(f->Results().FindItem("LineCount")->Assigned());
  f->ShowUnclassified = false;
  // the classifier survives storing and reading
  TVrkXXInifile store("Tools");
  f->WriteConfig(store, "T");
  auto* g = Add<TLineFinder2>("TLineFinder2", "G");
  g->ReadConfig(store, "T");
  ASSERT_EQ(g->Features().Count(), 1);
  EXPECT_EQ(g->Features().GetClass(0)->Name, "Edge");
  EXPECT_EQ(g->Features().GetClass(0)->Count(), 1);
  EXPECT_FLOAT_EQ(g->Center->X->Constant, 70);
  EXPECT_FALSE(g->LineFeatures(1, x));
}

TEST_F(LineFinder2Test, RegionCommands) {
  std::string answer;
  TZylCmd box("SET;OBJECT=ROI;VALUE=[(0;0)(0;40)(10;40)(10;0)]");
  EXPECT_TRUE(f->ExecuteCmd(box, answer));
  EXPECT_FLOAT_EQ(f->Center->X->Constant, 5);
  EXPECT_FLOAT_EQ(f->Center->Y->Constant, 20);
  EXPECT_FLOAT_EQ(f->Angle->Constant, 0);  // 90 less 90
  TZylCmd centre("SET;OBJECT=CENTER;VALUE=((1,2),3)");
  EXPECT_TRUE(f->ExecuteCmd(centre, answer));
  TZylCmd get("GET;OBJECT=CENTER");
  EXPECT_TRUE(f->ExecuteCmd(get, answer));
  EXPECT_EQ(answer, "((1,2),3)");
}

// Under a rotated and shifted reference system and a lens distortion the region, its edge
// points, fitted points and line are mapped between local coordinates and pixels: every point
// drawn lies on the edge in the image, and the line found (local) maps onto it.
TEST_F(LineFinder2Test, ReferenceAndCalibrationMapTheCombAndTheOverlays) {
  ExpectMappedOntoTheEdge(
      *f, "TLineFinder2", [this](XYf c, float angle) { Place(c, angle, XYf{40, 24}); }, [this] { return LineResult(1); },
      {"EdgePoints", "FittedPoints", "Lines.1", "BestLine"}, 21 + 21 + 11 + 11 + 1);  // the best line and its marker
}

// Runs of the line finders leave no arrays behind in their state: the trace lines mapped to
// pixels and the region's outline are freed with the run (a tool runs for every image).
TEST_F(LineFinder2Test, LineFindersLeaveNoArraysBehind) {
  void* img = DrawEdge(150, 150, XYf{70.4f, 64.8f}, 25, 1.0);
  Place(XYf{70.4f, 64.8f}, 25, XYf{40, 24});
  auto* lf = Add<TLineFinder>("TLineFinder", "LF");
  lf->Center = XYf{70.4f, 64.8f};
  lf->Angle = 25;
  auto* slf = Add<TSingleLineFinder>("TSingleLineFinder", "SLF");
  slf->Center->X->Constant = 70.4f;
  slf->Center->Y->Constant = 64.8f;
  slf->Angle->Constant = 25;
  for (TVisualCheckerTool* t : std::initializer_list<TVisualCheckerTool*>{f, lf, slf}) {
    SCOPED_TRACE(t->ClassName());
    ASSERT_TRUE(t->Execute(img)) << Status(*t);
    const int held = kravik::liveArrayCount(t->ArrState);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(t->Execute(img));
    EXPECT_EQ(kravik::liveArrayCount(t->ArrState), held);
  }
}

}  // namespace
}  // namespace zyl::edgetest
