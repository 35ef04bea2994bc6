/*
 * Derives a coordinate system from the incoming one by scaling its axes, and reports a pixel size
 * read from the resulting matrix. The same computation serves config reading, where it does not
 * draw, and execution, where it does.
 */
#include "tools/geometry/ScaleReference.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "checker/DynVar.h"
#include "foundation/VectorAlgebra.h"

namespace zyl {

using namespace geometry;

void TScaleReference::DefineItems() {
  TGeometryTool::DefineItems();
  ProvidedReferenceKinds.Kind2D = true;
  ScaleValue = AddDynXYfLinked({1, 1}, "ScaleX", "ScaleY", "ScaleXVI", "ScaleYVI");
  AddPointResult("PixelSize", "Pixel size", 4, "");
  OverlayItems().AddItem("axes", true, 0xFFFF00);
}

void TScaleReference::ReadConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::ReadConfig(store, section);
  ReadDynParams(store, section);
  // Gives the child system a value first, since Compute does not assign it when the scale is
  // unusable.
  ChildSystem = GetReferenceSystem();
  Compute(false);
}

void TScaleReference::WriteConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::WriteConfig(store, section);
  WriteDynParams(store, section);
}

void TScaleReference::Compute(bool draw) {
  const XYf s = ScaleValue->Value();
  // A zero (or not finite) scale leaves the incoming system and no pixel size.
  if (s.x != 0 && s.y != 0 && Finite(s)) {
    // The matrix gets the reciprocals: a scale of (2, 4) passes the factors 0.5 and 0.25.
    const M33f M = MulM33f(GetReferenceSystem(), ScalingM33f(1.0f / s.x, 1.0f / s.y));
    // A tiny non-zero scale such as 1e-39 has a reciprocal beyond the float range, so the product
    // is checked before it replaces the system.
    if (std::all_of(std::begin(M.m), std::end(M.m), [](float v) { return std::isfinite(v); })) {
      ChildSystem = M;
      const float* m = ChildSystem.m;
      SetPointValue("PixelSize", XYf{std::hypot(m[0], m[1]), std::hypot(m[3], m[4])});
    }
  }
  if (draw) DrawAxesOf(ChildSystem, "axes", -7, 70);
}

bool TScaleReference::Execute(void*) {
  ClearDrawing();
  return Finish(RunFrame(true, [this] {
    Compute(true);
    return true;
  }));
}

}  // namespace zyl
