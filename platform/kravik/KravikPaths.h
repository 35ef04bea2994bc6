// Open polylines ("XYf" paths, x the row, y the column): their pieces inside a box, points
// stepped evenly along them, and grey profiles sampled along them across a band.  Results are
// allocated in the state's open scope; errors are left in the state.
#pragma once

#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikRecords.h"

namespace kravik {

// The pieces of the path that lie inside the box [x0, x1] × [y0, y1], in path order: an "arr"
// vector of "XYf" paths, each of at least two points (a piece that only touches the box is
// left out); the path may leave the box and come back, giving several pieces.  Null (error)
// for a non-"XYf" vector or an empty box.
void* _clipPaths2f(ArrState state, const void* path, float x0, float y0, float x1, float y1);

// n points evenly spaced by arc length along the path, both ends included: an "XYf" vector.
// n = 1 gives the start point.  Null (error) for fewer than two distinct points or n < 1.
void* _stepPath2f(ArrState state, const void* path, int n);

// The grey values of a "uint8" or "float" image at the path's points, each the mean of
// `width` bilinear samples one pixel apart across the path (centred on the point; width 1
// or less: the point alone).  Across is the normal of the path's direction there (the chord
// of the point's neighbours; the end segment at the ends).  A "float" vector of the path's
// length; null (error) for bad arguments.
void* _bilInterpolateWidePath2f(ArrState state, const void* image, const void* path, int width);

}  // namespace kravik
