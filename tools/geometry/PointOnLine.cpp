/*
 * Places a point on a line taken from an earlier tool and publishes a coordinate system there.
 * Each run resolves the line, takes either its direction vector or the unit vector along it as the
 * step, and goes from the line's start by Position times that step. The run yields no point when
 * the line cannot be resolved or a number is not finite.
 */
#include "tools/geometry/PointOnLine.h"

#include <cmath>

#include "checker/DynVar.h"
#include "checker/ToolMapping.h"

namespace zyl {

using namespace geometry;

void TPointOnLine::DefineItems() {
  TGeometryTool::DefineItems();
  TrackRef(Line, TRefKind::Line);
  Position = AddDynFloat("Position", true, 0.5f);
  Unit = AddDynInt(0, "Unit", false);
  AddPointResult("Point", "Point", 2, "");
  OverlayItems().AddItem("line", false, 0x008000);
  OverlayItems().AddItem("point", true, 0xFF0000);
  DefineAxesOverlayItems(false, false, false);
}

void TPointOnLine::ReadConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::ReadConfig(store, section);
  ReadDynParams(store, section);
  Line = TVectorPointItem{};
  ReadLineRef(store, section, "Tool1", "Parameter1", Line, false);
}

void TPointOnLine::WriteConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::WriteConfig(store, section);
  WriteDynParams(store, section);
  WriteLineRef(store, section, "Tool1", "Parameter1", Line);
}

bool TPointOnLine::Execute(void*) {
  ClearDrawing();
  if (!RefReady(Line)) return Finish(false);
  return Finish(RunFrame(true, [this] {
    Lin2f L{};
    if (!GetReferencedLine(Line, L) || !Finite(L)) return InvalidInput();
    DrawLine(L, "line");
    // A zero-length line is still drawn, but it ends the run before the division by the length.
    if (L.d.x * L.d.x + L.d.y * L.d.y == 0) return false;
    XYf d = L.d;
    // For d = (30, 40), Unit 1 and Position 10 the step is (0.6, 0.8) and the point lies (6, 8)
    // from the start; with another Unit, Position 0.5 gives (15, 20).
    if (Unit->Value() == 1) {
      const double l = Length(d);
      d = {static_cast<float>(d.x / l), static_cast<float>(d.y / l)};
    }
    const double pos = Position->Value();
    if (!std::isfinite(pos)) return InvalidInput();
    const XYf P{static_cast<float>(L.p.x + pos * d.x), static_cast<float>(L.p.y + pos * d.y)};
    if (!Finite(P)) return InvalidInput();
    SetPointValue("Point", LocalToResultPoint(*this, ArrState, P));
    DrawPoint(P, "point");
    PublishSystemAt(P);
    return true;
  }));
}

}  // namespace zyl
