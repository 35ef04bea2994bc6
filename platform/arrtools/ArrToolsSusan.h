// The SUSAN edge detector and the chain finder of the edge tool library: edges of a grey
// image one pixel thick, and the polylines that run along the set pixels of a binary image.
// Points are "XYf" (x the row, y the column); results are allocated in the state's open scope.
#pragma once

#include "platform/kravik/Kravik.h"

namespace arrtools {

using kravik::ArrState;

// Edges of a "uint8" matrix by the smallest univalue segment assimilating nucleus: every
// pixel's mask (the offsets within `distance` pixels, 1 ≤ distance ≤ 10) is weighed by
// exp(−((v − v0) / threshold)⁶) against the pixel's own value v0; where that area n stays
// below three quarters of the mask, g − n is the edge response.  Responses are thinned to one
// pixel across the edge along the direction the area's moments give (its centroid's offset,
// or, for a centroid at the nucleus, its long axis), and a pixel whose mask leaves the image
// is no edge.
// `mode` holds letters: 'e' (edges, required); 'b' answers a copy of the image with the edge
// pixels set to 0, otherwise the answer is a map with 255 on the edges and 0 elsewhere.
// Null with an error in the state for another image, a mode without 'e', a threshold below 1
// or a distance outside its range.
void* susan(ArrState state, const void* image, const char* mode, int threshold, float distance);

// The polylines of the non-zero pixels of a "uint8" matrix, as an "arr" tree with the children
// "chains" and "loops", each an "arr" vector of "XYf" vectors.  Pixels link to their eight
// neighbours, a diagonal neighbour only where no common four-neighbour is set (so a staircase
// is one line, not a row of triangles).  A chain runs from an end or a junction (a pixel with
// other than two links) to the next one, both included; a loop is a ring of pixels with two
// links each, its first pixel not repeated at its end.  Chains start in raster order of their
// first pixel; single pixels give nothing.  Null with an error in the state for another image.
void* findChains(ArrState state, const void* image);

}  // namespace arrtools
