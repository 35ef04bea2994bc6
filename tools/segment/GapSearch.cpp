// The gap finder's search: every active search line offset, taken to pixels and clipped to
// the image, stepped and sampled; long gaps from the runs of opposite peaks, short gaps from
// neighbouring opposite peaks confirmed by blobs in a patch resampled across them.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "checker/CheckerUtils.h"
#include "checker/ToolMapping.h"
#include "foundation/LinesPlanes.h"
#include "foundation/NumberFormat.h"
#include "foundation/TextForms.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikBlobs.h"
#include "platform/kravik/KravikBlobScan.h"
#include "platform/kravik/KravikEdgeMatch.h"
#include "platform/kravik/KravikEdges.h"
#include "platform/kravik/KravikPaths.h"
#include "tools/segment/PolyLineGapFinder.h"
#include "tools/template/TemplateFinder3.h"
#include "views/Overlay.h"

namespace zyl {

namespace {

// Sample refuses step counts from this value on, which also keeps its conversion from double to
// int in range.
constexpr int kMaxSteps = 10000000;
// Bounds the number of lines BlobCheck lays across a gap, and with it the rows of its sample
// matrix.
constexpr int kMaxResample = 1000;

// The search settings of one search line.
struct TGapSettings {
  // SettingsOf fills this struct by position in two places, so a field that is moved or added here
  // must be moved or added in both lists.
  float Step;
  int Width, Base, Count;
  float Threshold;
  int Polarity;
  // The fields from here on serve the short-gap search and mirror the ones above; ShortLength is a
  // limit in pixels.
  float ShortStep;
  int ShortWidth, ShortBase, ShortCount;
  float ShortThreshold;
  int ShortPolarity;
  float ShortLength;
};

// Converting a float that does not fit into int is undefined in C++, so NaN, infinities and
// magnitudes from 2e9 up become 0. Otherwise the fraction is cut towards zero: -3.7 gives -3.
int Truncated(float v) { return std::isfinite(v) && std::fabs(v) < 2e9f ? static_cast<int>(std::trunc(v)) : 0; }

XYf Lerp(XYf a, XYf b, double t) {
  return {static_cast<float>(a.x + t * (b.x - a.x)), static_cast<float>(a.y + t * (b.y - a.y))};
}

double Length(XYf a, XYf b) { return std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y); }

// The error state of a search step: a null answer with an error left in the state.
struct EPathAbandoned {};

}  // namespace

// Holds the state of one search over all lines. The totals add up from line to line and are not
// reset, so an object serves a single call of Run.
class TGapRun {
 public:
  TGapRun(TPolyLineGapFinder& tool, void* image) : t_(tool), st_(tool.ArrState), image_(image) {}
  bool Run();

 private:
  struct TProfile {
    // the stepped path, in its array (alive for the path's scope)
    const XYf* Stepped = nullptr;
    int Steps = 0;
    // Offset is added to a peak's position to get its place on the stepped path; Scale relates the
    // caller's threshold to the values of the differentiated profile.
    float Offset = 0, Scale = 1;
    // The sign of the value tells the direction of the edge, and both searches pair peaks of
    // opposite sign.
    std::vector<XYf> Peaks;  // (position, value)
  };
  // A search line's own settings, or the tool's (read once a run).
  TGapSettings SettingsOf(int i);
  void Axes(int n, const std::vector<XYf>& local);
  void SearchPath(int n, const std::vector<XYf>& path, const TGapSettings& s);
  TProfile Sample(int n, const std::vector<XYf>& path, float step, int width, int base, int count, float threshold,
                  bool toDialog);
  std::vector<XYf> GapPolyline(const XYf* stepped, int steps, float a, float b) const;
  // A gap polyline's points in local units and the lengths between them.
  struct TLocalGap {
    std::vector<XYf> Points;
    std::vector<double> Lengths;
  };
  // The local length of a gap polyline; `local` gets its points and lengths, or stays empty
  // where an error was pending or a mapping failed.
  double LocalLength(const std::vector<XYf>& pix, TLocalGap& local) const;
  // The point halfway along it (local length K), from the local lengths when there are any.
  XYf Centre(const std::vector<XYf>& pix, double K, const TLocalGap& local) const;
  void AddPath(const TProfile& pr, int n);
  void Longest(double K, int n);
  bool BlobCheck(const std::vector<XYf>& gap);
  template <class P>
  void Check(P* p) {
    // A pending error counts as failure even when a pointer came back. The exception is caught in
    // Run and gives up the current piece of the line only.
    if (!p || kravik::_errStr(st_)) throw EPathAbandoned{};
  }

