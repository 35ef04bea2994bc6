/*
 * Supplies the shared machinery of the geometry tools: tracked references, a guarded run, overlay
 * drawing and publishing of the own system. A tool registers its reference members once, and
 * dependency checks and result removal then work on those members through stored pointers. In a
 * run the tool clears its drawing, checks its references and passes its calculation to RunFrame.
 * The drawing helpers take coordinates of the incoming system and convert them to pixels
 * themselves.
 */
#include "tools/geometry/GeometryTool.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "checker/Checker.h"
#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/Kravik.h"

namespace zyl {

namespace geometry {

namespace {
constexpr double kRadToDeg = 57.29577951308232;
}

bool Finite(XYf p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool Finite(const Lin2f& l) { return Finite(l.p) && Finite(l.d); }
bool Finite(const Cir2f& c) { return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.r); }
double Length(XYf v) { return std::hypot(static_cast<double>(v.x), static_cast<double>(v.y)); }
double AngleDeg(XYf v) { return std::atan2(static_cast<double>(v.y), static_cast<double>(v.x)) * kRadToDeg; }

double FoldedAngleDeg(XYf v) {
  const double len = Length(v);
  // Written as a negation so that a NaN length also gives 0.
  if (!(len > 0)) return 0;
  // Opposite column-free directions fold together: (3,4) and (−3,4) both give asin(0.8), about
  // 53.13°. The clamp keeps a ratio rounded past 1 inside the domain of asin.
  return std::asin(std::clamp(v.y / len, -1.0, 1.0)) * kRadToDeg;
}

}  // namespace geometry

void TGeometryTool::TrackRef(TVectorPointItem& ref, TRefKind kind) {
  refs_.push_back({&ref, static_cast<int>(kind), nullptr});
}

void TGeometryTool::TrackRef(TVectorPointItem& ref, const bool& isLine) {
  // Keeps the address of the flag, not its value, so a later switch between point and line is
  // seen; the flag must live as long as the tool. The 4 is not used while the flag pointer is set.
  refs_.push_back({&ref, 4, &isLine});
}

bool TGeometryTool::DependsOn(const TCustomCheckerTool* tool) const {
  if (TVisualCheckerTool::DependsOn(tool)) return true;
  if (!tool) return false;
  for (const TTracked& t : refs_)
    if (t.Ref->Tool == tool && t.Ref->Index >= 0) return true;
  return false;
}

void TGeometryTool::ForgetItems(const std::vector<const TVectorItem*>& items) {
  TVisualCheckerTool::ForgetItems(items);
  for (const TTracked& t : refs_) {
    // Bound to the tool's own member, so the reset below clears the reference the tool itself
    // uses.
    TVectorPointItem& r = *t.Ref;
    if (!r.Tool || r.Index < 0) continue;
    const TVectorDescriptor& res = r.Tool->Results();
    bool gone = false;
    // A reference covers n consecutive result items from its index. A circle at index 5 covers 5,
    // 6 and 7, and losing one of them drops the whole reference.
    const int n = t.IsLine ? (*t.IsLine ? 4 : 2) : t.Components;
    for (int k = 0; k < n && !gone; ++k) {
      const int i = r.Index + k;
      if (i >= res.Count()) break;
      for (const TVectorItem* it : items)
        if (it == res.GetItem(i)) gone = true;
    }
    if (gone) r = TVectorPointItem{};
  }
}

bool TGeometryTool::RefReady(const TVectorPointItem& ref) {
  return ref.Tool && ref.Index >= 0 &&
         (ref.Tool->ReferenceValid || ref.Tool->State() == toolstate::Executed);
}

bool TGeometryTool::RunFrame(bool errorFails, const std::function<bool()>& core) {
  kravik::ArrState state = ArrState;
  bool result = false;
  ArrScope scope(state);
  try {
    result = core();
  } catch (const std::exception& e) {
    result = false;
    ReportError(std::string("EXCEPTION: ") + e.what());
  }
  if (state) {
    if (const char* err = kravik::_errStr(state)) {
      ReportError(std::string("Kravik ERROR: ") + err);
      kravik::_clearErr(state);
      // Without errorFails the error text is still reported, but the answer of the core stands.
      if (errorFails) result = false;
    }
  }
  return result;
}

void TGeometryTool::ClearDrawing() {
  if (TCheckerToolOverlay* o = Overlay()) o->Clear();
}

void TGeometryTool::DrawLine(const Lin2f& line, const std::string& item) {
  if (!Overlay()) return;
  AddOverlayLines({LocalToPixLine(*this, ArrState, line)}, item, 5, 0, 14, 3, false);
}

void TGeometryTool::DrawPoint(XYf point, const std::string& item, int kind, int penWidth) {
  if (!Overlay()) return;
  AddOverlayPolygon({LocalToPixPoint(*this, ArrState, point)}, item, 5, penWidth, kind, 3, false);
}

void TGeometryTool::DrawCircle(const Cir2f& c, const std::string& item) {
  if (!Overlay()) return;
  // 72 points, each the previous turned by 5° about the centre.
  XYfArr outline;
  outline.reserve(72);
  constexpr double kStep = 3.14159265358979323846 / 36.0;
  for (int i = 0; i < 72; ++i) {
    const double a = i * kStep;
    outline.push_back(XYf{static_cast<float>(c.x + c.r * std::cos(a)), static_cast<float>(c.y + c.r * std::sin(a))});
  }
  AddOverlayPolygon(LocalToPixXYfArr(*this, ArrState, outline), item, 0, 1, 0, 0, true);
}

namespace {
bool Regular(const M33f& m) {
  // Determinant of the upper-left 2×2 part, which holds rotation and scale; a scale of 0 makes it
  // 0.
  const double det = static_cast<double>(m.m[0]) * m.m[4] - static_cast<double>(m.m[1]) * m.m[3];
  return std::isfinite(det) && det != 0;
}
}  // namespace

void TGeometryTool::DrawAxes() {
  if (!Overlay()) return;
  if (Regular(ChildSystem) && Regular(GetReferenceSystem()) && Regular(GetResultReferenceSystem())) DrawAllAxes();
}

void TGeometryTool::PublishSystem(XYf origin, double angle) {
  // The axes are drawn after the assignment because DrawAxes tests and shows the new ChildSystem.
  ChildSystem = MulM33f3(GetReferenceSystem(), TranslationM33f(-origin.x, -origin.y), RotationM33f(-angle));
  DrawAxes();
}

void TGeometryTool::PublishSystemAt(XYf origin) {
  ChildSystem = MulM33f(GetReferenceSystem(), TranslationM33f(-origin.x, -origin.y));
  DrawAxes();
}

bool TGeometryTool::InvalidInput() {
  SetStatusText("Invalid input parameter");
  return false;
}

}  // namespace zyl
