// Registers the wafer tools in the tool registry (once per process); true when all are there.
#pragma once

namespace zyl {

bool RegisterWaferTools();

}  // namespace zyl