  TPolyLineGapFinder& t_;
  ArrState st_;
  void* image_;
  int rows_ = 0, cols_ = 0;
  std::vector<int> selection_;
  int gaps_ = 0;
  double longest_ = 0;
  int longestIndex_ = 0;
  // The list is opened here and closed in Run; SearchPath appends to it for long gaps.
  std::string centres_ = "(";
  // the tool's settings, read once a run (nothing the run does changes them)
  TGapSettings shared_{};
  bool haveShared_ = false;
  bool longSearch_ = false, shortSearch_ = false, shortTrace_ = false;
};

bool TPolyLineGapFinder::FindGaps(void* image) {
  TGapRun run(*this, image);
  return run.Run();
}

TGapSettings TGapRun::SettingsOf(int i) {
  // A line's own trace counts only with at least 14 values, of which c[1] to c[13] are used. A
  // shorter one is ignored as a whole, not mixed with the tool's settings.
  const floatArr c = t_.Polygons.GetCustomTrace(i);
  if (c.size() >= 14)
    return {c[1], Truncated(c[2]), Truncated(c[3]), Truncated(c[4]), c[5], Truncated(c[6]), c[7],
            Truncated(c[8]), Truncated(c[9]), Truncated(c[10]), c[11], Truncated(c[12]), c[13]};
  // The comma joins both assignments into one statement under the `if`, so the flag is set exactly
  // when the settings are read.
  if (!haveShared_)
    shared_ = {t_.F("Step"),           t_.I("Width"),      t_.I("Base"),       t_.I("Count"),       t_.F("Threshold"),
               t_.I("Polarity"),       t_.F("ShortStep"),  t_.I("ShortWidth"), t_.I("ShortBase"),   t_.I("ShortCount"),
               t_.F("ShortThreshold"), t_.I("ShortPolarity"), t_.F("ShortLength")},
    haveShared_ = true;
  return shared_;
}

void TGapRun::Axes(int n, const std::vector<XYf>& local) {
  // Only the first two points matter, so the caller must pass at least two. If they coincide,
  // atan2(0, 0) is 0 and no rotation is applied.
  const XYf d{local[1].x - local[0].x, local[1].y - local[0].y};
  const M33f system = MulM33f3(t_.GetReferenceSystem(), TranslationM33fXYf({-local[0].x, -local[0].y}),
                               RotationM33f(-std::atan2(d.y, d.x)));
  t_.DrawAxesOf(system, "CenterAxes." + std::to_string(n), 30, -3);
}

TGapRun::TProfile TGapRun::Sample(int n, const std::vector<XYf>& path, float step, int width, int base, int count,
                                  float threshold, bool toDialog) {
  TProfile out;
  void* pv = NewTypedVec(st_, kravik::t::XYf, path.data(), static_cast<int>(path.size()));
  Check(pv);
  const double L = kravik::_pathLength2f(st_, pv);
  // Written as a negated comparison so that NaN is refused too, and placed before the division by
  // step.
  if (!(step > 0)) throw std::runtime_error(FormatInvariant("The trace step %g is not above 0", step));
  // Rounds to the nearest whole number of steps: a length of 10.4 with step 1 gives m = 10, and 11
  // is passed to _stepPath2f.
  const double m = std::floor(L / step + 0.5);
  // The negated comparison also stops an infinite or NaN count before the cast to int. This error
  // is not an EPathAbandoned, so it ends the whole run.
  if (!(m < kMaxSteps)) throw std::runtime_error(FormatInvariant("More than %d trace steps on search line %d", kMaxSteps, n));
  void* stepped = kravik::_stepPath2f(st_, pv, static_cast<int>(m) + 1);
  Check(stepped);
  // This pointer looks into the library's array, so the profile must not be used after the
  // ArrScope opened in Run for this piece has closed.
  out.Stepped = kravik::vecData<XYf>(stepped);
  out.Steps = kravik::vecLen(stepped);
  AddPath(out, n);
  void* profile = kravik::_bilInterpolateWidePath2f(st_, image_, stepped, width);
  Check(profile);
  void* diff = kravik::_smooDiff(st_, profile, base, count, 1, &out.Offset, &out.Scale);
  Check(diff);
  // Scale is a divisor for the chart and a factor of the threshold, so zero is replaced by 1.
  if (out.Scale == 0) out.Scale = 1;
  // The profile is charted only for lines listed in "Selection", and the caller picks the long or
  // the short profile through toDialog.
  if (toDialog && t_.SampleChart && IsIndexInList(n, selection_)) {
    std::vector<float> values(kravik::vecData<float>(diff), kravik::vecData<float>(diff) + kravik::vecLen(diff));
    t_.SampleChart->AddProfile(values, FormatInvariant("Search line %d", n), 1 / out.Scale);
    t_.SampleChart->SetThreshold(2, threshold);
  }
  // The threshold is given in unscaled units while the differentiated values are scaled: 10 with a
  // Scale of 4 becomes 40.
  void* peaks = kravik::_findPeaks(st_, diff, threshold * out.Scale);
  Check(peaks);
  out.Peaks = segment::PointsOf(peaks);
  return out;
}

