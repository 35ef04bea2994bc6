// deps: zyl_checker zyl_kravik
// The image cache's work on colour and grey images beside OpenCV doing the same job, at one
// and at all threads, repetitions interleaved, results kept across calls on both sides:
// - HSI planes of a 2048 × 2048 colour image (ours: the three planes in one pass) against
//   BGRA → BGR → HSV and a split into three planes (another colour model, the same work),
//   and the same planes through the HSI matrix and its plane routine;
// - a rotated 512 × 512 ROI of a 1024 × 1024 grey image (ours: ExtractRoiImage) against
//   cv::warpAffine with bilinear samples.
// The checks: ours pixel for pixel against its definition (rgb2hsiSlow; the separate HSI
// matrix and plane routines), and the ROI against warpAffine within the rounding of the two
// bilinear weight grids.
#include <cmath>
#include <cstdio>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "bench/BenchPairs.h"
#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "checker/RoiExtraction.h"
#include "platform/kravik/KravikColor.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikHsi.h"
#include "platform/kravik/KravikSampling.h"

using namespace zyl;
using zylbench::Verdict;

namespace {

cv::Mat TestImage(int n) {
  cv::Mat m(n, n, CV_8UC4);
  cv::RNG rng(7);
  rng.fill(m, cv::RNG::UNIFORM, 0, 256);
  cv::GaussianBlur(m, m, cv::Size(5, 5), 1.5);
  return m;
}

const cv::Mat& Colour() {
  static const cv::Mat m = TestImage(2048);
  return m;
}

const cv::Mat& Grey() {
  static const cv::Mat g = [] {
    cv::Mat out;
    cv::cvtColor(TestImage(1024), out, cv::COLOR_BGRA2GRAY);
    return out;
  }();
  return g;
}

struct State {
  ArrState s = newArrState(0, 0, 0);
  void* rgb = nullptr;
  void* grey = nullptr;
  State() {
    rgb = _keepArr(s, matToArr(s, Colour(), t::RGB));
    grey = _keepArr(s, matToArr(s, Grey(), t::uint8));
  }
};

State& S() {
  static State st;
  return st;
}

void AddHsi() {
  auto ours = [](benchmark::State& st) {
    State& a = S();
    void* h = nullptr;
    void* s = nullptr;
    void* i = nullptr;
    kravik::_rgb2hsiPlanes(a.s, a.rgb, h, s, i);
    _keepArr(a.s, h), _keepArr(a.s, s), _keepArr(a.s, i);
    for (auto _ : st) {
      _overwrite(a.s, h), _overwrite(a.s, s), _overwrite(a.s, i);
      kravik::_rgb2hsiPlanes(a.s, a.rgb, h, s, i);
      benchmark::DoNotOptimize(h);
      benchmark::ClobberMemory();
    }
    _delArr(a.s, h), _delArr(a.s, s), _delArr(a.s, i);
  };
  auto cv = [](benchmark::State& st) {
    cv::Mat bgr, hsv;
    std::vector<cv::Mat> planes;
    for (auto _ : st) {
      cv::cvtColor(Colour(), bgr, cv::COLOR_BGRA2BGR);
      cv::cvtColor(bgr, hsv, cv::COLOR_BGR2HSV_FULL);
      cv::split(hsv, planes);
      benchmark::DoNotOptimize(planes.data());
      benchmark::ClobberMemory();
    }
  };
  auto check = []() {
    State& a = S();
    ArrScope scope(a.s);
    void* h = nullptr;
    void* s = nullptr;
    void* i = nullptr;
    if (!kravik::_rgb2hsiPlanes(a.s, a.rgb, h, s, i)) return Verdict{false, "no planes"};
    void* hsi = kravik::_rgb2hsiMatr(a.s, a.rgb, 0);
    const void* mine[3] = {h, s, i};
    const char* letters[3] = {"h", "s", "i"};
    for (int k = 0; k < 3; ++k)
      if (cv::countNonZero(matView(mine[k]) != matView(kravik::_getHSIPlane(a.s, hsi, letters[k]))) != 0)
        return Verdict{false, std::string("plane ") + letters[k] + " differs from the HSI matrix"};
    long bad = 0;
    for (int r = 0; r < Colour().rows; r += 7)
      for (int c = 0; c < Colour().cols; c += 5) {
        const cv::Vec4b p = Colour().at<cv::Vec4b>(r, c);
        const uint32_t want = kravik::rgb2hsiSlow((uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0]);
        if (matrRow<uint8_t>(h, r)[c] != (want & 0xFF) || matrRow<uint8_t>(s, r)[c] != ((want >> 8) & 0xFF) ||
            matrRow<uint8_t>(i, r)[c] != ((want >> 16) & 0xFF))
          ++bad;
      }
    return Verdict{bad == 0, bad ? "differs from rgb2hsiSlow" : "= rgb2hsiSlow (HSV on OpenCV's side)"};
  };
  zylbench::Pair("HSI planes 2048^2", ours, cv, check);
  // The entry points scripts and older tools call: the HSI matrix, then its three planes.
  auto entries = [](benchmark::State& st) {
    State& a = S();
    for (auto _ : st) {
      ArrScope scope(a.s);
      void* hsi = kravik::_rgb2hsiMatr(a.s, a.rgb, 0);
      void* h = kravik::_getHSIPlane(a.s, hsi, "h");
      void* s = kravik::_getHSIPlane(a.s, hsi, "s");
      void* i = kravik::_getHSIPlane(a.s, hsi, "i");
      benchmark::DoNotOptimize(h), benchmark::DoNotOptimize(s), benchmark::DoNotOptimize(i);
      benchmark::ClobberMemory();
    }
  };
  zylbench::Pair("HSI matrix + 3 planes 2048^2", entries, cv, check);
}

class BenchTool : public TCustomCheckerTool {
 public:
  using TCustomCheckerTool::TCustomCheckerTool;
  std::string ClassName() const override { return "BenchTool"; }
  void DefineItems() override {}
  bool Execute(void*) override { return true; }
};

TRoiParams Roi() {
  TRoiParams roi;
  roi.Center = {512, 512};
  roi.Size = {512, 512};
  roi.Angle = 17;
  return roi;
}

// Output (column u, row v) → source: centre + R·offset, R turning the other way in OpenCV's
// (x = column, y = row) frame; OpenCV takes the inverse map.
cv::Mat WarpMatrix() {
  const double a = -17 * M_PI / 180, c = std::cos(a), s = std::sin(a);
  return (cv::Mat_<double>(2, 3) << c, -s, 512 - c * 256 + s * 256, s, c, 512 - s * 256 - c * 256);
}

void AddRoi() {
  auto ours = [](benchmark::State& st) {
    State& a = S();
    TChecker list;
    auto tool = CreateCheckerTool<BenchTool>(list, "Roi");
    for (auto _ : st) {
      float scale;
      M33f sys;
      void* r = ExtractRoiImage(*tool, a.s, a.grey, ipBilinear, nullptr, nullptr, Roi(), scale, sys);
      benchmark::DoNotOptimize(r);
      _delArr(a.s, r);
    }
  };
  auto cv = [](benchmark::State& st) {
    const cv::Mat M = WarpMatrix();
    cv::Mat out;
    for (auto _ : st) {
      cv::warpAffine(Grey(), out, M, cv::Size(512, 512), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                     cv::BORDER_REPLICATE);
      benchmark::DoNotOptimize(out.data);
    }
  };
  auto check = []() {
    State& a = S();
    TChecker list;
    auto tool = CreateCheckerTool<BenchTool>(list, "Roi");
    float scale;
    M33f sys;
    void* r = ExtractRoiImage(*tool, a.s, a.grey, ipBilinear, nullptr, nullptr, Roi(), scale, sys);
    if (!r) return Verdict{false, "no ROI"};
    cv::Mat out, d;
    cv::warpAffine(Grey(), out, WarpMatrix(), cv::Size(512, 512), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                   cv::BORDER_REPLICATE);
    // Ours is [row][column] of the turned region; OpenCV's the same layout.
    cv::absdiff(matView(r), out, d);
    double dmax = 0;
    cv::minMaxLoc(d, nullptr, &dmax);
    const double mean = cv::mean(d)[0];
    _delArr(a.s, r);
    char note[96];
    std::snprintf(note, sizeof note, "vs warpAffine max |d| %.0f, mean %.3f", dmax, mean);
    return Verdict{dmax <= 3 && mean < 0.5, note};
  };
  zylbench::Pair("rotated ROI 512^2", ours, cv, check);
}

}  // namespace

int main(int argc, char** argv) {
  AddHsi();
  AddRoi();
  return zylbench::Main(argc, argv, "image cache: HSI planes and ROI extraction");
}
