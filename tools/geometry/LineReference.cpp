/*
 * Turns a line of an earlier tool into a reference system and passes the line on as its result.
 * The line is read in the incoming system, checked, and mapped to result coordinates before the
 * own system is replaced.
 */
#include "tools/geometry/LineReference.h"

#include "checker/ToolMapping.h"
#include "foundation/VectorAlgebra.h"

namespace zyl {

using namespace geometry;

void TLineReference::DefineItems() {
  TGeometryTool::DefineItems();
  ProvidedReferenceKinds.Kind2D = true;
  TrackRef(Line, TRefKind::Line);
  AddLineExResult("Value", "Value", 2, "");
  OverlayItems().AddItem("Line", true, 0xFF0000);
  DefineAxesOverlayItems(false, false, false);
}

void TLineReference::ReadConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::ReadConfig(store, section);
  Line = TVectorPointItem{};
  ReadLineRef(store, section, "LineTool", "Parameter", Line, false);
}

void TLineReference::WriteConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::WriteConfig(store, section);
  WriteLineRef(store, section, "LineTool", "Parameter", Line);
}

bool TLineReference::Execute(void*) {
  ClearDrawing();
  if (!RefReady(Line)) return Finish(false);
  return Finish(RunFrame(true, [this] {
    Lin2f l{};
    // A zero direction gives no heading to align the axes with.
    if (!GetReferencedLine(Line, l) || !Finite(l) || l.d.x * l.d.x + l.d.y * l.d.y == 0) return InvalidInput();
    const Lin2f r = LocalToResultLine(*this, ArrState, l);
    if (!Finite(r)) return InvalidInput();
    // Inverting rotation times translation yields the opposite translation followed by the
    // opposite rotation, the same factor order as in PublishSystem. The incoming system stays on
    // the left.
    ChildSystem = MulM33f(GetReferenceSystem(),
                          InvertMatrix33(MulM33f(RotationM33fFromVec(l.d), TranslationM33f(l.p.x, l.p.y))));
    DrawLine(l, "Line");
    DrawAxes();
    SetLineExValue("Value", r);
    return true;
  }));
}

}  // namespace zyl
