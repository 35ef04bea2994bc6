// What the circle and rectangle segmentors' runs share: the input checks, the scales of the
// reference systems, the Canny edge image, the drawing of search cells, the trace and fit
// settings copied into the match parameters, the match itself with array errors kept quiet,
// the match figures of a result and the report of bare candidate centres.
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

// The edge image of the 8-bit image by Canny ("CannyThreshold1", "CannyThreshold2",
// "CannyAperture"), in the state's scope; std::runtime_error when it cannot be made.
void* CannyEdges(ArrState state, const TTessarinOpenCVCApi& opencv, void* image, const TKeyedParams& s);

// A search cell's box drawn as "SubROI".
void DrawSubRoi(TVisualCheckerTool& tool, const Box2f& box);

// The match figures of result `index` (from 1): "RMS" … "Std".
template <class Result>
void SetMatchValues(TVisualCheckerTool& tool, int index, const Result& r) {
  auto name = [index](const char* base) { return TCustomCheckerTool::IndexedName(base, index); };
  tool.SetFloatValue(name("RMS"), r.RMS);
  tool.SetFloatValue(name("Percent"), r.Percent);
  tool.SetFloatValue(name("Movement"), r.Movement);
  tool.SetFloatValue(name("OffsetX"), r.OffsetX);
  tool.SetFloatValue(name("OffsetY"), r.OffsetY);
  tool.SetFloatValue(name("Intensity"), r.Intensity);
  tool.SetFloatValue(name("Std"), r.Std);
}

// The candidate centres (pixels) as "Centers" and "Count", at most "MaxCount" of them when
// "MaxCountActive".
void ReportCentres(TVisualCheckerTool& tool, ArrState state, const TKeyedParams& s, std::vector<XYf> centres);

}  // namespace zyl::segment
