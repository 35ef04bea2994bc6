// Grey-value gradients of "uint8" images: the central-difference gradient at a point, and the
// gradient matrix of a box-smoothed image.  x is the row, y the column.
#pragma once

#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikRecords.h"

namespace kravik {

// The gradient (along x, along y) of a "uint8" matrix at (x, y): the central differences
// I(r + 1, c) − I(r − 1, c) and I(r, c + 1) − I(r, c − 1) of the four pixels around the point,
// interpolated bilinearly (at a pixel centre the differences of that pixel).  A ramp rising by
// one grey value per pixel gives 2.  Pixels beyond the border repeat the border.  (0, 0) for
// anything but a "uint8" matrix.
XYf bilGradientU8(const void* image, float x, float y);

// The gradient matrix of a "uint8" image: `smooth.x` passes of the two-sample sum along x
// and `smooth.y` along y, then the 2 × 2 difference (`kernel` must be (2, 2)): an "XYi" matrix
// of the image's shape whose entry (r, c) is the gradient at (r + offset.x, c + offset.y).
// Entries with r ≥ rows − smooth.x − 1 or c ≥ cols − smooth.y − 1 have no full window and are
// (0, 0).  `factor` gets k with |g|² = k·|∇I|² on a linear ramp: k = 4^(smooth.x + smooth.y + 1).
// Null (error) for another image, another kernel, or smoothing counts outside 0 … 10.
void* _gradientMatr(ArrState state, const void* image, XYi kernel, XYi smooth, XYf* offset, float* factor);

}  // namespace kravik
