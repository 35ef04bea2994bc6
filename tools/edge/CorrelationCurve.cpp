/*
 * Builds the sample shape of an ideal edge and slides it along a profile, giving one similarity
 * value per window position. ModelCurve makes a step or a pulse from widths, or has
 * ParseCurveValues read a custom text, and returns the edge's place within the samples as a
 * separate shift. CorrelateWithCurve never sees that shift, so turning a window index into an edge
 * position is left to the caller.
 */
#include "tools/edge/CorrelationCurve.h"

#include <cmath>
#include <cstdlib>

#include "foundation/ArrBinding.h"
#include "platform/kravik/KravikTypes.h"

namespace zyl::edge {

namespace {
// A field read as a decimal number with "." or ","; 0 when it is none.
float FieldValue(const std::string& f) {
  if (f.empty()) return 0;
  try {
    return static_cast<float>(StrToFloatAnySeparator(f));
  } catch (const std::exception&) {
    return 0;
  }
}
}  // namespace

std::vector<float> ParseCurveValues(const std::string& text) {
  std::vector<float> out;
  if (text.empty()) return out;
  std::string t = text;
  for (char& c : t)
    if (c == '\r' || c == '\n') c = ' ';
  // Two blanks in a row enclose an empty field, which counts as a sample of 0: "1\r\n2" becomes 1,
  // 0, 2.
  size_t start = 0;
  for (;;) {
    const size_t b = t.find(' ', start);
    out.push_back(FieldValue(t.substr(start, b == std::string::npos ? std::string::npos : b - start)));
    if (b == std::string::npos) break;
    start = b + 1;
  }
  return out;
}

void* ParseCurve(kravik::ArrState state, const std::string& text) {
  const std::vector<float> v = ParseCurveValues(text);
  if (v.empty()) return nullptr;
  return NewTypedVec(state, kravik::t::Float, v.data(), static_cast<int>(v.size()));
}

std::vector<float> ModelCurve(const TCurveModel& m, double& shift) {
  std::vector<float> c;
  shift = 0;
  const int lead = std::max(0, m.Leading), trail = std::max(0, m.Trailing), slope = std::max(0, m.SlopeWidth),
            pulse = std::max(0, m.PulseWidth);
  if (m.CorrMode == 0) {
    c.assign(static_cast<size_t>(lead + slope + trail), 0.0f);
    for (int i = 0; i < slope; ++i) c[static_cast<size_t>(lead + i)] = static_cast<float>(i + 1) / (slope + 1);
    for (int i = 0; i < trail; ++i) c[static_cast<size_t>(lead + slope + i)] = 1;
    // Halfway up the ramp: with Leading 10 and no slope, the last 0 is sample 9 and the first 1 is
    // sample 10, giving 9.5.
    shift = (lead - 1) + (slope + 1) / 2.0;
  } else if (m.CorrMode == 1) {
    c.assign(static_cast<size_t>(lead + 2 * slope + pulse + trail), 0.0f);
    size_t k = static_cast<size_t>(lead);
    for (int i = 0; i < slope; ++i) c[k++] = static_cast<float>(i + 1) / (slope + 1);
    for (int i = 0; i < pulse; ++i) c[k++] = 1;
    for (int j = 0; j < slope; ++j) c[k++] = static_cast<float>(slope - j) / (slope + 1);
    // The middle of the plateau: Leading 10, no slope and PulseWidth 5 put the ones at samples 10
    // to 14, giving 9 + 3 = 12.
    shift = (lead + slope - 1) + (pulse + 1) / 2.0;
  } else if (m.CorrMode == 2) {
    c = ParseCurveValues(m.CustomCurve);
    shift = m.CustomShift;
  }
  return c;
}

std::vector<float> CorrelateWithCurve(const std::vector<float>& c, const std::vector<float>& x,
                                      const TCorrelation& o) {
  const size_t n = c.size(), N = x.size();
  std::vector<float> out;
  if (n == 0 || N < n) return out;
  // With running sums, a window's sum and sum of squares each take one subtraction; only the cross
  // product walks the window.
  std::vector<double> s(N + 1, 0.0), ss(N + 1, 0.0);
  for (size_t i = 0; i < N; ++i) {
    s[i + 1] = s[i] + x[i];
    ss[i + 1] = ss[i] + static_cast<double>(x[i]) * x[i];
  }
  double sc = 0, scc = 0;
  for (float v : c) {
    sc += v;
    scc += static_cast<double>(v) * v;
  }
  const double dn = static_cast<double>(n);
  out.resize(N - n + 1);
  for (size_t i = 0; i + n <= N; ++i) {
    const double sx = s[i + n] - s[i], sxx = ss[i + n] - ss[i];
    double sxc = 0;
    for (size_t j = 0; j < n; ++j) sxc += static_cast<double>(x[i + j]) * c[j];
    const double varX = dn * sxx - sx * sx;
    float v = 0;
    // varX is n² times the window's variance, so MinStd is squared and multiplied by n² too, which
    // saves a root and a division.
    if (!(o.MinStdActive && static_cast<double>(o.MinStd) * dn * dn * o.MinStd > varX)) {
      const double d = varX * (dn * scc - sc * sc);
      // A flat window or a flat curve gives d = 0; v then stays 0.
      if (d > 0) {
        const double r = (dn * sxc - sx * sc) / std::sqrt(d);
        v = static_cast<float>(o.NormalizedCorr ? 255.0 * r : r * sx / dn);
      }
    }
    out[i] = v;
  }
  return out;
}

}  // namespace zyl::edge
