// Template correlation: the single-position score and the score map.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "foundation/ImageStats.h"
#include "foundation/ImageStatsKernels.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikInternal.h"

namespace zyl {

namespace {

bool IsGray(const void* image) { return IsMatrixArray(image) && ArrElemType(image) == t::uint8; }

// Σ image·template over the window at pos (the window inside the image).
int64_t CrossSumAt(const void* image, int r, int c, const void* templ, int tr, int tc) {
  uint64_t s = 0;
  for (int i = 0; i < tr; ++i)
    s += kernels::DotU8(matrRow<uint8_t>(image, r + i) + c, matrRow<uint8_t>(templ, i), tc);
  return static_cast<int64_t>(s);
}

// Σ image·template over the window; false when the window leaves the image.
bool CrossSum(const void* image, XYi pos, const void* templ, int64_t& sxy, int64_t& n) {
  if (!IsGray(image) || !IsGray(templ)) return false;
  const int tr = MatrRows(templ), tc = MatrCols(templ);
  if (tr <= 0 || tc <= 0 || pos.x < 0 || pos.y < 0 || static_cast<int64_t>(pos.x) + tr > MatrRows(image) ||
      static_cast<int64_t>(pos.y) + tc > MatrCols(image))
    return false;
  sxy = CrossSumAt(image, pos.x, pos.y, templ, tr, tc);
  n = static_cast<int64_t>(tr) * tc;
  return true;
}

using kernels::ScoreDenominator;
using kernels::ScoreOfU;

// The score of TemplateCorrelation from its sums; one expression for the single position and
// the map so both give the same numbers.
int32_t ScoreOf(int64_t n, int64_t sxy, float templateSum, float templateSumSq, int32_t windowSum,
                int32_t windowSumSq) {
  const double u = static_cast<double>(n) * static_cast<double>(sxy) - static_cast<double>(windowSum) * templateSum;
  return ScoreOfU(u, ScoreDenominator(n, templateSum, templateSumSq, windowSum, windowSumSq));
}

// Up to this many template pixels a window's cross sum stays below 2^32 (255 * 255 * n).
constexpr int64_t kMaxRowCrossPixels = 66051;

// Window sums and sums of squares (wrapping 32 bits, as the "int" integral images give them)
// of the windows of consecutive output rows, from running column sums.
class WindowSums {
 public:
  WindowSums(const void* image, int tr, int tc, int firstRow)
      : image_(image), tr_(tr), tc_(tc), cols_(MatrCols(image)), row_(firstRow),
        colS_(static_cast<size_t>(cols_), 0u), colQ_(static_cast<size_t>(cols_), 0u),
        diffS_(static_cast<size_t>(cols_) + 1), diffQ_(static_cast<size_t>(cols_) + 1) {
    for (int i = 0; i < tr; ++i)
      kernels::UpdateColumnSums(colS_.data(), colQ_.data(), matrRow<uint8_t>(image, firstRow + i), nullptr, cols_);
  }

  // Sums of the windows of output row r (r at or after the previous call's row).
  void Row(int r, uint32_t* s, uint32_t* q) {
    for (; row_ < r; ++row_)
      kernels::UpdateColumnSums(colS_.data(), colQ_.data(), matrRow<uint8_t>(image_, row_ + tr_),
                                matrRow<uint8_t>(image_, row_), cols_);
    uint32_t rs = 0, rq = 0;
    for (int c = 0; c < tc_; ++c) {
      rs += colS_[static_cast<size_t>(c)];
      rq += colQ_[static_cast<size_t>(c)];
    }
    // Each next window adds a column and drops one: prefix sums of those differences.
    const int nc = cols_ - tc_ + 1;
    const uint32_t* cs = colS_.data();
    const uint32_t* cq = colQ_.data();
    uint32_t* ds = diffS_.data();
    uint32_t* dq = diffQ_.data();
    for (int c = 1; c < nc; ++c) {
      ds[c] = cs[c + tc_ - 1] - cs[c - 1];
      dq[c] = cq[c + tc_ - 1] - cq[c - 1];
    }
    s[0] = rs;
    q[0] = rq;
    kernels::PrefixSumU32(ds + 1, s + 1, nc - 1, rs);
    kernels::PrefixSumU32(dq + 1, q + 1, nc - 1, rq);
  }

