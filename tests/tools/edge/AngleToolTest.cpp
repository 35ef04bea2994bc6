/*
 * Checks the angle tool on lines that are written straight into two line finder tools, so no image
 * is needed. The fixture links the angle tool to the "Line" result of both finders; a test stores
 * two lines, runs Execute and reads the named results and the overlay back. Lines has to come
 * before each Execute meant to succeed, because it marks the finders valid and clears what the
 * previous run drew. The tests cover the angles with arc and text, the geometry of the drawing,
 * and failures together with stored settings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/VrkXXInifile.h"
#include "tests/tools/edge/EdgeToolsFixture.h"
#include "tools/edge/AngleTool.h"
#include "tools/edge/LineEdgeFinderTool.h"
#include "views/Overlay.h"

namespace zyl::edgetest {
namespace {

using test::NearXY;

// Keeps the angle tool t and its two sources a and b, which are linked once in SetUp and refilled
// by Lines.
class AngleToolTest : public EdgeToolsFixture {
 protected:
  void SetUp() override {
    EdgeToolsFixture::SetUp();
    a = Add<TLineEdgeFinderTool>("TLineEdgeFinderTool", "A");
    b = Add<TLineEdgeFinderTool>("TLineEdgeFinderTool", "B");
    t = Add<TAngle>("TAngle", "Angle");
    ASSERT_TRUE(a && b && t);
    // The references are found by tool name and result name, so the finders must already be in the
    // list. A negative Index would mean that the line was not found.
    t->Line1 = list.FindLineItem("A", "Line", false);
    t->Line2 = list.FindLineItem("B", "Line", false);
    ASSERT_GE(t->Line1.Index, 0);
  }
  // The two lines as valid results of the two tools.
  void Lines(Lin2f l1, Lin2f l2) {
    for (auto [tool, line] : {std::pair{a, l1}, std::pair{b, l2}}) {
      // Reset comes before the new line and the valid flag, so that both describe the case about
      // to run.
      tool->Reset();
      tool->SetLineValue("Line", line);
      tool->ReferenceValid = true;
    }
    // Clearing the overlay lets tests rely on positions: item 0 is the legs and item 1 the arc of
    // the latest run.
    ClearOverlay(*t);
    t->Reset();
  }
  double R(const std::string& name) { return t->GetResultFloat(name); }
  // The arc: the open polyline of the "angle" item (its point count is the segments + 1).
  int ArcSegments() {
    int n = -1;
    for (int i = 0; i < t->Overlay()->GetCount(); ++i)
      if (auto* p = dynamic_cast<TOverlayPolygon*>(t->Overlay()->GetItem(i)); p && p->name == "angle" && !p->closed &&
                                                                          p->vertices.size() > 2)
        n = static_cast<int>(p->vertices.size()) - 1;
    return n;
  }
  std::string Text() {
    for (int i = 0; i < t->Overlay()->GetCount(); ++i)
      if (auto* x = dynamic_cast<TOverlayText*>(t->Overlay()->GetItem(i)); x && x->name == "angletext") return x->text;
    return {};
  }
  TLineEdgeFinderTool *a = nullptr, *b = nullptr;
  TAngle* t = nullptr;
};

TEST_F(AngleToolTest, AnglesArcAndText) {
  const double c30 = std::cos(kPi / 6), s30 = std::sin(kPi / 6);
  // A line is given as a point and a direction. The expected counts fit 3.6 degrees per segment:
  // 90 / 3.6 = 25, 150 / 3.6 = 41.7 gives 42, and 180 / 3.6 = 50. The acute and obtuse angles add
  // up to 180 and ignore direction, while the vector angle is signed.
  struct Case {
    const char* what;
    Lin2f l1, l2;
    bool reverse2;
    float radius;
    double vector, acute, obtuse;
    int segments;  // −1: no arc
    const char* text;
  };
  const Case cases[] = {
      {"right angle", {{0, 0}, {10, 0}}, {{0, 0}, {0, 10}}, false, 30, 90, 90, 90, 25, "  90.0°"},
      {"reversed", {{0, 0}, {10, 0}}, {{0, 0}, {0, 10}}, true, 30, -90, 90, 90, 25, "  -90.0°"},
      {"150", {{0, 0}, {10, 0}}, {{0, 0}, {static_cast<float>(-10 * c30), static_cast<float>(10 * s30)}}, false, 30, 150, 30, 150, 42,
       "  150.0°"},
      {"parallel", {{0, 0}, {10, 0}}, {{0, 5}, {10, 0}}, false, 30, 0, 0, 180, -1, "  0.0°"},
      {"opposite", {{0, 0}, {10, 0}}, {{0, 5}, {-10, 0}}, false, 30, 180, 0, 180, 50, "  180.0°"},
      {"small", {{0, 0}, {10, 0}}, {{0, 0}, {10, 0.3f}}, false, 30, std::atan(0.03) * 180 / kPi, std::atan(0.03) * 180 / kPi,
       180 - std::atan(0.03) * 180 / kPi, -1, "  1.7°"},
      {"negative radius", {{0, 0}, {10, 0}}, {{0, 0}, {0, 10}}, false, -30, 90, 90, 90, 25, "  90.0°"},
      {"zero radius", {{0, 0}, {10, 0}}, {{0, 0}, {0, 10}}, false, 0, 90, 90, 90, 25, "  90.0°"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set from the table for each case, so nothing carries over from the case before.
    t->Reverse2 = c.reverse2;
    t->ArcRadius = c.radius;
    Lines(c.l1, c.l2);
    ASSERT_TRUE(t->Execute(nullptr)) << Status(*t);
    EXPECT_NEAR(R("VectorAngle"), c.vector, 1e-4);
    EXPECT_NEAR(R("AcuteAngle"), c.acute, 1e-4);
    EXPECT_NEAR(R("ObtuseAngle"), c.obtuse, 1e-4);
    EXPECT_EQ(ArcSegments(), c.radius == 0 ? -1 : c.segments);  // a zero radius has no arc to draw
    EXPECT_EQ(Text(), c.text);
    EXPECT_GE(CountItems(*t, "angle"), 1);  // the legs
  }
}

TEST_F(AngleToolTest, VertexLegsAndArcSide) {
  // lines crossing outside both segments: the vertex is their crossing all the same
  t->ArcRadius = 10;
  Lines({{0, 0}, {10, 0}}, {{30, 30}, {0, 10}});
  ASSERT_TRUE(t->Execute(nullptr));
  const TOverlay* o = t->Overlay();
  auto* legs = dynamic_cast<TOverlayPolygon*>(o->GetItem(0));
  ASSERT_TRUE(legs);
  ASSERT_EQ(legs->vertices.size(), 2u);
  EXPECT_TRUE(NearXY(legs->vertices[0].point, XYf{30, 0}));
  EXPECT_TRUE(NearXY(legs->vertices[0].direction, XYf{13, 0}));  // 1.3 × the radius
  // the arc runs from leg 1 to leg 2 at the radius: (40, 0) … (30, 10)
  auto* arc = dynamic_cast<TOverlayPolygon*>(o->GetItem(1));
  ASSERT_TRUE(arc);
  EXPECT_TRUE(NearXY(arc->vertices.front().point, XYf{40, 0}, 1e-4));
  EXPECT_TRUE(NearXY(arc->vertices.back().point, XYf{30, 10}, 1e-4));
  // a negative radius turns the legs round but draws the arc on the same side
  t->ArcRadius = -10;
  Lines({{0, 0}, {10, 0}}, {{30, 30}, {0, 10}});
  ASSERT_TRUE(t->Execute(nullptr));
  // Fetched again because Lines has cleared the overlay, so the earlier pointers do not belong to
  // this run.
  legs = dynamic_cast<TOverlayPolygon*>(o->GetItem(0));
  arc = dynamic_cast<TOverlayPolygon*>(o->GetItem(1));
  EXPECT_TRUE(NearXY(legs->vertices[0].direction, XYf{-13, 0}));
  EXPECT_TRUE(NearXY(arc->vertices.front().point, XYf{40, 0}, 1e-4));
  EXPECT_TRUE(NearXY(arc->vertices.back().point, XYf{30, 10}, 1e-4));
}

TEST_F(AngleToolTest, FailuresAndSettings) {
  // an unset reference or a referenced tool without a result: false, no status text
  Lines({{0, 0}, {10, 0}}, {{0, 0}, {0, 10}});
  // Takes back the valid flag that Lines has just set, leaving the reference itself in place.
  b->ReferenceValid = false;
  EXPECT_FALSE(t->Execute(nullptr));
  EXPECT_EQ(Status(*t), "");
  EXPECT_FALSE(t->Results().FindItem("VectorAngle")->Assigned());
  // a referenced line without length
  Lines({{0, 0}, {10, 0}}, {{5, 5}, {0, 0}});
  EXPECT_FALSE(t->Execute(nullptr));
  EXPECT_EQ(Status(*t), "Invalid input parameter");
  EXPECT_FALSE(t->Results().FindItem("AcuteAngle")->Assigned());
  // settings and references round trip; removing a line's tool drops its reference
  t->Reverse1 = true, t->ArcRadius = 12.5f;
  TVrkXXInifile store("Tools");
  t->WriteConfig(store, "T");
  // The reference is stored as two names, tool and result, and ReadConfig finds the line again
  // from them.
  EXPECT_EQ(store.ReadString("T", "Tool2", ""), "B");
  EXPECT_EQ(store.ReadString("T", "Parameter2", ""), "Line");
  auto* u = Add<TAngle>("TAngle", "U");
  u->ReadConfig(store, "T");
  EXPECT_EQ(u->Line1.Tool, a);
  EXPECT_EQ(u->Line2.Tool, b);
  EXPECT_TRUE(u->Reverse1);
  EXPECT_FALSE(u->Reverse2);
  EXPECT_FLOAT_EQ(u->ArcRadius, 12.5f);
  EXPECT_TRUE(u->DependsOn(b));
  // From here on b no longer stands for a tool in the list; the reference held by u must have been
  // set to null.
  list.DeleteTool(list.IndexOfTool("B"));
  EXPECT_EQ(u->Line2.Tool, nullptr);
  EXPECT_FALSE(u->DependsOn(a) && u->Line2.Tool);
}

}  // namespace
}  // namespace zyl::edgetest
