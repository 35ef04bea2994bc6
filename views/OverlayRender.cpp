#include "views/OverlayRender.h"

#include "views/ImageBlit.h"
#include "views/PolylineRaster.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QImage>
#include <QPaintEngine>
#include <QPolygon>
#include <QRegion>
#include <QThreadPool>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cmath>
#include <exception>
#include <functional>
#include <typeinfo>
#include <numbers>
#include <unordered_map>
#include <vector>

namespace zyl {

namespace {

int FloorInt(float v) {
  const int i = static_cast<int>(v);
  return v < static_cast<float>(i) ? i - 1 : i;
}
QPoint FloorPt(XYf s) { return QPoint(FloorInt(s.x), FloorInt(s.y)); }

void Line(QPainter& p, int x0, int y0, int x1, int y1) { p.drawLine(x0, y0, x1, y1); }

// Pen of width w in colour c; width 1 is a one-pixel cosmetic pen that leaves out the
// line's last pixel.
QPen MakePen(const QColor& c, int w, Qt::PenStyle style = Qt::SolidLine) {
  QPen pen(c);
  pen.setStyle(style);
  if (w <= 1) {
    pen.setWidth(1);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
  } else {
    pen.setWidth(w);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
  }
  return pen;
}

QPen EdgePen(const TOverlayPolygon& poly) {
  const QColor c = OverlayColorToQColor(poly.edgeColor);
  switch (poly.edgeStyle) {
    case 1: return MakePen(c, poly.edgeWidth, Qt::DashLine);
    case 2: return MakePen(c, poly.edgeWidth, Qt::DotLine);
    case 3: return MakePen(c, poly.edgeWidth, Qt::DashDotLine);
    case 4: return MakePen(c, poly.edgeWidth, Qt::DashDotDotLine);
    case 5: return QPen(Qt::NoPen);
    case 8: {
      QPen pen = MakePen(c, poly.edgeWidth);
      pen.setDashPattern({1, 1});
      return pen;
    }
    default: return MakePen(c, poly.edgeWidth);  // 0 solid, 6 inside frame, 7 user style
  }
}

void Ellipse(QPainter& p, int X, int Y, int s) { p.drawEllipse(QRect(X - s, Y - s, 2 * s, 2 * s)); }

// Shapes 0..6 at (X, Y).
void BaseShape(QPainter& p, int shape, int X, int Y, int s, const QColor& c) {
  switch (shape) {
    case 1:
      p.setBrush(c);
      Ellipse(p, X, Y, s);
      p.setBrush(Qt::NoBrush);
      break;
    case 2:
      Line(p, X - s, Y, X + s + 1, Y);
      Line(p, X, Y - s, X, Y + s + 1);
      break;
    case 3:
      Line(p, X - s, Y - s, X + s + 1, Y + s + 1);
      Line(p, X - s, Y + s, X + s, Y - s - 1);
      break;
    case 4:
      Line(p, X - s, Y, X + s + 1, Y);
      Line(p, X, Y - s, X, Y + s + 1);
      Line(p, X - s + 1, Y - s + 1, X + s, Y + s);
      Line(p, X - s + 1, Y + s - 1, X + s - 1, Y - s);
      break;
    case 5: Ellipse(p, X, Y, s); break;
    case 6:
      Ellipse(p, X, Y, s);
      Line(p, X - s - 3, Y, X + s + 4, Y);
      Line(p, X, Y - s - 3, X, Y + s + 4);
      break;
    default: break;
  }
}

XYf Rotated(XYf v, double a) {
  const double c = std::cos(a), s = std::sin(a);
  return {static_cast<float>(v.x * c - v.y * s), static_cast<float>(v.x * s + v.y * c)};
}

}  // namespace

QColor OverlayColorToQColor(TOverlayColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

QFont OverlayTextFont(const TOverlayText& t) {
  QFont f(QString::fromStdString(t.font));
  const int px = t.textSize > 0 ? static_cast<int>(std::lround(t.textSize * 96.0 / 72.0))
                                : (t.textSize < 0 ? -t.textSize : 12);
  f.setPixelSize(std::max(1, px));
  f.setBold(t.textStyle & fsBold);
  f.setItalic(t.textStyle & fsItalic);
  f.setUnderline(t.textStyle & fsUnderline);
  f.setStrikeOut(t.textStyle & fsStrikeOut);
  f.setStyleStrategy(QFont::NoAntialias);
  return f;
}

void SetPainterPenMode(QPainter& p, int mode) {
  using M = QPainter::CompositionMode;
  static const M kModes[16] = {M::RasterOp_ClearDestination,
                               M::RasterOp_SetDestination,
                               M::CompositionMode_Destination,
                               M::RasterOp_NotDestination,
                               M::CompositionMode_SourceOver,
                               M::RasterOp_NotSource,
                               M::RasterOp_SourceOrNotDestination,
                               M::RasterOp_SourceAndNotDestination,
                               M::RasterOp_NotSourceOrDestination,
                               M::RasterOp_NotSourceAndDestination,
                               M::RasterOp_SourceOrDestination,
                               M::RasterOp_NotSourceAndNotDestination,
                               M::RasterOp_SourceAndDestination,
                               M::RasterOp_NotSourceOrNotDestination,
                               M::RasterOp_SourceXorDestination,
                               M::RasterOp_NotSourceXorDestination};
  p.setCompositionMode(mode >= 0 && mode < 16 ? kModes[mode] : M::CompositionMode_SourceOver);
}

namespace {

std::atomic<bool> gFastDrawing{true};
std::atomic<long> gParallelLists{0};

// The point shape of a marker style (no line segment); leaves a width-1 pen and no brush.
void PointShape(QPainter& p, int style, int X, int Y, int s, const QColor& c) {
  p.setPen(MakePen(c, 1));
  p.setBrush(Qt::NoBrush);
  if (style <= 6) {
    BaseShape(p, style, X, Y, s, c);
  } else if (style <= 20) {
    BaseShape(p, (style - 7) % 7, X, Y, s, c);
  } else if (style <= 24) {
    const int w = std::max(2, static_cast<int>(std::lround(std::sqrt(std::max(0, s)))));
    p.setPen(MakePen(c, w));
    switch (style) {
      case 21:
        Line(p, X - s, Y - s, X + s, Y + s);
        Line(p, X - s, Y + s, X + s, Y - s);
        break;
      case 22: {
        const QPoint pts[4] = {{X, Y - s}, {X + s, Y + s}, {X - s, Y + s}, {X, Y - s}};
        p.drawPolyline(pts, 4);
        break;
      }
      case 23: {
        const int k = static_cast<int>(0.70710678 * s);
        Ellipse(p, X, Y, s);
        Line(p, X - k, Y - k, X + k, Y + k);
        break;
      }
      case 24:
        p.fillRect(QRect(X - s, Y - s, 2 * s, 2 * s), c);
        break;
    }
    p.setPen(MakePen(c, 1));
  }
}

// The lines of a line-marker style's segment and arrow, from its vertex: the segment a–b,
// then for styles 14 and up the arrow's two strokes from b.  Answers the number of lines.
int SegmentLines(const TVertex& v, const TScreenMap& map, QPoint (&lines)[3][2]) {
  const int style = v.style, s = v.size;
  const XYf A = map.ImageToScreen({v.point.x + v.start * v.direction.x, v.point.y + v.start * v.direction.y});
  const XYf B = map.ImageToScreen({v.point.x + v.stop * v.direction.x, v.point.y + v.stop * v.direction.y});
  const QPoint a = FloorPt(A), b = FloorPt(B);
  lines[0][0] = a;
  lines[0][1] = b;
  if (style < 14) return 1;
  XYf u{A.x - B.x, A.y - B.y};
  const double len = std::hypot(u.x, u.y);
  u = len > 0 ? XYf{static_cast<float>(u.x / len), static_cast<float>(u.y / len)} : XYf{0, 0};
  const XYf w{2.0f * s * u.x, 2.0f * s * u.y};
  const double q = std::numbers::pi / 4;
  int n = 1;
  for (double ang : {q, -q}) {
    const XYf r = Rotated(w, ang);
    lines[n][0] = b;
    lines[n][1] = FloorPt({B.x + r.x, B.y + r.y});
    ++n;
  }
  return n;
}

// The segment (and arrow) of a line-marker style, drawn after its point shape.
void LineSegment(QPainter& p, const TVertex& v, const TScreenMap& map, const QColor& c) {
  QPoint lines[3][2];
  const int n = SegmentLines(v, map, lines);
  if (v.style == 7) {
    p.setPen(MakePen(c, v.size));
    p.drawLine(lines[0][0], lines[0][1]);
    p.setPen(MakePen(c, 1));
    return;
  }
  for (int i = 0; i < n; ++i) p.drawLine(lines[i][0], lines[i][1]);
}

// ---- marker sprites ------------------------------------------------------------------------
// A marker drawn in copy mode with integer coordinates covers the same pixels wherever it
// lies, as long as nothing clips it; its pixels are recorded once per shape, size and colour
// as row spans and written straight into 32-bit raster targets.

constexpr int kMaxSpriteSize = 64;

// Sets d[0 … n-1] to the pixel; the short runs of markers take one or two overlapping stores.
inline void FillRun(uint32_t* d, int n, uint32_t pixel) {
#if defined(__SSE2__)
  if (n >= 4) {
    const __m128i v = _mm_set1_epi32(static_cast<int>(pixel));
    int i = 0;
    for (; i + 4 < n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 4), v);
  } else if (n > 0) {
    d[0] = pixel;
    d[n >> 1] = pixel;
    d[n - 1] = pixel;
  }
#else
  std::fill_n(d, std::max(n, 0), pixel);
#endif
}

struct TSpan {
  int16_t dy, dx, len;
};

struct TSprite {
  bool usable = false;
  int left = 0, top = 0, right = 0, bottom = 0;  // covered pixels relative to (X, Y), inclusive
  std::vector<TSpan> spans;
};

// The shape part of a style as the style that draws the same shape alone (0: none).
int ShapeStyle(int style) {
  if (style >= 7 && style <= 20) return (style - 7) % 7;
  return style <= 24 ? style : 0;
}

// How far a marker's canvas reaches around its point.
int SpriteMargin(int size) { return size + std::max(2, static_cast<int>(std::lround(std::sqrt(size)))) + 8; }

// The marker drawn at (0, 0) on a canvas spanning [l, r] × [t, b] around it.  A side at the
// full margin is open (a shape touching it may have been cut: not usable); a nearer side
// stands for the device's edge, which cuts the painter's strokes just as the canvas does.
TSprite RenderSprite(int shape, int size, const QColor& c, int l, int t, int r, int b) {
  TSprite sp;
  const int m = SpriteMargin(size), w = r - l + 1, h = b - t + 1;
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(0);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    SetPainterPenMode(p, 4);
    PointShape(p, shape, -l, -t, size, c);
  }
  sp.left = sp.top = std::max(w, h);
  sp.right = sp.bottom = -1;
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
    for (int x = 0; x < w;) {
      if (qAlpha(row[x]) == 0) {
        ++x;
        continue;
      }
      int e = x;
      while (e < w && qAlpha(row[e]) != 0) ++e;
      sp.spans.push_back({static_cast<int16_t>(y + t), static_cast<int16_t>(x + l), static_cast<int16_t>(e - x)});
      sp.left = std::min(sp.left, x);
      sp.right = std::max(sp.right, e - 1);
      sp.top = std::min(sp.top, y);
      sp.bottom = std::max(sp.bottom, y);
      x = e;
    }
  }
  if (sp.spans.empty()) {
    sp.usable = true;  // draws nothing
    sp.left = sp.top = 0;
    sp.right = sp.bottom = -1;
    return sp;
  }
  sp.usable = (sp.left > 0 || l > -m) && (sp.top > 0 || t > -m) && (sp.right < w - 1 || r < m) &&
              (sp.bottom < h - 1 || b < m);
  sp.left += l;
  sp.right += l;
  sp.top += t;
  sp.bottom += t;
  return sp;
}

