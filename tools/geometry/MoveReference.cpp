/*
 * Builds a child reference system from an origin and an angle, both put through a linear scale and
 * offset. Compute does the work for ReadConfig, which passes no drawing, and for Execute, which
 * also draws the axes. ExecuteCmd lets remote commands read and change the constants behind the
 * origin and rotation; the new values enter the system at the next Compute.
 */
#include "tools/geometry/MoveReference.h"

#include <cmath>

#include "checker/DynVar.h"
#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/ZylCmd.h"

namespace zyl {

using namespace geometry;

namespace {
constexpr double kDegToRad = 0.017453292519943295;
}

void TMoveReference::DefineItems() {
  TGeometryTool::DefineItems();
  ProvidedReferenceKinds.Kind2D = true;
  Origo = AddDynXYfLinked({0, 0}, "OrigoX", "OrigoY", "OrigoXVI", "OrigoYVI");
  OrigoA = AddDynXYf({1, 1}, "OrigoA", true);
  OrigoB = AddDynXYf({0, 0}, "OrigoB", true);
  Rotation = AddDynFloat("Rotation", true, 0.0f);
  RotationA = AddDynFloat("RotationA", true, 1.0f);
  RotationB = AddDynFloat("RotationB", true, 0.0f);
  AddFloatResult("Rotation", "Rotation", 2, "");
  AddPointResult("Origo", "Origo", 2, "");
  DefineAxesOverlayItems(true, false, false);
}

void TMoveReference::ReadConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::ReadConfig(store, section);
  ReadDynParams(store, section);
  // Starts from the incoming system, because Compute can return before it assigns ChildSystem and
  // its return value is ignored here.
  ChildSystem = GetReferenceSystem();
  Compute(false);
}

void TMoveReference::WriteConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::WriteConfig(store, section);
  WriteDynParams(store, section);
}

bool TMoveReference::Compute(bool draw) {
  if (!DynParamsValid()) return InvalidInput();
  const XYf X = Origo->Value(), A = OrigoA->Value(), B = OrigoB->Value();
  const double r = Rotation->Value();
  // Scale and offset work per axis: X (10, 20) with A (2, 2) and B (5, 0) gives (25, 40).
  const XYf o{A.x * X.x + B.x, A.y * X.y + B.y};
  const float rot = static_cast<float>(RotationA->Value() * r + RotationB->Value());
  if (!Finite(o) || !std::isfinite(rot) || !std::isfinite(r) || !Finite(X)) return InvalidInput();
  // The order of the factors matters: rotation and translation are combined first, and the inverse
  // of the product is then multiplied onto the incoming system.
  const M33f M = MulM33f(RotationM33f(rot * kDegToRad), TranslationM33f(o.x, o.y));
  ChildSystem = MulM33f(GetReferenceSystem(), InvertMatrix33(M));
  if (draw) DrawAxes();
  // The results start from the unscaled X and r; A and B act on ChildSystem alone.
  const Lin2f l = LocalToResultLine(*this, ArrState, {X, {1, 0}});
  if (!Finite(l)) return InvalidInput();
  SetPointValue("Origo", l.p);
  SetFloatValue("Rotation", r + AngleDeg(l.d));
  return true;
}

bool TMoveReference::Execute(void*) {
  ClearDrawing();
  return Finish(RunFrame(false, [this] { return Compute(true); }));
}

bool TMoveReference::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  TDynFloat& px = *Origo->X;
  TDynFloat& py = *Origo->Y;
  if (IsSetRoiCmd(cmd)) {
    // While the configuration frame is open and has set a handler, the handler takes over and the
    // constants are not changed here.
    if (ConfigFrameOpen && OnPasteRoi) {
      OnPasteRoi();
      return true;
    }
    XYfArr points;
    bool closed = false;
    float x = 0, y = 0;
    // One point sets just the origin. Two points also set the rotation from the first to the
    // second: (10, 10) and (15, 10) give origin (10, 10) and direction (5, 0).
    if (GetSetRoiPoints(cmd, points, closed) && (points.size() == 1 || points.size() == 2)) {
      px.Constant = points[0].x;
      py.Constant = points[0].y;
      if (points.size() == 2)
        Rotation->Constant = static_cast<float>(AngleDeg({points[1].x - points[0].x, points[1].y - points[0].y}));
      return true;
    }
    if (GetSetRoiPoint(cmd, x, y)) {
      px.Constant = x;
      py.Constant = y;
      return true;
    }
    return false;
  }
  // Replies with the constants, not with Value() or the computed results.
  if (IsGetRoiCmd(cmd)) return ReplyRoiLine(cmd, px.Constant, py.Constant, 1.0f, Rotation->Constant, answer);
  if (IsSetCenterCmd(cmd)) {
    float x = 0, y = 0, a = 0;
    if (GetSetCenter(cmd, x, y, a)) {
      px.Constant = x;
      py.Constant = y;
      Rotation->Constant = a;
      return true;
    }
    // The form without an angle leaves the rotation constant as it was.
    if (GetSetCenterPoint(cmd, x, y)) {
      px.Constant = x;
      py.Constant = y;
      return true;
    }
    return false;
  }
  if (IsGetCenterCmd(cmd)) return ReplyCenter(cmd, px.Constant, py.Constant, Rotation->Constant, answer);
  return TGeometryTool::ExecuteCmd(cmd, answer);
}

}  // namespace zyl
