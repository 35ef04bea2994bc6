// The binding of the library's point transforms: the points of an array transformed by a
// matrix record (p' = p·M; see platform/kravik/KravikGeometry.h for the element types).
// Null with the library's error in the state when the array cannot be transformed.
#pragma once

#include "foundation/ArrBinding.h"

namespace zyl {

// Any array _arrMul33f accepts ("XYf", "XYZf", "Lin2f", 2- or 3-column "float" matrices).
void* ArrMul33f(ArrState state, void* a, const M33f& m);
void* ArrMul33fXYf(ArrState state, void* a, const M33f& m);
void* ArrMul33fXYZf(ArrState state, void* a, const M33f& m);
void* ArrMul33fLin2f(ArrState state, void* a, const M33f& m);
// Any array _arrMul44f accepts ("XYZf", "XYZWf", "XYf", "Lin2f", "Lin3f", 3- or 4-column
// "float" matrices).
void* ArrMul44f(ArrState state, void* a, const M44f& m);
void* ArrMul44fXYf(ArrState state, void* a, const M44f& m);
void* ArrMul44fXYZf(ArrState state, void* a, const M44f& m);
void* ArrMul44fLin2f(ArrState state, void* a, const M44f& m);

}  // namespace zyl
