/*
 * Derives a child reference system from the incoming one by a configurable translation, rotation
 * and scale about an optional centre. Execute settles the centre, has Transform build the matrix
 * and chains its inverse to the incoming system. The ROI commands set and report the translation
 * and rotation constants that feed the same calculation.
 */
#include "tools/geometry/ChangeReference.h"

#include <cmath>

#include "checker/DynVar.h"
#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/ZylCmd.h"

namespace zyl {

using namespace geometry;

namespace {
constexpr double kDegToRad = 0.017453292519943295;
}

void TChangeReference::DefineItems() {
  TGeometryTool::DefineItems();
  ProvidedReferenceKinds.Kind2D = true;
  Translation = AddDynXYfLinked({0, 0}, "TranslationX", "TranslationY", "TranslationXVI", "TranslationYVI");
  Rotation = AddDynFloat("Rotation", true, 0.0f);
  Scale = AddDynFloat("Scale", true, 1.0f);
  UseCenter = AddDynBool(true, "UseCenter");
  Centered = AddDynBool(true, "Centered");
  Center = AddDynXYfLinked({0, 0}, "CenterX", "CenterY", "CenterXVI", "CenterYVI");
  DefineAxesOverlayItems(true, false, false);
}

void TChangeReference::ReadConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::ReadConfig(store, section);
  ReadDynParams(store, section);
}

void TChangeReference::WriteConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::WriteConfig(store, section);
  WriteDynParams(store, section);
}

// The factors act from left to right: centre to the origin, rotate, scale, move back, then
// translate. With c (10,10), no rotation, scale 2 and t (5,0), the point (12,10) goes to (2,0),
// (4,0), (14,10) and ends at (19,10).
M33f TChangeReference::Transform(XYf c) const {
  const double r = Rotation->Value() * kDegToRad;
  const float s = Scale->Value();
  const XYf t = Translation->Value();
  return MulM33f5(TranslationM33f(-c.x, -c.y), RotationM33f(r), ScalingM33f(s, s), TranslationM33f(c.x, c.y),
                  TranslationM33f(t.x, t.y));
}

bool TChangeReference::Execute(void* image) {
  ClearDrawing();
  // The image serves only to find its middle, so the other two centre modes run without one.
  const bool needsImage = UseCenter->Value() && Centered->Value();
  if (needsImage && !IsMatrixArray(image)) {
    SetStatusText("Bad image pointer");
    return Finish(false);
  }
  return Finish(RunFrame(true, [this, image, needsImage] {
    // Stays at the origin when UseCenter is off. Otherwise it is the image middle, rows first, so
    // 480 rows by 640 columns give pixel (240,320) before conversion, or the configured Center.
    XYf c{0, 0};
    if (needsImage)
      c = PixToLocalPoint(*this, ArrState, {MatrRows(image) / 2.0f, MatrCols(image) / 2.0f});
    else if (UseCenter->Value())
      c = Center->Value();
    const M33f X = Transform(c);
    for (float v : X.m)
      if (!std::isfinite(v)) return InvalidInput();
    ChildSystem = MulM33f(GetReferenceSystem(), InvertMatrix33(X));
    DrawAxes();
    return true;
  }));
}

bool TChangeReference::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  if (IsSetRoiCmd(cmd)) {
    // An open frame takes the paste itself, and the tool's constants are not changed here.
    if (ConfigFrameOpen && OnPasteRoi) {
      OnPasteRoi();
      return true;
    }
    XYfArr points;
    bool closed = false;
    float x = 0, y = 0;
    // One point sets the translation only; a second one also sets the rotation. Points (10,20) and
    // (10,50) give translation (10,20) and the angle of the direction (0,30).
    if (GetSetRoiPoints(cmd, points, closed) && (points.size() == 1 || points.size() == 2)) {
      Translation->X->Constant = points[0].x;
      Translation->Y->Constant = points[0].y;
      if (points.size() == 2)
        Rotation->Constant = static_cast<float>(AngleDeg({points[1].x - points[0].x, points[1].y - points[0].y}));
      return true;
    }
    // Tried when the points could not be read or their number was neither one nor two; the
    // rotation is kept.
    if (GetSetRoiPoint(cmd, x, y)) {
      Translation->X->Constant = x;
      Translation->Y->Constant = y;
      return true;
    }
    return false;
  }
  if (IsGetRoiCmd(cmd)) {
    // Reads the constants that the set branch writes, so the reply reflects a preceding set.
    const XYf p{Translation->X->Constant, Translation->Y->Constant};
    return ReplyRoiLine(cmd, p.x, p.y, 1.0f, Rotation->Constant, answer);
  }
  return TGeometryTool::ExecuteCmd(cmd, answer);
}

}  // namespace zyl
