/*
 * Turns images, polygons and existing blob sets into vectors of connected blobs. Each source is
 * first reduced to sorted, merged runs per row in a RunRows, which dilation and erosion then
 * transform step by step; labelRuns finally joins the runs into blobs and lays out blobs, strips
 * and runs in one allocation. The buffers live in a BlobSpace, which _initBlobSpace has to prepare
 * before a labelling call and which calls running at the same time must not share. Large inputs
 * are processed in row bands on several threads, with the same result as the serial path.
 */
#include "platform/kravik/KravikBlobs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <tuple>
#include <vector>

#include <opencv2/core.hpp>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// The intrinsics path needs the target attribute and CPU test of GCC-style compilers; elsewhere
// the macro stays undefined, #if reads it as 0 and the plain loop does the work.
#define KRAVIK_BLOBS_X86 1
#endif

#include "platform/kravik/KravikInternal.h"

namespace kravik {

namespace detail {

// Pixel sets as merged runs per row: rows first … first + rows() − 1; the runs of a row
// are sorted, disjoint and not touching.
struct RunRows {
  int first = 0;
  // Holds rows() + 1 entries; the leading 0 makes a set without rows valid and lets a row's run
  // count be a plain difference.
  std::vector<int> off{0};  // off[k] … off[k+1] − 1 index the runs of row first + k
  std::vector<BlobSlice> runs;
  int rows() const { return static_cast<int>(off.size()) - 1; }
  void clear(int firstRow) {
    first = firstRow;
    off.assign(1, 0);
    runs.clear();
  }
  void endRow() { off.push_back(static_cast<int>(runs.size())); }
  const BlobSlice* row(int k, int& n) const {
    // Rows outside the set read as empty, which lets dilateStep ask for neighbours above the first
    // and below the last row without tests of its own.
    if (k < 0 || k >= rows()) {
      n = 0;
      return nullptr;
    }
    n = off[k + 1] - off[k];
    return runs.data() + off[k];
  }
};

// Scratch memory kept between calls so that its capacity is reused. a holds the set to be labelled
// and b the target of a morphology step; the contents mean nothing once a call has returned.
struct BlobWork {
  RunRows a, b;
  std::vector<int> parent, stripOf, blobOf, edges;
  std::vector<BlobSlice> tmp, tmp2;
  // edge crossings with pixel rows: (row, polygon in the list, column)
  std::vector<std::tuple<int, int, double>> crossings;
};

}  // namespace detail

using detail::BlobWork;
using detail::RunRows;
using detail::fail;

// Constructor and destructor are defined here because destroying the owned BlobWork needs its
// complete type, which this source file alone defines.
BlobSpace::BlobSpace() = default;
BlobSpace::~BlobSpace() = default;

int _initBlobSpace(ArrState state, BlobSpace* space) {
  detail::Trace trace(state, "_initBlobSpace");
  if (!detail::checkState(state)) return 0;
  if (!space) return fail(state, "_initBlobSpace: no blob space"), 0;
  try {
    // A second call on the same space keeps the existing buffers.
    if (!space->work_) space->work_ = std::make_unique<BlobWork>();
  } catch (const std::bad_alloc&) {
    return fail(state, "_initBlobSpace: out of memory"), 0;
  }
  return 1;
}

namespace {

constexpr size_t kStripBytes = sizeof(BlobStrip);
// Strip headers are placed straight behind the blob records and behind run lists, so sizes that
// are multiples of 8 keep the pointers inside them aligned.
static_assert(sizeof(BlobStrip) % 8 == 0 && sizeof(Blob) % 8 == 0);

BlobWork* workOf(ArrState state, BlobSpace* space, const char* routine) {
  if (!space || !space->work()) {
    fail(state, "%s: blob space not initialised", routine);
    return nullptr;
  }
  return space->work();
}

// Appends a run to the row being built, merging it with the last one when they touch.
inline void pushMerged(std::vector<BlobSlice>& out, size_t rowStart, int32_t s, int32_t e) {
  // Runs must arrive by ascending start. The comparison includes equality, so [2, 5) followed by
  // [5, 7) becomes [2, 7); the rowStart test keeps a run from merging into the previous row's last
  // one.
  if (out.size() > rowStart && s <= out.back().end) {
    if (e > out.back().end) out.back().end = e;
  } else {
    out.push_back(BlobSlice{s, e});
  }
}

// Removes from the sorted, disjoint runs of out[rowStart …] every column that a run of `cut`
// (sorted by start, possibly overlapping) covers.
void subtractRuns(std::vector<BlobSlice>& out, size_t rowStart, const std::vector<BlobSlice>& cut) {
  std::vector<BlobSlice> kept;
  // j carries over from run to run, since a cut that ends before one run's start also ends before
  // the later ones. A cut reaching across two runs is not passed over and trims both.
  size_t j = 0;
  for (size_t i = rowStart; i < out.size(); ++i) {
    int32_t s = out[i].start;
    const int32_t e = out[i].end;
    while (j < cut.size() && cut[j].end <= s) ++j;
    // s is the first column not yet decided. Run [0, 10) with cuts [2, 4) and [3, 6) keeps [0, 2),
    // moves s to 4 and then 6, and finally keeps [6, 10).
    for (size_t k = j; k < cut.size() && cut[k].start < e && s < e; ++k) {
      // Cuts are sorted by start but not by end, so a short one may lie wholly behind s after a
      // longer one.
      if (cut[k].end <= s) continue;
      if (cut[k].start > s) kept.push_back(BlobSlice{s, cut[k].start});
      s = std::max(s, cut[k].end);
    }
    if (s < e) kept.push_back(BlobSlice{s, e});
  }
  out.resize(rowStart);
  out.insert(out.end(), kept.begin(), kept.end());
}

// Union of up to three sorted run lists, list i widened by grow[i] on both sides.
void unionRows(std::vector<BlobSlice>& out, const BlobSlice* const* lists, const int* counts, const int* grow,
               int nLists) {
  // A three-way merge: the list whose next widened start is smallest goes first, which gives
  // pushMerged the ascending order it relies on. The position array limits nLists to 3.
  const size_t rowStart = out.size();
  int pos[3] = {0, 0, 0};
  for (;;) {
    int best = -1;
    int32_t bestStart = 0;
    for (int i = 0; i < nLists; ++i) {
      if (pos[i] >= counts[i]) continue;
      int32_t s = lists[i][pos[i]].start - grow[i];
      if (best < 0 || s < bestStart) {
        best = i;
        bestStart = s;
      }
    }
    if (best < 0) break;
    const BlobSlice& r = lists[best][pos[best]++];
    pushMerged(out, rowStart, bestStart, r.end + grow[best]);
  }
}

// Intersection of two sorted run lists, list a narrowed by sa and b by sb on both sides.
void intersectRows(std::vector<BlobSlice>& out, const BlobSlice* a, int na, int sa, const BlobSlice* b, int nb,
                   int sb) {
  int i = 0, j = 0;
  while (i < na && j < nb) {
    // Narrowing run by run is right only because runs of a row do not touch. Were [0, 6) stored as
    // [0, 3) and [3, 6), narrowing by 1 would wrongly lose columns 2 and 3.
    const int32_t as = a[i].start + sa, ae = a[i].end - sa;
    const int32_t bs = b[j].start + sb, be = b[j].end - sb;
    // A run no wider than twice its narrowing vanishes: [4, 6) narrowed by 1 becomes [5, 5).
    if (as >= ae) {
      ++i;
      continue;
    }
    if (bs >= be) {
      ++j;
      continue;
    }
    const int32_t s = std::max(as, bs), e = std::min(ae, be);
    if (s < e) out.push_back(BlobSlice{s, e});
    // The run that ends first cannot meet anything further in the other list, so that side
    // advances.
    if (ae < be)
      ++i;
    else
      ++j;
  }
}

// Builds `count` rows of out from row `first` on, row(k, runs, tmp) appending the runs of
// the k-th; sets of at least `work` runs in row bands on several threads, joined in row order.
template <class RowFn>
void bandedRows(RunRows& out, int first, int count, size_t work, std::vector<BlobSlice>& tmp, const RowFn& row) {
  // The output is cleared before any row is built, so it must not be the set that the callback
  // reads.
  out.clear(first);
  const int threads = cv::getNumThreads();
  // Bands have at least 16 rows, and up to four per thread even out rows of unequal cost. The
  // callback then runs concurrently, so it may change nothing but the run list and scratch passed
  // to it and data belonging to its own row.
  const int bands = work >= (size_t(1) << 15) && threads > 1 && count >= 64 ? std::min(count / 16, 4 * threads) : 1;
  if (bands <= 1) {
    for (int k = 0; k < count; ++k) {
      row(k, out.runs, tmp);
      out.endRow();
    }
    return;
  }
  std::vector<std::vector<BlobSlice>> runs(static_cast<size_t>(bands));
  std::vector<std::vector<int>> ends(static_cast<size_t>(bands));
  // The 64-bit product avoids overflow, and the bands meet without gaps: 100 rows in 6 bands start
  // at 0, 16, 33, 50, 66 and 83.
  auto start = [&](int b) { return static_cast<int>(static_cast<int64_t>(count) * b / bands); };
  cv::parallel_for_(cv::Range(0, bands), [&](const cv::Range& range) {
    std::vector<BlobSlice> scratch;
    for (int b = range.start; b < range.end; ++b)
      for (int k = start(b); k < start(b + 1); ++k) {
        row(k, runs[static_cast<size_t>(b)], scratch);
        ends[static_cast<size_t>(b)].push_back(static_cast<int>(runs[static_cast<size_t>(b)].size()));
      }
  });
  size_t total = 0;
  for (const auto& v : runs) total += v.size();
  out.runs.reserve(total);
  out.off.reserve(static_cast<size_t>(count) + 1);
  for (int b = 0; b < bands; ++b) {
    const int base = static_cast<int>(out.runs.size());
    out.runs.insert(out.runs.end(), runs[static_cast<size_t>(b)].begin(), runs[static_cast<size_t>(b)].end());
    // Band offsets count from the band's own first run and are shifted here: after 5 runs from
    // earlier bands, ends 2 and 3 become 7 and 8.
    for (int e : ends[static_cast<size_t>(b)]) out.off.push_back(base + e);
  }
}

// One dilation step (3 × 3 square or cross).
void dilateStep(const RunRows& in, RunRows& out, int connectivity, std::vector<BlobSlice>& tmp) {
  // With 8-connectivity the rows above and below spread sideways as well. Pixel (5, 7) gives [6,
  // 9) in rows 4 to 6; with 4-connectivity rows 4 and 6 get just [7, 8).
  const int g8 = connectivity == 8 ? 1 : 0;
  // The result begins one row higher and has two rows more than the input, so output row j lies
  // over input row j − 1.
  bandedRows(out, in.first - 1, in.rows() + 2, in.runs.size(), tmp,
             [&](int j, std::vector<BlobSlice>& runs, std::vector<BlobSlice>&) {
               const int k = j - 1;
               const BlobSlice* lists[3];
               int counts[3];
               lists[0] = in.row(k - 1, counts[0]);
               lists[1] = in.row(k, counts[1]);
               lists[2] = in.row(k + 1, counts[2]);
               const int grow[3] = {g8, 1, g8};
               unionRows(runs, lists, counts, grow, 3);
             });
}

// One erosion step (3 × 3 square or cross); outside the set is background everywhere.
void erodeStep(const RunRows& in, RunRows& out, int connectivity, std::vector<BlobSlice>& tmp) {
  const int s8 = connectivity == 8 ? 1 : 0;
  // The first and last input rows border on background and cannot survive, so the output has two
  // rows fewer; inputs of one or two rows give none.
  bandedRows(out, in.first + 1, std::max(0, in.rows() - 2), in.runs.size(), tmp,
             [&](int j, std::vector<BlobSlice>& runs, std::vector<BlobSlice>& t) {
               const int k = j + 1;
               int n0, n1, n2;
               const BlobSlice* r0 = in.row(k - 1, n0);
               const BlobSlice* r1 = in.row(k, n1);
               const BlobSlice* r2 = in.row(k + 1, n2);
               t.clear();
               // A pixel stays if its neighbours in all three rows are set, so the rows are
               // intersected in two passes through the scratch list. A 3 × 3 block in rows 2 to 4,
               // columns [4, 7), shrinks to [5, 6) in row 3.
               intersectRows(t, r0, n0, s8, r1, n1, 1);
               intersectRows(runs, t.data(), static_cast<int>(t.size()), 0, r2, n2, s8);
             });
}

// Walks every run of every blob of a set: f(row, run).
template <class F>
void forEachRun(const void* blobs, F&& f) {
  // Strips are linked in a ring, so the walk ends on reaching the first again. Runs come strip by
  // strip, not in row order, and overlapping blobs yield their shared pixels more than once.
  const Blob* bl = vecData<Blob>(blobs);
  const int n = vecLen(blobs);
  for (int b = 0; b < n; ++b) {
    const BlobStrip* first = bl[b].strips;
    const BlobStrip* s = first;
    while (s) {
      for (int k = 0; k < s->count; ++k) f(s->row + k, s->runs[k]);
      s = s->next;
      if (s == first) break;
    }
  }
}

// The union of all runs of a set, merged per row.
bool collectRuns(const void* blobs, RunRows& out, std::vector<BlobSlice>& tmp) {
  int64_t lo = std::numeric_limits<int32_t>::max(), hi = std::numeric_limits<int32_t>::min();
  forEachRun(blobs, [&](int row, const BlobSlice& r) {
    if (r.start >= r.end) return;
    lo = std::min<int64_t>(lo, row);
    hi = std::max<int64_t>(hi, row);
  });
  // No non-empty run was seen, so the limits still hold their starting values; the result is a set
  // with zero rows.
  if (lo > hi) {
    out.clear(0);
    return true;
  }
  // The per-row tables grow with the row span, not with the number of runs, so two distant blobs
  // alone could make them huge.
  if (hi - lo + 1 > (int64_t(1) << 26)) return false;
  const int rows = static_cast<int>(hi - lo + 1);
  // Bucket the runs by row, then sort and merge each row.
  std::vector<int> count(static_cast<size_t>(rows) + 1, 0);
  forEachRun(blobs, [&](int row, const BlobSlice& r) {
    // Counts are stored one place up, so that the running sum turns them into row starts: rows
    // with 2, 0 and 3 runs give 0, 2, 2, 5.
    if (r.start < r.end) ++count[static_cast<size_t>(row - lo) + 1];
  });
  for (int k = 0; k < rows; ++k) count[k + 1] += count[k];
  tmp.resize(static_cast<size_t>(count[rows]));
  std::vector<int> fillPos(count.begin(), count.end() - 1);
  bool sorted = true;
  forEachRun(blobs, [&](int row, const BlobSlice& r) {
    if (r.start >= r.end) return;
    int& p = fillPos[static_cast<size_t>(row - lo)];
    // Compares with the run placed just before in the same row; as long as no row is out of order,
    // the sorting below can be skipped.
    if (p > count[static_cast<size_t>(row - lo)] && tmp[p - 1].start > r.start) sorted = false;
    tmp[static_cast<size_t>(p++)] = r;
  });
  // each row sorted in its own part of tmp and merged (large sets in row bands)
  std::vector<BlobSlice> unused;
  // tmp is the input here and cannot also be scratch. Sorting it in place from several threads
  // works because the rows' parts do not overlap.
  bandedRows(out, static_cast<int>(lo), rows, tmp.size(), unused,
             [&](int k, std::vector<BlobSlice>& runs, std::vector<BlobSlice>&) {
               BlobSlice* b = tmp.data() + count[static_cast<size_t>(k)];
               BlobSlice* e = tmp.data() + count[static_cast<size_t>(k) + 1];
               if (!sorted) std::sort(b, e, [](const BlobSlice& x, const BlobSlice& y) { return x.start < y.start; });
               const size_t rowStart = runs.size();
               for (BlobSlice* r = b; r != e; ++r) pushMerged(runs, rowStart, r->start, r->end);
             });
  return true;
}

int findRoot(std::vector<int>& parent, int i) {
  int r = i;
  while (parent[r] != r) r = parent[r];
  // Points the whole path at the root, which keeps later searches short. This writes to parent, so
  // even lookups must not run concurrently.
  while (parent[i] != r) {
    int next = parent[i];
    parent[i] = r;
    i = next;
  }
  return r;
}

// Labels the pixel set into a blob vector.
void* labelRuns(ArrState state, const RunRows& rr, int connectivity, BlobWork& w, const char* routine) {
  const int nRuns = static_cast<int>(rr.runs.size());
  // Lets diagonal neighbours count as touching: [2, 4) above [4, 6) is joined with tolerance 1 and
  // separate with 0.
  const int tol = connectivity == 8 ? 1 : 0;
  std::vector<int>& parent = w.parent;
  std::vector<int>& stripOf = w.stripOf;
  std::vector<int>& edges = w.edges;
  parent.resize(static_cast<size_t>(nRuns));
  stripOf.assign(static_cast<size_t>(nRuns), -1);
  edges.assign(static_cast<size_t>(nRuns), 0);
  for (int i = 0; i < nRuns; ++i) parent[i] = i;
  std::vector<int> stripLastRow, stripFirstRun, stripCount;

  for (int k = 0; k < rr.rows(); ++k) {
    const int row = rr.first + k;
    const int b0 = rr.off[k], b1 = rr.off[k + 1];
    if (k > 0) {
      int i = rr.off[k - 1];
      const int a1 = rr.off[k];
      int j = b0;
      while (i < a1 && j < b1) {
        const BlobSlice& A = rr.runs[i];
        const BlobSlice& B = rr.runs[j];
        if (A.start < B.end + tol && B.start < A.end + tol) {
          const int ra = findRoot(parent, i), rb = findRoot(parent, j);
          // The smaller index becomes the root, so a component's root is its first run in raster
          // order. The blob numbering below depends on this.
          if (ra != rb) parent[std::max(ra, rb)] = std::min(ra, rb);
          // Counts touching pairs of runs, also those already in one component; these extra links
          // are what reveals holes.
          ++edges[j];
          const int s = stripOf[i];
          // A strip takes one run per row in consecutive rows. If a run splits in two below, the
          // first child continues the strip and moves its last row on, so the second child fails
          // this test and starts a new strip.
          if (stripOf[j] < 0 && stripLastRow[s] == row - 1) {
            stripOf[j] = s;
            stripLastRow[s] = row;
            ++stripCount[s];
          }
        }
        // Advancing past the run that ends first loses no contact, even on a tie with tolerance 1,
        // because runs within a row are at least one column apart.
        if (A.end <= B.end)
          ++i;
        else
          ++j;
      }
    }
    for (int j = b0; j < b1; ++j) {
      if (stripOf[j] >= 0) continue;
      stripOf[j] = static_cast<int>(stripLastRow.size());
      stripLastRow.push_back(row);
      stripFirstRun.push_back(j);
      stripCount.push_back(1);
    }
  }

  // Blobs in raster order of their first run.
  std::vector<int>& blobOf = w.blobOf;
  blobOf.resize(static_cast<size_t>(nRuns));
  int nBlobs = 0;
  for (int i = 0; i < nRuns; ++i) {
    const int r = findRoot(parent, i);
    // The root is never behind run i, so its blob number is already known when i needs it.
    blobOf[i] = r == i ? nBlobs++ : blobOf[r];
  }
  const int nStrips = static_cast<int>(stripFirstRun.size());
  // Strips and runs live in spare capacity behind the last blob, so the vector's length counts
  // blobs alone. The tail's bytes are rounded up to whole Blob elements.
  const size_t tail = static_cast<size_t>(nStrips) * kStripBytes + static_cast<size_t>(nRuns) * sizeof(BlobSlice);
  const size_t cap = static_cast<size_t>(nBlobs) + (tail + sizeof(Blob) - 1) / sizeof(Blob);
  if (cap > static_cast<size_t>(std::numeric_limits<int>::max() / 2))
    return fail(state, "%s: blob set too large", routine);
  void* vec = _newVecAlign(state, t::Blob, nBlobs, static_cast<int>(cap), 0);
  if (!vec) return nullptr;
  Blob* blobs = vecData<Blob>(vec);
  for (int b = 0; b < nBlobs; ++b) {
    // The inverted box lets the first run set all four bounds; since every blob has at least its
    // root run, none keeps these values.
    blobs[b] = Blob{nullptr, b, 0, Box2i{{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()},
                                         {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()}},
                    0, 0};
  }
  std::vector<int> runsPerBlob(static_cast<size_t>(nBlobs), 0), edgesPerBlob(static_cast<size_t>(nBlobs), 0);
  for (int k = 0; k < rr.rows(); ++k) {
    const int row = rr.first + k;
    for (int i = rr.off[k]; i < rr.off[k + 1]; ++i) {
      Blob& b = blobs[blobOf[i]];
      const BlobSlice& r = rr.runs[i];
      b.area += r.end - r.start;
      b.box.min.x = std::min(b.box.min.x, row);
      b.box.max.x = std::max(b.box.max.x, row + 1);
      b.box.min.y = std::min(b.box.min.y, r.start);
      b.box.max.y = std::max(b.box.max.y, r.end);
      ++runsPerBlob[blobOf[i]];
      edgesPerBlob[blobOf[i]] += edges[i];
    }
  }
  // Runs joined by n − 1 links form a tree, and each link beyond that closes a loop round one
  // hole. A 3 × 3 ring has 4 runs and 4 links: 4 − 4 + 1 = 1.
  for (int b = 0; b < nBlobs; ++b) blobs[b].holes = edgesPerBlob[b] - runsPerBlob[b] + 1;

  // Strips of each blob in creation order, laid out blob after blob in the tail.
  std::vector<int> stripsOfBlob(static_cast<size_t>(nBlobs) + 1, 0);
  // A strip's runs are all connected, so its first run tells which blob it belongs to. Counting
  // and summing then groups the strips by blob while keeping their creation order.
  for (int s = 0; s < nStrips; ++s) ++stripsOfBlob[blobOf[stripFirstRun[s]] + 1];
  for (int b = 0; b < nBlobs; ++b) stripsOfBlob[b + 1] += stripsOfBlob[b];
  std::vector<int> order(static_cast<size_t>(nStrips));
  {
    std::vector<int> pos(stripsOfBlob.begin(), stripsOfBlob.end() - 1);
    for (int s = 0; s < nStrips; ++s) order[pos[blobOf[stripFirstRun[s]]]++] = s;
  }
  char* tailStart = reinterpret_cast<char*>(blobs + nBlobs);
  std::vector<BlobStrip*> stripPtr(static_cast<size_t>(nStrips));
  char* p = tailStart;
  for (int o = 0; o < nStrips; ++o) {
    const int s = order[o];
    auto* st = reinterpret_cast<BlobStrip*>(p);
    p += kStripBytes;
    st->next = nullptr;
    st->row = 0;
    st->count = 0;
    st->runs = reinterpret_cast<BlobSlice*>(p);
    // Room for the strip's runs follows its header directly. Summed over the strips this uses
    // exactly the tail size computed above, as each run is in one strip.
    p += sizeof(BlobSlice) * static_cast<size_t>(stripCount[s]);
    stripPtr[s] = st;
  }
  for (int k = 0; k < rr.rows(); ++k) {
    const int row = rr.first + k;
    for (int i = rr.off[k]; i < rr.off[k + 1]; ++i) {
      BlobStrip* st = stripPtr[stripOf[i]];
      // Rows are visited in ascending order and a strip skips none, so run k of the strip lands in
      // row st->row + k, as forEachRun assumes.
      if (st->count == 0) st->row = row;
      st->runs[st->count++] = rr.runs[i];
    }
  }
  for (int b = 0; b < nBlobs; ++b) {
    const int s0 = stripsOfBlob[b], s1 = stripsOfBlob[b + 1];
    if (s0 == s1) continue;
    blobs[b].strips = stripPtr[order[s0]];
    // The last strip links back to the first; a lone strip links to itself. The ring is entered at
    // the strip holding the blob's first run.
    for (int o = s0; o < s1; ++o) stripPtr[order[o]]->next = stripPtr[order[o + 1 < s1 ? o + 1 : s0]];
  }
  return vec;
}

// The runs of grey values in [lo, hi] of one image row (lo ≤ hi), appended to out.
void rowRunsPlain(const uint8_t* p, int from, int cols, int lo, int hi, bool inRun, int start,
                  std::vector<BlobSlice>& out) {
  // from, inRun and start let a caller that has scanned the row's beginning hand over a run still
  // open at that point.
  for (int c = from; c < cols; ++c) {
    const bool in = p[c] >= lo && p[c] <= hi;
    if (in == inRun) continue;
    if (in)
      start = c;
    else
      out.push_back(BlobSlice{start, c});
    inRun = in;
  }
  if (inRun) out.push_back(BlobSlice{start, cols});
}

#if KRAVIK_BLOBS_X86
// The same, 32 pixels at a time: the changes between in and out are the set bits of the
// mask against itself shifted by one pixel.
__attribute__((target("avx2"))) void rowRunsAvx2(const uint8_t* p, int cols, int lo, int hi,
                                                std::vector<BlobSlice>& out) {
  // The bounds must lie in 0 … 255 to survive the cast to a byte; _imageBlobs clamps them, and
  // imageRuns skips the scan when lo exceeds hi.
  const __m256i vlo = _mm256_set1_epi8(static_cast<char>(lo)), vhi = _mm256_set1_epi8(static_cast<char>(hi));
  bool inRun = false;
  int start = 0, c = 0;
  for (; c + 32 <= cols; c += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + c));
    // AVX2 has no unsigned byte comparison, so v >= lo is tested as max(v, lo) == v, and the upper
    // bound likewise with min.
    const __m256i in = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_max_epu8(v, vlo), v),
                                        _mm256_cmpeq_epi8(_mm256_min_epu8(v, vhi), v));
    const uint32_t m = static_cast<uint32_t>(_mm256_movemask_epi8(in));
    // A block lying wholly inside or wholly outside the current run holds no change.
    if (m == (inRun ? 0xFFFFFFFFu : 0u)) continue;
    // Bit 0 is compared with the state left by the previous block. Starting outside, m = 00111000
    // shifted is 01110000 and their difference 01001000: bits 3 and 6, the run [3, 6).
    for (uint32_t t = m ^ ((m << 1) | (inRun ? 1u : 0u)); t; t &= t - 1) {
      const int at = c + __builtin_ctz(t);
      if (!inRun)
        start = at;
      else
        out.push_back(BlobSlice{start, at});
      inRun = !inRun;
    }
  }
  rowRunsPlain(p, c, cols, lo, hi, inRun, start, out);
}
#endif

