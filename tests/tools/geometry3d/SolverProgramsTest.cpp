// The solver programs: loading once, again after a failure; the pose solver against
// cv::solvePnP on the same pairs, its plane case and its refusals; the calibration program
// against cv::calibrateCamera on the same grid views, for every focal model; its errors; and
// the programs living in their own module, out of reach of user scripts.
#include <gtest/gtest.h>

#include <opencv2/calib3d.hpp>

#include <cmath>
#include <random>

#include "foundation/OutsideInput.h"
#include "scripting/ZylPythonEngine.h"
#include "tools/geometry3d/SolverPrograms.h"

namespace zyl::geo3d {
extern const char* const kPoseSolverProgram;
}

namespace zyl::geo3dtest {
namespace {

using namespace geo3d;

// A right-handed camera: world to camera x_c = R·x + t (OpenCV), seen at (x/z, y/z).
struct View {
  cv::Vec3d rvec, tvec;
  cv::Matx33d R() const {
    cv::Matx33d r;
    cv::Rodrigues(rvec, r);
    return r;
  }
  XYd Normalised(const cv::Point3d& p) const {
    const cv::Vec3d c = R() * cv::Vec3d(p.x, p.y, p.z) + tvec;
    return {c[0] / c[2], c[1] / c[2]};
  }
};

std::vector<cv::Point3d> Cloud(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-60, 60);
  std::vector<cv::Point3d> w;
  for (int i = 0; i < n; ++i) w.push_back({u(rng), u(rng), u(rng)});
  return w;
}

// Ours in OpenCV's terms: our rows form p·M + t is OpenCV's Mᵀ·p + t.
cv::Matx33d Rotation(const TPoseSolution& s) {
  return {s.M[0], s.M[3], s.M[6], s.M[1], s.M[4], s.M[7], s.M[2], s.M[5], s.M[8]};
}
double AngleBetween(const cv::Matx33d& a, const cv::Matx33d& b) {
  cv::Vec3d r;
  cv::Rodrigues(a.t() * b, r);
  return cv::norm(r) * 180 / CV_PI;
}

TEST(SolverProgramsTest, LoadsOnceAndAgainAfterAFailure) {
  LoadPoseSolverScript(false);
  ASSERT_TRUE(PoseSolverLoaded());
  const int runs = PoseSolverLoads();
  LoadPoseSolverScript(false);
  EXPECT_EQ(PoseSolverLoads(), runs);
  // A program whose imports fail leaves it unloaded, and the next load runs again.
  SetPoseSolverTextForTest("def createMonoPose():\n    import numpy_that_is_not_there\n");
  LoadPoseSolverScript(true);
  EXPECT_FALSE(PoseSolverLoaded());
  EXPECT_EQ(PoseSolverLoads(), runs + 1);
  SetPoseSolverTextForTest("");
  LoadPoseSolverScript(false);
  EXPECT_TRUE(PoseSolverLoaded());
  EXPECT_EQ(PoseSolverLoads(), runs + 2);
}

TEST(SolverProgramsTest, PoseAgreesWithSolvePnP) {
  LoadPoseSolverScript(false);
  const View view{{0.3, -0.2, 0.1}, {-20, 15, 600}};
  struct Case {
    int points;
    double noise, degrees, mm;  // tolerances against solvePnP
  } cases[] = {{6, 0, 0.01, 0.01}, {12, 0, 0.01, 0.01}, {12, 0.0005, 0.05, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    const std::vector<cv::Point3d> w = Cloud(c.points, 3);
    std::mt19937 rng(4);
    std::normal_distribution<double> e(0, c.noise > 0 ? c.noise : 1);
    std::vector<XYZd> p;
    std::vector<XYd> q;
    std::vector<cv::Point2d> qcv;
    for (const cv::Point3d& x : w) {
      XYd n = view.Normalised(x);
      if (c.noise > 0) n.x += e(rng), n.y += e(rng);
      p.push_back({x.x, x.y, x.z});
      q.push_back(n);
      qcv.push_back({n.x, n.y});
    }
    const TPoseSolution s = SolveMonoPose(p, q, false, true);
    ASSERT_TRUE(s.OK) << s.Message;
    cv::Vec3d rvec, tvec;
    ASSERT_TRUE(cv::solvePnP(w, qcv, cv::Matx33d::eye(), cv::noArray(), rvec, tvec, false, cv::SOLVEPNP_ITERATIVE));
    cv::Matx33d Rcv;
    cv::Rodrigues(rvec, Rcv);
    EXPECT_LT(AngleBetween(Rotation(s), Rcv), c.degrees);
    EXPECT_LT(cv::norm(cv::Vec3d(s.t[0], s.t[1], s.t[2]) - tvec), c.mm);
    if (c.noise == 0) {
      EXPECT_LT(AngleBetween(Rotation(s), view.R()), 0.01);
      EXPECT_LT(cv::norm(cv::Vec3d(s.t[0], s.t[1], s.t[2]) - view.tvec), 0.01);
      EXPECT_LT(s.Rms, 1e-9);
    } else {
      std::printf("noise %.4f: ours − solvePnP %.5f°, %.5f mm\n", c.noise, AngleBetween(Rotation(s), Rcv),
                  cv::norm(cv::Vec3d(s.t[0], s.t[1], s.t[2]) - tvec));
    }
  }
}

TEST(SolverProgramsTest, CoplanarPointsOnAnOffsetPlaneMapOntoTheirImages) {
  LoadPoseSolverScript(false);
  const View view{{-0.25, 0.2, 0.3}, {10, -5, 500}};
  // Four points of a plane that does not pass through the origin.
  const cv::Matx33d tilt = [] {
    cv::Matx33d r;
    cv::Rodrigues(cv::Vec3d(0.2, -0.3, 0.1), r);
    return r;
  }();
  std::vector<XYZd> p;
  std::vector<XYd> q;
  for (cv::Vec3d x : {cv::Vec3d(0, 0, 0), cv::Vec3d(50, 0, 0), cv::Vec3d(50, 40, 0), cv::Vec3d(-10, 45, 0)}) {
    const cv::Vec3d w = tilt * x + cv::Vec3d(20, 30, 40);
    p.push_back({w[0], w[1], w[2]});
    q.push_back(view.Normalised({w[0], w[1], w[2]}));
  }
  const TPoseSolution s = SolveMonoPose(p, q, true, true);
  ASSERT_TRUE(s.OK) << s.Message;
  EXPECT_LT(s.Rms, 1e-9);
  for (size_t i = 0; i < p.size(); ++i) {
    double c[3];
    for (int k = 0; k < 3; ++k) c[k] = p[i].x * s.M[k] + p[i].y * s.M[3 + k] + p[i].z * s.M[6 + k] + s.t[k];
    EXPECT_NEAR(c[0] / c[2], q[i].x, 1e-9);
    EXPECT_NEAR(c[1] / c[2], q[i].y, 1e-9);
  }
  // The camera frame of a plane pose is left-handed: the third row is −(row 0 × row 1).
  const cv::Vec3d r0(s.M[0], s.M[1], s.M[2]), r1(s.M[3], s.M[4], s.M[5]), r2(s.M[6], s.M[7], s.M[8]);
  EXPECT_LT(cv::norm(r2 + r0.cross(r1)), 1e-9);
}

TEST(SolverProgramsTest, DegenerateOrNonFiniteInputsAreRefusedClearly) {
  LoadPoseSolverScript(false);
  std::vector<XYZd> p;
  std::vector<XYd> q;
  // Points on one line: the linear transform's system is singular, which raises.
  for (int i = 0; i < 6; ++i) {
    p.push_back({10.0 * i, 20.0 * i, 5.0 * i});
    q.push_back({0.01 * i, 0.02 * i + 0.001});
  }
  EXPECT_THROW(SolveMonoPose(p, q, false, true), EPythonError);
  // A thousandth off that line: the system is solved, but its start matrix is far too poorly
  // conditioned: OK 0 with the message.
  for (int i = 0; i < 6; ++i)
    p[i] = {p[i].x + 1e-3 * std::sin(i * 1.7), p[i].y + 1e-3 * std::cos(i * 2.3), p[i].z + 1e-3 * std::sin(i * 0.9)};
  const TPoseSolution s = SolveMonoPose(p, q, false, true);
  EXPECT_FALSE(s.OK);
  EXPECT_EQ(s.Message, "Ill conditioned DLT. Colinear object points maybe?");
  // Read regardless, the pose that was never set raises.
  try {
    SolveMonoPose(p, q, false, false);
    ADD_FAILURE() << "no error";
  } catch (const EPythonError& e) {
    EXPECT_NE(std::string(e.what()).find("AttributeError"), std::string::npos) << e.what();
  }
  // Not a number: said so, not a NameError of a printed "nan".
  std::vector<XYd> bad = q;
  bad[2].x = std::nan("");
  try {
    SolveMonoPose(p, bad, false, true);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("not finite"), std::string::npos) << e.what();
  }
  p[1].z = INFINITY;
  EXPECT_THROW(SolveMonoPose(p, q, false, true), std::invalid_argument);
}

// fastRot refuses angles above π/2 only; a system the linear transform cannot solve raises to
// the caller, where a poor start matrix is OK 0.
TEST(SolverProgramsTest, EulerLimitAndASingularLinearTransform) {
  LoadPoseSolverScript(false);
  ASSERT_TRUE(PoseSolverLoaded());
  TZylPythonEngine& engine = GetPythonEngine();
  engine.ExecString("ZYL_test_ns = {}\nexec(" + PyStringLiteral(geo3d::kPoseSolverProgram) + ", ZYL_test_ns)\n");
  EXPECT_EQ(engine.EvalString("ZYL_test_ns['fastRot']((-1.6, -2.0, 0.5)).shape"), "(3, 3)");
  EXPECT_EQ(engine.EvalString("bool(__import__('numpy').allclose(ZYL_test_ns['fastRot']((0.2, -1.0, 0.3)) @ "
                              "ZYL_test_ns['fastRot']((0.2, -1.0, 0.3)).T, __import__('numpy').eye(3)))"),
            "True");
  EXPECT_THROW(engine.ExecString("ZYL_test_ns['fastRot']((0.0, 1.6, 0.0))"), EPythonError);
  engine.ExecString("del ZYL_test_ns\n");
  // Six times the same pair: the normal equations are singular.
  std::vector<XYZd> p(6, XYZd{1, 2, 3});
  std::vector<XYd> q(6, XYd{0.1, 0.2});
  try {
    SolveMonoPose(p, q, false, true);
    ADD_FAILURE() << "no error";
  } catch (const EPythonError& e) {
    EXPECT_NE(std::string(e.what()).find("Ill conditioned DLT. Colinear object points maybe?"), std::string::npos)
        << e.what();
  }
}

TEST(SolverProgramsTest, UserScriptsKeepTheBuiltinsAndCannotReachTheSolvers) {
  LoadPoseSolverScript(false);
  LoadCamCalScript(false);
  ASSERT_TRUE(CamCalLoaded());
  TZylPythonEngine& engine = GetPythonEngine();
  EXPECT_EQ(engine.EvalString("all(f is getattr(__import__('builtins'), f.__name__) "
                              "for f in (sum, min, max, abs, round, any, all))"),
            "True");
  EXPECT_EQ(engine.EvalString("[n for n in ('createMonoPose', 'createMonoCamCal', 'MP3D_itf', 'fastRot', 'DLT', "
                              "'array', 'CAL3D_cal') if n in globals()]"),
            "[]");
  // A user's names of the same spelling change nothing for the solvers.
  engine.ExecString("fastRot = None\nDLT = 0\ncreateMonoPose = 1\n");
  std::vector<XYZd> p;
  std::vector<XYd> q;
  const View view{{0.1, 0.2, -0.1}, {0, 0, 400}};
  for (const cv::Point3d& x : Cloud(6, 9)) {
    p.push_back({x.x, x.y, x.z});
    q.push_back(view.Normalised(x));
  }
  EXPECT_TRUE(SolveMonoPose(p, q, false, true).OK);
  engine.ExecString("del fastRot, DLT, createMonoPose\n");
}

// ---- the calibration program --------------------------------------------------------------

struct GridViews {
  int cols = 9, rows = 7;
  double pitch = 20;
  cv::Matx33d K{800, 0, 330, 0, 780, 245, 0, 0, 1};
  std::vector<double> dist{-0.2, 0.05, 0.001, -0.002, 0};
  std::vector<View> views{{{0.3, -0.2, 0.05}, {-80, -60, 500}},
                          {{-0.25, 0.3, 0.1}, {-70, -50, 450}},
                          {{0.2, 0.35, -0.1}, {-90, -70, 520}},
                          {{-0.3, -0.25, 0.2}, {-80, -55, 480}}};
  std::vector<cv::Point3f> Target() const {
    std::vector<cv::Point3f> t;
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j) t.push_back({float(i * pitch), float(j * pitch), 0});
    return t;
  }
  TCamCalInput Input(const std::string& model, std::vector<std::vector<cv::Point2f>>& seen) const {
    TCamCalInput in;
    in.Model = model;
    in.Rows = 640;  // the extent of the first image coordinate
    in.Columns = 480;
    for (const cv::Point3f& p : Target()) in.Grid.push_back({p.x, p.y});
    for (const View& v : views) {
      std::vector<cv::Point2f> px;
      cv::projectPoints(Target(), v.rvec, v.tvec, K, dist, px);
      seen.push_back(px);
      std::vector<XYd> q;
      std::vector<int> qi;
      for (size_t k = 0; k < px.size(); ++k) {
        q.push_back({px[k].x, px[k].y});
        qi.push_back(static_cast<int>(k));
      }
      in.Points.push_back(q);
      in.Indices.push_back(qi);
    }
    return in;
  }
};

