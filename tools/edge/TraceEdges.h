// The edge search of one trace line shared by the line finders that filter, threshold and
// correlate profiles alike, and the reading of a multi-line search result into line records.
#pragma once

#include <string>
#include <vector>

#include "checker/CustomCheckerTool.h"
#include "platform/kravik/Kravik.h"
#include "tools/edge/CorrelationCurve.h"
#include "tools/edge/EdgeUnit.h"

namespace zyl::edge {

struct TTraceEdgeParams {
  int TraceLinWid = 0;
  int SmoothBase = 2, SmoothCount = 1, Differentiation = 1;
  int EdgeMode = 0;  // 0 peaks, 1 threshold crossings, 2 curve correlation
  int Polarity = 3;
  double Threshold = 10;
  bool PThresholdActive = false;
  double PThreshold = 50;
  bool MaxThresholdActive = false;
  double MaxThreshold = 150;
  TCorrelation Correlation;
  // Intensity gate (peak mode only, when either bound is above 0): lowest and highest smoothed
  // grey value at an edge.
  XYf Gate{0, 0};
  // Whether the filtered profile is handed back (a chart shows it); off, only its scale is.
  bool KeepProfile = true;
};

struct TTraceEdges {
  bool HasProfile = false;
  std::vector<float> Profile;  // filtered (or correlation) profile, when kept
  double Scale = 1;
  double Threshold = 0;
  std::vector<TEdge> Edges;  // (parameter on the trace line, value / scale)
};

// The filtered model curve and its shift for correlation mode (empty when the curve is empty or
// shorter than the filter needs).
std::vector<float> FilteredModelCurve(kravik::ArrState state, const TCurveModel& model, int base, int count, int diff,
                                      double& shift);

// The filtered profile of a trace line's samples into `profile`, which keeps its room: false
// for fewer than minLen samples or a bad filter (its error recorded in the state by the array
// routine).
bool FilterTraceSamples(kravik::ArrState state, const std::vector<float>& samples, int base, int count, int diff,
                        int minLen, std::vector<float>& profile);
// The local lines of `tool` in pixels in one pass into `pix`; false (with the state's error)
// when the mapping failed.
bool LocalToPixLines(TCustomCheckerTool& tool, kravik::ArrState state, const std::vector<Lin2f>& local,
                     std::vector<Lin2f>& pix);
// The same only where no error is pending, a failing pass's error cleared: false leaves the
// state as it was, for the lines to be mapped one by one between the edge searches (where a
// failing mapping leaves its error as users see it).
bool LocalToPixLinesIfClear(TCustomCheckerTool& tool, kravik::ArrState state, const std::vector<Lin2f>& local,
                            std::vector<Lin2f>& pix);

// Edge points found on trace lines in pixels, to be mapped in one pass after the search: each
// with its value and the squared distance within which it is close to a point kept before.
struct TEdgeCandidates {
  std::vector<XYf> Pixels;
  std::vector<float> Values;
  std::vector<double> Limits;
  void Clear() { Pixels.clear(), Values.clear(), Limits.clear(); }
  void Add(XYf pixel, float value, double limit) {
    Pixels.push_back(pixel), Values.push_back(value), Limits.push_back(limit);
  }
};
// The local edge point with its value, unless removeClose drops it as closer than the root of
// `limit` to a point kept before.
void KeepEdgePoint(bool removeClose, std::vector<XYf>& points, std::vector<float>& values, XYf local, float value,
                   double limit);
// The candidates mapped in one pass and kept in their order by KeepEdgePoint; false, the pass's
// error cleared and nothing kept, when the mapping failed.
bool KeepEdgeCandidates(TCustomCheckerTool& tool, kravik::ArrState state, const TEdgeCandidates& c, bool removeClose,
                        std::vector<XYf>& points, std::vector<float>& values);

// The points of `tool` mapped in one pass by `all`; where an error is pending or the pass
// fails, point after point by `one`, as the error text is then that of the point mapping.
XYfArr MapPointsOrEach(TCustomCheckerTool& tool, kravik::ArrState state, const XYfArr& points,
                       XYfArr (*all)(TCustomCheckerTool&, kravik::ArrState, const XYfArr&),
                       XYf (*one)(TCustomCheckerTool&, kravik::ArrState, XYf));

// Edges of one pixel trace line (parameter 0 at its start, 1 at its end) sampled every `step`.
TTraceEdges FindTraceEdges(kravik::ArrState state, const void* image, const Lin2f& line, float step,
                           const TTraceEdgeParams& p, const std::vector<float>& curve, double shift);
// The same into `out`, whose lists keep their room for the next trace line.
void FindTraceEdgesInto(kravik::ArrState state, const void* image, const Lin2f& line, float step,
                        const TTraceEdgeParams& p, const std::vector<float>& curve, double shift, TTraceEdges& out);

// One line of a multi-line search.
struct TCombLine {
  Lin2f Line{};
  std::vector<XYf> Fitted;
  float Rms = 0;
  int Span = 0, Gap = 0, Missing = 0;
  double Gradient = 0;  // mean value of the points used
  std::vector<int> FittedIdx;  // per trace line the index of the point used, −1 for none
};
// The lines of a search result tree; `values` per trace line parallel to the searched points.
std::vector<TCombLine> ReadCombLines(kravik::ArrState state, const void* tree,
                                     const std::vector<std::vector<float>>& values);
// The same with the values flat: trace line l's at values[start[l]] … values[start[l + 1] − 1].
std::vector<TCombLine> ReadCombLines(kravik::ArrState state, const void* tree, const std::vector<float>& values,
                                     const std::vector<int>& start);
// An "arr" vector of "XYf" vectors, one per trace line.
void* NewPointSets(kravik::ArrState state, const std::vector<std::vector<XYf>>& points);

}  // namespace zyl::edge
