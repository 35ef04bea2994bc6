/*
 * Builds a 3D reference from a plane through the points of the active slots. Core collects the
 * points, fits the plane, projects the accepted points and the origin and direction points onto
 * it, and derives the axes from these projections. Results are set as they become known, so a run
 * that fails late leaves the earlier ones set.
 */
#include "tools/geometry3d/ReferenceFromPoints3D.h"

#include "checker/DynVar.h"
#include "checker/ToolMapping.h"
#include "foundation/LinesPlanes.h"
#include "tools/geometry3d/PlaneFits.h"

namespace zyl {

using namespace geo3d;

void TReferenceFromPoints3D::DefineItems() {
  TGeometry3DTool::DefineItems();
  SetReferenceKinds({true, true}, {true, true});
  for (int i = 0; i < kSlots; ++i) Active[i] = AddDynBool(i < 4, "Active" + std::to_string(i + 1));
  ActiveMaxFitRMS = AddDynBool(false, "ActiveMaxFitRMS");
  MaxFitRMS = AddDynFloat("MaxFitRMS", true, 0.5f);
  ActiveMaxDist = AddDynBool(false, "ActiveMaxDist");
  MaxDist = AddDynFloat("MaxDist", true, 1.0f);
  OriginSelect = AddDynInt(0, "OriginSelect", false);
  First = AddDynXYZf({0, 0, 0}, "First", true);
  Second = AddDynXYZf({1, 0, 0}, "Second", true);
  DeclareAxisLength();
  // Inactive slots do not make the tool depend on their tools.
  for (int i = 0; i < kSlots; ++i)
    Link(Points[i], TLinkKind::Point3D, "Tool" + std::to_string(i + 1), "Result" + std::to_string(i + 1), {},
         [this, i] { return Active[i]->Value(); });
  AddFloatResult("ActivePoints", "Active points", 0, "");
  AddFloatResult("ValidPoints", "Valid points", 0, "");
  AddFloatResult("AcceptedPoints", "Accepted points", 0, "");
  AddFloatResult("FitRMS", "Fit RMS", 2, "");
  AddPoint3DResult("PlaneOrigin", "Plane origin", 2, "");
  AddPoint3DResult("XAxis", "X axis", 2, "");
  AddPoint3DResult("YAxis", "Y axis", 2, "");
  AddPoint3DResult("ZAxis", "Z axis", 2, "");
  AddPlane3DResult("Plane", "Plane", 2, "");
  OverlayItems().AddItem("PlanePoints", true, kLime);
  DeclareAxisItems(true);
}

namespace {
// Sends a line from p along the plane's normal and takes the point where it meets the plane.
XYZf ProjectOnPlane(XYZf p, XYZWf e) {
  const XYZf n{e.x, e.y, e.z};
  return PointOnLin3f({p, n}, IntersectParamLin3fPlane(e, {p, n}));
}
}  // namespace

bool TReferenceFromPoints3D::Core() {
  if (!DynParamsValid()) return InvalidInput();
  TCustomCheckerTool* ref = GetReferenceTool();
  if (!ref || !ref->ProvidedReferenceKinds.Kind3D) {
    SetStatusText("Invalid 3D reference");
    return false;
  }
  const int choice = OriginSelect->Value();
  XYZf O = First->Value(), S = Second->Value();
  std::vector<XYZf> collected;
  int active = 0;
  // Only choice 0 takes origin and direction from the slots, so for the others both count as read
  // from the start.
  bool originRead = choice != 0, directionRead = choice != 0;
  for (int i = 0; i < kSlots; ++i) {
    if (!Active[i]->Value()) continue;
    // The position among the active slots decides, not the slot number: with only slots 2 and 5
    // active, slot 2 gives the origin and slot 5 the direction. An unresolved slot still uses up
    // its position, so a later one does not move up.
    const int order = active++;
    if (!Resolved(Points[i])) continue;
    XYZf p{};
    // The value as its tool left it, in this tool's frame; its tool's outcome is not asked.
    const bool valid = FetchPoint(Points[i], p);
    if (choice == 0 && order == 0) O = p, originRead = true;
    if (choice == 0 && order == 1) S = p, directionRead = true;
    if (valid) collected.push_back(p);
  }
  // The first two active slots give origin and direction: without their links there are none.
  if (!originRead || !directionRead) return InvalidInput();
  void* points = NewVecAlign(ArrState, kravik::t::XYZf, static_cast<int>(collected.size()));
  if (!points) return false;
  std::copy(collected.begin(), collected.end(), vecData<XYZf>(points));
  // Three points go to the exact construction, where the distance limit plays no part; any other
  // number goes to the least squares fit.
  void* tree = collected.size() == 3 ? PlaneFromThreePoints(ArrState, points)
                                     : FitPlaneLeastSquares(ArrState, points, ActiveMaxDist->Value(), MaxDist->Value());
  TPlaneFit fit;
  if (!ReadPlaneFit(tree, fit)) return false;
  std::vector<XYZf> accepted;
  // Fitted holds indices into collected, so collected must keep its order and size until here.
  for (uint32_t i : fit.Fitted) accepted.push_back(collected[i]);
  if (choice == 1) {
    if (accepted.size() < 2) return false;
    O = accepted[0];
    S = accepted[1];
  }
  std::vector<XYZf> projected;
  for (XYZf p : accepted) projected.push_back(ProjectOnPlane(p, fit.Plane));
  // Both points are projected first, so that X lies in the plane even when they do not.
  const XYZf o = ProjectOnPlane(O, fit.Plane), s = ProjectOnPlane(S, fit.Plane);
  SetPoint3DValue("PlaneOrigin", o);
  std::vector<XYf> pix;
  for (XYZf p : projected) pix.push_back(ToPixel(p));
  AddOverlayPolygon(pix, "PlanePoints", 5, 0, 4, 3, false);
  const XYZf X = UnitXYZf(SubXYZf(s, o));
  XYZf c{0, 0, 0};
  for (XYZf p : projected) {
    c = CrossXYZf(X, UnitXYZf(SubXYZf(p, o)));
    // The squared length of the cross product is the squared sine of the angle to X, so 0.01 asks
    // for about 5.7 degrees or more. The first point to pass also settles the sign of Z, as it
    // ends up on the positive Y side: X = (1,0,0) and a point at (1,1,0) from the origin give Z =
    // (0,0,1) and Y = (0,1,0).
    if (DotXYZf(c, c) > 0.01f) break;
    // Clears a cross product that was too short, so that the exact test for zero after the loop
    // holds.
    c = {0, 0, 0};
  }
  // All points on the X axis as seen from the origin: the plane has no direction.
  if (DotXYZf(c, c) == 0) return false;
  const XYZf Z = UnitXYZf(c), Y = CrossXYZf(Z, X);
  if (!SetOwnFrame(AxesRows(X, Y, Z), o)) return false;
  SetFloatValue("FitRMS", fit.Rms);
  SetPoint3DValue("XAxis", X);
  SetPoint3DValue("YAxis", Y);
  SetPoint3DValue("ZAxis", Z);
  SetPlane3DValue("Plane", fit.Plane);
  SetFloatValue("ActivePoints", active);
  SetFloatValue("ValidPoints", static_cast<double>(collected.size()));
  SetFloatValue("AcceptedPoints", static_cast<double>(accepted.size()));
  DrawAxes2D();
  Draw3DAxes(AxisLengths(), true);
  // The RMS limit is checked last: a fit over it fails the tool, but frame, results and drawing
  // are already set. A value equal to the limit passes.
  return !ActiveMaxFitRMS->Value() || MaxFitRMS->Value() >= fit.Rms;
}

}  // namespace zyl
