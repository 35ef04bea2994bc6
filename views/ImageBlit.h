// The image under the overlays, written straight into a 32-bit raster picture: the source
// rectangle scaled into the destination rectangle by nearest neighbour, pixel for pixel what
// QPainter::drawImage writes without smooth transformation, without converting the whole
// source first.
#pragma once

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QRect>

#include <functional>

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

// Fills the rectangle with `under`, then with the two-colour pattern brush over it, as
// fillRect(rect, under) and fillRect(rect, brush) would, from one period of the pattern; false
// (nothing drawn) when the painter must: another target (see DirectRasterImage), another
// composition or brush (an 8 x 8 pattern style without transform), translucent colours.
bool FillPatternOver(QPainter& painter, const QRect& rect, const QColor& under, const QBrush& brush);

// Runs body(0 … count-1) on this thread and the helpers of Qt's global thread pool, which
// also convert and scale the painter's images; false (nothing run) when the pool allows one
// thread only.  Safe on the pool's own threads: parts no helper took in time run here.
bool RunOnThreadPool(int count, const std::function<void(int)>& body);

}  // namespace zyl
