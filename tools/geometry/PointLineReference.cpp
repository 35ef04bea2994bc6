/*
 * Derives a child reference system from two referenced items, each of which is a line or a point.
 * Execute fetches and draws the items, then picks an origin o and an axis direction v according to
 * the four combinations. From these it builds ChildSystem, with an optional extra rotation, and
 * stores the origin and angle in the result system. The two line flags steer both the reading of
 * the references and the geometry, so they must match the kind of item referenced.
 */
#include "tools/geometry/PointLineReference.h"

#include <cmath>

#include "checker/DynVar.h"
#include "checker/ToolMapping.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"

namespace zyl {

using namespace geometry;

namespace {
constexpr double kDegToRad = 0.017453292519943295;
}

void TPointLineReference::DefineItems() {
  TGeometryTool::DefineItems();
  ProvidedReferenceKinds.Kind2D = true;
  TrackRef(Item1, Line1IsLine);
  TrackRef(Item2, Line2IsLine);
  Line1IsLine = Line2IsLine = true;
  Rotate = false;
  RotateResult = true;
  Angle = AddDynFloatLinked("Angle", "ThresholdVID", 90.0f);
  AddPointResult("Origin", "Origin", 2, "");
  AddFloatResult("Angle", "Angle", 2, "");
  OverlayItems().AddItem("Item1", false, 0xFF0000);
  OverlayItems().AddItem("Item2", false, 0xFF0000);
  DefineAxesOverlayItems(true, false, false);
}

void TPointLineReference::ReadConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::ReadConfig(store, section);
  // Both flags are read before the references because they choose which reader is called.
  Line1IsLine = store.ReadBool(section, "Line1", true);
  Line2IsLine = store.ReadBool(section, "Line2", true);
  Item1 = Item2 = TVectorPointItem{};
  if (Line1IsLine)
    ReadLineRef(store, section, "Tool1", "Parameter1", Item1, false);
  else
    ReadPointRef(store, section, "Tool1", "Parameter1", Item1, false);
  if (Line2IsLine)
    ReadLineRef(store, section, "Tool2", "Parameter2", Item2, false);
  else
    ReadPointRef(store, section, "Tool2", "Parameter2", Item2, false);
  Rotate = store.ReadBool(section, "Rotate", false);
  Angle->Read(store, section);
  RotateResult = store.ReadBool(section, "RotateResult", false);  // older documents: off
}

void TPointLineReference::WriteConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::WriteConfig(store, section);
  store.WriteBool(section, "Line1", Line1IsLine);
  store.WriteBool(section, "Line2", Line2IsLine);
  WriteLineRef(store, section, "Tool1", "Parameter1", Item1);
  WriteLineRef(store, section, "Tool2", "Parameter2", Item2);
  store.WriteBool(section, "Rotate", Rotate);
  Angle->Write(store, section);
  store.WriteBool(section, "RotateResult", RotateResult);
}

bool TPointLineReference::Execute(void*) {
  ClearDrawing();
  if (!RefReady(Item1) || !RefReady(Item2)) return Finish(false);
  return Finish(RunFrame(true, [this] {
    Lin2f l1{}, l2{};
    XYf p1{}, p2{};
    if (Line1IsLine) {
      if (!GetReferencedLine(Item1, l1) || !Finite(l1)) return InvalidInput();
      DrawLine(l1, "Item1");
    } else {
      if (!GetReferencedPoint(Item1, p1) || !Finite(p1)) return InvalidInput();
      DrawPoint(p1, "Item1");
    }
    if (Line2IsLine) {
      if (!GetReferencedLine(Item2, l2) || !Finite(l2)) return InvalidInput();
      DrawLine(l2, "Item2");
    } else {
      if (!GetReferencedPoint(Item2, p2) || !Finite(p2)) return InvalidInput();
      DrawPoint(p2, "Item2");
    }
    XYf o{}, v{};
    if (Line1IsLine && Line2IsLine) {
      // The directions are not normalised, so det grows with the line lengths; a line of zero
      // length also gives 0 and is refused.
      const double det = static_cast<double>(l1.d.y) * l2.d.x - static_cast<double>(l1.d.x) * l2.d.y;
      if (det == 0) return InvalidInput();  // parallel lines
      const double wx = static_cast<double>(l2.p.x) - l1.p.x, wy = static_cast<double>(l2.p.y) - l1.p.y;
      // A fraction of l1.d, not a distance, and free to fall outside 0..1.
      const double t = (wy * l2.d.x - wx * l2.d.y) / det;
      o = {static_cast<float>(l1.p.x + t * l1.d.x), static_cast<float>(l1.p.y + t * l1.d.y)};
      v = l1.d;
    } else if (Line1IsLine) {
      // Dividing by the squared length makes t a fraction of l1.d. Line (0, 0) with direction (4,
      // 0) and point (3, 5) give 12 / 16 = 0.75 and the origin (3, 0). A line of zero length uses
      // its start.
      const double dd = static_cast<double>(l1.d.x) * l1.d.x + static_cast<double>(l1.d.y) * l1.d.y;
      const double t =
          dd > 0 ? ((static_cast<double>(p2.x) - l1.p.x) * l1.d.x + (static_cast<double>(p2.y) - l1.p.y) * l1.d.y) / dd
                 : 0.0;
      o = {static_cast<float>(l1.p.x + t * l1.d.x), static_cast<float>(l1.p.y + t * l1.d.y)};
      v = l1.d;
    } else if (Line2IsLine) {
      o = p1;
      v = l2.d;
    } else {
      o = p1;
      v = {p2.x - p1.x, p2.y - p1.y};
    }
    // A zero-length line or two equal points leave no direction, so the local x axis stands in.
    if (v.x == 0 && v.y == 0) v = {1, 0};
    // Angle is evaluated only while Rotate is on; otherwise 0 removes its effect from both the
    // system and the result.
    const double rho = Rotate ? static_cast<double>(Angle->Value()) : 0.0;
    if (!Finite(o) || !Finite(v) || !std::isfinite(rho)) return InvalidInput();
    const M33f frame = InvertMatrix33(MulM33f(RotationM33fFromVec(v), TranslationM33f(o.x, o.y)));
    // The extra rotation is the last factor, applied with a negative sign and converted to
    // radians.
    ChildSystem = MulM33f3(GetReferenceSystem(), frame, RotationM33f(-rho * kDegToRad));
    const Lin2f r = LocalToResultLine(*this, ArrState, {o, v});
    if (!Finite(r)) return InvalidInput();
    // RotateResult changes just the reported number, not ChildSystem. With a mapped direction of
    // 30 degrees and a rotation of 90, the result is 120 when it is on and 30 when it is off.
    SetFloatValue("Angle", AngleDeg(r.d) + (RotateResult ? rho : 0.0));
    SetPointValue("Origin", r.p);
    DrawAxes();
    return true;
  }));
}

}  // namespace zyl
