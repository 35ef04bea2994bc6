// 3D items of the external data tool: on a plain image drawn through the Reference's 3D pose
// into the 2D overlay, on a point cloud put into the image's 3D scene in the incoming pose.
#include <memory>
#include <vector>

#include "ExternalFixture.h"
#include "tests/support/RecordingScene.h"
#include "tests/tools/external/PoseTool.h"

#include "checker/ImageCache.h"
#include "checker/ToolMapping.h"
#include "foundation/ArrBitmap.h"
#include "foundation/BitmapList.h"
#include "foundation/Poses.h"
#include "tools/external/ExternalData.h"
#include "views/OverlayImage.h"

namespace zyl::externaltest {
namespace {

using test::TPoseTool;
using test::Turned;

using test::TRecordingScene;

::testing::AssertionResult Near3(XYZf a, XYZf b) {
  if (std::fabs(a.x - b.x) <= 1e-4 && std::fabs(a.y - b.y) <= 1e-4 && std::fabs(a.z - b.z) <= 1e-4)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                       << b.y << ", " << b.z << ")";
}

class Data3D : public ExternalFixture {
 protected:
  void SetUp() override {
    ExternalFixture::SetUp();
    list.OnGetOverlayImage = [this](TChecker&, int) { return &view; };
    SetToolSceneViewProvider([this](TOverlayImage* v) -> IToolSceneView* { return v == &view ? &scene : nullptr; });
  }
  void TearDown() override {
    list.Clear();
    list.SetImageCache(nullptr);
    SetToolSceneViewProvider(nullptr);
    ExternalFixture::TearDown();
  }
  // The tool list's image 0 becomes a point cloud.
  void UsePointCloud() {
    auto bmp = std::make_unique<TXYZfVecBitmap>("cloud");
    bmp->SetArr(NewXYZfVec(GlobalArrState, {{0, 0, 0}, {1, 1, 1}}));
    images.Add(std::move(bmp));
    cache.SetCount(images.Count());
    list.SetImageCache(&cache);
  }
  TPoseTool* AddPose(const M43f& pose, bool with3D) {
    auto* ref = static_cast<TPoseTool*>(list.InsertTool(0, CreateCheckerTool<TPoseTool>(list, "Pose")));
    ref->ProvidedReferenceKinds = {true, with3D};
    ref->Pose = pose;
    return ref;
  }
  TExternalData* AddData() {
    auto* d = Add<TExternalData>("D");
    EXPECT_TRUE(d->AddItem(Item(5, "Q", "(1;0;0)"), true));
    EXPECT_TRUE(d->AddItem(Item(6, "L", "{(1;0;0)(0;2;0)}"), true));
    EXPECT_TRUE(d->AddItem(Item(1, "P", "(3;4)"), true));
    EXPECT_TRUE(d->AddItem(Item(8, "S", "(1;2;3)(4)"), true));
    return d;
  }
  static TOverlayPolygon* Polygon(TVisualCheckerTool& t, const std::string& name) {
    return dynamic_cast<TOverlayPolygon*>(t.Overlay()->FindItem(name));
  }

