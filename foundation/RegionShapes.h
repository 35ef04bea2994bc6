// Region shapes as point lists: lines by point or centre, length and angle; rectangles by
// centre and extents, optionally rotated; and point lists read back into those parameters.
// Image coordinates (x = row, y = column); angles in degrees.
#pragma once

#include "foundation/ArrBinding.h"

namespace zyl {

// p + d/2.
XYf LineCenterPoint(const Lin2f& l);
// Start (x, y), d = length·(cos a, sin a).
Lin2f LineFromPointLengthAngle(double x, double y, double length, double angle);
// The same line with (x, y) its midpoint.
Lin2f LineFromCenterLengthAngle(double x, double y, double length, double angle);
// Start and end of the lines above.
XYfArr LinePointsFromPointLengthAngle(double x, double y, double length, double angle);
XYfArr LinePointsFromCenterLengthAngle(double x, double y, double length, double angle);
// Corners (cx − xe/2, cy − ye/2), (cx + xe/2, cy − ye/2), (cx + xe/2, cy + ye/2),
// (cx − xe/2, cy + ye/2).
XYfArr RectanglePolygon(double cx, double cy, double xExtent, double yExtent);
// Those corners rotated about the centre.
XYfArr RotatedRectanglePolygon(double cx, double cy, double xExtent, double yExtent, double angle);
// The bounding box of at least four points; false (outputs untouched) for fewer points or a
// box without width in x or y.
bool PolygonToRectangle(const XYfArr& points, float& cx, float& cy, float& xExtent, float& yExtent);
// The rotated rectangle of the first four points read as RotatedRectanglePolygon corners:
// angle of the first edge, centre of the longer diagonal, extents enclosing the corners;
// false (outputs untouched) for fewer points or a zero extent.
bool PolygonToRotatedRectangle(const XYfArr& points, float& cx, float& cy, float& xExtent, float& yExtent,
                               float& angle);

}  // namespace zyl
