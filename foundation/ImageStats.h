// Statistics over 8-bit gray images ("uint8" matrices): rectangle sums, integral images,
// template correlation, histograms, equalisation, contrast stretch, Otsu threshold, and the
// brightest pixel and morphology of blob sets.  Images are indexed [row][column]; boxes are
// half-open with x = row and y = column.  No routine keeps state.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/ArrBinding.h"

namespace kravik { class BlobSpace; }

namespace zyl {

// The histogram record: 528 32-bit words.
struct HistogramInfo {
  int32_t Counts[256];      // pixels of each gray value
  int32_t Cumulative[256];  // pixels with value <= g
  int32_t Total;
  int32_t MinCount, MaxCount;
  int32_t MinCountValue;  // gray value of the smallest count (lowest on ties)
  int32_t Peak;           // gray value of the largest count (lowest on ties)
  int32_t MinValue;       // smallest gray value present (2147483647 when empty)
  int32_t MaxValue;       // largest gray value present (0 when empty)
  float Mean, StdDev;
  int32_t Lo, Hi;         // band as given
  int32_t Below, Above;   // pixels < Lo, > Hi
  int32_t InBand;         // pixels in Lo … Hi
  float BandMean, BandStdDev;
};
static_assert(sizeof(HistogramInfo) == 528 * 4, "the histogram record is 528 words");

// Sums over the box (clipped to the image).  False for an image that is not "uint8".
bool RectSumAndSumOfSquares(const void* image, Box2i box, int32_t& sum, int32_t& sumSq);
bool RectSumAndSumOfSquaresD(const void* image, Box2i box, double& sum, double& sumSq);

// Summed-area tables of the box, without border: element [i][j] sums rows min.x … min.x + i
// and columns min.y … min.y + j.  "int" (wrapping) or "double" matrices; null (error in the
// state) for a bad image or a box not inside it.  A `reuse` matrix marked with _overwrite of
// the result's type and shape is written into and returned instead of a new one.
void* IntegralImage(ArrState state, const void* image, Box2i box, void* reuse = nullptr);
void* IntegralImageD(ArrState state, const void* image, Box2i box, void* reuse = nullptr);
void* IntegralImageOfSquares(ArrState state, const void* image, Box2i box, void* reuse = nullptr);
void* IntegralImageOfSquaresD(ArrState state, const void* image, Box2i box, void* reuse = nullptr);
// Sum over a box of an integral image, in its own coordinates (clipped; 0 when empty).
int32_t IntegralRectSum(const void* integral, Box2i box);
double IntegralRectSumD(const void* integral, Box2i box);

// Squared correlation coefficient of the template and the window at `position`, scaled to
// 0 … 255 (values above 255 are possible; callers cap them).  0 when the window does not lie
// inside the image or either is flat.
int32_t TemplateCorrelation(const void* image, XYi position, const void* templ, float templateSum,
                            float templateSumSq, int32_t windowSum, int32_t windowSumSq);
// TemplateCorrelation at every position where the template lies inside the image, with the
// template sums of RectSumAndSumOfSquares (as 32-bit floats) and the window sums of the "int"
// integral images: an "int" matrix of (rows − template rows + 1) × (columns − template
// columns + 1).  Null (error in the state) for bad arrays or a template larger than the image.
// Large templates are correlated in the frequency domain: there a score may differ by one
// from TemplateCorrelation's, except where TemplateCorrelation gives exactFrom or more, which
// are summed again exactly.  exactFrom 0 or less makes every score exact (direct sums).
// Rows of the map are computed on several threads.
void* TemplateCorrelationMap(ArrState state, const void* image, const void* templ, int exactFrom = 128);
int32_t TemplateCorrelationD(const void* image, XYi position, const void* templ, double templateSum,
                             double templateSumSq, double windowSum, double windowSumSq);

// False (info cleared as for an empty image) for an image that is not "uint8".
bool ComputeHistogram(const void* image, int lo, int hi, HistogramInfo& info);
// The record ComputeHistogram fills for an image whose gray values have the given 256 counts.
void HistogramFromCounts(const int32_t* counts, int lo, int hi, HistogramInfo& info);
// The first gray value at which the band's cumulative share reaches percent (0 … 100);
// Lo clamped to 0 … 255 for an empty band.
int HistogramPercentile(const HistogramInfo& info, double percent);
// New "uint8" matrices in the state (or `reuse`, as for the integral images); null (error in
// the state) for a bad image.
void* EqualizeHistogram(ArrState state, const void* image, void* reuse = nullptr);
void* StretchContrast(ArrState state, const void* image, int grayDistance, float fraction);
// Threshold 0 … 255; bias −1 … 1 moves it toward the mean (useMean) or the peak of the upper
// (bias > 0) or lower part.  A part without pixels leaves the threshold where it is.
int OtsuThreshold(const void* image, bool useMean, float bias);
// The same on a histogram of lo = 0, hi = 255.
int OtsuThresholdOfHistogram(const HistogramInfo& info, bool useMean, float bias);

// The first brightest pixel of the blob's runs (clipped to the image); (0, 0) when none is
// brighter than 0.
XYi BrightestPixelInBlob(const Blob& blob, const void* image);
// Runs "D<n>" (dilate) and "E<n>" (erode) commands on the blob set (other characters are
// skipped, "Q" ends; counts above 1000 are clipped to 1000); every step frees the set it replaces, the input included.  The caller
// owns the result; null when a step fails.
void* ApplyBlobMorphology(ArrState state, void* blobs, const std::string& commands, int connectivity,
                          kravik::BlobSpace* blobSpace);

}  // namespace zyl
