// Points between the image and 3D space through the camera of the reference: a 3D point seen
// in 2D (and the 2D system placed there), and the view line of an image point cut at a height.
#include "Geometry3DFixture.h"
#include "foundation/ZylCmd.h"
#include "tools/geometry3d/Point2DFrom3D.h"
#include "tools/geometry3d/Point3DFrom2D.h"

namespace zyl::geo3dtest {
namespace {

class ProjectionToolsTest : public Geometry3DFixture {
 protected:
  void SetUp() override {
    Geometry3DFixture::SetUp();
    // The camera 500 away from Src's plane z = 0, turned a little.
    src->Pose = PoseOf({12, -8, 25}, {15, -10, 500});
  }
  static XYf Point2D(TCustomCheckerTool& t, const char* name) {
    XYf p{kNaN, kNaN};
    bool v = false;
    t.GetPointValue(name, p, v);
    return p;
  }
  // The point of Src's frame at height z on the view line of a pixel, solved in Eigen.
  Eigen::Vector3d BackProject(XYf pix, double z) const {
    const float* m = src->Pose.m;
    Eigen::Matrix3d R;  // row form: c = p·R + t
    R << m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8];
    const Eigen::Vector3d t(m[9], m[10], m[11]), n((pix.x - 320) / 500.0, (pix.y - 240) / 500.0, 1);
    // p = (s·n − t)·R⁻¹ with p.z = z: linear in s.
    const Eigen::Matrix3d Ri = R.inverse();
    const Eigen::RowVector3d a = n.transpose() * Ri, b = t.transpose() * Ri;
    const double s = (z + b.z()) / a.z();
    return (s * a - b).transpose();
  }
};

TEST_F(ProjectionToolsTest, Point2DFrom3DIsWhereTheCameraSeesThePoint) {
  auto* t = Add<TPoint2DFrom3D>("P2");
  t->SetReference(src);
  const XYZf cases[] = {{0, 0, 0}, {40, -25, 0}, {-30, 12, 20}, {5, 5, -60}};
  for (XYZf p : cases) {
    t->Point3D->X->Constant = p.x;
    t->Point3D->Y->Constant = p.y;
    t->Point3D->Z->Constant = p.z;
    Run();
    ASSERT_TRUE(t->ReferenceValid) << Status(*t);
    const XYf pix = ProjectCv(p);
    // "2DPoint" is in Src's 2D system, which maps those pixels to it.
    EXPECT_TRUE(test::NearXY(ChildToPixPoint(*src, GlobalArrState, Point2D(*t, "2DPoint")), pix, 0.01));
    ASSERT_EQ(Vertices(*t, "2DPoint").size(), 1u);
    EXPECT_TRUE(test::NearXY(Vertices(*t, "2DPoint")[0], pix, 0.01));
    // 2D tools after it measure from the projected point.
    EXPECT_TRUE(test::NearXY(TransformXYf(pix, t->ChildSystem), {0, 0}, 1e-3));
    EXPECT_FALSE(t->ProvidedReferenceKinds.Kind3D);
  }
}

TEST_F(ProjectionToolsTest, Point2DFrom3DFromALinkOrWithoutCamera) {
  auto* other = Add<TSource3D>(TSource3D::ToolClassName, "Other");
  auto* t = Add<TPoint2DFrom3D>("P2");
  t->Source->Constant = 1;
  t->Point = PointRef("P4", "Other");
  // No Reference: false and no text.
  Run();
  EXPECT_FALSE(t->ReferenceValid);
  EXPECT_EQ(Status(*t), "");
  // A source that failed but left its values: they are converted all the same.
  t->SetReference(src);
  other->P[3] = {100, -50, 800};  // global: in front of the camera
  other->Runs = false;
  Run();
  ASSERT_TRUE(t->ReferenceValid) << Status(*t);
  const XYZf local = TransformXYZfM43f(other->P[3], InvertM43f(src->Pose));
  ASSERT_EQ(Vertices(*t, "2DPoint").size(), 1u);
  EXPECT_TRUE(test::NearXY(Vertices(*t, "2DPoint")[0], ProjectCv(local), 0.01));
  // An unresolved link: the text.
  t->Point = TVectorPointItem{};
  Run(*t);
  EXPECT_EQ(Status(*t), "Invalid input parameter");
}

TEST_F(ProjectionToolsTest, Point3DFrom2DCutsTheViewLineAtItsHeight) {
  auto* t = Add<TPoint3DFrom2D>("P3");
  t->SetReference(src);
  struct Case {
    XYf pix;
    float z;
  } cases[] = {{{320, 240}, 0}, {{100, 400}, 0}, {{600, 30}, 35}, {{250, 260}, -80}};
  for (const Case& c : cases) {
    t->Point->X->Constant = c.pix.x;
    t->Point->Y->Constant = c.pix.y;
    t->Point->Z->Constant = c.z;
    Run();
    ASSERT_TRUE(t->ReferenceValid) << Status(*t);
    EXPECT_TRUE(Near3(Point(*t, "Point"), F(BackProject(c.pix, c.z)), 1e-2));
    EXPECT_TRUE(Near3(FromOwn(*t, {0, 0, 0}), TransformXYZfM43f(F(BackProject(c.pix, c.z)), src->Pose), 1e-2));
    ASSERT_EQ(Vertices(*t, "Point").size(), 1u);
    EXPECT_TRUE(test::NearXY(Vertices(*t, "Point")[0], c.pix));
    EXPECT_EQ(CountItems(*t, "Description"), 1);
  }
  // Given in Src's 2D system, the point of its plane z = 0 is that point itself.
  t->Reference2D = src;
  t->Point->X->Constant = 12;
  t->Point->Y->Constant = -7;
  t->Point->Z->Constant = 0;
  Run();
  EXPECT_TRUE(Near3(Point(*t, "Point"), {12, -7, 0}, 1e-3));
  EXPECT_TRUE(Near3(FromOwn(*t, {0, 0, 0}), TransformXYZfM43f({12, -7, 0}, src->Pose), 1e-3));
}

TEST_F(ProjectionToolsTest, Point3DFrom2DStoresItsSystemAndTakesRoiPoints) {
  auto* t = Add<TPoint3DFrom2D>("P3");
  t->Reference2D = src;
  t->Point->Z->Constant = 4;
  t->Point->X->SetLinkedItem(list.FindResultItem("Src.N"));
  std::string xml = Save();
  Load(xml);
  t = dynamic_cast<TPoint3DFrom2D*>(list.FindTool("P3"));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Reference2D, src);
  EXPECT_TRUE(t->DependsOn(src));
  // A one-point ROI with the frame closed: x and y become constants, z stays.
  ASSERT_TRUE(test::RunCmd(*t, "SET;OBJECT=ROI;VALUE={(12.5;-3)}"));
  EXPECT_EQ(t->Point->X->LinkedItem(), nullptr);
  EXPECT_FLOAT_EQ(t->Point->X->Constant, 12.5f);
  EXPECT_FLOAT_EQ(t->Point->Y->Constant, -3);
  EXPECT_FLOAT_EQ(t->Point->Z->Constant, 4);
  // With the frame open the command presses its paste button.
  int pressed = 0;
  t->OnFramePasteRoi = [&] { ++pressed; };
  ASSERT_TRUE(test::RunCmd(*t, "SET;OBJECT=ROI;VALUE={(1;1)}"));
  EXPECT_EQ(pressed, 1);
  EXPECT_FLOAT_EQ(t->Point->X->Constant, 12.5f);
  // A system tool that stands after it, or none of that name, reads as pixels.
  std::string missing = xml;
  missing.replace(missing.find("Src", missing.find("3DReference")), 3, "Missing");
  Load(missing);
  t = dynamic_cast<TPoint3DFrom2D*>(list.FindTool("P3"));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Reference2D, nullptr);
  t->Reference2D = Add<TSource3D>(TSource3D::ToolClassName, "Later");
  Load(Save());
  t = dynamic_cast<TPoint3DFrom2D*>(list.FindTool("P3"));
  ASSERT_TRUE(t && list.FindTool("Later"));
  EXPECT_EQ(t->Reference2D, nullptr);
  errors.clear();
}

}  // namespace
}  // namespace zyl::geo3dtest
