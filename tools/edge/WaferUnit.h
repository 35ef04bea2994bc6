// What the wafer tools that scan or compute by themselves share: their execution frame.
#pragma once

#include <functional>

#include "checker/CustomCheckerTool.h"

namespace zyl {

// An array scope around the measurement; an exception is reported as "EXCEPTION: %s" and an
// array-library error as "Kravik ERROR: %s" (cleared), both making the answer false; the answer
// is also the tool's valid flag.
bool RunWaferFrame(TCustomCheckerTool& tool, const std::function<bool()>& measure);

}  // namespace zyl