class TSpriteCache {
 public:
  // While pinned, no sprite is dropped: display lists refer to them until they are drawn.
  void Pin() { pins_.fetch_add(1, std::memory_order_relaxed); }
  void Unpin() { pins_.fetch_sub(1, std::memory_order_release); }

  // The marker on an open canvas.
  const TSprite& Get(int shape, int size, TOverlayColor color) {
    const uint64_t key = (uint64_t(shape) << 40) | (uint64_t(size) << 32) | (color & 0xFFFFFFu);
    // The few sprites of a picture come from a small table in front of the map.
    TRecent& r = recent_[(key * 0x9E3779B97F4A7C15ull) >> (64 - kRecentBits)];
    if (r.sprite && r.key == key) return *r.sprite;
    if (map_.size() >= 512 && Unpinned()) {
      map_.clear();
      for (TRecent& e : recent_) e.sprite = nullptr;
    }
    auto it = map_.find(key);
    if (it == map_.end()) {
      const int m = SpriteMargin(size);
      it = map_.emplace(key, RenderSprite(shape, size, OverlayColorToQColor(color), -m, -m, m, m)).first;
    }
    r = {key, &it->second};
    return it->second;
  }
  // The marker cut by the device's edges: the canvas [l, r] × [t, b] around its point.
  const TSprite& GetCut(int shape, int size, TOverlayColor color, int l, int t, int r, int b) {
    const TCutKey key{(uint64_t(shape) << 40) | (uint64_t(size) << 32) | (color & 0xFFFFFFu),
                      (uint64_t(uint16_t(l)) << 48) | (uint64_t(uint16_t(t)) << 32) | (uint64_t(uint16_t(r)) << 16) |
                          uint64_t(uint16_t(b))};
    if (cut_.size() >= 4096 && Unpinned()) cut_.clear();
    auto it = cut_.find(key);
    if (it == cut_.end()) it = cut_.emplace(key, RenderSprite(shape, size, OverlayColorToQColor(color), l, t, r, b)).first;
    return it->second;
  }

