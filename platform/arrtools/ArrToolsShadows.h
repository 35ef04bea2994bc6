// Shadow lines on a wafer surface, as the saw mark measurements trace them.
//
// A set of parallel shade lines (the shadows of wires or glass bars) lies in a local system in
// millimetres: from an origin along the unit direction U, shade k at the offset o_k along the
// normal V = (−U.y, U.x).  At positions s = start, start + step, … (step one pixel), a trace
// line across all shades samples the image (through the calibration and the system), is
// smoothed and differentiated, and each shade's two walls are searched near where they are
// expected (the peak of the wall's sign nearest to it within the search window): the falling
// wall (light to dark along V) and the rising one.  The expected place
// follows the shade: the last wall found on it, the nominal place before and after gaps.
//
// Heights: a shade displaced by e (mm, along V) from the straight line fitted through it lies on
// a surface raised by h = e · lampHeight / lampDistance (the lamp's height above and horizontal
// distance from the shade): a step of the surface moves the shadow sideways.
#pragma once

#include <vector>

#include "platform/arrtools/ArrToolsTree.h"

namespace arrtools {

struct TShadeSet {
  const void* Image = nullptr;
  const void* Image2 = nullptr;  // optional image without shadows: the first divided by it
  M33f System2{};                // the second image's system (pixels to local)
  bool NonLinear2 = false;       // map to the second image through the calibration
  const void* Calib = nullptr;
  M33f ToObj{};
  XYf Origin{}, U{1, 0};
  std::vector<float> Offsets;  // along V
  float Start = 0, Stop = 0;   // positions along U
  float TraceFrom = -1, TraceTo = 1;  // the trace line's extent along V
  float HalfWidth = 0;         // half the expected shade width (mm)
  float SearchFrom = -1, SearchTo = 1;  // where a wall is searched about its expected place (mm)
  int Smoothing = 2;
  float Threshold = 10;  // smallest wall gradient (grey values a pixel)
};

struct TWall {
  bool Found = false;
  float At = 0;        // along V (mm)
  float Strength = 0;  // gradient (grey values a pixel)
};

struct TShadeTrace {
  float PixelMm = 1;  // millimetres a pixel across the shades
  std::vector<float> Positions;          // s of each trace line
  std::vector<std::vector<TWall>> Neg;   // [shade][position]
  std::vector<std::vector<TWall>> Pos;
  std::vector<std::vector<float>> Profiles;  // the differentiated profile of every trace line
  std::vector<std::vector<float>> Normalized;  // the (divided) grey profile of every trace line
  int Samples = 0;
};

// Traces the walls of every shade; false (error in the state) when no trace line reaches the
// image or on bad geometry ("Wrong ROI size", "Buffer overflow").
bool TraceShades(ArrState state, const TShadeSet& set, TShadeTrace& out, const char* routine);

// The local point at position s and offset o.
inline XYf ShadePoint(const TShadeSet& set, double s, double o) {
  return {static_cast<float>(set.Origin.x + s * set.U.x - o * set.U.y), static_cast<float>(set.Origin.y + s * set.U.y + o * set.U.x)};
}

// A straight line v = a + b·s through the valid samples of one series, fitted by least squares
// in segments: a segment of fewer than goodFraction valid samples is dropped.  Residuals are
// v − (a + b·s) at the valid samples (0 elsewhere).
struct TSeriesFit {
  bool Valid = false;
  double A = 0, B = 0, Rms = 0;
  std::vector<double> Residual;
  std::vector<bool> Used;
};
TSeriesFit FitSeries(const std::vector<float>& s, const std::vector<double>& v, const std::vector<bool>& valid,
                     double goodFraction, int segments = 10);

// Profile filters: `count` passes of a moving mean over 3 (type 0), 5 (type 1) or 3 samples
// weighted 1-2-1 (type 2); the trend filter subtracts the running mean t_i = f·t_(i−1) +
// (1 − f)·p_i run forwards (type 0), backwards (1) or both and averaged (2).
std::vector<double> NoiseFilter(std::vector<double> p, int count, int type);
std::vector<double> TrendFilter(const std::vector<double>& p, double factor, int type);

// The jump curve of a profile sampled every `step` over a window of w: at index i the mean of
// the m = round(w / step) samples after i less the mean of the m samples up to i (zero where the
// windows do not fit); the jump lies between samples i and i + 1.
std::vector<double> JumpCurve(const std::vector<double>& p, double step, double window);

// Linear interpolation over the samples not valid (held at the ends); none valid: unchanged.
std::vector<double> FillGaps(std::vector<double> p, const std::vector<bool>& valid);

}  // namespace arrtools
