// deps: zyl_tools_geometry3d opencv_calib3d
// The multi-camera location and the pose solver: TLocate3D locating 1,000 points seen by four
// cameras through the tool list, beside cv::triangulatePoints over the same six camera pairs;
// the pose solver program on 12 pairs beside cv::solvePnP (SOLVEPNP_ITERATIVE); and a whole
// TObjectPosition3D run (resampling, correlation search, view lines) of two drawn cameras
// beside cv::matchTemplate (TM_CCOEFF_NORMED) alone over the same ROI images.  Both sides are
// checked to give the same points, pose and best score first.
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchPairs.h"
#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/DynVar.h"
#include "checker/ToolMapping.h"
#include "checker/VisualCheckerTool.h"
#include "foundation/ArrBinding.h"
#include "foundation/Poses.h"
#include "foundation/VectorAlgebra.h"
#include "tools/geometry3d/Geometry3DToolsRegistration.h"
#include "tools/geometry3d/Locate3D.h"
#include "tools/geometry3d/ObjectPosition3D.h"
#include "tools/geometry3d/SolverPrograms.h"
#include "tests/tools/geometry3d/ObjectScene.h"

namespace {

using namespace zyl;

constexpr int kPoints = 1000;

// A camera: pose p·R + t and pixels = (320, 240) + 500·(x/z, y/z); and a list of its points.
class TBenchCamera : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TBenchCamera";
  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override {
    TVisualCheckerTool::DefineItems();
    ProvidedReferenceKinds = {true, true};
    AddXYCenterArrayResult("Centers", "Centers", 2, "");
  }
  bool Execute(void*) override {
    ChildReference3D = Pose;
    UpdateReferenceFrom3D(*this, true);
    SetXYArrayValue("Centers", Points);
    ReferenceValid = true;
    return true;
  }
  M33f GetCameraReferenceSystem() override { return MulM33f(TranslationM33f(-320, -240), ScalingM33f(1 / 500.f, 1 / 500.f)); }
  M43f Pose = IdentityPoseM43f;
  XYfArr Points;
};

cv::Matx34d Projection(const M43f& pose) {
  const float* m = pose.m;
  const cv::Matx33d K(500, 0, 320, 0, 500, 240, 0, 0, 1);
  return K * cv::Matx34d(m[0], m[3], m[6], m[9], m[1], m[4], m[7], m[10], m[2], m[5], m[8], m[11]);
}

struct Scene {
  TChecker list;
  void* image = nullptr;
  TBenchCamera* cams[4] = {};
  TLocate3D* locate = nullptr;
  std::vector<XYZf> world;
  std::vector<cv::Mat> pixels;  // per camera: 2 × n

  Scene() {
    RegisterGeometry3DTools();
    RegisterCheckerTool(9961, ToolClassOf<TBenchCamera>(), 0);
    image = kravik::_newMatrAlign(GlobalArrState, kravik::t::uint8, 480, 640, 0);
    kravik::_unchainArr(GlobalArrState, image);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-60, 60);
    for (int i = 0; i < kPoints; ++i) world.push_back({u(rng), u(rng), u(rng)});
    const XYZf angles[4] = {{0, 0, 0}, {0, 30, 0}, {25, 0, 0}, {-20, -30, 10}};
    std::normal_distribution<double> noise(0, 0.2);
    for (int c = 0; c < 4; ++c) {
      cams[c] = static_cast<TBenchCamera*>(list.AddTool(list.Count(), TBenchCamera::ToolClassName, "Cam" + std::to_string(c)));
      cams[c]->ImageIndex = c;
      cams[c]->Pose = MakeM43f(RotationM33fXYZ(DegToRadXYZf(angles[c]), false), {0, 0, 500});
      cv::Mat px(2, kPoints, CV_64F);
      for (int i = 0; i < kPoints; ++i) {
        const XYZf p = TransformXYZfM43f(world[i], cams[c]->Pose);
        const XYf q{static_cast<float>(320 + 500 * p.x / p.z + noise(rng)), static_cast<float>(240 + 500 * p.y / p.z + noise(rng))};
        cams[c]->Points.push_back(q);
        px.at<double>(0, i) = q.x;
        px.at<double>(1, i) = q.y;
      }
      pixels.push_back(px);
    }
    locate = static_cast<TLocate3D*>(list.AddTool(list.Count(), TLocate3D::ToolClassName, "Locate"));
    for (int c = 0; c < 4; ++c) {
      locate->Cameras[c] = cams[c];
      locate->PointsTools[c] = cams[c];
      locate->PointsArrays[c] = TLocate3D::CentreArrayOf(cams[c]);
    }
    locate->ActivePointsTool->Constant = true;
    locate->UpdateOwnReference();
  }
  void Run() {
    for (int i = 0; i < list.Count(); ++i) list.ExecuteTool(*list.GetTool(i), image, true);
  }
  // The mean of the six pairs' linear triangulations.
  std::vector<cv::Point3d> OpenCv() const {
    std::vector<cv::Point3d> sum(kPoints, cv::Point3d(0, 0, 0));
    for (int a = 0; a < 4; ++a)
      for (int b = a + 1; b < 4; ++b) {
        cv::Mat X;
        cv::triangulatePoints(cv::Mat(Projection(cams[a]->Pose)), cv::Mat(Projection(cams[b]->Pose)), pixels[a],
                              pixels[b], X);
        for (int i = 0; i < kPoints; ++i) {
          const double w = X.at<double>(3, i);
          sum[i] += cv::Point3d(X.at<double>(0, i) / w, X.at<double>(1, i) / w, X.at<double>(2, i) / w) / 6.0;
        }
      }
    return sum;
  }
};

