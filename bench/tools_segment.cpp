// deps: zyl_tools_segment zyl_checker zyl_kravik
// CircleSegmentor over a 2048 x 2048 8-bit scene of 200 dark disks of diameter 30 at sub-pixel
// centres, against cv::HoughCircles (HOUGH_GRADIENT) with the same radius range.
// RectangleSegmentor over a scene of 200 dark 40 x 20 rectangles at random angles, against
// the usual OpenCV route: a threshold, cv::findContours and cv::minAreaRect of the contours of
// about the rectangle's area.  The checks: both sides find every drawn shape and nothing else;
// ours within half a pixel of the drawn centres, theirs within 2 px (the notes give the worst
// distances of both).
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/BenchPairs.h"
#include "checker/Checker.h"
#include "foundation/ArrBinding.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/segment/CircleSegmentor.h"
#include "tools/segment/RectangleSegmentor.h"
#include "tools/segment/SegmentToolsRegistration.h"

namespace {

using namespace zyl;

constexpr int kSize = 2048, kRows = 10, kCols = 20;
constexpr double kRadius = 15, kLength = 40, kWidth = 20;

struct Shape {
  double x, y, angle;  // row, column, degrees
};

// Pixels covered by an inside test, 8 x 8 samples each, grey fg over bg.
void Paint(cv::Mat& m, double x, double y, double reach, const std::function<bool(double, double)>& inside, int fg) {
  for (int r = static_cast<int>(x - reach); r <= static_cast<int>(x + reach) + 1; ++r)
    for (int c = static_cast<int>(y - reach); c <= static_cast<int>(y + reach) + 1; ++c) {
      int n = 0;
      for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) n += inside(r - 0.5 + (i + 0.5) / 8, c - 0.5 + (j + 0.5) / 8);
      uint8_t& p = m.at<uint8_t>(r, c);
      p = static_cast<uint8_t>(std::lround(p * (1 - n / 64.0) + fg * n / 64.0));
    }
}

// 200 shapes on a jittered grid of cells 200 rows high and 100 columns wide.
std::vector<Shape> Layout(int seed) {
  cv::RNG rng(seed);
  std::vector<Shape> v;
  for (int i = 0; i < kRows; ++i)
    for (int j = 0; j < kCols; ++j)
      v.push_back({100 + 200.0 * i + rng.uniform(-20.0, 20.0), 50 + 100.0 * j + rng.uniform(-20.0, 20.0),
                   rng.uniform(0.0, 180.0)});
  return v;
}

const std::vector<Shape>& Disks() {
  static const std::vector<Shape> v = Layout(11);
  return v;
}
const std::vector<Shape>& Bars() {
  static const std::vector<Shape> v = Layout(12);
  return v;
}

const cv::Mat& DiskScene() {
  static const cv::Mat m = [] {
    cv::Mat s(kSize, kSize, CV_8U, cv::Scalar(200));
    for (const Shape& d : Disks())
      Paint(s, d.x, d.y, kRadius + 2, [&](double x, double y) { return std::hypot(x - d.x, y - d.y) <= kRadius; }, 50);
    return s;
  }();
  return m;
}

const cv::Mat& BarScene() {
  static const cv::Mat m = [] {
    cv::Mat s(kSize, kSize, CV_8U, cv::Scalar(200));
    for (const Shape& b : Bars()) {
      const double a = b.angle * CV_PI / 180, ca = std::cos(a), sa = std::sin(a);
      Paint(s, b.x, b.y, (kLength + kWidth) / 2 + 2, [&](double x, double y) {
        const double u = (x - b.x) * ca + (y - b.y) * sa, w = -(x - b.x) * sa + (y - b.y) * ca;
        return std::fabs(u) <= kLength / 2 && std::fabs(w) <= kWidth / 2;
      }, 50);
    }
    return s;
  }();
  return m;
}

void* ToArr(const cv::Mat& m) {
  void* a = kravik::matToArr(GlobalArrState, m, kravik::t::uint8);
  kravik::_unchainArr(GlobalArrState, a);
  return a;
}

struct Rig {
  TChecker list;
  TCircleSegmentor* circles = nullptr;
  TRectangleSegmentor* bars = nullptr;
  void* diskImage = nullptr;
  void* barImage = nullptr;
  Rig() {
    RegisterSegmentTools();
    circles = dynamic_cast<TCircleSegmentor*>(list.AddTool(0, "TCircleSegmentor", "CS"));
    circles->P.Set("WholePicture", 1);
    circles->P.Set("Diameter", 2 * kRadius);
    circles->P.Set("DiameterRange", 4);
    circles->P.Set("MaxRANSAC", 60000);
    bars = dynamic_cast<TRectangleSegmentor*>(list.AddTool(1, "TRectangleSegmentor", "RS"));
    bars->P.Set("WholePicture", 1);
    bars->P.Set("Length", kLength);
    bars->P.Set("Width", kWidth);
    bars->P.Set("LengthRange", 6);
    bars->P.Set("WidthRange", 6);
    bars->P.Set("MaxRANSAC", 200000);
    bars->P.Set("GradientDec", 1);
    bars->P.Set("MinPercentActive", 1);
    bars->P.Set("MinPercent", 90);
    diskImage = ToArr(DiskScene());
    barImage = ToArr(BarScene());
  }
};

