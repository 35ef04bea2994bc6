// Trace lines along outlines and edge matching: lengths of outlines and paths, normals
// stepped evenly along them, edge finders over sets of trace lines, peak finders that fill a
// caller's buffer, and the fits that move model points along their trace directions onto
// found edges.  Positions are (row, column) as "XYf" (x the row); matrices act on row vectors
// (p' = p·M, translation in m[6], m[7]).  Results are allocated in the state's open scope;
// errors are left in the state.  The profile, smoothing, peak and sorting routines these build
// on are in KravikEdges.h and KravikPolygons.h.
#pragma once

#include <vector>

#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikRecords.h"

namespace kravik {

// Length of an open path through the "XYf" points (0 for fewer than two points).  The
// closed outline's length is _polygonPerimeter2f (KravikPolygons.h).  −1 with an error for a
// non-"XYf" vector.
double _pathLength2f(ArrState state, const void* points);

// n points evenly spaced by arc length along the closed outline, the first at point 0 and
// the spacing perimeter / n, each with the unit normal of the edge it lies on: a "Lin2f"
// vector of (point, normal).  The normal of an edge with direction (dx, dy) is (−dy, dx)
// normalised.  A point that falls on a vertex takes the normal of the edge starting there.
// Null (error) for fewer than two distinct points, n < 1 or a non-"XYf" vector.
void* _stepPolygonNormals2f(ArrState state, const void* points, int n);
// The same along the open path, both ends included (spacing length / (n − 1)); the end
// point takes the normal of the last edge.  n = 1 gives the start point alone.
void* _stepPathNormals2f(ArrState state, const void* points, int n);
// Its points alone, as an "XYf" vector (the same errors, under the same routine name).
void* stepPathPoints2f(ArrState state, const void* points, int n);

// _bilInterpolateClipWideLin2f (KravikEdges.h) with the line given as p + t·d: the samples
// from t0 to t1 by step whose whole width lies in the image; `first` and `last` get the
// parameters of the first and the last sample taken.
void* _bilInterpolateClipWideLin2f(ArrState state, const void* image, float px, float py, float dx, float dy,
                                   float t0, float t1, float step, float width, float* first, float* last);

// Peak and level-crossing finders that fill the caller's "XYf" vector `peaks` (emptied
// first) instead of making a new one: (sample position, signed value) as _findPeaks,
// _findPeaks2 and _findThresholds of KravikEdges.h give.  The vector grows (_resizeVec) when
// its capacity is short; the answer is the vector to use from then on (it may have moved),
// null with an error on bad arguments.
void* _findPeaks(ArrState state, const void* profile, float threshold, void* peaks);
void* _findPeaks2(ArrState state, const void* profile, float threshold, float maximum, void* peaks);
void* _findThresholds(ArrState state, const void* profile, float threshold, void* peaks);

// Edge modes, polarities and the reference of a percent threshold, as every trace-line tool
// uses them.
enum EdgeFindMode : int { efPeak = 0, efThreshold = 1 };  // any other mode finds no edge
enum EdgePolarity : int { epAll = 0, epLightToDark = 1, epDarkToLight = 2 };

// The edge settings of one trace line.
struct TraceEdgeSettings {
  float width = 1;          // pixels across the line a sample averages
  int base = 1;             // smoothing base
  int count = 0;            // smoothing repetitions
  int differentiation = 1;  // differentiation distance (0: none)
  int edgeMode = efPeak;
  int polarity = epAll;
  bool percentActive = false;  // threshold relative to the strongest peak
  float percent = 0;
  float threshold = 0;  // absolute threshold; the least value of a relative one
  bool maximumActive = false;  // peaks stronger than `maximum` are ignored
  float maximum = 0;
  bool percentOfValues = false;  // the relative threshold's r comes from the profile's values, not its peaks
};

// The threshold in force on one smoothed and differentiated profile (values times `gain`):
// with s.percentActive the larger of r·percent / (100·gain) and s.threshold, where r is the
// strongest peak (of the polarity; for the threshold mode the largest positive one), else
// s.threshold.  Peaks above s.maximum·gain are left out (above s.maximum itself when
// `maximumTimesGain` is false).  With s.percentOfValues r comes from the smallest and largest
// profile value instead (0 for an empty profile), the maximum not applying.
float traceEdgeThreshold(ArrState state, const void* profile, float gain, const TraceEdgeSettings& s,
                         bool maximumTimesGain = true);

// The edges on one line p + t·d for t from t0 to t1 by step (the same units as t): the
// profile clipped to the image, smoothed and differentiated, then peaks (efPeak) or crossings
// (efThreshold) of the threshold in force.  Each edge is (t, value / gain); edges of the
// wrong polarity are left out.  A line shorter than minTraceLength samples, or wholly
// outside the image, has none.  An "XYf" vector, null with an error on bad arguments.
void* _traceLineEdges(ArrState state, const void* image, const Lin2f& line, float t0, float t1, float step,
                      const TraceEdgeSettings& s);

// _traceLineEdges over the caller's buffers, for callers that trace many lines one by one:
// the edges into `edges` (emptied first), the same to the last bit.  False where
// _traceLineEdges fails (nothing is recorded then: it says why).
struct TraceEdgeBuffers {
  std::vector<float> profile, filtered;
  std::vector<XYf> peaks, edges;
};
bool traceLineEdgesInto(const void* image, const Lin2f& line, float t0, float t1, float step,
                        const TraceEdgeSettings& s, TraceEdgeBuffers& b);

// _traceLineEdges for every "Lin2f" of `lines`: an "arr" vector with one "XYf" vector per
// line of (parameter, value).  _findEdgesEx is the same without the maximum.
void* _findEdgesEx2(ArrState state, const void* image, const void* lines, float t0, float t1, float step,
                    float width, int base, int count, int differentiation, int edgeMode, int polarity,
                    int percentActive, float percent, float threshold, int maximumActive, float maximum);
void* _findEdgesEx(ArrState state, const void* image, const void* lines, float t0, float t1, float step,
                   float width, int base, int count, int differentiation, int edgeMode, int polarity,
                   int percentActive, float percent, float threshold);

// Fits of model points onto found points.  `lines` is a "Lin2f" vector of model points p with
// their trace directions d, `points` an "XYf" vector of the found points of like index; the
// answer minimises the sum over i of ((p_i·M − q_i)·d_i / |d_i|)², the distances measured
// along the trace directions.  When the pairs do not fix every parameter, the smallest move
// from the identity is taken.  1 with `out` set; 0 with an error for too few pairs (2, 2, 3
// and 8), mismatched lengths, bad types or a fit that fails.
//   _edgeMatch3: rotation and shift; the two reserved arguments are passed as 0.
//   _edgeMatch46, params 4: scales along x and y and shift; params 6: affine.
//   _edgeMatch8: perspective (m[8] = 1).
int _edgeMatch3(M33f& out, ArrState state, const void* lines, const void* points, int reserved1, int reserved2);
int _edgeMatch46(M33f& out, ArrState state, const void* lines, const void* points, int params);
int _edgeMatch8(M33f& out, ArrState state, const void* lines, const void* points);

}  // namespace kravik
