// deps: zyl_tools_calib opencv_calib3d
// Dot-grid calibration on a drawn 2048 × 2048 image of 25 × 25 dots: our dot detection and
// grid fit (_calibrateGridImage: detection, ordering and the distortion fit) beside
// cv::findCirclesGrid (detection and ordering only), and our dot detection alone beside it;
// then the resampling of the 2048 × 2048 image through the fitted calibration with the same
// sample positions, ours (_fastBilInterpolate) beside cv::remap.
#include <cmath>
#include <cstring>
#include <vector>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/BenchPairs.h"
#include "platform/kravik/KravikCalib.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikDotGrid.h"
#include "platform/kravik/KravikInternal.h"
#include "platform/kravik/KravikSampling.h"
#include "tests/platform/kravik/DotGridDrawing.h"

namespace {

using namespace kravik;

// The plate is 26 steps wide in the image: 25 dots have 24 gaps, plus one step of margin on each
// side.
constexpr int kSize = 2048, kDots = 25;

// Holds everything the timed functions and the checks share. The constructor draws the plate,
// packs the parameters, runs one calibration and derives the sample positions from it, in that
// order, because each stage uses the one before.
struct Fixture {
  ArrState s = newArrState(0, 0, 0);
  dotgrid::Scene scene;
  cv::Mat image;
  void* matrix = nullptr;
  void* params = nullptr;
  void* calib = nullptr;
  M33f pin{};
  void *rowGrid = nullptr, *colGrid = nullptr;
  cv::Mat mapX, mapY;

