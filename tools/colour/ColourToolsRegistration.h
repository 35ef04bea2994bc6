// Registers the colour, texture and classification tools in the tool registry (once per
// process); true when all are there.
#pragma once

namespace zyl {

bool RegisterColourTools();

}  // namespace zyl
