// The resampled ROI of the template finders that cache their grids: the ROI their settings
// give and the row and column grids made for it.
#pragma once

#include "checker/RoiExtraction.h"
#include "foundation/ArrBinding.h"

namespace zyl {

class TCachedResampleTool;

// The ROI at `center` of `extent` (or the whole picture), sampled at `scale`: a pitch (units a
// sample) with `usePitch`, otherwise a percentage of the picture's pixels.
TRoiParams FinderRoiParams(XYf center, XYf extent, bool whole, bool usePitch, float scale);

// The ROI's row and column grids for pictures of `size`, taken out of the state's chain into
// rowGrid and colGrid (left as they are when none are made), and the ROI recorded in the
// tool's cache.
void MakeFinderGrids(TCachedResampleTool& tool, ArrState state, XYi size, const TRoiParams& roi, float scale,
                     void*& rowGrid, void*& colGrid);

}  // namespace zyl