 private:
  struct TCutKey {
    uint64_t marker, canvas;
    bool operator==(const TCutKey&) const = default;
  };
  struct TCutHash {
    size_t operator()(const TCutKey& k) const { return std::hash<uint64_t>()(k.marker * 0x9E3779B97F4A7C15ull ^ k.canvas); }
  };
  struct TRecent {
    uint64_t key = 0;
    const TSprite* sprite = nullptr;  // in map_ (its nodes stay put)
  };
  bool Unpinned() const { return pins_.load(std::memory_order_acquire) == 0; }
  static constexpr int kRecentBits = 6;
  std::atomic<int> pins_{0};
  std::unordered_map<uint64_t, TSprite> map_;
  std::unordered_map<TCutKey, TSprite, TCutHash> cut_;
  TRecent recent_[1 << kRecentBits];
};

TSpriteCache& Sprites() {
  thread_local TSpriteCache cache;
  return cache;
}

// A 32-bit raster image under a painter that neither transforms nor clips, written directly.
struct TRasterTarget {
  uint32_t* bits = nullptr;
  qsizetype stride = 0;  // in pixels
  int width = 0, height = 0;
  explicit operator bool() const { return bits != nullptr; }
};

TRasterTarget RasterTargetOf(QPainter& p) {
  TRasterTarget t;
  if (!gFastDrawing.load(std::memory_order_relaxed)) return t;
  QImage* img = DirectRasterImage(p);
  if (!img || p.testRenderHint(QPainter::Antialiasing)) return t;
  // The painter draws into this very buffer; writing it through constBits avoids a detach.
  t.bits = reinterpret_cast<uint32_t*>(const_cast<uchar*>(img->constBits()));
  t.stride = img->bytesPerLine() / 4;
  t.width = img->width();
  t.height = img->height();
  return t;
}

// The device area an untransformed painter can reach, for leaving out what lies beyond it;
// empty (nothing left out) when the painter transforms.
QRect ReachOf(QPainter& p) {
  if (!gFastDrawing.load(std::memory_order_relaxed)) return {};
  QPaintDevice* dev = p.device();
  if (!dev || !p.deviceTransform().isIdentity()) return {};
  return QRect(0, 0, dev->width(), dev->height());
}

// The direct writes of a run of items, kept to be drawn later tile by tile: a marker's point
// shape from its sprite, or a one-pixel polyline; each tile lists the writes reaching it, in
// order.  The writes are kept one after the other as they come (one buffer, written in order)
// and sorted by tile once the run is done.
class alignas(64) TDisplayList {
 public:
  // The side of the tiles of a w x h picture, as a power of two: 64 pixels, or more for
  // pictures of more than 256 such tiles.
  static int TileShift(int w, int h) {
    int shift = 6;
    while (shift < 12 && (int64_t((w - 1) >> shift) + 1) * (((h - 1) >> shift) + 1) > 256) ++shift;
    return shift;
  }
  // The number of tiles of a w x h picture; a list takes pictures of up to 65,536 tiles.
  static int64_t TileCount(int w, int h) {
    const int shift = TileShift(w, h);
    return (int64_t((w - 1) >> shift) + 1) * (((h - 1) >> shift) + 1);
  }
  static constexpr int64_t kMaxTiles = 65536;

