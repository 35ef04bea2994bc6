#include "tools/segment/SegmentToolsRegistration.h"

#include "checker/CheckerClassList.h"
#include "tools/segment/CircleSegmentor.h"

namespace zyl {

namespace {

constexpr TToolGroup kBasic = 0;

void RegisterOnce() {
  RegisterCheckerTool(153, ToolClassOf<TCircleSegmentor>(), kBasic);
}

// Runs when the library is loaded.
const bool registered = RegisterSegmentTools();

}  // namespace

bool RegisterSegmentTools() {
  static const bool once = (RegisterOnce(), true);
  (void)once;
  for (const char* name : {TCircleSegmentor::ToolClassName})
    if (!CheckerClassList().FindClass(name)) return false;
  return true;
}

}  // namespace zyl
