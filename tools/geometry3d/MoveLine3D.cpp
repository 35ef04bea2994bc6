/*
 * Shifts a linked 3D line without changing its direction vector and puts the tool's frame at the
 * shifted start. Core checks and fetches its input, sets the frame, and publishes and draws after
 * that, so rejected input leaves before the line is published.
 */
#include "tools/geometry3d/MoveLine3D.h"

#include "checker/DynVar.h"
#include "foundation/LinesPlanes.h"

namespace zyl {

using namespace geo3d;

void TMoveLine3D::DefineItems() {
  TGeometry3DTool::DefineItems();
  SetReferenceKinds({true, true}, {true, true});
  Link(Line, TLinkKind::Line3D, "Tool1", "Result1");
  DeclareAxisLength();
  Translation = AddDynXYZf({0, 0, 0}, "Translation", true);
  AddLine3DResult("Line", "Line", 2, "");
  DeclareFrameResults();
  OverlayItems().AddItem("LineIn", true, kBlue);
  OverlayItems().AddItem("Line", true, kYellow);
  DeclareAxisItems();
}

bool TMoveLine3D::Core() {
  if (!DynParamsValid() || !Ready(Line)) return InvalidInput();
  Lin3f l{};
  if (!FetchLine(Line, l)) return InvalidInput();
  const Lin3f moved{AddXYZf(l.p, Translation->Value()), l.d};
  if (!SetOwnFrameAt(moved.p)) return InvalidInput();
  PublishLine("Line", moved);
  DrawLine(l, "LineIn");
  DrawLine(moved, "Line");
  DrawAxes2D();
  FinishFrame();
  return true;
}

}  // namespace zyl
