/*
 * Measures the grey levels inside each active polygon and judges them against the configured
 * limits. Pass converts a polygon to pixel coordinates, clips it to the image, collects a 256-bin
 * histogram and derives mean, extremes, percentiles, a fitted line and peaks with the helpers in
 * the profile namespace. Every polygon adds one entry to each result list, while the lowest and
 * highest values cover the measured polygons. Execute wraps Pass so that an exception leaves no
 * kept curves behind. Pass fills the results and uses the overlay items by the names DefineItems
 * gave them, so the two must be changed together.
 */
#include "tools/blob/MultiIntensity.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/SectionPath.h"
#include "foundation/TextForms.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikBlobScan.h"
#include "platform/kravik/KravikPolygons.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/blob/BlobUnit.h"

namespace zyl {

namespace profile {

// Scales the bins so that their average becomes 1, which makes curves of small and large polygons
// comparable. With 256 bins summing to 1024 the factor is 0.25, so a bin of 8 becomes 2. A sum of
// zero gives the factor 0 and a curve of zeros instead of a division by zero.
std::vector<float> Normalize(const std::vector<float>& h) {
  double s = 0;
  for (float v : h) s += v;
  const float f = s != 0 ? static_cast<float>(h.size() / s) : 0.0f;
  std::vector<float> out(h.size());
  for (size_t i = 0; i < h.size(); ++i) out[i] = h[i] * f;
  return out;
}

namespace {
// The window of odd length L around i; outside the vector the value at i stands in.
template <class Fn>
void ForWindow(const std::vector<float>& v, int L, int i, Fn fn) {
  // fn runs 2 * h + 1 times, which equals L only for an odd L; Smooth and Median rely on that
  // count. For L = 5 and i = 0 it gets v[0] three times, then v[1] and v[2].
  const int h = L / 2, n = static_cast<int>(v.size());
  for (int k = i - h; k <= i + h; ++k) fn(k >= 0 && k < n ? v[static_cast<size_t>(k)] : v[static_cast<size_t>(i)]);
}
}  // namespace

// Moving average. The sign of the length is ignored and an even length grows by one, so 4 averages
// over 5 bins, and 0 over 1, which copies the input. For {3, 9, 6} and length 3 the first value is
// (3 + 3 + 9) / 3 = 5.
std::vector<float> Smooth(const std::vector<float>& v, int length) {
  int L = std::abs(length);
  if (L % 2 == 0) ++L;
  std::vector<float> out(v.size());
  for (int i = 0; i < static_cast<int>(v.size()); ++i) {
    float s = 0;
    ForWindow(v, L, i, [&](float x) { s += x; });
    out[static_cast<size_t>(i)] = s / static_cast<float>(L);
  }
  return out;
}

// Moving median. The window holds exactly L values, so index L / 2 is the middle one after
// sorting. Spikes narrower than half the window vanish: {0, 0, 9, 0, 0} with length 3 becomes all
// zeros, where Smooth would only spread the 9.
std::vector<float> Median(const std::vector<float>& v, int length) {
  int L = std::max(1, length);  // a negative length takes no window
  if (L % 2 == 0) ++L;
  std::vector<float> out(v.size()), w;
  for (int i = 0; i < static_cast<int>(v.size()); ++i) {
    w.clear();
    ForWindow(v, L, i, [&](float x) { w.push_back(x); });
    std::sort(w.begin(), w.end());
    out[static_cast<size_t>(i)] = w[static_cast<size_t>(L / 2)];
  }
  return out;
}

// Solves the normal equations from running sums. For x = {0, 1, 2} and y = {1, 3, 5} the sums are
// 3, 9, 5 and 13, d is 3 * 5 - 3 * 3 = 6, the intercept (9 * 5 - 13 * 3) / 6 = 1 and the slope (3
// * 13 - 3 * 9) / 6 = 2. When it returns false the three outputs are untouched.
bool FitLine(const std::vector<float>& x, const std::vector<float>& y, float& intercept, float& slope,
             float& deviation) {
  if (x.size() != y.size() || x.empty()) return false;
  const float n = static_cast<float>(x.size());
  float sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (size_t i = 0; i < x.size(); ++i) sx += x[i], sy += y[i], sxx += x[i] * x[i], sxy += x[i] * y[i];
  const float d = n * sxx - sx * sx;
  // A single point gives d = 0, as no slope can be told from it.
  if (d == 0) return false;
  intercept = (sy * sxx - sxy * sx) / d;
  slope = (n * sxy - sx * sy) / d;
  double r = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const double e = slope * x[i] + intercept - y[i];
    r += e * e;
  }
  // The sum is not divided by the number of points, so the deviation grows with the length of the
  // curve.
  deviation = static_cast<float>(std::sqrt(r));
  return true;
}

// Walks the curve once with g at the last valley and e at the highest point since. A peak is
// reported only after a rise of at least d from the valley and a fall of at least d from the
// summit, so one still high at the end of the curve is left out. For {0, 1, 5, 2, 0} and d = 3 the
// summit is index 2, the fall is reached at index 3, and the result is position 2, height 5, width
// 2.
std::vector<TPeak> FindPeaks(const std::vector<float>& v, float d) {
  std::vector<TPeak> peaks;
  size_t g = 0, e = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    // The strict comparison with v[e] keeps the first of several equally high points as the
    // summit.
    if (v[i] - v[g] >= d && v[i] > v[e]) {
      e = i;
    } else if (e == g && v[i] < v[g]) {
      // The valley follows the curve down only while no summit has been found; g == e marks that
      // state.
      g = e = i;
    } else if (v[e] - v[g] >= d && v[e] - v[i] >= d) {
      size_t h = g;
      // Searches back from the summit for the nearest point that lies d below it. The width runs
      // from there to i, the first such point on the right. The decrement sits in the condition
      // because k is unsigned and g may be 0.
      for (size_t k = e; k-- > g;)
        if (v[e] - v[k] >= d) {
          h = k;
          break;
        }
      peaks.push_back({static_cast<float>(e), v[e], static_cast<float>(i - h)});
      // The search restarts at the point that ended the peak, so the next peak has to rise by d
      // from there or from a lower valley.
      g = e = i;
    }
  }
  return peaks;
}

}  // namespace profile

