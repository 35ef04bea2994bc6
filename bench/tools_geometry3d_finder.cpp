// deps: zyl_tools_geometry3d zyl_tools_template zyl_checker zyl_kravik
// The 3D template finder's pose-step search against OpenCV doing the same search: a 64 x 64
// textured template seen at a known pose (turned 10 degrees about X, -10 about Y and 20
// about Z) in a 2048 x 2048 textured scene, searched over 5 x 5 x 9 pose steps (X and Y
// -20 ... 20 by 10, Z -40 ... 40 by 10).
// - ours: TTemplateFinder3D, decimation 4 with the full-resolution rematch, threshold 150;
// - OpenCV: per pose step the template and its mask warped by cv::warpPerspective with the
//   same pinhole camera, reduced by 4 (INTER_AREA), cv::matchTemplate (TM_CCORR_NORMED with
//   the mask) over the scene reduced by 4, then the best position searched again at full
//   resolution by cv::matchTemplate in a window of +-8 pixels.
// The check: both sides name the pasted pose's step and its centre within a pixel.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "bench/BenchPairs.h"
#include "checker/Checker.h"
#include "foundation/ArrBinding.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/geometry3d/Geometry3DToolsRegistration.h"
#include "tools/geometry3d/TemplateFinder3D.h"

namespace {

using namespace zyl;

constexpr double kD = 300, kDeg = 3.14159265358979323846 / 180;
constexpr int kFactor = 4;

struct Pose {
  double ax = 0, ay = 0, az = 0;
};

// The homography (OpenCV: x the column) of the finder's camera model that puts the template's
// middle at `at` (row, column), the plane turned by Rx·Ry·Rz.
cv::Mat Homography(cv::Size t, const Pose& p, cv::Point2d at) {
  const M33f R = RotationM33fAngles(p.ax * kDeg, p.ay * kDeg, p.az * kDeg, false);
  const double mr = (t.height - 1) / 2.0, mc = (t.width - 1) / 2.0;
  std::vector<cv::Point2f> from, to;
  for (double r : {-mr, mr})
    for (double c : {-mc, mc}) {
      const double qx = r * R.m[0] + c * R.m[3], qy = r * R.m[1] + c * R.m[4], qz = r * R.m[2] + c * R.m[5];
      from.push_back({static_cast<float>(c + mc), static_cast<float>(r + mr)});
      to.push_back({static_cast<float>(kD * qy / (kD - qz) + at.y), static_cast<float>(kD * qx / (kD - qz) + at.x)});
    }
  return cv::getPerspectiveTransform(from, to);
}

cv::Mat Texture(int rows, int cols, int seed, double sigma) {
  cv::Mat m(rows, cols, CV_8U);
  cv::RNG(seed).fill(m, cv::RNG::UNIFORM, 0, 256);
  cv::GaussianBlur(m, m, {0, 0}, sigma);
  cv::normalize(m, m, 20, 235, cv::NORM_MINMAX);
  return m;
}

struct Found {
  Pose pose;
  double row = 0, col = 0, score = 0;
};

struct Rig {
  cv::Mat scene, templ;
  Pose truth{10, -10, 20};
  cv::Point2d at{900.5, 1100.5};
  std::vector<Pose> steps;
  TChecker list;
  TTemplateFinder3D* tf = nullptr;
  void* image = nullptr;

  Rig() {
    scene = Texture(2048, 2048, 5, 2.0);
    templ = Texture(64, 64, 9, 2.0);
    cv::warpPerspective(templ, scene, Homography(templ.size(), truth, at), scene.size(), cv::INTER_LINEAR,
                        cv::BORDER_TRANSPARENT);
    for (int x = -20; x <= 20; x += 10)
      for (int y = -20; y <= 20; y += 10)
        for (int z = -40; z <= 40; z += 10) steps.push_back({double(x), double(y), double(z)});
    RegisterGeometry3DTools();
    tf = dynamic_cast<TTemplateFinder3D*>(list.AddTool(0, "TTemplateFinder3D", "TF3D"));
    TTF3DTemplate& t = tf->AddTemplate("plane");
    t.Center = {31.5, 31.5};
    t.Image.Reset(GlobalArrState, Arr(templ));
    t.Mask.Reset(GlobalArrState, Arr(cv::Mat(templ.size(), CV_8U, cv::Scalar(255))));
    struct {
      const char* key;
      double value;
    } settings[] = {{"WholePicture", 1}, {"AutoDecimate", 0}, {"DecimateFactor", kFactor}, {"Threshold", 150},
                    {"RotateXActive", 1}, {"RotateYActive", 1}, {"RotateZActive", 1}, {"StepAngleX", 10},
                    {"StepAngleY", 10}, {"StepAngleZ", 10}, {"MinAngleZ", -40}, {"MaxAngleZ", 40},
                    {"MaxCountActive", 1}, {"MaxCount", 1}};
    for (const auto& s : settings) tf->SetParam(s.key, s.value);
    tf->StoreTemplates();
    tf->LoadTemplates(true);
    image = Arr(scene);
  }
  ~Rig() { kravik::_delArr(GlobalArrState, image); }
  static void* Arr(const cv::Mat& m) {
    void* a = kravik::matToArr(GlobalArrState, m, kravik::t::uint8);
    kravik::_unchainArr(GlobalArrState, a);
    return a;
  }

