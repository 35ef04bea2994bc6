// 3D template matching through the tool: a template imported from a region, found again after
// a known move by the grid search and ICP (translation, rotation and the reference on its
// axes), the grid's counts, template files, acceptance, and failures said.
#include <fstream>

#include "PointCloudFixture.h"
#include "platform/kravik/KravikInternal.h"
#include "platform/plenumo/PlenumoMatch3D.h"
#include "support/TempDir.h"
#include "tools/pointcloud/TemplateMatch3D.h"

namespace zyl::pc3dtest {
namespace {

class TemplateMatch3DTest : public PointCloudFixture {
 protected:
  // A bumpy patch around (0, 0, 50).
  static std::vector<XYZf> Patch(const Eigen::Matrix3d& R, const Eigen::Vector3d& t) {
    std::vector<XYZf> pts;
    for (int i = 0; i < 40; ++i)
      for (int j = 0; j < 30; ++j) {
        const double x = i - 20, y = (j - 15) * 0.8;
        const Eigen::Vector3d p(x, y, 50 + 3 * std::sin(x / 6) * std::cos(y / 5) + 0.05 * x * y);
        pts.push_back(F(R.transpose() * (p - Eigen::Vector3d(0, 0, 50)) + Eigen::Vector3d(0, 0, 50) + t));
      }
    return pts;
  }
  TTemplateMatch3D* Taught() {
    auto* t = Add<TTemplateMatch3D>("TM");
    t->ImportRoi.Center->Z->Constant = 50;
    t->Roi.Center->Z->Constant = 50;
    UseCloud(Patch(Eigen::Matrix3d::Identity(), Eigen::Vector3d::Zero()));
    t->ImportMode = true;
    Run();
    t->ImportMode = false;
    EXPECT_NE(t->ImportPoints(), nullptr);
    t->SetTemplate(t->ImportPoints());
    return t;
  }
};

TEST_F(TemplateMatch3DTest, FindsAKnownMove) {
  TTemplateMatch3D* t = Taught();
  ASSERT_NE(t->Template(), nullptr);
  EXPECT_EQ(MatrCols(t->Template()), 1200);
  // Moved by 10 along x and turned −10° about z (column form Rzᵀ) about the region's centre;
  // the grid's nearest
  // pose (turns are about the template's centroid) is close, ICP makes it exact.
  const Eigen::Matrix3d Rz = Eigen::AngleAxisd(10 * M_PI / 180, Eigen::Vector3d::UnitZ()).toRotationMatrix();
  const Eigen::Vector3d c0(0, 0, 50), shift(10, 0, 0);
  UseCloud(Patch(Rz, shift));
  t->ICPActive->Constant = true;
  Run();
  ASSERT_TRUE(t->ReferenceValid) << Status(*t);
  EXPECT_LT(Float(*t, "TMMinDist"), 0.5);
  EXPECT_LT(Float(*t, "ICPErr"), 1e-3);
  EXPECT_GT(Float(*t, "ICPIter"), 0);
  EXPECT_EQ(Float(*t, "TemplatePoints"), 1200);
  EXPECT_EQ(Float(*t, "ROIPoints"), 1200);
  // The tool's reference (TemplateRef the identity: the template's own coordinates, which are
  // the import region's) puts each template point on its moved place.
  for (int i : {0, 437, 1199}) {
    const XYZWVf q = matrRow<XYZWVf>(t->Template(), 0)[i];
    const Eigen::Vector3d moved = Rz.transpose() * Eigen::Vector3d(q.x, q.y, q.z) + c0 + shift;
    EXPECT_TRUE(Near3(FromOwn(*t, {q.x, q.y, q.z}), F(moved), 0.01)) << i;
  }
  // "Rotation": the turn that carried the template into the scene, in degrees.
  EXPECT_TRUE(Near3(Point(*t, "Rotation"), {0, 0, -10}, 0.05));
  EXPECT_EQ(ScenePointsOf("TM.Match").size(), 1200u);
}

TEST_F(TemplateMatch3DTest, GridCountsAndBothStagesOff) {
  auto* t = Add<TTemplateMatch3D>("TM");
  // Defaults: x and gamma from −20 to 20 by 10 (5 each), the others one position.
  const int expect[6] = {5, 1, 1, 1, 1, 5};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(t->GridCount(k), expect[k]) << k;
  t->End[0]->Constant = 25;  // range 45 by 10: Round(4.5) + 1 = 5
  EXPECT_EQ(t->GridCount(0), 5);
  t->End[0]->Constant = 35;  // Round(5.5) + 1 = 7
  EXPECT_EQ(t->GridCount(0), 7);
  t->Step[0]->Constant = 0;
  EXPECT_EQ(t->GridCount(0), 0);
  // With both stages off P is the identity: "Translation" is −t of TemplateRef.
  t->Step[0]->Constant = 10;
  UseCloud(Patch(Eigen::Matrix3d::Identity(), Eigen::Vector3d::Zero()));
  t->Roi.Center->Z->Constant = 50;
  t->SetTemplate(cloud);
  t->TemplateRef = M44f{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 3, -4, 1}};
  t->TMActive->Constant = false;
  Run();
  ASSERT_TRUE(t->ReferenceValid) << Status(*t);
  EXPECT_TRUE(Near3(Point(*t, "Translation"), {-2, -3, 4}, 1e-5));
  bool valid = true;
  Float(*t, "TMMinDist", &valid);
  EXPECT_FALSE(valid);
  Float(*t, "ICPErr", &valid);
  EXPECT_FALSE(valid);
  // A step that gives no position with the search on is refused before the search.
  t->TMActive->Constant = true;
  t->Step[5]->Constant = -1;
  Run();
  EXPECT_FALSE(t->ReferenceValid);
  EXPECT_NE(Status(*t).find("GStart, GEnd and GStep give no position"), std::string::npos) << Status(*t);
}

TEST_F(TemplateMatch3DTest, AcceptanceAndFailures) {
  TTemplateMatch3D* t = Taught();
  t->ActiveMaxTMDist->Constant = true;
  t->MaxTMDist->Constant = 0;  // equal to a perfect match's distance: passes
  Run();
  EXPECT_TRUE(t->ReferenceValid) << Status(*t);
  // A distant scene: the search's best distance is large and fails the limit; results stay.
  UseCloud(Patch(Eigen::Matrix3d::Identity(), {0, 0, 3}));
  t->MaxTMDist->Constant = 1;
  Run();
  EXPECT_FALSE(t->ReferenceValid);
  EXPECT_GT(Float(*t, "TMMinDist"), 1);
  // ICP on too few landmarks: the library's answer is read and reported, no pose published.
  t->ActiveMaxTMDist->Constant = false;
  t->ICPActive->Constant = true;
  t->MaxLandmarks->Constant = 2;
  Run();
  EXPECT_FALSE(t->ReferenceValid);
  EXPECT_EQ(Status(*t), "Invalid input parameter: MaxIterations or MaxLandmarks out of range");
  // Without a template the run fails without a message, the region's points counted.
  t->SetTemplate(nullptr);
  t->MaxLandmarks->Constant = 1000;
  Run();
  EXPECT_FALSE(t->ReferenceValid);
  EXPECT_EQ(Float(*t, "ROIPoints"), 1200);
  // A library missing its matching entry points says so.
  plenumo::TPlenumoEntries e = plenumo::LinkedEntries();
  e.icp = nullptr;
  plenumo::BindEntries(e);
  const std::string xml = Save();
  Load(xml);
  plenumo::Bind();
  Run();
  Expect("Plenumo DLL not found or too old");
}

TEST_F(TemplateMatch3DTest, StoredTemplateAndFiles) {
  TTemplateMatch3D* t = Taught();
  t->TemplateRef.m[12] = 7;
  Load(Save());
  t = dynamic_cast<TTemplateMatch3D*>(list.FindTool("TM"));
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t->Template(), nullptr);
  EXPECT_EQ(MatrCols(t->Template()), 1200);
  EXPECT_EQ(t->TemplateRef.m[12], 7);
  test::TTempDir dir("zyl_tm3d");
  std::string why;
  ASSERT_TRUE(pc3d::WriteXyzTemplate(t->Template(), dir / "t.xyz", &why)) << why;
  {
    std::ofstream(dir / "t.xyz", std::ios::app) << "\n\n";  // trailing empty lines
  }
  void* back = pc3d::ReadXyzTemplate(GlobalArrState, dir / "t.xyz");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(MatrCols(back), 1200);
  EXPECT_NEAR(matrRow<XYZWVf>(back, 0)[5].z, matrRow<XYZWVf>(t->Template(), 0)[5].z, 1e-6);
  kravik::_delArr(GlobalArrState, back);
  // An ".arr" file of "XYZf": fourth and fifth values 0.
  void* v = NewVecAlign(GlobalArrState, kravik::t::XYZf, 3);
  for (int i = 0; i < 3; ++i) vecData<XYZf>(v)[i] = {float(i), 1, 2};
  ASSERT_TRUE(pc3d::WriteArrTemplate(GlobalArrState, v, dir / "t.arr", &why)) << why;
  kravik::_delArr(GlobalArrState, v);
  back = pc3d::ReadArrTemplate(GlobalArrState, dir / "t.arr");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(MatrCols(back), 3);
  EXPECT_EQ(matrRow<XYZWVf>(back, 0)[2].x, 2);
  EXPECT_EQ(matrRow<XYZWVf>(back, 0)[2].w, 0);
  kravik::_delArr(GlobalArrState, back);
  EXPECT_EQ(pc3d::ReadXyzTemplate(GlobalArrState, dir / "none.xyz"), nullptr);
  std::ofstream(dir / "bad.xyz") << "1 2\n";
  EXPECT_EQ(pc3d::ReadXyzTemplate(GlobalArrState, dir / "bad.xyz"), nullptr);
  // One line that is no point does not cost the others.
  std::ofstream(dir / "mixed.xyz") << "1 2 3\nnot a point\n4 5 6 extra\n";
  back = pc3d::ReadXyzTemplate(GlobalArrState, dir / "mixed.xyz");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(MatrCols(back), 2);
  EXPECT_EQ(matrRow<XYZWVf>(back, 0)[1].z, 6);
  kravik::_delArr(GlobalArrState, back);
}

