/*
 * Drops a perpendicular from a linked point to a linked plane, sets a frame at its foot and
 * publishes both ends and the length. PlaneAxes supplies in-plane axes for the optional turned
 * frame and for the two circles that CirclePoints draws around the foot. Frame and drawing use the
 * fetched coordinates, while the published values go through LocalToResultLine3D first.
 */
#include "tools/geometry3d/NearestPointOnPlane3D.h"

#include <cmath>

#include "checker/DynVar.h"
#include "checker/ToolMapping.h"
#include "foundation/LinesPlanes.h"
#include "platform/kravik/KravikGeometry.h"

namespace zyl {

namespace geo3d {

// For n = (0, 0, 1) the helper is (1, 0, 0), which gives y = (0, 1, 0) and x = (1, 0, 0).
void PlaneAxes(XYZf n, XYZf& x, XYZf& y) {
  XYZf c{n.z, n.x, n.y};
  // A normal with equal components is its own cyclic turn: another helper keeps the axes.
  if (SameXYZf(c, n, 1e-4)) c.x = c.x != 0 ? 2 * c.x : 1;
  y = UnitXYZf(CrossXYZf(n, c));
  x = UnitXYZf(CrossXYZf(y, n));
}

std::vector<XYZf> CirclePoints(XYZf c, XYZf x, XYZf y, float r, int n) {
  std::vector<XYZf> out;
  // The clamp keeps a negative n from turning into a huge size; the loop then adds nothing.
  out.reserve(static_cast<size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) {
    // With n = 36 the points lie 10° apart and the last one stops at 350°, so the start is not
    // repeated.
    const double a = 2 * 3.14159265358979323846 * i / n;
    out.push_back(AddXYZf(c, AddXYZf(ScaleXYZf(x, r * std::cos(a)), ScaleXYZf(y, r * std::sin(a)))));
  }
  return out;
}

}  // namespace geo3d

using namespace geo3d;

void TNearestPointOnPlane3D::DefineItems() {
  TGeometry3DTool::DefineItems();
  SetReferenceKinds({true, true}, {true, true});
  Link(Point, TLinkKind::Point3D, "PointTool", "PointResult");
  Link(Plane, TLinkKind::Plane3D, "PlaneTool", "PlaneResult");
  DeclareAxisLength();
  RotateChildRef = AddDynBool(false, "RotateChildRef");
  CircleSize = AddDynFloat("CircleSize", true, 5);
  OverlayItems().AddItem("Point", true, kLime);
  OverlayItems().AddItem("Nearest point", true, kYellow);
  OverlayItems().AddItem("Distance", false, kBlue);
  OverlayItems().AddItem("Plane", true, kBlue);
  AddPoint3DResult("Point", "Point", 2, "");
  AddPoint3DResult("NearestPoint", "Nearest point", 2, "");
  AddFloatResult("Distance", "Distance", 2, "");
  DeclareFrameResults();
  DeclareAxisItems();
}

bool TNearestPointOnPlane3D::Core() {
  if (!DynParamsValid() || !Ready(Point) || !Ready(Plane)) return InvalidInput();
  XYZf q{};
  XYZWf e{};
  if (!FetchPoint(Point, q) || !FetchPlane(Plane, e)) return InvalidInput();
  const XYZf n = UnitXYZf({e.x, e.y, e.z});
  float t = 0;
  // The line starts at the point and runs along the unit normal, so t is the signed distance. From
  // (0, 0, 7) to the plane z = 2 with normal (0, 0, 1), t is −5 and the foot (0, 0, 2); the
  // published distance is the length 5.
  if (!kravik::intersectLin3fPlane({q, n}, e, t)) return false;
  const Lin3f s{q, ScaleXYZf(n, t)};
  const XYZf f = Lin3fEnd(s);
  XYZf x{}, y{};
  PlaneAxes(n, x, y);
  if (!SetOwnFrame(RotateChildRef->Value() ? AxesRows(x, y, n) : IdentityM33f, f)) return InvalidInput();
  const Lin3f r = LocalToResultLine3D(*this, s);
  SetPoint3DValue("Point", r.p);
  SetPoint3DValue("NearestPoint", Lin3fEnd(r));
  SetFloatValue("Distance", LengthXYZf(r.d));
  DrawPoint(q, "Point", 2);
  DrawPoint(f, "Nearest point", 4);
  DrawPolyline({q, f}, "Distance", 2, false);
  const float radius = CircleSize->Value();
  DrawPolyline(CirclePoints(f, x, y, radius, 36), "Plane", 0, true);
  DrawPolyline(CirclePoints(f, x, y, 2 * radius, 36), "Plane", 0, true);
  DrawAxes2D();
  FinishFrame();
  return true;
}

}  // namespace zyl
