/*
 * Turns a tool's settings and polygon list into engine inputs, checks the measures of a fit
 * against the limits, and brings an engine result onto the overlay, the sample chart and the point
 * lists. BuildMatchInputs comes first: FillMatchParams stores a pointer to its customs, and the
 * drawing functions index the same arrays. One index stands for one polygon in all of them, and
 * names of engine children and overlay items carry that index plus one. Points in a result tree
 * are pixels, whereas the polygons in the inputs are in the tool's incoming coordinates and need
 * converting before they are drawn.
 */
#include "tools/polygon/PolygonMatchShared.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "checker/ToolMapping.h"
#include "foundation/TextForms.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikEdges.h"
#include "platform/kravik/KravikHull.h"
#include "platform/kravik/KravikSpace.h"
#include "platform/kravik/KravikTypes.h"
#include "views/Overlay.h"

namespace zyl {

namespace {

// A missing entry reads as 0, so a custom array may be shorter than the full set of settings.
float At(const floatArr& v, size_t i) { return i < v.size() ? v[i] : 0.0f; }
// Converting a float outside the range of int is undefined in C++, hence the clamp, done in double
// because float cannot hold 2147483647 exactly. 3.9 gives 3, -2.7 gives -2, 5e9 gives 2147483647,
// and NaN or infinity gives 0.
int Trunc(float v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::clamp(std::trunc(static_cast<double>(v)), -2147483648.0, 2147483647.0));
}

XYfArr VecPoints(const void* a) {
  if (!kravik::isVec(a)) return {};
  return XYfArr(kravik::vecData<XYf>(a), kravik::vecData<XYf>(a) + kravik::vecLen(a));
}

// Unlike VecPoints, this also checks the element type, so a vector of another type gives an empty
// list.
std::vector<Lin2f> VecLines(const void* a) {
  if (!kravik::isVec(a) || kravik::arrType(a) != kravik::t::Lin2f) return {};
  return std::vector<Lin2f>(kravik::vecData<Lin2f>(a), kravik::vecData<Lin2f>(a) + kravik::vecLen(a));
}

// The points that the simplification keeps (all when it fails or there are fewer than 3).
XYfArr Simplified(ArrState state, const XYfArr& points, float tolerance) {
  if (points.size() < 3) return points;
  // Each step runs only if the one before gave a vector, so a single test of sub covers all three.
  void* v = NewTypedVec(state, kravik::t::XYf, points.data(), static_cast<int>(points.size()));
  void* idx = v ? kravik::_polygonSimplify2f(state, v, tolerance) : nullptr;
  void* sub = idx ? kravik::_indexedSubVec(state, v, idx) : nullptr;
  if (!sub) {
    // The failure is made good by returning all points, so its error must not stay in the state,
    // where a later check such as the one in SampleTraceLine would take it for its own.
    kravik::_clearErr(state);
    return points;
  }
  return VecPoints(sub);
}

}  // namespace

// Finds how many result units make one local unit, and how many local units make one pixel, by
// converting one diagonal line across the middle of the image. Where the scale varies over the
// image, the ratios are therefore only typical values.
TLengthRatios MeasureLengthRatios(TCustomCheckerTool& tool, ArrState state, const void* image) {
  TLengthRatios r;
  const float rows = static_cast<float>(MatrRows(image)), cols = static_cast<float>(MatrCols(image));
  // The second pair is the line's vector, not its end. An image of 400 rows and 800 columns gives
  // the start (100, 200) and the vector (200, 400), about 447.2 pixels long; if that is 223.6
  // local units, Local becomes 0.5.
  const Lin2f pix{{0.25f * rows, 0.25f * cols}, {0.5f * rows, 0.5f * cols}};
  try {
    const double local = LengthXYf(PixToLocalLine(tool, state, pix).d);
    const double result = LengthXYf(PixToResultLine(tool, state, pix).d);
    const double pixels = LengthXYf(pix.d);
    // A zero or non-finite length leaves the default ratio in place, so callers can multiply
    // without a test.
    if (local > 0 && std::isfinite(result / local)) r.Result = result / local;
    if (pixels > 0 && std::isfinite(local / pixels) && local > 0) r.Local = local / pixels;
  } catch (const std::exception&) {
    r = TLengthRatios{};
  }
  return r;
}

