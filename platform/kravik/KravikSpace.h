// 3D routines of the array library: the closest points of two lines, the least-squares plane
// of a point set, subsets of vectors by index, and the state's pseudo-random generator (integers and doubles).
// Points are "XYZf"; sums run in double and results are rounded to 32 bits.
#pragma once

#include <cstdint>

#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikRecords.h"

namespace kravik {

// The shortest connection of two lines a = pa + s·va and b = pb + t·vb.  Answers how far the
// lines are from parallel: the sine of the angle between their directions (0 for parallel
// lines or a zero direction; callers take at most 0.001 as no intersection).  When the answer
// is above 0, `params` holds (s, t) and `segment` runs from pa + s·va on a to pb + t·vb on b;
// otherwise both are untouched.
float _linIntersectLin3f(ArrState state, const Lin3f& a, const Lin3f& b, XYf& params, Lin3f& segment);

// The least-squares plane of an "XYZf" vector of at least three points: the unit normal of
// least spread through the centroid, oriented so that d ≤ 0 (for d = 0 the last non-zero
// normal component is positive).  `rms` receives the root mean square distance of the
// points from it.  Fewer than three points, or points that are not finite: the zero plane
// with the error in the state.
XYZWf pascal__fitPlane(ArrState state, const void* points, float& rms);

// A new vector of the vector's elements at the positions of the index vector ("int" or
// "uint"), in index order.  An index outside the vector: null with the error in the state.
void* _indexedSubVec(ArrState state, const void* vec, const void* indices);

// Restarts the state's pseudo-random generator from the seed.
void _setRandSeed(ArrState state, int32_t seed);
// The next pseudo-random integer in 0 … n − 1 (0 for n ≤ 1).
int32_t _randomu(ArrState state, int32_t n);
// The next pseudo-random number in [0, 1), from the same sequence.
double _randomd(ArrState state);

}  // namespace kravik
