// Model edge curves (step, pulse, custom text) and the sliding correlation of a filtered
// profile with one, for the line finders' "Curve correlation" edge mode.
#pragma once

#include <string>
#include <vector>

#include "platform/kravik/Kravik.h"

namespace zyl::edge {

// The samples of a custom curve text: fields split at every single blank (line breaks count
// as blanks), each read as a decimal number, 0 when it is none; an empty text gives none.
std::vector<float> ParseCurveValues(const std::string& text);
// The same as a "float" vector of the state; null for an empty text.
void* ParseCurve(kravik::ArrState state, const std::string& text);

// Model curve settings.
struct TCurveModel {
  int CorrMode = 0;  // 0 step, 1 pulse, 2 custom
  int Leading = 10;
  int Trailing = 10;
  int SlopeWidth = 0;
  int PulseWidth = 5;
  std::string CustomCurve = "0 0 0 0 0 0 0 0 0 0 1 1 1 1 1 1 1 1 1 1";
  float CustomShift = 9.5f;
};
// The unfiltered model curve and its edge shift in samples (empty for a bad mode or text).
std::vector<float> ModelCurve(const TCurveModel& model, double& shift);

// Correlation settings.
struct TCorrelation {
  bool MinStdActive = false;
  float MinStd = 10;
  bool NormalizedCorr = false;
};
// One value per window of the curve's length over the profile (none when the profile is
// shorter): r·(window mean), or 255·r when normalised; 0 for a window of deviation below MinStd
// (when active) or of no variation.
std::vector<float> CorrelateWithCurve(const std::vector<float>& curve, const std::vector<float>& profile,
                                      const TCorrelation& options);

}  // namespace zyl::edge