bool MatchAccepted(const TPolygonToolBase& t, bool fitOK, const TMatchMeasures& m) {
  // A fit that the engine itself refuses fails whatever limits are switched on.
  if (!fitOK) return false;
  // The comparisons are written as negations so that a NaN measure fails an active limit. The
  // limits are inclusive: 80 percent passes a minimum of 80.
  if (t.B("MinPercentActive") && !(m.Percent >= t.F("MinPercent"))) return false;
  if (t.B("MaxRMSActive") && !(m.Rms <= t.F("MaxRMS"))) return false;
  if (t.B("StrMaxAngleActive") && !(std::fabs(m.AngleDeg) <= t.F("StrMaxAngle"))) return false;
  if (t.B("StrMaxDistanceActive") && !(m.Distance <= t.F("StrMaxDistance"))) return false;
  if (t.B("StrMaxOffsetXActive") && !(std::fabs(m.Offset.x) <= t.F("StrMaxOffsetX"))) return false;
  if (t.B("StrMaxOffsetYActive") && !(std::fabs(m.Offset.y) <= t.F("StrMaxOffsetY"))) return false;
  return true;
}

std::string MatchDescription(const TPolygonToolBase& t, float percent, XYf offset, float angleDeg, float scaleX,
                             float scaleY) {
  std::vector<std::string> parts;
  if (t.B("ShowPercent")) parts.push_back(FormatLocal("%.1f%%", percent));
  // The offset is shown without its sign, so (-1.5, 2) reads "(1.5 2.0)", while the angle keeps
  // its sign.
  if (t.B("ShowOffset")) parts.push_back(FormatLocal("(%.1f %.1f)", std::fabs(offset.x), std::fabs(offset.y)));
  if (t.B("ShowAngle")) parts.push_back(FormatLocal("%.1f\xC2\xB0", angleDeg));
  if (t.B("ShowScale")) parts.push_back(FormatLocal("(%.1f %.1f)", scaleX, scaleY));
  std::string text;
  for (size_t i = 0; i < parts.size(); ++i) text += (i ? ", " : "") + parts[i];
  return text;
}

void HideMatchItems(TVisualCheckerTool& tool) {
  TOverlay* o = tool.Overlay();
  if (!o) return;
  static const char* const kWords[] = {"TraceLines", "EdgePoints", "FittedPoints", "MissingPoints", "OutlierPoints",
                                       "MatchedPolygon"};
  for (int i = 0; i < o->GetCount(); ++i) {
    TOverlayItem* item = o->GetItem(i);
    // Matching a part of the name also catches the variants and the numbered items, such as
    // "SearchTraceLines", "EdgePointsOrig" and "MatchedPolygon.1". "OriginalPolygon" and
    // "NonAcceptedPolygon" contain none of the words and stay as they are.
    for (const char* w : kWords)
      if (item->name.find(w) != std::string::npos) item->SetVisible(false);
  }
}

// ---- samples ----------------------------------------------------------------------------------

int SampleChartMode(int edgeMode, int polarity) {
  if (edgeMode != 0 || polarity == 2) return 1;
  return polarity == 1 ? 0 : 3;
}

// Gives the titles under which trace line k is charted; an empty list means that the line is not
// shown. The polygon's lines run from first up to but not including end.
std::vector<std::string> SampleTitles(int sampleMode, int k, int first, int end, int middle, bool closed,
                                      const std::vector<int>& selection) {
  std::vector<std::string> out;
  switch (sampleMode) {
    case 0:
      if (k == middle) out.emplace_back("Middle trace line");
      break;
    case 1:
      if (k == first) out.emplace_back("First trace line");
      else if (k == middle) out.emplace_back("Middle trace line");
      else if (k == end - 1 && !closed) out.emplace_back("Last trace line");
      break;
    case 2:
      // Selected numbers count from 1 within the polygon: with first at 10, number 3 means k = 12.
      // A number selected twice gives two titles.
      for (int n : selection)
        if (n == k - first + 1) out.push_back(FormatInvariant("Trace line %d", n));
      break;
    default: break;
  }
  return out;
}

