// One-pixel solid polylines written straight into a 32-bit raster buffer.  The pixels are
// those of QPainter's aliased cosmetic pen with flat caps on the raster engine (the device
// clip one pixel outside the image, the duplicated and dropped pixels at the joints handled
// the same way), so a caller may take this path or the painter's and see the same picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <QPoint>

namespace zyl {

class TPixelRecorder;

struct TRasterBuffer {
  uint32_t* bits = nullptr;
  std::ptrdiff_t stride = 0;  // in pixels
  int width = 0, height = 0;
  TPixelRecorder* record = nullptr;  // when set, the pixels go there instead
};

// Pixel writes of direct drawing kept for later, in runs of one row binned by bands of rows;
// replaying the bands in any order, each in its own order, writes what the drawing would
// have written.
class TPixelRecorder {
 public:
  struct TRun {
    int32_t row, x, len;
    uint32_t pixel;
  };
  TPixelRecorder(int bandShift, int bands) : shift_(bandShift), bands_(static_cast<size_t>(bands)) {}
  // Empties every band for a target of `bands` bands; the storage stays for the next use,
  // but for bands that grew past a megabyte.
  void Reset(int bands) {
    for (std::vector<TRun>& b : bands_) {
      if (b.capacity() > kKeptRuns) std::vector<TRun>().swap(b);
      b.clear();
    }
    bands_.resize(static_cast<size_t>(bands));
  }
  // `row` lies on the target (0 <= row < height).
  void Run(int row, int x, int len, uint32_t pixel) {
    std::vector<TRun>& band = bands_[static_cast<size_t>(row >> shift_)];
    if (!band.empty()) {
      TRun& last = band.back();
      if (last.row == row && last.x + last.len == x && last.pixel == pixel) {
        last.len += len;
        return;
      }
    }
    band.push_back({row, x, len, pixel});
  }
  // Writes one band's runs into the target.
  void Replay(const TRasterBuffer& target, int band) const {
    for (const TRun& r : bands_[static_cast<size_t>(band)]) {
      uint32_t* d = target.bits + static_cast<std::ptrdiff_t>(r.row) * target.stride + r.x;
      for (int32_t i = 0; i < r.len; ++i) d[i] = r.pixel;
    }
  }

 private:
  static constexpr size_t kKeptRuns = (1 << 20) / sizeof(TRun);
  int shift_;
  std::vector<std::vector<TRun>> bands_;
};

// Largest image side the rasteriser takes (its fixed-point steps stay in range below it).
constexpr int kPolylineRasterMaxSide = 16000;

// Draws the polyline through pts[0..n-1] in `pixel` (written as is); `closed` joins the last
// point back to the first, as drawPolygon does.  Fewer than two points draw nothing.
void RasterPolyline(const TRasterBuffer& target, const QPoint* pts, int n, bool closed, uint32_t pixel);

}  // namespace zyl
