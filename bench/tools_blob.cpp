// deps: zyl_tools_blob zyl_checker zyl_kravik
// MultiIntensity over 100 square regions against a filled mask and cv::mean per region;
// Blob1, Blob3 and Blob4 (whole picture) over a 2048 x 2048 8-bit image with about 5,000 blobs (discs and rings) against
// OpenCV doing the same job: threshold, connected components with their statistics, the
// outer and hole contours of every blob and the per-blob measures the tool gives (CvJob).
// Ours also builds the overlay items of every blob, which OpenCV has no part in.  The check:
// the same number of blobs and the same total pixel area.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "bench/BenchPairs.h"
#include "checker/Checker.h"
#include "foundation/ArrBinding.h"
#include "foundation/TextForms.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/blob/Blob1.h"
#include "tools/blob/Blob3.h"
#include "tools/blob/Blob4.h"
#include "tools/blob/MultiIntensity.h"
#include "tools/blob/BlobToolsRegistration.h"
#include "views/Overlay.h"

namespace {

using namespace zyl;

const cv::Mat& Scene() {
  static const cv::Mat img = [] {
    cv::Mat m(2048, 2048, CV_8U, cv::Scalar(40));
    std::mt19937 rng(7);
    for (int gy = 0; gy < 70; ++gy)
      for (int gx = 0; gx < 72; ++gx) {
        const int r = 4 + static_cast<int>(rng() % 8);
        const cv::Point c(14 + gx * 28 + static_cast<int>(rng() % 5), 14 + gy * 29 + static_cast<int>(rng() % 5));
        cv::circle(m, c, r, 200, cv::FILLED);
        if (rng() % 4 == 0) cv::circle(m, c, r / 3, 40, cv::FILLED);
      }
    return m;
  }();
  return img;
}

struct Rig {
  TChecker list;
  TBlob1* tool = nullptr;
  TBlob3* blob3 = nullptr;
  TBlob4* blob4 = nullptr;
  void* image = nullptr;
  Rig() {
    RegisterBlobTools();
    blob3 = dynamic_cast<TBlob3*>(list.AddTool(0, "TBlob3", "B3"));
    blob3->WholePicture = true;
    blob3->ThresholdMin = 128;
    blob3->ThresholdMax = 255;
    blob4 = dynamic_cast<TBlob4*>(list.AddTool(0, "TBlob4", "B4"));
    blob4->WholePicture->Constant = true;
    blob4->ThresholdMin->Constant = 128;
    blob4->ThresholdMax->Constant = 255;
    tool = dynamic_cast<TBlob1*>(list.AddTool(2, "TBlob1", "B"));
    tool->Center->X->Constant = 1024, tool->Center->Y->Constant = 1024;
    tool->Size->X->Constant = 2048, tool->Size->Y->Constant = 2048;
    tool->ThresholdMin->Constant = 128;
    tool->ThresholdMax->Constant = 255;
    image = kravik::matToArr(GlobalArrState, Scene(), kravik::t::uint8);
    kravik::_unchainArr(GlobalArrState, image);
  }
};

Rig& R() {
  static Rig rig;
  return rig;
}

struct CvResult {
  int count = 0;
  double area = 0;      // pixels of all blobs
  double measured = 0;  // a sum over the per-blob measures, so that none is optimised away
};

// What the tools measure beyond the blobs and their contours.
enum TMeasures { kNone, kBlob1, kBlob3, kBlob4 };

// The blob job as OpenCV does it: threshold, connected components with their statistics and
// the outer and hole contours of every blob; then what the tool also gives for every blob:
// contour area and length, hole areas, blob area, centre and mean grey value (kBlob1), and
// with kBlob3 the principal axes and oriented box of the outer contour and the blobs sorted by
// contour area; with kBlob4 also the deviation, smallest and largest grey value of every blob.
CvResult CvJob(TMeasures measures) {
  static cv::Mat bin, labels, stats, centroids;
  cv::threshold(Scene(), bin, 127, 255, cv::THRESH_BINARY);
  const int n = cv::connectedComponentsWithStats(bin, labels, stats, centroids, 8);
  std::vector<std::vector<cv::Point>> contours;
  std::vector<cv::Vec4i> hierarchy;
  cv::findContours(bin, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
  CvResult r;
  r.count = n - 1;
  for (int i = 1; i < n; ++i) r.area += stats.at<int>(i, cv::CC_STAT_AREA);
  benchmark::DoNotOptimize(contours.data());
  if (measures == kNone) return r;
  // mean grey value per component (with kBlob4 the sum of squares, minimum and maximum too)
  static std::vector<double> sum, sum2;
  static std::vector<int> lo, hi;
  sum.assign(static_cast<size_t>(n), 0);
  if (measures == kBlob4) sum2.assign(static_cast<size_t>(n), 0), lo.assign(static_cast<size_t>(n), 255), hi.assign(static_cast<size_t>(n), 0);
  for (int y = 0; y < labels.rows; ++y) {
    const int* l = labels.ptr<int>(y);
    const uint8_t* g = Scene().ptr<uint8_t>(y);
    if (measures != kBlob4) {
      for (int x = 0; x < labels.cols; ++x) sum[static_cast<size_t>(l[x])] += g[x];
      continue;
    }
    for (int x = 0; x < labels.cols; ++x) {
      const size_t k = static_cast<size_t>(l[x]);
      sum[k] += g[x], sum2[k] += g[x] * g[x];
      lo[k] = std::min<int>(lo[k], g[x]), hi[k] = std::max<int>(hi[k], g[x]);
    }
  }
  for (int i = 1; i < n; ++i) {
    const double a = stats.at<int>(i, cv::CC_STAT_AREA), m = sum[static_cast<size_t>(i)] / a;
    r.measured += m;
    if (measures == kBlob4)
      r.measured += std::sqrt(std::max(0.0, sum2[static_cast<size_t>(i)] / a - m * m)) + lo[static_cast<size_t>(i)] +
                    hi[static_cast<size_t>(i)];
  }
  struct Measure {
    double area, blobArea, length, major, minor, angle, boxLength, boxWidth;
    cv::Point2d centre;
  };
  std::vector<Measure> all;
  all.reserve(contours.size());
  for (size_t i = 0; i < contours.size(); ++i) {
    if (hierarchy[i][3] >= 0) continue;  // a hole
    const std::vector<cv::Point>& c = contours[i];
    const cv::Moments mo = cv::moments(c);
    Measure m{};
    m.area = std::abs(mo.m00);
    m.length = cv::arcLength(c, true);
    m.blobArea = m.area;
    for (int h = hierarchy[i][2]; h >= 0; h = hierarchy[static_cast<size_t>(h)][0])
      m.blobArea -= std::abs(cv::contourArea(contours[static_cast<size_t>(h)]));
    if (mo.m00 != 0) m.centre = {mo.m10 / mo.m00, mo.m01 / mo.m00};
    if (measures == kBlob1) {
      r.measured += m.blobArea + m.length + m.centre.x;
      continue;
    }
    if (mo.m00 != 0) {
      const double a = mo.mu20 / mo.m00, b = mo.mu11 / mo.m00, d = mo.mu02 / mo.m00;
      const double root = std::sqrt((a - d) * (a - d) + 4 * b * b);
      m.major = std::sqrt(2 * (a + d + root));
      m.minor = std::sqrt(std::max(0.0, 2 * (a + d - root)));
      m.angle = 0.5 * std::atan2(2 * b, a - d);
    }
    const double ca = std::cos(m.angle), sa = std::sin(m.angle);
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    for (const cv::Point& p : c) {
      const double u = (p.x - m.centre.x) * ca + (p.y - m.centre.y) * sa;
      const double v = (p.y - m.centre.y) * ca - (p.x - m.centre.x) * sa;
      u0 = std::min(u0, u), u1 = std::max(u1, u), v0 = std::min(v0, v), v1 = std::max(v1, v);
    }
    m.boxLength = u1 - u0, m.boxWidth = v1 - v0;
    all.push_back(m);
  }
  if (measures == kBlob1) return r;
  std::vector<int> order(all.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return all[static_cast<size_t>(a)].area > all[static_cast<size_t>(b)].area; });
  for (int i : order) {
    const Measure& m = all[static_cast<size_t>(i)];
    r.measured += m.blobArea + m.length + m.major + m.minor + m.angle + m.boxLength + m.boxWidth + m.centre.x;
  }
  return r;
}

// One run as the tool list makes it with a view attached: the view empties the overlays for
// every new image, so items do not pile up over the iterations.
template <class T>
bool Run(T* tool) {
  if (TOverlay* o = tool->Overlay()) o->Clear();
  tool->Reset();
  return tool->Execute(R().image);
}

}  // namespace