namespace {

// "(a;b;...;)" lists written as tuple texts: "," for ";" and "." for a locale comma.
struct TList {
  std::string text = "(";
  void Add(const std::string& entry) { text += entry + ";"; }
  std::string Tuple() const {
    std::string s = text + ")";
    // Both replacements happen in one pass over the characters. Done one after the other, the
    // commas made from ";" could be turned into "." as well. "(1;0,5;" ends as "(1,0.5,)", with a
    // comma after the last entry too.
    for (char& c : s) c = c == ',' ? '.' : c == ';' ? ',' : c;
    return s;
  }
};

// Five significant digits, not five decimals: 123.456 gives 123.46.
std::string G(double v) { return FormatInvariant("%.5g", v); }
std::string D(long v) { return std::to_string(v); }

// The present values serve as defaults for absent keys. The integers flag must be the same here
// and in WriteRange for a given range, as it decides whether the bounds are stored as whole
// numbers; a fraction is then cut off.
void ReadRange(IXInifile& store, const std::string& s, TMultiIntensity::TRange& r, bool integers) {
  r.ActiveMin = store.ReadBool(s, "ActiveMin", r.ActiveMin);
  r.ActiveMax = store.ReadBool(s, "ActiveMax", r.ActiveMax);
  r.Min = integers ? store.ReadInteger(s, "Min", static_cast<int32_t>(r.Min)) : store.ReadFloat(s, "Min", r.Min);
  r.Max = integers ? store.ReadInteger(s, "Max", static_cast<int32_t>(r.Max)) : store.ReadFloat(s, "Max", r.Max);
}

void WriteRange(IXInifile& store, const std::string& s, const TMultiIntensity::TRange& r, bool integers) {
  store.WriteBool(s, "ActiveMin", r.ActiveMin);
  store.WriteBool(s, "ActiveMax", r.ActiveMax);
  if (integers) {
    store.WriteInteger(s, "Min", static_cast<int32_t>(r.Min));
    store.WriteInteger(s, "Max", static_cast<int32_t>(r.Max));
  } else {
    store.WriteFloat(s, "Min", r.Min);
    store.WriteFloat(s, "Max", r.Max);
  }
}

// A range stored under prefixed keys ("ActiveMinSlope", "MinSlope", ...).
void ReadNamedRange(IXInifile& store, const std::string& s, const std::string& name, TMultiIntensity::TRange& r,
                    bool integers) {
  r.ActiveMin = store.ReadBool(s, "ActiveMin" + name, r.ActiveMin);
  r.ActiveMax = store.ReadBool(s, "ActiveMax" + name, r.ActiveMax);
  r.Min = integers ? store.ReadInteger(s, "Min" + name, static_cast<int32_t>(r.Min)) : store.ReadFloat(s, "Min" + name, r.Min);
  r.Max = integers ? store.ReadInteger(s, "Max" + name, static_cast<int32_t>(r.Max)) : store.ReadFloat(s, "Max" + name, r.Max);
}

void WriteNamedRange(IXInifile& store, const std::string& s, const std::string& name,
                     const TMultiIntensity::TRange& r, bool integers) {
  store.WriteBool(s, "ActiveMin" + name, r.ActiveMin);
  store.WriteBool(s, "ActiveMax" + name, r.ActiveMax);
  if (integers) {
    store.WriteInteger(s, "Min" + name, static_cast<int32_t>(r.Min));
    store.WriteInteger(s, "Max" + name, static_cast<int32_t>(r.Max));
  } else {
    store.WriteFloat(s, "Min" + name, r.Min);
    store.WriteFloat(s, "Max" + name, r.Max);
  }
}

}  // namespace

