// Array trees as bytes and deep copies of array trees.
#pragma once

#include "platform/kravik/Kravik.h"

namespace kravik {

// The array (any tree of "arr" vectors, vectors and matrices of plain element types, with
// their tags) as a new "uint8" vector in the layout of an ".arr" file.  Null (error in the
// state) for a null array, arrays holding pointers, or a tree deeper than 64 levels.
void* _packArr(ArrState state, void* a);
// The tree of a packed "uint8" vector; null (error in the state) for bytes that are not a
// packed array or are damaged.  Children of a new "arr" vector are kept (free with
// _delArrTree).
void* _unpackArr(ArrState state, const void* bytes);
// A deep copy of a tree: the same types, shapes, tags and data; children kept.
void* _copyArrTree(ArrState state, void* a);

}  // namespace kravik
