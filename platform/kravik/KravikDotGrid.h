// Dot-grid calibration: circular dots found in an image, ordered into a grid, and a
// calibration fitted from them (a projective mapping with radial lens distortion, the model
// of KravikCalib.h).  x is the row, y the column; pixel (r, c) covers [r − 0.5, r + 0.5] ×
// [c − 0.5, c + 0.5], so a dot centre is in the same coordinates as the calibration's.
#pragma once

#include "platform/kravik/Kravik.h"

namespace kravik {

// The dots inside the box rows top … bottom − 1, columns left … right − 1 of a "uint8"
// image.  Dot pixels: with `sobel`, the darker or brighter side (whichever is smaller) of
// the mean grey of the pixels whose gradient is at least `threshold`; otherwise the pixels
// in [threshold1, threshold2] (outside it with `searchOutside`), then the morphology steps
// of the "char" vector (null or empty for none; 'e' erodes, 'd' dilates by one pixel).
// The image is smoothed `smoothFactor` times first.  A dot is an 8-connected region that
// does not touch the box, whose moment ellipse has an axis ratio of at least `circularity`
// and, when the limits are active, an equivalent diameter inside [minDiameter,
// maxDiameter]; regions of fewer than 4 pixels are ignored.  Centres are grey-weighted
// (sub-pixel).  The result is an "arr" vector of the kept children "dotCenters" ("XYf"),
// "dotContours" and "rejectedDotContours" ("arr" vectors of "XYf" polygons); null (error
// in the state) on bad arguments.
void* _findCircularDots(ArrState state, const void* image, int top, int left, int bottom, int right,
                        int smoothFactor, int sobel, const void* morphology, float threshold,
                        float threshold1, float threshold2, int searchOutside, float circularity,
                        int minDiameterActive, int maxDiameterActive, float minDiameter,
                        float maxDiameter);

// Error codes of _calibrateGridImage ("errorcode").
enum GridError : int {
  geTooFewFound = 1,       // fewer dots than MinFoundPerc of rows · columns
  geTooManyFound = 2,      // more dots than rows · columns
  geTooFewMatch = 3,       // fewer grid dots than MinMatchedPerc of the dots found
  geBadGrid = 4,           // no lattice through the centre dot, more rows than the grid, no fit
  geNoRow = 5,             // no neighbour along the row of the centre dot
  geRowTooShort = 6,       // the row through the centre dot has fewer than 3 dots
  geTooManyInRow = 7,      // more columns than the grid
  geNoLeftPosition = 8,    // fewer columns than the grid: the first column is ambiguous
  geNoMidPosition = 9,     // fewer rows than the grid: the first row is ambiguous
  geTooClose = 10          // two dots closer than half the grid step
};

// Fits a calibration to the dot grid of an image.  `params` is an "arr" vector with the
// tagged children "image" ("uint8" matrix), "ROIbox" (Box2i), "gridSize" (XYi rows,
// columns), "gridStep" (XYf row and column spacing), "order" (int; + 100 for line-scan),
// "specifyValues", "Sobel", "SearchOutside", "SmoothFactor", "MinDiameterActive",
// "MaxDiameterActive" (int), "Threshold", "Threshold1", "Threshold2", "Circularity",
// "MinDiameter", "MaxDiameter", "MinFoundPerc", "MinMatchedPerc" (float), "Morphology"
// (char) and optionally "sorted" (an "arr" of int vectors, the dot indices of each row).
// Without specifyValues the dots are found with the built-in values (Sobel, threshold 15,
// one smoothing, circularity 0.9, no diameter limits).  The model: order ≤ 1 projective
// only, 2 or 3 adds k1, 4 and more k1 and k2 (KravikCalib.h); the calibrated origin is the
// top-left dot, x along the rows.  The answer is an "arr" vector with "dotCenters",
// "dotContours", "rejectedDotContours", and either "calib" (pinCal, pixCal, distortion),
// "misfitLines" and "distortionLines" (Lin2f from each grid dot: its residue and its
// correction in pixels), "RMS" and "maxDeviation" (float, pixels), or "errorcode" (int, a
// GridError).  Null (error in the state) for parameters that are missing or of a wrong
// type.  Every child is kept: free the answer with _delArrTree.
void* _calibrateGridImage(ArrState state, void* params);

}  // namespace kravik
