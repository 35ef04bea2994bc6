// A point cloud shown in its image's scene view with a point-cloud tool's drawing over it:
// the cloud's points, the tool's region and the fitted sphere land where their coordinates
// put them, in their items' colours.
#include <QApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "checker/ImageCache.h"
#include "foundation/ArrBinding.h"
#include "foundation/ArrBitmap.h"
#include "foundation/BitmapList.h"
#include "foundation/XBitmap.h"
#include "toolui/ToolSceneView.h"
#include "tools/geometry3d/Geometry3DToolsRegistration.h"
#include "tools/pointcloud/PointCloudToolsRegistration.h"
#include "tools/pointcloud/SphereFit3D.h"
#include "views/ui/OverlayImageView.h"
#include "views/ui/OverlayImageWidget.h"
#include "views/ui/SceneView.h"

namespace zyl {
namespace {

class PointCloudSceneGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterGeometry3DTools());
    ASSERT_TRUE(RegisterPointCloudTools());
    InstallToolSceneViewProvider();
    frame = std::make_unique<TOverlayImageView>();
    frame->resize(420, 340);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    UseSceneViewFor3D(*frame->OverlayImage());
    frame->OverlayImage()->Set3DMode(true);
    scene = SceneViewOf(*frame->OverlayImage());
    ASSERT_NE(scene, nullptr);
    scene->Setups().Get(0)->PointSize = 5;
    QApplication::processEvents();
    // A sphere of radius 2 at the origin, and one point off it.
    std::mt19937 rng(4);
    std::normal_distribution<double> g(0, 1);
    std::vector<XYZf> pts;
    for (int i = 0; i < 3000; ++i) {
      double x = g(rng), y = g(rng), z = g(rng);
      const double n = std::sqrt(x * x + y * y + z * z);
      pts.push_back({float(2 * x / n), float(2 * y / n), float(2 * z / n)});
    }
    pts.push_back(lone);
    cloud = NewVecAlign(GlobalArrState, kravik::t::XYZf, static_cast<int>(pts.size()));
    std::copy(pts.begin(), pts.end(), kravik::vecData<XYZf>(cloud));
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

  const XYZf lone{4.5f, -1, 0};
  TChecker list;
  TBitmapList images;
  TImageCache cache{&images};
  void* cloud = nullptr;
  std::unique_ptr<TOverlayImageView> frame;
  TSceneView* scene = nullptr;
};

TEST_F(PointCloudSceneGl, CloudRegionAndFittedSphere) {
  auto* fit = dynamic_cast<TSphereFit3D*>(list.AddTool(0, TSphereFit3D::ToolClassName, "SF"));
  ASSERT_TRUE(fit);
  fit->Roi.ROIType->Constant = 0;  // a box of 6 about the origin
  fit->Roi.Size->X->Constant = fit->Roi.Size->Y->Constant = fit->Roi.Size->Z->Constant = 6;
  fit->NominalRadius->Constant = 1.8f;
  ASSERT_TRUE(list.ExecuteAll(-2));
  ASSERT_TRUE(fit->ReferenceValid);
  for (const char* name : {"SF.ROI", "SF.Sphere"}) EXPECT_NE(scene->FindSceneObject(name), nullptr) << name;
  // The cloud itself, as the image view shows an array image.
  ASSERT_TRUE(TSceneView::ShowArrBitmapInSceneView(scene, dynamic_cast<TXBitmap*>(images.GetBitmap(0))));
  QImage img = Frame();
  // The point off the sphere in the cloud's colour; the box's vertical edge at (3, 3, 0) blue.
  EXPECT_EQ(At(img, lone), scene->PointColor);
  EXPECT_EQ(At(img, {3, 3, 0}), QColor(0, 0, 255));
  // Without the region the edge is background, and the sphere's outline lime somewhere on the
  // circle of radius 2 seen from the camera.
  fit->OverlayItems().SetItemVisible("ROI", false);
  ASSERT_TRUE(list.ExecuteAll(-2));
  img = Frame();
  EXPECT_NE(At(img, {3, 3, 0}), QColor(0, 0, 255));
  int lime = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) lime += img.pixelColor(x, y) == QColor(0, 255, 0);
  EXPECT_GT(lime, 50);
}

}  // namespace
}  // namespace zyl
