/*
 * Snaps a drawn path to image edges by running FitPass twice, the points found by the first pass
 * forming the path that the second one traces. Each pass cuts the path into trace lines along its
 * normals, searches those lines for edges and keeps the edge closest to each line's middle. The
 * library arrays are made inside one scope of AutoFitPolyline, while points and trace lines travel
 * as plain vectors.
 */
#include "tools/template/PolylineAutoFit.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "foundation/LinesPlanes.h"
#include "platform/kravik/KravikEdgeMatch.h"
#include "platform/kravik/KravikTypes.h"

namespace zyl {

TPolylineFitSettings AutoFitFromCustomTrace(const TPolylineFitSettings& base, const floatArr& r) {
  if (r.size() < 21) return base;
  TPolylineFitSettings s = base;
  // Record entries are floats, so integer settings are cut towards zero, 2.9 giving 2, and an
  // infinite or NaN entry gives 0.
  auto in = [&](size_t i) { return std::isfinite(r[i]) ? static_cast<int>(std::trunc(r[i])) : 0; };
  s.TraceStep = r[8];
  s.TraceWidth = in(9);
  s.SmoothBase = in(10);
  s.SmoothCount = in(11);
  s.Differentiation = in(12);
  s.PThresholdActive = r[13] != 0;
  s.PThreshold = r[14];
  s.EdgeThreshold = r[15];
  s.MaxThresholdActive = r[19] != 0;
  s.MaxThreshold = r[20];
  s.Polarity = in(16);
  s.EdgeMode = in(17);
  return s;
}

namespace {

// One pass: the edge nearest to the middle of each trace line.
XYfArr FitPass(ArrState state, const void* image, const XYfArr& points, const TPolylineFitSettings& s,
               std::vector<Lin2f>& cut) {
  XYfArr out;
  cut.clear();
  void* path = NewTypedVec(state, kravik::t::XYf, points.data(), static_cast<int>(points.size()));
  if (!path) return out;
  const double length = kravik::_pathLength2f(state, path);
  if (!(length > 0) || !(s.StepLength > 0)) return out;
  // A path of length 23 with a step of 5 gives floor(4.6) + 1 = 5 trace lines, raised to MinLines
  // when that is more.
  const int n = std::max(s.MinLines, static_cast<int>(std::floor(length / s.StepLength)) + 1);
  void* normals = kravik::_stepPathNormals2f(state, path, n);
  if (!normals) return out;
  const float span = s.TraceStop - s.TraceStart;
  if (span == 0) return out;
  const Lin2f* nl = kravik::vecData<Lin2f>(normals);
  for (int i = 0; i < kravik::vecLen(normals); ++i) {
    const Lin2f& l = nl[i];
    // The direction holds the whole trace line, so an edge position of 0 is its start and 1 its
    // end; a range of -5 to 5 puts 0.5 on the path itself.
    cut.push_back({{l.p.x + s.TraceStart * l.d.x, l.p.y + s.TraceStart * l.d.y}, {span * l.d.x, span * l.d.y}});
  }
  void* lines = NewTypedVec(state, kravik::t::Lin2f, cut.data(), static_cast<int>(cut.size()));
  if (!lines) return out;
  const float step = std::fabs(s.TraceStep / span);
  void* edges = kravik::_findEdgesEx2(state, image, lines, 0, 1, step, static_cast<float>(s.TraceWidth), s.SmoothBase,
                                      s.SmoothCount, s.Differentiation, s.EdgeMode, s.Polarity, s.PThresholdActive,
                                      s.PThreshold, s.EdgeThreshold, s.MaxThresholdActive, s.MaxThreshold);
  if (!edges) return out;
  // The sign drops edges of the wrong direction in the loop below: polarity 1 keeps y <= 0, 2
  // keeps y >= 0, and with 0 the product is 0, so direction does not count.
  const float sign = s.Polarity == 1 ? -1.f : s.Polarity == 2 ? 1.f : 0.f;
  for (size_t i = 0; i < cut.size(); ++i) {
    const void* e = static_cast<void* const*>(edges)[i];
    const XYf* ev = kravik::vecData<XYf>(e);
    int best = -1;
    for (int k = 0; k < kravik::vecLen(e); ++k)
      if (ev[k].y * sign >= 0 && (best < 0 || std::fabs(ev[k].x - 0.5f) < std::fabs(ev[best].x - 0.5f))) best = k;
    if (best < 0) continue;
    const Lin2f& l = cut[i];
    out.push_back({l.p.x + ev[best].x * l.d.x, l.p.y + ev[best].x * l.d.y});
  }
  return out;
}

}  // namespace

XYfArr AutoFitPolyline(ArrState state, const void* image, const XYfArr& points, const TPolylineFitSettings& s,
                       std::vector<Lin2f>* lines, XYfArr* edges, int least) {
  if (lines) lines->clear();
  if (edges) edges->clear();
  if (!image || points.size() < 2) return {};
  XYfArr fitted;
  std::vector<Lin2f> cut;
  bool second = false;
  try {
    ArrScope scope(state);
    fitted = FitPass(state, image, points, s, cut);
    if (fitted.size() >= 2) {
      fitted = FitPass(state, image, fitted, s, cut);
      second = true;
    }
  } catch (const std::exception&) {
    fitted.clear();
    second = false;
  }
  if (kravik::_errStr(state)) kravik::_clearErr(state);
  if (second) {
    if (lines) *lines = cut;
    if (edges) *edges = fitted;
  }
  // The minimum is checked before collinear vertices go, so the returned polyline may hold fewer
  // points than that.
  if (fitted.empty() || static_cast<int>(fitted.size()) < least) return {};
  return s.RemoveCollinear ? RemoveCollinearPolyline(fitted, 0.03) : fitted;
}

}  // namespace zyl
