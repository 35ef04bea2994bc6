// A toolbox whose Reference provides a 3D pose places its own pose in it, derives its 2D
// system from that pose and hands all three systems to the inner tools.
#include <cstring>
#include <memory>

#include "ToolboxFixture.h"
#include "tests/tools/external/PoseTool.h"

#include "checker/DynVar.h"
#include "checker/ToolMapping.h"
#include "checker/VisualCheckerTool.h"
#include "foundation/Poses.h"
#include "tools/external/ExternalData.h"
#include "tools/external/ExternalPoint.h"
#include "views/Overlay.h"

namespace zyl::toolboxtest {
namespace {

using test::TPoseTool;
using test::Turned;

XYf Vertex(TVisualCheckerTool& t, const std::string& name) {
  auto* p = dynamic_cast<TOverlayPolygon*>(t.Overlay() ? t.Overlay()->FindItem(name) : nullptr);
  if (!p || p->vertices.empty()) return {std::nanf(""), std::nanf("")};
  return p->vertices[0].point;
}

void Set(TDynXYZf* v, XYZf to) {
  v->X->Constant = to.x;
  v->Y->Constant = to.y;
  v->Z->Constant = to.z;
}

bool SameM43f(const M43f& a, const M43f& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }
bool SameM33f(const M33f& a, const M33f& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

using ToolBox3D = ToolboxFixture;

TEST_F(ToolBox3D, OwnPoseIsTheRotatedOriginFollowedByTheIncomingPose) {
  struct Case {
    const char* what;
    M43f incoming;
    XYZf origin, rotation;  // degrees
    XYZf inner;             // a point of the toolbox's pose (z = 0: on its plane)
    XYf pixel;              // where the camera sees it
    XYf originPixel;
  } cases[] = {
      {"turn about Z", Turned(0, {0, 0, 100}), {0, 0, 0}, {0, 0, 90}, {1, 0, 0}, {50, 41}, {50, 40}},
      {"translation", Turned(0, {0, 0, 100}), {10, 20, 0}, {0, 0, 0}, {1, 0, 0}, {61, 60}, {60, 60}},
      {"turn and translation", Turned(0, {0, 0, 100}), {10, 20, 0}, {0, 0, 90}, {1, 0, 0}, {60, 61}, {60, 60}},
      // Own pose first, the incoming turn after it: (10, 21, 0) turned to (-21, 10, 0).
      {"turned incoming pose", Turned(90, {0, 0, 100}), {10, 20, 0}, {0, 0, 90}, {1, 0, 0}, {29, 50}, {30, 50}},
      {"origin depth", Turned(0, {0, 0, 100}), {0, 0, 50}, {0, 0, 0}, {1.5f, 0, 0}, {51, 40}, {50, 40}},
      // X before Z: (0, 1, 0) flipped to (0, -1, 0), then turned to (1, 0, 0).
      {"X then Z", Turned(0, {0, 0, 100}), {0, 0, 0}, {180, 0, 90}, {0, 1, 0}, {51, 40}, {50, 40}},
      {"about Y", Turned(0, {0, 0, 100}), {0, 0, 0}, {0, 180, 0}, {1, 0, 0}, {49, 40}, {50, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list.Clear();
    auto* ref = static_cast<TPoseTool*>(list.InsertTool(0, CreateCheckerTool<TPoseTool>(list, "Pose")));
    ref->ProvidedReferenceKinds = {true, true};
    ref->Pose = c.incoming;
    TToolBox* box = AddBox(list, "Box");
    box->SetReference(ref);
    Set(box->Origo, c.origin);
    Set(box->Rotation, c.rotation);
    auto* p = Add<TExternalPoint>(box->InnerList(), "TExternalPoint", "P");
    p->SetValue({c.inner.x, c.inner.y});
    auto* d = Add<TExternalData>(box->InnerList(), "TExternalData", "D");
    auto item = std::make_unique<TExternalDataItem>();
    item->Type = 5;
    item->Name = "Q";
    item->InitValue = "(" + std::to_string(c.inner.x) + ";" + std::to_string(c.inner.y) + ";" +
                      std::to_string(c.inner.z) + ")";
    ASSERT_TRUE(d->AddItem(std::move(item), true));
    ASSERT_TRUE(RunAll());

    EXPECT_TRUE(Near(Child3DToPixPoint(*box, box->ArrState, c.inner), c.pixel, 1e-3));
    // The inner list works in the toolbox's systems.
    EXPECT_TRUE(SameM43f(box->InnerList().Reference3D, box->ChildReference3D));
    EXPECT_TRUE(SameM33f(box->InnerList().CameraReferenceSystem, ref->Camera));
    EXPECT_TRUE(SameM33f(box->InnerList().ReferenceSystem, box->ChildSystem));
    // The 2D system is the pose's plane: the inner 2D point lies where the camera sees it.
    if (c.inner.z == 0) {
      EXPECT_TRUE(Near(FromOwn(*p, {0, 0}), c.pixel, 1e-3));
    }
    // An inner 3D point is drawn through the toolbox's pose.
    EXPECT_TRUE(Near(Vertex(*d, "Q"), c.pixel, 1e-3));
    // The origin is drawn where the Reference's pose puts it; no 2D axes in 3D mode.
    EXPECT_TRUE(Near(Vertex(*box, "Origo"), c.originPixel, 1e-3));
    EXPECT_TRUE(Near(Vertex(*box, "Pass"), c.originPixel, 1e-3));
    EXPECT_EQ(box->Overlay()->FindItem("Axes"), nullptr);
    EXPECT_NE(box->Overlay()->FindItem("ChildAxis3D.X"), nullptr);
    EXPECT_TRUE(box->ProvidedReferenceKinds.Kind2D && box->ProvidedReferenceKinds.Kind3D);
  }
}

// 3D mode follows the Reference's kinds; a 2D-only Reference keeps the toolbox in 2D mode.
TEST_F(ToolBox3D, ProvidedKindsAndModeFollowTheReference) {
  struct Case {
    bool ref2D, ref3D;
    bool box2D, box3D;
    bool axes;
  } cases[] = {{true, true, true, true, false}, {true, false, true, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ref2D) + std::to_string(c.ref3D));
    list.Clear();
    auto* ref = static_cast<TPoseTool*>(list.InsertTool(0, CreateCheckerTool<TPoseTool>(list, "Pose")));
    ref->ProvidedReferenceKinds = {c.ref2D, c.ref3D};
    ref->Pose = Turned(0, {0, 0, 100});
    TToolBox* box = AddBox(list, "Box");
    box->SetReference(ref);
    Set(box->Origo, XYZf{10, 20, 0});
    Add<TExternalPoint>(box->InnerList(), "TExternalPoint", "P");
    ASSERT_TRUE(RunAll());
    EXPECT_EQ(box->ProvidedReferenceKinds.Kind2D, c.box2D);
    EXPECT_EQ(box->ProvidedReferenceKinds.Kind3D, c.box3D);
    EXPECT_EQ(box->Overlay()->FindItem("Axes") != nullptr, c.axes);
    // 2D mode places the origin in the Reference's 2D system (the pose's plane), 3D mode
    // takes it through the pose: both see it at the same pixel here.
    EXPECT_TRUE(Near(Vertex(*box, "Origo"), {60, 60}, 1e-3));
  }
}

// A toolbox in a 3D-mode toolbox works in the outer toolbox's pose; its own pose follows it.
TEST_F(ToolBox3D, NestedToolboxFollowsTheOuterPose) {
  auto* ref = static_cast<TPoseTool*>(list.InsertTool(0, CreateCheckerTool<TPoseTool>(list, "Pose")));
  ref->ProvidedReferenceKinds = {true, true};
  ref->Pose = Turned(0, {0, 0, 100});
  TToolBox* outer = AddBox(list, "Outer");
  outer->SetReference(ref);
  Set(outer->Origo, XYZf{10, 20, 0});
  TToolBox* inner = AddBox(outer->InnerList(), "Inner");
  Set(inner->Rotation, XYZf{0, 0, 90});
  auto* p = Add<TExternalPoint>(inner->InnerList(), "TExternalPoint", "P");
  p->SetValue({1, 0});
  ASSERT_TRUE(RunAll());
  // Without a Reference of its own the inner toolbox places its 2D system in the outer
  // toolbox's (the outer pose's plane): (1, 0) turned to (0, 1), then at (10, 21, 0).
  EXPECT_FALSE(inner->ProvidedReferenceKinds.Kind3D);
  EXPECT_TRUE(Near(FromOwn(*p, {0, 0}), {60, 61}, 1e-3));
  // It draws in 3D mode through the outer toolbox, which provides the 3D reference.
  EXPECT_TRUE(Near(Vertex(*inner, "Origo"), {60, 60}, 1e-3));
  EXPECT_EQ(inner->Overlay()->FindItem("Axes"), nullptr);
  EXPECT_TRUE(SameM43f(inner->InnerList().Reference3D, outer->ChildReference3D));
}

// A child reference hands its pose on to later tools and places the mark of the outgoing kind.
TEST_F(ToolBox3D, ChildReferencePoseBecomesTheOutgoingOneAndPlacesTheMark) {
  auto* ref = static_cast<TPoseTool*>(list.InsertTool(0, CreateCheckerTool<TPoseTool>(list, "Pose")));
  ref->ProvidedReferenceKinds = {true, true};
  ref->Pose = Turned(0, {0, 0, 100});
  TToolBox* box = AddBox(list, "Box");
  box->SetReference(ref);
  Set(box->Origo, XYZf{10, 20, 0});
  Set(box->VisOffset, XYZf{1, 0, 0});
  auto* child = static_cast<TPoseTool*>(
      box->InnerList().InsertTool(0, CreateCheckerTool<TPoseTool>(box->InnerList(), "Child")));
  child->ProvidedReferenceKinds = {true, true};
  child->Pose = Turned(0, {5, 5, 100});
  box->SetChildReference(child);
  auto* later = Add<TExternalData>(list, "TExternalData", "Later");
  later->SetReference(box);
  auto item = std::make_unique<TExternalDataItem>();
  item->Type = 5;
  item->Name = "O";
  item->InitValue = "(0;0;0)";
  ASSERT_TRUE(later->AddItem(std::move(item), true));

  struct Case {
    int visKind;
    XYf mark;
  } cases[] = {{0, {61, 60}}, {1, {56, 45}}, {2, {56, 45}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.visKind);
    box->SetVisReference(c.visKind, child);
    ASSERT_TRUE(RunAll());
    EXPECT_TRUE(Near(Vertex(*box, "Pass"), c.mark, 1e-3));
    EXPECT_TRUE(SameM43f(box->ChildReference3D, child->Pose));
    EXPECT_TRUE(box->ProvidedReferenceKinds.Kind3D);
    // The later tool sees the child's pose: its origin at (5, 5, 100).
    EXPECT_TRUE(Near(Vertex(*later, "O"), {55, 45}, 1e-3));
  }
}

}  // namespace
}  // namespace zyl::toolboxtest
