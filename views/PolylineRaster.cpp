#include "views/PolylineRaster.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

namespace zyl {

namespace {

// Directions of the last segment drawn, for the joint rules.
enum : int { kNoDir = 0, kDown = 1, kUp = 2, kRight = 4, kLeft = 8, kVertical = 3, kHorizontal = 12 };
constexpr int kCapBegin = 1, kCapEnd = 2;
constexpr int kNoPixel = INT_MIN;

// a / b in 16.16 fixed point, truncated.
int FixedDiv(int a, int b) {
  if (std::abs(a) > 0x7fff) return static_cast<int>(int64_t(a) * 65536 / b);
  return a * 65536 / b;
}

// 26.6 fixed point, truncated towards zero.
int To26Dot6(double v) { return static_cast<int>(v * 64.0); }

class TStroker {
 public:
  TStroker(const TRasterBuffer& t, uint32_t pixel)
      : t_(t),
        pixel_(pixel),
        xmin_(-1),
        xmax_(t.width + 1),
        ymin_(-1),
        ymax_(t.height + 1),
        left_(std::max(0, t.clipLeft)),
        top_(std::max(0, t.clipTop)),
        right_(std::min(t.width, t.clipRight)),
        bottom_(std::min(t.height, t.clipBottom)) {}

  // One segment; false when it was too short to count as drawn (the caller then keeps its
  // start for the next one).
  bool Segment(double rx1, double ry1, double rx2, double ry2) {
    const bool longEnough = std::abs(rx2 - rx1) + std::abs(ry2 - ry1) >= 1.0;
    if (Clip(rx1, ry1, rx2, ry2)) return true;
    const int x1 = To26Dot6(rx1), y1 = To26Dot6(ry1), x2 = To26Dot6(rx2), y2 = To26Dot6(ry2);
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    if (dx < dy) return Run<true>(y1, x1, y2, x2, longEnough);
    if (dx == 0) return true;
    return Run<false>(x1, y1, x2, y2, longEnough);
  }

  // Takes the last pixel and direction of the segment that closes a contour, so that its
  // first segment joins it as any other joint.
  void StartAfter(double rx1, double ry1, double rx2, double ry2) {
    lastX_ = lastY_ = kNoPixel;
    if (Clip(rx1, ry1, rx2, ry2)) return;
    const int x1 = To26Dot6(rx1), y1 = To26Dot6(ry1), x2 = To26Dot6(rx2), y2 = To26Dot6(ry2);
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    if (dx < dy)
      LastOf<true>(y1, x1, y2, x2);
    else if (dx != 0)
      LastOf<false>(x1, y1, x2, y2);
  }

 private:
  void Put(int x, int y) const {
    if (x >= left_ && x < right_ && y >= top_ && y < bottom_) t_.bits[static_cast<std::ptrdiff_t>(y) * t_.stride + x] = pixel_;
  }

  // Rough clipping to one pixel outside the image, in floating point; true when nothing is left.
  bool Clip(double& x1, double& y1, double& x2, double& y2) {
    if (x1 < xmin_) {
      if (x2 <= xmin_) return Gone();
      y1 += (y2 - y1) / (x2 - x1) * (xmin_ - x1);
      x1 = xmin_;
    } else if (x1 > xmax_) {
      if (x2 >= xmax_) return Gone();
      y1 += (y2 - y1) / (x2 - x1) * (xmax_ - x1);
      x1 = xmax_;
    }
    if (x2 < xmin_) {
      lastX_ = kNoPixel;
      y2 += (y2 - y1) / (x2 - x1) * (xmin_ - x2);
      x2 = xmin_;
    } else if (x2 > xmax_) {
      lastX_ = kNoPixel;
      y2 += (y2 - y1) / (x2 - x1) * (xmax_ - x2);
      x2 = xmax_;
    }
    if (y1 < ymin_) {
      if (y2 <= ymin_) return Gone();
      x1 += (x2 - x1) / (y2 - y1) * (ymin_ - y1);
      y1 = ymin_;
    } else if (y1 > ymax_) {
      if (y2 >= ymax_) return Gone();
      x1 += (x2 - x1) / (y2 - y1) * (ymax_ - y1);
      y1 = ymax_;
    }
    if (y2 < ymin_) {
      lastX_ = kNoPixel;
      x2 += (x2 - x1) / (y2 - y1) * (ymin_ - y2);
      y2 = ymin_;
    } else if (y2 > ymax_) {
      lastX_ = kNoPixel;
      x2 += (x2 - x1) / (y2 - y1) * (ymax_ - y2);
      y2 = ymax_;
    }
    return false;
  }
  bool Gone() {
    lastX_ = kNoPixel;
    return true;
  }

