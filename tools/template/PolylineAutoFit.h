// Snapping a drawn polyline to the edges of an image: trace lines across the path, the edge
// nearest to each line's middle, two passes, nearly straight vertices dropped.  The template
// finder's polygon editor and the polygon tools' "Adjust polygon" share it.
#pragma once

#include <vector>

#include "foundation/ArrBinding.h"

namespace zyl {

struct TPolylineFitSettings {
  float StepLength = 5, TraceStart = -5, TraceStop = 5;
  float TraceStep = 1;
  int TraceWidth = 1, SmoothBase = 1, SmoothCount = 0, Differentiation = 1;
  bool PThresholdActive = false;
  float PThreshold = 0, EdgeThreshold = 10;
  bool MaxThresholdActive = false;
  float MaxThreshold = 0;
  int Polarity = 0, EdgeMode = 0;
  int MinLines = 1;             // trace lines per pass at least
  bool RemoveCollinear = true;  // nearly straight vertices dropped from the result
};

// The settings from a custom trace record (version first): elements 8 to 15, 19, 20, 16 and
// 17; the step length and trace range stay those of `base`.  A record too short keeps `base`.
TPolylineFitSettings AutoFitFromCustomTrace(const TPolylineFitSettings& base, const floatArr& record);

// The fitted polyline (empty when fewer than `least` points were found, or on an array
// error, which is cleared).  The second pass runs on at least two points of the first.
// `lines` and `edges` get the trace lines and found points of the second pass when given
// (empty when it did not run).
XYfArr AutoFitPolyline(ArrState state, const void* image, const XYfArr& points, const TPolylineFitSettings& s,
                       std::vector<Lin2f>* lines = nullptr, XYfArr* edges = nullptr, int least = 2);

}  // namespace zyl
