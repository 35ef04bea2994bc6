/*
 * Builds a line from two points of earlier tools and lays the tool's own system along it. The
 * points are checked and joined in the incoming system, where the line is also drawn and the
 * system published. Line, length and angle are then reported from the line mapped to the result
 * system, so they follow its scale and rotation.
 */
#include "tools/geometry/LineFromPoints.h"

#include "checker/ToolMapping.h"

namespace zyl {

using namespace geometry;

namespace {
constexpr double kDegToRad = 0.017453292519943295;
}

void TLineFromPoints::DefineItems() {
  TGeometryTool::DefineItems();
  ProvidedReferenceKinds.Kind2D = true;
  TrackRef(Point1, TRefKind::Point);
  TrackRef(Point2, TRefKind::Point);
  AddLineExResult("Line", "Line", 2, "");
  AddFloatResult("Length", "Length", 2, "");
  AddFloatResult("Angle", "Angle", 1, "");
  OverlayItems().AddItem("line", true, 0xFF0000);
  DefineAxesOverlayItems(false, false, false);
}

void TLineFromPoints::ReadConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::ReadConfig(store, section);
  Point1 = Point2 = TVectorPointItem{};
  ReadPointRef(store, section, "Tool1", "Parameter1", Point1, false);
  ReadPointRef(store, section, "Tool2", "Parameter2", Point2, false);
}

void TLineFromPoints::WriteConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::WriteConfig(store, section);
  WritePointRef(store, section, "Tool1", "Parameter1", Point1);
  WritePointRef(store, section, "Tool2", "Parameter2", Point2);
}

bool TLineFromPoints::Execute(void*) {
  ClearDrawing();
  if (!RefReady(Point1) || !RefReady(Point2)) return Finish(false);
  return Finish(RunFrame(true, [this] {
    XYf p1{}, p2{};
    const bool v1 = GetReferencedPoint(Point1, p1);
    const bool v2 = GetReferencedPoint(Point2, p2);
    // Equal points are refused because they leave no direction for the line.
    if (!v1 || !v2 || !Finite(p1) || !Finite(p2) || (p1.x == p2.x && p1.y == p2.y)) return InvalidInput();
    // The direction keeps the full distance between the points: (1,1) and (4,5) give (3,4), so an
    // unscaled mapping reports length 5.
    const Lin2f L{p1, {p2.x - p1.x, p2.y - p1.y}};
    DrawLine(L, "line");
    // PublishSystem expects radians, while the folded angle comes in degrees.
    PublishSystem(p1, FoldedAngleDeg(L.d) * kDegToRad);
    const Lin2f R = LocalToResultLine(*this, ArrState, L);
    if (!Finite(R)) return InvalidInput();
    SetLineExValue("Line", R);
    SetFloatValue("Length", Length(R.d));
    SetFloatValue("Angle", FoldedAngleDeg(R.d));
    return true;
  }));
}

}  // namespace zyl
