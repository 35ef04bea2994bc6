#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/VectorAlgebra.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/ZylCmd.h"
#include "tests/tools/edge/EdgeToolsFixture.h"
#include "tools/edge/SingleLineFinder.h"

namespace zyl::edgetest {
namespace {

class SingleLineFinderTest : public EdgeToolsFixture {
 protected:
  void SetUp() override {
    EdgeToolsFixture::SetUp();
    f = Add<TSingleLineFinder>("TSingleLineFinder", "SLF");
    ASSERT_TRUE(f);
  }
  void Place(XYf c, float angle, XYf size) {
    f->Center->X->Constant = c.x;
    f->Center->Y->Constant = c.y;
    f->Angle->Constant = angle;
    f->Size->X->Constant = size.x;
    f->Size->Y->Constant = size.y;
  }
  Lin2f Line() {
    Lin2f l{};
    XYf end;
    double len, ang;
    bool valid = false;
    EXPECT_TRUE(f->GetLineExValue("Line", l, end, len, ang, valid));
    return l;
  }
  double R(const std::string& name) { return f->GetResultFloat(name); }
  TSingleLineFinder* f = nullptr;
};

TEST_F(SingleLineFinderTest, FindsTheEdgeAtAnyAngle) {
  const XYf p{80.41f, 79.77f};
  for (double a : {0.0, 90.0, 180.0, 22.5, -67.0}) {
    SCOPED_TRACE(a);
    void* img = DrawEdge(160, 160, p, a, 1.5);
    Place(p, static_cast<float>(a), XYf{60, 20});
    f->TraceLineCount->Constant = 31;
    ASSERT_TRUE(f->Execute(img)) << Status(*f);
    const Lin2f l = Line();
    EXPECT_LT(DistToLine(l.p, p, a), 0.05);
    EXPECT_LT(DistToLine(AddXYf(l.p, l.d), p, a), 0.05);
    EXPECT_LT(AngleDiff(R("Angle"), a), 0.05);
    EXPECT_GT(R("LineAngle"), -90);
    EXPECT_LE(R("LineAngle"), 90);
    EXPECT_EQ(R("TraceLines"), 31);
    EXPECT_EQ(R("PointCount"), 31);
    // the provided system: origin at the line's centre, x along the line
    XYf c;
    bool valid;
    ASSERT_TRUE(f->GetPointValue("Center", c, valid));
    const XYf o = TransformXYf(c, f->ChildSystem);
    EXPECT_NEAR(o.x, 0, 1e-3);
    EXPECT_NEAR(o.y, 0, 1e-3);
  }
}

// A region of no usable size fails the run with its status text, whatever the trace count.
TEST_F(SingleLineFinderTest, ARegionOfNoSizeFails) {
  const XYf p{80, 80};
  void* img = DrawEdge(160, 160, p, 0, 1.5);
  const float nan = std::nanf("");
  for (XYf size : {XYf{nan, 20}, XYf{60, nan}, XYf{60, 0}, XYf{nan, nan}}) {
    SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
    Place(p, 0, size);
    f->TraceLineCount->Constant = 31;
    EXPECT_FALSE(f->Execute(img));
    EXPECT_FALSE(Status(*f).empty());
  }
}

// A line 30° off the search direction: one pass finds it (within ±45°), the second pass turns
// the rectangle to it; beyond 45° only the coarse range finds it.
TEST_F(SingleLineFinderTest, TwoPassesAndAngleLimits) {
  const XYf p{80, 80};
  void* img = DrawEdge(160, 160, p, 30, 1.0);
  Place(p, 0, XYf{50, 40});
  f->TwoPass->Constant = true;
  ASSERT_TRUE(f->Execute(img)) << Status(*f);
  EXPECT_LT(AngleDiff(R("Angle"), 30), 0.05);
  EXPECT_EQ(CountItems(*f, "OrigROI"), 1);
  EXPECT_EQ(CountItems(*f, "ROI"), 1);
  EXPECT_EQ(CountItems(*f, "OrigLine"), 2);  // polyline and direction marker
  EXPECT_EQ(CountItems(*f, "Line"), 2);
  // 60° off: neither the search nor the angle filter accept it
  void* steep = DrawEdge(160, 160, p, 60, 1.0);
  f->TwoPass->Constant = false;
  f->FailIfNone->Constant = true;
  Place(p, 0, XYf{50, 100});  // trace lines long enough to cross the steep line
  EXPECT_FALSE(f->Execute(steep));
  f->AngleActive->Constant = true;
  f->AngleRange->X->Constant = 50;
  f->AngleRange->Y->Constant = 70;
  EXPECT_FALSE(f->Execute(steep));  // the line angle filter still drops it
  f->Angle2Active->Constant = true;
  f->Angle2Range->X->Constant = 50;
  f->Angle2Range->Y->Constant = 70;
  EXPECT_TRUE(f->Execute(steep));
  EXPECT_LT(AngleDiff(R("Angle"), 60), 0.1);
  // FailIfNone off passes with nothing set
  f->FailIfNone->Constant = false;
  f->Angle2Active->Constant = false;
  f->Reset();
  EXPECT_TRUE(f->Execute(steep));
  Lin2f l;
  XYf end;
  double len, ang;
  bool valid = true;
  f->GetLineExValue("Line", l, end, len, ang, valid);
  EXPECT_FALSE(valid);
  EXPECT_FALSE(f->Results().FindItem("Length")->Assigned());
}

// The strongest edge wins; polarity 0 turns every gradient positive.
TEST_F(SingleLineFinderTest, StrongestEdgeAndPolarity) {
  // a weak rise at column 60.5, a strong fall at column 90.5
  void* img = Draw(120, 140, [](double, double j) {
    return 60 + 0.3 * (Step(j - 60.5) - 50) - 0.9 * (Step(j - 90.5) - 50) + 100;
  });
  Place(XYf{60, 75}, 0, XYf{40, 50});
  ASSERT_TRUE(f->Execute(img));
  EXPECT_NEAR(Line().p.y, 90.5, 0.05);
  EXPECT_LT(R("Gradient"), 0);
  f->Polarity->Constant = 2;
  ASSERT_TRUE(f->Execute(img));
  EXPECT_NEAR(Line().p.y, 60.5, 0.05);
  f->Polarity->Constant = 0;
  ASSERT_TRUE(f->Execute(img));
  EXPECT_GT(R("Gradient"), 0);
  f->SelectBy->Constant = 3;  // by position across the rectangle: the first one
  ASSERT_TRUE(f->Execute(img));
  EXPECT_NEAR(Line().p.y, 60.5, 0.05);
  f->InvSelect->Constant = true;
  ASSERT_TRUE(f->Execute(img));
  EXPECT_NEAR(Line().p.y, 90.5, 0.05);
}

// An edge that starts only at row 50: the first trace lines have no point; interpolated
// strings fill them from the first two measured ones.
TEST_F(SingleLineFinderTest, FittedPointsDistancesAndInterpolation) {
  void* img = Draw(120, 120, [](double i, double j) { return i < 50 ? 60.0 : Step(j - 60.3 - 0.1 * (i - 60)); });
  Place(XYf{60, 60}, 0, XYf{60, 20});  // trace lines at rows 30, 33, … 90
  f->CreatePlgStr->Constant = true;
  f->CreateFitStr->Constant = true;
  f->GoodCount->Constant = 10;
  ASSERT_TRUE(f->Execute(img)) << Status(*f);
  XYfArr pts;
  bool valid;
  ASSERT_TRUE(f->GetXYArrayValue("FitPolygon", pts, valid));
  const int measured = static_cast<int>(pts.size());
  EXPECT_LT(measured, 21);
  EXPECT_GT(measured, 12);
  f->InterpolateStr->Constant = true;
  ASSERT_TRUE(f->Execute(img));
  ASSERT_TRUE(f->GetXYArrayValue("FitPolygon", pts, valid));
  ASSERT_EQ(pts.size(), 21u);
  // the first trace line (row 30) is extrapolated from the first two measured ones (rows 51, 54)
  EXPECT_NEAR(pts[0].x, 30, 0.05);
  EXPECT_NEAR(CrossXYf(SubXYf(pts[8], pts[7]), SubXYf(pts[0], pts[7])), 0, 1e-3);
  EXPECT_NEAR(pts[0].y, 60.3 + 0.1 * (30 - 60), 1.0);
  EXPECT_NEAR(pts[20].y, 60.3 + 0.1 * (90 - 60), 0.05);  // measured
  const TVectorItem* interp = f->Results().FindItem("Interpolated");
  ASSERT_TRUE(interp && interp->Assigned());
  EXPECT_TRUE(f->Results().FindItem("FitDistances")->Assigned());
}

TEST_F(SingleLineFinderTest, LocalsAndRegionCommands) {
  auto* ref = Add<TSingleLineFinder>("TSingleLineFinder", "Ref");
  list.MoveTool(list.IndexOfTool("Ref"), 0);
  Place(XYf{11, 22}, 33, XYf{44, 55});
  f->SetReference(ref);
  std::string xml;
  TZylCmd get("GET;OBJECT=LOCALS");
  ASSERT_TRUE(f->ExecuteCmd(get, xml));
  EXPECT_NE(xml.find("Ref"), std::string::npos);
  Place(XYf{0, 0}, 0, XYf{1, 1});
  f->SetReference(nullptr);
  ASSERT_TRUE(f->SetObjectText("LOCALS", xml));  // as the template and storage code pass it
  EXPECT_EQ(f->Reference(), ref);
  EXPECT_FLOAT_EQ(f->Center->Y->Constant, 22);
  EXPECT_FLOAT_EQ(f->Size->Y->Constant, 55);
  EXPECT_FLOAT_EQ(f->Angle->Constant, 33);
  std::string answer;
  TZylCmd line("SET;OBJECT=ROI;VALUE={(10;10)(30;10)}");
  ASSERT_TRUE(f->ExecuteCmd(line, answer));
  EXPECT_FLOAT_EQ(f->Center->X->Constant, 20);
  EXPECT_FLOAT_EQ(f->Size->X->Constant, 20);
  EXPECT_FLOAT_EQ(f->Angle->Constant, -90);
}

}  // namespace
}  // namespace zyl::edgetest
