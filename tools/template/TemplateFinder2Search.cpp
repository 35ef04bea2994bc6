/*
 * Scores a prepared template at placements on an image and turns the score map into candidates.
 * TScorer sums the template once and then rates single placements; ScoreBlock collects the ratings
 * in a uint8 map with a parallel array of window sums, and MapCandidates takes the brightest pixel
 * of each blob and looks up its sums there. CorrelateTemplate runs this over the whole image,
 * RefineCandidates over a small window round each coarse candidate. Positions hold the row in x
 * and the column in y throughout.
 */
#include "tools/template/TemplateFinder2Search.h"

#include <algorithm>
#include <cmath>

#include "foundation/ImageStats.h"
#include "platform/kravik/KravikBlobs.h"
#include "platform/kravik/KravikSampling.h"
#include "platform/kravik/KravikTypes.h"

namespace zyl {

namespace {

bool IsU8(const void* m) { return IsMatrixArray(m) && ArrElemType(m) == kravik::t::uint8; }

// The score of one placement and its window sums, or false when the gate or a limit fails.
struct TPlacement {
  // SI is the sum of the window's pixels and VI is n² times their variance; both are filled in
  // even when the placement is rejected, while Score then stays 0.
  double SI = 0, VI = 0;
  int Score = 0;
};

// Keeps the spans and settings by reference and the matrices as bare pointers, so all of them must
// outlive the scorer.
class TScorer {
 public:
  TScorer(const void* image, const void* templ, const void* mask, const TRowSpans& spans, int masked,
          const TTF2CorrelationSettings& s, bool limits)
      : image_(image), templ_(templ), mask_(mask), spans_(spans), s_(s), limits_(limits) {
    h_ = MatrRows(templ), w_ = MatrCols(templ);
    nAll_ = static_cast<double>(h_) * w_;
    nUsed_ = nAll_ - masked;
    // With true masking the statistics run over the used pixels only; otherwise over the full
    // rectangle, in which masked template pixels hold the fill value.
    n_ = s.TrueMask ? nUsed_ : nAll_;
    if (s.TrueMask) {
      ForUsed([&](int r, int c) {
        const double t = kravik::matrRow<uint8_t>(templ, r)[c];
        st_ += t, stt_ += t * t;
      });
    } else {
      int32_t a = 0, b = 0;
      RectSumAndSumOfSquares(templ, MatrBox(templ), a, b);
      st_ = a, stt_ = b;
    }
    // This is n² times the variance, which needs no division: pixels 10 and 20 give 2 · 500 − 30²
    // = 100, that is 4 times the variance 25.
    vt_ = n_ * stt_ - st_ * st_;
    // Makes up for masked pixels in the full-rectangle sums: 80 used of 100 gives 1.25, and a
    // correlation of 200 becomes 250. Score caps the result at 255.
    g_ = s.UseNorm && nUsed_ > 0 ? nAll_ / nUsed_ : 1.0;
  }
  double N() const { return n_; }

  bool Score(int i, int j, TPlacement& out) const {
    double si = 0, sii = 0, sit = 0;
    if (s_.TrueMask) {
      ForUsed([&](int r, int c) {
        const double a = kravik::matrRow<uint8_t>(image_, i + r)[j + c];
        const double t = kravik::matrRow<uint8_t>(templ_, r)[c];
        si += a, sii += a * a, sit += a * t;
      });
    } else {
      int32_t a = 0, b = 0;
      RectSumAndSumOfSquares(image_, {{i, j}, {i + h_, j + w_}}, a, b);
      si = a, sii = b;
    }
    const double vi = n_ * sii - si * si;
    out.SI = si, out.VI = vi, out.Score = 0;
    // Compares squares, hence 16 for a quarter. In the full-rectangle mode the gate and the limits
    // run before the correlation, so rejected placements skip it.
    if (16 * vi < vt_) return false;  // less than a quarter of the template's deviation
    if (limits_) {
      const TWindowLimits& l = s_.Limits;
      // The limits are per pixel and are multiplied up instead of dividing the sums. For the
      // deviation, MinSTD 10 with n = 100 needs a VI of at least 10² · 100² = 1,000,000.
      if (l.MinIntensActive && si < l.MinIntens * n_) return false;
      if (l.MaxIntensActive && si > l.MaxIntens * n_) return false;
      if (l.MinSTDActive && vi < double(l.MinSTD) * l.MinSTD * n_ * n_) return false;
      if (l.MaxSTDActive && vi > double(l.MaxSTD) * l.MaxSTD * n_ * n_) return false;
    }
    if (s_.TrueMask) {
      // A negative correlation is cut to 0 here, because squaring it below would give inverted
      // contrast a high score.
      const double c = std::max(0.0, n_ * sit - si * st_);
      out.Score = vt_ != 0 && vi != 0 ? static_cast<int>(std::nearbyint(255 * c * c / (vt_ * vi))) : 0;
    } else {
      const int32_t tc = TemplateCorrelation(image_, {i, j}, templ_, static_cast<float>(st_), static_cast<float>(stt_),
                                             static_cast<int32_t>(si), static_cast<int32_t>(sii));
      out.Score = static_cast<int>(std::floor(g_ * tc));
    }
    out.Score = std::min(out.Score, 255);
    return true;
  }

