/*
 * Puts the wafer tools into the checker's tool registry during static initialization, through the
 * constant registered, which calls RegisterWaferTools. That function can be called again at any
 * time: the registration itself is not repeated, but the check that the classes can be found is.
 */
#include "tools/edge/WaferToolsRegistration.h"

#include "checker/CheckerClassList.h"
#include "tools/edge/EdgeToolsRegistration.h"
#include "tools/edge/FindWaferTool.h"
#include "tools/edge/WaferEdgeFaultsTool.h"
#include "tools/edge/WaferSeparatorTool.h"
#include "tools/edge/WaferProfile.h"
#include "tools/edge/WaferSawMark3.h"
#include "tools/edge/WaferSawMarkTool.h"
#include "tools/edge/WaferSurfaceFaultsTool.h"
#include "tools/edge/WaferThickness.h"

namespace zyl {

namespace {

constexpr TToolGroup kWafer = 6;

void RegisterOnce() {
  RegisterCheckerTool(19, ToolClassOf<TFindWaferTool>(), kWafer);
  RegisterCheckerTool(24, ToolClassOf<TWaferEdgeFaultsTool>(), kWafer);
  RegisterCheckerTool(22, ToolClassOf<TWaferSeparatorTool>(), kWafer);
  RegisterCheckerTool(23, ToolClassOf<TWaferSurfaceFaultsTool>(), kWafer);
  RegisterCheckerTool(25, ToolClassOf<TWaferSawMarkTool>(), kWafer);
  RegisterCheckerTool(88, ToolClassOf<TWaferSawMark3>(), kWafer);
  RegisterCheckerTool(132, ToolClassOf<TWaferProfile>(), kWafer);
  RegisterCheckerTool(133, ToolClassOf<TWaferThickness>(), kWafer);
}

// Runs when the library is loaded.
const bool registered = RegisterWaferTools();

}  // namespace

bool RegisterWaferTools() {
  // A local static is initialized on the first call only, which keeps RegisterOnce from running
  // twice, also with several threads.
  static const bool once = (RegisterOnce(), true);
  (void)once;
  // A tool added to RegisterOnce needs its name here too, or its absence goes unnoticed. A missing
  // class returns false before the edge tools are registered.
  for (const char* name : {TFindWaferTool::ToolClassName, TWaferEdgeFaultsTool::ToolClassName,
                           TWaferSeparatorTool::ToolClassName, TWaferSurfaceFaultsTool::ToolClassName,
                           TWaferProfile::ToolClassName, TWaferThickness::ToolClassName, TWaferSawMarkTool::ToolClassName,
                           TWaferSawMark3::ToolClassName})
    if (!CheckerClassList().FindClass(name)) return false;
  return RegisterEdgeTools();
}

}  // namespace zyl
