// The camera reference from 2D–3D pairs: exact pairs reproject within 0.01 px and give back
// the camera that made them, noisy pairs agree with cv::solvePnP, the pair lists' rules, the
// global position it follows, the failure of a degenerate set, the import command, and the
// tools of its chain drawing where the camera model puts their results.
#include <random>

#include "Geometry3DFixture.h"
#include "foundation/TextForms.h"
#include "tools/geometry3d/ExternalReference3D.h"
#include "tools/geometry3d/GlobalPosition3D.h"
#include "tools/geometry3d/LineFromPoints3D.h"

namespace zyl::geo3dtest {
namespace {

// The camera that makes the pairs: world to camera by OpenCV's rvec, tvec; intrinsics K.
struct TrueCamera {
  cv::Vec3d rvec{0.3, -0.2, 0.1}, tvec{-20, 15, 600};
  cv::Matx33d K{820, 0, 330, 0, 790, 250, 0, 0, 1};
  std::vector<cv::Point2d> Project(const std::vector<cv::Point3d>& world) const {
    std::vector<cv::Point2d> out;
    cv::projectPoints(world, rvec, tvec, K, cv::noArray(), out);
    return out;
  }
};

class CameraReferenceTest : public Geometry3DFixture {
 protected:
  // n world points spread over a volume in front of the camera.
  std::vector<cv::Point3d> World(int n, unsigned seed = 1, double depth = 80) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-100, 100), z(-depth, depth);
    std::vector<cv::Point3d> w;
    for (int i = 0; i < n; ++i) w.push_back({u(rng), u(rng), z(rng)});
    return w;
  }
  // The three lists, the 2D points with noise of that size, written with 9 digits.
  void SetPairs(TExternalReference3D& t, const std::vector<cv::Point3d>& w, double noise = 0, unsigned seed = 2,
                int precision = 9) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> e(0, noise > 0 ? noise : 1);
    const std::vector<cv::Point2d> q = camera.Project(w);
    XYZfArr p3;
    XYfArr p2;
    floatArr active;
    for (size_t i = 0; i < w.size(); ++i) {
      p3.push_back({static_cast<float>(w[i].x), static_cast<float>(w[i].y), static_cast<float>(w[i].z)});
      const double ex = noise > 0 ? e(rng) : 0, ey = noise > 0 ? e(rng) : 0;
      p2.push_back({static_cast<float>(q[i].x + ex), static_cast<float>(q[i].y + ey)});
      active.push_back(1);
    }
    t.Points3D->Constant = XYZfArrToStr(p3, 2, precision);
    t.Points2D->Constant = XYfArrToStr(p2, 2, precision);
    t.ActivePoints->Constant = FloatArrToStr(active, 2, 5);
  }
  TExternalReference3D* AddCamera() { return Add<TExternalReference3D>("Cam"); }
  static double Result(TCustomCheckerTool& t, const char* name) { return t.GetResultFloat(name); }
  TrueCamera camera;
};

TEST_F(CameraReferenceTest, ExactPairsReprojectAndGiveTheCameraBack) {
  TExternalReference3D* cam = AddCamera();
  const std::vector<cv::Point3d> w = World(18);
  SetPairs(*cam, w);
  ASSERT_TRUE(cam->Compute(true)) << Status(*cam);
  EXPECT_LT(Result(*cam, "RMS"), 0.01);
  EXPECT_EQ(Result(*cam, "Number of points"), 18);
  EXPECT_NEAR(Result(*cam, "f"), 820, 0.05);
  EXPECT_NEAR(Result(*cam, "d1"), 790.0 / 820, 1e-4);
  EXPECT_NEAR(Result(*cam, "d2"), 0, 1e-5);
  EXPECT_NEAR(Result(*cam, "c_x"), 330, 0.05);
  EXPECT_NEAR(Result(*cam, "c_y"), 250, 0.05);
  EXPECT_NEAR(Result(*cam, "T_x"), -20, 0.05);
  EXPECT_NEAR(Result(*cam, "T_z"), 600, 0.1);
  // The camera's position, −Rᵀ t.
  cv::Matx33d R;
  cv::Rodrigues(camera.rvec, R);
  const cv::Vec3d centre = -(R.t() * camera.tvec);
  EXPECT_NEAR(Result(*cam, "Tcam_x"), centre[0], 0.05);
  EXPECT_NEAR(Result(*cam, "Tcam_y"), centre[1], 0.05);
  EXPECT_NEAR(Result(*cam, "Tcam_z"), centre[2], 0.1);
  // Its model: every pair through the own pose, the division and the camera system.
  Run();
  ASSERT_TRUE(cam->ReferenceValid);
  const std::vector<cv::Point2d> q = camera.Project(w);
  for (size_t i = 0; i < w.size(); ++i) {
    const XYf pix = Child3DToPixPoint(*cam, GlobalArrState, {float(w[i].x), float(w[i].y), float(w[i].z)});
    EXPECT_NEAR(pix.x, q[i].x, 0.01);
    EXPECT_NEAR(pix.y, q[i].y, 0.01);
  }
  // "T" and "R" read as 3D values by name.
  XYZf T{};
  bool valid = false;
  EXPECT_TRUE(cam->GetPoint3DValue("T", T, valid));
  EXPECT_NEAR(T.z, 600, 0.1);
  EXPECT_TRUE(cam->Is3DReferenceOrigin());
}