Scene& TheScene() {
  static Scene* s = new Scene;
  return *s;
}

zylbench::Verdict CheckLocate() {
  Scene& s = TheScene();
  s.Run();
  std::string all;
  bool valid = false;
  s.locate->GetStringValue("AllResults", all, valid);
  const std::vector<cv::Point3d> cv = s.OpenCv();
  // Points 1 … 8 are results; the rest come in "AllResults", in point order.
  double worst = 0;
  size_t at = 0;
  int n = 0;
  while ((at = all.find("\"point\":(", at)) != std::string::npos) {
    double x, y, z;
    std::sscanf(all.c_str() + at + 9, "%lf,%lf,%lf", &x, &y, &z);
    worst = std::max(worst, cv::norm(cv::Point3d(x, y, z) - cv[n]));
    at += 9;
    ++n;
  }
  char note[96];
  std::snprintf(note, sizeof note, "%d points, largest distance %.3g", n, worst);
  return {n == kPoints && worst < 0.05, note};
}

// ---- pose ----

struct Pairs12 {
  std::vector<XYZd> p;
  std::vector<XYd> q;
  std::vector<cv::Point3d> pc;
  std::vector<cv::Point2d> qc;
  Pairs12() {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-60, 60);
    std::normal_distribution<double> e(0, 0.0005);
    const cv::Vec3d rvec(0.3, -0.2, 0.1), tvec(-20, 15, 600);
    cv::Matx33d R;
    cv::Rodrigues(rvec, R);
    for (int i = 0; i < 12; ++i) {
      const cv::Vec3d w(u(rng), u(rng), u(rng)), c = R * w + tvec;
      p.push_back({w[0], w[1], w[2]});
      pc.push_back({w[0], w[1], w[2]});
      const XYd n{c[0] / c[2] + e(rng), c[1] / c[2] + e(rng)};
      q.push_back(n);
      qc.push_back({n.x, n.y});
    }
  }
};

const Pairs12& ThePairs() {
  static Pairs12 p;
  return p;
}

zylbench::Verdict CheckPose() {
  geo3d::LoadPoseSolverScript(false);
  const geo3d::TPoseSolution s = geo3d::SolveMonoPose(ThePairs().p, ThePairs().q, false, true);
  cv::Vec3d rvec, tvec;
  cv::solvePnP(ThePairs().pc, ThePairs().qc, cv::Matx33d::eye(), cv::noArray(), rvec, tvec, false, cv::SOLVEPNP_ITERATIVE);
  const double d = cv::norm(cv::Vec3d(s.t[0], s.t[1], s.t[2]) - tvec);
  char note[96];
  std::snprintf(note, sizeof note, "translations %.3g apart", d);
  return {s.OK && d < 0.01, note};
}

// ---- object position ----

