// General vector routines of the array library.
#pragma once

#include "platform/kravik/Kravik.h"

namespace kravik {

// The vector with room for `amount` more elements (its capacity grows by amount; the length
// and the elements stay).  The data moves: the old pointer is invalid afterwards and the new
// vector takes its tag and its place in its scope.  Null (error in the state) for a
// non-vector or a negative amount.
void* _resizeVec(ArrState state, void* vec, int amount);

}  // namespace kravik