  // A segment along its major axis a (y when V), minor axis b, in 26.6 fixed point.
  template <bool V>
  bool Run(int a1, int b1, int a2, int b2, bool drawn) {
    constexpr int kMask = V ? kVertical : kHorizontal;
    int dir = V ? kDown : kRight;
    int caps = 0;  // flat pens: caps only where a segment turns back
    bool swapped = false;
    if (a1 > a2) {
      swapped = true;
      std::swap(a1, a2);
      std::swap(b1, b2);
      dir = V ? kUp : kLeft;
    }
    const int inc = FixedDiv(b2 - b1, a2 - a1);
    int64_t b = int64_t(b1) * 1024;  // 16.16
    if ((lastDir_ ^ kMask) == dir) caps |= swapped ? kCapEnd : kCapBegin;  // turning back
    if (caps & kCapBegin) {
      a1 -= 32;
      b -= inc >> 1;
    }
    if (caps & kCapEnd) a2 += 32;
    int a = (a1 + 32) >> 6, as = (a2 + 32) >> 6;
    const int round = inc > 0 ? 32 : 0;
    const int lastA = V ? lastY_ : lastX_, lastB = V ? lastX_ : lastY_;
    if ((caps & kCapBegin) && lastA == a + 1) ++a;

    int outX = lastX_, outY = lastY_;  // the last pixel this segment leaves
    if (a != as) {
      b += (int64_t((a * 64) + round - a1) * inc) >> 6;
      int firstA = a, firstB = static_cast<int>(b >> 16);
      int endA = as - 1, endB = static_cast<int>((b + int64_t(as - a - 1) * inc) >> 16);
      if (swapped) {
        std::swap(firstA, endA);
        std::swap(firstB, endB);
      }
      const int firstX = V ? firstB : firstA, firstY = V ? firstA : firstB;
      const bool axisAligned = std::abs(inc) < (1 << 14);
      if (lastX_ > kNoPixel) {
        if (firstA == lastA && firstB == lastB) {
          // the joint pixel is already there
          if (swapped) {
            --as;
          } else {
            ++a;
            b += inc;
          }
        } else if (lastDir_ != dir &&
                   ((axisAligned && lastAxisAligned_ && lastX_ != firstX && lastY_ != firstY) ||
                    std::abs(lastX_ - firstX) > 1 || std::abs(lastY_ - firstY) > 1)) {
          // a gap at the joint: one more pixel
          if (swapped) {
            ++as;
          } else {
            --a;
            b -= inc;
          }
        } else if (lastDir_ == dir && std::abs(lastX_ - firstX) <= 1 && std::abs(lastY_ - firstY) > 1) {
          b += inc >> 1;
          endB = static_cast<int>((swapped ? b : b + int64_t(as - a - 1) * inc) >> 16);
        }
      }
      lastDir_ = dir;
      lastAxisAligned_ = axisAligned;
      outX = V ? endB : endA;
      outY = V ? endA : endB;
      do {
        if constexpr (V)
          Put(static_cast<int>(b >> 16), a);
        else
          Put(a, static_cast<int>(b >> 16));
        b += inc;
      } while (++a < as);
      drawn = true;
    }
    lastX_ = outX;
    lastY_ = outY;
    return drawn;
  }

  template <bool V>
  void LastOf(int a1, int b1, int a2, int b2) {
    bool swapped = false;
    if (a1 > a2) {
      swapped = true;
      std::swap(a1, a2);
      std::swap(b1, b2);
    }
    const int inc = FixedDiv(b2 - b1, a2 - a1);
    int64_t b = int64_t(b1) * 1024;
    const int a = (a1 + 32) >> 6, as = (a2 + 32) >> 6;
    const int round = inc > 0 ? 32 : 0;
    if (a == as) return;
    b += (int64_t((a * 64) + round - a1) * inc) >> 6;
    int endA, endB;
    if (swapped) {
      endA = a;
      endB = static_cast<int>(b >> 16);
      lastDir_ = V ? kUp : kLeft;
    } else {
      endA = as - 1;
      endB = static_cast<int>((b + int64_t(as - a - 1) * inc) >> 16);
      lastDir_ = V ? kDown : kRight;
    }
    lastX_ = V ? endB : endA;
    lastY_ = V ? endA : endB;
    lastAxisAligned_ = std::abs(inc) < (1 << 14);
  }

  const TRasterBuffer& t_;
  const uint32_t pixel_;
  const double xmin_, xmax_, ymin_, ymax_;  // the geometry's clipping, around the whole image
  const int left_, top_, right_, bottom_;   // the pixels written
  int lastX_ = kNoPixel, lastY_ = kNoPixel;
  int lastDir_ = kNoDir;
  bool lastAxisAligned_ = false;
};

}  // namespace

void RasterPolyline(const TRasterBuffer& target, const QPoint* pts, int n, bool closed, uint32_t pixel) {
  if (n < 2 || !target.bits) return;
  TStroker s(target, pixel);
  const QPoint first = pts[0], last = pts[n - 1];
  if (closed || first == last) {
    const QPoint before = (first == last && n > 2) ? pts[n - 2] : last;
    s.StartAfter(before.x(), before.y(), first.x(), first.y());
  }
  QPoint p = first;
  for (int i = 1; i < n; ++i) {
    // A segment too short to draw keeps its start, so runs of close points leave no gaps.
    const bool moved = s.Segment(p.x(), p.y(), pts[i].x(), pts[i].y());
    if (moved || i == 1 || i == n - 1) p = pts[i];
  }
  if (closed) s.Segment(p.x(), p.y(), first.x(), first.y());
}

}  // namespace zyl
