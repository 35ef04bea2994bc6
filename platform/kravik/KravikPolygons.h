// Measures and edits of closed polygons ("XYf" vectors, x the row, y the column) and index
// sorting.
#pragma once

#include "platform/kravik/Kravik.h"

namespace kravik {

// Signed area (negative for a polygon clockwise on screen, rows down and columns right);
// 0 for fewer than three points or a non-polygon.
double _polygonArea2f(ArrState state, const void* polygon);
// Length of the closed outline.
double _polygonPerimeter2f(ArrState state, const void* polygon);
// Centre of gravity of the enclosed area (the mean of the points for a polygon without
// area); false for fewer than three points.
bool _polygonCenterOfGravity2f(ArrState state, const void* polygon, XYf* center);
// Principal axes of the enclosed area: the full axis lengths of the ellipse with the same
// second moments (major >= minor) and the major axis direction in radians from the x (row)
// axis; centre and area come with them.  False for a polygon without area.
bool _polygonAxes2f(ArrState state, const void* polygon, XYf* center, double* area, double* major, double* minor,
                    double* angle);
// A new polygon, each point the mean of itself and its `factor` neighbours on each side
// (cyclic); factor 0 (or fewer than three points) gives an unchanged copy.
void* _polygonSmooth(ArrState state, const void* polygon, int factor);
// Bounding box of the points (zeros for an empty polygon).
Box2f _polygonBox2f(ArrState state, const void* polygon);
// The polygon clipped to the box [xmin, xmax] × [ymin, ymax] (Sutherland-Hodgman); an
// empty vector when nothing is left.
void* _clipPolygon2f(ArrState state, const void* polygon, float xmin, float ymin, float xmax, float ymax);
// A regular polygon of n corners on the unit circle, the first at (1, 0).
void* _regularPolygon2f(ArrState state, int corners);
// The indices (an "int32" vector) that sort a "float" vector ascending; equal values keep
// their order.
void* _indSortVec(ArrState state, const void* values);

}  // namespace kravik
