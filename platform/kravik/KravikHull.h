// Convex hulls, minimum-area enclosing rectangles and simplification of closed outlines, on
// "XYf" point lists (x the row, y the column).  The array routines answer "int32" index vectors
// into their input where the result is a choice of its points; the plain forms work on memory.
#pragma once

#include <cmath>
#include <vector>

#include "platform/kravik/Kravik.h"

namespace kravik {

// The indices of the convex hull's corners, counter-clockwise in (x, y) (clockwise on screen),
// starting at the smallest point (x, then y), the first not repeated.  A corner whose distance
// from the line through its neighbours on the hull is at most `tolerance` is left out.  Fewer
// than three distinct points give those points.
void convexHullIndices(const XYf* points, int n, double tolerance, std::vector<int>& out);
void* _convexHull2f(ArrState state, const void* points, float tolerance);

// _indexedSubVec (the hull's points from its indices) is in KravikSpace.h.

// The rectangle of least area that holds every point (rotating calipers over the hull): its
// corners c0 … c3 in order around it, c0 → c1 along one side.  False for points without area
// (fewer than three, or all on one line).
bool minAreaRectangle(const XYf* points, int n, XYf corners[4]);
// The same as a new "XYf" vector of the four corners; null with an error for degenerate points.
void* _minEnclosingRectangle2f(ArrState state, const void* points);

// The indices of the points that keep a closed outline within `tolerance` of the original
// (Douglas-Peucker, split first at the two points farthest apart), ascending.  At most two
// points for an outline that lies within the tolerance of one line; all for fewer than three.
void simplifyClosedIndices(const XYf* points, int n, double tolerance, std::vector<int>& out);
// The same as an "int32" index vector.
void* _polygonSimplify2f(ArrState state, const void* polygon, float tolerance);

// The angle of a vector in radians, atan2(y, x).
inline float vecAngle2f(XYf v) { return std::atan2(v.y, v.x); }

}  // namespace kravik
