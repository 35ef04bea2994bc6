// The groups of key-bound rows that the polygon tools' frames share, each for the page it
// stands on; a frame's table is the groups it has, joined.
#pragma once

#include <initializer_list>
#include <vector>

#include "tools/polygon/ui/PolygonFrameBase.h"

namespace zyl::polygonui {

using TRows = std::vector<TPolygonBinding>;

TRows Join(std::initializer_list<TRows> parts);
// The named edits' labels follow their groups, not the switches that enable the edits.
TRows LabelsWithGroup(TRows rows, std::initializer_list<const char*> edits);

// "Reference": the reference combo.
TRows ReferenceRows(const char* page);
// "Edge detection": smoothing, differentiation, polarity, mode, edge choice and thresholds
// (the percent threshold and, when asked, the maximum).
TRows EdgeDetectionRows(const char* page, bool percentThreshold, bool maxThreshold, const char* edgeSelectItems);
// "Tracelines": count or step length (pixels or reference units), start, end, step and width.
TRows TraceLineRows(const char* page, const char* startCaption, const char* stopCaption);
// "Individual polygons": the per-polygon minimum match.
TRows PerPolygonRows(const char* page);

struct TMatchRowOptions {
  const char* RepeatCaption = "Max repeat count";
  const char* StopCaption = "Abort if fit % is less than";
  const char* TypeItems = nullptr;  // kMatchTypeItems when none
  bool StopIfWorse = true;
  bool StepLimits = false;
  bool FinalFit = true;
};
// "Polygon match": the transform model, passes, kept points, stop rules and the final fit.
TRows MatchRows(const char* page, const TMatchRowOptions& o);
// "Child reference base": the base point, by polygon centre or explicit (with `select`).
TRows ChildReferenceRows(const char* page, bool select, const char* xKey, const char* yKey);
// "Status": "Tool fails if nothing is found".
TRows StatusRows(const char* page);
// "Result acceptance (constraints)".
TRows AcceptanceRows(const char* page);
// "Trace line samples dialog".
TRows SampleRows(const char* page, const char* selectionCaption);
// "Include in description" of the matching tools.
TRows DescriptionRows(const char* page);
// "String results" of the matching tools (with the simplification when asked).
TRows FittedStringRows(const char* page, bool simplify);
// "Line definition file" and "Polygon properties" of the page "Polygons".
TRows PolygonFileRows(const char* pathEdit);
// The automatic fit's row over the polygon editor (on `page`).
TRows AutoFitRows(const char* page);
// "Polygon kind to add" of the page "Polygons/Add polygon".
TRows AddPolygonRows();

// ---- the polyline fault tools ----
// "Global position": the offsets of the paths.
TRows GlobalPositionRows(const char* page);
// "Polygon match": moving the paths onto the edges first; the stop percent's edit follows its
// own box when `stopByCheck`, else the adjustment's.
TRows PathAdjustRows(const char* page, bool stopByCheck);
// "Missing edgepoint interpolation".
TRows InterpolationRows(const char* page);
// "Fault/gap measurements as".
TRows MeasureUnitRows(const char* page);
// "Faults (polygon mismatch)" with the limits "Area", "Width" and "Depth" (the minimum depth
// switchable when `depthMinCheck`).
TRows FaultLimitRows(const char* page, bool depthMinCheck);
// "Gaps (missing or distant edgepoints)" and "Gap definition".
TRows GapRows(const char* page);

}  // namespace zyl::polygonui