  TOverlayImage view;
  TRecordingScene scene;
  TBitmapList images;
  TImageCache cache{&images};
};

TEST_F(Data3D, PointCloudGetsSceneItemsInTheIncomingPose) {
  struct Case {
    const char* what;
    bool withReference, with3D;
    M43f pose;
    XYZf point, lineStart, lineEnd;
  } cases[] = {
      {"no reference", false, false, IdentityPoseM43f, {1, 0, 0}, {1, 0, 0}, {1, 2, 0}},
      // (x, y, z) turned to (-y, x, z), then moved by (1, 2, 3).
      {"turned pose", true, true, Turned(90, {1, 2, 3}), {1, 3, 3}, {1, 3, 3}, {-1, 3, 3}},
      // A reference without a 3D kind: the cloud still shows the items in its pose.
      {"2D reference", true, false, Turned(0, {0, 0, 5}), {1, 0, 5}, {1, 0, 5}, {1, 2, 5}},
  };
  UsePointCloud();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list.Clear();
    scene.objs.clear();
    TPoseTool* ref = c.withReference ? AddPose(c.pose, c.with3D) : nullptr;
    TExternalData* d = AddData();
    if (ref) d->SetReference(ref);
    d->OverlayItems().SetItemVisible("L", false);
    ASSERT_TRUE(list.ExecuteAll(-2));
    ASSERT_TRUE(d->ArrayImage);
    const std::vector<const TRecordingScene::Obj*> live = scene.Live();
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(live[0]->name, "D.Q");
    EXPECT_FALSE(live[0]->polyline);
    ASSERT_EQ(live[0]->points.size(), 1u);
    EXPECT_TRUE(Near3(live[0]->points[0], c.point));
    EXPECT_TRUE(live[0]->visible);
    EXPECT_EQ(live[1]->name, "D.L");
    EXPECT_TRUE(live[1]->polyline);
    EXPECT_FALSE(live[1]->closed);
    EXPECT_FALSE(live[1]->visible);
    ASSERT_EQ(live[1]->points.size(), 2u);
    EXPECT_TRUE(Near3(live[1]->points[0], c.lineStart));
    EXPECT_TRUE(Near3(live[1]->points[1], c.lineEnd));
    // 3D items are not drawn in 2D as well; the 2D point is.
    EXPECT_EQ(Polygon(*d, "Q"), nullptr);
    EXPECT_NE(Polygon(*d, "P"), nullptr);

    // The next run replaces the scene items instead of piling them up.
    ASSERT_TRUE(list.ExecuteAll(-2));
    EXPECT_EQ(scene.Live().size(), 2u);
    EXPECT_EQ(scene.objs.size(), 4u);
  }
}

TEST_F(Data3D, PlainImageDrawsThroughTheReferencePose) {
  struct Case {
    const char* what;
    bool withReference, with3D;
    bool drawn;
  } cases[] = {{"3D reference", true, true, true}, {"2D reference", true, false, false}, {"no reference", false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list.Clear();
    scene.objs.clear();
    // Camera at (0, 0, 100) above the items' plane, turned by 90 degrees.
    TPoseTool* ref = c.withReference ? AddPose(Turned(90, {0, 0, 100}), c.with3D) : nullptr;
    TExternalData* d = AddData();
    if (ref) {
      d->SetReference(ref);
      ASSERT_TRUE(Run(*ref));
    }
    ASSERT_TRUE(Run(*d));
    EXPECT_FALSE(d->ArrayImage);
    EXPECT_TRUE(scene.objs.empty());
    TOverlayPolygon* q = Polygon(*d, "Q");
    TOverlayPolygon* l = Polygon(*d, "L");
    EXPECT_EQ(d->Overlay()->FindItem("S"), nullptr);
    ASSERT_EQ(q != nullptr, c.drawn);
    ASSERT_EQ(l != nullptr, c.drawn);
    if (!c.drawn) continue;
    // (1, 0, 0) seen at (0, 1, 100); the line's end (1, 2, 0) at (-2, 1, 100).
    ASSERT_EQ(q->vertices.size(), 1u);
    EXPECT_TRUE(Near(q->vertices[0].point, {50, 41}, 1e-3));
    EXPECT_EQ(q->vertices[0].style, 4);
    ASSERT_EQ(l->vertices.size(), 1u);
    EXPECT_EQ(l->vertices[0].style, 14);
    const TVertex& v = l->vertices[0];
    EXPECT_TRUE(Near(v.point, {50, 41}, 1e-3));
    EXPECT_TRUE(Near({v.point.x + v.direction.x * v.stop, v.point.y + v.direction.y * v.stop}, {48, 41}, 1e-3));
  }
}

}  // namespace
}  // namespace zyl::externaltest
