/*
 * Measures 8-bit grey matrices through integral images and histograms, and uses the histograms to
 * derive thresholds and grey remappings; it also probes and reshapes blobs. In boxes x counts rows
 * and y counts columns, with max exclusive. Integral tables hold inclusive sums and have no
 * leading row or column of zeros, which the corner reads in RectSum depend on. A histogram is
 * cleared first, then its counts are filled, then the statistics are derived from them, because
 * the last step adds to preset fields.
 */
#include "foundation/ImageStats.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <type_traits>
#include <vector>

#include <opencv2/core.hpp>

#include "foundation/ImageStatsKernels.h"
#include "platform/kravik/KravikBlobs.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikInternal.h"

namespace zyl {

namespace {

bool IsGray(const void* image) { return IsMatrixArray(image) && ArrElemType(image) == t::uint8; }

// The box clipped to rows 0 … rows and columns 0 … cols; false when empty.
bool ClipBox(Box2i& b, int rows, int cols) {
  b.min.x = std::max(b.min.x, 0);
  b.min.y = std::max(b.min.y, 0);
  b.max.x = std::min(b.max.x, rows);
  b.max.y = std::min(b.max.y, cols);
  return b.min.x < b.max.x && b.min.y < b.max.y;
}

// Leaves the box as it is, so an integral image refuses an empty or overhanging box where the
// rectangle sums trim it.
bool BoxInside(const Box2i& b, int rows, int cols) {
  return b.min.x >= 0 && b.min.y >= 0 && b.max.x <= rows && b.max.y <= cols && b.min.x < b.max.x &&
         b.min.y < b.max.y;
}

// Shared front of the integral images: checks and the result matrix (`reuse` when it was
// marked with _overwrite and has the type and shape).
void* IntegralFront(ArrState state, const void* image, const Box2i& box, TypeDesc type, const char* routine,
                    void* reuse) {
  if (!detail::checkMatr(state, image, t::uint8, routine)) return nullptr;
  if (!BoxInside(box, MatrRows(image), MatrCols(image)))
    return detail::fail(state, "%s: box (%d,%d)-(%d,%d) not inside the image", routine, box.min.x, box.min.y,
                        box.max.x, box.max.y);
  return detail::resultMatr(state, reuse, type, box.max.x - box.min.x, box.max.y - box.min.y);
}

// Each cell is the running sum of its own row plus the cell above, which already covers the
// earlier rows, so rows must be filled from the top down. The rows 1 2 and 3 4 give the table 1 3
// and 4 10.
void FillIntegralD(const void* image, const Box2i& box, void* out, bool squares) {
  const int rows = box.max.x - box.min.x, cols = box.max.y - box.min.y;
  for (int i = 0; i < rows; ++i) {
    const uint8_t* src = matrRow<uint8_t>(image, box.min.x + i) + box.min.y;
    double* dst = matrRow<double>(out, i);
    const double* up = i > 0 ? matrRow<double>(out, i - 1) : nullptr;
    double run = 0;
    for (int j = 0; j < cols; ++j) {
      const double v = src[j];
      run += squares ? v * v : v;
      dst[j] = up ? run + up[j] : run;
    }
  }
}

// The wrapping 32-bit tables.  On several threads, large tables are built in row bands that
// each start from zero; the bands' last rows then give every band the sum above it.
void FillIntegralInt(const void* image, const Box2i& box, void* out, bool squares) {
  const int rows = box.max.x - box.min.x, cols = box.max.y - box.min.y;
  // The first row of a band is given no row above it. The band thus never reads another band's
  // output, and the bands can be filled at the same time. Rows go in pairs, with a single last row
  // when the count is odd.
  auto band = [&](int r0, int r1) {
    auto src = [&](int i) { return matrRow<uint8_t>(image, box.min.x + i) + box.min.y; };
    int i = r0;
    for (; i + 2 <= r1; i += 2)
      kernels::IntegralRows2(src(i), src(i + 1), i > r0 ? matrRow<uint32_t>(out, i - 1) : nullptr,
                             matrRow<uint32_t>(out, i), matrRow<uint32_t>(out, i + 1), cols, squares);
    for (; i < r1; ++i)
      kernels::IntegralRow(src(i), i > r0 ? matrRow<uint32_t>(out, i - 1) : nullptr, matrRow<uint32_t>(out, i), cols,
                           squares);
  };
  const int threads = cv::getNumThreads();
  // Gives a band at least 64 rows: 1080 rows on 8 threads make 8 bands of 135 rows. Tables under
  // 2^20 cells are filled in one pass, as are those that would get fewer than two bands.
  const int bands = std::min(threads, rows / 64);
  if (threads <= 1 || bands < 2 || static_cast<int64_t>(rows) * cols < (1 << 20)) {
    band(0, rows);
    return;
  }
  // The 64-bit product cannot overflow, and start(bands) is exactly rows, so the bands meet
  // without gaps or overlap.
  auto start = [&](int b) { return static_cast<int>(static_cast<int64_t>(rows) * b / bands); };
  cv::parallel_for_(cv::Range(0, bands), [&](const cv::Range& r) {
    for (int b = r.start; b < r.end; ++b) band(start(b), start(b + 1));
  }, bands);
  // offsets[b]: the full sums of the rows above band b.
  std::vector<uint32_t> offsets(static_cast<size_t>(bands) * cols, 0u);
  // The offset of band b is that of band b - 1 plus the last row of band b - 1. Those last rows
  // must still hold band-local sums here, so this loop has to finish before the pass below adds
  // offsets to them.
  for (int b = 1; b < bands; ++b) {
    uint32_t* o = &offsets[static_cast<size_t>(b) * cols];
    std::memcpy(o, &offsets[static_cast<size_t>(b - 1) * cols], static_cast<size_t>(cols) * 4);
    kernels::AddRow(o, matrRow<uint32_t>(out, start(b) - 1), cols);
  }
  // Band 0 has nothing above it and is already final, so the pass starts at the first row of band
  // 1.
  cv::parallel_for_(cv::Range(start(1), rows), [&](const cv::Range& r) {
    // A range handed out by parallel_for_ need not begin at a band's edge, so the band is searched
    // for from 1 and then advanced along with the rows.
    int b = 1;
    for (int i = r.start; i < r.end; ++i) {
      while (start(b + 1) <= i) ++b;
      kernels::AddRow(matrRow<uint32_t>(out, i), &offsets[static_cast<size_t>(b) * cols], cols);
    }
  }, threads * 2.0);
}

// T and type must describe the same element type: T picks the filling routine, type the storage of
// the result.
template <class T, bool Squares>
void* Integral(ArrState state, const void* image, Box2i box, TypeDesc type, const char* routine, void* reuse) {
  detail::Trace trace(state, routine);
  void* out = IntegralFront(state, image, box, type, routine, reuse);
  if (!out) return out;
  if constexpr (std::is_same_v<T, int32_t>)
    FillIntegralInt(image, box, out, Squares);
  else
    FillIntegralD(image, box, out, Squares);
  return out;
}

// Adds and subtracts up to four corners of the table; a corner in row or column -1 counts as 0. In
// the table 1 3 and 4 10, the cell at row 1, column 1 is 10 - 3 - 4 + 1 = 4. Integer tables are
// combined unsigned, so entries that wrapped cancel out and the result is exact whenever the true
// sum fits in 32 bits.
template <class T>
T RectSum(const void* integral, Box2i box) {
  if (!ClipBox(box, MatrRows(integral), MatrCols(integral))) return 0;
  using Acc = std::conditional_t<std::is_same_v<T, double>, double, uint32_t>;
  const int r1 = box.max.x - 1, c1 = box.max.y - 1, r0 = box.min.x - 1, c0 = box.min.y - 1;
  Acc s = static_cast<Acc>(matrRow<T>(integral, r1)[c1]);
  if (r0 >= 0) s -= static_cast<Acc>(matrRow<T>(integral, r0)[c1]);
  if (c0 >= 0) s -= static_cast<Acc>(matrRow<T>(integral, r1)[c0]);
  if (r0 >= 0 && c0 >= 0) s += static_cast<Acc>(matrRow<T>(integral, r0)[c0]);
  return static_cast<T>(s);
}

void HistogramOfCounts(HistogramInfo& info, int lo, int hi) {
  const int32_t* cnt = info.Counts;
  double sum = 0, sumSq = 0, bandSum = 0, bandSumSq = 0;
  int32_t cum = 0;
  for (int g = 0; g < 256; ++g) {
    const int32_t k = cnt[g];
    cum += k;
    info.Cumulative[g] = cum;
    // Strict comparisons here and for the maximum let the lowest grey value win a tie. Unused
    // values count as well, so MinCount is 0 as soon as one grey value does not occur.
    if (k < info.MinCount) {
      info.MinCount = k;
      info.MinCountValue = g;
    }
    if (k > info.MaxCount) {
      info.MaxCount = k;
      info.Peak = g;
    }
    if (k > 0) {
      if (g < info.MinValue) info.MinValue = g;
      if (g > info.MaxValue) info.MaxValue = g;
      if (g < lo) info.Below += k;
      if (g > hi) info.Above += k;
      sum += static_cast<double>(g) * k;
      sumSq += static_cast<double>(g) * g * k;
      if (g >= lo && g <= hi) {
        bandSum += static_cast<double>(g) * k;
        bandSumSq += static_cast<double>(g) * g * k;
        info.InBand += k;
      }
    }
  }
  info.Total = cum;
  if (info.Total > 0) {
    const double n = info.Total;
    info.Mean = static_cast<float>(sum / n);
    // Computes sqrt(n * sumSq - sum * sum) / n: one pixel of 10 and one of 20 give sqrt(2 * 500 -
    // 900) / 2 = 5. The max keeps a rounding error from putting a negative number under the root.
    info.StdDev = static_cast<float>(std::sqrt(std::max(0.0, n * sumSq - sum * sum)) / n);
  }
  if (info.InBand >= 1) {
    const double n = info.InBand;
    info.BandMean = static_cast<float>(bandSum / n);
    info.BandStdDev = static_cast<float>(std::sqrt(std::max(0.0, n * bandSumSq - bandSum * bandSum)) / n);
  }
}

// The two minima start at the largest integer so that the first candidate replaces them. MinValue
// keeps that number when there are no pixels, while the means and deviations stay 0.
void ClearHistogram(HistogramInfo& info, int lo, int hi) {
  std::memset(&info, 0, sizeof info);
  info.MinCount = std::numeric_limits<int32_t>::max();
  info.MinValue = std::numeric_limits<int32_t>::max();
  info.Lo = lo;
  info.Hi = hi;
}

// Reference gray value of the part first … last (clamped): mean or first peak; `fallback`
// when the part holds no pixels (or, for the peak, when all its counts are 0).
double PartReference(const HistogramInfo& info, int first, int last, bool useMean, int fallback) {
  first = std::max(first, 0);
  last = std::min(last, 255);
  double n = 0, s = 0;
  int peak = fallback, best = 0;
  // An Otsu threshold of 0 makes the lower part end at -1; the loop then does not run and the
  // fallback is returned.
  for (int g = first; g <= last; ++g) {
    const int32_t k = info.Counts[g];
    n += k;
    s += static_cast<double>(g) * k;
    if (k > best) {
      best = k;
      peak = g;
    }
  }
  if (useMean) return n > 0 ? s / n : fallback;
  return peak;
}

}  // namespace

bool RectSumAndSumOfSquares(const void* image, Box2i box, int32_t& sum, int32_t& sumSq) {
  double s = 0, q = 0;
  sum = sumSq = 0;
  if (!RectSumAndSumOfSquaresD(image, box, s, q)) return false;
  // Keeps the low 32 bits, so a sum of 4294967301 comes out as 5. The step through uint64_t is
  // needed because converting a double straight to an integer type too small for it is undefined.
  sum = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(s)));
  sumSq = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(q)));
  return true;
}

