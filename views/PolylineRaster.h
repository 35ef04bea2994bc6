// One-pixel solid polylines written straight into a 32-bit raster buffer.  The pixels are
// those of QPainter's aliased cosmetic pen with flat caps on the raster engine (the device
// clip one pixel outside the image, the duplicated and dropped pixels at the joints handled
// the same way), so a caller may take this path or the painter's and see the same picture.
#pragma once

#include <cstddef>
#include <cstdint>

#include <QPoint>

namespace zyl {

struct TRasterBuffer {
  uint32_t* bits = nullptr;
  std::ptrdiff_t stride = 0;  // in pixels
  int width = 0, height = 0;
};

// Largest image side the rasteriser takes (its fixed-point steps stay in range below it).
constexpr int kPolylineRasterMaxSide = 16000;

// Draws the polyline through pts[0..n-1] in `pixel` (written as is); `closed` joins the last
// point back to the first, as drawPolygon does.  Fewer than two points draw nothing.
void RasterPolyline(const TRasterBuffer& target, const QPoint* pts, int n, bool closed, uint32_t pixel);

}  // namespace zyl
