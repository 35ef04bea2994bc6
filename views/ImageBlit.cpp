#include "views/ImageBlit.h"

#include "foundation/KeptThreads.h"

#include <QPaintEngine>
#include <QPainter>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zyl {

bool RunOnPaintThreads(int count, const std::function<void(int)>& body) {
  const int threads = std::min(count, QThreadPool::globalInstance()->maxThreadCount());
  if (threads < 2) return false;
  RunRangeOnKeptThreads(threads, count, 1, [&](int k, int) { body(k); });
  return true;
}

QImage* DirectRasterImage(QPainter& p) {
  QPaintDevice* dev = p.device();
  QPaintEngine* eng = p.paintEngine();
  if (!dev || !eng || dev->devType() != QInternal::Image || eng->type() != QPaintEngine::Raster) return nullptr;
  auto* img = static_cast<QImage*>(dev);
  const QImage::Format f = img->format();
  if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied) return nullptr;
  if (img->devicePixelRatio() != 1.0 || !p.deviceTransform().isIdentity() || p.hasClipping() ||
      !eng->systemClip().isEmpty() || p.opacity() != 1.0)
    return nullptr;
  return img;
}

QImage WidgetRasterArea(QPainter& p, const QSize& size) {
  QPaintEngine* eng = p.paintEngine();
  QPaintDevice* dev = eng ? eng->paintDevice() : nullptr;
  if (!dev || dev->devType() != QInternal::Image || eng->type() != QPaintEngine::Raster || size.isEmpty()) return {};
  auto* img = static_cast<QImage*>(dev);
  const QImage::Format f = img->format();
  if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32_Premultiplied) return {};
  const QTransform t = p.deviceTransform();
  if (img->devicePixelRatio() != 1.0 || t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) ||
      t.dy() != std::floor(t.dy()) || p.hasClipping() || p.opacity() != 1.0 ||
      p.compositionMode() != QPainter::CompositionMode_SourceOver)
    return {};
  const QRect area(static_cast<int>(t.dx()), static_cast<int>(t.dy()), size.width(), size.height());
  const QRegion clip = eng->systemClip();
  if (clip.rectCount() != 1 || clip.boundingRect() != area || !img->rect().contains(area)) return {};
  // Written through constBits: the painter's image is drawn into, never detached.
  auto* bits = const_cast<uchar*>(img->constBits()) + static_cast<qsizetype>(area.top()) * img->bytesPerLine() +
               static_cast<qsizetype>(area.left()) * 4;
  return QImage(bits, area.width(), area.height(), img->bytesPerLine(), f);
}

namespace {

// From this many pixels on, the blit runs in bands on the pool's threads.
constexpr int64_t kThreadedPixels = 1 << 18;

// The first source coordinate (16.16) and the step for the destination span [d0, d0 + dn)
// drawn from the source span [s0, s0 + sn), sampled at the destination pixels' centres.
struct TAxis {
  uint32_t first = 0;
  int32_t step = 0;
};

TAxis AxisOf(int d0, int dn, int s0, int sn, int clip0) {
  const double scale = static_cast<double>(sn) / dn;
  TAxis a;
  a.step = static_cast<int32_t>(65536 * scale);
  // Just below the centre's source position, so that a centre on a pixel boundary takes the
  // pixel before it.
  const int offset = static_cast<int>(std::ceil((clip0 + 0.5 - d0) * scale * 65536)) - 1;
  a.first = static_cast<uint32_t>(s0 * 65536) + static_cast<uint32_t>(offset);
  return a;
}

}  // namespace