bool RectSumAndSumOfSquaresD(const void* image, Box2i box, double& sum, double& sumSq) {
  sum = sumSq = 0;
  if (!IsGray(image)) return false;
  // A box entirely outside the image is a success with both sums 0; false is kept for an image of
  // the wrong kind.
  if (!ClipBox(box, MatrRows(image), MatrCols(image))) return true;
  uint64_t s = 0, q = 0;
  for (int r = box.min.x; r < box.max.x; ++r) {
    const uint8_t* p = matrRow<uint8_t>(image, r);
    // Rows are summed in 32 bits and then added to the 64-bit totals. The sum of squares has room
    // for 66051 pixels of value 255 in one row.
    uint32_t rs = 0, rq = 0;
    for (int c = box.min.y; c < box.max.y; ++c) {
      rs += p[c];
      rq += static_cast<uint32_t>(p[c]) * p[c];
    }
    s += rs;
    q += rq;
  }
  sum = static_cast<double>(s);
  sumSq = static_cast<double>(q);
  return true;
}

void* IntegralImage(ArrState state, const void* image, Box2i box, void* reuse) {
  return Integral<int32_t, false>(state, image, box, t::Int, "IntegralImage", reuse);
}
void* IntegralImageD(ArrState state, const void* image, Box2i box, void* reuse) {
  return Integral<double, false>(state, image, box, t::Double, "IntegralImageD", reuse);
}
void* IntegralImageOfSquares(ArrState state, const void* image, Box2i box, void* reuse) {
  return Integral<int32_t, true>(state, image, box, t::Int, "IntegralImageOfSquares", reuse);
}
void* IntegralImageOfSquaresD(ArrState state, const void* image, Box2i box, void* reuse) {
  return Integral<double, true>(state, image, box, t::Double, "IntegralImageOfSquaresD", reuse);
}

