/*
 * Parses a polygon from text, shifts its points and stores them as an array result. The points
 * pass through pixel coordinates on the way, because a linked text may belong to another tool with
 * its own system. The translation is added after the change into this tool's local system, so it
 * follows this tool's axes and not the owner's.
 */
#include "tools/geometry/MovePolygon.h"

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "checker/ToolMapping.h"
#include "foundation/TextForms.h"
#include "foundation/TupleText.h"

namespace zyl {

using namespace geometry;

void TMovePolygon::DefineItems() {
  TGeometryTool::DefineItems();
  ProvidedReferenceKinds.Kind2D = false;
  Polygon = AddDynString("", "Polygon", true);
  Translation = AddDynXYf({0, 0}, "Translation", true);
  AddXYArrayResult("Polygon", "Polygon", 2, "");
  OverlayItems().AddItem("PolygonIn", true, 0xFF0000);
  OverlayItems().AddItem("Polygon", true, 0x00FFFF);
}

void TMovePolygon::ReadConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::ReadConfig(store, section);
  ReadDynParams(store, section);
}

void TMovePolygon::WriteConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::WriteConfig(store, section);
  WriteDynParams(store, section);
}

bool TMovePolygon::Execute(void*) {
  ClearDrawing();
  return Finish(RunFrame(false, [this] {
    std::string text = Polygon->Value();
    const XYf t = Translation->Value();
    if (IsTupleText(text)) text = TupleToList(text, 2);
    int kind = 0;
    const XYfArr points = StrToXYfArrWithKind(text, 0, kind);
    // An empty list fails without going through InvalidInput, unlike a non-finite point or
    // translation.
    if (points.empty()) return false;
    for (const XYf& p : points)
      if (!Finite(p)) return InvalidInput();
    if (!Finite(t)) return InvalidInput();
    // A linked text is in the result system of the tool owning the value.
    TCustomCheckerTool* owner = Polygon->LinkedItem() ? TChecker::ToolOfItem(Polygon->LinkedItem()) : nullptr;
    // With an owner the numbers are read as that tool's results; plain text is taken as this
    // tool's local coordinates.
    const XYfArr pix = owner ? ResultToPixArr(*owner, ArrState, points) : LocalToPixXYfArr(*this, ArrState, points);
    const bool closed = kind == 1;
    if (Overlay()) AddOverlayPolygon(pix, "PolygonIn", 4, 1, 0, 0, closed);
    XYfArr local = PixToLocalXYfArr(*this, ArrState, pix);
    for (XYf& p : local) p = {p.x + t.x, p.y + t.y};
    if (Overlay()) AddOverlayPolygon(LocalToPixXYfArr(*this, ArrState, local), "Polygon", 4, 1, 0, 0, closed);
    const XYfArr result = LocalToResultArr(*this, ArrState, local);
    // Checked again because finite input can still overflow in the shift or the mapping; nothing
    // is stored in that case.
    for (const XYf& p : result)
      if (!Finite(p)) return InvalidInput();
    SetXYArrayValue("Polygon", result);
    return true;
  }));
}

}  // namespace zyl
