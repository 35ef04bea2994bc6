// Cylinder and sphere fits to the points of a cloud (or of a subset of runs): least squares
// from a guess, RANSAC, and the exhaustive fit that alternates the two.  Every entry point
// takes the caller's array state first and answers null on success, else an error text.
//
// Least squares (FitCylinder_7, FitSphere, and inside the exhaustive fits) minimises the sum
// of squared distances of the points from the surface with the chosen minimiser
// (PlenumoMinimise.h: 10, 20, 21, 22, 30, 31); it answers the mean square distance.  A
// cylinder's radius stays within the band nominal ± tolerance (never below 0; a tolerance of
// 0 holds it at the nominal radius; a negative one is refused); FitSphere's radius is free.
//
// RANSAC draws `count` samples (its generator restarts from a fixed seed, so the same input
// gives the same answer): a point and partners whose distance from it lies within [minDist,
// maxDist].  A cylinder comes from two points and their normals (from the 12 nearest points
// by principal components): the axis along n1 × n2, the centre where the normals' lines meet
// in the plane across it; a sphere from four points.  A candidate counts when its radius lies
// in the band (a tolerance of 0 sets it to the nominal radius); the one with the most points
// within `epsilon` of its surface wins (the lower sum of distances on a tie).
//
// The exhaustive fits run RANSAC, then up to `iterations` times the least squares fit over
// the points within epsilon of the last surface, taking those points again from the new one,
// until they no longer change; they answer the mean square distance of those points and
// their runs.
//
// A cylinder's axis runs from p + t0·d to p + t1·d over the fitted points' extent; answers
// have t0 = 0 and |d| = 1.
#pragma once

#include <cstdint>

#include "platform/plenumo/PlenumoPoints.h"

namespace zyl::plenumo {

struct TCylinder {
  XYZf p, d;
  float r, t0, t1;
};
static_assert(sizeof(TCylinder) == 36, "a cylinder is nine floats");
using kravik::Cir3f;

// Distance of a point from the cylinder's surface (infinite axis), signed: outside positive.
double CylinderResidual(const TCylinder& c, const XYZf& q);
double SphereResidual(const Cir3f& s, const XYZf& q);

const char* FitCylinder_7(ArrState state, const void* points, const void* subset, const TCylinder* guess,
                          float nominalRadius, float radiusTolerance, int32_t method, float* meanSquare,
                          TCylinder* out);
const char* CylinderRANSAC(ArrState state, const void* points, const void* subset, int32_t count, float minDist,
                           float maxDist, float nominalRadius, float radiusTolerance, float epsilon, TCylinder* out);
// inlierRuns receives an "XYZi" vector kept in the state (the caller frees it).
const char* FitCylinder2(ArrState state, const void* points, const void* subset, int32_t method, int32_t iterations,
                         int32_t count, float minDist, float maxDist, float nominalRadius, float radiusTolerance,
                         float epsilon, float* meanSquare, void** inlierRuns, TCylinder* out);

const char* FitSphere(ArrState state, const void* points, const void* subset, const Cir3f* guess, int32_t method,
                      float* meanSquare, Cir3f* out);
const char* SphereRANSAC(ArrState state, const void* points, const void* subset, int32_t count, float minDist,
                         float maxDist, float nominalRadius, float radiusTolerance, float epsilon, Cir3f* out);
const char* FitSphere2(ArrState state, const void* points, const void* subset, int32_t method, int32_t iterations,
                       int32_t count, float minDist, float maxDist, float nominalRadius, float radiusTolerance,
                       float epsilon, float* meanSquare, void** inlierRuns, Cir3f* out);

// Unit normals of points from their k nearest neighbours (principal components), oriented
// towards +z of the points' frame where they have a z component (else arbitrarily).
void PointNormals(const TKdTree& tree, int k, std::vector<XYZf>& normals);

}  // namespace zyl::plenumo
