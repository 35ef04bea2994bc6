/*
 * Supplies the steps of fitting polygon outlines to edges found along trace lines: placing the
 * outlines, counting lines, choosing a peak in each profile, matching edges to the model and
 * checking the resulting correction. PlacePolygons delivers the point lists and flags that
 * FittedPolygons moves by a correction. PassSelect and PassMatchType reduce settings that vary by
 * pass to the codes ChoosePeak and EdgeMatch switch on. Sample profiles are gathered in
 * TKeptSamples and handed to the result record at the end.
 */
#include "tools/template/PolygonFitParts.h"

#include <algorithm>
#include <cmath>

#include "checker/PolygonList.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikEdgeMatch.h"
#include "tools/template/PolygonMatch.h"

namespace zyl::polyfit {

int Truncated(float v) {
  if (!std::isfinite(v)) return 0;
  // Clamped in double, since float cannot represent 2147483647 exactly: 3e10 gives that limit,
  // -2.7 gives -2.
  return static_cast<int>(std::clamp(std::trunc(static_cast<double>(v)), -2147483648.0, 2147483647.0));
}

Lin2f Moved(const Lin2f& l, const M33f& m) {
  // Both ends are transformed and subtracted, so the direction takes up rotation and scale but not
  // the shift.
  const XYf a = TransformXYf(l.p, m), b = TransformXYf({l.p.x + l.d.x, l.p.y + l.d.y}, m);
  return {a, {b.x - a.x, b.y - a.y}};
}

XYf At(const Lin2f& l, double t) {
  return {static_cast<float>(l.p.x + t * l.d.x), static_cast<float>(l.p.y + t * l.d.y)};
}

TScope::TScope(ArrState s) : state_(s) { kravik::_newArrChain(s); }
// Arrays meant to outlive the scope have to be kept or taken out of the chain before it ends.
TScope::~TScope() { kravik::_deleteUnkept(state_, 0); }

// Swaps in a handler that ignores errors and remembers the former one, which the destructor puts
// back; nested objects therefore have to end in reverse order.
TQuiet::TQuiet(ArrState s) : state_(s), saved_(s->errFunc) { kravik::_setErrFunc(s, IgnoreArrayError); }
TQuiet::~TQuiet() { kravik::_setErrFunc(state_, saved_); }

// Both outputs get one entry per polygon, inactive ones included, so indices agree with the list.
// An active polygon of fewer than two points stops the work, leaving the outputs partly filled.
bool PlacePolygons(const TXPolygonList& polygons, const M33f& transform, const char* errorText,
                   std::vector<std::vector<XYf>>& placed, std::vector<char>& active, std::string& error) {
  const int n = polygons.Count();
  placed.assign(static_cast<size_t>(n), {});
  active.assign(static_cast<size_t>(n), 0);
  for (int g = 0; g < n; ++g) {
    if (!polygons.GetActive(g)) continue;
    const XYfArr pts = polygons.GetPoints(g);
    if (pts.size() < 2) {
      error = errorText;
      return false;
    }
    active[static_cast<size_t>(g)] = 1;
    for (const XYf& q : pts) placed[static_cast<size_t>(g)].push_back(TransformXYf(q, transform));
  }
  return true;
}

std::vector<std::vector<XYf>> FittedPolygons(const std::vector<std::vector<XYf>>& placed,
                                             const std::vector<char>& active, const M33f& correction) {
  std::vector<std::vector<XYf>> out(placed.size());
  for (size_t g = 0; g < placed.size(); ++g)
    if (active[g])
      for (const XYf& q : placed[g]) out[g].push_back(TransformXYf(q, correction));
  return out;
}

// A length of 10 at scale 1 with steps of 2.5 gives 4 intervals and so 5 lines. A given count is
// only capped from above. The limit has to be at least 2 for the clamp to be valid.
int TraceLineCount(double length, bool useCount, int count, float stepLength, double scale, int limit) {
  int n = count;
  if (!useCount) {
    const double c = std::floor(length * scale / stepLength) + 1;
    // a step that is not positive lays the fewest lines, a tiny one never unboundedly many
    n = std::isfinite(c) && stepLength > 0 ? static_cast<int>(std::clamp(c, 2.0, static_cast<double>(limit))) : 2;
  }
  return std::min(n, limit);
}

int PassSelect(int select, int pass, int passes) {
  // The first half of the passes, rounded up, uses one rule and the rest take the nearest peak: of
  // 5 passes, 1 to 3 use code 0 and 4 and 5 use code 3.
  if (select == 4) return pass <= (passes + 1) / 2 ? 0 : 3;
  if (select == 5) return pass <= (passes + 1) / 2 ? 1 : 3;
  return select;
}

// Each peak has its position in x and signed strength in y. Select takes the first (0), strongest
// (1), last (2) or nearest to Expected (3). Without a suitable peak the result is false and both
// outputs stay untouched.
bool ChoosePeak(const void* peaks, const TPeakChoice& c, double& tTaken, double& dTaken) {
  constexpr double kFar = 3.4e38;
  bool taken = false;
  double largest = c.LargestFrom, nearest = kFar;
  for (int i = 0; i < kravik::vecLen(peaks); ++i) {
    const XYf& q = kravik::vecData<XYf>(peaks)[i];
    // Drops peaks of the opposite polarity; a Sign of 0 lets both through.
    if (q.y * c.Sign < 0) continue;
    // Turns a profile position into one along the line: position 4, Offset 0.5, Step 0.5 and Start
    // 10 give 12.25. With Expected 12 and Scale 2 the distance is 0.5.
    const double t = (q.x + c.Offset) * static_cast<double>(c.Step) + c.Start;
    const double d = std::fabs(t - c.Expected) * c.Scale;
    const double strength = std::fabs(q.y);
    bool take = false;
    switch (c.Select) {
      case 0: take = !taken; break;
      // Strictly greater, so the first of equally strong peaks stays, and one no stronger than
      // LargestFrom is not taken.
      case 1: take = strength > largest; break;
      case 2: take = true; break;
      case 3: take = (!taken && c.NearestTakesFirst) || d < nearest; break;
      default: break;
    }
    if (!take) continue;
    taken = true;
    tTaken = t, dTaken = d;
    if (c.Select == 1) largest = strength;
    if (c.Select == 3) nearest = d;
  }
  return taken;
}

std::vector<std::string> SampleTitles(int mode, int k, int first, int end, const std::vector<int>& selection,
                                      bool everyRole) {
  const int middle = (first + end) / 2;
  std::vector<std::string> titles;
  if (mode == 0) {
    if (k == middle) titles.push_back("Middle trace line");
  } else if (mode == 1) {
    if (k == first) titles.push_back("First trace line");
    if ((everyRole || titles.empty()) && k == middle) titles.push_back("Middle trace line");
    if ((everyRole || titles.empty()) && k == end - 1) titles.push_back("Last trace line");
  } else if (mode == 2) {
    for (int j : selection)
      if (j == k - first + 1) titles.push_back("Trace line " + std::to_string(j));
  }
  return titles;
}

void TKeptSamples::Add(std::vector<std::string> titles, const void* profile, float gain, float threshold, int mode,
                       int polarity) {
  const float* v = kravik::vecData<float>(profile);
  for (std::string& t : titles) {
    // The profile is copied once per title, which keeps both lists parallel and lets the caller
    // release the array. Without titles nothing changes, the gain and threshold included.
    Profiles.emplace_back(v, v + kravik::vecLen(profile));
    Titles.push_back(std::move(t));
    Gain = gain, Threshold = threshold, Mode = mode, Polarity = polarity;
  }
}

void TKeptSamples::MoveInto(TTF3Record& record) {
  // The lists are moved out, so their contents here must not be relied on afterwards.
  record.Samples = std::move(Profiles);
  record.SampleNames = std::move(Titles);
  record.SampleScale = Gain, record.SampleThreshold = Threshold;
  record.SampleEdgeMode = Mode, record.SamplePolarity = Polarity;
}

int PassMatchType(int type, bool finalPass, int pass) {
  // Type 4 alternates: odd passes use 0, even ones 1, and the final pass uses 1 whatever its
  // number.
  if (type == 4) return !finalPass && pass % 2 == 1 ? 0 : 1;
  return type;
}

bool EdgeMatch(ArrState state, int type, void* model, void* edges, M33f& fit) {
  int ok = 0;
  {
    TQuiet quiet(state);
    switch (type) {
      case 0: ok = kravik::_edgeMatch3(fit, state, model, edges, 0, 0); break;
      case 1: case 5: ok = kravik::_edgeMatch46(fit, state, model, edges, 4); break;
      case 2: ok = kravik::_edgeMatch46(fit, state, model, edges, 6); break;
      default: ok = kravik::_edgeMatch8(fit, state, model, edges); break;
    }
  }
  // The error has to be read before it is cleared. Clearing it lets the caller go on after a
  // failed match, which shows only as false; fit should be used only on true.
  const bool done = ok && !kravik::_errStr(state);
  kravik::_clearErr(state);
  return done;
}

bool WithinCorrectionLimits(const TTF3SearchSettings::TFit& f, const M33f& correction, float percent) {
  const float* c = correction.m;
  // the turn compared in degrees, as the angle limit is set
  const double tx = c[6], ty = c[7], rho = std::atan2(-c[1], c[0]) * 57.295779513082320877;
  // The negated comparisons make NaN fail an active limit. The limits act independently: a shift
  // of 3 and 4 passes limits of 4 on each axis, yet its distance of 5 fails a MaxDDist of 4.
  if (f.MinPercentActive && !(percent >= f.MinPercent)) return false;
  if (f.MaxDAngleActive && !(std::fabs(rho) <= f.MaxDAngle)) return false;
  if (f.MaxDDistActive && !(std::hypot(tx, ty) <= f.MaxDDist)) return false;
  if (f.MaxDXActive && !(std::fabs(tx) <= f.MaxDX)) return false;
  if (f.MaxDYActive && !(std::fabs(ty) <= f.MaxDY)) return false;
  return true;
}

}  // namespace zyl::polyfit