TEST_F(CameraReferenceTest, NoisyPairsAgreeWithSolvePnP) {
  TExternalReference3D* cam = AddCamera();
  const std::vector<cv::Point3d> w = World(18, 5);
  SetPairs(*cam, w, 0.3, 6);
  ASSERT_TRUE(cam->Compute(true)) << Status(*cam);
  EXPECT_LT(Result(*cam, "RMS"), 0.5);
  const std::vector<cv::Point2d> q2 = [&] {
    std::vector<cv::Point2d> v;
    for (XYf p : StrToXYfArr(cam->Points2D->Constant)) v.push_back({p.x, p.y});
    return v;
  }();
  // The pose OpenCV finds with our intrinsics is ours; with the true ones it is close.
  const M33f H = InvertMatrix33(cam->CameraSystem);
  const cv::Matx33d ours(H.m[0], H.m[3], H.m[6], H.m[1], H.m[4], H.m[7], H.m[2], H.m[5], H.m[8]);
  const float* m = cam->ChildReference3D.m;
  const cv::Matx33d Rours(m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]);
  const cv::Vec3d tours(m[9], m[10], m[11]);
  struct Case {
    cv::Matx33d K;
    double rotation, translation;  // tolerances: degrees, fraction of the distance
  } cases[] = {{ours, 0.02, 1e-4}, {camera.K, 1.0, 0.02}};
  for (const Case& c : cases) {
    cv::Vec3d rvec, tvec;
    ASSERT_TRUE(cv::solvePnP(w, q2, c.K, cv::noArray(), rvec, tvec, false, cv::SOLVEPNP_ITERATIVE));
    cv::Matx33d R;
    cv::Rodrigues(rvec, R);
    cv::Vec3d dr;
    cv::Rodrigues(cv::Mat(R.t() * Rours), dr);
    EXPECT_LT(cv::norm(dr) * 57.29577951308232, c.rotation);
    EXPECT_LT(cv::norm(tvec - tours) / cv::norm(tvec), c.translation);
  }
}

TEST_F(CameraReferenceTest, PairListRules) {
  TExternalReference3D* cam = AddCamera();
  const std::vector<cv::Point3d> w = World(18, 3);
  // Five pairs: no camera, no text.
  SetPairs(*cam, std::vector<cv::Point3d>(w.begin(), w.begin() + 5));
  EXPECT_FALSE(cam->Compute(true));
  EXPECT_EQ(Status(*cam), "");
  // Inactive pairs take no part.
  SetPairs(*cam, w);
  floatArr active(18, 1);
  active[2] = active[7] = 0;
  cam->ActivePoints->Constant = FloatArrToStr(active, 2, 5);
  ASSERT_TRUE(cam->Compute(true));
  EXPECT_EQ(Result(*cam, "Number of points"), 16);
  // 18 3D points and 17 2D points: every pair active, 17 of them.
  std::string two = cam->Points2D->Constant;
  XYfArr q = StrToXYfArr(two);
  q.pop_back();
  cam->Points2D->Constant = XYfArrToStr(q, 2, 9);
  ASSERT_TRUE(cam->Compute(true));
  EXPECT_EQ(Status(*cam), "External change - all points set active");
  EXPECT_EQ(Result(*cam, "Number of points"), 17);
  // The pair that deviates most is marked, also with inactive slots before it.
  SetPairs(*cam, w);
  q = StrToXYfArr(cam->Points2D->Constant);
  q[11].x += 4;
  cam->Points2D->Constant = XYfArrToStr(q, 2, 9);
  active.assign(18, 1);
  active[3] = 0;
  cam->ActivePoints->Constant = FloatArrToStr(active, 2, 5);
  ASSERT_TRUE(cam->Compute(true));
  EXPECT_EQ(cam->MaxDeviationSlot, 11);
}

