#include "platform/kravik/KravikBlobScan.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "platform/kravik/KravikBlobSets.h"
#include "platform/kravik/KravikInternal.h"

namespace kravik {

using detail::fail;

// ---- rescan ---------------------------------------------------------------------------------

int _initBlobRescan(ArrState state, const void* blobs, BlobRescan* rescan, Box2i* box) {
  const char* routine = "_initBlobRescan";
  detail::Trace trace(state, routine);
  if (!detail::checkState(state)) return 0;
  if (!rescan || !box) return fail(state, "%s: no rescan state", routine), 0;
  if (!detail::checkVec(state, blobs, t::Blob, routine)) return 0;
  try {
    if (!detail::collectRowRuns(blobs, rescan->firstRow, rescan->off, rescan->runs))
      return fail(state, "%s: blob set too large", routine), 0;
  } catch (const std::bad_alloc&) {
    return fail(state, "%s: out of memory", routine), 0;
  }
  const int rows = static_cast<int>(rescan->off.size()) - 1;
  rescan->rowEnd = rescan->firstRow + rows;
  rescan->row = rescan->firstRow;
  if (rescan->runs.empty()) {
    *box = Box2i{{0, 0}, {0, 0}};
    rescan->rowEnd = rescan->firstRow;
    return 1;
  }
  int c0 = std::numeric_limits<int>::max(), c1 = std::numeric_limits<int>::min();
  for (const BlobSlice& r : rescan->runs) c0 = std::min(c0, r.start), c1 = std::max(c1, r.end);
  *box = Box2i{{rescan->firstRow, c0}, {rescan->rowEnd, c1}};
  return 1;
}

int _blobRescanRow(ArrState state, BlobSlice* buffer, BlobRescan* rescan) {
  const char* routine = "_blobRescanRow";
  if (!rescan || !buffer) return fail(state, "%s: no rescan state or buffer", routine), -1;
  if (rescan->row >= rescan->rowEnd) return fail(state, "%s: past the last row", routine), -1;
  const int k = rescan->row - rescan->firstRow;
  const int b = rescan->off[static_cast<size_t>(k)], e = rescan->off[static_cast<size_t>(k) + 1];
  if (e > b) std::memcpy(buffer, rescan->runs.data() + b, sizeof(BlobSlice) * static_cast<size_t>(e - b));
  ++rescan->row;
  return e - b;
}

void _endBlobRescan(ArrState, BlobRescan* rescan) {
  if (!rescan) return;
  rescan->off.clear();
  rescan->runs.clear();
  rescan->row = rescan->rowEnd = rescan->firstRow = 0;
}

// ---- scan -----------------------------------------------------------------------------------

void* _initBlobScan(ArrState state, int firstRow, int columns, int rowHint, int connectivity, int flags,
                    BlobScan* scan, BlobSpace* space) {
  const char* routine = "_initBlobScan";
  detail::Trace trace(state, routine);
  if (!detail::checkState(state)) return nullptr;
  if (!scan) return fail(state, "%s: no scan state", routine);
  if (columns < 0) return fail(state, "%s: negative column count %d", routine, columns);
  if (connectivity != 4 && connectivity != 8)
    return fail(state, "%s: connectivity must be 4 or 8, not %d", routine, connectivity);
  if (flags != 0) return fail(state, "%s: unknown flags %d", routine, flags);
  if (!space || !space->work()) return fail(state, "%s: blob space not initialised", routine);
  scan->firstRow = scan->row = firstRow;
  scan->columns = columns;
  scan->connectivity = connectivity;
  scan->space = space;
  scan->off.assign(1, 0);
  scan->runs.clear();
  try {
    if (rowHint > 0) scan->off.reserve(static_cast<size_t>(rowHint) + 1);
  } catch (const std::bad_alloc&) {
    return fail(state, "%s: out of memory", routine);
  }
  // a row of c columns holds at most (c + 1) / 2 runs
  scan->current = _newVecAlign(state, t::BlobSlice, 0, columns / 2 + 1, 0);
  return scan->current;
}

void* _blobScanRow(ArrState state, BlobScan* scan) {
  const char* routine = "_blobScanRow";
  if (!scan || !scan->current) return fail(state, "%s: scan not started", routine);
  void* v = scan->current;
  const int n = vecLen(v);
  if (n < 0 || n > vecCap(v)) return fail(state, "%s: run count %d beyond the buffer", routine, n);
  const BlobSlice* r = vecData<BlobSlice>(v);
  int last = std::numeric_limits<int>::min();
  try {
    for (int i = 0; i < n; ++i) {
      if (r[i].start >= r[i].end || r[i].start < 0 || r[i].end > scan->columns || r[i].start < last)
        return fail(state, "%s: run %d of row %d is out of order or out of range", routine, i, scan->row);
      last = r[i].end;
      scan->runs.push_back(r[i]);
    }
    scan->off.push_back(static_cast<int>(scan->runs.size()));
  } catch (const std::bad_alloc&) {
    return fail(state, "%s: out of memory", routine);
  }
  ++scan->row;
  setVecLen(v, 0);
  return v;
}

void* _endBlobScan(ArrState state, BlobScan* scan) {
  const char* routine = "_endBlobScan";
  detail::Trace trace(state, routine);
  if (!scan || !scan->space) return fail(state, "%s: scan not started", routine);
  void* blobs = detail::labelRowRuns(state, scan->firstRow, scan->off, scan->runs, scan->connectivity, scan->space,
                                     routine);
  scan->off.assign(1, 0);
  scan->runs.clear();
  scan->current = nullptr;
  return blobs;
}

// ---- contours -------------------------------------------------------------------------------

namespace {

// One blob's runs row by row (rows r0 … r1 − 1, each row's runs sorted), to look pixels up.
struct BlobRows {
  int r0 = 0, r1 = 0;
  std::vector<int> off;  // off[k] … off[k + 1] − 1 index the runs of row r0 + k
  std::vector<BlobSlice> runs;
  std::vector<int> fill;
  mutable std::vector<int> hint;  // see RowsView

