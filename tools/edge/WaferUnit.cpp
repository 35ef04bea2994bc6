/*
 * Runs one measurement in an array scope and turns exceptions and pending library errors into
 * reported failures.
 */
#include "tools/edge/WaferUnit.h"

#include <exception>
#include <string>

#include "foundation/ArrBinding.h"

namespace zyl {

bool RunWaferFrame(TCustomCheckerTool& tool, const std::function<bool()>& measure) {
  kravik::ArrState state = tool.ArrState;
  bool result = false;
  {
    ArrScope scope(state);
    try {
      result = measure();
    } catch (const std::exception& e) {
      result = false;
      tool.ReportError(std::string("EXCEPTION: ") + e.what());
    }
  }
  // Checked even after a true result: an error still pending makes the frame fail and is cleared
  // for the next one.
  if (const char* err = kravik::_errStr(state)) {
    tool.ReportError(std::string("Kravik ERROR: ") + err);
    kravik::_clearErr(state);
    result = false;
  }
  tool.ReferenceValid = result;
  return result;
}

}  // namespace zyl
