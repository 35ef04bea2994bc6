/*
 * Links the geometry tool classes to their config frames in the frame factory. One function makes
 * all the entries, and a namespace-level constant calls it during static initialisation, so the
 * frames are entered without any caller having to ask. An explicit call is also possible and gets
 * the stored result.
 */
#include "tools/geometry/ui/GeometryToolFrames.h"

#include "checker/CheckerClassList.h"
#include "tools/geometry/CenterLineFromLines.h"
#include "tools/geometry/ChangeLineReference.h"
#include "tools/geometry/ChangePointReference.h"
#include "tools/geometry/ChangeReference.h"
#include "tools/geometry/CircleCircleIntersect.h"
#include "tools/geometry/CircleLineIntersect.h"
#include "tools/geometry/LineFromPoints.h"
#include "tools/geometry/LineReference.h"
#include "tools/geometry/ModifyReference.h"
#include "tools/geometry/MoveLine.h"
#include "tools/geometry/MovePoint.h"
#include "tools/geometry/MovePolygon.h"
#include "tools/geometry/MoveReference.h"
#include "tools/geometry/NearestPointOnLine.h"
#include "tools/geometry/NormalLine.h"
#include "tools/geometry/PointDistanceTool.h"
#include "tools/geometry/PointFromLines.h"
#include "tools/geometry/PointLineReference.h"
#include "tools/geometry/PointOnLine.h"
#include "tools/geometry/PolarLine.h"
#include "tools/geometry/ScaleReference.h"
#include "tools/geometry/ui/IntersectionConfigs.h"
#include "tools/geometry/ui/LineToolConfigs.h"
#include "tools/geometry/ui/MoveToolConfigs.h"
#include "tools/geometry/ui/PointToolConfigs.h"
#include "tools/geometry/ui/ReferenceConfigs.h"
#include "tools/geometry/ui/ResultReferenceConfigs.h"

namespace zyl {

namespace {

// The key is the tool's own ConfigFrameClass, so the pairing is fixed at compile time and a tool
// class without that constant does not compile. For TPolarLine the frame TPolarLineConfig is
// entered under "TPolarLineConfig".
template <class Tool, class Frame>
void Enter() {
  RegisterConfigFrameOf<Frame>(Tool::ConfigFrameClass);
}

}  // namespace

bool RegisterGeometryToolFrames() {
  // The lambda runs during the first call only. The language also makes concurrent first calls
  // wait for it, so no entry is made twice through this function. A further tool needs its own
  // Enter line in this list.
  static const bool done = [] {
    Enter<TLineFromPoints, TLineFromPointsConfig>();
    Enter<TCenterLineFromLines, TCenterLineFromLinesConfig>();
    Enter<TNormalLine, TNormalLineConfig>();
    Enter<TPolarLine, TPolarLineConfig>();
    Enter<TPointFromLines, TPointFromLinesConfig>();
    Enter<TNearestPointOnLine, TNearestPointOnLineConfig>();
    Enter<TPointOnLine, TPointOnLineConfig>();
    Enter<TPointDistanceTool, TPointDistanceToolConfig>();
    Enter<TCircleCircleIntersect, TCircleCircleIntersectConfig>();
    Enter<TCircleLineIntersect, TCircleLineIntersectConfig>();
    Enter<TMovePolygon, TMovePolygonConfig>();
    Enter<TMovePoint, TMovePointConfig>();
    Enter<TMoveLine, TMoveLineConfig>();
    Enter<TChangeReference, TChangeReferenceConfig>();
    Enter<TMoveReference, TMoveReferenceConfig>();
    Enter<TScaleReference, TScaleReferenceConfig>();
    Enter<TModifyReference, TModifyReferenceConfig>();
    Enter<TChangeLineReference, TChangeLineReferenceConfig>();
    Enter<TChangePointReference, TChangePointReferenceConfig>();
    Enter<TLineReference, TLineReferenceConfig>();
    Enter<TPointLineReference, TPointLineReferenceConfig>();
    return true;
  }();
  return done;
}

namespace {
// Runs the registration when the containing binary is loaded. In a static library a linker may
// leave out an object file that nothing refers to, and this initialiser with it; a call to
// RegisterGeometryToolFrames provides such a reference.
const bool registered = RegisterGeometryToolFrames();
}

}  // namespace zyl
