/*
 * Supplies the cylinder's part of a shape fit: starting guess, library calls, residual, drawing
 * and results. A TShape carries an axis point, direction, radius and the range t0 to t1 along the
 * axis, and is converted to or from the library's cylinder around each call. Shapes are in the
 * region's frame; DrawShape and Publish bring in the poses.
 */
#include "tools/pointcloud/CylinderFit3D.h"

#include <cmath>

#include "checker/DynVar.h"
#include "foundation/LinesPlanes.h"
#include "foundation/Poses.h"
#include "foundation/XInifile.h"
#include "platform/plenumo/PlenumoBinding.h"

namespace zyl {

using namespace geo3d;

namespace {
plenumo::TCylinder Lib(const TShapeFit3D::TShape& s) { return {s.p, s.d, s.r, s.t0, s.t1}; }
}  // namespace

void TCylinderFit3D::ReadConfig(IXInifile& store, const std::string& section) {
  TShapeFit3D::ReadConfig(store, section);
  // Configurations below version 1 hold the two region types the other way round: 0 becomes 1 and
  // 1 becomes 0. Raising the version keeps the swap from being applied twice.
  if (Version->Constant < 1) {
    Roi.ROIType->Constant = 1 - Roi.ROIType->Constant;
    Version->Constant = 1;
  }
}

void TCylinderFit3D::DeclareShapeResults() {
  AddLine3DResult("CenterLine", "Center line", 2, "");
  AddFloatResult("CylinderRadius", "Cylinder radius", 2, "");
}

// method must lie within 0 … 5, as it indexes the table directly; 3 gives 22.
int TCylinderFit3D::MethodCode(int method) const {
  static constexpr int codes[6] = {10, 20, 21, 22, 30, 31};
  return codes[method];
}

// The axis runs along x through the region's origin: for h = 50 it starts at -50 and, with t1 =
// 100, ends at 50.
TShapeFit3D::TShape TCylinderFit3D::InitialGuess(float h) const {
  TShape s;
  s.p = {-h, 0, 0};
  s.d = {1, 0, 0};
  s.r = NominalRadius->Value();
  s.t0 = 0;
  s.t1 = 2 * h;
  return s;
}

void TCylinderFit3D::FitFrom(void* points, void* subset, const TShape& guess, TShape& out, float& ms) {
  const plenumo::TCylinder g = Lib(guess);
  plenumo::TCylinder c;
  Check(Plenumo->FitCylinder_7(ArrState, points, subset, &g, NominalRadius->Value(), RadiusTolerance->Value(),
                               MethodCode(Method->Value()), &ms, &c));
  out = {c.p, c.d, c.r, c.t0, c.t1};
}

void TCylinderFit3D::Ransac(void* points, void* subset, TShape& out) {
  plenumo::TCylinder c;
  Check(Plenumo->CylinderRANSAC(ArrState, points, subset, RANSACCount->Value(), RANSACMinDist->Value(),
                                RANSACMaxDist->Value(), NominalRadius->Value(), RadiusTolerance->Value(),
                                RANSACEpsilon->Value(), &c));
  out = {c.p, c.d, c.r, c.t0, c.t1};
}

void TCylinderFit3D::Exhaustive(void* points, void* subset, TShape& out, float& ms, void*& runs) {
  plenumo::TCylinder c;
  Check(Plenumo->FitCylinder2(ArrState, points, subset, MethodCode(Method->Value()), Decimations->Value(),
                              RANSACCount->Value(), RANSACMinDist->Value(), RANSACMaxDist->Value(),
                              NominalRadius->Value(), RadiusTolerance->Value(), RANSACEpsilon->Value(), &ms, &runs,
                              &c));
  out = {c.p, c.d, c.r, c.t0, c.t1};
}

float TCylinderFit3D::Residual(const TShape& s, XYZf q) const {
  return static_cast<float>(plenumo::CylinderResidual(Lib(s), q));
}

void TCylinderFit3D::DrawShape(const std::string& item, const TShape& s, const TRoiPoses& poses) {
  DrawCylinderSector3D(item, poses.RoiToGlobal, s.p, s.d, {s.t0, s.t1}, {s.r, s.r}, {0, 360});
}

void TCylinderFit3D::Publish(const TShape& s, bool accepted, const TRoiPoses& poses) {
  // The line's vector spans the whole length: t0 = -10 and t1 = 30 give 40 times d.
  const Lin3f axis{PointOnLin3f({s.p, s.d}, s.t0), ScaleXYZf(s.d, s.t1 - s.t0)};
  PublishRoiLine("CenterLine", axis, poses, accepted);
  SetFloatValue("CylinderRadius", s.r, accepted);
  // A rejected fit leaves ChildReference3D unchanged.
  if (!accepted) return;
  // Axes: x along the axis, y across it in the region's x-y plane (unit: a rigid frame),
  // z completing them.
  const XYZf d = UnitXYZf(s.d);
  // For d = (1, 0, 0) this gives u = (0, -1, 0) and, below, w = (0, 0, -1).
  XYZf u = CrossXYZf(d, {0, 0, 1}), w;
  // Near z the cross product has almost no length to normalise, so fixed axes are used.
  if (SameXYZf(d, {0, 0, 1}, 1e-4) || LengthXYZf(u) < 1e-6) {
    u = {1, 0, 0};
    w = {0, 1, 0};
  } else {
    u = UnitXYZf(u);
    w = CrossXYZf(d, u);
  }
  ChildReference3D = MulM43f(MakeM43f(AxesRows(d, u, w), s.p), poses.RoiToGlobal);
}

}  // namespace zyl
