// Whole blob sets: their box, their part inside a box and their enlargement, and the outer contour of a
// blob through its boundary pixels' centres.  x is the row, y the column.
#pragma once

#include <vector>

#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikBlobs.h"

namespace kravik {

// The box of every pixel of the set (first row, first column, row end, column end; all 0 for
// an empty set).
Box2i _blobsBox(const void* blobs);

// The pixels of the set inside `box`, labelled again (8-connected).
void* _blobsInBox(ArrState state, const void* blobs, Box2i box, BlobSpace* space);

// The set enlarged k times: every pixel (r, c) becomes the k × k pixels from (k·r, k·c), so
// row indices and run bounds grow k times, every row repeats k times and areas grow k² times.
void* _enlargeBlobs(ArrState state, const void* blobs, int k, BlobSpace* space);

// The outer contour through the centres of the blob's boundary pixels, 8-connected, as a
// border follower over the pixel grid gives it: from the blob's first pixel (raster order)
// round the blob, every boundary pixel once per visit (a one-pixel-wide part is passed there
// and back).  One point for a single pixel.  The points are appended to `out`; false (error
// in the state) for an empty or damaged blob.
bool blobCentreContour(ArrState state, const Blob& blob, std::vector<XYf>& out);

}  // namespace kravik
