// Edge search along trace lines: combs of trace lines, bilinear profiles, smoothing and
// differentiation, normalisation, peak and threshold finders and the edge finder over a comb.
// Image positions are (row, column) as "XYf" (x the row); positions on a profile are in
// samples.  Results are allocated in the state's open scope; errors are left in the state.
#pragma once

#include <vector>

#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikRecords.h"

namespace kravik {

// One "Lin2f" per position t = first, first + step, … (not past last): start p + t·d,
// direction (−d.y, d.x).  Null on a step that is not positive.
void* _traceLineComb(ArrState state, XYf p, XYf d, float first, float last, float step);

// Grey values of a "uint8" or "float" image at line.p + t·line.d for t = t0, t0 + step, …
// (not past t1), bilinear, positions clamped into the image.  A "float" vector.
void* _bilInterpolateLin2f(ArrState state, const void* image, const Lin2f& line, float t0, float t1,
                           float step);
// The same averaged across `width` pixels (|line.d| taken as the along-line unit, the width
// measured perpendicular to it), sampling only the positions whose whole width lies inside
// the image; `first` gets the first parameter sampled.  Null (error) when none lies inside.
void* _bilInterpolateClipWideLin2f(ArrState state, const void* image, const Lin2f& line, float t0,
                                   float t1, float step, float width, float* first);
// Grey values at the "XYf" points of a vector: a "float" vector of the same length.
void* _bilInterpolate(ArrState state, const void* image, const void* points);

// The shortest profile _smooDiff accepts: count·(base − 1) + diff + 1 (diff 0: no
// differentiation).
int minTraceLength(int base, int count, int diff);

// The "float" profile smoothed `count` times by a mean of `base` samples, then
// differentiated over `diff` samples (out = s[i + diff] − s[i]; 0 none).  Only whole
// windows are kept: output i lies at input position i + offset.  `gain` is the factor by
// which a unit grey step per sample grows (diff, or 1 without differentiation).  Null when
// the profile is shorter than minTraceLength.
void* _smooDiff(ArrState state, const void* profile, int base, int count, int diff, float* offset,
                float* gain);
// The same on a closed profile: the output has the input's length and wraps around.
void* _cycSmooDiff(ArrState state, const void* profile, int base, int count, int diff,
                   float* offset, float* gain);

// Normalisers over a window of `width` samples: selector 0 subtracts the local mean;
// selector 1 also divides by the local standard deviation (0 where it is 0).
void* _normalizeTrace(ArrState state, const void* profile, int width, int selector);
void* _cycNormalizeTrace(ArrState state, const void* profile, int width, int selector);

// Peaks: "XYf" (fractional position, signed value) per local maximum ≥ threshold and per
// local minimum ≤ −threshold, refined by a parabola through the three samples, in profile
// order.  _findPeaks2 drops peaks whose magnitude exceeds `maximum`.
void* _findPeaks(ArrState state, const void* profile, float threshold);
void* _findPeaks2(ArrState state, const void* profile, float threshold, float maximum);
void* _cycFindPeaks(ArrState state, const void* profile, float threshold);
// Crossings of the levels +threshold and −threshold, linearly interpolated: (position,
// +threshold or −threshold signed by the direction of the crossing: rising positive).
void* _findThresholds(ArrState state, const void* profile, float threshold);
void* _cycFindThresholds(ArrState state, const void* profile, float threshold);
// The most negative (x) and most positive (y) local peak; with maxOn, peaks whose
// magnitude exceeds `maximum` are ignored.  1 with `out` set, 0 when there is no peak.
int _findPeakValues(ArrState state, const void* profile, int maxOn, float maximum, XYf& out);

// Edge finder over a comb: for every trace line the profile over t0 … t1 in `step` (width
// `width`, clipped at the border), smoothed and differentiated, then peaks (mode 0) or
// crossings (mode 1) of threshold·gain.  An "arr" vector with one "XYf" vector per trace
// line of (parameter on the trace line, signed gradient / gain).  Scalars are one-element
// "float" (or "int") vectors as the callers pass them.  Null (error) on bad arguments or a
// trace line that lies wholly outside the image.
void* _findEdges(ArrState state, const void* image, const void* traceLines, const void* t0,
                 const void* t1, const void* step, const void* width, const void* base,
                 const void* count, const void* diff, const void* reserved1, const void* reserved2,
                 const void* mode, const void* threshold);

// The open-profile routines over the caller's buffers, for callers that search many trace
// lines one by one: the results equal those of the array routines above to the last bit.
// Each answers false where its array routine fails (nothing is recorded then).
// As _bilInterpolateClipWideLin2f:
bool sampleClipWide(const void* image, const Lin2f& line, float t0, float t1, float step, float width,
                    std::vector<float>& out, float& first);
// As _bilInterpolateLin2f:
bool sampleLineInto(const void* image, const Lin2f& line, float t0, float t1, float step, std::vector<float>& out);
// As _smooDiff (offset and gain as it gives them):
bool smoothDiffInto(const float* profile, int n, int base, int count, int diff, std::vector<float>& out);
// As _findPeaks2 (maximum HUGE_VALF: _findPeaks) and _findThresholds:
void findPeaksInto(const float* profile, int n, float threshold, float maximum, std::vector<XYf>& out);
void findThresholdsInto(const float* profile, int n, float threshold, std::vector<XYf>& out);
// As _findPeakValues:
bool findPeakValuesOf(const float* profile, int n, int maxOn, float maximum, XYf& out);

// Switches the vector forms of the open-profile routines (sampling, filtering, peaks and
// crossings; the results are the same to the last bit) on or off, so tests can compare them
// with the plain forms; answers the previous setting.
bool setEdgeVectorForms(bool on);

}  // namespace kravik