Rig& R() {
  static Rig rig;
  return rig;
}

std::vector<cv::Vec3f> CvCircles() {
  std::vector<cv::Vec3f> found;
  cv::HoughCircles(DiskScene(), found, cv::HOUGH_GRADIENT, 1, 20, 100, 15, 13, 17);
  return found;
}

std::vector<cv::RotatedRect> CvBars() {
  static cv::Mat bin;
  cv::threshold(BarScene(), bin, 125, 255, cv::THRESH_BINARY_INV);
  std::vector<std::vector<cv::Point>> contours;
  cv::findContours(bin, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
  std::vector<cv::RotatedRect> out;
  const double area = kLength * kWidth;
  for (const auto& c : contours) {
    const double a = cv::contourArea(c);
    if (a > 0.7 * area && a < 1.3 * area) out.push_back(cv::minAreaRect(c));
  }
  return out;
}

// Every drawn shape matched one to one by a found centre within `within`; the worst distance.
bool Matched(const std::vector<Shape>& drawn, const std::vector<cv::Point2d>& found, double within, double& worst) {
  worst = 0;
  if (found.size() != drawn.size()) return false;
  std::vector<bool> used(found.size(), false);
  for (const Shape& s : drawn) {
    double best = within;
    int at = -1;
    for (size_t k = 0; k < found.size(); ++k) {
      const double d = std::hypot(found[k].x - s.x, found[k].y - s.y);
      if (!used[k] && d < best) best = d, at = static_cast<int>(k);
    }
    if (at < 0) return false;
    used[static_cast<size_t>(at)] = true;
    worst = std::max(worst, best);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  auto oursCircles = [](benchmark::State& st) {
    Rig& r = R();
    for (auto _ : st) benchmark::DoNotOptimize(r.circles->Execute(r.diskImage));
  };
  auto cvCircles = [](benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(CvCircles());
  };
  auto checkCircles = [] {
    Rig& r = R();
    r.circles->Execute(r.diskImage);
    std::vector<cv::Point2d> ours, theirs;
    double dOurs = 0, dTheirs = 0, rOurs = 0;
    for (const TCircleResult& c : r.circles->LastResults()) {
      ours.push_back({c.Center.x, c.Center.y});
      rOurs = std::max(rOurs, std::fabs(c.Diameter / 2 - kRadius));
    }
    // HoughCircles answers (x, y) = (column, row)
    for (const cv::Vec3f& c : CvCircles()) theirs.push_back({c[1], c[0]});
    const bool a = Matched(Disks(), ours, 0.5, dOurs), b = Matched(Disks(), theirs, 2.0, dTheirs);
    char note[160];
    std::snprintf(note, sizeof note, "ours %zu, worst %.2f px (radius %.2f); cv %zu, worst %.2f px", ours.size(), dOurs,
                  rOurs, theirs.size(), dTheirs);
    return zylbench::Verdict{a && b && rOurs < 0.5, note};
  };
  zylbench::Pair("CircleSegmentor 2048^2, 200 disks d30", oursCircles, cvCircles, checkCircles, false);

  auto oursBars = [](benchmark::State& st) {
    Rig& r = R();
    for (auto _ : st) benchmark::DoNotOptimize(r.bars->Execute(r.barImage));
  };
  auto cvBars = [](benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(CvBars());
  };
  auto checkBars = [] {
    Rig& r = R();
    r.bars->Execute(r.barImage);
    std::vector<cv::Point2d> ours, theirs;
    double dOurs = 0, dTheirs = 0, sOurs = 0;
    for (const TRectangleResult& b : r.bars->LastResults()) {
      ours.push_back({b.Center.x, b.Center.y});
      sOurs = std::max({sOurs, std::fabs(b.Length - kLength), std::fabs(b.Width - kWidth)});
    }
    for (const cv::RotatedRect& b : CvBars()) theirs.push_back({b.center.y, b.center.x});
    const bool a = Matched(Bars(), ours, 0.5, dOurs), b = Matched(Bars(), theirs, 2.0, dTheirs);
    char note[160];
    std::snprintf(note, sizeof note, "ours %zu, worst %.2f px (sides %.2f); cv %zu, worst %.2f px", ours.size(), dOurs,
                  sOurs, theirs.size(), dTheirs);
    return zylbench::Verdict{a && b && sOurs < 0.5, note};
  };
  zylbench::Pair("RectangleSegmentor 2048^2, 200 bars 40x20", oursBars, cvBars, checkBars, false);
  return zylbench::Main(argc, argv, "Segment tools against OpenCV");
}
