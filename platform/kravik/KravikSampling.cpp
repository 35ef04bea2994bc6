#include "platform/kravik/KravikSampling.h"

#include <cmath>
#include <cstring>

#include "platform/kravik/KravikInternal.h"
#include "platform/kravik/KravikRecords.h"

namespace kravik {

using detail::fail;

void* _gridPoints(ArrState state, int rows, int cols, float step) {
  detail::Trace trace(state, "_gridPoints");
  if (!detail::checkState(state)) return nullptr;
  if (rows < 0 || cols < 0) return fail(state, "_gridPoints: bad size %d x %d", rows, cols);
  void* m = _newMatrAlign(state, t::XYf, rows, cols, 0);
  if (!m) return nullptr;
  for (int i = 0; i < rows; ++i) {
    XYf* row = matrRow<XYf>(m, i);
    float x = static_cast<float>(i) * step;
    for (int j = 0; j < cols; ++j) row[j] = XYf{x, static_cast<float>(j) * step};
  }
  return m;
}

namespace {

// One source position split into a base pixel, its neighbour step and an 8-bit weight.
struct Tap {
  int r0, c0;
  int dr, dc;  // 0 or 1: the neighbour exists
  int wr, wc;  // 0 … 256
};

inline Tap makeTap(float x, float y, int rows, int cols) {
  float maxR = static_cast<float>(rows - 1), maxC = static_cast<float>(cols - 1);
  if (!(x > 0.0f)) x = 0.0f;  // also catches NaN
  if (x > maxR) x = maxR;
  if (!(y > 0.0f)) y = 0.0f;
  if (y > maxC) y = maxC;
  Tap t;
  t.r0 = static_cast<int>(x);
  t.c0 = static_cast<int>(y);
  t.wr = static_cast<int>(std::lround((x - static_cast<float>(t.r0)) * 256.0f));
  t.wc = static_cast<int>(std::lround((y - static_cast<float>(t.c0)) * 256.0f));
  t.dr = t.r0 + 1 < rows ? 1 : 0;
  t.dc = t.c0 + 1 < cols ? 1 : 0;
  return t;
}

inline int blend(int a, int b, int c, int d, int wr, int wc) {
  int top = a * (256 - wc) + b * wc;
  int bottom = c * (256 - wc) + d * wc;
  return (top * (256 - wr) + bottom * wr + 32768) >> 16;
}

}  // namespace

void* _fastBilInterpolate(ArrState state, const void* image, const void* rowGrid,
                          const void* colGrid, int kind) {
  detail::Trace trace(state, "_fastBilInterpolate");
  if (!detail::checkState(state)) return nullptr;
  if (!detail::checkMatr(state, image, nullptr, "_fastBilInterpolate")) return nullptr;
  TypeDesc type = arrType(image);
  if (type != t::uint8 && type != t::RGB)
    return fail(state, "_fastBilInterpolate: uint8 or RGB image expected, got %s", type->name);
  if (!detail::checkMatr(state, rowGrid, t::Float, "_fastBilInterpolate")) return nullptr;
  if (!detail::checkMatr(state, colGrid, t::Float, "_fastBilInterpolate")) return nullptr;
  int h = arrRows(rowGrid), g = arrCols(rowGrid);
  if (arrRows(colGrid) != h || arrCols(colGrid) != g)
    return fail(state, "_fastBilInterpolate: grids differ in shape");
  if (kind != ipBilinear && kind != ipNearest)
    return fail(state, "_fastBilInterpolate: unknown interpolation kind %d", kind);
  int rows = arrRows(image), cols = arrCols(image);
  if (rows == 0 || cols == 0) return fail(state, "_fastBilInterpolate: empty image");
  void* out = _newMatrAlign(state, type, h, g, 0);
  if (!out) return nullptr;
  for (int i = 0; i < h; ++i) {
    const float* xr = matrRow<float>(rowGrid, i);
    const float* yr = matrRow<float>(colGrid, i);
    if (type == t::uint8) {
      uint8_t* o = matrRow<uint8_t>(out, i);
      for (int j = 0; j < g; ++j) {
        Tap tp = makeTap(xr[j], yr[j], rows, cols);
        if (kind == ipNearest) {
          int r = tp.r0 + (tp.wr >= 128 ? tp.dr : 0), c = tp.c0 + (tp.wc >= 128 ? tp.dc : 0);
          o[j] = matrRow<uint8_t>(image, r)[c];
          continue;
        }
        const uint8_t* p0 = matrRow<uint8_t>(image, tp.r0) + tp.c0;
        const uint8_t* p1 = matrRow<uint8_t>(image, tp.r0 + tp.dr) + tp.c0;
        o[j] = static_cast<uint8_t>(blend(p0[0], p0[tp.dc], p1[0], p1[tp.dc], tp.wr, tp.wc));
      }
    } else {
      RGB* o = matrRow<RGB>(out, i);
      for (int j = 0; j < g; ++j) {
        Tap tp = makeTap(xr[j], yr[j], rows, cols);
        if (kind == ipNearest) {
          int r = tp.r0 + (tp.wr >= 128 ? tp.dr : 0), c = tp.c0 + (tp.wc >= 128 ? tp.dc : 0);
          o[j] = matrRow<RGB>(image, r)[c];
          continue;
        }
        const RGB* p0 = matrRow<RGB>(image, tp.r0) + tp.c0;
        const RGB* p1 = matrRow<RGB>(image, tp.r0 + tp.dr) + tp.c0;
        const RGB &a = p0[0], &b = p0[tp.dc], &c = p1[0], &d = p1[tp.dc];
        o[j] = RGB{static_cast<uint8_t>(blend(a.b, b.b, c.b, d.b, tp.wr, tp.wc)),
                   static_cast<uint8_t>(blend(a.g, b.g, c.g, d.g, tp.wr, tp.wc)),
                   static_cast<uint8_t>(blend(a.r, b.r, c.r, d.r, tp.wr, tp.wc)),
                   static_cast<uint8_t>(blend(a.a, b.a, c.a, d.a, tp.wr, tp.wc))};
      }
    }
  }
  return out;
}

void* _subMatr(ArrState state, const void* m, int x0, int y0, int x1, int y1) {
  detail::Trace trace(state, "_subMatr");
  if (!detail::checkState(state)) return nullptr;
  if (!detail::checkMatr(state, m, nullptr, "_subMatr")) return nullptr;
  if (x0 < 0 || y0 < 0 || x1 > arrRows(m) || y1 > arrCols(m) || x1 <= x0 || y1 <= y0)
    return fail(state, "_subMatr: box (%d,%d)-(%d,%d) outside the %d x %d matrix", x0, y0, x1, y1,
                arrRows(m), arrCols(m));
  TypeDesc type = arrType(m);
  void* out = _newMatrAlign(state, type, x1 - x0, y1 - y0, 0);
  if (!out) return nullptr;
  size_t es = elemSize(m), bytes = static_cast<size_t>(y1 - y0) * es;
  for (int r = x0; r < x1; ++r)
    std::memcpy(matrRow<char>(out, r - x0), matrRow<char>(m, r) + static_cast<size_t>(y0) * es, bytes);
  return out;
}

}  // namespace kravik
