/*
 * Turns a polygon region and a grey-level window into labelled blobs, and blobs or region pixels
 * into measurements and overlays. A tool's core runs inside RunWrapped, which scopes the arrays
 * made in the tool's state and turns exceptions and state errors into reported text. ScanRegion
 * builds the region blob and hands it to ScanBlobSet, which walks it row by row, cuts its runs
 * down to the passing pixels and feeds them to the blob scanner. MeasureBlob then works on single
 * blobs. Failures travel upwards as null or false.
 */
#include "tools/blob/BlobUnit.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/ImageStats.h"
#include "platform/kravik/KravikBlobScan.h"
#include "platform/kravik/KravikInternal.h"
#include "platform/kravik/KravikPolygons.h"
#include "platform/kravik/KravikTypes.h"

namespace zyl::blob {

using kravik::Blob;
using kravik::BlobSlice;

bool RunWrapped(TVisualCheckerTool& tool, void* image, const TWrapperOptions& options,
                const std::function<bool(void* image, XYf& marker)>& core) {
  if (!IsMatrixArray(image)) {
    tool.SetStatusText("Bad image pointer");
    return false;
  }
  ArrState state = tool.ArrState;
  // Opens the scope that DeleteUnkept closes at the end. An exception of the core is therefore
  // turned into a report here, as letting it out would skip that clean-up.
  kravik::_newArrChain(state);
  bool result = false;
  XYf marker{0, 0};
  try {
    result = core(image, marker);
  } catch (const std::exception& e) {
    result = false;
    tool.ReportError(std::string("EXCEPTION: ") + e.what());
  }
  // Decided before the state error is looked at: a run that fails only through KravikErrorFails
  // gets no marker. A core that fails without setting the marker point gets it at (0, 0).
  if (!result && options.FailureMarker) {
    if (TOverlay* o = tool.Overlay()) {
      const TItemColor c = tool.OverlayItemColor("Error");
      o->SetVertexStyle(0, c, 1);
      o->SetPen(0, c, 1);
      if (TOverlayPolygon* m = o->AddMarker(marker, 21, c, 4)) {
        m->name = "Error";
        m->SetVisible(tool.OverlayItemVisible("Error"));
      }
    }
  }
  // The message is built before the error is cleared, and clearing it keeps this run's error from
  // showing up in the next one.
  if (const char* err = kravik::_errStr(state)) {
    tool.ReportError(std::string("Kravik ERROR: ") + err);
    kravik::_clearErr(state);
    if (options.KravikErrorFails) result = false;
  }
  DeleteUnkept(state, 1);
  // The tool's results (and its own system) are what dependants may read only after a run
  // that succeeded.
  tool.ReferenceValid = result;
  return result;
}

// The limits are pixel centres, hence the minus one: an image of 480 x 640 clips to 0 … 479 by 0 …
// 639.
void* ClipPolygonToImage(ArrState state, void* polygon, int rows, int cols) {
  return kravik::_clipPolygon2f(state, polygon, 0, 0, static_cast<float>(rows - 1), static_cast<float>(cols - 1));
}

void* NewXYfVec(ArrState state, const XYfArr& points) {
  const int n = static_cast<int>(points.size());
  void* v = kravik::_newVecAlign(state, kravik::t::XYf, n, n, 0);
  if (v && n) std::copy(points.begin(), points.end(), kravik::vecData<XYf>(v));
  return v;
}

XYfArr XYfArrOf(const void* xyfVec) {
  const XYf* p = kravik::vecData<XYf>(xyfVec);
  return XYfArr(p, p + kravik::vecLen(xyfVec));
}

bool VisitRoiPixels(TVisualCheckerTool& tool, ArrState state, const void* image, void* clippedPolygon, int m,
                    bool pixelEdgeOutline, const std::function<void(int value)>& visit) {
  kravik::BlobSpace space;
  if (!kravik::_initBlobSpace(state, &space)) return false;
  // Clipping leaves no area when the polygon misses the image or only touches its border, so this
  // is tested before a blob is made from it.
  if (kravik::_polygonArea2f(state, clippedPolygon) == 0) {
    tool.SetStatusText("ROI outside image");
    return false;
  }
  void* roi = kravik::_polygonBlob(state, clippedPolygon, &space);
  if (!roi) return false;
  if (kravik::vecLen(roi) == 0) {
    tool.SetStatusText("Degenerate ROI");
    return false;
  }
  // The outline drawn and the pixels visited both come from this first blob, so they describe the
  // same region.
  const Blob* first = kravik::vecData<Blob>(roi);
  void* outline = pixelEdgeOutline ? kravik::_blobContour(state, first, 0) : kravik::_blobPolygon(state, first, 0);
  if (!outline) return false;
  if (!pixelEdgeOutline)
    for (int i = 0; i < kravik::vecLen(outline); ++i) {
      XYf& p = kravik::vecData<XYf>(outline)[i];
      p = XYf{p.x * m, p.y * m};
    }
  kravik::_tagArr(state, outline, "ROI");
  tool.AddArrayOverlays(outline, 2, 1, 0, 0, true);
  void* one = kravik::_blobToVec(state, first);
  kravik::BlobRescan rescan;
  Box2i box;
  if (!one || !kravik::_initBlobRescan(state, one, &rescan, &box)) return false;
  // Separate runs in a row need at least one pixel between them, so w columns hold at most (w + 1)
  // / 2 runs. For w = 7 that is 4 runs, and the buffer has 7 / 2 + 2 = 5 entries.
  std::vector<BlobSlice> runs(static_cast<size_t>(std::max(0, box.max.y - box.min.y)) / 2 + 2);
  for (int r = box.min.x; r < box.max.x; ++r) {
    const int n = kravik::_blobRescanRow(state, runs.data(), &rescan);
    if (n < 0) return false;
    // Decimation samples single pixels and does not average: with m = 4, row 5 and column 10 of
    // the blob read the image pixel (20, 40).
    const uint8_t* row = kravik::matrRow<uint8_t>(image, r * m);
    for (int i = 0; i < n; ++i)
      for (int c = runs[static_cast<size_t>(i)].start; c < runs[static_cast<size_t>(i)].end; ++c) visit(row[c * m]);
  }
  kravik::_endBlobRescan(state, &rescan);
  return true;
}

// Reads one pixel beyond (r, c) on every side without a bounds check, so callers must stay off the
// image border. The gradient is not normalised: a straight step of 10 grey levels gives 4 * 10 =
// 40 in one direction and 0 in the other, so 1600. MakeWindow scales its bounds to match.
int SobelSquared(const void* image, int r, int c) {
  const uint8_t* a = kravik::matrRow<uint8_t>(image, r - 1);
  const uint8_t* b = kravik::matrRow<uint8_t>(image, r);
  const uint8_t* d = kravik::matrRow<uint8_t>(image, r + 1);
  const int gx = (d[c - 1] + 2 * d[c] + d[c + 1]) - (a[c - 1] + 2 * a[c] + a[c + 1]);
  const int gy = (a[c + 1] + 2 * b[c + 1] + d[c + 1]) - (a[c - 1] + 2 * b[c - 1] + d[c - 1]);
  return gx * gx + gy * gy;
}

float BlobMeanIntensity(const Blob& blob, const void* image) {
  if (blob.area <= 0 || !blob.strips) return 0;
  const int rows = kravik::arrRows(image), cols = kravik::arrCols(image);
  // A 32-bit sum could overflow from about 8.4 million pixels of value 255.
  int64_t sum = 0;
  const kravik::BlobStrip* s = blob.strips;
  do {
    for (int k = 0; k < s->count; ++k) {
      const int r = s->row + k;
      if (r < 0 || r >= rows) continue;
      const uint8_t* row = kravik::matrRow<uint8_t>(image, r);
      const BlobSlice& run = s->runs[k];
      for (int c = std::max(0, run.start); c < std::min(cols, run.end); ++c) sum += row[c];
    }
    // The walk ends at a null link or on return to the first strip, so it copes with both an open
    // and a circular list.
    s = s->next;
  } while (s && s != blob.strips);
  return static_cast<float>(static_cast<double>(sum) / blob.area);
}

// The upper bound is exclusive, so an inclusive maximum is raised by one first: 100 … 200 becomes
// Lo 100, Hi 201, and 200 still passes. With Sobel the bounds are squared and multiplied by 16,
// the scale of SobelSquared, which saves a square root per pixel: the same limits become 160000
// and 646416.
TThresholdWindow MakeWindow(double min, double max, bool maxInclusive, bool sobel) {
  const double hi = maxInclusive ? max + 1 : max;
  TThresholdWindow w;
  w.Sobel = sobel;
  // nearest integer, halves to the even neighbour
  if (sobel) {
    w.Lo = static_cast<int>(std::nearbyint(16 * min * min));
    w.Hi = static_cast<int>(std::nearbyint(16 * hi * hi));
  } else {
    w.Lo = static_cast<int>(std::nearbyint(min));
    w.Hi = static_cast<int>(std::nearbyint(hi));
  }
  return w;
}

void* ScanRegion(TVisualCheckerTool& tool, ArrState state, const void* image, void* clippedPolygon,
                 const TThresholdWindow& window, const std::string& morphology, kravik::BlobSpace& space) {
  void* roi = kravik::_polygonBlob(state, clippedPolygon, &space);
  if (!roi || kravik::_errStr(state)) return nullptr;
  // An empty set has no first blob to outline, so only the drawing is skipped; the scan still runs
  // on it.
  if (kravik::vecLen(roi) > 0) {
    if (void* outline = kravik::_blobContour(state, kravik::vecData<Blob>(roi), 0)) {
      kravik::_tagArr(state, outline, "ROI");
      tool.AddArrayOverlays(outline, 2, 1, 0, 0, true);
    }
    if (kravik::_errStr(state)) return nullptr;
  }
  return ScanBlobSet(state, image, roi, window, false, morphology, space);
}

TGreyRuns::TGreyRuns(const TThresholdWindow& window, bool invert) : invert_(invert) {
  // grey values lie in 0 … 255: the bounds clamped to 0 … 256 pass the same values
  lo_ = std::clamp(window.Lo, 0, 256);
  hi_ = std::clamp(window.Hi, 0, 256);
  // Folds window and inversion into one lookup for the pixel-by-pixel loop of Runs. The
  // sixteen-pixel loop works from lo_, hi_ and invert_ instead, so a change to the test has to be
  // made in both places.
  for (int v = 0; v < 256; ++v) pass_[v] = ((lo_ <= v && v < hi_) != invert) ? 1 : 0;
}

int TGreyRuns::Runs(const uint8_t* row, int s, int e, kravik::BlobSlice* dst, int k) const {
  bool inside = false;
  int c = s;
#if defined(__SSE2__)
  // An empty window needs its own flag, because hi − lo − 1 would be negative and wrap to a large
  // byte. It also covers lo_ = 256, which does not fit a byte: hi_ is at most 256, so none is then
  // true.
  const bool none = hi_ <= lo_;
  const __m128i lo = _mm_set1_epi8(static_cast<char>(lo_));
  // Example: the window 100 … 150 gives a limit of 49. Value 149 becomes 49 and passes, 150
  // becomes 50 and fails, and 99 wraps round to 255 and fails, so one comparison checks both
  // bounds.
  const __m128i lim = _mm_set1_epi8(static_cast<char>(none ? 0 : hi_ - lo_ - 1));
  const unsigned inv = invert_ ? 0xFFFFu : 0u;
  for (; c + 16 <= e; c += 16) {
    // v − lo ≤ hi − lo − 1, unsigned, is lo ≤ v < hi
    const __m128i x = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + c)), lo);
    unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(x, lim), x)));
    bits = none ? inv : bits ^ inv;
    // A set bit marks a pixel whose state differs from the current one, so the lowest set bit is
    // the next run boundary. Stretches with no change cost no inner iteration.
    unsigned diff = bits ^ (inside ? 0xFFFFu : 0u);
    while (diff) {
      const int t = __builtin_ctz(diff);
      if (inside)
        dst[k++].end = c + t;
      else
        dst[k].start = c + t;
      inside = !inside;
      // Drops the bits up to t and looks for the opposite change. With bits 0x0078 and no run
      // open, t = 3 starts a run at c + 3, then t = 7 ends it at c + 7, and nothing is left.
      diff = (bits ^ (inside ? 0xFFFFu : 0u)) & (0xFFFFu & ~((2u << t) - 1));
    }
  }
