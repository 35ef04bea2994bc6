// What the circle and rectangle segmentors' runs share around the polygon edge matcher and
// their own checks: the trace and fit settings copied into the match parameters, the match
// itself with array errors kept quiet, the input checks, the scales of the reference systems
// and the report of bare candidate centres.
#pragma once

#include <string_view>
#include <vector>

#include "checker/VisualCheckerTool.h"
#include "platform/opencvwrap/OpenCvWrap.h"
#include "tools/segment/SegmentCommon.h"
#include "tools/segment/SegmentParams.h"
#include "tools/template/PolygonMatch.h"

namespace zyl::segment {

// The trace settings ("UseTraceLineCount" … "EdgeSelect", no maximum threshold).
void FillTraceParams(TPolygonMatchParams& p, const TKeyedParams& s);
// The fit settings ("EdgeMatchCount" … "StopPercent"), each key with `suffix` appended.
void FillFitParams(TPolygonMatchParams& p, const TKeyedParams& s, std::string_view suffix = {});

// The match; none when the matcher fails (its error cleared) or the fit is not OK.
TMatchTreePtr MatchQuietly(ArrState state, TPolygonMatchParams& params);

// The checks before a run: valid settings ("Invalid input parameter"), an 8-bit image ("No
// image, or wrong image format") and OpenCV ("OpenCV DLL not loaded"); false with the status
// text set.
bool CheckRunInputs(TVisualCheckerTool& tool, void* image, const TTessarinOpenCVCApi* opencv);

// The scales from pixels to the tool's incoming system (`local`) and from that to results
// (`result`), measured on a diagonal of the image of rows and columns less `border`; 1 where
// a length is not positive and finite.
void RunScales(TVisualCheckerTool& tool, ArrState state, int rows, int cols, int border, double& local,
               double& result);

// The candidate centres (pixels) as "Centers" and "Count", at most "MaxCount" of them when
// "MaxCountActive".
void ReportCentres(TVisualCheckerTool& tool, ArrState state, const TKeyedParams& s, std::vector<XYf> centres);

}  // namespace zyl::segment