// Lists longer than the frame's 18 pairs (written by a script) are used whole, in time and
// space linear in their length.
TEST_F(CameraReferenceTest, LongListsAreUsedWhole) {
  TExternalReference3D* cam = AddCamera();
  SetPairs(*cam, World(3000, 14));
  ASSERT_TRUE(cam->Compute(true)) << Status(*cam);
  EXPECT_EQ(Result(*cam, "Number of points"), 3000);
  EXPECT_LT(Result(*cam, "RMS"), 0.01);
}

// A set the direct linear transform cannot solve gives no camera, and its error is cleared
// without a text or a report.
TEST_F(CameraReferenceTest, DegeneratePairsGiveNoCameraSilently) {
  TExternalReference3D* cam = AddCamera();
  std::vector<cv::Point3d> w = World(12, 8, 0);  // all on the plane z = 0
  SetPairs(*cam, w);
  errors.clear();
  EXPECT_FALSE(cam->Compute(true));
  EXPECT_EQ(Status(*cam), "");
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(kravik::_errStr(cam->ArrState), nullptr);  // nothing left for the run's check
  EXPECT_FALSE(cam->Execute(nullptr));
  EXPECT_EQ(Status(*cam), "");
}

TEST_F(CameraReferenceTest, FollowsTheGlobalPosition) {
  auto* gp = Add<TGlobalPosition3D>("GP");
  TExternalReference3D* cam = AddCamera();
  cam->GlobalPosition = gp;
  const std::vector<cv::Point3d> w = World(18, 4);
  SetPairs(*cam, w);
  Run();
  ASSERT_TRUE(cam->ReferenceValid);
  const double tx = Result(*cam, "T_x"), ty = Result(*cam, "T_y"), tz = Result(*cam, "T_z");
  // Moving the position by (10, 0, 0) is moving the points by (−10, 0, 0): the same image
  // then asks for the camera moved by R·(10, 0, 0).
  gp->Translation->X->Constant = 10;
  Run();
  ASSERT_TRUE(cam->ReferenceValid);
  cv::Matx33d R;
  cv::Rodrigues(camera.rvec, R);
  const cv::Vec3d moved = cv::Vec3d(tx, ty, tz) + R * cv::Vec3d(10, 0, 0);
  EXPECT_NEAR(Result(*cam, "T_x"), moved[0], 0.05);
  EXPECT_NEAR(Result(*cam, "T_y"), moved[1], 0.05);
  EXPECT_NEAR(Result(*cam, "T_z"), moved[2], 0.05);
  // An unchanged position keeps the pose and answer without computing again, while the
  // lists still hold six pairs; emptied lists give no camera, and that answer is kept until
  // the camera is computed again.
  Run();
  EXPECT_TRUE(cam->ReferenceValid);
  EXPECT_NEAR(Result(*cam, "T_x"), moved[0], 0.05);
  const std::string before = cam->Points2D->Constant;
  cam->Points2D->Constant = "";
  Run();
  EXPECT_FALSE(cam->ReferenceValid);
  cam->Points2D->Constant = before;
  Run();
  EXPECT_FALSE(cam->ReferenceValid);
  gp->Translation->X->Constant = 0;
  Run();
  EXPECT_TRUE(cam->ReferenceValid);
  EXPECT_NEAR(Result(*cam, "T_x"), tx, 0.05);
}