int32_t IntegralRectSum(const void* integral, Box2i box) {
  // The cells are read as raw int32_t, so the element type has to match. A mismatch gives 0, the
  // same answer as for a box outside the table.
  if (!IsMatrixArray(integral) || ArrElemType(integral) != t::Int) return 0;
  return RectSum<int32_t>(integral, box);
}

double IntegralRectSumD(const void* integral, Box2i box) {
  if (!IsMatrixArray(integral) || ArrElemType(integral) != t::Double) return 0;
  return RectSum<double>(integral, box);
}

namespace {

// Gray-value counts of rows [r0, r1), added into `counts`.
void CountRows(const void* image, int r0, int r1, int32_t* counts) {
  const int cols = MatrCols(image);
  // Four partial tables break the store-to-load chain of equal neighbours.
  int32_t part[4][256] = {};
  for (int r = r0; r < r1; ++r) {
    const uint8_t* p = matrRow<uint8_t>(image, r);
    int c = 0;
    for (; c + 4 <= cols; c += 4) {
      ++part[0][p[c]];
      ++part[1][p[c + 1]];
      ++part[2][p[c + 2]];
      ++part[3][p[c + 3]];
    }
    // The last one to three pixels of a row go to the first table; the four tables are added up at
    // the end anyway.
    for (; c < cols; ++c) ++part[0][p[c]];
  }
  for (int g = 0; g < 256; ++g) counts[g] += part[0][g] + part[1][g] + part[2][g] + part[3][g];
}

}  // namespace