 private:
  template <class F>
  void ForUsed(F&& f) const {
    // The spans only narrow the columns to visit; the mask test skips gaps inside them, and a row
    // without a span is passed over.
    for (int r = 0; r < h_; ++r) {
      const uint8_t* m = kravik::matrRow<uint8_t>(mask_, r);
      const auto [a, b] = r < static_cast<int>(spans_.size()) ? spans_[static_cast<size_t>(r)] : std::pair{0, 0};
      for (int c = a; c < b; ++c)
        if (m[c] != 0) f(r, c);
    }
  }
  const void* image_;
  const void* templ_;
  const void* mask_;
  const TRowSpans& spans_;
  const TTF2CorrelationSettings& s_;
  bool limits_;
  int h_ = 0, w_ = 0;
  double nAll_ = 0, nUsed_ = 0, n_ = 0, st_ = 0, stt_ = 0, vt_ = 0, g_ = 1;
};

// One candidate per blob of the map at or above the threshold; positions offset by origin.
std::vector<TTF2Candidate> MapCandidates(ArrState state, const void* map, const std::vector<TPlacement>& cells, int cols,
                                         float rawThreshold, XYi origin, double n) {
  std::vector<TTF2Candidate> out;
  // The map holds whole numbers, so rounding up keeps the test exact: a threshold of 60.2 starts
  // at 61. At 0 or below, rejected placements with score 0 join the blobs too.
  const int lo = std::max(0, static_cast<int>(std::ceil(rawThreshold)));
  if (lo > 255) return out;
  kravik::BlobSpace space;
  if (!kravik::_initBlobSpace(state, &space)) return out;
  void* blobs = kravik::_imageBlobs(state, map, lo, 255, 8, &space);
  if (!blobs) return out;
  const auto* b = kravik::vecData<kravik::Blob>(blobs);
  for (int i = 0; i < VecLength(blobs); ++i) {
    const XYi peak = BrightestPixelInBlob(b[i], map);
    // The cells are laid out like the map, row by row with cols entries, so the peak's index finds
    // its window sums.
    const TPlacement& p = cells[static_cast<size_t>(peak.x) * cols + peak.y];
    TTF2Candidate c;
    c.Position = {static_cast<float>(origin.x + peak.x), static_cast<float>(origin.y + peak.y)};
    c.Score = kravik::matrRow<uint8_t>(map, peak.x)[peak.y];
    c.Intensity = static_cast<float>(p.SI / n);
    // The root of VI divided by n is the standard deviation; the maximum with 0 guards against a
    // slightly negative VI from rounding.
    c.Deviation = static_cast<float>(std::sqrt(std::max(0.0, p.VI)) / n);
    out.push_back(c);
  }
  kravik::_deleteBlobs(state, blobs);
  return out;
}

// Scores the rows × cols placements from `origin` into a new map.
void* ScoreBlock(ArrState state, const TScorer& scorer, XYi origin, int rows, int cols, std::vector<TPlacement>& cells) {
  void* map = NewMatrAlign(state, kravik::t::uint8, rows, cols);
  if (!map) return nullptr;
  cells.assign(static_cast<size_t>(rows) * cols, TPlacement{});
  for (int i = 0; i < rows; ++i) {
    uint8_t* d = kravik::matrRow<uint8_t>(map, i);
    for (int j = 0; j < cols; ++j) {
      TPlacement& p = cells[static_cast<size_t>(i) * cols + j];
      // The answer can be ignored, since a rejected placement leaves Score at 0 and so becomes a 0
      // in the map.
      scorer.Score(origin.x + i, origin.y + j, p);
      d[j] = static_cast<uint8_t>(std::clamp(p.Score, 0, 255));
    }
  }
  return map;
}

}  // namespace

int TF2SubImageScore(const void* templ, const void* image, XYf position, const std::vector<XYf>& points) {
  if (points.empty() || !IsU8(templ) || !IsU8(image)) return 0;
  const int rows = MatrRows(image), cols = MatrCols(image);
  std::vector<double> a, b;
  for (const XYf& q : points) {
    const float x = position.x + q.x, y = position.y + q.y;
    // Points that fall outside the image are left out of both lists, so a and b stay the same
    // length and the means cover the same points.
    if (x < 0 || y < 0 || x > rows - 1 || y > cols - 1) continue;
    a.push_back(BilinearUint8(image, x, y));
    b.push_back(kravik::matrRow<uint8_t>(templ, static_cast<int>(std::floor(q.x)))[static_cast<int>(std::floor(q.y))]);
  }
  if (a.empty()) return 0;
  double ma = 0, mb = 0;
  for (size_t i = 0; i < a.size(); ++i) ma += a[i], mb += b[i];
  ma /= static_cast<double>(a.size()), mb /= static_cast<double>(b.size());
  double saa = 0, sbb = 0, sab = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    saa += (a[i] - ma) * (a[i] - ma), sbb += (b[i] - mb) * (b[i] - mb), sab += (a[i] - ma) * (b[i] - mb);
  }
  if (saa == 0 || sbb == 0) return 0;
  // The small addend keeps a perfect match, computed as slightly less than 255, from being floored
  // to 254.
  return std::clamp(static_cast<int>(std::floor(255 * sab * sab / (saa * sbb) + 1e-9)), 0, 255);
}

