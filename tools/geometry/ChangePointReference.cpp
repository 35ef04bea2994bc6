/*
 * Passes a referenced point through as a result and moves the origin of the child reference system
 * onto it. The directions of the axes stay those of the incoming system.
 */
#include "tools/geometry/ChangePointReference.h"

#include "foundation/VectorAlgebra.h"

namespace zyl {

using namespace geometry;

void TChangePointReference::DefineItems() {
  TGeometryTool::DefineItems();
  TrackRef(Point, TRefKind::Point);
  AddPointResult("Point", "Point", 2, "");
  OverlayItems().AddItem("point", true, 0xFF0000);
}

void TChangePointReference::ReadConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::ReadConfig(store, section);
  Point = TVectorPointItem{};
  ReadPointRef(store, section, "Tool1", "Parameter1", Point, false);
}

void TChangePointReference::WriteConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::WriteConfig(store, section);
  WritePointRef(store, section, "Tool1", "Parameter1", Point);
}

bool TChangePointReference::Execute(void*) {
  ClearDrawing();
  if (!RefReady(Point)) return Finish(false);
  return Finish(RunFrame(true, [this] {
    XYf p{};
    // An unreadable or non-finite point stops here, before anything is drawn, published or put
    // into ChildSystem.
    if (!GetReferencedPoint(Point, p) || !Finite(p)) return InvalidInput();
    DrawPoint(p, "point", 4, 1);
    SetPointValue("Point", p);  // in the incoming system
    // The inverse takes the point to the origin: with p at (30,20), incoming (30,20) becomes (0,0)
    // in the child system.
    ChildSystem = MulM33f(GetReferenceSystem(), InvertMatrix33(TranslationM33f(p.x, p.y)));
    return true;
  }));
}

}  // namespace zyl