bool ComputeHistogram(const void* image, int lo, int hi, HistogramInfo& info) {
  ClearHistogram(info, lo, hi);
  // The histogram is already cleared at this point, so a caller that ignores the false result sees
  // a Total of 0 and empty counts.
  if (!IsGray(image)) return false;
  const int rows = MatrRows(image), cols = MatrCols(image);
  std::fill(std::begin(info.Counts), std::end(info.Counts), 0);
  if (static_cast<int64_t>(rows) * cols >= (1 << 20)) {
    // Large images count in row bands on several threads; integer sums merge exactly.
    std::mutex merge;
    cv::parallel_for_(cv::Range(0, rows), [&](const cv::Range& r) {
      // Each range counts into its own table and takes the lock only to add it in, so threads do
      // not wait for each other per pixel.
      int32_t local[256] = {};
      CountRows(image, r.start, r.end, local);
      std::lock_guard<std::mutex> lock(merge);
      for (int g = 0; g < 256; ++g) info.Counts[g] += local[g];
    }, 8);
  } else {
    CountRows(image, 0, rows, info.Counts);
  }
  HistogramOfCounts(info, lo, hi);
  return true;
}

void HistogramFromCounts(const int32_t* counts, int lo, int hi, HistogramInfo& info) {
  ClearHistogram(info, lo, hi);
  std::copy(counts, counts + 256, info.Counts);
  HistogramOfCounts(info, lo, hi);
}

