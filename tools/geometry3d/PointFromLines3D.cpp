/*
 * Finds where two linked 3D lines come closest and publishes the midpoint, the distance and a
 * frame there. DefineItems links the lines and declares the results that Core later fills by name.
 * Core leaves the frame's orientation to the virtual FrameRotation, so a derived tool can turn the
 * frame and keep the rest.
 */
#include "tools/geometry3d/PointFromLines3D.h"

#include "foundation/LinesPlanes.h"
#include "platform/kravik/KravikSpace.h"

namespace zyl {

using namespace geo3d;

void TPointFromLines3D::DefineItems() {
  TGeometry3DTool::DefineItems();
  SetReferenceKinds({true, true}, {true, true});
  Link(Line1, TLinkKind::Line3D, "Tool1", "Result1");
  Link(Line2, TLinkKind::Line3D, "Tool2", "Result2");
  DeclareAxisLength();
  OverlayItems().AddItem("Line1", true, kLime);
  OverlayItems().AddItem("Line2", true, kLime);
  OverlayItems().AddItem("IntersectLine", true, kBlue);
  OverlayItems().AddItem("Point", true, kYellow);
  AddPoint3DResult("Point", "Point", 2, "");
  AddFloatResult("MinDist", "Minimum distance", 2, "");
  DeclareFrameResults();
  DeclareAxisItems();
}

bool TPointFromLines3D::Core() {
  if (!DynParamsValid() || !Ready(Line1) || !Ready(Line2)) return InvalidInput();
  Lin3f a{}, b{};
  if (!FetchLine(Line1, a) || !FetchLine(Line2, b)) return InvalidInput();
  if (a.d.x == b.d.x && a.d.y == b.d.y && a.d.z == b.d.z) return InvalidInput();
  XYf params{};
  Lin3f link{};
  if (kravik::_linIntersectLin3f(ArrState, a, b, params, link) <= 0.001f) return false;
  // link runs from one line to the other, so parameter 0.5 is its middle and the length of link.d
  // the distance: a d of (0,0,4) gives MinDist 4 and a point 2 from either line.
  const XYZf p = PointOnLin3f(link, 0.5);
  if (!SetOwnFrame(FrameRotation(a, b), p)) return InvalidInput();
  PublishPoint("Point", p);
  SetFloatValue("MinDist", LengthXYZf(link.d));
  DrawLinePair(a, b, link, p);
  FinishFrame();
  return true;
}

M33f TPointFromLines3D::FrameRotation(const Lin3f&, const Lin3f&) const { return IdentityM33f; }

}  // namespace zyl
