/*
 * Cuts paths to a box and samples images along them, with a wrapper for stepping along a path.
 * Clipping takes the segments in order and joins the inside parts into pieces for as long as the
 * path stays in the box. Wide sampling lays a row of points across the path at each of its points,
 * interpolates all of them in one call and averages each row. Paths that need no averaging take
 * shorter routes meant to give the same values.
 */
#include "platform/kravik/KravikPaths.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <emmintrin.h>
#define ZYL_PATHS_SSE2 1
#endif

#include "platform/kravik/KravikEdgeMatch.h"
#include "platform/kravik/KravikEdges.h"
#include "platform/kravik/KravikInternal.h"

namespace kravik {

namespace {

// Every coordinate finite, as std::isfinite tells it (exponent bits not all set).
bool allFinite(const XYf* p, int n) {
  const float* f = &p->x;
  const int m = 2 * n;
  int i = 0;
#if ZYL_PATHS_SSE2
  const __m128i e = _mm_set1_epi32(0x7f800000);
  // Takes four points a round, leaving the rest to the plain loop: 5 points are 10 floats, of
  // which 8 go here and 2 below. Infinity and NaN alone have all the exponent bits set.
  for (; i + 8 <= m; i += 8) {
    const __m128i a = _mm_and_si128(_mm_castps_si128(_mm_loadu_ps(f + i)), e);
    const __m128i b = _mm_and_si128(_mm_castps_si128(_mm_loadu_ps(f + i + 4)), e);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi32(a, e), _mm_cmpeq_epi32(b, e)))) return false;
  }
#endif
  for (; i < m; ++i)
    if ((std::bit_cast<uint32_t>(f[i]) & 0x7f800000u) == 0x7f800000u) return false;
  return true;
}

// Liang-Barsky: the part [t0, t1] of a + t·(b − a), t in [0, 1], inside the box; false when
// none is.
bool ClipSegment(XYf a, XYf b, float x0, float y0, float x1, float y1, double& t0, double& t1) {
  const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  // A negative p means the segment enters across that side and can raise t0; a positive one means
  // it leaves and can lower t1. From (-1,2) to (3,2) in the box 0..4, the first side gives -1 / -4
  // = 0.25, so the kept part starts at x = 0.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {static_cast<double>(a.x) - x0, static_cast<double>(x1) - a.x, static_cast<double>(a.y) - y0,
                       static_cast<double>(y1) - a.y};
  t0 = 0, t1 = 1;
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      // Parallel to this side: q below 0 lies outside, while q of 0 is on the border and counts as
      // inside.
      if (q[k] < 0) return false;
      continue;
    }
    const double r = q[k] / p[k];
    if (p[k] < 0)
      t0 = std::max(t0, r);
    else
      t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  return true;
}

XYf At(XYf a, XYf b, double t) {
  return {static_cast<float>(a.x + t * (static_cast<double>(b.x) - a.x)),
          static_cast<float>(a.y + t * (static_cast<double>(b.y) - a.y))};
}

double Length(const std::vector<XYf>& piece) {
  double s = 0;
  for (size_t i = 1; i < piece.size(); ++i) s += std::hypot(piece[i].x - piece[i - 1].x, piece[i].y - piece[i - 1].y);
  return s;
}

}  // namespace