void rowRuns(const uint8_t* p, int cols, int lo, int hi, std::vector<BlobSlice>& out) {
#if KRAVIK_BLOBS_X86
  // The CPU is queried once; initialisation of a local static is thread-safe, which matters
  // because the bands call this concurrently.
  static const bool avx2 = __builtin_cpu_supports("avx2") != 0;
  if (avx2) return rowRunsAvx2(p, cols, lo, hi, out);
#endif
  rowRunsPlain(p, 0, cols, lo, hi, false, 0, out);
}

// The runs of every row of an image in [lo, hi]; large images in row bands on several
// threads, joined in row order.
void imageRuns(const void* image, int lo, int hi, RunRows& rr, std::vector<BlobSlice>& tmp) {
  const int rows = arrRows(image), cols = arrCols(image);
  // One sixteenth of the pixel count stands for the work, so the threshold of 2^15 is reached at
  // 524288 pixels, for example 512 rows of 1024.
  bandedRows(rr, 0, rows, static_cast<size_t>(rows) * static_cast<size_t>(cols) / 16, tmp,
             [&](int r, std::vector<BlobSlice>& runs, std::vector<BlobSlice>&) {
               // With an empty grey range the rows are still produced, just without runs.
               if (lo <= hi) rowRuns(matrRow<uint8_t>(image, r), cols, lo, hi, runs);
             });
}

