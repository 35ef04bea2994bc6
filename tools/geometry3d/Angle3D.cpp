/*
 * Measures the angle between two directions in space, each taken from a 3D line or from a vector.
 * Core fetches both inputs, turns them into lines with optional reversal, and reduces them to unit
 * directions from which it gets the full, acute and obtuse angles and two projected ones. It then
 * looks for a common corner point and draws both legs, the angle text and an arc there. The corner
 * affects only the drawing, not the results.
 */
#include "tools/geometry3d/Angle3D.h"

#include <cmath>

#include "checker/DynVar.h"
#include "foundation/LinesPlanes.h"
#include "foundation/NumberFormat.h"
#include "platform/kravik/KravikSpace.h"

namespace zyl {

namespace geo3d {

// Angle from u to v after projection onto the plane of axes a and b, measured from b towards a and
// wrapped into (-180, 180]. With a = 0 and b = 2, u along z and v along x give 90. Directions at
// 170 and -170 differ by -340, which wraps to 20.
double ProjectedAngleDeg(XYZf u, XYZf v, int a, int b) {
  const float cu[3] = {u.x, u.y, u.z}, cv[3] = {v.x, v.y, v.z};
  // A direction with no part in the plane counts as angle 0. The test is needed because atan2 of
  // signed zeros can also return plus or minus pi.
  auto angle = [&](const float* c) { return c[a] == 0 && c[b] == 0 ? 0.0 : std::atan2(c[a], c[b]); };
  double d = (angle(cv) - angle(cu)) * kRadToDeg;
  while (d > 180) d -= 360;
  while (d <= -180) d += 360;
  return d;
}

}  // namespace geo3d

using namespace geo3d;

void TAngle3D::DefineItems() {
  TGeometry3DTool::DefineItems();
  SetReferenceKinds({false, false}, {true, true});
  // 0 takes the input as a 3D line; any other value takes a point result, which Core reads as a
  // vector.
  InputType1 = AddDynInt(0, "InputType1", false);
  InputType2 = AddDynInt(0, "InputType2", false);
  Origin = AddDynXYZf({0, 0, 0}, "Origin", true);
  Reverse1 = AddDynBool(false, "Reverse1");
  Reverse2 = AddDynBool(false, "Reverse2");
  ArcRadius = AddDynFloat("ArcRadius", true, 30);
  auto kindOf = [](const TDynInt* const& type) {
    return [&type] { return type->Value() == 0 ? TLinkKind::Line3D : TLinkKind::Point3D; };
  };
  Link(Input1, TLinkKind::Line3D, "Tool1", "Result1", kindOf(InputType1));
  Link(Input2, TLinkKind::Line3D, "Tool2", "Result2", kindOf(InputType2));
  OverlayItems().AddItem("Angle", true, kCyan);
  OverlayItems().AddItem("Angletext", true, kBlue);
  AddFloatResult("VectorAngle", "Vector angle", 2, "");
  AddFloatResult("AcuteAngle", "Acute angle", 2, "");
  AddFloatResult("ObtuseAngle", "Obtuse angle", 2, "");
  AddFloatResult("AngleX", "Angle X", 2, "");
  AddFloatResult("AngleY", "Angle Y", 2, "");
}

bool TAngle3D::Core() {
  if (!DynParamsValid() || !Ready(Input1) || !Ready(Input2)) return InvalidInput();
  const bool line1 = InputType1->Value() == 0, line2 = InputType2->Value() == 0;
  Lin3f l1{}, l2{};
  XYZf v1{}, v2{};
  if (line1 ? !FetchLine(Input1, l1) : !FetchVector(Input1, v1)) return InvalidInput();
  if (line2 ? !FetchLine(Input2, l2) : !FetchVector(Input2, v2)) return InvalidInput();
  // A vector starts at the other input's line start, or at "Origin" when both are vectors.
  auto make = [&](bool isLine, const Lin3f& l, XYZf v, bool otherIsLine, const Lin3f& other, bool reverse) {
    // Reversing a line also moves its start to the old end, so it still covers the same stretch. A
    // reversed vector keeps its start and only changes direction.
    if (isLine) return reverse ? Lin3f{Lin3fEnd(l), NegXYZf(l.d)} : l;
    const XYZf start = otherIsLine ? other.p : Origin->Value();
    return Lin3f{start, reverse ? NegXYZf(v) : v};
  };
  Lin3f L1 = make(line1, l1, v1, line2, l2, Reverse1->Value());
  Lin3f L2 = make(line2, l2, v2, line1, l1, Reverse2->Value());
  const XYZf u1 = UnitXYZf(L1.d), u2 = UnitXYZf(L2.d);
  // From sine and cosine: exact for parallel directions, where the cosine alone rounds.  A
  // zero direction has the unit vector 0, whose cosine with anything is 0: 90 degrees.
  const XYZf s = CrossXYZf(u1, u2);
  const bool zero = DotXYZf(u1, u1) == 0 || DotXYZf(u2, u2) == 0;
  const double a = zero ? 1.5707963267948966
                        : std::atan2(std::sqrt(double(s.x) * s.x + double(s.y) * s.y + double(s.z) * s.z),
                                     double(DotXYZf(u1, u2)));
  const double pi = 3.14159265358979323846;
  // a lies between 0 and pi, so folding it at 90 degrees gives the acute angle: 120 degrees
  // becomes 60 acute and 120 obtuse.
  const double acute = a <= pi / 2 ? a : pi - a;
  SetFloatValue("VectorAngle", a * kRadToDeg);
  SetFloatValue("AcuteAngle", acute * kRadToDeg);
  SetFloatValue("ObtuseAngle", (pi - acute) * kRadToDeg);
  L1 = {L1.p, u1};
  L2 = {L2.p, u2};
  XYf t{};
  Lin3f link{};
  const float r = kravik::_linIntersectLin3f(ArrState, L1, L2, t, link);
  // Both legs then start from one point, taken on L1, even when the lines do not meet exactly.
  // Otherwise each keeps its own start and no arc is drawn.
  if (r > 0.001f) L1.p = L2.p = PointOnLin3f(L1, t.x);
  SetFloatValue("AngleX", ProjectedAngleDeg(u1, u2, 0, 2));
  SetFloatValue("AngleY", ProjectedAngleDeg(u1, u2, 1, 2));

  const float radius = ArcRadius->Value();
  // The directions are unit vectors by now, so 1.3 * radius is the drawn length: 39 for the
  // default radius of 30, a little beyond the arc.
  for (const Lin3f& l : {L1, L2}) DrawLine({l.p, ScaleXYZf(l.d, 1.3 * radius)}, "Angle");
  DrawText(L1.p, "Angletext", FormatNumber("  %.1f\u00b0", a * kRadToDeg));
  // The arc from L1 to L2 in steps of about 3.6 degrees.
  const int n = r > 0.001f ? RoundHalfEven(a / 0.06283185307179587) : 0;
  // A right angle gives n = 25 and so 26 points. With n = 0 the arc is skipped, which also keeps
  // the division by n and the index n - 1 below valid.
  if (n > 0) {
    const XYZf N = UnitXYZf(CrossXYZf(u1, u2));
    // w lies in the plane of both directions, at right angles to u1 on the side of u2, so cosine
    // along u1 and sine along w turn from u1 towards u2.
    const XYZf w = CrossXYZf(N, u1);
    std::vector<XYZf> arc;
    for (int i = 0; i <= n; ++i) {
      const double phi = a * i / n;
      arc.push_back(AddXYZf(L1.p, AddXYZf(ScaleXYZf(u1, radius * std::cos(phi)), ScaleXYZf(w, radius * std::sin(phi)))));
    }
    DrawPolyline(arc, "Angle", 0, false);
    // The last step again as a line marker: the arrow head at L2.
    if (DrawsInImage()) AddOverlayLines({ToPixelLine(Lin3fFromPoints(arc[n - 1], arc[n]))}, "Angle", 0, 1, 14, 3, false);
  }
  return true;
}

}  // namespace zyl