bool TNearestBlit::Prepare(QPainter& p, const QRect& to, const QImage& src, const QRect& from) {
  ready_ = false;
  QImage* target = DirectRasterImage(p);
  const QPainter::CompositionMode mode = p.compositionMode();
  if (mode != QPainter::CompositionMode_SourceOver && mode != QPainter::CompositionMode_Source) return false;
  // A single source pixel the painter fills as a colour (an opaque one).
  if (!target || src.isNull() || to.isEmpty() || from.isEmpty() || (from.width() == 1 && from.height() == 1)) return false;
  if (!QRect(0, 0, src.width(), src.height()).contains(from)) return false;
  const QImage::Format f = src.format();
  if (f == QImage::Format_Indexed8) {
    const QList<QRgb> colours = src.colorTable();
    if (colours.size() != 256) return false;
    for (int i = 0; i < 256; ++i) {
      if (qAlpha(colours[i]) != 255) return false;
      table_[i] = colours[i];
    }
  } else if (f == QImage::Format_RGB32) {
    // The painter copies 32-bit pixels as they are, the fourth byte too, except into
    // ARGB32 pictures, where it sometimes sets it.
    if (target->format() == QImage::Format_ARGB32) return false;
  } else if (f != QImage::Format_BGR888) {
    return false;
  }
  ready_ = true;
  format_ = f;
  clip_ = to.intersected(QRect(0, 0, target->width(), target->height()));
  cols_.clear();
  if (clip_.isEmpty()) return true;
  const TAxis ax = AxisOf(to.left(), to.width(), from.left(), from.width(), clip_.left());
  const TAxis ay = AxisOf(to.top(), to.height(), from.top(), from.height(), clip_.top());
  int w = clip_.width(), h = clip_.height();
  // Rounding may carry the last column or row one past the source: it is left out.
  if (static_cast<int>((ax.first + static_cast<uint32_t>(ax.step) * static_cast<uint32_t>(w - 1)) >> 16) >= src.width()) --w;
  if (static_cast<int>((ay.first + static_cast<uint32_t>(ay.step) * static_cast<uint32_t>(h - 1)) >> 16) >= src.height()) --h;
  if (w <= 0 || h <= 0) {
    clip_ = QRect();
    return true;
  }
  clip_.setSize(QSize(w, h));
  cols_.resize(static_cast<size_t>(w));
  uint32_t sx = ax.first;
  for (int x = 0; x < w; ++x, sx += static_cast<uint32_t>(ax.step)) cols_[static_cast<size_t>(x)] = static_cast<int>(sx >> 16);
  rowFirst_ = ay.first;
  rowStep_ = ay.step;
  // The picture is written through constBits: the painter draws into this very buffer.
  base_ = const_cast<uchar*>(target->constBits());
  tbpl_ = target->bytesPerLine();
  sbits_ = src.constBits();
  sbpl_ = src.bytesPerLine();
  return true;
}

namespace {

// d[x] = table[s[c[x]]] for x0 <= x < x1, four at a time: none of the arrays overlaps.
void RowThrough(uint32_t* __restrict d, const uchar* __restrict s, const int* __restrict c,
                const uint32_t* __restrict table, int x0, int x1) {
  int x = x0;
  for (; x + 4 <= x1; x += 4) {
    const uint32_t p0 = table[s[c[x]]], p1 = table[s[c[x + 1]]], p2 = table[s[c[x + 2]]], p3 = table[s[c[x + 3]]];
    d[x] = p0;
    d[x + 1] = p1;
    d[x + 2] = p2;
    d[x + 3] = p3;
  }
  for (; x < x1; ++x) d[x] = table[s[c[x]]];
}

}  // namespace

