/*
 * Intersects two referenced lines, treated as endless, and reports the crossing and three angles.
 * Execute solves for the crossing with unit directions in local coordinates, then publishes a
 * system there. The angles are taken from directions mapped to the result system, so they belong
 * to the same system as the stored point.
 */
#include "tools/geometry/PointFromLines.h"

#include <algorithm>
#include <cmath>

#include "checker/ToolMapping.h"

namespace zyl {

using namespace geometry;

namespace {
constexpr double kRadToDeg = 57.29577951308232;
XYf Unit(XYf a) {
  // Needs a non-zero vector, since the length is not tested here.
  const double l = Length(a);
  return {static_cast<float>(a.x / l), static_cast<float>(a.y / l)};
}
}  // namespace

void TPointFromLines::DefineItems() {
  TGeometryTool::DefineItems();
  TrackRef(Line1, TRefKind::Line);
  TrackRef(Line2, TRefKind::Line);
  AddPointResult("Point", "Point of intersection", 2, "");
  AddFloatResult("VectorAngle", "Vector angle", 2, "");
  AddFloatResult("AcuteAngle", "Acute angle", 2, "");
  AddFloatResult("ObtuseAngle", "Obtuse angle", 2, "");
  OverlayItems().AddItem("Line1", false, 0x0000FF);
  OverlayItems().AddItem("Line2", false, 0x0000FF);
  OverlayItems().AddItem("Point", true, 0xFF0000);
  DefineAxesOverlayItems(false, false, false);
}

void TPointFromLines::ReadConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::ReadConfig(store, section);
  Line1 = Line2 = TVectorPointItem{};
  ReadLineRef(store, section, "Tool1", "Parameter1", Line1, false);
  ReadLineRef(store, section, "Tool2", "Parameter2", Line2, false);
}

void TPointFromLines::WriteConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::WriteConfig(store, section);
  WriteLineRef(store, section, "Tool1", "Parameter1", Line1);
  WriteLineRef(store, section, "Tool2", "Parameter2", Line2);
}

bool TPointFromLines::Execute(void*) {
  ClearDrawing();
  if (!RefReady(Line1) || !RefReady(Line2)) return Finish(false);
  return Finish(RunFrame(true, [this] {
    Lin2f L1{}, L2{};
    const bool v1 = GetReferencedLine(Line1, L1);
    const bool v2 = GetReferencedLine(Line2, L2);
    // Zero directions are refused here because Unit would divide by zero.
    if (!v1 || !v2 || !Finite(L1) || !Finite(L2) || L1.d.x * L1.d.x + L1.d.y * L1.d.y == 0 ||
        L2.d.x * L2.d.x + L2.d.y * L2.d.y == 0)
      return InvalidInput();
    DrawLine(L1, "Line1");
    DrawLine(L2, "Line2");
    const XYf u1 = Unit(L1.d), u2 = Unit(L2.d);
    // With unit directions this is the sine of the angle between the lines up to sign, so line
    // lengths do not affect how close to parallel they seem.
    const double det = static_cast<double>(u1.y) * u2.x - static_cast<double>(u1.x) * u2.y;
    if (det == 0) return false;  // parallel or collinear
    // p1 + t1·u1 = p2 + t2·u2
    const double wx = static_cast<double>(L2.p.x) - L1.p.x, wy = static_cast<double>(L2.p.y) - L1.p.y;
    const double t1 = (wy * u2.x - wx * u2.y) / det;
    const XYf P{static_cast<float>(L1.p.x + t1 * u1.x), static_cast<float>(L1.p.y + t1 * u1.y)};
    if (!Finite(P)) return false;  // nearly parallel beyond float range
    DrawPoint(P, "Point");
    PublishSystemAt(P);
    SetPointValue("Point", LocalToResultPoint(*this, ArrState, P));
    // Normalised again because the mapping may change lengths, and cross and dot are used below as
    // sine and cosine.
    const XYf r1 = Unit(LocalToResultLine(*this, ArrState, {L1.p, u1}).d);
    const XYf r2 = Unit(LocalToResultLine(*this, ArrState, {L2.p, u2}).d);
    const double cross = static_cast<double>(r1.x) * r2.y - static_cast<double>(r1.y) * r2.x;
    const double dot = static_cast<double>(r1.x) * r2.x + static_cast<double>(r1.y) * r2.y;
    // Rounding can push cross slightly beyond 1, where asin returns NaN, hence the clamp.
    const double acute = std::fabs(std::asin(std::clamp(cross, -1.0, 1.0))) * kRadToDeg;
    SetFloatValue("VectorAngle", std::atan2(cross, dot) * kRadToDeg);
    SetFloatValue("AcuteAngle", acute);
    SetFloatValue("ObtuseAngle", 180.0 - acute);
    return true;
  }));
}

}  // namespace zyl
