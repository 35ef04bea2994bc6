// deps: zyl_views zyl_foundation
// Rendering overlays onto a 2048 × 2048 raster image: 100,000 markers (from sprites and by
// the painter alone) and 1,000 polylines of 1,000 points, against OpenCV drawing the same shapes.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <opencv2/imgproc.hpp>

#include <random>
#include <vector>

#include "views/Overlay.h"
#include "views/OverlayImage.h"
#include "views/OverlayRender.h"

namespace {

using namespace zyl;
constexpr int kSize = 2048;

std::vector<XYf> RandomPoints(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(0, kSize - 1);
  std::vector<XYf> pts(static_cast<size_t>(n));
  for (XYf& p : pts) p = {d(rng), d(rng)};
  return pts;
}

// Points of polyline i: a random walk inside the image.
std::vector<std::vector<XYf>> RandomPolylines(int lines, int points) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> start(0, kSize - 1), step(-4, 4);
  std::vector<std::vector<XYf>> out(static_cast<size_t>(lines));
  for (auto& line : out) {
    XYf p{start(rng), start(rng)};
    for (int i = 0; i < points; ++i) {
      p = {std::clamp(p.x + step(rng), 0.0f, kSize - 1.0f), std::clamp(p.y + step(rng), 0.0f, kSize - 1.0f)};
      line.push_back(p);
    }
  }
  return out;
}

struct Scene {
  TBitmap bitmap{kSize, kSize, pf32bit};
  TOverlayImage image{&bitmap};
  TOverlay overlay{nullptr, "Bench"};
  QImage target{kSize, kSize, QImage::Format_RGB32};
  Scene() {
    image.SetPaintSize(kSize, kSize);
    image.AddOverlay(&overlay);
  }
  ~Scene() { image.RemoveOverlay(&overlay); }
  void Draw() {
    target.fill(Qt::black);
    QPainter p(&target);
    image.DrawOverlays(p);
  }
};

void BM_OverlayMarkers(benchmark::State& state) {
  Scene s;
  const int style = static_cast<int>(state.range(0));
  for (XYf p : RandomPoints(100000, 1)) s.overlay.AddMarker(p, style, 0x00FFFF, 3);
  for (auto _ : state) s.Draw();
  state.SetItemsProcessed(state.iterations() * 100000);
  state.SetLabel(style == 1 ? "filled disc" : style == 2 ? "upright cross" : "ring");
}
BENCHMARK(BM_OverlayMarkers)->Arg(1)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond);

// The same markers drawn by the painter alone (fast drawing off).
void BM_OverlayMarkersPainter(benchmark::State& state) {
  SetOverlayFastDrawing(false);
  BM_OverlayMarkers(state);
  SetOverlayFastDrawing(true);
}
BENCHMARK(BM_OverlayMarkersPainter)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_OpenCvCircles(benchmark::State& state) {
  cv::Mat img(kSize, kSize, CV_8UC4);
  const auto pts = RandomPoints(100000, 1);
  const int thickness = state.range(0) == 1 ? cv::FILLED : 1;
  for (auto _ : state) {
    img.setTo(cv::Scalar::all(0));
    for (XYf p : pts) cv::circle(img, cv::Point(int(p.y), int(p.x)), 3, cv::Scalar(0, 255, 255, 255), thickness, cv::LINE_8);
  }
  state.SetItemsProcessed(state.iterations() * 100000);
  state.SetLabel(thickness == cv::FILLED ? "filled" : "ring");
}
BENCHMARK(BM_OpenCvCircles)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_OverlayPolylines(benchmark::State& state) {
  Scene s;
  s.overlay.vertexStyle = 0;
  for (const auto& line : RandomPolylines(1000, 1000)) s.overlay.AddPolygon(line)->closed = false;
  for (auto _ : state) s.Draw();
  state.SetItemsProcessed(state.iterations() * 1000 * 1000);
}
BENCHMARK(BM_OverlayPolylines)->Unit(benchmark::kMillisecond);

void BM_OpenCvPolylines(benchmark::State& state) {
  cv::Mat img(kSize, kSize, CV_8UC4);
  std::vector<std::vector<cv::Point>> lines;
  for (const auto& line : RandomPolylines(1000, 1000)) {
    std::vector<cv::Point> l;
    for (XYf p : line) l.emplace_back(int(p.y), int(p.x));
    lines.push_back(std::move(l));
  }
  for (auto _ : state) {
    img.setTo(cv::Scalar::all(0));
    cv::polylines(img, lines, false, cv::Scalar(0, 255, 0, 255), 1, cv::LINE_8);
  }
  state.SetItemsProcessed(state.iterations() * 1000 * 1000);
}
BENCHMARK(BM_OpenCvPolylines)->Unit(benchmark::kMillisecond);

// The whole paint: the image region stretched into the surface, then the markers.
void BM_OverlayImageRender(benchmark::State& state) {
  Scene s;
  for (XYf p : RandomPoints(100000, 1)) s.overlay.AddMarker(p, 1, 0x00FFFF, 3);
  for (auto _ : state) s.image.RenderTo(s.target);
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_OverlayImageRender)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
