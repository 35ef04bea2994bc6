// The 3D calibration tool: no calibration, no results; a calibration's reference pose, focal
// length and pixel size as results; pixels mapped through the lens model onto the target and
// back; the older array layout and a reference index that names no pose; and the image list
// and calibration kept through the stored configuration.
#include "Geometry3DFixture.h"
#include "platform/kravik/KravikCalib.h"
#include "tools/geometry3d/Calibrator3D.h"

namespace zyl::geo3dtest {
namespace {

using geo3d::PoseRotation;
using geo3d::TLensCalibration;

class Calibrator3DTest : public Geometry3DFixture {
 protected:
  // A camera with distortion: f = 1000 (aspect 1.02, skew 0.01), principal point (330, 250).
  TLensCalibration Lens(int referenceIndex = 1) const {
    TLensCalibration c;
    const double F[5] = {1000, 980, -9.8, 330, 250}, D[5] = {-0.2, 0.05, 0, 0.001, -0.002};
    std::copy(F, F + 5, c.F);
    std::copy(D, D + 5, c.D);
    c.Range = {{-1, -1}, {1, 1}};
    c.Tolerance = 1e-5f;
    c.Poses = {{PoseRotation(PoseOf({10, 0, 0}, {0, 0, 0})), {-50, -40, 600}},
               {PoseRotation(PoseOf({-15, 20, 5}, {0, 0, 0})), {-60, -30, 500}}};
    c.ReferenceIndex = referenceIndex;
    return c;
  }
  // Where the lens shows a point of the target in the pose (p·R + t, then D, then F).
  static XYf Seen(const TLensCalibration& c, const Pose3f& pose, XYf target) {
    const XYZf p = AddXYZf(XYZfMulM33f({target.x, target.y, 0}, pose.r), pose.t);
    const double u = p.x / p.z, v = p.y / p.z, r2 = u * u + v * v;
    const double t = 1 + r2 * (c.D[0] + r2 * (c.D[1] + r2 * c.D[2]));
    const double x = t * u + 2 * c.D[3] * u * v + c.D[4] * (r2 + 2 * u * u);
    const double y = t * v + 2 * c.D[4] * u * v + c.D[3] * (r2 + 2 * v * v);
    return {static_cast<float>(c.F[0] * x + c.F[2] * y + c.F[3]), static_cast<float>(c.F[1] * y + c.F[4])};
  }
  static void* Grey(int rows, int cols, uint8_t v) {
    void* m = kravik::_newMatrAlign(GlobalArrState, kravik::t::uint8, rows, cols, 0);
    kravik::_unchainArr(GlobalArrState, m);
    for (int r = 0; r < rows; ++r) std::fill(matrRow<uint8_t>(m, r), matrRow<uint8_t>(m, r) + cols, v);
    return m;
  }
};

TEST_F(Calibrator3DTest, WithoutACalibrationThereAreNoResults) {
  auto* t = Add<TCalibrator3D>("Cal");
  EXPECT_FALSE(Run(*t));
  bool valid = true;
  Float(*t, "FocalLength", &valid);
  EXPECT_FALSE(valid);
}

TEST_F(Calibrator3DTest, TheCalibrationGivesTheReferencePoseAndTheResults) {
  auto* t = Add<TCalibrator3D>("Cal");
  const TLensCalibration lens = Lens();
  t->FocalLength->Constant = 1000;
  t->CCDPix->Constant = 7;
  t->RMS->Constant = 0.12f;
  t->U0->Constant = 330;
  // The first image's p1 and p3 at two target points 100 apart in both directions.
  auto e = std::make_unique<TSaveData>();
  e->P[0] = Seen(lens, lens.Poses[1], {0, 0});
  e->P[2] = Seen(lens, lens.Poses[1], {100, 100});
  t->Images.Items.push_back(std::move(e));
  t->SetOwnCalibration(geo3d::NewLensCalibration(GlobalArrState, lens));
  ASSERT_TRUE(kravik::isLensCalibration(t->OwnCalibrationArray()));
  ASSERT_TRUE(Run(*t));
  EXPECT_NEAR(Float(*t, "FocalLength"), 7, 1e-6);
  EXPECT_NEAR(Float(*t, "RMS"), 0.12, 1e-6);
  EXPECT_NEAR(Float(*t, "u0"), 330, 1e-6);
  EXPECT_TRUE(Near3(Point(*t, "Position"), {-60, -30, 500}, 1e-4));
  EXPECT_TRUE(Near3(Point(*t, "Angle"), {-15, 20, 5}, 1e-3));
  // Pixels through the lens onto the target of the reference image, and back.
  for (XYf target : {XYf{0, 0}, XYf{120, 30}, XYf{-40, 90}}) {
    const XYf pix = Seen(lens, lens.Poses[1], target);
    const XYf back = PixToChildPoint(*t, GlobalArrState, pix);
    EXPECT_NEAR(back.x, target.x, 1e-3);
    EXPECT_NEAR(back.y, target.y, 1e-3);
    const XYf again = ChildToPixPoint(*t, GlobalArrState, target);
    EXPECT_NEAR(again.x, pix.x, 1e-3);
    EXPECT_NEAR(again.y, pix.y, 1e-3);
  }
  XYf size{};
  bool valid = false;
  t->GetPointValue("PixelSize", size, valid);
  const XYf d = SubXYf(t->Images.Items[0]->P[2], t->Images.Items[0]->P[0]);
  EXPECT_NEAR(size.x, 100 / d.x, 1e-4);
  EXPECT_NEAR(size.y, 100 / d.y, 1e-4);
  // On a point cloud its own axes are drawn into the scene; the scene always gets the
  // incoming axes too, but the calibrator declares no items for them, so they stay hidden.
  UseCloud({{0, 0, 0}, {1, 1, 1}});
  ASSERT_TRUE(Run(*t));
  EXPECT_FALSE(scene.Named("Cal.ChildAxis3D.X").empty());
  const auto incoming = scene.Named("Cal.ReferenceAxis3D.X");
  ASSERT_EQ(incoming.size(), 1u);
  EXPECT_FALSE(incoming[0]->visible);
}

TEST_F(Calibrator3DTest, OlderLayoutsAndReferenceIndicesThatNameNoPose) {
  auto* t = Add<TCalibrator3D>("Cal");
  t->FocalLength->Constant = 1000;
  t->CCDPix->Constant = 5;
  // Eleven children: pose 0 and 7 µm pixels.
  void* c = geo3d::NewLensCalibration(GlobalArrState, Lens());
  kravik::_delArrTree(GlobalArrState, vecData<void*>(c)[12]);
  kravik::_delArrTree(GlobalArrState, vecData<void*>(c)[11]);
  SetVecLength(c, 11);
  t->SetOwnCalibration(c);
  ASSERT_TRUE(Run(*t));
  EXPECT_NEAR(Float(*t, "FocalLength"), 7, 1e-6);
  EXPECT_TRUE(Near3(Point(*t, "Position"), {-50, -40, 600}, 1e-4));
  for (int ref : {2, -1}) {
    t->SetOwnCalibration(geo3d::NewLensCalibration(GlobalArrState, Lens(ref)));
    EXPECT_FALSE(Run(*t)) << ref;
  }
}

TEST_F(Calibrator3DTest, StoredConfigurationKeepsTheImagesAndTheCalibration) {
  auto* t = Add<TCalibrator3D>("Cal");
  for (int i = 0; i < 3; ++i) {
    auto e = std::make_unique<TSaveData>();
    e->Image = Grey(6 + i, 8, static_cast<uint8_t>(40 * i));
    e->Active = i != 1;
    e->Picked = e->Good = i != 2;
    e->NRows = 5 + i;
    e->NCols = 7;
    e->OrigIx = i;
    for (int k = 0; k < 4; ++k) e->P[k] = {float(10 * k + i), float(k - i) / 4};
    if (i != 2) {
      e->HasCorners = true;
      e->Qs = {{1.5f, 2}, {3, 4.25f}};
      e->Qi = {0, float(8 + i)};
      e->HasResLines = true;
      e->ResLines = {{{1.5f, 2}, {0.01f, -0.02f}}, {{3, 4.25f}, {0, 0.5f}}};
    }
    t->Images.Items.push_back(std::move(e));
  }
  t->Images.HasDistLines = true;
  t->Images.DistLines = {{{0, 0}, {0.1f, 0.2f}}};
  t->SetOwnCalibration(geo3d::NewLensCalibration(GlobalArrState, Lens()));
  t->GridSizeOdd->Constant = 12.5f;
  t->FocalModelIndex->Constant = 2;
  const std::string xml = Save();
  Load(xml);
  auto* u = dynamic_cast<TCalibrator3D*>(list.FindTool("Cal"));
  ASSERT_NE(u, nullptr);
  ASSERT_EQ(u->Images.Items.size(), 3u);
  EXPECT_TRUE(u->Images.HasDistLines);
  EXPECT_FLOAT_EQ(u->Images.DistLines[0].d.y, 0.2f);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TSaveData& e = *u->Images.Items[i];
    EXPECT_EQ(e.Active, i != 1);
    EXPECT_EQ(e.Picked, i != 2);
    EXPECT_EQ(e.Good, i != 2);
    EXPECT_EQ(e.NRows, 5 + i);
    EXPECT_EQ(e.OrigIx, i);
    EXPECT_FLOAT_EQ(e.P[3].x, 30.f + i);
    EXPECT_FLOAT_EQ(e.P[3].y, float(3 - i) / 4);
    ASSERT_TRUE(e.Image);
    EXPECT_EQ(MatrRows(e.Image), 6 + i);
    EXPECT_EQ(matrRow<uint8_t>(e.Image, 2)[3], 40 * i);
    EXPECT_EQ(e.HasCorners, i != 2);
    EXPECT_EQ(e.HasResLines, i != 2);
    if (i != 2) {
      EXPECT_FLOAT_EQ(e.Qs[1].y, 4.25f);
      EXPECT_FLOAT_EQ(e.Qi[1], 8.f + i);
      EXPECT_FLOAT_EQ(e.ResLines[0].d.y, -0.02f);
    }
  }
  EXPECT_FLOAT_EQ(u->GridSizeOdd->Value(), 12.5f);
  EXPECT_EQ(u->FocalModelIndex->Value(), 2);
  ASSERT_TRUE(kravik::isLensCalibration(u->OwnCalibrationArray()));
  EXPECT_DOUBLE_EQ(vecData<double>(vecData<void*>(u->OwnCalibrationArray())[1])[0], 1000);
  EXPECT_EQ(Save(), xml);
  // Every section up to "Count" is read: one that is missing gives an entry without an
  // image, and the entries after it are still read.
  {
    std::string text = u->Images.ToText();
    size_t at = 0;
    int renamed = 0;
    while ((at = text.find("image1", at)) != std::string::npos) {
      text.replace(at, 6, "gone_1");
      ++renamed;
    }
    ASSERT_GT(renamed, 0);
    TSaveDataList gap;
    gap.FromText(text);
    ASSERT_EQ(gap.Items.size(), 3u);
    EXPECT_FALSE(gap.Items[1]->Image);
    ASSERT_TRUE(gap.Items[2]->Image);
    EXPECT_EQ(MatrRows(gap.Items[2]->Image), 8);
  }
  // A damaged image list reads as an empty list.
  u->Images.FromText("<not a document");
  EXPECT_TRUE(u->Images.Items.empty());
}

}  // namespace
}  // namespace zyl::geo3dtest
