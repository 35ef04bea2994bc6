// The polygon fit of a TemplateFinder3 match: the template's polygons placed at the match in
// resampled-image pixels and refined by the polygon edge-match engine, then checked against
// the tool's acceptance limits.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "checker/PolygonList.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikEdgeMatch.h"
#include "platform/kravik/KravikEdges.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/template/PolygonMatch.h"
#include "tools/template/TemplateFinder3Search.h"

namespace zyl {

namespace {

constexpr double kRadToDeg = 57.295779513082320877;

std::vector<XYf> PointsOf(const void* a) {
  std::vector<XYf> out;
  if (!a || !kravik::isVec(a)) return out;
  const XYf* p = kravik::vecData<XYf>(a);
  out.assign(p, p + kravik::vecLen(a));
  return out;
}

std::vector<Lin2f> LinesOf(const void* a) {
  std::vector<Lin2f> out;
  if (!a || !kravik::isVec(a)) return out;
  const Lin2f* p = kravik::vecData<Lin2f>(a);
  out.assign(p, p + kravik::vecLen(a));
  return out;
}

// A custom trace record (version first) as the engine's per-polygon settings.
TCustom CustomOf(const TTF3SearchSettings::TFit& f, const floatArr& trace, const floatArr& match) {
  TCustom c;
  auto at = [](const floatArr& v, size_t i, float def) { return i < v.size() ? v[i] : def; };
  auto on = [&](const floatArr& v, size_t i, bool def) { return i < v.size() ? v[i] != 0 : def; };
  auto in = [&](const floatArr& v, size_t i, int def) {
    return i < v.size() && std::isfinite(v[i]) ? static_cast<int>(std::trunc(v[i])) : def;
  };
  const bool t = trace.size() > 1;
  c.ClosedPolygons = t ? on(trace, 1, false) : f.ClosedPolygons;
  c.UseTraceLineCount = t ? on(trace, 2, false) : f.UseTraceLineCount;
  c.TraceLines = t ? in(trace, 3, 0) : f.TraceLines;
  c.StepLength = (t ? at(trace, 4, 0) : f.StepLength) / f.A;
  c.TraceStart = (t ? at(trace, 6, 0) : f.TraceStart) / f.A;
  c.TraceStop = (t ? at(trace, 7, 0) : f.TraceStop) / f.A;
  c.TraceStep = (t ? at(trace, 8, 0) : f.TraceStep) / f.A;
  c.TraceWidth = t ? in(trace, 9, 0) : f.TraceWidth;
  c.Base = t ? in(trace, 10, 0) : f.SmoothBase;
  c.Count = t ? in(trace, 11, 0) : f.SmoothCount;
  c.Differentiation = t ? in(trace, 12, 0) : f.Differentiation;
  c.PThresholdActive = t ? on(trace, 13, false) : f.PThresholdActive;
  c.PThreshold = t ? at(trace, 14, 0) : f.PThreshold;
  c.Threshold = t ? at(trace, 15, 0) : f.EdgeThreshold;
  c.Polarity = static_cast<uint8_t>(t ? in(trace, 16, 0) : f.Polarity);
  c.EdgeMode = static_cast<uint8_t>(t ? in(trace, 17, 0) : f.EdgeMode);
  c.EdgeSelect = static_cast<uint8_t>(t ? in(trace, 18, 0) : f.EdgeSelect);
  c.MaxThresholdActive = t ? on(trace, 19, false) : f.MaxThresholdActive;
  c.MaxThreshold = t ? at(trace, 20, 0) : f.MaxThreshold;
  const bool m = match.size() > 1;
  c.PPMinMatchActive = m ? on(match, 1, false) : f.PPMinMatchActive;
  c.PPMinMatch = m ? at(match, 2, 0) : f.PPMinMatch;
  c.ExcludeFromMatch = m ? on(match, 3, false) : false;
  c.PixStep = true;
  return c;
}

// The trace lines of [first, end) whose profiles go to the sample chart, with their captions.
std::vector<std::pair<int, std::string>> SampledLines(int mode, const std::vector<int>& selection, int first, int end) {
  std::vector<std::pair<int, std::string>> out;
  if (end <= first) return out;
  const int middle = (first + end) / 2;
  for (int k = first; k < end; ++k) {
    if (mode == 0) {
      if (k == middle) out.emplace_back(k, "Middle trace line");
    } else if (mode == 1) {
      if (k == first) out.emplace_back(k, "First trace line");
      else if (k == middle) out.emplace_back(k, "Middle trace line");
      else if (k == end - 1) out.emplace_back(k, "Last trace line");
    } else if (mode == 2) {
      for (int j : selection)
        if (j == k - first + 1) out.emplace_back(k, "Trace line " + std::to_string(j));
    }
  }
  return out;
}

// Samples, smooths and differentiates the chosen trace lines of the last pass as the edge
// scan does, and records each profile with the threshold in force on it.  A line with no
// profile (outside the image, too short) records nothing.
void RecordSamples(ArrState state, const TTF3SearchSettings::TFit& f, const void* image, const TCustom& c,
                   const std::vector<Lin2f>& lines, int first, int end, TTF3Record& record) {
  kravik::TraceEdgeSettings es;
  es.width = static_cast<float>(c.TraceWidth);
  es.base = c.Base;
  es.count = c.Count;
  es.differentiation = c.Differentiation;
  es.edgeMode = c.EdgeMode;
  es.polarity = c.Polarity;
  es.percentActive = c.PThresholdActive;
  es.percent = c.PThreshold;
  es.threshold = c.Threshold;
  es.maximumActive = c.MaxThresholdActive;
  es.maximum = c.MaxThreshold;
  if (es.base < 1 || es.count < 0 || es.differentiation < 0) return;
  const kravik::ArrErrFunc saved = state->errFunc;
  kravik::_setErrFunc(state, IgnoreArrayError);
  for (const auto& [k, caption] : SampledLines(f.SampleMode, f.Selection, first, std::min(end, static_cast<int>(lines.size())))) {
    const Lin2f& line = lines[static_cast<size_t>(k)];
    const double len = std::hypot(line.d.x, line.d.y);
    const float step = len > 0 ? static_cast<float>(c.TraceStep / len) : 0.0f;
    if (!(step > 0) || !std::isfinite(step)) continue;
    float t0 = 0;
    void* prof = kravik::_bilInterpolateClipWideLin2f(state, image, line, 0.0f, 1.0f, step, es.width, &t0);
    if (!prof) {
      kravik::_clearErr(state);
      continue;
    }
    if (kravik::vecLen(prof) < kravik::minTraceLength(es.base, es.count, es.differentiation)) {
      kravik::_delArr(state, prof);
      continue;
    }
    float offset = 0, gain = 1;
    void* sd = kravik::_smooDiff(state, kravik::_overwrite(state, prof), es.base, es.count, es.differentiation, &offset, &gain);
    if (sd != prof) kravik::_delArr(state, prof);
    if (!sd) {
      kravik::_clearErr(state);
      continue;
    }
    const float threshold = kravik::traceEdgeThreshold(state, sd, gain, es);
    const float* v = kravik::vecData<float>(sd);
    record.Samples.emplace_back(v, v + kravik::vecLen(sd));
    record.SampleNames.push_back(caption);
    record.SampleScale = gain;
    record.SampleEdgeMode = es.edgeMode;
    record.SamplePolarity = es.polarity;
    record.SampleThreshold = threshold;
    kravik::_delArr(state, sd);
    kravik::_clearErr(state);
  }
  kravik::_setErrFunc(state, saved);
}

}  // namespace

bool TF3FitTemplatePolygons(ArrState state, const TTF3SearchSettings& s, const void* image, const TXPolygonList& polygons,
                            const M33f& transform, M33f& correction, TTF3Record& record, std::string& error) {
  correction = IdentityM33f;
  const int n = polygons.Count();
  if (n == 0 || !state || !image) return false;
  const TTF3SearchSettings::TFit& f = s.Fit;
  // the placed polygons
  std::vector<std::vector<XYf>> placed(static_cast<size_t>(n));
  std::vector<void*> arrays;
  TCustomArr customs;
  TPolygonMatchParams p;
  ClearMatchParams(p);
  p.RefSys = IdentityM33f;
  p.Image = image;
  bool anyActive = false;
  for (int i = 0; i < n; ++i) {
    customs.push_back(CustomOf(f, polygons.GetCustomTrace(i), polygons.GetCustomMatch(i)));
    if (!polygons.GetActive(i)) {
      p.Polygons.push_back(nullptr);
      p.PolygonActive.push_back(0);
      continue;
    }
    const XYfArr pts = polygons.GetPoints(i);
    if (pts.size() < 2) {
      error = "MakeWalks: Path description error";
      for (void* a : arrays) kravik::_delArr(state, a);
      return false;
    }
    for (const XYf& q : pts) placed[static_cast<size_t>(i)].push_back(TransformXYf(q, transform));
    void* a = kravik::_newVecAlign(state, kravik::t::XYf, static_cast<int>(pts.size()), static_cast<int>(pts.size()), 0);
    if (!a) {
      kravik::_clearErr(state);
      for (void* b : arrays) kravik::_delArr(state, b);
      return false;
    }
    std::copy(placed[static_cast<size_t>(i)].begin(), placed[static_cast<size_t>(i)].end(), kravik::vecData<XYf>(a));
    arrays.push_back(a);
    p.Polygons.push_back(a);
    p.PolygonActive.push_back(1);
    anyActive = true;
  }
  record.PolygonOrig = placed;
  record.PolygonClosed.assign(static_cast<size_t>(n), 0);
  for (int i = 0; i < n; ++i)
    record.PolygonClosed[static_cast<size_t>(i)] =
        customs[static_cast<size_t>(i)].ClosedPolygons && placed[static_cast<size_t>(i)].size() > 2 ? 1 : 0;
  if (!anyActive) return false;
  p.Customs = &customs;
  p.ClosedPolygons = f.ClosedPolygons;
  p.EdgeMatchType = static_cast<uint8_t>(f.EdgeMatchType);
  p.EdgeMatchCount = f.EdgeMatchCount;
  p.FinalFitActive = f.FinalFitActive;
  p.FinalFitPixels = true;
  p.FinalFitDistance = f.FinalFitDist / f.A;
  p.KeepPercent = f.KeepPercent;
  p.StopIfWorseActive = f.StopIfWorseActive || f.StopIfRMSWorseActive;
  p.MatchSelect = f.StopIfWorseActive ? 0 : 1;
  p.StopPercentActive = f.StopPercentActive;
  p.StopPercent = f.StopPercent;
  p.PolygonNumber = f.PolygonNumber;
  p.MaxDDXActive = f.MaxDDXActive, p.MaxDDYActive = f.MaxDDYActive, p.MaxDAngleActive = f.MaxDDAngleActive;
  p.MaxDDX = f.MaxDDX, p.MaxDDY = f.MaxDDY, p.MaxDAngle = f.MaxDDAngle;

  void* tree = MatchPolygonEdges(state, p);
  for (void* a : arrays) kravik::_delArr(state, a);
  if (!tree) {
    kravik::_clearErr(state);
    return false;
  }
  correction = MatchResultM33(tree, "M33");
  const bool fitOK = MatchResultInt(tree, "fitOK", 0) != 0;
  record.PolygonMatchPercent = MatchResultFloat(tree, "percent", 0);
  record.PolygonMatchRMS = MatchResultFloat(tree, "RMS", 0) * (f.TraceOrigPixels ? f.A : 1.0f);
  record.PolygonMatchIter = MatchResultInt(tree, "nIterations", 0);
  record.TraceLinesOrig = LinesOf(MatchResult(tree, "traceLinesOrig"));
  record.TraceLines = LinesOf(MatchResult(tree, "traceLines"));
  record.MatchedPointsOrig = PointsOf(MatchResult(tree, "edgePointsOrig"));
  record.MatchedPoints = PointsOf(MatchResult(tree, "edgePoints"));
  if (f.SampleDialogActive && f.PolygonNumber >= 1 && f.PolygonNumber <= n &&
      p.PolygonActive[static_cast<size_t>(f.PolygonNumber - 1)] == 1)
    RecordSamples(state, f, image, customs[static_cast<size_t>(f.PolygonNumber - 1)], record.TraceLines,
                  MatchResultInt(tree, "detailFirst", 0), MatchResultInt(tree, "detailLast", 0), record);
  record.Polygon.assign(static_cast<size_t>(n), {});
  for (int i = 0; i < n; ++i)
    if (p.PolygonActive[static_cast<size_t>(i)] == 1)
      for (const XYf& q : placed[static_cast<size_t>(i)]) record.Polygon[static_cast<size_t>(i)].push_back(TransformXYf(q, correction));
  kravik::_delArrTree(state, tree);
  kravik::_clearErr(state);

  // the acceptance limits on the whole correction
  const float* c = correction.m;
  const double tx = c[6], ty = c[7], rho = std::atan2(-c[1], c[0]) * kRadToDeg, dist = std::hypot(tx, ty);
  bool ok = fitOK;
  if (f.MinPercentActive && !(record.PolygonMatchPercent >= f.MinPercent)) ok = false;
  if (f.MaxRMSActive && !(record.PolygonMatchRMS <= f.MaxRMS)) ok = false;
  if (f.MaxDAngleActive && !(std::fabs(rho) <= f.MaxDAngle)) ok = false;
  if (f.MaxDDistActive && !(dist <= f.MaxDDist)) ok = false;
  if (f.MaxDXActive && !(std::fabs(tx) <= f.MaxDX)) ok = false;
  if (f.MaxDYActive && !(std::fabs(ty) <= f.MaxDY)) ok = false;
  return ok;
}

}  // namespace zyl