kravik::TraceEdgeSettings EdgeSettingsOf(const TCustom& s) {
  kravik::TraceEdgeSettings e;
  e.width = static_cast<float>(s.TraceWidth);
  e.base = s.Base;
  e.count = s.Count;
  e.differentiation = s.Differentiation;
  e.edgeMode = s.EdgeMode;
  e.polarity = s.Polarity;
  e.percentActive = s.PThresholdActive;
  e.percent = s.PThreshold;
  e.threshold = s.Threshold;
  e.maximumActive = s.MaxThresholdActive;
  e.maximum = s.MaxThreshold;
  return e;
}

// Samples the image along one line and smooths and differentiates the result for the chart. False
// means an engine failure; a line that is merely too short or has no usable step returns true with
// an empty profile, which the caller skips.
bool SampleTraceLine(ArrState state, const void* image, const Lin2f& line, float traceStep,
                     const kravik::TraceEdgeSettings& s, TLineSample& out, bool maximumAsIs) {
  out = TLineSample{};
  const double len = LengthXYf(line.d);
  // The step is passed as a fraction of the line: 0.5 on a line of length 20 gives 0.025. A zero
  // length makes this infinite or NaN, which the next test turns away.
  const float step = static_cast<float>(traceStep / len);
  if (!(len > 0) || !(step > 0) || !std::isfinite(step)) return true;
  float first = 0;
  void* profile = kravik::_bilInterpolateClipWideLin2f(state, image, line, 0.0f, 1.0f, step, s.width, &first);
  if (!profile) return false;
  // With fewer samples than the filter settings need there is nothing to chart, but this is no
  // error.
  if (kravik::vecLen(profile) < kravik::minTraceLength(s.base, s.count, s.differentiation)) return true;
  float offset = 0, gain = 1;
  void* sd = kravik::_smooDiff(state, kravik::_overwrite(state, profile), s.base, s.count, s.differentiation, &offset,
                               &gain);
  if (!sd) return false;
  // The caller divides by Gain, so it must not be 0. It is also set before the level, which is
  // worked out with it.
  out.Gain = gain != 0 ? gain : 1.0f;
  out.Level = kravik::traceEdgeThreshold(state, sd, out.Gain, s, !maximumAsIs);
  out.Profile.assign(kravik::vecData<float>(sd), kravik::vecData<float>(sd) + kravik::vecLen(sd));
  // Catches an error raised while the threshold was worked out, which gives no null pointer to
  // test.
  return !kravik::_errStr(state);
}

// Draws the threshold once the profiles are in place. With a non-zero edge mode the chart gets one
// level and the maximum is ignored.
void FinishSampleChart(IPolygonSampleChart& chart, int edgeMode, int polarity, float level, bool maxActive,
                       float maximum) {
  if (edgeMode != 0) {
    chart.SetThreshold(1, level);
    return;
  }
  const int mode = SampleChartMode(edgeMode, polarity);
  if (maxActive)
    chart.SetThresholds(mode, level, maximum);
  else
    chart.SetThreshold(mode, level);
}

// ---- engine inputs -----------------------------------------------------------------------------

