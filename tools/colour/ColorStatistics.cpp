/*
 * Reduces the pixels of a patch to six colour features and compares two such feature sets as one
 * weighted distance. An RGB matrix is split into hue, saturation and intensity planes, the planes
 * are gathered into a hue histogram and plain sums, and only the last step turns those into means
 * and deviations, so a caller may enter at whichever stage it already has data for. Failed or
 * empty input yields zeros instead of an error. The remaining functions store settings and points
 * and build result texts and the current time, and none of them keeps state between calls.
 */
#include "tools/colour/ColorStatistics.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "foundation/NumberFormat.h"
#include "foundation/OutsideInput.h"
#include "foundation/StrUtils.h"
#include "foundation/XInifile.h"
#include "platform/kravik/KravikHsi.h"
#include "platform/kravik/KravikTypes.h"

namespace zyl {

// These texts are also store keys, blanks included ("WeightStd H"), so changing one cuts the link
// to settings already saved. Their order must match the fields of TColorFeatures.
const std::array<const char*, kColorFeatureCount> ColorFeatureNames{"H", "S", "I", "Std H", "Std S", "Std I"};

void ReadColorFeatureKeys(IXInifile& store, const std::string& section, TColorMeasure& m) {
  for (int k = 0; k < kColorFeatureCount; ++k) {
    const std::string f = ColorFeatureNames[static_cast<size_t>(k)];
    // The present value is handed over as the default, so a caller sets its defaults in m before
    // reading.
    m.Use[static_cast<size_t>(k)] = store.ReadBool(section, f, m.Use[static_cast<size_t>(k)]);
    m.Weights[static_cast<size_t>(k)] = store.ReadFloat(section, "Weight" + f, m.Weights[static_cast<size_t>(k)]);
    m.HueWeighting[static_cast<size_t>(k)] =
        store.ReadBool(section, "HWeight" + f, m.HueWeighting[static_cast<size_t>(k)]);
  }
}

void ReadColorMeasure(IXInifile& store, const std::string& section, TColorMeasure& m, int measureDefault) {
  ReadColorFeatureKeys(store, section, m);
  // When the key is missing, measureDefault wins over whatever m.MeasureType held before the call.
  m.MeasureType = store.ValueExists(section, "MeasureType") ? store.ReadInteger(section, "MeasureType", m.MeasureType)
                                                            : store.ReadInteger(section, "MeasureType", measureDefault);
}

void WriteColorFeatureKeys(IXInifile& store, const std::string& section, const TColorMeasure& m) {
  for (int k = 0; k < kColorFeatureCount; ++k) {
    const std::string f = ColorFeatureNames[static_cast<size_t>(k)];
    store.WriteBool(section, f, m.Use[static_cast<size_t>(k)]);
    store.WriteFloat(section, "Weight" + f, m.Weights[static_cast<size_t>(k)]);
    store.WriteBool(section, "HWeight" + f, m.HueWeighting[static_cast<size_t>(k)]);
  }
}

void WriteColorMeasure(IXInifile& store, const std::string& section, const TColorMeasure& m) {
  WriteColorFeatureKeys(store, section, m);
  store.WriteInteger(section, "MeasureType", m.MeasureType);
}

double SeparationDb(double farDistance, double nearDistance) {
  const double ratio = (farDistance == 0 || nearDistance == 0) ? 100000.0 : farDistance / nearDistance;
  return 20.0 * std::log10(ratio);
}

bool IsValidClassName(std::string_view name) {
  // Trimming serves the emptiness test only: the name itself is neither changed nor refused for
  // outer blanks.
  if (TrimText(name).empty()) return false;
  return name.find_first_of(kForbiddenNameChars) == std::string_view::npos;
}

double HueDifference(double h1, double h2) {
  const double d = std::fabs(h1 - h2);
  // Hues 250 and 5 differ by 245 directly but by 11 across the wrap. Both inputs must lie within
  // 0..256, or the result can turn negative.
  return d >= 128 ? 256 - d : d;
}

void HueStatisticsOfSums(const int64_t hist[256], double n, double sumS, double sumI, double sumS2, double sumI2,
                         TColorFeatures& out) {
  out = TColorFeatures{};
  if (n <= 0) return;
  int64_t window = 0;
  for (int k = 0; k < 85; ++k) window += hist[k];
  int64_t best = window;
  int start = 0;
  for (int s = 1; s < 256; ++s) {
    // Sliding by one bin adds the entering bin and drops the leaving one, so no window is summed
    // afresh. At s = 200 the entering bin is 284 & 255 = 28.
    window += hist[(s + 84) & 255] - hist[s - 1];
    if (window > best) best = window, start = s;
  }
  if (best > 0) {
    double moment = 0;
    for (int k = 0; k < 85; ++k) moment += static_cast<double>(k) * static_cast<double>(hist[(start + k) & 255]);
    // Offsets are averaged from the window start, not as raw hues, so a group around 0 stays
    // together. Equal counts at 250 and 10 give start 182 and offsets 68 and 84, hence 182 + 76 =
    // 258, which wraps to 2.
    double h = start + moment / static_cast<double>(best);
    if (h >= 256) h -= 256;
    out.H = h;
    double dev = 0;
    for (int v = 0; v < 256; ++v)
      if (hist[v]) {
        const double d = HueDifference(v, h);
        dev += d * d * static_cast<double>(hist[v]);
      }
    // Divided by n, not by best, because pixels outside the window count in the deviation too.
    out.StdH = std::sqrt(dev / n);
  }
  out.S = sumS / n;
  out.I = sumI / n;
  // Rounding can push the difference slightly below zero, where the root would be NaN, hence the
  // clamp. Values 10 and 20 give sqrt(2 · 500 − 30²) / 2 = 5.
  out.StdS = std::sqrt(std::max(0.0, n * sumS2 - sumS * sumS)) / n;
  out.StdI = std::sqrt(std::max(0.0, n * sumI2 - sumI * sumI)) / n;
}

void HueStatisticsOfPlanes(const void* h, const void* s, const void* i, int r0, int c0, int r1, int c1,
                           TColorFeatures& out) {
  int64_t hist[256] = {};
  // Squares reach 65025 each, so 32-bit sums could overflow after about 66,000 pixels.
  uint64_t sumS = 0, sumI = 0, sumS2 = 0, sumI2 = 0;
  // The box is not checked against the planes, so the caller must keep it inside them.
  for (int r = r0; r < r1; ++r) {
    const uint8_t* hr = kravik::matrRow<uint8_t>(h, r);
    const uint8_t* sr = kravik::matrRow<uint8_t>(s, r);
    const uint8_t* ir = kravik::matrRow<uint8_t>(i, r);
    for (int c = c0; c < c1; ++c) {
      ++hist[hr[c]];
      const uint32_t sv = sr[c], iv = ir[c];
      sumS += sv, sumI += iv, sumS2 += sv * sv, sumI2 += iv * iv;
    }
  }
  // A reversed or empty box counts as 0 pixels, which leaves every feature zero.
  const double n = static_cast<double>(std::max(0, r1 - r0)) * std::max(0, c1 - c0);
  HueStatisticsOfSums(hist, n, static_cast<double>(sumS), static_cast<double>(sumI), static_cast<double>(sumS2),
                      static_cast<double>(sumI2), out);
}

void HueStatistics(kravik::ArrState state, const void* rgb, TColorFeatures& out) {
  out = TColorFeatures{};
  kravik::_newArrChain(state);
  void *h = nullptr, *s = nullptr, *i = nullptr;
  // The planes are not deleted singly but left to the chain opened above, so no return may come
  // between the opening and _deleteUnkept.
  if (kravik::_rgb2hsiPlanes(state, rgb, h, s, i))
    HueStatisticsOfPlanes(h, s, i, 0, 0, kravik::arrRows(h), kravik::arrCols(h), out);
  kravik::_deleteUnkept(state, 1);
}

void HueStatisticsDecimated(kravik::ArrState state, const void* rgb, int horizontal, int vertical, TColorFeatures& out) {
  const int dh = std::max(1, horizontal), dv = std::max(1, vertical);
  if (dh == 1 && dv == 1) {
    HueStatistics(state, rgb, out);
    return;
  }
  // Rounding up keeps the last partial step: 10 columns at step 3 give 4 samples, at 0, 3, 6 and
  // 9, never past the edge.
  const int rows = (kravik::arrRows(rgb) + dv - 1) / dv, cols = (kravik::arrCols(rgb) + dh - 1) / dh;
  kravik::_newArrChain(state);
  void* d = kravik::_newMatrAlign(state, kravik::t::RGB, rows, cols, 0);
  for (int r = 0; d && r < rows; ++r) {
    const uint32_t* s = kravik::matrRow<uint32_t>(rgb, r * dv);
    uint32_t* t = kravik::matrRow<uint32_t>(d, r);
    // Copies a pixel as one 32-bit word, which relies on the RGB element being four bytes.
    for (int c = 0; c < cols; ++c) t[c] = s[c * dh];
  }
  if (d) HueStatistics(state, d, out);
  else out = TColorFeatures{};
  kravik::_deleteUnkept(state, 1);
}

double ColorDistance(const TColorFeatures& patch, const TColorFeatures& reference, const TColorFlags& use,
                     const TColorWeights& weights, const TColorFlags& hueWeighting, int measureType) {
  // Scales down the two hue terms where hue means little. It depends on the patch alone, so
  // swapping patch and reference can change the distance.
  double f = 1;
  if (measureType == 0 || measureType == 1) {
    const double sf = patch.S / 255.0;
    // Peaks at 1 for I = 128 and falls towards black and white. With S = 51 and I = 64 the factors
    // are 0.2 and 0.5, so f is 0.1 for type 1 and about 0.32 for type 0.
    const double iff = (128.0 - std::fabs(patch.I - 128.0)) / 128.0;
    if (hueWeighting[1]) f *= measureType == 0 ? std::sqrt(std::max(0.0, sf)) : sf;
    if (hueWeighting[2]) f *= measureType == 0 ? std::sqrt(std::max(0.0, iff)) : iff;
  }
  // Weights apply before squaring, so a weight of 4 counts 16-fold. Under the default weights with
  // f = 1, a hue difference of 3 and a saturation difference of 5 give sqrt(12² + 5²) = 13.
  double terms[kColorFeatureCount] = {
      HueDifference(reference.H, patch.H) * weights[0] * f, (reference.S - patch.S) * weights[1],
      (reference.I - patch.I) * weights[2],           (reference.StdH - patch.StdH) * weights[3] * f,
      (reference.StdS - patch.StdS) * weights[4],     (reference.StdI - patch.StdI) * weights[5]};
  double sum = 0;
  for (int k = 0; k < kColorFeatureCount; ++k)
    if (use[static_cast<size_t>(k)]) sum += terms[k] * terms[k];
  return std::sqrt(sum);
}

std::array<double, 6> RgbStatistics(const void* rgb) {
  const int rows = kravik::arrRows(rgb), cols = kravik::arrCols(rgb);
  double sum[3] = {}, sq[3] = {};
  for (int r = 0; r < rows; ++r) {
    const auto* p = kravik::matrRow<kravik::RGB>(rgb, r);
    // Integer sums are exact within a row, and only the row totals are added as doubles.
    uint64_t s[3] = {}, q[3] = {};
    for (int c = 0; c < cols; ++c) {
      const uint32_t v[3] = {p[c].r, p[c].g, p[c].b};
      for (int k = 0; k < 3; ++k) s[k] += v[k], q[k] += v[k] * v[k];
    }
    for (int k = 0; k < 3; ++k) sum[k] += static_cast<double>(s[k]), sq[k] += static_cast<double>(q[k]);
  }
  const double n = static_cast<double>(rows) * cols;
  std::array<double, 6> out{};
  if (n <= 0) return out;
  for (int k = 0; k < 3; ++k) {
    out[static_cast<size_t>(k)] = sum[k] / n;
    out[static_cast<size_t>(k + 3)] = std::sqrt(std::max(0.0, n * sq[k] - sum[k] * sum[k])) / n;
  }
  return out;
}

kravik::XYf ReadXYfKey(IXInifile& store, const std::string& section, const std::string& key, kravik::XYf def) {
  const std::string s = SubSection(section, key);
  // The store holds doubles, so the values are narrowed to float here.
  return {static_cast<float>(store.ReadFloat(s, "X", def.x)), static_cast<float>(store.ReadFloat(s, "Y", def.y))};
}

void WriteXYfKey(IXInifile& store, const std::string& section, const std::string& key, kravik::XYf v) {
  const std::string s = SubSection(section, key);
  store.WriteFloat(s, "X", v.x);
  store.WriteFloat(s, "Y", v.y);
}

kravik::XYi ReadXYiKey(IXInifile& store, const std::string& section, const std::string& key, kravik::XYi def) {
  const std::string s = SubSection(section, key);
  return {store.ReadInteger(s, "X", def.x), store.ReadInteger(s, "Y", def.y)};
}

void WriteXYiKey(IXInifile& store, const std::string& section, const std::string& key, kravik::XYi v) {
  const std::string s = SubSection(section, key);
  store.WriteInteger(s, "X", v.x);
  store.WriteInteger(s, "Y", v.y);
}

// nearbyint follows the current rounding mode, so halves go to even (2.5 to 2, 3.5 to 4) only
// while the default mode is set.
int64_t RoundEven(double v) { return static_cast<int64_t>(std::nearbyint(v)); }

std::string DoubleQuotedName(std::string_view name) {
  // Quotes, backslashes, control characters and non-ASCII bytes would need escaping. An apostrophe
  // needs none inside double quotes.
  for (unsigned char c : name)
    if (c == '"' || c == '\\' || c < 0x20 || c == 0x7F || c >= 0x80) return PyStringLiteral(name);
  return "\"" + std::string(name) + "\"";
}

std::string QuotedNameTuple(const std::vector<std::string>& names) {
  std::string s = "(";
  // The comma after the last name keeps a single entry a Python tuple instead of a string in
  // parentheses.
  for (const std::string& n : names) s += DoubleQuotedName(n) + ",";
  return s + ")";
}

std::string FormatG15(double v) { return FormatNumber("%.15g", v); }

double NowDateTime() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  // Taken from the same clock sample as tm, so seconds and fraction belong together.
  const double frac = static_cast<double>(duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000) / 1e6;
  // days of the local date from 1970-01-01, then to the 1899-12-30 origin
  const int64_t y = tm.tm_year + 1900 - (tm.tm_mon < 2);
  const int64_t m = tm.tm_mon + 1;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Counts days from 1 March, with January and February belonging to the previous year, so that a
  // leap day falls at the year's end.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + tm.tm_mday - 1;
  // For the Unix epoch day era is 4, yoe 369 and doy 306, which add up to 719468 days and leave
  // 25569.
  const int64_t days = era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468 + 25569;
  return static_cast<double>(days) + (tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + frac) / 86400.0;
}

}  // namespace zyl
