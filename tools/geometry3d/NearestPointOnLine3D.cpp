/*
 * Projects a linked point onto a linked line, takes the foot as the tool's frame origin and
 * publishes the foot, the distance and the position along the line. Core fetches both inputs
 * before it computes, and draws last.
 */
#include "tools/geometry3d/NearestPointOnLine3D.h"

#include "foundation/LinesPlanes.h"

namespace zyl {

using namespace geo3d;

void TNearestPointOnLine3D::DefineItems() {
  TGeometry3DTool::DefineItems();
  SetReferenceKinds({false, false}, {true, true});
  Link(Point, TLinkKind::Point3D, "PointTool", "PointResult");
  Link(Line, TLinkKind::Line3D, "LineTool", "LineResult");
  DeclareAxisLength();
  OverlayItems().AddItem("Point", true, kLime);
  OverlayItems().AddItem("Line", true, kLime);
  OverlayItems().AddItem("Nearest point", true, kBlue);
  OverlayItems().AddItem("Distance", false, kBlue);
  OverlayItems().AddItem("Linedistance", false, kBlue);
  AddPoint3DResult("Point", "Nearest point", 2, "");
  AddFloatResult("Distance", "Distance", 2, "");
  AddFloatResult("PointPos", "Distance to line start point", 2, "");
  DeclareFrameResults();
  DeclareAxisItems();
}

// The dynamic parameters are not tested: "AxisLength" only draws.
bool TNearestPointOnLine3D::Core() {
  if (!Ready(Point) || !Ready(Line)) return false;
  XYZf q{};
  Lin3f l{};
  if (!FetchPoint(Point, q) || !FetchLine(Line, l)) return InvalidInput();
  // The unit direction makes t a length and not a multiple of the line's own vector. For a line
  // from (0, 0, 0) along (2, 0, 0) and the point (3, 4, 0), t is 3, the foot (3, 0, 0) and the
  // distance 4. A foot before the start gives a negative t.
  const Lin3f u = UnitDirLin3f(l);
  const float t = ProjectParamLin3f(q, u);
  const XYZf f = PointOnLin3f(u, t);
  if (!SetOwnFrameAt(f)) return InvalidInput();
  PublishPoint("Point", f);
  SetFloatValue("Distance", DistXYZf(q, f));
  SetFloatValue("PointPos", t);
  DrawLine(l, "Line");
  DrawPoint(q, "Point", 2);
  DrawPoint(f, "Nearest point", 4);
  DrawPolyline({f, q}, "Distance", 2, false);
  DrawPolyline({f, l.p}, "Linedistance", 2, false);
  DrawAxes2D();
  FinishFrame(false);
  return true;
}

}  // namespace zyl
