/*
 * Turns a referenced line into two numbers, its length and its direction angle. Both come from the
 * direction vector alone, so where the line starts has no effect on them; the start matters for
 * the drawing only.
 */
#include "tools/geometry/PolarLine.h"

namespace zyl {

using namespace geometry;

void TPolarLine::DefineItems() {
  TGeometryTool::DefineItems();
  TrackRef(Line, TRefKind::Line);
  AddFloatResult("Length", "Length", 2, "");
  AddFloatResult("Angle", "Angle", 2, "");
  OverlayItems().AddItem("line", true, 0xFF0000);
}

void TPolarLine::ReadConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::ReadConfig(store, section);
  Line = TVectorPointItem{};
  ReadLineRef(store, section, "Tool1", "Parameter1", Line, false);
}

void TPolarLine::WriteConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::WriteConfig(store, section);
  WriteLineRef(store, section, "Tool1", "Parameter1", Line);
}

bool TPolarLine::Execute(void*) {
  ClearDrawing();
  if (!RefReady(Line)) return Finish(false);
  return Finish(RunFrame(true, [this] {
    Lin2f l{};
    // A zero-length line is refused together with unresolved and non-finite ones, because it has
    // no direction to take an angle from.
    if (!GetReferencedLine(Line, l) || !Finite(l) || l.d.x * l.d.x + l.d.y * l.d.y == 0) return InvalidInput();
    // Taken in the incoming system: the result reference is not applied.
    SetFloatValue("Length", Length(l.d));
    SetFloatValue("Angle", AngleDeg(l.d));
    DrawLine(l, "line");
    return true;
  }));
}

}  // namespace zyl