#endif
  // Takes the remaining pixels, or all of them without SSE2. The state of inside carries over, so
  // a run crossing from the vector loop is not split.
  for (; c < e; ++c) {
    const bool pass = pass_[row[c]] != 0;
    if (pass && !inside) dst[k].start = c;
    if (!pass && inside) dst[k++].end = c;
    inside = pass;
  }
  if (inside) dst[k++].end = e;
  return k;
}

void* ScanBlobSet(ArrState state, const void* image, void* roi, const TThresholdWindow& window, bool invert,
                  const std::string& morphology, kravik::BlobSpace& space) {
  const int rows = kravik::arrRows(image), cols = kravik::arrCols(image);
  // the scan box: the image, one pixel in on every side with Sobel
  const int m = window.Sobel ? 1 : 0;
  // Half-open limits. With Sobel they leave out the border pixels, whose neighbours SobelSquared
  // could not read.
  const int r0 = m, r1 = rows - m, c0 = m, c1 = cols - m;
  kravik::BlobRescan rescan;
  Box2i box;
  if (!kravik::_initBlobRescan(state, roi, &rescan, &box)) return nullptr;
  std::vector<BlobSlice> runs(static_cast<size_t>(std::max(0, box.max.y - box.min.y)) / 2 + 2);
  const TGreyRuns grey(window, invert);
  kravik::BlobScan scan;
  void* out = kravik::_initBlobScan(state, box.min.x, cols, rows / 10, 8, 0, &scan, &space);
  if (!out) return nullptr;
  for (int r = box.min.x; r < box.max.x; ++r) {
    const int n = kravik::_blobRescanRow(state, runs.data(), &rescan);
    if (n < 0) return nullptr;
    // Fetched anew for each row, because _blobScanRow below hands back the vector to fill for the
    // next one.
    BlobSlice* dst = kravik::vecData<BlobSlice>(out);
    int k = 0;
    if (r >= r0 && r < r1) {
      const uint8_t* row = kravik::matrRow<uint8_t>(image, r);
      for (int i = 0; i < n; ++i) {
        // A run wholly outside the column limits gives s >= e, for which both run finders write
        // nothing and return k unchanged.
        const int s = std::max(runs[static_cast<size_t>(i)].start, c0);
        const int e = std::min(runs[static_cast<size_t>(i)].end, c1);
        if (!window.Sobel) {
          k = grey.Runs(row, s, e, dst, k);
          continue;
        }
        k = PassingRuns(s, e, [&](int c) {
          const int v = SobelSquared(image, r, c);
          return (window.Lo <= v && v < window.Hi) != invert;
        }, dst, k);
      }
    }
    // Rows outside the scan box are submitted too, with length 0. The scanner was started at
    // box.min.x and advances by one row per call, so skipping a row would shift the blobs below
    // it.
    kravik::setVecLen(out, k);
    out = kravik::_blobScanRow(state, &scan);
    if (!out) return nullptr;
  }
  kravik::_endBlobRescan(state, &rescan);
  void* blobs = kravik::_endBlobScan(state, &scan);
  if (!blobs) return nullptr;
  return ApplyBlobMorphology(state, blobs, morphology, 8, &space);
}

