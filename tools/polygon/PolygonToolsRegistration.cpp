/*
 * Adds the five polygon tool classes to the checker registry while the library loads, through the
 * initialiser of a namespace constant. Later calls may repeat the function freely: they register
 * nothing more, but look up each class name again and answer false at the first one not found.
 */
#include "tools/polygon/PolygonToolsRegistration.h"

#include "checker/CheckerClassList.h"
#include "tools/polygon/PolyLineEdgeFaults.h"
#include "tools/polygon/PolyLineEdgeFaults2.h"
#include "tools/polygon/PolygonMatch2.h"
#include "tools/polygon/PolygonMatch3.h"
#include "tools/polygon/PolygonMatchTool.h"

namespace zyl {

namespace {

constexpr TToolGroup kAdvanced = 5;

void RegisterOnce() {
  RegisterCheckerTool(62, ToolClassOf<TPolygonMatch>(), kAdvanced);
  RegisterCheckerTool(84, ToolClassOf<TPolygonMatch2>(), kAdvanced);
  RegisterCheckerTool(160, ToolClassOf<TPolygonMatch3>(), kAdvanced);
  RegisterCheckerTool(85, ToolClassOf<TPolyLineEdgeFaults2>(), kAdvanced);
  RegisterCheckerTool(50, ToolClassOf<TPolyLineEdgeFaults>(), kAdvanced);
}

// Runs when the library is loaded.
const bool registered = RegisterPolygonTools();

}  // namespace

bool RegisterPolygonTools() {
  // The comma expression gives the static a value, so RegisterOnce runs during the first call
  // only.
  static const bool once = (RegisterOnce(), true);
  (void)once;
  for (const char* name : {TPolygonMatch::ToolClassName, TPolygonMatch2::ToolClassName, TPolygonMatch3::ToolClassName,
                           TPolyLineEdgeFaults2::ToolClassName, TPolyLineEdgeFaults::ToolClassName})
    if (!CheckerClassList().FindClass(name)) return false;
  return true;
}

}  // namespace zyl
