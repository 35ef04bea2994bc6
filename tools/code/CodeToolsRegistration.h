// Registers the code-reading tools in the tool registry (once per process); true when all are there.
#pragma once

namespace zyl {

bool RegisterCodeTools();

}  // namespace zyl
