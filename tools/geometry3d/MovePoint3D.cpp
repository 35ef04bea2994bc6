/*
 * Adds a translation to a linked 3D point and places the tool's frame at the sum: (1, 2, 3) moved
 * by (0, 0, 5) gives (1, 2, 8). Core publishes and draws after the input and the frame have been
 * accepted, so a failure publishes no point.
 */
#include "tools/geometry3d/MovePoint3D.h"

#include "checker/DynVar.h"

namespace zyl {

using namespace geo3d;

void TMovePoint3D::DefineItems() {
  TGeometry3DTool::DefineItems();
  SetReferenceKinds({true, true}, {true, true});
  Link(Point, TLinkKind::Point3D, "Tool1", "Result1");
  DeclareAxisLength();
  Translation = AddDynXYZf({0, 0, 0}, "Translation", true);
  AddPoint3DResult("Point", "Point", 2, "");
  DeclareFrameResults();
  OverlayItems().AddItem("PointIn", true, kBlue);
  OverlayItems().AddItem("Point", true, kYellow);
  DeclareAxisItems();
}

bool TMovePoint3D::Core() {
  if (!DynParamsValid() || !Ready(Point)) return InvalidInput();
  XYZf p{};
  if (!FetchPoint(Point, p)) return InvalidInput();
  const XYZf moved = AddXYZf(p, Translation->Value());
  if (!SetOwnFrameAt(moved)) return InvalidInput();
  PublishPoint("Point", moved);
  DrawPoint(p, "PointIn");
  DrawPoint(moved, "Point");
  DrawAxes2D();
  FinishFrame();
  return true;
}

}  // namespace zyl