 private:
  const void* image_;
  int tr_, tc_, cols_, row_;
  std::vector<uint32_t> colS_, colQ_, diffS_, diffQ_;
};

// Row bands for cv::parallel_for_: about two per thread, none shorter than minRows.
double Stripes(int rows, int minRows) {
  const int threads = std::max(1, cv::getNumThreads());
  if (threads == 1) return 1;
  return std::clamp(rows / std::max(1, minRows), 1, 2 * threads);
}

// Bound on |computed − exact| of one frequency-domain cross sum, per unit of the template's
// norm times the largest window norm (measured below 2e-8 on noise, binary and smooth
// images; fifty times that).
constexpr double kDftRelativeError = 1e-6;

// Σ (image − 128)·templ over every window of an 8-bit band, as float: the band cut into tiles
// whose padded spectra are multiplied by the template's.  The tile size is picked from
// OpenCV's fast transform lengths by a cost estimate; tiles no larger than 1024 stay in cache,
// and their overlap (template size − 1) is weighed against their count.
class TiledCrossCorrelation {
 public:
  TiledCrossCorrelation(const cv::Mat& templ, int outRows, int outCols) : tr_(templ.rows), tc_(templ.cols) {
    double best = -1;
    for (int h : Lengths(tr_, outRows))
      for (int w : Lengths(tc_, outCols)) {
        const double c = Cost(h, w, outRows, outCols);
        if (best < 0 || c < best) best = c, dh_ = h, dw_ = w;
      }
    cv::Mat pad = cv::Mat::zeros(dh_, dw_, CV_32F);
    templ.copyTo(pad(cv::Rect(0, 0, tc_, tr_)));
    cv::dft(pad, spectrum_, 0, tr_);
  }

  // Output rows of one strip of tiles: the windows of band rows from `first`, as many as a tile
  // holds (fewer at the end).
  int StripRows() const { return dh_ - tr_ + 1; }

  // res (rows × cols of those windows) receives the sums of the strip starting at `first`.
  void Strip(const cv::Mat& band, int first, cv::Mat& res) {
    const int nr = band.rows - tr_ + 1, nc = band.cols - tc_ + 1;
    const int bh = StripRows(), bw = dw_ - tc_ + 1;
    const int oh = std::min(bh, nr - first);
    res.create(oh, nc, CV_32F);
    // contents past a partial tile reach no kept output (no wrap-around), but must be finite
    if (buf_.empty()) buf_ = cv::Mat::zeros(dh_, dw_, CV_32F);
    const int ih = oh + tr_ - 1;
    for (int x = 0; x < nc; x += bw) {
      const int ow = std::min(bw, nc - x), iw = ow + tc_ - 1;
      band(cv::Rect(x, first, iw, ih)).convertTo(buf_(cv::Rect(0, 0, iw, ih)), CV_32F, 1.0, -128.0);
      cv::dft(buf_, spec_, 0, ih);
      cv::mulSpectrums(spec_, spectrum_, spec_, 0, true);
      cv::dft(spec_, out_, cv::DFT_INVERSE | cv::DFT_SCALE | cv::DFT_REAL_OUTPUT, oh);
      out_(cv::Rect(0, 0, ow, oh)).copyTo(res(cv::Rect(x, 0, ow, oh)));
    }
  }

 private:
  static constexpr int kMaxLength = 1024;

  // Fast lengths from twice the template (or the whole extent, if shorter) up to kMaxLength
  // (or that first one, for a larger template), none past the whole extent.  Multiples of 32
  // only (besides the whole extent): lengths of mostly odd factors (729, 720, 750) transform
  // far slower than the operation count says.
  static std::vector<int> Lengths(int t, int out) {
    std::vector<int> v;
    const int whole = cv::getOptimalDFTSize(out + t - 1);
    const int first = cv::getOptimalDFTSize(std::min(2 * t, out + t - 1));
    for (int k = first; k <= std::max(kMaxLength, first); k = cv::getOptimalDFTSize(k + 1)) {
      if (k % 32 == 0 || k >= whole) v.push_back(k);
      if (k >= whole) break;
    }
    if (v.empty()) v.push_back(first);
    return v;
  }
  double Cost(int h, int w, int outRows, int outCols) const {
    const double tiles = std::ceil(static_cast<double>(outRows) / (h - tr_ + 1)) *
                         std::ceil(static_cast<double>(outCols) / (w - tc_ + 1));
    const double area = static_cast<double>(h) * w;
    return tiles * area * std::log2(area);
  }