std::vector<TTF2Candidate> CorrelateTemplate(ArrState state, const void* image, const void* templ, const void* mask,
                                             const TRowSpans& spans, int maskedCount,
                                             const std::vector<XYf>* subPoints, float rawThreshold, int level,
                                             const TTF2CorrelationSettings& settings, bool& tooSmall) {
  tooSmall = false;
  if (!IsU8(image) || !IsU8(templ) || !IsU8(mask)) return {};
  const int H = MatrRows(image), W = MatrCols(image), h = MatrRows(templ), w = MatrCols(templ);
  if (h > H || w > W || h == 0 || w == 0) {
    tooSmall = true;
    return {};
  }
  const TScorer scorer(image, templ, mask, spans, maskedCount, settings, level == 1);
  std::vector<TPlacement> cells;
  // A template of h rows fits at H − h + 1 rows: 20 in 100 gives 81. The size test above
  // guarantees at least one placement each way.
  TArrOwner map(state, ScoreBlock(state, scorer, {0, 0}, H - h + 1, W - w + 1, cells));
  if (!map) return {};
  std::vector<TTF2Candidate> out = MapCandidates(state, map.Get(), cells, W - w + 1, rawThreshold, {0, 0}, scorer.N());
  if (level == 1 && subPoints)
    for (TTF2Candidate& c : out) c.SubScore = static_cast<float>(TF2SubImageScore(templ, image, c.Position, *subPoints));
  return out;
}

std::vector<TTF2Candidate> RefineCandidates(ArrState state, const void* image, const void* templ, const void* mask,
                                            const TRowSpans& spans, int maskedCount,
                                            const std::vector<XYf>* subPoints, float rawThreshold, int f,
                                            const std::vector<TTF2Candidate>& coarse,
                                            const TTF2CorrelationSettings& settings) {
  std::vector<TTF2Candidate> out;
  if (!IsU8(image) || !IsU8(templ) || !IsU8(mask)) return out;
  const int H = MatrRows(image), W = MatrCols(image), h = MatrRows(templ), w = MatrCols(templ);
  // One decimated pixel covers f full ones, so f placements to each side are tried: f = 4 gives 9,
  // and a coarse row 10 is searched from 36 to 44.
  const int m = 2 * f + 1;
  const TScorer scorer(image, templ, mask, spans, maskedCount, settings, true);
  for (const TTF2Candidate& p : coarse) {
    // the window of m × m placements plus the template, moved into the image
    int r0 = static_cast<int>(std::nearbyint(f * p.Position.x)) - f;
    int c0 = static_cast<int>(std::nearbyint(f * p.Position.y)) - f;
    const int rows = m + h - 1, cols = m + w - 1;
    if (r0 < 0) r0 = 0;
    if (c0 < 0) c0 = 0;
    // Shifts the window instead of shrinking it, so the map is always m × m: with H = 100, h = 20
    // and f = 4 it needs 28 rows and starts at 72 at the latest.
    if (r0 + rows > H) r0 = H - rows;
    if (c0 + cols > W) c0 = W - cols;
    if (r0 < 0 || c0 < 0) continue;  // the image is smaller than the window
    std::vector<TPlacement> cells;
    TArrOwner map(state, ScoreBlock(state, scorer, {r0, c0}, m, m, cells));
    if (!map) continue;
    std::vector<TTF2Candidate> found = MapCandidates(state, map.Get(), cells, m, rawThreshold, {r0, c0}, scorer.N());
    if (subPoints)
      for (TTF2Candidate& c : found) c.SubScore = static_cast<float>(TF2SubImageScore(templ, image, c.Position, *subPoints));
    // Neighbouring coarse candidates have overlapping windows and can find the same peak; such
    // duplicates are not merged here.
    out.insert(out.end(), found.begin(), found.end());
  }
  return out;
}

}  // namespace zyl
