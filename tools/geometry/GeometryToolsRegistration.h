// Registration of the construction, intersection, move and reference tools in the tool
// registry.
#pragma once

namespace zyl {

// Enters the classes once (their static registration also runs at library load); true
// when every class is in the registry.
bool RegisterGeometryTools();

}  // namespace zyl
