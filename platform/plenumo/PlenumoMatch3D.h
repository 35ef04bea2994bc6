// 3D template matching: a grid search over poses and a refinement by iterative closest
// points.  A template is a set of points in its own coordinates; the search points are the
// scene.  Both answer the pose P that maps search coordinates into template coordinates (an
// M44f in row-vector form, PlenumoPoints.h), so the template seen in the scene is x·P⁻¹.
// Entry points take the caller's array state first and answer null on success, else an
// error text; a search that finds nothing to measure says so and leaves its outputs alone.
#pragma once

#include <cstdint>

#include "platform/plenumo/PlenumoPoints.h"

namespace zyl::plenumo {

// The template moved by every pose of the grid: start, stop and count per axis for the
// translations x, y, z and the rotations about x, y, z (radians; count 1 takes the start),
// a template point x going to (x − c)·Rx·Ry·Rz + c + t with c the template's centroid.  A
// pose is measured by the mean distance of up to `pointCount` template points (evenly
// spread over the template) to their nearest search points; the smallest wins (the first
// in x-outermost order on a tie).  Grids of more than 10⁶ poses are refused.
const char* TemplateMatch3D(ArrState state, const void* search, const void* searchSubset, const void* templ,
                            const void* templSubset, float xStart, float xStop, int32_t xCount, float yStart,
                            float yStop, int32_t yCount, float zStart, float zStop, int32_t zCount, float aStart,
                            float aStop, int32_t aCount, float bStart, float bStop, int32_t bCount, float gStart,
                            float gStop, int32_t gCount, int32_t pointCount, M44f* pose, float* meanDistance);

// Point-to-point ICP from the pose given in `pose`: up to `maxLandmarks` template points
// (evenly spread) are moved into the scene and paired with their nearest search points;
// pairs farther than 3 times the median pair distance are left out, the rest give the rigid
// motion that brings the landmarks onto their partners (least squares, Kabsch).  It stops
// after `maxIterations`, or when the mean pair distance, or its decrease in one iteration,
// falls below `maxMeanDistance`.  `meanError` is the final mean distance of all landmarks to
// their nearest search points; `iterations` the iterations run.  Fewer than three pairs is
// an error.
const char* icp(ArrState state, const void* search, const void* searchSubset, const void* templ,
                const void* templSubset, int32_t maxIterations, int32_t maxLandmarks, float maxMeanDistance,
                M44f* pose, float* meanError, int32_t* iterations);

// The evenly spread choice of at most n of count indices (all when n ≥ count).
std::vector<uint32_t> SpreadIndices(size_t count, int n);

}  // namespace zyl::plenumo
