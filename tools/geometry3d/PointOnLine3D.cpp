/*
 * Places a point along a linked 3D line and sets the tool's frame there. Core fetches the line,
 * scales its direction as Unit asks, steps along it by Position and then publishes and draws.
 */
#include "tools/geometry3d/PointOnLine3D.h"

#include "checker/DynVar.h"
#include "foundation/LinesPlanes.h"

namespace zyl {

using namespace geo3d;

void TPointOnLine3D::DefineItems() {
  TGeometry3DTool::DefineItems();
  SetReferenceKinds({true, true}, {true, true});
  Link(Line, TLinkKind::Line3D, "Tool1", "Result1");
  DeclareAxisLength();
  Position = AddDynFloat("Position", true, 0.5f);
  Unit = AddDynInt(0, "Unit", false);
  OverlayItems().AddItem("Line", true, kLime);
  OverlayItems().AddItem("Point", true, kYellow);
  AddPoint3DResult("Point", "Point", 2, "");
  DeclareFrameResults();
  DeclareAxisItems();
}

bool TPointOnLine3D::Core() {
  if (!DynParamsValid() || !Ready(Line)) return InvalidInput();
  Lin3f l{};
  if (!FetchLine(Line, l) || DotXYZf(l.d, l.d) == 0) return InvalidInput();
  // With d = (0,0,10) and Position 0.5, the point lies 5 from the start when Unit is 0, but 0.5
  // when it is 1.
  const Lin3f used = Unit->Value() == 1 ? UnitDirLin3f(l) : l;
  const XYZf p = PointOnLin3f(used, Position->Value());
  if (!SetOwnFrameAt(p)) return InvalidInput();
  PublishPoint("Point", p);
  DrawLine(l, "Line");
  DrawPoint(p, "Point");
  DrawAxes2D();
  FinishFrame();
  return true;
}

}  // namespace zyl