void TMultiIntensity::DefineItems() {
  TVisualCheckerTool::DefineItems();
  ProvidedReferenceKinds.Kind2D = false;
  // The loop variable is a plain character pointer, so the std::string on the right side makes ==
  // compare the text and not the address.
  for (const char* n : {"OKCount", "ErrorCount", "TotalCount", "AllOK", "AllError"})
    AddFloatResult(n, n == std::string("OKCount") ? "OK count"
                     : n == std::string("ErrorCount") ? "Error count"
                     : n == std::string("TotalCount") ? "Total count"
                     : n == std::string("AllOK") ? "All OK" : "All Error", 0, "");
  const char* const texts[][2] = {{"OKFlags", "OK Flags"}, {"Intensities", "Intensities"},
                                  {"MinPixVals", "Minimum pixel values"}, {"MaxPixVals", "Maximum pixel values"},
                                  {"Contrasts", "Contrasts"}, {"Peaks", "Peaks"}};
  for (const auto& t : texts) AddTextResult(t[0], t[1]);
  // Creates Position1, Height1, Width1, Position2 and so on. Pass sets them in another order,
  // which does no harm because it addresses them by name.
  for (int k = 1; k <= 3; ++k)
    for (const char* w : {"Position", "Height", "Width"}) AddTextResult(w + std::to_string(k), w + std::to_string(k));
  AddTextResult("PeakSeparations", "Peak separations");
  AddTextResult("Slopes", "Slopes");
  AddTextResult("STDs", "STDs");
  const char* const scalars[][3] = {
      {"LowMinPercentileVal", "Low min percentile value", "0"}, {"HighMinPercentileVal", "High min percentile value", "0"},
      {"LowMaxPercentileVal", "Low max percentile value", "0"}, {"HighMaxPercentileVal", "High max percentile value", "0"},
      {"MinIntensity", "Minimum intensity", "1"},               {"MaxIntensity", "Maximum intensity", "1"},
      {"MinPixVal", "Minimum pixel value", "0"},               {"MaxPixVal", "Maximum pixel value", "0"},
      {"MinContrast", "Minimum contrast", "0"},                 {"MaxContrast", "Maximum contrast", "0"},
      {"MinPeaks", "Minimum peaks", "0"},                       {"MaxPeaks", "Maximum peaks", "0"},
      {"MinSlope", "Minimum slope", "2"},                       {"MaxSlope", "Maximum slope", "2"},
      {"MinSTD", "Minimum STD", "2"},                           {"MaxSTD", "Maximum STD", "2"}};
  // The third column holds a single digit as text; subtracting '0' turns "2" into the number 2.
  for (const auto& s : scalars) AddFloatResult(s[0], s[1], s[2][0] - '0', "");
  TOverlayItemControlList& items = OverlayItems();
  items.AddItem("ROI", true, 0xFF0000);
  items.AddItem("Error", true, 0xFF);
  items.AddItem("OK", true, 0x8000);
  for (auto& k : kept_) k.clear();
  AddPolygonActions("Ctrl+Shift+");
}

