/*
 * Measures the angle between two referenced lines and draws it. Execute checks that both
 * references are ready, runs Measure, and turns exceptions and pending array library errors into a
 * failed result. Measure finds the vertex, derives the three angles from unit directions, and adds
 * the legs, arc and text to the overlay. The result and overlay names set up in DefineItems are
 * the ones Measure writes to, so they must stay the same in both.
 */
#include "tools/edge/AngleTool.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "checker/ToolMapping.h"
#include "foundation/LinesPlanes.h"
#include "foundation/TextForms.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"
#include "tools/edge/EdgeUnit.h"

namespace zyl {

namespace {
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kPi = 3.14159265358979323846;
}  // namespace

void TAngle::DefineItems() {
  TRefTool::DefineItems();
  NeededReferenceKinds.Kind2D = true;
  ProvidedReferenceKinds.Kind2D = true;
  TrackRef(Line1, 4);
  TrackRef(Line2, 4);
  Line1 = Line2 = TVectorPointItem{};
  ArcRadius = 30;
  Reverse1 = Reverse2 = false;
  AddFloatResult("VectorAngle", "Vector angle", 2, "");
  AddFloatResult("AcuteAngle", "Acute angle", 2, "");
  AddFloatResult("ObtuseAngle", "Obtuse angle", 2, "");
  OverlayItems().AddItem("angle", true, 0xFFFF00);
  OverlayItems().AddItem("angletext", true, 0xFF0000);
}

void TAngle::ReadConfig(IXInifile& store, const std::string& section) {
  TRefTool::ReadConfig(store, section);
  // Both links start empty, while the settings below pass their current value as the default for a
  // missing key.
  Line1 = Line2 = TVectorPointItem{};
  ReadLineRef(store, section, "Tool1", "Parameter1", Line1, false);
  ReadLineRef(store, section, "Tool2", "Parameter2", Line2, false);
  Reverse1 = store.ReadBool(section, "Reverse1", Reverse1);
  Reverse2 = store.ReadBool(section, "Reverse2", Reverse2);
  ArcRadius = static_cast<float>(store.ReadFloat(section, "ArcRadius", ArcRadius));
}

void TAngle::WriteConfig(IXInifile& store, const std::string& section) {
  TRefTool::WriteConfig(store, section);
  WriteLineRef(store, section, "Tool1", "Parameter1", Line1);
  WriteLineRef(store, section, "Tool2", "Parameter2", Line2);
  store.WriteBool(section, "Reverse1", Reverse1);
  store.WriteBool(section, "Reverse2", Reverse2);
  store.WriteFloat(section, "ArcRadius", ArcRadius);
}

bool TAngle::Execute(void*) {
  // Cleared first, so a return before or during the measurement leaves no valid reference from an
  // earlier run.
  ReferenceValid = false;
  if (!RefReady(Line1) || !RefReady(Line2)) return false;
  kravik::ArrState state = this->ArrState;
  bool result = false;
  {
    ArrScope scope(state);
    try {
      result = Measure();
    } catch (const std::exception& e) {
      result = false;
      ReportError(std::string("EXCEPTION: ") + e.what());
    }
  }
  // An error recorded in the state fails the run even if Measure returned true. The message is
  // copied into a string before the state is cleared.
  if (const char* err = kravik::_errStr(state)) {
    ReportError(std::string("Kravik ERROR: ") + err);
    kravik::_clearErr(state);
    result = false;
  }
  ReferenceValid = result;
  return result;
}

bool TAngle::Measure() {
  kravik::ArrState state = this->ArrState;
  Lin2f l1{}, l2{};
  const bool v1 = GetReferencedLine(Line1, l1), v2 = GetReferencedLine(Line2, l2);
  // A zero direction has no angle and cannot be brought to unit length, so it is rejected before
  // UnitXYf.
  if (!v1 || !v2 || DotXYf(l1.d, l1.d) == 0 || DotXYf(l2.d, l2.d) == 0) {
    SetStatusText("Invalid input parameter");
    return false;
  }
  XYf d1 = UnitXYf(l1.d), d2 = UnitXYf(l2.d);
  // the vertex: the lines' crossing, or the first line's start for parallel lines
  XYf vertex = l1.p;
  XYf ts{0, 0};
  // ts.x is the position of the crossing along d1 as it stands here, so the reversals must come
  // after this step. They do not move the vertex.
  if (IntersectLin2f(Lin2f{l1.p, d1}, Lin2f{l2.p, d2}, ts) != 0) vertex = PointOnLin2f(Lin2f{l1.p, d1}, ts.x);
  if (Reverse1) d1 = NegXYf(d1);
  if (Reverse2) d2 = NegXYf(d2);
  const double r = ArcRadius;
  const Lin2f leg1{vertex, ScaleXYf(d1, 1.3 * r)}, leg2{vertex, ScaleXYf(d2, 1.3 * r)};
  // The angles are taken from the legs' unit directions, so a zero radius still measures.
  const float sign = r < 0 ? -1.0f : 1.0f;
  const XYf e1 = ScaleXYf(d1, sign), e2 = ScaleXYf(d2, sign);
  const float alpha = std::atan2(e1.y, e1.x);
  // The atan2 of cross and dot product gives the signed turn from the first leg to the second, up
  // to 180 degrees either way. For e1 = (1, 0) and e2 = (0, 1) it is 90; with the lines swapped it
  // is -90.
  const float theta = std::atan2(e1.x * e2.y - e1.y * e2.x, e1.x * e2.x + e1.y * e2.y);
  // Ignores the direction of the lines and lies between 0 and 90 degrees: a VectorAngle of 150
  // gives 30 here and 150 as the obtuse angle. The clamp matters because rounding can push the
  // cross product just past 1, where asin returns NaN.
  const double acute = std::fabs(std::asin(std::clamp(static_cast<double>(CrossXYf(d1, d2)), -1.0, 1.0)));
  SetResultFloat("VectorAngle", theta * kRadToDeg);
  SetResultFloat("AcuteAngle", acute * kRadToDeg);
  SetResultFloat("ObtuseAngle", (kPi - acute) * kRadToDeg);
  AddOverlayLines({LocalToPixLine(*this, state, leg1), LocalToPixLine(*this, state, leg2)}, "angle", 0, 1, 14, 2, false);
  // One chord for about every 3.6 degrees: 90 degrees gives 25 chords and 26 points. For nearly
  // equal directions n is 0 and the arc is left out, which also avoids the division by n below.
  const int n = edge::RoundEven(std::fabs(theta) / (kPi / 50));
  if (n > 0 && r != 0) {  // a zero radius has no arc to show
    std::vector<XYf> arc;
    arc.reserve(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
      // theta keeps its sign, so the arc runs from the first leg towards the second in the
      // measured direction and ends at the full angle for i = n.
      const double a = alpha + i * static_cast<double>(theta) / n;
      arc.push_back(LocalToPixPoint(
          *this, state, XYf{static_cast<float>(vertex.x + r * std::cos(a)), static_cast<float>(vertex.y + r * std::sin(a))}));
    }
    AddOverlayPolygon(arc, "angle", 0, 1, 0, 0, false);
    // The last chord is drawn once more as a line of its own; n > 0 ensures that both points
    // exist.
    AddOverlayLines({Lin2fFromPoints(arc[static_cast<size_t>(n - 1)], arc[static_cast<size_t>(n)])}, "angle", 0, 1, 14, 3,
                    false);
  }
  AddOverlayText(LocalToPixPoint(*this, state, vertex), "angletext", FormatInvariant("  %.1f°", theta * kRadToDeg));
  return true;
}

}  // namespace zyl
