// What the blob and intensity tools share: the execution wrapper, polygon clipping to the
// image, the Sobel gradient, blob mean intensity, the threshold scan of a region and the
// measurement of one blob.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "checker/VisualCheckerTool.h"
#include "platform/kravik/KravikBlobs.h"

namespace zyl::blob {

// Variants of the wrapper.
struct TWrapperOptions {
  bool FailureMarker = true;     // a marker of item "Error" at the marker point on failure
  bool KravikErrorFails = false;  // an array-library error also makes the result false
};

// Runs the core inside a scope of the tool's array state: "Bad image pointer" for an image
// that is no matrix, "EXCEPTION: %s" for an exception of the core, "Kravik ERROR: %s" for an
// error the core left in the state.  The core writes the marker point (pixels).
bool RunWrapped(TVisualCheckerTool& tool, void* image, const TWrapperOptions& options,
                const std::function<bool(void* image, XYf& marker)>& core);

// An "XYf" vector of the points in the state (null on an error), and the points of one.
void* NewXYfVec(ArrState state, const XYfArr& points);
XYfArr XYfArrOf(const void* xyfVec);

// The pixels of a measuring region: the ROI blob of the clipped pixel polygon (at decimation m,
// the polygon in decimated pixels), its outline drawn as "ROI" (on pixel edges, or as the
// polygon scaled back by m), and every pixel's grey value at full resolution (r * m, c * m)
// handed to `visit` in raster order.  False with "ROI outside image" or "Degenerate ROI" as the
// status text, or on an array-library error.
bool VisitRoiPixels(TVisualCheckerTool& tool, ArrState state, const void* image, void* clippedPolygon, int m,
                    bool pixelEdgeOutline, const std::function<void(int value)>& visit);

// The polygon (pixels, x row) clipped to the pixel centres of an image of rows x cols.
void* ClipPolygonToImage(ArrState state, void* polygon, int rows, int cols);

// gx² + gy² of the 3 x 3 Sobel gradient at an inner pixel of an 8-bit matrix.
int SobelSquared(const void* image, int r, int c);

// Mean grey value of the blob's pixels (the sum over its runs over its pixel count).
float BlobMeanIntensity(const kravik::Blob& blob, const void* image);

// The grey-level window of a scan: a pixel passes when lo <= v < hi, v the grey value or,
// with Sobel, gx² + gy².
struct TThresholdWindow {
  int Lo = 0, Hi = 256;
  bool Sobel = false;
};
TThresholdWindow MakeWindow(double min, double max, bool maxInclusive, bool sobel);

// The runs of the columns [s, e) whose pixels pass (pass(c) true), written from dst[k] on;
// answers the new run count.
template <class Pass>
int PassingRuns(int s, int e, Pass pass, kravik::BlobSlice* dst, int k) {
  bool inside = false;
  for (int c = s; c < e; ++c) {
    const bool p = pass(c);
    if (p && !inside) dst[k].start = c;
    if (!p && inside) dst[k++].end = c;
    inside = p;
  }
  if (inside) dst[k++].end = e;
  return k;
}

// The runs of the grey values inside a window (lo <= v < hi, or outside it when inverted)
// along a stretch of a row, sixteen pixels at a time where the machine allows.
class TGreyRuns {
 public:
  TGreyRuns(const TThresholdWindow& window, bool invert);
  // Writes the runs of columns [s, e) of the row from dst[k] on; answers the new run count.
  int Runs(const uint8_t* row, int s, int e, kravik::BlobSlice* dst, int k) const;

 private:
  int lo_ = 0, hi_ = 256;
  bool invert_ = false;
  uint8_t pass_[256];
};

// The scan of a region: the ROI blob of the clipped pixel polygon (its outline drawn as item
// "ROI"), the pixels of its runs tested against the window, joined into 8-connected blobs,
// then the morphology text applied.  Null (with the state's error, or none when the
// morphology gave no set) on failure; an empty set is no failure.
void* ScanRegion(TVisualCheckerTool& tool, ArrState state, const void* image, void* clippedPolygon,
                 const TThresholdWindow& window, const std::string& morphology, kravik::BlobSpace& space);
// The same over a given ROI blob set, with the pixel test inverted when `invert` (pixels outside
// the scan box never pass).
void* ScanBlobSet(ArrState state, const void* image, void* roi, const TThresholdWindow& window, bool invert,
                  const std::string& morphology, kravik::BlobSpace& space);

// The pixels covered by any of the polygons (pixels, x row) as one labelled blob set.
void* UnionPolygonBlobs(ArrState state, const std::vector<void*>& polygons, kravik::BlobSpace& space);

// Draws the outer contour of every blob of a set as `outerItem` and its holes as `holeItem`.
void DrawSetContours(TVisualCheckerTool& tool, ArrState state, void* blobs, const char* outerItem,
                     const char* holeItem);

// The percentiles the intensity tools report, in their order.
constexpr int kPercentileCount = 17;
extern const int kPercentiles[kPercentileCount];
// "Percentile[p]" names.
std::string PercentileName(int p);
// The grey level t of lo … hi that best splits the band's pixels (largest (m2 - m1)² n1 n2,
// class 1 <= t); 0 when no split gives a value above 0.
int BandOptimumThreshold(const int32_t* counts, int lo, int hi);
// The clip limits of a run, both in 0 … 255 with lo <= hi; false (with a status text on the
// tool) for limits outside the grey levels.
bool ClipLimits(TVisualCheckerTool& tool, int a, int b, int& lo, int& hi);

// One blob measured: polygon and areas in the tool's reference coordinates.
struct TBlobMeasure {
  void* PixelPolygon = nullptr;  // the smoothed outer contour in pixels
  double ContourArea = 0;
  double ContourLength = 0;
  double BlobArea = 0;
  int Holes = 0;
  XYf CenterOfGravity{0, 0};  // reference coordinates
  float Intensity = 0;
};

// Measures the blob; `accept` sees the contour area and may drop the blob before anything
// is drawn.  Draws "AllBlobs", "AllCenters" and "AllHoles".  False when dropped or on an
// array-library error (the state holds it then).
bool MeasureBlob(TVisualCheckerTool& tool, ArrState state, const kravik::Blob& blob, const void* image,
                 int smoothFactor, const std::function<bool(double contourArea)>& accept, TBlobMeasure& out);

}  // namespace zyl::blob
