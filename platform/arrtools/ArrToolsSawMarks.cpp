/*
 * Turns the sideways displacement of shadow lines in an image into a height profile and reports
 * the jumps in it. Both entry points read their parameters into a TShadeSet, let TraceShades
 * locate the negative and positive walls of the shades, and fit a straight line to the positions
 * along each shade or wall. The residuals about those lines, scaled by the lamp geometry, are
 * heights, which MeanProfile averages across shades before filtering and JumpCurve.
 * findWaferSawMarks works with shade centres, while findWaferSawMarks3 treats the two walls of a
 * bar as separate series and also qualifies individual jumps. Results are collected in a
 * TTreeBuilder, and an error recorded in the state makes the routines return nullptr at the end.
 */
#include "platform/arrtools/ArrToolsSawMarks.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/arrtools/ArrToolsShadows.h"
#include "platform/kravik/KravikCalib.h"
#include "platform/kravik/KravikInternal.h"
#include "platform/kravik/KravikTypes.h"

namespace arrtools {

using namespace kravik;

namespace {

// The comparison is exact, so a matrix that differs from the identity by mere rounding counts as a
// real transform.
bool IsIdentity(const M33f& m) {
  const float id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i)
    if (m.m[i] != id[i]) return false;
  return true;
}

XYf Pixel(ArrState state, const TShadeSet& set, XYf local) {
  // Starts as the local point so that the result has a defined value whatever the conversion does.
  XYf p = local;
  _objToPix2f(state, set.Calib, local, set.ToObj, p);
  return p;
}

// Where |J| is largest among the positions of a zone; −1 when the zone is empty.
int Largest(const std::vector<double>& j, const std::vector<bool>& zone) {
  // The strict comparison below keeps the first of several equal maxima. The zone must cover at
  // least as many positions as j.
  int best = -1;
  for (size_t i = 0; i < j.size(); ++i)
    if (zone[i] && (best < 0 || std::fabs(j[i]) > std::fabs(j[static_cast<size_t>(best)]))) best = static_cast<int>(i);
  return best;
}

// Runs of zone positions with |J| above the threshold.
uint32_t Runs(const std::vector<double>& j, const std::vector<bool>& zone, double threshold) {
  // A run ends where the value drops to the threshold or the position leaves the zone. With
  // threshold 0.015, the values 0.02, -0.02, 0.01, 0.03 inside the zone make two runs, since the
  // sign is ignored.
  uint32_t n = 0;
  bool in = false;
  for (size_t i = 0; i < j.size(); ++i) {
    const bool above = zone[i] && std::fabs(j[i]) > threshold;
    if (above && !in) ++n;
    in = above;
  }
  return n;
}

// The profile of the valid positions' mean heights; `valid` says where there were enough.
struct TProfile {
  // After MeanProfile this also holds filled-in values at invalid positions, so Valid has to be
  // consulted to tell measured heights from bridged ones.
  std::vector<double> Height;
  std::vector<bool> Valid;
  // Both count positions along the line, not millimetres.
  uint32_t Invalid = 0, LongestGap = 0;
};

// Averages position by position over the series whose `used` flag is set there, so a series may
// take part at some positions and not at others. Both outer vectors must have the same length, and
// their inner vectors at least n entries.
TProfile MeanProfile(const std::vector<std::vector<double>>& heights, const std::vector<std::vector<bool>>& used, size_t n,
                     int minCount) {
  TProfile p;
  p.Height.assign(n, 0);
  p.Valid.assign(n, false);
  uint32_t gap = 0;
  for (size_t i = 0; i < n; ++i) {
    double sum = 0;
    int count = 0;
    for (size_t k = 0; k < heights.size(); ++k)
      if (used[k][i]) sum += heights[k][i], ++count;
    // The floor of 1 keeps the division below from running with a count of zero. With minCount 4
    // and three usable series the position is invalid and its partial sum is dropped.
    p.Valid[i] = count >= std::max(1, minCount);
    if (p.Valid[i]) {
      p.Height[i] = sum / count;
      gap = 0;
    } else {
      ++p.Invalid;
      // gap is incremented before the comparison, so the current position is already part of the
      // length being compared.
      p.LongestGap = std::max(p.LongestGap, ++gap);
    }
  }
  // Filling comes last because it needs the complete Valid flags; the two gap counters describe
  // the state before it.
  p.Height = FillGaps(p.Height, p.Valid);
  return p;
}

std::vector<float> ToFloats(const std::vector<double>& v) { return std::vector<float>(v.begin(), v.end()); }

// The profile beside the first shade: offset position + gain · height along V.
std::vector<XYf> ProfileOverlay(ArrState state, const TShadeSet& set, const std::vector<float>& s, const std::vector<double>& h,
                                double position, double gain) {
  // Height is subtracted, so a higher point is drawn farther away on the side of smaller offsets.
  // With gain 100 a height of 0.02 moves the point by 2 units. h must have an entry for every
  // position in s.
  std::vector<XYf> out;
  for (size_t i = 0; i < s.size(); ++i)
    out.push_back(Pixel(state, set, ShadePoint(set, s[i], set.Offsets.front() - position - gain * h[i])));
  return out;
}

// A line across all shades at position s, in pixels.
Lin2f Across(ArrState state, const TShadeSet& set, double s) {
  // The segment is stored as start point plus direction, so the second conversion result has to be
  // turned into a difference.
  const XYf a = Pixel(state, set, ShadePoint(set, s, set.TraceFrom)), b = Pixel(state, set, ShadePoint(set, s, set.TraceTo));
  return {a, {b.x - a.x, b.y - a.y}};
}

// The band around each shade over the traced stretch, as a closed polygon each.
void* Bands(ArrState state, const TShadeSet& set, double half) {
  TTreeBuilder bands(state);
  // The corners run along the low side from Start to Stop and back along the high side, which
  // keeps the outline from crossing itself.
  for (size_t k = 0; k < set.Offsets.size(); ++k) {
    const double o = set.Offsets[k];
    const std::vector<XYf> poly = {Pixel(state, set, ShadePoint(set, set.Start, o - half)), Pixel(state, set, ShadePoint(set, set.Stop, o - half)),
                                   Pixel(state, set, ShadePoint(set, set.Stop, o + half)), Pixel(state, set, ShadePoint(set, set.Start, o + half))};
    bands.Add(t::XYf, poly, ("shade" + std::to_string(k + 1)).c_str());
  }
  return bands.Build("ROIs");
}

}  // namespace

