/*
 * Supplies random draws, line intersection and gradient thinning for searches that work on image
 * gradients. The three functions share no data of their own; PruneGradients leaves its input
 * untouched and returns a new matrix, or null when that cannot be made.
 */
#include "tools/segment/SegmentSearch.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/LinesPlanes.h"
#include "platform/kravik/KravikSpace.h"

namespace zyl::segment {

int64_t RandomBelow(ArrState state, int64_t n) {
  if (n <= 1) return 0;
  if (n <= std::numeric_limits<int32_t>::max()) return kravik::_randomu(state, static_cast<int32_t>(n));
  // The scaled draw can round up to n, hence the cap at n − 1.
  return std::min(n - 1, static_cast<int64_t>(kravik::_randomd(state) * static_cast<double>(n)));
}

bool IntersectGradientLines(const Lin2f& a, const Lin2f& b, XYf& q) {
  XYf ts{0, 0};
  const float det = IntersectLin2f(a, b, ts);
  // Written as a negated comparison so that a NaN determinant is refused too.
  if (!(std::fabs(det) >= 0.1f)) return false;
  q = PointOnLin2f(a, ts.x);
  return std::isfinite(q.x) && std::isfinite(q.y);
}

void* PruneGradients(ArrState state, void* gradients, const Box2i& box, double threshold, int distance,
                     double fraction, double angle) {
  void* out = kravik::_cloneArr(state, gradients);
  if (!out) return nullptr;
  kravik::_copyArrData(state, gradients, out);
  const int rows = kravik::arrRows(gradients), cols = kravik::arrCols(gradients);
  const int X0 = box.min.x, Y0 = box.min.y, X1 = box.max.x, Y1 = box.max.y;
  const double f2 = fraction * fraction, c2 = std::cos(angle) * std::cos(angle);
  auto in = [&](int r, int c) { return r >= 0 && r < rows && c >= 0 && c < cols; };
  auto sq = [](const XYi& g) { return static_cast<double>(g.x) * g.x + static_cast<double>(g.y) * g.y; };
  int i = X0;
  do {
    int j = Y0;
    do {
      // The do loops run once even for an empty box, so each index pair is checked.
      if (in(i, j)) {
        const XYi gi = kravik::matrRow<XYi>(gradients, i)[j];
        const double m = sq(gi);
        if (m > threshold) {
          int k = std::max(i - distance, X0);
          do {
            int l = std::max(j - distance, Y0);
            do {
              if (in(k, l)) {
                const XYi gk = kravik::matrRow<XYi>(gradients, k)[l];
                const double n = sq(gk);
                const double u = static_cast<double>(gi.x) * gk.x + static_cast<double>(gi.y) * gk.y;
                // Squares spare roots and arccosines but lose the sign, hence u > 0. With gi (10,
                // 0), gk (4, 1), fraction 0.5 and 20 degrees, n 17 < 25 and u² 1600 > 1501, so gk
                // is cleared. Only the copy is written, so the scan order does not matter.
                if (u > 0 && n < f2 * m && u * u > m * n * c2) kravik::matrRow<XYi>(out, k)[l] = {0, 0};
              }
              ++l;
            } while (l < std::min(j + distance, Y1 - 2));
            ++k;
          } while (k < std::min(i + distance, X1 - 2));
        }
      }
      ++j;
    } while (j < Y1 - 1);
    ++i;
  } while (i < X1 - 1);
  return out;
}

}  // namespace zyl::segment