void TGapRun::AddPath(const TProfile& pr, int n) {
  // AddOverlayPolygon over the array's points
  const std::string name = "Path." + std::to_string(n);
  // The overlay may be absent, and then the path itself is not drawn.
  if (TOverlay* o = t_.Overlay()) {
    t_.SetItemStyle(name, 2, 1, 0, 0);
    if (TOverlayPolygon* p = o->AddPolygon(pr.Stepped, pr.Steps)) {
      p->closed = false;
      t_.NameItem(p, name);
    }
  }
  // Reads the first stepped point, so the path must hold at least one.
  t_.AddOverlayText(pr.Stepped[0], "PathNumber", std::to_string(n));
  t_.AddOverlayPolygon({pr.Stepped[0]}, "PathNumber", 5, 0, 3, 2, false);
}

std::vector<XYf> TGapRun::GapPolyline(const XYf* stepped, int steps, float a, float b) const {
  const int last = steps - 1;
  std::vector<XYf> out;
  // A path of fewer than two points has no segment to interpolate on and is returned as it is.
  if (last < 1) return std::vector<XYf>(stepped, stepped + steps);
  // a position on the last stepped point lies on the last segment, at its end
  auto split = [last](float p, int& h, double& f) {
    // Peak position plus offset can fall outside the path, so it is held within the first and last
    // stepped point.
    const double q = std::clamp(static_cast<double>(p), 0.0, static_cast<double>(last));
    h = std::min(static_cast<int>(std::floor(q)), last - 1);
    f = q - h;
  };
  int ha = 0, hb = 0;
  double fa = 0, fb = 0;
  split(a, ha, fa);
  split(b, hb, fb);
  out.reserve(static_cast<size_t>(std::max(0, hb - ha)) + 2);
  // With a = 2.5 and b = 5.25 on ten points, this starts halfway between points 2 and 3, the loop
  // adds 3, 4 and 5, and the end lies a quarter of the way from 5 to 6, five points in all.
  out.push_back(Lerp(stepped[static_cast<size_t>(ha)], stepped[static_cast<size_t>(ha) + 1], fa));
  for (int k = ha + 1; k <= hb; ++k) out.push_back(stepped[static_cast<size_t>(k)]);
  out.push_back(Lerp(stepped[static_cast<size_t>(hb)], stepped[static_cast<size_t>(hb) + 1], fb));
  return out;
}

namespace {
// Swallows the library's error report while LocalLength tries the mapping that is allowed to fail.
void Quiet(kravik::ArrState, const char*) {}
}  // namespace

