// Registers the point-cloud tools in the tool registry (done when the library loads; callable
// again, e.g. by tests).  True when every class is registered.
#pragma once

namespace zyl {

bool RegisterPointCloudTools();

}  // namespace zyl
