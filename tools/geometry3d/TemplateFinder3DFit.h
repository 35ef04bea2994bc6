// The polygon fit of a TTemplateFinder3D candidate: the template's polygons placed in the
// resampled search image, trace lines laid across them, one edge chosen on each, and an edge
// match that moves the outlines onto the edges, iteration after iteration with the stop rules
// of the tool and an optional final pass within a distance; then the acceptance limits.
#pragma once

#include <string>

#include "tools/template/TemplateFinder3Search.h"

namespace zyl {

class TXPolygonList;

// Fits the polygons placed by `placement` (template pixels to resampled pixels) to the edges
// of `image`; fills the record's placed and fitted polygons, closed flags, first and last
// trace lines and matched points, the fit percent and (with the sample dialog open) the kept
// profiles.  Answers whether the fit is accepted; `fitted` is the accumulated transform
// (identity when nothing was fitted).  A polygon of fewer than 2 points sets `error`.
// The limits on the tilts and the height change are the caller's (they need the pose model).
bool TF3DFitPolygons(ArrState state, const TTF3SearchSettings::TFit& f, const void* image, const TXPolygonList& polygons, const M33f& placement, M33f& fitted,
                     TTF3Record& record, std::string& error);

}  // namespace zyl
