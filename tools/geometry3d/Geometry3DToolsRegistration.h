// Registration of the 3D construction, projection, external value, plane fit and 3D
// reference tools in the tool registry.
#pragma once

namespace zyl {

// Enters the classes once (their static registration also runs at library load); true
// when every class is in the registry.
bool RegisterGeometry3DTools();

}  // namespace zyl
