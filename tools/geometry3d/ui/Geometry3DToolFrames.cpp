/*
 * Enters the settings frames of the 3D geometry tools in the frame factory, each keyed by a string
 * that spells its class name. Loading the library runs the registration through a namespace-scope
 * constant, and an explicit call leads to the same function. Whichever comes first does the work;
 * later calls just return the stored result.
 */
#include "tools/geometry3d/ui/Geometry3DToolFrames.h"

#include "checker/CheckerClassList.h"
#include "tools/geometry3d/ui/Calibrator3DConfig.h"
#include "tools/geometry3d/ui/ConstructionConfigs.h"
#include "tools/geometry3d/ui/MultiCameraConfigs.h"
#include "tools/geometry3d/ui/PoseConfigs.h"
#include "tools/geometry3d/ui/PlaneFit3DConfig.h"
#include "tools/geometry3d/ui/ProjectionConfigs.h"
#include "tools/geometry3d/ui/Reference3DConfigs.h"
#include "tools/geometry3d/ui/TableConfigs.h"

namespace zyl {

bool RegisterGeometry3DToolFrames() {
  // The lambda is called on the spot to initialise a function-local static, so its body runs on
  // the first call and not again; C++ also makes concurrent first callers wait for it. Moving the
  // calls out of it would register the frames again on each call.
  static const bool done = [] {
    // The string is given separately from the template argument and the compiler does not compare
    // the two, so a renamed config needs both changed together.
    RegisterConfigFrameOf<TLineFromPoints3DConfig>("TLineFromPoints3DConfig");
    RegisterConfigFrameOf<TPointFromLines3DConfig>("TPointFromLines3DConfig");
    RegisterConfigFrameOf<TNearestPointOnLine3DConfig>("TNearestPointOnLine3DConfig");
    RegisterConfigFrameOf<TNearestPointOnPlane3DConfig>("TNearestPointOnPlane3DConfig");
    RegisterConfigFrameOf<TPointOnLine3DConfig>("TPointOnLine3DConfig");
    RegisterConfigFrameOf<TPlaneLineIntersect3DConfig>("TPlaneLineIntersect3DConfig");
    RegisterConfigFrameOf<TPlanePlaneIntersect3DConfig>("TPlanePlaneIntersect3DConfig");
    RegisterConfigFrameOf<TAngle3DConfig>("TAngle3DConfig");
    RegisterConfigFrameOf<TMoveLine3DConfig>("TMoveLine3DConfig");
    RegisterConfigFrameOf<TMovePoint3DConfig>("TMovePoint3DConfig");
    RegisterConfigFrameOf<TPoint2DFrom3DConfig>("TPoint2DFrom3DConfig");
    RegisterConfigFrameOf<TPoint3DFrom2DConfig>("TPoint3DFrom2DConfig");
    RegisterConfigFrameOf<TExternalPoint3DConfig>("TExternalPoint3DConfig");
    RegisterConfigFrameOf<TExternalLine3DConfig>("TExternalLine3DConfig");
    RegisterConfigFrameOf<TReferenceFromPoints3DConfig>("TReferenceFromPoints3DConfig");
    RegisterConfigFrameOf<TReferenceFromLines3DConfig>("TReferenceFromLines3DConfig");
    RegisterConfigFrameOf<TReferenceOnPlane3DConfig>("TReferenceOnPlane3DConfig");
    RegisterConfigFrameOf<TGlobalPosition3DConfig>("TGlobalPosition3DConfig");
    RegisterConfigFrameOf<TMoveReference3DConfig>("TMoveReference3DConfig");
    RegisterConfigFrameOf<TExternalReference3DConfig>("TExternalReference3DConfig");
    RegisterConfigFrameOf<TNormalizedPinholeReferenceConfig>("TNormalizedPinholeReferenceConfig");
    RegisterConfigFrameOf<TExternalCoordinates3DConfig>("TExternalCoordinates3DConfig");
    RegisterConfigFrameOf<TReferenceDiff3DConfig>("TReferenceDiff3DConfig");
    RegisterConfigFrameOf<TChangePointReference3DConfig>("TChangePointReference3DConfig");
    RegisterConfigFrameOf<TChangeLineReference3DConfig>("TChangeLineReference3DConfig");
    RegisterConfigFrameOf<TPlaneFit3DConfig>("TPlaneFit3DConfig");
    RegisterConfigFrameOf<TLocate3DConfig>("TLocate3DConfig");
    RegisterConfigFrameOf<TCombine3DConfig>("TCombine3DConfig");
    RegisterConfigFrameOf<TObjectPosition3DConfig>("TObjectPosition3DConfig");
    RegisterConfigFrameOf<TCameraPose3DConfig>("TCameraPose3DConfig");
    RegisterConfigFrameOf<TMonoPose3DConfig>("TMonoPose3DConfig");
    RegisterConfigFrameOf<TCalibrator3DConfig>("TCalibrator3DConfig");
    return true;
  }();
  return done;
}

namespace {
// Its initialiser is what triggers the registration at load. The order against globals of other
// source files is not fixed by the language.
const bool registered = RegisterGeometry3DToolFrames();
}

}  // namespace zyl
