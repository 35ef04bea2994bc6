// deps: zyl_checker zyl_kravik
// The image cache's HSI plane build of a 2048 × 2048 colour image against OpenCV's HSV
// conversion, and ROI extraction of a rotated 512 × 512 region against cv::warpAffine.
// Compare the times of each pair: ours / OpenCV is the ratio.  Both sides use OpenCV's
// thread pool on large images; the "OneThread" variants run each pair on one thread.
#include <benchmark/benchmark.h>

#include <cmath>

#include <opencv2/imgproc.hpp>

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "checker/RoiExtraction.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikHsi.h"
#include "platform/kravik/KravikSampling.h"

using namespace zyl;

namespace {

cv::Mat TestImage(int n) {
  cv::Mat m(n, n, CV_8UC4);
  cv::RNG rng(7);
  rng.fill(m, cv::RNG::UNIFORM, 0, 256);
  cv::GaussianBlur(m, m, cv::Size(5, 5), 1.5);
  return m;
}

void BM_HsiPlanes_Kravik(benchmark::State& st) {
  ArrState s = newArrState(0, 0, 0);
  cv::Mat src = TestImage(2048);
  void* rgb = matToArr(s, src, t::RGB);
  for (auto _ : st) {
    _newArrChain(s);
    void* hsi = _rgb2hsiMatr(s, rgb, 0);
    void* h = _getHSIPlane(s, hsi, "h");
    void* sat = _getHSIPlane(s, hsi, "s");
    void* i = _getHSIPlane(s, hsi, "i");
    benchmark::DoNotOptimize(h);
    benchmark::DoNotOptimize(sat);
    benchmark::DoNotOptimize(i);
    _deleteUnkept(s, 1);
  }
  delArrState(s, nullptr);
}
BENCHMARK(BM_HsiPlanes_Kravik)->Unit(benchmark::kMillisecond);

void BM_HsiPlanes_OpenCvHsv(benchmark::State& st) {
  cv::Mat src = TestImage(2048), bgr, hsv;
  std::vector<cv::Mat> planes;
  for (auto _ : st) {
    cv::cvtColor(src, bgr, cv::COLOR_BGRA2BGR);
    cv::cvtColor(bgr, hsv, cv::COLOR_BGR2HSV_FULL);
    cv::split(hsv, planes);
    benchmark::DoNotOptimize(planes.data());
  }
}
BENCHMARK(BM_HsiPlanes_OpenCvHsv)->Unit(benchmark::kMillisecond);

class BenchTool : public TCustomCheckerTool {
 public:
  using TCustomCheckerTool::TCustomCheckerTool;
  std::string ClassName() const override { return "BenchTool"; }
  void DefineItems() override {}
  bool Execute(void*) override { return true; }
};

void BM_RoiRotated_Kravik(benchmark::State& st) {
  ArrState s = newArrState(0, 0, 0);
  cv::Mat src = TestImage(1024);
  cv::Mat grey;
  cv::cvtColor(src, grey, cv::COLOR_BGRA2GRAY);
  void* img = matToArr(s, grey, t::uint8);
  TChecker list;
  auto tool = CreateCheckerTool<BenchTool>(list, "Roi");
  TRoiParams roi;
  roi.Center = {512, 512};
  roi.Size = {512, 512};
  roi.Angle = 17;
  for (auto _ : st) {
    float scale;
    M33f sys;
    void* r = ExtractRoiImage(*tool, s, img, ipBilinear, nullptr, nullptr, roi, scale, sys);
    benchmark::DoNotOptimize(r);
    _delArr(s, r);
  }
  delArrState(s, nullptr);
}
BENCHMARK(BM_RoiRotated_Kravik)->Unit(benchmark::kMillisecond);

void BM_RoiRotated_OpenCvWarpAffine(benchmark::State& st) {
  cv::Mat src = TestImage(1024), grey, out;
  cv::cvtColor(src, grey, cv::COLOR_BGRA2GRAY);
  // The same job: a 512 × 512 output turned by 17 degrees about the image centre.
  const double a = 17 * M_PI / 180, c = std::cos(a), s = std::sin(a);
  // Output (col u, row v) → source: centre + R·(offset); OpenCV takes the inverse map.
  cv::Mat M = (cv::Mat_<double>(2, 3) << c, -s, 512 - c * 256 + s * 256, s, c, 512 - s * 256 - c * 256);
  for (auto _ : st) {
    cv::warpAffine(grey, out, M, cv::Size(512, 512), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                   cv::BORDER_REPLICATE);
    benchmark::DoNotOptimize(out.data);
  }
}
BENCHMARK(BM_RoiRotated_OpenCvWarpAffine)->Unit(benchmark::kMillisecond);

// Runs a benchmark with OpenCV's pool limited to one thread.
template <void (*Fn)(benchmark::State&)>
void OneThread(benchmark::State& st) {
  const int n = cv::getNumThreads();
  cv::setNumThreads(1);
  Fn(st);
  cv::setNumThreads(n);
}
BENCHMARK(OneThread<BM_HsiPlanes_Kravik>)->Name("BM_HsiPlanes_Kravik_OneThread")->Unit(benchmark::kMillisecond);
BENCHMARK(OneThread<BM_HsiPlanes_OpenCvHsv>)->Name("BM_HsiPlanes_OpenCvHsv_OneThread")->Unit(benchmark::kMillisecond);
BENCHMARK(OneThread<BM_RoiRotated_Kravik>)->Name("BM_RoiRotated_Kravik_OneThread")->Unit(benchmark::kMillisecond);
BENCHMARK(OneThread<BM_RoiRotated_OpenCvWarpAffine>)
    ->Name("BM_RoiRotated_OpenCvWarpAffine_OneThread")
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
