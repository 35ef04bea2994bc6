// Reference tools built from points and lines of an earlier tool.
#include "GeometryFixture.h"

#include "checker/DynVar.h"
#include "tools/geometry/ChangeLineReference.h"
#include "tools/geometry/ChangePointReference.h"
#include "tools/geometry/LineReference.h"
#include "tools/geometry/PointLineReference.h"

namespace zyl::geotest {

namespace {
// The published frame's x axis direction in incoming coordinates.
XYf XAxis(const TCustomCheckerTool& t) {
  // ChildSystem takes incoming coordinates into the frame, so its inverse brings the frame's unit
  // x vector back out, and m[0], m[1] hold where that vector lands. The pair is not normalised
  // here, so a frame that also scales would give a length other than 1.
  const M33f inv = InvertMatrix33(t.ChildSystem);
  return {inv.m[0], inv.m[1]};
}
}  // namespace

class ResultReferenceToolsTest : public GeometryFixture {};

TEST_F(ResultReferenceToolsTest, LineAndPointFrames) {
  auto* cl = Add<TChangeLineReference>("TChangeLineReference", "CLR");
  auto* cp = Add<TChangePointReference>("TChangePointReference", "CPR");
  auto* lr = Add<TLineReference>("TLineReference", "LR");
  // Both line tools read the same L1, so one change of the source tests the two side by side.
  cl->Line = LineRef("L1");
  lr->Line = LineRef("L1");
  cp->Point = PointRef("P1");
  // The direction has length 5 on purpose: the expected axis is (0, 1), which shows that the frame
  // normalises it, while the published line keeps (0, 5).
  src->L1 = {{2, 3}, {0, 5}};
  src->P1 = {7, 8};
  Run();
  // The element type is spelled out because cl and lr have different pointer types, from which no
  // common list type could be deduced.
  for (TCustomCheckerTool* t : std::initializer_list<TCustomCheckerTool*>{cl, lr}) {
    ASSERT_TRUE(t->ReferenceValid) << t->GetName();
    EXPECT_TRUE(Near(Origin(*t), {2, 3}));
    EXPECT_TRUE(Near(XAxis(*t), {0, 1}));
  }
  EXPECT_TRUE(Near(Line(*lr, "Value").d, {0, 5}));
  ASSERT_TRUE(cp->ReferenceValid);
  EXPECT_TRUE(Near(Origin(*cp), {7, 8}));
  EXPECT_TRUE(Near(XAxis(*cp), {1, 0}));
  EXPECT_TRUE(Near(Point(*cp, "Point"), {7, 8}));

  // A zero direction: the change-line frame takes the row axis, the line reference refuses.
  src->L1 = {{2, 3}, {0, 0}};
  Run();
  ASSERT_TRUE(cl->ReferenceValid);
  EXPECT_TRUE(Near(XAxis(*cl), {1, 0}));
  EXPECT_TRUE(Near(Line(*cl, "Line").d, {0, 0}));
  EXPECT_FALSE(lr->ReferenceValid);
  EXPECT_EQ(Status(*lr), "Invalid input parameter");
  // The run before left a frame at (2, 3), so identity here also proves that a refused run drops
  // the old frame.
  EXPECT_TRUE(IsIdentity(lr->ChildSystem));
  ExpectNoNaN(*lr);
}

TEST_F(ResultReferenceToolsTest, PointLineTable) {
  auto* t = Add<TPointLineReference>("TPointLineReference", "PLR");
  t->SetResultReference(nullptr);
  // line1 and line2 say whether each item is a line or a point, and angle is the x axis direction
  // in degrees. In the last row P1 (0, 0) to P2 (3, 4) has length 5, which gives the axis (0.6,
  // 0.8) and atan2(4, 3) = 53.1301.
  struct Case {
    bool line1, line2;
    bool ok;
    XYf origin, axis;
    double angle;
  } cases[] = {
      {true, true, true, {5, 5}, {1, 0}, 0},      // lines crossing at (5, 5)
      {true, false, true, {3, 0}, {1, 0}, 0},     // foot of P2 (3, 4) on line 1
      {false, true, true, {0, 0}, {0, 1}, 90},    // P1, direction of line 2
      {false, false, true, {0, 0}, {0.6f, 0.8f}, 53.1301},
  };
  src->L1 = {{0, 5}, {10, 0}};
  src->L2 = {{5, 0}, {0, 10}};
  src->P1 = {0, 0};
  src->P2 = {3, 4};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.line1 << c.line2);
    t->Line1IsLine = c.line1;
    t->Line2IsLine = c.line2;
    t->Item1 = c.line1 ? LineRef("L1") : PointRef("P1");
    t->Item2 = c.line2 ? LineRef("L2") : PointRef("P2");
    // With L1 on y = 0 the foot of (3, 4) is (3, 0). The other cases need y = 5 again, as the
    // source keeps its values from one pass to the next.
    if (c.line1 && !c.line2) src->L1 = {{0, 0}, {10, 0}};
    else src->L1 = {{0, 5}, {10, 0}};
    Run();
    ASSERT_EQ(t->ReferenceValid, c.ok);
    EXPECT_TRUE(Near(Origin(*t), c.origin));
    EXPECT_TRUE(Near(XAxis(*t), c.axis));
    EXPECT_NEAR(Float(*t, "Angle"), c.angle, 1e-3);
    EXPECT_TRUE(Near(Point(*t, "Origin"), c.origin));
  }
  // Parallel lines, and two equal points.
  t->Line1IsLine = t->Line2IsLine = true;
  t->Item1 = LineRef("L1");
  t->Item2 = LineRef("L2");
  // This runs against L1 at another height: the cross product of (10, 0) and (-3, 0) is 0, so
  // opposite directions count as parallel too.
  src->L2 = {{0, 9}, {-3, 0}};
  Run();
  EXPECT_FALSE(t->ReferenceValid);
  EXPECT_EQ(Status(*t), "Invalid input parameter");
  t->Line1IsLine = t->Line2IsLine = false;
  t->Item1 = PointRef("P1");
  t->Item2 = PointRef("P1");
  Run();
  ASSERT_TRUE(t->ReferenceValid);
  // Two equal points give no direction, yet the frame stays valid and falls back to the row axis,
  // unlike the parallel lines above.
  EXPECT_TRUE(Near(XAxis(*t), {1, 0}));
}

