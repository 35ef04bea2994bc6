// The resampled ROI of the template finders that cache their grids: the ROI their settings
// give, the row and column grids made for it, the picture extracted with them and the ROI
// drawn.
#pragma once

#include "checker/RoiExtraction.h"
#include "foundation/ArrBinding.h"

namespace zyl {

class TCachedResampleTool;
class TCustomCheckerTool;
class TKeyedSettings;
class TVisualCheckerTool;

// The ROI at `center` of `extent` (or the whole picture), sampled at `scale`: a pitch (units a
// sample) with `usePitch`, otherwise a percentage of the picture's pixels.
TRoiParams FinderRoiParams(XYf center, XYf extent, bool whole, bool usePitch, float scale);

// The ROI's row and column grids for pictures of `size`, taken out of the state's chain into
// rowGrid and colGrid (left as they are when none are made), and the ROI recorded in the
// tool's cache.
void MakeFinderGrids(TCachedResampleTool& tool, ArrState state, XYi size, const TRoiParams& roi, float scale,
                     void*& rowGrid, void*& colGrid);

// The grids deleted (in the tool's array state) and set to none.
void FreeFinderGrids(const TCustomCheckerTool& tool, void*& rowGrid, void*& colGrid);

// The grids made again for the image size the configuration recorded, from the keys
// "Center.X", "Center.Y", "WholePicture", "UsePitch", "ResamplePitch" and "ResamplePercent"
// and the ROI's `extent`; none while that size, the extent or the scale is not positive.
void MakeConfiguredFinderGrids(TCachedResampleTool& tool, const TKeyedSettings& keys, XYf extent, void*& rowGrid,
                               void*& colGrid);

// The ROI of the image sampled at `scale`: the grids made again first when the cache no longer
// fits.  The picture (the image itself where it needs no resampling), with its ratio and its
// system; none when nothing was extracted or the state has an error.
void* ExtractFinderRoi(TCachedResampleTool& tool, ArrState state, void* image, const TRoiParams& roi, float scale,
                       void*& rowGrid, void*& colGrid, float& ratio, M33f& system);

// Where the picture's first and last pixels lie in its system.
void FinderPictureCorners(const void* picture, const M33f& system, XYf& origin, XYf& end);

// The ROI outline as the tool's own overlay, which it clears first.
void DrawFinderRoi(TVisualCheckerTool& tool, XYf center, XYf extent);
// The ROI outline among a run's overlays, on pixel edges.
void DrawFinderRoiOutline(TVisualCheckerTool& tool, ArrState state, XYf center, XYf extent);

}  // namespace zyl
