/*
 * Computes a line midway between two referenced lines and publishes it as a result and as a
 * reference system. Execute first makes both lines point the same way, then finds an axis between
 * them, picks two end points A and B on it by EndType, and finally cuts out the wanted piece with
 * Start and Length. DefineItems must run before the configuration is read or written, as it
 * creates the Start and Length objects used there.
 */
#include "tools/geometry/CenterLineFromLines.h"

#include <cmath>

#include "checker/DynVar.h"
#include "checker/ToolMapping.h"
#include "foundation/XInifile.h"

namespace zyl {

using namespace geometry;

namespace {

XYf Add(XYf a, XYf b) { return {a.x + b.x, a.y + b.y}; }
XYf Sub(XYf a, XYf b) { return {a.x - b.x, a.y - b.y}; }
XYf Scale(XYf a, double s) { return {static_cast<float>(a.x * s), static_cast<float>(a.y * s)}; }
double Dot(XYf a, XYf b) { return static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y; }
// A zero vector comes back as zero instead of being divided by its length.
XYf Unit(XYf a) {
  const double l = Length(a);
  return l > 0 ? Scale(a, 1.0 / l) : XYf{0, 0};
}

// The foot of q on the line (m, c).
XYf Foot(XYf m, XYf c, XYf q) { return Add(m, Scale(c, Dot(Sub(q, m), c) / Dot(c, c))); }

// Where the line through a and b crosses the line (m, c); when that line is degenerate or
// runs parallel to (m, c), the foot of the midpoint of a and b.
XYf Crossing(XYf m, XYf c, XYf a, XYf b) {
  const XYf e = Sub(b, a);
  const double det = static_cast<double>(c.x) * e.y - static_cast<double>(c.y) * e.x;
  const double scale = Length(c) * Length(e);
  // The limit scales with both lengths, so it tests the angle alone. The negated comparison also
  // catches a zero length, as when a and b coincide, and NaN.
  if (!(scale > 0) || std::fabs(det) <= 1e-9 * scale) return Foot(m, c, Scale(Add(a, b), 0.5));
  const XYf w = Sub(a, m);
  // Solves m + t*c = a + u*e for t by taking the cross product with e. With m (0,1), c (2,0), a
  // (0,0) and b (0,2), det is 4 and t is 0, giving (0,1).
  const double t = (static_cast<double>(w.x) * e.y - static_cast<double>(w.y) * e.x) / det;
  return Add(m, Scale(c, t));
}

}  // namespace

void TCenterLineFromLines::DefineItems() {
  TGeometryTool::DefineItems();
  TrackRef(Line1, TRefKind::Line);
  TrackRef(Line2, TRefKind::Line);
  EndType = 0;
  Relative = true;
  Start = AddDynFloat("Start", true, 0.0f);
  LengthValue = AddDynFloat("Length", true, 1.0f);
  AddLineExResult("Value", "Value", 2, "");
  OverlayItems().AddItem("Line1", true, 0x0000FF);
  OverlayItems().AddItem("Line2", true, 0x0000FF);
  OverlayItems().AddItem("CenterLine", true, 0xFF0000);
  DefineAxesOverlayItems(false, false, false);
}

void TCenterLineFromLines::ReadConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::ReadConfig(store, section);
  // Clears both references first, so nothing from an earlier configuration survives.
  Line1 = Line2 = TVectorPointItem{};
  ReadLineRef(store, section, "Tool1", "Parameter1", Line1, false);
  ReadLineRef(store, section, "Tool2", "Parameter2", Line2, false);
  EndType = store.ReadInteger(section, "EndType", 0);
  Start->Read(store, section);
  LengthValue->Read(store, section);
  Relative = store.ReadBool(section, "Relative", true);
}

void TCenterLineFromLines::WriteConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::WriteConfig(store, section);
  WriteLineRef(store, section, "Tool1", "Parameter1", Line1);
  WriteLineRef(store, section, "Tool2", "Parameter2", Line2);
  store.WriteInteger(section, "EndType", EndType);
  Start->Write(store, section);
  LengthValue->Write(store, section);
  store.WriteBool(section, "Relative", Relative);
}

bool TCenterLineFromLines::Execute(void*) {
  ClearDrawing();
  if (!RefReady(Line1) || !RefReady(Line2)) return Finish(false);
  return Finish(RunFrame(true, [this] {
    Lin2f L1{}, L2{};
    const bool v1 = GetReferencedLine(Line1, L1);
    const bool v2 = GetReferencedLine(Line2, L2);
    // A zero direction is refused because the axis is built from the unit vectors of both lines.
    if (!v1 || !v2 || !Finite(L1) || !Finite(L2) || (L1.d.x == 0 && L1.d.y == 0) ||
        (L2.d.x == 0 && L2.d.y == 0))
      return InvalidInput();
    const double start = Start->Value(), length = LengthValue->Value();
    if (!std::isfinite(start) || !std::isfinite(length)) return InvalidInput();
    const Lin2f read2 = L2;
    const bool reversed = Dot(L1.d, L2.d) < 0;
    if (reversed) L2 = {Add(L2.p, L2.d), {-L2.d.x, -L2.d.y}};
    const XYf c = Add(Unit(L1.d), Unit(L2.d));  // never zero after the reversal
    const XYf f = Foot(L1.p, c, L2.p);
    const XYf m = Scale(Add(L2.p, f), 0.5);
    XYf A{}, B{};
    switch (EndType) {
      case 1:
        A = Foot(m, c, L1.p);
        B = Foot(m, c, Add(L1.p, L1.d));
        break;
      case 2:
        L2 = read2;
        A = Foot(m, c, L2.p);
        B = Foot(m, c, Add(L2.p, L2.d));
        break;
      default:  // 0, and stored values outside 0..2
        A = Crossing(m, c, L1.p, L2.p);
        B = Crossing(m, c, Add(L1.p, L1.d), Add(L2.p, L2.d));
        break;
    }
    const XYf e = Relative ? Sub(B, A) : Unit(Sub(B, A));
    // Start counts in multiples of Length, not of the distance A to B. With Relative, A (0,2), B
    // (10,2), Start 0.5 and Length 0.5, the line starts at (2.5,2) and is 5 long. When A and B
    // coincide, it has zero length.
    const Lin2f C{Add(A, Scale(e, start * length)), Scale(e, length)};
    if (!Finite(C)) return InvalidInput();
    DrawLine(L1, "Line1");
    DrawLine(L2, "Line2");
    DrawLine(C, "CenterLine");
    // Only the published value is converted; the drawing and the reference system use C in local
    // coordinates.
    const Lin2f R = LocalToResultLine(*this, ArrState, C);
    if (!Finite(R)) return InvalidInput();
    SetLineExValue("Value", R);
    PublishSystem(C.p, std::atan2(static_cast<double>(C.d.y), static_cast<double>(C.d.x)));
    return true;
  }));
}

}  // namespace zyl
