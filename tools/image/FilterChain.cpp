/*
 * Runs an 8-bit grey matrix through a configurable sequence of stages, each named by one letter of
 * an order string. RunFilterChain looks up the switch of each letter, and a stage that is on reads
 * the current matrix and answers a new one, or the same pointer when it has nothing to do. That
 * pointer identity decides which intermediate results are freed, so a stage must leave its input
 * unchanged and otherwise return a matrix of its own. The stages share routines for percentiles,
 * plane fitting, smoothing and gradients, and report failures as EFilterChainError.
 */
#include "tools/image/FilterChain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <exception>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "foundation/ArrBinding.h"
#include "foundation/ImageStats.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikSampling.h"
#include "platform/kravik/KravikTypes.h"
#include "platform/opencvwrap/OpenCvWrap.h"

namespace zyl {

// The letters are the keys used by StageSwitch and by the switch in RunFilterChain, so a new stage
// needs an entry in all three places and in NormalizeFilterOrder. FilterStageLetter compares
// captions exactly, so a changed caption no longer finds its letter from the old text.
const TFilterStageInfo FilterStages[FilterStageCount] = {
    {'T', "Trend removal"},          {'M', "Median filter"},       {'F', "FIR filter"},
    {'L', "Lowpass/highpass filter"}, {'S', "Sobel filter"},        {'C', "Contrast adjustment"},
    {'A', "Canny filter"},            {'2', "Median filter (fast)"}, {'E', "Contrast stretch auto"}};

const char* FilterStageCaption(char letter) {
  for (const TFilterStageInfo& s : FilterStages)
    if (s.Letter == letter) return s.Caption;
  return nullptr;
}

char FilterStageLetter(const std::string& caption) {
  for (const TFilterStageInfo& s : FilterStages)
    if (caption == s.Caption) return s.Letter;
  return 0;
}

// Brings an order string to nine letters by appending the stages that shorter strings lack:
// "TMFLSC" becomes "TMFLSCA2E". At most one append applies, since each one gives nine letters. Any
// other length is replaced by the default order; the letters themselves are not checked here.
std::string NormalizeFilterOrder(std::string order) {
  if (order.size() == 6) order += "A2E";
  if (order.size() == 7) order += "2E";
  if (order.size() == 8) order += "E";
  if (order.size() != 9) order = DefaultFilterOrder;
  return order;
}

// Maps a stage letter to the address of its flag inside these settings, so callers can read or set
// it. The pointer lives as long as the settings object; an unknown letter gives null, which
// RunFilterChain treats as a stage to skip.
bool* TFilterChainSettings::StageSwitch(char letter) {
  switch (letter) {
    case 'T': return &RemoveTrend;
    case 'M': return &MedianActive;
    case 'F': return &FIRActive;
    case 'L': return &FilterActive;
    case 'S': return &SobelActive;
    case 'C': return &ContrastActive;
    case 'A': return &CannyActive;
    case '2': return &Median2Active;
    case 'E': return &StretchActive;
    default: return nullptr;
  }
}

const bool* TFilterChainSettings::StageSwitch(char letter) const {
  // The cast is harmless because the other overload only takes an address and writes nothing, and
  // the result is const again.
  return const_cast<TFilterChainSettings*>(this)->StageSwitch(letter);
}

namespace {

using kravik::ArrState;

// Rounded to nearest, halves to even, then clamped to 0 … 255; not-a-number gives 0.
inline uint8_t RoundClamp(float v) {
  // The negated test also catches not-a-number, for which every comparison is false; v <= 0 would
  // let it reach the cast, where the conversion is undefined.
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return static_cast<uint8_t>(std::nearbyint(v));
}

void* NewU8(ArrState state, int rows, int cols) {
  void* m = kravik::_newMatrAlign(state, kravik::t::uint8, rows, cols, 0);
  if (!m) throw EFilterChainError(kravik::_errStr(state) ? kravik::_errStr(state) : "Out of memory");
  return m;
}

void CheckU8(const void* m) {
  if (!kravik::isMatr(m) || kravik::arrType(m) != kravik::t::uint8) throw EFilterChainError("Invalid image format");
}

// A 256-entry table applied to every pixel into a new matrix.
void* ApplyTable(ArrState state, const void* m, const std::array<uint8_t, 256>& table) {
  void* out = NewU8(state, kravik::arrRows(m), kravik::arrCols(m));
  // cv::Mat has no constructor for const data, hence the cast; LUT only reads the table. The
  // destination view already has the right size and type, so OpenCV writes into the new matrix
  // instead of allocating its own.
  const cv::Mat lut(1, 256, CV_8U, const_cast<uint8_t*>(table.data()));
  cv::Mat dst = kravik::matView(out);
  cv::LUT(kravik::matView(m), lut, dst);
  return out;
}

// Rows 0 … r0 − 1 and r1 + 1 … end repeat rows r0 and r1, then columns 0 … c0 − 1 and
// c1 + 1 … end repeat columns c0 and c1 (the computed area is rows r0 … r1, columns c0 … c1).
template <class T>
void RepeatBorder(void* m, int r0, int r1, int c0, int c1) {
  const int rows = kravik::arrRows(m), cols = kravik::arrCols(m);
  const size_t span = static_cast<size_t>(c1 - c0 + 1) * sizeof(T);
  for (int i = 0; i < r0; ++i) std::memcpy(kravik::matrRow<T>(m, i) + c0, kravik::matrRow<T>(m, r0) + c0, span);
  for (int i = r1 + 1; i < rows; ++i)
    std::memcpy(kravik::matrRow<T>(m, i) + c0, kravik::matrRow<T>(m, r1) + c0, span);
  // Columns come after rows and run over all rows, which fills the corners: with r0 = c0 = 1,
  // pixel (0, 0) takes (0, 1), which was itself copied from (1, 1). The computed area must hold at
  // least one row and one column.
  for (int i = 0; i < rows; ++i) {
    T* row = kravik::matrRow<T>(m, i);
    for (int j = 0; j < c0; ++j) row[j] = row[c0];
    for (int j = c1 + 1; j < cols; ++j) row[j] = row[c1];
  }
}

// Integer division by zero is undefined in C++, so a zero count from the settings is turned into
// an error the caller can catch.
int DivOrThrow(int a, int b) {
  if (b == 0) throw EFilterChainError("Division by zero");
  return a / b;
}

}  // namespace

// ---- routines -----------------------------------------------------------------------------

void* PercentileFilterMatr(ArrState state, const void* m, int halfRows, int halfCols, int percentile) {
  CheckU8(m);
  const int rows = kravik::arrRows(m), cols = kravik::arrCols(m);
  void* out = NewU8(state, rows, cols);
  // Must come before the row and column clamps below, whose upper bound would be −1 for an empty
  // matrix.
  if (rows == 0 || cols == 0) return out;
  halfRows = std::max(0, halfRows);
  halfCols = std::max(0, halfCols);
  percentile = std::clamp(percentile, 0, 100);
  // the same ranks by OpenCV where it has them (border repeated there too)
  const cv::Mat src = kravik::matView(m);
  cv::Mat dst = kravik::matView(out);
  if (halfRows == 0 && halfCols == 0) {
    src.copyTo(dst);
    return out;
  }
  // Percentile 0 is the window minimum, which is an erosion with a full rectangle, and 100 is the
  // maximum, a dilation. The structuring element takes its size as width first, so columns precede
  // rows.
  if (percentile == 0 || percentile == 100) {
    const cv::Mat box = cv::getStructuringElement(cv::MORPH_RECT, {2 * halfCols + 1, 2 * halfRows + 1});
    if (percentile == 0) cv::erode(src, dst, box, {-1, -1}, 1, cv::BORDER_REPLICATE);
    else cv::dilate(src, dst, box, {-1, -1}, 1, cv::BORDER_REPLICATE);
    return out;
  }
  // medianBlur handles only square windows, so a window with unequal half sizes, or one larger
  // than the image, falls through to the histogram.
  if (percentile == 50 && halfRows == halfCols && rows > 2 * halfRows && cols > 2 * halfCols) {
    cv::medianBlur(src, dst, 2 * halfRows + 1);
    return out;
  }
  const int wr = 2 * halfRows + 1, wc = 2 * halfCols + 1;
  // For a 3 × 3 window n is 9: percentile 50 gives rank 4, the fifth smallest value, and
  // percentile 10 gives lround(0.8) = 1, the second smallest.
  const int n = wr * wc;
  // the rank (0-based) of the percentile among the window's n sorted values
  const int rank = static_cast<int>(std::lround(static_cast<double>(n - 1) * percentile / 100.0));
  auto rowAt = [&](int i) { return kravik::matrRow<uint8_t>(m, std::clamp(i, 0, rows - 1)); };
  std::vector<const uint8_t*> band(static_cast<size_t>(wr));
  for (int i = 0; i < rows; ++i) {
    for (int k = 0; k < wr; ++k) band[static_cast<size_t>(k)] = rowAt(i - halfRows + k);
    // two-level histogram of the window: 16 coarse bins of 16 greys
    int fine[256] = {};
    int coarse[16] = {};
    auto add = [&](int col, int d) {
      // Clamping makes an edge column count once for every window position beyond the border.
      // Adding and removing use the same clamp, so the counts stay balanced and the window always
      // holds exactly n values.
      col = std::clamp(col, 0, cols - 1);
      for (const uint8_t* r : band) {
        fine[r[col]] += d;
        coarse[r[col] >> 4] += d;
      }
    };
    for (int j = -halfCols; j <= halfCols; ++j) add(j, 1);
    uint8_t* o = kravik::matrRow<uint8_t>(out, i);
    for (int j = 0; j < cols; ++j) {
      if (j > 0) {
        add(j - halfCols - 1, -1);
        add(j + halfCols, 1);
      }
      // First skips whole bins of 16 greys, then single greys inside the bin found. With rank 4,
      // coarse[0] = 3 and coarse[1] = 6, b stops at 1 with seen = 3, and the fine search starts at
      // grey 16. Both loops end without a bounds check because the counts sum to n, which is above
      // rank.
      int seen = 0, b = 0;
      while (seen + coarse[b] <= rank) seen += coarse[b++];
      int g = b << 4;
      while (seen + fine[g] <= rank) seen += fine[g++];
      o[j] = static_cast<uint8_t>(g);
    }
  }
  return out;
}

// Least-squares plane by perpendicular distance: the normal is the eigenvector of the points'
// scatter matrix with the smallest eigenvalue, and w places the plane through their centroid, so
// x·X + y·Y + z·Z + w = 0. The sign of the normal is arbitrary. On false, plane is left as it was.
bool FitPlane(const std::vector<XYZf>& points, XYZWf& plane) {
  if (points.size() < 3) return false;
  double cx = 0, cy = 0, cz = 0;
  for (const XYZf& p : points) cx += p.x, cy += p.y, cz += p.z;
  const double n = static_cast<double>(points.size());
  cx /= n, cy /= n, cz /= n;
  cv::Matx33d cov = cv::Matx33d::zeros();
  for (const XYZf& p : points) {
    const cv::Vec3d d(p.x - cx, p.y - cy, p.z - cz);
    cov += d * d.t();
  }
  cv::Mat values, vectors;
  cv::eigen(cv::Mat(cov), values, vectors);  // descending
  // points on one line leave two eigenvalues at zero
  if (values.at<double>(1) <= 1e-12 * std::max(1.0, values.at<double>(0))) return false;
  const double a = vectors.at<double>(2, 0), b = vectors.at<double>(2, 1), c = vectors.at<double>(2, 2);
  plane = {static_cast<float>(a), static_cast<float>(b), static_cast<float>(c),
           static_cast<float>(-(a * cx + b * cy + c * cz))};
  return true;
}

// Applies count passes of a box sum of length base, then a difference over diff, along rows (x)
// and then columns (y). The result is not normalized: the caller divides by Gain and shifts by
// Offset. False means no position has its whole window; then nothing is allocated and out is
// untouched.
bool SmoothDiffMatr(ArrState state, const void* m, XYi base, XYi count, XYi diff, TSmoothDiffResult& out) {
  CheckU8(m);
  const int rows = kravik::arrRows(m), cols = kravik::arrCols(m);
  const int bx = std::max(1, base.x), by = std::max(1, base.y);
  const int cx = std::max(0, count.x), cy = std::max(0, count.y);
  const int dx = std::max(0, diff.x), dy = std::max(0, diff.y);
  // Each pass costs base − 1 samples and the difference costs diff: 100 rows with base 5, count 2
  // and diff 3 leave 100 − 8 − 3 = 89. A positive result also ensures that every pass below still
  // has at least one full window.
  const int vr = rows - cx * (bx - 1) - dx, vc = cols - cy * (by - 1) - dy;
  if (vr <= 0 || vc <= 0) return false;
  std::vector<int64_t> a(static_cast<size_t>(rows) * static_cast<size_t>(cols));
  for (int i = 0; i < rows; ++i) {
    const uint8_t* r = kravik::matrRow<uint8_t>(m, i);
    for (int j = 0; j < cols; ++j) a[static_cast<size_t>(i) * static_cast<size_t>(cols) + static_cast<size_t>(j)] = r[j];
  }
  auto at = [&](int i, int j) -> int64_t& { return a[static_cast<size_t>(i) * static_cast<size_t>(cols) + static_cast<size_t>(j)]; };
  int h = rows, w = cols;
  std::vector<int64_t> line;
  // along the rows (x): sums over bx samples, cx times, then the difference over dx
  for (int p = 0; p < cx; ++p) {
    for (int j = 0; j < w; ++j) {
      int64_t s = 0;
      for (int k = 0; k < bx; ++k) s += at(k, j);
      for (int i = 0; i + bx <= h; ++i) {
        // The running sum works in place: sample i is saved before it is overwritten, and sample i
        // + bx has not been reached yet. At the last position there is no following sample, so 0
        // stands in and the sum is not used again.
        const int64_t next = i + bx < h ? at(i + bx, j) : 0;
        const int64_t first = at(i, j);
        at(i, j) = s;
        s += next - first;
      }
    }
    h -= bx - 1;
  }
  if (dx > 0) {
    // Ascending order is required, because sample i + dx must still hold its smoothed value when
    // it is read.
    for (int i = 0; i + dx < h; ++i)
      for (int j = 0; j < w; ++j) at(i, j) = at(i + dx, j) - at(i, j);
    h -= dx;
  }
  for (int p = 0; p < cy; ++p) {
    for (int i = 0; i < h; ++i) {
      int64_t s = 0;
      for (int k = 0; k < by; ++k) s += at(i, k);
      for (int j = 0; j + by <= w; ++j) {
        const int64_t next = j + by < w ? at(i, j + by) : 0;
        const int64_t first = at(i, j);
        at(i, j) = s;
        s += next - first;
      }
    }
    w -= by - 1;
  }
  if (dy > 0) {
    for (int i = 0; i < h; ++i)
      for (int j = 0; j + dy < w; ++j) at(i, j) = at(i, j + dy) - at(i, j);
    w -= dy;
  }
  void* r = kravik::_newMatrAlign(state, kravik::t::int32, rows, cols, 0);
  if (!r) throw EFilterChainError("Out of memory");
  kravik::_setArr(state, r, 0);
  for (int i = 0; i < h; ++i) {
    int32_t* o = kravik::matrRow<int32_t>(r, i);
    for (int j = 0; j < w; ++j)
      o[j] = static_cast<int32_t>(std::clamp<int64_t>(at(i, j), INT32_MIN, INT32_MAX));
  }
  // The results sit in the top left corner of a full-size matrix and the remainder is zero. Offset
  // is the distance from there to the window centre: base 5, count 2 and diff 3 give 4 + 1.5 = 5.5
  // rows. Their share of Gain is 5² · 3 = 75, which turns the sum into a mean slope per pixel.
  out.Matrix = r;
  out.Valid = {h, w};
  out.Offset = {cx * (bx - 1) / 2.0f + dx / 2.0f, cy * (by - 1) / 2.0f + dy / 2.0f};
  out.Gain = static_cast<float>(std::pow(static_cast<double>(bx), cx) * std::pow(static_cast<double>(by), cy) *
                                (dx > 0 ? dx : 1) * (dy > 0 ? dy : 1));
  return true;
}

// Both results are two rows and two columns smaller than the input, so element (i, j) belongs to
// input pixel (i + 1, j + 1). The caller frees both matrices.
void FastGradMatr(ArrState state, const void* m, void*& magnitude, void*& direction) {
  CheckU8(m);
  const int rows = kravik::arrRows(m), cols = kravik::arrCols(m);
  magnitude = direction = nullptr;
  if (rows < 3 || cols < 3) throw EFilterChainError("Image too small for the gradient");
  const cv::Mat src = kravik::matView(m);
  cv::Mat gx, gy;
  cv::Sobel(src, gx, CV_16S, 1, 0, 3, 1, 0, cv::BORDER_REPLICATE);  // along columns
  cv::Sobel(src, gy, CV_16S, 0, 1, 3, 1, 0, cv::BORDER_REPLICATE);  // along rows
  magnitude = NewU8(state, rows - 2, cols - 2);
  direction = NewU8(state, rows - 2, cols - 2);
  for (int i = 0; i < rows - 2; ++i) {
    const int16_t* px = gx.ptr<int16_t>(i + 1) + 1;
    const int16_t* py = gy.ptr<int16_t>(i + 1) + 1;
    uint8_t* mg = kravik::matrRow<uint8_t>(magnitude, i);
    uint8_t* dr = kravik::matrRow<uint8_t>(direction, i);
    for (int j = 0; j < cols - 2; ++j) {
      const float x = px[j], y = py[j];
      // A 3 × 3 Sobel kernel weighs each side with 1 + 2 + 1 = 4, so a straight step from 0 to 255
      // gives 1020 and, after the division, 255. Slanted edges can exceed that and are clamped.
      mg[j] = RoundClamp(std::sqrt(x * x + y * y) / 4);
      float a = std::atan2(y, x);
      if (a < 0) a += 2 * static_cast<float>(CV_PI);
      // A full turn maps to 256 steps, so a quarter turn is 64. An angle just below the full turn
      // rounds to 256, and the mask wraps it to 0, the same direction.
      dr[j] = static_cast<uint8_t>(static_cast<int>(std::nearbyint(a * 256 / (2 * static_cast<float>(CV_PI)))) & 255);
    }
  }
}

// Reads one kernel row per text line with coefficients separated by single spaces. Lines shorter
// than the widest are padded with zeros on the right, and empty text gives a 1 × 1 kernel holding
// 0.
TFirKernel BuildFirKernel(const std::string& coeffs) {
  std::vector<std::string> lines;
  if (!coeffs.empty()) {
    size_t start = 0;
    while (true) {
      const size_t nl = coeffs.find('\n', start);
      std::string line = coeffs.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
    // a final line break ends the last line, it does not start another
    if (!lines.empty() && lines.back().empty() && coeffs.back() == '\n') lines.pop_back();
  }
  const int n = static_cast<int>(lines.size());
  TFirKernel k;
  // Both sizes are made odd so that the kernel has a centre element; the extra row or column stays
  // zero. "0.5 0.5" becomes one row of 0.5 0.5 0, with the second coefficient on the centre.
  k.Rows = n % 2 == 0 ? n + 1 : n;
  int widest = 0;
  for (const std::string& l : lines)
    widest = std::max(widest, l.empty() ? 0 : static_cast<int>(std::count(l.begin(), l.end(), ' ')) + 1);
  k.Cols = widest % 2 == 0 ? widest + 1 : widest;
  k.Values.assign(static_cast<size_t>(k.Rows) * static_cast<size_t>(k.Cols), 0.0f);
  for (int j = 0; j < n; ++j) {
    const std::string& l = lines[static_cast<size_t>(j)];
    if (l.empty()) continue;
    std::vector<float> row;
    bool ok = true;
    size_t s = 0;
    while (ok) {
      const size_t b = l.find(' ', s);
      const std::string tok = l.substr(s, b == std::string::npos ? std::string::npos : b - s);
      try {
        if (tok.empty()) throw std::invalid_argument("empty");
        row.push_back(static_cast<float>(StrToFloatAnySeparator(tok)));
      } catch (const std::exception&) {
        // One unreadable coefficient, including the empty one between two adjacent spaces, drops
        // the whole line, whose row then stays at zero while the other lines still count.
        ok = false;
      }
      if (b == std::string::npos) break;
      s = b + 1;
    }
    if (ok)
      for (size_t c = 0; c < row.size(); ++c) k.Values[static_cast<size_t>(j) * static_cast<size_t>(k.Cols) + c] = row[c];
  }
  return k;
}

// ---- stages -------------------------------------------------------------------------------

void* TrendRemovalStage(const TFilterChainContext& c, void* m) {
  const TFilterChainSettings& s = *c.Settings;
  const int rows = kravik::arrRows(m), cols = kravik::arrCols(m);
  const int div = s.Divisions;
  // Divided before the test below, so 0 divisions is an error while 1 division returns the input
  // unchanged.
  const int br = DivOrThrow(rows, div), bc = DivOrThrow(cols, div);
  if (div < 2 || br <= 0 || bc <= 0) return m;  // no plane to fit
  const int n = br * bc;
  const int len = std::clamp(s.HybridLength, 1, n);
  std::vector<XYZf> points;
  points.reserve(static_cast<size_t>(div) * static_cast<size_t>(div));
  std::vector<int32_t> values(static_cast<size_t>(n));
  for (int bi = 0; bi < div; ++bi)
    for (int bj = 0; bj < div; ++bj) {
      float level;
      if (s.TrendType == 0) {
        float sum = 0;
        for (int i = bi * br; i < bi * br + br; ++i) {
          const uint8_t* r = kravik::matrRow<uint8_t>(m, i);
          for (int j = bj * bc; j < bj * bc + bc; ++j) sum += r[j];
        }
        level = sum / static_cast<float>(n);
      } else {
        size_t k = 0;
        for (int i = bi * br; i < bi * br + br; ++i) {
          const uint8_t* r = kravik::matrRow<uint8_t>(m, i);
          for (int j = bj * bc; j < bj * bc + bc; ++j) values[k++] = r[j];
        }
        std::sort(values.begin(), values.end());
        // Averages the len values in the middle of the sorted block: n = 100 and len = 10 give
        // first = 49 − 5 = 44, hence values 44 … 53. A length of 1 is the lower median. The clamp
        // matters for len = n, where first would be −1.
        const int first = std::clamp((n - 1) / 2 - len / 2, 0, n - len);
        float sum = 0;
        for (int q = first; q < first + len; ++q) sum += static_cast<float>(values[static_cast<size_t>(q)]);
        level = sum / static_cast<float>(len);
      }
      points.push_back({bi * br + (br - 1) / 2.0f, bj * bc + (bc - 1) / 2.0f, level});
    }
  XYZWf plane{};
  if (!FitPlane(points, plane) || plane.z == 0) throw EFilterChainError("Trend plane cannot be fitted");
  // Solves the plane equation for the grey value. Dividing by z also cancels the arbitrary sign of
  // the normal, and z = 0, a plane parallel to the grey axis, was refused above.
  const float k = -1 / plane.z;
  auto trend = [&](float x, float y) { return (plane.x * x + plane.y * y + plane.w) * k; };
  const float t0 = trend(rows / 2.0f, cols / 2.0f);
  void* out = NewU8(c.State, rows, cols);
  for (int i = 0; i < rows; ++i) {
    const uint8_t* p = kravik::matrRow<uint8_t>(m, i);
    uint8_t* o = kravik::matrRow<uint8_t>(out, i);
    const float base = plane.x * static_cast<float>(i) + plane.w;
    // Adding t0 keeps the brightness at the centre: a pixel of 130 where the trend is 120, with
    // 100 at the centre, becomes 110.
    for (int j = 0; j < cols; ++j) o[j] = RoundClamp(static_cast<float>(p[j]) - (base + plane.y * static_cast<float>(j)) * k + t0);
  }
  return out;
}

void* PercentileStage(const TFilterChainContext& c, void* m) {
  const TFilterChainSettings& s = *c.Settings;
  return PercentileFilterMatr(c.State, m, s.MedianRows, s.MedianCols, s.Percentile);
}

void* FirStage(const TFilterChainContext& c, void* m) {
  const TFilterChainSettings& s = *c.Settings;
  const TFirKernel& k = *c.Kernel;
  const int rows = kravik::arrRows(m), cols = kravik::arrCols(m);
  const int hr = k.Rows / 2, hc = k.Cols / 2;
  // With odd kernel sizes this test also leaves at least one row and column of inner area, which
  // RepeatBorder needs.
  if (k.Rows > rows || k.Cols > cols) return m;  // no pixel has its whole window
  const cv::Mat kernel(k.Rows, k.Cols, CV_32F, const_cast<float*>(k.Values.data()));
  const cv::Mat src = kravik::matView(m);
  // the scale folded into the kernel: round(Σ p·k·a + b), equal to round(a·Σ p·k + b) up to
  // the rounding of single floats; the border is then repeated from the inner area
  const cv::Mat scaled = kernel * s.FIRA;
  void* out = NewU8(c.State, rows, cols);
  cv::Mat dst = kravik::matView(out);
  // filter2D places the kernel as written, without mirroring it, and adds FIRB before rounding and
  // clamping to 8 bits. The anchor is given as column, then row.
  cv::filter2D(src, dst, CV_8U, scaled, cv::Point(hc, hr), s.FIRB, cv::BORDER_REPLICATE);
  RepeatBorder<uint8_t>(out, hr, rows - 1 - hr, hc, cols - 1 - hc);
  return out;
}

void* LowHighPassStage(const TFilterChainContext& c, void* m) {
  const TFilterChainSettings& s = *c.Settings;
  const int rows = kravik::arrRows(m), cols = kravik::arrCols(m);
  TSmoothDiffResult sd;
  if (!SmoothDiffMatr(c.State, m, s.SmoothBase, s.SmoothCount, s.Differentiation, sd)) return m;
  const XYi o{static_cast<int>(std::nearbyint(sd.Offset.x)), static_cast<int>(std::nearbyint(sd.Offset.y))};
  // Differences can be negative, so they are centred on mid-grey: a slope of −10 is stored as 118.
  const int bias = s.Differentiation.x > 0 || s.Differentiation.y > 0 ? 128 : 0;
  void* low = sd.Matrix;
  // Moves the valid area from the top left corner to its place in the image within the same
  // matrix. Going from the last row and column backwards reads each source element before the
  // shifted copy can overwrite it.
  for (int i = sd.Valid.x - 1; i >= 0; --i) {
    int32_t* from = kravik::matrRow<int32_t>(low, i);
    int32_t* to = kravik::matrRow<int32_t>(low, o.x + i);
    for (int j = sd.Valid.y - 1; j >= 0; --j)
      to[o.y + j] = static_cast<int32_t>(std::nearbyint(static_cast<float>(from[j]) / sd.Gain)) + bias;
  }
  RepeatBorder<int32_t>(low, o.x, o.x + sd.Valid.x - 1, o.y, o.y + sd.Valid.y - 1);
  // Blends the smoothed value with the remainder, pixel minus smoothed value. With 70 percent, a
  // pixel of 100 and a smoothed value of 80 give 0.7 · 80 + 0.3 · 20 = 62, before FilterScale and
  // FilterOffset are applied.
  const float w = s.LowpassPercent / 100;
  void* out = NewU8(c.State, rows, cols);
  for (int i = 0; i < rows; ++i) {
    const uint8_t* p = kravik::matrRow<uint8_t>(m, i);
    const int32_t* l = kravik::matrRow<int32_t>(low, i);
    uint8_t* r = kravik::matrRow<uint8_t>(out, i);
    for (int j = 0; j < cols; ++j) {
      const float lo = static_cast<float>(l[j]), hi = static_cast<float>(p[j] - l[j]);
      r[j] = RoundClamp((w * lo + (1 - w) * hi) * s.FilterScale + s.FilterOffset);
    }
  }
  kravik::_delArr(c.State, low);
  return out;
}

void* SobelStage(const TFilterChainContext& c, void* m) {
  const TFilterChainSettings& s = *c.Settings;
  const int rows = kravik::arrRows(m), cols = kravik::arrCols(m);
  if (rows < 3 || cols < 3) return m;
  void *mag = nullptr, *dir = nullptr;
  FastGradMatr(c.State, m, mag, dir);
  const void* child = s.SobelType == 1 ? dir : mag;
  std::array<uint8_t, 256> table{};
  // Scale and offset depend only on the 8-bit gradient value, so 256 results are computed once and
  // looked up per pixel.
  for (int v = 0; v < 256; ++v) table[static_cast<size_t>(v)] = RoundClamp(static_cast<float>(v) * s.SobelScale + s.SobelOffset);
  void* out = NewU8(c.State, rows, cols);
  for (int i = 1; i <= rows - 2; ++i) {
    const uint8_t* g = kravik::matrRow<uint8_t>(child, i - 1);
    uint8_t* o = kravik::matrRow<uint8_t>(out, i);
    for (int j = 1; j <= cols - 2; ++j) o[j] = table[g[j - 1]];
  }
  RepeatBorder<uint8_t>(out, 1, rows - 2, 1, cols - 2);
  kravik::_delArr(c.State, mag);
  kravik::_delArr(c.State, dir);
  return out;
}

void* ContrastStage(const TFilterChainContext& c, void* m) {
  const TFilterChainSettings& s = *c.Settings;
  std::array<uint8_t, 256> table{};
  // With a scale of 2 and an offset of −100, grey 50 becomes 0, 120 becomes 140, and 200 would be
  // 300 and is clamped to 255.
  for (int v = 0; v < 256; ++v) table[static_cast<size_t>(v)] = RoundClamp(static_cast<float>(v) * s.ContrastScale + s.ContrastOffset);
  return ApplyTable(c.State, m, table);
}

namespace {

void RequireOpenCv(const TFilterChainContext& c) {
  if (!c.OpenCv || !c.OpenCv->IsAvailable()) throw EFilterChainError(opencvwrap::MissingText);
}

}  // namespace

void* CannyStage(const TFilterChainContext& c, void* m) {
  RequireOpenCv(c);
  const TFilterChainSettings& s = *c.Settings;
  void* out = kravik::_cloneArr(c.State, m);
  if (!out) throw EFilterChainError("Out of memory");
  // The clone supplies an output of matching size and type. The wrapper reports errors as text;
  // both null and an empty string mean success.
  if (const char* e = c.OpenCv->Canny(c.State, m, out, s.CannyThreshold1, s.CannyThreshold2, s.CannyAperture, 0);
      e && *e)
    throw EFilterChainError(e);
  return out;
}

void* FastMedianStage(const TFilterChainContext& c, void* m) {
  RequireOpenCv(c);
  const TFilterChainSettings& s = *c.Settings;
  void* out = kravik::_cloneArr(c.State, m);
  if (!out) throw EFilterChainError("Out of memory");
  if (const char* e = c.OpenCv->Smooth(c.State, m, out, opencvwrap::SmoothMedian, s.Median2Aperture, 0, 0, 0, 0, 0, 0);
      e && *e)
    throw EFilterChainError(e);
  return out;
}

void* StretchStage(const TFilterChainContext& c, void* m) {
  const TFilterChainSettings& s = *c.Settings;
  const int rows = kravik::arrRows(m), cols = kravik::arrCols(m);
  // Only the check for zero is wanted here, so the quotients are dropped. Negative counts pass it
  // and are raised to 1 by the clamp below.
  DivOrThrow(rows, s.StretchRows);
  DivOrThrow(cols, s.StretchCols);
  if (rows == 0 || cols == 0) return m;
  // more blocks than rows or columns: one block per row or column
  const int nr = std::clamp(s.StretchRows, 1, rows), nc = std::clamp(s.StretchCols, 1, cols);
  const int br = rows / nr, bc = cols / nc;
  void* out = NewU8(c.State, rows, cols);
  cv::Mat dst = kravik::matView(out);
  for (int d = 0; d < nr; ++d)
    for (int g = 0; g < nc; ++g) {
      // The end is exclusive, and the last block takes the rows left over by the division: 100
      // rows in 3 blocks give 0 … 32, 33 … 65 and 66 … 99.
      const int r0 = d * br, r1 = d == nr - 1 ? rows : (d + 1) * br;
      const int c0 = g * bc, c1 = g == nc - 1 ? cols : (g + 1) * bc;
      void* block = kravik::_subMatr(c.State, m, r0, c0, r1, c1);
      if (!block) throw EFilterChainError(kravik::_errStr(c.State) ? kravik::_errStr(c.State) : "Bad block");
      // Each block is stretched from the stage's input on its own, with no blending across block
      // edges, so neighbouring blocks may differ visibly in contrast.
      void* r = s.StretchType == 1 ? EqualizeHistogram(c.State, block) : StretchContrast(c.State, block, s.StretchMinDist, s.StretchLevel);
      if (!r) throw EFilterChainError(kravik::_errStr(c.State) ? kravik::_errStr(c.State) : "Stretch failed");
      cv::Mat target = dst(cv::Rect(c0, r0, c1 - c0, r1 - r0));
      kravik::matView(r).copyTo(target);
      kravik::_delArr(c.State, r);
      kravik::_delArr(c.State, block);
    }
  return out;
}

// Returns the last result, or input itself when no stage changed anything, so a caller must
// compare the two pointers before freeing the result. Settings must be set; Kernel is needed only
// by 'F' and OpenCv only by 'A' and '2'. A letter that occurs twice runs its stage twice.
void* RunFilterChain(const TFilterChainContext& c, void* input) {
  CheckU8(input);
  const TFilterChainSettings& s = *c.Settings;
  void* m = input;
  for (char letter : s.FilterOrder.substr(0, FilterStageCount)) {
    const bool* on = s.StageSwitch(letter);
    if (!on || !*on) continue;
    void* next = m;
    switch (letter) {
      case 'T': next = TrendRemovalStage(c, m); break;
      case 'M': next = PercentileStage(c, m); break;
      case 'F': next = FirStage(c, m); break;
      case 'L': next = LowHighPassStage(c, m); break;
      case 'S': next = SobelStage(c, m); break;
      case 'C': next = ContrastStage(c, m); break;
      case 'A': next = CannyStage(c, m); break;
      case '2': next = FastMedianStage(c, m); break;
      case 'E': next = StretchStage(c, m); break;
      default: break;
    }
    // an intermediate result is freed once the next stage has read it (its memory serves the next)
    if (next != m && m != input) kravik::_delArr(c.State, m);
    m = next;
  }
  return m;
}

}  // namespace zyl
