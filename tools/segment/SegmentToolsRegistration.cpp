/*
 * Puts three tool classes into the checker's registry while the library loads, through the
 * initialiser of a namespace constant, and afterwards tells callers whether all three can be
 * found.
 */
#include "tools/segment/SegmentToolsRegistration.h"

#include "checker/CheckerClassList.h"
#include "tools/segment/CircleSegmentor.h"
#include "tools/segment/PolyLineGapFinder.h"
#include "tools/segment/RectangleSegmentor.h"

namespace zyl {

namespace {

constexpr TToolGroup kBasic = 0;
constexpr TToolGroup kAdvanced = 5;

void RegisterOnce() {
  RegisterCheckerTool(153, ToolClassOf<TCircleSegmentor>(), kBasic);
  RegisterCheckerTool(154, ToolClassOf<TRectangleSegmentor>(), kAdvanced);
  RegisterCheckerTool(49, ToolClassOf<TPolyLineGapFinder>(), kAdvanced);
}

// Runs when the library is loaded.
const bool registered = RegisterSegmentTools();

}  // namespace

bool RegisterSegmentTools() {
  // The static runs RegisterOnce on the first call only; later calls just repeat the lookups
  // below.
  static const bool once = (RegisterOnce(), true);
  (void)once;
  for (const char* name : {TCircleSegmentor::ToolClassName, TRectangleSegmentor::ToolClassName,
                           TPolyLineGapFinder::ToolClassName})
    if (!CheckerClassList().FindClass(name)) return false;
  return true;
}

}  // namespace zyl
