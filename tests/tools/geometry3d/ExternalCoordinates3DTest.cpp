// The external coordinates table: the affine map of Local onto External coordinates against
// Eigen's least squares, its messages, and the tools working in the outside system.
#include <random>

#include "Geometry3DFixture.h"
#include "foundation/TextForms.h"
#include "tools/geometry3d/ExternalCoordinates3D.h"

namespace zyl::geo3dtest {
namespace {

// Fits an affine map to pairs of Local and External points entered as constants, then checks the
// coefficients, the residual, the reported errors and the frame handed on. AddTable fills the
// lists, Compute puts the fit into Transform, and a Run afterwards offers it as the tool's
// Reference, so ReferenceValid and FromOwn are read after both. Messages gather in the fixture's
// errors list, which Reported searches and which grows until a test clears it.
class ExternalCoordinates3DTest : public Geometry3DFixture {
 protected:
  TExternalCoordinates3D* AddTable(const XYZfArr& local, const XYZfArr& external) {
    auto* t = Add<TExternalCoordinates3D>("EC");
    t->Points3D->Constant = XYZfArrToStr(local, 2, 9);
    t->Points2D->Constant = XYZfArrToStr(external, 2, 9);
    // One active flag per Local point, whatever the length of the External list, so unequal lists
    // also leave the flags longer or shorter than External.
    t->ActivePoints->Constant = FloatArrToStr(floatArr(local.size(), 1), 2, 5);
    return t;
  }
  bool Reported(const std::string& text) const {
    for (const std::string& e : errors)
      if (e.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(ExternalCoordinates3DTest, FourPairsOfATranslation) {
  // Four points that do not lie in one plane give 12 equations for the 12 coefficients, so the fit
  // is exact and the RMS must vanish.
  const XYZfArr local = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  XYZfArr external;
  for (XYZf p : local) external.push_back(AddXYZf(p, {10, 0, 0}));
  TExternalCoordinates3D* t = AddTable(local, external);
  ASSERT_TRUE(t->Compute(true));
  EXPECT_TRUE(SameM33f(geo3d::PoseRotation(t->Transform), IdentityM33f, 1e-5));
  EXPECT_TRUE(Near3(geo3d::PoseOrigin(t->Transform), {10, 0, 0}, 1e-5));
  EXPECT_NEAR(Float(*t, "RMS"), 0, 1e-5);
  EXPECT_EQ(Float(*t, "Number of points"), 4);
  Run();
  ASSERT_TRUE(t->ReferenceValid);
  EXPECT_TRUE(Near3(FromOwn(*t, {1, 2, 3}), {11, 2, 3}, 1e-5));
  EXPECT_TRUE(t->SupportsTemplates());
}

TEST_F(ExternalCoordinates3DTest, RandomAffineMapsAgreeWithEigen) {
  std::mt19937 rng(13);
  std::uniform_real_distribution<float> u(-50, 50), m(-1.5f, 1.5f), e(-0.05f, 0.05f);
  for (int k = 0; k < 5; ++k) {
    // Clear also removes the source added by SetUp, so src is pointed at a new one before anything
    // uses it.
    list.Clear();
    src = Add<TSource3D>(TSource3D::ToolClassName, "Src");
    Eigen::Matrix<double, 4, 3> A;
    // Entries 0 to 8 fill the three rows of the linear part, 9 to 11 the last row, the
    // translation; for example i = 10 lands in A(3, 1).
    for (int i = 0; i < 12; ++i) A(i / 3, i % 3) = i < 9 ? m(rng) : u(rng);
    XYZfArr local, external;
    Eigen::MatrixXd X(12, 4), Y(12, 3);
    for (int i = 0; i < 12; ++i) {
      const Eigen::RowVector4d p(u(rng), u(rng), u(rng), 1);
      // Noise of up to 0.05 per coordinate leaves a real residual, without which the RMS
      // comparison would only test zero.
      const Eigen::RowVector3d q = p * A + Eigen::RowVector3d(e(rng), e(rng), e(rng));
      local.push_back({float(p(0)), float(p(1)), float(p(2))});
      external.push_back({float(q(0)), float(q(1)), float(q(2))});
      // Eigen gets the coordinates after rounding to float, the same numbers the table is given,
      // so rounding is not mistaken for a difference between the fits.
      X.row(i) = Eigen::RowVector4d(local.back().x, local.back().y, local.back().z, 1);
      Y.row(i) << external.back().x, external.back().y, external.back().z;
    }
    TExternalCoordinates3D* t = AddTable(local, external);
    ASSERT_TRUE(t->Compute(true));
    const Eigen::Matrix<double, 4, 3> fit = X.colPivHouseholderQr().solve(Y);
    // The tolerance is relative above 1: a translation of 40 may differ by 0.08, a coefficient of
    // 0.5 by 0.002.
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(t->Transform.m[i], fit(i / 3, i % 3), 2e-3 * std::max(1.0, std::fabs(fit(i / 3, i % 3))));
    // The mean is taken over the 12 points' squared 3D distances, not over the 36 single
    // coordinates.
    const double rms = std::sqrt((X * fit - Y).rowwise().squaredNorm().mean());
    EXPECT_NEAR(Float(*t, "RMS"), rms, 1e-3);
  }
}

TEST_F(ExternalCoordinates3DTest, MessagesOfBadTables) {
  // A null error means that Compute must succeed; a null status is not checked.
  struct Case {
    const char* what;
    XYZfArr local, external;
    const char* error;
    const char* status;
  } cases[] = {
      {"coplanar", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 3, 0}}, {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}, {2, 3, 1}},
       "Low rank. All points coplanar?", nullptr},
      {"three pairs", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, "Bad configuration", nullptr},
      {"lists of other lengths", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}},
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, nullptr, "External change - all points set active"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list.Clear();
    // Without this, a message left by the previous case could satisfy Reported.
    errors.clear();
    TExternalCoordinates3D* t = AddTable(c.local, c.external);
    const bool ok = t->Compute(true);
    EXPECT_EQ(ok, c.error == nullptr);
    if (c.error) {
      EXPECT_TRUE(Reported(c.error));
    }
    if (c.status) {
      EXPECT_EQ(Status(*t), c.status);
    }
    if (!ok) {
      Run();
      EXPECT_FALSE(t->ReferenceValid);  // until the next successful fit
    }
  }
  // Four entries, three of them active: not enough points.
  list.Clear();
  errors.clear();
  TExternalCoordinates3D* t = AddTable({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  // The zero switches off the third pair, leaving three, although the table itself is long enough.
  t->ActivePoints->Constant = "((1)(1)(0)(1))";
  EXPECT_FALSE(t->Compute(true));
  EXPECT_TRUE(Reported("Not enough points"));
  // TearDown checks the errors list too, so the message expected here is removed first.
  errors.clear();
}

TEST_F(ExternalCoordinates3DTest, ImportChangesTheListNotTheFrame) {
  const XYZfArr local = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {2, 0, 1}, {0, 2, 1}, {1, 2, 0}};
  XYZfArr external;
  for (XYZf p : local) external.push_back(AddXYZf(p, {0, 5, 0}));
  TExternalCoordinates3D* t = AddTable(local, external);
  t->ImportActive[4] = true;
  // Slots count from 0 but the command's POINT from 1, so slot 4 is what POINT=5 imports.
  t->Imports[4] = PointRef("P2");
  src->P[1] = {9, 9, 9};
  // The source has to run before the import, because P2 carries the new (9, 9, 9) only once it is
  // published.
  Run();
  ASSERT_TRUE(t->Compute(true));
  ASSERT_TRUE(test::RunCmd(*t, "IMPORT;POINT=5"));
  EXPECT_TRUE(Near3(StrToXYZfArr(t->Points2D->Constant)[4], {9, 9, 9}));
  Run();
  ASSERT_TRUE(t->ReferenceValid);
  EXPECT_TRUE(Near3(FromOwn(*t, {0, 0, 0}), {0, 5, 0}, 1e-4));  // the old fit
  // Only this second Compute takes in the imported entry, which moved from (1, 6, 1) to (9, 9, 9),
  // about 11.7 away.
  ASSERT_TRUE(t->Compute(true));
  EXPECT_GT(Float(*t, "RMS"), 1);  // the imported point does not fit
  EXPECT_EQ(t->MaxDeviationSlot, 4);
}

// Tools after it work in the outside system, on top of its Reference.
TEST_F(ExternalCoordinates3DTest, ComposedWithTheIncomingReference) {
  src->Pose = PoseOf({0, 0, 90}, {100, 0, 0});
  const XYZfArr local = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
  XYZfArr external;
  for (XYZf p : local) external.push_back(ScaleXYZf(p, 0.5));  // outside units twice as large
  TExternalCoordinates3D* t = AddTable(local, external);
  t->SetReference(src);
  ASSERT_TRUE(t->Compute(true));
  Run();
  ASSERT_TRUE(t->ReferenceValid);
  // The fit is applied first and the source's pose second: local (2, 0, 0) becomes (1, 0, 0)
  // outside, which the pose then turns and shifts.
  EXPECT_TRUE(Near3(FromOwn(*t, {2, 0, 0}), TransformXYZfM43f({1, 0, 0}, src->Pose), 1e-4));
}

}  // namespace
}  // namespace zyl::geo3dtest
