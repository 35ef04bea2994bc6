#include "platform/kravik/KravikBlobScan.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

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

// One blob's pixels in a mask with a one-pixel border; mask (i, j) is pixel
// (origin.x + i, origin.y + j).
struct BlobMask {
  XYi origin{0, 0};
  int rows = 0, cols = 0;
  std::vector<uint8_t>& px = Scratch();
  static std::vector<uint8_t>& Scratch() {
    thread_local std::vector<uint8_t> buffer;
    return buffer;
  }
  bool at(int i, int j) const {
    return i >= 0 && j >= 0 && i < rows && j < cols && px[static_cast<size_t>(i) * cols + j] != 0;
  }
};

bool FillMask(const Blob& b, BlobMask& m) {
  if (!b.strips || b.box.max.x <= b.box.min.x || b.box.max.y <= b.box.min.y) return false;
  m.origin = {b.box.min.x - 1, b.box.min.y - 1};
  m.rows = b.box.max.x - b.box.min.x + 2;
  m.cols = b.box.max.y - b.box.min.y + 2;
  m.px.assign(static_cast<size_t>(m.rows) * m.cols, 0);  // (the mask's buffer is reused)
  const BlobStrip* s = b.strips;
  do {
    for (int k = 0; k < s->count; ++k) {
      const int i = s->row + k - m.origin.x;
      const BlobSlice& r = s->runs[k];
      std::memset(&m.px[static_cast<size_t>(i) * m.cols + (r.start - m.origin.y)], 1,
                  static_cast<size_t>(r.end - r.start));
    }
    s = s->next;
  } while (s && s != b.strips);
  return true;
}

// The boundary loops of the mask's pixels along pixel edges (corner (i, j) of the mask is the
// point (i − 0.5, j − 0.5)), 8-connected foreground: at a corner where two pixels touch only
// diagonally the loop turns left, keeping them in one contour.  Each loop as its corners
// (direction changes only), starting at its first corner in raster order.
std::vector<std::vector<XYi>> TraceLoops(const BlobMask& m, bool everyStep, size_t maxLoops) {
  // directed edges clockwise around each pixel (rows down, columns right); a corner has at
  // most two outgoing edges
  struct Edge {
    int from, to;  // corner ids i * (cols + 1) + j
    int8_t dr, dc;
    bool used;
  };
  const int W = m.cols + 1;
  // scratch kept per thread: blobs come by the thousand
  thread_local std::vector<Edge> edgesScratch;
  thread_local std::vector<int> outScratch;
  std::vector<Edge>& edges = edgesScratch;
  std::vector<int>& out = outScratch;
  edges.clear();
  out.assign(static_cast<size_t>(m.rows + 1) * W * 2, -1);
  auto add = [&](int r0, int c0, int r1, int c1) {
    const int from = r0 * W + c0;
    edges.push_back({from, r1 * W + c1, static_cast<int8_t>(r1 - r0), static_cast<int8_t>(c1 - c0), false});
    int* slot = &out[static_cast<size_t>(from) * 2];
    slot[slot[0] < 0 ? 0 : 1] = static_cast<int>(edges.size()) - 1;
  };
  // the mask's border is empty, so every foreground pixel has its four neighbours inside
  const uint8_t* px = m.px.data();
  const int C = m.cols;
  for (int i = 1; i + 1 < m.rows; ++i) {
    const uint8_t* row = px + static_cast<size_t>(i) * C;
    for (int j = 1; j + 1 < C; ++j) {
      if (!row[j]) continue;
      if (!row[j - C]) add(i, j, i, j + 1);          // top, east
      if (!row[j + 1]) add(i, j + 1, i + 1, j + 1);  // right, south
      if (!row[j + C]) add(i + 1, j + 1, i + 1, j);  // bottom, west
      if (!row[j - 1]) add(i + 1, j, i, j);          // left, north
    }
  }
  std::vector<std::vector<XYi>> loops;
  // edges were made in raster order of their pixel, so the first unused edge starts a loop
  // at its topmost-leftmost corner
  for (size_t e0 = 0; e0 < edges.size() && loops.size() < maxLoops; ++e0) {
    if (edges[e0].used) continue;
    std::vector<XYi> loop;
    size_t e = e0;
    int pdr = 0, pdc = 0;
    for (;;) {
      Edge& ed = edges[e];
      ed.used = true;
      if (everyStep || ed.dr != pdr || ed.dc != pdc) loop.push_back(XYi{ed.from / W, ed.from % W});
      pdr = ed.dr, pdc = ed.dc;
      const int* slot = &out[static_cast<size_t>(ed.to) * 2];
      size_t next = edges.size();
      int count = 0;
      for (int k = 0; k < 2; ++k) {
        const int c = slot[k];
        if (c < 0 || (edges[static_cast<size_t>(c)].used && static_cast<size_t>(c) != e0)) continue;
        ++count;
        const Edge& cand = edges[static_cast<size_t>(c)];
        // the left turn of (dr, dc) is (-dc, dr)
        if (count == 1 || (cand.dr == -ed.dc && cand.dc == ed.dr)) next = static_cast<size_t>(c);
      }
      if (next == e0 || next == edges.size()) break;
      e = next;
    }
    // the start corner may lie on a straight run when the loop closes along it
    if (!everyStep && loop.size() > 2) {
      const XYi& a = loop.back();
      const XYi& b = loop[0];
      const XYi& c = loop[1];
      if ((a.x == b.x && b.x == c.x) || (a.y == b.y && b.y == c.y)) loop.erase(loop.begin());
    }
    loops.push_back(std::move(loop));
  }
  return loops;
}