int HistogramPercentile(const HistogramInfo& info, double percent) {
  percent = std::clamp(percent, 0.0, 100.0);
  // An empty band answers its lower bound and also keeps InBand from being a zero divisor below.
  if (info.InBand < 1) return std::clamp(info.Lo, 0, 255);
  const int lo = info.Lo;
  // Pixels below Lo are taken off the cumulative count, so the percentage refers to the band. With
  // 10 pixels below Lo = 100 and band pixels 100, 100, 120 and 130, 75 percent is first reached at
  // 120, where (13 - 10) / 4 = 0.75.
  const int32_t base = lo < 1 ? 0 : info.Cumulative[std::min(lo - 1, 255)];
  const double want = percent / 100.0;
  for (int g = 0; g < 256; ++g)
    if (static_cast<double>(info.Cumulative[g] - base) / info.InBand >= want) return g;
  return 255;
}

namespace {
// Applies a 256-entry table to a grey image, in row bands on several threads when large.
void ApplyGrayLut(const cv::Mat& src, const cv::Mat& lut, cv::Mat& dst) {
  const uint8_t* table = lut.ptr<uint8_t>(0);
  auto rows = [&](const cv::Range& r) {
    for (int y = r.start; y < r.end; ++y) kernels::ApplyLut(src.ptr<uint8_t>(y), dst.ptr<uint8_t>(y), src.cols, table);
  };
  // Works on the calling thread below 2^18 pixels; above that it asks for stripes of about 16
  // rows. dst must already have the size of src.
  if (static_cast<int64_t>(src.rows) * src.cols >= (1 << 18))
    cv::parallel_for_(cv::Range(0, src.rows), rows, src.rows / 16.0);
  else
    rows(cv::Range(0, src.rows));
}
}  // namespace

void* EqualizeHistogram(ArrState state, const void* image, void* reuse) {
  detail::Trace trace(state, "EqualizeHistogram");
  if (!detail::checkMatr(state, image, t::uint8, "EqualizeHistogram")) return nullptr;
  HistogramInfo info;
  ComputeHistogram(image, 0, 255, info);
  void* out = detail::resultMatr(state, reuse, t::uint8, MatrRows(image), MatrCols(image));
  // Without pixels there is nothing to map, and the scale below would divide by 0.
  if (!out || info.Total == 0) return out;
  // Each grey value maps to its cumulative share of 255: if 500 of 1000 pixels are at or below v,
  // the product is about 127.5 and is cut to 127.
  const float scale = static_cast<float>(255.0 / info.Total);
  cv::Mat lut(1, 256, CV_8U);
  for (int v = 0; v < 256; ++v) {
    // The count times the single factor, in single precision.
    const float product = static_cast<float>(info.Cumulative[v]) * scale;
    const double m = std::trunc(static_cast<double>(product));
    lut.at<uint8_t>(v) = static_cast<uint8_t>(m > 255 ? 255 : m);
  }
  cv::Mat dst = matView(out);
  ApplyGrayLut(matView(image), lut, dst);
  return out;
}

