/*
 * Passes a referenced line through as a result and lays the child reference system along it.
 * Execute reads the line, publishes it, draws it and then derives ChildSystem, all in the incoming
 * system.
 */
#include "tools/geometry/ChangeLineReference.h"

#include "foundation/VectorAlgebra.h"

namespace zyl {

using namespace geometry;

void TChangeLineReference::DefineItems() {
  TGeometryTool::DefineItems();
  TrackRef(Line, TRefKind::Line);
  AddLineExResult("Line", "Line", 2, "");
  OverlayItems().AddItem("line", true, 0xFF0000);
}

void TChangeLineReference::ReadConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::ReadConfig(store, section);
  Line = TVectorPointItem{};
  ReadLineRef(store, section, "Tool1", "Parameter1", Line, false);
}

void TChangeLineReference::WriteConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::WriteConfig(store, section);
  WriteLineRef(store, section, "Tool1", "Parameter1", Line);
}

bool TChangeLineReference::Execute(void*) {
  ClearDrawing();
  if (!RefReady(Line)) return Finish(false);
  return Finish(RunFrame(true, [this] {
    Lin2f l{};
    if (!GetReferencedLine(Line, l) || !Finite(l)) return InvalidInput();
    SetLineExValue("Line", l);  // as read, in the incoming system
    // Replaced only after the result is set, so the result keeps the zero direction while the
    // drawing and the rotation below get a usable one.
    if (l.d.x == 0 && l.d.y == 0) l.d = {1, 0};
    DrawLine(l, "line");
    // Rotation and translation describe the axes placed on the line; their inverse, chained to the
    // incoming system, leads into those axes.
    ChildSystem = MulM33f(GetReferenceSystem(),
                          InvertMatrix33(MulM33f(RotationM33fFromVec(l.d), TranslationM33f(l.p.x, l.p.y))));
    return true;
  }));
}

}  // namespace zyl
