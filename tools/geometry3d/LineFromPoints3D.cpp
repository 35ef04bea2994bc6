/*
 * Builds a line and its frame from two linked points: Core fetches the points, derives three axes,
 * sets the frame and then publishes and draws.
 */
#include "tools/geometry3d/LineFromPoints3D.h"

#include "foundation/LinesPlanes.h"

namespace zyl {

using namespace geo3d;

// Core publishes and draws by the names declared here, so a renamed item must change in both
// places.
void TLineFromPoints3D::DefineItems() {
  TGeometry3DTool::DefineItems();
  SetReferenceKinds({true, true}, {true, true});
  Link(Point1, TLinkKind::Point3D, "Tool1", "Result1");
  Link(Point2, TLinkKind::Point3D, "Tool2", "Result2");
  DeclareAxisLength();
  OverlayItems().AddItem("Point1", true, kLime);
  OverlayItems().AddItem("Point2", true, kLime);
  OverlayItems().AddItem("Line", true, kYellow);
  AddLineEx3DResult("Line", "Line", 2, "");
  DeclareFrameResults();
  DeclareAxisItems();
}

bool TLineFromPoints3D::Core() {
  if (!DynParamsValid()) return InvalidInput();
  if (!Ready(Point1) || !Ready(Point2)) return false;
  XYZf p1{}, p2{};
  if (!FetchPoint(Point1, p1) || !FetchPoint(Point2, p2)) return InvalidInput();
  // Equal points give no direction to normalise. The comparison is exact, so points that differ by
  // the smallest step still pass.
  if (p1.x == p2.x && p1.y == p2.y && p1.z == p2.z) return InvalidInput();
  const Lin3f L = Lin3fFromPoints(p1, p2);
  const XYZf X = UnitXYZf(L.d);
  // From (0, 0, 0) to (3, 4, 0), X is (0.6, 0.8, 0), Y is (-0.8, 0.6, 0) and Z is (0, 0, 1).
  XYZf Y = UnitXYZf(CrossXYZf({0, 0, 1}, X));
  // A line along z has no horizontal normal: Y is the y axis, the limit of a line tilted
  // towards x.
  if (DotXYZf(Y, Y) == 0) Y = {0, 1, 0};
  const XYZf Z = UnitXYZf(CrossXYZf(X, Y));
  if (!SetOwnFrame(AxesRows(X, Y, Z), p1)) return InvalidInput();
  PublishLineEx("Line", L);
  DrawPoint(p1, "Point1");
  DrawPoint(p2, "Point2");
  DrawLine(L, "Line");
  DrawAxes2D();
  FinishFrame();
  return true;
}

}  // namespace zyl
