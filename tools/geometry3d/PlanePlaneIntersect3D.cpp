/*
 * Finds the line shared by two linked planes, optionally cuts it to a range of one coordinate, and
 * builds a frame on it. The cross product of the unit normals gives the direction, and its
 * components also serve as divisors when a point on the line is solved for.
 */
#include "tools/geometry3d/PlanePlaneIntersect3D.h"

#include <cmath>
#include <utility>

#include "checker/DynVar.h"
#include "foundation/LinesPlanes.h"

namespace zyl {

using namespace geo3d;

void TPlanePlaneIntersect3D::DefineItems() {
  TGeometry3DTool::DefineItems();
  SetReferenceKinds({true, true}, {true, true});
  Link(Plane1, TLinkKind::Plane3D, "PlaneTool1", "PlaneResult1");
  Link(Plane2, TLinkKind::Plane3D, "PlaneTool2", "PlaneResult2");
  DeclareAxisLength();
  Constraint = AddDynInt(0, "Constraint", true);
  const char* axes[3] = {"X", "Y", "Z"};
  for (int i = 0; i < 3; ++i) {
    Min[i] = AddDynFloat(std::string("Min") + axes[i], true, -10);
    Max[i] = AddDynFloat(std::string("Max") + axes[i], true, 10);
  }
  OverlayItems().AddItem("Line", true, kLime);
  AddLine3DResult("Line", "Line", 2, "");
  DeclareFrameResults();
  DeclareAxisItems();
}

namespace {
float At(XYZf v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }
}  // namespace

bool TPlanePlaneIntersect3D::Core() {
  if (!DynParamsValid() || !Ready(Plane1) || !Ready(Plane2)) return InvalidInput();
  XYZWf e1{}, e2{};
  if (!FetchPlane(Plane1, e1) || !FetchPlane(Plane2, e2)) return InvalidInput();
  e1 = NormalizePlane(e1);
  e2 = NormalizePlane(e2);
  const XYZf n1{e1.x, e1.y, e1.z}, n2{e2.x, e2.y, e2.z};
  const float d1 = e1.w, d2 = e2.w;
  const XYZf D = CrossXYZf(n1, n2);
  // The length is the sine of the angle between the normals, so planes within about 0.06 degrees
  // of parallel are refused.
  if (LengthXYZf(D) <= 0.001f) return false;  // parallel planes
  // One coordinate is set to 0 and the other two are solved from both plane equations. For z = 2
  // and x = 3, D is (0, 1, 0) and P becomes (3, 0, 2).
  XYZf P{0, 0, 0};
  if (std::fabs(D.z) > 0.001f)
    P = {(d2 * n1.y - d1 * n2.y) / D.z, (d1 * n2.x - d2 * n1.x) / D.z, 0};
  else if (std::fabs(D.x) > 0.001f)
    P = {0, (d2 * n1.z - d1 * n2.z) / D.x, (d1 * n2.y - d2 * n1.y) / D.x};
  else if (std::fabs(D.y) > 0.001f)
    P = {(d1 * n2.z - d2 * n1.z) / D.y, 0, (d2 * n1.x - d1 * n2.x) / D.y};
  // The range of the chosen coordinate bounds the line; without one it is (P, D) as it is.
  Lin3f seg{P, D};
  const int c = Constraint->Value();
  if (c >= 0 && c <= 2 && At(D, c) != 0) {
    float t0 = (Min[c]->Value() - At(P, c)) / At(D, c);
    float t1 = (Max[c]->Value() - At(P, c)) / At(D, c);
    // A negative direction component reverses the two parameters.
    if (t1 < t0) std::swap(t0, t1);
    seg = SubLin3f({P, D}, t0, t1);
  }
  const XYZf X = UnitXYZf(D);
  // X lies in both planes and is perpendicular to n1, so the three rows form a right-handed set of
  // unit axes.
  if (!SetOwnFrame(AxesRows(X, CrossXYZf(n1, X), n1), seg.p)) return InvalidInput();
  PublishLine("Line", seg);
  DrawLine(seg, "Line");
  DrawAxes2D();
  FinishFrame();
  return true;
}

}  // namespace zyl
