// 3D tools on a point-cloud image draw into that image's scene view: their points, lines and
// axes land in the view where their global coordinates put them, in their items' colours.
#include <QApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "checker/Checker.h"
#include "checker/ImageCache.h"
#include "foundation/ArrBinding.h"
#include "foundation/ArrBitmap.h"
#include "foundation/BitmapList.h"
#include "toolui/ToolSceneView.h"
#include "tools/geometry3d/ExternalPoint3D.h"
#include "tools/geometry3d/Geometry3DToolsRegistration.h"
#include "tools/geometry3d/LineFromPoints3D.h"
#include "views/ui/OverlayImageView.h"
#include "views/ui/OverlayImageWidget.h"
#include "views/ui/SceneView.h"

namespace zyl {
namespace {

class Geometry3DSceneGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterGeometry3DTools());
    InstallToolSceneViewProvider();  // as the control does when it starts
    frame = std::make_unique<TOverlayImageView>();
    frame->resize(420, 340);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    UseSceneViewFor3D(*frame->OverlayImage());
    frame->OverlayImage()->Set3DMode(true);
    scene = SceneViewOf(*frame->OverlayImage());
    ASSERT_NE(scene, nullptr);
    scene->Setups().Get(0)->PointSize = 7;
    QApplication::processEvents();
    // The list's image 0 is a point cloud.
    cloud = NewXYZfVec(GlobalArrState, {{-10, -10, 0}, {10, 10, 0}});
    kravik::_unchainArr(GlobalArrState, cloud);
    images.Add(CreateArrBitmap("cloud", cloud));
    cache.SetCount(images.Count());
    list.SetImageCache(&cache);
    list.OnGetOverlayImage = [this](TChecker&, int i) -> TOverlayImage* {
      return i == 0 ? frame->OverlayImage() : nullptr;
    };
  }
  void TearDown() override {
    list.Clear();
    list.SetImageCache(nullptr);
    list.OnGetOverlayImage = nullptr;
  }
  QImage Frame() {
    scene->RenderNow();
    return scene->Viewer()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  }
  QColor At(const QImage& img, XYZf p) {
    auto q = scene->Project(p.x, p.y, p.z);
    if (!q) return QColor();
    const int X = static_cast<int>(std::floor((*q)[0]));
    const int Y = img.height() - 1 - static_cast<int>(std::floor((*q)[1]));
    if (X < 0 || Y < 0 || X >= img.width() || Y >= img.height()) return QColor();
    return img.pixelColor(X, Y);
  }
  template <class T>
  T* Add(const std::string& name) {
    return dynamic_cast<T*>(list.AddTool(list.Count(), T::ToolClassName, name));
  }

  TChecker list;
  TBitmapList images;
  TImageCache cache{&images};
  void* cloud = nullptr;
  std::unique_ptr<TOverlayImageView> frame;
  TSceneView* scene = nullptr;
};

TEST_F(Geometry3DSceneGl, ConstructionsLandWhereTheirCoordinatesPutThem) {
  auto* a = Add<TExternalPoint3D>("A");
  auto* b = Add<TExternalPoint3D>("B");
  a->SetValue({-6, 4, 0.5f});
  b->SetValue({6, -3, 1});
  a->OverlayItems().SetItemVisible("Value", false);
  b->OverlayItems().SetItemVisible("Value", false);
  auto* line = Add<TLineFromPoints3D>("Line");
  ASSERT_TRUE(a && b && line);
  line->Point1 = list.FindPointItem("A", "Value", true);
  line->Point2 = list.FindPointItem("B", "Value", true);
  line->OverlayItems().SetItemColor("Point1", 0x0000FF);  // red, to tell it from the other
  line->OverlayItems().SetItemVisible("Line", false);
  ASSERT_TRUE(list.ExecuteAll(-2));
  ASSERT_TRUE(line->ReferenceValid);
  ASSERT_TRUE(line->ArrayImage);
  // Named by the tool and the item.
  for (const char* name : {"Line.Point1", "Line.Point2", "Line.Line", "A.Value", "Line.ChildAxis3D.X"})
    EXPECT_NE(scene->FindSceneObject(name), nullptr) << name;
  QImage img = Frame();
  EXPECT_EQ(At(img, {-6, 4, 0.5f}), QColor(255, 0, 0));
  EXPECT_EQ(At(img, {6, -3, 1}), QColor(0, 255, 0));  // "Point2", lime
  // The segment between them, yellow, once its item is shown and the points are not.
  line->OverlayItems().SetItemVisible("Line", true);
  line->OverlayItems().SetItemVisible("Point1", false);
  line->OverlayItems().SetItemVisible("Point2", false);
  ASSERT_TRUE(list.ExecuteAll(-2));
  img = Frame();
  EXPECT_EQ(At(img, {0, 0.5f, 0.75f}), QColor(255, 255, 0));
  EXPECT_NE(At(img, {-6, 4, 0.5f}), QColor(255, 0, 0));
  // The next run replaces its objects rather than adding to them.
  const size_t objects = scene->Objects().size();
  ASSERT_TRUE(list.ExecuteAll(-2));
  EXPECT_EQ(scene->Objects().size(), objects);
}

}  // namespace
}  // namespace zyl