  // Empties the list for a target of w x h pixels; the storage stays for the next use.
  void Reset(int w, int h) {
    width_ = w;
    height_ = h;
    shift_ = TileShift(w, h);
    tilesX_ = ((w - 1) >> shift_) + 1;
    tiles_ = static_cast<int>(TileCount(w, h));
    // Storage that grew past a megabyte or so for one picture is not kept for the next.
    constexpr size_t kKept = (1 << 20) / sizeof(TPrim);
    if (points_.capacity() > kKept) std::vector<QPoint>().swap(points_);
    if (came_.capacity() > kKept) std::vector<TPrim>().swap(came_);
    if (sorted_.capacity() > kKept) std::vector<TPrim>().swap(sorted_);
    points_.clear();
    came_.clear();
    sorted_.clear();
    start_.assign(static_cast<size_t>(tiles_) + 1, 0);
  }
  void Sprite(const TSprite& sp, int X, int Y, uint32_t pixel) {
    Bin(&sp, X, Y, pixel, false, X + sp.left, Y + sp.top, X + sp.right, Y + sp.bottom);
  }
  void Polyline(const QPoint* pts, int n, bool closed, uint32_t pixel) {
    if (n < 2) return;
    int l = pts[0].x(), t = pts[0].y(), r = l, b = t;
    for (int i = 1; i < n; ++i) {
      l = std::min(l, pts[i].x());
      r = std::max(r, pts[i].x());
      t = std::min(t, pts[i].y());
      b = std::max(b, pts[i].y());
    }
    // One-pixel lines stay within a pixel or so of their end points' box.
    constexpr int kMargin = 2;
    if (Bin(nullptr, static_cast<int32_t>(points_.size()), n, pixel, closed, l - kMargin, t - kMargin, r + kMargin,
            b + kMargin))
      points_.insert(points_.end(), pts, pts + n);
  }
  // Sorts the writes by tile, each tile's in the order they came (after the last write).
  void Finish() {
    for (const TPrim& p : came_) ++start_[static_cast<size_t>(p.tile) + 1];
    for (int k = 0; k < tiles_; ++k) start_[static_cast<size_t>(k) + 1] += start_[static_cast<size_t>(k)];
    sorted_.resize(came_.size());
    next_.assign(start_.begin(), start_.end() - 1);
    for (const TPrim& p : came_) sorted_[next_[p.tile]++] = p;
  }
  // Draws the writes reaching one tile into the target, only that tile's pixels.
  void DrawTile(const TRasterBuffer& target, int tile) const;

 private:
  struct TPrim {
    const TSprite* sprite;  // null: a polyline
    int32_t x, y;           // the sprite's point; the polyline's first point and count
    uint32_t pixel;
    bool closed;
    bool whole;     // within its one tile
    uint16_t tile;  // the tile it is listed for
  };
  // The write goes to the tiles its box (inclusive) reaches on the target; false when none.
  // (Its fields are stored straight into the list: a record built apart and copied in would
  // be read back wide right after its narrow stores.)
  bool Bin(const TSprite* sprite, int32_t x, int32_t y, uint32_t pixel, bool closed, int l, int t, int r, int b) {
    const bool whole =
        l >= 0 && t >= 0 && r < width_ && b < height_ && l >> shift_ == r >> shift_ && t >> shift_ == b >> shift_;
    l = std::max(l, 0);
    t = std::max(t, 0);
    r = std::min(r, width_ - 1);
    b = std::min(b, height_ - 1);
    if (l > r || t > b) return false;
    for (int ty = t >> shift_; ty <= b >> shift_; ++ty)
      for (int tx = l >> shift_; tx <= r >> shift_; ++tx) {
        TPrim& p = came_.emplace_back();
        p.sprite = sprite;
        p.x = x;
        p.y = y;
        p.pixel = pixel;
        p.closed = closed;
        p.whole = whole;
        p.tile = static_cast<uint16_t>(ty * tilesX_ + tx);
      }
    return true;
  }
  int width_ = 0, height_ = 0, shift_ = 6, tilesX_ = 1, tiles_ = 1;
  std::vector<QPoint> points_;
  std::vector<TPrim> came_, sorted_;  // the writes as they came, and by tile
  std::vector<uint32_t> start_, next_;  // per tile its first write in sorted_ (and the end)
};

void TDisplayList::DrawTile(const TRasterBuffer& target, int tile) const {
  TRasterBuffer t = target;
  t.clipLeft = (tile % tilesX_) << shift_;
  t.clipTop = (tile / tilesX_) << shift_;
  t.clipRight = std::min(width_, t.clipLeft + (1 << shift_));
  t.clipBottom = std::min(height_, t.clipTop + (1 << shift_));
  for (uint32_t k = start_[static_cast<size_t>(tile)], end = start_[static_cast<size_t>(tile) + 1]; k < end; ++k) {
    const TPrim& p = sorted_[k];
    if (!p.sprite) {
      RasterPolyline(t, points_.data() + p.x, p.y, p.closed, p.pixel);
      continue;
    }
    if (p.whole) {
      uint32_t* origin = t.bits + qsizetype(p.y) * t.stride + p.x;
      for (const TSpan& s : p.sprite->spans) FillRun(origin + qsizetype(s.dy) * t.stride + s.dx, s.len, p.pixel);
      continue;
    }
    for (const TSpan& s : p.sprite->spans) {
      const int y = p.y + s.dy;
      if (y < t.clipTop || y >= t.clipBottom) continue;
      const int x0 = std::max(p.x + s.dx, t.clipLeft), x1 = std::min(p.x + s.dx + s.len, t.clipRight);
      FillRun(t.bits + qsizetype(y) * t.stride + x0, x1 - x0, p.pixel);
    }
  }
}

// The state shared by the items of one overlay.
struct TDrawContext {
  TDrawContext(QPainter& painter, const TScreenMap& m)
      : p(painter), map(m), target(RasterTargetOf(painter)), reach(ReachOf(painter)) {
    const XYf sc = map.Scale();
    scale = std::max(std::fabs(sc.x), std::fabs(sc.y));
  }
  // A context of a worker thread that keeps the direct writes in a list and never paints.
  TDrawContext(const TDrawContext& from, TDisplayList* list)
      : p(from.p), map(from.map), target(from.target), reach(from.reach), scale(from.scale), record(list) {}
  QPainter& p;
  const TScreenMap& map;
  TRasterTarget target;
  TSpriteCache& sprites = Sprites();
  QRect reach;       // items wholly outside it are not drawn (none when empty)
  double scale = 1;  // the larger of the map's screen pixels per image pixel
  int penMode = -1;
  QPolygon points;
  TDisplayList* record = nullptr;  // a worker's direct writes go there
  bool refused = false;            // a worker met an item only the painter draws

