// Registers the image tools with the tool registry (done when the library loads); true when
// every class is registered.
#pragma once

namespace zyl {

bool RegisterImageTools();

}  // namespace zyl