bool checkConnectivity(ArrState state, int connectivity, const char* routine) {
  if (connectivity == 4 || connectivity == 8) return true;
  fail(state, "%s: connectivity must be 4 or 8, not %d", routine, connectivity);
  return false;
}

void* morph(ArrState state, void* blobs, int n, int connectivity, BlobSpace* space, bool dilate,
            const char* routine) {
  detail::Trace trace(state, routine);
  if (!detail::checkState(state)) return nullptr;
  if (!detail::checkVec(state, blobs, t::Blob, routine)) return nullptr;
  if (!checkConnectivity(state, connectivity, routine)) return nullptr;
  if (n < 0) return fail(state, "%s: negative count %d", routine, n);
  BlobWork* w = workOf(state, space, routine);
  if (!w) return nullptr;
  try {
    if (!collectRuns(blobs, w->a, w->tmp)) return fail(state, "%s: blob set too large", routine);
    // A dilation step adds two rows, so the final height is known, and can be refused, before any
    // work is done.
    if (dilate && static_cast<int64_t>(w->a.rows()) + 2 * static_cast<int64_t>(n) > (int64_t(1) << 26))
      return fail(state, "%s: result too large", routine);
    for (int i = 0; i < n; ++i) {
      // An empty set cannot change any more, so large counts end early.
      if (w->a.runs.empty()) break;
      if (dilate)
        dilateStep(w->a, w->b, connectivity, w->tmp);
      else
        erodeStep(w->a, w->b, connectivity, w->tmp);
      // The step's result becomes the next step's input without copying, and a holds the final set
      // whatever the count. With n = 0 the set is merely merged and labelled again.
      std::swap(w->a, w->b);
    }
    return labelRuns(state, w->a, connectivity, *w, routine);
  } catch (const std::bad_alloc&) {
    return fail(state, "%s: out of memory", routine);
  }
}

