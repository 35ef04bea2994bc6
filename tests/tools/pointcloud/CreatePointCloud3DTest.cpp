// Point-cloud creation: two synthetic calibrated cameras look at a textured floor and a
// ball on it; the cloud they give lies on the drawn surfaces within the noise, the same on
// one worker and on several; the ranges, grid, tuple text, outlier filter and the settings
// that would hang or divide by zero.
#include "PointCloudFixture.h"
#include "StereoScene.h"
#include "foundation/ArrBitmap.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/XBitmap.h"
#include "tools/pointcloud/CPCThread.h"
#include "tools/pointcloud/CreatePointCloud3D.h"

namespace zyl::pc3dtest {
namespace {

class CreatePointCloud3DTest : public PointCloudFixture {
 protected:
  void SetUp() override {
    PointCloudFixture::SetUp();
    static const bool once = RegisterCheckerTool(9953, ToolClassOf<TTestCamera>(), 0);
    (void)once;
  }
  // The two cameras, their images in slots 0 and 1, the tool on image 0.
  TCreatePointCloud3D* Stereo() {
    AddStereoCameras(list, images, cache, scene, cams);
    auto* t = Add<TCreatePointCloud3D>("CPC");
    SetUpStereo(*t, *cams[0], *cams[1], 9);
    return t;
  }
  void RunAll() {
    for (int i = 0; i < list.Count(); ++i) list.ExecuteTool(*list.GetTool(i), image, true);
  }
  TScene scene;
  TTestCamera* cams[2] = {};
};

TEST_F(CreatePointCloud3DTest, StereoCloudLiesOnTheDrawnSurfaces) {
  TCreatePointCloud3D* t = Stereo();
  t->Create3DImage->Constant = true;
  t->Image3D->Constant = "cloud3d";
  t->Image3DType->Constant = 1;
  AddSlot("cloud3d", true);
  RunAll();
  ASSERT_TRUE(t->ReferenceValid) << Status(*t);
  EXPECT_EQ(Float(*t, "PointsIn"), 81);
  const double found = Float(*t, "PointsFound");
  EXPECT_GE(found, 75);
  // The stored cloud: one XYZWVf point per found point, on the floor or the ball.
  const void* c = ImageArray("cloud3d");
  ASSERT_TRUE(IsArray(c));
  ASSERT_EQ(VecLength(c), static_cast<int>(found));
  // A pixel is 0.25 units across and, at this baseline, 0.5 deep: windows on level ground
  // place their points within that; on slopes the two views of a window shear apart, and a
  // window across the rim sees two surfaces.
  std::vector<double> level, sloped;
  for (int i = 0; i < VecLength(c); ++i) {
    const XYZWVf p = vecData<XYZWVf>(c)[i];
    const Eigen::Vector3d q(p.x, p.y, p.z);
    // Away from the rim (the floor meets the ball 60 from its axis) a window sees one surface.
    const double rim = std::fabs(std::hypot(p.x - scene.ball.x(), p.y - scene.ball.y()) - 60);
    if (rim < 12) continue;
    (scene.Slope(q) < 15 ? level : sloped).push_back(scene.Distance(q));
    EXPECT_EQ(p.v, 2);  // both cameras
  }
  std::sort(level.begin(), level.end());
  std::sort(sloped.begin(), sloped.end());
  ASSERT_GT(level.size(), 20u);
  std::printf("stereo cloud: %zu level points, median %.4f, 90%% %.4f off the surfaces; %zu sloped, worst %.4f\n",
              level.size(), level[level.size() / 2], level[level.size() * 9 / 10], sloped.size(),
              sloped.empty() ? 0.0 : sloped.back());
  EXPECT_LT(level[level.size() / 2], 0.15);
  EXPECT_LT(level[level.size() * 9 / 10], 0.3);
  if (!sloped.empty()) {
    EXPECT_LT(sloped.back(), 1.5);
  }
  // Some on the ball, some on the floor.
  int onBall = 0;
  for (int i = 0; i < VecLength(c); ++i) onBall += vecData<XYZWVf>(c)[i].z > 0.5f;
  EXPECT_GT(onBall, 5);
  EXPECT_LT(onBall, found);
  // Tuple text and statistics.
  bool valid = false;
  std::string tuple;
  t->GetStringValue("Results", tuple, valid);
  EXPECT_EQ(tuple.front(), '(');
  EXPECT_EQ(tuple.substr(tuple.size() - 2), ",)");
  EXPECT_LE(Float(*t, "MinDeviation"), Float(*t, "MeanDeviation"));
  EXPECT_LE(Float(*t, "MeanDeviation"), Float(*t, "MaxDeviation"));
  EXPECT_EQ(Vertices(*t, "AcceptedPoint").size(), static_cast<size_t>(found));
  EXPECT_GE(Vertices(*t, "PointIn").size(), static_cast<size_t>(found));
  // A second run appends to the stored cloud.
  RunAll();
  EXPECT_EQ(VecLength(ImageArray("cloud3d")), static_cast<int>(2 * found));
}

TEST_F(CreatePointCloud3DTest, OneWorkerOrManyGiveTheSameCloud) {
  TCreatePointCloud3D* t = Stereo();
  std::string one, many;
  bool valid;
  t->NThreads->Constant = 1;
  RunAll();
  t->GetStringValue("Results", one, valid);
  t->NThreads->Constant = 5;
  RunAll();
  t->GetStringValue("Results", many, valid);
  EXPECT_EQ(one, many);
  EXPECT_GT(one.size(), 100u);
  // A camera whose tool failed this run is not active.
  cams[1]->Runs = false;
  RunAll();
  EXPECT_FALSE(t->ReferenceValid);
  EXPECT_EQ(Status(*t), "Too few active cameras");
}

// The camera slots are stored by name under "3DRef1" … "3DRef4" and read back into the same
// slots; the camera on the tool's image becomes its Reference.
TEST_F(CreatePointCloud3DTest, CameraSlotsAreStoredByNameAndGiveTheReference) {
  TCreatePointCloud3D* t = Stereo();
  TVrkXXInifile store("root");
  t->WriteConfig(store, "S");
  EXPECT_EQ(store.ReadString("S", "3DRef1", ""), cams[0]->GetName());
  EXPECT_EQ(store.ReadString("S", "3DRef2", ""), cams[1]->GetName());
  EXPECT_EQ(store.ReadString("S", "3DRef3", ""), "None");
  EXPECT_EQ(store.ReadString("S", "3DRef4", ""), "None");
  EXPECT_EQ(store.ReadString("S", "Tool1", ""), "None");
  auto* back = Add<TCreatePointCloud3D>("CPC2");
  back->ReadConfig(store, "S");
  EXPECT_EQ(back->Cameras[0], cams[0]);
  EXPECT_EQ(back->Cameras[1], cams[1]);
  EXPECT_EQ(back->Cameras[2], nullptr);
  EXPECT_EQ(back->Reference(), cams[0]);
  // "DevPercent" takes a result link here
  EXPECT_TRUE(back->DevPercent->Linkable());
}

// A search window that cannot hold the template scores 0: that camera is dropped, unless
// "MinMatch" is 0 or less, which takes it at the middle of its search window.
TEST_F(CreatePointCloud3DTest, ASearchWindowSmallerThanTheTemplate) {
  TCreatePointCloud3D* t = Stereo();
  RunAll();
  const double normal = Float(*t, "PointsFound");
  ASSERT_GT(normal, 0);
  t->SearchSize->X->Constant = t->Size->X->Constant / 2;
  t->SearchSize->Y->Constant = t->Size->Y->Constant / 2;
  RunAll();
  EXPECT_EQ(Float(*t, "PointsFound"), 0);
  t->MinMatch->Constant = 0;
  RunAll();
  EXPECT_GT(Float(*t, "PointsFound"), normal / 2) << Status(*t);
}

TEST_F(CreatePointCloud3DTest, NoPointFoundAndRefusedSettings) {
  TCreatePointCloud3D* t = Stereo();
  // Every Z step rejected: no point, no record.
  t->ActiveMinZCorr->Constant = true;
  t->MinZCorr->Constant = 1000;
  RunAll();
  EXPECT_FALSE(t->ReferenceValid);
  EXPECT_EQ(Float(*t, "PercentAccepted"), 0);
  EXPECT_FLOAT_EQ(Float(*t, "MinDeviation"), 3.4e38f);
  bool valid = true;
  Float(*t, "MeanDeviation", &valid);
  EXPECT_FALSE(valid);
  t->ActiveMinZCorr->Constant = false;
  struct Case {
    std::function<void()> set, reset;
    const char* status;
  } cases[] = {
      {[&] { t->StepZ->Constant = 0; }, [&] { t->StepZ->Constant = 0.5f; }, "Invalid input parameter: StepZ must be above 0"},
      {[&] { t->StepZ->Constant = -1; }, [&] { t->StepZ->Constant = 0.5f; }, "Invalid input parameter: StepZ must be above 0"},
      {[&] { t->GridCount->X->Constant = 1; }, [&] { t->GridCount->X->Constant = 7; }, "Invalid input parameter: GridCount below 2"},
      {[&] { t->GridCount->Y->Constant = 0; }, [&] { t->GridCount->Y->Constant = 7; }, "No points"},
      {[&] { t->ToolCam->Constant = 3; }, [&] { t->ToolCam->Constant = 1; }, "Linked tool in wrong image"},
      {[&] { t->TemplateCam->Constant = 4; }, [&] { t->TemplateCam->Constant = 1; }, "Template camera invalid"},
      {[&] { t->PixSize->Constant = 0; }, [&] { t->PixSize->Constant = 1; }, "Invalid input parameter: PixSize must be above 0"},
  };
  for (const Case& c : cases) {
    c.set();
    RunAll();
    EXPECT_FALSE(t->ReferenceValid);
    EXPECT_EQ(Status(*t), c.status);
    c.reset();
  }
}

TEST(CreatePointCloud3DRoutines, RangesGridTupleAndOutliers) {
  using T = TCreatePointCloud3D;
  EXPECT_EQ(T::WorkerRanges(7, 3), (std::vector<std::pair<int, int>>{{0, 2}, {2, 2}, {4, 3}}));
  const auto five = T::WorkerRanges(5, 16);
  ASSERT_EQ(five.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(five[i], (std::pair<int, int>{i, 1}));
  EXPECT_EQ(T::WorkerRanges(9, 1).size(), 1u);
  const XYfArr g = T::GridPositions({100, 100}, {100, 100}, {5, 5});
  ASSERT_EQ(g.size(), 25u);
  const float v[5] = {50, 75, 100, 125, 150};
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) EXPECT_TRUE(test::NearXY(g[i * 5 + j], {v[i], v[j]}, 0)) << i << "," << j;
  EXPECT_EQ(T::FoundPointsToTuple({}), "()");
  EXPECT_EQ(T::FoundPointsToTuple({{1.5f, -2, 3.123456f, 0.25f, 2}, {10, 20, 30, 1e-6f, 3}}),
            "((1.5,-2,3.1235,0.25,2),(10,20,30,1e-06,3),)");
  // An isolated point goes to the failed points; with k 0 a point still needs a neighbour.
  for (int k : {1, 0}) {
    std::vector<TFoundPoint> found{{0, 0, 0, 0, 2}, {1, 0, 0, 0, 2}, {10, 0, 0, 0, 2}}, failed;
    T::RemoveOutlierPoints(k, found, failed, 2);
    ASSERT_EQ(found.size(), 2u) << k;
    ASSERT_EQ(failed.size(), 1u) << k;
    EXPECT_EQ(failed[0].X, 10);
  }
  // A neighbour exactly at the distance does not count (strictly closer).
  std::vector<TFoundPoint> found{{0, 0, 0, 0, 2}, {2, 0, 0, 0, 2}}, failed;
  T::RemoveOutlierPoints(1, found, failed, 2);
  EXPECT_EQ(found.size(), 0u);
}

// A worker's window holds at position (r, c) the pixel its transform names: a plain box (no
// calibration, a translation, factor 1) exactly, a resampled window as the bilinear grey of a
// ramp at that pixel; odd and even sizes, fractional centres and translations.
TEST(CPCWindowTest, WindowPositionsMapToThePixelsTheyHold) {
  ArrState s = GlobalArrState;
  const int rows = 120, cols = 160;
  void* img = NewMatrAlign(s, kravik::t::uint8, rows, cols);
  auto ramp = [](double i, double j) { return i + 0.5 * j + 10; };
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) matrRow<uint8_t>(img, i)[j] = static_cast<uint8_t>(ramp(i, j) + 0.5);
  struct Case {
    XYf centre, size, t;
  } cases[] = {{{60.7f, 80.2f}, {17, 9}, {0, 0}},  {{60.5f, 80.5f}, {16, 10}, {0, 0}},  {{61.5f, 79.5f}, {15, 12}, {0, 0}},
               {{60.7f, 80.2f}, {17, 9}, {3, -5}}, {{60.2f, 80.6f}, {18, 7}, {2.5f, -1.25f}}};
  for (const Case& k : cases)
    for (float f : {1.0f, 1.5f}) {
      TCameraModel cam;
      cam.OwnSystem = TranslationM33f(k.t.x, k.t.y);
      const TGrayWindow w = TCPCThread::ResampleWindow(s, img, k.centre, k.size, f, cam);
      ASSERT_FALSE(w.Empty());
      int wrong = 0;
      for (int r = 0; r < w.Rows; ++r)
        for (int c = 0; c < w.Cols; ++c) {
          const XYf px = cam.ChildToPix(s, TransformXYf(XYf{float(r), float(c)}, w.Transform));
          const double v = w.Pixels[static_cast<size_t>(r) * w.Cols + c];
          if (f == 1) {
            if (std::fabs(px.x - std::round(px.x)) > 1e-3 || std::fabs(px.y - std::round(px.y)) > 1e-3 ||
                v != matrRow<uint8_t>(img, int(std::lround(px.x)))[std::lround(px.y)])
              ++wrong;
          } else if (std::fabs(v - ramp(px.x, px.y)) > 1.01) {
            ++wrong;
          }
        }
      EXPECT_EQ(wrong, 0) << "centre " << k.centre.x << " size " << k.size.x << " t " << k.t.x << " f " << f;
    }
  kravik::_delArr(s, img);
}

}  // namespace
}  // namespace zyl::pc3dtest
