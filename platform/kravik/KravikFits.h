// Robust fits of lines and circles to point sets, deterministic (fixed seeds; small sets are
// searched exhaustively).  Points are "XYf" vectors in the caller's coordinates; the index
// vectors ("int") are allocated in the state's open scope.
#pragma once

#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikRecords.h"

namespace kravik {

// The homogeneous line a·x + b·y + c = 0 (a² + b² = 1, a > 0 or a = 0 and b > 0) through
// most points within `tolerance`, refined by total least squares on them.  `goodCount` is the
// number of points expected on the line: it sets the number of tries for the `risk` of
// missing it (0 < risk < 1) and the least number of points a line must hold.  Answers 1 with
// `line`, `indices` (ascending) and `noise` (RMS distance of the fitted points) set; 0 when
// no line holds goodCount points (indices empty, no error) or on bad arguments (error).
int robustFitHomlin(ArrState state, const void* points, int goodCount, float risk, float tolerance, XYZf& line,
                    void** indices, float* noise);

// Switches robustFitHomlin's screen of its tries on or off (tests compare both; answers the
// previous setting): tries that surely cannot beat the best are passed over uncounted; the
// line, indices and noise are the same.
bool setLineFitScreen(bool on);

// Match modes of robustFitCir.
enum CircleMatch : int { cmBest = 0, cmFirst = 1 };

// The circle through most points within `tolerance` (radial distance), refined by geometric
// least squares on them.  With `radiusLimitsOn` only radii in [minRadius, maxRadius] count.
// Tries: riskMode 0 makes `maxTries` three-point tries; riskMode 1 as many as the `risk` of
// missing a circle of goodCount points asks, at most maxTries (0: no limit but 100000).
// matchMode cmBest keeps the circle with most points (least RMS among equals), cmFirst the
// first one that holds goodCount.  Answers 1 with `circle`, `indices` and `rms` set; 0 with
// empty indices when there is none, or on bad arguments (error in the state).
int robustFitCir(ArrState state, const void* points, int goodCount, int radiusLimitsOn, float minRadius,
                 float maxRadius, int riskMode, float risk, int maxTries, int matchMode, int reserved,
                 float tolerance, Cir2f& circle, void** indices, float* rms);

// Switches robustFitCir's quick form on or off (tests compare both; answers the previous
// setting): the same tries, counts and choices, the refinement with square roots where the
// reference takes hypot, so the circle may move by far less than 10⁻⁶ pixel.
bool setCircleFitQuick(bool on);

}  // namespace kravik

namespace kravik {

// Multi-line search over the edge points of a comb.  `sets` is an "arr" vector with one
// "XYf" vector of points per trace line, in comb order.  Lines are searched one after the
// other: each takes at most one point per trace line (the nearest within `tolerance`), must
// hold at least `goodCount` points with no run of more than `maxGap` trace lines without a
// point between them, and gives up its points to the next search.  `risk` (a fraction) sets
// the number of tries.  With angMin < angMax only lines whose angle (radians, in (−π/2, π/2])
// against the comb's reference direction lies in that range count: the comb vector itself
// for parallel combs (combRadius 0), the radial direction from the centre (combX, combY) to
// the line for arcs (combRadius > 0), the tangential one for rays (combRadius < 0).  With
// `cyclic`, the last trace line neighbours the first.  timeLimit > 0 stops the search after
// that many seconds (the lines found so far stay).
// The result is an "arr" vector tagged children: "lines" (Lin2f, from the first fitted point
// to the last, both projected on the line), "fittedPoints" ("arr" of XYf vectors), "RMS"
// (float), "spanCount", "maxGap", "missing" (int) and "fittedIdx" ("arr" of int vectors, one
// entry per trace line: the index of the fitted point in its set, −1 when none).  Null
// (error in the state) on bad arguments.
void* _combLineFinder(ArrState state, const void* sets, int goodCount, int maxGap, float risk, float tolerance,
                      float angMin, float angMax, int reserved, float combX, float combY, float combRadius,
                      int cyclic, double timeLimit);

// Switches the comb search's early stop on or off (tests compare both; answers the previous
// setting): a line that can no longer reach the best's count, or whose sum of squares so far
// already exceeds the best's, is not counted to its end; the lines found are the same.
bool setCombSearchStop(bool on);

// The same search, the same result, over points given flat: trace line t's points are
// points[start[t]] … points[start[t + 1] − 1], with nTrace + 1 ascending offsets from start[0] = 0.
void* combLineFinderFlat(ArrState state, const XYf* points, const int* start, int nTrace, int goodCount, int maxGap,
                         float risk, float tolerance, float angMin, float angMax, float combX, float combY,
                         float combRadius, int cyclic, double timeLimit);

}  // namespace kravik

namespace kravik {

// Where the line p + t·d meets the circle (c, r): answers the discriminant D of
// |p + t·d − c|² = r² (relative rounding noise counted as 0), with t1 ≤ t2 the two
// parameters when D ≥ 0 (equal when D is 0: the line touches).  D < 0 (−1 for a zero
// direction): no crossing, t1 and t2 untouched.
float intersectLinCir2f(float px, float py, float dx, float dy, float cx, float cy, float r, float& t1, float& t2);

}  // namespace kravik