  // Whether the painter may draw now; a worker refuses.
  bool MayPaint() {
    if (record) refused = true;
    return !record;
  }
  // A one-pixel polyline on the direct target.
  void Polyline(const QPoint* pts, int n, bool closed, uint32_t pixel) {
    if (record)
      record->Polyline(pts, n, closed, pixel);
    else
      RasterPolyline(TRasterBuffer{target.bits, target.stride, target.width, target.height}, pts, n, closed, pixel);
  }

  // Whether anything within `margin` pixels of the box (lo, hi) can reach the device.
  bool Reaches(double loX, double loY, double hiX, double hiY, double margin) const {
    if (reach.isEmpty()) return true;
    return hiX + margin >= reach.left() && hiY + margin >= reach.top() && loX - margin <= reach.right() + 1 &&
           loY - margin <= reach.bottom() + 1;
  }

  void PenMode(int mode) {
    if (record) return;  // direct writes take no pen
    if (mode >= 16) mode = 4;
    if (mode == penMode) return;
    SetPainterPenMode(p, mode);
    penMode = mode;
  }
};

// The 32-bit pixel of an overlay colour, as the painter writes it in copy mode.
uint32_t PixelOf(TOverlayColor c) { return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu); }

// Whether the rasteriser takes one-pixel lines on the direct target.
bool RasterTakes(const TRasterTarget& t) {
  return t && t.width <= kPolylineRasterMaxSide && t.height <= kPolylineRasterMaxSide;
}

const TSprite kNoPixels{true, 0, 0, -1, -1, {}};

// The pixels of a copy-mode marker's point shape at (X, Y) on the direct target: null when
// the painter must draw it, no spans when nothing of it lands on the device.
const TSprite* MarkerSprite(TDrawContext& ctx, const TVertex& v, int X, int Y) {
  const int shape = ShapeStyle(v.style);
  if (shape == 0) return &kNoPixels;
  if (v.size < 0 || v.size > kMaxSpriteSize) return nullptr;
  const TSprite& sp = ctx.sprites.Get(shape, v.size, v.color);
  if (!sp.usable) return nullptr;
  if (sp.spans.empty()) return &sp;
  const TRasterTarget& t = ctx.target;
  const int64_t l = int64_t(X) + sp.left, r = int64_t(X) + sp.right;
  const int64_t tp = int64_t(Y) + sp.top, b = int64_t(Y) + sp.bottom;
  if (r < 0 || b < 0 || l >= t.width || tp >= t.height) return &kNoPixels;  // wholly outside
  if (l >= 1 && tp >= 1 && r < t.width - 1 && b < t.height - 1) return &sp;
  // Near the edges the painter clips its strokes, which may move their pixels: the marker as
  // the device's edges cut it.
  const int m = SpriteMargin(v.size);
  const int64_t cl = std::max<int64_t>(-m, -int64_t(X)), cr = std::min<int64_t>(m, int64_t(t.width) - 1 - X);
  const int64_t ct = std::max<int64_t>(-m, -int64_t(Y)), cb = std::min<int64_t>(m, int64_t(t.height) - 1 - Y);
  if (cl > cr || ct > cb) return nullptr;
  const TSprite& cut = ctx.sprites.GetCut(shape, v.size, v.color, int(cl), int(ct), int(cr), int(cb));
  return cut.usable ? &cut : nullptr;
}

// Draws the point shape of a copy-mode marker from its sprite; false when the painter must.
bool BlitPointShape(TDrawContext& ctx, const TVertex& v, int X, int Y) {
  const TSprite* draw = MarkerSprite(ctx, v, X, Y);
  if (!draw) return false;
  if (draw->spans.empty()) return true;
  const TRasterTarget& t = ctx.target;
  const uint32_t px = PixelOf(v.color);
  if (ctx.record) {
    ctx.record->Sprite(*draw, X, Y, px);
    return true;
  }
  uint32_t* origin = t.bits + qsizetype(Y) * t.stride + X;
  for (const TSpan& s : draw->spans) FillRun(origin + qsizetype(s.dy) * t.stride + s.dx, s.len, px);
  return true;
}

// The marker of a vertex whose screen point is P.
void VertexMarker(TDrawContext& ctx, const TVertex& v, QPoint P, int penMode) {
  const bool copyMode = penMode == 4 || penMode >= 16;
  if (copyMode && ctx.target && BlitPointShape(ctx, v, P.x(), P.y())) {
    if (!IsLineMarkerStyle(v.style)) return;
    if (v.style != 7 && RasterTakes(ctx.target)) {
      // One-pixel lines in copy mode: the painter's pixels, written directly.
      QPoint lines[3][2];
      const int n = SegmentLines(v, ctx.map, lines);
      for (int i = 0; i < n; ++i) ctx.Polyline(lines[i], 2, false, PixelOf(v.color));
      return;
    }
    if (!ctx.MayPaint()) return;
    const QColor c = OverlayColorToQColor(v.color);
    ctx.PenMode(penMode);
    ctx.p.setPen(MakePen(c, 1));
    ctx.p.setBrush(Qt::NoBrush);
    LineSegment(ctx.p, v, ctx.map, c);
    return;
  }
  if (!ctx.MayPaint()) return;
  const QColor c = OverlayColorToQColor(v.color);
  ctx.PenMode(penMode);
  PointShape(ctx.p, v.style, P.x(), P.y(), v.size, c);
  if (IsLineMarkerStyle(v.style)) LineSegment(ctx.p, v, ctx.map, c);
}

// Whether the polygon's edges are solid one-pixel lines in copy mode on a direct target.
bool RasterTakesEdge(const TDrawContext& ctx, const TOverlayPolygon& poly) {
  const int mode = poly.penMode >= 16 ? 4 : poly.penMode;
  const bool solid = poly.edgeStyle == 0 || poly.edgeStyle == 7 || (poly.edgeStyle == 6 && !poly.closed);
  return mode == 4 && solid && poly.edgeWidth <= 1 && poly.vertices.size() >= 2 && RasterTakes(ctx.target);
}

