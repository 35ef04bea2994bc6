// Registers the polygon matching and polyline fault tools in the tool registry (once per
// process); true when all are there.
#pragma once

namespace zyl {

bool RegisterPolygonTools();

}  // namespace zyl
