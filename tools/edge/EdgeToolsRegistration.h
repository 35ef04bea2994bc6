// Registers the edge tools in the tool registry (once per process); true when all are there.
#pragma once

namespace zyl {

bool RegisterEdgeTools();

}  // namespace zyl
