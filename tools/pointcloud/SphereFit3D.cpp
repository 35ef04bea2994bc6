/*
 * Supplies the sphere steps of the shape fit that TShapeFit3D drives: FitFrom refines a given
 * sphere, while Ransac and Exhaustive search without one. Lib and Tool convert between TShape and
 * the library's Cir3f around these calls, and Check takes the library's answer before the result
 * is handed on. Nothing is kept between the steps, so a sphere travels through the out parameters
 * until Publish.
 */
#include "tools/pointcloud/SphereFit3D.h"

#include <cmath>

#include "checker/DynVar.h"
#include "foundation/Poses.h"
#include "platform/plenumo/PlenumoBinding.h"

namespace zyl {

using namespace geo3d;

namespace {
Cir3f Lib(const TShapeFit3D::TShape& s) { return {s.p.x, s.p.y, s.p.z, s.r}; }
TShapeFit3D::TShape Tool(const Cir3f& c) {
  TShapeFit3D::TShape s;
  s.p = {c.x, c.y, c.z};
  s.r = c.r;
  return s;
}
}  // namespace

void TSphereFit3D::DeclareShapeResults() {
  AddPoint3DResult("SphereCenter", "Sphere center", 2, "");
  AddFloatResult("SphereRadius", "Sphere radius", 2, "");
}

// The extent argument plays no part: the start radius is the nominal one, and the centre stays as
// TShape initialises it.
TShapeFit3D::TShape TSphereFit3D::InitialGuess(float) const {
  TShape s;
  s.r = NominalRadius->Value();
  return s;
}

void TSphereFit3D::FitFrom(void* points, void* subset, const TShape& guess, TShape& out, float& ms) {
  const Cir3f g = Lib(guess);
  Cir3f c;
  Check(Plenumo->FitSphere(ArrState, points, subset, &g, MethodCode(Method->Value()), &ms, &c));
  out = Tool(c);
}

void TSphereFit3D::Ransac(void* points, void* subset, TShape& out) {
  Cir3f c;
  Check(Plenumo->SphereRANSAC(ArrState, points, subset, RANSACCount->Value(), RANSACMinDist->Value(),
                              RANSACMaxDist->Value(), NominalRadius->Value(), RadiusTolerance->Value(),
                              RANSACEpsilon->Value(), &c));
  out = Tool(c);
}

// The address of runs goes to the library, and this method neither reads nor releases what comes
// back, so that is left to the caller.
void TSphereFit3D::Exhaustive(void* points, void* subset, TShape& out, float& ms, void*& runs) {
  Cir3f c;
  Check(Plenumo->FitSphere2(ArrState, points, subset, MethodCode(Method->Value()), Decimations->Value(),
                            RANSACCount->Value(), RANSACMinDist->Value(), RANSACMaxDist->Value(),
                            NominalRadius->Value(), RadiusTolerance->Value(), RANSACEpsilon->Value(), &ms, &runs, &c));
  out = Tool(c);
}

float TSphereFit3D::Residual(const TShape& s, XYZf q) const {
  return static_cast<float>(plenumo::SphereResidual(Lib(s), q));
}

void TSphereFit3D::DrawShape(const std::string& item, const TShape& s, const TRoiPoses& poses) {
  DrawSphere3D(item, poses.RoiToGlobal, s.p, s.r);
}

void TSphereFit3D::Publish(const TShape& s, bool accepted, const TRoiPoses& poses) {
  PublishRoiPoint("SphereCenter", s.p, poses, accepted);
  SetFloatValue("SphereRadius", s.r, accepted);
  // The centre is applied first and the region's pose second: centre (1, 2, 3) in an unrotated
  // region at (10, 0, 0) puts the reference at (11, 2, 3). A rejected sphere leaves the reference
  // as it was.
  if (accepted) ChildReference3D = MulM43f(MakeM43f(IdentityM33f, s.p), poses.RoiToGlobal);
}

}  // namespace zyl
