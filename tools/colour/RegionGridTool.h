// Base of the grid analysers: a rectangular region (centre, size and angle in the tool's
// incoming system, or the whole image) resampled onto a region image through grids that are
// kept while nothing they depend on changes.
#pragma once

#include "checker/CachedResampleTool.h"

namespace zyl {

class TRegionGridTool : public TCachedResampleTool {
 public:
  using TCachedResampleTool::TCachedResampleTool;
  ~TRegionGridTool() override;

  // The region as the run uses it (a tool with linked values answers those).
  virtual XYf RegionCenter() const { return Center; }
  virtual XYf RegionSize() const { return Size; }
  virtual float RegionAngle() const { return Angle; }

  // Drops the sampling grids (the next run or a ROI change builds them again).
  void FreeGrids();
  // Rebuilds the grids for the last image size; with `checkRoiSize` none for a region without
  // size.
  void RebuildCache(bool checkRoiSize);
  // Draws the region's outline ("ROI", unless the whole image), brings the grids up to date and
  // samples the region: a new matrix of the image's type in the tool's state (the image itself
  // for the whole image), or none with the status text "ROI outside image".  `roiToLocal` maps
  // region image points to the tool's coordinates.
  void* SampleRegion(void* image, M33f& roiToLocal);
  // The overlay cleared, the region's outline drawn at the angle and the cache dropped.
  void DrawRegionBox(float angle);

  // ---- settings ----
  XYf Center{100, 100};
  XYf Size{100, 100};
  bool PasteAngle = true;
  float Angle = 0;
  bool WholeImage = false;

 private:
  void* rowGrid_ = nullptr;
  void* colGrid_ = nullptr;
  XYi lastImageSize_{0, 0};
};

// The region of one run (SampleRegion), freed with this.
class TSampledRegion {
 public:
  TSampledRegion(TRegionGridTool& tool, void* image);
  ~TSampledRegion();
  TSampledRegion(const TSampledRegion&) = delete;
  TSampledRegion& operator=(const TSampledRegion&) = delete;
  // The region image, none when the region missed the image.
  void* Image() const { return roi_; }
  // Region image points to the tool's coordinates.
  M33f ToLocal = IdentityM33f;

 private:
  kravik::ArrState state_;
  void* image_;
  void* roi_;
};

}  // namespace zyl
