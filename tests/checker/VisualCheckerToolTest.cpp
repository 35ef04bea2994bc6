/*
 * Exercises visual tools from declaring their overlay items to drawing them in an image or a 3D
 * scene. A small test tool draws a fixed set of graphics, and the tests run it through the list or
 * call its drawing methods directly, then inspect the overlay or the objects recorded by a fake
 * scene. Overlay ownership is followed as tools change views or are deleted. The last tests draw
 * 3D axes twice, once by the tool and once by a simple reference routine, and compare both as
 * text. Tests that install a scene provider remove it again, since it captures their locals.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "checker/Checker.h"
#include "checker/ToolMapping.h"
#include "checker/VisualCheckerTool.h"
#include "foundation/LinesPlanes.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/VrkXXInifile.h"
#include "platform/kravik/KravikCalib.h"
#include "tests/support/OverlayDump.h"
#include "views/OverlayImage.h"

using namespace zyl;

namespace {

// Declares three kinds of graphics and draws each of them when it runs.
class TVisualTestTool : public TVisualCheckerTool {
 public:
  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return "TVisualTestTool"; }
  void DefineItems() override {
    // The base class runs first and sets up the overlay items to which the following lines add.
    // Region, Hidden and three axes make the five items that later tests count.
    TVisualCheckerTool::DefineItems();
    OverlayItems().AddItem("Region", true, 0x00FF00);
    OverlayItems().AddItem("Hidden", false, 0xFF0000);
    DefineAxesOverlayItems(true, true, false);
  }
  // One run adds exactly four overlay items, which is where the counts of 4 and 8 in the tests
  // come from. "Region.3" and "Other" are deliberately not declared: the first takes the look of
  // its prefix "Region", the second falls back to the defaults.
  bool Execute(void*) override {
    ++runs;
    AddOverlayPolygon({{1, 1}, {1, 5}, {5, 5}}, "Region", 0, 2, 1, 3, true);
    AddOverlayText({2, 2}, "Region.3", "three");
    AddOverlayLines({{{0, 0}, {3, 4}}}, "Hidden", 5, 1, 14, 3, false);
    AddOverlayBox({{0, 0}, {2, 2}}, "Other", 0, 1, 0, 0);
    return true;
  }
  int runs = 0;
};

// Records scene objects.
class TFakeScene : public IToolSceneView {
 public:
  struct Obj {
    std::string name;
    int points;
    bool closed, polyline;
    TItemColor color;
    bool visible = true;
  };
  // The handle is the size after the insertion, so handles start at 1 and object h sits at objs[h
  // - 1]. The first object added gets 1.
  int AddPoints(const std::string& name, const void* a, TItemColor c, bool v) override {
    objs.push_back({name, VecLength(a), false, false, c, v});
    return static_cast<int>(objs.size());
  }
  int AddPolyline(const std::string& name, const void* a, bool closed, TItemColor c, bool v) override {
    objs.push_back({name, VecLength(a), closed, true, c, v});
    return static_cast<int>(objs.size());
  }
  // Only counts the call and leaves objs as it is, so the handles of other objects keep pointing
  // at the right entries.
  void RemoveObject(int) override { ++removed; }
  // Handles outside 1 to size, such as -1 for no object, read as not visible instead of indexing
  // outside the vector.
  bool GetObjectVisible(int h) const override {
    return h >= 1 && h <= static_cast<int>(objs.size()) && objs[h - 1].visible;
  }
  void SetObjectVisible(int h, bool v) override {
    if (h >= 1 && h <= static_cast<int>(objs.size())) objs[h - 1].visible = v;
  }
  std::weak_ptr<const void> LifeToken() const override { return life; }
  std::vector<Obj> objs;
  int removed = 0;
  // Users of the scene hold this only weakly. Resetting it makes their token expire, which lets a
  // test play a scene that has gone while the object itself still exists.
  std::shared_ptr<const void> life = std::make_shared<int>(0);
};

class VisualCheckerToolTest : public ::testing::Test {
 protected:
  // Appends a new tool at the end of the list. The downcast is valid because the tool was created
  // as this very type one line further on.
  TVisualTestTool* Add(const std::string& name) {
    return static_cast<TVisualTestTool*>(
        list.InsertTool(list.Count(), CreateCheckerTool<TVisualTestTool>(list, name)));
  }
  TChecker list;
};

}  // namespace

TEST_F(VisualCheckerToolTest, DefineItemsSetsUpOverlayItemsAndSetRoiAction) {
  auto* t = Add("Vis");
  ASSERT_NE(t->Overlay(), nullptr);
  EXPECT_EQ(t->Overlay()->name, "Vis");
  EXPECT_EQ(t->Overlay()->Tool(), t);
  EXPECT_TRUE(t->Visible);
  EXPECT_TRUE(t->ProvidedReferenceKinds.Kind2D);
  EXPECT_TRUE(t->NeededReferenceKinds.Kind2D);
  EXPECT_EQ(t->DefaultOverlayColor(), 0x00FFFFu);
  // With automatic adding off, drawing under an undeclared name must not extend the list of items.
  EXPECT_FALSE(t->OverlayItems().AutoAdd());
  ASSERT_EQ(t->Actions().size(), 1u);
  EXPECT_EQ(t->Actions()[0].Caption, "Set ROI");
  EXPECT_EQ(t->Actions()[0].Command, "SET;OBJECT=ROI;SOURCE=CLIPBOARD");
  EXPECT_EQ(t->Actions()[0].Flags, 1);
  EXPECT_EQ(t->Actions()[0].ShortCut, "Ctrl+Z");
  EXPECT_EQ(t->OverlayItemColor("ChildAxes"), 0x00FF00u);
  EXPECT_EQ(t->OverlayItemColor("ReferenceAxes"), 0xFFFF00u);
  EXPECT_EQ(t->OverlayItemColor("ResultAxes"), 0x00A5FFu);
  // Follows from the single false flag that the test tool passes when it declares its axes.
  EXPECT_FALSE(t->OverlayItemVisible("ResultAxes"));
}

// Without a view nobody clears the overlay between runs: the run itself starts it empty. A
// view's overlay is left to its host, which clears it before an inspection.
TEST_F(VisualCheckerToolTest, RunsWithoutAViewDoNotPileUpItems) {
  auto* t = Add("Vis");
  list.ExecuteAll(0);
  list.ExecuteAll(0);
  ASSERT_EQ(t->runs, 2);
  EXPECT_EQ(t->Overlay()->GetCount(), 4);

  // From here the host's view holds the overlay, and nobody clears it between the two runs, so the
  // count reaches 2 * 4 = 8.
  TOverlayImage view;
  list.OnGetOverlayImage = [&](TChecker&, int) { return &view; };
  list.ExecuteAll(0);
  list.ExecuteAll(0);
  EXPECT_EQ(view.FindOverlay("Vis")->GetCount(), 8);
}

// Visual tools of two classes between plain ones: each visual tool gets its overlay on the
// view, whatever class ran before it; plain tools get none.
TEST_F(VisualCheckerToolTest, VisualAndPlainToolsInterleavedEachVisualOneDraws) {
  // Derives from the non-visual base and has no overlay, so the view must never show one under its
  // name.
  class TPlainTool : public TCustomCheckerTool {
   public:
    using TCustomCheckerTool::TCustomCheckerTool;
    std::string ClassName() const override { return "TPlainTool"; }
    void DefineItems() override {}
    bool Execute(void*) override { return true; }
  };
  class TOtherVisualTool : public TVisualTestTool {
   public:
    using TVisualTestTool::TVisualTestTool;
    std::string ClassName() const override { return "TOtherVisualTool"; }
  };
  TOverlayImage view;
  list.OnGetOverlayImage = [&](TChecker&, int) { return &view; };
  std::vector<TVisualTestTool*> visual;
  // Each letter makes one tool: v the test tool, o its subclass, p a plain one. The name is the
  // letter plus its position, so the list holds v0, p1, v2, v3, o4, p5, o6 and p7, with visual
  // tools both next to each other and separated by plain ones.
  const char* kinds = "vpvvopop";
  for (int i = 0; kinds[i]; ++i) {
    const std::string name = std::string(1, kinds[i]) + std::to_string(i);
    if (kinds[i] == 'p')
      list.InsertTool(list.Count(), CreateCheckerTool<TPlainTool>(list, name));
    else if (kinds[i] == 'v')
      visual.push_back(Add(name));
    else
      visual.push_back(static_cast<TVisualTestTool*>(
          list.InsertTool(list.Count(), CreateCheckerTool<TOtherVisualTool>(list, name))));
  }
  for (int run = 1; run <= 2; ++run) {
    // Plays the host's part of emptying the view before an inspection; without it the second run
    // would find eight items instead of four.
    view.ClearOverlays();
    list.ExecuteAll(0);
    for (TVisualTestTool* t : visual) {
      EXPECT_EQ(t->runs, run);
      TOverlay* o = view.FindOverlay(t->GetName());
      ASSERT_NE(o, nullptr) << t->GetName();
      EXPECT_EQ(o, t->Overlay());
      EXPECT_EQ(o->GetCount(), 4) << t->GetName();
    }
    // Rebuilds the plain tools' names from their positions, p1, p5 and p7, to look for overlays
    // that must not exist.
    for (int i = 0; kinds[i]; ++i) {
      if (kinds[i] != 'p') continue;
      EXPECT_EQ(view.FindOverlay(std::string("p") + std::to_string(i)), nullptr);
    }
  }
}

TEST_F(VisualCheckerToolTest, RunDrawsItemsIntoOverlayOnTheViewWithItemColoursAndVisibility) {
  TOverlayImage view;
  list.OnGetOverlayImage = [&](TChecker&, int) { return &view; };
  auto* t = Add("Vis");
  list.ExecuteAll(0);
  ASSERT_EQ(t->runs, 1);
  TOverlay* o = view.FindOverlay("Vis");
  ASSERT_EQ(o, t->Overlay());
  ASSERT_EQ(o->GetCount(), 4);

  auto* poly = dynamic_cast<TOverlayPolygon*>(o->FindItem("Region"));
  ASSERT_NE(poly, nullptr);
  EXPECT_EQ(poly->edgeColor, 0x00FF00u);
  EXPECT_EQ(poly->edgeWidth, 2);
  EXPECT_TRUE(poly->closed);
  EXPECT_TRUE(poly->GetVisible());
  // The count is asserted before any test reads a vertex by index; a wrong size stops the test
  // here.
  ASSERT_EQ(poly->vertices.size(), 3u);

  auto* text = dynamic_cast<TOverlayText*>(o->FindItem("Region.3"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->textColor, 0x00FF00u);  // the declared kind "Region"
  EXPECT_EQ(text->textBackColor, text->textColor);
  EXPECT_EQ(text->font, "Arial");
  EXPECT_EQ(text->textSize, 12);
  EXPECT_EQ(text->textStyle, fsBold);

  auto* lines = dynamic_cast<TOverlayPolygon*>(o->FindItem("Hidden"));
  ASSERT_NE(lines, nullptr);
  EXPECT_FALSE(lines->GetVisible());
  // A line is stored as a single vertex carrying a marker, not as two end points. Its start and
  // stop of 0 and 1 are the range along the line that is drawn.
  ASSERT_EQ(lines->vertices.size(), 1u);
  EXPECT_EQ(lines->vertices[0].style, 14);
  EXPECT_EQ(lines->vertices[0].color, 0xFF0000u);
  EXPECT_FLOAT_EQ(lines->vertices[0].start, 0);
  EXPECT_FLOAT_EQ(lines->vertices[0].stop, 1);

  // No item of its own: the default colour and the default (hidden) visibility.
  auto* box = dynamic_cast<TOverlayPolygon*>(o->FindItem("Other"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->edgeColor, 0x00FFFFu);
  EXPECT_FALSE(box->GetVisible());
  EXPECT_EQ(t->OverlayItems().Count(), 5);  // nothing added by drawing
}

// The first view keeps the tool's earlier overlay after the tool is deleted; reaching the
// tool through it must find none (under AddressSanitizer a stale link is a use after free).
TEST_F(VisualCheckerToolTest, AViewKeepsTheOverlayOfADeletedToolWithoutReachingTheTool) {
  TOverlayImage view1, view2;
  auto* t = Add("Vis");
  // Attaching to a second view gives the tool a new overlay there and leaves the earlier one in
  // the first view, still linked to the living tool.
  t->AttachOverlay(&view1);
  t->AttachOverlay(&view2);  // the first overlay now belongs to the first view
  auto* kept = dynamic_cast<TCheckerToolOverlay*>(view1.FindOverlay("Vis"));
  ASSERT_NE(kept, nullptr);
  ASSERT_EQ(kept->Tool(), t);
  list.DeleteTool(list.IndexOf(t));
  EXPECT_EQ(view2.FindOverlay("Vis"), nullptr);  // the tool's own overlay went with it
  ASSERT_EQ(view1.FindOverlay("Vis"), kept);
  std::string toolName = "(none)";
  // The link must read as null once the tool is deleted, so the name keeps its initial text.
  if (TVisualCheckerTool* tool = kept->Tool()) toolName = tool->GetName();
  EXPECT_EQ(toolName, "(none)");
  // Refreshing an overlay whose tool has gone must also work without reaching for the tool.
  kept->Refresh();
}

TEST_F(VisualCheckerToolTest, AttachOverlayKeepsOneOverlayPerViewAndLeavesOldOnesWithTheirView) {
  auto view1 = std::make_unique<TOverlayImage>();
  TOverlayImage view2;
  auto* t = Add("Vis");
  // Hidden before any view is attached: the state belongs to the tool, so both the first overlay
  // and the one created later for the second view must start hidden.
  t->ShowOverlay(false);
  // The result is the overlay that the view already held under the tool's name: null at the first
  // attachment, the same overlay when attaching again.
  EXPECT_EQ(t->AttachOverlay(view1.get()), nullptr);
  TCheckerToolOverlay* first = t->Overlay();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(view1->FindOverlay("Vis"), first);
  EXPECT_FALSE(first->Visible());
  EXPECT_EQ(t->AttachOverlay(view1.get()), first);
  EXPECT_EQ(t->Overlay(), first);
  EXPECT_EQ(view1->OverlayCount(), 1);

  t->AttachOverlay(&view2);
  TCheckerToolOverlay* second = t->Overlay();
  ASSERT_NE(second, first);
  EXPECT_EQ(view1->FindOverlay("Vis"), first);
  EXPECT_EQ(view2.FindOverlay("Vis"), second);
  EXPECT_FALSE(second->Visible());
  EXPECT_TRUE(view1->OwnsOverlay(first));  // now kept by the first view alone
  EXPECT_TRUE(view2.OwnsOverlay(second));

  // Back to the first view: its overlay is taken over again.
  EXPECT_EQ(t->AttachOverlay(view1.get()), first);
  EXPECT_EQ(t->Overlay(), first);
  // The shared pointer and the plain one must name the same overlay after the tool has taken it
  // back.
  EXPECT_EQ(t->SharedOverlay().get(), first);
  EXPECT_TRUE(view2.OwnsOverlay(second));  // the second view keeps its own

  // A view freeing its overlay leaves the tool without a dangling one.
  t->AttachOverlay(&view2);
  // Destroys the first view while the tool is attached to the second, so the tool's current
  // overlay must be untouched.
  view1.reset();
  EXPECT_EQ(t->Overlay(), second);
  // Attaching to no view is not a detach: the tool keeps its overlay and the second view keeps
  // owning it.
  t->AttachOverlay(nullptr);
  EXPECT_EQ(t->Overlay(), second);
  EXPECT_TRUE(view2.OwnsOverlay(second));
}

TEST_F(VisualCheckerToolTest, ForeignOverlayUnderTheToolsNameIsRefused) {
  TOverlayImage view;
  // A plain TOverlay under the same name is not a tool overlay, so the tool cannot take it over
  // and must throw instead of drawing into it.
  view.AddOverlay(std::make_shared<TOverlay>("Vis"));
  auto* t = Add("Vis");
  EXPECT_THROW(t->AttachOverlay(&view), std::runtime_error);
}

TEST_F(VisualCheckerToolTest, VisibilityAndItemsSurviveWriteAndRead) {
  auto* t = Add("Vis");
  t->Visible = false;
  // Both changes differ from the declared look, so a reader that merely kept its own defaults
  // would fail the checks further down.
  t->OverlayItems().SetItemColor("Region", 0x123456);
  t->OverlayItems().SetItemVisible("Hidden", true);
  TVrkXXInifile store("Test");
  t->WriteConfig(store, "Tools.Vis");
  EXPECT_FALSE(store.ReadBool("Tools.Vis", "Visible", true));
  EXPECT_EQ(store.ReadInteger("Tools.Vis.Visualization", "NoOfItems", 0), 5);

  auto* u = Add("Other");
  // The section passed in decides what is read, not the tool's own name: "Other" takes over the
  // settings of "Vis".
  u->ReadConfig(store, "Tools.Vis");
  EXPECT_FALSE(u->Visible);
  EXPECT_FALSE(u->Overlay()->Visible());
  // "Region.1" is not declared, so its colour comes from the "Region" item that was just read.
  EXPECT_EQ(u->OverlayItemColor("Region.1"), 0x123456u);
  EXPECT_TRUE(u->OverlayItemVisible("Hidden"));

  // A section without "Visible" keeps the current visibility and writes it back.
  TVrkXXInifile bare("Test");
  // Set against the false read before, so the result shows that the current value is kept when the
  // key is absent.
  u->Visible = true;
  u->ReadConfig(bare, "Tools.U");
  EXPECT_TRUE(u->Visible);
  EXPECT_TRUE(bare.ReadBool("Tools.U", "Visible", false));
}

TEST_F(VisualCheckerToolTest, ChildAxesOfIdentityRunFromOriginAlongRowsAndColumns) {
  auto* t = Add("Vis");
  t->ChildSystem = IdentityM33f;
  ASSERT_TRUE(t->DrawChildAxes());
  auto* p = dynamic_cast<TOverlayPolygon*>(t->Overlay()->FindItem("ChildAxes"));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->edgeStyle, 5);
  ASSERT_EQ(p->vertices.size(), 2u);
  // Each axis is one vertex with a line marker: a point, a unit direction and a range along it.
  // With the identity the first axis runs from (-7, 0) to (70, 0), starting a little before the
  // origin.
  const XYf dirs[2] = {{1, 0}, {0, 1}};
  for (int i = 0; i < 2; ++i) {
    const TVertex& v = p->vertices[size_t(i)];
    EXPECT_EQ(v.style, 14);
    EXPECT_EQ(v.color, 0x00FF00u);
    EXPECT_EQ(v.size, 3);
    EXPECT_FLOAT_EQ(v.point.x, 0);
    EXPECT_FLOAT_EQ(v.point.y, 0);
    EXPECT_NEAR(v.direction.x, dirs[i].x, 1e-6);
    EXPECT_NEAR(v.direction.y, dirs[i].y, 1e-6);
    EXPECT_FLOAT_EQ(v.start, -7);
    EXPECT_FLOAT_EQ(v.stop, 70);
  }
  // A shifted, scaled child system: origin at its translation, unit directions.
  t->ChildSystem = MulM33f(ScalingM33f(0.5f, 0.5f), TranslationM33f(-10, -20));
  // Removes the first drawing, otherwise FindItem could return the old axes of the same name.
  t->Overlay()->Clear();
  ASSERT_TRUE(t->DrawChildAxes());
  p = dynamic_cast<TOverlayPolygon*>(t->Overlay()->FindItem("ChildAxes"));
  ASSERT_NE(p, nullptr);
  const TVertex& v = p->vertices[0];
  // The direction must stay at length 1 although the system scales by 0.5, because start and stop
  // are lengths along it.
  EXPECT_NEAR(std::hypot(v.direction.x, v.direction.y), 1.0, 1e-5);
  t->DrawAllAxes();
  EXPECT_NE(t->Overlay()->FindItem("ReferenceAxes"), nullptr);
  EXPECT_NE(t->Overlay()->FindItem("ResultAxes"), nullptr);
}

TEST_F(VisualCheckerToolTest, RotatedRectOutlineSubdividesLongEdgesOnly) {
  auto* t = Add("Vis");
  ArrScope scope(GlobalArrState);
  // The sides are 250 and 50 long. The expected 8 points are the 4 corners plus 2 on each long
  // side, which fits one extra point per full 100 of length; the short sides get none.
  void* outline = t->NewRotatedRectOutline(GlobalArrState, {100, 200}, {250, 50}, 0, "Outline");
  ASSERT_TRUE(IsArray(outline));
  EXPECT_EQ(VecLength(outline), 8);
  EXPECT_STREQ(arrTag(outline), "Outline");
  const XYf* p = vecData<XYf>(outline);
  // The closing edge first: it starts at the fourth corner (-½, ½).
  EXPECT_NEAR(p[0].x, -25, 1e-4);
  EXPECT_NEAR(p[0].y, 225, 1e-4);
  void* rect = t->NewRotatedRectArray({10, 10}, {4, 2}, 90, "Rect");
  ASSERT_EQ(VecLength(rect), 4);
  const XYf* r = vecData<XYf>(rect);
  // Adding the centre (10, 10) gives (11, 8). This array starts at the first corner, unlike the
  // outline above.
  EXPECT_NEAR(r[0].x, 11, 1e-4);  // (-2, -1) turned by 90° is (1, -2)
  EXPECT_NEAR(r[0].y, 8, 1e-4);
  _delArr(GlobalArrState, outline);
  _delArr(GlobalArrState, rect);

  std::vector<XYf> dense = t->DensifyPolygon(GlobalArrState, {{0, 0}, {0, 350}, {10, 0}});
  // Three corners, then the extra points by edge: the closing edge of length 10 gets 0, and the
  // edges of 350 and about 350.1 get 3 each, 9 in all.
  EXPECT_EQ(dense.size(), 3u + 0 + 3 + 3);
  EXPECT_FLOAT_EQ(dense[0].x, 10);  // closing edge first
}

TEST_F(VisualCheckerToolTest, ArrayOverlaysByElementTypeAndChildNames) {
  auto* t = Add("Vis");
  ArrScope scope(GlobalArrState);
  // The element type decides the shape and the tags make the name: parent "Region" and child
  // "Poly" give "Region.Poly". The polygon becomes one item, while each of the two boxes becomes
  // its own, both under the same name, so three items result.
  void* poly = NewXYfVecTagged(GlobalArrState, {{0, 0}, {0, 4}, {4, 4}}, "Poly");
  void* boxes = NewBox2iVec(GlobalArrState, {Box2i{{0, 0}, {2, 2}}, Box2i{{3, 3}, {5, 5}}});
  TagArr(GlobalArrState, boxes, "Boxes");
  void* parent = NewArrVec(GlobalArrState, {poly, boxes});
  TagArr(GlobalArrState, parent, "Region");
  ASSERT_TRUE(t->AddArrayOverlays(parent, 0, 1, 1, 3, false));
  TOverlay* o = t->Overlay();
  ASSERT_EQ(o->GetCount(), 3);
  EXPECT_EQ(o->GetItem(0)->name, "Region.Poly");
  EXPECT_FALSE(static_cast<TOverlayPolygon*>(o->GetItem(0))->closed);
  EXPECT_EQ(o->GetItem(1)->name, "Region.Boxes");
  EXPECT_EQ(o->GetItem(2)->name, "Region.Boxes");
  EXPECT_TRUE(o->GetItem(0)->GetVisible());  // visible as the declared "Region"

  // Plain floats have no shape to draw and null has no elements; both calls must return false and
  // leave the three items as they are.
  void* floats = NewFloatVecTagged(GlobalArrState, {1, 2}, "F");
  EXPECT_FALSE(t->AddArrayOverlays(floats, 0, 1, 1, 3, false));
  EXPECT_FALSE(t->AddArrayOverlays(nullptr, 0, 1, 1, 3, false));
  EXPECT_EQ(o->GetCount(), 3);

  // The last argument is a requirement on the length. The child has three points, so asking for 3
  // finds it and asking for 4 gives null even though the name matches.
  EXPECT_EQ(TVisualCheckerTool::FindArrChild(GlobalArrState, parent, "Poly", 3), poly);
  EXPECT_EQ(TVisualCheckerTool::FindArrChild(GlobalArrState, parent, "Poly", 4), nullptr);
  void* child = nullptr;
  EXPECT_FALSE(TVisualCheckerTool::TryFindArrChild(GlobalArrState, parent, "Nope", 0, child));
}

TEST_F(VisualCheckerToolTest, SceneRegionsBecomePolylinesRemovedWithTheOverlay) {
  TOverlayImage view;
  TFakeScene scene;
  list.OnGetOverlayImage = [&](TChecker&, int) { return &view; };
  SetToolSceneViewProvider([&](TOverlayImage* v) -> IToolSceneView* { return v == &view ? &scene : nullptr; });
  auto* t = Add("Vis");
  // Must come after the view handler and the provider are set, since the scene is reached through
  // the attached view.
  t->AttachOverlayImage();

  struct Case {
    // The quarter sector expects 15 polylines, 3 arcs and 12 two-point lines; its arcs have 19
    // points, as steps of 5 degrees with both ends give 90 / 5 + 1. The full circle expects 20,
    // with 3 closed arcs of 360 / 5 = 72 points, since a closed line need not repeat its first
    // point.
    float from, to;
    size_t polylines;
    int arcPoints;
    bool closedArcs;
  } cases[] = {{0, 90, 1 + 3 + 5 + 6, 19, false}, {0, 360, 3 + 17, 72, true}};
  for (const Case& c : cases) {
    // Empties only the fake's record. The overlay keeps the items of earlier cases, and all of
    // them count in the removal check at the end.
    scene.objs.clear();
    t->DrawCylinderSector3D("Cyl", IdentityPoseM43f, {0, 0, 0}, {0, 0, 2}, {0, 5}, {0, 10},
                            {c.from, c.to});
    ASSERT_EQ(scene.objs.size(), c.polylines) << c.to;
    int arcs = 0;
    for (const auto& obj : scene.objs) {
      EXPECT_EQ(obj.name, "Vis.Cyl");
      EXPECT_TRUE(obj.polyline);
      // The point count tells arcs from straight lines, which have exactly two points and are
      // never closed.
      if (obj.points == c.arcPoints) {
        ++arcs;
        EXPECT_EQ(obj.closed, c.closedArcs);
      } else {
        EXPECT_EQ(obj.points, 2);
        EXPECT_FALSE(obj.closed);
      }
    }
    EXPECT_EQ(arcs, 3);
  }
  scene.objs.clear();
  t->DrawBox3D("Box", IdentityPoseM43f, {0, 0, 0}, {1, 1, 1});
  // One polyline for each of the 12 edges of the box.
  EXPECT_EQ(scene.objs.size(), 12u);
  t->DrawSphere3D("Ball", IdentityPoseM43f, {0, 0, 0}, 3);
  EXPECT_EQ(scene.objs.size(), 12u + 13);

  // Taken before clearing, because the overlay's count is gone afterwards. Clearing must call
  // RemoveObject once per item, or objects would stay behind in the scene.
  const int items = t->Overlay()->GetCount();
  t->Overlay()->Clear();
  EXPECT_EQ(scene.removed, items);
  SetToolSceneViewProvider(nullptr);
  ArrScope scope(GlobalArrState);
  void* pts = NewXYZfVec(GlobalArrState, {{0, 0, 0}});
  // With the provider removed there is no scene to receive the points, so adding reports false.
  EXPECT_FALSE(t->AddSceneItem(pts, 5, 1, 1, 3, false));
}

TEST_F(VisualCheckerToolTest, SceneItemVisibilityIsTheSceneObjects) {
  TOverlayImage view;
  TFakeScene scene;
  list.OnGetOverlayImage = [&](TChecker&, int) { return &view; };
  SetToolSceneViewProvider([&](TOverlayImage* v) -> IToolSceneView* { return v == &view ? &scene : nullptr; });
  auto* t = Add("Vis");
  t->AttachOverlayImage();
  ArrScope scope(GlobalArrState);
  void* pts = NewXYZfVec(GlobalArrState, {{0, 0, 0}, {1, 1, 1}});
  TagArr(GlobalArrState, pts, "Region");
  ASSERT_TRUE(t->AddSceneItem(pts, 5, 1, 1, 3, false));
  // New items go to the end, so the last index is the one just added.
  TOverlayItem* item = t->Overlay()->GetItem(t->Overlay()->GetCount() - 1);
  ASSERT_NE(dynamic_cast<TGLOverlayItem*>(item), nullptr);
  EXPECT_TRUE(item->GetVisible());
  // The item passes the change on to the scene object and reads it back from there, so the two
  // cannot disagree.
  item->SetVisible(false);
  EXPECT_FALSE(scene.objs.back().visible);
  EXPECT_FALSE(item->GetVisible());
  scene.objs.back().visible = true;  // the view switched it on
  EXPECT_TRUE(item->GetVisible());
  SetToolSceneViewProvider(nullptr);

  // Without a scene object the item is never visible and only the base flag changes.
  TGLOverlayItem bare(t->Overlay(), nullptr, -1);
  EXPECT_FALSE(bare.GetVisible());
  // The base flag does become true, but the item still reports hidden because the handle -1 stands
  // for no scene object.
  bare.SetVisible(true);
  EXPECT_FALSE(bare.GetVisible());
  EXPECT_TRUE(bare.TOverlayItem::GetVisible());
  // A view that went: the handle is not reached any more.
  TGLOverlayItem stale(t->Overlay(), &scene, 1);
  // The stale item was made while the token was alive, and object 1 is still marked visible in the
  // fake. The false result can therefore come only from the expired token, which is checked before
  // the scene pointer is used.
  scene.life.reset();
  EXPECT_FALSE(stale.GetVisible());
}

TEST_F(VisualCheckerToolTest, ThreeDAxesInTheSceneAlwaysShowTheReferenceAxes) {
  TOverlayImage view;
  TFakeScene scene;
  list.OnGetOverlayImage = [&](TChecker&, int) { return &view; };
  SetToolSceneViewProvider([&](TOverlayImage* v) -> IToolSceneView* { return v == &view ? &scene : nullptr; });
  auto* t = Add("Vis");
  t->AttachOverlayImage();
  // With the child pose at identity the axes have simple positions; this test looks at names,
  // order and point counts, not at coordinates.
  t->ChildReference3D = IdentityPoseM43f;
  // On an array image the reference axes are drawn whatever the flag says; on a plain image
  // only with it (there as line markers, not scene objects).
  for (bool withReference : {false, true}) {
    // The record is emptied for each flag value, so the comparison below sees the objects of a
    // single call.
    scene.objs.clear();
    t->ArrayImage = true;
    t->PlainImage = false;
    t->Draw3DAxes({10, 20, 30}, withReference);
    std::vector<std::string> names;
    for (const auto& obj : scene.objs) {
      names.push_back(obj.name);
      EXPECT_TRUE(obj.polyline);
      EXPECT_EQ(obj.points, 2);
      EXPECT_FALSE(obj.closed);
    }
    // Comparing the whole vector checks number and order at once: the reference axes come before
    // the child's, each as X, Y, Z.
    EXPECT_EQ(names, (std::vector<std::string>{"Vis.ReferenceAxis3D.X", "Vis.ReferenceAxis3D.Y",
                                               "Vis.ReferenceAxis3D.Z", "Vis.ChildAxis3D.X",
                                               "Vis.ChildAxis3D.Y", "Vis.ChildAxis3D.Z"}))
        << withReference;
  }
  scene.objs.clear();
  // Removes the scene items of the loop, so that FindItem sees only what the plain image call
  // adds.
  t->Overlay()->Clear();
  t->ArrayImage = false;
  t->PlainImage = true;
  t->Draw3DAxes({10, 20, 30}, false);
  EXPECT_TRUE(scene.objs.empty());
  EXPECT_EQ(t->Overlay()->FindItem("ReferenceAxis3D.X"), nullptr);
  EXPECT_NE(t->Overlay()->FindItem("ChildAxis3D.X"), nullptr);
  SetToolSceneViewProvider(nullptr);
}

namespace {

// The 3D axes as the plain adders draw them: each point projected alone (Point3DToPix for
// the incoming pose, Child3DToPixPoint for the tool's own), each axis a line marker from
// the origin to its end and a label there, in its item's look.
void PlainAxes(TVisualCheckerTool& t, TOverlay& o, XYZf len, bool withReference) {
  // Uses the tool's own array state if it has one and the global state otherwise, so projection
  // errors land where the calling test looks for them.
  kravik::ArrState st = t.ArrState ? t.ArrState : GlobalArrState;
  const XYZf ends[3] = {{len.x, 0, 0}, {0, len.y, 0}, {0, 0, len.z}};
  const char* const sets[2] = {"ReferenceAxis3D.", "ChildAxis3D."};
  // Set 0 holds the reference axes and set 1 the child's. Without the reference the loop starts at
  // 1 and draws three axes instead of six.
  for (int set = withReference ? 0 : 1; set < 2; ++set) {
    // Picks the projection by set, since the two kinds of axes start from different poses.
    auto pix = [&](XYZf p) { return set == 0 ? Point3DToPix(t, st, p) : Child3DToPixPoint(t, st, p); };
    const XYf origin = pix({0, 0, 0});
    for (int i = 0; i < 3; ++i) {
      // For set 1 and i = 2 this gives the letter "Z" and the name "ChildAxis3D.Z", shared by the
      // line and its label.
      const std::string letter(1, "XYZ"[i]), name = sets[set] + letter;
      TItemColor c = 0;
      bool shown = false;
      t.OverlayItemLook(name, c, shown);
      const XYf e = pix(ends[i]);
      // The pen and vertex style are state of the overlay and must be set before the marker is
      // added, which takes its look from them. They also stay set after the last axis, which
      // PenText makes comparable.
      o.SetPen(5, c, 1);
      o.SetVertexStyle(14, c, 3);
      // The range from 0 to 1 covers exactly the stretch from the projected origin to the
      // projected end.
      const Lin2f line = Lin2fFromPoints(origin, e);
      TOverlayPolygon* p = o.AddLineMarkers(&line, 1, 0, 1);
      p->closed = false;
      p->name = name;
      p->SetVisible(shown);
      TOverlayText* x = o.AddText(e, letter);
      x->font = "Arial";
      x->textSize = 12;
      x->textStyle = fsBold;
      x->textColor = c;
      x->textBackColor = c;
      x->name = name;
      x->SetVisible(shown);
    }
  }
}

// Joins the drawing state that remains on the overlay after drawing. A difference here would not
// show in the items already drawn but would change the look of whatever is added next.
std::string PenText(const TOverlay& o) {
  return std::to_string(o.edgeStyle) + " " + std::to_string(o.edgeColor) + " " + std::to_string(o.edgeWidth) + " " +
         std::to_string(o.vertexStyle) + " " + std::to_string(o.vertexColor) + " " + std::to_string(o.vertexSize);
}

}  // namespace

TEST_F(VisualCheckerToolTest, ThreeDAxesInTheImageAreWhatThePlainAddersDraw) {
  auto* t = Add("Vis");
  t->AttachOverlayImage();
  t->Define3DAxesOverlayItems(false, true, true);
  const char* names[6] = {"ReferenceAxis3D.X", "ReferenceAxis3D.Y", "ReferenceAxis3D.Z",
                          "ChildAxis3D.X",     "ChildAxis3D.Y",     "ChildAxis3D.Z"};
  // Gives the six axes different greys, from 0x101010 to 0x606060, so an axis drawn with another
  // one's look is noticed.
  for (int i = 0; i < 6; ++i) t->OverlayItems().SetItemColor(names[i], 0x101010u * (i + 1));
  t->ArrayImage = false;
  t->PlainImage = true;
  const float nan = std::nanf("");
  const float c = std::cos(0.7f), s = std::sin(0.7f), cx = std::cos(0.4f), sx = std::sin(0.4f);
  // The poses cover a general rotation, a depth of 0, a NaN coordinate and a negative zero, values
  // at which a combined calculation could easily differ from projecting each point alone.
  const M43f turned = MakeM43f({{c, s * cx, s * sx, -s, c * cx, c * sx, 0, -sx, cx}}, {3.25f, -7.5f, 60});
  const M43f poses[] = {turned, MakeM43f(IdentityM33f, {1, 2, 0}), MakeM43f(IdentityM33f, {1, nan, 5}),
                        MakeM43f(IdentityM33f, {-0.0f, 0, 40})};
  // Identity, a scaled and shifted system, and one with 0.001 and 0.002 in its third column, which
  // makes the mapping projective so that the divisor depends on the point.
  const M33f systems[] = {IdentityM33f, {{2, 0, 0, 0, 0.5f, 0, 10, -4, 1}}, {{1, 0, 0.001f, 0, 1, 0.002f, 3, 4, 1}}};
  // Looks changed between runs: colour, visibility, an item removed, then declared again.
  const std::function<void()> changes[] = {
      [] {},
      [&] { t->OverlayItems().SetItemColor("ChildAxis3D.Y", 0xABCDEF), t->OverlayItems().SetItemVisible("ReferenceAxis3D.Z", true); },
      [&] { t->OverlayItems().DeleteItem("ChildAxis3D.X"); },
      [&] { t->OverlayItems().AddItem("ChildAxis3D.X", false, 0x00FEED); },
  };
  for (const M43f& pose : poses)
    for (const M33f& system : systems)
      for (const auto& change : changes)
        for (bool withReference : {false, true}) {
          // Runs for both flag values, so the deletion also meets an item already gone and the
          // addition one already declared. The looks are never reset: later poses and systems
          // start with those left by the previous round.
          change();
          t->ChildReference3D = pose;
          t->Overlay()->Clear();
          // The overlay's system is set before drawing, and the comparison overlay gets the same
          // one, because the drawn positions depend on it.
          t->Overlay()->refSys = system;
          t->Draw3DAxes({10, 20, 30}, withReference);
          TOverlay plain("plain");
          plain.refSys = system;
          PlainAxes(*t, plain, {10, 20, 30}, withReference);
          // Comparing text lets a NaN coordinate match another NaN, which comparing the floats
          // would not.
          ASSERT_EQ(test::OverlayItemsText(*t->Overlay()), test::OverlayItemsText(plain))
              << withReference << " " << pose.m[10] << " " << system.m[2];
          EXPECT_EQ(PenText(*t->Overlay()), PenText(plain));
        }
}

namespace {

// A visual tool whose incoming pose and camera system the test sets.
class TFramedTestTool : public TVisualTestTool {
 public:
  using TVisualTestTool::TVisualTestTool;
  // Returns the test's own pose, so the reference axes can be moved without a second tool that
  // provides one.
  M43f GetReference3D() override { return pose; }
  M33f GetCameraReferenceSystem() override { return camera; }
  M43f pose = IdentityPoseM43f;
  M33f camera = IdentityM33f;
};

// One in the list, drawing its 3D axes into a plain image.
TFramedTestTool* AddFramed(TChecker& list) {
  auto* t = static_cast<TFramedTestTool*>(list.InsertTool(list.Count(), CreateCheckerTool<TFramedTestTool>(list, "Vis")));
  // These tests set no view handler on the list, so the axes go into the tool's own overlay.
  t->AttachOverlayImage();
  t->Define3DAxesOverlayItems(false, true, true);
  // A plain image makes the axes line markers in the overlay rather than scene objects, which is
  // what PlainAxes produces for the comparison.
  t->ArrayImage = false;
  t->PlainImage = true;
  return t;
}

}  // namespace

// The reference axes drawn again and again follow each change of what they are made of (the
// incoming pose, the camera system, the lengths, a calibration) and report each failure anew.
TEST_F(VisualCheckerToolTest, ReferenceAxesFollowEachChangeOfWhatTheyAreMadeOf) {
  TFramedTestTool* t = AddFramed(list);
  t->ChildReference3D = MakeM43f(IdentityM33f, {1, 2, 50});
  // The same choice of state as in PlainAxes, so errors from both drawings are read from one
  // place.
  kravik::ArrState st = t->ArrState ? t->ArrState : GlobalArrState;
  ArrScope scope(st);
  const float dist[5] = {240, 320, -0.06f, 0.005f, 400};
  void* calib = kravik::_newCalibration(st, ScalingM33f(0.1f, 0.1f), IdentityM33f, dist);
  XYZf len{10, 20, 30};
  // The second row is twice the first, so the determinant is 1 * 4 - 2 * 2 = 0 and the system has
  // no inverse.
  const M33f singular{{1, 2, 0, 2, 4, 0, 0, 0, 1}};
  struct Step {
    const char* what;
    std::function<void()> change;
    bool fails;
  };
  // The steps build on each other: a change stays until a later step replaces it, so the camera
  // set in "camera" still applies with the calibration. The steps with an empty change draw again
  // from unchanged input, where a kept result must equal a fresh one and a failure must be
  // reported a second time.
  const Step steps[] = {
      {"first", [] {}, false},
      {"again", [] {}, false},
      {"pose", [&] { t->pose = MakeM43f(IdentityM33f, {0.5f, -3, 80}); }, false},
      {"camera", [&] { t->camera = {{2, 0, 0, 0, 0.5f, 0, 10, -4, 1}}; }, false},
      {"lengths", [&] { len = {5, 5, 5}; }, false},
      {"calibration", [&] { SetToolCalibration(*t, calib); }, false},
      {"calibration again", [] {}, false},
      {"no calibration", [&] { SetToolCalibration(*t, nullptr); }, false},
      {"singular", [&] { t->camera = singular; }, true},
      {"singular again", [] {}, true},
      {"regular", [&] { t->camera = IdentityM33f; }, false},
      {"pose, sign of a zero", [&] { t->pose = MakeM43f(IdentityM33f, {-0.0f, 0, 40}); }, false},
      {"pose again", [] {}, false},
  };
  for (const Step& step : steps) {
    step.change();
    // Clears what an earlier drawing left, so an error found below belongs to this step.
    kravik::_clearErr(st);
    t->Overlay()->Clear();
    t->Draw3DAxes(len, true);
    // The error is read before it is cleared, and it is cleared before PlainAxes runs, so each
    // drawing is judged by its own failure.
    const bool failed = kravik::_errStr(st) != nullptr;
    kravik::_clearErr(st);
    TOverlay plain("plain");
    PlainAxes(*t, plain, len, true);
    EXPECT_EQ(failed, step.fails) << step.what;
    EXPECT_EQ(kravik::_errStr(st) != nullptr, step.fails) << step.what;
    // Also holds for the failing steps: the tool must leave the same items as the plain routine
    // when the camera system is singular.
    EXPECT_EQ(test::OverlayItemsText(*t->Overlay()), test::OverlayItemsText(plain)) << step.what;
  }
  // Leaves the tool without the calibration array and the state, which may be the global one,
  // without an error for later tests.
  SetToolCalibration(*t, nullptr);
  kravik::_clearErr(st);
}

// Axes looked at after their run are the run's, whatever changed in between: the child's
// pose, the incoming pose, the camera system and the overlay's system.
TEST_F(VisualCheckerToolTest, AxesLookedAtAfterTheirRunAreTheRuns) {
  TFramedTestTool* t = AddFramed(list);
  const float c = std::cos(0.7f), s = std::sin(0.7f);
  const M43f child = MakeM43f({{c, s, 0, -s, c, 0, 0, 0, 1}}, {1, 2, 50});
  const M43f pose = MakeM43f(IdentityM33f, {0.5f, -3, 80});
  const M33f camera{{2, 0, 0, 0, 0.5f, 0, 10, -4, 1}}, shifted{{1, 0, 0, 0, 1, 0, 5, 6, 1}};
  const XYZf len{10, 20, 30};
  // the second and later runs take the reference axes as kept
  for (int run = 0; run < 3; ++run) {
    // Every input is set again in each run because the end of the previous one overwrote them.
    t->ChildReference3D = child, t->pose = pose, t->camera = camera;
    t->Overlay()->refSys = shifted;
    t->Overlay()->Clear();
    t->Draw3DAxes(len, true);
    TOverlay plain("plain");
    plain.refSys = shifted;
    // The expected axes are drawn while the run's inputs are still in place.
    PlainAxes(*t, plain, len, true);
    // Changes the inputs between drawing and looking. Items that worked out their positions only
    // now would use the child at (9, 9, 99) and identity systems, and so differ from the expected
    // text.
    t->ChildReference3D = MakeM43f(IdentityM33f, {9, 9, 99}), t->pose = IdentityPoseM43f, t->camera = IdentityM33f;
    t->Overlay()->refSys = IdentityM33f;
    EXPECT_EQ(test::OverlayItemsText(*t->Overlay()), test::OverlayItemsText(plain)) << run;
  }
}
