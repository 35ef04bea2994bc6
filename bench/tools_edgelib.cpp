// deps: zyl_kravik zyl_tools_edge
// The edge finder and line edge caliper tools, which measure through the edge tool library,
// against the floor of the same sampling in OpenCV: a comb of 100 trace lines of 200 samples
// across a dark band on a 2048 x 2048 image (the tools: comb, profiles, filter, edges, bands or
// the two robust lines, results and overlays), against cv::remap of the same sample points
// plus a 1-D Sobel along them and the strongest falling and rising response of each line.
#include <cmath>
#include <random>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "bench/BenchPairs.h"
#include "checker/Checker.h"
#include "foundation/ArrBinding.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/edge/EdgeFinderTool.h"
#include "tools/edge/EdgeToolsRegistration.h"
#include "tools/edge/LineEdgeCaliperTool.h"

namespace {

using namespace kravik;

// The band: dark between columns 1000 + kNear and 1000 + kFar.
constexpr double kNear = -49.63, kFar = 49.58;
constexpr int kLines = 100, kSamples = 200;

double Phi(double x) { return 0.5 * (1 + std::erf(x / std::sqrt(2.0))); }

struct Rig {
  zyl::TChecker list;
  zyl::TEdgeFinderTool* edges = nullptr;
  zyl::TLineEdgeCaliperTool* caliper = nullptr;
  cv::Mat image, mapX, mapY;
  void* img = nullptr;

  Rig() {
    zyl::RegisterEdgeTools();
    image.create(2048, 2048, CV_8U);
    std::mt19937 rng(3);
    std::normal_distribution<double> g(0, 1);
    for (int r = 0; r < 2048; ++r)
      for (int c = 0; c < 2048; ++c) {
        const double s = c - 1000.0;
        image.at<uint8_t>(r, c) = cv::saturate_cast<uint8_t>(200 - 150 * (Phi(s - kNear) - Phi(s - kFar)) + g(rng));
      }
    img = matToArr(zyl::GlobalArrState, image, t::uint8);
    _keepArr(zyl::GlobalArrState, img);
    // the base line along the rows through column 1000, 495 long; trace lines along the
    // columns from −100 to 99 (200 samples)
    const Lin2f base{{1024 - 247.5f, 1000}, {495, 0}};
    edges = dynamic_cast<zyl::TEdgeFinderTool*>(list.AddTool(0, "TEdgeFinderTool", "Edges"));
    caliper = dynamic_cast<zyl::TLineEdgeCaliperTool*>(list.AddTool(1, "TLineEdgeCaliperTool", "Caliper"));
    for (zyl::TBaseLineTool* t : {static_cast<zyl::TBaseLineTool*>(edges), static_cast<zyl::TBaseLineTool*>(caliper)}) {
      t->Baseline = base;
      t->TraceLineCount = kLines;
      t->TraceStart = -100, t->TraceStop = kSamples - 101, t->TraceStep = 1;
      t->Threshold = 20;
    }
    edges->Separation = 3;
    caliper->Polarity = 2;
    // the same sample points: trace line k at row 1024 − 247.5 + 495·k/99, column 900 + j
    mapX.create(kLines, kSamples, CV_32F);
    mapY.create(kLines, kSamples, CV_32F);
    for (int k = 0; k < kLines; ++k)
      for (int j = 0; j < kSamples; ++j) {
        mapY.at<float>(k, j) = static_cast<float>(1024 - 247.5 + 495.0 * k / (kLines - 1));
        mapX.at<float>(k, j) = static_cast<float>(900 + j);
      }
  }
};

Rig& R() {
  static Rig rig;
  return rig;
}

// Ours: the edge finder's first and second edge (distances across the base line).
std::pair<double, double> OursEdges() {
  Rig& r = R();
  if (!r.edges->Execute(r.img)) return {0, 0};
  return {r.edges->GetResultFloat("EdgePos[1]"), r.edges->GetResultFloat("EdgePos[2]")};
}

double OursWidth() {
  Rig& r = R();
  return r.caliper->Execute(r.img) ? r.caliper->GetResultFloat("Width") : -1;
}

// The floor: the samples by cv::remap, a 1-D Sobel along them, each line's strongest falling
// and rising response; the mean positions across the lines, as distances from the base line.
std::pair<double, double> CvEdges() {
  Rig& r = R();
  static cv::Mat samples, grad;
  cv::remap(r.image, samples, r.mapX, r.mapY, cv::INTER_LINEAR);
  cv::Sobel(samples, grad, CV_32F, 1, 0, 3);
  double fall = 0, rise = 0;
  for (int k = 0; k < kLines; ++k) {
    cv::Point lo, hi;
    cv::minMaxLoc(grad.row(k), nullptr, nullptr, &lo, &hi);
    fall += lo.x, rise += hi.x;
  }
  return {fall / kLines - 100, rise / kLines - 100};
}

}  // namespace

int main(int argc, char** argv) {
  zylbench::Pair(
      "TEdgeFinderTool 100 x 200 on 2048^2", [](benchmark::State& st) { for (auto _ : st) benchmark::DoNotOptimize(OursEdges()); },
      [](benchmark::State& st) { for (auto _ : st) benchmark::DoNotOptimize(CvEdges()); },
      [] {
        const auto [a, b] = OursEdges();
        const auto [ca, cb] = CvEdges();
        char note[128];
        std::snprintf(note, sizeof note, "edges ours %.3f %.3f, cv %.3f %.3f, true %.2f %.2f", a, b, ca, cb, kNear, kFar);
        return zylbench::Verdict{std::fabs(a - kNear) < 0.05 && std::fabs(b - kFar) < 0.05 && std::fabs(ca - kNear) < 1.5 &&
                                     std::fabs(cb - kFar) < 1.5,
                                 note};
      },
      false);
  zylbench::Pair(
      "TLineEdgeCaliperTool 100 x 200 on 2048^2",
      [](benchmark::State& st) { for (auto _ : st) benchmark::DoNotOptimize(OursWidth()); },
      [](benchmark::State& st) { for (auto _ : st) benchmark::DoNotOptimize(CvEdges()); },
      [] {
        const double w = OursWidth();
        const auto [ca, cb] = CvEdges();
        char note[128];
        std::snprintf(note, sizeof note, "width ours %.3f, cv %.3f, true %.2f", w, cb - ca, kFar - kNear);
        return zylbench::Verdict{std::fabs(w - (kFar - kNear)) < 0.05 && std::fabs(cb - ca - (kFar - kNear)) < 2, note};
      },
      false);
  return zylbench::Main(argc, argv, "edge tool library tools against OpenCV");
}
