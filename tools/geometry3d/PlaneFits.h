// Plane fits to "XYZf" point vectors: a RANSAC search with acceptance limits, least squares
// with an optional second pass without far points, and the plane through three points.
//
// Each fit answers one array tree allocated in the caller's open scope of the given state
// (freed with that scope; the fit's temporaries are freed before it returns), or null when
// no plane results.  The tree
// is an "arr" vector of tagged children, found by name:
//   "planes"    XYZWf, 1   the plane (a, b, c, d): a·x + b·y + c·z + d = 0, unit normal
//   "RMS"       float, 1   RMS distance of the fitted points from it
//   "fittedIdx" arr, 1     one "uint" vector: the indices of the fitted points, ascending
//   "sortIdx"   uint, 1    0: the position of the plane in "planes"
// The RANSAC search adds "nOK", "nBad", "nBetter" (int), "bestWeight", "deltaWeight",
// "originDist", "pointDist" and "angleDeviation" (float); ReadPlaneFit collects them.
// No fit writes a message: every failure is a null answer for the caller to word.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/ArrBinding.h"
#include "foundation/VectorAlgebra.h"

namespace zyl {

// The acceptance limits of a RANSAC search.  Distances are |a·x + b·y + c·z + d|; the angle
// is that between the plane's normal (its sign counts) and Direction, in degrees.  Equal
// values pass every limit.
struct TPlaneCandidateTest {
  bool UseMinOriginDist = false, UseMaxOriginDist = false;
  bool UseMinPointDist = false, UseMaxPointDist = false;
  bool UseDirection = false;
  float MinOriginDist = 0, MaxOriginDist = 0, MinPointDist = 0, MaxPointDist = 0;
  float MaxAngleDeviation = 0;
  XYZf Origin{0, 0, 0};
  XYZf Point{0, 0, 0};
  XYZf Direction{0, 0, 1};  // any length
};

// The measures of the test for a plane taken as normalised.
struct TPlaneMeasures {
  float OriginDist = 0, PointDist = 0, AngleDeviation = 0;
};
TPlaneMeasures MeasurePlane(XYZWf plane, const TPlaneCandidateTest& test);
// False at the first limit the plane breaks.
bool AcceptPlaneCandidate(XYZWf plane, const TPlaneCandidateTest& test);

// RANSAC over `maxTries` samples of three points (the state's generator restarted from the
// seed 10, so the same input gives the same plane).  A sample counts when it spans a plane,
// passes the test and holds at least `minInliers` points within `inlierDistance`; samples
// are ranked by weight = RMS·ω + (minInliers / inliers)·(1 − ω), the lowest first, an earlier
// one winning a tie.  The best sample's inliers are fitted by least squares, the normal kept
// on the sample's side; that plane must pass the test too.  The distances of large sets are
// evaluated in parallel, with the same result on any number of threads.  Null for fewer than four points, no counting sample or a best sample
// of fewer than four points.
void* FitPlaneRansac(ArrState state, const void* points, int maxTries, int minInliers, float inlierDistance,
                     float rmsWeight, const TPlaneCandidateTest& test);
// Least squares over all points; with the limit on, again over the points within `limit`
// of that first plane.  Null for fewer than four points (kept points).
void* FitPlaneLeastSquares(ArrState state, const void* points, bool useLimit, float limit);
// The plane through exactly three points, "RMS" 0; null for any other count or three
// points on one line.
void* PlaneFromThreePoints(ArrState state, const void* points);

// The best plane of a tree, with its statistics (zeros where the tree has none).
struct TPlaneFit {
  XYZWf Plane{0, 0, 0, 0};
  float Rms = 0;
  std::vector<uint32_t> Fitted;
  int32_t Ok = 0, Bad = 0, Better = 0;
  float BestWeight = 0, DeltaWeight = 0, OriginDist = 0, PointDist = 0, AngleDeviation = 0;
};
// False for a tree without "planes".
bool ReadPlaneFit(const void* tree, TPlaneFit& fit);

}  // namespace zyl
