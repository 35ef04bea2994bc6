// Plane-pair matching through the tool: a template imported from a region of a crease,
// normalised with the editor's bounds, found on a moved crease with its pose; the match
// limits, the checks of the input and the stored template; template files.
#include <fstream>

#include "PointCloudFixture.h"
#include "platform/plenumo/PlenumoBinding.h"
#include "support/TempDir.h"
#include "tools/pointcloud/MaMa3D.h"

namespace zyl::pc3dtest {
namespace {

const double kTan = std::tan(30 * M_PI / 180);

class MaMa3DTest : public PointCloudFixture {
 protected:
  // A crease: z = 0 before column `at`, rising at 30° after (one unit a grid step).
  void UseCrease(double at, const Eigen::Matrix3d& R = Eigen::Matrix3d::Identity(),
                 const Eigen::Vector3d& t = Eigen::Vector3d::Zero()) {
    UseOrdered(90, 110, [&](int r, int c) {
      return F(R * Eigen::Vector3d(c, r, c < at ? 0.0 : (c - at) * kTan) + t);
    });
  }
  // Imports the template around the crease at column 50 and teaches it as the editor does.
  TMaMa3D* Taught() {
    UseCrease(50);
    auto* t = Add<TMaMa3D>("MaMa");
    t->ImportRoi.Center->X->Constant = 50;
    t->ImportRoi.Center->Y->Constant = 40;
    t->ImportRoi.Size->X->Constant = 32;
    t->ImportRoi.Size->Y->Constant = 16;
    t->ImportMode = true;
    Run();
    t->ImportMode = false;
    EXPECT_TRUE(t->ReferenceValid) << Status(*t);
    const std::vector<XYZf> raw = pc3d::VecToXYZf(t->ImportPoints()), rawN = pc3d::VecToXYZf(t->ImportNormals());
    EXPECT_GT(raw.size(), 300u);
    pc3d::TPlanePairTemplate tmpl;
    // Reference point 8 before the crease, search point 8 after it (import centre at the crease).
    EXPECT_TRUE(pc3d::NormalisePlanePairs(raw, rawN, {-8, 0, -50 * 0.0f}, {8, 0, float(8 * kTan)}, {}, tmpl));
    t->SetTemplateArray(TMaMa3D::kRawPoints, t->ImportPoints());
    t->SetTemplateArray(TMaMa3D::kRawNormals, t->ImportNormals());
    void* up = NewVecAlign(GlobalArrState, kravik::t::XYZf, static_cast<int>(tmpl.Points.size()));
    void* un = NewVecAlign(GlobalArrState, kravik::t::XYZf, static_cast<int>(tmpl.Normals.size()));
    std::copy(tmpl.Points.begin(), tmpl.Points.end(), vecData<XYZf>(up));
    std::copy(tmpl.Normals.begin(), tmpl.Normals.end(), vecData<XYZf>(un));
    t->SetTemplateArray(TMaMa3D::kUsedPoints, up);
    t->SetTemplateArray(TMaMa3D::kUsedNormals, un);
    kravik::_delArr(GlobalArrState, up);
    kravik::_delArr(GlobalArrState, un);
    pc3d::StoreSearchBounds(*t, tmpl);
    t->Epsilon->Constant = 0.3f;
    t->KillRadius->Constant = 12;
    t->MinMatchRatio->Constant = 80;
    t->MaxNoDataRatio->Constant = 20;
    t->MaxOverlapRatio->Constant = 10;
    t->MaxUnderlapRatio->Constant = 10;
    t->MaxSeconds->Constant = 0;
    return t;
  }
};

TEST_F(MaMa3DTest, FindsTheTaughtCreaseMovedAndTurned) {
  TMaMa3D* t = Taught();
  // On the taught crease first: the template's own axes there.
  t->Size->X->Constant = t->Size->Y->Constant = 400;
  Run();
  ASSERT_TRUE(t->ReferenceValid) << Status(*t);
  auto rotation = [&](int k) {
    const XYZf a = Point(*t, "Angle[" + std::to_string(k) + "]");
    const M33f r = RotationM33fXYZ(DegToRadXYZf(a), false);
    Eigen::Matrix3d m;
    for (int i = 0; i < 9; ++i) m(i / 3, i % 3) = r.m[i];
    return m;
  };
  const Eigen::Matrix3d taught = rotation(1);
  const Eigen::Matrix3d Rz = Eigen::AngleAxisd(20 * M_PI / 180, Eigen::Vector3d::UnitZ()).toRotationMatrix();
  UseCrease(60, Rz, {5, -3, 2});
  Run();
  ASSERT_TRUE(t->ReferenceValid) << Status(*t);
  const double n = Float(*t, "MatchCount");
  ASSERT_GE(n, 2);
  EXPECT_EQ(Float(*t, "MatchCountRaw"), n);
  EXPECT_GT(Float(*t, "TemplatePoints0"), Float(*t, "TemplatePoints") - 1);
  for (int k = 1; k <= std::min(3.0, n); ++k) {
    const std::string s = "[" + std::to_string(k) + "]";
    EXPECT_GT(Float(*t, "Quality" + s), 900) << k;
    EXPECT_GT(Float(*t, "MatchPercent" + s), 80) << k;
    // Turned 20° about z (row form: the taught axes times Rzᵀ); the reference point 8 before
    // the moved crease.
    EXPECT_LT(Eigen::AngleAxisd(rotation(k) * (taught * Rz.transpose()).transpose()).angle() * 180 / M_PI, 1) << k;
    const Eigen::Vector3d pos = E(Point(*t, "Position" + s)) - Eigen::Vector3d(5, -3, 2);
    const Eigen::Vector3d local = Rz.transpose() * pos;
    EXPECT_NEAR(local.x(), 52, 0.3) << k;
    EXPECT_NEAR(local.z(), 0, 0.3) << k;
  }
  EXPECT_FALSE(scene.Named("MaMa.Match[01]").empty());
  // The own reference on the first match: its origin at Position[1] (no Reference, no tilt).
  EXPECT_TRUE(Near3(FromOwn(*t, {0, 0, 0}), Point(*t, "Position[1]"), 1e-3));
  // Limits: at most two matches; a quality above every match leaves none.
  t->ActiveMaxMatches->Constant = true;
  t->MaxMatches->Constant = 2;
  Run();
  EXPECT_EQ(Float(*t, "MatchCount"), 2);
  EXPECT_EQ(Float(*t, "MatchCountRaw"), n);
  t->ActiveMinQuality->Constant = true;
  t->MinQuality->Constant = 2000;
  Run();
  EXPECT_FALSE(t->ReferenceValid);
  EXPECT_EQ(Float(*t, "MatchCount"), 0);
}

// A plane-pair search that leaves an error in the tool's array state: its matches come, but
// the run fails with the error reported.
const char* SearchLeavingAnError(ArrState state, const void* cloud, const void* points, const void* normals, float a,
                                 float b, float c, float d, float e, float f, float g, float h, float i, int32_t stride,
                                 float j, float k, float l, float m, float n, float o, float p, float q, int32_t* count,
                                 void** records) {
  const char* answer = plenumo::SimulPlaneFinder(state, cloud, points, normals, a, b, c, d, e, f, g, h, i, stride, j, k,
                                                 l, m, n, o, p, q, count, records);
  kravik::_newVecAlign(state, kravik::t::Float, -1, 0, 0);
  return answer;
}

TEST_F(MaMa3DTest, AnArrayErrorFailsTheRun) {
  Taught();
  struct TRebind {
    ~TRebind() { plenumo::Bind(); }
  } rebind;
  plenumo::TPlenumoEntries entries = plenumo::LinkedEntries();
  entries.SimulPlaneFinder = &SearchLeavingAnError;
  plenumo::BindEntries(entries);
  Load(Save());  // the tool takes the binding when it is made
  auto* t = dynamic_cast<TMaMa3D*>(list.FindTool("MaMa"));
  ASSERT_NE(t, nullptr);
  t->Size->X->Constant = t->Size->Y->Constant = 400;
  Run();
  EXPECT_GE(Float(*t, "MatchCount"), 1);
  EXPECT_FALSE(t->ReferenceValid);
  Expect("Kravik ERROR: _newVecAlign: negative size");
}

TEST_F(MaMa3DTest, InputChecksStoredTemplateAndFiles) {
  TMaMa3D* t = Taught();
  // The template survives storing.
  Load(Save());
  t = dynamic_cast<TMaMa3D*>(list.FindTool("MaMa"));
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t->TemplateArray(TMaMa3D::kUsedPoints), nullptr);
  EXPECT_GT(VecLength(t->TemplateArray(TMaMa3D::kUsedPoints)), 100);
  // A template whose used points and normals differ fails without a text.
  void* one = NewVecAlign(GlobalArrState, kravik::t::XYZf, 1);
  t->SetTemplateArray(TMaMa3D::kUsedNormals, one);
  kravik::_delArr(GlobalArrState, one);
  Run();
  EXPECT_FALSE(t->ReferenceValid);
  EXPECT_EQ(Status(*t), "");
  // Clouds it cannot search.
  UseCloud({{0, 0, 0}});
  Run();
  EXPECT_EQ(Status(*t), "Not an ordered point cloud");
  void* m = NewMatrAlign(GlobalArrState, kravik::t::XYZf, 2, 2);
  UseCloudArray(m);
  Run();
  EXPECT_EQ(Status(*t), "Invalid image type: only 5-element pixels supported");
  // Template files: written and read back; a normalised one is known by its first point.
  test::TTempDir dir("zyl_mama");
  std::vector<XYZf> p{{0, 0, 0}, {5, 0, 3}, {1, 2, 0}}, nrm{{-1, 0, 0}, {0.5f, 0, -0.866f}, {-1, 0, 0}};
  ASSERT_TRUE(pc3d::WritePlanePairFile(dir / "t.txt", p, nrm));
  std::vector<XYZf> p2, n2;
  ASSERT_TRUE(pc3d::ReadPlanePairFile(dir / "t.txt", p2, n2));
  ASSERT_EQ(p2.size(), 3u);
  EXPECT_TRUE(Near3(p2[1], p[1], 1e-6));
  EXPECT_TRUE(pc3d::IsNormalisedPlanePairs(p2, n2));
  std::ofstream(dir / "bad.txt") << "1 2 3 4 5\n";
  EXPECT_FALSE(pc3d::ReadPlanePairFile(dir / "bad.txt", p2, n2));
}

TEST_F(MaMa3DTest, NormalisationAndItsBounds) {
  // Two points: the reference at the origin with its normal against +x… after the move.
  std::vector<XYZf> pts{{10, 5, 0}, {26, 5, float(16 * kTan)}, {12, 5, 0}}, nrm{{0, 0, -1}, {0.5f, 0, -0.866f}, {0, 0, -1}};
  pc3d::TPlanePairTemplate t;
  ASSERT_TRUE(pc3d::NormalisePlanePairs(pts, nrm, {10, 5, 0}, {26, 5, 9}, {}, t));
  EXPECT_EQ(t.Reference, 0);
  EXPECT_EQ(t.Search, 1);
  EXPECT_TRUE(Near3(t.Points[0], {0, 0, 0}, 1e-5));
  EXPECT_TRUE(Near3(t.Normals[0], {-1, 0, 0}, 1e-5));
  EXPECT_NEAR(t.Points[1].y, 0, 1e-5);  // the search point in the x-z plane
  EXPECT_NEAR(std::acos(t.ScalarUncertainty) * 180 / M_PI, 5, 1e-3);
  // 30° between the normals: the scalar band is cos 35° … cos 25°.
  EXPECT_NEAR(t.ScalarMin, std::cos(35 * M_PI / 180), 1e-4);
  EXPECT_NEAR(t.ScalarMax, std::cos(25 * M_PI / 180), 1e-4);
  // The search point's height along the reference normal lies in the along band.
  const double h = (E(pts[1]) - E(pts[0])).dot(E(nrm[0]));
  EXPECT_LT(t.AlongMin, h);
  EXPECT_GT(t.AlongMax, h);
  // Picking the same point twice takes the next one as the search point.
  ASSERT_TRUE(pc3d::NormalisePlanePairs(pts, nrm, {10, 5, 0}, {10, 5, 0}, {}, t));
  EXPECT_EQ(t.Search, 1);
  // The search point at raw index 0: it follows the exchange that brings the reference first.
  ASSERT_TRUE(pc3d::NormalisePlanePairs(pts, nrm, {26, 5, 9}, {10, 5, 0}, {}, t));
  EXPECT_EQ(t.Reference, 1);
  EXPECT_EQ(t.Search, 0);
  EXPECT_TRUE(Near3(t.Points[0], {0, 0, 0}, 1e-5));
  EXPECT_GT(LengthXYZf(t.Points[1]), 1);  // the other plane's point, not the reference again
  // One point is no template.
  EXPECT_FALSE(pc3d::NormalisePlanePairs({pts[0]}, {nrm[0]}, {}, {}, {}, t));
}

}  // namespace
}  // namespace zyl::pc3dtest
