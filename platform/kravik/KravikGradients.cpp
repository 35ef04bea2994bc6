/*
 * Computes grey-value gradients of 8-bit images in two independent ways. bilGradientU8 answers for
 * a single point by blending the central differences of the four surrounding pixels, and reports
 * unusable input as a zero gradient. _gradientMatr fills a whole matrix: it copies the image into
 * 64-bit sums, smooths them in place and takes 2 × 2 differences, leaving errors in the state.
 */
#include "platform/kravik/KravikGradients.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/kravik/KravikInternal.h"

namespace kravik {

namespace {

// With 10 passes each way the sums reach 255 · 2^20 = 267386880 and a gradient at most twice that,
// 534773760, which still fits the int32 entries of the result. A higher limit has to keep that
// bound.
constexpr int kMaxSmooth = 10;

// The central differences at pixel (r, c), the border repeated.
void CentralAt(const void* m, int rows, int cols, int r, int c, double& gx, double& gy) {
  auto at = [&](int i, int j) {
    // Needs at least one row and one column, which the caller checks. In a one-row image both
    // neighbours clamp to the same row, so gx is 0.
    i = std::clamp(i, 0, rows - 1);
    j = std::clamp(j, 0, cols - 1);
    return static_cast<double>(matrRow<uint8_t>(m, i)[j]);
  };
  gx = at(r + 1, c) - at(r - 1, c);
  gy = at(r, c + 1) - at(r, c - 1);
}

}  // namespace

XYf bilGradientU8(const void* image, float x, float y) {
  if (!isMatr(image) || arrType(image) != t::uint8) return {0, 0};
  const int rows = arrRows(image), cols = arrCols(image);
  if (rows <= 0 || cols <= 0 || !std::isfinite(x) || !std::isfinite(y)) return {0, 0};
  const double fx = std::floor(x), fy = std::floor(y);
  const double ax = x - fx, ay = y - fy;
  // Clamped while still a double, because converting a value outside the range of int is
  // undefined.
  const int r = static_cast<int>(std::clamp(fx, -1.0, static_cast<double>(rows)));
  const int c = static_cast<int>(std::clamp(fy, -1.0, static_cast<double>(cols)));
  double gx = 0, gy = 0;
  // Weights of the pixels (r, c), (r, c + 1), (r + 1, c) and (r + 1, c + 1), summing to 1. At
  // (2.25, 3.5) they are 0.375, 0.375, 0.125 and 0.125; at a pixel centre only the first is not 0.
  const double w[4] = {(1 - ax) * (1 - ay), (1 - ax) * ay, ax * (1 - ay), ax * ay};
  const int dr[4] = {0, 0, 1, 1}, dc[4] = {0, 1, 0, 1};
  for (int k = 0; k < 4; ++k) {
    if (w[k] == 0) continue;
    double u, v;
    CentralAt(image, rows, cols, r + dr[k], c + dc[k], u, v);
    gx += w[k] * u;
    gy += w[k] * v;
  }
  return {static_cast<float>(gx), static_cast<float>(gy)};
}

void* _gradientMatr(ArrState state, const void* image, XYi kernel, XYi smooth, XYf* offset, float* factor) {
  detail::Trace trace(state, "_gradientMatr");
  if (!detail::checkMatr(state, image, t::uint8, "_gradientMatr")) return nullptr;
  if (kernel.x != 2 || kernel.y != 2) return detail::fail(state, "_gradientMatr: kernel (%d, %d) not supported", kernel.x, kernel.y);
  if (smooth.x < 0 || smooth.y < 0 || smooth.x > kMaxSmooth || smooth.y > kMaxSmooth)
    return detail::fail(state, "_gradientMatr: smoothing (%d, %d) outside 0 ... %d", smooth.x, smooth.y, kMaxSmooth);
  const int rows = arrRows(image), cols = arrCols(image);
  void* out = _newMatrAlign(state, t::XYi, rows, cols, 0);
  if (!out) return nullptr;
  // Gives the entries without a full window their (0, 0); the loops below write only the others.
  _setArr(state, out, 0);
  // the smoothed image, shrinking by one row (column) per pass
  const int hr = rows - smooth.x, hc = cols - smooth.y;
  // An image too small for one 2 × 2 window keeps the zero matrix, and offset and factor are still
  // set.
  if (hr >= 2 && hc >= 2) {
    std::vector<int64_t> s(static_cast<size_t>(rows) * cols);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) s[static_cast<size_t>(r) * cols + c] = matrRow<uint8_t>(image, r)[c];
    int nr = rows, nc = cols;
    // Rows must run upwards: row r + 1 then still holds its value from the previous pass when it
    // is added. The last row has no partner and drops out, so a column 10, 20, 40 becomes 30, 60.
    // The stride stays cols although the used area shrinks.
    for (int p = 0; p < smooth.x; ++p, --nr)
      for (int r = 0; r + 1 < nr; ++r)
        for (int c = 0; c < nc; ++c) s[static_cast<size_t>(r) * cols + c] += s[static_cast<size_t>(r + 1) * cols + c];
    for (int p = 0; p < smooth.y; ++p, --nc)
      for (int r = 0; r < nr; ++r)
        for (int c = 0; c + 1 < nc; ++c) s[static_cast<size_t>(r) * cols + c] += s[static_cast<size_t>(r) * cols + c + 1];
    auto at = [&](int r, int c) { return s[static_cast<size_t>(r) * cols + c]; };
    for (int r = 0; r + 1 < nr; ++r) {
      XYi* row = matrRow<XYi>(out, r);
      for (int c = 0; c + 1 < nc; ++c) {
        const int64_t gx = at(r + 1, c) + at(r + 1, c + 1) - at(r, c) - at(r, c + 1);
        const int64_t gy = at(r, c + 1) + at(r + 1, c + 1) - at(r, c) - at(r + 1, c);
        row[c] = {static_cast<int32_t>(gx), static_cast<int32_t>(gy)};
      }
    }
  }
  // Half the extent of the window: it spans smooth + 2 pixels, so its centre lies (smooth + 1) / 2
  // after its first pixel.
  if (offset) *offset = {0.5f * static_cast<float>(smooth.x + 1), 0.5f * static_cast<float>(smooth.y + 1)};
  // Each pass doubles the response and the 2 × 2 difference doubles it once more. For smooth (1,
  // 1) a unit ramp gives 8, and the factor is 8² = 64.
  if (factor) *factor = static_cast<float>(std::ldexp(1.0, 2 * (smooth.x + smooth.y + 1)));
  return out;
}

}  // namespace kravik
