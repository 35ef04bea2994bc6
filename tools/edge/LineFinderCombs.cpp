// The three trace combs of the line finder: each lays its trace lines, samples and filters the
// profiles, selects edge points per trace line and hands both gradient signs to the fit stage.
#include <algorithm>
#include <cmath>
#include <exception>

#include "checker/CheckerUtils.h"
#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/TextForms.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikCalib.h"
#include "platform/kravik/KravikEdges.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/edge/LineFinder.h"

namespace zyl {

using edge::Rad;
using edge::RoundEven;
using edge::TEdge;
using edge::TEdgeOutcome;

namespace {

constexpr double kPi = 3.14159265358979323846;

// An edge list holds the position in x and the edge value in y. A null list, left when the edge
// mode selects no search, gives an empty result.
std::vector<TEdge> EdgesOf(const void* xyf) {
  std::vector<TEdge> e;
  if (!xyf) return e;
  e.reserve(static_cast<size_t>(VecLength(xyf)));
  for (int i = 0; i < VecLength(xyf); ++i) {
    const XYf& q = kravik::vecData<XYf>(xyf)[i];
    e.push_back(TEdge{q.x, q.y});
  }
  return e;
}

// Copies the samples out of the library vector, so the chart data does not hang on the run's
// memory; null gives an empty series.
std::vector<float> FloatsOf(const void* v) {
  if (!v) return {};
  return std::vector<float>(kravik::vecData<float>(v), kravik::vecData<float>(v) + VecLength(v));
}

// The combs divide by the trace line count minus one, so this check has to come before any spacing
// is worked out.
bool TooFewTraceLines(TLineFinder& tool) {
  if (tool.TraceLineCount >= 2) return false;
  tool.SetStatusText("Trace line count below 2");
  return true;
}

}  // namespace

// Returns zero-based line indices with their titles. For n = 5 the middle index is 2, for n = 4 it
// is 1. A sample mode other than 0, 1 or 2 charts nothing.
std::vector<std::pair<int, std::string>> TLineFinder::ChartLines(int n, bool sorted) const {
  std::vector<std::pair<int, std::string>> out;
  const int mid = (n - 1) / 2;
  if (SampleMode == 0) {
    out.push_back({mid, "Middle trace line"});
  } else if (SampleMode == 1) {
    // The circular and radial combs chart each line once, under its first title.
    out.push_back({0, "First trace line"});
    // With sorted set, coinciding lines are listed again under their other title: n = 2 gives 0,
    // 0, 1. Without it the repeats are dropped and the result is 0, 1.
    if (sorted || mid != 0) out.push_back({mid, "Middle trace line"});
    if (sorted || (n - 1 != mid && n - 1 != 0)) out.push_back({n - 1, "Last trace line"});
  } else if (SampleMode == 2) {
    std::vector<int> k;
    try {
      k = ParseIndexNumbers(Selection);
    } catch (const std::exception&) {
      k.clear();  // an unreadable selection shows nothing
    }
    if (sorted) std::sort(k.begin(), k.end());
    for (int v : k)
      if (v >= 1 && v <= n) out.push_back({v - 1, FormatInvariant("Trace line %d", v)});
  }
  return out;
}

// Lays parallel traces across Width, each Length long, and searches them all in one library call.
// Edge positions come back as fractions of a trace; they are turned into pixel points, mapped to
// local ones and stored per trace line before FitStage reads them.
TEdgeOutcome TLineFinder::ExecuteRectangularComb(void* image) {
  kravik::ArrState state = this->ArrState;
  if (TooFewTraceLines(*this)) return TEdgeOutcome::Failed;
  const int n = TraceLineCount;
  const XYf u = UnitXYfFromAngle(Rad(Angle));
  const float d = Width / static_cast<float>(n - 1);
  // The upper bound lies half a spacing past the last line so that rounding cannot drop it. With
  // Width 100 and 5 lines, d is 25 and the bound 62.5: the line at 50 is kept and one at 75 is not
  // reached.
  void* comb = kravik::_traceLineComb(state, Center, u, -Width / 2, Width / 2 + d / 2, d);
  if (!comb || kravik::_errStr(state)) return TEdgeOutcome::Failed;
  // The count is read back from the comb, and all later sizes and loops follow it instead of
  // TraceLineCount.
  const int count = VecLength(comb);
  // the trace lines cut to the length, in pixels (mapped in one pass)
  Lin2f* cut = kravik::vecData<Lin2f>(comb);
  // Moves each start back by half the length and stretches the direction to the full length, in
  // place. The comb's own point thus becomes the middle of the trace, and parameters 0 and 1 mean
  // its two ends.
  for (int i = 0; i < count; ++i) cut[i] = Lin2f{SubXYf(cut[i].p, ScaleXYf(cut[i].d, Length / 2)), ScaleXYf(cut[i].d, Length)};
  // (in the run's scope: freed with it)
  void* pixLines = kravik::_objToPix(state, GetCalibration(*this), comb, GetReferenceSystem());
  if (!pixLines) return TEdgeOutcome::Failed;
  const Lin2f* lines = kravik::vecData<Lin2f>(pixLines);
  const float midLen = LengthXYf(lines[count / 2].d);
  // Written as a negated comparison so that a NaN length is refused together with zero; both the
  // scale and the sample step divide by it.
  if (!(midLen > 0)) {
    SetStatusText("Trace lines of zero length");
    return TEdgeOutcome::Failed;
  }
  TCombEdges& edges = combEdges_;
  edges.BaseDirection = XYf{1, 0};
  edges.Scale = 1;
  // Local units per pixel, taken from the middle trace: a Length of 50 that covers 200 pixels
  // gives 0.25.
  edges.Scale = Length / midLen;
  edges.BaseDirection = u;
  // The sample step as a fraction of the trace, shared by all lines: a step of 1 pixel on a 200
  // pixel trace is 0.005.
  const float f = SampleStep / midLen;
  std::vector<XYf> roi;
  // Start points are taken forwards and end points backwards, so the outline runs round the comb
  // without crossing itself.
  for (int i = 0; i < count; ++i) roi.push_back(lines[i].p);
  for (int i = count - 1; i >= 0; --i) roi.push_back(AddXYf(lines[i].p, lines[i].d));
  AddOverlayPolygon(roi, "ROI", 2, 1, 0, 0, true);
  AddOverlayLines(std::vector<Lin2f>(lines, lines + count), "TraceLines", 0, 1, 14, 3, false);
  const double threshold = EffectiveThreshold();
  void* found = kravik::_findEdges(state, image, pixLines, FloatToVec(state, 0), FloatToVec(state, 1),
                                   FloatToVec(state, f), FloatToVec(state, static_cast<float>(TraceLinWid)),
                                   FloatToVec(state, static_cast<float>(SmoothBase)),
                                   FloatToVec(state, static_cast<float>(SmoothCount)),
                                   FloatToVec(state, static_cast<float>(Differentiation)), FloatToVec(state, 0),
                                   FloatToVec(state, 0), FloatToVec(state, static_cast<float>(EdgeMode)),
                                   FloatToVec(state, static_cast<float>(threshold)));
  if (!found || kravik::_errStr(state)) return TEdgeOutcome::Failed;
  if (ProfileChart) {
    ProfileChart->ClearSeries();
    const int mode = edge::ChartModeFor(EdgeMode, Polarity);
    ProfileChart->SetMode(mode);
    // The edge search returns no profiles, so the charted lines are sampled and filtered a second
    // time with the same settings.
    for (const auto& [k, title] : ChartLines(count, true)) {
      float first = 0, offset = 0, gain = 1;
      void* samples = kravik::_bilInterpolateClipWideLin2f(state, image, lines[k], 0, 1, f,
                                                           static_cast<float>(TraceLinWid), &first);
      void* prof = samples ? kravik::_smooDiff(state, samples, SmoothBase, SmoothCount, Differentiation, &offset, &gain)
                           : nullptr;
      if (!prof || kravik::_errStr(state)) {
        // A line that cannot be charted is skipped and its error cleared, so that the chart alone
        // does not make the later library calls look failed.
        kravik::_clearErr(state);
        continue;
      }
      ProfileChart->AddProfile(FloatsOf(prof), title, 1.0 / gain);
    }
    ProfileChart->SetThreshold(mode, threshold);
  }
  edges.Negative.Resize(static_cast<size_t>(count));
  edges.Positive.Resize(static_cast<size_t>(count));
  std::vector<XYf> pixelPoints;
  pixelPoints.reserve(static_cast<size_t>(count) * 10);
  // every edge of both signs, unless a selection is set; their local points mapped in one pass
  const bool all = Polarity == 3 && !(EgdePosActive && EgdePos != 0) && !(EdgeGradActive && EdgeGrad != 0);
  std::vector<XYf> pixels;
  std::vector<float> values;
  std::vector<int> traceOf;
  for (int i = 0; i < count && i < VecLength(found); ++i) {
    const void* list = kravik::vecData<void*>(found)[i];
    auto add = [&](const TEdge& e) {
      // The position is a fraction of the trace: 0.25 on a direction of (200, 0) lies 50 pixels
      // from the start.
      pixels.push_back(AddXYf(lines[i].p, ScaleXYf(lines[i].d, e.Pos)));
      values.push_back(e.Value);
      traceOf.push_back(i);
    };
    if (all) {
      for (int k = 0; k < VecLength(list); ++k) add(TEdge{kravik::vecData<XYf>(list)[k].x, kravik::vecData<XYf>(list)[k].y});
      continue;
    }
    for (const TEdge& e : edge::SelectEdges(EdgesOf(list), Polarity, EgdePosActive, EgdePos, EdgeGradActive, EdgeGrad))
      add(e);
  }
  // The three lists run in step, and the mapping keeps their order, so index j still finds the
  // trace line, pixel point and value of a local point.
  const XYfArr local = PixToLocalXYfArr(*this, state, pixels);
  for (size_t j = 0; j < local.size(); ++j)
    AddEdge(edges, static_cast<size_t>(traceOf[j]), local[j], pixels[j], values[j], pixelPoints);
  DrawEdgePoints(pixelPoints);
  return FitStage(edges);
}

// The traces are concentric arcs, one per radius, so here Width is the radial extent and Length
// the angle in degrees. Each arc is sampled at points computed one by one, and edge positions are
// converted back from sample numbers to angles.
TEdgeOutcome TLineFinder::ExecuteCircularComb(void* image) {
  kravik::ArrState state = this->ArrState;
  // Cleared before the first early exit, so a failed run does not leave the previous profiles on
  // the chart.
  if (ProfileChart) ProfileChart->ClearSeries();
  if (TooFewTraceLines(*this)) return TEdgeOutcome::Failed;
  const int n = TraceLineCount;
  const double rIn = Radius - Width / 2.0, rOut = Radius + Width / 2.0;
  const double a0 = Rad(Angle - Length / 2.0), a1 = Rad(Angle + Length / 2.0);
  const bool full = Length >= 360;
  auto toPix = [&](const std::vector<XYf>& pts) {
    std::vector<XYf> p;
    p.reserve(pts.size());
    for (const XYf& q : pts) p.push_back(LocalToPixPoint(*this, state, q));
    return p;
  };
  if (full) {
    AddOverlayPolygon(toPix(edge::CirclePoints(Center, rIn)), "ROI", 2, 1, 0, 0, true);
    AddOverlayPolygon(toPix(edge::CirclePoints(Center, rOut)), "ROI", 2, 1, 0, 0, true);
  } else {
    // The number of 3.6 degree steps along the arc; a 90 degree sector gives 25.
    const int k = RoundEven((a1 - a0) / (2 * kPi / 100));
    std::vector<XYf> roi = edge::ArcPoints(Center, rIn, a0, a1, k);
    // The straight sides get nine inner points at tenths of the width, so they follow a mapping
    // that bends lines. The end points are left out because the arcs already supply them.
    for (int i = 1; i <= 9; ++i) {
      const double r = rIn + (rOut - rIn) * i / 10;
      roi.push_back(XYf{static_cast<float>(Center.x + r * std::cos(a1)), static_cast<float>(Center.y + r * std::sin(a1))});
    }
    for (const XYf& p : edge::ArcPoints(Center, rOut, a1, a0, k)) roi.push_back(p);
    for (int i = 9; i >= 1; --i) {
      const double r = rIn + (rOut - rIn) * i / 10;
      roi.push_back(XYf{static_cast<float>(Center.x + r * std::cos(a0)), static_cast<float>(Center.y + r * std::sin(a0))});
    }
    AddOverlayPolygon(toPix(roi), "ROI", 2, 1, 0, 0, true);
  }
  const XYf c = LocalToPixPoint(*this, state, Center);
  // Pixel length of one local unit along x at the centre. Its inverse is the scale, so 4 pixels
  // per unit give 0.25; a length of zero falls back to 1.
  const float unit = DistXYf(c, LocalToPixPoint(*this, state, AddXYf(Center, XYf{1, 0})));
  TCombEdges& edges = combEdges_;
  edges.BaseDirection = XYf{1, 0};
  edges.Scale = 1;
  edges.Scale = unit > 0 ? 1.0 / unit : 1.0;
  edges.Negative.Resize(static_cast<size_t>(n));
  edges.Positive.Resize(static_cast<size_t>(n));
  const int rows = MatrRows(image), cols = MatrCols(image);
  // One buffer serves all arcs, with only its length set anew for each. A 480 by 640 image allows
  // 2240 points, and a longer arc ends the run below.
  const int capacity = 2 * (rows + cols);
  void* points = NewVecAlign(state, kravik::t::XYf, capacity);
  if (!points) return TEdgeOutcome::Failed;
  const double threshold = EffectiveThreshold();
  const int mode = edge::ChartModeFor(EdgeMode, Polarity);
  const auto chosen = ChartLines(n, false);
  const int minLen = kravik::minTraceLength(SmoothBase, SmoothCount, Differentiation);
  std::vector<XYf> pixelPoints;
  pixelPoints.reserve(static_cast<size_t>(n) * 10);
  for (int j = 0; j < n; ++j) {
    // The radii include both limits: Radius 100, Width 20 and 5 lines give 90, 95, 100, 105 and
    // 110.
    const double r = rIn + j * (rOut - rIn) / (n - 1);
    const double D = DistXYf(c, LocalToPixPoint(*this, state, AddXYf(Center, XYf{static_cast<float>(r), 0})));
    int m = 0;
    double delta = 1;
    if (full) {
      // The count is rounded and the step derived from it again, so the samples close the circle
      // evenly. A pixel radius of 100 with step 1 gives 628 samples, each 2 pi / 628 apart.
      m = RoundEven(2 * kPi * D / SampleStep);
      if (m > 0) delta = 2 * kPi / m;
    } else {
      delta = D != 0 ? SampleStep / D : 1;
      // An open arc has a sample at both ends, hence the extra one. A 90 degree arc of pixel
      // radius 100 with step 1 has 157 intervals and 158 samples; the step is then stretched to
      // end exactly at a1.
      m = RoundEven((a1 - a0) / delta) + 1;
      if (m > 1) delta = (a1 - a0) / (m - 1);
    }
    // An arc too short for the filter, such as one of radius zero, is skipped and its trace simply
    // has no edges.
    if (m <= minLen) continue;
    if (m > capacity) {
      SetStatusText("Buffer overflow");
      return TEdgeOutcome::Failed;
    }
    SetVecLength(points, m);
    XYf* pts = kravik::vecData<XYf>(points);
    for (int i = 0; i < m; ++i) {
      const double a = a0 + i * delta;
      const XYf p = LocalToPixPoint(
          *this, state,
          XYf{static_cast<float>(Center.x + r * std::cos(a)), static_cast<float>(Center.y + r * std::sin(a))});
      // x runs over rows and y over columns. The last row and column are excluded because bilinear
      // interpolation also needs the next neighbour. A single point outside fails the whole run,
      // and NaN coordinates are refused too.
      if (!(p.x >= 0 && p.x < rows - 1 && p.y >= 0 && p.y < cols - 1)) {
        SetStatusText("Comb outside image");
        return TEdgeOutcome::Failed;
      }
      pts[i] = p;
    }
    void* samples = kravik::_bilInterpolate(state, image, points);
    AddOverlayPolygon(std::vector<XYf>(pts, pts + m), "TraceLines", 0, 1, 0, 0, full);
    float offset = 0, gain = 1;
    // On a full circle the last sample is the first one's neighbour, so the cyclic filter and
    // searches are used and an edge at the start angle is found like any other.
    void* prof = full ? kravik::_cycSmooDiff(state, samples, SmoothBase, SmoothCount, Differentiation, &offset, &gain)
                      : kravik::_smooDiff(state, samples, SmoothBase, SmoothCount, Differentiation, &offset, &gain);
    if (!prof || kravik::_errStr(state)) return TEdgeOutcome::Failed;
    // The filtered profile is larger than the grey value slope by gain, so the threshold is raised
    // to match; the edge values and the chart are divided by gain again.
    const float th = static_cast<float>(threshold * gain);
    void* found = nullptr;
    if (EdgeMode == 0)
      found = full ? kravik::_cycFindPeaks(state, prof, th) : kravik::_findPeaks(state, prof, th);
    else if (EdgeMode == 1)
      found = full ? kravik::_cycFindThresholds(state, prof, th) : kravik::_findThresholds(state, prof, th);
    if (kravik::_errStr(state)) return TEdgeOutcome::Failed;
    if (ProfileChart)
      for (const auto& [k, title] : chosen)
        if (k == j) ProfileChart->AddProfile(FloatsOf(prof), title, 1.0 / gain);
    for (const TEdge& e : edge::SelectEdges(EdgesOf(found), Polarity, EgdePosActive, EgdePos, EdgeGradActive, EdgeGrad)) {
      // The filter shifts positions by offset samples. With offset 2, an edge at 10 lies 12 steps
      // past a0.
      const double a = a0 + (offset + e.Pos) * delta;
      const XYf local{static_cast<float>(Center.x + r * std::cos(a)), static_cast<float>(Center.y + r * std::sin(a))};
      AddEdge(edges, static_cast<size_t>(j), local, LocalToPixPoint(*this, state, local), e.Value / gain, pixelPoints);
    }
  }
  if (ProfileChart) ProfileChart->SetThreshold(mode, threshold);
  DrawEdgePoints(pixelPoints);
  return FitStage(edges);
}

// The traces are spokes running outwards, so the roles are swapped against the circular comb:
// Length is the radial extent and Width the angle in degrees.
TEdgeOutcome TLineFinder::ExecuteRadialComb(void* image) {
  kravik::ArrState state = this->ArrState;
  if (ProfileChart) ProfileChart->ClearSeries();
  if (TooFewTraceLines(*this)) return TEdgeOutcome::Failed;
  const int n = TraceLineCount;
  const double rIn = Radius - Length / 2.0, rOut = Radius + Length / 2.0;
  const bool full = Width >= 360;
  const double a0 = Rad(Angle - Width / 2.0);
  double delta;
  auto toPix = [&](const std::vector<XYf>& pts) {
    std::vector<XYf> p;
    p.reserve(pts.size());
    for (const XYf& q : pts) p.push_back(LocalToPixPoint(*this, state, q));
    return p;
  };
  if (full) {
    // A full circle divides by n, since a line at 360 degrees would repeat the first: 36 lines
    // stand 10 degrees apart and end at 350. An open sector divides by n - 1 and has lines on both
    // borders.
    delta = 2 * kPi / n;
    AddOverlayPolygon(toPix(edge::CirclePoints(Center, rIn)), "ROI", 2, 1, 0, 0, true);
    AddOverlayPolygon(toPix(edge::CirclePoints(Center, rOut)), "ROI", 2, 1, 0, 0, true);
  } else {
    const double a1 = Rad(Angle + Width / 2.0);
    delta = (a1 - a0) / (n - 1);
    const int k = RoundEven((a1 - a0) / (2 * kPi / 100));
    std::vector<XYf> roi = edge::ArcPoints(Center, rIn, a0, a1, k);
    for (const XYf& p : edge::ArcPoints(Center, rOut, a1, a0, k)) roi.push_back(p);
    AddOverlayPolygon(toPix(roi), "ROI", 2, 1, 0, 0, true);
  }
  const XYf c = LocalToPixPoint(*this, state, Center);
  const float unit = DistXYf(c, LocalToPixPoint(*this, state, AddXYf(Center, XYf{1, 0})));
  TCombEdges& edges = combEdges_;
  edges.BaseDirection = XYf{1, 0};
  edges.Scale = 1;
  edges.Scale = unit > 0 ? 1.0 / unit : 1.0;
  edges.Negative.Resize(static_cast<size_t>(n));
  edges.Positive.Resize(static_cast<size_t>(n));
  const double threshold = EffectiveThreshold();
  const int mode = edge::ChartModeFor(EdgeMode, Polarity);
  auto chosen = ChartLines(n, false);
  // On a full circle the last spoke lies right beside the first, so its chart entry is removed.
  if (full && SampleMode == 1)
    chosen.erase(std::remove_if(chosen.begin(), chosen.end(), [n](const auto& e) { return e.first == n - 1 && n > 1; }),
                 chosen.end());
  std::vector<XYf> pixelPoints;
  pixelPoints.reserve(static_cast<size_t>(n) * 10);
  std::vector<Lin2f> traces;
  for (int i = 0; i < n; ++i) {
    const XYf dir = UnitXYfFromAngle(a0 + i * delta);
    const Lin2f local{AddXYf(Center, ScaleXYf(dir, rIn)), ScaleXYf(dir, rOut - rIn)};
    const Lin2f pix = LocalToPixLine(*this, state, local);
    traces.push_back(pix);
    // The step is worked out from each spoke's own pixel length, as a mapping may stretch
    // directions differently. A spoke of zero length is drawn but not searched.
    const float len = LengthXYf(pix.d);
    if (!(len > 0)) continue;
    void* samples = kravik::_bilInterpolateLin2f(state, image, pix, 0, 1, SampleStep / len);
    if (!samples || kravik::_errStr(state)) return TEdgeOutcome::Failed;
    float offset = 0, gain = 1;
    void* prof = kravik::_smooDiff(state, samples, SmoothBase, SmoothCount, Differentiation, &offset, &gain);
    if (!prof || kravik::_errStr(state)) return TEdgeOutcome::Failed;
    const float th = static_cast<float>(threshold * gain);
    void* found = nullptr;
    if (EdgeMode == 0)
      found = kravik::_findPeaks(state, prof, th);
    else if (EdgeMode == 1)
      found = kravik::_findThresholds(state, prof, th);
    if (kravik::_errStr(state)) return TEdgeOutcome::Failed;
    if (ProfileChart)
      for (const auto& [k, title] : chosen)
        if (k == i) ProfileChart->AddProfile(FloatsOf(prof), title, 1.0 / gain);
    for (const TEdge& e : edge::SelectEdges(EdgesOf(found), Polarity, EgdePosActive, EgdePos, EdgeGradActive, EdgeGrad)) {
      // Sample number to fraction of the spoke: position 40 with offset 2, step 0.5 and length 100
      // gives 0.21.
      const XYf p = AddXYf(pix.p, ScaleXYf(pix.d, (e.Pos + offset) * SampleStep / len));
      AddEdge(edges, static_cast<size_t>(i), PixToLocalPoint(*this, state, p), p, e.Value / gain, pixelPoints);
    }
  }
  AddOverlayLines(traces, "TraceLines", 0, 1, 0, 0, false);
  if (ProfileChart) ProfileChart->SetThreshold(mode, threshold);
  DrawEdgePoints(pixelPoints);
  // The sector's middle direction replaces the default one and must be set before FitStage, which
  // receives these edges.
  edges.BaseDirection = UnitXYfFromAngle(Rad(Angle));
  return FitStage(edges);
}

}  // namespace zyl
