#include "foundation/RegionShapes.h"

#include <cmath>

#include "foundation/VectorAlgebra.h"

namespace zyl {

namespace {

inline float F(double v) { return static_cast<float>(v); }
constexpr double kDegToRad = 0.017453292519943295769;
constexpr double kRadToDeg = 57.295779513082320877;

}  // namespace

XYf LineCenterPoint(const Lin2f& l) { return {F(l.p.x + 0.5 * l.d.x), F(l.p.y + 0.5 * l.d.y)}; }

Lin2f LineFromPointLengthAngle(double x, double y, double length, double angle) {
  double a = angle * kDegToRad;
  return {{F(x), F(y)}, {F(length * std::cos(a)), F(length * std::sin(a))}};
}

Lin2f LineFromCenterLengthAngle(double x, double y, double length, double angle) {
  Lin2f l = LineFromPointLengthAngle(x, y, length, angle);
  l.p = {F(x - 0.5 * l.d.x), F(y - 0.5 * l.d.y)};
  return l;
}

XYfArr LinePointsFromPointLengthAngle(double x, double y, double length, double angle) {
  Lin2f l = LineFromPointLengthAngle(x, y, length, angle);
  return {l.p, AddXYf(l.p, l.d)};
}

XYfArr LinePointsFromCenterLengthAngle(double x, double y, double length, double angle) {
  Lin2f l = LineFromCenterLengthAngle(x, y, length, angle);
  return {l.p, AddXYf(l.p, l.d)};
}

XYfArr RectanglePolygon(double cx, double cy, double xExtent, double yExtent) {
  float x0 = F(cx - xExtent / 2), x1 = F(cx + xExtent / 2);
  float y0 = F(cy - yExtent / 2), y1 = F(cy + yExtent / 2);
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

XYfArr RotatedRectanglePolygon(double cx, double cy, double xExtent, double yExtent, double angle) {
  XYfArr corners = RectanglePolygon(cx, cy, xExtent, yExtent);
  if (angle == 0) return corners;
  M33f m = MulM33f3(TranslationM33f(F(-cx), F(-cy)), RotationM33f(angle * kDegToRad), TranslationM33f(F(cx), F(cy)));
  for (XYf& p : corners) p = TransformXYf(p, m);
  return corners;
}

bool PolygonToRectangle(const XYfArr& points, float& cx, float& cy, float& xExtent, float& yExtent) {
  if (points.size() < 4) return false;
  XYf lo = points[0], hi = points[0];
  for (const XYf& p : points) {
    if (p.x < lo.x) lo.x = p.x;
    if (p.x > hi.x) hi.x = p.x;
    if (p.y < lo.y) lo.y = p.y;
    if (p.y > hi.y) hi.y = p.y;
  }
  float w = F(double(hi.x) - lo.x), h = F(double(hi.y) - lo.y);
  if (w == 0 || h == 0) return false;
  cx = F((double(lo.x) + hi.x) / 2);
  cy = F((double(lo.y) + hi.y) / 2);
  xExtent = w;
  yExtent = h;
  return true;
}

bool PolygonToRotatedRectangle(const XYfArr& points, float& cx, float& cy, float& xExtent, float& yExtent,
                               float& angle) {
  if (points.size() < 4) return false;
  const XYf& p0 = points[0];
  const XYf& p1 = points[1];
  const XYf& p2 = points[2];
  const XYf& p3 = points[3];
  double theta = F(std::atan2(double(p1.y) - p0.y, double(p1.x) - p0.x));
  XYf c = DistXYf(p1, p3) >= DistXYf(p0, p2) ? XYf{F((double(p1.x) + p3.x) / 2), F((double(p1.y) + p3.y) / 2)}
                                            : XYf{F((double(p0.x) + p2.x) / 2), F((double(p0.y) + p2.y) / 2)};
  M33f m = MulM33f(TranslationM33f(-c.x, -c.y), RotationM33f(-theta));
  double mx = 0, my = 0;
  for (int i = 0; i < 4; ++i) {
    XYf q = TransformXYf(points[i], m);
    mx = std::fmax(mx, std::fabs(q.x));
    my = std::fmax(my, std::fabs(q.y));
  }
  float xe = F(2 * mx), ye = F(2 * my);
  if (xe == 0 || ye == 0) return false;
  cx = c.x;
  cy = c.y;
  xExtent = xe;
  yExtent = ye;
  angle = F(theta * kRadToDeg);
  return true;
}

}  // namespace zyl
