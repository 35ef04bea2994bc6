// Visual tools drawing 3D results into the scene view of their image: the scene objects land
// where their projection says, the overlay items switch and free them, and nothing is reached
// after the scene view went.
#include <QApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "checker/Checker.h"
#include "checker/VisualCheckerTool.h"
#include "foundation/ArrBinding.h"
#include "foundation/XBitmap.h"
#include "toolui/ToolSceneView.h"
#include "views/ui/OverlayImageView.h"
#include "views/ui/OverlayImageWidget.h"
#include "views/ui/SceneView.h"

namespace zyl {
namespace {

class TSceneTool : public TVisualCheckerTool {
 public:
  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return "TSceneTool"; }
  void DefineItems() override {
    TVisualCheckerTool::DefineItems();
    OverlayItems().AddItem("Cloud", true, 0x0000FF);  // red (0x00BBGGRR)
    OverlayItems().AddItem("Path", true, 0x00FF00);   // green
    OverlayItems().AddItem("Off", false, 0xFF0000);
  }
  bool Execute(void*) override { return true; }
};

class ToolSceneGl : public ::testing::Test {
 protected:
  // The provider is installed at the application's start by the library itself.
  void SetUp() override {
    frame = std::make_unique<TOverlayImageView>();
    frame->resize(420, 340);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    UseSceneViewFor3D(*frame->OverlayImage());
    frame->OverlayImage()->Set3DMode(true);
    scene = SceneViewOf(*frame->OverlayImage());
    ASSERT_NE(scene, nullptr);
    QApplication::processEvents();
    list.OnGetOverlayImage = [this](TChecker&, int i) -> TOverlayImage* {
      return i == 0 ? frame->OverlayImage() : nullptr;
    };
    auto owned = std::make_unique<TSceneTool>(list, "Tool");
    owned->AfterConstruction();
    tool = dynamic_cast<TSceneTool*>(list.InsertTool(0, std::move(owned)));
    ASSERT_NE(tool, nullptr);
    tool->AttachOverlayImage();
    ASSERT_NE(tool->Overlay(), nullptr);
    scene->Setups().Get(0)->PointSize = 5;
  }
  void TearDown() override { list.OnGetOverlayImage = nullptr; }
  void* Tagged(std::initializer_list<XYZf> pts, const char* tag) {
    void* a = NewXYZfVec(GlobalArrState, pts);
    TagArr(GlobalArrState, a, tag);
    return a;
  }
  QImage Frame() {
    scene->RenderNow();
    return scene->Viewer()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  }
  QColor At(const QImage& img, double x, double y, double z) {
    auto p = scene->Project(x, y, z);
    if (!p) return QColor();
    const int X = static_cast<int>(std::floor((*p)[0]));
    const int Y = img.height() - 1 - static_cast<int>(std::floor((*p)[1]));
    if (X < 0 || Y < 0 || X >= img.width() || Y >= img.height()) return QColor();
    return img.pixelColor(X, Y);
  }
  TGLOverlayItem* LastItem() {
    return dynamic_cast<TGLOverlayItem*>(tool->Overlay()->GetItem(tool->Overlay()->GetCount() - 1));
  }