double SignedArea(const std::vector<XYi>& p) {
  double a = 0;
  for (size_t i = 0, n = p.size(); i < n; ++i) {
    const XYi& u = p[i];
    const XYi& v = p[(i + 1) % n];
    a += static_cast<double>(u.x) * v.y - static_cast<double>(v.x) * u.y;
  }
  return a / 2;
}

// Contour `index` of the blob in image corner coordinates, or false.
bool Contour(ArrState state, const Blob* blob, int index, bool everyStep, std::vector<XYi>& contour,
             const char* routine) {
  if (!blob) return fail(state, "%s: no blob", routine), false;
  if (index < 0 || index > blob->holes) return fail(state, "%s: no contour %d", routine, index), false;
  BlobMask m;
  if (!FillMask(*blob, m)) return fail(state, "%s: empty blob", routine), false;
  std::vector<std::vector<XYi>> loops;
  try {
    // the outer loop comes first: contour 0 needs no more
    loops = TraceLoops(m, everyStep, index == 0 ? 1 : static_cast<size_t>(-1));
  } catch (const std::bad_alloc&) {
    return fail(state, "%s: out of memory", routine), false;
  }
  // the outer loop is the first one (it starts at the blob's first pixel) and has the
  // largest extent; holes turn the other way
  if (loops.empty()) return fail(state, "%s: empty blob", routine), false;
  const double outerSign = SignedArea(loops[0]) >= 0 ? 1 : -1;
  int found = 0;
  for (size_t k = 0; k < loops.size(); ++k) {
    const bool isOuter = k == 0;
    if (!isOuter && SignedArea(loops[k]) * outerSign > 0) continue;
    if (found == index) {
      contour = std::move(loops[k]);
      for (XYi& p : contour) p = XYi{p.x + m.origin.x, p.y + m.origin.y};
      return true;
    }
    ++found;
  }
  return fail(state, "%s: no contour %d", routine, index), false;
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

void* _blobToVec(ArrState state, const Blob* blob) {
  const char* routine = "_blobToVec";
  if (!detail::checkState(state)) return nullptr;
  if (!blob) return fail(state, "%s: no blob", routine);
  void* v = _newVecAlign(state, t::Blob, 1, 1, 0);
  if (v) *vecData<Blob>(v) = *blob;
  return v;
}

}  // namespace kravik
