// Principal axes, connected pieces, model differences and picked parts: their results on
// drawn clouds, object handles between the tools, and what they refuse.
#include <fstream>

#include "PointCloudFixture.h"
#include "platform/plenumo/PlenumoStl.h"
#include "support/TempDir.h"
#include "tools/pointcloud/ConnectedComponents3D.h"
#include "tools/pointcloud/Difference3D.h"
#include "tools/pointcloud/ImagePicker3D.h"
#include "tools/pointcloud/PCA3D.h"

namespace zyl::pc3dtest {
namespace {

class AnalysisToolsTest : public PointCloudFixture {
 protected:
  void UseDestination() { AddSlot("out"); }
  const void* OutArray() { return ImageArray("out"); }
};

TEST_F(AnalysisToolsTest, PrincipalAxesOfALineAndOfATurnedSlab) {
  std::vector<XYZf> line;
  for (int i = 0; i < 41; ++i) line.push_back({float(i - 20), float(i - 20) * 0.5f, 3});
  UseCloud(line);
  auto* t = Add<TPCA3D>("PCA");
  Run();
  ASSERT_TRUE(t->ReferenceValid) << Status(*t);
  EXPECT_TRUE(Near3(Point(*t, "Center"), {0, 0, 3}, 1e-4));
  EXPECT_GT(Float(*t, "Eigenvalue1"), 100);
  EXPECT_NEAR(Float(*t, "Eigenvalue2"), 0, 1e-3);
  EXPECT_NEAR(Float(*t, "Eigenvalue3"), 0, 1e-3);
  EXPECT_TRUE(Near3(Point(*t, "Eigenvector1"), UnitXYZf({1, 0.5f, 0}), 1e-4));
  EXPECT_EQ(Float(*t, "PointCount"), 41);
  // Decimation 2 on an unordered cloud: every 4th of the first 40 points (41 div 4 = 10).
  t->Roi.Decimation->Constant = 2;
  Run();
  ASSERT_TRUE(t->ReferenceValid) << Status(*t);
  EXPECT_EQ(Float(*t, "PointCount"), 10);
  t->Roi.Decimation->Constant = 1;
  // A slab turned 30° about z at (5, 5, 0) in a turned region: the own reference's x axis
  // along the slab's long side, at its centre; the centre in the result frame (global).
  const Eigen::Matrix3d Rz = Eigen::AngleAxisd(30 * M_PI / 180, Eigen::Vector3d::UnitZ()).toRotationMatrix();
  std::vector<XYZf> slab;
  for (int i = 0; i < 61; ++i)
    for (int j = 0; j < 21; ++j) slab.push_back(F(Rz * Eigen::Vector3d(i - 30, (j - 10) * 0.5, 0) + Eigen::Vector3d(5, 5, 0)));
  UseCloud(slab);
  t->Roi.Center->X->Constant = 5;
  t->Roi.Center->Y->Constant = 5;
  t->Roi.Angle->Z->Constant = 30;
  Run();
  ASSERT_TRUE(t->ReferenceValid) << Status(*t);
  EXPECT_TRUE(Near3(Point(*t, "Center"), {5, 5, 0}, 1e-3));
  EXPECT_TRUE(Near3(FromOwn(*t, {0, 0, 0}), {5, 5, 0}, 1e-3));
  const XYZf ax = SubXYZf(FromOwn(*t, {1, 0, 0}), FromOwn(*t, {0, 0, 0}));
  EXPECT_NEAR(std::fabs(ax.x * std::cos(M_PI / 6) + ax.y * std::sin(M_PI / 6)), 1, 1e-4);
  // The eigenvectors are in region coordinates: along its x.
  EXPECT_NEAR(std::fabs(Point(*t, "Eigenvector1").x), 1, 1e-4);
  EXPECT_EQ(scene.Named("PCA.Eigenvectors").size(), 3u);
  // Nothing in the region: fails without a message.
  t->Roi.Center->Z->Constant = 500;
  Run();
  EXPECT_FALSE(t->ReferenceValid);
  EXPECT_EQ(Status(*t), "");
}

// Nine square patches on an ordered grid, apart; the size limits, the eight kept subsets and
// their handles, then the difference and the picker by handle.
TEST_F(AnalysisToolsTest, PiecesHandlesDifferenceAndPicker) {
  const int rows = 30, cols = 30;
  UseOrdered(rows, cols, [](int r, int c) -> XYZf {
    const bool gap = r % 10 >= 8 || c % 10 >= 8;  // 8 × 8 patches, gaps of 2 (far away)
    return {float(c), float(r), gap ? 1000.0f + r * 50 + c * 7 : float((r / 10) * 3 + c / 10)};
  });
  UseDestination();
  auto* cc = Add<TConnectedComponents3D>("CC");
  cc->Roi.Center->X->Constant = 15;
  cc->Roi.Center->Y->Constant = 15;
  cc->Roi.Size->Z->Constant = 100;
  cc->MinSizeCC->Constant = 64;
  cc->MaxSizeCC->Constant = 64;
  cc->DiffThreshold->Constant = 1.5f;
  Run();
  ASSERT_TRUE(cc->ReferenceValid) << Status(*cc);
  EXPECT_EQ(Float(*cc, "Components"), 9);
  EXPECT_EQ(Float(*cc, "Points"), rows * cols);
  EXPECT_EQ(Float(*cc, "FilteredPoints"), 9 * 64);  // the gap points lie above the box
  for (int n = 1; n <= 8; ++n) {
    EXPECT_EQ(Float(*cc, TCustomCheckerTool::IndexedName("Points", n)), 64) << n;
    const XYZf size = Point(*cc, TCustomCheckerTool::IndexedName("Size", n));
    // A flat square: two sides of 7 and about 0 across, in the order of the axes.
    EXPECT_NEAR(std::max(size.x, size.y), 7, 1e-3) << n;
    EXPECT_NEAR(size.z, 0, 1e-3) << n;
    EXPECT_NE(cc->KeptSubset(n), nullptr);
  }
  bool valid = true;
  Float(*cc, "Subset[9]", &valid);
  EXPECT_FALSE(valid);  // no ninth result
  // Pieces beyond the limits only count.
  cc->MinSizeCC->Constant = 10;
  cc->MaxSizeCC->Constant = 63;
  Run();
  EXPECT_FALSE(cc->ReferenceValid);
  EXPECT_EQ(Float(*cc, "PointsLargeObjects"), 9 * 64);
  cc->MinSizeCC->Constant = 64;
  cc->MaxSizeCC->Constant = 64;
  Run();
  ASSERT_TRUE(cc->ReferenceValid);
  EXPECT_GT(Float(*cc, "Subset[1]"), 0);
  const XYZf c1 = Point(*cc, "Center[1]");

  // A model: the plane z = c1.z − 0.5 below piece 1 (two big triangles).
  test::TTempDir dir("zyl_diff");
  list.BasePath = dir.str();
  plenumo::TStlModel m;
  const float z = c1.z - 0.5f;
  m.Triangles.push_back({XYZf{-100, -100, z}, XYZf{100, -100, z}, XYZf{100, 100, z}});
  m.Triangles.push_back({XYZf{-100, -100, z}, XYZf{100, 100, z}, XYZf{-100, 100, z}});
  std::string error;
  ASSERT_TRUE(plenumo::WriteStl(dir / "floor.stl", m, false, error)) << error;
  auto* diff = Add<TDifference3D>("Diff");
  diff->STLFile->Constant = "floor.stl";
  diff->Destination->Constant = "out";
  diff->Subset->SetLinkedItem(cc->Results().FindItem("Subset[1]"));  // the handle of each run
  Run();
  ASSERT_TRUE(diff->ReferenceValid) << Status(*diff);
  const void* out = OutArray();
  ASSERT_NE(out, nullptr);
  int grey128 = 0, black = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const uint8_t g = matrRow<uint8_t>(out, r)[c];
      grey128 += g == 128;  // 0.5 of MaxDiff 1: 127.5 rounds to 128
      black += g == 0;
    }
  EXPECT_EQ(grey128, 64);  // only the piece's points are measured
  EXPECT_EQ(black, rows * cols - 64);
  // A stored constant handle names the same piece after the next run.
  const double handle = Float(*cc, "Subset[1]");
  diff->Subset->SetLinkedItem(nullptr);
  diff->Subset->Constant = static_cast<int>(handle);
  Run();
  EXPECT_EQ(Float(*cc, "Subset[1]"), handle);
  ASSERT_TRUE(diff->ReferenceValid) << Status(*diff);
  // A handle that names no kept subset never reaches the library.
  diff->Subset->SetLinkedItem(nullptr);
  diff->Subset->Constant = 987654;
  Run();
  EXPECT_FALSE(diff->ReferenceValid);
  EXPECT_EQ(Status(*diff), "Subset 987654 is no subset kept by a ConnectedComponents3D tool");
  // A model outside the configuration's folder is refused.
  diff->Subset->Constant = 0;
  diff->STLFile->Constant = "../floor.stl";
  Run();
  EXPECT_FALSE(diff->ReferenceValid);
  EXPECT_NE(Status(*diff).find("Invalid input parameter: STLFile"), std::string::npos) << Status(*diff);
  EXPECT_EQ(OutArray(), nullptr);  // the destination was emptied first
  // The picker by handle: the piece's 64 points, as they are.
  diff->STLFile->Constant = "floor.stl";
  auto* pick = Add<TImagePicker3D>("Pick");
  pick->Subset->SetLinkedItem(cc->Results().FindItem("Subset[1]"));
  pick->Destination->Constant = "out";
  Run();
  ASSERT_TRUE(pick->ReferenceValid) << Status(*pick);
  EXPECT_EQ(Float(*pick, "PointCount"), 64);
  const void* picked = OutArray();
  ASSERT_TRUE(IsMatrixArray(picked));
  EXPECT_EQ(MatrRows(picked), 1);
  EXPECT_EQ(MatrCols(picked), 64);
  EXPECT_EQ(matrRow<XYZWVf>(picked, 0)[0].w, 1);  // all five values
}

TEST_F(AnalysisToolsTest, DifferenceGreyValues) {
  // Points at 0.5, 1, 2 from the plane z = 0 and one invalid point: 128, 255, 255 and 0.
  const float zs[4] = {0.5f, 1, 2, std::nanf("")};
  UseOrdered(1, 4, [&](int, int c) { return XYZf{float(c), 0, zs[c]}; });
  UseDestination();
  test::TTempDir dir("zyl_diff");
  list.BasePath = dir.str();
  plenumo::TStlModel m;
  m.Triangles.push_back({XYZf{-10, -10, 0}, XYZf{10, -10, 0}, XYZf{10, 10, 0}});
  m.Triangles.push_back({XYZf{-10, -10, 0}, XYZf{10, 10, 0}, XYZf{-10, 10, 0}});
  std::string error;
  ASSERT_TRUE(plenumo::WriteStl(dir / "m.stl", m, true, error));
  auto* diff = Add<TDifference3D>("Diff");
  diff->STLFile->Constant = "m.stl";
  diff->Destination->Constant = "out";
  Run();
  ASSERT_TRUE(diff->ReferenceValid) << Status(*diff);
  const uint8_t expect[4] = {128, 255, 255, 0};
  for (int c = 0; c < 4; ++c) EXPECT_EQ(matrRow<uint8_t>(OutArray(), 0)[c], expect[c]) << c;
  // The model's pose: lifted by 0.5 the first point lies on it.
  diff->Center->Z->Constant = 0.5f;
  Run();
  EXPECT_EQ(matrRow<uint8_t>(OutArray(), 0)[0], 0);  // distance 0 → grey 0
  EXPECT_EQ(matrRow<uint8_t>(OutArray(), 0)[1], 128);
  EXPECT_TRUE(scene.Named("Diff.Model").empty());  // a binary file is not drawn
  // A malformed model is refused with the reader's message.
  std::ofstream(dir / "bad.stl") << "solid x\nfacet normal 0 0 1\n";
  diff->STLFile->Constant = "bad.stl";
  Run();
  EXPECT_FALSE(diff->ReferenceValid);
  Expect("EXCEPTION: STL line 2: file ends where \"outer\" was expected");
  // MaxDiff 0 would divide by zero.
  diff->STLFile->Constant = "m.stl";
  diff->MaxDiff->Constant = 0;
  Run();
  EXPECT_EQ(Status(*diff), "Invalid input parameter: MaxDiff must be above 0");
}

TEST_F(AnalysisToolsTest, PickerByRegion) {
  // The whole cloud by handle 0, in row order.
  UseOrdered(48, 64, [](int r, int c) { return XYZf{float(c), float(r), 30}; });
  UseDestination();
  auto* pick = Add<TImagePicker3D>("Pick");
  pick->Destination->Constant = "out";
  Run();
  ASSERT_TRUE(pick->ReferenceValid) << Status(*pick);
  ASSERT_EQ(MatrCols(OutArray()), 48 * 64);
  EXPECT_EQ(matrRow<XYZWVf>(OutArray(), 0)[64 + 3].x, 3);
  EXPECT_EQ(matrRow<XYZWVf>(OutArray(), 0)[64 + 3].y, 1);
  // By a box at (10, 20, 30) turned 90° about z, aligned: the centre point comes out at 0.
  pick->ROIKind->Constant = 1;
  pick->Roi.Center->X->Constant = 10;
  pick->Roi.Center->Y->Constant = 20;
  pick->Roi.Center->Z->Constant = 30;
  pick->Roi.Angle->Z->Constant = 90;
  pick->Roi.Size->X->Constant = 10.5f;
  pick->Roi.Size->Y->Constant = 4.5f;
  pick->Roi.Size->Z->Constant = 1;
  pick->AlignToROI->Constant = true;
  Run();
  ASSERT_TRUE(pick->ReferenceValid) << Status(*pick);
  EXPECT_TRUE(Near3(Point(*pick, "Rotation"), {0, 0, -90}, 0));
  EXPECT_TRUE(Near3(Point(*pick, "Translation"), {-10, -20, -30}, 0));
  EXPECT_EQ(Float(*pick, "PointCount"), 5 * 11);  // x 10 ± 2 (the box's y), y 20 ± 5 (its x)
  bool centre = false;
  for (int i = 0; i < MatrCols(OutArray()); ++i) {
    const XYZWVf q = matrRow<XYZWVf>(OutArray(), 0)[i];
    centre = centre || (std::fabs(q.x) < 1e-4 && std::fabs(q.y) < 1e-4 && std::fabs(q.z) < 1e-4);
    EXPECT_LE(std::fabs(q.x), 5.25f);
  }
  EXPECT_TRUE(centre);
  // Not aligned: cloud coordinates; decimation 2 takes the even rows 16 … 24 and columns
  // 8 … 12 of the box.
  pick->AlignToROI->Constant = false;
  pick->Roi.Decimation->Constant = 2;
  Run();
  ASSERT_TRUE(pick->ReferenceValid);
  EXPECT_EQ(Float(*pick, "PointCount"), 5 * 3);
  EXPECT_NEAR(matrRow<XYZWVf>(OutArray(), 0)[0].z, 30, 1e-4);
  // Decimation 0 is refused; an XYZf cloud is no input.
  pick->Roi.Decimation->Constant = 0;
  Run();
  EXPECT_EQ(Status(*pick), "Invalid input parameter: Decimation below 1");
}

}  // namespace
}  // namespace zyl::pc3dtest