// Whether the filled markers of a copy-mode polygon's vertices, drawn after its one-pixel
// edges, cover every pixel the edges may write: the box of the points and one pixel around
// it, on the device.  Then leaving the edges out leaves the same pixels (a small polygon under
// big markers, as when zoomed out).
bool EdgesUnderMarkers(TDrawContext& ctx, const TOverlayPolygon& poly, const QPoint* pts, int n) {
  if (poly.penMode != 4 && poly.penMode < 16) return false;
  int l = pts[0].x(), t = pts[0].y(), r = l, b = t, reach = -1;
  for (int i = 0; i < n; ++i) {
    l = std::min(l, pts[i].x());
    r = std::max(r, pts[i].x());
    t = std::min(t, pts[i].y());
    b = std::max(b, pts[i].y());
    const TVertex& v = poly.vertices[static_cast<size_t>(i)];
    const int shape = ShapeStyle(v.style);
    if (shape == 1 || shape == 24) reach = std::max(reach, v.size);
  }
  // Markers of size s cover at most 2s + 1 pixels across.
  constexpr int kMaxSide = 32;
  if (reach < 0 || r - l + 3 > std::min(kMaxSide, 2 * reach + 1) || b - t + 3 > std::min(kMaxSide, 2 * reach + 1)) return false;
  l = std::max(l - 1, 0);
  t = std::max(t - 1, 0);
  r = std::min(r + 1, ctx.target.width - 1);
  b = std::min(b + 1, ctx.target.height - 1);
  if (l > r || t > b) return false;
  const int w = r - l + 1, h = b - t + 1;
  uint32_t rows[kMaxSide] = {};
  for (int i = 0; i < n; ++i) {
    const TVertex& v = poly.vertices[static_cast<size_t>(i)];
    const int shape = ShapeStyle(v.style);
    if (shape != 1 && shape != 24) continue;
    const TSprite* sp = MarkerSprite(ctx, v, pts[i].x(), pts[i].y());
    if (!sp) return false;
    for (const TSpan& span : sp->spans) {
      const int y = pts[i].y() + span.dy - t;
      if (y < 0 || y >= h) continue;
      const int x0 = std::max(pts[i].x() + span.dx - l, 0), x1 = std::min(pts[i].x() + span.dx + span.len - l, w);
      if (x0 < x1) rows[y] |= static_cast<uint32_t>(((uint64_t(1) << (x1 - x0)) - 1) << x0);
    }
  }
  const uint32_t full = static_cast<uint32_t>((uint64_t(1) << w) - 1);
  for (int y = 0; y < h; ++y)
    if (rows[y] != full) return false;
  return true;
}

// A solid one-pixel edge in copy mode on a direct target: written by the scan-line
// rasteriser, which sets the painter's pixels.  False when the painter must draw it.
bool RasterEdge(TDrawContext& ctx, const TOverlayPolygon& poly, const QPoint* pts, int n) {
  if (!RasterTakesEdge(ctx, poly)) return false;
  if (EdgesUnderMarkers(ctx, poly, pts, n)) return true;
  ctx.Polyline(pts, n, poly.closed, PixelOf(poly.edgeColor));
  return true;
}

// How far a vertex's marker may reach from its point, in screen pixels, at most: the shape
// with its pen, the line-marker segment with its pen and arrow.
double MarkerReach(const TVertex& v, double scale) {
  if (v.style == 0) return 0;
  const double s = std::fabs(static_cast<double>(v.size));
  double r = s + std::max(2.0, std::sqrt(s)) + 8;
  if (IsLineMarkerStyle(v.style)) {
    const double t = std::max(std::fabs(static_cast<double>(v.start)), std::fabs(static_cast<double>(v.stop)));
    r += t * (std::fabs(static_cast<double>(v.direction.x)) + std::fabs(static_cast<double>(v.direction.y))) * scale +
         3 * s + 4;
  }
  return r;
}

// The screen points of the vertices (into ctx.points) and whether any of the polygon, its
// pen and its markers can reach the device.
bool PlacePolygon(TDrawContext& ctx, const TOverlayPolygon& poly, bool& markers) {
  const int n = static_cast<int>(poly.vertices.size());
  ctx.points.resize(n);
  QPoint* pts = ctx.points.data();
  const TVertex* v = poly.vertices.data();
  double loX = HUGE_VAL, loY = HUGE_VAL, hiX = -HUGE_VAL, hiY = -HUGE_VAL, reach = 0;
  bool inside = false;  // some vertex lies on the device (then nothing is left to decide)
  for (int i = 0; i < n; ++i) {
    const XYf S = ctx.map.ImageToScreen(v[i].point);
    pts[i] = FloorPt(S);
    markers |= v[i].style != 0;
    if (inside) continue;
    const double r = MarkerReach(v[i], ctx.scale);
    if (ctx.Reaches(S.x, S.y, S.x, S.y, r + 1)) inside = true;
    loX = std::min(loX, static_cast<double>(S.x));
    loY = std::min(loY, static_cast<double>(S.y));
    hiX = std::max(hiX, static_cast<double>(S.x));
    hiY = std::max(hiY, static_cast<double>(S.y));
    reach = std::max(reach, r);
  }
  // Edges between vertices lie within their box, widened by the pen.
  return inside || ctx.Reaches(loX, loY, hiX, hiY, reach + std::fabs(static_cast<double>(poly.edgeWidth)) + 2);
}

