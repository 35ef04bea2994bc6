// PolygonMatch2, second stage: the passes of the fit from the best pre-search candidate, the
// final fit, the acceptance limits, the results, the overlays, the samples chart and the
// tool's own reference system.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "checker/ToolMapping.h"
#include "foundation/LinesPlanes.h"
#include "foundation/TextForms.h"
#include "foundation/TupleText.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikEdgeMatch.h"
#include "platform/kravik/KravikPolygons.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/polygon/PolygonMatch2.h"
#include "tools/polygon/PolygonMatch2Run.h"
#include "tools/polygon/PolygonMatchShared.h"
#include "tools/template/PolygonMatch.h"

namespace zyl::pm2 {

namespace {

constexpr double kRadToDeg = 57.295779513082320877;
// Stands for the distance of a line without an edge. It is larger than a real distance, so the
// sort puts such lines at the end, and it also starts the search for the nearest edge.
constexpr float kNoEdge = 1e30f;

// The fit routine of a pass; false when it leaves an error (which is cleared).
bool FitPass(ArrState state, int type, bool oddRegular, const std::vector<Lin2f>& model, const std::vector<XYf>& edges,
             M33f& D) {
  // Both vectors run in step: entry r of the edges is the point found on entry r of the model
  // lines.
  void* ml = NewTypedVec(state, kravik::t::Lin2f, model.data(), static_cast<int>(model.size()));
  void* ep = NewTypedVec(state, kravik::t::XYf, edges.data(), static_cast<int>(edges.size()));
  if (!ml || !ep) return false;
  const kravik::ArrErrFunc saved = state->errFunc;
  // A fit that fails, for instance on too few pairs, is an expected outcome here, so the handler
  // is swapped for the duration of the fit and put back before the vectors are released.
  kravik::_setErrFunc(state, IgnoreArrayError);
  switch (type) {
    case 0: kravik::_edgeMatch3(D, state, ml, ep, 0, 0); break;
    case 1: kravik::_edgeMatch46(D, state, ml, ep, 4); break;
    case 2: kravik::_edgeMatch46(D, state, ml, ep, 6); break;
    case 3: kravik::_edgeMatch8(D, state, ml, ep); break;
    case 4:
      // Type 4 alternates: odd regular passes fit 3 parameters, even ones and the final pass 4.
      // Three passes and a final one thus fit 3, 4, 3 and 4.
      if (oddRegular)
        kravik::_edgeMatch3(D, state, ml, ep, 0, 0);
      else
        kravik::_edgeMatch46(D, state, ml, ep, 4);
      break;
    default: break;  // fits nothing, D stays
  }
  kravik::_setErrFunc(state, saved);
  kravik::_delArr(state, ml);
  kravik::_delArr(state, ep);
  // The swapped handler does not end the fit's error state, so it is tested here and cleared, or
  // later library calls would find it still set.
  if (kravik::_errStr(state)) {
    kravik::_clearErr(state);
    return false;
  }
  return true;
}

// Each list is followed by a comma, so a single polygon still reads as a tuple of one, "(X,)", and
// no polygon gives "()".
std::string FittedText(const std::vector<XYfArr>& lists) {
  std::string text = "(";
  for (const XYfArr& l : lists) text += XYfArrToTuple(l, 5) + ",";
  return text + ")";
}

}  // namespace

// Samples the lines of the polygon picked in Prepare once more, this time for their profiles;
// samplePolygon_ stays -1 when the chart shows none of the polygons in the run.
void TRun::ShowSamples(const std::vector<Lin2f>& pixelLines) {
  IPolygonSampleChart* chart = t_.SampleChart;
  if (!chart || samplePolygon_ < 0) return;
  const TTraceSettings& s = polys_[static_cast<size_t>(samplePolygon_)].S;
  chart->SetMode(SampleChartMode(s.EdgeMode, s.Polarity));
  const std::vector<int> selection = t_.SampleSelection();
  const int middle = (sampleFirst_ + sampleEnd_) / 2;
  // the threshold line: the level of the last shown profile (0 when none), set once the last
  // global trace line was sampled
  float level = 0;
  bool lastSampled = false;
  for (int j = sampleFirst_; j < sampleEnd_; ++j) {
    TLineSample sample;
    // The chart is for display, so a line that cannot be sampled is left out and its error cleared
    // instead of failing the run.
    if (!SampleTraceLine(st_, image_, pixelLines[static_cast<size_t>(j)], s.TraceStep, s.Edge(), sample)) {
      kravik::_clearErr(st_);
      continue;
    }
    if (sample.Profile.empty()) continue;
    if (j == N_ - 1) lastSampled = true;
    const std::vector<std::string> titles =
        SampleTitles(t_.I("SampleMode"), j, sampleFirst_, sampleEnd_, middle, s.ClosedPolygons, selection);
    for (const std::string& title : titles) chart->AddProfile(sample.Profile, title, 1.0 / sample.Gain);
    if (!titles.empty()) level = sample.Level;
  }
  if (lastSampled) chart->SetThreshold(SampleChartMode(s.EdgeMode, s.Polarity), level);
}

// Improves the pose in passes: find one edge per trace line, keep the lines whose edges lie
// closest to the outline, and fit a correction D to them. A gathers the corrections, starting from
// the best candidate. A return from within the loop means a library error and leaves the results
// unwritten; a fit that merely fails leaves the loop with fitOK false and still gets its measures,
// overlays and texts.
bool TRun::Fit() {
  TPolygonMatch2& t = t_;
  const size_t n = static_cast<size_t>(N_);
  // D starts as the identity, so the move at the top of the first pass leaves the lines where the
  // candidate put them.
  M33f A = best_, D = IdentityM33f;
  std::vector<Lin2f> local(n), pixel(n);
  std::vector<float> t0(n), selected(n), distance(n);
  for (size_t j = 0; j < n; ++j) {
    const TTraceSettings& s = polys_[static_cast<size_t>(polyOf_[j])].S;
    // The direction is made a unit vector before cutting, as the scale in A would otherwise
    // stretch TraceStart and TraceStop as well.
    local[j] = SubLin2f(UnitDirLin2f(TransformLin2f(baseNormals_[j], A)), s.TraceStart, s.TraceStop);
    // The parameter at which the line crosses the outline, with 0 at TraceStart and 1 at
    // TraceStop. From -10 to 30 it is 10 / 40 = 0.25.
    t0[j] = -s.TraceStart / (s.TraceStop - s.TraceStart);
  }
  const int nIter = t.I("EdgeMatchCount");
  const bool finalActive = t.B("FinalFitActive");
  // With no regular pass asked for, the loop begins directly with the final fit.
  bool finalPass = nIter < 1 && finalActive, pending = false, fitOK = true, firstPass = true;
  int pass = 1, iterations = 0, k = 0;
  const int type = t.I("EdgeMatchType") & 0x7F;
  std::vector<XYf> edgePoints, outliers, missing;
  std::vector<std::vector<XYf>> fitted(polys_.size());
  std::vector<Lin2f> keptNormals;
  std::vector<XYf> keptLocalEdges;
  void* order = kravik::_newVecAlign(st_, kravik::t::Float, static_cast<int>(n), static_cast<int>(n), 0);
  if (!order) return false;
  TEdges edges;
  // Runs the regular passes 1 to nIter, then at most one final pass. With nIter 2 and the final
  // fit active, pass becomes 3 after the second round, pending is set, and the next round is the
  // final one. Setting pass to nIter + 1 is also how a failed pass ends the regular ones.
  while (pass <= nIter || finalPass) {
    // move and map the lines
    bool degenerate = false;
    for (size_t j = 0; j < n; ++j) {
      // The lines move by the last correction alone, since the earlier ones are already in them;
      // applying A here would count those twice.
      local[j] = TransformLin2f(local[j], D);
      pixel[j] = LocalToPixLine(t, st_, local[j]);
      if (pixel[j].d.x == 0 && pixel[j].d.y == 0) degenerate = true;
    }
    // A line without length in the image cannot be sampled, so the fit is given up and A keeps the
    // pose of the previous pass.
    if (degenerate) {
      fitOK = false;
      break;
    }
    // one edge per line
    edgePoints.clear();
    for (size_t j = 0; j < n; ++j) {
      const TTraceSettings& s = polys_[static_cast<size_t>(polyOf_[j])].S;
      int mode = s.EdgeSelect;
      // Modes 4 and 5 start with the first or the strongest edge and turn to the nearest one once
      // the pose is roughly right. With nIter 3 the limit is 4 / 2 = 2, so passes 1 and 2 are
      // early, and pass 3 and the final one take the nearest.
      const bool early = pass <= (nIter + 1) / 2 && !finalPass;
      if (mode == 4) mode = early ? 0 : 3;
      if (mode == 5) mode = early ? 1 : 3;
      // Not a number marks a line without a chosen edge; the count w below depends on it.
      selected[j] = std::numeric_limits<float>::quiet_NaN();
      distance[j] = kNoEdge;
      if (!Edges(pixel[j], s, edges)) return false;
      bool taken = false;
      float largest = 0, nearest = kNoEdge, e = 0;
      for (const XYf& p : edges) {
        edgePoints.push_back(PointOnLin2f(pixel[j], p.x));
        const float d = std::fabs(p.x - t0[j]), v = std::fabs(p.y);
        bool take = false;
        // 0 takes the first edge, 1 the one with the largest absolute value, 2 the last, 3 the
        // nearest to the outline. The comparisons are strict, so of two equals the earlier stays.
        // Another mode takes nothing, and the line counts as missing.
        switch (mode) {
          case 0: take = !taken; break;
          case 1: take = v > largest; break;
          case 2: take = true; break;
          case 3: take = d < nearest; break;
          default: break;
        }
        if (!take) continue;
        taken = true;
        selected[j] = p.x;
        e = d;
        if (mode == 1) largest = v;
        if (mode == 3) nearest = d;
      }
      // e is a fraction of the line, so its length turns it into pixels or result units: 0.1 on a
      // line of 40 pixels is 4. FinalFitDistance is compared in the unit chosen here, and the
      // ranking of the regular passes uses it too.
      if (taken)
        distance[j] = t.B("FinalFitPixels") ? e * LengthXYf(pixel[j].d)
                                            : e * LengthXYf(LocalToResultLine(t, st_, local[j]).d);
    }
    // order and keep
    std::copy(distance.begin(), distance.end(), kravik::vecData<float>(order));
    // Sorts indices rather than values, so that a rank leads back to its line, its edge and its
    // polygon.
    void* idx = kravik::_indSortVec(st_, order);
    if (!idx) return false;
    std::vector<int> sorted(kravik::vecData<int32_t>(idx), kravik::vecData<int32_t>(idx) + n);
    kravik::_delArr(st_, idx);
    int w = 0;
    // Counts the lines with an edge. As the others sort last, ranks 0 to w - 1 are the lines with
    // an edge.
    for (size_t j = 0; j < n; ++j) w += std::isnan(selected[j]) ? 0 : 1;
    if (finalPass) {
      // The final pass keeps by distance instead of by share; the sorted order lets the count stop
      // at the first edge too far away.
      k = 0;
      while (k < w && distance[static_cast<size_t>(sorted[static_cast<size_t>(k)])] <= t.F("FinalFitDistance")) ++k;
    } else {
      // The share refers to the lines with an edge, not to all lines: 80 percent of 37 is 29.6, so
      // 30 are kept. A percentage above 100 is held to w, and one that is not a number keeps none.
      const double keep = std::nearbyint(t.F("KeepPercent") * w * 0.01);
      k = std::isfinite(keep) ? static_cast<int>(std::clamp(keep, 0.0, static_cast<double>(w))) : 0;
    }
    std::vector<Lin2f> model;
    std::vector<XYf> pairs;
    std::vector<char> kept(n, 0);
    outliers.clear();
    missing.clear();
    keptNormals.clear();
    keptLocalEdges.clear();
    for (int r = 0; r < static_cast<int>(n); ++r) {
      const size_t j = static_cast<size_t>(sorted[static_cast<size_t>(r)]);
      if (r < k) {
        // Pairs the outline point, with the line's direction, with the edge found on the same
        // line; this is what the fit draws together.
        model.push_back({PointOnLin2f(local[j], t0[j]), local[j].d});
        pairs.push_back(PointOnLin2f(local[j], selected[j]));
        kept[j] = 1;
        // The untouched normal is kept, so the measures after the loop can place it with the
        // finished A.
        keptNormals.push_back(baseNormals_[j]);
        keptLocalEdges.push_back(pairs.back());
      } else if (r < w) {
        outliers.push_back(PointOnLin2f(pixel[j], selected[j]));
      } else {
        missing.push_back(PointOnLin2f(pixel[j], t0[j]));
      }
    }
    for (auto& f : fitted) f.clear();
    // Goes through the lines in their own order again, not by rank, so the fitted points follow
    // the outline and can be joined as a polygon.
    for (size_t j = 0; j < n; ++j)
      if (kept[j]) fitted[static_cast<size_t>(polyOf_[j])].push_back(PointOnLin2f(pixel[j], selected[j]));
    if (firstPass) {
      firstPass = false;
      t.AddOverlayLines(pixel, "TraceLinesOrig", 5, 0, 14, 3, false);
      t.AddOverlayPolygon(edgePoints, "EdgePointsOrig", 5, 0, 3, 2, false);
      for (size_t i = 0; i < polys_.size(); ++i)
        if (!fitted[i].empty())
          t.AddOverlayPolygon(fitted[i], "FittedPointsOrig." + std::to_string(polys_[i].Index), 5, 0, 5, 3,
                              polys_[i].S.ClosedPolygons);
      t.AddOverlayPolygon(missing, "MissingPointsOrig", 5, 0, 21, 2, false);
      t.AddOverlayPolygon(outliers, "OutlierPointsOrig", 5, 0, 5, 3, false);
    }
    bool last = false;
    // Compares with all lines: at 50 percent of 40 lines, 19 lines with an edge stop the regular
    // passes and 20 do not. A final pass may still follow, but fitOK is not set back to true.
    if (!finalPass && t.B("StopPercentActive") && 100.0 * w < static_cast<double>(t.F("StopPercent")) * N_) {
      // too few edges: no fit in this pass
      pass = nIter + 1;
      pending = finalActive;
      fitOK = false;
      // Without this the final pass would move the lines by the previous correction a second time.
      D = IdentityM33f;
    } else {
      if (!FitPass(st_, type, !finalPass && pass % 2 == 1, model, pairs, D)) {
        D = IdentityM33f;
        pass = nIter + 1;
        pending = finalActive;
        fitOK = false;
      }
      // D is applied after A, just as the lines were moved. A failed final fit changes nothing
      // here, because D was reset to the identity.
      if (finalPass || fitOK) A = MulM33f(A, D);
      if (!finalPass && fitOK) {
        // Counts the regular passes that gave a fit; the final pass is not part of "Iterations".
        ++iterations;
        ++pass;
        if (pass > nIter) pending = finalActive;
      }
    }
    last = finalPass || (pass > nIter && !pending);
    // The profiles are taken from the lines this pass worked on, before its own correction moves
    // them.
    if (last) ShowSamples(pixel);
    if (finalPass) break;
    finalPass = pending;
  }
  kravik::_delArr(st_, order);

  // the measures of the last pass
  const float percent = static_cast<float>(100.0 * k / N_);
  double sum = 0;
  for (size_t r = 0; r < keptNormals.size() && static_cast<int>(r) < k; ++r) {
    // A already holds the last correction, while the edges are those of the last pass, so the RMS
    // measures what remains after the fit.
    const Lin2f at = LocalToResultLine(t, st_, {TransformXYf(keptNormals[r].p, A), keptNormals[r].d});
    const XYf edge = LocalToResultPoint(t, st_, keptLocalEdges[r]);
    const double res = DotXYf(SubXYf(edge, at.p), at.d);
    sum += res * res;
  }
  const float rms = k > 0 ? static_cast<float>(std::sqrt(sum / k)) : 0.0f;
  // The trace lines stand where the last pass searched; the matched polygon below is placed with A
  // and so includes that pass's correction.
  t.AddOverlayLines(pixel, "TraceLines", 5, 0, 14, 3, false);
  for (const TPolygonRun& p : polys_) {
    std::vector<XYf> moved;
    for (const XYf& q : p.Model) moved.push_back(TransformXYf(q, A));
    t.AddOverlayPolygon(LocalToPixXYfArr(t, st_, moved), "MatchedPolygon." + std::to_string(p.Index + 1), 0, 1, 0, 0,
                        p.S.ClosedPolygons);
  }
  t.AddOverlayPolygon(edgePoints, "EdgePoints", 5, 0, 3, 2, false);
  for (size_t i = 0; i < polys_.size(); ++i)
    if (!fitted[i].empty())
      t.AddOverlayPolygon(fitted[i], "FittedPoints." + std::to_string(polys_[i].Index), 5, 0, 5, 3,
                          polys_[i].S.ClosedPolygons);
  t.AddOverlayPolygon(missing, "MissingPoints", 5, 0, 21, 2, false);
  t.AddOverlayPolygon(outliers, "OutlierPoints", 5, 0, 5, 3, false);

  float angle = 0, scaleX = 1, scaleY = 1, skew = 0;
  DecomposeMatchMatrix(A, nullptr, nullptr, &scaleX, &scaleY, &angle, &skew);
  TMatchMeasures m;
  m.Percent = percent;
  m.Rms = rms;
  m.AngleDeg = static_cast<float>(angle * kRadToDeg);
  // The offset is the way of this point from its place in the model to its place in the match.
  // Without an active base it is the local origin, so a rotation about a distant centre also shows
  // up as an offset.
  const XYf O = t.B("BaseActive") ? t.P("OriginX", "OriginY") : XYf{0, 0};
  const XYf origin = LocalToResultPoint(t, st_, TransformXYf(O, A));
  m.Offset = SubXYf(origin, LocalToResultPoint(t, st_, O));
  m.Distance = LengthXYf(m.Offset);
  XYf anchor{0, 0};
  // The mean of the start points of the lines, where the description text goes.
  for (const Lin2f& l : pixel) anchor = AddXYf(anchor, l.p);
  anchor = ScaleXYf(anchor, 1.0 / N_);
  t.SetFloatValue("Iterations", iterations);
  t.SetFloatValue("FitPercent", percent);
  t.SetFloatValue("RMS", rms);
  t.SetFloatValue("OffsetX", m.Offset.x);
  t.SetFloatValue("OffsetY", m.Offset.y);
  t.SetFloatValue("Distance", m.Distance);
  t.SetFloatValue("Angle", m.AngleDeg);
  t.SetFloatValue("ScaleX", scaleX);
  t.SetFloatValue("ScaleY", scaleY);
  t.SetFloatValue("Skew", skew);
  t.SetPointValue("Origin", origin);
  t.Description = MatchDescription(t, percent, m.Offset, m.AngleDeg, scaleX, scaleY);
  // The measures above are written before this decision, so a rejected match can still be read
  // from the results.
  const bool accepted = MatchAccepted(t, fitOK, m);
  bool result = true;
  if (accepted) {
    t.SetFloatValue("OK", 1);
    std::vector<XYfArr> points, models;
    if (t.B("FittedPointsString"))
      for (const auto& f : fitted) points.push_back(PixToResultArr(t, st_, f));
    if (t.B("FittedModelString"))
      for (const TPolygonRun& p : polys_) {
        XYfArr moved;
        for (const XYf& q : p.Model) moved.push_back(TransformXYf(q, A));
        models.push_back(LocalToResultArr(t, st_, moved));
      }
    // A text that is switched off is emptied, so none from an earlier run remains after an
    // accepted match.
    t.SetStringValue("FittedPoints", t.B("FittedPointsString") ? FittedText(points) : "");
    t.SetStringValue("FittedModel", t.B("FittedModelString") ? FittedText(models) : "");
    t.AddOverlayText(anchor, "Description", t.Description);
  } else {
    // Without "FailIfNone" a rejected match is still a successful run, and "OK" with 0 is what
    // tells the two apart.
    result = !t.B("FailIfNone");
    t.SetFloatValue("OK", 0);
    // Drawn from the model without A, at the place where it was defined.
    for (const TPolygonRun& p : polys_)
      t.AddOverlayPolygon(LocalToPixXYfArr(t, st_, p.Model), "NonAcceptedPolygon." + std::to_string(p.Index + 1), 2, 1,
                          0, 0, p.S.ClosedPolygons);
    t.AddOverlayText(anchor, "Description (invalid)", t.Description);
    if (t.B("HideMatchOnError")) HideMatchItems(t);
  }
  // the own system follows A whenever the tool succeeds, also after a match it did not accept
  if (result) {
    const M33f R = t.GetReferenceSystem();
    // With an active base the frame is first turned by Rotation, then moved to the origin point,
    // then carried along by A.
    const M33f base =
        t.B("BaseActive") ? MulM33f3(RotationM33f(t.F("Rotation") / kRadToDeg), TranslationM33f(O.x, O.y), A) : A;
    // The inverse takes the found object back to the model's place, so its points keep their
    // coordinates wherever it lies. If A shifts by (5, 0), a point at local (15, 0) reads (10, 0).
    t.ChildSystem = MulM33f(R, InvertMatrix33(base));
  }
  t.DrawAllAxes();
  return result;
}

}  // namespace zyl::pm2
