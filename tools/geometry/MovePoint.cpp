/*
 * Fetches a referenced point and adds a translation to it. Execute first checks that the reference
 * is ready, then computes in local coordinates inside RunFrame. The stored result is mapped to the
 * result system, while the overlay and the published reference system take the local position.
 */
#include "tools/geometry/MovePoint.h"

#include "checker/DynVar.h"
#include "checker/ToolMapping.h"

namespace zyl {

using namespace geometry;

void TMovePoint::DefineItems() {
  TGeometryTool::DefineItems();
  TrackRef(Point, TRefKind::Point);
  Translation = AddDynXYf({0, 0}, "Translation", true);
  AddPointResult("Point", "Point", 2, "");
  OverlayItems().AddItem("PointIn", true, 0xFF0000);
  OverlayItems().AddItem("Point", true, 0x00FFFF);
  DefineAxesOverlayItems(false, false, false);
}

void TMovePoint::ReadConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::ReadConfig(store, section);
  ReadDynParams(store, section);
  // Cleared first so that the read starts from an empty reference and not from the one held
  // before.
  Point = TVectorPointItem{};
  ReadPointRef(store, section, "Tool1", "Result1", Point, false);
}

void TMovePoint::WriteConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::WriteConfig(store, section);
  WriteDynParams(store, section);
  WritePointRef(store, section, "Tool1", "Result1", Point);
}

bool TMovePoint::Execute(void*) {
  ClearDrawing();
  if (!RefReady(Point)) return Finish(false);
  return Finish(RunFrame(false, [this] {
    const XYf t = Translation->Value();
    XYf P{};
    // Both operands are checked, so the sum and everything published from it start from finite
    // numbers.
    if (!GetReferencedPoint(Point, P) || !Finite(P) || !Finite(t)) return InvalidInput();
    DrawPoint(P, "PointIn");
    const XYf moved{P.x + t.x, P.y + t.y};
    SetPointValue("Point", LocalToResultPoint(*this, ArrState, moved));
    DrawPoint(moved, "Point");
    PublishSystemAt(moved);
    return true;
  }));
}

}  // namespace zyl