TEST(SolverProgramsTest, CalibrationAgreesWithCalibrateCameraForEveryModel) {
  LoadCamCalScript(false);
  const GridViews g;
  std::vector<std::vector<cv::Point2f>> seen;
  const TCamCalResult r = RunCamCal(g.Input("F32D32", seen));
  // OpenCV on the same corners.
  std::vector<std::vector<cv::Point3f>> object(seen.size(), g.Target());
  cv::Mat K, dist;
  std::vector<cv::Mat> rv, tv;
  const double cvRms = cv::calibrateCamera(object, seen, cv::Size(640, 480), K, dist, rv, tv);
  std::printf("focal (ours, OpenCV, true): %.4f %.4f %.4f; principal point error ours %.4f, OpenCV %.4f; rms %.2g, %.2g\n",
              r.F[0], K.at<double>(0, 0), g.K(0, 0), std::hypot(r.F[3] - g.K(0, 2), r.F[4] - g.K(1, 2)),
              std::hypot(K.at<double>(0, 2) - g.K(0, 2), K.at<double>(1, 2) - g.K(1, 2)), r.Rms, cvRms);
  EXPECT_NEAR(r.F[0], K.at<double>(0, 0), 0.05);
  EXPECT_NEAR(r.F[1], K.at<double>(1, 1), 0.05);
  EXPECT_NEAR(r.F[3], K.at<double>(0, 2), 0.05);
  EXPECT_NEAR(r.F[4], K.at<double>(1, 2), 0.05);
  EXPECT_NEAR(r.F[0], 800, 0.01);
  EXPECT_NEAR(r.F[2], 0, 1e-3);
  // OpenCV's k1, k2, p1, p2, k3 are our d1, d2, d4, d5, d3.
  const double ours[5] = {r.D[0], r.D[1], r.D[3], r.D[4], r.D[2]};
  for (int k = 0; k < 5; ++k) {
    EXPECT_NEAR(ours[k], dist.at<double>(k), 1e-3) << k;
    EXPECT_NEAR(ours[k], g.dist[k], 2e-4) << k;  // the corners are single floats
  }
  EXPECT_LT(r.Rms, 1e-4);
  double dOurs = 0, dCv = 0;
  for (int k = 0; k < 5; ++k) dOurs = std::max(dOurs, std::fabs(ours[k] - g.dist[k])), dCv = std::max(dCv, std::fabs(dist.at<double>(k) - g.dist[k]));
  std::printf("largest distortion error: ours %.2g, OpenCV %.2g\n", dOurs, dCv);
  // The physical parameters and one pose: the target's origin where OpenCV puts it.
  EXPECT_NEAR(r.Phys[0], 800, 0.01);
  EXPECT_NEAR(r.Phys[1], 800.0 / 780, 1e-6);
  EXPECT_NEAR(r.Poses[0].m[9], g.views[0].tvec[0], 0.01);
  EXPECT_NEAR(r.Poses[0].m[11], g.views[0].tvec[2], 0.01);
  // One residual per corner, all about 0; the distortion field over 14 × 11 grid pixels.
  ASSERT_EQ(r.Residuals.size(), 4u);
  ASSERT_EQ(r.Residuals[1].size(), 63u);
  for (const Lin2f& l : r.Residuals[1]) EXPECT_LT(std::hypot(l.d.x, l.d.y), 1e-4);  // the corners are single floats
  EXPECT_EQ(r.Distortion.size(), 14u * 11u);
  EXPECT_GT(r.PixelSize.x, 0);

  struct ModelCase {
    const char* model;
    double tolerance;  // on f, pixels
  } models[] = {{"F22D32", 0.05}, {"F12D20", 25}, {"F32D30", 5}, {"F22D22", 5}, {"F12D1", 25}};
  for (const ModelCase& m : models) {
    SCOPED_TRACE(m.model);
    std::vector<std::vector<cv::Point2f>> s;
    const TCamCalResult c = RunCamCal(g.Input(m.model, s));
    EXPECT_NEAR(c.F[0], 800, m.tolerance);
    const std::string focal = std::string(m.model).substr(0, 3), distortion = std::string(m.model).substr(3);
    if (focal != "F32") {
      EXPECT_EQ(c.F[2], 0);  // no skew
    }
    if (focal == "F12") {
      EXPECT_EQ(c.F[1], c.F[0]);
    }
    if (distortion == "D20") {
      EXPECT_EQ(c.D[2] + c.D[3] + c.D[4], 0);
    }
    if (distortion == "D1") {
      EXPECT_EQ(c.D[1] + c.D[2] + c.D[3] + c.D[4], 0);
    }
  }
}

