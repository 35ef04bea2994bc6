/*
 * Turns a sampled profile text into a list of (height, position) points, with the filters, list
 * readers and least squares fits this needs. Compute does the work for both entry points: Execute
 * runs it to measure, OffsetCalibrate to store offsets and a trend in the tool's own settings.
 * RebuildTables parses those settings into trend_, gain_ and quadratic_, which Compute reads, so
 * it has to run again after the settings change, as ReadConfig and OffsetCalibrate do. DefineItems
 * must come first, because loading, calibrating and measuring use the setting objects it creates.
 */
#include "tools/edge/WaferProfile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/AsciiCase.h"
#include "foundation/TextForms.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "tools/edge/WaferUnit.h"

namespace zyl {

// ---- filters --------------------------------------------------------------------------------

bool FilterSizesValid(int window, int passes) { return window >= 0 && window <= 100000 && passes <= 10000; }

// Both window ends only move forward, so one running sum serves a whole pass and the cost does not
// grow with the window. Only the half width counts: window 4 gives h = 2 and spans five values,
// like window 5. For {3, 6, 9} and window 3 one pass gives 4.5, 6 and 7.5.
std::vector<double> MovingAverage(const std::vector<double>& values, int window, int passes) {
  const int h = window / 2;
  const int n = static_cast<int>(values.size());
  if (n < 2 * h + 1 || passes <= 0) return values;
  std::vector<double> in = values, out(values.size());
  for (int pass = 0; pass < passes; ++pass) {
    double sum = 0;
    int lo = 0, hi = -1;  // the window [lo, hi] summed so far
    for (int j = 0; j < n; ++j) {
      const int a = std::max(0, j - h), b = std::min(n - 1, j + h);
      while (hi < b) sum += in[static_cast<size_t>(++hi)];
      while (lo < a) sum -= in[static_cast<size_t>(lo++)];
      out[static_cast<size_t>(j)] = sum / (b - a + 1);
    }
    in.swap(out);
  }
  return in;
}

double MedianOfVector(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t m = values.size() / 2;
  return values.size() % 2 ? values[m] : (values[m - 1] + values[m]) / 2;
}

// Each window is copied and sorted anew, so unlike in MovingAverage the cost grows with the
// window. Near the ends the count can be even and the output a mean: {1, 9, 2} with window 3 gives
// 5, 2 and 5.5.
std::vector<double> MedianFilter(const std::vector<double>& values, int window) {
  const int h = window / 2;
  const int n = static_cast<int>(values.size());
  if (n < 2 * h + 1) return values;
  std::vector<double> out(values.size());
  for (int j = 0; j < n; ++j) {
    const int a = std::max(0, j - h), b = std::min(n - 1, j + h);
    out[static_cast<size_t>(j)] = MedianOfVector(std::vector<double>(values.begin() + a, values.begin() + b + 1));
  }
  return out;
}

// ---- text forms ------------------------------------------------------------------------------

namespace {

// The number at the start of t with "." as the decimal separator whatever the locale (a
// leading "+" allowed); the count of characters read, 0 when there is none.
size_t ParseNumber(const std::string& t, double& v) {
  // from_chars takes no leading "+", so it is stepped over here. The next line refuses "+-5",
  // which would otherwise read as -5.
  const size_t sign = !t.empty() && t[0] == '+' ? 1 : 0;
  if (sign && t.size() > 1 && t[1] == '-') return 0;
  const auto [end, ec] = std::from_chars(t.data() + sign, t.data() + t.size(), v);
  // The count runs from the start of the text, sign included, so "+1.5," gives 4. A number outside
  // the range of a double gives 0, the same as no number.
  return ec == std::errc() ? static_cast<size_t>(end - t.data()) : 0;
}

double ReadNumber(const std::string& text) {
  size_t a = 0, b = text.size();
  while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
  const std::string t = text.substr(a, b - a);
  double v = 0;
  if (t.empty() || ParseNumber(t, v) != t.size()) throw EConvertError("'" + t + "' is not a valid floating point value");
  return v;
}

}  // namespace

// The comma after the last value belongs to the form, because ReadValueList takes one value per
// comma: {1, 2.5} becomes "(1,2.5,)". An empty vector becomes "()", which reads back as none.
std::string ValueListText(const std::vector<double>& values) {
  std::string s = "(";
  for (double v : values) s += FormatInvariant("%.7g", v) + ",";
  return s + ")";
}

std::optional<std::vector<double>> ReadValueList(const std::string& text) {
  const size_t commas = static_cast<size_t>(std::count(text.begin(), text.end(), ','));
  if (commas == 0) return std::nullopt;
  std::vector<double> out;
  out.reserve(commas);
  // Starts past the opening bracket, which is skipped unchecked. Text after the last comma is
  // ignored, so "(1,2.5,)" gives two values and "(1,2.5)" only the first.
  size_t from = 1;
  for (size_t k = 0; k < commas; ++k) {
    const size_t at = text.find(',', from);
    out.push_back(ReadNumber(text.substr(from, at - from)));
    from = at + 1;
  }
  return out;
}

std::string PointListText(const std::vector<XYd>& points, int step) {
  std::string s = "(";
  const size_t n = step > 0 ? points.size() / static_cast<size_t>(step) : 0;
  for (size_t k = 0; k < n; ++k) {
    const XYd& p = points[k * static_cast<size_t>(step)];
    s += "(" + FormatInvariant("%.7g", p.x) + "," + FormatInvariant("%.7g", p.y) + "),";
  }
  return s + ")";
}

std::optional<std::vector<XYd>> ReadPointList(const std::string& text) {
  // Each point brings two commas, its inner one and the one behind its bracket: "((1,2),(3,4),)"
  // has four, so two points are expected.
  const size_t count = static_cast<size_t>(std::count(text.begin(), text.end(), ',')) / 2;
  // no point expected is no profile
  if (count == 0) return std::nullopt;
  std::vector<XYd> out;
  size_t at = 2;
  try {
    while (at < text.size() && out.size() < count) {
      const size_t comma = text.find(',', at);
      if (comma == std::string::npos) break;
      const size_t close = text.find(')', comma + 1);
      if (close == std::string::npos) break;
      out.push_back(XYd{ReadNumber(text.substr(at, comma - at)), ReadNumber(text.substr(comma + 1, close - comma - 1))});
      // Steps over "),(" to the next point's first number, as the start at 2 steps over "((".
      // Behind the last point this reaches the end of the text and ends the loop. A text cut short
      // gives the points read so far.
      at = close + 3;
    }
  } catch (const EConvertError&) {
    return std::nullopt;
  }
  return out;
}

std::optional<std::vector<double>> ReadNumberList(const std::string& text, size_t n) {
  std::vector<double> out;
  const char* keep = "+-.0123456789e";
  size_t i = 0;
  while (i < text.size() && out.size() < n) {
    while (i < text.size() && !std::strchr(keep, text[i])) ++i;
    const size_t a = i;
    while (i < text.size() && std::strchr(keep, text[i])) ++i;
    if (i == a) break;
    double v = 0;
    if (ParseNumber(text.substr(a, i - a), v) == 0) continue;  // a run such as "-" or "e" holds no number
    out.push_back(v);
  }
  if (out.size() < n) return std::nullopt;
  return out;
}

// ---- fits ------------------------------------------------------------------------------------

namespace {

// Solves the normal equations: s[k] sums x to the power k, t[k] the same times y. The result is
// {c0, c1, c2}, for example {1, 0, 1} for x = {0, 1, 2} and y = {1, 2, 5}. The matrix has an
// inverse only with at least three different x.
std::vector<double> QuadraticFit(const std::vector<double>& x, const std::vector<double>& y) {
  if (x.size() < 3 || x.size() != y.size()) return {0, 0, 0};
  double s[5] = {0, 0, 0, 0, 0}, t[3] = {0, 0, 0};
  for (size_t i = 0; i < x.size(); ++i) {
    double p = 1;
    for (int k = 0; k < 5; ++k) {
      s[k] += p;
      if (k < 3) t[k] += p * y[i];
      p *= x[i];
    }
  }
  const M33d m{{s[0], s[1], s[2], s[1], s[2], s[3], s[2], s[3], s[4]}};
  const M33d inv = InvertM33d(m);
  std::vector<double> c(3);
  for (int r = 0; r < 3; ++r) c[static_cast<size_t>(r)] = inv.m[3 * r] * t[0] + inv.m[3 * r + 1] * t[1] + inv.m[3 * r + 2] * t[2];
  return c;
}

std::vector<double> LineFit(const std::vector<double>& x, const std::vector<double>& y) {
  if (x.size() < 2 || x.size() != y.size()) return {0, 0};
  const double n = static_cast<double>(x.size());
  double sx = 0, sy = 0, sxy = 0, sxx = 0;
  for (size_t i = 0; i < x.size(); ++i) sx += x[i], sy += y[i], sxy += x[i] * y[i], sxx += x[i] * x[i];
  const double mx = sx / n, my = sy / n, den = sxx - n * mx * mx;
  const double b = den != 0 ? (sxy - n * mx * my) / den : 0;
  return {my - mx * b, b};
}

}  // namespace

// ---- the tool --------------------------------------------------------------------------------

void TWaferProfile::DefineItems() {
  TVisualCheckerTool::DefineItems();
  NeededReferenceKinds.Kind2D = true;
  ProvidedReferenceKinds.Kind2D = false;
  Sawmark = AddDynString("", "Sawmark", true);
  PointA = AddDynXYf(XYf{0, 0}, "PointA", true);
  DistanceA = AddDynFloat("DistanceA", true, 0);
  PointB = AddDynXYf(XYf{0, 0}, "PointB", true);
  DistanceB = AddDynFloat("DistanceB", true, 0);
  MidX = AddDynFloat("MidX", true, 270);
  HCam = AddDynFloat("HCam", true, 110);
  XLamp = AddDynFloat("XLamp", true, 100);
  YLamp = AddDynFloat("YLamp", true, 60);
  FlipWaf = AddDynBool(false, "FlipWaf");
  BaseSelect = AddDynInt(0, "BaseSelect", false);
  LP = AddDynBool(true, "LP");
  LPL = AddDynInt(3, "LPL", true);
  LPC = AddDynInt(15, "LPC", true);
  Median = AddDynBool(false, "Median");
  MedianL = AddDynInt(41, "MedianL", true);
  Base = AddDynFloat("Base", true, 0);
  Skew = AddDynFloat("Skew", false, 0);
  DPos = AddDynFloat("DPos", false, 0);
  TrendText = AddDynString("", "Trend", false);
  NHeights = AddDynInt(11, "NHeights", false);
  NomHeight = AddDynInt(5, "NomHeight", false);
  MaxPix = AddDynInt(1392, "MaxPix", false);
  NPos = AddDynInt(3, "NPos", false);
  PixPos = AddDynString("[70,570,1070]", "PixPos", false);
  Heights = AddDynString("[-0.5,-0.4,-0.3,-0.2,-0.1,0.0,0.1,0.2,0.3,0.4,0.5]", "Heights", false);
  FlipGain = AddDynBool(false, "FlipGain");
  CorrData = AddDynString("", "CorrData", false);
  Quadratic = AddDynBool(true, "Quadratic");
  AddFloatResult("Base", "Base", 2, "");
  AddTextResult("Profile", "Profile");
}

void TWaferProfile::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  ReadDynParams(store, section);
  RebuildTables();
}