// The base class reads its part first. The polygon file comes last because ReadPolygons must
// already have set its path and its switch, and because the file is meant to replace the stored
// polygons.
void TMultiIntensity::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  ReadPolygons(store, section);
  ReadDialogSettings(store, section);
  ReadRange(store, JoinSectionPath({section, "Intensity"}), Intensity, false);
  ReadRange(store, JoinSectionPath({section, "PixVal"}), PixVal, false);
  const std::string c = JoinSectionPath({section, "Contrast"});
  ReadRange(store, c, Contrast, true);
  ContrastLow = store.ReadInteger(c, "Low", ContrastLow);
  ContrastHigh = store.ReadInteger(c, "High", ContrastHigh);
  const std::string f = JoinSectionPath({section, "Filter"});
  SmoothLength = store.ReadInteger(f, "SmoothLength", SmoothLength);
  MedianLength = store.ReadInteger(f, "MedianLength", MedianLength);
  const std::string sh = JoinSectionPath({section, "Shape"});
  ShapeCurve = store.ReadInteger(sh, "Curve", ShapeCurve);
  ReadNamedRange(store, sh, "Slope", Slope, false);
  ReadNamedRange(store, sh, "STD", Std, false);
  const std::string p = JoinSectionPath({section, "Peaks"});
  PeaksCurve = store.ReadInteger(p, "Curve", PeaksCurve);
  PeakHeight = static_cast<float>(store.ReadFloat(p, "Height", PeakHeight));
  // Several ranges share the Peaks section. The named keys keep them apart: "Height" is the rise
  // and fall FindPeaks asks for, "MinHeight" and "MaxHeight" limit the peaks found, and plain
  // "Min" and "Max" belong to the peak count.
  ReadNamedRange(store, p, "Position", PeakPosition, true);
  ReadNamedRange(store, p, "Height", PeakHeights, false);
  ReadNamedRange(store, p, "Width", PeakWidth, false);
  ReadNamedRange(store, p, "Sep", PeakSeparation, false);
  ReadRange(store, p, PeakCount, true);
  ReadPolygonFileAtStartup();
}

