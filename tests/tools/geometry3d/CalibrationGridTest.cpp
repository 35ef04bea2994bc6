// The calibration frame's work without widgets: picked corners put in order, the grid of a
// synthetic target view counted and every corner found where the camera put it, the
// failures, and a calibration over several views against cv::calibrateCamera on the same
// corners.
#include <opencv2/calib3d.hpp>

#include "Geometry3DFixture.h"
#include "GridTargetImages.h"
#include "tools/geometry3d/CalibrationGrid.h"
#include "tools/geometry3d/SolverPrograms.h"

namespace zyl::geo3dtest {
namespace {

using namespace geo3d;

// Renders a synthetic grid target through a simulated camera whose pose, focal lengths and
// distortion are known, so found corners and the fitted lens can be checked against truth. A pose
// becomes an entry with an image and picked corners; ComputeGrid fills that entry with corner
// positions Qs and their grid indices Qi, and RunCalibration then works on a list of such entries.
// The order is fixed: pick, find the grid, calibrate. GridPositions links a grid index back to
// target coordinates, which is how a found corner is paired with its true place.
class CalibrationGridTest : public Geometry3DFixture {
 protected:
  void SetUp() override {
    Geometry3DFixture::SetUp();
    tool = Add<TCalibrator3D>("Cal");
  }
  // An entry holding the view of the target in the pose, its outer corners picked.
  std::unique_ptr<TSaveData> View(const M43f& pose) {
    auto e = std::make_unique<TSaveData>();
    void* m = camera.Render(GlobalArrState, target, pose);
    kravik::_unchainArr(GlobalArrState, m);
    e->Image = m;
    const double X = target.Width(), Y = target.Height();
    const XYf c[4] = {camera.Pixel(pose, 0, 0), camera.Pixel(pose, X, 0), camera.Pixel(pose, X, Y), camera.Pixel(pose, 0, Y)};
    // The corners go in scrambled, so P depends on the ordering and not on the order built above.
    // EXPECT is used because ASSERT needs a function returning void.
    EXPECT_TRUE(OrderPickedCorners({c[2], c[0], c[3], c[1]}, e->P));
    e->Picked = true;
    return e;
  }
  TCalibrator3D* tool = nullptr;
  TGridTarget target;
  TGridCamera camera;
};

TEST_F(CalibrationGridTest, PickedCornersComeInOneOrderWhateverTheirInputOrder) {
  const std::vector<XYf> quad{{50, 40}, {60, 300}, {400, 320}, {380, 30}};
  XYf first[4];
  ASSERT_TRUE(OrderPickedCorners(quad, first));
  EXPECT_EQ(first[0].x, 50);
  std::vector<XYf> q = quad;
  for (int k = 0; k < 8; ++k) {
    // The four x values differ, so comparing x alone orders the points strictly and each step
    // gives a new arrangement. Eight steps cover eight of the 24 orders, four starting with x = 50
    // and four with x = 60.
    std::next_permutation(q.begin(), q.end(), [](XYf a, XYf b) { return a.x < b.x; });
    XYf o[4];
    ASSERT_TRUE(OrderPickedCorners(q, o));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(o[i].x == first[i].x && o[i].y == first[i].y) << k << " " << i;
  }
  XYf o[4];
  EXPECT_FALSE(OrderPickedCorners({{1, 1}, {2, 2}, {3, 3}}, o));
}

TEST_F(CalibrationGridTest, EveryCornerOfATiltedViewIsFoundWhereTheCameraPutIt) {
  const M43f pose = TGridCamera::Pose(target, {18, -12, 5}, 620);
  auto e = View(pose);
  const TGridOutcome out = ComputeGrid(GlobalArrState, *e, SettingsOf(*tool));
  EXPECT_EQ(out.Status, "");
  EXPECT_EQ(e->NRows, 2 * target.SquaresX);
  EXPECT_EQ(e->NCols, 2 * target.SquaresY);
  ASSERT_TRUE(e->HasCorners);
  EXPECT_TRUE(e->Good);
  EXPECT_EQ(e->Qs.size(), static_cast<size_t>(e->NRows * e->NCols));
  const std::vector<float> xs = GridPositions(e->NRows, target.Square, target.Gap);
  const std::vector<float> ys = GridPositions(e->NCols, target.Square, target.Gap);
  double worst = 0;
  for (size_t j = 0; j < e->Qs.size(); ++j) {
    // Qi is needed because list position j need not equal the grid index when corners are missing.
    // The index counts along Y first: with NCols = 12, index 13 is xs[1], ys[1].
    const int g = static_cast<int>(e->Qi[j]);
    const XYf truth = camera.Pixel(pose, xs[g / e->NCols], ys[g % e->NCols]);
    worst = std::max(worst, static_cast<double>(DistXYf(truth, e->Qs[j])));
  }
  std::printf("largest corner error %.3f px over %zu corners\n", worst, e->Qs.size());
  EXPECT_LT(worst, 0.3);  // straight lines through slightly curved (distorted) edges
  EXPECT_FALSE(out.RawPoints.empty());
  EXPECT_FALSE(out.TraceLines.empty());
}

TEST_F(CalibrationGridTest, SidesThatCountDifferentlyOrTooFewCornersFail) {
  const M43f pose = TGridCamera::Pose(target, {10, 10, 0}, 620);
  auto e = View(pose);
  // The third corner half way down the far side: opposite sides cross different counts.
  e->P[2] = camera.Pixel(pose, target.Width(), target.Height() / 2);
  TGridOutcome out = ComputeGrid(GlobalArrState, *e, SettingsOf(*tool));
  EXPECT_EQ(out.Status, "Failed counting squares");
  // A failed count keeps the picked state; only Good stays false.
  EXPECT_TRUE(e->Picked);
  EXPECT_FALSE(e->Good);
  // A white band over a third of the target hides its corners there.
  auto f = View(pose);
  for (int r = 0; r < MatrRows(f->Image); ++r)
    for (int c = 300; c < 420; ++c) matrRow<uint8_t>(f->Image, r)[c] = 220;
  f->P[0] = e->P[0];
  out = ComputeGrid(GlobalArrState, *f, SettingsOf(*tool));
  // The band may spoil the counting or only leave too few corners, so either failure is accepted,
  // each with its own status.
  if (f->HasCorners) {
    // Integer arithmetic, multiplied before dividing: a grid of 120 corners needs at least 96
    // found to be good.
    EXPECT_EQ(f->Good, static_cast<int>(f->Qs.size()) >= f->NRows * f->NCols * 8 / 10);
    EXPECT_FALSE(f->Good);
    EXPECT_EQ(out.Status, "Failed finding enough corners.");
  } else {
    EXPECT_EQ(out.Status, "Failed counting squares");
  }
}

TEST_F(CalibrationGridTest, CalibrationOverFourViewsAgreesWithCalibrateCamera) {
  LoadCamCalScript(false);
  ASSERT_TRUE(CamCalLoaded());
  tool->GridSizeOdd->Constant = target.Square;
  tool->GridSizeEven->Constant = target.Gap;
  tool->DistortModelIndex->Constant = 3;  // D20
  TSaveDataList images;
  // The tilts differ because views of a flat target in parallel planes add no new constraints on
  // the focal lengths.
  const XYZf tilts[4] = {{22, 0, 0}, {0, 22, 3}, {-16, 16, 0}, {12, -20, 6}};
  for (XYZf t : tilts) {
    images.Items.push_back(View(TGridCamera::Pose(target, t, 620)));
    ASSERT_EQ(ComputeGrid(GlobalArrState, *images.Items.back(), SettingsOf(*tool)).Status, "");
  }
  // OrigIx is a position in the entry's corner list; it is turned into a grid index through Qi
  // further down.
  images.Items[2]->OrigIx = 13;
  TCalibrationRun run;
  ASSERT_TRUE(RunCalibration(images, 2, SettingsOf(*tool), run));
  // F holds the two focal lengths, the skew and the principal point; D holds three radial and then
  // two tangential terms. Both point into run.Calibration, so they are valid only until that tree
  // is deleted.
  const double* F = vecData<double>(vecData<void*>(run.Calibration)[1]);
  const double* D = vecData<double>(vecData<void*>(run.Calibration)[2]);
  // OpenCV on the same corners.
  std::vector<std::vector<cv::Point3f>> object;
  std::vector<std::vector<cv::Point2f>> seen;
  for (const auto& e : images.Items) {
    const std::vector<float> xs = GridPositions(e->NRows, target.Square, target.Gap);
    const std::vector<float> ys = GridPositions(e->NCols, target.Square, target.Gap);
    object.emplace_back();
    seen.emplace_back();
    for (size_t j = 0; j < e->Qs.size(); ++j) {
      const int g = static_cast<int>(e->Qi[j]);
      // The target is flat, so z is 0. Object and image points are pushed together, as OpenCV
      // pairs them by index.
      object.back().push_back({xs[g / e->NCols], ys[g % e->NCols], 0});
      seen.back().push_back({e->Qs[j].x, e->Qs[j].y});
    }
  }
  cv::Mat K, dist;
  std::vector<cv::Mat> rv, tv;
  // Pixel x runs along the image rows here, so Rows is passed as OpenCV's width. The flags hold
  // the tangential terms and k3 at zero, leaving k1 and k2 free like the tool's model.
  const double cvRms = cv::calibrateCamera(object, seen, cv::Size(camera.Rows, camera.Columns), K, dist, rv, tv,
                                           cv::CALIB_ZERO_TANGENT_DIST | cv::CALIB_FIX_K3);
  std::printf("f: ours %.2f, OpenCV %.2f, true %.2f; principal point: ours (%.2f, %.2f), OpenCV (%.2f, %.2f), true "
              "(240, 320); d1: ours %.4f, OpenCV %.4f, true %.4f; rms ours %.3f, OpenCV %.3f\n",
              F[0], K.at<double>(0, 0), camera.F[0], F[3], F[4], K.at<double>(0, 2), K.at<double>(1, 2), D[0],
              dist.at<double>(0), camera.D1, run.Rms, cvRms);
  EXPECT_NEAR(F[0], camera.F[0], 4);
  EXPECT_NEAR(F[1], camera.F[1], 4);
  EXPECT_NEAR(F[3], 240, 2);
  EXPECT_NEAR(F[4], 320, 2);
  // The tolerance is tighter than against the true camera, since both fits share the same corner
  // errors.
  EXPECT_NEAR(F[0], K.at<double>(0, 0), 2);
  EXPECT_NEAR(F[3], K.at<double>(0, 2), 1);
  EXPECT_NEAR(D[0], dist.at<double>(0), 0.01);
  EXPECT_NEAR(D[0], camera.D1, 0.02);
  // The terms outside the chosen model must be exactly zero, not merely small.
  EXPECT_EQ(D[2] + D[3] + D[4], 0);
  EXPECT_LT(run.Rms, 0.1);
  // The reference pose is the third view's, from its origin corner (grid index 13).
  const Pose3f* poses = vecData<Pose3f>(vecData<void*>(run.Calibration)[7]);
  EXPECT_EQ(VecLength(vecData<void*>(run.Calibration)[7]), 4);
  EXPECT_EQ(vecData<int32_t>(vecData<void*>(run.Calibration)[12])[0], 2);
  const M43f truth = TGridCamera::Pose(target, tilts[2], 620);
  const std::vector<float> xs = GridPositions(2 * target.SquaresX, target.Square, target.Gap);
  const std::vector<float> ys = GridPositions(2 * target.SquaresY, target.Square, target.Gap);
  const int g = static_cast<int>(images.Items[2]->Qi[13]);
  // The solver's translation places the origin corner, not the target's own zero point, so the
  // true pose is applied to that corner before comparing. The 12 is the column count, 2 *
  // SquaresY.
  const XYZf origin = TransformXYZfM43f({xs[g / 12], ys[g % 12], 0}, truth);
  EXPECT_TRUE(Near3(poses[2].t, origin, 3.0));
  ASSERT_EQ(run.ResLines.size(), 4u);
  EXPECT_EQ(run.ResLines[0].size(), images.Items[0]->Qs.size());
  EXPECT_EQ(run.DistLines.size(), 11u * 14u);
  EXPECT_GT(run.PixelSize.x, 0);
  // Deleted only after the last use of F, D and poses, and before run is used again.
  kravik::_delArrTree(GlobalArrState, run.Calibration);
  // An active entry without corners: nothing runs.
  images.Items.push_back(std::make_unique<TSaveData>());
  // The reference view still has its corners, yet one active entry without any stops the whole
  // run.
  EXPECT_FALSE(RunCalibration(images, 2, SettingsOf(*tool), run));
}

}  // namespace
}  // namespace zyl::geo3dtest
