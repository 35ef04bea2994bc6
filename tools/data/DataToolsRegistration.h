// Registration of the data, logic, flow and arithmetic tools in the tool registry.
#pragma once

#include <string>
#include <string_view>

namespace zyl {

// Enters the classes once (their static registration also runs at library load); true
// when every class is in the registry.
bool RegisterDataTools();

// The configuration frame class named by a data tool class, empty for other classes.
std::string DataToolConfigFrameClass(std::string_view className);

}  // namespace zyl
