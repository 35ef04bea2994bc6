// Analyses of ordered and unordered clouds: principal components, connected pieces of an
// ordered cloud, and surface normals of an ordered cloud.  Entry points take the caller's
// array state first and answer null on success, else an error text; arrays they answer are
// allocated in that state and kept (the caller frees them).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/plenumo/PlenumoPoints.h"

namespace zyl::plenumo {

// The centroid of the points (or of the subset's), their three principal directions (unit,
// `directions[0..2]`) and the variances along them (`values[0..2]`, the covariance's
// eigenvalues with divisor N), largest first.  Each of the first two directions has its
// largest component positive; the third is their cross product.  Needs one point (one
// point gives variances 0 and the axes).
const char* FindPrincipalComponents(ArrState state, const void* points, const void* subset, XYZf* centre,
                                    XYZf* directions, float* values);

// Connected pieces of an ordered cloud (a matrix) among its points in the runs (every point
// when null): two points are joined when they are 4-neighbours in the grid (left, right,
// above, below) and closer than `threshold` in 3D.  `labels` receives an "int" matrix of the
// cloud's shape: pieces of minSize … maxSize points (both inclusive) are numbered 1, 2, … by
// size, the largest first (the one met first in row order on a tie); −1 marks a piece below
// minSize, −2 one above maxSize, 0 a point outside the runs or not finite.  `count` is the
// number of numbered pieces.
const char* LabelConnectedComponents(ArrState state, const void* cloud, const void* runs, float threshold,
                                     int32_t minSize, int32_t maxSize, void** labels, int32_t* count);

// Normals of an ordered cloud's points in the runs (every point when null), from the
// principal components of the finite in-run points of the size × size grid window around
// each (an even size takes the next odd one; at least 3 points spanning a plane).  Each
// normal is oriented along (row tangent) × (column tangent) of the grid at its point (each
// tangent to the nearer of the point's two grid neighbours) — for a camera whose columns run
// along x and rows along y, looking along +z, towards the camera — so orientation survives
// any rigid move of the cloud; where the grid gives no tangents, it faces the origin.  A
// window across a depth jump mixes both surfaces, as any fixed neighbourhood does.  `outPoints` and `outNormals` receive "XYZf" vectors of the points that
// got a normal, row by row, and their unit normals.
const char* CalculateNormals(ArrState state, const void* cloud, const void* runs, int32_t size, void** outPoints,
                             void** outNormals);

// The same for the points of a row-major mask of an ordered cloud's shape (marking finite
// points only): `normals` and `has` in the mask's layout.
void GridNormals(const void* cloud, const std::vector<uint8_t>& mask, int size, std::vector<XYZf>& normals,
                 std::vector<uint8_t>& has);
// The mask of an ordered cloud's finite points in the runs (every point when null).
const char* RunMask(const void* cloud, const void* runs, int& rows, int& cols, std::vector<uint8_t>& mask);

}  // namespace zyl::plenumo
