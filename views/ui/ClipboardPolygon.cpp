/*
 * Works out, in double precision, where a point lies relative to a sequence of points. InsertIndex
 * asks NearestSegment first, then weighs the two ends of the sequence, and falls back on
 * NearestPoint when p projects onto no segment.
 */
#include "views/ui/ClipboardPolygon.h"

#include <cmath>

namespace zyl {

namespace {

double Dist(XYf a, XYf b) { return std::hypot(double(a.x) - b.x, double(a.y) - b.y); }

// Projection parameter of p on the line a + t·d (0 for a zero direction).
double Param(XYf a, XYf d, XYf p) {
  const double dd = double(d.x) * d.x + double(d.y) * d.y;
  if (dd == 0) return 0;
  return ((double(p.x) - a.x) * d.x + (double(p.y) - a.y) * d.y) / dd;
}

}  // namespace

int NearestPoint(const XYfArr& points, XYf p) {
  int best = -1;
  double bd = 0;
  for (int i = 0; i < static_cast<int>(points.size()); ++i) {
    const double d = Dist(points[i], p);
    if (best < 0 || d < bd) {
      best = i;
      bd = d;
    }
  }
  return best;
}

bool SegmentDistance(XYf a, XYf b, XYf p, double& distance) {
  const XYf d{b.x - a.x, b.y - a.y};
  const double t = Param(a, d, p);
  if (t < 0 || t > 1) return false;
  distance = std::hypot(a.x + t * d.x - p.x, a.y + t * d.y - p.y);
  return true;
}

int NearestSegment(const XYfArr& points, XYf p, bool closed) {
  const int n = static_cast<int>(points.size());
  int best = -1;
  double bd = 0, d = 0;
  for (int i = 0; i + 1 < n; ++i)
    if (SegmentDistance(points[i], points[i + 1], p, d) && (best < 0 || d < bd)) {
      best = i;
      bd = d;
    }
  if (closed && n > 0 && SegmentDistance(points[n - 1], points[0], p, d) && (best < 0 || d < bd))
    best = n - 1;
  return best;
}

// An end beats the nearest segment when p lies beyond it (parameter above 1, outwards along the
// end segment) and is closer to it. With (0,0), (10,0), (10,8), (-6,8) and p = (-2,0), segment 2
// is 8 away, but p is at parameter 1.2 past point 0 and only 2 away from it, so the result is -1.
int InsertIndex(const XYfArr& points, XYf p, bool closed) {
  const int n = static_cast<int>(points.size());
  if (n == 0) return -1;
  const int h = n - 1;
  const int i = NearestSegment(points, p, closed);
  if (i >= 0 && i < h) {
    double d = 0;
    SegmentDistance(points[i], points[i + 1], p, d);
    const XYf p0 = points[0], p1 = points[1], ph = points[h], ph1 = points[h - 1];
    const double tf = Param(p1, {p0.x - p1.x, p0.y - p1.y}, p);
    const double tl = Param(ph1, {ph.x - ph1.x, ph.y - ph1.y}, p);
    const double df = Dist(p, p0), dl = Dist(p, ph);
    if (tf > 1 && tl > 1 && (df < d || dl < d)) return df >= dl ? h : -1;
    if (tf > 1 && df < d) return -1;
    if (tl > 1 && dl < d) return h;
    return i;
  }
  // Only the closing segment has this index; its new point goes behind the last one.
  if (i == h) return h;
  return NearestPoint(points, p) > 0 ? h : -1;
}

void DeletePointAt(XYfArr& points, int index) {
  if (index >= 0 && index < static_cast<int>(points.size())) points.erase(points.begin() + index);
}

void InsertPointAt(XYfArr& points, int index, XYf p) {
  if (index >= 0 && index <= static_cast<int>(points.size())) points.insert(points.begin() + index, p);
}

}  // namespace zyl
