// deps: zyl_kravik zyl_tools_edge
// The edge finder and line edge caliper tools, which measure through the edge tool library,
// against the floor of the same sampling in OpenCV: a comb of 100 trace lines of 200 samples
// across a dark band on a 2048 x 2048 image (the tools: comb, profiles, filter, edges, bands or
// the two robust lines, results and overlays), against cv::remap of the same sample points
// plus a 1-D Sobel along them and the strongest falling and rising response of each line.
// The caliper's robust line fit alone: 100 edge points of one side (0.03 px noise, 5 far off)
// with the caliper's good count, risk and tolerance, against cv::fitLine with the Huber
// distance on the fit's inliers.
#include <cmath>
#include <random>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "bench/BenchPairs.h"
#include "checker/Checker.h"
#include "foundation/ArrBinding.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikFits.h"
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

// One execution as the tool list runs it: the tool reset (results of the last run cleared),
// its overlay attached (with no view showing it, the items of the last run are cleared), then
// executed.
bool RunTool(zyl::TVisualCheckerTool& tool, void* img) {
  tool.Reset();
  tool.AttachOverlayImage();
  return tool.Execute(img);
}

// Ours: the edge finder's first and second edge (distances across the base line).
std::pair<double, double> OursEdges() {
  Rig& r = R();
  if (!RunTool(*r.edges, r.img)) return {0, 0};
  return {r.edges->GetResultFloat("EdgePos[1]"), r.edges->GetResultFloat("EdgePos[2]")};
}

double OursWidth() {
  Rig& r = R();
  return RunTool(*r.caliper, r.img) ? r.caliper->GetResultFloat("Width") : -1;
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

// Points along the rows at column 950.37 + 0.01 · (row − 1024), as the caliper's trace lines
// find them.
struct FitRig {
  ArrState s = newArrState(0, 0, 0);
  void* pts = nullptr;
  std::vector<cv::Point2f> inliers;  // (column, row) of the fit's inliers
  FitRig() {
    std::mt19937 rng(5);
    std::normal_distribution<double> g(0, 0.03);
    pts = _newVecAlign(s, t::XYf, kLines, kLines, 0);
    for (int k = 0; k < kLines; ++k) {
      const double row = 1024 - 247.5 + 495.0 * k / (kLines - 1);
      const double col = 950.37 + 0.01 * (row - 1024) + (k % 20 == 7 ? 6 : g(rng));
      vecData<XYf>(pts)[k] = XYf{static_cast<float>(row), static_cast<float>(col)};
    }
    _keepArr(s, pts);
    XYZf h;
    void* idx = nullptr;
    float noise;
    _newArrChain(s);
    if (robustFitHomlin(s, pts, 10, 1e-5f, 1.0f, h, &idx, &noise) && idx)
      for (int i = 0; i < vecLen(idx); ++i) {
        const XYf p = vecData<XYf>(pts)[vecData<int32_t>(idx)[i]];
        inliers.push_back(cv::Point2f(p.y, p.x));
      }
    _deleteUnkept(s, 1);
  }
};

FitRig& F() {
  static FitRig rig;
  return rig;
}

// The fitted line's column at row 1024 and its slope (columns per row); -1 when none.
std::pair<double, double> OursFit() {
  FitRig& r = F();
  _newArrChain(r.s);
  XYZf h;
  void* idx = nullptr;
  float noise;
  const int ok = robustFitHomlin(r.s, r.pts, 10, 1e-5f, 1.0f, h, &idx, &noise);
  _deleteUnkept(r.s, 1);
  if (!ok || h.y == 0) return {-1, -1};
  return {-(h.x * 1024 + h.z) / h.y, -h.x / h.y};  // a·row + b·col + c = 0
}

std::pair<double, double> CvFit() {
  cv::Vec4f l;
  cv::fitLine(F().inliers, l, cv::DIST_HUBER, 0, 0.01, 0.01);
  if (l[1] == 0) return {-1, -1};
  const double slope = l[0] / l[1];  // columns per row
  return {l[2] + (1024 - l[3]) * slope, slope};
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
  zylbench::Pair(
      "Caliper robust line fit 100 points",
      [](benchmark::State& st) { for (auto _ : st) benchmark::DoNotOptimize(OursFit()); },
      [](benchmark::State& st) { for (auto _ : st) benchmark::DoNotOptimize(CvFit()); },
      [] {
        const auto [c, sl] = OursFit();
        const auto [cc, csl] = CvFit();
        char note[128];
        std::snprintf(note, sizeof note, "column at row 1024 ours %.4f, cv %.4f (%zu inliers); slope %.5f, %.5f", c, cc,
                      F().inliers.size(), sl, csl);
        return zylbench::Verdict{F().inliers.size() == 95 && std::fabs(c - cc) < 0.01 && std::fabs(sl - csl) < 1e-4,
                                 note};
      },
      false);
  return zylbench::Main(argc, argv, "edge tool library tools against OpenCV");
}
