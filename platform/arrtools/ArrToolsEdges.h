// Ready-made edge measurements of the edge tool library along a comb of trace lines across a
// base line (the comb and its parameters: ArrToolsComb.h).  Each takes the caller's state and
// one parameter tree and answers a result tree in the state's open scope, or null with an
// error in the state.  Children of "visualization" are in pixels; lines under "measurements"
// are in the local coordinates of "toObj"; distances are local units.
//
// Every routine draws "scanRect", "baseLine", "baseMiddleNormal" (the normal through the comb's
// middle, start to stop) and "traceLines"; profiles of the middle trace line go under
// "traceLineSamples" as "raw", "normalized" and "filtered" polylines.
#pragma once

#include "platform/arrtools/ArrToolsTree.h"

namespace arrtools {

// All edges along the comb with the bands between them.  Parameters beyond the comb's:
// "minSeparation" (default 10), "minClusterFraction" (default 0.8).
// The edges of all trace lines are clustered per polarity: sorted by their distance s from the
// base line, an edge joins the cluster before it when it lies within minSeparation of that
// cluster's last edge.  A trace line counts once in a cluster (its strongest edge).  A cluster
// of at least minClusterFraction · (trace lines sampled) trace lines is an edge of the comb: its
// position is the least-squares line s(u) through its points evaluated at the comb's middle
// (so a tilted edge is measured where the middle normal crosses it), its gradient the mean
// value.  Edges are ordered along the normal; two neighbouring edges falling then rising form a
// dark ("low") band, rising then falling a light ("high") band.
// visualization: the geometry, "traceLineSamples", "edgePointClusters" ("arr": per edge its
//   points, XYf), "edgePoints" (all edge points), "lowWidthLines", "highWidthLines" (Lin2f across
//   each band along the middle normal), "lowCenterPoints", "highCenterPoints" (XYf);
// measurements: "edgePositions", "gradients" (float per edge), "baseMiddleNormal" (one Lin2f:
//   the middle normal, unit direction, so a position is a distance from the base line),
//   "lowBands", "highBands" (XYf per band: its two end positions).
void* edgeFinder(ArrState state, const void* params);

// Straight edge lines through the comb's edge points.  Parameters beyond the comb's:
// "fitTolerance" (local units, default 1), "goodFraction" (default 0.6), "risk" (default 1e-5),
// "maxEdges" (the strongest edges kept per trace line, 0 all; default 0).
// Edges are split by polarity; each polarity's points go to the array library's comb line
// search (one point per trace line and line, at least round(goodFraction · trace lines) points,
// at least 2), then the lines of both polarities are ordered by their number of points (most
// first), equal counts by RMS.
// visualization: the geometry, "traceLineSamples", "edgePointClusters" ("arr": per line the edge
//   points within fitTolerance of it, then the points of no line), "fittedEdgePoints" ("arr": per
//   line its fitted points), "edgeLines" (Lin2f per line);
// measurements, one entry per line: "lines" (Lin2f from the first fitted point to the last),
//   "gradients" (mean value of its points), "fitFraction" (points / trace lines), "fitNoise"
//   (RMS distance).
void* lineEdgeFinder(ArrState state, const void* params);

// Two opposite edge lines, one on each side of the base line, and the band between them.
// Parameters beyond the comb's: "polarity" (0 all, 1 light to dark, 2 dark to light, looking
// outward from the base line), "fitTolerance", "goodFraction", "risk".
// Each trace line is split at the base line (at its middle when it does not cross it); on each
// half the first edge of the polarity going outward is taken, and a robust line is fitted through
// each side's points (at least round(goodFraction · trace lines), at least 2).  Line 1 lies on
// the start side, line 2 on the stop side; both run from the first trace line to the last.
// The middle line joins the midpoints of their ends.  Width: the distance between the two lines
// along the normal of the middle line through its midpoint.  Parallelity: the difference of the
// distances between the lines along the first and along the last trace line.
// visualization: the geometry, "leftTraceLineSamples", "rightTraceLineSamples",
//   "edgePointClusters" ("arr": "left", "right": the points taken), "fittedEdgePoints" ("arr"),
//   "edgeLines" (Lin2f), "bandLine" (XYf: the middle line), "widthLine" (XYf: the width
//   segment), "centerPoint" (XYf);
// measurements (only when both lines were found): "width", "parallelity", "parallelityAngle"
//   (radians, from line 1 to line 2), "baseLineAngle" (radians, from the base line to the middle
//   line), "fitNoise" (per line), "lines" (two Lin2f), "middleLine" (Lin2f), "center" (where the
//   middle line crosses the normal through the base line's middle, as a distance along it).
void* lineEdgeCaliper(ArrState state, const void* params);

// One edge line and its faults.  Parameters beyond the comb's: "findFirst" (1: per trace line the
// first edge of the polarity; 0: the edge nearest to a first robust line through all of them),
// "doInterpolate", "polarity" (along the trace lines), "fitTolerance", "goodFraction", "risk",
// "maxEdges" (as lineEdgeFinder), "activationFlags" (four, default all on),
// "faultThresholds" (four widths w), "faultLengthThresholds" (four lengths l).
// The line is fitted robustly through the chosen points.  The deviation d of a point is its
// signed distance from the line, positive in the direction of the trace lines (towards stop).
// For an active class with w > 0 a point deviates when d ≥ w, with w < 0 when d ≤ w (w = 0 never).
// A run of consecutive deviating trace lines covers (last − first position) + combStep along the
// base line; it is a fault of the class when that exceeds l.  A fault's area is Σ|d|·combStep.
// A trace line without a point is missing; with doInterpolate its deviation is interpolated
// linearly between the nearest points on either side (held at the ends) and it may belong to a
// fault; without, it breaks a run.
// visualization: the geometry, "traceLineSamples", "edgePoints" (the chosen points),
//   "fittedEdgePoints" (those within fitTolerance), "edgeLine" (Lin2f), "faultPoints" (points of
//   faults), "missingPoints" (points on the line at missing trace lines);
// measurements: "line" (Lin2f on the first to the last trace line), "fitFraction", "fitNoise",
//   "faultCounts" (four uint), "nFaults" (uint: their sum), "maxFaultAreas" (four float),
//   "missingEdges" (uint), "interpolatedEdges" (four uint: interpolated points inside faults of
//   each class).  Without a line only "missingEdges" is given.
void* lineEdgeFaults(ArrState state, const void* params);

}  // namespace arrtools
