// deps: zyl_foundation zyl_kravik
// Image statistics and blob morphology on a 2048 x 2048 8-bit image, each beside the
// OpenCV routine that does the same job, each side making a new result per call; a summary
// prints the time ratios ours / OpenCV.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "foundation/ArrBinding.h"
#include "foundation/ImageStats.h"
#include "platform/kravik/KravikBlobs.h"
#include "platform/kravik/KravikCv.h"

using namespace zyl;

namespace {

constexpr int kSize = 2048;
constexpr int kTemplate = 16;

// Smooth blobs over noise, the same every run.
const cv::Mat& TestImage() {
  static const cv::Mat img = [] {
    cv::Mat noise(kSize, kSize, CV_8U);
    cv::RNG rng(12345);
    rng.fill(noise, cv::RNG::UNIFORM, 0, 256);
    cv::Mat smooth;
    cv::GaussianBlur(noise, smooth, cv::Size(0, 0), 6);
    cv::normalize(smooth, smooth, 0, 255, cv::NORM_MINMAX);
    return smooth;
  }();
  return img;
}

const cv::Mat& Mask() {
  static const cv::Mat m = [] {
    cv::Mat t;
    cv::threshold(TestImage(), t, 160, 255, cv::THRESH_BINARY);
    return t;
  }();
  return m;
}

struct Arrays {
  ArrState state = newArrState(0, 0, 0);
  void* image = nullptr;
  void* templ = nullptr;
  void* blobs = nullptr;
  kravik::BlobSpace space;
  Arrays() {
    image = _keepArr(state, matToArr(state, TestImage(), t::uint8));
    cv::Mat tm = TestImage()(cv::Rect(700, 900, kTemplate, kTemplate)).clone();
    templ = _keepArr(state, matToArr(state, tm, t::uint8));
    kravik::_initBlobSpace(state, &space);
    void* mask = matToArr(state, Mask(), t::uint8);
    blobs = _keepArr(state, kravik::_imageBlobs(state, mask, 1, 255, 8, &space));
  }
};

Arrays& A() {
  static Arrays a;
  return a;
}

void Ours_Integral(benchmark::State& st) {
  Arrays& a = A();
  for (auto _ : st) {
    void* r = IntegralImage(a.state, a.image, MatrBox(a.image));
    benchmark::DoNotOptimize(r);
    _delArr(a.state, r);
  }
}
void Cv_Integral(benchmark::State& st) {
  for (auto _ : st) {
    cv::Mat sum;  // a new result each time, as ours
    cv::integral(TestImage(), sum, CV_32S);
    benchmark::DoNotOptimize(sum.data);
  }
}

void Ours_Histogram(benchmark::State& st) {
  Arrays& a = A();
  HistogramInfo h;
  for (auto _ : st) {
    ComputeHistogram(a.image, 0, 255, h);
    benchmark::DoNotOptimize(h);
  }
}
void Cv_Histogram(benchmark::State& st) {
  cv::Mat hist;
  const int channels[] = {0};
  const int sizes[] = {256};
  const float range[] = {0, 256};
  const float* ranges[] = {range};
  for (auto _ : st) {
    cv::calcHist(&TestImage(), 1, channels, cv::Mat(), hist, 1, sizes, ranges);
    benchmark::DoNotOptimize(hist.data);
  }
}

void Ours_Equalize(benchmark::State& st) {
  Arrays& a = A();
  for (auto _ : st) {
    void* r = EqualizeHistogram(a.state, a.image);
    benchmark::DoNotOptimize(r);
    _delArr(a.state, r);
  }
}
void Cv_Equalize(benchmark::State& st) {
  for (auto _ : st) {
    cv::Mat out;
    cv::equalizeHist(TestImage(), out);
    benchmark::DoNotOptimize(out.data);
  }
}

// The score map at every position (window sums from integral images).
void Ours_Correlation(benchmark::State& st) {
  Arrays& a = A();
  for (auto _ : st) {
    void* r = TemplateCorrelationMap(a.state, a.image, a.templ);
    benchmark::DoNotOptimize(r);
    _delArr(a.state, r);
  }
}
// The same map, one position at a time through the single-position routine.
void Ours_CorrelationByPosition(benchmark::State& st) {
  Arrays& a = A();
  int32_t ts = 0, tq = 0;
  RectSumAndSumOfSquares(a.templ, MatrBox(a.templ), ts, tq);
  const int n = kSize - kTemplate + 1;
  std::vector<int32_t> scores(static_cast<size_t>(n) * n);
  for (auto _ : st) {
    void* I = IntegralImage(a.state, a.image, MatrBox(a.image));
    void* Q = IntegralImageOfSquares(a.state, a.image, MatrBox(a.image));
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) {
        const Box2i w{{r, c}, {r + kTemplate, c + kTemplate}};
        scores[static_cast<size_t>(r) * n + c] = TemplateCorrelation(a.image, XYi{r, c}, a.templ, float(ts), float(tq),
                                                                     IntegralRectSum(I, w), IntegralRectSum(Q, w));
      }
    benchmark::DoNotOptimize(scores.data());
    _delArr(a.state, I);
    _delArr(a.state, Q);
  }
}
void Cv_Correlation(benchmark::State& st) {
  cv::Mat tm = TestImage()(cv::Rect(700, 900, kTemplate, kTemplate)).clone();
  for (auto _ : st) {
    cv::Mat out;
    cv::matchTemplate(TestImage(), tm, out, cv::TM_CCOEFF_NORMED);
    benchmark::DoNotOptimize(out.data);
  }
}

