// deps: zyl_views zyl_foundation
// Rendering overlays onto a 2048 × 2048 raster image beside OpenCV drawing the same shapes
// (one thread: both draw sequentially), repetitions interleaved: 100,000 markers (from
// sprites; a filled disc and a ring) and 1,000 polylines of 1,000 points.  The checks: our
// sprite and scan-line paths against our painter path pixel for pixel, and how many pixels the two
// rasterisers set differently (a note, not a failure: the line and circle rules differ).
#include <QImage>
#include <QPainter>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/BenchPairs.h"
#include "views/Overlay.h"
#include "views/OverlayImage.h"
#include "views/OverlayRender.h"

namespace {

using namespace zyl;
using zylbench::Verdict;
// Shared by bitmap, target, OpenCV image and point ranges, so coordinates need no scaling between
// the two rasterisers.
constexpr int kSize = 2048;

// The same n and seed give the same points, so each side can call this for itself and still draw
// an identical list in identical order.
std::vector<XYf> RandomPoints(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(0, kSize - 1);
  std::vector<XYf> pts(static_cast<size_t>(n));
  for (XYf& p : pts) p = {d(rng), d(rng)};
  return pts;
}

// Points of polyline i: a random walk inside the image.
std::vector<std::vector<XYf>> RandomPolylines(int lines, int points) {
  // The fixed seed makes each call return the same lines, which lets the overlay and the OpenCV
  // copy be built separately.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> start(0, kSize - 1), step(-4, 4);
  std::vector<std::vector<XYf>> out(static_cast<size_t>(lines));
  for (auto& line : out) {
    XYf p{start(rng), start(rng)};
    for (int i = 0; i < points; ++i) {
      // Each coordinate moves by less than about 4 and is clamped to 0..2047: from 2046 a step of
      // 3.5 lands on 2047, so a walk can run along an edge.
      p = {std::clamp(p.x + step(rng), 0.0f, kSize - 1.0f), std::clamp(p.y + step(rng), 0.0f, kSize - 1.0f)};
      line.push_back(p);
    }
  }
  return out;
}

// The bitmap is declared before the image that takes its address, so it is built first and
// destroyed last. The overlay is destroyed before the image, which is why the destructor
// unregisters it first.
struct Scene {
  TBitmap bitmap{kSize, kSize, pf32bit};
  TOverlayImage image{&bitmap};
  TOverlay overlay{"Bench"};
  QImage target{kSize, kSize, QImage::Format_RGB32};
  Scene() {
    image.SetPaintSize(kSize, kSize);
    image.AddOverlay(&overlay);
  }
  ~Scene() { image.RemoveOverlay(&overlay); }
  void Draw() {
    // Every frame starts from black, the value Differing() takes for an unset pixel.
    target.fill(Qt::black);
    QPainter p(&target);
    image.DrawOverlays(p);
  }
};

// Pixels set (not black) in one picture and not in the other.
long Differing(const QImage& ours, const cv::Mat& theirs) {
  long n = 0;
  for (int y = 0; y < kSize; ++y) {
    const QRgb* a = reinterpret_cast<const QRgb*>(ours.constScanLine(y));
    const cv::Vec4b* b = theirs.ptr<cv::Vec4b>(y);
    for (int x = 0; x < kSize; ++x) {
      // Only set or unset counts. The mask drops the alpha byte and the fourth OpenCV channel is
      // not read, so neither alpha nor channel order affects the count.
      const bool on = (a[x] & 0xFFFFFF) != 0, other = (b[x][0] | b[x][1] | b[x][2]) != 0;
      n += on != other;
    }
  }
  return n;
}

// Style 1 is compared with a filled OpenCV circle, any other style with a circle outline one pixel
// thick.
void AddMarkers(int style) {
  const bool filled = style == 1;
  const std::string topic = filled ? "100k markers, filled disc" : "100k markers, ring";
  auto fill = [style](Scene& s) {
    for (XYf p : RandomPoints(100000, 1)) s.overlay.AddMarker(p, style, 0x00FFFF, 3);
  };
  auto circles = [filled](cv::Mat& img) {
    img.setTo(cv::Scalar::all(0));
    // p.y goes in as the column and p.x as the row, and the casts truncate: {10.9, 20.2} is drawn
    // at column 20, row 10.
    for (XYf p : RandomPoints(100000, 1))
      cv::circle(img, cv::Point(int(p.y), int(p.x)), 3, cv::Scalar(0, 255, 255, 255), filled ? cv::FILLED : 1,
                 cv::LINE_8);
  };
  auto ours = [fill](benchmark::State& st) {
    Scene s;
    fill(s);
    for (auto _ : st) {
      s.Draw();
      benchmark::DoNotOptimize(s.target.constBits());
    }
  };
  auto cv = [](benchmark::State& st) {
    cv::Mat img(kSize, kSize, CV_8UC4);
    // Built outside the timed loop, so generating random numbers is not measured.
    const auto pts = RandomPoints(100000, 1);
    for (auto _ : st) {
      img.setTo(cv::Scalar::all(0));
      for (XYf p : pts)
        cv::circle(img, cv::Point(int(p.y), int(p.x)), 3, cv::Scalar(0, 255, 255, 255), cv::FILLED, cv::LINE_8);
      benchmark::DoNotOptimize(img.data);
    }
  };
  auto cvRing = [](benchmark::State& st) {
    cv::Mat img(kSize, kSize, CV_8UC4);
    const auto pts = RandomPoints(100000, 1);
    for (auto _ : st) {
      img.setTo(cv::Scalar::all(0));
      for (XYf p : pts) cv::circle(img, cv::Point(int(p.y), int(p.x)), 3, cv::Scalar(0, 255, 255, 255), 1, cv::LINE_8);
      benchmark::DoNotOptimize(img.data);
    }
  };
  auto check = [fill, circles]() {
    Scene fast;
    fill(fast);
    fast.Draw();
    // The switch is global, so it is turned back on after the slow drawing; otherwise later runs
    // would measure the painter path.
    SetOverlayFastDrawing(false);
    Scene slow;
    fill(slow);
    slow.Draw();
    SetOverlayFastDrawing(true);
    const bool same = fast.target == slow.target;
    cv::Mat img(kSize, kSize, CV_8UC4);
    circles(img);
    char note[96];
    std::snprintf(note, sizeof note, "%s painter; %ld px differ from OpenCV's", same ? "=" : "DIFFERS from",
                  Differing(fast.target, img));
    return Verdict{same, note};
  };
  // The two lambdas have different closure types, so both are wrapped in Body to give the
  // conditional one common type.
  zylbench::Pair(topic, ours, filled ? zylbench::Body(cv) : zylbench::Body(cvRing), check, false);
}

void AddPolylines() {
  auto fill = [](Scene& s) {
    s.overlay.vertexStyle = 0;
    // The polygon is left open to match the false passed to cv::polylines; a closed one would gain
    // a segment from the last point to the first.
    for (const auto& line : RandomPolylines(1000, 1000)) s.overlay.AddPolygon(line)->closed = false;
  };
  auto lines = []() {
    std::vector<std::vector<cv::Point>> out;
    for (const auto& line : RandomPolylines(1000, 1000)) {
      std::vector<cv::Point> l;
      for (XYf p : line) l.emplace_back(int(p.y), int(p.x));
      out.push_back(std::move(l));
    }
    return out;
  };
  auto ours = [fill](benchmark::State& st) {
    Scene s;
    fill(s);
    for (auto _ : st) {
      s.Draw();
      benchmark::DoNotOptimize(s.target.constBits());
    }
  };
  auto cv = [lines](benchmark::State& st) {
    cv::Mat img(kSize, kSize, CV_8UC4);
    const auto l = lines();
    for (auto _ : st) {
      img.setTo(cv::Scalar::all(0));
      cv::polylines(img, l, false, cv::Scalar(0, 255, 0, 255), 1, cv::LINE_8);
      benchmark::DoNotOptimize(img.data);
    }
  };
  auto check = [fill, lines]() {
    Scene fast;
    fill(fast);
    fast.Draw();
    SetOverlayFastDrawing(false);
    Scene slow;
    fill(slow);
    slow.Draw();
    SetOverlayFastDrawing(true);
    const bool same = fast.target == slow.target;
    // The matrix is filled with zeros here because a newly allocated one has undefined contents,
    // which Differing() would count as set pixels.
    cv::Mat img(kSize, kSize, CV_8UC4, cv::Scalar::all(0));
    cv::polylines(img, lines(), false, cv::Scalar(0, 255, 0, 255), 1, cv::LINE_8);
    char note[96];
    std::snprintf(note, sizeof note, "%s painter; %ld px differ from OpenCV's", same ? "=" : "DIFFERS from",
                  Differing(fast.target, img));
    return Verdict{same, note};
  };
  zylbench::Pair("1000 polylines of 1000 points", ours, cv, check, false);
}

}  // namespace

int main(int argc, char** argv) {
  AddMarkers(1);
  AddMarkers(5);
  AddPolylines();
  // Times RenderTo() into a target that already exists; there is no OpenCV counterpart, so it is
  // registered as a single row.
  zylbench::Single("image render with 100k markers", [](benchmark::State& st) {
    Scene s;
    for (XYf p : RandomPoints(100000, 1)) s.overlay.AddMarker(p, 1, 0x00FFFF, 3);
    for (auto _ : st) s.image.RenderTo(s.target);
  }, false);
  return zylbench::Main(argc, argv, "overlay rendering, 2048 x 2048");
}