void* UnionPolygonBlobs(ArrState state, const std::vector<void*>& polygons, kravik::BlobSpace& space) {
  std::vector<Blob> all;
  for (void* p : polygons) {
    void* set = kravik::_polygonBlob(state, p, &space);
    if (!set) return nullptr;
    const Blob* b = kravik::vecData<Blob>(set);
    all.insert(all.end(), b, b + kravik::vecLen(set));
  }
  // Polygons may overlap, so this joined set can hold the same pixel more than once. It serves
  // only as input for collecting the runs by row, from which the labelling builds new blobs.
  void* joined = kravik::_newVecAlign(state, kravik::t::Blob, static_cast<int>(all.size()), static_cast<int>(all.size()), 0);
  if (!joined) return nullptr;
  std::copy(all.begin(), all.end(), kravik::vecData<Blob>(joined));
  int first = 0;
  std::vector<int> off;
  std::vector<BlobSlice> runs;
  if (!kravik::detail::collectRowRuns(joined, first, off, runs)) {
    kravik::detail::fail(state, "UnionPolygonBlobs: region too large");
    return nullptr;
  }
  return kravik::detail::labelRowRuns(state, first, off, runs, 8, &space, "UnionPolygonBlobs");
}

void DrawSetContours(TVisualCheckerTool& tool, ArrState state, void* blobs, const char* outerItem,
                     const char* holeItem) {
  const Blob* b = kravik::vecData<Blob>(blobs);
  // Contour 0 is the outer one and 1 … holes are the holes, hence the <= in the inner loop. A
  // contour that comes back null is left out and the others are still drawn.
  for (int i = 0; i < kravik::vecLen(blobs); ++i)
    for (int h = 0; h <= b[i].holes; ++h)
      if (void* c = kravik::_blobContour(state, &b[i], h)) {
        kravik::_tagArr(state, c, h == 0 ? outerItem : holeItem);
        tool.AddArrayOverlays(c, 2, 1, 0, 0, true);
      }
}