double TGapRun::LocalLength(const std::vector<XYf>& pix, TLocalGap& local) const {
  local.Points.clear();
  local.Lengths.clear();
  double K = 0;
  // With an error already pending, the array mapping is left out, as its outcome could not be told
  // from the earlier failure.
  if (!kravik::_errStr(st_)) {
    // the points through the calibration as one array, as point after point maps them; where
    // that fails (quietly), point after point, as that says why
    const kravik::ArrErrFunc saved = st_->errFunc;
    kravik::_setErrFunc(st_, Quiet);
    local.Points = PixToLocalXYfArr(t_, st_, pix);
    // The former handler is put back before the result is judged, so that later errors are
    // reported as usual.
    kravik::_setErrFunc(st_, saved);
    if (!kravik::_errStr(st_) && local.Points.size() == pix.size()) {
      local.Lengths.reserve(pix.size());
      for (size_t i = 1; i < pix.size(); ++i) {
        // Lengths[i - 1] belongs to the segment between points i - 1 and i, so there is one length
        // fewer than points; Centre indexes them the same way.
        local.Lengths.push_back(Length(local.Points[i - 1], local.Points[i]));
        K += local.Lengths.back();
      }
      return K;
    }
    // Clears what the trial left behind and empties the points, which tells Centre to map the
    // points itself.
    kravik::_clearErr(st_);
    local.Points.clear();
  }
  // The polyline must not be empty. The sum adds the same segment lengths as above, but `local`
  // stays empty.
  XYf prev = PixToLocalPoint(t_, st_, pix[0]);
  for (size_t i = 1; i < pix.size(); ++i) {
    const XYf q = PixToLocalPoint(t_, st_, pix[i]);
    K += Length(prev, q);
    prev = q;
  }
  return K;
}

// Half the length is measured in local units, but the answer is a pixel position, interpolated
// within the segment where the half is reached. With lengths 2, 4, 2 and K = 8, the second segment
// is chosen at (4 - 2) / 4 = 0.5.
XYf TGapRun::Centre(const std::vector<XYf>& pix, double K, const TLocalGap& local) const {
  const bool cached = !local.Points.empty();
  double A = 0;
  XYf prev = cached ? XYf{} : PixToLocalPoint(t_, st_, pix[0]);
  for (size_t k = 0; k + 1 < pix.size(); ++k) {
    const XYf q = cached ? XYf{} : PixToLocalPoint(t_, st_, pix[k + 1]);
    const double len = cached ? local.Lengths[k] : Length(prev, q);
    // A segment of zero length answers its start point instead of dividing by zero.
    if (K / 2 <= A + len) return Lerp(pix[k], pix[k + 1], len > 0 ? (K / 2 - A) / len : 0);
    A += len;
    prev = q;
  }
  // Reached when rounding keeps the sum just below K / 2, or when K is not a number.
  return pix.back();
}

void TGapRun::Longest(double K, int n) {
  // The strict comparison keeps the first line when two gaps are equally long; with no gap above
  // zero the index stays 0.
  if (K > longest_) longest_ = K, longestIndex_ = n;
}