TEST(SolverProgramsTest, CalibrationErrorsReachTheCaller) {
  LoadCamCalScript(false);
  GridViews g;
  struct Case {
    const char* name;
    std::function<void(TCamCalInput&)> spoil;
    const char* text;
  } cases[] = {
      {"colinear corners",
       [](TCamCalInput& in) {
         for (auto& image : in.Indices) image.assign(image.size(), 0);
         for (size_t k = 0; k < in.Grid.size(); ++k) in.Grid[k] = {double(k), 2.0 * k};
         for (auto& image : in.Indices)
           for (size_t k = 0; k < image.size(); ++k) image[k] = static_cast<int>(k);
       },
       "Ill conditioned DLT. Colinear object points maybe?"},
      {"unknown model", [](TCamCalInput& in) { in.Model = "F33D32"; }, "Unknown focal model"},
      {"index outside the grid", [](TCamCalInput& in) { in.Indices[0][3] = 1000; }, "outside the grid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<cv::Point2f>> seen;
    TCamCalInput in = g.Input("F32D32", seen);
    c.spoil(in);
    try {
      RunCamCal(in);
      ADD_FAILURE() << "no error";
    } catch (const EPythonError& e) {
      EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
    }
  }
  // Every view head-on: nothing gives the focal length.
  g.views = {{{0, 0, 0}, {-60, -80, 500}}, {{0, 0, 0}, {-50, -70, 400}}, {{0, 0, 0}, {-60, -60, 600}}};
  g.dist.assign(5, 0);
  std::vector<std::vector<cv::Point2f>> seen;
  EXPECT_THROW(RunCamCal(g.Input("F32D32", seen)), EPythonError);
}

}  // namespace
}  // namespace zyl::geo3dtest
