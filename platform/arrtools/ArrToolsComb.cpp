/*
 * Lays a comb of parallel trace lines across a base line, samples the image along them and turns
 * peaks or threshold crossings of the filtered profiles into edges. TComb::Read fills the
 * parameters and gives every trace line its pixel segment; Sample works on those segments, so it
 * needs a successful Read first, and the drawing methods show what the two left behind. Positions
 * are handled as u along the base and s along its normal, and as a parameter t that runs from 0 to
 * 1 over a trace line. Vector storage passes between combs through a stash held per thread.
 */
#include "platform/arrtools/ArrToolsComb.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/kravik/KravikCalib.h"
#include "platform/kravik/KravikEdges.h"
#include "platform/kravik/KravikTypes.h"

namespace arrtools {

using namespace kravik;

namespace {

constexpr int kMaxTraceLines = 100000;
// A double, because it is compared with the quotient length / step before anything is cast to an
// integer.
constexpr double kMaxSamples = 1000000;

XYf Add(XYf a, XYf b) { return {a.x + b.x, a.y + b.y}; }
XYf Scale(XYf a, double k) { return {static_cast<float>(a.x * k), static_cast<float>(a.y * k)}; }

// Spare storage of finished combs on this thread, bounded.
struct TStash {
  // The first three hold emptied vectors that are moved out and back in; Local is a work buffer
  // that Read refills in place.
  std::vector<std::vector<TTraceLine>> Lines;
  std::vector<std::vector<TTraceEdge>> Edges;
  std::vector<std::vector<float>> Profiles;
  std::vector<Lin2f> Local;
};
constexpr size_t kStashedLineArrays = 8, kStashedEdgeLists = 4096, kStashedProfiles = 16;
constexpr size_t kStashedCapacity = 4096;  // larger vectors go back to the heap

// One stash per thread needs no lock; a comb destroyed on another thread than it was made on
// simply leaves its storage there.
TStash& Stash() {
  thread_local TStash stash;
  return stash;
}

// An empty vector takes a stashed one's storage.
template <class T>
void Take(std::vector<T>& v, std::vector<std::vector<T>>& from) {
  // A vector that already owns storage keeps it, since moving a stashed one in would only throw
  // that storage away.
  if (v.capacity() == 0 && !from.empty()) {
    v = std::move(from.back());
    from.pop_back();
    v.clear();
  }
}

// Leaves v empty whether or not the stash accepts it. Elements are cleared before the move, so a
// stashed vector carries capacity only; a refused one keeps its capacity until its owner destroys
// it.
template <class T>
void Give(std::vector<T>& v, std::vector<std::vector<T>>& to, size_t most) {
  if (v.capacity() > 0 && v.capacity() <= kStashedCapacity && to.size() < most) {
    v.clear();
    to.push_back(std::move(v));
  }
  v.clear();
}

}  // namespace

// Fits a parabola through the logarithms of the sample nearest to pos and its two neighbours,
// which is exact for a Gaussian peak, and answers its vertex. Samples 2, 8, 4 around index i give
// a shift of 0.5 · (ln 2 − ln 4) / (ln 2 − 2 ln 8 + ln 4) = +1/6. Wherever the fit is not
// possible, pos comes back unchanged.
float RefinePeak(const float* f, int n, float pos) {
  const long i = std::lround(pos);
  if (!f || i < 1 || i + 1 >= n) return pos;
  // A negative peak is mirrored so that its logarithms exist; the shift does not depend on the
  // sign.
  const double sign = f[static_cast<size_t>(i)] < 0 ? -1 : 1;
  const double a = sign * f[static_cast<size_t>(i - 1)], b = sign * f[static_cast<size_t>(i)], c = sign * f[static_cast<size_t>(i + 1)];
  // The neighbours must share the peak's sign and must not exceed it. One equal neighbour is
  // allowed and puts the vertex halfway between the two samples.
  if (!(a > 0 && b > 0 && c > 0) || b < a || b < c) return pos;
  const double la = std::log(a), lb = std::log(b), lc = std::log(c);
  const double den = la - 2 * lb + lc;
  // Three equal samples give a zero denominator and stop here.
  if (!(den < 0)) return pos;
  const double delta = 0.5 * (la - lc) / den;
  // With b the largest of the three the shift cannot exceed half a sample except by rounding.
  return std::fabs(delta) <= 0.5 ? static_cast<float>(static_cast<double>(i) + delta) : pos;
}

std::vector<XYf> PixelsOf(const std::vector<TTraceEdge>& edges) {
  std::vector<XYf> out;
  out.reserve(edges.size());
  for (const TTraceEdge& e : edges) out.push_back(e.Pixel);
  return out;
}

TComb::TComb() { Take(lines_, Stash().Lines); }

TComb::~TComb() {
  // Must come before lines_ is given away: Give clears lines_, which would destroy the inner
  // vectors together with their storage.
  Recycle();
  Give(lines_, Stash().Lines, kStashedLineArrays);
}

void TComb::Recycle() {
  TStash& s = Stash();
  for (TTraceLine& l : lines_) {
    if (l.Edges.capacity() > 0) Give(l.Edges, s.Edges, kStashedEdgeLists);
    // (profiles are kept for one trace line only)
    if (l.Raw.capacity() > 0) Give(l.Raw, s.Profiles, kStashedProfiles);
    if (l.Normalized.capacity() > 0) Give(l.Normalized, s.Profiles, kStashedProfiles);
    if (l.Filtered.capacity() > 0) Give(l.Filtered, s.Profiles, kStashedProfiles);
  }
  lines_.clear();
}

// Starts from default parameters and no lines, so nothing of an earlier Read survives. A refusal
// before the lines are laid out leaves the comb empty, and each refusal of a parameter records its
// reason through Fail.
bool TComb::Read(ArrState state, const void* params, const char* routine) {
  p_ = TCombParams{};
  Recycle();
  p_.Image = ParamMatrix(params, "image");
  if (!p_.Image) return Fail(state, routine, "no image"), false;
  const TypeDesc type = arrType(p_.Image);
  if (type != t::uint8 && type != t::Float) return Fail(state, routine, "the image is no uint8 or float matrix"), false;
  p_.Calib = ParamCalibration(params);
  if (!ParamM33f(params, "toObj", p_.ToObj)) {
    const float id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::copy(id, id + 9, p_.ToObj.m);
  }
  if (!ParamLin2f(params, "baseLine", p_.Base)) return Fail(state, routine, "no baseLine"), false;
  // The direction is scaled to length 1 so that u measures distance along the base; a zero,
  // infinite or NaN direction has no such scale.
  const double dl = std::hypot(p_.Base.d.x, p_.Base.d.y);
  if (!(dl > 0) || !std::isfinite(dl)) return Fail(state, routine, "Wrong ROI size"), false;
  p_.Base.d = Scale(p_.Base.d, 1 / dl);
  p_.CombStart = static_cast<float>(ParamFloat(params, "combStart", 0));
  p_.CombStop = static_cast<float>(ParamFloat(params, "combStop", 0));
  p_.CombStep = static_cast<float>(ParamFloat(params, "combStep", 1));
  p_.Start = static_cast<float>(ParamFloat(params, "start", -10));
  p_.Stop = static_cast<float>(ParamFloat(params, "stop", 10));
  p_.Step = static_cast<float>(ParamFloat(params, "step", 1));
  p_.Width = static_cast<float>(ParamFloat(params, "width", 0));
  p_.SmoothBase = ParamInt(params, "smoothBase", 2);
  p_.SmoothCount = ParamInt(params, "smoothCount", 1);
  p_.Differentiation = ParamInt(params, "differentiation", 1);
  p_.NormalizeWidth = ParamInt(params, "normalizeWidth", 0);
  p_.NormalizeSelect = ParamInt(params, "normalizeSelect", 0);
  p_.Mode = ParamInt(params, "mode", 0);
  p_.Threshold = static_cast<float>(ParamFloat(params, "threshold", 10));
  p_.Samples = ParamInt(params, "traceLineSamples", 1) != 0;
  const double span = static_cast<double>(p_.CombStop) - p_.CombStart;
  const double len = static_cast<double>(p_.Stop) - p_.Start;
  // The comparisons are written as !(x > 0) so that NaN is refused too. A span of zero is allowed,
  // a trace length of zero is not, as Sample and PixelAt divide by it.
  if (!std::isfinite(span) || span < 0 || !(len > 0) || !std::isfinite(len) || !(p_.Step > 0) ||
      !std::isfinite(p_.Step) || !(p_.Width >= 0) || p_.SmoothBase < 1 || p_.SmoothCount < 0 ||
      p_.Differentiation < 0 || p_.NormalizeWidth < 0)
    return Fail(state, routine, "Wrong ROI size"), false;
  // A zero span is a comb of one line, whatever combStep says. Otherwise both ends count: a span
  // of 10 with step 3 gives floor(3.33) + 1 = 4 lines, at 0, 3, 6 and 9.
  double count = 1;
  if (span > 0) {
    if (!(p_.CombStep > 0)) return Fail(state, routine, "Wrong ROI size"), false;
    count = std::floor(span / p_.CombStep + 1e-4) + 1;  // a count that is a whole number of steps keeps its last line
  }
  // Checked while count is still a double, so the casts and the resize below only see values
  // within the limits.
  if (count > kMaxTraceLines || len / p_.Step > kMaxSamples || p_.Width > 10000 || p_.SmoothBase > 100000 ||
      p_.SmoothCount > 1000 || p_.Differentiation > 100000 || p_.NormalizeWidth > 100000)
    return Fail(state, routine, "Buffer overflow"), false;
  const XYf n = Normal();
  lines_.resize(static_cast<size_t>(count));
  const int m = static_cast<int>(lines_.size());
  TStash& stash = Stash();
  std::vector<Lin2f> own;
  // A comb with more lines than the stash limit uses a temporary vector, so that one huge comb
  // does not leave its buffer on the thread.
  std::vector<Lin2f>& local = lines_.size() <= kStashedCapacity ? stash.Local : own;
  local.resize(lines_.size());
  for (size_t i = 0; i < lines_.size(); ++i) {
    TTraceLine& l = lines_[i];
    Take(l.Edges, stash.Edges);
    // Computed from the index rather than by adding steps, so rounding does not build up along the
    // comb.
    l.U = static_cast<float>(p_.CombStart + static_cast<double>(i) * (span > 0 ? p_.CombStep : 0));
    l.Base = LocalAt(l.U, 0);
    // The segment starts at s = Start and its direction covers the whole length, which is why t =
    // 0 is Start and t = 1 is Stop from here on.
    local[i] = Lin2f{Add(l.Base, Scale(n, p_.Start)), Scale(n, len)};
  }
  // All trace lines into pixels at once, as line after line maps them; where one leaves the
  // calibrated range, line after line, which stops there.
  if (!_errStr(state)) {
    TScratch scratch(state);
    void* v = _newVecAlign(state, t::Lin2f, m, m, 0);
    if (v) std::copy(local.begin(), local.end(), vecData<Lin2f>(v));
    if (void* pix = v ? _objToPix(state, p_.Calib, v, p_.ToObj) : nullptr) {
      for (int i = 0; i < m; ++i) lines_[static_cast<size_t>(i)].Pixel = vecData<Lin2f>(pix)[i];
      return true;
    }
    // This branch is entered only with no error in the state, so only the failure of the joint
    // mapping is dropped here, not one the caller already had.
    _clearErr(state);
  }
  for (size_t i = 0; i < lines_.size(); ++i)
    if (!_objToPixLin2f(state, p_.Calib, local[i], p_.ToObj, lines_[i].Pixel)) return false;
  return true;
}

// Base point plus u along the base plus s along the normal, summed in double and rounded to float
// once.
XYf TComb::LocalAt(float u, float s) const {
  const XYf n = Normal();
  return {static_cast<float>(p_.Base.p.x + static_cast<double>(u) * p_.Base.d.x + static_cast<double>(s) * n.x),
          static_cast<float>(p_.Base.p.y + static_cast<double>(u) * p_.Base.d.y + static_cast<double>(s) * n.y)};
}

XYf TComb::ToPixel(ArrState state, XYf local) const {
  // Preset to the input, so a conversion that writes nothing yields the point unchanged.
  XYf out = local;
  _objToPix2f(state, p_.Calib, local, p_.ToObj, out);
  return out;
}

XYf TComb::ToLocal(ArrState state, XYf pixel) const {
  XYf out = pixel;
  _pixToObj2f(state, p_.Calib, pixel, p_.ToObj, out);
  return out;
}

// Maps both end points and takes their difference, because a direction alone cannot go through a
// mapping that may shift or bend. The result is the straight chord between the mapped ends.
Lin2f TComb::LineToPixel(ArrState state, const Lin2f& local) const {
  const XYf a = ToPixel(state, local.p), b = ToPixel(state, Add(local.p, local.d));
  return {a, {b.x - a.x, b.y - a.y}};
}

// Interpolates on the stored pixel segment instead of mapping again. With Start −10 and Stop 10, s
// = 5 gives t = 15 / 20 = 0.75. The index must be valid, and an s outside the range extrapolates.
XYf TComb::PixelAt(int i, float s) const {
  const Lin2f& l = lines_[static_cast<size_t>(i)].Pixel;
  const double t = (static_cast<double>(s) - p_.Start) / (static_cast<double>(p_.Stop) - p_.Start);
  return {static_cast<float>(l.p.x + t * l.d.x), static_cast<float>(l.p.y + t * l.d.y)};
}

Lin2f TComb::MiddleNormal() const {
  const float mid = static_cast<float>((static_cast<double>(p_.CombStart) + p_.CombStop) / 2);
  return Lin2f{LocalAt(mid, 0), Normal()};
}

// Succeeds as soon as one trace line reaches the image, even if no edge is found. Edges are
// appended to each line's list, so a second call without a new Read would add them twice.
bool TComb::Sample(ArrState state, const char* routine) {
  const double len = static_cast<double>(p_.Stop) - p_.Start;
  // A shorter profile cannot be filtered: its line gets no edges but still counts as reached.
  const int minLen = minTraceLength(p_.SmoothBase, p_.SmoothCount, p_.Differentiation);
  int reached = 0;
  // Profiles are kept only for the trace drawn beside the comb.
  const size_t shown = lines_.size() / 2;
  // The edges of trace i from its filtered profile f (n values) and the peaks or crossings found.
  auto addEdges = [&](size_t i, const XYf* found, int count, const float* f, int n, float t0, float paramStep, float o,
                      float g) {
    TTraceLine& l = lines_[i];
    l.Edges.reserve(l.Edges.size() + static_cast<size_t>(std::max(0, count)));
    for (int k = 0; k < count; ++k) {
      XYf e = found[k];
      // Only peaks are refined; a threshold crossing is no extremum, so the fit does not apply.
      if (p_.Mode == 0) e.x = RefinePeak(f, n, e.x);
      // Turns an index in the filtered profile into t by adding the filter's shift. For Start −10,
      // Stop 10 and Step 1 the parameter step is 0.05; with t0 = 0, a shift of 1 and a peak at 6,
      // t = 0.05 · 7 = 0.35 and S = −10 + 0.35 · 20 = −3.
      const double t = t0 + static_cast<double>(paramStep) * (o + e.x);
      TTraceEdge edge;
      edge.Trace = static_cast<int>(i);
      edge.S = static_cast<float>(p_.Start + t * len);
      // The thresholds are multiplied by the gain before the search, so dividing here brings the
      // value back to the caller's scale: with gain 2 and threshold 10, a response of 24 passes 20
      // and is reported as 12.
      edge.Value = e.y / g;
      edge.Local = LocalAt(l.U, edge.S);
      edge.Pixel = {static_cast<float>(l.Pixel.p.x + t * l.Pixel.d.x), static_cast<float>(l.Pixel.p.y + t * l.Pixel.d.y)};
      l.Edges.push_back(edge);
    }
  };
  // Without normalization the library's buffer forms serve (the same values as its arrays,
  // with no array per trace line); normalization is an array routine only.
  if (p_.NormalizeWidth <= 0 && (p_.Mode == 0 || p_.Mode == 1)) {
    // Kept per thread so their capacity serves later lines and calls. A line that keeps its
    // profile must therefore copy from them, not move.
    thread_local std::vector<float> raw, filtered;
    thread_local std::vector<XYf> found;
    for (size_t i = 0; i < lines_.size(); ++i) {
      TTraceLine& l = lines_[i];
      const float paramStep = static_cast<float>(p_.Step / len);
      float t0 = 0;
      // a trace line wholly outside the image has no profile
      if (!sampleClipWide(p_.Image, l.Pixel, 0, 1, paramStep, p_.Width, raw, t0)) continue;
      ++reached;
      l.T0 = t0;
      l.ParamStep = paramStep;
      const bool keep = i == shown;
      if (keep) Take(l.Raw, Stash().Profiles), l.Raw = raw;
      const int n = static_cast<int>(raw.size());
      if (n < minLen) continue;
      if (!smoothDiffInto(raw.data(), n, p_.SmoothBase, p_.SmoothCount, p_.Differentiation, filtered)) {
        // a filter the routine refuses: its array form says why
        TScratch scratch(state);
        void* v = _newVecAlign(state, t::Float, n, n, 0);
        if (v) std::copy(raw.begin(), raw.end(), vecData<float>(v));
        if (v) _smooDiff(state, v, p_.SmoothBase, p_.SmoothCount, p_.Differentiation, nullptr, nullptr);
        return false;
      }
      // Half the samples the filter takes up: smoothing base 3 applied twice plus a
      // differentiation of 1 gives 0.5 · (2 · 2 + 1) = 2.5.
      const float o = 0.5f * static_cast<float>(p_.SmoothCount * (p_.SmoothBase - 1) + p_.Differentiation);
      // Without differentiation the gain is 1, which keeps the scaled threshold and the later
      // division meaningful.
      const float g = p_.Differentiation > 0 ? static_cast<float>(p_.Differentiation) : 1.0f;
      l.Offset = o;
      l.Gain = g;
      if (keep) Take(l.Filtered, Stash().Profiles), l.Filtered = filtered;
      l.Sampled = true;
      const int nf = static_cast<int>(filtered.size());
      if (p_.Mode == 0)
        findPeaksInto(filtered.data(), nf, p_.Threshold * g, HUGE_VALF, found);
      else
        findThresholdsInto(filtered.data(), nf, p_.Threshold * g, found);
      addEdges(i, found.data(), static_cast<int>(found.size()), filtered.data(), nf, t0, paramStep, o, g);
    }
    if (reached == 0) return Fail(state, routine, "Comb outside image"), false;
    return true;
  }
  // The array path, for normalized profiles and for modes other than 0 and 1. Those other modes
  // still keep the shown profiles but find no edges.
  for (size_t i = 0; i < lines_.size(); ++i) {
    TTraceLine& l = lines_[i];
    TScratch scratch(state);
    const float paramStep = static_cast<float>(p_.Step / len);
    float t0 = 0;
    void* raw = _bilInterpolateClipWideLin2f(state, p_.Image, l.Pixel, 0, 1, paramStep, p_.Width, &t0);
    if (!raw) {
      // Left in place, the error could be taken for a failure of a later line by the check after
      // the search.
      _clearErr(state);  // a trace line wholly outside the image has no profile
      continue;
    }
    ++reached;
    l.T0 = t0;
    l.ParamStep = paramStep;
    const bool keep = i == shown;
    if (keep) Take(l.Raw, Stash().Profiles), l.Raw.assign(vecData<float>(raw), vecData<float>(raw) + vecLen(raw));
    void* prof = raw;
    if (p_.NormalizeWidth > 0) {
      prof = _normalizeTrace(state, raw, p_.NormalizeWidth, p_.NormalizeSelect);
      if (!prof) return false;
      if (keep) Take(l.Normalized, Stash().Profiles), l.Normalized.assign(vecData<float>(prof), vecData<float>(prof) + vecLen(prof));
    }
    if (vecLen(prof) < minLen) continue;
    float o = 0, g = 1;
    void* f = _smooDiff(state, prof, p_.SmoothBase, p_.SmoothCount, p_.Differentiation, &o, &g);
    if (!f) return false;
    l.Offset = o;
    l.Gain = g;
    if (keep) Take(l.Filtered, Stash().Profiles), l.Filtered.assign(vecData<float>(f), vecData<float>(f) + vecLen(f));
    l.Sampled = true;
    void* found = p_.Mode == 0   ? _findPeaks(state, f, p_.Threshold * g)
                  : p_.Mode == 1 ? _findThresholds(state, f, p_.Threshold * g)
                                 : nullptr;
    // Tested before the null check, so that a null result past this point only means there are no
    // edges to add, not that the search failed.
    if (_errStr(state)) return false;
    if (!found) continue;
    addEdges(i, vecData<XYf>(found), vecLen(found), vecData<float>(f), vecLen(f), t0, paramStep, o, g);
  }
  if (reached == 0) return Fail(state, routine, "Comb outside image"), false;
  return true;
}

void TComb::AddGeometry(ArrState state, TTreeBuilder& vis) const {
  // The corners go round the rectangle in order, so joining them one after another gives its
  // outline without crossing.
  const std::vector<XYf> rect = {ToPixel(state, LocalAt(p_.CombStart, p_.Start)),
                                 ToPixel(state, LocalAt(p_.CombStop, p_.Start)),
                                 ToPixel(state, LocalAt(p_.CombStop, p_.Stop)),
                                 ToPixel(state, LocalAt(p_.CombStart, p_.Stop))};
  vis.Add(t::XYf, rect, "scanRect");
  const XYf b0 = ToPixel(state, LocalAt(p_.CombStart, 0)), b1 = ToPixel(state, LocalAt(p_.CombStop, 0));
  vis.Add(t::Lin2f, std::vector<Lin2f>{{b0, {b1.x - b0.x, b1.y - b0.y}}}, "baseLine");
  const float mid = static_cast<float>((static_cast<double>(p_.CombStart) + p_.CombStop) / 2);
  vis.Add(t::XYf, std::vector<XYf>{ToPixel(state, LocalAt(mid, p_.Start)), ToPixel(state, LocalAt(mid, p_.Stop))},
          "baseMiddleNormal");
  std::vector<Lin2f> traces;
  traces.reserve(lines_.size());
  for (const TTraceLine& l : lines_) traces.push_back(l.Pixel);
  vis.Add(t::Lin2f, traces, "traceLines");
}

void TComb::AddSamples(ArrState state, TTreeBuilder& vis, int i, const char* tag, float sMin, float sMax) const {
  if (!p_.Samples || i < 0 || i >= Count()) return;
  const TTraceLine& l = lines_[static_cast<size_t>(i)];
  if (l.Raw.empty()) return;
  // Profiles are drawn beside the trace line, along the base direction in pixels, a quarter of
  // the comb's pixel length (at least 20 pixels) for the largest magnitude.
  const XYf b0 = ToPixel(state, LocalAt(p_.CombStart, 0)), b1 = ToPixel(state, LocalAt(p_.CombStop, 0));
  double bl = std::hypot(b1.x - b0.x, b1.y - b0.y);
  XYf dir = bl > 0 ? Scale({b1.x - b0.x, b1.y - b0.y}, 1 / bl) : XYf{0, 1};
  // A comb of one line has no base length in pixels, so the direction is taken perpendicular to
  // the trace line instead.
  if (!(bl > 0)) {
    const double pl = std::hypot(l.Pixel.d.x, l.Pixel.d.y);
    if (pl > 0) dir = Scale({-l.Pixel.d.y, l.Pixel.d.x}, 1 / pl);
  }
  // A base of 200 pixels gives a height of 50; one of 40 pixels would give 10 and is raised to 20.
  const double amp = std::max(20.0, bl / 4);
  const double len = static_cast<double>(p_.Stop) - p_.Start;
  TTreeBuilder group(state);
  auto polyline = [&](const std::vector<float>& v, double first, const char* name) {
    if (v.empty()) return;
    // Each profile is scaled by its own largest magnitude, taken over its full length before
    // clipping, so heights cannot be compared between profiles. An all-zero profile gets factor 0
    // and lies on the trace line.
    float m = 0;
    for (float x : v) m = std::max(m, std::fabs(x));
    const double k = m > 0 ? amp / m : 0;
    std::vector<XYf> pts;
    for (size_t j = 0; j < v.size(); ++j) {
      // The index shift is 0 for the raw and normalized profiles and the filter's offset for the
      // filtered one, which lines its peaks up with the raw samples that caused them.
      const double t = l.T0 + static_cast<double>(l.ParamStep) * (first + static_cast<double>(j));
      const double s = p_.Start + t * len;
      if (s < sMin || s > sMax) continue;
      const XYf at{static_cast<float>(l.Pixel.p.x + t * l.Pixel.d.x), static_cast<float>(l.Pixel.p.y + t * l.Pixel.d.y)};
      pts.push_back(Add(at, Scale(dir, k * v[j])));
    }
    if (!pts.empty()) group.Add(t::XYf, pts, name);
  };
  polyline(l.Raw, 0, "raw");
  polyline(l.Normalized, 0, "normalized");
  polyline(l.Filtered, l.Offset, "filtered");
  // When clipping removes every point, no empty group is added under the tag.
  if (!group.Empty()) vis.Add(group.Build(tag));
}

}  // namespace arrtools