namespace {

// Takes the trace settings from c and the match settings from m, each falling back to the tool's
// own keys only if its array is empty. There is no fallback for single entries: c = {0, 1} gives a
// closed polygon with all other trace settings 0 or false.
TCustom CustomOf(const TPolygonToolBase& t, const floatArr& c, const floatArr& m) {
  TCustom s;
  if (!c.empty()) {
    // Entries are read by fixed position starting at 1, so entry 0 is not used here and the order
    // must match whatever fills the array.
    s.ClosedPolygons = At(c, 1) != 0, s.UseTraceLineCount = At(c, 2) != 0, s.TraceLines = Trunc(At(c, 3));
    s.StepLength = At(c, 4), s.PixStep = At(c, 5) != 0, s.TraceStart = At(c, 6), s.TraceStop = At(c, 7);
    s.TraceStep = At(c, 8), s.TraceWidth = Trunc(At(c, 9)), s.Base = Trunc(At(c, 10)), s.Count = Trunc(At(c, 11));
    s.Differentiation = Trunc(At(c, 12)), s.PThresholdActive = At(c, 13) != 0, s.PThreshold = At(c, 14);
    s.Threshold = At(c, 15);
    s.Polarity = static_cast<uint8_t>(Trunc(At(c, 16))), s.EdgeMode = static_cast<uint8_t>(Trunc(At(c, 17)));
    s.EdgeSelect = static_cast<uint8_t>(Trunc(At(c, 18)));
    s.MaxThresholdActive = At(c, 19) != 0, s.MaxThreshold = At(c, 20);
  } else {
    s.ClosedPolygons = t.B("ClosedPolygons"), s.UseTraceLineCount = t.B("UseTraceLineCount");
    s.TraceLines = t.I("TraceLines"), s.StepLength = t.F("StepLength"), s.PixStep = t.B("PixStep");
    s.TraceStart = t.F("TraceStart"), s.TraceStop = t.F("TraceStop"), s.TraceStep = t.F("TraceStep");
    s.TraceWidth = t.I("TraceWidth"), s.Base = t.I("Base"), s.Count = t.I("Count");
    s.Differentiation = t.I("Differentiation"), s.PThresholdActive = t.B("PThresholdActive");
    s.PThreshold = t.F("PThreshold"), s.Threshold = t.F("Threshold");
    s.Polarity = static_cast<uint8_t>(t.I("Polarity")), s.EdgeMode = static_cast<uint8_t>(t.I("EdgeMode"));
    s.EdgeSelect = static_cast<uint8_t>(t.I("EdgeSelect"));
    s.MaxThresholdActive = t.B("MaxThresholdActive"), s.MaxThreshold = t.F("MaxThreshold");
  }
  if (!m.empty()) {
    s.PPMinMatchActive = At(m, 1) != 0, s.PPMinMatch = At(m, 2), s.ExcludeFromMatch = At(m, 3) != 0;
  } else {
    // Exclusion from the match has no key for the whole tool, so without an own array a polygon
    // takes part.
    s.PPMinMatchActive = t.B("PPMinMatchActive"), s.PPMinMatch = t.F("PPMinMatch"), s.ExcludeFromMatch = false;
  }
  return s;
}

}  // namespace

// Fills three arrays as long as the polygon list, so that an index keeps its polygon even when
// others are inactive. An inactive polygon keeps a null vector, a 0 flag and default settings.
TMatchInputs BuildMatchInputs(TPolygonToolBase& tool, ArrState state) {
  TMatchInputs in;
  const TXPolygonList& list = tool.Polygons();
  const int n = list.Count();
  in.Polygons.assign(static_cast<size_t>(n), nullptr);
  in.Active.assign(static_cast<size_t>(n), 0);
  in.Customs.assign(static_cast<size_t>(n), TCustom{});
  for (int i = 0; i < n; ++i) {
    if (!list.GetActive(i)) continue;
    const size_t k = static_cast<size_t>(i);
    in.Active[k] = 1;
    in.Customs[k] = CustomOf(tool, list.GetCustomTrace(i), list.GetCustomMatch(i));
    const XYfArr pts = list.GetPoints(i);
    // A closed outline needs three points and an open one two. With fewer the polygon remains
    // flagged active but has a null vector, which is why users of the inputs test both.
    const size_t least = in.Customs[k].ClosedPolygons ? 3 : 2;
    if (pts.size() >= least)
      in.Polygons[k] = NewTypedVec(state, kravik::t::XYf, pts.data(), static_cast<int>(pts.size()));
  }
  return in;
}