int main(int argc, char** argv) {
  auto ours = [](benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(Run(R().tool));
  };
  auto cv = [](benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(CvJob(kBlob1).measured);
  };
  auto cvMeasured = [](benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(CvJob(kBlob3).measured);
  };
  auto check = []() {
    R().tool->Execute(R().image);
    const CvResult c = CvJob(kBlob1);
    const double count = R().tool->GetResultFloat("Count");
    const double total = R().tool->GetResultFloat("TotalArea");
    char text[160];
    std::snprintf(text, sizeof text, "%g blobs, area %g (OpenCV %d, %g)", count, total, c.count, c.area);
    // the ROI ends at the last row's and column's pixel centres: blobs there may differ
    return zylbench::Verdict{count == c.count && std::abs(total - c.area) < 1, text};
  };
  zylbench::Pair("Blob1 2048^2 5000 blobs", ours, cv, check, false);
  auto ours3 = [](benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(Run(R().blob3));
  };
  auto check3 = []() {
    R().blob3->Execute(R().image);
    const CvResult c = CvJob(kBlob3);
    const double count = R().blob3->GetResultFloat("Count");
    const double total = R().blob3->GetResultFloat("TotalBlobArea");
    char text[160];
    std::snprintf(text, sizeof text, "%g blobs, blob area %g (OpenCV %d, %g)", count, total, c.count, c.area);
    return zylbench::Verdict{count == c.count && std::abs(total - c.area) < 0.5, text};
  };
  zylbench::Pair("Blob3 2048^2 5000 blobs", ours3, cvMeasured, check3, false);
  // the same against OpenCV's blobs and contours alone (the comparison before the measures
  // were added on its side)
  auto cvBare = [](benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(CvJob(kNone).count);
  };
  zylbench::Pair("Blob3 vs contours only", ours3, cvBare, check3, false);
  auto ours4 = [](benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(Run(R().blob4));
  };
  auto cv4 = [](benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(CvJob(kBlob4).measured);
  };
  auto check4 = []() {
    Run(R().blob4);
    const CvResult c = CvJob(kBlob4);
    const double count = R().blob4->GetResultFloat("Count");
    const double total = R().blob4->GetResultFloat("TotalBlobArea");
    char text[160];
    std::snprintf(text, sizeof text, "%g blobs, blob area %g (OpenCV %d, %g)", count, total, c.count, c.area);
    return zylbench::Verdict{count == c.count && std::abs(total - c.area) < 0.5, text};
  };
  zylbench::Pair("Blob4 2048^2 5000 blobs", ours4, cv4, check4, false);

  // MultiIntensity over 100 polygons (10 x 10 squares of 150 x 150) against a filled mask and
  // cv::mean per polygon
  static TMultiIntensity* mi = [] {
    auto* t = dynamic_cast<TMultiIntensity*>(R().list.AddTool(2, "TMultiIntensity", "MI"));
    for (int i = 0; i < 100; ++i) {
      const int r = 20 + (i / 10) * 200, c = 20 + (i % 10) * 200;
      t->Polygons.SetPolygonText(t->Polygons.Add(), FormatInvariant("[(%d;%d)(%d;%d)(%d;%d)(%d;%d)]", r, c, r, c + 150,
                                                                    r + 150, c + 150, r + 150, c));
    }
    return t;
  }();
  auto oursMi = [](benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(Run(mi));
  };
  auto cvMi = [](benchmark::State& st) {
    static cv::Mat mask(Scene().size(), CV_8U);
    for (auto _ : st) {
      double total = 0;
      for (int i = 0; i < 100; ++i) {
        const int r = 20 + (i / 10) * 200, c = 20 + (i % 10) * 200;
        mask.setTo(0);
        std::vector<cv::Point> poly = {{c, r}, {c + 150, r}, {c + 150, r + 150}, {c, r + 150}};
        cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{poly}, 255);
        total += cv::mean(Scene(), mask)[0];
      }
      benchmark::DoNotOptimize(total);
    }
  };
  auto checkMi = []() {
    mi->Execute(R().image);
    return zylbench::Verdict{mi->GetResultFloat("TotalCount") == 100, "100 regions measured"};
  };
  zylbench::Pair("MultiIntensity 100 polygons", oursMi, cvMi, checkMi, false);
  return zylbench::Main(argc, argv, "blob tools against OpenCV");
}