void TWaferProfile::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  WriteDynParams(store, section);
}

bool TWaferProfile::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  if (cmd.IsCommand("OFFSETCALIBRATE")) {
    answer.clear();
    OffsetCalibrate();
    return true;
  }
  return TVisualCheckerTool::ExecuteCmd(cmd, answer);
}

void TWaferProfile::OffsetCalibrate() {
  // Compute leaves the filtered trend in trend_ at full precision but writes it to the setting in
  // 7 digits. Rebuilding from the text brings trend_ to the same rounded values that a reload of
  // the configuration gives.
  RunWaferFrame(*this, [this] { return Compute(true); });
  RebuildTables();
}

bool TWaferProfile::Execute(void*) {
  return RunWaferFrame(*this, [this] { return Compute(false); });
}

void TWaferProfile::RebuildTables() {
  // The old tables are dropped before their texts are parsed, so a bad text leaves no stale trend
  // or gain behind. With no gain table GainEntry returns nothing and Compute leaves the heights
  // uncorrected.
  hasTrend_ = false;
  trend_.clear();
  try {
    if (auto t = ReadValueList(TrendText->Constant)) trend_ = *t, hasTrend_ = true;
  } catch (const EConvertError&) {
    ReportError("Invalid trend " + TrendText->Constant);
  }
  gain_.clear();
  // Kept beside the table so that Compute evaluates the coefficients by the model they were fitted
  // with, even if the setting changes before the next rebuild.
  quadratic_ = Quadratic->Constant;
  const int nh = NHeights->Constant, np = NPos->Constant, maxPix = MaxPix->Constant, nom = NomHeight->Constant;
  // The product is taken in 64 bits so that huge counts cannot wrap to a small one; past this
  // check nh * np fits an int.
  if (nh < 1 || np < 1 || maxPix < 1 || static_cast<long long>(nh) * np > MaxTableSize || maxPix > MaxTableSize ||
      nom < 0 || nom >= nh) {
    if (!CorrData->Constant.empty()) ReportError("Invalid gain calibration sizes");
    return;
  }
  const auto p = ReadNumberList(PixPos->Constant, static_cast<size_t>(np));
  const auto h = ReadNumberList(Heights->Constant, static_cast<size_t>(nh));
  const auto m = ReadNumberList(CorrData->Constant, static_cast<size_t>(nh * np));
  if (!p || !h || !m) return;
  std::vector<std::vector<double>> v(static_cast<size_t>(nh));
  for (int i = 0; i < nh; ++i) {
    // CorrData holds one row per height with one value per position: with 3 positions, row 2 is
    // values 6 to 8. The row's fit over PixPos is then evaluated at each pixel from 0 to maxPix -
    // 1.
    const std::vector<double> row(m->begin() + i * np, m->begin() + (i + 1) * np);
    const std::vector<double> c = QuadraticFit(*p, row);
    v[static_cast<size_t>(i)].resize(static_cast<size_t>(maxPix));
    for (int j = 0; j < maxPix; ++j) v[static_cast<size_t>(i)][static_cast<size_t>(j)] = c[0] + c[1] * j + c[2] * j * j;
  }
  gain_.assign(static_cast<size_t>(maxPix) * 3, 0);
  for (int j = 0; j < maxPix; ++j) {
    std::vector<double> d(static_cast<size_t>(nh)), g(static_cast<size_t>(nh));
    for (int i = 0; i < nh; ++i) d[static_cast<size_t>(i)] = v[static_cast<size_t>(i)][static_cast<size_t>(j)];
    // A second fit, one per pixel, maps the value found at each height to a corrected one,
    // anchored at the value of the nominal height: with dn = 2 and a height of 0.1 the target is
    // 1.9, or 2.1 with FlipGain.
    const double dn = d[static_cast<size_t>(nom)];
    for (int i = 0; i < nh; ++i) {
      const double hi = (*h)[static_cast<size_t>(i)];
      g[static_cast<size_t>(i)] = FlipGain->Constant ? hi + dn : dn - hi;
    }
    const std::vector<double> c = quadratic_ ? QuadraticFit(d, g) : LineFit(d, g);
    // Each pixel has three slots in either model; a line fit fills two and the third keeps the 0
    // from assign.
    std::copy(c.begin(), c.end(), gain_.begin() + 3 * j);
  }
}