  Fixture() {
    scene.height = scene.width = kSize;
    scene.rows = scene.cols = kDots;
    scene.rowStep = scene.colStep = 10;
    scene.radius = 2.5;
    // Pixels per plate unit: 2048 / 26 / 10 is about 7.88, so dots 10 units apart lie about 79
    // pixels apart and a radius of 2.5 units gives about 20 pixels. The offset k * 10 in the
    // matrix moves the first dot one step in from the border.
    const double k = kSize / (kDots + 1.0) / 10;
    const double h[9] = {k, 0.01 * k, 2e-6, -0.01 * k, k, 0, k * 10, k * 10, 1};
    std::copy(h, h + 9, scene.h);
    scene.cr = scene.cc = kSize / 2.0;
    scene.norm = kSize / std::sqrt(2.0);
    scene.k1 = -0.04;
    scene.noise = 2;
    std::vector<uint8_t> px = scene.draw();
    // The inner Mat only points into px, which dies with the constructor, so the clone is what
    // gives image its own pixels.
    image = cv::Mat(kSize, kSize, CV_8U, px.data()).clone();
    matrix = _keepArr(s, matToArr(s, image, t::uint8));
    std::vector<void*> items;
    // The calibration takes its inputs as tagged arrays, so the tag must be spelt exactly as the
    // callee looks it up. The array is also remembered for the parameter vector built below.
    auto add = [&](void* a, const char* tag) {
      _ownTagArr(s, a, tag);
      items.push_back(_keepArr(s, a));
    };
    // Wraps one value as a one-element array. It copies type->size raw bytes from v, so v must
    // point to a variable of exactly that type: a double passed with t::Float would be copied as
    // garbage.
    auto one = [&](TypeDesc type, const void* v, const char* tag) {
      void* a = _newVecAlign(s, type, 1, 1, 0);
      std::memcpy(a, v, type->size);
      add(a, tag);
    };
    // A second array of the same picture, because this one gets the tag of a parameter while
    // matrix stays a plain input for the direct calls.
    void* img = _keepArr(s, matToArr(s, image, t::uint8));
    add(img, "image");
    const Box2i box{{0, 0}, {kSize, kSize}};
    const XYi grid{kDots, kDots};
    const XYf step{10, 10};
    const int order = 4, zero = 0, one1 = 1;
    // The values 15, 0, 100 and 0.9 appear again as literals in OursDots and CheckDots. Change
    // them together, or the fit and the detection alone no longer work with the same settings.
    const float thr = 15, t1 = 0, t2 = 100, circ = 0.9f, minD = 10, maxD = 100, found = 50, matched = 90;
    one(t::Box2i, &box, "ROIbox");
    one(t::XYi, &grid, "gridSize");
    one(t::XYf, &step, "gridStep");
    one(t::Int, &order, "order");
    for (const char* k : {"specifyValues", "SearchOutside", "MinDiameterActive", "MaxDiameterActive"}) one(t::Int, &zero, k);
    one(t::Int, &one1, "Sobel");
    one(t::Int, &one1, "SmoothFactor");
    one(t::Float, &thr, "Threshold");
    one(t::Float, &t1, "Threshold1");
    one(t::Float, &t2, "Threshold2");
    one(t::Float, &circ, "Circularity");
    one(t::Float, &minD, "MinDiameter");
    one(t::Float, &maxD, "MaxDiameter");
    one(t::Float, &found, "MinFoundPerc");
    one(t::Float, &matched, "MinMatchedPerc");
    // Allocated only now, when the number of items is known. It stores pointers, not copies, so
    // the items must live as long as params, which every run of OursCalibrate reads again.
    params = _newVecAlign(s, t::arr, static_cast<int>(items.size()), static_cast<int>(items.size()), 0);
    for (size_t i = 0; i < items.size(); ++i) vecData<void*>(params)[i] = items[i];
    _keepArr(s, params);
    // Not deleted after use: calib is a child inside this result and is still needed for the
    // sample positions.
    void* res = _calibrateGridImage(s, params);
    calib = _calibChild(res, "calib");
    if (!calib) {
      std::fprintf(stderr, "the calibration failed\n");
      std::exit(1);
    }
    pin = *vecData<M33f>(_calibChild(calib, "pinCal"));
    // Sample positions: 0.1 plate units a pixel over the plate, 2048 × 2048.
    cv::Mat rx(kSize, kSize, CV_32F), ry(kSize, kSize, CV_32F);
    rowGrid = _keepArr(s, _newMatrAlign(s, t::Float, kSize, kSize, 0));
    colGrid = _keepArr(s, _newMatrAlign(s, t::Float, kSize, kSize, 0));
    for (int r = 0; r < kSize; ++r)
      for (int c = 0; c < kSize; ++c) {
        XYf p;
        // Plate coordinates run from -10 to -10 + 2047 * 0.13, about 256, so they cover the dots
        // (0 to 240) and a margin around them.
        _objToPix2f(s, calib, XYf{-10 + r * 0.13f, -10 + c * 0.13f}, pin, p);
        // Positions near the far margin can fall outside the picture. Clamping them to 0..2047
        // keeps border handling from becoming a difference between the two resamplers.
        p.x = std::clamp(p.x, 0.0f, kSize - 1.0f), p.y = std::clamp(p.y, 0.0f, kSize - 1.0f);
        matrRow<float>(rowGrid, r)[c] = p.x;
        matrRow<float>(colGrid, r)[c] = p.y;
        rx.at<float>(r, c) = p.y;  // OpenCV: x is the column
        ry.at<float>(r, c) = p.x;
      }
    // Assigning a Mat shares its reference-counted pixels, so the maps outlive the local rx and
    // ry.
    mapX = rx, mapY = ry;
  }
};

// Built on the first call. The timed functions fetch it before their loops, which keeps drawing
// and calibration out of the measured time.
Fixture& F() {
  static Fixture f;
  return f;
}

void OursCalibrate(benchmark::State& st) {
  Fixture& f = F();
  for (auto _ : st) {
    void* res = _calibrateGridImage(f.s, f.params);
    benchmark::DoNotOptimize(res);
    // The result has children, so the whole tree is released. This happens inside the loop and
    // counts towards our time, but without it every iteration would add another result.
    _delArrTree(f.s, res);
  }
}

void OursDots(benchmark::State& st) {
  Fixture& f = F();
  for (auto _ : st) {
    void* res = _findCircularDots(f.s, f.matrix, 0, 0, kSize, kSize, 1, 1, nullptr, 15, 0, 100, 0, 0.9f, 0, 0, 0, 0);
    benchmark::DoNotOptimize(res);
    _delArrTree(f.s, res);
  }
}

void TheirsCircles(benchmark::State& st) {
  Fixture& f = F();
  std::vector<cv::Point2f> centres;
  for (auto _ : st) {
    bool ok = cv::findCirclesGrid(f.image, cv::Size(kDots, kDots), centres, cv::CALIB_CB_SYMMETRIC_GRID);
    benchmark::DoNotOptimize(ok);
  }
}

// Looks up the nearest of our centres for each OpenCV centre and keeps the worst distance. That
// alone would not notice extra dots of ours, so the count must also be exactly 625. With no dots
// at all, best stays at 1e9 and the check fails.
zylbench::Verdict CheckDots() {
  Fixture& f = F();
  std::vector<cv::Point2f> centres;
  if (!cv::findCirclesGrid(f.image, cv::Size(kDots, kDots), centres, cv::CALIB_CB_SYMMETRIC_GRID))
    return {false, "findCirclesGrid found no grid"};
  void* res = _findCircularDots(f.s, f.matrix, 0, 0, kSize, kSize, 1, 1, nullptr, 15, 0, 100, 0, 0.9f, 0, 0, 0, 0);
  void* c = _calibChild(res, "dotCenters");
  double worst = 0;
  for (const cv::Point2f& q : centres) {
    double best = 1e9;
    for (int i = 0; i < vecLen(c); ++i) {
      XYf p = vecData<XYf>(c)[i];
      // Our x is the row and OpenCV's x the column, hence the crossed pairs.
      best = std::min(best, std::hypot(double(p.x) - q.y, double(p.y) - q.x));
    }
    worst = std::max(worst, best);
  }
  // Read before the tree is deleted, since c is part of res.
  const int n = vecLen(c);
  _delArrTree(f.s, res);
  char note[96];
  std::snprintf(note, sizeof note, "%d dots, max centre difference %.3f px", n, worst);
  return {n == kDots * kDots && worst < 0.5, note};
}

void OursResample(benchmark::State& st) {
  Fixture& f = F();
  for (auto _ : st) {
    void* out = _fastBilInterpolate(f.s, f.matrix, f.rowGrid, f.colGrid, ipBilinear);
    benchmark::DoNotOptimize(out);
    _delArr(f.s, out);
  }
}

void TheirsRemap(benchmark::State& st) {
  Fixture& f = F();
  // Lives outside the loop, so cv::remap allocates it once and then reuses it, whereas our side
  // creates and deletes an output in every iteration.
  cv::Mat out;
  for (auto _ : st) {
    cv::remap(f.image, out, f.mapX, f.mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    benchmark::DoNotOptimize(out.data);
  }
}

zylbench::Verdict CheckResample() {
  Fixture& f = F();
  void* out = _fastBilInterpolate(f.s, f.matrix, f.rowGrid, f.colGrid, ipBilinear);
  cv::Mat theirs;
  cv::remap(f.image, theirs, f.mapX, f.mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
  cv::Mat diff;
  cv::absdiff(matView(out), theirs, diff);
  double mx = 0;
  cv::minMaxLoc(diff, nullptr, &mx);
  // Only after absdiff has read the pixels through matView; diff has its own.
  _delArr(f.s, out);
  char note[64];
  std::snprintf(note, sizeof note, "max |d| %.0f", mx);
  // cv::remap places samples on a 1/32 pixel raster: up to 160/32 = 5 grey levels apart at
  // the dots' edges (ink 40 on 200).
  return {mx <= 6, note};
}

}  // namespace

int main(int argc, char** argv) {
  // CheckDots compares only dot centres, so the verdict here says nothing about the accuracy of
  // the fit.
  zylbench::Pair("Dot grid 2048 fit", OursCalibrate, TheirsCircles, CheckDots,
                 false);
  zylbench::Pair("Dot grid 2048 dots", OursDots, TheirsCircles, CheckDots, false);
  zylbench::Pair("Calibrated resampling 2048", OursResample, TheirsRemap, CheckResample);
  return zylbench::Main(argc, argv, "Camera calibration");
}
