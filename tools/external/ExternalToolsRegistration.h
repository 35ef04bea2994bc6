// Registration of the tools holding points, lines, data lists, dictionaries and polygons set
// from outside.
#pragma once

namespace zyl {

// Enters the classes once (their static registration also runs at library load); true when
// every class is in the registry.
bool RegisterExternalTools();

}  // namespace zyl