bool TGapRun::BlobCheck(const std::vector<XYf>& gap) {
  const int R = t_.I("ResampleCount");
  // A count of 0 or less turns the confirmation off, and the gap is accepted on its peaks alone.
  if (R <= 0) return true;
  if (R > kMaxResample) throw std::runtime_error(FormatInvariant("\"ResampleCount\" %d above %d", R, kMaxResample));
  // Only the ends count from here on: the patch follows the straight chord, not the bends of the
  // path between them.
  const XYf a = gap.front(), b = gap.back();
  const double c = Length(a, b);
  // Samples are one pixel apart. A chord of 10.4 gives N = 11, covering 10 pixels, and the start
  // is moved in by 0.2 so that the rest is split evenly between both ends.
  const int N = static_cast<int>(std::floor(c)) + 1;
  // Coinciding ends give no direction, so a fixed one is used to avoid dividing by zero.
  const XYf u = c > 0 ? XYf{static_cast<float>((b.x - a.x) / c), static_cast<float>((b.y - a.y) / c)} : XYf{1, 0};
  const XYf start = c > 0 ? Lerp(a, b, (c - std::floor(c)) / (2 * c)) : a;
  const XYf across{u.y, -u.x};  // the negated normal (−u.y, u.x)
  // Lines lie one pixel apart and symmetric about the chord: R = 5 gives half = 2 and offsets -2
  // to 2. The extra 0.5 on the end value below keeps rounding from losing the last line.
  const float half = (R - 1) / 2.0f;
  void* comb = kravik::_traceLineComb(st_, start, across, -half, half + 0.5f, 1);
  Check(comb);
  const std::vector<Lin2f> lines = segment::LinesOf(comb);
  // The sample matrix relies on exactly R lines, so any other number gives up this piece.
  if (static_cast<int>(lines.size()) != R) throw EPathAbandoned{};
  t_.AddOverlayLines(lines, "TraceLines", 5, 1, 14, 3, false);
  std::vector<float> values;
  values.reserve(static_cast<size_t>(R) * N);
  for (const Lin2f& l : lines) {
    void* v = kravik::_bilInterpolateLin2f(st_, image_, l, 0, N - 0.5f, 1);
    Check(v);
    // Values are stored line after line, sample k of line i at i * N + k, which holds only if
    // every line delivers N samples.
    if (kravik::vecLen(v) != N) throw EPathAbandoned{};
    values.insert(values.end(), kravik::vecData<float>(v), kravik::vecData<float>(v) + N);
  }
  // the threshold: its percentage is held in 0 … 100, in the setting itself unless that is a
  // link to another tool's result
  const double raw = t_.F("BlobThreshold");
  const double bt = std::clamp(raw, 0.0, 100.0);
  if (bt != raw && !t_.P.At("BlobThreshold").LinkedItem()) t_.P.Set("BlobThreshold", bt);
  double th = 0;
  if (t_.B("Percent")) {
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    // The threshold lies at a share of the grey range: with values from 40 to 200 and 25 percent
    // it is 40 + 25 * 160 / 100 = 80.
    th = *lo + bt * (*hi - *lo) / 100;
  } else {
    std::vector<float> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    // Here the percentage picks a rank among the sorted samples: 5 * 11 = 55 samples at 50 percent
    // give index 27. At 100 percent the index would be 55, so the next line holds it at 54.
    const size_t k = static_cast<size_t>(std::floor(R * N * bt / 100));
    th = sorted[std::min(k, sorted.size() - 1)];
  }
  const bool above = t_.B("Above");
  // A sample equal to the threshold belongs to the upper side. Values below 0, or from 256 up, are
  // in neither window.
  auto inWindow = [&](float v) { return above ? v >= th && v < 256 : v >= 0 && v < th; };
  void* mask = NewMatrAlign(st_, kravik::t::uint8, R, N);
  Check(mask);
  std::vector<XYf> inside, outside;
  for (int i = 0; i < R; ++i)
    for (int k = 0; k < N; ++k) {
      const bool in = inWindow(values[static_cast<size_t>(i) * N + k]);
      kravik::matrRow<uint8_t>(mask, i)[k] = in ? 1 : 0;
      (in ? inside : outside).push_back(PointOnLin2f(lines[static_cast<size_t>(i)], k));
    }
  if (!inside.empty()) t_.AddOverlayPolygon(inside, "InsideBlob", 5, 0, 5, 3, false);
  if (!outside.empty()) t_.AddOverlayPolygon(outside, "OutsideBlob", 5, 0, 5, 3, false);
  kravik::BlobSpace space;
  if (!kravik::_initBlobSpace(st_, &space)) throw EPathAbandoned{};
  void* blobs = kravik::_imageBlobs(st_, mask, 1, 1, 8, &space);
  Check(blobs);
  // matrix (line, sample) → pixels: the line index about the middle, across and along the chord
  const M33f toPix = MulM33f3(TranslationM33f(-half, 0), RotationM33fFromVec(across), TranslationM33fXYf(start));
  int count = 0;
  const kravik::Blob* bl = kravik::vecData<kravik::Blob>(blobs);
  for (int i = 0; i < kravik::vecLen(blobs); ++i) {
    // The outline is drawn before the blob is judged, so a blob that rejects the gap can be seen
    // in the overlay.
    void* outline = kravik::_blobPolygon(st_, &bl[i], 0);
    Check(outline);
    std::vector<XYf> pix = segment::PointsOf(outline);
    for (XYf& p : pix) p = TransformXYf(p, toPix);
    t_.AddOverlayPolygon(pix, "BlobPolygon", 0, 1, 0, 0, true);
    // A blob below the minimum area is either left out of the count or, without "AllowSmall",
    // rejects the whole gap.
    if (bl[i].area < t_.F("MinBlobArea")) {
      if (t_.B("AllowSmall")) continue;
      return false;
    }
    // The box's x runs over the line index and its maximum is exclusive, so a blob crossing all of
    // 5 lines spans 0 to 5.
    if (t_.B("WideBlob") && !(bl[i].box.min.x == 0 && bl[i].box.max.x == R)) return false;
    ++count;
  }
  // The limits apply to the blobs that passed the tests above. With neither limit active, a patch
  // without blobs is accepted too.
  if (t_.B("ActiveMinBlobCount") && count < t_.I("MinBlobCount")) return false;
  if (t_.B("ActiveMaxBlobCount") && count > t_.I("MaxBlobCount")) return false;
  return true;
}

