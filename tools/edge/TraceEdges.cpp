/*
 * Finds the edges along trace lines of an image and turns the result of a line search over many of
 * them into records. FindTraceEdgesInto samples one line, filters the samples, correlates them
 * with a model curve in mode 2 and thresholds the profile; its edges are parameters along the
 * line. The point helpers map between local and pixel coordinates in bulk, NewPointSets packs
 * points per trace line, and ReadCombLines reads the result tree by the same trace line numbering.
 * Errors are kept in the kravik state passed through, so the order of checking and clearing them
 * matters.
 */
#include "tools/edge/TraceEdges.h"

#include <algorithm>
#include <cmath>

#include "checker/ToolMapping.h"
#include "checker/VisualCheckerTool.h"
#include "foundation/ArrBinding.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikEdges.h"
#include "platform/kravik/KravikTypes.h"

namespace zyl::edge {

// The curve gets the same kind of filter as the trace profiles, so that the two can be compared.
// An empty result means no raw curve, one too short for the filter, or a failed array or filter
// call; the caller cannot tell these apart by the result alone.
std::vector<float> FilteredModelCurve(kravik::ArrState state, const TCurveModel& model, int base, int count, int diff,
                                      double& shift) {
  std::vector<float> curve;
  const std::vector<float> raw = ModelCurve(model, shift);
  if (raw.empty() || static_cast<int>(raw.size()) < kravik::minTraceLength(base, count, diff)) return curve;
  void* rv = NewTypedVec(state, kravik::t::Float, raw.data(), static_cast<int>(raw.size()));
  float o = 0, q = 1;
  void* fc = rv ? kravik::_smooDiff(state, rv, base, count, diff, &o, &q) : nullptr;
  if (fc) curve.assign(kravik::vecData<float>(fc), kravik::vecData<float>(fc) + VecLength(fc));
  return curve;
}

bool FilterTraceSamples(kravik::ArrState state, const std::vector<float>& samples, int base, int count, int diff,
                        int minLen, std::vector<float>& profile) {
  const int n = static_cast<int>(samples.size());
  // Too few samples is an ordinary outcome and records nothing; only a filter that cannot run
  // leaves an error in the state.
  if (n < minLen) return false;
  if (kravik::smoothDiffInto(samples.data(), n, base, count, diff, profile)) return true;
  // a bad filter: the routine on arrays records the error
  if (void* v = NewTypedVec(state, kravik::t::Float, samples.data(), n))
    kravik::_smooDiff(state, v, base, count, diff, nullptr, nullptr);
  return false;
}

bool LocalToPixLines(TCustomCheckerTool& tool, kravik::ArrState state, const std::vector<Lin2f>& local,
                     std::vector<Lin2f>& pix) {
  const int n = static_cast<int>(local.size());
  // pix is resized before the mapping, so after a false return it has the right length but no
  // usable lines.
  pix.resize(local.size());
  if (n == 0) return true;
  // (in the caller's scope: freed with it)
  void* v = NewTypedVec(state, kravik::t::Lin2f, local.data(), n);
  void* mapped = v ? LocalToPixLineArr(tool, state, kravik::_overwrite(state, v)) : nullptr;
  if (!mapped) return false;
  std::copy(kravik::vecData<Lin2f>(mapped), kravik::vecData<Lin2f>(mapped) + n, pix.begin());
  return true;
}

bool LocalToPixLinesIfClear(TCustomCheckerTool& tool, kravik::ArrState state, const std::vector<Lin2f>& local,
                            std::vector<Lin2f>& pix) {
  // Leaving early on a pending error ensures that the clearing below can only erase an error
  // raised by this pass, not an older one.
  if (kravik::_errStr(state)) return false;
  if (LocalToPixLines(tool, state, local, pix)) return true;
  kravik::_clearErr(state);
  return false;
}

void KeepEdgePoint(bool removeClose, std::vector<XYf>& points, std::vector<float>& values, XYf local, float value,
                   double limit) {
  // The limit is a squared distance and the test is strict: a point 0.5 away with limit 0.25 is
  // kept, and a limit of 0 drops nothing, not even a duplicate. The earlier point wins, so the
  // order of calls decides which of two close points survives.
  if (removeClose && std::any_of(points.begin(), points.end(), [&](XYf p) { return SqrDistXYf(p, local) < limit; }))
    return;
  points.push_back(local);
  values.push_back(value);
}

bool KeepEdgeCandidates(TCustomCheckerTool& tool, kravik::ArrState state, const TEdgeCandidates& c, bool removeClose,
                        std::vector<XYf>& points, std::vector<float>& values) {
  const XYfArr local = PixToLocalXYfArr(tool, state, c.Pixels);
  // An error that was pending before the call also ends up here and is cleared, so call this with
  // a clean state if older errors must be kept.
  if (kravik::_errStr(state)) {
    kravik::_clearErr(state);
    return false;
  }
  for (size_t j = 0; j < local.size(); ++j) KeepEdgePoint(removeClose, points, values, local[j], c.Values[j], c.Limits[j]);
  return true;
}

XYfArr MapPointsOrEach(TCustomCheckerTool& tool, kravik::ArrState state, const XYfArr& points,
                       XYfArr (*all)(TCustomCheckerTool&, kravik::ArrState, const XYfArr&),
                       XYf (*one)(TCustomCheckerTool&, kravik::ArrState, XYf)) {
  if (!kravik::_errStr(state)) {
    XYfArr mapped = all(tool, state, points);
    if (!kravik::_errStr(state)) return mapped;
    // Cleared so that the point-by-point mapping starts clean and any error left afterwards is its
    // own.
    kravik::_clearErr(state);
  }
  XYfArr each;
  each.reserve(points.size());
  for (const XYf& p : points) each.push_back(one(tool, state, p));
  return each;
}

TTraceEdges FindTraceEdges(kravik::ArrState state, const void* image, const Lin2f& line, float step,
                           const TTraceEdgeParams& p, const std::vector<float>& curve, double shift) {
  TTraceEdges out;
  FindTraceEdgesInto(state, image, line, step, p, curve, shift, out);
  return out;
}

void FindTraceEdgesInto(kravik::ArrState state, const void* image, const Lin2f& line, float step,
                        const TTraceEdgeParams& p, const std::vector<float>& curve, double shift, TTraceEdges& out) {
  // Every field is reset first because out is reused from line to line; each early return below
  // then leaves a valid "no profile, no edges" result.
  out.HasProfile = false;
  out.Profile.clear();
  out.Scale = 1;
  out.Threshold = 0;
  out.Edges.clear();
  // the profile routines over buffers of this thread, no arrays per trace line
  thread_local std::vector<float> samples, prof, g;
  thread_local std::vector<XYf> found;
  float t0 = 0;
  // Correlation needs room for the whole curve within the filtered profile, so its length is added
  // to what the filter needs.
  int minLen = kravik::minTraceLength(p.SmoothBase, p.SmoothCount, p.Differentiation) + 1;
  if (p.EdgeMode == 2) minLen += static_cast<int>(curve.size());
  // (a trace line wholly outside the image has no profile; its sampling error is not kept)
  if (!kravik::sampleClipWide(image, line, 0, 1, step, static_cast<float>(p.TraceLinWid), samples, t0)) return;
  if (!FilterTraceSamples(state, samples, p.SmoothBase, p.SmoothCount, p.Differentiation, minLen, prof)) return;
  const int n = static_cast<int>(samples.size());
  // Smoothing and differentiation shorten the profile, and half of that loss is the distance from
  // sample 0 to profile index 0. With SmoothBase 3, SmoothCount 2 and Differentiation 1, o = 0.5 ·
  // (2 · 2 + 1) = 2.5 samples.
  float o = 0.5f * static_cast<float>(p.SmoothCount * (p.SmoothBase - 1) + p.Differentiation);
  // q converts between user units and profile units: limits are multiplied by it, reported values
  // divided by it. It stays 1 without differentiation, which also avoids a division by zero.
  float q = p.Differentiation > 0 ? static_cast<float>(p.Differentiation) : 1.0f;
  const float o2 = 0.5f * static_cast<float>(p.SmoothCount * (p.SmoothBase - 1));
  const bool gated = p.EdgeMode == 0 && (p.Gate.x > 0 || p.Gate.y > 0);
  // This buffer outlives the call, so it is emptied first; an empty g switches the gate off below,
  // where old contents would judge edges by another line's grey values.
  g.clear();
  if (gated) kravik::smoothDiffInto(samples.data(), n, p.SmoothBase, p.SmoothCount, 0, g);
  std::vector<float> correlated;
  if (p.EdgeMode == 2) {
    correlated = CorrelateWithCurve(curve, prof, p.Correlation);
    // In mode 2 the filter's offset and scale no longer apply: positions are corrected by shift
    // alone, and thresholds are compared with the correlation values unscaled.
    o = 0;
    q = 1;
  }
  const std::vector<float>& profile = p.EdgeMode == 2 ? correlated : prof;
  if (profile.empty()) return;
  const int m = static_cast<int>(profile.size());
  const bool maxOn = p.MaxThresholdActive && p.EdgeMode == 0;
  double threshold = p.Threshold;
  if (p.PThresholdActive) {
    XYf peaks{0, 0};
    if (kravik::findPeakValuesOf(profile.data(), m, maxOn ? 1 : 0, static_cast<float>(p.MaxThreshold * q), peaks)) {
      const double vmin = peaks.x, vmax = peaks.y;
      // Polarity only chooses the reference value here: 1 the deepest minimum, 2 the highest
      // maximum, otherwise the larger magnitude. The edge loop below does not test the sign of a
      // value.
      const double strongest = p.EdgeMode == 1   ? vmax
                               : p.Polarity == 1 ? -vmin
                               : p.Polarity == 2 ? vmax
                                                 : std::max(-vmin, vmax);
      // Dividing by q gives the unit of Threshold, which is multiplied by q again below. With
      // PThreshold 50, q 2 and a strongest peak of 80, pt = 50 / 200 · 80 = 20; it replaces a
      // Threshold of 10 and gives th = 40, half the peak. The relative threshold can only raise
      // the absolute one.
      const double pt = p.PThreshold / (100.0 * q) * strongest;
      if (pt > threshold) threshold = pt;
    }
  }
  const float th = static_cast<float>(threshold * q);
  if (p.EdgeMode == 1)
    kravik::findThresholdsInto(profile.data(), m, th, found);
  else
    kravik::findPeaksInto(profile.data(), m, th, maxOn ? static_cast<float>(p.MaxThreshold * q) : HUGE_VALF, found);
  out.HasProfile = true;
  out.Scale = q;
  out.Threshold = threshold;
  for (const XYf& e : found) {
    if (gated && !g.empty()) {
      // the smoothed grey value at the input sample of the edge
      const int c = std::clamp(static_cast<int>(std::floor(e.x + (o - o2))), 0, static_cast<int>(g.size()) - 1);
      const double v = g[static_cast<size_t>(c)];
      if (!(p.Gate.x * q <= v && v <= p.Gate.y * q)) continue;
    }
    // From profile index to line parameter: t0 0.1, step 0.01, o 1, shift 0 and e.x 4.5 give 0.1 +
    // 0.01 · 5.5 = 0.155. t0 accounts for a first sample that does not lie at the line's start.
    out.Edges.push_back(TEdge{static_cast<float>(t0 + step * (o + shift + e.x)), static_cast<float>(e.y / q)});
  }
  if (p.KeepProfile) out.Profile = profile;
}

namespace {

// The lines of a result tree over n trace lines; valueAt(l, q, v) gives the value of point q
// of trace line l (false when there is none).
template <class ValueAt>
std::vector<TCombLine> ReadLines(kravik::ArrState state, const void* tree, int n, const ValueAt& valueAt) {
  // Only "lines" is required. The other children are optional, and a missing or too short one
  // yields zeros or empty lists for the lines concerned.
  std::vector<TCombLine> out;
  if (!tree) return out;
  void* ls = TVisualCheckerTool::FindArrChild(state, tree, "lines", 0);
  if (!ls) return out;
  void* fp = TVisualCheckerTool::FindArrChild(state, tree, "fittedPoints", 0);
  void* idx = TVisualCheckerTool::FindArrChild(state, tree, "fittedIdx", 0);
  void* rms = TVisualCheckerTool::FindArrChild(state, tree, "RMS", 0);
  void* span = TVisualCheckerTool::FindArrChild(state, tree, "spanCount", 0);
  void* gap = TVisualCheckerTool::FindArrChild(state, tree, "maxGap", 0);
  void* miss = TVisualCheckerTool::FindArrChild(state, tree, "missing", 0);
  auto at = [](void* v, int i, auto def) {
    using T = decltype(def);
    return v && i < VecLength(v) ? kravik::vecData<T>(v)[i] : def;
  };
  for (int j = 0; j < VecLength(ls); ++j) {
    TCombLine c;
    c.Line = kravik::vecData<Lin2f>(ls)[j];
    if (void* f = at(fp, j, static_cast<void*>(nullptr)))
      c.Fitted.assign(kravik::vecData<XYf>(f), kravik::vecData<XYf>(f) + VecLength(f));
    c.Rms = at(rms, j, 0.0f);
    c.Span = at(span, j, int32_t{0});
    c.Gap = at(gap, j, int32_t{0});
    c.Missing = at(miss, j, int32_t{0});
    double sum = 0;
    int m = 0;
    if (void* ix = at(idx, j, static_cast<void*>(nullptr))) {
      c.FittedIdx.reserve(static_cast<size_t>(n));
      for (int l = 0; l < VecLength(ix) && l < n; ++l) {
        const int32_t q = kravik::vecData<int32_t>(ix)[l];
        c.FittedIdx.push_back(q);
        float v;
        // Only indices that valueAt accepts enter the mean: values 20 and 30 plus a trace line
        // with −1 give 25, not 16.7.
        if (valueAt(l, q, v)) sum += v, ++m;
      }
    }
    c.Gradient = m ? sum / m : 0;
    // Pads to one entry per trace line, so callers can index FittedIdx by trace line even when the
    // tree held fewer indices or none.
    c.FittedIdx.resize(static_cast<size_t>(n), -1);
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace

std::vector<TCombLine> ReadCombLines(kravik::ArrState state, const void* tree,
                                     const std::vector<std::vector<float>>& values) {
  return ReadLines(state, tree, static_cast<int>(values.size()), [&values](int l, int32_t q, float& v) {
    const std::vector<float>& g = values[static_cast<size_t>(l)];
    if (q < 0 || q >= static_cast<int32_t>(g.size())) return false;
    v = g[static_cast<size_t>(q)];
    return true;
  });
}

std::vector<TCombLine> ReadCombLines(kravik::ArrState state, const void* tree, const std::vector<float>& values,
                                     const std::vector<int>& start) {
  const int n = static_cast<int>(start.size()) - 1;
  return ReadLines(state, tree, std::max(n, 0), [&](int l, int32_t q, float& v) {
    const int from = start[static_cast<size_t>(l)], count = start[static_cast<size_t>(l) + 1] - from;
    if (q < 0 || q >= count) return false;
    v = values[static_cast<size_t>(from + q)];
    return true;
  });
}

void* NewPointSets(kravik::ArrState state, const std::vector<std::vector<XYf>>& points) {
  const int n = static_cast<int>(points.size());
  void* sets = NewVecAlign(state, kravik::t::arr, n);
  if (!sets) return nullptr;
  // A trace line without points still gets its own empty vector; skipping it would shift the
  // numbers of all later trace lines against the values read back by ReadCombLines.
  for (int i = 0; i < n; ++i) {
    const std::vector<XYf>& v = points[static_cast<size_t>(i)];
    void* c = NewTypedVec(state, kravik::t::XYf, v.data(), static_cast<int>(v.size()));
    if (!c) return nullptr;
    kravik::vecData<void*>(sets)[i] = c;
  }
  return sets;
}

}  // namespace zyl::edge