// Tools both define and fill their percentile results by walking this table, so the result names
// follow its values. Keep its length equal to kPercentileCount, as missing entries would become 0.
const int kPercentiles[kPercentileCount] = {1, 2, 4, 8, 10, 20, 30, 40, 50, 60, 70, 80, 90, 92, 96, 98, 99};

std::string PercentileName(int p) { return "Percentile[" + std::to_string(p) + "]"; }

// Indexes counts directly with lo … hi, so the limits must already lie within the histogram.
// Example: 10 pixels at 50 and 10 at 200 score 150² * 10 * 10 = 2250000 at t = 50. Every t up to
// 199 scores the same, and the strict comparison keeps the first, 50.
int BandOptimumThreshold(const int32_t* counts, int lo, int hi) {
  double n = 0, s = 0;
  for (int g = lo; g <= hi; ++g) n += counts[g], s += static_cast<double>(g) * counts[g];
  double n1 = 0, s1 = 0, best = 0;
  int threshold = 0;
  for (int t = lo; t <= hi; ++t) {
    n1 += counts[t];
    s1 += static_cast<double>(t) * counts[t];
    const double n2 = n - n1;
    // Skips splits that leave a class empty, which would divide by zero. A band with a single
    // occupied level has no other splits and answers 0.
    if (n1 <= 0 || n2 <= 0) continue;
    const double m1 = s1 / n1, m2 = (s - s1) / n2;
    const double score = (m2 - m1) * (m2 - m1) * n1 * n2;
    if (score > best) best = score, threshold = t;
  }
  return std::clamp(threshold, 0, 255);
}

