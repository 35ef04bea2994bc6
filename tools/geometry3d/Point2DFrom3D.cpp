/*
 * Projects a typed or linked 3D point into the reference tool's 2D system, publishes it and marks
 * it in the image. The projected point also becomes the origin of the system this tool offers to
 * others. A reference that provides no 3D makes the run fail.
 */
#include "tools/geometry3d/Point2DFrom3D.h"

#include "checker/DynVar.h"
#include "checker/ToolMapping.h"

namespace zyl {

using namespace geo3d;

void TPoint2DFrom3D::DefineItems() {
  TGeometry3DTool::DefineItems();
  SetReferenceKinds({true, false}, {true, true});
  ArrayErrorFails = true;
  Source = AddDynInt(0, "Source", false);
  Point3D = AddDynXYZf({0, 0, 0}, "3DPoint", true);
  Link(Point, TLinkKind::Point3D, "Tool1", "Result1");
  AddPointResult("2DPoint", "2D point", 2, "");
  OverlayItems().AddItem("2DPoint", true, kYellow);
  DefineAxesOverlayItems(false, false, false);
}

bool TPoint2DFrom3D::Core() {
  if (!DynParamsValid()) return InvalidInput();
  TCustomCheckerTool* ref = GetReferenceTool();
  if (!ref || !ref->ProvidedReferenceKinds.Kind3D) return false;
  // The typed point is the default; a nonzero Source replaces it, and a failed fetch ends the run.
  XYZf p = Point3D->Value();
  // The linked values are taken as they stand, whether or not their tool succeeded.
  if (Source->Value() != 0 && !FetchPoint(Point, p)) return InvalidInput();
  const XYf q = Child3DToChildPoint(*ref, ArrState, p);
  SetPointValue("2DPoint", LocalToResultPoint(*this, ArrState, q));
  ChildSystem = MulM33f(GetReferenceSystem(), TranslationM33f(-q.x, -q.y));
  AddOverlayPolygon({LocalToPixPoint(*this, ArrState, q)}, "2DPoint", 5, 1, 4, 3, false);
  DrawAxes2D(false);
  return true;
}

}  // namespace zyl
