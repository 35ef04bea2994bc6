// deps: zyl_tools_segment zyl_checker zyl_kravik
// CircleSegmentor over a 2048 x 2048 8-bit scene of 200 dark disks of diameter 30 at sub-pixel
// centres, against cv::HoughCircles (HOUGH_GRADIENT) with the same radius range.
// RectangleSegmentor over a scene of 200 dark 40 x 20 rectangles at random angles, against
// the usual OpenCV route: a threshold, cv::findContours and cv::minAreaRect of the contours of
// about the rectangle's area.  The checks: both sides find every drawn shape and nothing else;
// ours within half a pixel of the drawn centres, theirs within 2 px (the notes give the worst
// distances of both).
// PolyLineGapFinder along 100 dark lines 5 px thick, 2000 px long, with three bright gaps
// each (long search, bright gaps), against the bare job: the same rows sampled with cv::remap,
// central differences, peaks above the threshold refined by a parabola and paired as rising
// then falling.  The check: both find the 300 drawn gaps, centres within 0.5 px.  The bare job
// keeps its maps, profiles and lists from run to run, so its time does not hang on whether the
// allocator hands it fresh pages (that alone moved it between 1.5 and 2.6 ms); the program
// takes the median of 15 repetitions.
#include <cmath>
#include <cstdio>
#include <charconv>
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
#include "tools/segment/PolyLineGapFinder.h"
#include "tools/segment/RectangleSegmentor.h"
#include "tools/segment/SegmentToolsRegistration.h"
#include "views/Overlay.h"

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

constexpr int kGapLines = 100, kGapsPerLine = 3, kLineStart = 24, kLineEnd = 2024, kTraceStart = 10, kTraceEnd = 2038;

struct Gap {
  double row, from, to;  // columns
};

// Three gaps of 4 to 12 px per line, at sub-pixel ends, one in each third of the line.
const std::vector<Gap>& Gaps() {
  static const std::vector<Gap> v = [] {
    cv::RNG rng(13);
    std::vector<Gap> g;
    for (int k = 0; k < kGapLines; ++k)
      for (int j = 0; j < kGapsPerLine; ++j) {
        const double third = (kLineEnd - kLineStart) / 3.0, a = kLineStart + j * third + rng.uniform(100.0, third - 120.0);
        g.push_back({20.0 + 20 * k, a, a + rng.uniform(4.0, 12.0)});
      }
    return g;
  }();
  return v;
}

const cv::Mat& GapScene() {
  static const cv::Mat m = [] {
    cv::Mat s(kSize, kSize, CV_8U, cv::Scalar(200));
    for (int k = 0; k < kGapLines; ++k) {
      const double row = 20.0 + 20 * k;
      std::vector<Gap> mine;
      for (const Gap& g : Gaps())
        if (g.row == row) mine.push_back(g);
      for (int r = static_cast<int>(row) - 3; r <= static_cast<int>(row) + 3; ++r)
        for (int c = kLineStart - 1; c <= kLineEnd + 1; ++c) {
          int n = 0;
          for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j) {
              const double x = r - 0.5 + (i + 0.5) / 8, y = c - 0.5 + (j + 0.5) / 8;
              bool in = std::fabs(x - row) <= 2.5 && y >= kLineStart && y <= kLineEnd;
              for (const Gap& g : mine) in = in && !(y >= g.from && y <= g.to);
              n += in;
            }
          s.at<uint8_t>(r, c) = static_cast<uint8_t>(std::lround(200 * (1 - n / 64.0) + 40 * n / 64.0));
        }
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
  TPolyLineGapFinder* gaps = nullptr;
  void* diskImage = nullptr;
  void* barImage = nullptr;
  void* gapImage = nullptr;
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
    gaps = dynamic_cast<TPolyLineGapFinder*>(list.AddTool(2, "TPolyLineGapFinder", "GF"));
    gaps->P.Set("Polarity", 1);
    for (int k = 0; k < kGapLines; ++k) {
      const int row = 20 + 20 * k;
      gaps->Polygons.SetPolygonText(gaps->Polygons.Add(), "[(" + std::to_string(row) + ";" + std::to_string(kTraceStart) +
                                                              ")(" + std::to_string(row) + ";" + std::to_string(kTraceEnd) + ")]");
    }
    diskImage = ToArr(DiskScene());
    gapImage = ToArr(GapScene());
    barImage = ToArr(BarScene());
  }
};

// A run as the tool list makes it: the tool's overlay emptied first, or each run would add
// its items to those of every run before.
bool Run(TVisualCheckerTool& tool, void* image) {
  if (TOverlay* o = tool.Overlay()) o->Clear();
  return tool.Execute(image);
}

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

