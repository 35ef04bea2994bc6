// The detection run of the rectangle segmentor: checks, scales, the ROI region, sizes in
// pixels, the cells, Canny gradient lines, the angle bins and the search over gradient
// triples, the polygon match of a four-sided model at one or several sizes, thinning, sorting
// and the results.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ZYL_SEGMENT_X86 1
#endif

#include "checker/ToolMapping.h"
#include "foundation/LinesPlanes.h"
#include "foundation/TextForms.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikBlobs.h"
#include "platform/kravik/KravikGradients.h"
#include "platform/kravik/KravikSpace.h"
#include "tools/segment/RectangleSegmentor.h"
#include "tools/segment/SegmentMatch.h"
#include "tools/template/PolygonMatch.h"

namespace zyl {

using segment::TMatchTree;
using segment::TMatchTreePtr;

namespace {

// The largest accepted settings; going over one throws instead of running for very long. The bin
// limit is reached at a MaxAngle of 0.01 degrees, since 360 / 0.01 = 36000.
constexpr double kPi = segment::kPi;
constexpr int kMaxBins = 36000;
constexpr int kMaxRansac = 10000000;
constexpr int kMaxSteps = 1000;

// a and an belong to d: whoever turns d round must swap the two angles as well, as SearchCell
// does, or the support count compares against the wrong direction.
struct TGradient {
  XYf p;      // pixel (row, column)
  XYf d;      // unit gradient
  float a;    // its angle
  float an;   // the angle of -d
};

// The factors are widened before multiplying, so each product of two floats is exact and only the
// sum is rounded. SupportAvx2 repeats this same arithmetic.
double Dot(XYf a, XYf b) { return static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y; }
XYf Sub(XYf a, XYf b) { return {a.x - b.x, a.y - b.y}; }
// A quarter turn: (1, 0) becomes (0, 1). Applied to a gradient it gives the direction along the
// edge.
XYf Perp(XYf v) { return {-v.y, v.x}; }
XYf Neg(XYf v) { return {-v.x, -v.y}; }

// ArcTan2(d.y, d.x), angles at or above π − 0.00001 taken as −π.
float GradientAngle(XYf d) {
  // π and −π are one direction but lie at opposite ends of the bin range. Folding the upper end
  // down gives (−1, 0) the angle −π whatever the sign of its zero.
  const double a = std::atan2(d.y, d.x);
  return static_cast<float>(a >= kPi - 0.00001 ? -kPi : a);
}

// A well-mixed 32-bit hash of a pixel position.
uint32_t Scatter(int r, int c) {
  // Row and column fill separate halves of the word, so two different pixels never start from the
  // same value. There is no seed, so a given pixel gets the same hash on every run.
  uint64_t z = (static_cast<uint64_t>(static_cast<uint32_t>(r)) << 32) ^ static_cast<uint32_t>(c);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<uint32_t>(z ^ (z >> 31));
}

bool InBox(const Box2f& b, XYf p) { return b.min.x <= p.x && p.x <= b.max.x && b.min.y <= p.y && p.y <= b.max.y; }

// Gradients holds indices into the run's grads_. The boxes of neighbouring cells overlap, so one
// gradient can be listed in several cells.
struct TCell {
  Box2f Box;
  std::vector<int> Gradients;
};

// A cell's gradients by field, for the support count that runs over all of them every trial.
struct TCellGradients {
  // All six arrays have the same length and order: entry i of each describes the same gradient.
  // Being contiguous, they can be loaded four at a time.
  std::vector<float> px, py, dx, dy, a, an;
  TCellGradients(const std::vector<TGradient>& all, const std::vector<int>& index) {
    for (auto* v : {&px, &py, &dx, &dy, &a, &an}) v->reserve(index.size());
    for (const int i : index) {
      const TGradient& g = all[static_cast<size_t>(i)];
      px.push_back(g.p.x), py.push_back(g.p.y), dx.push_back(g.d.x), dy.push_back(g.d.y);
      a.push_back(g.a), an.push_back(g.an);
    }
  }
};

// The triple a support count tests the cell's gradients against.
struct TSupportTriple {
  // Borrowed pointers to the caller's A, Bp and C, in the same order as lo and hi. They must stay
  // valid for the whole count.
  const TGradient* X[3];
  double lo[3], hi[3];  // distance range of each pair test
  double c, sign;
  bool turn;  // both polarities: every gradient is turned towards the centre, as the triple is
  XYf centre;
};

// inliers and dev point to the caller's arrays of three and are only added to. The caller sets
// them to zero first, which also lets two loops share one count.
struct TSupportCount {
  int* inliers;  // per member of the triple
  double* dev;   // sum of the inliers' angle deviations
  int q;         // gradients passing any of the three tests, each counted once
};

// Gradients from `from` on: each passes the pair test against X[k] when it points against it
// within the angle and lies at a distance in range on the side the polarity asks.
void SupportPlain(const TCellGradients& g, size_t from, const TSupportTriple& s, TSupportCount& out) {
  for (size_t i = from; i < g.px.size(); ++i) {
    // A partner of X[k] points the opposite way, so it is the angle of −d that is compared with
    // X[k]'s angle. Once d is turned round, −d is the original direction and its angle is a.
    float gdx = g.dx[i], gdy = g.dy[i], gan = g.an[i];
    if (s.turn && Dot(XYf{s.centre.x - g.px[i], s.centre.y - g.py[i]}, XYf{gdx, gdy}) < 0)
      gdx = -gdx, gdy = -gdy, gan = g.a[i];
    bool hit = false;
    for (int k = 0; k < 3; ++k) {
      const TGradient& r = *s.X[k];
      // c is the cosine of MaxAngle. At 10 degrees the dot product must be below −0.985, meaning
      // the two gradients are within 10 degrees of exactly opposite.
      if (!(static_cast<double>(gdx) * r.d.x + static_cast<double>(gdy) * r.d.y < -s.c)) continue;
      // Distance from this gradient to X[k], measured along this gradient's own direction; it is
      // positive when the gradient points towards X[k]. The position across that direction does
      // not matter, so any point along the facing side can support the triple.
      const double t = static_cast<double>(r.p.x - g.px[i]) * gdx + static_cast<double>(r.p.y - g.py[i]) * gdy;
      const double at = std::fabs(t);
      if (!(s.sign * t >= 0 && s.lo[k] <= at && at <= s.hi[k])) continue;
      ++out.inliers[k];
      out.dev[k] += std::fabs(gan - r.a);
      hit = true;
    }
    // One gradient can be an inlier of two members of the triple, but q grows by one at most. The
    // sum of the inliers can therefore exceed q.
    out.q += hit ? 1 : 0;
  }
}

#if ZYL_SEGMENT_X86
// The same, four gradients at a time with the same roundings; the deviations are summed in
// gradient order, so the answer is the plain loop's to the bit.  Answers the first index left.
__attribute__((target("avx2"))) size_t SupportAvx2(const TCellGradients& g, const TSupportTriple& s, TSupportCount& out) {
  // Rounds down to a multiple of four: 10 gradients give n = 8, and the last two are left to
  // SupportPlain.
  const size_t n = g.px.size() & ~size_t(3);
  const __m128 cx = _mm_set1_ps(s.centre.x), cy = _mm_set1_ps(s.centre.y);
  const __m256d zero = _mm256_setzero_pd(), negC = _mm256_set1_pd(-s.c), sign = _mm256_set1_pd(s.sign);
  const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
  const __m128 absMaskF = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  for (size_t i = 0; i < n; i += 4) {
    const __m128 px = _mm_loadu_ps(&g.px[i]), py = _mm_loadu_ps(&g.py[i]);
    __m256d dx = _mm256_cvtps_pd(_mm_loadu_ps(&g.dx[i])), dy = _mm256_cvtps_pd(_mm_loadu_ps(&g.dy[i]));
    __m128 an = _mm_loadu_ps(&g.an[i]);
    if (s.turn) {
      // The position difference is taken in float and only then widened, just as the plain loop
      // does it. Subtracting in double would round differently and could change which gradients
      // pass.
      const __m256d u = _mm256_add_pd(_mm256_mul_pd(_mm256_cvtps_pd(_mm_sub_ps(cx, px)), dx),
                                      _mm256_mul_pd(_mm256_cvtps_pd(_mm_sub_ps(cy, py)), dy));
      const __m256d flip = _mm256_cmp_pd(u, zero, _CMP_LT_OQ);
      // Leaves only the sign bit, and only in the lanes to be turned; the xor below then negates
      // those lanes and keeps the others.
      const __m256d signBit = _mm256_andnot_pd(absMask, flip);
      dx = _mm256_xor_pd(dx, signBit), dy = _mm256_xor_pd(dy, signBit);
      // the lane mask of the four doubles narrowed to four floats
      const __m128 flipF = _mm_castsi128_ps(_mm256_cvtpd_epi32(_mm256_and_pd(flip, _mm256_set1_pd(-1.0))));
      // The blend looks at the top bit of each float lane. A turned lane holds the integer −1 with
      // that bit set and takes a; the others hold 0 and keep an.
      an = _mm_blendv_ps(an, _mm_loadu_ps(&g.a[i]), flipF);
    }
    int hit = 0;
    for (int k = 0; k < 3; ++k) {
      const TGradient& r = *s.X[k];
      const __m256d cosv = _mm256_add_pd(_mm256_mul_pd(dx, _mm256_set1_pd(r.d.x)), _mm256_mul_pd(dy, _mm256_set1_pd(r.d.y)));
      const __m256d t = _mm256_add_pd(_mm256_mul_pd(_mm256_cvtps_pd(_mm_sub_ps(_mm_set1_ps(r.p.x), px)), dx),
                                      _mm256_mul_pd(_mm256_cvtps_pd(_mm_sub_ps(_mm_set1_ps(r.p.y), py)), dy));
      const __m256d at = _mm256_and_pd(t, absMask);
      // The ordered comparisons are false for NaN, matching the negated tests of the plain loop,
      // so a NaN is rejected by both.
      __m256d pass = _mm256_cmp_pd(cosv, negC, _CMP_LT_OQ);
      pass = _mm256_and_pd(pass, _mm256_cmp_pd(_mm256_mul_pd(sign, t), zero, _CMP_GE_OQ));
      pass = _mm256_and_pd(pass, _mm256_cmp_pd(_mm256_set1_pd(s.lo[k]), at, _CMP_LE_OQ));
      pass = _mm256_and_pd(pass, _mm256_cmp_pd(at, _mm256_set1_pd(s.hi[k]), _CMP_LE_OQ));
      const int m = _mm256_movemask_pd(pass);
      if (!m) continue;
      hit |= m;
      // The deviation stays a float until it is added to the double sum, and the lanes are added
      // from 0 to 3. Adding them in another order could change the last bits of the score.
      alignas(16) float d[4];
      _mm_store_ps(d, _mm_and_ps(_mm_sub_ps(an, _mm_set1_ps(r.a)), absMaskF));
      for (int j = 0; j < 4; ++j)
        if (m & (1 << j)) ++out.inliers[k], out.dev[k] += d[j];
    }
    // hit collects the lanes that passed for any k, so its bit count adds each gradient once.
    out.q += __builtin_popcount(static_cast<unsigned>(hit));
  }
  return n;
}
#endif

}  // namespace

// The state of a single detection. A new object is made for each call, so the lists that only
// grow, such as grads_, cands_ and the overlay points, start empty. The steps depend on each
// other: Sizes needs the scales, Cells needs the margin and the region, and Gradients files its
// finds into finished cells.
class TRectangleRun {
 public:
  TRectangleRun(TRectangleSegmentor& tool, void* image) : t_(tool), st_(tool.ArrState), image_(image) {}
  bool Run();