// Looks for the outermost grey values near the peak that are frequent enough and stretches the
// range between them to 4 to 250. The tails are squeezed into 0 to 4 and 250 to 255. With lo = 50
// and hi = 150, value 25 becomes 2, 100 becomes 127 and 200 becomes 252.
void* StretchContrast(ArrState state, const void* image, int grayDistance, float fraction) {
  detail::Trace trace(state, "StretchContrast");
  if (!detail::checkMatr(state, image, t::uint8, "StretchContrast")) return nullptr;
  HistogramInfo info;
  ComputeHistogram(image, 0, 255, info);
  // A count must exceed this number, not just reach it: a peak count of 1000 and a fraction of
  // 0.05 require at least 51 pixels.
  const int64_t threshold = static_cast<int64_t>(std::trunc(static_cast<double>(info.MaxCount) * fraction));
  const int peak = info.Peak;
  int lo = 0, hi = 0;
  for (int g = 0; g < 256; ++g)
    if (info.Counts[g] > threshold && std::abs(peak - g) < grayDistance && peak > 0) {
      lo = g == 0 ? 0 : g - 1;
      break;
    }
  // Also covers a search that found nothing, and keeps lo from being a zero divisor in the first
  // piece.
  if (lo < 4) lo = 4;
  for (int g = 255; g >= 0; --g)
    if (info.Counts[g] > threshold && std::abs(peak - g) < grayDistance) {
      hi = g + 1;
      break;
    }
  if (hi > 250) hi = 250;
  // Equal bounds leave the middle piece empty, so its division by hi - lo is never reached. As lo
  // is at most 254, 255 - hi stays above 0 for the last piece.
  if (hi < lo) hi = lo;
  cv::Mat lut(1, 256, CV_8U);
  for (int v = 0; v < 256; ++v) {
    // The integer product first, then the division: (p - low)·246/(high - low) and kin.
    double m;
    if (v < lo)
      m = static_cast<double>(v * 4) / lo;
    else if (v < hi)
      m = static_cast<double>((v - lo) * 246) / (hi - lo) + 4;
    else
      m = static_cast<double>((v - hi) * 5) / (255 - hi) + 250;
    m = std::trunc(m);
    lut.at<uint8_t>(v) = static_cast<uint8_t>(m >= 255 ? 255 : m < 0 ? 0 : m);
  }
  void* out = NewMatrAlign(state, t::uint8, MatrRows(image), MatrCols(image));
  if (!out) return nullptr;
  cv::Mat dst = matView(out);
  ApplyGrayLut(matView(image), lut, dst);
  return out;
}

int OtsuThresholdOfHistogram(const HistogramInfo& info, bool useMean, float bias) {
  const int lo = 0, hi = 255;
  double n = 0, s = 0;
  for (int g = lo; g <= hi; ++g) {
    n += info.Counts[g];
    s += static_cast<double>(g) * info.Counts[g];
  }
  const double m = n > 0 ? s / n : 0;
  double a = 0, b = n, mu0 = 0, mu1 = m, best = 0;
  int threshold = 0;
  for (int t = lo; t <= hi; ++t) {
    const double k = info.Counts[t];
    // Grey value t moves from the upper class (b, mu1) to the lower one (a, mu0). Both means need
    // the old weights, so a and b change only afterwards. A class with no pixels left gets mean 0
    // instead of a division by 0.
    mu0 = a + k < 1 ? 0 : (a * mu0 + k * t) / (a + k);
    mu1 = b - k < 1 ? 0 : (b * mu1 - k * t) / (b - k);
    a += k;
    b -= k;
    const double score = (mu1 - mu0) * (mu1 - mu0) * a * b;
    // Equal scores keep the lowest value: two pixels of 10 and two of 20 score 400 for each t from
    // 10 to 19, and the threshold is 10.
    if (score > best) {
      best = score;
      threshold = t;
    }
  }
  const double w = std::clamp(static_cast<double>(bias), -1.0, 1.0);
  double value = threshold;
  // A positive bias pulls the threshold toward the reference of the upper part: threshold 100,
  // reference 180 and bias 0.25 give 75 + 45 = 120.
  if (w > 0) {
    const double r = PartReference(info, threshold, hi, useMean, threshold);
    value = (1 - w) * threshold + w * r;
  } else if (w < 0) {
    const double r = PartReference(info, lo, threshold - 1, useMean, threshold);
    // Since w is negative, 1 + w and -w are the two weights: threshold 100, reference 40 and bias
    // -0.5 give 50 + 20 = 70.
    value = (1 + w) * threshold - w * r;
  }
  return std::clamp(static_cast<int>(std::nearbyint(value)), 0, 255);
}

