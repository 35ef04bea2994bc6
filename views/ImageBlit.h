// The image under the overlays, written straight into a 32-bit raster picture: the source
// rectangle scaled into the destination rectangle by nearest neighbour, pixel for pixel what
// QPainter::drawImage writes without smooth transformation, without converting the whole
// source first.
#pragma once

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdint>
#include <functional>
#include <vector>

class QPainter;

namespace zyl {

// The 32-bit raster image a painter draws into when nothing transforms or clips what it
// draws (raster engine, identity transform, no clipping, full opacity); null otherwise.
QImage* DirectRasterImage(QPainter& painter);

// The area of the 32-bit raster image under a widget's painter that the painter is to fill
// whole: the widget's rectangle of `size`, as an image over the same pixels, when the painter
// only moves what it draws by whole pixels, clips it to exactly that rectangle (nothing covers
// the widget) and paints at full opacity, one device pixel a pixel; a null image otherwise.
QImage WidgetRasterArea(QPainter& painter, const QSize& size);

// Draws src's rectangle `from` into the painter's rectangle `to` as drawImage(to, src, from)
// would; false (nothing drawn) when the painter must do it: another target (see
// DirectRasterImage), a composition other than source-over or source, a source format other than 8-bit indexed with an opaque colour table,
// 24-bit BGR or 32-bit RGB (not into ARGB32 pictures), or a rectangle reaching outside the
// source.  The bytes written are the painter's, a 32-bit source's fourth byte included.
bool BlitImageNearest(QPainter& painter, const QRect& to, const QImage& src, const QRect& from);

// The same drawing prepared once and written a part of the picture at a time, from any
// thread; the source image and the picture must stay while it is used.
class TNearestBlit {
 public:
  // False (nothing to write) when the painter must draw it, as for BlitImageNearest.
  bool Prepare(QPainter& painter, const QRect& to, const QImage& src, const QRect& from);
  // The picture's pixels written: `to` within the picture.
  QRect Area() const { return clip_; }
  // Writes the pixels of the area inside `part`.
  void Write(const QRect& part) const;
  // Writes the whole area, as BlitImageNearest does.
  void WriteAll() const;

 private:
  bool ready_ = false;
  QImage::Format format_ = QImage::Format_Invalid;
  QRect clip_;
  std::vector<int> cols_;  // the source column of each column of the area
  uint32_t rowFirst_ = 0;  // 16.16 source row of the area's first row, and its step
  int32_t rowStep_ = 0;
  uint32_t table_[256] = {};
  uchar* base_ = nullptr;
  qsizetype tbpl_ = 0;
  const uchar* sbits_ = nullptr;
  qsizetype sbpl_ = 0;
};

// Fills the rectangle with `under`, then with the two-colour pattern brush over it, as
// fillRect(rect, under) and fillRect(rect, brush) would, from one period of the pattern; false
// (nothing drawn) when the painter must: another target (see DirectRasterImage), another
// composition or brush (an 8 x 8 pattern style without transform), translucent colours.
bool FillPatternOver(QPainter& painter, const QRect& rect, const QColor& under, const QBrush& brush);

// Runs body(0 … count-1) on this thread and kept helper threads, as many threads in all as
// Qt's global pool allows (the count the painter converts and scales its images with); false
// (nothing run) when that is one.  Safe on any thread, the pool's and the helpers' own
// included: parts no helper took in time run here.
bool RunOnPaintThreads(int count, const std::function<void(int)>& body);

}  // namespace zyl
