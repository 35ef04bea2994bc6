/*
 * Enters the geometry and reference tools in the tool registry and confirms that their class names
 * can be found there. A namespace-level constant triggers this at library load, and an explicit
 * call is possible as well. Both ways go through the same function, whose static local lets the
 * registration run a single time. The name check, in contrast, is repeated on every call.
 */
#include "tools/geometry/GeometryToolsRegistration.h"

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

namespace zyl {

namespace {

// Group numbers passed with each registration: the first for tools that construct, intersect,
// measure or move items, the second for tools that supply a reference system.
constexpr TToolGroup kGeometry = 2;
constexpr TToolGroup kReference = 4;

// The names that must be found after registration. Keep this in step with RegisterOnce: a name
// listed here but not registered makes the answer false, while a class registered but not listed
// goes unchecked. The entries are compile-time constants, so the array is ready before the
// load-time call reads it.
const char* const kClassNames[] = {
    TLineFromPoints::ToolClassName,       TCenterLineFromLines::ToolClassName, TNormalLine::ToolClassName,
    TPolarLine::ToolClassName,            TPointFromLines::ToolClassName,      TNearestPointOnLine::ToolClassName,
    TPointOnLine::ToolClassName,          TPointDistanceTool::ToolClassName,   TCircleCircleIntersect::ToolClassName,
    TCircleLineIntersect::ToolClassName,  TMovePolygon::ToolClassName,        TMovePoint::ToolClassName,
    TMoveLine::ToolClassName,             TChangeReference::ToolClassName,     TMoveReference::ToolClassName,
    TScaleReference::ToolClassName,       TModifyReference::ToolClassName,     TChangeLineReference::ToolClassName,
    TChangePointReference::ToolClassName, TLineReference::ToolClassName,       TPointLineReference::ToolClassName};

// Each call ties a number to a class and a group. The numbers are distinct and follow no order
// within the list, so a new tool needs one not used here.
void RegisterOnce() {
  RegisterCheckerTool(31, ToolClassOf<TLineFromPoints>(), kGeometry);
  RegisterCheckerTool(64, ToolClassOf<TCenterLineFromLines>(), kGeometry);
  RegisterCheckerTool(68, ToolClassOf<TNormalLine>(), kGeometry);
  RegisterCheckerTool(27, ToolClassOf<TPolarLine>(), kGeometry);
  RegisterCheckerTool(29, ToolClassOf<TPointFromLines>(), kGeometry);
  RegisterCheckerTool(28, ToolClassOf<TNearestPointOnLine>(), kGeometry);
  RegisterCheckerTool(30, ToolClassOf<TPointOnLine>(), kGeometry);
  RegisterCheckerTool(26, ToolClassOf<TPointDistanceTool>(), kGeometry);
  RegisterCheckerTool(124, ToolClassOf<TCircleCircleIntersect>(), kGeometry);
  RegisterCheckerTool(123, ToolClassOf<TCircleLineIntersect>(), kGeometry);
  RegisterCheckerTool(134, ToolClassOf<TMovePolygon>(), kGeometry);
  RegisterCheckerTool(135, ToolClassOf<TMovePoint>(), kGeometry);
  RegisterCheckerTool(136, ToolClassOf<TMoveLine>(), kGeometry);
  RegisterCheckerTool(83, ToolClassOf<TChangeReference>(), kReference);
  RegisterCheckerTool(10, ToolClassOf<TMoveReference>(), kReference);
  RegisterCheckerTool(11, ToolClassOf<TScaleReference>(), kReference);
  RegisterCheckerTool(131, ToolClassOf<TModifyReference>(), kReference);
  RegisterCheckerTool(32, ToolClassOf<TChangeLineReference>(), kReference);
  RegisterCheckerTool(33, ToolClassOf<TChangePointReference>(), kReference);
  RegisterCheckerTool(69, ToolClassOf<TLineReference>(), kReference);
  RegisterCheckerTool(12, ToolClassOf<TPointLineReference>(), kReference);
}

// Runs when the library is loaded.
const bool registered = RegisterGeometryTools();

}  // namespace

bool RegisterGeometryTools() {
  // The comma expression runs RegisterOnce and then yields true. Initialisation of a static local
  // happens once, even with concurrent callers, so a second call cannot enter the classes again.
  static const bool once = (RegisterOnce(), true);
  (void)once;
  // Stops at the first name that is not found; the classes already entered stay registered.
  for (const char* name : kClassNames)
    if (!CheckerClassList().FindClass(name)) return false;
  return true;
}

}  // namespace zyl
