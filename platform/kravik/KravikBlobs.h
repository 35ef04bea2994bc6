// Run-length blob sets: blobs of polygons and of images, dilation and erosion.
// A blob set is a "Blob" vector whose strips live in the vector itself (KravikRecords.h);
// blobs are numbered in raster order of their first pixel, x = row, y = column.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/kravik/Kravik.h"

namespace kravik {

namespace detail { struct BlobWork; }

// Work record that the blob calls of one computation share (scratch buffers).
// Declare one, pass it to _initBlobSpace, then to the blob calls; it frees itself.
class BlobSpace {
 public:
  BlobSpace();
  ~BlobSpace();
  BlobSpace(const BlobSpace&) = delete;
  BlobSpace& operator=(const BlobSpace&) = delete;
  detail::BlobWork* work() const { return work_.get(); }

 private:
  friend int _initBlobSpace(ArrState state, BlobSpace* space);
  std::unique_ptr<detail::BlobWork> work_;
};

// Prepares a blob space; 1 on success, 0 (error in the state) on failure.
int _initBlobSpace(ArrState state, BlobSpace* space);

// The blobs (8-connected) of the pixels whose centres lie inside an "XYf" polygon (by the
// even-odd rule), or, for an "arr" vector of "XYf" polygons (the outer one first, holes after),
// inside the first and inside none of the others: nested or overlapping holes cut the region
// once.  A pixel centre on a left or top edge is inside, on a right or bottom edge outside.
// Null on bad arguments.
void* _polygonBlob(ArrState state, void* polygons, BlobSpace* space);

// The blobs of the pixels of a "uint8" matrix with lo <= value <= hi, with connectivity 4 or 8.
void* _imageBlobs(ArrState state, const void* image, int lo, int hi, int connectivity, BlobSpace* space);

// The set dilated / eroded n times by the 3 × 3 square (connectivity 8) or the cross
// (connectivity 4), as one pixel set with no limit to its extent, labelled again with the
// same connectivity.  n = 0 gives a new copy.  The input set is not changed or freed.
void* _dilateBlobs(ArrState state, void* blobs, int n, int connectivity, BlobSpace* space);
void* _erodeBlobs(ArrState state, void* blobs, int n, int connectivity, BlobSpace* space);

// Frees a blob set (null is ignored).
void _deleteBlobs(ArrState state, void* blobs);

// Number of pixels of all blobs of a set, by walking their runs (0 for a non-blob vector).
int64_t blobSetPixelCount(const void* blobs);

namespace detail {
// Pixel sets as runs per row (rows firstRow …; off[k] … off[k+1] − 1 index row k's runs,
// sorted and disjoint), for the library's own blob routines.
// Labels such a set into a "Blob" vector; the vectors are borrowed and given back unchanged.
void* labelRowRuns(ArrState state, int firstRow, std::vector<int>& off, std::vector<BlobSlice>& runs,
                   int connectivity, BlobSpace* space, const char* routine);
// The union of all runs of a "Blob" vector, merged per row; false when it is too large.
bool collectRowRuns(const void* blobs, int& firstRow, std::vector<int>& off, std::vector<BlobSlice>& runs);
}  // namespace detail

}  // namespace kravik
