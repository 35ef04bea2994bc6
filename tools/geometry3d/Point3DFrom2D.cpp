/*
 * Turns an image point into a 3D point by following its view ray to the height given as z of
 * "Point". Core first brings x and y to pixels, through Reference2D when one is set, then builds
 * the ray and intersects it. The configuration keeps that reference by tool name.
 */
#include "tools/geometry3d/Point3DFrom2D.h"

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "checker/ToolPickers.h"
#include "foundation/LinesPlanes.h"
#include "foundation/NumberFormat.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"

namespace zyl {

using namespace geo3d;

void TPoint3DFrom2D::DefineItems() {
  TGeometry3DTool::DefineItems();
  SetReferenceKinds({true, true}, {true, true});
  Point = AddDynXYZf({0, 0, 0}, "Point", true);
  DeclareAxisLength();
  TrackTool(Reference2D);
  AddPoint3DResult("Point", "Point", 2, "");
  OverlayItems().AddItem("Point", true, kLime);
  OverlayItems().AddItem("Description", true, kLime);
  DeclareAxisItems();
}

void TPoint3DFrom2D::ReadConfig(IXInifile& store, const std::string& section) {
  TGeometry3DTool::ReadConfig(store, section);
  // "<Pixels>" or a tool that does not stand before this one: pixels.
  const std::string name = store.ReadString(section, "3DReference", kPixelsEntry);
  TCustomCheckerTool* t = name == kPixelsEntry ? nullptr : Checker().FindTool(name);
  // A tool must not refer to itself or to a later one, so such a name is dropped and x and y count
  // as pixels.
  Reference2D = t && t != this && IsToolBefore(t) ? t : nullptr;
}

void TPoint3DFrom2D::WriteConfig(IXInifile& store, const std::string& section) {
  TGeometry3DTool::WriteConfig(store, section);
  // Without a reference the pixel entry is written, which ReadConfig maps back to none.
  store.WriteString(section, "3DReference", Reference2D ? Reference2D->GetName() : std::string(kPixelsEntry));
}

bool TPoint3DFrom2D::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  answer.clear();
  // A handled ROI command returns here with an empty answer; the rest goes to the base class.
  if (SetRoiPoint(cmd, OnFramePasteRoi, *Point->X, *Point->Y) != TRoiSet::kNone) return true;
  return TGeometry3DTool::ExecuteCmd(cmd, answer);
}

bool TPoint3DFrom2D::Core() {
  if (!DynParamsValid()) return InvalidInput();
  TCustomCheckerTool* ref = GetReferenceTool();
  if (!ref || !ref->ProvidedReferenceKinds.Kind3D) return false;
  const XYZf v = Point->Value();
  const XYf pix = Reference2D ? ChildToPixPoint(*Reference2D, ArrState, {v.x, v.y}) : XYf{v.x, v.y};
  const Lin3f ray = PixToRay3D(*this, ArrState, pix);
  float x = 0, y = 0;
  if (!Lin3fAtZ(ray, v.z, x, y)) return false;  // a view line parallel to the plane
  const XYZf p{x, y, v.z};
  if (!SetOwnFrameAt(p)) return InvalidInput();
  SetPoint3DValue("Point", p);
  // The mark is drawn at the input pixel itself, not at a projection of the 3D point.
  AddOverlayPolygon({pix}, "Point", 5, 0, 4, 5, false);
  AddOverlayText(pix, "Description", FormatNumber("(%.2f %.2f %.2f)", p.x, p.y, p.z));
  DrawAxes2D(false);
  Draw3DAxes(AxisLengths(), true);
  return true;
}

}  // namespace zyl