// Collects the polygons of an "XYf" vector or an "arr" vector of them; false for anything else.
bool polygonList(const void* polygons, std::vector<const void*>& out) {
  if (!isVec(polygons)) return false;
  if (arrType(polygons) == t::XYf) {
    // The order in the list matters to _polygonBlob: the first polygon is filled and the others
    // are taken away from it.
    out.push_back(polygons);
    return true;
  }
  if (arrType(polygons) != t::arr) return false;
  void* const* items = vecData<void*>(polygons);
  for (int i = 0; i < vecLen(polygons); ++i) {
    if (!isVec(items[i]) || arrType(items[i]) != t::XYf) return false;
    out.push_back(items[i]);
  }
  return true;
}

}  // namespace

void* detail::labelRowRuns(ArrState state, int firstRow, std::vector<int>& off, std::vector<BlobSlice>& runs,
                           int connectivity, BlobSpace* space, const char* routine) {
  // The caller supplies offsets that start at 0 with one entry per row end, and runs that are
  // sorted and do not touch within a row; neither is checked here.
  if (!checkConnectivity(state, connectivity, routine)) return nullptr;
  BlobWork* w = workOf(state, space, routine);
  if (!w) return nullptr;
  w->a.first = firstRow;
  // Swapping lends the caller's buffers to the blob space without copying. labelRuns only reads
  // them, and the swaps after the try block hand them back on failure as well, which is why the
  // handler does not return directly.
  std::swap(w->a.off, off);
  std::swap(w->a.runs, runs);
  void* result = nullptr;
  try {
    result = labelRuns(state, w->a, connectivity, *w, routine);
  } catch (const std::bad_alloc&) {
    result = fail(state, "%s: out of memory", routine);
  }
  std::swap(w->a.off, off);
  std::swap(w->a.runs, runs);
  return result;
}

