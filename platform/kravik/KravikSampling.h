// Sampling routines: grids of sample positions, bilinear resampling of images at grids, and
// sub-matrices.  Positions are (row, column) as "XYf" (x the row).
#pragma once

#include "platform/kravik/Kravik.h"

namespace kravik {

// A rows × cols "XYf" matrix whose element (i, j) is (i·step, j·step).  Null for negative
// sizes.
void* _gridPoints(ArrState state, int rows, int cols, float step);

// Interpolation kinds of _fastBilInterpolate.
enum InterpolationKind : int {
  ipBilinear = 0,  // weighted mean of the four neighbours (8-bit fixed-point weights)
  ipNearest = 1    // the nearest pixel
};

// The "uint8" or "RGB" image sampled at the positions (rowGrid(i, j), colGrid(i, j)): a
// matrix of the image's type and the grids' shape.  Both grids are "float" matrices of the
// same shape; positions are clamped into the image.  Bilinear values are rounded to the
// nearest integer.  Null on bad arguments.
void* _fastBilInterpolate(ArrState state, const void* image, const void* rowGrid,
                          const void* colGrid, int kind);

// The "uint8" or "RGB" image sampled on an h × g grid whose point (i, j) is taken to local
// coordinates through `gridToLocal` as _arrMul33f does, then to pixels through the inverse
// of `system` as _objToPix does without calibration, and sampled there as
// _fastBilInterpolate does: the values of those three steps, without their intermediate
// arrays.  Null on bad arguments or a singular system.
void* _mappedInterpolate(ArrState state, const void* image, int h, int g, const M33f& gridToLocal,
                         const M33f& system, int kind);

// The pixel positions of that grid as two new "float" h × g matrices (rows, columns), each
// clamped into an image of imageRows × imageCols.  1 on success; 0 with an error (and both
// results null) on bad arguments or a singular system.
int _mappedGrids(ArrState state, int h, int g, const M33f& gridToLocal, const M33f& system,
                 int imageRows, int imageCols, void** rowGrid, void** colGrid);

// A new matrix holding rows x0 … x1 − 1 and columns y0 … y1 − 1 of `m` (any element type).
// Null (error in the state) when the box is empty or does not lie inside the matrix.
void* _subMatr(ArrState state, const void* m, int x0, int y0, int x1, int y1);

}  // namespace kravik
