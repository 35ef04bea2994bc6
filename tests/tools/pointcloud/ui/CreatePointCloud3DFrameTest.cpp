// The point-cloud creation frame: camera slots and the Reference they give, the position
// page and thread count, the blob choice that an automatic threshold rules out, the enabling
// of every check box's edits, the stretch defaults, and the diagnostics of a run shown in the
// labels, the match curve, the eight windows and their blob outlines.
#include <QChartView>
#include <QLineSeries>
#include <QRadioButton>
#include <QTabWidget>

#include "checker/DynVar.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "tests/support/FrameTester.h"
#include "tests/tools/template/ui/GroupColumns.h"
#include "tools/pointcloud/CreatePointCloud3D.h"
#include "tools/pointcloud/ui/CreatePointCloud3DConfig.h"
#include "PointCloudFrameFixture.h"
#include "tools/pointcloud/StereoScene.h"
#include "views/Overlay.h"
#include "views/ui/OverlayImageWidget.h"

namespace zyl::pc3dtest {
namespace {

class CreatePointCloud3DFrameTest : public PointCloudFrameFixture {
 protected:
  void SetUp() override {
    PointCloudFrameFixture::SetUp();
    camA = Add<TSource3D>(TSource3D::ToolClassName, "CamA");
    camB = Add<TSource3D>(TSource3D::ToolClassName, "CamB");
    camB->ImageIndex = 1;
    tool = Add<TCreatePointCloud3D>("CPC");
    OpenFrame(*tool);
  }
  TCreatePointCloud3DConfig* Cpc() { return static_cast<TCreatePointCloud3DConfig*>(frame.get()); }
  TCustomCheckerTool *camA = nullptr, *camB = nullptr;
  TCreatePointCloud3D* tool = nullptr;
};

TEST_F(CreatePointCloud3DFrameTest, CameraSlotsGiveTheReference) {
  EXPECT_EQ(Items("cb3DRef1"), (QStringList{"<None>", "CamB", "CamA", "Src"}));
  EXPECT_EQ(Text("cb3DRef2"), "<None>");
  ASSERT_TRUE(Choose("cb3DRef1", "CamB"));
  ASSERT_TRUE(Choose("cb3DRef2", "CamA"));
  Apply();
  EXPECT_EQ(tool->Cameras[0], camB);
  EXPECT_EQ(tool->Cameras[1], camA);
  EXPECT_EQ(tool->Cameras[2], nullptr);
  // CamA looks at the tool's image 0.
  EXPECT_EQ(tool->Reference(), camA);
  Reopen();
  EXPECT_EQ(Text("cb3DRef1"), "CamB");
  ASSERT_TRUE(Choose("cb3DRef1", "<None>"));
  Apply();
  EXPECT_EQ(tool->Cameras[0], nullptr);
  EXPECT_EQ(tool->Cameras[1], camA);
}

TEST_F(CreatePointCloud3DFrameTest, PagesRadiosAndThreadCount) {
  auto* pos = Find<QTabWidget>("pcPositions");
  QTest::mouseClick(pos->tabBar(), Qt::LeftButton, {}, pos->tabBar()->tabRect(1).center());
  EXPECT_FALSE(pos->tabIcon(1).isNull());
  EXPECT_TRUE(pos->tabIcon(0).isNull());
  ClickShown("rbToolCam3");
  ASSERT_TRUE(Choose("cbNThreads", "4"));
  ShowPage("pcSearchType");
  auto* search = Find<QTabWidget>("pcSearchType");
  QTest::mouseClick(search->tabBar(), Qt::LeftButton, {}, search->tabBar()->tabRect(1).center());
  ClickShown("rbSingleBlob");
  ShowPage("rbTemplateCam2");
  search->setCurrentIndex(0);
  ClickShown("rbTemplateCam2");
  Apply();
  EXPECT_EQ(tool->PointPositions->Constant, 1);
  EXPECT_EQ(tool->ToolCam->Constant, 3);
  EXPECT_EQ(tool->NThreads->Constant, 4);
  EXPECT_EQ(tool->SearchType->Constant, 0);
  EXPECT_EQ(tool->BlobSelect->Constant, 3);
  EXPECT_EQ(tool->TemplateCam->Constant, 2);
  ASSERT_TRUE(Choose("cbNThreads", "Auto"));
  Apply();
  EXPECT_EQ(tool->NThreads->Constant, 0);
  Reopen();
  EXPECT_EQ(Find<QTabWidget>("pcPositions")->currentIndex(), 1);
  EXPECT_TRUE(Find<QRadioButton>("rbToolCam3")->isChecked());
}

// An automatic dark threshold cannot pick the brightest blob, a bright one not the darkest.
TEST_F(CreatePointCloud3DFrameTest, AutomaticThresholdRulesOutABlobChoice) {
  ClickShown("rbBrightest");
  EXPECT_TRUE(Enabled("eMinThreshold"));
  EXPECT_FALSE(Enabled("cbBimodal"));
  Click("rbAutoDark");
  EXPECT_TRUE(Find<QRadioButton>("rbDarkest")->isChecked());
  EXPECT_FALSE(Enabled("rbBrightest"));
  EXPECT_FALSE(Enabled("eMinThreshold"));
  EXPECT_TRUE(Enabled("cbBimodal"));
  EXPECT_TRUE(Enabled("eThresholdPosition"));
  Click("rbAutoBright");
  EXPECT_TRUE(Find<QRadioButton>("rbBrightest")->isChecked());
  EXPECT_FALSE(Enabled("rbDarkest"));
  EXPECT_TRUE(Enabled("rbBrightest"));
  Apply();
  EXPECT_EQ(tool->ThresholdType->Constant, 2);
  EXPECT_EQ(tool->BlobSelect->Constant, 2);
}

// A stored "Brightest" with "Auto (dark)" opens as "Darkest", and so is applied.
TEST_F(CreatePointCloud3DFrameTest, OpeningRunsTheThresholdRule) {
  tool->ThresholdType->Constant = 1;
  tool->BlobSelect->Constant = 2;
  OpenFrame(*tool);
  EXPECT_TRUE(Find<QRadioButton>("rbDarkest")->isChecked());
  EXPECT_FALSE(Find<QRadioButton>("rbBrightest")->isChecked());
  EXPECT_FALSE(Enabled("rbBrightest"));
  Apply();
  EXPECT_EQ(tool->BlobSelect->Constant, 1);
}

TEST_F(CreatePointCloud3DFrameTest, EachCheckBoxEnablesItsEdits) {
  struct Case {
    const char* box;
    std::vector<const char*> controls;
  } cases[] = {
      {"cbCreate3DImage", {"cb3DImage", "rbCoordinates", "rbCoordinatesDeviation"}},
      {"cbActiveMaxDeviation", {"eMaxDeviation", "bBrowseMaxDeviation"}},
      {"cbActiveMinCameras", {"eMinCameras"}},
      {"cbActiveOutliers", {"eOutlierDistance", "lOutlierDistance", "eMinNeighbourCount", "bBrowseMinNeighbourCount"}},
      {"cbDecimate1", {"eDecimatedSize1", "lPix"}},
      {"cbMinZCorr", {"eMinZCorr"}},
      {"cbStretchContrast", {"bStretchDefaults", "ePercentLevel", "lPercentLevel", "eMinDist"}},
      {"cbActiveBlobCircularity", {"eBlobCircularity"}},
      {"cbActiveBlobSize", {"eMinBlobSize", "eMaxBlobSize"}},
      {"cbActiveIgnoreRatio", {"eIgnoreRatio"}},
      {"cbActiveIgnoreValue", {"eIgnoreValue"}},
      {"cbActiveHeightBlob", {"eHeightMinThreshold", "eHeightMorph", "cbActiveHeightBlobSize"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    ShowPage(c.box);
    if (Find<QWidget>("pcSearchType")->isAncestorOf(Find<QWidget>(c.box))) ShowPage(c.box);
    const bool was = Find<QCheckBox>(c.box)->isChecked();
    for (const char* w : c.controls) EXPECT_EQ(Enabled(w), was) << w;
    Click(c.box);
    for (const char* w : c.controls) EXPECT_EQ(Enabled(w), !was) << w;
    Click(c.box);
    for (const char* w : c.controls) EXPECT_EQ(Enabled(w), was) << w;
  }
  // The height blob's size edits need both boxes.
  ShowPage("cbActiveHeightBlob");
  if (!Find<QCheckBox>("cbActiveHeightBlob")->isChecked()) Click("cbActiveHeightBlob");
  EXPECT_EQ(Enabled("eHeightMinBlobSize"), Find<QCheckBox>("cbActiveHeightBlobSize")->isChecked());
  Click("cbActiveHeightBlobSize");
  EXPECT_EQ(Enabled("eHeightMinBlobSize"), Find<QCheckBox>("cbActiveHeightBlobSize")->isChecked());
  Click("cbActiveHeightBlob");
  EXPECT_FALSE(Enabled("eHeightMinBlobSize"));
  EXPECT_FALSE(Enabled("eHeightBlobCircularity"));
}

// The Advanced page's limits, deviation factor and outlier filter put their edits and browse
// buttons at one x.
TEST_F(CreatePointCloud3DFrameTest, AdvancedLimitsStandAtOneX) {
  frame->resize(990, 780);
  test::ExpectGroupColumnsAlign(frame.get(), {"eMaxDeviation", "eIgnoreRatio", "eMinCameras", "eDevPercent",
                                              "eOutlierDistance", "eMinNeighbourCount"});
}

// The point positions' page control fills its group, not just its caption column.
TEST_F(CreatePointCloud3DFrameTest, PositionPagesFillTheirGroup) {
  frame->resize(1300, frame->height());
  ShowPage("pcPositions");
  QApplication::processEvents();
  auto* pages = Find<QTabWidget>("pcPositions");
  auto* group = Find<QWidget>("gbPositions");
  ASSERT_TRUE(pages && group);
  EXPECT_GE(pages->width() + 40, group->width()) << pages->width() << " of " << group->width();
}

TEST_F(CreatePointCloud3DFrameTest, StretchDefaultsWaitForApply) {
  tool->PercentLevel->Constant = 3;
  tool->MinDist->Constant = 40;
  OpenFrame(*tool);
  ClickShown("cbStretchContrast");
  Click("bStretchDefaults");
  EXPECT_EQ(Text("ePercentLevel").toDouble(), 0);
  EXPECT_EQ(Text("eMinDist"), "128");
  EXPECT_EQ(tool->PercentLevel->Constant, 3);
  EXPECT_EQ(tool->MinDist->Constant, 40);
  Apply();
  EXPECT_EQ(tool->PercentLevel->Constant, 0);
  EXPECT_EQ(tool->MinDist->Constant, 128);
}

// "Size" and "SearchSize" x is shown and typed as "Height", y as "Width".
TEST_F(CreatePointCloud3DFrameTest, HeightAndWidthEditTheirAxes) {
  ShowPage("eSizeX");
  EXPECT_EQ(Text("lSizeX"), "Height");
  EXPECT_EQ(Text("lSizeY"), "Width");
  EXPECT_EQ(Text("lSearchSizeX"), "Height");
  EXPECT_EQ(Text("lSearchSizeY"), "Width");
  Type("eSizeX", "31");
  Type("eSizeY", "17");
  Type("eSearchSizeX", "61");
  Type("eSearchSizeY", "43");
  Apply();
  EXPECT_EQ(tool->Size->X->Constant, 31);
  EXPECT_EQ(tool->Size->Y->Constant, 17);
  EXPECT_EQ(tool->SearchSize->X->Constant, 61);
  EXPECT_EQ(tool->SearchSize->Y->Constant, 43);
}

// The tool's diagnostics reach the frame through its hook: the point's place, one curve
// point per height, the windows and the blob outlines in their colours; none clears them.
TEST_F(CreatePointCloud3DFrameTest, DiagnosticsOfARun) {
  ASSERT_TRUE(tool->OnDiagnostics);
  TCPCDiagnostics d;
  d.X = "12.50";
  d.Y = "-3.25";
  for (int i = 0; i < 11; ++i) d.MatchCurve.push_back({10.0f + i, 100.0f + 10 * i});
  auto window = [](int rows, int cols, uint8_t v) {
    TGrayWindow w;
    w.Rows = rows;
    w.Cols = cols;
    w.Pixels.assign(static_cast<size_t>(rows) * cols, v);
    return w;
  };
  d.ZWindows[1] = window(10, 12, 40);
  d.ZWindows[2] = window(10, 12, 80);
  d.FinalWindows[1] = window(20, 20, 120);
  // Two blobs visited, the second chosen (appended once more, last).
  d.CamBlobPolygons[1] = {{{1, 1}, {5, 1}, {5, 5}}, {{2, 2}, {8, 2}, {8, 8}, {2, 8}}, {{2, 2}, {8, 2}, {8, 8}, {2, 8}}};
  d.HeightBlobPolygons[2] = {{0, 0}, {4, 0}, {4, 4}};
  tool->OnDiagnostics(&d);
  EXPECT_EQ(Text("lPointX"), "12.50");
  EXPECT_EQ(Text("lPointY"), "-3.25");
  ASSERT_EQ(Cpc()->Match->count(), 11);
  EXPECT_EQ(Cpc()->Match->at(10), QPointF(20, 200));
  EXPECT_FALSE(Cpc()->Views[0]->IsEmpty());  // camera 1's Z search window
  EXPECT_FALSE(Cpc()->Views[1]->IsEmpty());
  EXPECT_TRUE(Cpc()->Views[2]->IsEmpty());
  EXPECT_FALSE(Cpc()->Views[4]->IsEmpty());  // camera 1's template window
  TOverlay* cam1 = Cpc()->Views[4]->FindOverlay("Blob");
  ASSERT_TRUE(cam1);
  std::vector<TOverlayColor> colours;
  for (int i = 0; i < cam1->GetCount(); ++i)
    if (auto* p = dynamic_cast<TOverlayPolygon*>(cam1->GetItem(i)); p && p->name == "Blobs") colours.push_back(p->edgeColor);
  EXPECT_EQ(colours, (std::vector<TOverlayColor>{0x0000FF, 0x00FF00}));  // the chosen one once, last, lime
  TOverlay* height2 = Cpc()->Views[1]->FindOverlay("Blob");
  ASSERT_TRUE(height2);
  ASSERT_EQ(height2->GetCount(), 1);
  EXPECT_EQ(static_cast<TOverlayPolygon*>(height2->GetItem(0))->edgeColor, 0xFFFF00u);
  tool->OnDiagnostics(nullptr);
  EXPECT_EQ(Text("lPointX"), "");
  EXPECT_EQ(Cpc()->Match->count(), 0);
  EXPECT_TRUE(Cpc()->Views[0]->IsEmpty());
  EXPECT_EQ(cam1->GetCount(), 0);
  // A closed frame leaves the tool without a hook.
  frame.reset();
  EXPECT_FALSE(tool->OnDiagnostics);
}

// A run on two drawn cameras with the frame open: the chosen point's place, one curve point
// per height peaking near the drawn surface, and both cameras' windows.
TEST_F(CreatePointCloud3DFrameTest, DiagnosticsOfARunOnDrawnCameras) {
  static const bool once = RegisterCheckerTool(9953, ToolClassOf<TTestCamera>(), 0);
  (void)once;
  frame.reset();
  list.Clear();
  TScene scene;
  TTestCamera* cams[2] = {};
  AddStereoCameras(list, images, cache, scene, cams);
  auto* t = static_cast<TCreatePointCloud3D*>(list.AddTool(list.Count(), TCreatePointCloud3D::ToolClassName, "Stereo"));
  SetUpStereo(*t, *cams[0], *cams[1], 3);  // positions -40, 0, 40 in x and y
  t->PointIndex->Constant = 5;             // the middle one: (0, 0), the first camera's central ray
  OpenFrame(*t);
  ASSERT_TRUE(tool = t);
  for (int i = 0; i < list.Count(); ++i) list.ExecuteTool(*list.GetTool(i), image, true);
  ASSERT_TRUE(t->ReferenceValid);
  EXPECT_EQ(Text("lPointX"), "0.00");
  EXPECT_EQ(Text("lPointY"), "0.00");
  // RangeZ 50 by 0.5 about 20: 101 heights, the best match near where the first camera's
  // central ray meets the ball.
  ASSERT_EQ(Cpc()->Match->count(), 101);
  EXPECT_DOUBLE_EQ(Cpc()->Match->at(0).x(), -5);
  QPointF best = Cpc()->Match->at(0);
  for (const QPointF& p : Cpc()->Match->points())
    if (p.y() > best.y()) best = p;
  Eigen::Vector3d hit;
  ASSERT_TRUE(scene.Hit(cams[0]->C, (-cams[0]->C).normalized(), hit));
  EXPECT_NEAR(best.x(), hit.z(), 1.0);
  for (int view : {0, 1, 4, 5}) EXPECT_FALSE(Cpc()->Views[view]->IsEmpty()) << view;
  EXPECT_TRUE(Cpc()->Views[2]->IsEmpty());
  // A point index beyond the positions shows nothing.
  t->PointIndex->Constant = 10;
  OpenFrame(*t);
  for (int i = 0; i < list.Count(); ++i) list.ExecuteTool(*list.GetTool(i), image, true);
  EXPECT_EQ(Cpc()->Match->count(), 0);
  EXPECT_EQ(Text("lPointX"), "");
}

}  // namespace
}  // namespace zyl::pc3dtest