bool detail::collectRowRuns(const void* blobs, int& firstRow, std::vector<int>& off, std::vector<BlobSlice>& runs) {
  // Uses local buffers, so no blob space is needed; the outputs are replaced on success and left
  // untouched when the set is too large.
  RunRows rr;
  std::vector<BlobSlice> tmp;
  if (!collectRuns(blobs, rr, tmp)) return false;
  firstRow = rr.first;
  off = std::move(rr.off);
  runs = std::move(rr.runs);
  return true;
}

void* _polygonBlob(ArrState state, void* polygons, BlobSpace* space) {
  const char* routine = "_polygonBlob";
  detail::Trace trace(state, routine);
  if (!detail::checkState(state)) return nullptr;
  std::vector<const void*> list;
  if (!polygonList(polygons, list)) return fail(state, "%s: expected an XYf polygon or an arr vector of them", routine);
  BlobWork* w = workOf(state, space, routine);
  if (!w) return nullptr;
  constexpr double kLimit = 1 << 24;
  try {
    // The limits start inverted, so a list without a single point leaves xmin > xmax and yields an
    // empty blob vector.
    double xmin = kLimit, xmax = -kLimit;
    for (const void* p : list) {
      const XYf* v = vecData<XYf>(p);
      for (int i = 0; i < vecLen(p); ++i) {
        if (!std::isfinite(v[i].x) || !std::isfinite(v[i].y) || std::fabs(v[i].x) > kLimit ||
            std::fabs(v[i].y) > kLimit)
          return fail(state, "%s: polygon coordinate out of range", routine);
        xmin = std::min<double>(xmin, v[i].x);
        xmax = std::max<double>(xmax, v[i].x);
      }
    }
    RunRows& rr = w->a;
    if (xmin > xmax) {
      rr.clear(0);
      return labelRuns(state, rr, 8, *w, routine);
    }
    // A row belongs to the polygon when its centre line r satisfies xmin <= r < xmax: a span from
    // 0.5 to 3 covers rows 1 and 2.
    const int r0 = static_cast<int>(std::ceil(xmin));
    const int r1 = static_cast<int>(std::ceil(xmax));  // rows r0 … r1 − 1
    if (static_cast<int64_t>(r1) - r0 > (int64_t(1) << 24)) return fail(state, "%s: polygon too large", routine);
    // Crossings of every edge with the pixel rows it spans (x0 <= r < x1).
    auto& cr = w->crossings;
    cr.clear();
    for (size_t q = 0; q < list.size(); ++q) {
      const XYf* v = vecData<XYf>(list[q]);
      const int n = vecLen(list[q]);
      if (n < 3) continue;
      for (int i = 0; i < n; ++i) {
        XYf a = v[i], b = v[(i + 1) % n];
        // An edge within one row crosses no centre line, and its slope would divide by zero.
        if (a.x == b.x) continue;
        // Running edges from smaller to larger x makes an edge shared by two polygons give
        // identical crossings in both, whichever way each is drawn, so neighbours neither overlap
        // nor leave a gap.
        if (a.x > b.x) std::swap(a, b);
        const double slope = (static_cast<double>(b.y) - a.y) / (static_cast<double>(b.x) - a.x);
        // The half-open span makes the number of crossings per polygon and row even, also at
        // vertices lying on a row. The edge from (0.5, 2) to (3, 7) has slope 2 and crosses row 1
        // at column 3 and row 2 at column 5.
        for (int r = static_cast<int>(std::ceil(a.x)); r < b.x; ++r)
          cr.emplace_back(r, static_cast<int>(q), a.y + (r - static_cast<double>(a.x)) * slope);
      }
    }
    // Tuple order is row, polygon, column, so the loop below can consume the list in one pass and
    // pair neighbouring entries.
    std::sort(cr.begin(), cr.end());
    // each polygon by the even-odd rule; the first less every later one
    std::vector<BlobSlice>& holes = w->tmp;
    rr.clear(r0);
    size_t c = 0;
    for (int r = r0; r < r1; ++r) {
      const size_t rowStart = rr.runs.size();
      holes.clear();
      while (c < cr.size() && std::get<0>(cr[c]) == r) {
        const int q = std::get<1>(cr[c]);
        size_t e = c;
        while (e < cr.size() && std::get<0>(cr[e]) == r && std::get<1>(cr[e]) == q) ++e;
        for (size_t k = c; k + 1 < e; k += 2) {
          // Columns follow the same half-open rule as rows: crossings at 2.3 and 5.0 give [3, 5).
          // A pair with no column centre between its crossings is dropped.
          const auto s = static_cast<int32_t>(std::ceil(std::get<2>(cr[k])));
          const auto t = static_cast<int32_t>(std::ceil(std::get<2>(cr[k + 1])));
          if (s >= t) continue;
          if (q == 0)
            pushMerged(rr.runs, rowStart, s, t);
          else
            holes.push_back(BlobSlice{s, t});
        }
        c = e;
      }
      if (!holes.empty() && rr.runs.size() > rowStart) {
        // Holes are gathered polygon by polygon, so their starts can be out of order across
        // polygons, while subtractRuns needs them ascending.
        std::sort(holes.begin(), holes.end(), [](const BlobSlice& x, const BlobSlice& y) { return x.start < y.start; });
        subtractRuns(rr.runs, rowStart, holes);
      }
      // Closes the row even when it is empty, since a row's number follows from its position in
      // the offsets.
      rr.endRow();
    }
    return labelRuns(state, rr, 8, *w, routine);
  } catch (const std::bad_alloc&) {
    return fail(state, "%s: out of memory", routine);
  }
}

