// Registers the calibration tools in the tool registry (once per process); true when all
// are there.
#pragma once

namespace zyl {

bool RegisterCalibTools();

}  // namespace zyl
