/*
 * Samples a rectangular region, or the whole image, into a region image through a pair of row and
 * column grids held between runs. SampleRegion compares the image size, region and mapping with
 * those RebuildCache last recorded, and has the grids rebuilt only on a difference. The tool owns
 * the grids until FreeGrids, while the region image belongs to the caller; TSampledRegion ties its
 * release to a scope.
 */
#include "tools/colour/RegionGridTool.h"

#include "checker/RoiExtraction.h"
#include "checker/ToolMapping.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/colour/PatchModel.h"

namespace zyl {

TRegionGridTool::~TRegionGridTool() { FreeGrids(); }

void TRegionGridTool::FreeGrids() {
  if (rowGrid_) kravik::_delArr(ArrState, rowGrid_);
  if (colGrid_) kravik::_delArr(ArrState, colGrid_);
  // Null again, so that a repeated call, such as the destructor's after a rebuild, frees nothing
  // twice.
  rowGrid_ = colGrid_ = nullptr;
}

void TRegionGridTool::RebuildCache(bool checkRoiSize) {
  if (lastImageSize_.x <= 0 || lastImageSize_.y <= 0) return;
  FreeGrids();
  const XYf center = RegionCenter(), size = RegionSize();
  const float angle = RegionAngle();
  // The old grids are already gone here, so a region without size leaves none behind.
  if (checkRoiSize && !(size.x > 0 && size.y > 0)) return;
  TRoiParams roi;
  roi.Center = center, roi.Size = size, roi.Angle = angle, roi.WholeImage = WholeImage;
  TRoiGrid grid;
  if (ComputeRoiGrid(*this, ArrState, lastImageSize_, roi, true, grid) && grid.RowGrid && grid.ColGrid) {
    // Unchained, the grids outlive the run's arrays and stay until FreeGrids deletes them.
    kravik::_unchainArr(ArrState, grid.RowGrid);
    kravik::_unchainArr(ArrState, grid.ColGrid);
    rowGrid_ = grid.RowGrid, colGrid_ = grid.ColGrid;
  }
  // Recorded even when no grids came out; the values must stay the same list as in SampleRegion's
  // CacheChanged call.
  StoreCache(lastImageSize_, WholeImage, center, size, angle, GetReferenceSystem(), GetCalibration(*this), {1, 1});
}

void* TRegionGridTool::SampleRegion(void* image, M33f& roiToLocal) {
  kravik::ArrState state = ArrState;
  const XYf center = RegionCenter(), size = RegionSize();
  const float angle = RegionAngle();
  if (!WholeImage)
    if (void* outline = NewRotatedRectOutline(state, center, size, angle, "ROI")) {
      AddArrayOverlays(outline, 2, 1, 0, 0, true);
      kravik::_delArr(state, outline);
    }
  const XYi imageSize{kravik::arrRows(image), kravik::arrCols(image)};
  // Set before the rebuild, which reads the image size from this field.
  lastImageSize_ = imageSize;
  if (CacheChanged(imageSize, WholeImage, center, size, angle, GetReferenceSystem(), GetCalibration(*this), {1, 1}))
    RebuildCache(false);
  TRoiParams roi;
  roi.Center = center, roi.Size = size, roi.Angle = angle, roi.WholeImage = WholeImage;
  float scale = 1;
  roiToLocal = IdentityM33f;
  void* roiImage = !WholeImage && RegionMissesImage(*this, center, size, angle, imageSize.x, imageSize.y)
                       ? nullptr
                       : ExtractRoiImage(*this, state, image, 0, rowGrid_, colGrid_, roi, scale, roiToLocal);
  if (!roiImage) SetStatusText("ROI outside image");
  return roiImage;
}

TSampledRegion::TSampledRegion(TRegionGridTool& tool, void* image) : state_(tool.ArrState), image_(image) {
  roi_ = tool.SampleRegion(image, ToLocal);
}

TSampledRegion::~TSampledRegion() {
  // The region image can be the caller's own image, which is not this object's to free.
  if (roi_ && roi_ != image_) kravik::_delArr(state_, roi_);
}

void TRegionGridTool::DrawRegionBox(float angle) {
  if (TOverlay* o = Overlay()) {
    o->Clear();
    DrawBoxRegion(*this, Center, Size, angle);
    o->Refresh();
  }
  ClearCache();
}

}  // namespace zyl
