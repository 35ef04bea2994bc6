// The 3D template matching frame: a template imported by a run from the import region, its
// principal axes against an eigen decomposition of the same points, the working copy taken
// into the tool on apply, template files saved and loaded (a bad one refused with its
// message), the region copied, and the algorithm controls in use as their boxes say.
#include <Eigen/Dense>

#include <QTabWidget>

#include <filesystem>
#include <fstream>

#include "checker/DynVar.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "foundation/TextForms.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "support/TempDir.h"
#include "tests/support/FrameTester.h"
#include "tools/pointcloud/TemplateMatch3D.h"
#include "PointCloudFrameFixture.h"
#include "tools/pointcloud/ui/TemplateMatch3DConfig.h"
#include "views/ui/SceneView.h"

namespace zyl::pc3dtest {
namespace {

class TemplateMatch3DFrameTest : public PointCloudFrameFixture {
 protected:
  void SetUp() override {
    PointCloudFrameFixture::SetUp();
    // An elongated bumpy patch, tilted, around (5, -3, 50).
    const Eigen::Matrix3d R = (Eigen::AngleAxisd(0.4, Eigen::Vector3d::UnitZ()) *
                               Eigen::AngleAxisd(0.2, Eigen::Vector3d::UnitX())).toRotationMatrix();
    for (int i = 0; i < 40; ++i)
      for (int j = 0; j < 20; ++j) {
        const Eigen::Vector3d p(i - 20, (j - 10) * 0.7, 2 * std::sin(i / 5.0) * std::cos(j / 4.0));
        patch.push_back(F(R * p + Eigen::Vector3d(5, -3, 50)));
      }
    UseCloud(patch);
    tool = Add<TTemplateMatch3D>("TM");
    tool->ImportRoi.Center->Z->Constant = 50;
    OpenFrame(*tool);
    RunOnChange();
  }
  TTemplateMatch3DConfig* Tm() { return static_cast<TTemplateMatch3DConfig*>(frame.get()); }
  std::vector<XYZf> patch;
  TTemplateMatch3D* tool = nullptr;
};

TEST_F(TemplateMatch3DFrameTest, ImportedTemplateAndItsPrincipalAxes) {
  EXPECT_EQ(frame->PageControl()->currentWidget(), Tm()->tsTemplate);  // shown first
  EXPECT_EQ(Tm()->WorkingTemplate(), nullptr);
  ClickShown("bImport");
  ASSERT_NE(Tm()->WorkingTemplate(), nullptr) << Status(*tool);
  EXPECT_FALSE(tool->ImportMode);
  const int n = MatrCols(Tm()->WorkingTemplate());
  ASSERT_EQ(n, static_cast<int>(patch.size()));
  // The template's points in its principal axes: centred, uncorrelated, variances falling.
  Eigen::Matrix3d cov = Eigen::Matrix3d::Zero();
  Eigen::Vector3d mean = Eigen::Vector3d::Zero();
  std::vector<Eigen::Vector3d> local;
  for (int i = 0; i < n; ++i) {
    const XYZWVf q = matrRow<XYZWVf>(Tm()->WorkingTemplate(), 0)[i];
    const XYZf p = TransformXYZfM44f({q.x, q.y, q.z}, Tm()->WorkingRef());
    local.emplace_back(p.x, p.y, p.z);
    mean += local.back();
  }
  mean /= n;
  for (const auto& p : local) cov += (p - mean) * (p - mean).transpose();
  cov /= n;
  EXPECT_LT(mean.norm(), 1e-3);
  EXPECT_LT(std::abs(cov(0, 1)), 1e-2 * cov(0, 0));
  EXPECT_LT(std::abs(cov(0, 2)), 1e-2 * cov(0, 0));
  EXPECT_LT(std::abs(cov(1, 2)), 1e-2 * cov(0, 0));
  EXPECT_GT(cov(0, 0), cov(1, 1));
  EXPECT_GT(cov(1, 1), cov(2, 2));
  // The same variances as the eigenvalues of the points' covariance.
  Eigen::Matrix3d c2 = Eigen::Matrix3d::Zero();
  Eigen::Vector3d m2 = Eigen::Vector3d::Zero();
  for (const XYZf& p : patch) m2 += Eigen::Vector3d(p.x, p.y, p.z);
  m2 /= n;
  for (const XYZf& p : patch) {
    const Eigen::Vector3d d = Eigen::Vector3d(p.x, p.y, p.z) - m2;
    c2 += d * d.transpose();
  }
  c2 /= n;
  const Eigen::Vector3d ev = Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d>(c2).eigenvalues();
  EXPECT_NEAR(cov(0, 0), ev(2), 1e-3 * ev(2));
  EXPECT_NEAR(cov(2, 2), ev(0), 1e-2 * ev(2));
  // The view: the points, and the axes starting at the centroid (ROI coordinates: the import
  // region is centred at z = 50).
  TSVObject* points = Tm()->svTemplate->FindSceneObject("Points");
  ASSERT_TRUE(points);
  int shown = 0;
  for (TSVObject* o = points; o; o = nullptr) {
    shown += o->PointCount();
    for (const auto& c : o->Children) shown += c->PointCount();
  }
  EXPECT_EQ(shown, n);
  TSVObject* xaxis = Tm()->svTemplate->FindSceneObject("Xaxis");
  ASSERT_TRUE(xaxis && !xaxis->Children.empty());
  const std::vector<float>& line = xaxis->Children.front()->Positions;
  ASSERT_EQ(line.size(), 6u);
  EXPECT_NEAR(line[0], m2.x(), 1e-2);
  EXPECT_NEAR(line[1], m2.y(), 1e-2);
  EXPECT_NEAR(line[2], m2.z() - 50, 1e-2);
  EXPECT_NEAR(std::hypot(line[3] - line[0], line[4] - line[1], line[5] - line[2]), 100, 1e-2);
  // Applied, the tool takes the working copy and its frame.
  Apply();
  ASSERT_NE(tool->Template(), nullptr);
  EXPECT_EQ(MatrCols(tool->Template()), n);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(tool->TemplateRef.m[k], Tm()->WorkingRef().m[k]) << k;
  // A new frame starts from the tool's template.
  Reopen();
  ASSERT_NE(Tm()->WorkingTemplate(), nullptr);
  EXPECT_EQ(MatrCols(Tm()->WorkingTemplate()), n);
}

TEST_F(TemplateMatch3DFrameTest, TemplateFiles) {
  test::TTempDir dir("tmframe");
  ClickShown("bImport");
  ASSERT_NE(Tm()->WorkingTemplate(), nullptr);
  const int n = MatrCols(Tm()->WorkingTemplate());
  {
    std::ofstream bad(dir / "bad.xyz");
    bad << "not a number\n";
  }
  TScopedPrompt prompt;
  prompt->FileNames.push_back(QString::fromStdString(dir / "saved"));  // no extension: ".xyz"
  ClickShown("bSave");
  ASSERT_TRUE(std::filesystem::exists(dir / "saved.xyz"));
  EXPECT_EQ(tool->ImportFileName->Constant, dir / "saved.xyz");
  prompt->FileNames.push_back(QString::fromStdString(dir / "saved.arr"));
  ClickShown("bSave");
  ASSERT_TRUE(std::filesystem::exists(dir / "saved.arr"));
  // A "." in a folder's name is no extension: the file gets the default one.
  const std::filesystem::path folder = std::filesystem::path(dir / "v1.2");
  std::filesystem::create_directories(folder);
  prompt->FileNames.push_back(QString::fromStdString((folder / "part").string()));
  ClickShown("bSave");
  EXPECT_TRUE(std::filesystem::exists(folder / "part.xyz"));
  EXPECT_EQ(tool->ImportFileName->Constant, (folder / "part.xyz").string());
  // A bad file leaves the working copy.
  prompt->FileNames.push_back(QString::fromStdString(dir / "bad.xyz"));
  ClickShown("bLoad");
  EXPECT_EQ(prompt->LastMessage(), "Nonexistent or invalid file");
  EXPECT_EQ(MatrCols(Tm()->WorkingTemplate()), n);
  prompt->FileNames.push_back(QString::fromStdString(dir / "missing.arr"));
  ClickShown("bLoad");
  EXPECT_EQ(prompt->Messages().size(), 2);
  // Both files give the template back.
  for (const char* name : {"saved.xyz", "saved.arr"}) {
    SCOPED_TRACE(name);
    const XYZWVf before = matrRow<XYZWVf>(Tm()->WorkingTemplate(), 0)[17];
    prompt->FileNames.push_back(QString::fromStdString(dir / name));
    ClickShown("bLoad");
    ASSERT_EQ(MatrCols(Tm()->WorkingTemplate()), n);
    const XYZWVf after = matrRow<XYZWVf>(Tm()->WorkingTemplate(), 0)[17];
    EXPECT_NEAR(after.x, before.x, 1e-5);
    EXPECT_NEAR(after.z, before.z, 1e-5);
    EXPECT_EQ(tool->ImportFileName->Constant, dir / name);
  }
  EXPECT_EQ(prompt->Messages().size(), 2);
}

TEST_F(TemplateMatch3DFrameTest, CopyRegionAndAlgorithmEnabling) {
  ShowPage("eCenterX");
  Type("eCenterX", "7.5");
  Type("eAngleZ", "30");
  auto* tabs = Find<QTabWidget>("pcROI");
  QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
  Type("eInnerRadius", "12");
  ClickShown("bCopyROI");
  EXPECT_EQ(Text("eCenterX2"), "7.5");
  EXPECT_EQ(Text("eAngleZ2"), "30");
  EXPECT_EQ(Text("eInnerRadius2"), "12");
  EXPECT_EQ(Find<QTabWidget>("pcROI2")->currentIndex(), 1);
  Apply();
  EXPECT_EQ(tool->ImportRoi.Center->X->Constant, 7.5f);
  EXPECT_EQ(tool->ImportRoi.ROIType->Constant, 1);
  EXPECT_EQ(tool->ImportRoi.Radii->X->Constant, 12);
  // Decimation is not copied.
  EXPECT_EQ(tool->ImportRoi.Decimation->Constant, 1);
  // Template match on: x and gamma iterate by default; y's edits wait for its box.
  ShowPage("cbYActive");
  EXPECT_TRUE(Enabled("eXStart"));
  EXPECT_TRUE(Enabled("eGStep"));
  EXPECT_FALSE(Enabled("eYStart"));
  Click("cbYActive");
  EXPECT_TRUE(Enabled("eYEnd"));
  Click("cbTMActive");
  for (const char* w : {"cbXActive", "eXStart", "eYEnd", "eNoPoints", "bBrowseXStart", "lPosition", "lRotation", "lStep"})
    EXPECT_FALSE(Enabled(w)) << w;
  EXPECT_FALSE(Enabled("eMaxIterations"));
  Click("cbICPActive");
  EXPECT_TRUE(Enabled("eMaxLandmarks"));
  EXPECT_EQ(Text("eMaxMeanDist").toDouble(), 1e-7);
  ShowPage("cbActiveMaxICPErr");
  EXPECT_FALSE(Enabled("eMaxICPErr"));
  Click("cbActiveMaxICPErr");
  EXPECT_TRUE(Enabled("eMaxICPErr"));
  Apply();
  EXPECT_FALSE(tool->TMActive->Constant);
  EXPECT_TRUE(tool->ICPActive->Constant);
  EXPECT_TRUE(tool->Active[1]->Constant);
  EXPECT_TRUE(tool->ActiveMaxICPErr->Constant);
}

}  // namespace
}  // namespace zyl::pc3dtest
