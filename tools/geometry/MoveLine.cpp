/*
 * Fetches a referenced line, adds a translation to its start point and keeps its direction vector.
 * Execute gives up early when the reference is not ready, and non-finite input ends in
 * InvalidInput. The moved line stays in local coordinates for the overlay and the published
 * system, and is mapped to the result system just for the stored value.
 */
#include "tools/geometry/MoveLine.h"

#include "checker/DynVar.h"
#include "checker/ToolMapping.h"

namespace zyl {

using namespace geometry;

void TMoveLine::DefineItems() {
  TGeometryTool::DefineItems();
  TrackRef(Line, TRefKind::Line);
  Translation = AddDynXYf({0, 0}, "Translation", true);
  AddLineResult("Line", "Line", 2, "");
  OverlayItems().AddItem("LineIn", true, 0xFF0000);
  OverlayItems().AddItem("Line", true, 0x00FFFF);
  DefineAxesOverlayItems(false, false, false);
}

void TMoveLine::ReadConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::ReadConfig(store, section);
  ReadDynParams(store, section);
  Line = TVectorPointItem{};
  ReadLineRef(store, section, "Tool1", "Result1", Line, false);
}

void TMoveLine::WriteConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::WriteConfig(store, section);
  WriteDynParams(store, section);
  WriteLineRef(store, section, "Tool1", "Result1", Line);
}

bool TMoveLine::Execute(void*) {
  ClearDrawing();
  if (!RefReady(Line)) return Finish(false);
  return Finish(RunFrame(false, [this] {
    const XYf t = Translation->Value();
    Lin2f L{};
    if (!GetReferencedLine(Line, L) || !Finite(L) || !Finite(t)) return InvalidInput();
    DrawLine(L, "LineIn");
    // Start (10, 20) with translation (3, -5) gives (13, 15); length and angle cannot change
    // because L.d is passed on as it is.
    const Lin2f moved{{L.p.x + t.x, L.p.y + t.y}, L.d};
    SetLineValue("Line", LocalToResultLine(*this, ArrState, moved));
    DrawLine(moved, "Line");
    PublishSystemAt(moved.p);
    return true;
  }));
}

}  // namespace zyl