  Found Ours(int threads) {
    tf->Threads = threads;
    tf->Reset();
    Found f;
    if (!tf->Execute(image) || tf->LastMatches.empty()) return f;
    const TTF3DMatch& m = tf->LastMatches.front();
    f.pose = {m.Angles.x, m.Angles.y, m.Angles.z > 180 ? m.Angles.z - 360 : m.Angles.z};
    f.row = m.Record.ResampledCenter.x, f.col = m.Record.ResampledCenter.y, f.score = m.Record.Score;
    return f;
  }

  Found Theirs() {
    cv::Mat small;
    cv::resize(scene, small, {scene.cols / kFactor, scene.rows / kFactor}, 0, 0, cv::INTER_AREA);
    const cv::Mat white(templ.size(), CV_8U, cv::Scalar(255));
    Found best;
    double bestScore = -1;
    cv::Point bestAt;
    cv::Mat bestT, bestM;
    for (const Pose& p : steps) {
      // the warp about the template's middle, into a frame of the template's size
      const cv::Mat H = Homography(templ.size(), p, {(templ.rows - 1) / 2.0, (templ.cols - 1) / 2.0});
      cv::Mat t, m, ts, ms, score;
      cv::warpPerspective(templ, t, H, templ.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
      cv::warpPerspective(white, m, H, templ.size(), cv::INTER_NEAREST, cv::BORDER_CONSTANT);
      cv::resize(t, ts, {t.cols / kFactor, t.rows / kFactor}, 0, 0, cv::INTER_AREA);
      cv::resize(m, ms, {m.cols / kFactor, m.rows / kFactor}, 0, 0, cv::INTER_NEAREST);
      cv::matchTemplate(small, ts, score, cv::TM_CCORR_NORMED, ms);
      double mx = 0;
      cv::Point loc;
      cv::minMaxLoc(score, nullptr, &mx, nullptr, &loc);
      if (mx > bestScore) bestScore = mx, bestAt = loc, bestT = t, bestM = m, best.pose = p;
    }
    // the best position again at full resolution
    const int w = 2 * kFactor;
    const int r0 = std::max(0, bestAt.y * kFactor - w), c0 = std::max(0, bestAt.x * kFactor - w);
    const int r1 = std::min(scene.rows, bestAt.y * kFactor + w + templ.rows), c1 = std::min(scene.cols, bestAt.x * kFactor + w + templ.cols);
    cv::Mat score;
    cv::matchTemplate(scene(cv::Range(r0, r1), cv::Range(c0, c1)), bestT, score, cv::TM_CCORR_NORMED, bestM);
    double mx = 0;
    cv::Point loc;
    cv::minMaxLoc(score, nullptr, &mx, nullptr, &loc);
    best.row = r0 + loc.y + (templ.rows - 1) / 2.0, best.col = c0 + loc.x + (templ.cols - 1) / 2.0, best.score = mx;
    return best;
  }
};

zylbench::Verdict Compare(Rig& r) {
  const Found a = r.Ours(0), b = r.Theirs();
  auto same = [&](const Found& f) {
    return std::fabs(f.pose.ax - r.truth.ax) < 1e-3 && std::fabs(f.pose.ay - r.truth.ay) < 1e-3 &&
           std::fabs(f.pose.az - r.truth.az) < 1e-3 && std::hypot(f.row - r.at.x, f.col - r.at.y) <= 1.0;
  };
  char note[200];
  std::snprintf(note, sizeof note, "ours (%.0f,%.0f,%.0f) at (%.1f,%.1f), cv (%.0f,%.0f,%.0f) at (%.1f,%.1f)", a.pose.ax,
                a.pose.ay, a.pose.az, a.row, a.col, b.pose.ax, b.pose.ay, b.pose.az, b.row, b.col);
  return {same(a) && same(b), note};
}

}  // namespace

int main(int argc, char** argv) {
  auto rig = std::make_shared<Rig>();
  zylbench::Pair(
      "5x5x9 pose steps, 2048^2",
      [rig](benchmark::State& st) {
        for (auto _ : st) benchmark::DoNotOptimize(rig->Ours(static_cast<int>(st.range(0))).score);
      },
      [rig](benchmark::State& st) {
        for (auto _ : st) benchmark::DoNotOptimize(rig->Theirs().score);
      },
      [rig] { return Compare(*rig); });
  return zylbench::Main(argc, argv, "The 3D template finder's pose-step search against warpPerspective + matchTemplate",
                        {5, 0.2});
}