void TGapRun::SearchPath(int n, const std::vector<XYf>& path, const TGapSettings& s) {
  bool found = false;
  TLocalGap local;
  if (longSearch_) {
    const TProfile pr = Sample(n, path, s.Step, s.Width, s.Base, s.Count, s.Threshold, !shortTrace_);
    const std::vector<XYf>& pk = pr.Peaks;
    const int np = static_cast<int>(pk.size());
    // Polarity 1 lets gaps start at a positive peak, 2 at a negative one, and other values make p
    // zero, so that the sign test never excludes a start.
    const double p = s.Polarity == 1 ? 1 : s.Polarity == 2 ? -1 : 0;
    for (int g = 0, j = 1; np >= 2 && j < np;) {
      if (p * pk[static_cast<size_t>(g)].y < 0) {
        g = j, j = g + 1;
        continue;
      }
      // The first loop passes peaks of the start's sign, the second the run of opposite ones, so
      // the gap ends at the last peak of that run. Values 5, 3, -4, -6, 2 give a gap from the
      // first to the fourth peak, and the search goes on from the fifth.
      const double vg = pk[static_cast<size_t>(g)].y;
      while (j < np && vg * pk[static_cast<size_t>(j)].y >= 0) ++j;
      while (j < np && vg * pk[static_cast<size_t>(j)].y < 0) ++j;
      // Fails when the first loop ran out of peaks without meeting an opposite sign.
      if (j - 1 > g && vg * pk[static_cast<size_t>(j) - 1].y < 0) {
        ++gaps_;
        found = true;
        const std::vector<XYf> gap = GapPolyline(pr.Stepped, pr.Steps, pk[static_cast<size_t>(g)].x + pr.Offset,
                                                 pk[static_cast<size_t>(j) - 1].x + pr.Offset);
        t_.AddOverlayPolygon(gap, "Gap", 0, 3, 0, 0, false);
        const double K = LocalLength(gap, local);
        Longest(K, n);
        const XYf c = Centre(gap, K, local);
        // The centre is found in pixels, which the overlay needs, and mapped to local units for
        // the result text.
        const XYf cl = PixToLocalPoint(t_, st_, c);
        // The semicolon is a temporary separator that cannot be confused with a decimal comma; Run
        // replaces both at the end.
        centres_ += '(' + NumberToText(cl.x, 2) + ';' + NumberToText(cl.y, 2) + ");";
        t_.AddOverlayPolygon({c}, "GapCenter", 5, 0, 21, 5, false);
      }
      g = j, j = g + 1;
    }
  }
  if (shortSearch_) {
    const TProfile pr =
        Sample(n, path, s.ShortStep, s.ShortWidth, s.ShortBase, s.ShortCount, s.ShortThreshold, shortTrace_);
    const std::vector<XYf>& pk = pr.Peaks;
    const int np = static_cast<int>(pk.size());
    const double p = s.ShortPolarity == 1 ? 1 : s.ShortPolarity == 2 ? -1 : 0;
    for (int g = 0, j = 1; j < np;) {
      const double vg = pk[static_cast<size_t>(g)].y, vj = pk[static_cast<size_t>(j)].y;
      // Unlike the long search, only direct neighbours are paired, so a short gap never spans a
      // third peak.
      if (p * vg >= 0 && vg * vj < 0) {
        const std::vector<XYf> gap = GapPolyline(pr.Stepped, pr.Steps, pk[static_cast<size_t>(g)].x + pr.Offset,
                                                 pk[static_cast<size_t>(j)].x + pr.Offset);
        // P is the pixel length compared with ShortLength, while K is the local length used for
        // the longest gap.
        double P = 0;
        for (size_t k = 1; k < gap.size(); ++k) P += Length(gap[k - 1], gap[k]);
        const double K = LocalLength(gap, local);
        // The length is tested first, so the costly patch, with its overlay drawings, is made only
        // for gaps that are short enough.
        if (P <= s.ShortLength && BlobCheck(gap)) {
          ++gaps_;
          found = true;
          t_.AddOverlayPolygon(gap, "ShortGap", 0, 3, 0, 0, false);
          Longest(K, n);
          t_.AddOverlayPolygon({Centre(gap, K, local)}, "ShortGapCenter", 5, 0, 21, 5, false);
          ++j;  // the end peak does not start the next gap
        }
      }
      g = j, j = g + 1;
    }
  }
  if (found) {
    // the number beside the path's start, moved back from the image's far border
    XYf at = path.front();
    // The point's x counts rows and its y columns, as in the clipping rectangle in Run.
    if (at.x >= rows_ - 1) at.x -= 20;
    if (at.y >= cols_ - 1) at.y -= 20;
    t_.AddOverlayText(at, "PathNumberOnGap", std::to_string(n));
    t_.AddOverlayPolygon({at}, "PathNumberOnGap", 5, 0, 3, 2, false);
  }
}

