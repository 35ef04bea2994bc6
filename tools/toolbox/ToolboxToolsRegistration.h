// Registration of the toolbox, the data and tool import tools and the Python script tool.
#pragma once

namespace zyl {

// Enters the classes once (their static registration also runs at library load); true when
// every class is in the registry.
bool RegisterToolboxTools();

}  // namespace zyl