TEST_F(CameraReferenceTest, ImportCommandTakesLinkedImagePoints) {
  TExternalReference3D* cam = AddCamera();
  SetPairs(*cam, World(18, 9), 0, 2, 5);
  cam->ImportActive[2] = true;
  cam->Imports[2] = list.FindPointItem("Src", "Q", false);
  src->Q = {123.5f, 77.25f};
  Run(*src);
  const XYfArr before = StrToXYfArr(cam->Points2D->Constant);
  std::string answer;
  ASSERT_TRUE(test::RunCmd(*cam, "IMPORT;POINT=3", &answer));
  EXPECT_EQ(answer, "1");
  const XYfArr after = StrToXYfArr(cam->Points2D->Constant);
  ASSERT_EQ(after.size(), 18u);
  EXPECT_TRUE(test::NearXY(after[2], {123.5f, 77.25f}));
  EXPECT_TRUE(test::NearXY(after[1], before[1], 0.01));
  EXPECT_EQ(cam->Points2D->Constant.front(), '(');  // round brackets
  // A slot that is not import-active, one beyond the list, a page, and neither key.
  src->Q = {1, 1};
  Run(*src);
  ASSERT_TRUE(test::RunCmd(*cam, "IMPORT;POINT=4"));
  ASSERT_TRUE(test::RunCmd(*cam, "IMPORT;POINT=40"));
  ASSERT_TRUE(test::RunCmd(*cam, "IMPORT;PAGE=1"));
  EXPECT_TRUE(test::NearXY(StrToXYfArr(cam->Points2D->Constant)[2], {1, 1}));
  EXPECT_TRUE(test::NearXY(StrToXYfArr(cam->Points2D->Constant)[3], before[3], 0.01));
  EXPECT_FALSE(test::RunCmd(*cam, "IMPORT", &answer));
  EXPECT_EQ(answer, "0");
  // A slot that is not import-active still has the list written back in its own form (five
  // significant digits); one beyond the list writes nothing.
  cam->Points2D->Constant = "((1.234567;2)(3;4)(5;6)(7;8))";
  ASSERT_TRUE(test::RunCmd(*cam, "IMPORT;POINT=2"));
  EXPECT_EQ(cam->Points2D->Constant, "((1.2346;2)(3;4)(5;6)(7;8))");
  cam->Points2D->Constant = "((1.234567;2))";
  ASSERT_TRUE(test::RunCmd(*cam, "IMPORT;POINT=2"));
  EXPECT_EQ(cam->Points2D->Constant, "((1.234567;2))");
  SetPairs(*cam, World(18, 9), 0, 2, 5);
  // The links are stored slot by slot and read back; the tool depends on their tools.
  Load(Save());
  cam = dynamic_cast<TExternalReference3D*>(list.FindTool("Cam"));
  ASSERT_TRUE(cam);
  EXPECT_TRUE(cam->ImportActive[2]);
  EXPECT_EQ(cam->Imports[2].Name, "Q");
  EXPECT_TRUE(cam->DependsOn(src));
  EXPECT_TRUE(cam->ReferenceValid || cam->Compute(false));  // computed when read
}

// Tools referring to the camera draw their 3D results where OpenCV projects them, and the
// normalised pinhole system maps pixels by the inverse of the camera matrix.
TEST_F(CameraReferenceTest, ChainDrawsThroughTheCameraModel) {
  TExternalReference3D* cam = AddCamera();
  const std::vector<cv::Point3d> w = World(18, 12);
  SetPairs(*cam, w);
  // Two 3D points of the world frame: the source publishes them in the camera's frame (the
  // chain's "global" frame is the camera's).
  src->P[0] = {float(w[0].x), float(w[0].y), float(w[0].z)};
  src->P[1] = {float(w[5].x), float(w[5].y), float(w[5].z)};
  list.MoveTool(list.IndexOf(cam), 0);
  src->SetResultReference(cam);
  auto* line = Add<TLineFromPoints3D>("Line");
  line->Point1 = PointRef("P1");
  line->Point2 = PointRef("P2");
  line->SetReference(cam);
  auto* pin = Add<TNormalizedPinholeReference>("Pin");
  pin->SetReference(cam);
  Run();
  ASSERT_TRUE(cam->ReferenceValid);
  ASSERT_TRUE(line->ReferenceValid) << Status(*line);
  const std::vector<cv::Point2d> q = camera.Project({w[0], w[5]});
  // The camera's own frame is the world's: the chain's incoming frame is the camera's.
  ASSERT_EQ(Vertices(*line, "Point1").size(), 1u);
  EXPECT_NEAR(Vertices(*line, "Point1")[0].x, q[0].x, 0.01);
  EXPECT_NEAR(Vertices(*line, "Point1")[0].y, q[0].y, 0.01);
  EXPECT_NEAR(Vertices(*line, "Point2")[0].x, q[1].x, 0.01);
  EXPECT_NEAR(Vertices(*line, "Point2")[0].y, q[1].y, 0.01);
  ASSERT_TRUE(pin->ReferenceValid);
  const cv::Vec3d n = camera.K.inv() * cv::Vec3d(400, 200, 1);
  EXPECT_TRUE(test::NearXY(TransformXYf({400, 200}, pin->ChildSystem), {float(n[0] / n[2]), float(n[1] / n[2])}, 1e-5));
}

}  // namespace
}  // namespace zyl::geo3dtest
