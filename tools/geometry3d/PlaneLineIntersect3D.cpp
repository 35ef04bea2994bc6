/*
 * Intersects a linked line with a linked plane, publishes the point and sets the tool's own frame
 * there. Missing or unreadable inputs end as invalid input, while a line that yields no
 * intersection just returns false, before anything is published or drawn.
 */
#include "tools/geometry3d/PlaneLineIntersect3D.h"

#include "foundation/LinesPlanes.h"
#include "platform/kravik/KravikGeometry.h"

namespace zyl {

using namespace geo3d;

void TPlaneLineIntersect3D::DefineItems() {
  TGeometry3DTool::DefineItems();
  SetReferenceKinds({true, true}, {true, true});
  Link(Plane, TLinkKind::Plane3D, "PlaneTool", "PlaneResult");
  Link(Line, TLinkKind::Line3D, "LineTool", "LineResult");
  DeclareAxisLength();
  OverlayItems().AddItem("Line", true, kLime);
  OverlayItems().AddItem("Distance", false, kBlue);
  OverlayItems().AddItem("Point", true, kLime);
  AddPoint3DResult("Point", "Point", 2, "");
  DeclareFrameResults();
  DeclareAxisItems();
}

bool TPlaneLineIntersect3D::Core() {
  if (!DynParamsValid() || !Ready(Plane) || !Ready(Line)) return InvalidInput();
  XYZWf e{};
  Lin3f l{};
  if (!FetchPlane(Plane, e) || !FetchLine(Line, l)) return InvalidInput();
  e = NormalizePlane(e);
  float t = 0;
  if (!kravik::intersectLin3fPlane(l, e, t)) return false;
  const XYZf p = PointOnLin3f(l, t);
  if (!SetOwnFrameAt(p)) return InvalidInput();
  PublishPoint("Point", p);
  DrawLine(l, "Line", 0);
  // A segment that ends before the plane: the rest of the way, from its nearer end.
  const XYZf end = Lin3fEnd(l);
  // Both ends on the same side mean the segment stops short of the plane, so the gap is drawn. If
  // they lie on opposite sides, the point is within the segment.
  if (PlaneSide(l.p, e) * PlaneSide(end, e) > 0) DrawPolyline({p, NearerEnd(l, p)}, "Distance", 2, false);
  DrawPoint(p, "Point", 4, 0);
  DrawAxes2D();
  FinishFrame();
  return true;
}

}  // namespace zyl
