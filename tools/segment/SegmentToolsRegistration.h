// Registration of the segment tools: the circle segmentor (153, "Basic"), the rectangle
// segmentor (154, "Advanced") and the polyline gap finder (49, "Advanced").
#pragma once

namespace zyl {

// Registers the classes once (also done when the library is loaded); true when all are there.
bool RegisterSegmentTools();

}  // namespace zyl
