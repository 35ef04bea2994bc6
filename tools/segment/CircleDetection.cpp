// The detection run of the circle segmentor: checks, scales, the ROI region, the cells,
// gradient samples, RANSAC centre candidates, the circle match at one or several model
// diameters, the additional match against the model lists, overlap pruning, sorting and the
// results.
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Defined only for x86-64 with a GNU-compatible compiler, since the vector code needs its target
// attribute and builtins. Elsewhere the name is undefined, counts as 0 in #if, and the plain loop
// does all the work.
#define ZYL_SEGMENT_X86 1
#endif

#include "checker/ToolMapping.h"
#include "foundation/LinesPlanes.h"
#include "foundation/TextForms.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikBlobSets.h"
#include "platform/kravik/KravikBlobs.h"
#include "platform/kravik/KravikGradients.h"
#include "platform/kravik/KravikSpace.h"
#include "tools/segment/CircleSegmentor.h"
#include "tools/segment/SegmentMatch.h"
#include "tools/segment/SegmentSearch.h"
#include "tools/template/PolygonMatch.h"

namespace zyl {

using segment::TMatchTree;
using segment::TMatchTreePtr;

namespace {

// Bounds on numbers that loops and allocations depend on.
constexpr int kMaxRansac = 10000000;
// Limits the magnitude; Checks accepts both signs.
constexpr int kMaxPruneDistance = 100;
constexpr int kMaxSmooth = 10;
// Each diameter is matched at each candidate centre, so this bounds a factor of the matching time.
constexpr int kMaxSteps = 1000;
// Bounds the rotations tried per model and circle; a full turn in steps of 0.1 degrees is still
// within it.
constexpr int kMaxRotations = 3600;

XYf Sub(XYf a, XYf b) { return {a.x - b.x, a.y - b.y}; }
// The products are formed in double, so squared lengths carry no single precision rounding of
// their own.
double Sq(XYf v) { return static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y; }

// A gradient sample: position (pixels) and gradient there, with its drawing direction.
struct TSample {
  Lin2f Line;  // p the position, d the gradient
};

// One part of the search region. Samples holds indices into samples_, and since neighbouring boxes
// overlap, one sample can be listed in several cells. Trials is filled in by Ransac.
struct TCell {
  Box2f Box;
  std::vector<int> Samples;
  int64_t Trials = 0;
};

// Both edges belong to the box, so a point on a common edge lies in both boxes. A NaN coordinate
// lies in none.
bool InBox(const Box2f& b, XYf p) { return b.min.x <= p.x && p.x <= b.max.x && b.min.y <= p.y && p.y <= b.max.y; }

// A cell's samples by field, for the support count that runs over all of them every trial.
struct TCellSamples {
  std::vector<float> px, py, dx, dy;
  std::vector<double> dd;  // squared gradient length
  // Copies the samples that the indices name, in index order. The copy does not follow later
  // changes of the list.
  TCellSamples(const std::vector<TSample>& all, const std::vector<int>& index) {
    for (auto* v : {&px, &py, &dx, &dy}) v->reserve(index.size());
    dd.reserve(index.size());
    for (const int i : index) {
      const Lin2f& l = all[static_cast<size_t>(i)].Line;
      px.push_back(l.p.x), py.push_back(l.p.y), dx.push_back(l.d.x), dy.push_back(l.d.y), dd.push_back(Sq(l.d));
    }
  }
};

// The samples from `from` on at a distance from q in [√r2min, √r2max] whose gradient line
// passes within the angle of q (|cos| at least cosMax).
int SupportPlain(const TCellSamples& s, size_t from, XYf q, double r2min, double r2max, double cosMax) {
  // The angle test compares |v·d| / (|v||d|) with cosMax. Taking the absolute value counts
  // gradients pointing towards q and away from it alike, so bright and dark circles gain equal
  // support.
  int support = 0;
  for (size_t i = from; i < s.px.size(); ++i) {
    const XYf v{q.x - s.px[i], q.y - s.py[i]};
    const double vv = Sq(v);
    if (vv < r2min || vv > r2max) continue;
    const double dot = static_cast<double>(v.x) * s.dx[i] + static_cast<double>(v.y) * s.dy[i];
    // A zero length makes this 0/0, and the comparison with NaN is false, so such a sample is not
    // counted.
    if (std::fabs(dot) / std::sqrt(vv * s.dd[i]) >= cosMax) ++support;
  }
  return support;
}

#if ZYL_SEGMENT_X86
// The same, four samples at a time with the same roundings (square root and division are
// exact in both); answers the count and sets the first index left.
__attribute__((target("avx2"))) int SupportAvx2(const TCellSamples& s, XYf q, double r2min, double r2max,
                                                double cosMax, size_t& next) {
  // Rounds down to a multiple of four: of 11 samples, 8 are handled here and 3 are left for the
  // plain loop.
  const size_t n = s.px.size() & ~size_t(3);
  const __m128 qx = _mm_set1_ps(q.x), qy = _mm_set1_ps(q.y);
  const __m256d lo = _mm256_set1_pd(r2min), hi = _mm256_set1_pd(r2max), cmax = _mm256_set1_pd(cosMax);
  // All bits but the sign bit; the bitwise and below thus yields the absolute value.
  const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
  int support = 0;
  for (size_t i = 0; i < n; i += 4) {
    // The difference is taken in single precision and widened afterwards, as in the plain loop.
    // Widening first would round differently and could change the count.
    const __m256d vx = _mm256_cvtps_pd(_mm_sub_ps(qx, _mm_loadu_ps(&s.px[i])));
    const __m256d vy = _mm256_cvtps_pd(_mm_sub_ps(qy, _mm_loadu_ps(&s.py[i])));
    const __m256d vv = _mm256_add_pd(_mm256_mul_pd(vx, vx), _mm256_mul_pd(vy, vy));
    // not below the range and not above it, as the plain loop's two tests
    const __m256d in = _mm256_and_pd(_mm256_cmp_pd(vv, lo, _CMP_NLT_UQ), _mm256_cmp_pd(vv, hi, _CMP_NGT_UQ));
    // Skips the costly root and division when none of the four samples is in the distance range.
    if (_mm256_movemask_pd(in) == 0) continue;
    const __m256d dot = _mm256_add_pd(_mm256_mul_pd(vx, _mm256_cvtps_pd(_mm_loadu_ps(&s.dx[i]))),
                                      _mm256_mul_pd(vy, _mm256_cvtps_pd(_mm_loadu_ps(&s.dy[i]))));
    const __m256d ratio = _mm256_div_pd(_mm256_and_pd(dot, absMask), _mm256_sqrt_pd(_mm256_mul_pd(vv, _mm256_loadu_pd(&s.dd[i]))));
    // The ordered comparison is false for NaN, like the plain >=. The range mask is needed again
    // because only some of the four may have been in range.
    const __m256d pass = _mm256_and_pd(in, _mm256_cmp_pd(ratio, cmax, _CMP_GE_OQ));
    // The mask has one bit per sample, so its bit count is the number that passed.
    support += __builtin_popcount(static_cast<unsigned>(_mm256_movemask_pd(pass)));
  }
  next = n;
  return support;
}
#endif

// Counts with the vector code where the processor has AVX2 and lets the plain loop finish from
// next. Without it next stays 0 and the plain loop covers all samples.
int Support(const TCellSamples& s, XYf q, double r2min, double r2max, double cosMax) {
  size_t next = 0;
  int support = 0;
#if ZYL_SEGMENT_X86
  static const bool avx2 = __builtin_cpu_supports("avx2") != 0;
  if (avx2) support = SupportAvx2(s, q, r2min, r2max, cosMax, next);
#endif
  return support + SupportPlain(s, next, q, r2min, r2max, cosMax);
}

}  // namespace

// One run of FindCircles.
class TCircleRun {
 public:
  // Keeps a reference to the tool and the bare image pointer, so both must outlive the run. An
  // object serves one run: samples_, candidates_ and support_ are appended to and not emptied
  // first.
  TCircleRun(TCircleSegmentor& tool, void* image)
      : t_(tool), st_(tool.ArrState), image_(image) {}
  bool Run();