void* _imageBlobs(ArrState state, const void* image, int lo, int hi, int connectivity, BlobSpace* space) {
  const char* routine = "_imageBlobs";
  detail::Trace trace(state, routine);
  if (!detail::checkState(state)) return nullptr;
  if (!detail::checkMatr(state, image, t::uint8, routine)) return nullptr;
  if (!checkConnectivity(state, connectivity, routine)) return nullptr;
  BlobWork* w = workOf(state, space, routine);
  if (!w) return nullptr;
  try {
    RunRows& rr = w->a;
    // Clamping changes no result for 8-bit pixels: −5 to 300 becomes 0 to 255. A range wholly
    // outside, such as 300 to 400, becomes 300 to 255 and finds nothing.
    imageRuns(image, std::max(lo, 0), std::min(hi, 255), rr, w->tmp);
    return labelRuns(state, rr, connectivity, *w, routine);
  } catch (const std::bad_alloc&) {
    return fail(state, "%s: out of memory", routine);
  }
}

void* _dilateBlobs(ArrState state, void* blobs, int n, int connectivity, BlobSpace* space) {
  return morph(state, blobs, n, connectivity, space, true, "_dilateBlobs");
}

void* _erodeBlobs(ArrState state, void* blobs, int n, int connectivity, BlobSpace* space) {
  return morph(state, blobs, n, connectivity, space, false, "_erodeBlobs");
}

void _deleteBlobs(ArrState state, void* blobs) {
  if (!blobs) return;
  detail::Trace trace(state, "_deleteBlobs");
  if (!detail::checkVec(state, blobs, t::Blob, "_deleteBlobs")) return;
  // In vectors made by labelRuns the strips and runs share the blobs' allocation, so pointers to
  // them end with the vector.
  _delArr(state, blobs);
}

int64_t blobSetPixelCount(const void* blobs) {
  if (!isVec(blobs) || arrType(blobs) != t::Blob) return 0;
  int64_t n = 0;
  // Sums the blobs' runs without merging them, so a pixel covered by two blobs counts twice.
  forEachRun(blobs, [&](int, const BlobSlice& r) { n += std::max(0, r.end - r.start); });
  return n;
}

}  // namespace kravik