// Mirrors ReadConfig section by section and key by key; a setting added to one of them needs its
// counterpart in the other.
void TMultiIntensity::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  WritePolygons(store, section);
  WriteDialogSettings(store, section);
  WriteRange(store, JoinSectionPath({section, "Intensity"}), Intensity, false);
  WriteRange(store, JoinSectionPath({section, "PixVal"}), PixVal, false);
  const std::string c = JoinSectionPath({section, "Contrast"});
  WriteRange(store, c, Contrast, true);
  store.WriteInteger(c, "Low", ContrastLow);
  store.WriteInteger(c, "High", ContrastHigh);
  const std::string f = JoinSectionPath({section, "Filter"});
  store.WriteInteger(f, "SmoothLength", SmoothLength);
  store.WriteInteger(f, "MedianLength", MedianLength);
  const std::string sh = JoinSectionPath({section, "Shape"});
  store.WriteInteger(sh, "Curve", ShapeCurve);
  WriteNamedRange(store, sh, "Slope", Slope, false);
  WriteNamedRange(store, sh, "STD", Std, false);
  const std::string p = JoinSectionPath({section, "Peaks"});
  store.WriteInteger(p, "Curve", PeaksCurve);
  store.WriteFloat(p, "Height", PeakHeight);
  WriteNamedRange(store, p, "Position", PeakPosition, true);
  WriteNamedRange(store, p, "Height", PeakHeights, false);
  WriteNamedRange(store, p, "Width", PeakWidth, false);
  WriteNamedRange(store, p, "Sep", PeakSeparation, false);
  WriteRange(store, p, PeakCount, true);
}

bool TMultiIntensity::Execute(void* image) {
  blob::TWrapperOptions options;
  options.FailureMarker = false;
  const bool ok = blob::RunWrapped(*this, image, options, [this](void* img, XYf&) {
    try {
      return Pass(img);
    } catch (...) {
      // Pass may have filled the curves of some polygons before the exception. They are dropped so
      // that the chart cannot show half a pass, and the exception then goes on to RunWrapped.
      for (auto& k : kept_) k.clear();
      throw;
    }
  });
  return ok;
}

