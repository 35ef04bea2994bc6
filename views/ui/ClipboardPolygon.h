// Point-sequence helpers of the clipboard polygon: nearest point and segment, where a new
// point goes, deleting and inserting by index.
#pragma once

#include "foundation/ArrBinding.h"

namespace zyl {

// Index of the point nearest to p (the first of equally near ones); −1 for no points.
int NearestPoint(const XYfArr& points, XYf p);
// t = the projection parameter of p on the line a + t·(b − a) (0 when a = b); true when
// 0 ≤ t ≤ 1, and then `distance` is the distance from p to that projection.
bool SegmentDistance(XYf a, XYf b, XYf p, double& distance);
// The segment i (point i to i + 1) nearest to p among those p projects onto; when closed the
// closing segment (last to 0) is index n − 1 and wins only when strictly nearer; −1 when none.
int NearestSegment(const XYfArr& points, XYf p, bool closed);
// The index after which p goes; −1 means in front.
int InsertIndex(const XYfArr& points, XYf p, bool closed);
// Out-of-range indices change nothing.
void DeletePointAt(XYfArr& points, int index);
void InsertPointAt(XYfArr& points, int index, XYf p);

}  // namespace zyl
