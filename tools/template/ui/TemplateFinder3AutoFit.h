// Snapping a drawn polyline to the edges of a template image: trace lines across the path,
// the edge nearest to each line's middle, two passes, nearly straight vertices dropped.
#pragma once

#include <vector>

#include "foundation/ArrBinding.h"

namespace zyl {

struct TTF3AutoFitSettings {
  float StepLength = 5, TraceStart = -5, TraceStop = 5;
  float TraceStep = 1;
  int TraceWidth = 1, SmoothBase = 1, SmoothCount = 0, Differentiation = 1;
  bool PThresholdActive = false;
  float PThreshold = 0, EdgeThreshold = 10;
  bool MaxThresholdActive = false;
  float MaxThreshold = 0;
  int Polarity = 0, EdgeMode = 0;
};

// The settings from a custom trace record (version first): elements 8 to 15, 19, 20, 16 and
// 17; the step length and trace range stay those of `base`.  A record too short keeps `base`.
TTF3AutoFitSettings AutoFitFromCustomTrace(const TTF3AutoFitSettings& base, const floatArr& record);

// The fitted polyline (empty when no edge was found or on an array error, which is cleared).
// `lines` and `edges` get the trace lines and found points of the second pass when given.
XYfArr AutoFitPolyline(ArrState state, const void* image, const XYfArr& points, const TTF3AutoFitSettings& s,
                       std::vector<Lin2f>* lines = nullptr, XYfArr* edges = nullptr);

}  // namespace zyl
