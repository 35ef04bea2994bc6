/*
 * Puts the 3D geometry tool classes into the checker's tool registry and reports whether the class
 * list knows them. Enter hands one class to the registry and notes its name in a shared list;
 * RegisterOnce runs it for the whole table. RegisterGeometry3DTools triggers that table on its
 * first call and then looks every noted name up. The constant registered makes such a call during
 * static initialisation, so later calls repeat just the lookup.
 */
#include "tools/geometry3d/Geometry3DToolsRegistration.h"

#include <string>
#include <vector>

#include "checker/CheckerClassList.h"
#include "tools/geometry3d/Angle3D.h"
#include "tools/geometry3d/Calibrator3D.h"
#include "tools/geometry3d/CameraPose3D.h"
#include "tools/geometry3d/ChangeReference3D.h"
#include "tools/geometry3d/Combine3D.h"
#include "tools/geometry3d/ExternalCoordinates3D.h"
#include "tools/geometry3d/ExternalPoint3D.h"
#include "tools/geometry3d/ExternalReference3D.h"
#include "tools/geometry3d/GlobalPosition3D.h"
#include "tools/geometry3d/LineFromPoints3D.h"
#include "tools/geometry3d/Locate3D.h"
#include "tools/geometry3d/ObjectPosition3D.h"
#include "tools/geometry3d/MoveLine3D.h"
#include "tools/geometry3d/MovePoint3D.h"
#include "tools/geometry3d/MoveReference3D.h"
#include "tools/geometry3d/NearestPointOnLine3D.h"
#include "tools/geometry3d/NearestPointOnPlane3D.h"
#include "tools/geometry3d/PlaneFit3D.h"
#include "tools/geometry3d/PlaneLineIntersect3D.h"
#include "tools/geometry3d/PlanePlaneIntersect3D.h"
#include "tools/geometry3d/Point2DFrom3D.h"
#include "tools/geometry3d/Point3DFrom2D.h"
#include "tools/geometry3d/PointFromLines3D.h"
#include "tools/geometry3d/PointOnLine3D.h"
#include "tools/geometry3d/ReferenceDiff3D.h"
#include "tools/geometry3d/ReferenceFromLines3D.h"
#include "tools/geometry3d/ReferenceFromPoints3D.h"
#include "tools/geometry3d/ReferenceOnPlane3D.h"
#include "tools/geometry3d/TemplateFinder3D.h"

namespace zyl {

namespace {

constexpr TToolGroup kData = 1;
constexpr TToolGroup kGeometry = 2;
constexpr TToolGroup kReference = 4;
// The value has the bits of the three groups above set: 1 + 2 + 4 = 7.
constexpr TToolGroup k3D = 7;

// The list is a local static, built on first use, because registration runs during static
// initialisation, when a namespace-level vector in another place might not be constructed yet.
std::vector<std::string>& Names() {
  static std::vector<std::string> names;
  return names;
}

template <class T>
void Enter(int id, TToolGroup group) {
  // The name is noted after the registry call has returned. It is also the key for the later
  // lookup, so ToolClassName must equal the name under which the class list knows T.
  RegisterCheckerTool(id, ToolClassOf<T>(), group);
  Names().push_back(T::ToolClassName);
}

void RegisterOnce() {
  // The ids are written out and all differ; they don't follow from the position in the table. A
  // row can move without changing its id, and a new row needs an unused number.
  Enter<TLineFromPoints3D>(98, kGeometry);
  Enter<TPointFromLines3D>(116, kGeometry);
  Enter<TNearestPointOnLine3D>(101, kGeometry);
  Enter<TNearestPointOnPlane3D>(118, kGeometry);
  Enter<TPointOnLine3D>(130, kGeometry);
  Enter<TPlaneLineIntersect3D>(142, k3D);
  Enter<TPlanePlaneIntersect3D>(139, k3D);
  Enter<TAngle3D>(100, kGeometry);
  Enter<TMoveLine3D>(138, kGeometry);
  Enter<TMovePoint3D>(137, kGeometry);
  Enter<TPoint2DFrom3D>(106, kGeometry);
  Enter<TPoint3DFrom2D>(115, kGeometry);
  Enter<TExternalPoint3D>(103, kData);
  Enter<TExternalLine3D>(104, kData);
  Enter<TReferenceFromPoints3D>(99, kReference);
  Enter<TReferenceFromLines3D>(117, kReference);
  Enter<TReferenceOnPlane3D>(143, kReference);
  Enter<TGlobalPosition3D>(108, kReference);
  Enter<TMoveReference3D>(107, kReference);
  Enter<TExternalReference3D>(95, kReference);
  Enter<TNormalizedPinholeReference>(150, k3D);
  Enter<TExternalCoordinates3D>(157, kReference);
  Enter<TReferenceDiff3D>(126, kReference);
  Enter<TChangePointReference3D>(119, kReference);
  Enter<TChangeLineReference3D>(120, kReference);
  Enter<TPlaneFit3D>(121, k3D);
  Enter<TLocate3D>(97, k3D);
  Enter<TCombine3D>(161, k3D);
  Enter<TObjectPosition3D>(105, k3D);
  Enter<TCameraPose3D>(148, k3D);
  Enter<TMonoPose3D>(149, k3D);
  Enter<TCalibrator3D>(155, kReference);
  Enter<TTemplateFinder3D>(114, k3D);
}

// Runs when the library is loaded.
const bool registered = RegisterGeometry3DTools();

}  // namespace

bool RegisterGeometry3DTools() {
  // The comma expression gives the void call a value, so that a local static can guard it: the
  // table is entered on the first call and skipped afterwards.
  static const bool once = (RegisterOnce(), true);
  (void)once;
  for (const std::string& name : Names())
    if (!CheckerClassList().FindClass(name)) return false;
  // The loop above finds nothing missing in an empty list, so emptiness has to be tested
  // separately.
  return !Names().empty();
}

}  // namespace zyl
