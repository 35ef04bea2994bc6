/*
 * Intersects a circle with a line, both taken from earlier tools, and reports the count and the
 * points. The library routine answers with a discriminant and two line parameters, which are
 * turned into points by walking along the line's direction. Drawing uses the incoming coordinates,
 * while the point results are mapped to the result system first. The tool's own system is placed
 * at the first point.
 */
#include "tools/geometry/CircleLineIntersect.h"

#include "checker/ToolMapping.h"
#include "platform/kravik/KravikFits.h"

namespace zyl {

using namespace geometry;

void TCircleLineIntersect::DefineItems() {
  TGeometryTool::DefineItems();
  TrackRef(Circle, TRefKind::Circle);
  TrackRef(Line, TRefKind::Line);
  AddFloatResult("Count", "Count", 0, "");
  AddPointResult("Point1", "Point 1", 2, "");
  AddPointResult("Point2", "Point 2", 2, "");
  OverlayItems().AddItem("circle", false, 0x00FFFF);
  OverlayItems().AddItem("line", false, 0x00FFFF);
  OverlayItems().AddItem("point1", true, 0xFF0000);
  OverlayItems().AddItem("point2", true, 0xFF0000);
  DefineAxesOverlayItems(false, false, false);
}

void TCircleLineIntersect::ReadConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::ReadConfig(store, section);
  Circle = Line = TVectorPointItem{};
  ReadCircleRef(store, section, "CircleTool", "CircleResult", Circle);
  ReadLineRef(store, section, "LineTool", "LineResult", Line, false);
}

void TCircleLineIntersect::WriteConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::WriteConfig(store, section);
  WriteCircleRef(store, section, "CircleTool", "CircleResult", Circle);
  WriteLineRef(store, section, "LineTool", "LineResult", Line);
}

bool TCircleLineIntersect::Execute(void*) {
  ClearDrawing();
  if (!RefReady(Circle) || !RefReady(Line)) return Finish(false);
  return Finish(RunFrame(false, [this] {
    Cir2f c{};
    Lin2f l{};
    const bool vc = GetReferencedCircle(Circle, c);
    const bool vl = GetReferencedLine(Line, l);
    if (!vc || !vl || !Finite(c) || !Finite(l) || c.r < 0) return InvalidInput();
    DrawCircle(c, "circle");
    DrawLine(l, "line");
    float t1 = 0, t2 = 0;
    const float D = kravik::intersectLinCir2f(l.p.x, l.p.y, l.d.x, l.d.y, c.x, c.y, c.r, t1, t2);
    // The sign of D decides the count: negative is a miss, exactly 0 a touch, positive two
    // crossings.
    const int n = D < 0 ? 0 : D == 0 ? 1 : 2;
    SetFloatValue("Count", n);
    if (n == 0) return false;
    // On a touch both points must coincide, so the second parameter is taken from the first.
    if (n == 1) t2 = t1;
    // The parameters count multiples of l.d, not lengths: p = (1,2), d = (3,0) and t = 2 give
    // (7,2).
    const XYf p1{l.p.x + t1 * l.d.x, l.p.y + t1 * l.d.y};
    const XYf p2{l.p.x + t2 * l.d.x, l.p.y + t2 * l.d.y};
    DrawPoint(p1, "point1");
    DrawPoint(p2, "point2");
    SetPointValue("Point1", LocalToResultPoint(*this, ArrState, p1));
    SetPointValue("Point2", LocalToResultPoint(*this, ArrState, p2));
    PublishSystemAt(p1);
    return true;
  }));
}

}  // namespace zyl
