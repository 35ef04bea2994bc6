// The 3D calibration frame driven by real events: images taken from the image cache, their
// corners picked from the clipboard polygon and their grids counted, the reference image and
// its origin, the rules that enable the commands, and a calibration run on synthetic grid
// views that reaches the tool only when the frame is applied.
#include <QAbstractButton>
#include <QLabel>

#include <functional>
#include <QTabBar>

#include "Geometry3DFrameFixture.h"
#include "tests/support/FrameTester.h"
#include "checker/DynVar.h"
#include "foundation/TextForms.h"
#include "foundation/XBitmap.h"
#include "tools/geometry3d/Calibrator3D.h"
#include "tools/geometry3d/SolverPrograms.h"
#include "tools/geometry3d/GridTargetImages.h"
#include "tools/geometry3d/ui/Calibrator3DConfig.h"
#include "views/Overlay.h"
#include "views/ui/OverlayImageWidget.h"

namespace zyl::geo3dtest {
namespace {

class Calibrator3DFrameTest : public Geometry3DFrameFixture {
 protected:
  void SetUp() override {
    Geometry3DFrameFixture::SetUp();
    geo3d::LoadCamCalScript(false);
    const XYZf tilts[4] = {{22, 0, 0}, {0, 22, 3}, {-16, 16, 0}, {12, -20, 6}};
    for (XYZf t : tilts) {
      poses.push_back(TGridCamera::Pose(target, t, 620));
      void* m = camera.Render(GlobalArrState, target, poses.back());
      kravik::_unchainArr(GlobalArrState, m);
      images.Add(ArrayToBitmap(m));
      kravik::_delArr(GlobalArrState, m);
    }
    cache.SetCount(images.Count());
    list.SetImageCache(&cache);
    tool = static_cast<TCalibrator3D*>(AddAndOpen("TCalibrator3D", "Cal"));
    ASSERT_TRUE(tool);
    tool->GridSizeOdd->Constant = target.Square;
    tool->GridSizeEven->Constant = target.Gap;
    OpenFrame(*tool);
  }
  TCalibrator3DConfig* Frame() { return qobject_cast<TCalibrator3DConfig*>(frame.get()); }
  // The outer corners of view k, in a shuffled order, as the clipboard polygon.
  void PasteCorners(int k) {
    const M43f& pose = poses[static_cast<size_t>(k)];
    const double X = target.Width(), Y = target.Height();
    const XYfArr c{camera.Pixel(pose, X, Y), camera.Pixel(pose, 0, 0), camera.Pixel(pose, 0, Y), camera.Pixel(pose, X, 0)};
    Frame()->pbCalibration->SetClipboardText(XYfArrToStr(c, lkParen, 7));
    Frame()->UpdateControls();
  }
  // A new entry from the cache's image k, its corners picked.
  void TakeView(int k) {
    tool->ImageIndex = k;
    Click("bGetCurrentAsNew");
    EXPECT_FALSE(Enabled("bPickPoints"));
    PasteCorners(k);
    EXPECT_TRUE(Enabled("bPickPoints"));
    Click("bPickPoints");
  }
  void ClickTab(int i) {
    QTabBar* tabs = Frame()->tcImages;
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
  }
  TGridTarget target;
  TGridCamera camera;
  std::vector<M43f> poses;
  TCalibrator3D* tool = nullptr;
};

TEST_F(Calibrator3DFrameTest, CommandsFollowTheEntriesAndTheClipboard) {
  for (const char* b : {"bNew", "bLoadAsNew", "bGetCurrentAsNew"}) EXPECT_TRUE(Enabled(b)) << b;
  for (const char* b : {"bDelete", "bGetCurrent", "bLoad", "bSave", "bPickPoints", "bUnpickPoints", "bCompute",
                        "bComputeAll", "bCalibrate", "bSetOrigin", "rbReference"})
    EXPECT_FALSE(Enabled(b)) << b;
  EXPECT_EQ(Text("lRowsValue"), "-?-");
  EXPECT_EQ(Text("lCalibrated"), "Not calibrated");
  TakeView(0);
  EXPECT_EQ(Text("lRowsValue"), QString::number(2 * target.SquaresX));
  EXPECT_EQ(Text("lColsValue"), QString::number(2 * target.SquaresY));
  EXPECT_EQ(Text("lFoundValue"), "120/120");
  EXPECT_EQ(Text("lImageStatus"), "OK");
  EXPECT_TRUE(Enabled("rbReference"));
  EXPECT_TRUE(Enabled("bUnpickPoints"));
  EXPECT_EQ(Frame()->tcImages->count(), 1);
  EXPECT_EQ(Frame()->tcImages->tabText(0), "1");
  // One entry cannot calibrate, nor one without a reference.
  Click("rbReference");
  EXPECT_EQ(Frame()->ReferenceIndex(), 0);
  EXPECT_FALSE(Enabled("bCalibrate"));
  // The origin: the found corner nearest to one clipboard point.
  const TSaveData& e = *Frame()->WorkingImages().Items[0];
  Frame()->pbCalibration->SetClipboardText(XYfArrToStr({AddXYf(e.Qs[17], {0.7f, -0.4f})}, lkParen, 7));
  Frame()->UpdateControls();
  ASSERT_TRUE(Enabled("bSetOrigin"));
  Click("bSetOrigin");
  EXPECT_EQ(e.OrigIx, 17);
  // Unpicking gives the corners back to the clipboard and the entry is no longer good.
  Click("bUnpickPoints");
  EXPECT_FALSE(e.Picked);
  EXPECT_EQ(Text("lImageStatus"), "-?-");
  EXPECT_TRUE(Enabled("bPickPoints"));
  Click("bPickPoints");
  EXPECT_TRUE(e.Good);
  // A view whose picked quadrilateral misses half of the far side fails counting.
  tool->ImageIndex = 1;
  Click("bGetCurrentAsNew");
  const M43f& pose = poses[1];
  Frame()->pbCalibration->SetClipboardText(XYfArrToStr(
      {camera.Pixel(pose, 0, 0), camera.Pixel(pose, target.Width(), 0), camera.Pixel(pose, target.Width(), target.Height() / 2),
       camera.Pixel(pose, 0, target.Height())},
      lkParen, 7));
  Frame()->UpdateControls();
  Click("bPickPoints");
  EXPECT_EQ(Text("lStatusLine"), "Failed counting squares");
  EXPECT_EQ(Text("lImageStatus"), "Fail");
  EXPECT_FALSE(Enabled("rbReference"));
  // Deleting the reference image while an image follows keeps the index, which then names
  // the image after it.
  ClickTab(0);
  Click("bDelete");
  EXPECT_EQ(Frame()->ReferenceIndex(), 0);
  EXPECT_EQ(Frame()->WorkingImages().Items.size(), 1u);
  // Deleting an image before the reference image leaves no reference image.
  TakeView(2);
  ClickTab(1);
  ASSERT_TRUE(Enabled("rbReference"));
  Click("rbReference");
  EXPECT_EQ(Frame()->ReferenceIndex(), 1);
  ClickTab(0);
  Click("bDelete");
  EXPECT_EQ(Frame()->ReferenceIndex(), -1);
  EXPECT_EQ(Text("lStatusLine"), "No reference image");
}

// The details of the grid search stay drawn after the command that computed them; another
// image takes them away.
TEST_F(Calibrator3DFrameTest, GridSearchDetailsStayShown) {
  TakeView(0);
  TOverlay* overlay = Frame()->pbCalibration->FindOverlay("Calibration");
  ASSERT_TRUE(overlay);
  auto count = [overlay](const char* name) {
    int n = 0;
    for (int i = 0; i < overlay->GetCount(); ++i) n += overlay->GetItem(i)->name == name;
    return n;
  };
  EXPECT_EQ(count("Edgepoints"), 0);
  for (const char* box : {"cbShowCounting", "cbShowCorners", "cbShowTracelines"}) Click(box);
  Click("bCompute");
  for (const char* name : {"Tracelines", "Edgepoints", "Lines", "Rawpoints", "Corners"}) EXPECT_GT(count(name), 0) << name;
  Click("cbShowResiduals");  // a redraw
  EXPECT_GT(count("Edgepoints"), 0);
  EXPECT_GT(count("Corners"), 0);
  Click("bNew");
  EXPECT_EQ(count("Edgepoints"), 0);
  EXPECT_EQ(count("Tracelines"), 0);
}

// An exception of the grid search is reported in the status line, and the frame goes on.
TEST_F(Calibrator3DFrameTest, AnExceptionFindingCornersIsShown) {
  const kravik::ArrErrFunc saved = GlobalArrState->errFunc;
  kravik::_setErrFunc(GlobalArrState, [](kravik::ArrState, const char* text) { throw EArrError(text ? text : "error"); });
  tool->ImageIndex = 0;
  Click("bGetCurrentAsNew");
  // Corners far beside the image: the trace lines find no pixel, which the array library
  // reports as an error, raised here.
  Frame()->pbCalibration->SetClipboardText(XYfArrToStr({{-9000, -9000}, {-9000, -8000}, {-8000, -8000}, {-8000, -9000}}, lkParen, 7));
  Frame()->UpdateControls();
  Click("bPickPoints");
  kravik::_setErrFunc(GlobalArrState, saved);
  EXPECT_EQ(Text("lStatusLine"), "Exception finding corners");
  EXPECT_FALSE(Frame()->WorkingImages().Items[0]->Good);
  EXPECT_TRUE(Enabled("bNew"));
}

TEST_F(Calibrator3DFrameTest, ACalibrationRunReachesTheToolOnlyWhenApplied) {
  for (int k = 0; k < 4; ++k) TakeView(k);
  ClickTab(2);
  Click("rbReference");
  ASSERT_TRUE(Enabled("bCalibrate"));
  // An inactive image still has to be good; it just takes no part.
  Click("cbActive");
  EXPECT_FALSE(Frame()->WorkingImages().Items[2]->Active);
  EXPECT_EQ(Frame()->ReferenceIndex(), -1);
  Click("cbActive");
  Click("rbReference");
  Click("bCalibrate");
  ASSERT_EQ(Text("lCalibrated"), "Calibrated") << Text("lStatusLine").toStdString();
  EXPECT_TRUE(Text("lStatusLine").startsWith("Calibrated, RMS="));
  EXPECT_EQ(Frame()->WorkingImages().Items[1]->ResLines.size(), Frame()->WorkingImages().Items[1]->Qs.size());
  // Not yet the tool's.
  EXPECT_EQ(tool->OwnCalibrationArray(), nullptr);
  EXPECT_EQ(tool->RMS->Value(), 0);
  EXPECT_TRUE(tool->Images.Items.empty());
  // Cancel: a new frame on the tool shows what the tool has.
  OpenFrame(*tool);
  EXPECT_EQ(Text("lCalibrated"), "Not calibrated");
  EXPECT_EQ(Frame()->tcImages->count(), 0);
  // Again, and applied.
  for (int k = 0; k < 4; ++k) TakeView(k);
  ClickTab(2);
  Click("rbReference");
  Click("bCalibrate");
  ASSERT_EQ(Text("lCalibrated"), "Calibrated");
  Apply();
  ASSERT_NE(tool->OwnCalibrationArray(), nullptr);
  EXPECT_EQ(tool->Images.Items.size(), 4u);
  EXPECT_EQ(tool->ReferenceImage->Value(), 2);
  EXPECT_NEAR(tool->FocalLength->Value(), camera.F[0], 5);
  EXPECT_NEAR(tool->U0->Value(), 240, 3);
  EXPECT_GT(tool->RMS->Value(), 0);
  EXPECT_LT(tool->RMS->Value(), 0.2);
  ASSERT_TRUE(Run(*tool));
  EXPECT_NEAR(Float(*tool, "FocalLength"), camera.F[0] * 7 / 1000, 0.05);
  // The target's origin in the reference view, where the camera put it.
  EXPECT_TRUE(Near3(Point(*tool, "Position"), geo3d::PoseOrigin(poses[2]), 4));
  // Stored and read back, the tool keeps it.
  Load(Save());
  auto* u = dynamic_cast<TCalibrator3D*>(list.FindTool("Cal"));
  ASSERT_NE(u, nullptr);
  EXPECT_NE(u->OwnCalibrationArray(), nullptr);
  EXPECT_EQ(u->Images.Items.size(), 4u);
}

// The grid's edits and model choices are a number wide, not as their column.
TEST_F(Calibrator3DFrameTest, GridFieldsAreNumberWide) {
  frame->resize(frame->width() + 200, frame->height());
  ShowPage("eGridSizeOdd");
  QApplication::processEvents();
  for (const char* name : {"eGridSizeOdd", "eGridSizeEven", "eUnit", "cbFocalModel", "cbDistortModel"}) {
    SCOPED_TRACE(name);
    auto* w = Find<QWidget>(name);
    ASSERT_TRUE(w);
    EXPECT_GE(w->width(), w->fontMetrics().horizontalAdvance("-1000.000"));
    EXPECT_LE(w->width(), 160);
  }
  test::ExpectFieldsStartAtOneX(frame.get(), {"eGridSizeOdd", "eUnit", "cbDistortModel"});
}

TEST_F(Calibrator3DFrameTest, SettingsRoundTripByTyping) {
  using T = TCalibrator3D;
  struct Field {
    const char* edit;
    const char* text;
    double value;
    std::function<double(T&)> get;
  };
  const auto f = [](TDynFloat* T::*m) { return [m](T& t) -> double { return (t.*m)->Value(); }; };
  const auto n = [](TDynInt* T::*m) { return [m](T& t) -> double { return (t.*m)->Value(); }; };
  const Field fields[] = {
      {"eGridSizeOdd", "12,5", 12.5, f(&T::GridSizeOdd)},       {"eGridSizeEven", "10", 10, f(&T::GridSizeEven)},
      {"eResidualGain", "20", 20, f(&T::ResidualGain)},          {"eDistortGain", "4", 4, f(&T::DistortGain)},
      {"eFocalDist", "16", 16, f(&T::FocalDist)},                {"eIris", "2,8", 2.8, f(&T::Iris)},
      {"eCCDPix", "4,65", 4.65, f(&T::CCDPix)},                  {"eRTraceStart", "0,2", 0.2, f(&T::RTraceStart)},
      {"eRTraceEnd", "0,8", 0.8, f(&T::RTraceEnd)},              {"eRTraceLineCount", "7", 7, n(&T::RTraceLineCount)},
      {"eRTraceLineElongation", "1,5", 1.5, f(&T::RTraceLineElongation)},
      {"eRLineWidth", "3", 3, n(&T::RLineWidth)},                {"eRSampleStep", "0,5", 0.5, f(&T::RSampleStep)},
      {"eRSmoothBase", "2", 2, n(&T::RSmoothBase)},              {"eRSmoothCount", "4", 4, n(&T::RSmoothCount)},
      {"eRThreshold", "30", 30, f(&T::RThreshold)},              {"eRFitTolerance", "1,25", 1.25, f(&T::RFitTolerance)},
      {"eRGoodCount", "6", 6, n(&T::RGoodCount)},                {"eCSize", "9", 9, f(&T::CSize)},
      {"eCTraceLineDist", "1,5", 1.5, f(&T::CTraceLineDist)},    {"eCLineWidth", "2", 2, n(&T::CLineWidth)},
      {"eCSampleStep", "0,25", 0.25, f(&T::CSampleStep)},        {"eCSmoothBase", "1", 1, n(&T::CSmoothBase)},
      {"eCSmoothCount", "3", 3, n(&T::CSmoothCount)},            {"eCThreshold", "25", 25, f(&T::CThreshold)},
      {"eCFitTolerance", "0,75", 0.75, f(&T::CFitTolerance)},    {"eCGoodCount", "5", 5, n(&T::CGoodCount)},
  };
  for (const Field& x : fields) {
    ShowPage(x.edit);
    Type(x.edit, x.text);
  }
  // The percent thresholds (on by default) open their edits and rename the plain threshold.
  ShowPage("cbRPThresholdActive");
  ASSERT_TRUE(Find<QAbstractButton>("cbCPThresholdActive")->isChecked());
  EXPECT_TRUE(Enabled("eCPThreshold"));
  EXPECT_EQ(Text("lCThreshold"), "Min threshold");
  Click("cbCPThresholdActive");
  EXPECT_FALSE(Enabled("eCPThreshold"));
  EXPECT_EQ(Text("lCThreshold"), "Threshold");
  EXPECT_TRUE(Enabled("eRPThreshold"));
  Type("eRPThreshold", "40");
  Reopen();
  for (const Field& x : fields) EXPECT_NEAR(x.get(*tool), x.value, 1e-5) << x.edit;
  EXPECT_TRUE(tool->RPThresholdActive->Value());
  EXPECT_FLOAT_EQ(tool->RPThreshold->Value(), 40);
  EXPECT_FALSE(tool->CPThresholdActive->Value());
  EXPECT_FALSE(Enabled("eCPThreshold"));
  EXPECT_EQ(Text("lCThreshold"), "Threshold");
}

}  // namespace
}  // namespace zyl::geo3dtest
