// Reading other tools' results in this tool's coordinates; the 3D plane and axes results.
#include <cmath>

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "checker/ToolMapping.h"
#include "foundation/Poses.h"
#include "foundation/VectorAlgebra.h"

namespace zyl {

// The lookup fills the value in the referenced tool's own coordinates, and a reference without a
// tool keeps it unconverted. The conversion also runs after a failed lookup, so callers must go by
// the answer, not by the value.
bool TCustomCheckerTool::GetReferencedPoint(const TVectorPointItem& ref, XYf& value) {
  bool valid = Checker().GetPointItemValue(ref, value);
  if (ref.Tool) value = ForeignToLocalPoint(*this, ArrState, value, *ref.Tool);
  return valid;
}

bool TCustomCheckerTool::GetReferencedLine(const TVectorPointItem& ref, Lin2f& value) {
  bool valid = Checker().GetLineItemValue(ref, value);
  if (ref.Tool) value = ForeignToLocalLine(*this, ArrState, value, *ref.Tool);
  return valid;
}

bool TCustomCheckerTool::GetReferencedCircle(const TVectorPointItem& ref, Cir2f& value) {
  bool valid = Checker().GetCircleItemValue(ref, value);
  if (ref.Tool) {
    // The circle travels as a line: its centre is the point and its radius the length of the
    // direction (r, 0). A turn changes the direction but not its length, so hypot gives the scaled
    // radius back: r = 5 under a 90 degree turn and scale 2 becomes (0, 10), radius 10.
    Lin2f l = ForeignToLocalLine(*this, ArrState, {{value.x, value.y}, {value.r, 0}}, *ref.Tool);
    value = {l.p.x, l.p.y, std::hypot(l.d.x, l.d.y)};
  }
  return valid;
}

bool TCustomCheckerTool::GetReferencedXYArray(const TVectorPointItem& ref, XYfArr& value) {
  bool valid = Checker().GetXYArrayItemValue(ref, value);
  if (ref.Tool) value = ForeignToLocalXYfArr(*this, ArrState, value, *ref.Tool);
  return valid;
}

bool TCustomCheckerTool::GetReferencedPoint3D(const TVectorPointItem& ref, XYZf& value) {
  bool valid = Checker().GetPoint3DItemValue(ref, value);
  if (ref.Tool) value = ForeignToLocalPoint3D(*this, value, *ref.Tool);
  return valid;
}

bool TCustomCheckerTool::GetReferencedLine3D(const TVectorPointItem& ref, Lin3f& value) {
  bool valid = Checker().GetLine3DItemValue(ref, value);
  if (ref.Tool) value = ForeignToLocalLine3D(*this, value, *ref.Tool);
  return valid;
}

bool TCustomCheckerTool::GetReferencedDirection3D(const TVectorPointItem& ref, XYZf& value) {
  bool valid = Checker().GetPoint3DItemValue(ref, value);
  // Converted as the direction of a line through the origin, so a shift between the two systems
  // lands in the line's point, which is dropped here.
  if (ref.Tool) value = ForeignToLocalLine3D(*this, {{0, 0, 0}, value}, *ref.Tool).d;
  return valid;
}

bool TCustomCheckerTool::GetReferencedPlane3D(const TVectorPointItem& ref, XYZWf& value) {
  bool valid = Checker().GetPlaneItemValue(ref, value);
  if (ref.Tool) value = ForeignToLocalPlane3D(*this, value, *ref.Tool);
  return valid;
}

bool TCustomCheckerTool::GetReferencedText(const TVectorPointItem& ref, std::string& value) {
  // Text has no coordinates, so nothing is converted even when the reference names a tool.
  return Checker().GetTextItemValue(ref, value);
}

// ---- plane and axes ----------------------------------------------------------------------

void TCustomCheckerTool::AddXYPlaneResult() { AddPlane3DResult("XYplane", "XYplane", 2, ""); }

// SetAxesResults and SetXYPlaneResult find these results by name, so the names must stay the same
// on both sides.
void TCustomCheckerTool::AddAxesResults() {
  AddLine3DResult("XAxis", "XAxis", 2, "");
  AddLine3DResult("YAxis", "YAxis", 2, "");
  AddLine3DResult("ZAxis", "ZAxis", 2, "");
}

M43f TCustomCheckerTool::ResultPose3D() {
  M43f system = IdentityPoseM43f;
  // Without a result reference the identity stays and the pose is ChildReference3D itself. The
  // tool's own Reference is taken through GetReference3D, another tool through its
  // ChildReference3D.
  if (TCustomCheckerTool* rr = ResultReference())
    system = rr == Reference() ? InvertM43f(GetReference3D()) : InvertM43f(rr->ChildReference3D);
  return MulM43f(ChildReference3D, system);
}

void TCustomCheckerTool::SetXYPlaneResult() {
  SetPlane3DValue("XYplane", TransformPlaneM43f({0, 0, 1, 0}, ResultPose3D()));
}

void TCustomCheckerTool::SetAxesResults() {
  M43f pose = ResultPose3D();
  const float* m = pose.m;
  // The pose holds three axis directions in m[0..8], three floats each, and the shared origin in
  // m[9..11].
  XYZf origin{m[9], m[10], m[11]};
  SetLine3DValue("XAxis", {origin, {m[0], m[1], m[2]}});
  SetLine3DValue("YAxis", {origin, {m[3], m[4], m[5]}});
  SetLine3DValue("ZAxis", {origin, {m[6], m[7], m[8]}});
}

}  // namespace zyl
