// One-pixel solid polylines written straight into a 32-bit raster buffer.  The pixels are
// those of QPainter's aliased cosmetic pen with flat caps on the raster engine (the device
// clip one pixel outside the image, the duplicated and dropped pixels at the joints handled
// the same way), so a caller may take this path or the painter's and see the same picture.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

#include <QPoint>

namespace zyl {

// A 32-bit raster image to write into.  Only pixels inside the clip rectangle [clipLeft,
// clipRight) x [clipTop, clipBottom) are written; the geometry stays that of the whole image,
// so pieces of one picture drawn with clip rectangles that tile it make up the whole picture.
struct TRasterBuffer {
  uint32_t* bits = nullptr;
  std::ptrdiff_t stride = 0;  // in pixels
  int width = 0, height = 0;
  int clipLeft = 0, clipTop = 0, clipRight = INT_MAX, clipBottom = INT_MAX;
};

// Largest image side the rasteriser takes (its fixed-point steps stay in range below it).
constexpr int kPolylineRasterMaxSide = 16000;

// Draws the polyline through pts[0..n-1] in `pixel` (written as is); `closed` joins the last
// point back to the first, as drawPolygon does.  Fewer than two points draw nothing.
void RasterPolyline(const TRasterBuffer& target, const QPoint* pts, int n, bool closed, uint32_t pixel);

}  // namespace zyl