// Copies pointers, not contents, for the image and the customs, so both must stay alive as long as
// p is used.
void FillMatchParams(TPolygonToolBase& t, TMatchInputs& in, const void* image, bool stepLimits,
                     TPolygonMatchParams& p) {
  ClearMatchParams(p);
  p.Calibration = GetCalibration(t);
  p.RefSys = t.GetReferenceSystem();
  p.Image = image;
  p.Polygons = in.Polygons;
  p.PolygonActive = in.Active;
  p.Customs = &in.Customs;
  // Empty arrays make CustomOf read the tool's own keys, which gives the settings common to all
  // polygons beside the individual ones in Customs.
  const TCustom d = CustomOf(t, {}, {});
  p.ClosedPolygons = d.ClosedPolygons, p.UseTraceLineCount = d.UseTraceLineCount, p.TraceLines = d.TraceLines;
  p.StepLength = d.StepLength, p.PixStep = d.PixStep, p.TraceStart = d.TraceStart, p.TraceStop = d.TraceStop;
  p.TraceStep = d.TraceStep, p.TraceWidth = d.TraceWidth, p.Base = d.Base, p.Count = d.Count;
  p.Differentiation = d.Differentiation, p.PThresholdActive = d.PThresholdActive, p.PThreshold = d.PThreshold;
  p.Threshold = d.Threshold, p.MaxThresholdActive = d.MaxThresholdActive, p.MaxThreshold = d.MaxThreshold;
  p.Polarity = d.Polarity, p.EdgeMode = d.EdgeMode, p.EdgeSelect = d.EdgeSelect;
  p.PPMinMatchActive = d.PPMinMatchActive, p.PPMinMatch = d.PPMinMatch;
  p.EdgeMatchType = static_cast<uint8_t>(t.I("EdgeMatchType"));
  p.EdgeMatchCount = t.I("EdgeMatchCount");
  p.FinalFitActive = t.B("FinalFitActive");
  p.FinalFitPixels = t.B("FinalFitPixels");
  p.FinalFitDistance = t.F("FinalFitDistance");
  p.KeepPercent = t.F("KeepPercent");
  p.StopIfWorseActive = t.B("StopIfWorseActive");
  p.Hysteresis = t.F("Hysteresis");
  p.MatchSelect = static_cast<uint8_t>(t.I("MatchSelect"));
  p.RMSFactor = t.F("RMSFactor");
  p.StopPercentActive = t.B("StopPercentActive");
  p.StopPercent = t.F("StopPercent");
  p.PolygonNumber = t.I("PolygonNumber");
  // When not asked for, the step limits stay as ClearMatchParams left them.
  if (stepLimits) {
    p.MaxDDXActive = t.B("MaxDDXActive"), p.MaxDDYActive = t.B("MaxDDYActive");
    p.MaxDAngleActive = t.B("MaxDAngleActive");
    p.MaxDDX = t.F("MaxDDX"), p.MaxDDY = t.F("MaxDDY"), p.MaxDAngle = t.F("MaxDAngle");
  }
}

// Without a base the point is the origin. Otherwise it is the typed point or, with CenterSelect 0,
// the centre of gravity of the chosen polygon, again the origin if that cannot be found.
XYf MatchBasePoint(TPolygonToolBase& t, const std::string& xKey, const std::string& yKey) {
  if (!t.B("BaseActive")) return {0, 0};
  if (t.I("CenterSelect") != 0) return t.P(xKey, yKey);
  XYf c{0, 0};
  if (!t.Polygons().GetCenterOfGravity(t.I("CenterPolygon"), c)) c = {0, 0};
  return c;
}