// ---- wire shadows ------------------------------------------------------------------------------

void* findWaferSawMarks(ArrState state, const void* params) {
  const char* routine = "findWaferSawMarks";
  detail::Trace trace(state, routine);
  TShadeSet set;
  set.Image = ParamMatrix(params, "image");
  if (!set.Image || (arrType(set.Image) != t::uint8 && arrType(set.Image) != t::Float)) return Fail(state, routine, "no uint8 or float image");
  set.Calib = ParamCalibration(params);
  M33f w{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  ParamM33f(params, "pinWaf", w);
  XYf centre{0, 0};
  ParamXYf(params, "center", 0, centre);
  // The centre is used only when pinWaf is the identity; another matrix is taken to place the
  // wafer already, and centre is then ignored.
  if (IsIdentity(w)) w.m[6] = -centre.x, w.m[7] = -centre.y;
  set.ToObj = w;
  XYf p1, p2;
  if (!ParamXYf(params, "firstLine", 0, p1) || !ParamXYf(params, "firstLine", 1, p2)) return Fail(state, routine, "no firstLine");
  XYf a = p1, b = p2;
  // The line is given in pixels, while offsets and positions along the shades are worked out in
  // object coordinates, so both ends are converted before the direction is taken.
  _pixToObj2f(state, set.Calib, p1, w, a);
  _pixToObj2f(state, set.Calib, p2, w, b);
  const double len = std::hypot(b.x - a.x, b.y - a.y);
  if (!(len > 0)) return Fail(state, routine, "Wrong ROI size");
  set.U = XYf{static_cast<float>((b.x - a.x) / len), static_cast<float>((b.y - a.y) / len)};
  // the wafer centre's foot on the first shadow
  const double foot = -(a.x * set.U.x + a.y * set.U.y);
  // Moves the origin along the line to its point nearest (0, 0). For a = (3, 4) and U = (1, 0),
  // foot is -3 and the origin becomes (0, 4). Positions are therefore measured from the centre,
  // which lets Start and Stop be symmetric.
  set.Origin = XYf{static_cast<float>(a.x + foot * set.U.x), static_cast<float>(a.y + foot * set.U.y)};
  const int groups = ParamInt(params, "nLineGroups", 4), lines = ParamInt(params, "nGroupLines", 2);
  // The product is formed in long so that large counts cannot wrap before being compared with the
  // limit.
  if (groups < 1 || lines < 1 || static_cast<long>(groups) * lines > 1000) return Fail(state, routine, "Wrong ROI size");
  const double groupStep = ParamFloat(params, "lineGroupStep", 8), lineStep = ParamFloat(params, "lineStep", 1);
  // Offsets go group by group. The defaults, 4 groups of 2 lines with steps 8 and 1, give 0, 1, 8,
  // 9, 16, 17, 24, 25.
  for (int g = 0; g < groups; ++g)
    for (int l = 0; l < lines; ++l) set.Offsets.push_back(static_cast<float>(g * groupStep + l * lineStep));
  // The ignored margin is taken off each end: a waferSize of 156 with margin 0.5 gives positions
  // from -77.5 to 77.5. The edge zones further down are measured from these shortened ends.
  const double half = ParamFloat(params, "waferSize", 0) / 2 - ParamFloat(params, "ignoreMargin", 0.5);
  set.Start = static_cast<float>(-half);
  set.Stop = static_cast<float>(half);
  // millimetres a pixel at the first shadow, to work the pixel settings in
  XYf q0 = set.Origin, q1 = set.Origin;
  _objToPix2f(state, set.Calib, set.Origin, w, q0);
  _objToPix2f(state, set.Calib, ShadePoint(set, 0, 1), w, q1);
  // Two object points one unit apart across the shade are projected, and the inverse of their
  // pixel distance is the scale. A distance of 20 pixels gives 0.05; the floor avoids dividing by
  // zero when both land on the same pixel position.
  const double px = 1 / std::max(1e-9, static_cast<double>(std::hypot(q1.x - q0.x, q1.y - q0.y)));
  const double widMin = ParamFloat(params, "shadeWidMin", 1), widMax = ParamFloat(params, "shadeWidMax", 5);
  if (!(widMax > 0) || !(widMax >= widMin)) return Fail(state, routine, "Wrong ROI size");
  // This is half of the mean allowed width: limits of 1 and 5 pixels give 6 / 4 = 1.5 pixels,
  // converted to object units.
  set.HalfWidth = static_cast<float>((widMin + widMax) / 4 * px);
  set.SearchFrom = static_cast<float>(-widMax * px);
  set.SearchTo = static_cast<float>(widMax * px);
  // The extremes are searched for because the steps are not checked for sign, so the first offset
  // need not be the smallest.
  const float minOffset = *std::min_element(set.Offsets.begin(), set.Offsets.end());
  const float maxOffset = *std::max_element(set.Offsets.begin(), set.Offsets.end());
  // Leaves three maximum shade widths free beyond the outermost shades, the same reach that Bands
  // is given for the drawn regions.
  set.TraceFrom = static_cast<float>(minOffset - 3 * widMax * px);
  set.TraceTo = static_cast<float>(maxOffset + 3 * widMax * px);
  set.Smoothing = 2;
  set.Threshold = static_cast<float>(ParamFloat(params, "threshold", 10));
  TShadeTrace tr;
  if (!TraceShades(state, set, tr, routine)) return nullptr;
  const size_t n = tr.Positions.size();
  const double skewMax = ParamFloat(params, "shadeSkewMax", 1), angleMax = ParamFloat(params, "shadeAngleMax", 0.0105);
  const double goodFraction = ParamFloat(params, "segmentGoodFraction", 0.6);
  const double lampHeight = ParamFloat(params, "lampHeight", 100), lampDist = ParamFloat(params, "lampDist", 200);
  // Rejected here because the residuals are divided by this distance when they become heights.
  if (!(lampDist != 0)) return Fail(state, routine, "lampDist is 0");
  std::vector<std::vector<double>> heights;
  std::vector<std::vector<bool>> used;
  std::vector<XYf> points;
  double maxRms = 0;
  uint32_t badShade = 0;
  for (size_t k = 0; k < set.Offsets.size(); ++k) {
    std::vector<double> c(n, 0);
    std::vector<bool> ok(n, false);
    for (size_t i = 0; i < n; ++i) {
      const TWall& ng = tr.Neg[k][i];
      const TWall& ps = tr.Pos[k][i];
      if (!ng.Found || !ps.Found) continue;
      // Wall positions are in object units while the width limits are in pixels, hence the
      // division by the pixel size.
      const double width = (ps.At - ng.At) / tr.PixelMm;
      const double strong = std::max(std::fabs(ng.Strength), std::fabs(ps.Strength));
      // The skew limit is relative to the stronger wall. Strengths of 20 and 12 differ by 8, which
      // passes a limit of 0.5 (10) and fails one of 0.3 (6). At the default of 1 this part never
      // rejects, as the difference cannot exceed the stronger value.
      if (width < widMin || width > widMax || std::fabs(std::fabs(ng.Strength) - std::fabs(ps.Strength)) > skewMax * strong) continue;
      c[i] = (ng.At + ps.At) / 2;
      ok[i] = true;
    }
    TSeriesFit fit = FitSeries(tr.Positions, c, ok, goodFraction);
    // A shade without a valid fit, or one tilted too far against the first line, is dropped whole.
    // Its positions then count neither in maxRms nor in badShade.
    if (!fit.Valid || std::fabs(std::atan(fit.B)) > angleMax) continue;
    maxRms = std::max(maxRms, fit.Rms);
    std::vector<double> h(n, 0);
    for (size_t i = 0; i < n; ++i) {
      // The fitted line stands for a flat surface, so only the deviation from it becomes height. A
      // residual of 0.02 with lampHeight 100 and lampDist 200 gives 0.01.
      h[i] = fit.Residual[i] * lampHeight / lampDist;
      if (fit.Used[i]) points.push_back(Pixel(state, set, ShadePoint(set, tr.Positions[i], c[i])));
      else ++badShade;
    }
    // heights and used grow together and hold accepted shades only, so their index is not the
    // shade number.
    heights.push_back(std::move(h));
    used.push_back(fit.Used);
  }
  TTreeBuilder root(state);
  root.Add(Bands(state, set, 3 * widMax * px));
  root.Add(t::XYf, points, "shadePoints");
  // Without an accepted shade there is nothing to average, and the result holds just the regions
  // and an empty point list. Callers must expect the remaining entries to be absent.
  if (heights.empty()) {
    if (_errStr(state)) return nullptr;
    return root.Build(routine);
  }
  TProfile profile = MeanProfile(heights, used, n, ParamInt(params, "minValidLines", 4));
  std::vector<double> p = NoiseFilter(profile.Height, std::max(0, std::min(ParamInt(params, "profileFilter", 1), 1000)), 0);
  // The trend filter is off by default here, unlike in findWaferSawMarks3.
  if (ParamInt(params, "notchFilter", 0)) p = TrendFilter(p, ParamFloat(params, "notchFactor", 0.95), ParamInt(params, "notchType", 2));
  root.Add(t::XYf,
           ProfileOverlay(state, set, tr.Positions, p, ParamFloat(params, "surfaceProfileOverlayPosition", 100),
                          ParamFloat(params, "surfaceProfileOverlayGain", 100)),
           "surfaceProfileOverlay");
  // The spacing of the first two positions stands for the whole series, so the code below relies
  // on evenly spaced positions.
  const double step = n > 1 ? tr.Positions[1] - tr.Positions[0] : 1;
  const double margin = ParamFloat(params, "edgeMargin", 5), countThreshold = ParamFloat(params, "jumpCountThreshold", 0.015);
  std::vector<bool> edge(n), central(n);
  for (size_t i = 0; i < n; ++i) {
    // A jump with index i is placed halfway between positions i and i + 1, which is why half a
    // step is added here and wherever a jump is drawn.
    const double at = tr.Positions[i] + step / 2;
    // With Start at -77.5 and a margin of 5, a jump at -73 is 4.5 away and belongs to the edge,
    // while one at -72 is central.
    edge[i] = at - set.Start < margin || set.Stop - at < margin;
    central[i] = !edge[i];
  }
  for (int k = 0; k < 3; ++k) {
    const std::string digit = std::to_string(k + 1);
    const double window = ParamFloat(params, "jumpWidth", 0, k);
    std::vector<double> j = JumpCurve(p, step, window);
    const int e = Largest(j, edge), c = Largest(j, central);
    // An empty zone reports 0, so the number itself does not tell a missing zone from a flat
    // profile.
    root.AddFloat(e >= 0 ? static_cast<float>(std::fabs(j[static_cast<size_t>(e)])) : 0, ("edgeJumpMax" + digit).c_str());
    root.AddFloat(c >= 0 ? static_cast<float>(std::fabs(j[static_cast<size_t>(c)])) : 0, ("centralJumpMax" + digit).c_str());
    root.AddUInt(Runs(j, central, countThreshold), ("jumpCount" + digit).c_str());
    // The marker line needs both a position and a real window, whereas the numbers above are added
    // for all three windows to keep the output names constant.
    if (e >= 0 && window > 0)
      root.Add(t::Lin2f, std::vector<Lin2f>{Across(state, set, tr.Positions[static_cast<size_t>(e)] + step / 2)}, ("edgeJumpMaxLine" + digit).c_str());
    if (c >= 0 && window > 0)
      root.Add(t::Lin2f, std::vector<Lin2f>{Across(state, set, tr.Positions[static_cast<size_t>(c)] + step / 2)}, ("centralJumpMaxLine" + digit).c_str());
  }
  // Taken after filtering and over the whole length, so edge zones and filled-in positions
  // contribute to the amplitude too.
  const auto [lo, hi] = std::minmax_element(p.begin(), p.end());
  root.AddFloat(static_cast<float>(*hi - *lo), "sawMarkAmplitude");
  root.AddFloat(static_cast<float>(maxRms), "maxRMS");
  root.AddUInt(profile.Invalid, "badProfilePoints");
  root.AddUInt(profile.LongestGap, "badProfileSegment");
  root.Add(t::Float, ToFloats(p), "surfaceProfile");
  root.AddUInt(badShade, "badShadePoints");
  if (_errStr(state)) return nullptr;
  return root.Build(routine);
}

// ---- glass bar shades ---------------------------------------------------------------------------

namespace {

// Marks i ± n (within the series) as invalidated where they were valid.
void Invalidate(std::vector<bool>& valid, std::vector<bool>& invalidated, long i, int n) {
  // The range is cut to the series, and n = 0 touches just position i. A position that was already
  // not valid is left unmarked, so overlapping calls do not count it twice and undetected walls
  // never appear as invalidated.
  const long size = static_cast<long>(valid.size());
  for (long k = std::max(0L, i - n); k <= std::min(size - 1, i + n); ++k)
    if (valid[static_cast<size_t>(k)]) valid[static_cast<size_t>(k)] = false, invalidated[static_cast<size_t>(k)] = true;
}

double Correlation(const std::vector<double>& x, const std::vector<double>& y) {
  const double n = static_cast<double>(x.size());
  // This is the Pearson coefficient from running sums. Too few samples, or a side without spread,
  // give 0 instead of a division by zero. For x = 0, 0, 1, 1 and y = 0, 0, 2, 2 it is 2 / sqrt(1 *
  // 4) = 1.
  if (x.size() < 2) return 0;
  double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  for (size_t i = 0; i < x.size(); ++i) sx += x[i], sy += y[i], sxx += x[i] * x[i], syy += y[i] * y[i], sxy += x[i] * y[i];
  const double vx = sxx - sx * sx / n, vy = syy - sy * sy / n;
  return vx > 0 && vy > 0 ? (sxy - sx * sy / n) / std::sqrt(vx * vy) : 0;
}

double Mean(const std::vector<double>& p, long from, long to) {  // [from, to)
  // Windows reaching past an end are averaged over the part that exists: from -2 to 3 uses entries
  // 0 to 2. A window wholly outside gives 0.
  from = std::max(0L, from);
  to = std::min(static_cast<long>(p.size()), to);
  if (to <= from) return 0;
  double s = 0;
  for (long i = from; i < to; ++i) s += p[static_cast<size_t>(i)];
  return s / static_cast<double>(to - from);
}

// Magnitude is absolute, while Gradient keeps the direction of the jump. Pos and Width are lengths
// along the line, and Factor and Stepval are ratios to the jump itself.
struct TJump {
  double Magnitude = 0, Corr = 0, Gradient = 0, Pos = 0, Width = 0, Factor = 0, Stepval = 0;
  size_t At = 0;
};

}  // namespace

void* findWaferSawMarks3(ArrState state, const void* params) {
  const char* routine = "findWaferSawMarks3";
  detail::Trace trace(state, routine);
  TShadeSet set;
  set.Image = ParamMatrix(params, "image1");
  if (!set.Image || (arrType(set.Image) != t::uint8 && arrType(set.Image) != t::Float)) return Fail(state, routine, "no uint8 or float image1");
  set.Calib = ParamCalibration(params);
  M33f w{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  ParamM33f(params, "pinWaf", w);
  set.ToObj = w;
  // Preset to the first system, as the fallback for when pinWaf2 is not given.
  set.System2 = w;
  ParamM33f(params, "pinWaf2", set.System2);
  set.NonLinear2 = ParamInt(params, "nonLinearRef2", 0) != 0;
  set.Image2 = ParamMatrix(params, "image2");
  // A second image of another element type is ignored rather than treated as an error; the result
  // then simply lacks normImage.
  if (set.Image2 && arrType(set.Image2) != arrType(set.Image)) set.Image2 = nullptr;
  Lin2f line{};
  if (!ParamLin2f(params, "line1", line)) return Fail(state, routine, "no line1");
  const double len = std::hypot(line.d.x, line.d.y);
  if (!(len > 0)) return Fail(state, routine, "Wrong ROI size");
  set.U = XYf{static_cast<float>(line.d.x / len), static_cast<float>(line.d.y / len)};
  // line1 is used directly in object coordinates, without the pixel conversion findWaferSawMarks
  // applies to its line. Position 0 is the start of the line, not the wafer centre.
  set.Origin = line.p;
  // A linePos value counts only when its own linePosActive flag is set; otherwise the stretch
  // begins at 0 and ends at the length of the line.
  set.Start = ParamInt(params, "linePosActive", 0, 0) ? static_cast<float>(ParamFloat(params, "linePos", 0, 0)) : 0.0f;
  set.Stop = ParamInt(params, "linePosActive", 0, 1) ? static_cast<float>(ParamFloat(params, "linePos", len, 1)) : static_cast<float>(len);
  const int bars = ParamInt(params, "nGroupLines", 4);
  if (bars < 1 || bars > 1000) return Fail(state, routine, "Wrong ROI size");
  const double lineStep = ParamFloat(params, "lineStep", 0.5), barWidth = ParamFloat(params, "barWidth", 0.25);
  for (int k = 0; k < bars; ++k) set.Offsets.push_back(static_cast<float>(k * lineStep));
  set.HalfWidth = static_cast<float>(barWidth / 2);
  // traceStart and traceEnd are multiples of the bar spacing. The defaults, four bars spaced 0.5,
  // trace from -0.5 to (3 + 1) * 0.5 = 2.
  set.TraceFrom = static_cast<float>(-ParamFloat(params, "traceStart", 1) * lineStep);
  set.TraceTo = static_cast<float>((bars - 1 + ParamFloat(params, "traceEnd", 1)) * lineStep);
  XYf q0 = set.Origin, q1 = set.Origin;
  _objToPix2f(state, set.Calib, set.Origin, w, q0);
  _objToPix2f(state, set.Calib, ShadePoint(set, 0, 1), w, q1);
  const double px = 1 / std::max(1e-9, static_cast<double>(std::hypot(q1.x - q0.x, q1.y - q0.y)));
  // The search window around each bar is lopsided, from 3 pixels before to 20 after by default; at
  // 0.05 a pixel that is -0.15 to 1.
  set.SearchFrom = static_cast<float>(ParamFloat(params, "wallStartPix", -3) * px);
  set.SearchTo = static_cast<float>(ParamFloat(params, "wallEndPix", 20) * px);
  set.Smoothing = std::clamp(ParamInt(params, "smoothing", 10), 1, 10000);
  set.Threshold = static_cast<float>(ParamFloat(params, "gradientThreshold", 10));
  TShadeTrace tr;
  if (!TraceShades(state, set, tr, routine)) return nullptr;
  const size_t n = tr.Positions.size();
  const double step = n > 1 ? tr.Positions[1] - tr.Positions[0] : 1;
  const double lampHeight = ParamFloat(params, "lampHeight", 100), lampDist = ParamFloat(params, "lampDist", 225);
  const double gain = ParamInt(params, "useGainCorr", 0) ? ParamFloat(params, "gainCorr", 1) : 1;
  // The default minimum of 0 still rejects a shade whose positive wall lies before its negative
  // one, because its width is negative.
  const double minShade = ParamFloat(params, "minShadePix", 0), maxShade = ParamFloat(params, "maxShadePix", 3.4e38);
  const int shadeNeighb = ParamInt(params, "shadeWidthNeighb", 0), extNeighb = ParamInt(params, "extNeighb", 0);
  const double maxGradient = ParamFloat(params, "maxGradient", 3.4e38);
  const int gradNeighb = ParamInt(params, "maxGradientNeighb", 0);
  // walls: validated, filled in where missing, invalidated around what is doubtful
  uint32_t extrapolated = 0, invalidatedCount = 0;
  // Found keeps what was detected and is not changed after being filled. Valid starts as a copy
  // and only loses positions, and Invalidated records those losses.
  struct TSeries {
    std::vector<double> At;
    std::vector<bool> Found, Valid, Invalidated;
    double Factor = 1;  // height per millimetre of displacement
    bool Negative = true;
  };
  std::vector<TSeries> walls;
  for (size_t k = 0; k < set.Offsets.size(); ++k)
    for (int side = 0; side < 2; ++side) {
      // Series are stored in pairs, the negative wall of bar k at 2k and the positive one at 2k +
      // 1. The code below depends on this order.
      TSeries s;
      s.Negative = side == 0;
      s.At.assign(n, 0);
      s.Found.assign(n, false);
      for (size_t i = 0; i < n; ++i) {
        const TWall& wall = side == 0 ? tr.Neg[k][i] : tr.Pos[k][i];
        s.Found[i] = wall.Found;
        s.At[i] = wall.At;
      }
      s.Valid = s.Found;
      s.Invalidated.assign(n, false);
      // The lamp distance grows with the bar's offset, so each bar has its own scale. With the
      // defaults, a bar at offset 1.5 gets 100 / 226.5, about 0.4415.
      s.Factor = gain * lampHeight / (lampDist + set.Offsets[k]);
      walls.push_back(std::move(s));
    }
  for (size_t k = 0; k < set.Offsets.size(); ++k) {
    TSeries& ng = walls[2 * k];
    TSeries& ps = walls[2 * k + 1];
    // The test looks at Found rather than Valid, so a position already invalidated by a neighbour
    // is still judged and can spread its own neighbourhood. Both walls are marked, since a wrong
    // width does not tell which one is off.
    for (size_t i = 0; i < n; ++i)
      if (ng.Found[i] && ps.Found[i]) {
        const double width = (ps.At[i] - ng.At[i]) / tr.PixelMm;
        if (width < minShade || width > maxShade) {
          Invalidate(ng.Valid, ng.Invalidated, static_cast<long>(i), shadeNeighb);
          Invalidate(ps.Valid, ps.Invalidated, static_cast<long>(i), shadeNeighb);
        }
      }
  }
  for (TSeries& s : walls) {
    // Gaps are judged by Found, so detected walls keep their measured place even when the width
    // test has invalidated them.
    const std::vector<double> filled = FillGaps(s.At, s.Found);
    for (size_t i = 0; i < n; ++i)
      if (!s.Found[i] && std::count(s.Found.begin(), s.Found.end(), true) > 0) {
        ++extrapolated;
        // The missing position itself is already not valid, so this affects only its neighbours,
        // and nothing at all with extNeighb 0.
        Invalidate(s.Valid, s.Invalidated, static_cast<long>(i), extNeighb);
      }
    // Replaced before the gradient test, which compares adjacent positions and would otherwise see
    // the placeholder values of missing walls.
    s.At = filled;
    for (size_t i = 1; i < n; ++i)
      if (std::fabs(s.At[i] - s.At[i - 1]) / tr.PixelMm > maxGradient) {  // pixels a pixel along the line
        // Either end of a steep step may be the wrong one, so both are invalidated with their
        // neighbours.
        Invalidate(s.Valid, s.Invalidated, static_cast<long>(i), gradNeighb);
        Invalidate(s.Valid, s.Invalidated, static_cast<long>(i) - 1, gradNeighb);
      }
    invalidatedCount += static_cast<uint32_t>(std::count(s.Invalidated.begin(), s.Invalidated.end(), true));
  }
  // heights of the walls about their fitted lines
  std::vector<std::vector<double>> heights;
  std::vector<std::vector<bool>> used;
  std::vector<size_t> wallOf;
  double maxRms = 0;
  for (size_t q = 0; q < walls.size(); ++q) {
    // Each wall gets its own line, which removes its offset and tilt before walls are averaged.
    // Walls without a valid fit are skipped, so heights can be shorter than walls.
    const TSeriesFit fit = FitSeries(tr.Positions, walls[q].At, walls[q].Valid, 0);
    if (!fit.Valid) continue;
    maxRms = std::max(maxRms, fit.Rms);
    std::vector<double> h(n);
    for (size_t i = 0; i < n; ++i) h[i] = fit.Residual[i] * walls[q].Factor;
    heights.push_back(std::move(h));
    used.push_back(fit.Used);
    wallOf.push_back(q);
  }
  // the first shade's middle line
  std::vector<double> middle(n, 0);
  // The middle is formed only where both walls of the first bar are still valid; the fit through
  // it supplies the fittedLine output and does not influence the heights.
  std::vector<bool> both(n, false);
  for (size_t i = 0; i < n; ++i)
    if (walls[0].Valid[i] && walls[1].Valid[i]) middle[i] = (walls[0].At[i] + walls[1].At[i]) / 2, both[i] = true;
  const TSeriesFit centre = FitSeries(tr.Positions, middle, both, 0);

  TTreeBuilder root(state);
  const bool showRaw = ParamInt(params, "showRawEdges", 0) != 0, showEdges = ParamInt(params, "showEdges", 1) != 0,
             showProfile = ParamInt(params, "showProfile", 1) != 0;
  root.Add(t::XYf,
           std::vector<XYf>{Pixel(state, set, ShadePoint(set, set.Start, set.TraceFrom)), Pixel(state, set, ShadePoint(set, set.Stop, set.TraceFrom)),
                            Pixel(state, set, ShadePoint(set, set.Stop, set.TraceTo)), Pixel(state, set, ShadePoint(set, set.Start, set.TraceTo))},
           "ROI");
  {
    // The raw lists come straight from the trace, the others from the checked series. The latter
    // hold filled-in positions, so a wall that was not detected shows up among the invalid ones at
    // its interpolated place.
    std::vector<XYf> rawCenters, rawNeg, rawPos, negV, posV, negI, posI;
    for (size_t k = 0; k < set.Offsets.size(); ++k)
      for (size_t i = 0; i < n; ++i) {
        const float s = tr.Positions[i];
        const TWall& ng = tr.Neg[k][i];
        const TWall& ps = tr.Pos[k][i];
        if (ng.Found) rawNeg.push_back(Pixel(state, set, ShadePoint(set, s, ng.At)));
        if (ps.Found) rawPos.push_back(Pixel(state, set, ShadePoint(set, s, ps.At)));
        if (ng.Found && ps.Found) rawCenters.push_back(Pixel(state, set, ShadePoint(set, s, (ng.At + ps.At) / 2)));
        const TSeries& wn = walls[2 * k];
        const TSeries& wp = walls[2 * k + 1];
        (wn.Valid[i] ? negV : negI).push_back(Pixel(state, set, ShadePoint(set, s, wn.At[i])));
        (wp.Valid[i] ? posV : posI).push_back(Pixel(state, set, ShadePoint(set, s, wp.At[i])));
      }
    // The lists are built regardless; the flags decide just which of them are put out.
    if (showRaw) {
      root.Add(t::XYf, rawCenters, "rawCenters");
      root.Add(t::XYf, rawNeg, "rawNegWalls");
      root.Add(t::XYf, rawPos, "rawPosWalls");
    }
    if (showEdges) {
      root.Add(t::XYf, negV, "negWalls");
      root.Add(t::XYf, posV, "posWalls");
      root.Add(t::XYf, negI, "invalidNegWalls");
      root.Add(t::XYf, posI, "invalidPosWalls");
    }
  }
  TTreeBuilder samples(state);
  // Picks the first, middle and last profile. In a short series these may coincide, and an index
  // without a profile adds an empty one, so the node always has three entries.
  for (size_t i : {static_cast<size_t>(0), n / 2, n > 0 ? n - 1 : 0})
    samples.Add(t::Float, i < tr.Profiles.size() ? tr.Profiles[i] : std::vector<float>{}, "profile");
  root.Add(samples.Build("samples"));
  root.AddFloat(1, "scaling");
  if (set.Image2) {
    // the first image divided by the second (×128), pixel by pixel through the two systems
    const int rows = arrRows(set.Image), cols = arrCols(set.Image);
    void* norm = _newMatrAlign(state, t::uint8, rows, cols, 0);
    if (!norm) return nullptr;
    const M33f inv2 = set.System2;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        XYf local{static_cast<float>(r), static_cast<float>(c)}, p2 = local;
        _pixToObj2f(state, set.Calib, local, w, local);
        // Each pixel goes to object coordinates through the first system and on to pixels through
        // the second. The calibration takes part in the second step only when nonLinearRef2 is
        // set.
        _objToPix2f(state, set.NonLinear2 ? set.Calib : nullptr, local, inv2, p2);
        // Takes the nearest pixel, with x as the row and y as the column. Clamping repeats the
        // border of the second image where it does not cover the first.
        const int r2 = std::clamp(static_cast<int>(std::lround(p2.x)), 0, arrRows(set.Image2) - 1);
        const int c2 = std::clamp(static_cast<int>(std::lround(p2.y)), 0, arrCols(set.Image2) - 1);
        const double v1 = arrType(set.Image) == t::uint8 ? matrRow<uint8_t>(set.Image, r)[c] : matrRow<float>(set.Image, r)[c];
        const double v2 = arrType(set.Image2) == t::uint8 ? matrRow<uint8_t>(set.Image2, r2)[c2] : matrRow<float>(set.Image2, r2)[c2];
        // Equal brightness gives 128; 90 over 120 gives 96, and 100 over 50 gives 256, limited to
        // 255. Where the divisor is 1 or less the first image's value is used undivided.
        matrRow<uint8_t>(norm, r)[c] = static_cast<uint8_t>(std::clamp(v2 > 1 ? 128 * v1 / v2 : v1, 0.0, 255.0));
      }
    // An error left by a point conversion in the loop would otherwise make the checks further down
    // return nullptr.
    _clearErr(state);
    root.Add(_ownTagArr(state, norm, "normImage"));
  }
  if (const std::string file = ParamText(params, "saveFile"); !file.empty()) {
    std::vector<float> rows;
    const int cols = std::max(1, tr.Samples);
    // The matrix needs rows of equal length, so shorter profiles are padded with zeros and longer
    // ones cut to Samples.
    for (const auto& v : tr.Normalized)
      for (int c = 0; c < cols; ++c) rows.push_back(c < static_cast<int>(v.size()) ? v[static_cast<size_t>(c)] : 0.0f);
    void* m = TaggedFloatMatrix(state, rows, static_cast<int>(tr.Normalized.size()), cols, "normalized");
    if (!m || !_saveArr(state, m, file.c_str())) return Fail(state, routine, "Cannot save " + file);
  }
  if (heights.empty()) {
    if (_errStr(state)) return nullptr;
    return root.Build(routine);
  }
  TProfile profile = MeanProfile(heights, used, n, ParamInt(params, "minValidWalls", 4));
  const std::vector<double> trueProfile =
      NoiseFilter(profile.Height, std::clamp(ParamInt(params, "profileFilter", 1), 0, 1000), ParamInt(params, "filterType", 0));
  // The profile is kept in two forms: trueProfile without the trend filter for comparison and
  // noise, and p, from which jumps and amplitude are taken.
  std::vector<double> p = trueProfile;
  if (ParamInt(params, "notchFilter", 1)) p = TrendFilter(p, ParamFloat(params, "notchFactor", 0.95), 2);
  if (showProfile) {
    const double position = ParamFloat(params, "surfaceProfileOverlayPosition", 20), overlayGain = ParamFloat(params, "surfaceProfileOverlayGain", 100);
    root.Add(t::XYf, ProfileOverlay(state, set, tr.Positions, p, position, overlayGain), "surfaceProfileOverlay");
    root.Add(t::XYf, ProfileOverlay(state, set, tr.Positions, trueProfile, position, overlayGain), "surfaceProfileOverlayTrue");
    std::vector<XYf> invalid;
    // Invalid positions are marked on the first bar, at offset 0, because they belong to the
    // averaged profile and not to a particular wall.
    for (size_t i = 0; i < n; ++i)
      if (!profile.Valid[i]) invalid.push_back(Pixel(state, set, ShadePoint(set, tr.Positions[i], 0)));
    root.Add(t::XYf, invalid, "invalidPoints");
  }
  // jumps of the three windows
  const int report = std::clamp(ParamInt(params, "jumpReportCount", 5), 1, 100);
  const double margin = ParamFloat(params, "edgeMargin", 5), countThreshold = ParamFloat(params, "jumpCountThreshold", 0.015);
  const bool leftEdge = ParamInt(params, "leftEdgeJumps", 0) != 0, rightEdge = ParamInt(params, "rightEdgeJumps", 0) != 0;
  const double minGrad = ParamFloat(params, "jumpMinGrad", 0), minCorr = ParamFloat(params, "jumpMinCorr", 0);
  const int maxInvalid = ParamInt(params, "jumpMaxInvalid", 10000), extra = ParamInt(params, "jumpExtraNeighb", 0);
  const int corrWalls = ParamInt(params, "corrMinValidWalls", 4), corrSamples = ParamInt(params, "corrMinSamples", 20);
  std::vector<bool> edge(n), central(n);
  for (size_t i = 0; i < n; ++i) {
    const double at = tr.Positions[i] + step / 2;
    const bool nearStart = at - set.Start < margin, nearEnd = set.Stop - at < margin;
    // Central positions exclude both margins whatever the flags say. An end whose flag is off
    // therefore belongs to neither zone, although its values still take part in the peak
    // comparison.
    central[i] = !nearStart && !nearEnd;
    edge[i] = (nearStart && leftEdge) || (nearEnd && rightEdge);
  }
  // Each is a 3-row matrix stored flat, with one row a window and `report` columns. Slots without
  // a jump stay 0, so validJumpCount is needed to read them.
  std::vector<float> edgeMax(3, 0), mMax(3 * static_cast<size_t>(report), 0), mCorr = mMax, mGrad = mMax, mPos = mMax, mWidth = mMax,
                                    mFactor = mMax, mStep = mMax;
  std::vector<uint32_t> counts(3, 0), valid(3, 0);
  for (int k = 0; k < 3; ++k) {
    const std::string digit = std::to_string(k + 1);
    const double window = ParamFloat(params, "jumpWidth", 0, k);
    const std::vector<double> j = JumpCurve(p, step, window);
    // The window expressed in positions, at least 1: a window of 2 with step 0.5 gives 4.
    const long m = std::max(1L, std::lround(window / step));
    if (const int e = Largest(j, edge); e >= 0 && window > 0) {
      edgeMax[static_cast<size_t>(k)] = static_cast<float>(std::fabs(j[static_cast<size_t>(e)]));
      root.Add(t::XYf, std::vector<XYf>{Pixel(state, set, ShadePoint(set, tr.Positions[static_cast<size_t>(e)] + step / 2, 0))},
               ("edgeJumpMaxPt" + digit).c_str());
    }
    counts[static_cast<size_t>(k)] = window > 0 ? Runs(j, central, countThreshold) : 0;
    std::vector<TJump> jumps;
    // The window test in the loop condition also protects the later division by window; a window
    // of 0 yields no jumps.
    for (long i = 0; window > 0 && i < static_cast<long>(n); ++i) {
      const double a = std::fabs(j[static_cast<size_t>(i)]);
      // Requiring a nonzero value also protects the divisions by jv further down.
      if (!central[static_cast<size_t>(i)] || !(a > 0)) continue;
      bool peak = true;
      for (long d = -m; d <= m && peak; ++d)
        if (d != 0 && i + d >= 0 && i + d < static_cast<long>(n) && std::fabs(j[static_cast<size_t>(i + d)]) > a) peak = false;
      if (!peak) continue;
      TJump jp;
      jp.At = static_cast<size_t>(i);
      jp.Magnitude = a;
      // Signed, in thousandths: a jump of 0.03 over a window of 2 gives 15.
      jp.Gradient = j[static_cast<size_t>(i)] / window * 1000;
      jp.Pos = tr.Positions[static_cast<size_t>(i)] + step / 2;
      // Widens from the peak for as long as neighbours stay above half its size. The width counts
      // positions, so a peak standing alone is one step wide.
      long lo = i, hi = i;
      while (lo > 0 && std::fabs(j[static_cast<size_t>(lo - 1)]) > a / 2) --lo;
      while (hi + 1 < static_cast<long>(n) && std::fabs(j[static_cast<size_t>(hi + 1)]) > a / 2) ++hi;
      jp.Width = (hi - lo + 1) * step;
      const double jv = j[static_cast<size_t>(i)];
      // For i = 10 and m = 4, l2 covers positions 3 to 6, l1 covers 7 to 10 and r2 covers 15 to
      // 18. The stretch from 11 to 14 directly after the jump is left out, so r2 shows whether the
      // new level lasts.
      const double l1 = Mean(p, i - m + 1, i + 1), r2 = Mean(p, i + m + 1, i + 2 * m + 1), l2 = Mean(p, i - 2 * m + 1, i - m + 1);
      // With l1 = l2 = 0, r2 = 0.03 and jv = 0.03, Factor is 2 and Stepval 1, a lasting step. If
      // the profile falls back so that r2 = 0, they are 1 and 0.
      jp.Factor = 1 + (r2 - l2) / jv;
      jp.Stepval = (r2 - l1) / jv;
      // combined correlation of the walls' heights with a step at the jump
      double sum = 0;
      int walls2 = 0;
      // Each wall is compared with the step on its own and the coefficients are averaged, so the
      // result is high when the walls agree and not merely when their mean jumps.
      for (size_t q = 0; q < heights.size(); ++q) {
        std::vector<double> x, y;
        for (long t2 = i - m + 1; t2 <= i + m; ++t2)
          if (t2 >= 0 && t2 < static_cast<long>(n) && used[q][static_cast<size_t>(t2)]) {
            x.push_back(t2 > i ? 1 : 0);
            // Falling jumps are mirrored, so a matching step correlates positively in either
            // direction and a single lower limit serves both.
            y.push_back(heights[q][static_cast<size_t>(t2)] * (jv < 0 ? -1 : 1));
          }
        // Walls with too few usable samples stay out of both the sum and the count; with too few
        // walls left the correlation becomes 0 and fails a positive jumpMinCorr.
        if (static_cast<int>(x.size()) >= corrSamples) sum += Correlation(x, y), ++walls2;
      }
      jp.Corr = walls2 >= corrWalls && walls2 > 0 ? sum / walls2 : 0;
      int bad = 0;
      // Counts unmeasured profile positions in the window widened by jumpExtraNeighb. Positions
      // beyond the ends of the series are not counted as bad.
      for (long t2 = i - m + 1 - extra; t2 <= i + m + extra; ++t2)
        if (t2 >= 0 && t2 < static_cast<long>(n) && !profile.Valid[static_cast<size_t>(t2)]) ++bad;
      if (std::fabs(jp.Gradient) >= minGrad && jp.Corr >= minCorr && bad <= maxInvalid) jumps.push_back(jp);
    }
    // Sorting has to come before the cut to `report`, so that the smallest jumps are the ones
    // dropped. Being stable, it leaves equal jumps in order along the line.
    std::stable_sort(jumps.begin(), jumps.end(), [](const TJump& a, const TJump& b) { return a.Magnitude > b.Magnitude; });
    if (static_cast<int>(jumps.size()) > report) jumps.resize(static_cast<size_t>(report));
    valid[static_cast<size_t>(k)] = static_cast<uint32_t>(jumps.size());
    for (size_t q = 0; q < jumps.size(); ++q) {
      // With report = 5, the third jump (q = 2) of the second window (k = 1) goes to 1 * 5 + 2 =
      // 7.
      const size_t at = static_cast<size_t>(k) * static_cast<size_t>(report) + q;
      mMax[at] = static_cast<float>(jumps[q].Magnitude);
      mCorr[at] = static_cast<float>(jumps[q].Corr);
      mGrad[at] = static_cast<float>(jumps[q].Gradient);
      mPos[at] = static_cast<float>(jumps[q].Pos);
      mWidth[at] = static_cast<float>(jumps[q].Width);
      mFactor[at] = static_cast<float>(jumps[q].Factor);
      mStep[at] = static_cast<float>(jumps[q].Stepval);
    }
    if (!jumps.empty())
      root.Add(t::XYf, std::vector<XYf>{Pixel(state, set, ShadePoint(set, jumps[0].Pos, 0))}, ("centralJumpMaxPt" + digit).c_str());
  }
  root.Add(t::Float, edgeMax, "edgeJumpMax");
  root.Add(t::UInt, counts, "centralJumpCount");
  root.Add(t::UInt, valid, "validJumpCount");
  root.Add(TaggedFloatMatrix(state, mMax, 3, report, "centralJumpMax"));
  root.Add(TaggedFloatMatrix(state, mCorr, 3, report, "centralJumpCorr"));
  root.Add(TaggedFloatMatrix(state, mGrad, 3, report, "centralJumpGradient"));
  root.Add(TaggedFloatMatrix(state, mPos, 3, report, "centralJumpPos"));
  root.Add(TaggedFloatMatrix(state, mWidth, 3, report, "centralJumpWidth"));
  root.Add(TaggedFloatMatrix(state, mFactor, 3, report, "centralJumpFactor"));
  root.Add(TaggedFloatMatrix(state, mStep, 3, report, "centralJumpStepval"));
  const auto [lo, hi] = std::minmax_element(p.begin(), p.end());
  root.AddFloat(static_cast<float>(*hi - *lo), "sawMarkAmplitude");
  root.AddFloat(static_cast<float>(maxRms), "maxRMS");
  // The end points stay in object coordinates, the system line1 is given in, while the overlay
  // points go through Pixel.
  const XYf f0 = ShadePoint(set, set.Start, centre.A + centre.B * set.Start), f1 = ShadePoint(set, set.Stop, centre.A + centre.B * set.Stop);
  root.Add(t::Lin2f, std::vector<Lin2f>{{f0, {f1.x - f0.x, f1.y - f0.y}}}, "fittedLine");
  root.Add(t::Float, ToFloats(p), "surfaceProfile");
  root.Add(t::Float, ToFloats(trueProfile), "surfaceProfileTrue");
  // Noise is the RMS difference between the profile and a smoothed copy, times 1000: an RMS of
  // 0.0002 is reported as 0.2. It uses trueProfile, so the trend filter does not alter it.
  const std::vector<double> smooth = NoiseFilter(trueProfile, 1, 1);
  double noise = 0;
  for (size_t i = 0; i < n; ++i) noise += (trueProfile[i] - smooth[i]) * (trueProfile[i] - smooth[i]);
  root.AddFloat(static_cast<float>(n ? 1000 * std::sqrt(noise / static_cast<double>(n)) : 0), "noiseLevel");
  root.AddUInt(extrapolated, "nExtrapolated");
  root.AddUInt(invalidatedCount, "nInvalidated");
  root.AddUInt(profile.Invalid, "nInvalid");
  if (_errStr(state)) return nullptr;
  return root.Build(routine);
}

}  // namespace arrtools
