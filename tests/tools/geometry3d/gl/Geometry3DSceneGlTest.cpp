// 3D tools on a point-cloud image draw into that image's scene view: their points, lines and
// axes land in the view where their global coordinates put them, in their items' colours.
#include <gtest/gtest.h>

#include "tests/tools/geometry3d/gl/CloudSceneGl.h"
#include "tools/geometry3d/ExternalPoint3D.h"
#include "tools/geometry3d/Geometry3DToolsRegistration.h"
#include "tools/geometry3d/LineFromPoints3D.h"
#include "views/ui/SceneView.h"

namespace zyl {
namespace {

class Geometry3DSceneGl : public TCloudSceneGl {
 protected:
  bool RegisterTools() override { return RegisterGeometry3DTools(); }
  float PointSize() const override { return 7; }
  // The list's image 0 is a point cloud.
  void* MakeCloud() override { return NewXYZfVec(GlobalArrState, {{-10, -10, 0}, {10, 10, 0}}); }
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
