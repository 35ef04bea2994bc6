// The cylinder and sphere fit tools: every run mode on a noisy cylinder with outliers, the
// passes and their stop conditions, acceptance, the axis's orientation, the region types and
// their stored numbering, the own reference on the fitted shape, and refused settings.
#include <cstring>

#include "PointCloudFixture.h"
#include "tools/pointcloud/CylinderFit3D.h"
#include "tools/pointcloud/SphereFit3D.h"

namespace zyl::pc3dtest {
namespace {

class ShapeFitTest : public PointCloudFixture {
 protected:
  // A cylinder of radius 30 along (1, 0.1, 0) through the origin, x from −40 to 40.
  const Eigen::Vector3d axis = Eigen::Vector3d(1, 0.1, 0).normalized();
  void UseCylinder(double outliers = 0.1, int n = 4000) {
    UseCloud(CylinderCloud(-40 * axis, axis, 30, 80, n, 0.05, outliers, 5));
  }
  TCylinderFit3D* AddCylinder() {
    auto* t = Add<TCylinderFit3D>("Cyl");
    t->Roi.Size->X->Constant = 100;  // the points' length and more
    t->RANSACEpsilon->Constant = 0.3f;
    t->MaxDist->Constant = 0.3f;
    return t;
  }
  static double AxisAngleDeg(const Lin3f& l, const Eigen::Vector3d& d) {
    return std::acos(std::min(1.0, std::fabs(E(l.d).normalized().dot(d)))) * 180 / M_PI;
  }
};

TEST_F(ShapeFitTest, EveryRunModeFindsTheCylinder) {
  UseCylinder();
  TCylinderFit3D* t = AddCylinder();
  struct Case {
    int mode;
    bool multipass;
    double angle, radius;  // tolerances
  } cases[] = {
      {0, true, 0.2, 0.05},  // fit only, passes drop the outliers
      {1, false, 4, 2},      // RANSAC's sample: near only
      {2, true, 0.2, 0.05},
      {3, false, 0.2, 0.05},
  };
  for (const Case& c : cases) {
    t->RunMode->Constant = c.mode;
    t->Multipass->Constant = c.multipass;
    t->ActiveMaxRMS->Constant = false;
    t->MaxIter->Constant = 5;
    Run();
    ASSERT_TRUE(t->ReferenceValid) << c.mode << ": " << Status(*t);
    bool valid = false;
    const Lin3f l = Line(*t, "CenterLine", &valid);
    EXPECT_TRUE(valid);
    EXPECT_LT(AxisAngleDeg(l, axis), c.angle) << c.mode;
    EXPECT_NEAR(Float(*t, "CylinderRadius"), 30, c.radius) << c.mode;
    EXPECT_GT(l.d.x, 0) << c.mode;  // the axis points along +x
    // The axis passes through the origin's neighbourhood (the truth's axis).
    const Eigen::Vector3d w = -E(l.p), dn = E(l.d).normalized();
    EXPECT_LT((w - w.dot(dn) * dn).norm(), c.radius * 10) << c.mode;
    EXPECT_EQ(Float(*t, "PointCount"), 4000);
    EXPECT_NEAR(Float(*t, "FitPercent"), Float(*t, "FitCount") / 40, 1e-9);
    EXPECT_NEAR(Float(*t, "RMS"), c.mode == 1 ? 0.0 : 0.05, 0.02) << c.mode;
  }
  // The own reference: x along the axis, origin at its start.
  const Lin3f l = Line(*t, "CenterLine");
  EXPECT_TRUE(Near3(FromOwn(*t, {0, 0, 0}), l.p, 1e-3));
  EXPECT_TRUE(Near3(SubXYZf(FromOwn(*t, {1, 0, 0}), FromOwn(*t, {0, 0, 0})), UnitXYZf(l.d), 1e-4));
  EXPECT_NEAR(LengthXYZf(SubXYZf(FromOwn(*t, {0, 1, 0}), FromOwn(*t, {0, 0, 0}))), 1, 1e-4);  // rigid
  // Scene: region, points, the fitted points and the cylinder.
  EXPECT_FALSE(scene.Named("Cyl.ROI").empty());
  EXPECT_EQ(ScenePointsOf("Cyl.Points").size(), 4000u);
  EXPECT_EQ(ScenePointsOf("Cyl.FittedPoints").size(), static_cast<size_t>(Float(*t, "FitCount")));
  EXPECT_FALSE(scene.Named("Cyl.Cylinder").empty());
}

TEST_F(ShapeFitTest, PassesAndTheirStopConditions) {
  UseCylinder(0.1);
  TCylinderFit3D* t = AddCylinder();
  t->Multipass->Constant = true;
  t->MaxDist->Constant = 2;
  t->MaxIter->Constant = 6;
  // Fit only: the first pass leans towards the outliers, later ones fit the points near it.
  t->ActiveMaxRMS->Constant = false;
  t->ActiveRMSDeteriorate->Constant = false;
  t->ActiveMinPercent->Constant = false;
  t->ActiveMinRMSDelta->Constant = true;
  t->MinRMSDelta->Constant = 1e-4f;
  Run();
  ASSERT_TRUE(t->ReferenceValid) << Status(*t);
  const double loops = Float(*t, "LoopCount"), count = Float(*t, "FitCount");
  EXPECT_GE(loops, 2);
  EXPECT_GT(count, 0.85 * 4000);
  EXPECT_NEAR(Float(*t, "CylinderRadius"), 30, 0.1);
  // Defaults on clean points: the first RMS is below 0.5, no second pass.
  UseCylinder(0.0);
  t->MaxIter->Constant = 3;
  t->ActiveMaxRMS->Constant = true;
  t->ActiveMinPercent->Constant = true;
  t->MinPercent->Constant = 50;
  Run();
  EXPECT_EQ(Float(*t, "LoopCount"), 1);
  // "MinPoints" 50 still stops only below 10 points: 12 points fit.
  t->MinPoints->Constant = 50;
  t->ActiveMinPercent->Constant = false;
  t->AcceptActiveMinPoints->Constant = false;
  UseCylinder(0.0, 12);
  Run();
  EXPECT_EQ(Float(*t, "LoopCount"), 1) << Status(*t);
  EXPECT_EQ(Float(*t, "PointCount"), 12);
  // Nine points: below 10, no pass at all, no results.
  UseCylinder(0.0, 9);
  Run();
  EXPECT_FALSE(t->ReferenceValid);
  bool valid = true;
  Float(*t, "FitCount", &valid);
  EXPECT_FALSE(valid);
}

// A pass that leaves no point near its shape meets the stop tests at the top of the next
// pass: below 10 points it goes back, and with no pass before it there are no results.
TEST_F(ShapeFitTest, APassThatLeavesNoPointGoesBack) {
  for (bool sphere : {false, true}) {
    SCOPED_TRACE(sphere ? "sphere" : "cylinder");
    TShapeFit3D* t = nullptr;
    if (sphere) {
      UseCloud(SphereCloud({0, 0, 0}, 20, 2000, 0.05, 6));
      auto* s = Add<TSphereFit3D>("Sph");
      s->NominalRadius->Constant = 20;
      t = s;
    } else {
      UseCylinder(0.0, 2000);
      t = AddCylinder();
    }
    t->Multipass->Constant = true;
    t->ActiveMaxRMS->Constant = false;
    t->MaxDist->Constant = 1e-9f;  // no point is that near the fitted surface
    Run();
    EXPECT_FALSE(t->ReferenceValid) << Status(*t);
    bool valid = true;
    Float(*t, "FitCount", &valid);
    EXPECT_FALSE(valid);
    list.DeleteTool(list.IndexOf(t));
  }
}

// The fits sample through the region's whole steps: a 21 × 21 ordered cloud at decimation 2
// gives rows and columns 0 … 18, 100 points.
TEST_F(ShapeFitTest, DecimationTakesWholeSteps) {
  UseOrdered(21, 21, [](int r, int c) {
    const double a = c * 0.15;
    return XYZf{float(r - 10), float(30 * std::cos(a)), float(30 * std::sin(a))};
  });
  TCylinderFit3D* t = AddCylinder();
  t->Roi.Decimation->Constant = 2;
  t->NominalRadius->Constant = 30;
  Run();
  EXPECT_EQ(Float(*t, "PointCount"), 100) << Status(*t);
}

TEST_F(ShapeFitTest, RejectedFitKeepsItsStatistics) {
  UseCylinder();
  TCylinderFit3D* t = AddCylinder();
  t->RunMode->Constant = 2;
  t->ActiveMaxRadius->Constant = true;
  t->MaxRadius->Constant = 25;  // the cylinder is 30
  Run();
  EXPECT_FALSE(t->ReferenceValid);
  bool valid = true;
  Line(*t, "CenterLine", &valid);
  EXPECT_FALSE(valid);
  Float(*t, "CylinderRadius", &valid);
  EXPECT_FALSE(valid);
  Float(*t, "FitCount", &valid);
  EXPECT_TRUE(valid);
  EXPECT_TRUE(scene.Named("Cyl.Cylinder").empty());  // not drawn …
  t->ShowInvalid->Constant = true;                   // … unless asked
  Run();
  EXPECT_FALSE(scene.Named("Cyl.Cylinder").empty());
  EXPECT_TRUE(Near3(FromOwn(*t, {0, 0, 0}), {0, 0, 0}, 0));  // own reference stays the incoming
}

TEST_F(ShapeFitTest, StoredRegionNumberingAndSectorRegion) {
  TCylinderFit3D* t = AddCylinder();
  t->Roi.ROIType->Constant = 1;
  const std::string xml = Save();
  // A document of the first numbering (no "Version") swaps box and sector on reading.
  std::string old = xml;
  {
    const size_t at = old.find("name=\"Version\"");
    ASSERT_NE(at, std::string::npos);
    const size_t b = old.rfind('<', at), e = old.find("</Integer>", at) + std::strlen("</Integer>");
    old.erase(b, e - b);
  }
  Load(old);
  auto* back = dynamic_cast<TCylinderFit3D*>(list.FindTool("Cyl"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Roi.ROIType->Constant, 0);
  EXPECT_EQ(back->Version->Constant, 1);
  Load(Save());
  back = dynamic_cast<TCylinderFit3D*>(list.FindTool("Cyl"));
  EXPECT_EQ(back->Roi.ROIType->Constant, 0);  // stored with "Version" 1: kept
  // A sector region around x holding the cylinder's wall: the points between the radii.
  UseCylinder(0.0);
  back->Roi.ROIType->Constant = 1;
  back->Roi.Length->Constant = 80;
  back->Roi.Radii->X->Constant = 25;
  back->Roi.Radii->Y->Constant = 35;
  back->RunMode->Constant = 0;
  Run();
  ASSERT_TRUE(back->ReferenceValid) << Status(*back);
  EXPECT_NEAR(Float(*back, "CylinderRadius"), 30, 0.05);
}

TEST_F(ShapeFitTest, RefusedSettingsEndTheRun) {
  UseCylinder(0.0, 500);
  TCylinderFit3D* t = AddCylinder();
  const std::string fresh = Save();
  struct Case {
    std::function<void()> set;
    const char* status;
  } cases[] = {
      {[&] { t->Roi.Decimation->Constant = 0; }, "One or more invalid input parameters: Decimation below 1"},
      {[&] { t->RunMode->Constant = 7; }, "One or more invalid input parameters: RunMode outside 0 to 3"},
      {[&] { t->Method->Constant = 6; }, "One or more invalid input parameters: Method outside the list"},
      {[&] { t->RunMode->Constant = 1, t->RANSACCount->Constant = 0; },
       "One or more invalid input parameters: RANSACCount outside 1 to 100000"},
  };
  for (const Case& c : cases) {
    Load(fresh);
    t = dynamic_cast<TCylinderFit3D*>(list.FindTool("Cyl"));
    c.set();
    Run();
    EXPECT_FALSE(t->ReferenceValid);
    EXPECT_EQ(Status(*t), c.status);
  }
  // A library error (a negative tolerance) ends the run with its text.
  Load(fresh);
  t = dynamic_cast<TCylinderFit3D*>(list.FindTool("Cyl"));
  t->RadiusTolerance->Constant = -1;
  Run();
  EXPECT_FALSE(t->ReferenceValid);
  Expect("EXCEPTION: radius tolerance below 0");
  // Without the library the tool says so.
  plenumo::Unbind();
  Load(fresh);
  plenumo::Bind();
  t = dynamic_cast<TCylinderFit3D*>(list.FindTool("Cyl"));
  Run();
  EXPECT_FALSE(t->ReferenceValid);
  Expect("Plenumo DLL not found or too old");
}

TEST_F(ShapeFitTest, SphereInASphereRegion) {
  const Eigen::Vector3d c0(3, -2, 5);
  std::vector<XYZf> pts = SphereCloud(c0, 20, 3000, 0.05, 6);
  for (int i = 0; i < 300; ++i) pts.push_back({float(40 + i % 10), float(i / 10), 0});  // outside 30
  UseCloud(pts);
  auto* t = Add<TSphereFit3D>("Sph");
  EXPECT_EQ(t->Roi.ROIType->Constant, 2);
  t->NominalRadius->Constant = 20;
  t->RANSACEpsilon->Constant = 0.3f;
  t->MaxDist->Constant = 0.3f;
  t->Roi.Center->X->Constant = 3;
  t->Roi.Center->Y->Constant = -2;
  t->Roi.Center->Z->Constant = 5;
  Run();
  ASSERT_TRUE(t->ReferenceValid) << Status(*t);
  EXPECT_EQ(Float(*t, "PointCount"), 3000);  // within 30 of the centre
  EXPECT_TRUE(Near3(Point(*t, "SphereCenter"), F(c0), 0.02));
  EXPECT_NEAR(Float(*t, "SphereRadius"), 20, 0.02);
  // The own reference: at the centre, with the region's axes.
  EXPECT_TRUE(Near3(FromOwn(*t, {0, 0, 0}), F(c0), 0.02));
  EXPECT_TRUE(Near3(SubXYZf(FromOwn(*t, {1, 0, 0}), FromOwn(*t, {0, 0, 0})), {1, 0, 0}, 1e-5));
  // RANSAC only with passes: RMS 0 stops after the first pass when "MaxRMS" is above 0.
  t->RunMode->Constant = 1;
  t->Multipass->Constant = true;
  Run();
  ASSERT_TRUE(t->ReferenceValid) << Status(*t);
  EXPECT_EQ(Float(*t, "LoopCount"), 1);
  EXPECT_EQ(Float(*t, "RMS"), 0);
  // Every mode.
  for (int mode : {0, 2, 3}) {
    t->RunMode->Constant = mode;
    t->Multipass->Constant = false;
    Run();
    ASSERT_TRUE(t->ReferenceValid) << mode << ": " << Status(*t);
    EXPECT_NEAR(Float(*t, "SphereRadius"), 20, 0.05) << mode;
  }
}

}  // namespace
}  // namespace zyl::pc3dtest