  bool set(const Blob& b) {
    if (!b.strips || b.box.max.x <= b.box.min.x || b.box.max.y <= b.box.min.y) return false;
    r0 = b.box.min.x, r1 = b.box.max.x;
    const size_t rows = static_cast<size_t>(r1 - r0);
    off.assign(rows + 1, 0);
    size_t total = 0;
    bool inside = true;  // every run in the blob's box
    forEach(b, [&](int r, const BlobSlice& run) {
      if (r < r0 || r >= r1 || run.start < b.box.min.y || run.end > b.box.max.y) {
        inside = false;
        return;
      }
      ++off[static_cast<size_t>(r - r0) + 1], ++total;
    });
    if (!inside) return false;
    for (size_t k = 0; k < rows; ++k) off[k + 1] += off[k];
    runs.resize(total);
    fill.assign(off.begin(), off.end() - 1);
    forEach(b, [&](int r, const BlobSlice& run) { runs[static_cast<size_t>(fill[static_cast<size_t>(r - r0)]++)] = run; });
    hint.assign(off.begin(), off.end() - 1);
    for (size_t k = 0; k < rows; ++k)
      if (off[k + 1] - off[k] > 1)
        std::sort(runs.begin() + off[k], runs.begin() + off[k + 1],
                  [](const BlobSlice& x, const BlobSlice& y) { return x.start < y.start; });
    return true;
  }
  template <class F>
  static void forEach(const Blob& b, F&& f) {
    const BlobStrip* s = b.strips;
    do {
      for (int k = 0; k < s->count; ++k) f(s->row + k, s->runs[k]);
      s = s->next;
    } while (s && s != b.strips);
  }
  bool at(int r, int c) const;
};

// A blob's boundary loops along pixel edges in image corner coordinates (corner (r, c) is the
// point (r − 0.5, c − 0.5)); `starts` holds each loop's first index and, at the end, the
// points' count.
struct Loops {
  std::vector<XYi> points;
  std::vector<size_t> starts;
  size_t count() const { return starts.empty() ? 0 : starts.size() - 1; }
  size_t size(size_t k) const { return starts[k + 1] - starts[k]; }
  const XYi* loop(size_t k) const { return points.data() + starts[k]; }
};

// A light view of BlobRows for the tracing loop; pair(r, c) has bit 0 set when pixel
// (r, c − 1) is the blob's, bit 1 when pixel (r, c) is.
struct RowsView {
  int r0, r1;
  const int* off;
  const BlobSlice* runs;
  int* hint;  // per row with many runs, the run last looked at
  explicit RowsView(const BlobRows& b)
      : r0(b.r0), r1(b.r1), off(b.off.data()), runs(b.runs.data()), hint(b.hint.data()) {}
  int pair(int r, int c) const {
    if (r < r0 || r >= r1) return 0;
    const size_t k = static_cast<size_t>(r - r0);
    int bits = 0;
    int i = off[k];
    const int e = off[k + 1];
    if (e - i > 8) {
      // many runs: the first that ends at c or later (ends rise with starts); a loop moves a
      // step at a time, so mostly the one found before
      const int b = i;
      i = hint[k];
      if (!(i >= b && i < e && runs[i].end >= c && (i == b || runs[i - 1].end < c))) {
        i = static_cast<int>(std::lower_bound(runs + b, runs + e, c, [](const BlobSlice& u, int col) { return u.end < col; }) - runs);
        hint[k] = i;
      }
    }
    for (; i < e; ++i) {
      const BlobSlice& u = runs[i];
      if (u.end < c) continue;
      if (u.start < c && c - 1 < u.end) bits |= 1;
      if (u.start <= c && c < u.end) bits |= 2;
      if (u.end > c) break;
    }
    return bits;
  }
};

bool BlobRows::at(int r, int c) const { return (RowsView(*this).pair(r, c) & 2) != 0; }

// Follows one loop from corner (r, c) leaving in direction (dr, dc), the blob on the right
// (clockwise around its pixels on screen), 8-connected: where two pixels touch only
// diagonally the loop turns left, keeping them in one contour.  Appends the corner of every
// step, or with !everyStep only those where the direction changes.  Each westward step along
// the top of a background pixel whose `holeStarts` entry exists marks that entry.  False for a
// loop that does not close (damaged runs).
bool FollowLoop(const RowsView px, int r, int c, int dr, int dc, bool everyStep, std::vector<XYi>& pts,
                const std::vector<XYi>* holeStarts, std::vector<uint8_t>* seen, size_t stepLimit) {
  const int sr = r, sc = c, sdr = dr, sdc = dc;
  const size_t first = pts.size();
  int pdr = 0, pdc = 0;
  for (size_t steps = 0;; ++steps) {
    if (steps > stepLimit) return false;
    if (everyStep || dr != pdr || dc != pdc) pts.push_back(XYi{r, c});
    if (dc < 0 && holeStarts) {
      const XYi key{r, c - 1};
      auto it = std::lower_bound(holeStarts->begin(), holeStarts->end(), key,
                                 [](const XYi& a, const XYi& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
      if (it != holeStarts->end() && it->x == key.x && it->y == key.y) (*seen)[static_cast<size_t>(it - holeStarts->begin())] = 1;
    }
    pdr = dr, pdc = dc;
    r += dr, c += dc;
    // the pixels around corner (r, c) and the edges that leave it
    const int above = px.pair(r - 1, c), below = px.pair(r, c);
    const bool tl = above & 1, tr = above & 2, bl = below & 1, br = below & 2;
    auto leaves = [&](int a, int b) {
      if (a == 0) return b > 0 ? br && !tr : tl && !bl;  // east along the top of br, west along the bottom of tl
      return a > 0 ? bl && !br : tr && !tl;             // south along the right of bl, north along the left of tr
    };
    // the left turn of (dr, dc) is (−dc, dr), the right turn (dc, −dr)
    if (leaves(-pdc, pdr))
      dr = -pdc, dc = pdr;
    else if (!leaves(pdr, pdc)) {
      if (!leaves(pdc, -pdr)) return false;
      dr = pdc, dc = -pdr;
    }
    if (r == sr && c == sc && dr == sdr && dc == sdc) break;
  }
  // the start corner may lie on a straight run when the loop closes along it
  if (!everyStep && pts.size() - first > 2) {
    const XYi& a = pts.back();
    const XYi& b = pts[first];
    const XYi& c2 = pts[first + 1];
    if ((a.x == b.x && b.x == c2.x) || (a.y == b.y && b.y == c2.y)) pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(first));
  }
  return true;
}

Loops& LoopScratch() {
  thread_local Loops loops;
  return loops;
}

// The loops of contours 0 … last of the blob: the outer loop from the top-left corner of its
// first pixel eastwards; hole loops in raster order of their first background pixel, each
// from that pixel's top-right corner westwards.
bool ContourLoops(ArrState state, const Blob* blob, int last, bool everyStep, Loops& loops, const char* routine) {
  if (!blob) return fail(state, "%s: no blob", routine), false;
  if (last < 0 || last > blob->holes) return fail(state, "%s: no contour %d", routine, last), false;
  struct Scratch {
    BlobRows px;
    std::vector<XYi> holeStarts;
    std::vector<uint8_t> seen;
  };
  thread_local Scratch scratch;
  BlobRows& px = scratch.px;
  std::vector<XYi>& holeStarts = scratch.holeStarts;
  std::vector<uint8_t>& seen = scratch.seen;
  loops.points.clear();
  loops.starts.clear();
  try {
    if (!px.set(*blob) || px.runs.empty()) return fail(state, "%s: empty blob", routine), false;
    // a loop runs along at most every edge of every pixel
    size_t stepLimit = 4;
    for (const BlobSlice& run : px.runs) stepLimit += 4 * static_cast<size_t>(std::max(0, run.end - run.start));
    // the first background pixel of a hole has the blob above it and to its left
    holeStarts.clear();
    if (last > 0)
      for (int r = px.r0 + 1; r < px.r1; ++r) {
        const size_t k = static_cast<size_t>(r - px.r0);
        for (int i = px.off[k]; i + 1 < px.off[k + 1]; ++i) {
          const int c = px.runs[static_cast<size_t>(i)].end;
          if (px.at(r - 1, c) && !px.at(r, c)) holeStarts.push_back(XYi{r, c});
        }
      }
    seen.assign(holeStarts.size(), 0);
    const std::vector<XYi>* marks = last > 0 ? &holeStarts : nullptr;
    loops.starts.push_back(0);
    const BlobSlice& firstRun = px.runs[static_cast<size_t>(px.off[0])];
    if (!FollowLoop(RowsView(px), px.r0, firstRun.start, 0, 1, everyStep, loops.points, marks, &seen, stepLimit))
      return fail(state, "%s: damaged blob", routine), false;
    for (size_t h = 0; h < holeStarts.size() && static_cast<int>(loops.starts.size()) <= last; ++h) {
      if (seen[h]) continue;
      loops.starts.push_back(loops.points.size());
      seen[h] = 1;
      if (!FollowLoop(RowsView(px), holeStarts[h].x, holeStarts[h].y + 1, 0, -1, everyStep, loops.points, marks, &seen, stepLimit))
        return fail(state, "%s: damaged blob", routine), false;
    }
    loops.starts.push_back(loops.points.size());
  } catch (const std::bad_alloc&) {
    return fail(state, "%s: out of memory", routine), false;
  }
  if (static_cast<int>(loops.count()) <= last) return fail(state, "%s: no contour %d", routine, last), false;
  // traced with the blob on the right; handed out the other way round from the same start,
  // so that outer contours have a positive area and holes a negative one
  for (size_t k = 0; k < loops.count(); ++k)
    std::reverse(loops.points.begin() + static_cast<std::ptrdiff_t>(loops.starts[k] + 1),
                 loops.points.begin() + static_cast<std::ptrdiff_t>(loops.starts[k + 1]));
  return true;
}

// Contour `index` of the blob in image corner coordinates, or false.
bool Contour(ArrState state, const Blob* blob, int index, bool everyStep, std::vector<XYi>& contour,
             const char* routine) {
  Loops& loops = LoopScratch();
  if (!ContourLoops(state, blob, index, everyStep, loops, routine)) return false;
  const size_t k = static_cast<size_t>(index);
  contour.assign(loops.loop(k), loops.loop(k) + loops.size(k));
  return true;
}

}  // namespace

void* _blobContour(ArrState state, const Blob* blob, int index) {
  const char* routine = "_blobContour";
  detail::Trace trace(state, routine);
  if (!detail::checkState(state)) return nullptr;
  std::vector<XYi> c;
  if (!Contour(state, blob, index, false, c, routine)) return nullptr;
  void* v = _newVecAlign(state, t::XYi, static_cast<int>(c.size()), static_cast<int>(c.size()), 0);
  if (v && !c.empty()) std::memcpy(v, c.data(), sizeof(XYi) * c.size());
  return v;
}

void* _blobPolygon(ArrState state, const Blob* blob, int index) {
  const char* routine = "_blobPolygon";
  detail::Trace trace(state, routine);
  if (!detail::checkState(state)) return nullptr;
  std::vector<XYi> c;
  if (!Contour(state, blob, index, true, c, routine)) return nullptr;
  void* v = _newVecAlign(state, t::XYf, static_cast<int>(c.size()), static_cast<int>(c.size()), 0);
  if (!v) return nullptr;
  XYf* p = vecData<XYf>(v);
  for (size_t i = 0; i < c.size(); ++i) p[i] = XYf{c[i].x - 0.5f, c[i].y - 0.5f};
  return v;
}

void* _blobBorderPolygon(ArrState state, const Blob* blob, int index) {
  const char* routine = "_blobBorderPolygon";
  detail::Trace trace(state, routine);
  if (!detail::checkState(state)) return nullptr;
  if (!blob) return fail(state, "%s: no blob", routine);
  std::vector<XYf> chain;
  if (index == 0) {
    if (!blobCentreContour(state, *blob, chain)) return nullptr;
  } else {
    // A hole: its pixel-edge contour, each step turned into the blob pixel on its left
    // (east along the bottom of (r − 1, c), south along the left of (r, c), west along the top
    // of (r, c − 1), north along the right of (r − 1, c − 1)); a pixel met by consecutive steps
    // counts once.
    std::vector<XYi> c;
    if (!Contour(state, blob, index, true, c, routine)) return nullptr;
    chain.reserve(c.size());
    for (size_t i = 0; i < c.size(); ++i) {
      const XYi a = c[i], b = c[(i + 1) % c.size()];
      const XYi px = b.y > a.y   ? XYi{a.x - 1, a.y}
                     : b.x > a.x ? XYi{a.x, a.y}
                     : b.y < a.y ? XYi{a.x, a.y - 1}
                                 : XYi{a.x - 1, a.y - 1};
      const XYf f{static_cast<float>(px.x), static_cast<float>(px.y)};
      if (chain.empty() || chain.back().x != f.x || chain.back().y != f.y) chain.push_back(f);
    }
    while (chain.size() > 1 && chain.back().x == chain.front().x && chain.back().y == chain.front().y)
      chain.pop_back();
  }
  void* v = _newVecAlign(state, t::XYf, static_cast<int>(chain.size()), static_cast<int>(chain.size()), 0);
  if (!v) return nullptr;
  std::copy(chain.begin(), chain.end(), vecData<XYf>(v));
  return v;
}

int _blobPolygons(ArrState state, const Blob* blob, std::vector<XYf>& points, std::vector<int>& starts) {
  const char* routine = "_blobPolygons";
  detail::Trace trace(state, routine);
  if (!detail::checkState(state)) return 0;
  if (!blob) return fail(state, "%s: no blob", routine), 0;
  Loops& loops = LoopScratch();
  if (!ContourLoops(state, blob, blob->holes, true, loops, routine)) return 0;
  try {
    const size_t total = points.size() + loops.points.size();
    if (total > static_cast<size_t>(std::numeric_limits<int>::max()))
      return fail(state, "%s: contours too long", routine), 0;
    if (total > points.capacity()) points.reserve(std::max(total, 2 * points.capacity()));
    for (size_t k = 0; k < loops.count(); ++k) {
      starts.push_back(static_cast<int>(points.size()));
      const XYi* p = loops.loop(k);
      for (size_t i = 0, n = loops.size(k); i < n; ++i)
        points.push_back(XYf{static_cast<float>(p[i].x) - 0.5f, static_cast<float>(p[i].y) - 0.5f});
    }
  } catch (const std::bad_alloc&) {
    return fail(state, "%s: out of memory", routine), 0;
  }
  return 1;
}

void* _blobToVec(ArrState state, const Blob* blob) {
  const char* routine = "_blobToVec";
  if (!detail::checkState(state)) return nullptr;
  if (!blob) return fail(state, "%s: no blob", routine);
  void* v = _newVecAlign(state, t::Blob, 1, 1, 0);
  if (v) *vecData<Blob>(v) = *blob;
  return v;
}

}  // namespace kravik