// Returns false when nothing could be measured as a whole: no polygon, bad percentile settings, an
// array-library error or no active polygon. The verdicts do not matter for it, so a pass in which
// every polygon is judged Error still returns true.
bool TMultiIntensity::Pass(void* image) {
  kravik::ArrState state = this->ArrState;
  // An array-library error ends the pass with no kept profiles at all.
  auto DropKept = [this] {
    for (auto& k : kept_) k.clear();
    return false;
  };
  // The curves of the previous pass go first, so the early returns below leave none behind.
  DropKept();
  if (Polygons.Count() == 0) {
    SetStatusText("No ROI defined");
    return false;
  }
  // Both numbers are used as indices into the 101 entries of percentile, so they are checked
  // before any polygon is measured.
  if (ContrastLow < 0 || ContrastLow > 100 || ContrastHigh < 0 || ContrastHigh > 100) {
    SetStatusText("Contrast percentiles outside 0 ... 100");
    return false;
  }
  const int rows = kravik::arrRows(image), cols = kravik::arrCols(image);
  const int n = Polygons.Count();
  // One empty curve per polygon and kind. Polygons that are not measured keep the empty one, and
  // the index into kept_ stays the polygon index.
  for (auto& k : kept_) k.assign(static_cast<size_t>(n), {});
  // The three entries each for position, height and width must stay adjacent, as they are reached
  // as lPos1 + k, lH1 + k and lW1 + k. The names array further down follows the same order.
  enum { lOK, lInt, lMinPix, lMaxPix, lContrast, lPeaks, lPos1, lPos2, lPos3, lH1, lH2, lH3, lW1, lW2, lW3, lSep,
         lSlope, lStd, lCount };
  TList lists[lCount];
  int ok = 0, errors = 0, active = 0;
  // True until a polygon has been measured. That one sets both ends of each total; otherwise the
  // initial zeros would stay as the minimum, even with means of 120 and 140.
  bool first = true;
  struct TTotals {
    double minMean = 0, maxMean = 0, minContrast = 0, maxContrast = 0, minFound = 0, maxFound = 0;
    double minSep = 0, maxSep = 0, minSlope = 0, maxSlope = 0, minStd = 0, maxStd = 0;
    double minLow = 0, maxLow = 0, minHigh = 0, maxHigh = 0;
    int minPix = 255, maxPix = 0;
  } t;
  std::vector<float> levels(256);
  for (int v = 0; v < 256; ++v) levels[static_cast<size_t>(v)] = static_cast<float>(v);

  // A polygon with an unusable shape only sets the status text and is listed with its initial
  // values. Null results and errors of the array library end the whole pass before any result is
  // written.
  for (int i = 0; i < n; ++i) {
    const int number = i + 1;
    double mean = 0, sep = 0;
    int darkest = 255, brightest = 0, contrast = 0, peakCount = 0, found = 0;
    float slope = 0, deviation = 0;
    int percentile[101] = {};
    bool measured = false;
    std::vector<profile::TPeak> peaks;
    XYf centre{0, 0};
    if (Polygons.GetActive(i)) {
      ++active;
      void* local = blob::NewXYfVec(state, Polygons.GetPoints(i));
      if (!local || kravik::_polygonArea2f(state, local) == 0) {
        SetStatusText(blob::FormatInt("Degenerate ROI polygon %d", number));
      } else {
        // The area was tested in local coordinates and is tested again after clipping, when zero
        // means that nothing of the polygon lies on the image.
        void* pix = LocalToPixArr(*this, state, local);
        void* clipped = pix ? blob::ClipPolygonToImage(state, pix, rows, cols) : nullptr;
        if (!clipped) return DropKept();
        kravik::BlobSpace space;
        if (!kravik::_initBlobSpace(state, &space)) return DropKept();
        void* roi = nullptr;
        if (kravik::_polygonArea2f(state, clipped) == 0) {
          SetStatusText(blob::FormatInt("ROI polygon %d outside image", number));
        } else if (!(roi = kravik::_polygonBlob(state, clipped, &space)) || kravik::_errStr(state)) {
          return DropKept();
        } else if (kravik::vecLen(roi) != 1) {
          SetStatusText(blob::FormatInt("ROI polygon %d contains disjoint bodies", number));
        } else {
          // Each grey value is used directly as an index, so VisitRoiPixels must deliver values
          // from 0 to 255. The bins are floats because the profile helpers take float curves.
          std::vector<float> hist(256, 0.0f);
          double sum = 0;
          int count = 0;
          const bool walked = blob::VisitRoiPixels(*this, state, image, clipped, 1, true, [&](int g) {
            sum += g;
            ++count;
            darkest = std::min(darkest, g);
            brightest = std::max(brightest, g);
            hist[static_cast<size_t>(g)] += 1;
          });
          if (!walked) return DropKept();
          // Taken from the clipped polygon, so the marker is not pulled away by parts outside the
          // image.
          kravik::_polygonCenterOfGravity2f(state, clipped, &centre);
          // A very small polygon may cover no pixel. It then stays unmeasured, which also avoids
          // dividing by a zero count.
          if (count > 0) {
            // percentile[k] becomes the first grey level at which the running share, rounded down,
            // exceeds k percent. For pixels 10, 10, 20, 30 the share is 50 at level 10, 75 at 20
            // and 100 at 30, so entries 0 to 49 hold 10, 50 to 74 hold 20 and 75 to 99 hold 30.
            // With the limits 25 and 75 the contrast is 30 - 10 = 20.
            long s = 0;
            int k = 0;
            for (int v = 0; v < 256; ++v) {
              s += std::lround(hist[static_cast<size_t>(v)]);
              const int p = static_cast<int>(s * 100 / count);
              for (; k < p && k < 101; ++k) percentile[k] = v;
            }
            // The share ends at 100 and the loop fills only entries below it, so the last entry is
            // set here.
            percentile[100] = brightest;
            mean = static_cast<float>(sum / count);
            contrast = percentile[ContrastHigh] - percentile[ContrastLow];
            // The order raw, smoothed, median is the numbering used by ShapeCurve, PeaksCurve and
            // KeptProfile. Normalising comes after the filter because filtering can change the
            // sum. If the median wipes out a histogram with a single filled bin, the curve is all
            // zeros.
            const std::vector<float> curves[3] = {profile::Normalize(hist),
                                                  profile::Normalize(profile::Smooth(hist, SmoothLength)),
                                                  profile::Normalize(profile::Median(hist, MedianLength))};
            for (int c = 0; c < 3; ++c) kept_[static_cast<size_t>(c)][static_cast<size_t>(i)] = curves[c];
            float intercept = 0;
            // A curve number outside 0 to 2 switches the line fit off and leaves slope and
            // deviation at 0. The slope is multiplied by 1000, so its limits and results are in
            // thousandths per grey level.
            if (ShapeCurve >= 0 && ShapeCurve <= 2 &&
                profile::FitLine(levels, curves[ShapeCurve], intercept, slope, deviation))
              slope *= 1000;
            else
              slope = deviation = 0;
            if (PeaksCurve >= 0 && PeaksCurve <= 2) peaks = profile::FindPeaks(curves[PeaksCurve], PeakHeight);
            found = static_cast<int>(peaks.size());
            // Fewer than two peaks count as separation 1. Otherwise it is the number of gaps times
            // the product of the gaps as fractions of 255: peaks at 51, 102 and 204 give 2 * 0.2 *
            // 0.4 = 0.16.
            sep = 1;
            if (peaks.size() >= 2) {
              double product = 1;
              for (size_t k2 = 0; k2 + 1 < peaks.size(); ++k2) product *= (peaks[k2 + 1].Position - peaks[k2].Position) / 255.0;
              sep = (peaks.size() - 1) * product;
            }
            // Sorting must wait until the separation is known, since that needs the peaks in order
            // of position. Equal heights keep that order.
            std::stable_sort(peaks.begin(), peaks.end(),
                             [](const profile::TPeak& a, const profile::TPeak& b) { return a.Height > b.Height; });
            measured = true;
          }
        }
      }
    }
    // positions, heights and widths of the three highest peaks
    for (int k = 0; k < 3; ++k) {
      // Missing peaks are padded so that all lists have the same length. The position gets -1
      // because 0 is a valid grey level.
      const bool has = measured && k < static_cast<int>(peaks.size());
      lists[lPos1 + k].Add(has ? D(std::lround(peaks[static_cast<size_t>(k)].Position)) : "-1");
      lists[lH1 + k].Add(has ? G(peaks[static_cast<size_t>(k)].Height) : "0");
      lists[lW1 + k].Add(has ? G(peaks[static_cast<size_t>(k)].Width) : "0");
    }
    if (measured) {
      // peakCount holds the peaks within all three limits and is what gets listed and judged;
      // found holds all peaks and feeds MinPeaks and MaxPeaks.
      for (const profile::TPeak& p : peaks)
        if (PeakPosition.Holds(p.Position) && PeakHeights.Holds(p.Height) && PeakWidth.Holds(p.Width)) ++peakCount;
      auto lowHigh = [](double& lo, double& hi, double v, bool init) {
        if (init) lo = hi = v;
        lo = std::min(lo, v), hi = std::max(hi, v);
      };
      lowHigh(t.minMean, t.maxMean, mean, first);
      lowHigh(t.minContrast, t.maxContrast, contrast, first);
      lowHigh(t.minFound, t.maxFound, found, first);
      lowHigh(t.minSep, t.maxSep, sep, first);
      lowHigh(t.minSlope, t.maxSlope, slope, first);
      lowHigh(t.minStd, t.maxStd, deviation, first);
      lowHigh(t.minLow, t.maxLow, percentile[ContrastLow], first);
      lowHigh(t.minHigh, t.maxHigh, percentile[ContrastHigh], first);
      t.minPix = first ? darkest : std::min(t.minPix, darkest);
      t.maxPix = first ? brightest : std::max(t.maxPix, brightest);
      first = false;
    }
    lists[lInt].Add(G(mean));
    lists[lMinPix].Add(D(darkest));
    lists[lMaxPix].Add(D(brightest));
    lists[lContrast].Add(D(contrast));
    lists[lPeaks].Add(D(peakCount));
    lists[lSep].Add(G(sep));
    lists[lSlope].Add(G(slope));
    lists[lStd].Add(G(deviation));
    // An unmeasured polygon is never good. The pixel limits look at two values, the darkest
    // against Min and the brightest against Max, so a single pixel outside is enough to fail.
    const bool good = measured && (!Intensity.ActiveMin || mean >= Intensity.Min) &&
                      (!Intensity.ActiveMax || mean <= Intensity.Max) && (!PixVal.ActiveMin || darkest >= PixVal.Min) &&
                      (!PixVal.ActiveMax || brightest <= PixVal.Max) && Contrast.Holds(contrast) &&
                      PeakCount.Holds(peakCount) && PeakSeparation.Holds(sep) && Slope.Holds(slope) &&
                      Std.Holds(deviation);
    lists[lOK].Add(good ? "1" : "0");
    if (good)
      ++ok;
    else
      ++errors;
    if (measured)
      if (TOverlay* o = Overlay()) {
        const char* item = good ? "OK" : "Error";
        if (TOverlayPolygon* m = o->AddMarker(centre, 21, OverlayItemColor(item), 5)) NameItem(m, item);
      }
  }
  SetFloatValue("OKCount", ok);
  SetFloatValue("ErrorCount", errors);
  SetFloatValue("TotalCount", ok + errors);
  const char* const names[lCount] = {"OKFlags", "Intensities", "MinPixVals", "MaxPixVals", "Contrasts", "Peaks",
                                     "Position1", "Position2", "Position3", "Height1", "Height2", "Height3",
                                     "Width1", "Width2", "Width3", "PeakSeparations", "Slopes", "STDs"};
  for (int l = 0; l < lCount; ++l) SetStringValue(names[l], lists[l].Tuple());
  SetFloatValue("LowMinPercentileVal", t.minLow);
  SetFloatValue("HighMinPercentileVal", t.minHigh);
  SetFloatValue("LowMaxPercentileVal", t.maxLow);
  SetFloatValue("HighMaxPercentileVal", t.maxHigh);
  SetFloatValue("MinIntensity", t.minMean);
  SetFloatValue("MaxIntensity", t.maxMean);
  SetFloatValue("MinPixVal", t.minPix);
  SetFloatValue("MaxPixVal", t.maxPix);
  SetFloatValue("MinContrast", t.minContrast);
  SetFloatValue("MaxContrast", t.maxContrast);
  SetFloatValue("MinPeaks", t.minFound);
  SetFloatValue("MaxPeaks", t.maxFound);
  SetFloatValue("MinSlope", t.minSlope);
  SetFloatValue("MaxSlope", t.maxSlope);
  SetFloatValue("MinSTD", t.minStd);
  SetFloatValue("MaxSTD", t.maxStd);
  // ErrorCount includes inactive polygons, so AllOK compares with the active ones: of 5 polygons
  // with 3 active and good, ErrorCount is 2, TotalCount 5 and AllOK 1.
  SetFloatValue("AllOK", ok == active ? 1 : 0);
  SetFloatValue("AllError", ok == 0 ? 1 : 0);
  return active > 0;
}

// Unlike the base version, this asks neither for a visible polygon page nor for a VALUE in the
// command.
bool TMultiIntensity::FramePastesRoi(const TZylCmd&) const { return RoiFrame != nullptr; }

bool TMultiIntensity::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  bool handled = false;
  // No polygon centre commands: those go to the base handler.
  const bool ok = PolygonCommand(cmd, answer, handled, false);
  return handled ? ok : TVisualCheckerTool::ExecuteCmd(cmd, answer);
}

}  // namespace zyl