void Ours_Dilate(benchmark::State& st) {
  Arrays& a = A();
  for (auto _ : st) {
    void* r = kravik::_dilateBlobs(a.state, a.blobs, 1, 8, &a.space);
    benchmark::DoNotOptimize(r);
    kravik::_deleteBlobs(a.state, r);
  }
}
// The same job as ours: the dilated pixel set labelled into 8-connected blobs with their
// areas and boxes.
void Cv_Dilate(benchmark::State& st) {
  const cv::Mat k = cv::getStructuringElement(cv::MORPH_RECT, {3, 3});
  for (auto _ : st) {
    cv::Mat out, labels, stats, centroids;
    cv::dilate(Mask(), out, k);
    const int n = cv::connectedComponentsWithStats(out, labels, stats, centroids, 8, CV_32S);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(labels.data);
  }
}
// The mask alone (no labelling), as a lower bound.
void Cv_DilateMask(benchmark::State& st) {
  const cv::Mat k = cv::getStructuringElement(cv::MORPH_RECT, {3, 3});
  for (auto _ : st) {
    cv::Mat out;
    cv::dilate(Mask(), out, k);
    benchmark::DoNotOptimize(out.data);
  }
}

void Ours_Erode(benchmark::State& st) {
  Arrays& a = A();
  for (auto _ : st) {
    void* r = kravik::_erodeBlobs(a.state, a.blobs, 1, 8, &a.space);
    benchmark::DoNotOptimize(r);
    kravik::_deleteBlobs(a.state, r);
  }
}
void Cv_Erode(benchmark::State& st) {
  const cv::Mat k = cv::getStructuringElement(cv::MORPH_RECT, {3, 3});
  for (auto _ : st) {
    cv::Mat out, labels, stats, centroids;
    cv::erode(Mask(), out, k);
    const int n = cv::connectedComponentsWithStats(out, labels, stats, centroids, 8, CV_32S);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(labels.data);
  }
}
void Cv_ErodeMask(benchmark::State& st) {
  const cv::Mat k = cv::getStructuringElement(cv::MORPH_RECT, {3, 3});
  for (auto _ : st) {
    cv::Mat out;
    cv::erode(Mask(), out, k);
    benchmark::DoNotOptimize(out.data);
  }
}

BENCHMARK(Ours_Integral)->Unit(benchmark::kMillisecond);
BENCHMARK(Cv_Integral)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_Histogram)->Unit(benchmark::kMillisecond);
BENCHMARK(Cv_Histogram)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_Equalize)->Unit(benchmark::kMillisecond);
BENCHMARK(Cv_Equalize)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_Correlation)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_CorrelationByPosition)->Unit(benchmark::kMillisecond);
BENCHMARK(Cv_Correlation)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_Dilate)->Unit(benchmark::kMillisecond);
BENCHMARK(Cv_Dilate)->Unit(benchmark::kMillisecond);
BENCHMARK(Cv_DilateMask)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_Erode)->Unit(benchmark::kMillisecond);
BENCHMARK(Cv_Erode)->Unit(benchmark::kMillisecond);
BENCHMARK(Cv_ErodeMask)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration for the summary: the median over repetitions
// when there are several, else the single run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const std::string& name = r.run_name.function_name;
      if (r.run_type == Run::RT_Aggregate) {
        if (r.aggregate_name == "median") {
          times[name] = r.GetAdjustedRealTime();
          fromMedian[name] = true;
        }
      } else if (r.iterations > 0 && !fromMedian[name]) {
        times[name] = r.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
  std::map<std::string, bool> fromMedian;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nratio ours/OpenCV (2048 x 2048, 8-bit):\n");
  // Dilate and Erode compare with OpenCV's morphology plus labelling (the same job); the
  // *Mask lines with its morphology alone.
  const std::pair<const char*, const char*> topics[] = {
      {"Integral", "Integral"}, {"Histogram", "Histogram"}, {"Equalize", "Equalize"},
      {"Correlation", "Correlation"}, {"Dilate", "Dilate"}, {"Dilate", "DilateMask"},
      {"Erode", "Erode"}, {"Erode", "ErodeMask"}};
  for (const auto& [ours, cv] : topics) {
    auto o = reporter.times.find(std::string("Ours_") + ours);
    auto c = reporter.times.find(std::string("Cv_") + cv);
    if (o != reporter.times.end() && c != reporter.times.end() && c->second > 0)
      std::printf("  %-12s %6.2f\n", cv, o->second / c->second);
  }
  benchmark::Shutdown();
  return 0;
}
