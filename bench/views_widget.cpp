// deps: zyl_views_ui zyl_views zyl_foundation
// A full repaint of the overlay image widget (background, image, 10,000 overlay items) of a
// 2048 × 2048 8-bit image at zoom 1 and at zoom 0.25, against QPainter::drawImage of the bare
// image into the same rectangle.  Both read the bitmap's own buffer (a QImage view).  The
// check compares every pixel: without items ours is the bare picture, with them it is what
// the painter alone draws for every item.
#include "BenchPairs.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QThreadPool>

#include <cstdlib>
#include <memory>
#include <random>

#include "views/OverlayRender.h"
#include "views/ui/OverlayImageWidget.h"

namespace {

using namespace zyl;
constexpr int kSize = 2048;

struct Scene {
  std::unique_ptr<TBitmap> bitmap = std::make_unique<TBitmap>(kSize, kSize, pf8bit);
  std::unique_ptr<TOverlayImageWidget> widget;
  TOverlay overlay{"Bench"};
  QImage target, bare;
  QImage view;

  Scene(int paint, const Box2f& region) {
    bitmap->SetPalette(CreateGrayPalette());
    for (int r = 0; r < kSize; ++r)
      for (int c = 0; c < kSize; ++c) bitmap->ScanLine(r)[c] = static_cast<uint8_t>((r * 3 + c) >> 4);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> d(0, kSize - 1);
    for (int i = 0; i < 10000; ++i) {
      const XYf p{d(rng), d(rng)};
      switch (i % 4) {
        case 0: overlay.AddMarker(p, 1 + i % 6, 0xFF, 3); break;
        case 1: overlay.AddBox({{p.x, p.y}, {p.x + 12, p.y + 20}}); break;
        case 2: overlay.AddLineMarker({p, {10, 25}}, 15, 0, 1, 0xFF00, 3); break;
        default: overlay.AddPolygon(std::vector<XYf>{p, {p.x + 8, p.y + 3}, {p.x + 2, p.y + 14}}); break;
      }
    }
    widget = std::make_unique<TOverlayImageWidget>(nullptr, bitmap.get());
    widget->resize(paint, paint);
    widget->SetPaintSize(paint, paint);
    widget->AddOverlay(&overlay);
    if (region.max.x - region.min.x < kSize) widget->ZoomTo(region);
    target = QImage(paint, paint, QImage::Format_RGB32);
    bare = QImage(paint, paint, QImage::Format_RGB32);
    view = QImage(bitmap->Bits(), kSize, kSize, static_cast<qsizetype>(bitmap->Stride()), QImage::Format_Indexed8);
    QList<QRgb> grey(256);
    for (int i = 0; i < 256; ++i) grey[i] = qRgb(i, i, i);
    view.setColorTable(grey);
  }
  ~Scene() { widget->RemoveOverlay(&overlay); }
  void Ours() { widget->PaintTo(target); }
  void Bare() {
    const TIntRect d = widget->GetDestRect(), g = widget->RoundedRegion();
    QPainter p(&bare);
    p.drawImage(QRect(d.left, d.top, d.Width(), d.Height()), view, QRect(g.left, g.top, g.Width(), g.Height()));
  }
};

// Qt's raster engine converts and scales large images on its global thread pool: the pool
// gets the run's thread count, so the 1-thread rows paint on one thread.
class TQtThreads {
 public:
  explicit TQtThreads(const benchmark::State& st) : old_(QThreadPool::globalInstance()->maxThreadCount()) {
    QThreadPool::globalInstance()->setMaxThreadCount(static_cast<int>(st.range(0)));
  }
  ~TQtThreads() { QThreadPool::globalInstance()->setMaxThreadCount(old_); }

 private:
  int old_;
};

void Add(const char* topic, int paint, Box2f region) {
  auto scene = std::make_shared<Scene>(paint, region);
  zylbench::Pair(
      topic,
      [scene](benchmark::State& st) {
        TQtThreads threads(st);
        for (auto _ : st) scene->Ours();
      },
      [scene](benchmark::State& st) {
        TQtThreads threads(st);
        for (auto _ : st) scene->Bare();
      },
      [scene]() -> zylbench::Verdict {
        // Without overlays our picture is the bare image.
        scene->widget->SetShowOverlays(false);
        scene->Ours();
        scene->Bare();
        scene->widget->SetShowOverlays(true);
        const TIntRect d = scene->widget->GetDestRect();
        int diff = 0;
        for (int y = d.top; y < d.bottom; ++y)
          for (int x = d.left; x < d.right; ++x) diff += scene->target.pixel(x, y) != scene->bare.pixel(x, y);
        // With the items, every pixel as the painter alone draws them, each item in full.
        scene->Ours();
        const QImage fast = scene->target.copy();
        SetOverlayFastDrawing(false);
        scene->Ours();
        SetOverlayFastDrawing(true);
        int items = 0, drawn = 0;
        for (int y = 0; y < fast.height(); ++y)
          for (int x = 0; x < fast.width(); ++x) {
            items += fast.pixel(x, y) != scene->target.pixel(x, y);
            drawn += x >= d.left && x < d.right && y >= d.top && y < d.bottom && fast.pixel(x, y) != scene->bare.pixel(x, y);
          }
        const bool ok = diff == 0 && items == 0 && drawn > 0;
        return {ok, (diff == 0 ? std::string("image identical") : std::to_string(diff) + " image pixels differ") +
                        (items == 0 ? ", items as the painter draws them" : ", " + std::to_string(items) + " item pixels differ")};
      },
      true, "bare");
  // The same repaint with the overlays switched off: what the items cost.
  zylbench::Single(std::string(topic) + " without items", [scene](benchmark::State& st) {
    TQtThreads threads(st);
    scene->widget->SetShowOverlays(false);
    for (auto _ : st) scene->Ours();
    scene->widget->SetShowOverlays(true);
  }, true);
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  // Zoom 1: a 1024 × 1024 region in a 1024 × 1024 paint box; zoom 0.25: the whole image in 512 × 512.
  Add("repaint 10k items zoom 1", 1024, {{512, 512}, {1536, 1536}});
  Add("repaint 10k items zoom 0.25", 512, {{0, 0}, {kSize, kSize}});
  return zylbench::Main(argc, argv, "Overlay image widget repaint");
}
