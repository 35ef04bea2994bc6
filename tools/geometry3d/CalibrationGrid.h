// The work of the 3D calibration frame that needs no widgets: the four picked corners put in
// order, the grid lines counted along the quadrilateral's sides, every grid corner located
// from its predicted place, and the calibration run over all images with its calibration
// array, residuals and distortion field.
#pragma once

#include <string>
#include <vector>

#include "foundation/ArrBinding.h"
#include "tools/geometry3d/Calibrator3D.h"

namespace zyl::geo3d {

// p1 is the point nearest the image origin; p2..p4 follow it along the convex hull when the
// four points are its corners, else in the given order.  False unless there are four.
bool OrderPickedCorners(const std::vector<XYf>& points, XYf out[4]);

// The edge search of one comb's trace lines.
struct TEdgeSettings {
  float Threshold = 10, PThreshold = 50;
  bool PThresholdActive = true;
  int SmoothBase = 2, SmoothCount = 1, LineWidth = 0;
  float GoodFit = 0.5f;
  int GoodCount = 7;
};
// Edge points (image positions) on every trace line, sampled from parameter 0 to 1 in `step`.
std::vector<std::vector<XYf>> TraceEdges(ArrState state, const void* image, const std::vector<Lin2f>& traces,
                                         const TEdgeSettings& s, float step);

// What the grid search and the calibration run read of the tool's settings.
struct TCalibSettings {
  float GridSizeOdd = 40, GridSizeEven = 40;
  std::string Unit = "mm";
  int FocalModelIndex = 0, DistortModelIndex = 0;
  float FocalDist = 0, Iris = 0, CCDPix = 7;
  float RTraceStart = -10, RTraceEnd = 10, RTraceLineElongation = 10, RSampleStep = 1;
  int RTraceLineCount = 21;
  float CSize = 21, CTraceLineDist = 1, CSampleStep = 1;
  TEdgeSettings R, C;
};
TCalibSettings SettingsOf(const TCalibrator3D& tool);

// The positions along one target axis of n grid lines whose spacings alternate, the first odd.
std::vector<float> GridPositions(int n, float odd, float even);

// What computing one entry's grid found, with what it draws.
struct TGridOutcome {
  std::string Status;  // empty when the entry is good
  std::vector<Lin2f> TraceLines, Lines;
  std::vector<XYf> EdgePoints, RawPoints;
  // The first ones of each list come from counting, the rest from the corners.
  size_t CountingTraceLines = 0, CountingLines = 0, CountingEdgePoints = 0;
};
// Counts, predicts and refines the grid of a picked entry (nrows, ncols, qs, qi, good).
TGridOutcome ComputeGrid(ArrState state, TSaveData& entry, const TCalibSettings& settings);

// A calibration run over the active entries: the calibration array (process-wide state) and
// the values the tool takes when the run is applied.
struct TCalibrationRun {
  void* Calibration = nullptr;
  float Rms = 0;
  XYf PixelSize{0, 0};
  float Phys[5] = {};  // focal length (pixels), a, s, u0, v0
  std::vector<Lin2f> DistLines;
  std::vector<std::vector<Lin2f>> ResLines;  // per active entry
};
// Raises for errors of the calibration program; answers false (nothing run) when an active
// entry lacks its corners or its image, or when the reference image is not an active entry.
bool RunCalibration(const TSaveDataList& images, int referenceImage, const TCalibSettings& settings,
                    TCalibrationRun& run);

}  // namespace zyl::geo3d
