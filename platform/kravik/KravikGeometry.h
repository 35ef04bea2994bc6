// Geometry routines of the array library: the points of an array transformed by a matrix,
// the meeting of a 3D line with a plane, the determinant and the orthonormalisation of
// 3 × 3 matrices.  Points are row vectors multiplied from the left (p' = p·M); sums run in
// double and every stored float is rounded to 32 bits.
#pragma once

#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikRecords.h"

namespace kravik {

// The points of an array (vector or matrix) transformed by the 3 × 3 matrix whose entries
// m0 … m8 are given row-major:
//   "XYf"    (x, y, 1)·M = (u, v, w), then r = 1/w rounded to 32 bits and (r·u, r·v);
//            when w is 0 the point is (u, v) undivided
//   "XYZf"   p·M
//   "Lin2f"  start p and end p + d transformed as "XYf" points; d' = end' − start'
//   "float"  matrices of 2 columns (each row an "XYf" point) or 3 columns (each row "XYZf")
// The result has the input's type and shape; an input marked with _overwrite receives it.
// Any other array: null with the error in the state.
void* _arrMul33f(ArrState state, void* a, float m0, float m1, float m2, float m3, float m4,
                 float m5, float m6, float m7, float m8);
// The same, accepting only arrays of the one element type.
void* _arrMul33fXYf(ArrState state, void* a, float m0, float m1, float m2, float m3, float m4,
                    float m5, float m6, float m7, float m8);
void* _arrMul33fXYZf(ArrState state, void* a, float m0, float m1, float m2, float m3, float m4,
                     float m5, float m6, float m7, float m8);
void* _arrMul33fLin2f(ArrState state, void* a, float m0, float m1, float m2, float m3, float m4,
                      float m5, float m6, float m7, float m8);

// The points of an array transformed by the 4 × 4 matrix of the entries m0 … m15, row-major:
//   "XYZf"   (x, y, z, 1)·M = (u, v, s, w), then r = 1/w rounded and (r·u, r·v, r·s);
//            undivided when w is 0
//   "XYZWf"  p·M
//   "XYf"    (x, y, 0, 1)·M, divided as above, (x', y')
//   "Lin2f"  start and end as "XYf" points;  "Lin3f" start and end as "XYZf" points
//   "float"  matrices of 3 columns (rows "XYZf") or 4 columns (rows "XYZWf")
void* _arrMul44f(ArrState state, void* a, float m0, float m1, float m2, float m3, float m4,
                 float m5, float m6, float m7, float m8, float m9, float m10, float m11,
                 float m12, float m13, float m14, float m15);
void* _arrMul44fXYf(ArrState state, void* a, float m0, float m1, float m2, float m3, float m4,
                    float m5, float m6, float m7, float m8, float m9, float m10, float m11,
                    float m12, float m13, float m14, float m15);
void* _arrMul44fXYZf(ArrState state, void* a, float m0, float m1, float m2, float m3, float m4,
                     float m5, float m6, float m7, float m8, float m9, float m10, float m11,
                     float m12, float m13, float m14, float m15);
void* _arrMul44fLin2f(ArrState state, void* a, float m0, float m1, float m2, float m3, float m4,
                      float m5, float m6, float m7, float m8, float m9, float m10, float m11,
                      float m12, float m13, float m14, float m15);

// Where the line p + t·d meets the plane n·q + w = 0: t = (−w − n·p) / (n·d), rounded to
// 32 bits.  Answers 1 with t set, or 0 with t untouched when n·d is 0 (parallel line or
// zero normal).
int intersectLin3fPlane(const Lin3f& line, const XYZWf& plane, float& t);

// The determinant of a 3 × 3 matrix, computed in double and rounded to 32 bits.
float det33f(const M33f& m);

// The orthogonal matrix nearest to m (the orthogonal factor U·Vᵀ of its singular value
// decomposition m = U·S·Vᵀ).  A rotation stays itself; a matrix with a reflection gives an
// orthogonal matrix of determinant −1; a singular matrix still gives an orthogonal one.
M33f pascal_unitaryM33f(const M33f& m);

}  // namespace kravik