// The inputs are taken by value, so a caller may pass the same variables as input and output. The
// ordered limits are written even when the answer is false.
bool ClipLimits(TVisualCheckerTool& tool, int a, int b, int& lo, int& hi) {
  lo = std::min(a, b);
  hi = std::max(a, b);
  if (lo < 0 || hi > 255) {
    tool.SetStatusText("Clip limits outside 0 ... 255");
    return false;
  }
  return true;
}

bool MeasureBlob(TVisualCheckerTool& tool, ArrState state, const Blob& blob, const void* image,
                 int smoothFactor, const std::function<bool(double contourArea)>& accept, TBlobMeasure& out) {
  // every contour from one tracing; factor 0 smooths to an unchanged copy, so the contour
  // itself serves
  thread_local std::vector<XYf> points;
  // Reused between calls on a thread to save allocations, so both buffers are cleared first. The
  // accept callback must not call MeasureBlob itself: the hole contours are still read from these
  // buffers afterwards.
  thread_local std::vector<int> starts;
  points.clear(), starts.clear();
  if (!kravik::_blobPolygons(state, &blob, points, starts)) return false;
  // An end mark, so that contour k always spans starts[k] to starts[k + 1]. With starts 0, 40 and
  // 52 points, contour 0 has 40 points and contour 1 has 12.
  starts.push_back(static_cast<int>(points.size()));
  auto contour = [&](int k) -> void* {
    const int n = starts[static_cast<size_t>(k) + 1] - starts[static_cast<size_t>(k)];
    void* v = kravik::_newVecAlign(state, kravik::t::XYf, n, n, 0);
    if (v && n) std::copy(points.begin() + starts[static_cast<size_t>(k)], points.begin() + starts[static_cast<size_t>(k)] + n,
                          kravik::vecData<XYf>(v));
    if (!v || smoothFactor == 0) return v;
    return kravik::_polygonSmooth(state, v, smoothFactor);
  };
  void* p = contour(0);
  if (!p) return false;
  void* q = PixToLocalArr(tool, state, p);
  if (!q) return false;
  // The sign of a polygon area depends on its direction of travel, so only the magnitude is kept.
  out.ContourArea = std::fabs(kravik::_polygonArea2f(state, q));
  if (accept && !accept(out.ContourArea)) return false;
  out.PixelPolygon = p;
  out.ContourLength = kravik::_polygonPerimeter2f(state, q);
  kravik::_polygonCenterOfGravity2f(state, q, &out.CenterOfGravity);
  out.Holes = blob.holes;
  kravik::_tagArr(state, p, "AllBlobs");
  tool.AddArrayOverlays(p, 0, 1, 0, 0, true);
  if (TOverlay* o = tool.Overlay()) {
    // The centre was computed in reference coordinates, while the overlay draws in pixels, so it
    // is mapped back.
    const XYf c = LocalToPixPoint(tool, state, out.CenterOfGravity);
    if (TOverlayPolygon* m = o->AddMarker(c, 4, tool.OverlayItemColor("AllCenters"), 4)) {
      m->name = "AllCenters";
      m->SetVisible(tool.OverlayItemVisible("AllCenters"));
    }
  }
  double holes = 0;
  // Holes are smoothed and mapped like the outer contour, so their areas can be subtracted from
  // it: 500 with holes of 30 and 20 leaves a BlobArea of 450. The overlay shows the unsmoothed
  // hole contour.
  for (int h = 1; h <= blob.holes; ++h) {
    void* hs = contour(h);
    if (!hs) return false;
    void* hl = PixToLocalArr(tool, state, hs);
    if (!hl) return false;
    holes += std::fabs(kravik::_polygonArea2f(state, hl));
    if (void* hc = kravik::_blobContour(state, &blob, h)) {
      kravik::_tagArr(state, hc, "AllHoles");
      tool.AddArrayOverlays(hc, 0, 1, 0, 0, true);
    }
  }
  out.BlobArea = out.ContourArea - holes;
  out.Intensity = BlobMeanIntensity(blob, image);
  // Several calls above are not checked one by one; an error they left in the state makes the
  // measurement fail here.
  return kravik::_errStr(state) == nullptr;
}

}  // namespace zyl::blob
