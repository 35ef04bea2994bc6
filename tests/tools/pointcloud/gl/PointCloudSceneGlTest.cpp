// A point cloud shown in its image's scene view with a point-cloud tool's drawing over it:
// the cloud's points, the tool's region and the fitted sphere land where their coordinates
// put them, in their items' colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "checker/DynVar.h"
#include "foundation/XBitmap.h"
#include "tests/tools/geometry3d/gl/CloudSceneGl.h"
#include "tools/geometry3d/Geometry3DToolsRegistration.h"
#include "tools/pointcloud/PointCloudToolsRegistration.h"
#include "tools/pointcloud/SphereFit3D.h"
#include "views/ui/SceneView.h"

namespace zyl {
namespace {

class PointCloudSceneGl : public TCloudSceneGl {
 protected:
  bool RegisterTools() override { return RegisterGeometry3DTools() && RegisterPointCloudTools(); }
  float PointSize() const override { return 5; }
  // A sphere of radius 2 at the origin, and one point off it.
  void* MakeCloud() override {
    std::mt19937 rng(4);
    std::normal_distribution<double> g(0, 1);
    std::vector<XYZf> pts;
    for (int i = 0; i < 3000; ++i) {
      double x = g(rng), y = g(rng), z = g(rng);
      const double n = std::sqrt(x * x + y * y + z * z);
      pts.push_back({float(2 * x / n), float(2 * y / n), float(2 * z / n)});
    }
    pts.push_back(lone);
    void* c = NewVecAlign(GlobalArrState, kravik::t::XYZf, static_cast<int>(pts.size()));
    std::copy(pts.begin(), pts.end(), kravik::vecData<XYZf>(c));
    return c;
  }

  const XYZf lone{4.5f, -1, 0};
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
