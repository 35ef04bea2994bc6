#include "tools/template/FinderResampling.h"

#include "checker/CachedResampleTool.h"
#include "platform/kravik/KravikTypes.h"

namespace zyl {

TRoiParams FinderRoiParams(XYf center, XYf extent, bool whole, bool usePitch, float scale) {
  TRoiParams roi;
  roi.Center = center;
  roi.Size = extent;
  roi.WholeImage = whole;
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
    kravik::_unchainArr(state, grid.RowGrid);
    kravik::_unchainArr(state, grid.ColGrid);
    rowGrid = grid.RowGrid, colGrid = grid.ColGrid;
  }
  tool.StoreCache(size, roi.WholeImage, roi.Center, roi.Size, 0, tool.GetReferenceSystem(),
                  TCustomCheckerTool::GetCalibration(tool), {scale, scale});
}

}  // namespace zyl
