/*
 * Both tools fetch their linked 3D item, place their own frame at it, publish the item as a result
 * and draw it with the axes. A missing link, a failed fetch or a failed frame ends the run as
 * invalid input before a result is set.
 */
#include "tools/geometry3d/ChangeReference3D.h"

namespace zyl {

using namespace geo3d;

void TChangePointReference3D::DefineItems() {
  TGeometry3DTool::DefineItems();
  SetReferenceKinds({true, true}, {true, true});
  ArrayErrorFails = true;
  Link(Point, TLinkKind::Point3D, "Tool1", "Result1");
  DeclareAxisLength();
  AddPoint3DResult("Point", "Point", 2, "");
  OverlayItems().AddItem("point", true, kBlue);
  DeclareAxisItems();
}

bool TChangePointReference3D::Core() {
  if (!DynParamsValid() || !Ready(Point)) return InvalidInput();
  XYZf p{};
  if (!FetchPoint(Point, p)) return InvalidInput();
  if (!SetOwnFrameAt(p)) return InvalidInput();
  SetPoint3DValue("Point", p);
  DrawPoint(p, "point", 4, 0);
  DrawAxes2D();
  Draw3DAxes(AxisLengths(), true);
  return true;
}

void TChangeLineReference3D::DefineItems() {
  TGeometry3DTool::DefineItems();
  SetReferenceKinds({true, true}, {true, true});
  ArrayErrorFails = true;
  Link(Line, TLinkKind::Line3D, "Tool1", "Result1");
  DeclareAxisLength();
  AddLineEx3DResult("Line", "Line", 2, "");
  OverlayItems().AddItem("line", true, kBlue);
  DeclareAxisItems();
}

bool TChangeLineReference3D::Core() {
  if (!DynParamsValid() || !Ready(Line)) return InvalidInput();
  Lin3f l{};
  if (!FetchLine(Line, l)) return InvalidInput();
  // Only the line's start enters the frame; its direction does not turn the axes.
  if (!SetOwnFrameAt(l.p)) return InvalidInput();
  SetLineEx3DValue("Line", l);
  DrawLine(l, "line", 0);
  DrawAxes2D();
  Draw3DAxes(AxisLengths(), true);
  return true;
}

}  // namespace zyl