// An image that is not grey leaves the counts at 0, and the result is then 0 for every bias.
int OtsuThreshold(const void* image, bool useMean, float bias) {
  HistogramInfo info;
  ComputeHistogram(image, 0, 255, info);
  return OtsuThresholdOfHistogram(info, useMean, bias);
}

XYi BrightestPixelInBlob(const Blob& blob, const void* image) {
  XYi best{0, 0};
  if (!IsGray(image)) return best;
  const int rows = MatrRows(image), cols = MatrCols(image);
  // Only a pixel above 0 can replace the start value, so a blob lying on black alone gives 0, 0,
  // as an unsuitable image does. Among equally bright pixels the first one met is kept.
  int bright = 0;
  const BlobStrip* first = blob.strips;
  for (const BlobStrip* s = first; s;) {
    for (int k = 0; k < s->count; ++k) {
      // Entry k of a strip describes row s->row + k, from start up to but not including end. Rows
      // and columns outside the image are left out.
      const int row = s->row + k;
      if (row < 0 || row >= rows) continue;
      const uint8_t* p = matrRow<uint8_t>(image, row);
      const int c1 = std::min(s->runs[k].end, cols);
      for (int c = std::max(s->runs[k].start, 0); c < c1; ++c)
        if (p[c] > bright) {
          bright = p[c];
          best = XYi{row, c};
        }
    }
    s = s->next;
    // The strip list may be a ring or end in null; the walk stops in either case.
    if (s == first) break;
  }
  return best;
}

// Counts beyond this are clipped: each step walks the whole set.
constexpr int kMaxMorphologyCount = 1000;

// Runs a command string over a blob set: "E2D" erodes with count 2, then dilates with count 1.
// Each executed step deletes the set it started from, including the one passed in, so the caller
// must go on with the returned set only. The loop also ends once a set is null or empty.
void* ApplyBlobMorphology(ArrState state, void* blobs, const std::string& commands, int connectivity,
                          kravik::BlobSpace* blobSpace) {
  const std::string text = commands + "Q";
  size_t i = 0;
  void* current = blobs;
  while (current && IsVectorArray(current) && VecLength(current) > 0 && i < text.size()) {
    const char c = text[i++];
    if (c == 'Q' || c == 'q') break;
    const bool dilate = c == 'D' || c == 'd';
    // Other characters, such as spaces or stray digits, are skipped.
    if (!dilate && c != 'E' && c != 'e') continue;
    int n = 0;
    bool digits = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      digits = true;
      // Limiting after each digit keeps n * 10 small, so a long run of digits cannot overflow.
      n = std::min(n * 10 + (text[i] - '0'), kMaxMorphologyCount);
      ++i;
    }
    if (!digits) n = 1;
    // A count of 0, as in "D0", leaves the current set in place and undeleted.
    if (n == 0) continue;
    void* next = dilate ? kravik::_dilateBlobs(state, current, n, connectivity, blobSpace)
                        : kravik::_erodeBlobs(state, current, n, connectivity, blobSpace);
    // The old set may go only now, because the new one was computed from it.
    kravik::_deleteBlobs(state, current);
    current = next;
  }
  return current;
}

}  // namespace zyl
