/*
 * Makes the row and column grids that sample a finder's region and reuses them from image to
 * image. ExtractFinderRoi compares size, region, reference system, calibration and scale with the
 * tool's cache and rebuilds the grids only on a difference, while MakeConfiguredFinderGrids builds
 * them from settings before an image arrives. The grids stay behind the caller's two pointers, so
 * FreeFinderGrids has to run before new ones are stored there.
 */
#include "tools/template/FinderResampling.h"

#include "checker/CachedResampleTool.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/template/KeyedSettings.h"
#include "views/Overlay.h"

namespace zyl {

TRoiParams FinderRoiParams(XYf center, XYf extent, bool whole, bool usePitch, float scale) {
  TRoiParams roi;
  roi.Center = center;
  roi.Size = extent;
  roi.WholeImage = whole;
  // A pitch of 0.5 gives 2 samples per unit; a percentage of 50 gives 0.5 samples per pixel. With
  // a pitch, scale must not be 0.
  if (usePitch)
    roi.SamplesPerPixel = {0, 0}, roi.SamplesPerUnit = {1 / scale, 1 / scale};
  else
    roi.SamplesPerPixel = {scale / 100, scale / 100};
  return roi;
}

void MakeFinderGrids(TCachedResampleTool& tool, ArrState state, XYi size, const TRoiParams& roi, float scale,
                     void*& rowGrid, void*& colGrid) {
  TRoiGrid grid;
  if (ComputeRoiGrid(tool, state, size, roi, true, grid) && grid.RowGrid && grid.ColGrid) {
    // Once unchained, the grids survive the clean-up of the chain they were made in and have to be
    // deleted by FreeFinderGrids.
    kravik::_unchainArr(state, grid.RowGrid);
    kravik::_unchainArr(state, grid.ColGrid);
    rowGrid = grid.RowGrid, colGrid = grid.ColGrid;
  }
  // Recorded even when no grids were made, so an unchanged region is not computed again for each
  // image. The arguments have to match those given to CacheChanged in ExtractFinderRoi, or the
  // comparison would not fit what was stored.
  tool.StoreCache(size, roi.WholeImage, roi.Center, roi.Size, 0, tool.GetReferenceSystem(),
                  TCustomCheckerTool::GetCalibration(tool), {scale, scale});
}

void FreeFinderGrids(const TCustomCheckerTool& tool, void*& rowGrid, void*& colGrid) {
  if (rowGrid) kravik::_delArr(tool.ArrState ? tool.ArrState : GlobalArrState, rowGrid);
  if (colGrid) kravik::_delArr(tool.ArrState ? tool.ArrState : GlobalArrState, colGrid);
  rowGrid = colGrid = nullptr;
}

void MakeConfiguredFinderGrids(TCachedResampleTool& tool, const TKeyedSettings& keys, XYf extent, void*& rowGrid,
                               void*& colGrid) {
  FreeFinderGrids(tool, rowGrid, colGrid);
  const XYi size = tool.CachedSize();
  const bool pitch = keys.B("UsePitch");
  const float scale = pitch ? keys.F("ResamplePitch") : keys.F("ResamplePercent");
  // The scale test also protects the division by the pitch in FinderRoiParams.
  if (size.x > 0 && size.y > 0 && extent.x > 0 && extent.y > 0 && scale > 0) {
    kravik::ArrState state = tool.ArrState ? tool.ArrState : GlobalArrState;
    const TRoiParams roi =
        FinderRoiParams({keys.F("Center.X"), keys.F("Center.Y")}, extent, keys.B("WholePicture"), pitch, scale);
    // The chain collects the temporary arrays of this calculation, which DeleteUnkept removes
    // below. Clearing the error first keeps a failure here from showing up in later work on the
    // same state.
    kravik::_newArrChain(state);
    MakeFinderGrids(tool, state, size, roi, scale, rowGrid, colGrid);
    kravik::_clearErr(state);
    DeleteUnkept(state, 1);
  }
}

void* ExtractFinderRoi(TCachedResampleTool& tool, ArrState state, void* image, const TRoiParams& roi, float scale,
                       void*& rowGrid, void*& colGrid, float& ratio, M33f& system) {
  const XYi size{MatrRows(image), MatrCols(image)};
  if (tool.CacheChanged(size, roi.WholeImage, roi.Center, roi.Size, 0, tool.GetReferenceSystem(),
                        TCustomCheckerTool::GetCalibration(tool), {scale, scale})) {
    FreeFinderGrids(tool, rowGrid, colGrid);
    MakeFinderGrids(tool, state, size, roi, scale, rowGrid, colGrid);
  }
  // Set beforehand so that both outputs are defined even when nothing is extracted.
  ratio = 1;
  system = IdentityM33f;
  void* r = ExtractRoiImage(tool, state, image, 0, rowGrid, colGrid, roi, ratio, system);
  if (!r || kravik::_errStr(state)) return nullptr;
  return r;
}

void FinderPictureCorners(const void* picture, const M33f& system, XYf& origin, XYf& end) {
  origin = TransformXYf({0, 0}, system);
  // The last index is the size less one, so 100 rows end at 99; rows run along x and columns along
  // y.
  end = TransformXYf({static_cast<float>(MatrRows(picture) - 1), static_cast<float>(MatrCols(picture) - 1)}, system);
}

void DrawFinderRoi(TVisualCheckerTool& tool, XYf center, XYf extent) {
  TOverlay* o = tool.Overlay();
  if (!o) return;
  o->Clear();
  if (void* outline = tool.NewRotatedRectArray(center, extent, 0, "ROI")) {
    tool.AddArrayOverlays(outline, 2, 1, 0, 0, true);
    kravik::_delArr(tool.ArrState ? tool.ArrState : GlobalArrState, outline);
  }
  o->Refresh();
}

void DrawFinderRoiOutline(TVisualCheckerTool& tool, ArrState state, XYf center, XYf extent) {
  if (void* outline = tool.NewRotatedRectOutline(state, center, extent, 0, "ROI")) {
    XYf* p = kravik::vecData<XYf>(outline);
    // Moves the outline back by half a pixel in both directions: a corner at 10 is drawn at 9.5.
    for (int k = 0; k < kravik::vecLen(outline); ++k) p[k].x -= 0.5f, p[k].y -= 0.5f;
    tool.AddArrayOverlays(outline, 2, 1, 0, 0, true);
    kravik::_delArr(state, outline);
  }
}

}  // namespace zyl