void* _clipPaths2f(ArrState state, const void* path, float x0, float y0, float x1, float y1) {
  detail::Trace trace(state, "_clipPaths2f");
  if (!detail::checkVec(state, path, t::XYf, "_clipPaths2f")) return nullptr;
  // The negated comparisons also refuse NaN bounds; a box of zero width or height is accepted.
  if (!(x0 <= x1) || !(y0 <= y1)) return detail::fail(state, "_clipPaths2f: empty box");
  const XYf* p = vecData<XYf>(path);
  const int n = vecLen(path);
  std::vector<std::vector<XYf>> pieces;
  std::vector<XYf> cur;
  auto close = [&] {
    // Drops pieces without length, such as a path that only touches a corner of the box.
    if (cur.size() >= 2 && Length(cur) > 0) pieces.push_back(cur);
    cur.clear();
  };
  for (int i = 0; i + 1 < n; ++i) {
    double t0, t1;
    if (!ClipSegment(p[i], p[i + 1], x0, y0, x1, y1, t0, t1)) {
      close();
      continue;
    }
    if (t0 > 0) close();
    // Within a running piece the segment's start is already there as the last point, so only a new
    // piece adds it.
    if (cur.empty()) cur.push_back(At(p[i], p[i + 1], t0));
    cur.push_back(At(p[i], p[i + 1], t1));
    if (t1 < 1) close();
  }
  close();
  const int np = static_cast<int>(pieces.size());
  void* out = _newVecAlign(state, t::arr, np, np, 0);
  if (!out) return nullptr;
  for (int k = 0; k < np; ++k) {
    const int m = static_cast<int>(pieces[static_cast<size_t>(k)].size());
    void* v = _newVecAlign(state, t::XYf, m, m, 0);
    if (!v) return nullptr;
    std::copy(pieces[static_cast<size_t>(k)].begin(), pieces[static_cast<size_t>(k)].end(), vecData<XYf>(v));
    static_cast<void**>(out)[k] = v;
  }
  return out;
}

void* _stepPath2f(ArrState state, const void* path, int n) {
  detail::Trace trace(state, "_stepPath2f");
  return stepPathPoints2f(state, path, n);
}

void* _bilInterpolateWidePath2f(ArrState state, const void* image, const void* path, int width) {
  detail::Trace trace(state, "_bilInterpolateWidePath2f");
  if (!detail::checkVec(state, path, t::XYf, "_bilInterpolateWidePath2f")) return nullptr;
  if (!isMatr(image) || (arrType(image) != t::uint8 && arrType(image) != t::Float))
    return detail::fail(state, "_bilInterpolateWidePath2f: no \"uint8\" or \"float\" image");
  const XYf* p = vecData<XYf>(path);
  const int n = vecLen(path);
  const int w = std::max(1, width);
  auto finite = [](XYf q) { return std::isfinite(q.x) && std::isfinite(q.y); };
  // one sample across a wholly finite path: the samples at the path's points themselves (a
  // path with a point that is not finite goes point by point below)
  if (w == 1 && allFinite(p, n)) return _bilInterpolate(state, image, path);
  void* pts = _newVecAlign(state, t::XYf, n * w, n * w, 0);
  if (!pts) return nullptr;
  XYf* samples = vecData<XYf>(pts);
  for (int i = 0; i < n; ++i) {
    const XYf a = p[std::max(0, i - 1)], b = p[std::min(n - 1, i + 1)];
    // one sample across: the point itself (at offset 0 a finite normal moves it by a zero)
    if (w == 1 && finite(a) && finite(b) && finite(p[i])) {
      // Neighbours must be finite too: otherwise the general formula multiplies offset 0 by an
      // infinity or NaN and the sample becomes NaN, which this shortcut would hide.
      samples[i] = p[i];
      continue;
    }
    // The direction comes from the points on either side, or from the point itself at an end. If
    // they coincide it stays (0,0), and all w samples fall on the point.
    double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    const double len = std::hypot(dx, dy);
    if (len > 0) dx /= len, dy /= len;
    for (int k = 0; k < w; ++k) {
      // Offsets are centred and one unit apart: -1, 0, 1 for w = 3 and -0.5, 0.5 for w = 2. They
      // run along the normal (-dy, dx), so a path along x is sampled along y.
      const double o = k - (w - 1) * 0.5;
      samples[static_cast<size_t>(i) * w + k] = {static_cast<float>(p[i].x - o * dy), static_cast<float>(p[i].y + o * dx)};
    }
  }
  void* values = _bilInterpolate(state, image, pts);
  _delArr(state, pts);
  if (!values) return nullptr;
  void* out = _newVecAlign(state, t::Float, n, n, 0);
  if (!out) return nullptr;
  const float* v = vecData<float>(values);
  if (w == 1) {
    std::copy(v, v + n, vecData<float>(out));  // a mean of one value is the value
    _delArr(state, values);
    return out;
  }
  for (int i = 0; i < n; ++i) {
    double s = 0;
    for (int k = 0; k < w; ++k) s += v[static_cast<size_t>(i) * w + k];
    vecData<float>(out)[i] = static_cast<float>(s / w);
  }
  _delArr(state, values);
  return out;
}

}  // namespace kravik