  int tr_, tc_, dh_ = 0, dw_ = 0;
  cv::Mat spectrum_, buf_, spec_, out_;
};

}  // namespace

int32_t TemplateCorrelation(const void* image, XYi position, const void* templ, float templateSum,
                            float templateSumSq, int32_t windowSum, int32_t windowSumSq) {
  int64_t sxy = 0, n = 0;
  if (!CrossSum(image, position, templ, sxy, n)) return 0;
  return ScoreOf(n, sxy, templateSum, templateSumSq, windowSum, windowSumSq);
}

int32_t TemplateCorrelationD(const void* image, XYi position, const void* templ, double templateSum,
                             double templateSumSq, double windowSum, double windowSumSq) {
  int64_t sxy = 0, n = 0;
  if (!CrossSum(image, position, templ, sxy, n)) return 0;
  const double nd = static_cast<double>(n);
  double u = nd * static_cast<double>(sxy) - windowSum * templateSum;
  if (u < 0) u = 0;
  const double d = (nd * windowSumSq - windowSum * windowSum) * (nd * templateSumSq - templateSum * templateSum);
  if (d == 0) return 0;
  return static_cast<int32_t>(std::nearbyint(u * (u * 255.0) / d));
}

void* TemplateCorrelationMap(ArrState state, const void* image, const void* templ, int exactFrom) {
  const char* routine = "TemplateCorrelationMap";
  detail::Trace trace(state, routine);
  if (!detail::checkMatr(state, image, t::uint8, routine) || !detail::checkMatr(state, templ, t::uint8, routine))
    return nullptr;
  const int rows = MatrRows(image), cols = MatrCols(image), tr = MatrRows(templ), tc = MatrCols(templ);
  if (tr <= 0 || tc <= 0 || tr > rows || tc > cols)
    return detail::fail(state, "%s: template %d x %d does not fit the image %d x %d", routine, tr, tc, rows, cols);
  const int nr = rows - tr + 1, nc = cols - tc + 1;
  const int64_t n = static_cast<int64_t>(tr) * tc;
  int32_t ts = 0, tq = 0;
  RectSumAndSumOfSquares(templ, MatrBox(templ), ts, tq);
  const float tsf = static_cast<float>(ts), tqf = static_cast<float>(tq);
  void* out = NewMatrAlign(state, t::Int, nr, nc);
  if (!out) return nullptr;
  const kernels::ScoreParams params{n, tsf, tqf};

  // Direct sums cost n per position; the frequency domain about a thousand per image pixel.
  const bool rowSums = n <= kMaxRowCrossPixels;
  const double direct = static_cast<double>(nr) * nc * static_cast<double>(n);
  const bool frequency = exactFrom > 0 && n > 1024 && n < 8000000 &&
                         (!rowSums || direct > 1100.0 * static_cast<double>(rows) * cols);

  std::vector<uint8_t> tpix(static_cast<size_t>(n));
  for (int i = 0; i < tr; ++i) std::memcpy(&tpix[static_cast<size_t>(i) * tc], matrRow<uint8_t>(templ, i), tc);

  if (!frequency) {
    const int np = (tc + 1) / 2;
    std::vector<uint32_t> pairs(static_cast<size_t>(tr) * np);
    for (int i = 0; i < tr; ++i)
      for (int q = 0; q < np; ++q) {
        const uint8_t* t = &tpix[static_cast<size_t>(i) * tc + 2 * q];
        pairs[static_cast<size_t>(i) * np + q] = t[0] | (2 * q + 1 < tc ? uint32_t(t[1]) << 16 : 0u);
      }
    cv::parallel_for_(cv::Range(0, nr), [&](const cv::Range& band) {
      std::vector<uint32_t> acc(static_cast<size_t>(nc)), s(static_cast<size_t>(nc)), q(static_cast<size_t>(nc));
      std::vector<const uint8_t*> rowp(static_cast<size_t>(tr));
      WindowSums sums(image, tr, tc, band.start);
      for (int r = band.start; r < band.end; ++r) {
        for (int i = 0; i < tr; ++i) rowp[static_cast<size_t>(i)] = matrRow<uint8_t>(image, r + i);
        if (rowSums) kernels::CrossSumRow(rowp.data(), tr, tc, tpix.data(), pairs.data(), acc.data(), nc);
        sums.Row(r, s.data(), q.data());
        int32_t* dst = matrRow<int32_t>(out, r);
        if (rowSums) {
          kernels::ScoreRowExact(params, acc.data(), s.data(), q.data(), dst, nc);
          continue;
        }
        for (int c = 0; c < nc; ++c)
          dst[c] = ScoreOf(n, CrossSumAt(image, r, c, templ, tr, tc), tsf, tqf,
                           static_cast<int32_t>(s[static_cast<size_t>(c)]),
                           static_cast<int32_t>(q[static_cast<size_t>(c)]));
      }
    }, Stripes(nr, std::max(16, tr)));
    return out;
  }

  // Frequency domain: the image less 128 against the template less its mean (rounded to
  // 1/256 so every value stays exact in 32 bits); positions whose rounding the error could
  // change by more than one, and positions near or above exactFrom, are summed again exactly.
  const double m = std::nearbyint(static_cast<double>(tsf) / static_cast<double>(n) * 256.0) / 256.0;
  cv::Mat tf(tr, tc, CV_32F);
  double normT = 0;
  for (int i = 0; i < tr; ++i)
    for (int j = 0; j < tc; ++j) {
      const double v = tpix[static_cast<size_t>(i) * tc + j] - m;
      tf.at<float>(i, j) = static_cast<float>(v);
      normT += v * v;
    }
  normT = std::sqrt(normT);
  const double nd = static_cast<double>(n);
  const double eU = nd * kDftRelativeError * normT * 128.0 * std::sqrt(nd);
  const double uConst = 128.0 * nd * (static_cast<double>(ts) - nd * m);
  const double uPerSum = nd * m - static_cast<double>(tsf);
  const cv::Mat img = matView(image);
  cv::parallel_for_(cv::Range(0, nr), [&](const cv::Range& band) {
    // one strip of tiles at a time, scored while it is in cache
    const cv::Mat rows = img.rowRange(band.start, band.end + tr - 1);
    TiledCrossCorrelation cross(tf, band.end - band.start, nc);
    cv::Mat res;
    int stripFirst = band.start, stripEnd = band.start;
    std::vector<uint32_t> s(static_cast<size_t>(nc)), q(static_cast<size_t>(nc));
    std::vector<int> recheck(static_cast<size_t>(nc));
    WindowSums sums(image, tr, tc, band.start);
    for (int r = band.start; r < band.end; ++r) {
      if (r == stripEnd) {
        stripFirst = r;
        cross.Strip(rows, r - band.start, res);
        stripEnd = r + res.rows;
      }
      sums.Row(r, s.data(), q.data());
      int32_t* dst = matrRow<int32_t>(out, r);
      const int k = kernels::ScoreRowApprox(params, res.ptr<float>(r - stripFirst), uPerSum, uConst, eU, exactFrom,
                                            s.data(), q.data(), dst, nc, recheck.data());
      for (int i = 0; i < k; ++i) {
        const int c = recheck[static_cast<size_t>(i)];
        dst[c] = ScoreOf(n, CrossSumAt(image, r, c, templ, tr, tc), tsf, tqf,
                         static_cast<int32_t>(s[static_cast<size_t>(c)]),
                         static_cast<int32_t>(q[static_cast<size_t>(c)]));
      }
    }
  }, Stripes(nr, std::max(64, 2 * tr)));
  return out;
}

}  // namespace zyl