void TNearestBlit::Write(const QRect& part) const {
  const QRect r = part.intersected(clip_);
  if (!ready_ || r.isEmpty()) return;
  const int x0 = r.left() - clip_.left(), x1 = x0 + r.width();
  const int y0 = r.top() - clip_.top(), y1 = y0 + r.height();
  const int* c = cols_.data();
  uint32_t sy = rowFirst_ + static_cast<uint32_t>(rowStep_) * static_cast<uint32_t>(y0);
  const uint32_t* previous = nullptr;  // the row written last, and its source row
  uint32_t previousRow = 0;
  for (int y = y0; y < y1; ++y, sy += static_cast<uint32_t>(rowStep_)) {
    auto* d = reinterpret_cast<uint32_t*>(base_ + static_cast<qsizetype>(clip_.top() + y) * tbpl_) + clip_.left();
    // Zoomed in, rows of the same source row repeat the one before.
    if (previous && previousRow == sy >> 16) {
      std::memcpy(d + x0, previous + x0, static_cast<size_t>(x1 - x0) * 4);
      continue;
    }
    const uchar* s = sbits_ + static_cast<qsizetype>(sy >> 16) * sbpl_;
    if (format_ == QImage::Format_Indexed8) {
      RowThrough(d, s, c, table_, x0, x1);
    } else if (format_ == QImage::Format_RGB32) {
      const auto* s32 = reinterpret_cast<const uint32_t*>(s);
      for (int x = x0; x < x1; ++x) d[x] = s32[c[x]];
    } else {
      for (int x = x0; x < x1; ++x) {
        const uchar* q = s + 3 * c[x];
        d[x] = 0xFF000000u | (uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0];
      }
    }
    previous = d;
    previousRow = sy >> 16;
  }
}

void TNearestBlit::WriteAll() const {
  const QRect r = clip_;
  // Pictures of a quarter megapixel and more in bands of rows on the pool's threads, as the
  // painter scales on them (the source rows' reads dominate); smaller ones take less than
  // waking the helpers costs the other threads.
  constexpr int kBandRows = 64;
  const int bands = (r.height() + kBandRows - 1) / kBandRows;
  if (static_cast<int64_t>(r.width()) * r.height() < kThreadedPixels ||
      !RunOnPaintThreads(bands, [&](int b) { Write(QRect(r.left(), r.top() + b * kBandRows, r.width(), kBandRows)); }))
    Write(r);
}

bool BlitImageNearest(QPainter& p, const QRect& to, const QImage& src, const QRect& from) {
  TNearestBlit blit;
  if (!blit.Prepare(p, to, src, from)) return false;
  blit.WriteAll();
  return true;
}

bool FillPatternOver(QPainter& p, const QRect& rect, const QColor& under, const QBrush& brush) {
  QImage* target = DirectRasterImage(p);
  if (!target || p.compositionMode() != QPainter::CompositionMode_SourceOver) return false;
  const Qt::BrushStyle style = brush.style();
  if (style < Qt::Dense1Pattern || style > Qt::DiagCrossPattern || !brush.transform().isIdentity() ||
      under.alpha() != 255 || brush.color().alpha() != 255)
    return false;
  const QRect r = rect.intersected(QRect(0, 0, target->width(), target->height()));
  if (r.isEmpty()) return true;
  // One period of the pattern, drawn by the painter itself from the origin.
  constexpr int kPeriod = 8;
  QImage tile(kPeriod, kPeriod, target->format());
  {
    QPainter t(&tile);
    t.fillRect(tile.rect(), under);
    t.setBrushOrigin(0, 0);
    t.fillRect(tile.rect(), brush);
  }
  const QPoint origin = p.brushOrigin();
  // The pattern's rows spread once over the rectangle's width; the rows are copies of them.
  const int w = r.width();
  std::vector<uint32_t> spread(static_cast<size_t>(kPeriod) * static_cast<size_t>(w));
  for (int py = 0; py < kPeriod; ++py) {
    const auto* row = reinterpret_cast<const uint32_t*>(tile.constScanLine(py));
    uint32_t* s = spread.data() + static_cast<size_t>(py) * static_cast<size_t>(w);
    for (int x = 0; x < w; ++x) s[x] = row[(r.left() + x - origin.x()) & (kPeriod - 1)];
  }
  auto* base = const_cast<uchar*>(target->constBits());
  for (int y = r.top(); y <= r.bottom(); ++y)
    std::memcpy(base + static_cast<qsizetype>(y) * target->bytesPerLine() + static_cast<qsizetype>(r.left()) * 4,
                spread.data() + static_cast<size_t>((y - origin.y()) & (kPeriod - 1)) * static_cast<size_t>(w),
                static_cast<size_t>(w) * 4);
  return true;
}

}  // namespace zyl
