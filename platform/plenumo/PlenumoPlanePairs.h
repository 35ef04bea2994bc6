// The simultaneous plane finder: where in an ordered cloud a template of two surface patches
// — a reference plane and a search plane at a known angle and offset — occurs.
//
// The template is a list of points with unit normals in its normalised frame: point 0 lies
// at the origin on the reference plane with normal (−1, 0, 0), point 1 on the search plane in
// the x-z plane.  The cloud is an "XYZWVf" matrix whose fourth value is 1 for the points that
// may be searched (0 elsewhere); their normals come from the size × size grid windows of
// CalculateNormals (PlenumoAnalysis.h), oriented the same way as the template's.
//
// The rule:
//  1. Reference points: the searchable points with a normal at every `stride`-th row and
//     column.  For a reference point p1 (normal n1), partners p2 (normal n2) are the
//     searchable points of the same stride grid with
//       scalarMin ≤ n1·n2 ≤ scalarMax,
//       alongMin ≤ a ≤ alongMax with a = (p2 − p1)·n1, and
//       acrossBaseMin + acrossScaleMin·a ≤ |(p2 − p1) − a·n1| ≤ acrossBaseMax + acrossScaleMax·a.
//  2. A pair gives the pose that the template's normalisation would give it: x axis −n1, y
//     axis along (p2 − p1) × (−n1), z axis completing the frame, origin p1 slid along the z
//     axis (in the reference plane, towards the search plane) until template point 1 lies on
//     the plane through p2 with normal n2; the pose maps template coordinates into the
//     cloud's.
//  3. Each template point t (normal m) is placed by the pose and compared with its nearest
//     searchable cloud point c (normal n); with s = (t − c)·n and the lateral offset
//     l = |(t − c) − s·n|: l > ε is "no data"; otherwise |s| ≤ ε with m·n ≥ scalarUncertainty
//     is "matched", |s| ≤ ε with normals apart is "no data", s > ε (the template point lies in
//     front of the surface, on its normal's side) is "underlap", s < −ε (behind it) is
//     "overlap".  A pose passes when matched / total ≥ minMatchRatio and the no-data, overlap
//     and underlap shares are at most their limits (ratios 0 … 1).  A pose that passes is
//     refined by three point-to-plane steps over its matched points and counted again; it
//     stays when it still passes.
//  4. Cost = (overlap + underlap − matched)·1000 / total + (mean |s| of the matched points)/ε,
//     so the quality −cost runs up to 1000 for a perfect, tight match.  Matches are taken by
//     cost, the lowest first (the earlier reference point on a tie); a match whose origin lies
//     within killRadius of a match already taken is dropped.
//  5. With maxSeconds above 0 no reference point starts after that time; the matches so far
//     are answered.
// Records: a "float" matrix of one 20-field row per match (TPlanePairMatch), best first.
#pragma once

#include <cstdint>

#include "platform/plenumo/PlenumoPoints.h"

namespace zyl::plenumo {

struct TPlanePairMatch {
  float Cost;
  float Unused[2];
  int32_t Total, Matched, NoData, Overlap, Underlap;
  M33f Rotation;  // rows: the template's axes in the cloud
  XYZf Translation;
};
static_assert(sizeof(TPlanePairMatch) == 80, "a match record is 80 bytes");

const char* SimulPlaneFinder(ArrState state, const void* cloud, const void* templPoints, const void* templNormals,
                             float scalarMin, float scalarMax, float scalarUncertainty, float alongMin,
                             float alongMax, float acrossBaseMin, float acrossBaseMax, float acrossScaleMin,
                             float acrossScaleMax, int32_t stride, float normalSize, float epsilon,
                             float minMatchRatio, float maxNoDataRatio, float maxOverlapRatio,
                             float maxUnderlapRatio, float killRadius, float maxSeconds, int32_t* count,
                             void** records);

}  // namespace zyl::plenumo
