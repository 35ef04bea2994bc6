// Rigid 3D poses (M43f: rotation R in rows 0-2, translation t in row 3; q ↦ q·R + t):
// composition, inversion and the transforms of lines and planes.
#pragma once

#include "foundation/VectorAlgebra.h"

namespace zyl {

// The pose that applies A, then B: R = RA·RB, t = tA·RB + tB.
M43f MulM43f(const M43f& A, const M43f& B);
M43f MulM43f3(const M43f& A, const M43f& B, const M43f& C);
// R' = InvertMatrix33(R), t' = −(t·R').
M43f InvertM43f(const M43f& P);
// (p·R + t, d·R).
Lin3f TransformLin3fM43f(const Lin3f& l, const M43f& P);
// n' = n·R, w' = w − n'·t.
XYZWf TransformPlaneM43f(XYZWf pl, const M43f& P);

}  // namespace zyl