std::vector<double> TWaferProfile::GainEntry(int position) const {
  // A negative position is refused before the cast to an unsigned type would make it huge; the
  // second test also covers an empty table.
  if (position < 0 || 3 * static_cast<size_t>(position) + 2 >= gain_.size()) return {};
  return {gain_[3 * static_cast<size_t>(position)], gain_[3 * static_cast<size_t>(position) + 1],
          gain_[3 * static_cast<size_t>(position) + 2]};
}

bool TWaferProfile::Compute(bool calibration) {
  kravik::ArrState state = this->ArrState;
  if (!DynParamsValid()) {
    SetStatusText("Invalid input parameter");
    return false;
  }
  // 1. the heights at both ends
  const double xLamp = XLamp->Value(), yLamp = YLamp->Value();
  const double k = xLamp * static_cast<double>(HCam->Value()) / yLamp;
  auto endHeight = [&](XYf point, double distance, double& height) {
    XYf pix = LocalToPixPoint(*this, state, point);
    pix.x = MidX->Value();
    // d is the local x distance from the point to the MidX column on the same pixel row. The
    // height is distance * k / (d + k) * yLamp / xLamp: with the default geometry k is 183.3, so a
    // distance of 2 gives 1.2 at d = 0 and 0.6 at d = 183.3.
    const double d = PixToLocalPoint(*this, state, pix).x - point.x;
    // YLamp 0 makes K infinite and the height 0; a height that is no number is refused
    height = yLamp * ((1 - d / (d + k)) * distance) / xLamp;
    return std::isfinite(height);
  };
  double hA = 0, hB = 0;
  if (!endHeight(PointA->Value(), DistanceA->Value(), hA) || !endHeight(PointB->Value(), DistanceB->Value(), hB)) {
    SetStatusText("Invalid lamp or camera geometry");
    return false;
  }
  // 2. offsets
  if (calibration) {
    // The offsets make a later run on the same input give Base at both ends. With hA = 1.2 and hB
    // = 1.5 Skew is 0.3; BaseSelect 0 stores 1.2 as Base, any other value keeps Base, say 1, and
    // sets DPos to 0.2.
    Skew->Constant = static_cast<float>(hB - hA);
    if (BaseSelect->Value() == 0) {
      Base->Constant = static_cast<float>(hA);
      DPos->Constant = 0;
    } else {
      DPos->Constant = static_cast<float>(hA - Base->Value());
    }
  } else {
    hB -= Skew->Value();
    hA -= DPos->Value();
    hB -= DPos->Value();
  }
  // 3. the sampled profile
  const auto read = ReadValueList(Sawmark->Value());
  if (!read) return false;
  const std::vector<double>& values = *read;
  const int n = static_cast<int>(values.size());
  // 4. the reference trend
  if (calibration) {
    std::vector<double> t = values;
    if (LP->Value()) {
      if (!FilterSizesValid(LPL->Value(), LPC->Value())) {
        SetStatusText("Invalid filter length or count");
        return false;
      }
      t = MovingAverage(t, LPL->Value(), LPC->Value());
    }
    if (Median->Value()) {
      if (!FilterSizesValid(MedianL->Value(), 0)) {
        SetStatusText("Invalid filter length or count");
        return false;
      }
      t = MedianFilter(t, MedianL->Value());
    }
    TrendText->Constant = ValueListText(t);
    trend_ = t;
    hasTrend_ = true;
  }
  // The end heights and positions below are interpolated with n - 1 as the divisor.
  if (n < 2) {
    SetStatusText("Profile needs at least two values");
    return false;
  }
  // 5. the trend extended to the profile
  std::vector<double> trend = hasTrend_ && !trend_.empty() ? trend_ : std::vector<double>{0};
  while (static_cast<int>(trend.size()) < n) trend.push_back(trend.back());
  // 6.-8. heights and positions
  const XYf a = PointA->Value(), b = PointB->Value();
  std::vector<XYd> points(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) {
    // Flipping reads the sample and the trend from the far end, while the end heights, the gain
    // entry and the position keep following j.
    const int q = FlipWaf->Value() ? n - 1 - j : j;
    // With n = 3, j = 1, a sample of 30, a trend of 10 and end heights of 1 and 2 this gives 0.02
    // + 1.5 = 1.52.
    double height = (values[static_cast<size_t>(q)] - trend[static_cast<size_t>(q)]) / 1000 +
                    ((n - 1 - j) * hA + j * hB) / (n - 1);
    if (const std::vector<double> g = GainEntry(j); !g.empty())  // positions past the table stay uncorrected
      height = quadratic_ ? g[0] + g[1] * height + g[2] * height * height : g[0] + g[1] * height;
    points[static_cast<size_t>(j)] = XYd{height, ((n - 1 - j) * static_cast<double>(a.y) + j * static_cast<double>(b.y)) / (n - 1)};
  }
  // 9.
  SetFloatValue("Base", Base->Value());
  SetStringValue("Profile", PointListText(points));
  return true;
}

}  // namespace zyl