 private:
  bool Checks();
  void Scales();
  void Sizes();
  void Cells();
  void Gradients();
  bool Search();
  void SearchCell(TCell& cell, int64_t budget);
  int Support(const TCellGradients& g, const TGradient& A, const TGradient& Bp, const TGradient& C, XYf centre,
              int inliers[3], double dev[3]) const;
  bool RectangleFromGradients(const TGradient& A, const TGradient& Bp, const TGradient& C, XYf& centre, float& theta) const;
  void Update(const TRectangleSegmentor::TCandidate& h, const TGradient& A, const TGradient& Bp, const TGradient& C);
  void Match();
  void Thin();
  std::vector<int> SortOrder() const;
  void Output(const std::vector<int>& order);

  float F(const char* k) const { return t_.F(k); }
  int I(const char* k) const { return t_.I(k); }
  bool B(const char* k) const { return t_.B(k); }

  TRectangleSegmentor& t_;
  ArrState st_;
  void* image_;
  int rows_ = 0, cols_ = 0;
  // Lengths from the settings are divided by sLoc_ to get pixels; sRes_ is multiplied in when a
  // length goes to the results.
  double sLoc_ = 1, sRes_ = 1;
  // As set by the user, but exchanged if needed so that length_ is not below width_. Match builds
  // its model from these and not from the pixel ranges below.
  double length_ = 0, lengthRange_ = 0, width_ = 0, widthRange_ = 0;
  double lMin_ = 0, lMax_ = 0, wMin_ = 0, wMax_ = 0, dMin_ = 0;
  // Largest side in whole pixels, at least 1 after Sizes. It is the overlap between cells and
  // decides how many cells there are.
  int M_ = 0;
  kravik::BlobSpace space_;
  segment::TRoiRegion roi_;
  std::vector<TCell> cells_;
  // Number of cells in each direction and the step between them, without the overlap. A step can
  // be 0 when the region is a single row or column.
  int nx_ = 0, ny_ = 0, sx_ = 0, sy_ = 0;
  std::vector<TGradient> grads_;
  // A multiple of four and at least 4, so that the opposite bin and the quarter-turn bins are
  // whole steps away.
  int bins_ = 4;
  // Cosine and sine of MaxAngle, and the side on which a partner must lie: 1 when gradients point
  // into the rectangle, −1 when they point out of it.
  double c_ = 0, s_ = 0, sign_ = 1;
  bool onePolarity_ = false;
  std::vector<TRectangleSegmentor::TCandidate> cands_;
  std::vector<TRectangleResult> results_;
  std::vector<XYf> added_, replaced_, anchorsAdded_[3], anchorsReplaced_[3];
};

// The old finds are cleared before any check, so a run that stops early leaves none from the
// previous image. candidates_ is filled after the search, results_ only when matched rectangles
// are output.
bool TRectangleSegmentor::FindRectangles(void* image) {
  candidates_.clear();
  results_.clear();
  TRectangleRun run(*this, image);
  return run.Run();
}

bool TRectangleRun::Checks() {
  if (!segment::CheckRunInputs(t_, image_, t_.opencv_.get())) return false;
  if (I("MaxRANSAC") > kMaxRansac)
    throw std::runtime_error(FormatInvariant("\"MaxRANSAC\" %d above %d", I("MaxRANSAC"), kMaxRansac));
  return true;
}

void TRectangleRun::Scales() { segment::RunScales(t_, st_, rows_, cols_, 1, sLoc_, sRes_); }

void TRectangleRun::Sizes() {
  length_ = F("Length"), lengthRange_ = F("LengthRange"), width_ = F("Width"), widthRange_ = F("WidthRange");
  // The search takes A and Bp as points on the long sides, a width apart. Length 20 and Width 30
  // are therefore exchanged, each with its own range.
  if (width_ > length_) std::swap(length_, width_), std::swap(lengthRange_, widthRange_);
  // With sLoc_ = 0.5, a Length of 30 with a range of 10 gives 40 to 80 pixels. A range larger than
  // the size makes the lower limit negative, and then any small distance meets it.
  lMin_ = (length_ - lengthRange_) / sLoc_;
  lMax_ = (length_ + lengthRange_) / sLoc_;
  wMin_ = (width_ - widthRange_) / sLoc_;
  wMax_ = (width_ + widthRange_) / sLoc_;
  // Both sizes are looked at because the shorter side can have the wider range: 30 ± 5 and 28 ± 10
  // give a margin of 38.
  const double m = std::max(std::ceil(lMax_), std::ceil(wMax_));
  // Cells divides by 3 * M_, so the margin must be at least 1. The negated form also throws when m
  // is NaN, and the limit below keeps the conversion to int and that product in range.
  if (!(m >= 1)) throw std::runtime_error("Division by zero: the search margin (largest length and width) is 0");
  if (!(m < 1e6)) throw std::runtime_error("The search margin is out of range");
  M_ = static_cast<int>(m);
  dMin_ = F("MinDistance") / sLoc_;
}

// Splits the region into steps and widens each by the margin on its inner edges. A rectangle's
// half diagonal is at most about 0.71 of the margin, so one whose centre lies in a step fits
// inside that cell, as far as the region reaches. For a region 1000 high with margin 40, nx_ is 9
// and sx_ is 111; cell 1 covers x0 + 71 to x0 + 262, and the last cell takes the leftover pixel.
void TRectangleRun::Cells() {
  const int x0 = roi_.Box.min.x, y0 = roi_.Box.min.y, x1 = roi_.Box.max.x, y1 = roi_.Box.max.y;
  nx_ = (x1 - x0) / (3 * M_) + 1;
  ny_ = (y1 - y0) / (3 * M_) + 1;
  sx_ = (x1 - x0) / nx_;
  sy_ = (y1 - y0) / ny_;
  cells_.clear();
  // j runs fastest, so cell (i, j) is stored at i * ny_ + j; Gradients relies on that order.
  for (int i = 0; i < nx_; ++i)
    for (int j = 0; j < ny_; ++j) {
      TCell c;
      // The outer edges stay on the region and get no margin. The half pixel puts the borders
      // between pixel centres, so InBox never has to decide for a pixel exactly on a border.
      c.Box.min.x = static_cast<float>((i == 0 ? x0 : x0 + i * sx_ - M_) - 0.5);
      c.Box.max.x = static_cast<float>((i == nx_ - 1 ? x1 : x0 + (i + 1) * sx_ + M_) + 0.5);
      c.Box.min.y = static_cast<float>((j == 0 ? y0 : y0 + j * sy_ - M_) - 0.5);
      c.Box.max.y = static_cast<float>((j == ny_ - 1 ? y1 : y0 + (j + 1) * sy_ + M_) + 0.5);
      c.Gradients.reserve(static_cast<size_t>((sx_ / 10 + 1) * (sy_ / 10 + 1)));
      segment::DrawSubRoi(t_, c.Box);
      cells_.push_back(std::move(c));
    }
}

void TRectangleRun::Gradients() {
  void* edges = segment::CannyEdges(st_, *t_.opencv_, image_, t_.P);
  const int dec = I("GradientDec");
  // dec is the modulus of the thinning below, so 0 has to be stopped here. A value of 1 keeps
  // every accepted pixel.
  if (dec == 0) throw std::runtime_error("Division by zero: \"GradientDec\" is 0");
  if (dec < 0) throw std::runtime_error(FormatInvariant("\"GradientDec\" %d is below 1", dec));
  // With UseGradientMax off there is still an upper limit, the fixed 510. Both limits are squared
  // so that the test needs no square root.
  const double gMin = F("GradientMin"), gMax = B("UseGradientMax") ? F("GradientMax") : 510.0;
  const double lo2 = gMin * gMin, hi2 = gMax * gMax;
  const double vis = F("VisFactor");
  int64_t accepted = 0;
  std::vector<Lin2f> drawn;
  const int x0 = roi_.Box.min.x, y0 = roi_.Box.min.y;
  segment::VisitMarkedBlobPixels(roi_.Blobs, edges, 0, rows_, 0, cols_, [&](int r, int c) {
    const XYf g = kravik::bilGradientU8(image_, static_cast<float>(r), static_cast<float>(c));
    const double m = Dot(g, g);
    // A zero gradient has no direction and would divide by zero below, even when GradientMin is 0.
    // The negated range test also drops NaN.
    if (!(lo2 <= m && m <= hi2) || m == 0) return;
    ++accepted;
    // every dec-th pixel by a fixed scatter of the positions: a count in visiting order would
    // keep one of two parallel edges crossing each row and drop the other
    if (Scatter(r, c) % static_cast<uint32_t>(dec) != 0) return;
    const XYf p{static_cast<float>(r), static_cast<float>(c)};
    // A VisFactor of 0, infinity or NaN switches the drawn gradients off; otherwise it divides
    // their length.
    if (vis != 0 && std::isfinite(vis)) drawn.push_back({p, {static_cast<float>(g.x / vis), static_cast<float>(g.y / vis)}});
    const double len = std::sqrt(m);
    const XYf d{static_cast<float>(g.x / len), static_cast<float>(g.y / len)};
    // Taken before the push, so it is the position the new gradient will have; the cells store
    // this number.
    const int index = static_cast<int>(grads_.size());
    grads_.push_back({p, d, GradientAngle(d), GradientAngle(Neg(d))});
    // A rough range of cells to try; InBox decides. With x0 = 0, margin 40 and step 111, row 120
    // tries cells 0 to 2 and lands in 0 and 1, whose boxes overlap there. The step is raised to 1
    // for the division because a very thin region gives 0.
    const int i0 = std::max(0, (r - x0 - M_) / std::max(sx_, 1) - 1), i1 = std::min(nx_ - 1, (r - x0 + M_) / std::max(sx_, 1) + 1);
    const int j0 = std::max(0, (c - y0 - M_) / std::max(sy_, 1) - 1), j1 = std::min(ny_ - 1, (c - y0 + M_) / std::max(sy_, 1) + 1);
    for (int i = i0; i <= i1; ++i)
      for (int j = j0; j <= j1; ++j) {
        TCell& cell = cells_[static_cast<size_t>(i) * ny_ + j];
        if (InBox(cell.Box, p)) cell.Gradients.push_back(index);
      }
  });
  if (!drawn.empty()) t_.AddOverlayLines(drawn, "Gradient", 5, 0, 14, 3, false);
  t_.SetFloatValue("Gradients", static_cast<double>(grads_.size()));
}

// Decides whether three gradients can lie on one rectangle, A and Bp on the long sides and C on a
// short one, and derives its centre and angle. Example with width 20 to 40 and length 20 to 40: A
// at (0, 0) pointing (1, 0), Bp at (30, 5) pointing (−1, 0) and C at (15, −20) pointing (0, 1)
// give sAB = 30, centre (15, −5) and theta 0.
bool TRectangleRun::RectangleFromGradients(const TGradient& A, const TGradient& Bp, const TGradient& C, XYf& centre,
                                           float& theta) const {
  if (!(Dot(A.d, Bp.d) < -c_)) return false;
  // C must be square to A within MaxAngle: at 10 degrees the cosine between them has to stay below
  // 0.174.
  if (!(std::fabs(Dot(A.d, C.d)) < s_)) return false;
  // Signed distance from A to Bp along A's gradient: positive when the gradient points inwards,
  // negative when outwards.
  const double sAB = Dot(Sub(Bp.p, A.p), A.d);
  if (!(sign_ * sAB >= 0 && wMin_ <= std::fabs(sAB) && std::fabs(sAB) <= wMax_)) return false;
  const XYf m{(A.p.x + Bp.p.x + C.p.x) / 3, (A.p.y + Bp.p.y + C.p.y) / 3};
  // C's gradient must agree with A's: towards the mean point of the three when sAB is positive,
  // away from it when negative.
  if (!(Dot(Sub(m, C.p), C.d) * sAB >= 0)) return false;
  // Offsets of C along the two long sides. The perpendiculars of opposite gradients are opposite
  // too, so a product of at most 0 means that C lies beyond A and Bp towards the same end. In the
  // example above u is −20 and v is 25.
  const double u = Dot(Sub(C.p, A.p), Perp(A.d)), v = Dot(Sub(C.p, Bp.p), Perp(Bp.d));
  if (!(std::fabs(u) <= lMax_ && std::fabs(v) <= lMax_ && u * v <= 0)) return false;
  auto param = [](XYf q, const TGradient& g) {
    const double dd = Dot(g.d, g.d);
    return dd == 0 ? 0.0 : Dot(Sub(q, g.p), g.d) / dd;
  };
  // C must lie in front of both long sides or behind both, which places it between them. A
  // gradient of length 0 yields 0 and fails.
  if (!(param(C.p, A) * param(C.p, Bp) > 0)) return false;
  // the middle between the long sides, on the short side's line, moved half a length inwards
  const XYf mid{static_cast<float>(A.p.x + sAB / 2 * A.d.x), static_cast<float>(A.p.y + sAB / 2 * A.d.y)};
  const XYf w = Perp(C.d);
  const double t = Dot(Sub(mid, C.p), w) / std::max(Dot(w, w), 1e-30);
  const double sg = sAB > 0 ? 1 : sAB < 0 ? -1 : 0;
  // Half of the mean length; the length between A, Bp and C is not measured, only one end is
  // known. With 20 to 40 this is 15. The sign reverses it when C's gradient points outwards, so
  // the step still goes inwards.
  const double h = sg * (lMin_ + lMax_) / 4;
  centre = {static_cast<float>(C.p.x + t * w.x + h * C.d.x), static_cast<float>(C.p.y + t * w.y + h * C.d.y)};
  // The short side's line has two directions; the one on A's side is taken, or it would cancel A
  // in the mean below.
  const XYf pw = Dot(A.d, w) > 0 ? w : Neg(w);
  // the mean direction of the three (a plain mean of the angles fails across ±π)
  double sx = 0, sy = 0;
  // Adding unit vectors handles the wrap: 179 and −179 degrees average to 180, not 0. The result
  // points across the width, from A's side along A's gradient.
  for (const float a : {GradientAngle(A.d), GradientAngle(Neg(Bp.d)), GradientAngle(pw)}) sx += std::cos(a), sy += std::sin(a);
  theta = static_cast<float>(std::atan2(sy, sx));
  return true;
}

// Adds a hypothesis, or lets it replace the first candidate whose centre is nearer than
// MinDistance. A centre exactly at that distance counts as a separate rectangle.
void TRectangleRun::Update(const TRectangleSegmentor::TCandidate& h, const TGradient& A, const TGradient& Bp,
                           const TGradient& C) {
  const double d2 = dMin_ * dMin_;
  size_t found = cands_.size();
  for (size_t i = 0; i < cands_.size(); ++i)
    if (Dot(Sub(cands_[i].Center, h.Center), Sub(cands_[i].Center, h.Center)) < d2) {
      found = i;
      break;
    }
  if (found == cands_.size()) {
    cands_.push_back(h);
    added_.push_back(h.Center);
    for (int k = 0; k < 3; ++k) anchorsAdded_[k].push_back((k == 0 ? A : k == 1 ? Bp : C).p);
    return;
  }
  // A replacement must be at least as good on both counts: more or equal support and a lower or
  // equal deviation. A mixed outcome keeps the old candidate.
  if (cands_[found].Quality > h.Quality || cands_[found].Score < h.Score) return;
  cands_[found] = h;
  replaced_.push_back(h.Center);
  for (int k = 0; k < 3; ++k) anchorsReplaced_[k].push_back((k == 0 ? A : k == 1 ? Bp : C).p);
  // The replacement may have moved the centre close to later candidates. Those are merged too, the
  // better one taking the place at found, and later distances are measured from whichever centre
  // stands there.
  for (size_t k = found + 1; k < cands_.size(); ++k) {
    const XYf v = Sub(cands_[k].Center, cands_[found].Center);
    if (!(Dot(v, v) < d2)) continue;
    if (cands_[k].Quality >= cands_[found].Quality && cands_[k].Score <= cands_[found].Score) cands_[found] = cands_[k];
    // Removal by overwriting with the last entry, so the order of the candidates is not kept.
    cands_[k] = cands_.back();
    cands_.pop_back();  // the candidate moved in is not tested again in this pass
  }
}

int TRectangleRun::Support(const TCellGradients& g, const TGradient& A, const TGradient& Bp, const TGradient& C,
                           XYf centre, int inliers[3], double dev[3]) const {
  // A and Bp look for partners a width away, C for partners a length away. With a single polarity
  // nothing is turned, because a gradient of the wrong direction must not count.
  const TSupportTriple triple{{&A, &Bp, &C}, {wMin_, wMin_, lMin_}, {wMax_, wMax_, lMax_}, c_, sign_, !onePolarity_, centre};
  TSupportCount count{inliers, dev, 0};
  size_t i = 0;
#if ZYL_SEGMENT_X86
  // The processor is asked once. SupportAvx2 must not run without this answer, as it uses
  // instructions an older processor lacks.
  static const bool avx2 = __builtin_cpu_supports("avx2") != 0;
  if (avx2) i = SupportAvx2(g, triple, count);
#endif
  // Finishes the gradients left over from the fast loop, or counts all of them when i is still 0.
  SupportPlain(g, i, triple, count);
  return count.q;
}

// Draws random triples from the gradients of one cell, using direction bins so that most of the
// angle conditions are met before a triple is tested. Accepted triples go to Update.
void TRectangleRun::SearchCell(TCell& cell, int64_t budget) {
  const int B = bins_;
  std::vector<std::vector<int>> bins(static_cast<size_t>(B));
  for (int gi : cell.Gradients) {
    // Each gradient goes into its own bin and the next one, so two directions just either side of
    // a bin border still share a bin. With 36 bins, angle 0 goes into 18 and 19, and an angle just
    // below π into 35 and 0.
    int b = static_cast<int>(std::floor(B * (grads_[static_cast<size_t>(gi)].a + kPi) / (2 * kPi)));
    // Rounding at the two ends of the angle range could otherwise give an index outside the bins.
    if (b >= B) b = B - 1;
    if (b < 0) b = 0;
    bins[static_cast<size_t>(b)].push_back(gi);
    bins[static_cast<size_t>((b + 1) % B)].push_back(gi);
  }
  auto N = [&](int b) { return static_cast<int>(bins[static_cast<size_t>(b)].size()); };
  // A start bin needs at least one gradient a quarter turn away for C. With one polarity, A and Bp
  // come from opposite bins, so each must have an entry; otherwise both come from the joined bins,
  // which need two.
  auto usable = [&](int b) {
    const int b2 = (b + B / 2) % B, bq = (b + B / 4) % B, bq2 = (bq + B / 2) % B;
    if (N(bq) + N(bq2) < 1) return false;
    return onePolarity_ ? N(b) >= 1 && N(b2) >= 1 : N(b) + N(b2) >= 2;
  };
  bool any = false;
  // Half of the bins are enough, as b and its opposite give the same answer. Without this check
  // the draw of b below would never end in a cell with no usable bin.
  for (int b = 0; b < B / 2 && !any; ++b) any = usable(b);
  if (!any) return;
  const double minQuality = F("MinQuality");
  // Copied once for all trials. This holds because the search turns only its own copies of A, Bp
  // and C and leaves grads_ alone.
  const TCellGradients soa(grads_, cell.Gradients);
  int64_t sample = 0;
  // Runs at least once, even for a budget of 0. A rejected triple still uses up a trial, since
  // continue goes on to the loop condition.
  do {
    ++sample;
    int b = 0;
    do b = kravik::_randomu(st_, B);
    while (!usable(b));
    const int b2 = (b + B / 2) % B, bq = (b + B / 4) % B, bq2 = (bq + B / 2) % B;
    // an entry of the two bins as one list
    auto pick2 = [&](int x, int y, int k) {
      // With three entries in x, k = 4 means entry 1 of y.
      return k < N(x) ? bins[static_cast<size_t>(x)][static_cast<size_t>(k)] : bins[static_cast<size_t>(y)][static_cast<size_t>(k - N(x))];
    };
    TGradient A, Bp, C;
    if (onePolarity_) {
      A = grads_[static_cast<size_t>(bins[static_cast<size_t>(b)][static_cast<size_t>(kravik::_randomu(st_, N(b)))])];
      Bp = grads_[static_cast<size_t>(bins[static_cast<size_t>(b2)][static_cast<size_t>(kravik::_randomu(st_, N(b2)))])];
    } else {
      const int n = N(b) + N(b2);
      const int k1 = kravik::_randomu(st_, n);
      // The redraw ends because a usable bin pair has at least two entries. Different positions
      // also mean different gradients: one gradient sits in two adjacent bins, never in two
      // opposite ones.
      int k2 = kravik::_randomu(st_, n);
      while (k2 == k1) k2 = kravik::_randomu(st_, n);
      A = grads_[static_cast<size_t>(pick2(b, b2, k1))];
      Bp = grads_[static_cast<size_t>(pick2(b, b2, k2))];
    }
    C = grads_[static_cast<size_t>(pick2(bq, bq2, kravik::_randomu(st_, N(bq) + N(bq2))))];
    if (!onePolarity_) {
      const XYf m{(A.p.x + Bp.p.x + C.p.x) / 3, (A.p.y + Bp.p.y + C.p.y) / 3};
      // With both polarities, all three are turned towards their mean point, so that a rectangle
      // looks the same whether it is brighter or darker than its surroundings. Hence sign_ is 1 in
      // this case.
      for (TGradient* g : {&A, &Bp, &C})
        if (Dot(Sub(m, g->p), g->d) < 0) g->d = Neg(g->d), std::swap(g->a, g->an);
    }
    XYf centre;
    float theta = 0;
    if (!RectangleFromGradients(A, Bp, C, centre, theta)) continue;
    int inliers[3] = {0, 0, 0};
    double dev[3] = {0, 0, 0};
    const int q = Support(soa, A, Bp, C, centre, inliers, dev);
    if (q < minQuality) continue;
    // a sample without inliers counts the largest deviation
    double score = 0;
    // Sum of the three mean deviations in radians, lower being better. Means of 0.05 and 0.04 with
    // no inliers for the third give about 3.23.
    for (int k = 0; k < 3; ++k) score += inliers[k] > 0 ? dev[k] / inliers[k] : kPi;
    Update({centre, theta, q, static_cast<float>(score)}, A, Bp, C);
  } while (sample < budget);
}

bool TRectangleRun::Search() {
  const double maxAngle = F("MaxAngle");
  if (maxAngle == 0) throw std::runtime_error("Division by zero: \"MaxAngle\" is 0");
  c_ = std::cos(maxAngle * kPi / 180);
  s_ = std::sin(maxAngle * kPi / 180);
  const double b = RoundHalfEven(360 / maxAngle);
  if (!(b <= kMaxBins)) throw std::runtime_error(FormatInvariant("\"MaxAngle\" gives more than %d angle bins", kMaxBins));
  // Rounds up to a multiple of four: a MaxAngle of 7 gives 51 and then 52 bins, 10 gives 36
  // unchanged.
  bins_ = std::max(4, (static_cast<int>(b) + 3) / 4 * 4);
  // A fixed seed makes the draws repeat, so the same image and settings give the same candidates.
  kravik::_setRandSeed(st_, 0);
  double T = 0;
  for (const TCell& c : cells_) {
    const double n = static_cast<double>(c.Gradients.size());
    // Counts ordered pairs. It stays 0 when no cell has two gradients, which is reported as an
    // error before it could become the divisor of the budgets.
    T += n * (n - 1);
  }
  if (T == 0) {
    t_.ReportError("Too few gradients within ROI");
    return false;
  }
  const int polarity = I("Polarity");
  onePolarity_ = polarity == 1 || polarity == 2;
  sign_ = polarity == 1 ? -1 : 1;
  const double maxRansac = I("MaxRANSAC");
  for (TCell& c : cells_) {
    const double n = static_cast<double>(c.Gradients.size());
    if (n < 3) continue;
    // MaxRANSAC is shared out by pairs, so crowded cells get most of the trials. With 1000 trials,
    // cells of 100 and 10 gradients get 991 and 9.
    SearchCell(c, RoundHalfEven(maxRansac * n * (n - 1) / T));
  }
  for (const XYf& p : added_) t_.AddOverlayPolygon({p}, "Added", 5, 0, 5, 7, false);
  for (const XYf& p : replaced_) t_.AddOverlayPolygon({p}, "Replaced", 5, 0, 5, 5, false);
  const int kinds[3] = {4, 2, 5};
  for (int k = 0; k < 3; ++k) {
    if (!anchorsAdded_[k].empty()) t_.AddOverlayPolygon(anchorsAdded_[k], "Anchor", 5, 0, kinds[k], 5, false);
    if (!anchorsReplaced_[k].empty()) t_.AddOverlayPolygon(anchorsReplaced_[k], "Anchor", 5, 0, kinds[k], 3, false);
  }
  std::vector<XYf> raw;
  for (const auto& c : cands_) raw.push_back(c.Center);
  if (!raw.empty()) t_.AddOverlayPolygon(raw, "RawCenter", 5, 0, 2, 3, false);
  return true;
}

void TRectangleRun::Match() {
  TPolygonMatchParams p;
  ClearMatchParams(p);
  p.Calibration = GetCalibration(t_);
  p.Image = image_;
  p.PolygonActive = {1, 1, 1, 1};
  // The sides are four separate open lines of two points, not one closed outline.
  p.ClosedPolygons = false;
  segment::FillTraceParams(p, t_.P);
  const int type = I("EdgeMatchType");
  p.EdgeMatchType = type == 0 ? emtTranslationRotation : type == 1 ? emtTranslationRotationScale : type == 2 ? emtCircles
                                                                                                           : emtTranslationScale;
  segment::FillFitParams(p, t_.P);
  std::vector<double> scales;
  if (B("UseScaleStep")) {
    const double step = F("StepScale");
    if (step == 0) throw std::runtime_error("Division by zero: \"StepScale\" is 0");
    // The step count includes both ends: 95 to 105 by 5 gives 95, 100 and 105. If MaxScale is
    // below MinScale with a positive step, one size, MinScale, remains.
    const double n = std::max(1.0, RoundHalfEven((F("MaxScale") - F("MinScale")) / step) + 1.0);
    if (!(n <= kMaxSteps)) throw std::runtime_error(FormatInvariant("More than %d size steps", kMaxSteps));
    for (int i = 0; i < static_cast<int>(n); ++i) scales.push_back(F("MinScale") + i * step);
  } else {
    scales.push_back(100);
  }
  // A unit rectangle about the origin, x across the width and y along the length, in line with the
  // angle of a candidate. Each side starts where the one before ends, so the four first points are
  // the four corners.
  static const XYf kSides[4][2] = {{{-0.5f, -0.5f}, {0.5f, -0.5f}},
                                   {{0.5f, -0.5f}, {0.5f, 0.5f}},
                                   {{0.5f, 0.5f}, {-0.5f, 0.5f}},
                                   {{-0.5f, 0.5f}, {-0.5f, -0.5f}}};
  const M33f ref = t_.GetReferenceSystem();
  const XYf lo{0, 0}, hi{static_cast<float>(rows_ - 2), static_cast<float>(cols_ - 2)};
  for (const double k : scales) {
    const double wx = width_ * k / 100, ly = length_ * k / 100;
    std::vector<void*> sides;
    for (const auto& side : kSides) {
      const XYf pts[2] = {{static_cast<float>(side[0].x * wx), static_cast<float>(side[0].y * ly)},
                          {static_cast<float>(side[1].x * wx), static_cast<float>(side[1].y * ly)}};
      sides.push_back(NewTypedVec(st_, kravik::t::XYf, pts, 2));
    }
    p.Polygons.assign(sides.begin(), sides.end());
    for (const auto& cand : cands_) {
      const XYf cref = PixToLocalPoint(t_, st_, cand.Center);
      // Takes local coordinates to the candidate's own frame, with its centre at the origin and
      // its angle removed, where the model is defined. The inverse brings the matched centre back
      // below.
      const M33f Fm = MulM33f(TranslationM33fXYf({-cref.x, -cref.y}), RotationM33f(-cand.Theta));
      p.RefSys = MulM33f(ref, Fm);
      const TMatchTreePtr owner = segment::MatchQuietly(st_, p);
      // No match for this candidate at this size; the other sizes are still tried.
      if (!owner) continue;
      void* tree = owner->Get();
      const M33f m33 = MatchResultM33(tree, "M33");
      float tx = 0, ty = 0, ax = 1, ay = 1, phi = 0;
      DecomposeMatchMatrix(m33, &tx, &ty, &ax, &ay, &phi, nullptr);
      TRectangleResult r;
      r.Frame = MulM33f(Fm, InvertMatrix33(m33));
      r.Center = TransformXYf({tx, ty}, InvertMatrix33(Fm));
      r.Angle = cand.Theta + phi;
      r.RMS = static_cast<float>(MatchResultFloat(tree, "RMS") * sRes_);
      r.Percent = MatchResultFloat(tree, "percent");
      r.Length = static_cast<float>(length_ * k / 100 * sRes_ * ax);
      r.Width = static_cast<float>(width_ * k / 100 * sRes_ * ay);
      r.OffsetX = static_cast<float>(tx * sLoc_ * sRes_);
      r.OffsetY = static_cast<float>(ty * sLoc_ * sRes_);
      // Length of the offset after scaling, so offsets of 3 and 4 give 5 in result units.
      r.Movement = std::hypot(r.OffsetX, r.OffsetY);
      for (int n = 1; n <= 4; ++n) {
        const std::vector<XYf> side = segment::PointsOf(owner->Child("matchedPolygon" + std::to_string(n)));
        if (!side.empty()) r.Corners.push_back(side[0]);
      }
      if (r.Corners.size() == 4) segment::PolygonIntensityStats(st_, image_, r.Corners, lo, hi, r.Intensity, r.Std);
      // A limit counts only while its Active setting is on, and a value equal to the limit passes.
      // Rejected matches never reach Thin, so they cannot push out a neighbour.
      if (B("MinPercentActive") && F("MinPercent") > r.Percent) continue;
      if (B("MaxRMSActive") && F("MaxRMS") < r.RMS) continue;
      if (B("MaxMovementActive") && F("MaxMovement") < r.Movement) continue;
      if (B("MaxOffsetXActive") && std::fabs(r.OffsetX) > F("MaxOffsetX")) continue;
      if (B("MaxOffsetYActive") && std::fabs(r.OffsetY) > F("MinOffsetY")) continue;
      if (B("MinIntensityActive") && F("MinIntensity") > r.Intensity) continue;
      if (B("MaxIntensityActive") && F("MaxIntensity") < r.Intensity) continue;
      for (int n = 1; n <= 4; ++n) {
        const std::vector<XYf> side = segment::PointsOf(owner->Child("polygonOrig" + std::to_string(n)));
        if (!side.empty()) r.ModelCorners.push_back(side[0]);
      }
      // The result holds on to the match tree because Output draws from it after this loop is
      // over.
      r.Tree = owner;
      r.Valid = true;
      results_.push_back(std::move(r));
    }
  }
}

// Of two matches closer than PMMinDistance the one with the larger RMS goes; on a tie the earlier
// one stays. This also reduces one rectangle matched at several sizes to its best size. Centres
// here are local coordinates, not pixels as in Update.
void TRectangleRun::Thin() {
  const double dmin = F("PMMinDistance");
  for (size_t i = 0; i < results_.size(); ++i) {
    if (!results_[i].Valid) continue;
    // Stops as soon as match i has lost, so a dropped match removes no others. With close matches
    // of RMS 0.4, 0.3 and 0.5, the second removes the first and then the third.
    for (size_t j = i + 1; j < results_.size() && results_[i].Valid; ++j) {
      if (!results_[j].Valid || !(DistXYf(results_[i].Center, results_[j].Center) < dmin)) continue;
      if (results_[i].RMS > results_[j].RMS)
        results_[i].Valid = false;
      else
        results_[j].Valid = false;
    }
  }
  std::erase_if(results_, [](const TRectangleResult& r) { return !r.Valid; });
}

std::vector<int> TRectangleRun::SortOrder() const {
  return segment::ResultOrder(t_.P, results_, 6, [](const TRectangleResult& r, int order) {
    switch (order) {
      // Percent, length and width are negated so that the larger value gets the smaller key: 95
      // becomes −95 and comes before −60.
      case 1: return -r.Percent;
      case 2: return -r.Length;
      case 3: return -r.Width;
      case 4: return r.Center.x;
      case 5: return r.Center.y;
      default: return r.RMS;
    }
  });
}

void TRectangleRun::Output(const std::vector<int>& order) {
  std::vector<TRectangleResult> sorted = segment::TakeReported(t_.P, results_, order);
  const int reported = static_cast<int>(sorted.size());
  std::vector<XYf> centers;
  for (int k = 0; k < reported; ++k) {
    const TRectangleResult& r = sorted[static_cast<size_t>(k)];
    if (r.ModelCorners.size() == 4) t_.AddOverlayPolygon(r.ModelCorners, "OriginalPolygon", 0, 1, 0, 0, true);
    if (r.Corners.size() == 4) t_.AddOverlayPolygon(r.Corners, "MatchedPolygon", 0, 1, 0, 0, true);
    if (r.Tree) segment::DrawMatchTree(t_, *r.Tree, 4);
    const XYf pix = LocalToPixPoint(t_, st_, r.Center);
    t_.AddOverlayPolygon({pix}, "Center", 5, 0, 4, 3, false);
    const XYf res = LocalToResultPoint(t_, st_, r.Center);
    std::vector<std::string> parts;
    if (B("IncludeOrder")) parts.push_back(FormatInvariant("%d", k + 1));
    if (B("IncludePosition")) parts.push_back(FormatInvariant("(%.1f,%.1f)", res.x, res.y));
    if (B("IncludeLenWid")) parts.push_back(FormatInvariant("size=(%.1f,%.1f)", r.Length, r.Width));
    if (B("IncludeRMS")) parts.push_back(FormatInvariant("RMS=%.3f", r.RMS));
    if (B("IncludePercent")) parts.push_back(FormatInvariant("%.0f%%", r.Percent));
    t_.AddOverlayText(pix, "Description", segment::JoinDescription(parts));
    centers.push_back(res);
    // Rectangles past the indexed slots are still drawn and listed in Centers, which is why this
    // comes after the push; only their numbered values are left out.
    if (k >= TRectangleSegmentor::MaxIndexed) continue;
    auto name = [k](const char* base) { return TCustomCheckerTool::IndexedName(base, k + 1); };
    t_.SetPointValue(name("Center"), res);
    t_.SetFloatValue(name("Angle"), r.Angle * 180 / kPi);
    t_.SetFloatValue(name("Length"), r.Length);
    t_.SetFloatValue(name("Width"), r.Width);
    segment::SetMatchValues(t_, k + 1, r);
    if (B("ReportStrings")) t_.SetXYArrayValue(name("Rectangle"), PixToResultArr(t_, st_, r.Corners));
  }
  // The child system follows the first rectangle in sort order, so changing the sort settings can
  // move it. It is not set here when nothing is reported.
  if (!sorted.empty()) t_.ChildSystem = MulM33f(t_.GetReferenceSystem(), sorted[0].Frame);
  t_.SetXYArrayValue("Centers", centers);
  t_.SetFloatValue("Count", static_cast<double>(centers.size()));
  // Moved last, because the loop and the child system above still read from sorted.
  t_.results_ = std::move(sorted);
}

bool TRectangleRun::Run() {
  if (!Checks()) return false;
  rows_ = kravik::arrRows(image_), cols_ = kravik::arrCols(image_);
  Scales();
  if (!kravik::_initBlobSpace(st_, &space_)) return false;
  const XYf lo{0, 0}, hi{static_cast<float>(rows_ - 2), static_cast<float>(cols_ - 2)};
  // An unsuccessful region ends the run before Cells, which reads its box.
  if (segment::BuildRoiRegion(t_, st_, t_.Polygons, B("WholePicture"), lo, hi, space_, roi_) != segment::TRoiOutcome::Ok)
    return false;
  Sizes();
  Cells();
  Gradients();
  if (!Search()) return false;
  // Stored before the branch, so the raw candidates are available with or without the polygon
  // match.
  t_.candidates_ = cands_;
  if (!B("PolygonMatch")) {
    std::vector<XYf> centers;
    for (const auto& c : cands_) centers.push_back(c.Center);
    segment::ReportCentres(t_, st_, t_.P, std::move(centers));
    return true;
  }
  Match();
  Thin();
  // Finding nothing is a valid outcome: the list and count are written as empty and the run
  // succeeds, so no values of an earlier run remain in these two.
  if (results_.empty()) {
    t_.SetXYArrayValue("Centers", {});
    t_.SetFloatValue("Count", 0);
    return true;
  }
  Output(SortOrder());
  return true;
}

}  // namespace zyl
