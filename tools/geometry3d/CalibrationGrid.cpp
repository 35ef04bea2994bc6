/*
 * Finds the corners of a calibration grid in an image and calibrates a camera from several such
 * grids. ComputeGrid lays combs of trace lines along the sides of the picked quadrilateral;
 * TraceEdges turns them into edge points, and FindLines turns those into grid lines. The outermost
 * lines give a homography that predicts where the grid corners lie, and a small pair of combs then
 * refines each prediction. The results are stored in the TSaveData entry, so ComputeGrid has to
 * have run on every active entry before RunCalibration, which merges the entries into one common
 * grid and builds the calibration array.
 */
#include "tools/geometry3d/CalibrationGrid.h"

#include <algorithm>
#include <cmath>

#include "checker/DynVar.h"
#include "checker/VisualCheckerTool.h"
#include "foundation/LinesPlanes.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikDlt.h"
#include "platform/kravik/KravikEdges.h"
#include "platform/kravik/KravikHull.h"
#include "tools/geometry3d/SolverPrograms.h"

namespace zyl::geo3d {

namespace {

// A null from the trace line call gives an empty vector, so callers see a comb without lines
// rather than an error.
std::vector<Lin2f> Comb(ArrState state, XYf p, XYf d, float first, float last, float step) {
  std::vector<Lin2f> out;
  void* c = kravik::_traceLineComb(state, p, d, first, last, step);
  if (c) out.assign(vecData<Lin2f>(c), vecData<Lin2f>(c) + VecLength(c));
  return out;
}

// The lines through the comb's edge points.
std::vector<Lin2f> FindLines(ArrState state, const std::vector<std::vector<XYf>>& edges, const TEdgeSettings& s,
                             XYf direction) {
  std::vector<Lin2f> out;
  void* sets = NewVecAlign(state, kravik::t::arr, static_cast<int>(edges.size()));
  if (!sets) return out;
  // A trace without edge points still takes its slot, so child i of the array stays trace i.
  for (size_t i = 0; i < edges.size(); ++i) {
    void* v = NewVecAlign(state, kravik::t::XYf, static_cast<int>(edges[i].size()));
    std::copy(edges[i].begin(), edges[i].end(), vecData<XYf>(v));
    vecData<void*>(sets)[i] = v;
  }
  void* tree = CombLineFinder(state, sets, s.GoodCount, static_cast<int>(edges.size()), 0.0001f, s.GoodFit, {0, 0}, 0,
                              direction, 0, 0, 0);
  // The child is read as Lin2f only after its element type is checked; anything else leaves the
  // result empty, which callers treat as no line found.
  void* lines = tree ? TVisualCheckerTool::FindArrChild(state, tree, "lines", 0) : nullptr;
  if (lines && ArrElemType(lines) == kravik::t::Lin2f)
    out.assign(vecData<Lin2f>(lines), vecData<Lin2f>(lines) + VecLength(lines));
  return out;
}

// ts holds the parameters of the crossing on the lines, and the point is taken from line a. Nearly
// parallel lines can give infinite coordinates, which are refused so that they never reach the
// homography or Qs. p may be overwritten even when the answer is false.
bool Meet(const Lin2f& a, const Lin2f& b, XYf& p) {
  XYf ts{};
  if (IntersectLin2f(a, b, ts) == 0) return false;
  p = PointOnLin2f(a, ts.x);
  return std::isfinite(p.x) && std::isfinite(p.y);
}

}  // namespace

// Copies the values out of the tool's items, so those must exist: DefineItems has to run first.
TCalibSettings SettingsOf(const TCalibrator3D& t) {
  TCalibSettings s;
  s.GridSizeOdd = t.GridSizeOdd->Value();
  s.GridSizeEven = t.GridSizeEven->Value();
  s.Unit = t.Unit->Value();
  s.FocalModelIndex = t.FocalModelIndex->Value();
  s.DistortModelIndex = t.DistortModelIndex->Value();
  s.FocalDist = t.FocalDist->Value();
  s.Iris = t.Iris->Value();
  s.CCDPix = t.CCDPix->Value();
  s.RTraceStart = t.RTraceStart->Value();
  s.RTraceEnd = t.RTraceEnd->Value();
  s.RTraceLineCount = t.RTraceLineCount->Value();
  s.RTraceLineElongation = t.RTraceLineElongation->Value();
  s.RSampleStep = t.RSampleStep->Value();
  s.CSize = t.CSize->Value();
  s.CTraceLineDist = t.CTraceLineDist->Value();
  s.CSampleStep = t.CSampleStep->Value();
  // The braces fill TEdgeSettings by position, so their order must follow its fields. The fit
  // tolerance lands in GoodFit.
  s.R = {t.RThreshold->Value(), t.RPThreshold->Value(), t.RPThresholdActive->Value(), t.RSmoothBase->Value(),
         t.RSmoothCount->Value(), t.RLineWidth->Value(), t.RFitTolerance->Value(), t.RGoodCount->Value()};
  s.C = {t.CThreshold->Value(), t.CPThreshold->Value(), t.CPThresholdActive->Value(), t.CSmoothBase->Value(),
         t.CSmoothCount->Value(), t.CLineWidth->Value(), t.CFitTolerance->Value(), t.CGoodCount->Value()};
  return s;
}

// On a tie for the nearest point the earlier one wins, and out is left untouched when the answer
// is false.
bool OrderPickedCorners(const std::vector<XYf>& points, XYf out[4]) {
  if (points.size() != 4) return false;
  int first = 0;
  for (int i = 1; i < 4; ++i)
    if (LengthXYf(points[i]) < LengthXYf(points[first])) first = i;
  std::vector<int> hull;
  kravik::convexHullIndices(points.data(), 4, 0, hull);
  if (hull.size() == 4) {
    // A hull of four holds every index, so the hull only has to be rotated until it starts at
    // first. With hull {2, 0, 1, 3} and first = 1, at is 2 and the order becomes 1, 3, 2, 0.
    const int at = static_cast<int>(std::find(hull.begin(), hull.end(), first) - hull.begin());
    for (int k = 0; k < 4; ++k) out[k] = points[hull[(at + k) % 4]];
  } else {
    // p1 first, the others in their given order.
    out[0] = points[first];
    for (int i = 0, k = 1; i < 4; ++i)
      if (i != first) out[k++] = points[i];
  }
  return true;
}

std::vector<std::vector<XYf>> TraceEdges(ArrState state, const void* image, const std::vector<Lin2f>& traces,
                                         const TEdgeSettings& s, float step) {
  // The result has one list per trace even on the early return, so its indices always match those
  // of traces.
  std::vector<std::vector<XYf>> out(traces.size());
  // Written as a negation so that a NaN step is refused too.
  if (!(step > 0) || s.SmoothBase < 1 || s.SmoothCount < 0) return out;
  for (size_t i = 0; i < traces.size(); ++i) {
    const Lin2f& line = traces[i];
    const float length = LengthXYf(line.d);
    if (!(length > 0)) continue;
    float first = 0;
    // Step and width are in units of the line's own length, hence the division by length. Clipping
    // to the image can move the start of the profile, and first receives the line parameter where
    // it begins.
    void* profile = kravik::_bilInterpolateClipWideLin2f(state, image, line, 0, 1, step,
                                                         static_cast<float>(s.LineWidth) / length, &first);
    kravik::_clearErr(state);  // a trace line wholly outside the image has no edges
    if (!profile || VecLength(profile) < kravik::minTraceLength(s.SmoothBase, s.SmoothCount, 1) + 1) continue;
    float offset = 0, gain = 1;
    void* diff = kravik::_smooDiff(state, profile, s.SmoothBase, s.SmoothCount, 1, &offset, &gain);
    if (!diff) continue;
    // The smoothed differences carry the filter's gain, so the absolute threshold is scaled by it
    // before the two are compared.
    float threshold = s.Threshold * gain;
    if (s.PThresholdActive) {
      float strongest = 0;
      for (int k = 0; k < VecLength(diff); ++k) strongest = std::max(strongest, std::fabs(vecData<float>(diff)[k]));
      // The larger threshold wins. With a strongest difference of 80 and PThreshold 50 the
      // relative value is 40 and beats an absolute 10; with a strongest of 12 it is 6, and the
      // absolute 10 holds as a floor against noise in flat profiles.
      threshold = std::max(s.PThreshold * 0.01f * strongest, threshold);
    }
    void* peaks = kravik::_findPeaks(state, diff, threshold);
    if (!peaks) continue;
    for (int k = 0; k < VecLength(peaks); ++k) {
      // Turns a peak index into a line parameter: offset moves it from diff to the profile, step
      // scales it and first adds the clipped part. With offset 1.5, peak 10, step 0.01 and first
      // 0.2 the parameter is 0.315.
      const float t = (offset + vecData<XYf>(peaks)[k].x) * step + first;
      out[i].push_back(PointOnLin2f(line, t));
    }
  }
  return out;
}

// GridPositions(4, 40, 30) gives 0, 40, 70, 110. A count of zero gives an empty vector, so callers
// that use back() need at least one line.
std::vector<float> GridPositions(int n, float odd, float even) {
  std::vector<float> p;
  float x = 0;
  for (int i = 0; i < n; ++i) {
    p.push_back(x);
    x += i % 2 == 0 ? odd : even;
  }
  return p;
}

TGridOutcome ComputeGrid(ArrState state, TSaveData& e, const TCalibSettings& t) {
  TGridOutcome out;
  // The old result is wiped before any check, so a failed search never leaves corners of an
  // earlier one behind.
  e.HasCorners = false;
  e.Qs.clear();
  e.Qi.clear();
  e.Good = false;
  e.NRows = e.NCols = 0;
  if (!e.Picked || !e.Image) return out;
  const TEdgeSettings& rs = t.R;
  const TEdgeSettings& cs = t.C;
  const int lineCount = t.RTraceLineCount;
  // Counts and steps are checked before they size anything.
  if (lineCount < 2 || lineCount > 10000 || !(t.CSize > 0) || !(t.CTraceLineDist > 0) || t.CSize / t.CTraceLineDist > 10000 ||
      !(t.RSampleStep > 0) || !(t.CSampleStep > 0) || !(t.RTraceEnd > t.RTraceStart)) {
    out.Status = "Failed counting squares";
    return out;
  }
  int count[4] = {};
  Lin2f nearest[4], farthest[4];
  // Side s runs from corner s to the next one. Its traces lie parallel to it, spread along the
  // perpendicular spine, and so cut the grid lines that cross the side.
  for (int s = 0; s < 4; ++s) {
    const XYf A = e.P[s], B = e.P[(s + 1) % 4];
    const float L = DistXYf(A, B);
    const XYf spine = PerpXYf(UnitXYf(SubXYf(A, B)));
    const float step = (t.RTraceEnd - t.RTraceStart) / static_cast<float>(lineCount - 1);
    const float elong = t.RTraceLineElongation;
    // 21 lines from -10 to 10 give a step of 1. The end is pushed out by half a step so that
    // rounding cannot drop the last line.
    std::vector<Lin2f> traces = Comb(state, A, spine, t.RTraceStart, t.RTraceEnd + step / 2, step);
    for (Lin2f& l : traces) l = SubLin2f(l, -elong, L + elong);
    // After the cut a trace is L + 2 * elong pixels long, so a pixel step becomes a fraction of
    // that: 1 pixel with L = 200 and elong = 10 is 1/220.
    const std::vector<std::vector<XYf>> edges = TraceEdges(state, e.Image, traces, rs, t.RSampleStep / (L + 2 * elong));
    const std::vector<Lin2f> lines = FindLines(state, edges, rs, NegXYf(spine));
    count[s] = static_cast<int>(lines.size());
    out.TraceLines.insert(out.TraceLines.end(), traces.begin(), traces.end());
    for (const auto& v : edges) out.EdgePoints.insert(out.EdgePoints.end(), v.begin(), v.end());
    out.Lines.insert(out.Lines.end(), lines.begin(), lines.end());
    // Nearest and farthest stay unset for such a side; its zero count ends the search at the count
    // check, before they are read.
    if (lines.empty()) continue;
    const Lin2f side{A, SubXYf(B, A)};
    // The order in which the lines were found is not relied on: lo and hi are picked by projecting
    // each line's point onto the side, lo towards A and hi towards B.
    size_t lo = 0, hi = 0;
    for (size_t k = 1; k < lines.size(); ++k) {
      const float tk = ProjectParamLin2f(lines[k].p, side);
      if (tk < ProjectParamLin2f(lines[lo].p, side)) lo = k;
      if (tk > ProjectParamLin2f(lines[hi].p, side)) hi = k;
    }
    nearest[s] = lines[lo];
    farthest[s] = lines[hi];
  }
  out.CountingTraceLines = out.TraceLines.size();
  out.CountingLines = out.Lines.size();
  out.CountingEdgePoints = out.EdgePoints.size();
  // Opposite sides cross the same grid lines, so their counts must agree. Sides 0 and 2 give the
  // rows, sides 1 and 3 the columns.
  if (!(count[0] == count[2] && count[0] > 0 && count[1] == count[3] && count[1] > 0)) {
    out.Status = "Failed counting squares";
    return out;
  }
  e.NRows = count[0];
  e.NCols = count[1];
  XYf corner[4];
  // Each corner is the crossing of the two outermost lines next to a picked point: near P[0], the
  // first line of side 0 meets the last line of side 3. The picks themselves therefore need not be
  // exact.
  if (!Meet(nearest[0], farthest[3], corner[0]) || !Meet(farthest[0], nearest[1], corner[1]) ||
      !Meet(nearest[2], farthest[1], corner[2]) || !Meet(farthest[2], nearest[3], corner[3])) {
    out.Status = "Failed counting squares";
    return out;
  }
  const std::vector<float> xs = GridPositions(e.NRows, t.GridSizeOdd, t.GridSizeEven);
  const std::vector<float> ys = GridPositions(e.NCols, t.GridSizeOdd, t.GridSizeEven);
  const float X = xs.back(), Y = ys.back();
  void* target = NewVecAlign(state, kravik::t::XYf, 4);
  void* image = NewVecAlign(state, kravik::t::XYf, 4);
  // The targets must be listed in the same order as corner, with x growing along side 0 and y
  // along side 1.
  const XYf targets[4] = {{0, 0}, {X, 0}, {X, Y}, {0, Y}};
  std::copy(targets, targets + 4, vecData<XYf>(target));
  std::copy(corner, corner + 4, vecData<XYf>(image));
  M33d h1{}, h2{};
  if (kravik::_dlt33(state, target, image, h1, h2) < 0) {
    out.Status = "Failed finding enough corners.";
    return out;
  }
  // Target to image (the fit maps image points to the target).
  const M33f H = M33dToM33f(h2);
  // Row by row with x outermost, so corner (r, c) has index r * NCols + c. RunCalibration builds
  // its grid in the same order.
  std::vector<XYf> predicted;
  for (float x : xs)
    for (float y : ys) predicted.push_back(TransformXYf({x, y}, H));
  out.RawPoints = predicted;
  const float size = t.CSize, dist = t.CTraceLineDist;
  const auto at = [&](int r, int c) { return predicted[static_cast<size_t>(r) * e.NCols + c]; };
  for (int r = 0; r < e.NRows; ++r)
    for (int c = 0; c < e.NCols; ++c) {
      // The directions below need a second row and a second column.
      if (e.NCols < 2 || e.NRows < 2) break;
      const XYf p = at(r, c);
      const XYf rowDir = UnitXYf(SubXYf(at(r, 1), at(r, 0))), colDir = UnitXYf(SubXYf(at(0, c), at(1, c)));
      Lin2f found[2];
      bool ok = true;
      const XYf dirs[2] = {rowDir, colDir};
      for (int k = 0; k < 2 && ok; ++k) {
        // The comb is centred on the predicted corner and its traces cross the grid line that runs
        // along dirs[k], so found[0] follows the row and found[1] the column.
        std::vector<Lin2f> traces = Comb(state, AddXYf(p, dirs[k]), NegXYf(dirs[k]), -size / 2, size / 2 + dist / 2, dist);
        for (Lin2f& l : traces) l = SubLin2f(l, -size / 2, size / 2);
        const auto edges = TraceEdges(state, e.Image, traces, cs, t.CSampleStep / size);
        const std::vector<Lin2f> lines = FindLines(state, edges, cs, dirs[k]);
        out.TraceLines.insert(out.TraceLines.end(), traces.begin(), traces.end());
        for (const auto& v : edges) out.EdgePoints.insert(out.EdgePoints.end(), v.begin(), v.end());
        out.Lines.insert(out.Lines.end(), lines.begin(), lines.end());
        // No line means nothing was found, and several leave the choice open; either way the
        // corner is skipped.
        ok = lines.size() == 1;
        if (ok) found[k] = lines[0];
      }
      XYf q{};
      if (!ok || !Meet(found[0], found[1], q)) continue;
      // Qs and Qi grow together. Qi keeps the grid index, so skipped corners leave gaps without
      // shifting the others.
      e.Qs.push_back(q);
      e.Qi.push_back(static_cast<float>(r * e.NCols + c));
    }
  kravik::_clearErr(state);
  e.HasCorners = true;
  // Integer arithmetic: a 7 by 9 grid needs 63 * 8 / 10 = 50 corners. HasCorners stays true below
  // that limit, and it is HasCorners that RunCalibration asks for.
  e.Good = static_cast<int>(e.Qs.size()) >= e.NRows * e.NCols * 8 / 10;
  if (!e.Good) out.Status = "Failed finding enough corners.";
  return out;
}

bool RunCalibration(const TSaveDataList& images, int referenceImage, const TCalibSettings& t, TCalibrationRun& run) {
  run = TCalibrationRun{};
  std::vector<const TSaveData*> active;
  int reference = -1;
  for (size_t i = 0; i < images.Items.size(); ++i) {
    const TSaveData& e = *images.Items[i];
    if (!e.Active) continue;
    if (!e.HasCorners || !e.Image || e.NCols <= 0) return false;
    // The index is translated from the whole list to the active entries, because the poses exist
    // only for those. With entry 0 inactive and 1 and 2 active, reference image 2 becomes 1.
    if (static_cast<int>(i) == referenceImage) reference = static_cast<int>(active.size());
    active.push_back(&e);
  }
  if (active.empty() || reference < 0) return false;
  int R = 0, C = 0;
  // The common grid takes the largest row and column counts, so every entry's corners fit into it.
  for (const TSaveData* e : active) R = std::max(R, e->NRows), C = std::max(C, e->NCols);
  const std::vector<float> xs = GridPositions(R, t.GridSizeOdd, t.GridSizeEven);
  const std::vector<float> ys = GridPositions(C, t.GridSizeOdd, t.GridSizeEven);
  // Rounds to five decimals: 12.3456789 becomes 12.34568.
  const auto five = [](double v) { return std::round(v * 1e5) / 1e5; };
  TCamCalInput in;
  for (float x : xs)
    for (float y : ys) in.Grid.push_back({five(x), five(y)});
  std::vector<XYf> origins;
  for (const TSaveData* e : active) {
    std::vector<XYd> q;
    std::vector<int> qi;
    for (size_t j = 0; j < e->Qs.size(); ++j) {
      q.push_back({five(e->Qs[j].x), five(e->Qs[j].y)});
      const int index = static_cast<int>(e->Qi[j]);
      // Moves an index from the entry's own width to the common width C by adding the missing
      // columns of each row above. Index 13 with 5 columns is row 2, column 3; with C = 7 it
      // becomes 13 + 2 * 2 = 17.
      qi.push_back(index + (C - e->NCols) * (index / e->NCols));
    }
    XYf o{0, 0};
    // OrigIx counts the found corners, not the grid positions, and is translated through qi. Out
    // of range it leaves the origin at the first grid corner.
    if (e->OrigIx >= 0 && e->OrigIx < static_cast<int>(qi.size())) {
      const int g = qi[static_cast<size_t>(e->OrigIx)];
      o = {xs[static_cast<size_t>(g / C)], ys[static_cast<size_t>(g % C)]};
    }
    origins.push_back(o);
    in.Points.push_back(std::move(q));
    in.Indices.push_back(std::move(qi));
  }
  in.Model = FocalModelText(t.FocalModelIndex) + DistortModelText(t.DistortModelIndex);
  // One image size serves the whole run, that of the last active entry.
  in.Rows = MatrRows(active.back()->Image);
  in.Columns = MatrCols(active.back()->Image);
  const TCamCalResult r = RunCamCal(in, 11);

  TLensCalibration lens;
  std::copy(r.F, r.F + 5, lens.F);
  std::copy(r.D, r.D + 5, lens.D);
  lens.Range = r.DistortedRange;
  run.PixelSize = {static_cast<float>(r.PixelSize.x), static_cast<float>(r.PixelSize.y)};
  // A hundredth of the smaller pixel side: 0.05 by 0.04 gives 0.0004.
  lens.Tolerance = 0.01f * std::min(std::fabs(run.PixelSize.x), std::fabs(run.PixelSize.y));
  lens.FocalModel = FocalModelText(t.FocalModelIndex);
  lens.DistortModel = DistortModelText(t.DistortModelIndex);
  // The poses are matched to the active entries by position, so origins[k] has to belong to pose
  // k.
  for (size_t k = 0; k < r.Poses.size(); ++k) {
    const M43f pose = M43dToM43f(r.Poses[k]);
    Pose3f p;
    p.r = M33f{{pose.m[0], pose.m[1], pose.m[2], pose.m[3], pose.m[4], pose.m[5], pose.m[6], pose.m[7], pose.m[8]}};
    // Object points from the entry's origin corner: p ↦ (p + o)·M + t.
    p.t = AddXYZf(XYZfMulM33f({origins[k].x, origins[k].y, 0}, p.r), {pose.m[9], pose.m[10], pose.m[11]});
    lens.Poses.push_back(p);
  }
  lens.FocalDist = t.FocalDist;
  lens.Iris = t.Iris;
  lens.Unit = t.Unit;
  lens.CCDPix = t.CCDPix;
  lens.ReferenceIndex = reference;
  // The array lives in the process-wide state and run does not free it; whoever takes the run has
  // to take it over or free it.
  run.Calibration = NewLensCalibration(GlobalArrState, lens);
  run.Rms = static_cast<float>(r.Rms);
  for (int i = 0; i < 5; ++i) run.Phys[i] = static_cast<float>(r.Phys[i]);
  run.DistLines = r.Distortion;
  run.ResLines = r.Residuals;
  return run.Calibration != nullptr;
}

}  // namespace zyl::geo3d