// Draws whatever children the tree holds and skips absent ones, so it serves accepted and refused
// matches alike. Its points go to the overlay without conversion.
void DrawMatchTree(TPolygonToolBase& t, const void* tree, const TMatchInputs& in, bool accepted) {
  const int n = static_cast<int>(in.Active.size());
  // centre axes: the first active polygon, all of them while the frame shows the polygons
  const bool all = t.FrameShowsPolygons();
  const void* crs = MatchResult(tree, "centerRefSys");
  bool drawn = false;
  for (int i = 0; i < n && crs; ++i) {
    if (in.Active[static_cast<size_t>(i)] != 1 || !in.Polygons[static_cast<size_t>(i)] || i >= kravik::vecLen(crs))
      continue;
    // The flag is set only after a drawing, so inactive or empty polygons at the start of the list
    // do not use up the single pair of axes.
    if (drawn && !all) break;
    t.DrawAxesOf(kravik::vecData<M33f>(crs)[i], "CenterAxes." + std::to_string(i + 1), -3, 30);
    drawn = true;
  }
  struct TLineItem {
    const char* Child;
    const char* Item;
    bool Lines;
    int Size, Kind;
  };
  static const TLineItem kItems[] = {
      {"traceLinesOrig", "TraceLinesOrig", true, 3, 14}, {"edgePointsOrig", "EdgePointsOrig", false, 2, 3},
      {"missingPointsOrig", "MissingPointsOrig", false, 2, 21}, {"outlierPointsOrig", "OutlierPointsOrig", false, 3, 5},
      {"traceLines", "TraceLines", true, 3, 14}, {"edgePoints", "EdgePoints", false, 2, 3},
      {"missingPoints", "MissingPoints", false, 2, 21}, {"outlierPoints", "OutlierPoints", false, 3, 5}};
  for (const TLineItem& d : kItems) {
    const void* a = MatchResult(tree, d.Child);
    if (!a) continue;
    if (d.Lines)
      t.AddOverlayLines(VecLines(a), d.Item, 5, 0, d.Kind, d.Size, false);
    else
      t.AddOverlayPolygon(VecPoints(a), d.Item, 5, 0, d.Kind, d.Size, false);
  }
  for (int i = 0; i < n; ++i) {
    if (in.Active[static_cast<size_t>(i)] != 1) continue;
    const bool closed = in.Customs[static_cast<size_t>(i)].ClosedPolygons;
    const std::string num = std::to_string(i + 1);
    if (const void* a = MatchResult(tree, ("polygonOrig" + num).c_str()))
      t.AddOverlayPolygon(VecPoints(a), "OriginalPolygon." + num, 2, 1, 0, 0, closed);
    if (const void* a = MatchResult(tree, ("fittedPointsOrig" + num).c_str()))
      t.AddOverlayPolygon(VecPoints(a), "FittedPointsOrig." + num, 5, 0, 5, 3, closed);
    // The matched outline is the only part held back on refusal; the fitted points are still drawn
    // to show what was found.
    if (accepted)
      if (const void* a = MatchResult(tree, ("matchedPolygon" + num).c_str()))
        t.AddOverlayPolygon(VecPoints(a), "MatchedPolygon." + num, 0, 1, 0, 0, closed);
    if (const void* a = MatchResult(tree, ("fittedPoints" + num).c_str()))
      t.AddOverlayPolygon(VecPoints(a), "FittedPoints." + num, 5, 0, 5, 3, closed);
  }
}

// Works from the inputs rather than a tree, so it can also draw when the engine gave no result.
void DrawNonAccepted(TPolygonToolBase& t, ArrState state, const TMatchInputs& in) {
  for (size_t i = 0; i < in.Active.size(); ++i) {
    if (in.Active[i] != 1 || !in.Polygons[i]) continue;
    t.AddOverlayPolygon(LocalToPixXYfArr(t, state, VecPoints(in.Polygons[i])), "NonAcceptedPolygon." + std::to_string(i + 1),
                        2, 1, 0, 0, in.Customs[i].ClosedPolygons);
  }
}