struct ObjectScene {
  TChecker list;
  TBitmapList images;
  TImageCache cache{&images};
  TObjectPosition3D* tool = nullptr;
  cv::Mat templ, search;
  ObjectScene() {
    RegisterGeometry3DTools();
    geo3dtest::TDrawnCamera* cams[4] = {};
    geo3dtest::AddDrawnCameras(list, images, cache, geo3dtest::TScene{}, 2, cams);
    tool = static_cast<TObjectPosition3D*>(list.AddTool(list.Count(), TObjectPosition3D::ToolClassName, "ObjPos"));
    tool->Cameras[0] = cams[0];
    tool->Cameras[1] = cams[1];
    tool->UpdateOwnReference();
    tool->Coord2D->Constant = false;
    tool->Center->X->Constant = 5;
    tool->Center->Y->Constant = -4;
    tool->Center->Z->Constant = 30;
    tool->Size->X->Constant = tool->Size->Y->Constant = 16;
    tool->SearchSize->X->Constant = tool->SearchSize->Y->Constant = 40;
    tool->StdFilter->Constant = false;
    tool->MinMatch->Constant = 50;
    // One run keeps the ROI images: the template sits amid black in its camera's picture.
    tool->CollectDiagnostics = true;
    Run();
    tool->CollectDiagnostics = false;
    const geo3d::TRoiPicture& t = tool->Diagnostics.Template[0];
    const geo3d::TRoiPicture& w = tool->Diagnostics.Template[1];
    const cv::Mat framed(t.Rows, t.Cols, CV_8U, const_cast<uint8_t*>(t.Pixels.data()));
    templ = framed(cv::boundingRect(framed)).clone();
    search = cv::Mat(w.Rows, w.Cols, CV_8U, const_cast<uint8_t*>(w.Pixels.data())).clone();
  }
  bool Run() {
    bool ok = false;
    for (int i = 0; i < list.Count(); ++i) ok = list.ExecuteTool(*list.GetTool(i), nullptr, true);
    return ok;
  }
  double Peer() const {
    cv::Mat r;
    cv::matchTemplate(search, templ, r, cv::TM_CCOEFF_NORMED);
    double best = 0;
    cv::minMaxLoc(r, nullptr, &best);
    return best;
  }
};

ObjectScene& TheObject() {
  static ObjectScene* s = new ObjectScene;
  return *s;
}

zylbench::Verdict CheckObject() {
  ObjectScene& s = TheObject();
  const bool ok = s.Run();
  double score = 0;
  bool valid = false;
  s.tool->GetFloatValue("Match2", score, valid);
  const double c = s.Peer();
  const double peer = c > 0 ? 255 * c * c : 0;
  XYZf p{};
  s.tool->GetPoint3DValue("Position", p, valid);
  char note[128];
  std::snprintf(note, sizeof note, "template %dx%d in %dx%d, score %.0f vs %.1f, z %.2f", s.templ.rows, s.templ.cols,
                s.search.rows, s.search.cols, score, peer, p.z);
  return {ok && std::fabs(score - peer) <= 1 && std::fabs(p.z - 30) < 0.5, note};
}

}  // namespace

int main(int argc, char** argv) {
  zylbench::Pair(
      "TLocate3D 4 cameras 1000 points",
      [](benchmark::State& st) {
        Scene& s = TheScene();
        for (auto _ : st) s.Run();
      },
      [](benchmark::State& st) {
        Scene& s = TheScene();
        for (auto _ : st) benchmark::DoNotOptimize(s.OpenCv());
      },
      CheckLocate, false);
  zylbench::Pair(
      "pose solver 12 pairs",
      [](benchmark::State& st) {
        for (auto _ : st) benchmark::DoNotOptimize(geo3d::SolveMonoPose(ThePairs().p, ThePairs().q, false, true));
      },
      [](benchmark::State& st) {
        cv::Vec3d rvec, tvec;
        for (auto _ : st)
          benchmark::DoNotOptimize(cv::solvePnP(ThePairs().pc, ThePairs().qc, cv::Matx33d::eye(), cv::noArray(), rvec,
                                                tvec, false, cv::SOLVEPNP_ITERATIVE));
      },
      CheckPose, false);
  zylbench::Pair(
      "TObjectPosition3D 2 cameras",
      [](benchmark::State& st) {
        ObjectScene& s = TheObject();
        for (auto _ : st) benchmark::DoNotOptimize(s.Run());
      },
      [](benchmark::State& st) {
        ObjectScene& s = TheObject();
        for (auto _ : st) benchmark::DoNotOptimize(s.Peer());
      },
      CheckObject, false);
  return zylbench::Main(argc, argv, "Multi-camera location and pose");
}
