/*
 * Passes matrix records to library transforms that take each matrix element as a separate
 * argument. The wrappers keep no state and hand back the library's result unchanged, so errors
 * stay in the caller's state.
 */
#include "foundation/ArrMul.h"

#include "platform/kravik/KravikGeometry.h"

namespace zyl {

// Spells out the nine elements in index order, 0 to 8, as the calls expect them. The argument is
// repeated for each element, so pass a plain name and not an expression with side effects.
#define ZYL_M33(m) m.m[0], m.m[1], m.m[2], m.m[3], m.m[4], m.m[5], m.m[6], m.m[7], m.m[8]
#define ZYL_M44(m)                                                                                        \
  m.m[0], m.m[1], m.m[2], m.m[3], m.m[4], m.m[5], m.m[6], m.m[7], m.m[8], m.m[9], m.m[10], m.m[11], m.m[12], \
      m.m[13], m.m[14], m.m[15]

void* ArrMul33f(ArrState state, void* a, const M33f& m) { return _arrMul33f(state, a, ZYL_M33(m)); }
void* ArrMul33fXYf(ArrState state, void* a, const M33f& m) { return _arrMul33fXYf(state, a, ZYL_M33(m)); }
void* ArrMul33fXYZf(ArrState state, void* a, const M33f& m) { return _arrMul33fXYZf(state, a, ZYL_M33(m)); }
void* ArrMul33fLin2f(ArrState state, void* a, const M33f& m) { return _arrMul33fLin2f(state, a, ZYL_M33(m)); }
void* ArrMul44f(ArrState state, void* a, const M44f& m) { return _arrMul44f(state, a, ZYL_M44(m)); }
void* ArrMul44fXYf(ArrState state, void* a, const M44f& m) { return _arrMul44fXYf(state, a, ZYL_M44(m)); }
void* ArrMul44fXYZf(ArrState state, void* a, const M44f& m) { return _arrMul44fXYZf(state, a, ZYL_M44(m)); }
void* ArrMul44fLin2f(ArrState state, void* a, const M44f& m) { return _arrMul44fLin2f(state, a, ZYL_M44(m)); }

#undef ZYL_M33
#undef ZYL_M44

}  // namespace zyl
