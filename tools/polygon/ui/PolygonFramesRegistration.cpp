/*
 * Ties each polygon tool's configuration frame type to the frame class name that the tool
 * declares. A namespace-level constant calls RegisterPolygonFrames while the library is being
 * loaded, and a later call finds the function's static already set and just answers true.
 */
#include "checker/CheckerClassList.h"
#include "tools/polygon/PolyLineEdgeFaults.h"
#include "tools/polygon/PolyLineEdgeFaults2.h"
#include "tools/polygon/PolygonMatch2.h"
#include "tools/polygon/PolygonMatch3.h"
#include "tools/polygon/PolygonMatchTool.h"
#include "tools/polygon/ui/PolyLineEdgeFaults2Config.h"
#include "tools/polygon/ui/PolyLineEdgeFaultsConfig.h"
#include "tools/polygon/ui/PolygonFrameBase.h"
#include "tools/polygon/ui/PolygonMatch2Config.h"
#include "tools/polygon/ui/PolygonMatch3Config.h"
#include "tools/polygon/ui/PolygonMatchConfig.h"

namespace zyl {

bool RegisterPolygonFrames() {
  // The static local makes the lambda run on the first call only, so repeated calls register
  // nothing twice.
  static const bool once = [] {
    RegisterConfigFrameOf<TPolygonMatchConfig>(TPolygonMatch::ConfigFrameClass);
    RegisterConfigFrameOf<TPolygonMatch2Config>(TPolygonMatch2::ConfigFrameClass);
    RegisterConfigFrameOf<TPolygonMatch3Config>(TPolygonMatch3::ConfigFrameClass);
    RegisterConfigFrameOf<TPolyLineEdgeFaults2Config>(TPolyLineEdgeFaults2::ConfigFrameClass);
    RegisterConfigFrameOf<TPolyLineEdgeFaultsConfig>(TPolyLineEdgeFaults::ConfigFrameClass);
    return true;
  }();
  return once;
}

namespace {
// Runs when the library is loaded.
const bool registered = RegisterPolygonFrames();
}  // namespace

}  // namespace zyl
