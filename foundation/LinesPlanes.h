// Lines, planes, circles and polygons built on the vector algebra: construction,
// intersection, clipping, smoothing and simplification.  Lines are p + t·d (t = 0 at the
// start, 1 at the end); a Homlin (a, b, c) in an XYZf is the line a·x + b·y + c = 0; a plane
// (x, y, z, w) in an XYZWf is the points q with n·q + w = 0.  No function raises: parallel
// lines, separate circles or zero directions give the documented zero results.
#pragma once

#include "foundation/ArrBinding.h"
#include "foundation/VectorAlgebra.h"

namespace zyl {

// ---- 2D lines -------------------------------------------------------------------------------
inline Lin2f Lin2fFromPoints(XYf a, XYf b) { return {a, SubXYf(b, a)}; }
XYf Lin2fEnd(const Lin2f& l);
XYf PointOnLin2f(const Lin2f& l, double t);
// The part from parameter t0 to t1.
Lin2f SubLin2f(const Lin2f& l, double t0, double t1);
Lin2f UnitDirLin2f(const Lin2f& l);
Lin2f PerpLin2fAtStart(const Lin2f& l);
Lin2f PerpLin2fAtMid(const Lin2f& l);
// The direction's angle in [−π/2, π/2].
float AngleLin2f(const Lin2f& l);
// The angle between the two directions in [−π/2, π/2].
float AngleBetweenLin2f(const Lin2f& l1, const Lin2f& l2);
// The determinant d1.y·d2.x − d1.x·d2.y, 0 for parallel lines (ts then untouched); otherwise
// ts = (t on l1, s on l2) with p1 + t·d1 = p2 + s·d2.
float IntersectLin2f(const Lin2f& l1, const Lin2f& l2, XYf& ts);
// The parameter of q's orthogonal projection on the line; 0 for a zero direction.
float ProjectParamLin2f(XYf q, const Lin2f& l);
XYZf Lin2fToHomlin(const Lin2f& l);
// a² + b² = 1 and c ≤ 0; (0, 0, 0) for a = b = 0.
XYZf NormalizeHomlin(XYZf h);
Lin2f HomlinToLin2f(XYZf h);
Lin2f TransformLin2f(const Lin2f& l, const M33f& M);
// The part of the segment within min ≤ coordinate ≤ max (a segment parallel to an axis is
// kept only when min ≤ p < max on that axis); the zero line when nothing is left.
Lin2f ClipLineToRect(const Lin2f& l, const Box2f& box);
Lin2f ClipLineToIntRect(const Lin2f& l, const Box2i& box);

// ---- 3D lines and planes ---------------------------------------------------------------------
Lin3f Lin3fFromPoints(XYZf a, XYZf b);
XYZf Lin3fEnd(const Lin3f& l);
XYZf PointOnLin3f(const Lin3f& l, double t);
Lin3f SubLin3f(const Lin3f& l, double t0, double t1);
Lin3f UnitDirLin3f(const Lin3f& l);
float ProjectParamLin3f(XYZf q, const Lin3f& l);
// 1 with (x, y) the line's point at height z; 0 (outputs untouched) when d.z is 0.
int Lin3fAtZ(const Lin3f& l, double z, float& x, float& y);
// |n| = 1 and w ≤ 0; (0, 0, 0, 0) for a zero normal.
XYZWf NormalizePlane(XYZWf pl);
XYZWf PlaneFrom3Points(XYZf a, XYZf b, XYZf c);
// Signed distance n·q + w, the plane normalised first unless `normalized`.
float DistXYZfPlane(XYZf q, XYZWf pl, bool normalized);
// The line parameter where the line meets the plane; 0 when n·d is 0.
float IntersectParamLin3fPlane(XYZWf pl, const Lin3f& l);
// The foot of the perpendicular from q on the plane (q itself for a zero normal).
XYZf ProjectXYZfOnPlane(XYZf q, XYZWf pl);

// ---- circles ------------------------------------------------------------------------------------
// 0 for concentric, separate or nested circles (outputs untouched); 1 when they touch from
// outside (a = b = the touching point); else 2 with the two points.
int IntersectCir2f(const Cir2f& c1, const Cir2f& c2, XYf& a, XYf& b);
// n points (cos φi, sin φi), φi = 2πi/n; none for n ≤ 0.
XYfArr UnitCirclePoints(int n);

// ---- polygons (new arrays; inputs unchanged) ------------------------------------------------------
XYfArr TransformXYfArr(const XYfArr& points, const M33f& M);
// Each pass replaces every point by (q[i−1] + 2·q[i] + q[i+1])/4, wrapping round.  Fewer than
// two points or fewer than one pass: a copy.
XYfArr SmoothPolygon(const XYfArr& points, int passes);
// The same without wrap-round, the first and the last point kept.
XYfArr SmoothPolyline(const XYfArr& points, int passes);
// The corners of a closed polygon: points whose turn has a sine above tol (the first point
// always kept); the input unchanged when no point but the first is a corner.
XYfArr RemoveCollinearPolygon(const XYfArr& points, double tol);
// The first point, the inner corners and the last point.
XYfArr RemoveCollinearPolyline(const XYfArr& points, double tol);

}  // namespace zyl
