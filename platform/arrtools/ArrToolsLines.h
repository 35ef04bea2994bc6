// Straight edge lines of a comb: robust fits through edge points and the small geometry the
// base line routines share.
#pragma once

#include <vector>

#include "platform/arrtools/ArrToolsComb.h"

namespace arrtools {

// a·x + b·y + c = 0 with (a, b) of unit length.
struct THomLine {
  double a = 0, b = 0, c = 0;
  // Signed distance of a point, positive on the side (a, b) points to.
  double Distance(XYf p) const { return a * p.x + b * p.y + c; }
};

struct TFittedLine {
  THomLine Line;  // oriented so that (a, b) points along the comb's normal
  float Noise = 0;  // RMS distance of the inliers
  std::vector<TTraceEdge> Inliers;
  Lin2f Segment{};  // on the line, from the first trace line of the comb to the last
  float SFirst = 0, SLast = 0;  // where it crosses the first and the last trace line
};

// The number of points a line must hold: round(fraction · trace lines), at least 2.
int GoodCountOf(double fraction, int traceLines);

// The robust line (the array library's robustFitHomlin) through the edges' local points; false
// when there is none, or when it runs along the trace lines.
bool FitCombLine(ArrState state, const TComb& comb, const std::vector<TTraceEdge>& edges, int goodCount, float risk,
                 float tolerance, TFittedLine& out);
// The normal distance at which the line crosses the trace line at base position u; false when
// it runs along the trace lines.
bool SOnTrace(const TComb& comb, const THomLine& line, float u, float& s);
// The parameter t at which p + t·dir meets the line; false when parallel.
bool CrossHomLine(const THomLine& line, XYf p, XYf dir, double& t);
// The same for the (unbounded) line of a segment.
bool CrossSegment(const Lin2f& segment, XYf p, XYf dir, double& t);
// arcsin of the cross product of the unit directions (radians, in [−π/2, π/2]).
double SignedAngle(XYf a, XYf b);

}  // namespace arrtools