bool TGapRun::Run() {
  rows_ = kravik::arrRows(image_), cols_ = kravik::arrCols(image_);
  if (t_.SampleChart) {
    t_.SampleChart->ClearSeries();
    // A selection that cannot be parsed is treated as empty, so no line is charted and the search
    // still runs.
    try {
      selection_ = ParseIndexNumbers(t_.P.S("Selection"));
    } catch (const std::exception&) {
      selection_.clear();
    }
    t_.SampleChart->SetCaption("Search line samples");
  }
  TXPolygonList& list = t_.Polygons;
  // Without any line the method returns false before a result is set.
  if (list.Count() == 0) return false;
  const bool axesForAll = t_.Frame && t_.Frame->RoiPageShowing();
  longSearch_ = t_.B("LongSearch"), shortSearch_ = t_.B("ShortSearch"), shortTrace_ = t_.B("ShortTrace");
  const float ox = t_.F("OffsetX"), oy = t_.F("OffsetY");
  for (int i = 0; i < list.Count(); ++i) {
    if (!list.GetActive(i)) continue;
    // The number follows the position in the list, so inactive lines leave holes in the numbering
    // instead of shifting it.
    const int n = i + 1;
    std::vector<XYf> pts = list.GetPoints(i);
    // Axes and the path functions need two points; a shorter line is reported and the others are
    // still searched.
    if (pts.size() < 2) {
      t_.SetStatusText(FormatInvariant("Path description syntax error, path %d", n));
      continue;
    }
    const TGapSettings s = SettingsOf(i);
    // The offset is added before the mapping to pixels, so it is in the same local units as the
    // polygon.
    for (XYf& p : pts) p.x += ox, p.y += oy;
    if (n == 1 || axesForAll) Axes(n, pts);
    const std::vector<XYf> pix = LocalToPixXYfArr(t_, st_, pts);
    // The arrays made for this line live until the end of the loop pass, so this scope has to be
    // opened before the first of them.
    ArrScope scope(st_);
    void* pv = NewTypedVec(st_, kravik::t::XYf, pix.data(), static_cast<int>(pix.size()));
    void* clipped = pv ? kravik::_clipPaths2f(st_, pv, 0, 0, static_cast<float>(rows_ - 1), static_cast<float>(cols_ - 1)) : nullptr;
    if (!clipped) {
      kravik::_clearErr(st_);
      continue;
    }
    // Clipping can cut one line into several pieces; each is searched separately under the same
    // number n.
    for (int k = 0; k < kravik::vecLen(clipped); ++k) {
      // Check throws on any pending error, so one left by an abandoned piece would make the next
      // piece fail as well.
      kravik::_clearErr(st_);
      const std::vector<XYf> path = segment::PointsOf(static_cast<void* const*>(clipped)[k]);
      if (path.size() < 2) continue;
      try {
        // Holds the stepped path that the profiles point into, so it must enclose the whole
        // SearchPath call.
        ArrScope pathScope(st_);
        SearchPath(n, path, s);
      } catch (const EPathAbandoned&) {
        // an array-library failure ends this piece of the line
      }
    }
    kravik::_clearErr(st_);
  }
  centres_ += ")";
  // Decimal commas become points first, and only then do the semicolons become commas: "(12,5;3);"
  // turns into "(12.5;3);" and then "(12.5,3),". In the reverse order the separators would end up
  // as points too.
  for (char& c : centres_)
    if (c == ',') c = '.';
  for (char& c : centres_)
    if (c == ';') c = ',';
  t_.SetFloatValue("Gaps", gaps_);
  t_.SetStringValue("GapCenters", centres_);
  t_.SetFloatValue("MaxGapLength", longest_);
  t_.SetFloatValue("MaxGapPathIndex", longestIndex_);
  return true;
}

}  // namespace zyl
