/*
 * Registers two wafer tool classes at load time, then hands over to the edge tools' registration
 * and returns its result once both classes are found.
 */
#include "tools/wafer/WaferToolsRegistration.h"

#include "checker/CheckerClassList.h"
#include "tools/edge/EdgeToolsRegistration.h"
#include "tools/wafer/FindWaferTool.h"
#include "tools/wafer/WaferEdgeFaultsTool.h"

namespace zyl {

namespace {

constexpr TToolGroup kWafer = 6;

void RegisterOnce() {
  RegisterCheckerTool(19, ToolClassOf<TFindWaferTool>(), kWafer);
  RegisterCheckerTool(24, ToolClassOf<TWaferEdgeFaultsTool>(), kWafer);
}

// Runs when the library is loaded.
const bool registered = RegisterWaferTools();

}  // namespace

bool RegisterWaferTools() {
  // The comma expression runs RegisterOnce at the first call only; later calls go straight to the
  // lookups.
  static const bool once = (RegisterOnce(), true);
  (void)once;
  for (const char* name : {TFindWaferTool::ToolClassName, TWaferEdgeFaultsTool::ToolClassName})
    if (!CheckerClassList().FindClass(name)) return false;
  return RegisterEdgeTools();
}

}  // namespace zyl
