// Rectangular regions of interest of a tool sampled out of images: the ROI's pixel box or
// its grids of sample positions, and the ROI image (a sub-matrix on the fast path, bilinear
// samples otherwise).  Positions are (row, column).
#pragma once

#include "checker/CustomCheckerTool.h"
#include "foundation/ArrBinding.h"

namespace zyl {

// A region in local coordinates.  Resolutions per axis (x rows, y columns): samples per
// pixel (sp) and samples per local unit (su); both 0 means sp = 1.
struct TRoiParams {
  XYf Center{0, 0};
  XYf Size{0, 0};
  float Angle = 0;  // degrees
  bool WholeImage = false;
  XYf SamplesPerPixel{1, 1};
  XYf SamplesPerUnit{0, 0};
};

struct TRoiGrid {
  XYf Scale{1, 1};                // source pixels per sample, per axis
  M33f System;                    // ROI sample position (row, column) → local
  Box2i Box{{0, 0}, {0, 0}};      // pixel box of the fast path
  void* RowGrid = nullptr;        // "float" h × g matrices of clamped pixel positions,
  void* ColGrid = nullptr;        // kept in the state for the caller (general path only)
};

// The pixel box of an unrotated region at one sample per pixel in a system that is the
// translation `t` (local = pixel + t): rows Box.min.x … Box.max.x − 1 and columns Box.min.y …
// Box.max.y − 1, and Origin, the local position of the box's first pixel, which is the
// translation that maps a position (row, column) of the box's sub-image to local coordinates.
struct TRoiPixelBox {
  Box2i Box{{0, 0}, {0, 0}};
  XYf Origin{0, 0};
};
TRoiPixelBox RoiPixelBox(XYf centre, XYf size, XYf t);

// True with the box (fast path, no grids) or with the grids (general path, when wantGrids);
// false when the whole image is used as it is, or when the region is degenerate (zero size
// or no sample).  `imageSize` is (rows, columns).
bool ComputeRoiGridScaled(TCustomCheckerTool& tool, ArrState state, XYi imageSize,
                          const TRoiParams& roi, bool wantGrids, TRoiGrid& out);
// One resolution for both axes (roi's x components); Scale.y = Scale.x.
bool ComputeRoiGrid(TCustomCheckerTool& tool, ArrState state, XYi imageSize, TRoiParams roi,
                    bool wantGrids, TRoiGrid& out);

// The ROI image of a "uint8" or "RGB" matrix: the image itself when the whole image is
// used as it is, a sub-matrix on the fast path, bilinear samples (`kind` of
// _fastBilInterpolate) otherwise; given grids are sampled as they are.  A new image is
// kept in the state for the caller.  Null for other images or a degenerate region.
void* ExtractRoiImageScaled(TCustomCheckerTool& tool, ArrState state, void* image, int kind,
                            void* rowGrid, void* colGrid, const TRoiParams& roi, XYf& scale,
                            M33f& system);
void* ExtractRoiImage(TCustomCheckerTool& tool, ArrState state, void* image, int kind,
                      void* rowGrid, void* colGrid, TRoiParams roi, float& scale, M33f& system);

}  // namespace zyl

namespace zyl {

// A 3D region: a box, a cylinder sector around the x axis or a sphere, in the frame that
// `Pose` transforms the points into (p·R + t).
struct TRoi3DParams {
  int Kind = 0;                  // 0 box, 1 cylinder sector, 2 sphere
  XYZf BoxSize{0, 0, 0};
  float AngleStart = 0, AngleEnd = 360;  // sector, degrees in the (y, z) plane
  float RadiusMin = 0, RadiusMax = 0;
  float Length = 0;              // sector extent along x
  float SphereRadius = 0;
  bool UseValueRange = false;    // the fourth value of 5-float points
  float ValueMin = 0, ValueMax = 0;
  M43f Pose;
  int Step = 1;                  // every Step-th row and column
};

// Whether a point already in the region's frame (with its fourth value) lies inside.
bool RoiInside3D(const TRoi3DParams& roi, const XYZf& p, float value, bool useValue);
// The sampled points of a point image ("XYZWVf" or "XYZf", matrix or vector; a vector is
// sampled every Step·Step-th point) that lie inside, as a 1 × count "XYZWVf" matrix in the
// image's own coordinates (fourth and fifth values 0 for "XYZf"); null when none lies
// inside or the image is no point image.
void* CollectRoiPoints3D(ArrState state, const void* points, const TRoi3DParams& roi);
// The runs (row, first column, length) of inside samples as an "XYZi" vector: consecutive
// inside points of a row merge for a Step below 2, else every inside sample is a run of 1.
void* CollectRoiRuns3D(ArrState state, const void* points, const TRoi3DParams& roi);

}  // namespace zyl