TEST_F(ResultReferenceToolsTest, PointLineRotation) {
  auto* t = Add<TPointLineReference>("TPointLineReference", "PLR");
  t->SetResultReference(nullptr);
  t->Line1IsLine = false;
  t->Line2IsLine = true;
  t->Item1 = PointRef("P1");
  t->Item2 = LineRef("L1");
  src->P1 = {1, 1};
  src->L1 = {{0, 0}, {2, 0}};
  t->Rotate = true;
  t->Angle->Constant = 90;
  t->RotateResult = false;
  Run();
  ASSERT_TRUE(t->ReferenceValid);
  EXPECT_TRUE(Near(XAxis(*t), {0, 1}));  // turned by 90° from v
  // With RotateResult off, the frame is turned but the published angle remains that of line L1,
  // which is 0.
  EXPECT_NEAR(Float(*t, "Angle"), 0, 1e-4);
  t->RotateResult = true;
  src->N = 45;
  // The link takes over from the constant 90: N = 45 now turns both the axis and the published
  // angle.
  t->Angle->SetLinkedItem(list.FindResultItem("Src.N"));
  EXPECT_TRUE(t->DependsOn(src));
  Run();
  EXPECT_NEAR(Float(*t, "Angle"), 45, 1e-4);
  EXPECT_TRUE(Near(XAxis(*t), {0.70710678f, 0.70710678f}));

  // Stored and read back: items as points or lines, the link, the rotate flags.
  const std::string xml = Save();
  EXPECT_NE(xml.find("ThresholdVID"), std::string::npos);
  Load(xml);
  auto* t2 = dynamic_cast<TPointLineReference*>(list.FindTool("PLR"));
  ASSERT_NE(t2, nullptr);
  // A new tool starts with both items as lines, so false here can come only from the stored text.
  EXPECT_FALSE(t2->Line1IsLine);
  EXPECT_EQ(t2->Item1.Tool, src);
  EXPECT_EQ(t2->Item2.Tool, src);
  EXPECT_TRUE(t2->Rotate);
  EXPECT_TRUE(t2->RotateResult);
  EXPECT_NE(t2->Angle->LinkedItem(), nullptr);
}

}  // namespace zyl::geotest
