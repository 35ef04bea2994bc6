// Pieces of the segmentors' candidate searches: random draws below a 64-bit bound, the
// meeting point of two gradient lines, and the pruning of weaker gradients beside stronger
// ones.
#pragma once

#include <cstdint>

#include "foundation/ArrBinding.h"

namespace zyl::segment {

// A uniform random integer in 0 … n − 1 from the state's generator (0 for n ≤ 1).
int64_t RandomBelow(ArrState state, int64_t n);

// The point where the lines through a.p along a.d and b.p along b.d meet; false when the
// determinant of the directions is below 0.1 in magnitude (nearly parallel gradients).
bool IntersectGradientLines(const Lin2f& a, const Lin2f& b, XYf& q);

// A copy of the "XYi" gradient matrix in which, around every pixel of the box whose squared
// magnitude m exceeds `threshold`, the neighbours within `distance` (rows and columns) that
// point the same way (dot product u > 0), are weaker (n < fraction²·m) and differ in
// direction by less than `angle` radians (u² > m·n·cos²(angle)) are set to (0, 0).
void* PruneGradients(ArrState state, void* gradients, const Box2i& box, double threshold, int distance,
                     double fraction, double angle);

}  // namespace zyl::segment
