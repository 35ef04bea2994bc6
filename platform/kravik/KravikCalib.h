// Camera calibrations: conversions between pixel coordinates and the local coordinates of a
// 3 × 3 system through an optional calibration.
//
// Coordinates are (row, column) row vectors, p' = p·M with (x, y, 1) divided by its third
// component.  A calibration is an "arr" vector of tagged children:
//   "pinCal"      one "M33f": undistorted pixels → millimetres (read by calibration tools)
//   "pixCal"      one "M33f": the pixel-area transform
//   "distortion"  five "float" (cr, cc, k1, k2, n), optional: radial lens distortion about
//                 the centre c = (cr, cc); an undistorted point u is seen at the pixel
//                 c + (u − c)·(1 + k1·q + k2·q²) with q = |u − c|² / n²
// The calibrated ("object") plane is the undistorted pixel plane, so
//   pixels → local:  local = undistort(pixel) · M
//   local → pixels:  pixel = distort(local · inverse(M))
// Without a calibration (null, or an array that is no calibration) the pixel plane is the
// object plane.  Arithmetic runs in double; stored values are rounded to 32 bits.
#pragma once

#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikRecords.h"

namespace kravik {

// A new calibration with the two matrices and, when `distortion` is not null, its five
// distortion values (n must be positive).  The children are marked kept: keep the vector
// too (or free it at once) and free the whole calibration with _delArrTree.
void* _newCalibration(ArrState state, const M33f& pinCal, const M33f& pixCal,
                      const float* distortion);
// The child of an "arr" vector whose tag is `name` (exact), null when there is none.
void* _calibChild(const void* calib, const char* name);
// True when the array is a calibration (an "arr" vector with a one-element "M33f" "pinCal").
bool isCalibration(const void* calib);
// A camera calibration of kind 4 (children by position: "int" 4, five "double" focal-plane
// parameters f1..f5, five "double" distortion parameters d1..d5, then the calibration's
// other records; child 6, when it reads "D1", names the single-parameter distortion).  Its
// calibrated plane is that of undistorted normalised camera coordinates (u, v):
//   pixels = (f1·x + f3·y + f4, f2·y + f5) of (x, y) = D(u, v), with r² = u² + v²,
//   D(u, v) = (t·u + 2·d4·u·v + d5·(r² + 2u²), t·v + 2·d5·u·v + d4·(r² + 2v²)),
//   t = 1 + r²·(d1 + r²·(d2 + r²·d3)); the "D1" model: D(q) = 2q / (1 + √(1 − 4·d1·r²)).
bool isLensCalibration(const void* calib);

// Local coordinates of the system to pixels, and back, for every element of an array:
// "XYf" vectors and matrices, "Lin2f" vectors (start and end point mapped, direction rebuilt
// as end − start), and two-column "float" matrices.  The result has the input's type and
// shape; an input marked with _overwrite receives it.  Null on bad arguments, a singular
// system, or a point the distortion cannot invert.
void* _objToPix(ArrState state, const void* calib, void* points, const M33f& system);
void* _pixToObj(ArrState state, const void* calib, void* points, const M33f& system);

// Single-point and single-line forms: 1 with `out` set, 0 (error in the state) on failure.
int _objToPix2f(ArrState state, const void* calib, const XYf& p, const M33f& system, XYf& out);
int _pixToObj2f(ArrState state, const void* calib, const XYf& p, const M33f& system, XYf& out);
int _objToPixLin2f(ArrState state, const void* calib, const Lin2f& l, const M33f& system, Lin2f& out);
int _pixToObjLin2f(ArrState state, const void* calib, const Lin2f& l, const M33f& system, Lin2f& out);

// Value forms for callers that take the point back directly; on failure the point is
// answered unchanged and the error stays in the state.
XYf pascal__objToPix2f(ArrState state, const void* calib, XYf p, const M33f& system);
XYf pascal__pixToObj2f(ArrState state, const void* calib, XYf p, const M33f& system);
// n calls of pascal__objToPix2f, one after the other (answers, errors and their order the
// same), the mapping prepared once.
void pascal__objToPix2fPoints(ArrState state, const void* calib, const XYf* p, int n, const M33f& system, XYf* out);
// What pascal__objToPix2fPoints answers without a calibration in a state with no error, with
// no state: false (the points answered unchanged) where the system is singular.
bool _objToPix2fPointsPlain(const M33f& system, const XYf* p, int n, XYf* out);
// n calls of _objToPixLin2f, one after the other, each line answered unchanged when its call
// fails (errors and their order the same), the mapping prepared once.
void _objToPixLin2fLines(ArrState state, const void* calib, const Lin2f* l, int n, const M33f& system, Lin2f* out);

}  // namespace kravik
