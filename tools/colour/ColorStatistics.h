// What the colour, texture and classification tools share: the HSI statistics of a patch, the
// weighted colour distance, the circular hue difference, separations in decibels, the rule for
// class names and the small texts and numbers their results and stores are built of.
//
// Hue is a byte on a circle of 256 steps (255 neighbours 0); saturation and intensity are bytes.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kravik/Kravik.h"

namespace zyl {

// H, S, I, Std H, Std S, Std I of one patch, in this order everywhere a per-feature flag or
// weight is kept.
struct TColorFeatures {
  double H = 0, S = 0, I = 0, StdH = 0, StdS = 0, StdI = 0;
  double& operator[](int k) { return (&H)[k]; }
  double operator[](int k) const { return (&H)[k]; }
  bool operator==(const TColorFeatures&) const = default;
};

constexpr int kColorFeatureCount = 6;
// "H", "S", "I", "Std H", "Std S", "Std I".
extern const std::array<const char*, kColorFeatureCount> ColorFeatureNames;

using TColorFlags = std::array<bool, kColorFeatureCount>;
using TColorWeights = std::array<double, kColorFeatureCount>;

// The distance settings every colour tool stores per feature: use flags, weights, the hue
// weighting flags (only S and I are read) and the measure type.
struct TColorMeasure {
  TColorFlags Use{true, true, true, false, false, false};
  TColorWeights Weights{4, 1, 1, 1, 1, 1};
  TColorFlags HueWeighting{true, true, true, true, true, true};
  int MeasureType = 0;
};
class IXInifile;
// Per feature f: the flag key f, "Weight" + f and "HWeight" + f, feature by feature, then
// "MeasureType" (read with `measureDefault` when the key is missing).
void ReadColorMeasure(IXInifile& store, const std::string& section, TColorMeasure& m, int measureDefault);
void WriteColorMeasure(IXInifile& store, const std::string& section, const TColorMeasure& m);
// The per-feature keys alone.
void ReadColorFeatureKeys(IXInifile& store, const std::string& section, TColorMeasure& m);
void WriteColorFeatureKeys(IXInifile& store, const std::string& section, const TColorMeasure& m);

// 20·log10(far / near); exactly 100 when either is 0.
double SeparationDb(double farDistance, double nearDistance);
// Not empty after trimming blanks and free of . , ; - ' "
bool IsValidClassName(std::string_view name);
// The six characters a class name may not hold.
inline constexpr const char* kForbiddenNameChars = ".,;-'\"";
// │h1 − h2│ on the 256-step circle (0..128).
double HueDifference(double h1, double h2);

// The statistics of an "RGB" matrix (callers check the type).  Dominant hue: the start of the
// 85-bin window of the hue histogram with the largest count (lowest start on ties, windows
// wrapping around 0) plus the mean offset of the pixels inside it; Std H: the RMS circular
// deviation of all hues from it; S, I means; Std S, Std I population deviations.
void HueStatistics(kravik::ArrState state, const void* rgb, TColorFeatures& out);
// The same over every `horizontal`-th column of every `vertical`-th row (steps below 1 count
// as 1).
void HueStatisticsDecimated(kravik::ArrState state, const void* rgb, int horizontal, int vertical, TColorFeatures& out);
// The same over a box [r0, r1) × [c0, c1) of three "uint8" planes of one shape.
void HueStatisticsOfPlanes(const void* h, const void* s, const void* i, int r0, int c0, int r1, int c1,
                           TColorFeatures& out);
// The same from a hue histogram and the sums of S, I and their squares over n pixels; the hue
// deviation needs the histogram only.
void HueStatisticsOfSums(const int64_t hist[256], double n, double sumS, double sumI, double sumS2, double sumI2,
                         TColorFeatures& out);

// Weighted distance of a measured patch from a reference; the hue terms are scaled by the
// patch's saturation and intensity as the measure type says (0 square roots, 1 linear, other
// none), each factor only when its hue weighting flag (S, I) is set.
double ColorDistance(const TColorFeatures& patch, const TColorFeatures& reference, const TColorFlags& use,
                     const TColorWeights& weights, const TColorFlags& hueWeighting, int measureType);
inline double ColorDistance(const TColorFeatures& patch, const TColorFeatures& reference, const TColorMeasure& m) {
  return ColorDistance(patch, reference, m.Use, m.Weights, m.HueWeighting, m.MeasureType);
}

// Means and population deviations of R, G, B of an "RGB" matrix: {R, G, B, Std R, Std G, Std B}.
std::array<double, 6> RgbStatistics(const void* rgb);

// ---- texts and numbers of results and stores ----
// Points as the keys "X" and "Y" of the sub-section named by the key (a missing point is
// written back with the default).
kravik::XYf ReadXYfKey(IXInifile& store, const std::string& section, const std::string& key, kravik::XYf def);
void WriteXYfKey(IXInifile& store, const std::string& section, const std::string& key, kravik::XYf v);
kravik::XYi ReadXYiKey(IXInifile& store, const std::string& section, const std::string& key, kravik::XYi def);
void WriteXYiKey(IXInifile& store, const std::string& section, const std::string& key, kravik::XYi v);
// The child section path ("a" + "b" is "a.b", "" + "b" is "b").
inline std::string SubSection(const std::string& section, const std::string& child) {
  return section.empty() ? child : section + "." + child;
}
// Rounded to the nearest integer, halves to even.
int64_t RoundEven(double v);
// "%.3d" of n, counted up while `taken` answers true ("000", "001", ...).
template <class Taken>
std::string NextReferenceName(int count, Taken taken) {
  for (int n = count;; ++n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.3d", n);
    if (!taken(std::string(buf))) return buf;
  }
}
// A name as a script literal in double quotes ("Red"), or in Python's repr form when double
// quotes would not read back the same.
std::string DoubleQuotedName(std::string_view name);
// "(" + DoubleQuotedName(name) + "," for each + ")": ("Red","Blue",), () when empty.
std::string QuotedNameTuple(const std::vector<std::string>& names);
// "%g" with 15 significant digits and "." as separator.
std::string FormatG15(double v);
// The moment as days since 30 December 1899 (the time of day as fraction), local time.
double NowDateTime();

}  // namespace zyl
