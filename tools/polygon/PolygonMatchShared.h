// What the three polygon matching tools share around their fits: the length ratios of the
// image, the base point of the child reference, the acceptance limits, the description
// text, hiding the match items of a match not accepted, and the trace-line samples shown in
// an open frame's chart.  The first and third tool also share the engine's inputs and the
// drawing of its result tree.
#pragma once

#include <string>
#include <vector>

#include "platform/kravik/KravikEdgeMatch.h"
#include "tools/polygon/PolygonToolBase.h"
#include "tools/template/PolygonMatch.h"

namespace zyl {

// Result units per incoming unit and incoming units per pixel, measured along the line
// from a quarter to three quarters of the image's diagonal (1 where that cannot be done).
struct TLengthRatios {
  double Result = 1;
  double Local = 1;
};
TLengthRatios MeasureLengthRatios(TCustomCheckerTool& tool, ArrState state, const void* image);

// The measures the acceptance limits test.
struct TMatchMeasures {
  float Percent = 0, Rms = 0, AngleDeg = 0, Distance = 0;
  XYf Offset{0, 0};
};
// fitOK and every active limit ("MinPercentActive" … "StrMaxOffsetY"); a value equal to its
// limit passes.
bool MatchAccepted(const TPolygonToolBase& tool, bool fitOK, const TMatchMeasures& m);

// The parts "ShowPercent", "ShowOffset", "ShowAngle", "ShowScale" joined by ", " (the
// user's decimal separator).
std::string MatchDescription(const TPolygonToolBase& tool, float percent, XYf offset, float angleDeg, float scaleX,
                             float scaleY);

// Every item of the overlay whose name holds "TraceLines", "EdgePoints", "FittedPoints",
// "MissingPoints", "OutlierPoints" or "MatchedPolygon" made invisible.
void HideMatchItems(TVisualCheckerTool& tool);

// ---- the samples chart ----
// The chart's mode for a polygon's settings: 1 for the threshold mode or dark to light, 0
// light to dark, 3 both.
int SampleChartMode(int edgeMode, int polarity);
// The titles under which line k of the range [first, end) is shown, by "SampleMode": 0 the
// middle line, 1 the first, middle and (open paths only) last line, 2 the lines whose
// number from 1 the selection lists (once per mention).
std::vector<std::string> SampleTitles(int sampleMode, int k, int first, int end, int middle, bool closed,
                                      const std::vector<int>& selection);
// One line sampled as the edge search samples it: its smoothed derivative (values times
// gain), the gain and the threshold in force.  An empty profile when the line is shorter
// than the smoothing needs; false on an array error (left in the state).
struct TLineSample {
  std::vector<float> Profile;
  float Gain = 1;
  float Level = 0;
};
// maximumAsIs: the level leaves out peaks above s.maximum itself, not above it times the
// gain as the edge search does.
bool SampleTraceLine(ArrState state, const void* image, const Lin2f& line, float traceStep,
                     const kravik::TraceEdgeSettings& s, TLineSample& out, bool maximumAsIs = false);
// The threshold lines of the last shown profile.
void FinishSampleChart(IPolygonSampleChart& chart, int edgeMode, int polarity, float level, bool maxActive,
                       float maximum);
kravik::TraceEdgeSettings EdgeSettingsOf(const TCustom& s);

// ---- engine inputs and drawing (PolygonMatch, PolygonMatch3) ----
struct TMatchInputs {
  std::vector<const void*> Polygons;
  std::vector<int32_t> Active;
  TCustomArr Customs;
};
// One entry per polygon of the list: active polygons with their settings (custom records
// first, else the keys) and their vectors (nil with too few points for their closed flag).
TMatchInputs BuildMatchInputs(TPolygonToolBase& tool, ArrState state);
// The record's fields from the tool's keys (the step limits only when `stepLimits`).
void FillMatchParams(TPolygonToolBase& tool, TMatchInputs& inputs, const void* image, bool stepLimits,
                     TPolygonMatchParams& p);
// The base point: ("Origin…") when "CenterSelect" is not 0, else the centre of gravity of
// polygon "CenterPolygon"; (0, 0) without "BaseActive".
XYf MatchBasePoint(TPolygonToolBase& tool, const std::string& xKey, const std::string& yKey);
// The tree's centre axes, trace lines, edges and polygons (matched ones only when accepted).
void DrawMatchTree(TPolygonToolBase& tool, const void* tree, const TMatchInputs& inputs, bool accepted);
// Each active polygon with a vector drawn unmoved as "NonAcceptedPolygon." n.
void DrawNonAccepted(TPolygonToolBase& tool, ArrState state, const TMatchInputs& inputs);
// The profiles of polygon "PolygonNumber" from the tree's trace lines; false on an array
// error.
bool ShowMatchSamples(TPolygonToolBase& tool, ArrState state, const void* image, const void* tree,
                      const TMatchInputs& inputs);
// "FittedPoints" (the kept edges in result coordinates) and "FittedModel" (each polygon moved
// by `model`, in result coordinates), as the switches ask, simplified with "ContourSimplify".
void SetFittedLists(TPolygonToolBase& tool, ArrState state, const void* tree, const TMatchInputs& inputs,
                    const M33f& model, double qLocal);

}  // namespace zyl