// The bare job: every line's row sampled with remap at the search line's points, central
// differences, peaks above the threshold (parabola refined), a rising peak paired with the
// last falling one of the run that follows it; answers the gap centres (row, column).
std::vector<cv::Point2d> CvGaps() {
  static cv::Mat gray, mapX, mapY, prof;
  static std::vector<double> d, at, value;
  if (gray.empty()) GapScene().convertTo(gray, CV_32F);
  const int n = kTraceEnd - kTraceStart + 1;
  mapX.create(kGapLines, n, CV_32F), mapY.create(kGapLines, n, CV_32F);
  for (int k = 0; k < kGapLines; ++k)
    for (int j = 0; j < n; ++j) mapX.at<float>(k, j) = static_cast<float>(kTraceStart + j), mapY.at<float>(k, j) = 20.0f + 20 * k;
  cv::remap(gray, prof, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
  std::vector<cv::Point2d> out;
  d.assign(static_cast<size_t>(n), 0);
  for (int k = 0; k < kGapLines; ++k) {
    const float* v = prof.ptr<float>(k);
    for (int j = 1; j + 1 < n; ++j) d[static_cast<size_t>(j)] = 0.5 * (v[j + 1] - v[j - 1]);
    at.clear(), value.clear();
    for (int j = 2; j + 2 < n; ++j) {
      const double a = d[static_cast<size_t>(j) - 1], b = d[static_cast<size_t>(j)], c = d[static_cast<size_t>(j) + 1];
      if (std::fabs(b) <= 10 || std::fabs(b) < std::fabs(a) || std::fabs(b) <= std::fabs(c)) continue;
      const double den = a - 2 * b + c;
      at.push_back(j + (den != 0 ? 0.5 * (a - c) / den : 0.0)), value.push_back(b);
    }
    for (size_t g = 0; g < at.size();) {
      if (value[g] < 0) {
        ++g;
        continue;
      }
      size_t j = g + 1;
      while (j < at.size() && value[j] >= 0) ++j;
      while (j < at.size() && value[j] < 0) ++j;
      if (j - 1 > g && value[j - 1] < 0) out.push_back({20.0 + 20 * k, kTraceStart + 0.5 * (at[g] + at[j - 1])});
      g = j;
    }
  }
  return out;
}

// The numbers of a centres text "((x,y),(x,y),)" as points.
std::vector<cv::Point2d> ParseCentres(const std::string& text) {
  std::vector<double> v;
  for (size_t i = 0; i < text.size();) {
    if (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '-') {
      double f = 0;
      const auto r = std::from_chars(text.data() + i, text.data() + text.size(), f);
      v.push_back(f);
      i = static_cast<size_t>(r.ptr - text.data());
    } else {
      ++i;
    }
  }
  std::vector<cv::Point2d> out;
  for (size_t i = 0; i + 1 < v.size(); i += 2) out.push_back({v[i], v[i + 1]});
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
    for (auto _ : st) benchmark::DoNotOptimize(Run(*r.circles, r.diskImage));
  };
  auto cvCircles = [](benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(CvCircles());
  };
  auto checkCircles = [] {
    Rig& r = R();
    Run(*r.circles, r.diskImage);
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
    for (auto _ : st) benchmark::DoNotOptimize(Run(*r.bars, r.barImage));
  };
  auto cvBars = [](benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(CvBars());
  };
  auto checkBars = [] {
    Rig& r = R();
    Run(*r.bars, r.barImage);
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
  auto oursGaps = [](benchmark::State& st) {
    Rig& r = R();
    for (auto _ : st) benchmark::DoNotOptimize(Run(*r.gaps, r.gapImage));
  };
  auto bareGaps = [](benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(CvGaps());
  };
  auto checkGaps = [] {
    Rig& r = R();
    Run(*r.gaps, r.gapImage);
    std::string text;
    bool valid = false;
    r.gaps->GetStringValue("GapCenters", text, valid);
    const std::vector<cv::Point2d> ours = ParseCentres(text), theirs = CvGaps();
    std::vector<Shape> drawn;
    for (const Gap& g : Gaps()) drawn.push_back({g.row, 0.5 * (g.from + g.to), 0});
    double dOurs = 0, dTheirs = 0;
    const bool a = Matched(drawn, ours, 0.5, dOurs), b = Matched(drawn, theirs, 0.5, dTheirs);
    char note[160];
    std::snprintf(note, sizeof note, "ours %zu, worst %.2f px; bare %zu, worst %.2f px", ours.size(), dOurs, theirs.size(),
                  dTheirs);
    return zylbench::Verdict{a && b && r.gaps->GetResultFloat("Gaps") == drawn.size(), note};
  };
  zylbench::Pair("PolyLineGapFinder 2048^2, 100 lines, 300 gaps", oursGaps, bareGaps, checkGaps, false, "bare");
  zylbench::Defaults runs;
  runs.repetitions = 15;
  return zylbench::Main(argc, argv, "Segment tools against OpenCV", runs);
}