// Charts the trace lines of the polygon chosen by PolygonNumber. Having no chart or no such
// polygon counts as success, so false is left for an engine failure while sampling.
bool ShowMatchSamples(TPolygonToolBase& t, ArrState state, const void* image, const void* tree,
                      const TMatchInputs& in) {
  IPolygonSampleChart* chart = t.SampleChart;
  const int q = t.I("PolygonNumber");
  // PolygonNumber counts from 1, so 0 selects nothing and the index below is one less.
  if (!chart || q < 1 || q > static_cast<int>(in.Customs.size())) return true;
  const TCustom& s = in.Customs[static_cast<size_t>(q - 1)];
  chart->SetMode(SampleChartMode(s.EdgeMode, s.Polarity));
  const int first = MatchResultInt(tree, "detailFirst"), last = MatchResultInt(tree, "detailLast");
  const std::vector<Lin2f> lines = VecLines(MatchResult(tree, "traceLines"));
  const std::vector<int> selection = t.SampleSelection();
  const kravik::TraceEdgeSettings es = EdgeSettingsOf(s);
  float level = 0;
  bool shown = false;
  // The second test keeps the index valid if the tree holds fewer lines than detailLast announces.
  for (int k = first; k < last && k < static_cast<int>(lines.size()); ++k) {
    const std::vector<std::string> titles =
        SampleTitles(t.I("SampleMode"), k, first, last, (first + last) / 2, s.ClosedPolygons, selection);
    if (titles.empty()) continue;
    TLineSample sample;
    if (!SampleTraceLine(state, image, lines[static_cast<size_t>(k)], s.TraceStep, es, sample, true)) return false;
    if (sample.Profile.empty()) continue;
    for (const std::string& title : titles) chart->AddProfile(sample.Profile, title, 1.0 / sample.Gain);
    // The chart has room for one level, so the last line shown decides it, even where a percentage
    // threshold differs between lines.
    level = sample.Level;
    shown = true;
  }
  // Without a profile there is no level to show, and the chart gets no threshold.
  if (shown) FinishSampleChart(*chart, s.EdgeMode, s.Polarity, level, s.MaxThresholdActive, s.MaxThreshold);
  return true;
}

// Fills the two point lists, each only if its key is on. Both skip the same polygons and keep
// empty lists, so equal indices in the two results mean the same polygon.
void SetFittedLists(TPolygonToolBase& t, ArrState state, const void* tree, const TMatchInputs& in, const M33f& model,
                    double qLocal) {
  const bool simplify = t.B("ContourSimplify");
  const float tol = t.F("ContourTolerance");
  if (t.B("FittedPointsString")) {
    XYfArrArr lists;
    for (size_t i = 0; i < in.Active.size(); ++i) {
      if (in.Active[i] != 1 || !in.Polygons[i]) continue;
      XYfArr pts = VecPoints(MatchResult(tree, ("fittedPoints" + std::to_string(i + 1)).c_str()));
      // Simplifying comes before the conversion because these points are still pixels, the unit of
      // the tolerance.
      if (simplify && !pts.empty()) pts = Simplified(state, pts, tol);
      lists.push_back(PixToResultArr(t, state, pts));
    }
    t.SetXYArrArrValue("FittedPoints", lists, true);
  }
  if (t.B("FittedModelString")) {
    XYfArrArr lists;
    for (size_t i = 0; i < in.Active.size(); ++i) {
      if (in.Active[i] != 1 || !in.Polygons[i]) continue;
      XYfArr pts = VecPoints(in.Polygons[i]);
      for (XYf& p : pts) p = TransformXYf(p, model);
      // The model is in local units, so the pixel tolerance is converted first: 0.5 pixels at 0.2
      // units a pixel becomes 0.1.
      if (simplify && !pts.empty()) pts = Simplified(state, pts, static_cast<float>(tol * qLocal));
      lists.push_back(LocalToResultArr(t, state, pts));
    }
    t.SetXYArrArrValue("FittedModel", lists, true);
  }
}

}  // namespace zyl
