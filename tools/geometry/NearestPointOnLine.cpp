/*
 * Projects a referenced point onto a referenced line and reports the foot, its distance to the
 * point and its position along the line. Execute needs both references ready and a line of
 * non-zero length. The projection runs in local coordinates; the foot and the distance are then
 * taken in the result system, while the position along the line stays in local units.
 */
#include "tools/geometry/NearestPointOnLine.h"

#include <cmath>

#include "checker/ToolMapping.h"

namespace zyl {

using namespace geometry;

void TNearestPointOnLine::DefineItems() {
  TGeometryTool::DefineItems();
  TrackRef(Point, TRefKind::Point);
  TrackRef(Line, TRefKind::Line);
  AddPointResult("Point", "Nearest point", 2, "");
  AddFloatResult("Distance", "Distance", 2, "");
  AddFloatResult("PointPos", "Distance to line start point", 2, "");
  OverlayItems().AddItem("Point", true, 0x00FF00);
  OverlayItems().AddItem("Line", true, 0x00FF00);
  OverlayItems().AddItem("Nearest point", true, 0xFF0000);
  OverlayItems().AddItem("Distance", false, 0xFF0000);
  OverlayItems().AddItem("Linedistance", false, 0xFF0000);
  DefineAxesOverlayItems(false, false, false);
}

void TNearestPointOnLine::ReadConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::ReadConfig(store, section);
  Point = Line = TVectorPointItem{};
  ReadPointRef(store, section, "Tool1", "Parameter1", Point, false);
  ReadLineRef(store, section, "Tool2", "Parameter2", Line, false);
}

void TNearestPointOnLine::WriteConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::WriteConfig(store, section);
  WritePointRef(store, section, "Tool1", "Parameter1", Point);
  WriteLineRef(store, section, "Tool2", "Parameter2", Line);
}

bool TNearestPointOnLine::Execute(void*) {
  ClearDrawing();
  if (!RefReady(Point) || !RefReady(Line)) return Finish(false);
  return Finish(RunFrame(true, [this] {
    XYf Q{};
    Lin2f L{};
    const bool vq = GetReferencedPoint(Point, Q);
    const bool vl = GetReferencedLine(Line, L);
    if (!vq || !vl || !Finite(Q) || !Finite(L)) return InvalidInput();
    const double len = Length(L.d);
    // Written as a negation so that a NaN length is refused too; the division below needs a
    // positive length.
    if (!(len > 0)) return InvalidInput();
    if (Overlay()) AddOverlayLines({LocalToPixLine(*this, ArrState, L)}, "Line", 5, 1, 14, 3, false);
    const double ux = L.d.x / len, uy = L.d.y / len;
    // Signed distance from the line start to the foot. It is not clamped, so the foot may lie
    // before the start (t below 0) or past the end (t above len). For a line from (0, 0) with
    // direction (10, 0) and Q (3, 4), t is 3 and the foot is (3, 0).
    const double t = (static_cast<double>(Q.x) - L.p.x) * ux + (static_cast<double>(Q.y) - L.p.y) * uy;
    const XYf F{static_cast<float>(L.p.x + t * ux), static_cast<float>(L.p.y + t * uy)};
    PublishSystemAt(F);
    const XYf Fr = LocalToResultPoint(*this, ArrState, F);
    const XYf Qr = LocalToResultPoint(*this, ArrState, Q);
    SetPointValue("Point", Fr);
    // Measured between the mapped points, so any scale in the result mapping is included; the
    // example above gives 4 when the mapping changes nothing.
    SetFloatValue("Distance", Length({Qr.x - Fr.x, Qr.y - Fr.y}));
    SetFloatValue("PointPos", t);
    DrawPoint(Q, "Point", 2, 1);
    DrawPoint(F, "Nearest point", 4, 1);
    if (Overlay()) {
      const XYf fp = LocalToPixPoint(*this, ArrState, F);
      AddOverlayPolygon({fp, LocalToPixPoint(*this, ArrState, Q)}, "Distance", 2, 0, 0, 0, false);
      AddOverlayPolygon({fp, LocalToPixPoint(*this, ArrState, L.p)}, "Linedistance", 2, 0, 0, 0, false);
    }
    return true;
  }));
}

}  // namespace zyl