void DrawPolygon(TDrawContext& ctx, const TOverlayPolygon& poly) {
  if (poly.vertices.empty()) return;
  QPainter& p = ctx.p;
  bool markers = poly.edgeStyle == 5;
  if (!PlacePolygon(ctx, poly, markers)) return;  // nothing of it on the device
  if (poly.edgeStyle != 5) {
    ctx.PenMode(poly.penMode);
    const int n = static_cast<int>(poly.vertices.size());
    QPoint* pts = ctx.points.data();
    if ((!ctx.target || !RasterEdge(ctx, poly, pts, n)) && ctx.MayPaint()) {
      p.setPen(EdgePen(poly));
      if (poly.closed) {
        if (poly.edgeStyle == 6)
          p.setBrush(OverlayColorToQColor(poly.edgeColor));
        else
          p.setBrush(Qt::NoBrush);
        p.drawPolygon(pts, n);
      } else {
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(pts, n);
      }
    }
  }
  if (!markers) return;
  const QPoint* pts = ctx.points.data();  // the vertices' screen points, placed above
  for (size_t i = 0; i < poly.vertices.size(); ++i) {
    const TVertex& v = poly.vertices[i];
    if (v.style != 0) VertexMarker(ctx, v, pts[i], poly.penMode);
  }
}

void DrawText(TDrawContext& ctx, const TOverlayText& text) {
  if (!ctx.MayPaint()) return;
  QPainter& p = ctx.p;
  ctx.PenMode(4);
  const QFont f = OverlayTextFont(text);
  p.setFont(f);
  const XYf s = ctx.map.ImageToScreen(text.anchor);
  const QPoint at(static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y)));
  const QString str = QString::fromStdString(text.text);
  QFontMetrics fm(f);
  const QRect box(at, QSize(fm.horizontalAdvance(str), fm.height()));
  // Glyphs may overhang their advance: a box's height around it is kept as a margin.
  if (!ctx.Reaches(box.left(), box.top(), box.right() + 1, box.bottom() + 1, fm.height() + 2)) return;
  if (text.textColor != text.textBackColor) p.fillRect(box, OverlayColorToQColor(text.textBackColor));
  p.setPen(OverlayColorToQColor(text.textColor));
  p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, str);
}

void DrawItem(TDrawContext& ctx, const TOverlayItem& item, const TOverlayPolygon* poly) {
  if (poly)
    DrawPolygon(ctx, *poly);
  else if (auto* text = dynamic_cast<const TOverlayText*>(&item))
    DrawText(ctx, *text);
}

// The item as a polygon, or null.  Polygons have no descendants: their exact type tells them.
const TOverlayPolygon* AsPolygon(const TOverlayItem* item) {
  return typeid(*item) == typeid(TOverlayPolygon) ? static_cast<const TOverlayPolygon*>(item) : nullptr;
}

void DrawItem(TDrawContext& ctx, const TOverlayItem& item) { DrawItem(ctx, item, AsPolygon(&item)); }

}  // namespace

void SetOverlayFastDrawing(bool on) { gFastDrawing.store(on, std::memory_order_relaxed); }
long OverlayListsDrawnInParallel() { return gParallelLists.load(std::memory_order_relaxed); }
bool OverlayFastDrawing() { return gFastDrawing.load(std::memory_order_relaxed); }

void DrawVertexMarker(QPainter& p, const TVertex& v, const TScreenMap& map) {
  const QColor c = OverlayColorToQColor(v.color);
  const QPoint P = FloorPt(map.ImageToScreen(v.point));
  PointShape(p, v.style, P.x(), P.y(), v.size, c);
  if (IsLineMarkerStyle(v.style)) LineSegment(p, v, map, c);
}

void DrawOverlayItem(QPainter& p, const TOverlayItem& item, const TScreenMap& map) {
  TDrawContext ctx(p, map);
  DrawItem(ctx, item);
}