// A template file holding a tree of arrays is no template, and nothing of it stays; a point
// vector file leaves only its template row.
TEST_F(TemplateMatch3DTest, TreeTemplateFilesAreFreedWhole) {
  ArrState s = GlobalArrState;
  test::TTempDir dir("zyl_tm3d_tree");
  void* tree = kravik::_newVecAlign(s, kravik::t::arr, 2, 2, 0);
  static_cast<void**>(tree)[0] = kravik::_newVecAlign(s, kravik::t::XYZf, 3, 3, 0);
  static_cast<void**>(tree)[1] = kravik::_newMatrAlign(s, kravik::t::Float, 2, 2, 0);
  ASSERT_TRUE(SaveArr(s, tree, dir / "tree.arr"));
  kravik::_delArrTree(s, tree);
  const long before = kravik::detail::liveArrays();
  for (int i = 0; i < 100; ++i) EXPECT_EQ(pc3d::ReadArrTemplate(s, dir / "tree.arr"), nullptr);
  EXPECT_EQ(kravik::detail::liveArrays(), before);
  void* v = NewVecAlign(s, kravik::t::XYZf, 3);
  std::string why;
  ASSERT_TRUE(pc3d::WriteArrTemplate(s, v, dir / "v.arr", &why)) << why;
  kravik::_delArr(s, v);
  const long base = kravik::detail::liveArrays();
  void* back = pc3d::ReadArrTemplate(s, dir / "v.arr");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(kravik::detail::liveArrays(), base + 1);
  kravik::_delArr(s, back);
}

}  // namespace
}  // namespace zyl::pc3dtest
