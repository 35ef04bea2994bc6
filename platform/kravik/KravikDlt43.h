// Fits between 3D points and their images or their twins in another frame, by the direct
// linear transform, and the decomposition of a camera matrix.  Points are row vectors:
// (x, y, z, 1)·K ~ (u, v, 1) for a camera, p·R + t for an affine map.
#pragma once

#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikRecords.h"

namespace kravik {

// The 4 × 3 camera matrix K (row-major, rows 0–2 the linear part, row 3 the constant row)
// with (x, y, z, 1)·K ~ (u, v, 1) for the pairs of an "XYZf" and an "XYf" vector of equal
// length (at least six): the normalised linear transform, refined by least squares of the
// image distances.  K is scaled so that its third column has unit length over its first
// three rows.  Answers the RMS image distance of the pairs under K.  Fewer than six pairs,
// points that are not finite or a degenerate configuration (coplanar or collinear 3D points,
// repeated pairs): −1 with the error in the state, K untouched.
double _dlt43(ArrState state, const void* points3D, const void* points2D, M43d& K);

// The decomposition of a camera matrix into its pose and internal mapping, as an "arr" tree
// with the tagged children
//   "H"     3 × 3 "double" matrix: normalised image (x/z, y/z, 1) to image, rows
//           (f, 0, 0), (s, f·a, 0), (c_x, c_y, 1)
//   "M"     3 × 3 "double" matrix: the rotation, world to camera (c = p·M + T)
//   "T"     3 "double": the translation
//   "R"     3 "double": the angles of M in radians for the order Rx·Ry·Rz
//   "Tcam"  3 "double": the camera's position in the world
//   "c_x", "c_y", "f", "d1", "d2"  one "double" each: the principal point, the focal length
//           along x, the aspect d1 = a and the skew d2 = s / f
// so that K equals (M, T) followed by the division by z and H, up to scale.  The camera
// looks along +z: M is a rotation (determinant +1) and f, f·a are positive.  A matrix whose
// linear part is singular: null with the error in the state.
void* _decompDlt43d(ArrState state, M43d K);

// The affine map p·M (rows 0–2 linear, row 3 translation) that takes every source point
// nearest to its target by least squares, for "XYZf" vectors of equal length (at least four);
// points that span no volume give the least-norm map, whose linear part is then singular.
// Answers the RMS distance of the mapped sources from the targets; −1 with the error in
// the state for fewer than four pairs or points that are not finite.
double _dlt(ArrState state, const void* targets, const void* sources, M43f& M);

}  // namespace kravik