namespace {

// Draws the visible items at(0), at(1) … at(count - 1) of the overlay in that order.
template <class IndexAt>
void DrawItems(TDrawContext& ctx, const TOverlay& overlay, int count, IndexAt at) {
  // Items and their vertices lie apart in memory: each is fetched a few items ahead of its
  // drawing, so that drawing does not wait for memory.
  constexpr int kAhead = 16;  // a power of two
  const TOverlayPolygon* polys[kAhead] = {};  // the polygons among the next items, found ahead
  auto fetchItem = [&](int k) {
    if (k < count) __builtin_prefetch(overlay.GetItem(at(k)));
  };
  auto fetchVertices = [&](int k) {
    if (k >= count) return;
    const TOverlayPolygon* poly = AsPolygon(overlay.GetItem(at(k)));
    if (poly) {
      const char* v = reinterpret_cast<const char*>(poly->vertices.data());
      const char* e = reinterpret_cast<const char*>(poly->vertices.data() + std::min<size_t>(poly->vertices.size(), 8));
      for (; v < e; v += 64) __builtin_prefetch(v);
    }
    polys[k & (kAhead - 1)] = poly;
  };
  // The target's rows under a polygon are fetched for writing half as far ahead: a picture
  // just drawn by the painter's worker threads lies in their caches.
  auto fetchTarget = [&](int k) {
    if (k >= count || !ctx.target || ctx.record) return;
    const TOverlayPolygon* poly = polys[k & (kAhead - 1)];
    if (!poly || poly->vertices.empty()) return;
    const XYf S = ctx.map.ImageToScreen(poly->vertices.front().point);
    if (!(S.x >= 0 && S.y >= 0 && S.x < ctx.target.width && S.y < ctx.target.height)) return;
    int loY = static_cast<int>(S.y), hiY = loY, loX = static_cast<int>(S.x), hiX = loX;
    for (size_t j = 1; j < poly->vertices.size() && j < 8; ++j) {
      const XYf P = ctx.map.ImageToScreen(poly->vertices[j].point);
      if (!(P.x >= 0 && P.y >= 0 && P.x < ctx.target.width && P.y < ctx.target.height)) continue;
      loY = std::min(loY, static_cast<int>(P.y));
      hiY = std::max(hiY, static_cast<int>(P.y));
      loX = std::min(loX, static_cast<int>(P.x));
      hiX = std::max(hiX, static_cast<int>(P.x));
    }
    const int m = poly->vertices.front().style != 0 ? std::min(poly->vertices.front().size, 16) + 1 : 1;
    loY = std::max(0, loY - m);
    hiY = std::min(ctx.target.height - 1, std::min(hiY + m, loY + 48));
    loX = std::max(0, loX - m);
    hiX = std::min(ctx.target.width - 1, std::min(hiX + m, loX + 64));
    for (int y = loY; y <= hiY; ++y) {
      const uint32_t* row = ctx.target.bits + qsizetype(y) * ctx.target.stride;
      for (int x = loX & ~15; x <= hiX; x += 16) __builtin_prefetch(row + x, 1);
    }
  };
  for (int k = 0; k < 2 * kAhead; ++k) fetchItem(k);
  for (int k = 0; k < kAhead; ++k) fetchVertices(k);
  for (int k = 0; k < kAhead / 2; ++k) fetchTarget(k);
  for (int k = 0; k < count && !ctx.refused; ++k) {
    const TOverlayPolygon* poly = polys[k & (kAhead - 1)];
    fetchItem(k + 2 * kAhead);
    fetchVertices(k + kAhead);
    fetchTarget(k + kAhead / 2);
    const TOverlayItem* item = overlay.GetItem(at(k));
    if (!item->GetVisible()) continue;
    try {
      DrawItem(ctx, *item, poly);
    } catch (const std::exception&) {
      // A broken item does not stop the picture.
    }
  }
}

constexpr int kParallelFrom = 1000;  // items from which a picture is drawn on several threads

// Draws the items of the overlays (and first the image, when given) on several threads when
// every item is written directly: slices of the lists keep their writes in display lists at
// once, then the picture's tiles are drawn at once, each with its part of the image and then
// every slice's writes in list order, so each pixel gets the same last write.  False, with
// nothing drawn, when an item needs the painter.
bool DrawOnTiles(TDrawContext& ctx, const std::vector<const TOverlay*>& overlays, const TNearestBlit* image) {
  int64_t n = 0;
  for (const TOverlay* o : overlays) n += o->GetCount();
  if (n < kParallelFrom || !ctx.target) return false;
  const int threads = QThreadPool::globalInstance()->maxThreadCount();
  if (threads < 2) return false;
  if (TDisplayList::TileCount(ctx.target.width, ctx.target.height) > TDisplayList::kMaxTiles) return false;
  // Slices of about the same length, none across two overlays.
  struct TSlice {
    const TOverlay* overlay;
    int begin, end;
  };
  std::vector<TSlice> slices;
  const int64_t perSlice = std::max<int64_t>(128, (n + 4 * threads - 1) / (4 * threads));
  for (const TOverlay* o : overlays) {
    const int c = o->GetCount(), k = static_cast<int>((c + perSlice - 1) / perSlice);
    for (int s = 0; s < k; ++s)
      slices.push_back({o, static_cast<int>(int64_t(c) * s / k), static_cast<int>(int64_t(c) * (s + 1) / k)});
  }
  const int count = static_cast<int>(slices.size());
  const int W = ctx.target.width, H = ctx.target.height;
  // The lists' storage is kept by the drawing thread from one picture to the next.
  // (Named through a reference: the workers' lambdas must reach this thread's copy.)
  thread_local std::vector<TDisplayList> keptByThread;
  std::vector<TDisplayList>& lists = keptByThread;
  if (lists.size() < static_cast<size_t>(count)) lists.resize(static_cast<size_t>(count));
  std::vector<TSpriteCache*> pinned(static_cast<size_t>(count), nullptr);
  std::atomic<bool> refused{false};
  const bool ran = RunOnPaintThreads(count, [&](int s) {
    TDisplayList& list = lists[static_cast<size_t>(s)];
    list.Reset(W, H);
    if (refused.load(std::memory_order_relaxed)) return;
    TDrawContext worker(ctx, &list);
    worker.sprites.Pin();
    pinned[static_cast<size_t>(s)] = &worker.sprites;
    const TSlice& slice = slices[static_cast<size_t>(s)];
    const int begin = slice.begin;
    DrawItems(worker, *slice.overlay, slice.end - begin, [begin](int k) { return begin + k; });
    if (worker.refused)
      refused = true;
    else
      list.Finish();
  });
  if (ran && !refused) {
    gParallelLists.fetch_add(1, std::memory_order_relaxed);
    const TRasterBuffer target{ctx.target.bits, ctx.target.stride, W, H};
    const int tile = 1 << TDisplayList::TileShift(W, H);
    const int tilesX = (W - 1) / tile + 1, tiles = tilesX * ((H - 1) / tile + 1);
    RunOnPaintThreads(tiles, [&](int t) {
      if (image) image->Write(QRect(t % tilesX * tile, t / tilesX * tile, tile, tile));
      for (int s = 0; s < count; ++s) lists[static_cast<size_t>(s)].DrawTile(target, t);
    });
  }
  for (TSpriteCache* c : pinned)
    if (c) c->Unpin();
  return ran && !refused;
}

// Sets what the items are drawn with; restores the painter when it goes.
class TItemPainter {
 public:
  explicit TItemPainter(QPainter& p) : p_(p) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
  }
  ~TItemPainter() { p_.restore(); }
  TItemPainter(const TItemPainter&) = delete;
  TItemPainter& operator=(const TItemPainter&) = delete;

 private:
  QPainter& p_;
};

}  // namespace

void DrawOverlayItems(QPainter& p, const TOverlay& overlay, const TScreenMap& map) {
  TItemPainter items(p);
  TDrawContext ctx(p, map);
  if (!DrawOnTiles(ctx, {&overlay}, nullptr)) DrawItems(ctx, overlay, overlay.GetCount(), [](int k) { return k; });
}

bool DrawImageAndOverlays(QPainter& p, const TNearestBlit& image, const std::vector<const TOverlay*>& overlays,
                          const TScreenMap& map) {
  TItemPainter items(p);
  TDrawContext ctx(p, map);
  return DrawOnTiles(ctx, overlays, &image);
}

}  // namespace zyl
