/*
 * Puts the edge tool classes into the checker's tool registry, each with a number and a tool
 * group, and then confirms by name that the class list knows them. A namespace-scope constant
 * calls the public function during static initialisation, and later callers reach the same
 * function. They add nothing further, but they do get a fresh answer from the class list.
 */
#include "tools/edge/EdgeToolsRegistration.h"

#include "checker/CheckerClassList.h"
#include "tools/edge/AngleTool.h"
#include "tools/edge/ArcialLineFinder.h"
#include "tools/edge/CircleGauger.h"
#include "tools/edge/EdgeFinderTool.h"
#include "tools/edge/LineEdgeCaliperTool.h"
#include "tools/edge/LineEdgeFaultsTool.h"
#include "tools/edge/LineEdgeFinderTool.h"
#include "tools/edge/LineFinder.h"
#include "tools/edge/LineFinder2.h"
#include "tools/edge/MultiArcFinder.h"
#include "tools/edge/RadialArcFinder.h"
#include "tools/edge/RadialLineFinder.h"
#include "tools/edge/SingleLineFinder.h"
#include "tools/edge/WidthGauger.h"

namespace zyl {

namespace {

constexpr TToolGroup kGeometry = 2;
constexpr TToolGroup kEdge = 3;
constexpr TToolGroup kAdvanced = 5;

// The leading numbers are all different, and a new tool needs one that is not taken here. Its name
// also belongs in the check in RegisterEdgeTools, which is a separate list kept by hand.
void RegisterOnce() {
  RegisterCheckerTool(41, ToolClassOf<TLineFinder>(), kEdge);
  RegisterCheckerTool(36, ToolClassOf<TRadialLineFinder>(), kEdge);
  RegisterCheckerTool(89, ToolClassOf<TLineFinder2>(), kEdge);
  RegisterCheckerTool(34, ToolClassOf<TArcialLineFinder>(), kEdge);
  RegisterCheckerTool(67, ToolClassOf<TCircleGauger>(), kEdge);
  RegisterCheckerTool(128, ToolClassOf<TSingleLineFinder>(), kAdvanced);
  RegisterCheckerTool(35, ToolClassOf<TRadialArcFinder>(), kEdge);
  RegisterCheckerTool(48, ToolClassOf<TMultiArcFinder>(), kEdge);
  RegisterCheckerTool(42, ToolClassOf<TEdgeFinderTool>(), kEdge);
  RegisterCheckerTool(8, ToolClassOf<TLineEdgeFinderTool>(), kEdge);
  RegisterCheckerTool(16, ToolClassOf<TLineEdgeCaliperTool>(), kEdge);
  RegisterCheckerTool(17, ToolClassOf<TLineEdgeFaultsTool>(), kEdge);
  RegisterCheckerTool(65, ToolClassOf<TWidthGauger>(), kEdge);
  RegisterCheckerTool(51, ToolClassOf<TAngle>(), kGeometry);
}

// Runs when the library is loaded.
const bool registered = RegisterEdgeTools();

}  // namespace

bool RegisterEdgeTools() {
  // The comma expression turns a void call into an initialiser, so the language runs it a single
  // time, even with concurrent callers. The constant itself is always true and says nothing about
  // success.
  static const bool once = (RegisterOnce(), true);
  (void)once;
  // Success is judged here, by lookup on every call, and the first name not found ends the check
  // with false.
  for (const char* name : {TLineFinder::ToolClassName, TRadialLineFinder::ToolClassName,
                           TLineFinder2::ToolClassName, TArcialLineFinder::ToolClassName,
                           TCircleGauger::ToolClassName, TSingleLineFinder::ToolClassName,
                           TRadialArcFinder::ToolClassName, TMultiArcFinder::ToolClassName,
                           TEdgeFinderTool::ToolClassName, TLineEdgeFinderTool::ToolClassName,
                           TLineEdgeCaliperTool::ToolClassName, TLineEdgeFaultsTool::ToolClassName,
                           TWidthGauger::ToolClassName, TAngle::ToolClassName})
    if (!CheckerClassList().FindClass(name)) return false;
  return true;
}

}  // namespace zyl
