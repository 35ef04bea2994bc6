/*
 * Tests a tool that spends time and memory and draws radial lines into its overlay. Most tests
 * call Execute directly with the fixture's image, because the list helper Run passes no image and
 * nothing is drawn without one. Settings are changed on the tool between calls, and the line
 * count, overlay and collected errors are checked after each.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "DataToolsFixture.h"
#include "tools/data/DummyTool.h"

namespace zyl::datatest {
namespace {

class DummyToolTest : public DataToolsFixture {
 protected:
  void SetUp() override {
    DataToolsFixture::SetUp();
    // 100 wide and 200 high, which puts the centre at (50, 100). The unequal sides would expose
    // swapped axes in the drawing test.
    image = NewMatrAlign(GlobalArrState, kravik::t::uint8, 100, 200);
  }
  void TearDown() override { _delArr(GlobalArrState, image); }
  void* image = nullptr;
};

TEST_F(DummyToolTest, DefaultsItemAndSettingsRoundTrip) {
  auto* d = Add<TDummyTool>("TDummyTool", "Load");
  ASSERT_NE(d, nullptr);
  EXPECT_FLOAT_EQ(d->Time, 100);
  EXPECT_FLOAT_EQ(d->Memory, 10);
  EXPECT_FLOAT_EQ(d->Graph, 100);
  EXPECT_TRUE(d->ThreadingAllowed);
  EXPECT_TRUE(d->ProvidedReferenceKinds.Kind2D);
  EXPECT_EQ(d->OverlayItemColor("Dummy"), 0x00FFFFu);
  EXPECT_TRUE(d->OverlayItemVisible("Dummy"));

  // Each value differs from the default checked above, so a setting lost in saving or loading
  // shows up as its default.
  d->Time = 5;
  d->Memory = 0.5f;
  d->Graph = 12;
  d->Visible = false;
  d->OverlayItems().SetItemColor("Dummy", 0x0000FF);
  const std::string xml = Save(list);
  TChecker other;
  Load(other, xml);
  auto* e = dynamic_cast<TDummyTool*>(other.FindTool("Load"));
  ASSERT_NE(e, nullptr);
  EXPECT_FLOAT_EQ(e->Time, 5);
  EXPECT_FLOAT_EQ(e->Memory, 0.5f);
  EXPECT_FLOAT_EQ(e->Graph, 12);
  EXPECT_FALSE(e->Visible);
  EXPECT_EQ(e->OverlayItemColor("Dummy"), 0x0000FFu);
}

TEST_F(DummyToolTest, DrawsRadialLinesClippedToTheImage) {
  auto* d = Add<TDummyTool>("TDummyTool", "Load");
  d->Time = 100;
  d->Memory = 1;
  d->Graph = 4;
  ASSERT_TRUE(d->Execute(image));
  EXPECT_TRUE(d->ReferenceValid);
  TOverlay* o = d->Overlay();
  ASSERT_EQ(d->LinesDrawn(), 4);
  ASSERT_EQ(o->GetCount(), 4);
  // Centre (50, 100); the lines start 30 from it and run to the image border.
  const XYf starts[4] = {{80, 100}, {50, 130}, {20, 100}, {50, 70}};
  const XYf ends[4] = {{100, 100}, {50, 200}, {0, 100}, {50, 0}};
  for (int i = 0; i < 4; ++i) {
    auto* p = dynamic_cast<TOverlayPolygon*>(o->GetItem(i));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->name, "Dummy");
    ASSERT_EQ(p->vertices.size(), 1u);
    const TVertex& v = p->vertices[0];
    EXPECT_EQ(v.style, 14);
    EXPECT_EQ(v.size, 5);
    EXPECT_EQ(v.color, 0x00FFFFu);
    EXPECT_NEAR(v.point.x, starts[i].x, 1e-3) << i;
    EXPECT_NEAR(v.point.y, starts[i].y, 1e-3) << i;
    EXPECT_NEAR(v.point.x + v.direction.x, ends[i].x, 1e-3) << i;
    EXPECT_NEAR(v.point.y + v.direction.y, ends[i].y, 1e-3) << i;
  }
}

TEST_F(DummyToolTest, NoTimeOrNoGraphDrawsNothingButSucceeds) {
  auto* d = Add<TDummyTool>("TDummyTool", "Load");
  // No memory block is requested here, which leaves time and graph as the only settings that
  // matter.
  d->Memory = 0;
  struct Case {
    float time, graph;
  } cases[] = {{0, 100}, {10, 0}};
  for (const Case& c : cases) {
    d->Time = c.time;
    d->Graph = c.graph;
    EXPECT_TRUE(d->Execute(image));
    EXPECT_EQ(d->LinesDrawn(), 0);
    EXPECT_EQ(d->Overlay()->GetCount(), 0);
  }
  // Both settings are above zero now, so only the missing image can be the reason that no line is
  // drawn.
  d->Time = 5;
  d->Graph = 3;
  EXPECT_TRUE(d->Execute(nullptr));  // without an image it only spends the time
  EXPECT_EQ(d->LinesDrawn(), 0);
  EXPECT_TRUE(errors.empty());
}

TEST_F(DummyToolTest, RunsInTheListAndReportsAnImpossibleMemoryBlock) {
  auto* d = Add<TDummyTool>("TDummyTool", "Load");
  d->Time = 1;
  d->Memory = 1e12f;  // far beyond any machine
  EXPECT_FALSE(d->Execute(image));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("EXCEPTION: "), std::string::npos) << errors[0];
  // The failure must not stick: without the block the same tool has to finish as Executed in the
  // next run.
  d->Memory = 0;
  Run(list);
  EXPECT_EQ(d->State(), toolstate::Executed);
}

}  // namespace
}  // namespace zyl::datatest
