// The multi-camera object position frame, driven by real events: cameras and the ROI with
// its height scan, the choices that switch each other on and off, the clipboard, the match
// settings and both searches, and a run on drawn cameras shown in the ROI image boxes and the
// height-scan curves.
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QLineSeries>
#include <QRadioButton>
#include <QTabWidget>

#include <algorithm>
#include <functional>

#include "Geometry3DFrameFixture.h"
#include "tests/tools/template/ui/GroupColumns.h"
#include "checker/DynVar.h"
#include "checker/RoiCommands.h"
#include "tools/geometry3d/ObjectPosition3D.h"
#include "tools/geometry3d/ObjectScene.h"
#include "tools/geometry3d/ui/MultiCameraConfigs.h"
#include "views/ui/OverlayImageWidget.h"

namespace zyl::geo3dtest {
namespace {

class ObjectPosition3DFrameTest : public Geometry3DFrameFixture {
 protected:
  // Two drawn cameras after the source, the tool on image 0, its frame open.
  TObjectPosition3D* Open() {
    AddDrawnCameras(list, images, cache, scene, 2, cams);
    auto* t = static_cast<TObjectPosition3D*>(AddAndOpen("TObjectPosition3D"));
    return t;
  }
  bool Checked(const char* name) { return Find<QAbstractButton>(name)->isChecked(); }
  TScene scene;
  TDrawnCamera* cams[4] = {};
};

// The Setup page's two columns are about equally filled: the region beside the cameras and the
// blob group.
TEST_F(ObjectPosition3DFrameTest, SetupColumnsAreFilled) {
  ASSERT_TRUE(Open());
  ShowPage("gbROI");
  QApplication::processEvents();
  QWidget* setup = Find<QWidget>("tsSetup");
  ASSERT_TRUE(setup);
  int columns[2] = {0, 0};
  const int split = setup->width() / 2;
  for (const char* g : {"gb3DRefs", "gbROI", "gbHeightBlob"}) {
    const QWidget* w = Find<QWidget>(g);
    ASSERT_TRUE(w) << g;
    int& c = columns[w->mapTo(setup, QPoint(w->width() / 2, 0)).x() < split ? 0 : 1];
    c = std::max(c, w->mapTo(setup, QPoint(0, w->height())).y());
  }
  ASSERT_GT(columns[0], 0);
  ASSERT_GT(columns[1], 0);
  EXPECT_GE(4 * std::min(columns[0], columns[1]), 3 * std::max(columns[0], columns[1]));
}

// The region's and the height blob group's edits are a number wide, their "..." beside them,
// each group's at one x, whatever the page's width.
TEST_F(ObjectPosition3DFrameTest, SetupEditsAreNumberWideWithTheirButtonsBeside) {
  ASSERT_TRUE(Open());
  frame->resize(frame->width() + 300, frame->height());
  ShowPage("gbROI");
  QApplication::processEvents();
  for (const char* name : {"eCenterX", "eCenterZ", "eNomZ", "eStepZ", "eSizeX", "eSearchSizeY", "eHeightMinThreshold",
                           "eHeightMorph", "eHeightBlobCircularity", "eHeightMaxBlobSize"}) {
    SCOPED_TRACE(name);
    QWidget* browse = Find<QWidget>((std::string("bBrowse") + (name + 1)).c_str());
    ASSERT_TRUE(browse);
    test::ExpectNumberWide(Find<QLineEdit>(name), browse);
  }
  test::ExpectGroupColumnsAlign(frame.get(), {"eCenterX", "eCenterZ", "eNomZ", "eStepZ"});
  test::ExpectGroupColumnsAlign(frame.get(), {"eHeightMinThreshold", "eHeightMorph", "eHeightSmooth", "eHeightMaxBlobSize"});
}

// The ROI pictures and the height-scan curves take their pages' height, however high the
// Advanced page makes them: their groups reach down to the page's bottom margin.
TEST_F(ObjectPosition3DFrameTest, PicturesAndCurvesFillTheirPages) {
  ASSERT_TRUE(Open());
  for (auto [page, lowest] : {std::pair{"tsResampling", "gbTemplate"}, std::pair{"tsCurves", "gbCurves"}}) {
    ShowPage(lowest);
    QApplication::processEvents();
    QWidget* p = Find<QWidget>(page);
    const QWidget* g = Find<QWidget>(lowest);
    ASSERT_TRUE(p && g) << page;
    const int bottom = g->mapTo(p, QPoint(0, g->height())).y();
    EXPECT_GE(bottom + 2 * p->layout()->contentsMargins().bottom(), p->height()) << page << ": " << bottom << " of " << p->height();
    EXPECT_GT(p->height(), Find<QWidget>("tsSetup")->sizeHint().height()) << "the pages are as high as the Advanced one";
  }
}

TEST_F(ObjectPosition3DFrameTest, CamerasAndRoiRoundTrip) {
  TObjectPosition3D* t = Open();
  ASSERT_TRUE(t);
  EXPECT_EQ(Items("cbCamera1"), (QStringList{"<None>", "Src", "Cam1", "Cam2"}));
  ASSERT_TRUE(Choose("cbCamera1", "Cam1"));
  ASSERT_TRUE(Choose("cbCamera3", "Cam2"));
  // 2D coordinates and the height scan: the scan needs the first, and takes Center Z's place.
  EXPECT_TRUE(Checked("cb2DCoord"));
  EXPECT_FALSE(Enabled("eNomZ"));
  EXPECT_TRUE(Enabled("eCenterZ"));
  Click("cbSearchZ");
  EXPECT_TRUE(Enabled("eNomZ"));
  EXPECT_TRUE(Enabled("eStepZ"));
  EXPECT_FALSE(Enabled("eCenterZ"));
  Click("cb2DCoord");
  EXPECT_FALSE(Checked("cbSearchZ"));
  EXPECT_FALSE(Enabled("cbSearchZ"));
  EXPECT_FALSE(Enabled("eNomZ"));
  EXPECT_TRUE(Enabled("eCenterZ"));
  Click("cb2DCoord");
  Click("cbSearchZ");
  struct Field {
    const char* edit;
    const char* text;
  } fields[] = {{"eCenterX", "5"},  {"eCenterY", "-4,5"},  {"eNomZ", "30"},      {"eRangeZ", "20"},
                {"eStepZ", "0,5"}, {"eSizeX", "12"},      {"eSizeY", "8"},      {"eSearchSizeX", "30"},
                {"eSearchSizeY", "24"}};
  for (const Field& f : fields) Type(f.edit, f.text);
  // The height-scan blob group opens its fields with its box.
  auto* height = Find<QGroupBox>("gbHeightBlob");
  EXPECT_FALSE(height->isChecked());
  EXPECT_FALSE(Enabled("eHeightMinThreshold"));
  height->setChecked(true);
  EXPECT_TRUE(Enabled("eHeightMinThreshold"));
  EXPECT_TRUE(Enabled("eHeightBlobCircularity"));  // its box is on by default
  EXPECT_FALSE(Enabled("eHeightMinBlobSize"));
  Click("cbActiveHeightBlobSize");
  EXPECT_TRUE(Enabled("eHeightMinBlobSize"));
  Type("eHeightMaxThreshold", "200");
  Type("eHeightMorph", "e2d2");
  Type("eHeightMaxBlobSize", "80");
  Reopen();
  EXPECT_EQ(t->Cameras[0], cams[0]);
  EXPECT_EQ(t->Cameras[1], nullptr);
  EXPECT_EQ(t->Cameras[2], cams[1]);
  EXPECT_EQ(t->Reference(), cams[0]);  // the camera on the tool's image
  EXPECT_TRUE(t->SearchZ->Value());
  EXPECT_FLOAT_EQ(t->Center->Y->Value(), -4.5f);
  EXPECT_FLOAT_EQ(t->StepZ->Value(), 0.5f);
  EXPECT_FLOAT_EQ(t->Size->X->Value(), 12);
  EXPECT_FLOAT_EQ(t->Size->Y->Value(), 8);
  EXPECT_FLOAT_EQ(t->SearchSize->Y->Value(), 24);
  EXPECT_TRUE(t->ActiveHeightBlob->Value());
  EXPECT_TRUE(t->ActiveHeightBlobSize->Value());
  EXPECT_FLOAT_EQ(t->HeightMaxThreshold->Value(), 200);
  EXPECT_EQ(t->HeightMorph->Value(), "e2d2");
  EXPECT_FLOAT_EQ(t->HeightMaxBlobSize->Value(), 80);
  EXPECT_EQ(Text("eHeightMorph"), "e2d2");
  EXPECT_TRUE(Enabled("eNomZ"));
}

TEST_F(ObjectPosition3DFrameTest, AdvancedSearchesAndTheirChoices) {
  TObjectPosition3D* t = Open();
  ASSERT_TRUE(t);
  ShowPage("ePixSize");
  Type("ePixSize", "0,5");
  EXPECT_FALSE(Enabled("eDecimatedSize1"));
  Click("cbDecimate1");
  Type("eDecimatedSize1", "12");
  EXPECT_FALSE(Enabled("ePercentLevel"));
  Click("cbStretchContrast");
  Type("ePercentLevel", "3");
  Type("eMinDist", "40");
  Click("bStretchDefaults");
  EXPECT_EQ(Text("ePercentLevel"), "0");
  EXPECT_EQ(Text("eMinDist"), "128");
  // The correlation page first, marked as the active one.
  auto* pages = Find<QTabWidget>("pcSearchType");
  EXPECT_EQ(pages->currentIndex(), 0);
  EXPECT_FALSE(pages->tabIcon(0).isNull());
  EXPECT_TRUE(pages->tabIcon(1).isNull());
  Type("eMinMatch", "150");
  Click("cbDecimate2");
  Type("eDecimatedSize2", "9");
  Click("rbTemplateAuto");
  Reopen();
  EXPECT_FLOAT_EQ(t->PixSize->Value(), 0.5f);
  EXPECT_EQ(t->DecimatedSize1->Value(), 12);
  EXPECT_TRUE(t->StretchContrast->Value());
  EXPECT_EQ(t->MinDist->Value(), 128);
  EXPECT_EQ(t->SearchType->Value(), 0);
  EXPECT_FLOAT_EQ(t->MinMatch->Value(), 150);
  EXPECT_TRUE(t->Decimate2->Value());
  EXPECT_EQ(t->DecimatedSize2->Value(), 9);
  EXPECT_EQ(t->TemplateCam->Value(), 0);

  // The blob page is the blob search; automatic thresholds swap the fixed ones for theirs
  // and take the opposite blob choice away.
  pages = Find<QTabWidget>("pcSearchType");
  ShowPage("pcSearchType");
  pages->setCurrentIndex(1);
  EXPECT_FALSE(pages->tabIcon(1).isNull());
  EXPECT_TRUE(pages->tabIcon(0).isNull());
  EXPECT_TRUE(Enabled("eMinThreshold"));
  EXPECT_FALSE(Enabled("cbBimodal"));
  Click("rbBrightest");
  Click("rbAutoDark");
  EXPECT_FALSE(Enabled("eMinThreshold"));
  EXPECT_TRUE(Enabled("cbBimodal"));
  EXPECT_TRUE(Checked("rbDarkest"));
  EXPECT_FALSE(Enabled("rbBrightest"));
  Click("rbAutoBright");
  EXPECT_TRUE(Checked("rbBrightest"));
  EXPECT_FALSE(Enabled("rbDarkest"));
  Type("eThresholdPosition", "0,25");
  Type("eMorph", "d1");
  Click("cbActiveBlobSize");
  Type("eMaxBlobSize", "90");
  // Limits open with their boxes.
  for (const char* box : {"cbActiveMaxDeviation", "cbActiveIgnoreRatio", "cbActiveMinCameras"}) {
    ShowPage(box);
    Click(box);
  }
  Type("eMaxDeviation", "0,3");
  Type("eMinCameras", "2");
  Type("eDevPercent", "25");
  Click("cbIncludeMatch");
  Reopen();
  EXPECT_EQ(t->SearchType->Value(), 1);
  EXPECT_EQ(t->ThresholdType->Value(), 2);
  EXPECT_EQ(t->BlobSelect->Value(), 2);
  EXPECT_FLOAT_EQ(t->ThresholdPosition->Value(), 0.25f);
  EXPECT_EQ(t->Morph->Value(), "d1");
  EXPECT_TRUE(t->ActiveBlobSize->Value());
  EXPECT_FLOAT_EQ(t->MaxBlobSize->Value(), 90);
  EXPECT_TRUE(t->ActiveMaxDeviation->Value());
  EXPECT_FLOAT_EQ(t->MaxDeviation->Value(), 0.3f);
  EXPECT_TRUE(t->ActiveIgnoreRatio->Value());
  EXPECT_EQ(t->MinCameras->Value(), 2);
  EXPECT_FLOAT_EQ(t->DevPercent->Value(), 25);
  EXPECT_TRUE(t->IncludeMatch->Value());
  EXPECT_EQ(Find<QTabWidget>("pcSearchType")->currentIndex(), 1);
  EXPECT_FALSE(Enabled("rbDarkest"));
}

TEST_F(ObjectPosition3DFrameTest, EveryEditRoundTrips) {
  using T = TObjectPosition3D;
  TObjectPosition3D* t = Open();
  ASSERT_TRUE(t);
  // Open every gate first, so that every edit takes typing.
  Find<QGroupBox>("gbHeightBlob")->setChecked(true);
  for (const char* box : {"cbActiveHeightBlobSize", "cbDecimate1", "cbStretchContrast", "cbDecimate2",
                          "cbActiveBlobCircularity", "cbActiveBlobSize", "cbActiveMaxDeviation", "cbActiveIgnoreRatio",
                          "cbActiveIgnoreValue", "cbActiveMinCameras"}) {
    ShowPage(box);
    Click(box);
  }
  struct Field {
    const char* edit;
    const char* text;
    double value;
    std::function<double(T&)> get;
  };
  const auto f = [](auto get) { return std::function<double(T&)>([get](T& x) -> double { return get(x)->Value(); }); };
  const Field fields[] = {
      {"eHeightMinThreshold", "20", 20, f([](T& x) { return x.HeightMinThreshold; })},
      {"eHeightSmooth", "5", 5, f([](T& x) { return x.HeightSmooth; })},
      {"eHeightBlobCircularity", "0,7", 0.7, f([](T& x) { return x.HeightBlobCircularity; })},
      {"eHeightMinBlobSize", "12", 12, f([](T& x) { return x.HeightMinBlobSize; })},
      {"eMinStdRatio", "0,4", 0.4, f([](T& x) { return x.MinStdRatio; })},
      {"eMaxThreshold", "240", 240, f([](T& x) { return x.MaxThreshold; })},
      {"eMinThreshold", "60", 60, f([](T& x) { return x.MinThreshold; })},
      {"eSmooth", "2", 2, f([](T& x) { return x.Smooth; })},
      {"eBlobCircularity", "0,6", 0.6, f([](T& x) { return x.BlobCircularity; })},
      {"eMinBlobSize", "9", 9, f([](T& x) { return x.MinBlobSize; })},
      {"eIgnoreRatio", "6", 6, f([](T& x) { return x.IgnoreRatio; })},
      {"eIgnoreValue", "0,5", 0.5, f([](T& x) { return x.IgnoreValue; })},
      {"ePercentLevel", "2,5", 2.5, f([](T& x) { return x.PercentLevel; })},
      {"eMinDist", "64", 64, f([](T& x) { return x.MinDist; })},
  };
  for (const Field& x : fields) {
    SCOPED_TRACE(x.edit);
    ShowPage(x.edit);
    EXPECT_TRUE(Enabled(x.edit));
    Type(x.edit, x.text);
  }
  ShowPage("cbBimodal");
  Click("rbAutoDark");
  Click("cbBimodal");
  Click("cbIncludeCoordinates");
  Click("cbIncludeDeviation");
  Type("eMaxThreshold", "240");  // kept while disabled
  Reopen();
  for (const Field& x : fields) EXPECT_NEAR(x.get(*t), x.value, 1e-5) << x.edit;
  EXPECT_FALSE(t->Bimodal->Value());
  EXPECT_EQ(t->ThresholdType->Value(), 1);
  EXPECT_FALSE(t->IncludeCoordinates->Value());
  EXPECT_FALSE(t->IncludeDeviation->Value());
  for (TDynBool* b : {t->ActiveHeightBlobSize, t->Decimate1, t->StretchContrast, t->Decimate2, t->ActiveBlobCircularity,
                      t->ActiveBlobSize, t->ActiveMaxDeviation, t->ActiveIgnoreRatio, t->ActiveIgnoreValue,
                      t->ActiveMinCameras})
    EXPECT_TRUE(b->Value());
  // A bad number where no link may stand is refused before anything is written.
  ShowPage("eDecimatedSize1");
  Type("eDecimatedSize1", "abc");
  EXPECT_ANY_THROW(frame->ValidateControls());
  EXPECT_EQ(t->DecimatedSize1->Value(), 10);
}

TEST_F(ObjectPosition3DFrameTest, ClipboardPointsIn2DAndIn3D) {
  TObjectPosition3D* t = Open();
  ASSERT_TRUE(t);
  ASSERT_TRUE(Choose("cbCamera1", "Cam1"));
  ASSERT_TRUE(Choose("cbCamera2", "Cam2"));
  Apply();
  for (int i = 0; i < list.Count(); ++i) list.ExecuteTool(*list.GetTool(i), image, true);
  // 2D: the point as it is; the clipboard is cleared after the paste.
  QGuiApplication::clipboard()->setText("{(12.25;-3.5)}");
  Click("bPasteROI");
  EXPECT_EQ(Text("eCenterX"), "12.25");
  EXPECT_EQ(Text("eCenterY"), "-3.5");
  EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
  Click("bCopyROI");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "{(12.25;-3.5)}");
  // 3D: where the Reference's view line through the point meets Center Z, and back.
  Click("cb2DCoord");
  Type("eCenterZ", "30");
  QGuiApplication::clipboard()->setText("{(12.25;-3.5)}");
  Click("bPasteROI");
  XYf want{};
  ASSERT_TRUE(t->ViewLineAtZ({12.25f, -3.5f}, 30, want));
  EXPECT_NEAR(Text("eCenterX").toDouble(), want.x, 1e-3);
  EXPECT_NEAR(Text("eCenterY").toDouble(), want.y, 1e-3);
  // The copy is the 3D centre in the Reference's incoming system: the pixel where camera 1
  // shows it.
  Click("bCopyROI");
  float px = 0, py = 0;
  ASSERT_TRUE(ParsePointText(QGuiApplication::clipboard()->text().toStdString(), px, py))
      << QGuiApplication::clipboard()->text().toStdString();
  const XYf pixel = cams[0]->Pixel({Text("eCenterX").toDouble(), Text("eCenterY").toDouble(), 30});
  EXPECT_NEAR(px, pixel.x, 0.02);
  EXPECT_NEAR(py, pixel.y, 0.02);
  // While the frame is open a "SET" ROI command presses the paste button.
  QGuiApplication::clipboard()->setText("{(4;5)}");
  Click("cb2DCoord");
  ASSERT_TRUE(test::RunCmd(*t, "SET;OBJECT=ROI;VALUE={(1;1)}"));
  EXPECT_EQ(Text("eCenterX"), "4");
  frame.reset();
  EXPECT_FALSE(t->OnFramePasteRoi);
  EXPECT_FALSE(t->CollectDiagnostics);
}

TEST_F(ObjectPosition3DFrameTest, RunShowsRoiImagesAndHeightScanCurves) {
  TObjectPosition3D* t = Open();
  ASSERT_TRUE(t);
  ASSERT_TRUE(Choose("cbCamera1", "Cam1"));
  ASSERT_TRUE(Choose("cbCamera2", "Cam2"));
  Click("cb2DCoord");  // 3D centre
  Type("eCenterX", "5");
  Type("eCenterY", "-4");
  Type("eCenterZ", "30");
  EXPECT_FALSE(Checked("cb2DCoord"));
  Type("eSizeX", "10");
  Type("eSizeY", "10");
  Type("eSearchSizeX", "20");
  Type("eSearchSizeY", "20");
  ShowPage("eMinMatch");
  Type("eMinMatch", "50");
  Apply();
  // The scan needs 2D coordinates; without, the run takes Center Z.
  for (int i = 0; i < list.Count(); ++i) list.ExecuteTool(*list.GetTool(i), image, true);
  frame->Update();
  EXPECT_NEAR(Point(*t, "Position").z, 30, 0.5);
  EXPECT_FALSE(Find<TOverlayImageWidget>("pbTemplate1")->Bitmap()->Empty());
  EXPECT_FALSE(Find<TOverlayImageWidget>("pbTemplate2")->Bitmap()->Empty());
  EXPECT_TRUE(Find<TOverlayImageWidget>("pbZSearch1")->Bitmap()->Empty());
  const auto points = [this](const char* chart) {
    return static_cast<QLineSeries*>(Find<QChartView>(chart)->chart()->series().front())->count();
  };
  EXPECT_EQ(points("chZScanMatch"), 0);
  // A height scan around the plateau, in 2D coordinates of camera 1.
  const XYf c = Child3DToChildPoint(*cams[0], GlobalArrState, {5, -4, 30});
  Click("cb2DCoord");
  Type("eCenterX", QString::number(c.x, 'f', 4));
  Type("eCenterY", QString::number(c.y, 'f', 4));
  Click("cbSearchZ");
  Type("eNomZ", "25");
  Type("eRangeZ", "20");
  Type("eStepZ", "1");
  Apply();
  for (int i = 0; i < list.Count(); ++i) list.ExecuteTool(*list.GetTool(i), image, true);
  frame->Update();
  EXPECT_NEAR(Point(*t, "Position").z, 30, 0.5);
  EXPECT_EQ(points("chZScanMatch"), 21);
  EXPECT_EQ(points("chZScanDiff"), 21);
  EXPECT_FALSE(Find<TOverlayImageWidget>("pbZSearch1")->Bitmap()->Empty());
  EXPECT_FALSE(Find<TOverlayImageWidget>("pbZSearch2")->Bitmap()->Empty());
  EXPECT_TRUE(Find<TOverlayImageWidget>("pbZSearch3")->Bitmap()->Empty());
}

}  // namespace
}  // namespace zyl::geo3dtest
