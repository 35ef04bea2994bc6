/*
 * Rewrites blob sets as rows of merged runs and traces a blob's border. Clipping and enlarging
 * fetch the set's runs per row, write changed bounds into fresh offset and run vectors, and pass
 * these to detail::labelRowRuns, which builds a new blob vector with the caller's blob space. The
 * contour tracer takes a different path: it paints one blob into a thread-local mask and follows
 * the border there. Errors go to the state, with a null or false result.
 */
#include "platform/kravik/KravikBlobSets.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

#include "platform/kravik/KravikInternal.h"

namespace kravik {

using detail::fail;

namespace {

// The strips form a ring, so the walk stops on meeting the first strip again; a null link ends it
// too. Run k of a strip lies in row s->row + k.
template <class F>
void ForEachRun(const Blob& b, F&& f) {
  const BlobStrip* s = b.strips;
  if (!s) return;
  do {
    for (int k = 0; k < s->count; ++k) f(s->row + k, s->runs[k]);
    s = s->next;
  } while (s && s != b.strips);
}

bool IsBlobVec(ArrState state, const void* blobs, const char* routine) {
  return detail::checkVec(state, blobs, t::Blob, routine);
}

// The runs of a set merged per row, or false with an error.
bool Rows(ArrState state, const void* blobs, int& first, std::vector<int>& off, std::vector<BlobSlice>& runs,
          const char* routine) {
  if (!detail::collectRowRuns(blobs, first, off, runs)) return fail(state, "%s: blob set too large", routine), false;
  return true;
}

}  // namespace

Box2i _blobsBox(const void* blobs) {
  Box2i box{{0, 0}, {0, 0}};
  if (!isVec(blobs) || arrType(blobs) != t::Blob) return box;
  bool any = false;
  const Blob* b = vecData<Blob>(blobs);
  for (int i = 0; i < vecLen(blobs); ++i) {
    if (!b[i].strips || b[i].area <= 0) continue;
    // The first non-empty blob replaces the zero box outright. Folding it in by min and max would
    // pull in the origin: a blob in rows 5 to 7 would give a box from row 0.
    if (!any) {
      box = b[i].box;
      any = true;
      continue;
    }
    box.min.x = std::min(box.min.x, b[i].box.min.x), box.min.y = std::min(box.min.y, b[i].box.min.y);
    box.max.x = std::max(box.max.x, b[i].box.max.x), box.max.y = std::max(box.max.y, b[i].box.max.y);
  }
  return box;
}

// Clipping can cut one blob into several pieces, so the clipped runs are labelled afresh and get
// new blob records.
void* _blobsInBox(ArrState state, const void* blobs, Box2i box, BlobSpace* space) {
  const char* routine = "_blobsInBox";
  detail::Trace trace(state, routine);
  if (!IsBlobVec(state, blobs, routine)) return nullptr;
  int first = 0;
  std::vector<int> off;
  std::vector<BlobSlice> runs;
  if (!Rows(state, blobs, first, off, runs, routine)) return nullptr;
  std::vector<int> cOff{0};
  std::vector<BlobSlice> cRuns;
  // The offsets have one entry more than there are rows, hence the − 1. If the box misses the set,
  // r0 >= r1, cOff keeps its single 0 and zero rows are labelled.
  const int r0 = std::max(first, box.min.x), r1 = std::min(first + static_cast<int>(off.size()) - 1, box.max.x);
  try {
    for (int r = r0; r < r1; ++r) {
      const int k = r - first;
      for (int i = off[static_cast<size_t>(k)]; i < off[static_cast<size_t>(k) + 1]; ++i) {
        // Run [3, 10) against box columns [5, 8) leaves [5, 8); against [12, 20) it gives s = 12,
        // e = 10 and is dropped.
        const int s = std::max(runs[static_cast<size_t>(i)].start, box.min.y);
        const int e = std::min(runs[static_cast<size_t>(i)].end, box.max.y);
        if (s < e) cRuns.push_back(BlobSlice{s, e});
      }
      // Rows left without runs get an offset too, or later rows would move up.
      cOff.push_back(static_cast<int>(cRuns.size()));
    }
  } catch (const std::bad_alloc&) {
    return fail(state, "%s: out of memory", routine);
  }
  return detail::labelRowRuns(state, r0 < r1 ? r0 : 0, cOff, cRuns, 8, space, routine);
}

void* _enlargeBlobs(ArrState state, const void* blobs, int k, BlobSpace* space) {
  const char* routine = "_enlargeBlobs";
  detail::Trace trace(state, routine);
  if (!IsBlobVec(state, blobs, routine)) return nullptr;
  if (k < 1) return fail(state, "%s: factor %d below 1", routine, k);
  const Box2i box = _blobsBox(blobs);
  constexpr int64_t kLimit = int64_t(1) << 26;
  // The products are formed in 64 bits before the limit is tested, so the int products further
  // down cannot overflow.
  if (static_cast<int64_t>(box.max.x) * k > kLimit || static_cast<int64_t>(box.max.y) * k > kLimit ||
      static_cast<int64_t>(box.min.x) * k < -kLimit || static_cast<int64_t>(box.min.y) * k < -kLimit)
    return fail(state, "%s: blob set too large", routine);
  int first = 0;
  std::vector<int> off;
  std::vector<BlobSlice> runs;
  if (!Rows(state, blobs, first, off, runs, routine)) return nullptr;
  std::vector<int> eOff{0};
  std::vector<BlobSlice> eRuns;
  try {
    const int rows = static_cast<int>(off.size()) - 1;
    eRuns.reserve(runs.size() * static_cast<size_t>(k));
    for (int r = 0; r < rows; ++r)
      for (int rep = 0; rep < k; ++rep) {
        // With k = 2 the run [2, 5) of row 3 becomes [4, 10) in rows 6 and 7.
        for (int i = off[static_cast<size_t>(r)]; i < off[static_cast<size_t>(r) + 1]; ++i)
          eRuns.push_back(BlobSlice{runs[static_cast<size_t>(i)].start * k, runs[static_cast<size_t>(i)].end * k});
        eOff.push_back(static_cast<int>(eRuns.size()));
      }
  } catch (const std::bad_alloc&) {
    return fail(state, "%s: out of memory", routine);
  }
  return detail::labelRowRuns(state, first * k, eOff, eRuns, 8, space, routine);
}

bool blobCentreContour(ArrState state, const Blob& blob, std::vector<XYf>& out) {
  const char* routine = "blobCentreContour";
  if (!blob.strips || blob.area <= 0) return fail(state, "%s: empty blob", routine), false;
  const int r0 = blob.box.min.x, c0 = blob.box.min.y;
  const int64_t h = static_cast<int64_t>(blob.box.max.x) - r0, w = static_cast<int64_t>(blob.box.max.y) - c0;
  // The limit of 2^28 mask bytes also lets pixel indices and the stride fit an int.
  if (h <= 0 || w <= 0 || (h + 2) * (w + 2) > (int64_t(1) << 28)) return fail(state, "%s: bad blob box", routine), false;
  // the blob's pixels in a mask with a background border
  const int stride = static_cast<int>(w) + 2;
  thread_local std::vector<uint8_t> mask;
  try {
    mask.assign(static_cast<size_t>((h + 2) * stride), 0);
  } catch (const std::bad_alloc&) {
    return fail(state, "%s: out of memory", routine), false;
  }
  bool damaged = false;
  ForEachRun(blob, [&](int r, const BlobSlice& run) {
    // Such a run would be painted outside its mask row or outside the mask, so it is skipped and
    // the blob rejected.
    if (r < r0 || r >= blob.box.max.x || run.start < c0 || run.end > blob.box.max.y || run.start > run.end) {
      damaged = true;
      return;
    }
    std::fill_n(mask.begin() + static_cast<std::ptrdiff_t>((r - r0 + 1) * stride + (run.start - c0 + 1)),
                run.end - run.start, uint8_t{1});
  });
  if (damaged) return fail(state, "%s: damaged blob", routine), false;
  // the first pixel in raster order
  const uint8_t* m = mask.data();
  int start = -1;
  for (int i = stride; i < static_cast<int>(mask.size()) - stride; ++i)
    if (m[i]) {
      start = i;
      break;
    }
  if (start < 0) return fail(state, "%s: empty blob", routine), false;
  auto point = [&](int i) {
    return XYf{static_cast<float>(i / stride - 1 + r0), static_cast<float>(i % stride - 1 + c0)};
  };
  // neighbour offsets by direction: right, up-right, up, up-left, left, down-left, down,
  // down-right, twice over so that a search may run on past direction 7
  int d[16];
  const int base[8] = {1, -stride + 1, -stride, -stride - 1, -1, stride - 1, stride, stride + 1};
  for (int k = 0; k < 16; ++k) d[k] = base[k & 7];
  // the first neighbour clockwise from the left one (which is background)
  int s = 4;
  const int sEnd = s;
  int i1 = start;
  do {
    s = (s - 1) & 7;
    i1 = start + d[s];
  } while (!m[i1] && s != sEnd);
  // The search made a full turn without finding a neighbour: the blob's first pixel stands alone.
  if (s == sEnd && !m[i1]) {
    out.push_back(point(start));
    return true;
  }
  // round the blob: from each pixel the next one counter-clockwise after the one it came from
  int i3 = start;
  // Bounds the loop below relative to the points already in the vector.
  const size_t limit = out.size() + 8 * static_cast<size_t>(blob.area) + 8;
  for (;;) {
    int i4;
    for (;;) {
      // s enters as 0 to 7 and the pixel just left is found after eight steps at the latest, so
      // the index stays below 16.
      i4 = i3 + d[++s];
      if (m[i4]) break;
    }
    s &= 7;
    out.push_back(point(i3));
    // The path may cross the start pixel several times; it is closed once the step into it comes
    // from i1, the neighbour found by the clockwise search. For two pixels side by side this gives
    // two points.
    if (i4 == start && i3 == i1) break;
    if (out.size() > limit) return fail(state, "%s: damaged blob", routine), false;
    i3 = i4;
    // The opposite direction points back to the previous pixel, and the next search begins just
    // after it.
    s = (s + 4) & 7;
  }
  return true;
}

}  // namespace kravik
