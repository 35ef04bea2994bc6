/*
 * Finds where two circles published by earlier tools cross and reports the count and both points.
 * The two references are stored as tool and result names in the configuration and looked up again
 * on reading. A run goes ahead when both referenced tools are ready, fetches the circles in the
 * incoming system, lets Crossings do the pure geometry, then maps the points to result
 * coordinates. The tool's own system is placed at the first crossing.
 */
#include "tools/geometry/CircleCircleIntersect.h"

#include <cmath>

#include "checker/Checker.h"
#include "checker/ToolMapping.h"
#include "foundation/XInifile.h"

namespace zyl {

using namespace geometry;

void TCircleCircleIntersect::DefineItems() {
  TGeometryTool::DefineItems();
  TrackRef(Circle1, TRefKind::Circle);
  TrackRef(Circle2, TRefKind::Circle);
  AddFloatResult("Count", "Count", 0, "");
  AddPointResult("Point1", "Point 1", 2, "");
  AddPointResult("Point2", "Point 2", 2, "");
  OverlayItems().AddItem("circle1", false, 0x00FFFF);
  OverlayItems().AddItem("circle2", false, 0x00FFFF);
  OverlayItems().AddItem("point1", true, 0xFF0000);
  OverlayItems().AddItem("point2", true, 0xFF0000);
  DefineAxesOverlayItems(false, false, false);
}

namespace {

void ReadCircle(TCustomCheckerTool& tool, IXInifile& store, const std::string& section, const char* toolKey,
                const char* resultKey, TVectorPointItem& ref) {
  const std::string t = store.ReadString(section, toolKey, "");
  const std::string r = store.ReadString(section, resultKey, "");
  ref = tool.Checker().FindCircleItem(t, r);
  // A failed lookup leaves an empty reference, which RefReady later turns into a failed run
  // instead of a use of a half-filled item.
  if (ref.Index < 0 || !ref.Tool) {
    ref = TVectorPointItem{};
    tool.ReportError("Configuration error: result \"" + t + "." + r + "\" not found");
  }
}

void WriteCircle(IXInifile& store, const std::string& section, const char* toolKey, const char* resultKey,
                 const TVectorPointItem& ref) {
  if (!ref.Tool || ref.Index < 0) return;
  store.WriteString(section, toolKey, ref.Tool->GetName());
  store.WriteString(section, resultKey, ref.Name);
}

}  // namespace

void TCircleCircleIntersect::ReadConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::ReadConfig(store, section);
  ReadCircle(*this, store, section, "Circle1Tool", "Circle1Result", Circle1);
  ReadCircle(*this, store, section, "Circle2Tool", "Circle2Result", Circle2);
}

void TCircleCircleIntersect::WriteConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::WriteConfig(store, section);
  WriteCircle(store, section, "Circle1Tool", "Circle1Result", Circle1);
  WriteCircle(store, section, "Circle2Tool", "Circle2Result", Circle2);
}

int TCircleCircleIntersect::Crossings(const Cir2f& a, const Cir2f& b, XYf& p1, XYf& p2) {
  const double ex = static_cast<double>(b.x) - a.x, ey = static_cast<double>(b.y) - a.y;
  const double d2 = ex * ex + ey * ey, d = std::sqrt(d2);
  const double r1 = a.r, r2 = b.r;
  // Also guards the divisions by d below: concentric circles give 0 even when they are equal. With
  // radii 5 and 2, a distance of 8 is too far apart and a distance of 2 lies below 5 − 2, so one
  // circle is inside the other.
  if (d == 0 || d > r1 + r2 || d < std::fabs(r1 - r2)) return 0;
  if (d == r1 + r2) {
    p1 = p2 = XYf{static_cast<float>(a.x + r1 * ex / d), static_cast<float>(a.y + r1 * ey / d)};
    return 1;
  }
  // The foot of the common chord is the midpoint of the centres shifted by k along their
  // connection. Centres (0,0) and (6,0) with radii 5 and 5 give k = 0 and foot (3,0); then q =
  // 64·36 = 2304, K = 12, s = 2/3, and the points are (3,−4) and (3,4).
  const double k = (r1 * r1 - r2 * r2) / (2 * d2);
  const double bx = (static_cast<double>(a.x) + b.x) / 2 + k * ex, by = (static_cast<double>(a.y) + b.y) / 2 + k * ey;
  // Heron: K = ¼·√(((r1 + r2)² − d²)·(d² − (r1 − r2)²)), half chord h = 2K/d.
  const double q = ((r1 + r2) * (r1 + r2) - d2) * (d2 - (r1 - r2) * (r1 - r2));
  // Rounding can push q slightly below zero near a touch, and the square root would then yield
  // NaN.
  const double K = 0.25 * std::sqrt(q > 0 ? q : 0.0);
  const double s = (2 * K / d) / d;
  p1 = XYf{static_cast<float>(bx + s * ey), static_cast<float>(by - s * ex)};
  p2 = XYf{static_cast<float>(bx - s * ey), static_cast<float>(by + s * ex)};
  return 2;
}

bool TCircleCircleIntersect::Execute(void*) {
  ClearDrawing();
  if (!RefReady(Circle1) || !RefReady(Circle2)) return Finish(false);
  return Finish(RunFrame(false, [this] {
    Cir2f a{}, b{};
    const bool va = GetReferencedCircle(Circle1, a);
    const bool vb = GetReferencedCircle(Circle2, b);
    if (!va || !vb || !Finite(a) || !Finite(b) || a.r < 0 || b.r < 0) return InvalidInput();
    DrawCircle(a, "circle1");
    DrawCircle(b, "circle2");
    XYf p1{}, p2{};
    const int n = Crossings(a, b, p1, p2);
    SetFloatValue("Count", n);
    // Count is already set here, so a run without crossings still reports 0 although its answer is
    // false.
    if (n == 0) return false;
    DrawPoint(p1, "point1");
    DrawPoint(p2, "point2");
    SetPointValue("Point1", LocalToResultPoint(*this, ArrState, p1));
    SetPointValue("Point2", LocalToResultPoint(*this, ArrState, p2));
    PublishSystemAt(p1);
    return true;
  }));
}

}  // namespace zyl
