// Row-by-row blob scans and blob contours.
//
// A rescan walks the runs of a blob set row by row (the region a tool scans); a scan takes
// the runs a caller found row by row and joins them into connected blobs.  Contours run along
// the pixel edges: contour 0 is a blob's outer boundary, contour h (1 … hole count) its hole h,
// holes in raster order of their first pixel.  x is the row, y the column; pixel (r, c) covers
// [r − 0.5, r + 0.5] × [c − 0.5, c + 0.5].
#pragma once

#include <vector>

#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikBlobs.h"

namespace kravik {

// State of a rescan: the merged runs of the blob set, row by row.
struct BlobRescan {
  int firstRow = 0, rowEnd = 0, row = 0;
  std::vector<int> off;
  std::vector<BlobSlice> runs;
};

// Prepares a rescan of a "Blob" vector; `box` receives first row, first column, row end and
// column end (ends exclusive; all 0 for an empty set).  1 on success, 0 on error.
int _initBlobRescan(ArrState state, const void* blobs, BlobRescan* rescan, Box2i* box);
// Writes the runs of the next row into `buffer` (room for one run per two columns of the box
// plus one is always enough) and answers their number; -1 (error) past the last row.
int _blobRescanRow(ArrState state, BlobSlice* buffer, BlobRescan* rescan);
void _endBlobRescan(ArrState state, BlobRescan* rescan);

// State of a scan.
struct BlobScan {
  int firstRow = 0, row = 0, columns = 0, connectivity = 8;
  void* current = nullptr;  // the "BlobSlice" vector handed out for the current row
  std::vector<int> off;
  std::vector<BlobSlice> runs;
  BlobSpace* space = nullptr;
};

// Starts a scan at `firstRow` over rows of `columns` columns; `rowHint` sizes the buffers,
// `connectivity` is 4 or 8, `flags` is 0.  Answers the "BlobSlice" vector (capacity for every
// run a row can hold) that the caller fills with the first row's runs and sets the length of.
void* _initBlobScan(ArrState state, int firstRow, int columns, int rowHint, int connectivity, int flags,
                    BlobScan* scan, BlobSpace* space);
// Takes the runs in the vector as the current row's (sorted, disjoint, within the columns)
// and answers the vector, emptied, for the next row.  Null on error.
void* _blobScanRow(ArrState state, BlobScan* scan);
// Ends the scan: the "Blob" vector of the connected blobs of every row taken.
void* _endBlobScan(ArrState state, BlobScan* scan);

// Contour `index` of the blob as an "XYi" vector of pixel-edge corners: corner (i, j) is the
// point (i − 0.5, j − 0.5).  The outer contour runs counter-clockwise on screen (rows down,
// columns right), so its area in (x, y) is positive, holes clockwise with a negative area.
// The outer contour starts at the top-left corner of the blob's first pixel, going down.
// Null for an index beyond the hole count.
void* _blobContour(ArrState state, const Blob* blob, int index);
// The same contour as an "XYf" polygon with a point at every pixel-edge step, so that
// smoothing works along the outline evenly; a hole starts at the top-right corner of its
// first background pixel.
void* _blobPolygon(ArrState state, const Blob* blob, int index);
// A contour as the closed chain through the centres of the blob's border pixels along it:
// 8-connected steps, the outline a border follower gives, whose length does not grow with the
// staircase of a slanted edge.  The outer contour (index 0, blobCentreContour) runs
// counter-clockwise on screen; a hole (1 … hole count) gives the blob pixels around it.
void* _blobBorderPolygon(ArrState state, const Blob* blob, int index);
// Every contour of the blob, outer first, then the holes 1 … hole count, each as the points
// `_blobPolygon` gives for it, from one tracing: the points are appended to `points` and each
// contour's first index to `starts` (a contour ends where the next starts, the last at the
// end of `points`).  The buffers are the caller's, to reuse over blobs.  1 on success, 0 on
// error (nothing useful appended).
int _blobPolygons(ArrState state, const Blob* blob, std::vector<XYf>& points, std::vector<int>& starts);
// A "Blob" vector of one element holding a copy of the blob's record (its runs stay where they
// are: the copy is valid while the set it came from is).
void* _blobToVec(ArrState state, const Blob* blob);

}  // namespace kravik
