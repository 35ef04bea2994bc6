/*
 * Measures from one referenced point to another and reports the distance, the folded angle and the
 * connecting line. Execute requires both references to be ready and both points to be finite. All
 * three results come from the same difference vector, so they agree with each other and with the
 * line drawn.
 */
#include "tools/geometry/PointDistanceTool.h"

namespace zyl {

using namespace geometry;

void TPointDistanceTool::DefineItems() {
  TGeometryTool::DefineItems();
  TrackRef(Point1, TRefKind::Point);
  TrackRef(Point2, TRefKind::Point);
  AddFloatResult("Distance", "Distance", 2, "");
  AddFloatResult("Angle", "Angle", 2, "Degrees");
  AddLineResult("Line", "Line", 2, "");
  OverlayItems().AddItem("line", true, 0xFF0000);
}

void TPointDistanceTool::ReadConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::ReadConfig(store, section);
  Point1 = Point2 = TVectorPointItem{};
  ReadPointRef(store, section, "Tool1", "Parameter1", Point1, false);
  ReadPointRef(store, section, "Tool2", "Parameter2", Point2, false);
}

void TPointDistanceTool::WriteConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::WriteConfig(store, section);
  WritePointRef(store, section, "Tool1", "Parameter1", Point1);
  WritePointRef(store, section, "Tool2", "Parameter2", Point2);
}

bool TPointDistanceTool::Execute(void*) {
  ClearDrawing();
  if (!RefReady(Point1) || !RefReady(Point2)) return Finish(false);
  return Finish(RunFrame(true, [this] {
    XYf p1{}, p2{};
    const bool v2 = GetReferencedPoint(Point2, p2);
    const bool v1 = GetReferencedPoint(Point1, p1);
    if (!v1 || !v2 || !Finite(p1) || !Finite(p2)) return InvalidInput();
    // Starts at Point1 and points to Point2, so swapping the references reverses the line but
    // keeps the distance. Points (1, 1) and (4, 5) give direction (3, 4) and distance 5.
    // Coinciding points are accepted and give a distance of 0.
    const Lin2f L{p1, {p2.x - p1.x, p2.y - p1.y}};
    // In the incoming system: the result reference is not applied.
    SetFloatValue("Distance", Length(L.d));
    SetFloatValue("Angle", FoldedAngleDeg(L.d));
    SetLineValue("Line", L);
    DrawLine(L, "line");
    return true;
  }));
}

}  // namespace zyl