 private:
  bool Checks();
  void Scales();
  void Cells();
  void Samples();
  void Ransac();
  void CircleMatch();
  void AdditionalMatch();
  void PruneOverlaps();
  std::vector<int> SortOrder() const;
  void Output(const std::vector<int>& order);
  TMatchTreePtr Match(TPolygonMatchParams& params);
  void FillCircleParams(TPolygonMatchParams& p) const;
  void FillModelParams(TPolygonMatchParams& p, const TCircleModel& m, std::vector<void*>& polygons,
                       std::vector<TCustom>& customs) const;
  void TakeArrays(TCircleResult& r, const TMatchTreePtr& tree, int polygons) const;
  std::string Description(const TCircleResult& r, int order, bool withOrder) const;
  void DrawRejected(const TCircleResult& r, XYf at, bool withModel);
  void DrawPolygons(const TCircleResult& r, const char* orig, const char* matched);

  float F(const char* k) const { return t_.F(k); }
  int I(const char* k) const { return t_.I(k); }
  bool B(const char* k) const { return t_.B(k); }

  TCircleSegmentor& t_;
  ArrState st_;
  void* image_;
  // border_ is the number of smoothings on the gradient path and 0 with Canny edges.
  int rows_ = 0, cols_ = 0, border_ = 0;
  XYf lo_{0, 0}, hi_{0, 0};  // the image window of clipping
  // Dividing a length parameter such as "Diameter" by sRef_ gives pixels; sRes_ scales diameters
  // and RMS for the results.
  double sRef_ = 1, sRes_ = 1;
  // Radius range and least distance between candidates, in pixels.
  double rMin_ = 0, rMax_ = 0, dMin_ = 0;
  // rMax_ rounded up, at least 1; Cells divides by it and uses it as the margin of the boxes.
  int R_ = 0;
  kravik::BlobSpace space_;
  segment::TRoiRegion roi_;
  std::vector<TCell> cells_;
  // Number of cells and their size without margins. x counts image rows and y columns, and cell
  // (p, q) is stored at p * ny_ + q.
  int nx_ = 0, ny_ = 0, w_ = 0, h_ = 0;
  // The cells refer to these by index, so the order must not change once samples are assigned.
  std::vector<TSample> samples_;
  std::vector<XYf> candidates_;
  // Runs parallel to candidates_: entry i is the support of candidate i, and both must be changed
  // together.
  std::vector<int> support_;
  std::vector<TCircleResult> results_;
  std::vector<XYf> unitCircle_;
  // True when one of the overlay items for rejected matches is visible; otherwise DrawRejected
  // returns at once.
  bool invalidDrawing_ = false;
  // True when "PolygonMatch2" is on and at least one model is active. CircleMatch sets it, and Run
  // reads it afterwards.
  bool additional_ = false;
};

// The tool's results are emptied first and refilled only at the end of a complete run, so a run
// that stops early or throws leaves none behind.
bool TCircleSegmentor::FindCircles(void* image) {
  results_.clear();
  TCircleRun run(*this, image);
  return run.Run();
}

// Answers false when the common input check fails and throws when a number is out of range, naming
// the parameter.
bool TCircleRun::Checks() {
  if (!segment::CheckRunInputs(t_, image_, t_.opencv_.get())) return false;
  // numbers that divisions, loops and allocations depend on
  // a negative count would widen the box past the image; the gradient's 32-bit sums hold at
  // most ten smoothings
  if (!B("CannyActive") && (I("SobelSmoothCount") < 0 || I("SobelSmoothCount") > kMaxSmooth))
    throw std::runtime_error(FormatInvariant("\"SobelSmoothCount\" %d outside 0 ... %d", I("SobelSmoothCount"), kMaxSmooth));
  // Only the upper end is tested. Zero or a negative number still gives one trial in each cell
  // with enough samples, because Ransac tests its count after the trial.
  if (I("MaxRANSAC") > kMaxRansac)
    throw std::runtime_error(FormatInvariant("\"MaxRANSAC\" %d above %d", I("MaxRANSAC"), kMaxRansac));
  // Gradient pruning happens only on the path without Canny edges, so the distance is not checked
  // otherwise.
  if (!B("CannyActive") && B("PruneActive")) {
    const double d = F("PruneDistance");
    // The negated form refuses NaN as well.
    if (!(std::fabs(d) <= kMaxPruneDistance))
      throw std::runtime_error(FormatInvariant("\"PruneDistance\" outside -%d ... %d", kMaxPruneDistance, kMaxPruneDistance));
  }
  return true;
}

// Takes rows_, cols_ and border_, so Run must have set them before.
void TCircleRun::Scales() { segment::RunScales(t_, st_, rows_, cols_, border_, sRef_, sRes_); }

bool TCircleRun::Run() {
  // the frame's image, kept before the checks (an image of another kind is none)
  TGreyCopy& copy = t_.lastImage_;
  copy = TGreyCopy{};
  if (IsMatrixArray(image_) && kravik::arrType(image_) == kravik::t::uint8) {
    copy.Rows = kravik::arrRows(image_), copy.Cols = kravik::arrCols(image_);
    // Widening before the multiplication keeps the pixel count from overflowing an int. The rows
    // are then copied one by one into a block without gaps.
    copy.Pixels.resize(static_cast<size_t>(copy.Rows) * copy.Cols);
    for (int r = 0; r < copy.Rows; ++r)
      std::copy_n(kravik::matrRow<uint8_t>(image_, r), copy.Cols, copy.Pixels.data() + static_cast<size_t>(r) * copy.Cols);
  }
  if (!Checks()) return false;
  rows_ = kravik::arrRows(image_), cols_ = kravik::arrCols(image_);
  border_ = B("CannyActive") ? 0 : I("SobelSmoothCount");
  Scales();
  // Pixel centres have whole coordinates, so the image begins half a pixel before 0. With 480 rows
  // and a border of 2 the upper limit is 477.5.
  lo_ = {-0.5f, -0.5f};
  hi_ = {static_cast<float>(rows_ - border_) - 0.5f, static_cast<float>(cols_ - border_) - 0.5f};
  if (!kravik::_initBlobSpace(st_, &space_)) return false;
  const segment::TRoiOutcome roi = segment::BuildRoiRegion(t_, st_, t_.Polygons, B("WholePicture"), lo_, hi_, space_, roi_);
  if (roi != segment::TRoiOutcome::Ok) return false;
  const double D = F("Diameter"), DR = F("DiameterRange");
  // With diameter 40, range 10 and sRef_ 0.5 the radii run from 30 to 50 pixels.
  rMin_ = (D - DR) * 0.5 / sRef_;
  rMax_ = (D + DR) * 0.5 / sRef_;
  const double R = std::ceil(rMax_);
  // The test also catches NaN. A positive largest radius below 1 passes, since it was rounded up
  // to 1.
  if (!(R >= 1)) throw std::runtime_error("Division by zero: the largest radius (\"Diameter\" + \"DiameterRange\") is 0");
  // Keeps the cast to int and the product 6 * R_ in Cells within the range of an int.
  if (!(R < 1e6)) throw std::runtime_error("The largest radius is out of range");
  R_ = static_cast<int>(R);
  dMin_ = D * 0.01 * F("MinDistancePercent") / sRef_;
  Cells();
  Samples();
  // Ransac skips cells with fewer than three samples, so below three in total no candidate could
  // arise.
  if (samples_.size() < 3) return false;
  Ransac();
  // Without the polygon match the candidate centres themselves are the output, and no circle
  // results are kept.
  if (!B("PolygonMatch")) {
    segment::ReportCentres(t_, st_, t_.P, candidates_);
    t_.SetFloatValue("IntermediateCount", 0);
    return true;
  }
  CircleMatch();
  // Has to follow CircleMatch, since it starts from the centre and relative size found there.
  if (additional_) AdditionalMatch();
  PruneOverlaps();
  // Output leaves only the reported circles in results_, in their final order; these are what the
  // tool receives next.
  Output(SortOrder());
  t_.results_ = std::move(results_);
  return true;
}

// Divides the region's box into cells about 3 to 6 largest radii wide, with one cell for a smaller
// box. Each inner edge is moved out by R_, so a circle whose centre lies in the core of a cell has
// its edge points within that cell's box, as far as the region goes.
void TCircleRun::Cells() {
  const Box2i& box = roi_.Box;
  const int X0 = box.min.x, Y0 = box.min.y, X1 = box.max.x, Y1 = box.max.y;
  // An extent of 1000 with R_ 40 gives 1000 / 240 + 1 = 5 cells of 200. The added 1 keeps the
  // divisors below from being 0.
  nx_ = (X1 - X0) / (6 * R_) + 1;
  ny_ = (Y1 - Y0) / (6 * R_) + 1;
  w_ = (X1 - X0) / nx_;
  h_ = (Y1 - Y0) / ny_;
  cells_.clear();
  cells_.reserve(static_cast<size_t>(nx_) * ny_);
  for (int p = 0; p < nx_; ++p)
    for (int q = 0; q < ny_; ++q) {
      TCell c;
      // In that example the cell p = 1 reaches from X0 + 160 to X0 + 440, less the half pixel. The
      // first and last cells end at the region itself, and the last also takes the remainder of
      // the division.
      c.Box.min.x = static_cast<float>((p == 0 ? X0 : X0 + p * w_ - R_) - 0.5);
      c.Box.max.x = static_cast<float>((p == nx_ - 1 ? X1 : X0 + (p + 1) * w_ + R_) - 0.5);
      c.Box.min.y = static_cast<float>((q == 0 ? Y0 : Y0 + q * h_ - R_) - 0.5);
      c.Box.max.y = static_cast<float>((q == ny_ - 1 ? Y1 : Y0 + (q + 1) * h_ + R_) - 0.5);
      c.Samples.reserve(static_cast<size_t>((w_ / 10 + 1) * (h_ / 10 + 1)));
      segment::DrawSubRoi(t_, c.Box);
      cells_.push_back(std::move(c));
    }
}

// Collects gradient samples either at Canny edge pixels or from a gradient matrix over the region,
// keeps those whose length is within the limits, and enters each in the cells that contain it.
void TCircleRun::Samples() {
  const double gMin = F("GradientMin");
  // The upper limit is 510 when the user sets none, so even then it is a real bound.
  const double gMax = B("UseGradientMax") ? F("GradientMax") : 510.0;
  const bool prune = B("ImagePruneActive");
  auto keeps = [&](int r, int c) { return !prune || t_.PruneMaskKeeps(r, c); };
  const double vis = F("VisFactor");
  std::vector<Lin2f> drawn;
  const int X0 = roi_.Box.min.x, Y0 = roi_.Box.min.y;
  auto addSample = [&](XYf pos, XYf g, double drawScale) {
    const int index = static_cast<int>(samples_.size());
    samples_.push_back({{pos, g}});
    // the cells whose boxes may hold the point, then the exact test
    const int p0 = std::max(0, static_cast<int>(std::floor((pos.x - X0 - R_) / std::max(w_, 1))) - 1);
    const int p1 = std::min(nx_ - 1, static_cast<int>(std::floor((pos.x - X0 + R_) / std::max(w_, 1))) + 1);
    const int q0 = std::max(0, static_cast<int>(std::floor((pos.y - Y0 - R_) / std::max(h_, 1))) - 1);
    const int q1 = std::min(ny_ - 1, static_cast<int>(std::floor((pos.y - Y0 + R_) / std::max(h_, 1))) + 1);
    for (int p = p0; p <= p1; ++p)
      for (int q = q0; q <= q1; ++q) {
        TCell& c = cells_[static_cast<size_t>(p) * ny_ + q];
        if (InBox(c.Box, pos)) c.Samples.push_back(index);
      }
    // drawScale affects only the drawn line. With a factor of 0 the sample is still kept, just not
    // drawn.
    if (drawScale != 0 && std::isfinite(drawScale))
      drawn.push_back({pos, {static_cast<float>(g.x / drawScale), static_cast<float>(g.y / drawScale)}});
  };
  if (B("CannyActive")) {
    void* edges = segment::CannyEdges(st_, *t_.opencv_, image_, t_.P);
    // Squared limits spare a square root per pixel; both ends count as inside.
    const double lo2 = gMin * gMin, hi2 = gMax * gMax;
    segment::VisitMarkedBlobPixels(roi_.Blobs, edges, 1, rows_ - 2, 1, cols_ - 2, [&](int r, int c) {
      if (!keeps(r, c)) return;
      const XYf g = kravik::bilGradientU8(image_, static_cast<float>(r), static_cast<float>(c));
      const double m = Sq(g);
      if (lo2 <= m && m <= hi2) addSample({static_cast<float>(r), static_cast<float>(c)}, g, vis);
    });
  } else {
    const int b = border_;
    XYf o{0, 0};
    float k = 1;
    void* gm = kravik::_gradientMatr(st_, image_, {2, 2}, {b, b}, &o, &k);
    if (!gm) throw std::runtime_error(kravik::_errStr(st_) ? kravik::_errStr(st_) : "No gradient matrix");
    // The matrix has its own scale, so the squared limits are multiplied by the factor k that
    // _gradientMatr returned, instead of converting each gradient.
    const double lo2 = gMin * gMin * k, hi2 = gMax * gMax * k;
    // Has to come before the visit below, which reads the matrix that pruning returns.
    if (B("PruneActive"))
      gm = segment::PruneGradients(st_, gm, roi_.Box, lo2, RoundHalfEven(F("PruneDistance")), F("PrunePercentage") / 100.0,
                                   F("PruneAngle") * segment::kPi / 180.0);
    segment::VisitBlobPixels(roi_.Blobs, [&](int r, int c) {
      // Keeps the index inside the part of the matrix that the smoothing border leaves, before the
      // row is accessed.
      if (!(r < rows_ - b - 1 && c < cols_ - b - 1) || !keeps(r, c)) return;
      const XYi gi = kravik::matrRow<XYi>(gm, r)[c];
      const XYf g{static_cast<float>(gi.x), static_cast<float>(gi.y)};
      const double m = Sq(g);
      // o is the shift between a matrix element and the image position its gradient belongs to.
      if (lo2 <= m && m <= hi2) addSample({r + o.x, c + o.y}, g, vis * k);
    });
  }
  if (!drawn.empty()) t_.AddOverlayLines(drawn, "Gradient", 5, 0, 14, 3, false);
  t_.SetFloatValue("Gradients", static_cast<double>(samples_.size()));
}

// Finds centre candidates. In each cell random pairs of samples are drawn; the crossing of their
// gradient lines is a possible centre and is kept if enough samples of the cell support it.
// Candidates closer than dMin_ are merged in favour of the better supported one.
void TCircleRun::Ransac() {
  const double cosMax = std::cos(F("MaxAngle") * segment::kPi / 180.0);
  // A fixed seed makes repeated runs on the same input draw the same pairs.
  kravik::_setRandSeed(st_, 0);
  double W = 0;
  for (const TCell& c : cells_) {
    const double n = static_cast<double>(c.Samples.size());
    // Each cell gets trials in proportion to its number of pairs. Cells with 100 and 50 samples
    // weigh 9900 and 2450, so of 10000 trials they get 8016 and 1984.
    W += n * (n - 1);
  }
  const double maxRansac = I("MaxRANSAC");
  const double r2min = rMin_ * rMin_, r2max = rMax_ * rMax_, d2min = dMin_ * dMin_;
  const double minQuality = F("MinQuality");
  std::vector<XYf> added, replaced;
  for (TCell& c : cells_) {
    const int64_t n = static_cast<int64_t>(c.Samples.size());
    if (n < 3 || !(W > 0)) continue;
    c.Trials = RoundHalfEven(maxRansac * static_cast<double>(n * (n - 1)) / W);
    // Number of unordered pairs, 10 for 5 samples; one random number below it selects a pair
    // directly, so the two samples always differ.
    const int64_t pairs = n * (n - 1) / 2;
    const TCellSamples soa(samples_, c.Samples);
    int64_t trial = 0;
    // The count is tested at the end, so a cell whose share rounds to 0 still gets one trial. Each
    // continue below jumps to that test, and rejected pairs therefore use up trials too.
    do {
      ++trial;
      const int64_t k = segment::RandomBelow(st_, pairs);
      int i1 = 0, i2 = 0;
      segment::PairFromNumber(k, static_cast<int>(n), i1, i2);
      const Lin2f& a = samples_[static_cast<size_t>(c.Samples[static_cast<size_t>(i1)])].Line;
      const Lin2f& b = samples_[static_cast<size_t>(c.Samples[static_cast<size_t>(i2)])].Line;
      XYf q;
      // Lines without a usable crossing are dropped. A crossing outside the box is dropped too,
      // because the support is counted only over this cell's samples.
      if (!segment::IntersectGradientLines(a, b, q) || !InBox(c.Box, q)) continue;
      const double da = Sq(Sub(q, a.p)), db = Sq(Sub(q, b.p));
      // Both samples must lie at a possible radius from the centre. These cheap tests stand before
      // Support, which runs over the whole cell.
      if (da < r2min || da > r2max || db < r2min || db > r2max || !roi_.Inside(q)) continue;
      const int support = Support(soa, q, r2min, r2max, cosMax);
      if (support < minQuality) continue;
      // Looks for the first candidate within dMin_, not the nearest; the list's size stands for
      // none. With dMin_ 0 no distance is below the limit, so nothing is merged.
      size_t found = candidates_.size();
      for (size_t i = 0; i < candidates_.size(); ++i)
        if (Sq(Sub(candidates_[i], q)) < d2min) {
          found = i;
          break;
        }
      if (found == candidates_.size()) {
        candidates_.push_back(q);
        support_.push_back(support);
        added.push_back(q);
        continue;
      }
      // At equal support the older candidate stays.
      if (support_[found] >= support) continue;
      candidates_[found] = q;
      support_[found] = support;
      replaced.push_back(q);
      // The moved candidate may now be close to later ones, which are merged into it. Earlier ones
      // need no comparison with q, since found was the first within dMin_ of it.
      for (size_t j = found + 1; j < candidates_.size();) {
        if (Sq(Sub(candidates_[j], candidates_[found])) < d2min) {
          if (support_[j] > support_[found]) candidates_[found] = candidates_[j], support_[found] = support_[j];
          // Fills the gap with the last candidate instead of shifting the rest, in both lists
          // alike.
          candidates_[j] = candidates_.back();
          support_[j] = support_.back();
          candidates_.pop_back();
          support_.pop_back();
          ++j;  // the candidate moved in is not compared again
        } else {
          ++j;
        }
      }
    } while (trial < c.Trials);
  }
  for (const XYf& p : added) t_.AddOverlayPolygon({p}, "Added", 5, 0, 5, 7, false);
  for (const XYf& p : replaced) t_.AddOverlayPolygon({p}, "Replaced", 5, 0, 5, 5, false);
  // Counts the candidates before any match has tested them.
  t_.SetFloatValue("OriginalCount", static_cast<double>(candidates_.size()));
  if (!candidates_.empty()) t_.AddOverlayPolygon(candidates_, "RawCenter", 5, 0, 2, 3, false);
}

// Can return null, which callers test before they use the tree.
TMatchTreePtr TCircleRun::Match(TPolygonMatchParams& params) { return segment::MatchQuietly(st_, params); }

// Sets what stays the same for all circles; CircleMatch adds the polygon and the reference system
// for each match.
void TCircleRun::FillCircleParams(TPolygonMatchParams& p) const {
  ClearMatchParams(p);
  p.Calibration = GetCalibration(t_);
  p.Image = image_;
  p.PolygonActive = {1};
  p.ClosedPolygons = true;
  segment::FillTraceParams(p, t_.P);
  p.MaxThresholdActive = B("MaxThresholdActive");
  p.MaxThreshold = F("MaxThreshold");
  static const uint8_t fit[] = {emtCircles, emtTranslationScale, emtAffine, emtPerspective};
  const int type = I("EdgeMatchType");
  // A type outside 0 to 3 falls back to circles: 1 gives emtTranslationScale, 7 gives emtCircles.
  p.EdgeMatchType = type >= 0 && type <= 3 ? fit[type] : static_cast<uint8_t>(emtCircles);
  segment::FillFitParams(p, t_.P);
}

// Copies the polygons out of the match tree, whose child names count from 1. The lists are emptied
// first because AdditionalMatch calls this again for a circle when a better model is found.
void TCircleRun::TakeArrays(TCircleResult& r, const TMatchTreePtr& tree, int polygons) const {
  r.Tree = tree;
  r.MatchedPolygons.clear();
  r.OriginalPolygons.clear();
  for (int n = 1; n <= polygons; ++n) {
    r.MatchedPolygons.push_back(segment::PointsOf(tree->Child("matchedPolygon" + std::to_string(n))));
    r.OriginalPolygons.push_back(segment::PointsOf(tree->Child("polygonOrig" + std::to_string(n))));
  }
}

std::string TCircleRun::Description(const TCircleResult& r, int order, bool withOrder) const {
  std::vector<std::string> parts;
  if (withOrder && B("IncludeOrder")) parts.push_back(FormatInvariant("%d", order));
  const XYf c = LocalToResultPoint(t_, st_, r.Center);
  if (B("IncludePosition")) parts.push_back(FormatInvariant("(%.1f,%.1f)", c.x, c.y));
  if (B("IncludeDiameter")) parts.push_back(FormatInvariant("diam=%.1f", r.Diameter));
  if (B("IncludeRMS")) parts.push_back(FormatInvariant("RMS=%.3f", r.RMS));
  if (B("IncludePercent")) parts.push_back(FormatInvariant("%.0f%%", r.Percent));
  if (B("IncludeIntensity")) parts.push_back(FormatInvariant("Int=%.1f", r.Intensity));
  if (B("IncludeStd")) parts.push_back(FormatInvariant("Std=%.2f", r.Std));
  // The index is -1 while no model has been matched, and then neither index nor name appears. The
  // text counts from 1, so MatchIndex 0 reads "Index=1".
  if (r.MatchIndex >= 0 && r.MatchIndex < static_cast<int>(t_.Models.size())) {
    if (B("IncludeMatchIndex")) parts.push_back(FormatInvariant("Index=%d", r.MatchIndex + 1));
    if (B("IncludeName")) parts.push_back(t_.Models[static_cast<size_t>(r.MatchIndex)].Name);
  }
  return segment::JoinDescription(parts);
}

void TCircleRun::DrawPolygons(const TCircleResult& r, const char* orig, const char* matched) {
  for (size_t i = 0; i < r.OriginalPolygons.size(); ++i) {
    // A polygon without an entry in ClosedFlags is drawn open.
    const bool closed = i < r.ClosedFlags.size() && r.ClosedFlags[i] != 0;
    if (!r.OriginalPolygons[i].empty()) t_.AddOverlayPolygon(r.OriginalPolygons[i], orig, 0, 1, 0, 0, closed);
    if (i < r.MatchedPolygons.size() && !r.MatchedPolygons[i].empty())
      t_.AddOverlayPolygon(r.MatchedPolygons[i], matched, 0, 1, 0, 0, closed);
  }
}

void TCircleRun::DrawRejected(const TCircleResult& r, XYf at, bool withModel) {
  if (!invalidDrawing_ || !r.Tree) return;
  DrawPolygons(r, "InvalidOriginalPolygon", "InvalidMatchedPolygon");
  segment::DrawTreeChild(t_, *r.Tree, {"traceLines", "InvalidTraceLines", true, 14, 3});
  segment::DrawTreeChild(t_, *r.Tree, {"edgePoints", "InvalidEdgePoints", false, 3, 2});
  for (size_t n = 1; n <= r.OriginalPolygons.size(); ++n) {
    const std::string child = "fittedPoints" + std::to_string(n);
    const std::vector<XYf> pts = segment::PointsOf(r.Tree->Child(child));
    if (!pts.empty()) t_.AddOverlayPolygon(pts, "InvalidFittedPoints", 5, 0, 5, 3, false);
  }
  // Works on a copy, so the model's index and name can be left out of the text without changing
  // the caller's result.
  TCircleResult shown = r;
  if (!withModel) shown.MatchIndex = -1;
  t_.AddOverlayText(at, "InvalidDescription", Description(shown, 0, false));
}

// Fits a circle model of each diameter at each candidate centre, tests the fit against the
// acceptance limits and keeps the better of results lying too close together. It also decides
// whether rejected matches are drawn and whether the additional match will run.
void TCircleRun::CircleMatch() {
  std::vector<double> diameters;
  if (B("UseDiameterStep")) {
    const double step = F("StepDiameter");
    if (step == 0) throw std::runtime_error("Division by zero: \"StepDiameter\" is 0");
    // From 20 to 30 by 2.5 gives 4 + 1 = 5 diameters. The quotient is rounded, so the largest need
    // not be met: by 4 it is 2.5, rounded to 2, and the diameters are 20, 24 and 28.
    const double n = RoundHalfEven((F("MaxDiameter") - F("MinDiameter")) / step) + 1.0;
    if (!(n <= kMaxSteps)) throw std::runtime_error(FormatInvariant("More than %d diameter steps", kMaxSteps));
    // At least one diameter is used, so a maximum below the minimum still tries "MinDiameter".
    for (int i = 0; i < std::max(1, static_cast<int>(n)); ++i) diameters.push_back(F("MinDiameter") + i * step);
  } else {
    diameters.push_back(F("Diameter"));
  }
  for (const char* item : {"InvalidOriginalPolygon", "InvalidMatchedPolygon", "InvalidTraceLines", "InvalidEdgePoints",
                           "InvalidFittedPoints", "InvalidDescription"})
    if (t_.OverlayItemVisible(item)) invalidDrawing_ = true;
  additional_ = false;
  if (B("PolygonMatch2"))
    for (const TCircleModel& m : t_.Models)
      if (m.Active) additional_ = true;
  const double nominal = F("Diameter");
  // the unit circle of 72 vertices
  unitCircle_.clear();
  XYf v{1, 0};
  // A turn of 5 degrees. The first vertex is not repeated at the end, since the polygon is matched
  // as closed.
  const M33f step = RotationM33f(0.0872664600610733);
  for (int i = 0; i < 72; ++i) {
    unitCircle_.push_back(v);
    v = TransformXYf(v, step);
  }
  TPolygonMatchParams params;
  FillCircleParams(params);
  const M33f ref = t_.GetReferenceSystem();
  for (const double V : diameters) {
    std::vector<XYf> model(unitCircle_.size());
    for (size_t i = 0; i < model.size(); ++i)
      model[i] = {static_cast<float>(unitCircle_[i].x * V / 2), static_cast<float>(unitCircle_[i].y * V / 2)};
    void* modelVec = NewTypedVec(st_, kravik::t::XYf, model.data(), static_cast<int>(model.size()));
    params.Polygons = {modelVec};
    // Grows with the diameter being tried: 50 percent at diameter 40 keeps centres 20 apart.
    const double keepApart = F("PMMinDistancePercent") * 0.01 * V;
    for (const XYf& c : candidates_) {
      const XYf l = PixToLocalPoint(t_, st_, c);
      // Moves the origin to the candidate, because the model is drawn around (0, 0). The offset
      // found by the match is therefore measured from the candidate.
      params.RefSys = MulM33f(ref, TranslationM33fXYf({-l.x, -l.y}));
      TMatchTreePtr tree = Match(params);
      if (!tree) continue;
      float ox = 0, oy = 0, sx = 1, sy = 1;
      DecomposeMatchMatrix(MatchResultM33(tree->Get(), "M33"), &ox, &oy, &sx, &sy, nullptr, nullptr);
      TCircleResult r;
      r.ClosedFlags = {1};
      r.RMS = static_cast<float>(MatchResultFloat(tree->Get(), "RMS") * sRes_);
      r.Percent = MatchResultFloat(tree->Get(), "percent");
      // The mean of both scales corrects the diameter tried: 40 with scales 1.05 and 1.03 gives
      // 41.6 before sRes_ is applied.
      r.Diameter = static_cast<float>(V * sRes_ * (sx + sy) / 2);
      // Size relative to the nominal diameter, by which AdditionalMatch scales its models. The 0
      // for a missing nominal diameter is read there as 1.
      r.RelativeSize = static_cast<float>(nominal != 0 ? V / nominal * (sx + sy) / 2 : 0);
      r.PolygonCount = 1;
      r.Center = {l.x + ox, l.y + oy};
      r.OffsetX = static_cast<float>(ox * sRef_ * sRes_);
      r.OffsetY = static_cast<float>(oy * sRef_ * sRes_);
      r.Movement = std::hypot(r.OffsetX, r.OffsetY);
      r.MatchIndex = -1;
      r.Angle = 0;
      TakeArrays(r, tree, 1);
      if (!r.MatchedPolygons.empty() && r.MatchedPolygons[0].size() >= 3)
        segment::PolygonIntensityStats(st_, image_, r.MatchedPolygons[0], lo_, hi_, r.Intensity, r.Std);
      // The candidate was inside the region, but the fit may have moved the centre out of it. Once
      // ok is false the remaining limits are skipped.
      bool ok = roi_.Inside(LocalToPixPoint(t_, st_, r.Center));
      if (ok && B("MinPercentActive")) ok = F("MinPercent") <= r.Percent;
      if (ok && B("MaxRMSActive")) ok = r.RMS <= F("MaxRMS");
      if (ok && B("MaxMovementActive")) ok = r.Movement <= F("MaxMovement");
      if (ok && B("MaxOffsetXActive")) ok = std::fabs(r.OffsetX) <= F("MaxOffsetX");
      if (ok && B("MaxOffsetYActive")) ok = std::fabs(r.OffsetY) <= F("MinOffsetY");
      if (ok && B("MinIntensityActive")) ok = F("MinIntensity") <= r.Intensity;
      if (ok && B("MaxIntensityActive")) ok = r.Intensity <= F("MaxIntensity");
      if (ok && B("MaxStdActive")) ok = r.Std <= F("MaxStd");
      if (!ok) {
        // When the additional match follows, only its own rejections are drawn.
        if (!additional_) DrawRejected(r, c, false);
        continue;
      }
      r.Valid = true;
      for (TCircleResult& other : results_) {
        if (!other.Valid || !(DistXYf(other.Center, r.Center) < keepApart)) continue;
        // The lower RMS wins, and at equal RMS the earlier result stays. The negated form also
        // lets the earlier one win when a value is NaN.
        if (!(other.RMS > r.RMS)) {
          r.Valid = false;
          break;
        }
        other.Valid = false;
      }
      if (r.Valid) results_.push_back(std::move(r));
    }
  }
  // Beaten results were only marked during the loops, where results_ was being walked, and are
  // removed here together.
  std::erase_if(results_, [](const TCircleResult& r) { return !r.Valid; });
  t_.SetFloatValue("IntermediateCount", static_cast<double>(results_.size()));
}

void TCircleRun::FillModelParams(TPolygonMatchParams& p, const TCircleModel& m, std::vector<void*>& polygons,
                                 std::vector<TCustom>& customs) const {
  ClearMatchParams(p);
  p.Calibration = GetCalibration(t_);
  p.Image = image_;
  polygons.clear();
  customs.clear();
  // Dereferences the list without a test, so the caller must have skipped models that have none.
  const TXPolygonList& list = *m.Polygons;
  for (int j = 0; j < list.Count(); ++j) {
    const bool active = list.GetActive(j);
    const std::vector<XYf> pts = active ? list.GetPoints(j) : std::vector<XYf>();
    // A polygon that is inactive or has fewer than two points still takes a place, as null, so
    // that polygons, PolygonActive and customs keep the same index for the same polygon.
    polygons.push_back(pts.size() >= 2 ? NewTypedVec(st_, kravik::t::XYf, pts.data(), static_cast<int>(pts.size()))
                                       : nullptr);
    p.PolygonActive.push_back(active && polygons.back() ? 1 : 0);
    TCustom c;
    const floatArr trace = list.GetCustomTrace(j);
    // A short array reads as 0 past its end, which for a switch means off.
    auto at = [&](size_t i) { return i < trace.size() ? trace[i] : 0.0f; };
    auto in = [&](size_t i) {
      const float v = at(i);
      // Cuts towards 0, so 3.7 becomes 3 and -3.7 becomes -3. NaN, infinity and numbers from 2e9
      // on become 0, since casting them could leave the range of int32.
      return std::isfinite(v) && std::fabs(v) < 2e9f ? static_cast<int32_t>(std::trunc(v)) : 0;
    };
    // More than one entry means the polygon has trace settings of its own. Entry 0 is not read,
    // and the maximum threshold sits at 19 and 20, after the edge choice.
    if (trace.size() > 1) {
      c.ClosedPolygons = at(1) != 0, c.UseTraceLineCount = at(2) != 0, c.TraceLines = in(3);
      c.StepLength = at(4), c.PixStep = at(5) != 0;
      c.TraceStart = at(6), c.TraceStop = at(7), c.TraceStep = at(8);
      c.TraceWidth = in(9), c.Base = in(10), c.Count = in(11), c.Differentiation = in(12);
      c.PThresholdActive = at(13) != 0, c.PThreshold = at(14), c.Threshold = at(15);
      c.MaxThresholdActive = at(19) != 0, c.MaxThreshold = at(20);
      c.Polarity = static_cast<uint8_t>(in(16)), c.EdgeMode = static_cast<uint8_t>(in(17));
      c.EdgeSelect = static_cast<uint8_t>(in(18));
    } else {
      // Otherwise the tool's parameters with the suffix 2 apply, and the closed flag comes from
      // the model.
      c.ClosedPolygons = m.Closed, c.UseTraceLineCount = B("UseTraceLineCount2"), c.TraceLines = I("TraceLines2");
      c.StepLength = F("StepLength2"), c.PixStep = B("PixStep2");
      c.TraceStart = F("TraceStart2"), c.TraceStop = F("TraceStop2"), c.TraceStep = F("TraceStep2");
      c.TraceWidth = I("TraceWidth2"), c.Base = I("SmoothBase2"), c.Count = I("SmoothCount2");
      c.Differentiation = I("Differentiation2");
      c.PThresholdActive = B("PThresholdActive2"), c.PThreshold = F("PThreshold2"), c.Threshold = F("EdgeThreshold2");
      c.MaxThresholdActive = B("MaxThresholdActive2"), c.MaxThreshold = F("MaxThreshold2");
      c.Polarity = static_cast<uint8_t>(I("Polarity2")), c.EdgeMode = static_cast<uint8_t>(I("EdgeMode2"));
      c.EdgeSelect = static_cast<uint8_t>(I("EdgeSelect2"));
    }
    const floatArr match = list.GetCustomMatch(j);
    if (match.size() > 1) {
      c.PPMinMatchActive = match[1] != 0;
      c.PPMinMatch = match.size() > 2 ? match[2] : 0;
      c.ExcludeFromMatch = match.size() > 3 && match[3] != 0;
    } else {
      c.PPMinMatchActive = B("PPMinMatchActive2"), c.PPMinMatch = F("PPMinMatch2");
    }
    customs.push_back(c);
  }
  for (void* v : polygons) p.Polygons.push_back(v);
  static const uint8_t fit[] = {emtTranslationRotation, emtTranslationRotationScale, emtAffine, emtPerspective};
  // The same numbers mean other fits than in FillCircleParams: here 0 and 1 include rotation, and
  // other values fall back to translation with rotation.
  const int type = I("EdgeMatchType2");
  p.EdgeMatchType = type >= 0 && type <= 3 ? fit[type] : static_cast<uint8_t>(emtTranslationRotation);
  segment::FillFitParams(p, t_.P, "2");
}

// Matches each active model at each circle found, in one or several rotations, and lets the circle
// take over the model with the highest percent that meets the limits. Circles that no model fits
// are removed.
void TCircleRun::AdditionalMatch() {
  // With the percent at 0, the first model has to beat 0 and not the circle's own fit. Valid is
  // set again only by an accepted match.
  for (TCircleResult& z : results_) z.Percent = 0, z.Valid = false;
  double a0 = 0, da = 0;
  int count = 1;
  if (B("Rotation2")) {
    const double step = F("AngleStep2");
    if (step == 0) throw std::runtime_error("Division by zero: \"AngleStep2\" is 0");
    // The stop angle itself is left out: 0 to 360 by 90 gives 0, 90, 180 and 270, without a second
    // trial at the same orientation.
    const double n = std::floor((F("AngleStop2") - F("AngleStart2")) / step);
    if (!(n <= kMaxRotations)) throw std::runtime_error(FormatInvariant("More than %d rotations", kMaxRotations));
    // A stop angle before the start gives no rotations, and then no circle is kept.
    count = std::max(0, static_cast<int>(n));
    a0 = F("AngleStart2") * segment::kPi / 180;
    da = step * segment::kPi / 180;
  }
  const M33f ref = t_.GetReferenceSystem();
  for (size_t m = 0; m < t_.Models.size(); ++m) {
    const TCircleModel& model = t_.Models[m];
    if (!model.Active || !model.Polygons) continue;
    TPolygonMatchParams params;
    std::vector<void*> polygons;
    std::vector<TCustom> customs;
    FillModelParams(params, model, polygons, customs);
    // The parameters hold only a pointer, so customs must live until the last Match of this model.
    params.Customs = &customs;
    const int S = static_cast<int>(polygons.size());
    for (TCircleResult& z : results_) {
      for (int t = 0; t < count; ++t) {
        const double a = a0 + t * da;
        const float rs = z.RelativeSize != 0 ? z.RelativeSize : 1.0f;
        // Moves the circle's centre to the origin, turns back by the trial angle and divides by
        // the relative size, so the model can stay as drawn. z.Center is read afresh each time, so
        // a centre updated by an accepted match is the start of the following trials.
        const M33f bracket = MulM33f3(TranslationM33fXYf({-z.Center.x, -z.Center.y}), RotationM33f(-a),
                                      ScalingM33f(1 / rs, 1 / rs));
        params.RefSys = MulM33f(ref, bracket);
        TMatchTreePtr tree = Match(params);
        if (!tree) continue;
        const float rms = static_cast<float>(MatchResultFloat(tree->Get(), "RMS") * sRes_);
        const float percent = MatchResultFloat(tree->Get(), "percent");
        float ox = 0, oy = 0, phi = 0;
        DecomposeMatchMatrix(MatchResultM33(tree->Get(), "M33"), &ox, &oy, nullptr, nullptr, &phi, nullptr);
        XYf center = z.Center;
        float offX = z.OffsetX, offY = z.OffsetY, movement = z.Movement;
        if (B("UpdateCenter2")) {
          // The offset is in the model's turned and scaled system; the inverse brings it back to
          // local coordinates. An offset of 0 gives the old centre again.
          center = TransformXYf({ox, oy}, InvertMatrix33(bracket));
          offX = static_cast<float>(z.OffsetX + ox * sRef_ * sRes_);
          offY = static_cast<float>(z.OffsetY + oy * sRef_ * sRes_);
          movement = std::hypot(ox, oy);
        }
        // A later trial must be strictly better, so at equal percent the first rotation or model
        // stays.
        bool ok = percent > z.Percent;
        if (ok && B("MinPercent2Active")) ok = F("MinPercent2") <= percent;
        if (ok && B("MaxRMS2Active")) ok = rms <= F("MaxRMS2");
        if (ok && B("MaxMovement2Active")) ok = movement <= F("MaxMovement2");
        if (ok && B("MaxOffsetX2Active")) ok = std::fabs(offX) <= F("MaxOffsetX2");
        if (ok && B("MaxOffsetY2Active")) ok = std::fabs(offY) <= F("MinOffsetY2");
        if (!ok) {
          // Builds a separate result for the drawing, because z may already hold an accepted match
          // that must survive.
          TCircleResult shown;
          shown.Center = center, shown.Diameter = z.Diameter, shown.RMS = rms, shown.Percent = percent;
          shown.Intensity = z.Intensity, shown.Std = z.Std, shown.MatchIndex = static_cast<int>(m);
          shown.ClosedFlags.clear();
          for (const TCustom& c : customs) shown.ClosedFlags.push_back(c.ClosedPolygons ? 1 : 0);
          TakeArrays(shown, tree, S);
          DrawRejected(shown, LocalToPixPoint(t_, st_, center), true);
          continue;
        }
        z.Valid = true;
        z.MatchIndex = static_cast<int>(m);
        z.PolygonCount = S;
        z.Percent = percent;
        z.RMS = rms;
        z.ClosedFlags.clear();
        for (const TCustom& c : customs) z.ClosedFlags.push_back(c.ClosedPolygons ? 1 : 0);
        TakeArrays(z, tree, S);
        z.Center = center, z.OffsetX = offX, z.OffsetY = offY, z.Movement = movement;
        // Adds the rotation found by the fit to the trial angle: 90 degrees tried and 2.5 fitted
        // give 92.5.
        z.Angle = static_cast<float>(segment::WrapDegrees((a + phi) * 180 / segment::kPi));
        // Ends the rotations at the first accepted one; the other models are still tried on this
        // circle.
        if (B("QuickRotation2")) break;
      }
    }
  }
  std::erase_if(results_, [](const TCircleResult& r) { return !r.Valid; });
}

void TCircleRun::PruneOverlaps() {
  auto centerInside = [](const TCircleResult& a, const TCircleResult& b) {
    // Compares squares: a quarter of the squared diameter is the squared radius.
    return SqrDistXYf(a.Center, b.Center) < 0.25 * b.Diameter * b.Diameter;
  };
  auto overlaps = [](const TCircleResult& a, const TCircleResult& b, double percent) {
    const double d = DistXYf(a.Center, b.Center);
    const double rs = std::min(a.Diameter, b.Diameter) * 0.5, rl = std::max(a.Diameter, b.Diameter) * 0.5;
    // At 100 percent the smaller circle must lie wholly inside the larger. With radii 10 and 30
    // the centres may then be 20 apart, at 50 percent 25, and at 0 percent 30.
    return rs * percent * 0.01 <= rl - d;
  };
  for (TCircleResult& r : results_) r.Valid = true;
  if (B("OverlapActive")) {
    for (size_t j = 0; j < results_.size(); ++j) {
      if (!results_[j].Valid) continue;
      int n = 0;
      // Circles already dropped no longer count, so the order of results_ influences which ones
      // remain.
      for (size_t i = 0; i < results_.size(); ++i)
        if (i != j && results_[i].Valid && centerInside(results_[i], results_[j])) ++n;
      // A count of 0 drops each circle, since n is never below 0.
      if (n >= I("OverlapCount")) results_[j].Valid = false;
    }
    std::erase_if(results_, [](const TCircleResult& r) { return !r.Valid; });
  }
  if (B("OverlapPercentActive")) {
    const double percent = F("OverlapPercent");
    for (size_t j = 0; j < results_.size(); ++j) {
      if (!results_[j].Valid) continue;
      for (size_t i = 0; i < results_.size(); ++i) {
        if (i == j || !results_[i].Valid || !overlaps(results_[i], results_[j], percent)) continue;
        // The lower percent goes; at equal percent the circle at j stays.
        if (results_[i].Percent > results_[j].Percent)
          results_[j].Valid = false;
        else
          results_[i].Valid = false;
      }
    }
    std::erase_if(results_, [](const TCircleResult& r) { return !r.Valid; });
  }
}

std::vector<int> TCircleRun::SortOrder() const {
  return segment::ResultOrder(t_.P, results_, 5, [](const TCircleResult& r, int order) {
    switch (order) {
      // Percent and diameter are negated, so that the largest value has the smallest key, as with
      // the RMS, where small is best.
      case 1: return -r.Percent;
      case 2: return -r.Diameter;
      case 3: return r.Center.x;
      case 4: return r.Center.y;
      case 0: return r.RMS;
      default: return 0.0f;  // any other order keeps the list as found
    }
  });
}

// Draws and reports the circles chosen by TakeReported, in the given order, and leaves exactly
// these in results_.
void TCircleRun::Output(const std::vector<int>& order) {
  std::vector<XYf> centers;
  std::vector<TCircleResult> sorted = segment::TakeReported(t_.P, results_, order);
  const int reported = static_cast<int>(sorted.size());
  for (int k = 1; k <= reported; ++k) {
    const TCircleResult& r = sorted[static_cast<size_t>(k - 1)];
    DrawPolygons(r, "OriginalPolygon", "MatchedPolygon");
    if (r.Tree) segment::DrawMatchTree(t_, *r.Tree, static_cast<int>(r.OriginalPolygons.size()));
    const XYf pix = LocalToPixPoint(t_, st_, r.Center);
    t_.AddOverlayPolygon({pix}, "Center", 5, 0, 4, 3, false);
    t_.AddOverlayText(pix, "Description", Description(r, k, true));
    const XYf res = LocalToResultPoint(t_, st_, r.Center);
    centers.push_back(res);
    // Further circles are still drawn and appear in "Centers", but get no numbered values of their
    // own.
    if (k > TCircleSegmentor::MaxIndexed) continue;
    auto name = [k](const char* base) { return TCustomCheckerTool::IndexedName(base, k); };
    t_.SetPointValue(name("Center"), res);
    t_.SetFloatValue(name("Angle"), r.Angle);
    t_.SetFloatValue(name("Diameter"), r.Diameter);
    segment::SetMatchValues(t_, k, r);
    // Counts from 1, so 0 means that no model was matched.
    t_.SetFloatValue(name("MatchIndex"), r.MatchIndex + 1);
    if (r.MatchIndex >= 0 && r.MatchIndex < static_cast<int>(t_.Models.size()))
      t_.SetStringValue(name("Name"), t_.Models[static_cast<size_t>(r.MatchIndex)].Name);
    // Only the first polygon with points is reported as "Circle".
    if (B("ReportStrings"))
      for (const std::vector<XYf>& poly : r.MatchedPolygons)
        if (!poly.empty()) {
          t_.SetXYArrayValue(name("Circle"), PixToResultArr(t_, st_, poly));
          break;
        }
  }
  if (!sorted.empty())
    t_.ChildSystem = MulM33f(t_.GetReferenceSystem(), TranslationM33fXYf({-sorted[0].Center.x, -sorted[0].Center.y}));
  // Written for an empty list too, so a run without circles reports a count of 0.
  t_.SetXYArrayValue("Centers", centers);
  t_.SetFloatValue("Count", static_cast<double>(centers.size()));
  results_ = std::move(sorted);
}

}  // namespace zyl
