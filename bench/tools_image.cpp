// deps: zyl_tools_image zyl_opencvwrap zyl_kravik
// The image filter chain with five stages (median 3 × 3, FIR 3 × 3 mean, contrast, Canny, fast
// median 5) on a 2048 x 2048 8-bit image, against the same OpenCV calls in sequence.  The
// check: both end images agree.
#include <opencv2/imgproc.hpp>

#include "BenchPairs.h"
#include "foundation/ArrBinding.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "platform/opencvwrap/OpenCvWrap.h"
#include "tools/image/FilterChain.h"

using namespace zyl;

namespace {

struct Rig {
  cv::Mat scene = cv::Mat(2048, 2048, CV_8U);
  void* image = nullptr;
  kravik::ArrState state = kravik::newArrState();
  TFilterChainSettings settings;
  TFirKernel kernel;
  TTessarinOpenCVCApi api;
  Rig() {
    cv::RNG rng(5);
    rng.fill(scene, cv::RNG::UNIFORM, 0, 60);
    for (int k = 0; k < 200; ++k)
      cv::circle(scene, {rng.uniform(0, 2048), rng.uniform(0, 2048)}, rng.uniform(10, 80),
                 cv::Scalar(rng.uniform(80, 250)), cv::FILLED);
    image = kravik::matToArr(state, scene, kravik::t::uint8);
    kravik::_unchainArr(state, image);
    settings.FilterOrder = "MFCA2TLSE";
    settings.RemoveTrend = false;
    settings.MedianActive = true;
    settings.FIRActive = true;
    settings.ContrastActive = true;
    settings.ContrastScale = 1.5f;
    settings.ContrastOffset = -10;
    settings.CannyActive = true;
    settings.Median2Active = true;
    settings.Median2Aperture = 5;
    kernel = BuildFirKernel(settings.FIRCoeffs);
  }
  // Ours: one chain run in its own scope; the end image copied out for the check.
  cv::Mat Ours(bool keep) {
    kravik::_newArrChain(state);
    TFilterChainContext c{state, &settings, &kernel, &api};
    void* out = RunFilterChain(c, image);
    cv::Mat r;
    if (keep) r = kravik::matView(out).clone();
    DeleteUnkept(state, 1);
    return r;
  }
  cv::Mat Theirs() const {
    cv::Mat a, b, c, d, e;
    cv::medianBlur(scene, a, 3);
    cv::filter2D(a, b, CV_8U, cv::Mat(3, 3, CV_32F, cv::Scalar(0.111f)), {-1, -1}, 0, cv::BORDER_REPLICATE);
    b.convertTo(c, CV_8U, 1.5, -10);
    cv::Canny(c, d, 100, 200, 3);
    cv::medianBlur(d, e, 5);
    return e;
  }
};

Rig& R() {
  static Rig rig;
  return rig;
}

}  // namespace

int main(int argc, char** argv) {
  auto ours = [](benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(R().Ours(false));
  };
  auto theirs = [](benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(R().Theirs());
  };
  auto check = []() {
    const cv::Mat a = R().Ours(true), b = R().Theirs();
    const int differing = cv::countNonZero(a != b);
    // the FIR border repeats computed pixels and rounding may differ at halves: a few edges move
    return zylbench::Verdict{static_cast<size_t>(differing) < a.total() / 200,
                             std::to_string(differing) + " of " + std::to_string(a.total()) + " pixels differ"};
  };
  zylbench::Pair("Filter chain 2048^2 M F C A 2", ours, theirs, check);
  return zylbench::Main(argc, argv, "Image tools against OpenCV");
}