  TChecker list;
  std::unique_ptr<TOverlayImageView> frame;
  TSceneView* scene = nullptr;
  TSceneTool* tool = nullptr;
  const QColor grey{128, 128, 128};
};

TEST_F(ToolSceneGl, ResultsBecomeSceneObjectsThatTheOverlaySwitchesAndFrees) {
  ArrScope scope(GlobalArrState);
  ASSERT_TRUE(tool->AddSceneItem(Tagged({{-5, 3, 0}, {6, -2, 1}}, "Cloud"), 5, 1, 1, 3, false));
  TGLOverlayItem* cloudItem = LastItem();
  ASSERT_NE(cloudItem, nullptr);
  ASSERT_TRUE(tool->AddSceneItem(Tagged({{-4, -4, 2}, {4, -4, 2}}, "Path"), 0, 1, 1, 3, false));
  TGLOverlayItem* pathItem = LastItem();
  ASSERT_NE(pathItem, nullptr);

  // Named by the tool and the result, in the overlay item's colour.
  TSVObject* cloud = scene->FindSceneObject("Tool.Cloud");
  ASSERT_NE(cloud, nullptr);
  EXPECT_EQ(cloud->Kind, TSVObject::TKind::Group);
  ASSERT_EQ(cloud->Children.size(), 1u);
  EXPECT_EQ(cloud->Children[0]->Kind, TSVObject::TKind::Points);
  QImage img = Frame();
  EXPECT_EQ(At(img, -5, 3, 0), QColor(255, 0, 0));
  EXPECT_EQ(At(img, 6, -2, 1), QColor(255, 0, 0));
  EXPECT_EQ(At(img, 0, -4, 2), QColor(0, 255, 0));

  // The overlay item switches its scene object, both ways.
  cloudItem->SetVisible(false);
  EXPECT_FALSE(cloudItem->GetVisible());
  img = Frame();
  EXPECT_EQ(At(img, -5, 3, 0), grey);
  EXPECT_EQ(At(img, 0, -4, 2), QColor(0, 255, 0));
  cloudItem->SetVisible(true);
  EXPECT_TRUE(cloudItem->GetVisible());
  EXPECT_EQ(At(Frame(), -5, 3, 0), QColor(255, 0, 0));

  // An item declared hidden adds a hidden object.
  ASSERT_TRUE(tool->AddSceneItem(Tagged({{0, 5, 0}}, "Off"), 5, 1, 1, 3, false));
  EXPECT_FALSE(LastItem()->GetVisible());
  EXPECT_EQ(At(Frame(), 0, 5, 0), grey);

  // Clearing the overlay frees the scene objects and leaves the object list without them.
  const size_t before = scene->Objects().size();
  tool->Overlay()->Clear();
  size_t drawable = 0;
  for (TSVObject* o : scene->Objects()) drawable += o->Kind != TSVObject::TKind::Group;
  EXPECT_EQ(drawable, 0u);
  EXPECT_LT(scene->Objects().size(), before);
  img = Frame();
  EXPECT_EQ(At(img, -5, 3, 0), grey);
  EXPECT_EQ(At(img, 0, -4, 2), grey);
}

TEST_F(ToolSceneGl, ObjectsTheViewFreedAndAViewThatWentAreNotReached) {
  ArrScope scope(GlobalArrState);
  ASSERT_TRUE(tool->AddSceneItem(Tagged({{1, 1, 1}}, "Cloud"), 5, 1, 1, 3, false));
  TGLOverlayItem* item = LastItem();
  ASSERT_TRUE(item->HasSceneObject());
  // A new plain bitmap clears the scene: the item finds no object any more.
  TXBitmap plain("Plain");
  frame->SetBitmap(&plain);
  EXPECT_FALSE(item->GetVisible());
  item->SetVisible(true);
  EXPECT_FALSE(item->GetVisible());
  // A second object made later does not answer for the first one's handle.
  ASSERT_TRUE(tool->AddSceneItem(Tagged({{2, 2, 2}}, "Cloud"), 5, 1, 1, 3, false));
  EXPECT_NE(LastItem()->Handle(), item->Handle());
  EXPECT_TRUE(LastItem()->GetVisible());

  // The scene view goes: the items outlive it and free nothing.
  frame->OverlayImage()->Set3DMode(false);
  EXPECT_EQ(SceneViewOf(*frame->OverlayImage()), nullptr);
  EXPECT_FALSE(LastItem()->HasSceneObject());
  EXPECT_FALSE(LastItem()->GetVisible());
  tool->Overlay()->Clear();
  // Without a scene view nothing is drawn.
  EXPECT_FALSE(tool->AddSceneItem(Tagged({{3, 3, 3}}, "Cloud"), 5, 1, 1, 3, false));
  EXPECT_EQ(ToolSceneViewOfImage(frame->OverlayImage()), nullptr);
  EXPECT_EQ(ToolSceneViewOfImage(nullptr), nullptr);
}

TEST_F(ToolSceneGl, TheAdapterRefusesWhatTheViewRefuses) {
  IToolSceneView* adapter = ToolSceneViewOfImage(frame->OverlayImage());
  ASSERT_NE(adapter, nullptr);
  EXPECT_EQ(adapter, ToolSceneViewOfImage(frame->OverlayImage()));  // one per scene view
  EXPECT_EQ(adapter, ToolSceneViewOf(frame->OverlayImage()));       // what tools reach
  EXPECT_EQ(adapter->AddPoints("X", nullptr, 0, true), -1);
  EXPECT_FALSE(adapter->GetObjectVisible(-1));
  adapter->RemoveObject(12345);  // unknown: nothing
  adapter->SetObjectVisible(12345, true);
  ArrScope scope(GlobalArrState);
  int h = adapter->AddPolyline("Y.Z", Tagged({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, "Z"), true, 0xFFFFFF, false);
  ASSERT_GT(h, 0);
  TSVObject* o = TToolSceneView::Of(*scene).Object(h);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->PointCount(), 4);  // closed: the first node again
  EXPECT_FALSE(adapter->GetObjectVisible(h));
  adapter->RemoveObject(h);
  EXPECT_EQ(TToolSceneView::Of(*scene).Object(h), nullptr);
}

}  // namespace
}  // namespace zyl
