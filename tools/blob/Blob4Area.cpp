// Blob4's search area and thresholds: the scan geometry, the search-area polygons and their
// pixel set, the interpolated image, the search area's histogram and the threshold windows.
#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

#include "checker/ToolMapping.h"
#include "foundation/NamedValues.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikBlobScan.h"
#include "platform/kravik/KravikBlobSets.h"
#include "platform/kravik/KravikPolygons.h"
#include "platform/kravik/KravikSignal.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/blob/Blob4Pass.h"
#include "tools/blob/BlobUnit.h"
#include "tools/blob/PolygonBlobTool.h"

namespace zyl::blob4 {

namespace {

// Counts the grey values of row[c0 … c1) in four tables by turn, so that equal neighbours do
// not wait on each other's count.
void CountGreys(const uint8_t* row, int c0, int c1, uint32_t (&part)[4][256]) {
  int c = c0;
  // Four columns go per round and the second loop takes the rest: 10 columns make two rounds and
  // leave 2. With c1 at or below c0 neither loop runs. The counts are spread over the four tables,
  // so a caller must add them up per grey value.
  for (; c + 4 <= c1; c += 4) ++part[0][row[c]], ++part[1][row[c + 1]], ++part[2][row[c + 2]], ++part[3][row[c + 3]];
  for (; c < c1; ++c) ++part[0][row[c]];
}

// Nearest integer, halves to the even neighbour; held within ±2^20 (the grey-level bounds that
// use it are clamped to 0 … 256 afterwards), so that no setting overflows the conversion.
int RoundEven(double v) {
  // NaN is the one value that differs from itself; clamp would let it through, and converting it
  // to int is undefined.
  if (!(v == v)) return 0;
  return static_cast<int>(std::nearbyint(std::clamp(v, -1048576.0, 1048576.0)));
}

}  // namespace

// Sets up the relation the other steps rely on: image position = scan position * scale_ + offset_.
// It comes before BuildSearchPolygons, which reads box_ and factor_.
void TPass::PrepareGeometry() {
  // result units of one pixel, measured across the image's middle
  try {
    // x is the row and y the column here, as in the other points of this code. The line runs from
    // a quarter to three quarters of the image, which keeps it clear of the edges.
    const XYf a{0.25f * static_cast<float>(rows_), 0.25f * static_cast<float>(cols_)};
    const XYf d{0.5f * static_cast<float>(rows_), 0.5f * static_cast<float>(cols_)};
    const Lin2f mapped = PixToResultLine(tool_, state_, Lin2f{a, d});
    const double pix = std::hypot(d.x, d.y), res = std::hypot(mapped.d.x, mapped.d.y);
    // An empty image has pix = 0 and a failed mapping may give a length that is not finite; both
    // fall back to one result unit per pixel.
    unitsPerPixel_ = pix > 0 && std::isfinite(res) ? res / pix : 1;
  } catch (const std::exception&) {
    unitsPerPixel_ = 1;
  }
  sobel_ = tool_.ActiveSobel->Value();
  if (tool_.ActiveDecimation->Value()) {
    const int d = tool_.Decimation->Value();
    if (d < 1) throw std::runtime_error(blob::FormatInt("Decimation factor %d is not a positive number", d));
    factor_ = d;
    scale_ = static_cast<float>(d);
    decimated_ = d != 1;
  }
  // Interpolation wins when decimation is active too: factor_ goes back to 1 and decimated_ is
  // cleared. A factor of 1 changes nothing, so it is skipped here.
  if (tool_.ActiveInterpolation->Value() && tool_.Interpolation->Value() != 1) {
    const int k = tool_.Interpolation->Value();
    // the interpolated image's size is checked where it is made
    if (k < 1) throw std::runtime_error(blob::FormatInt("Interpolation factor %d is not a positive number", k));
    factor_ = 1;
    scale_ = 1.0f / static_cast<float>(k);
    // With k = 2 the scale is 0.5 and the offset -0.25, so scan pixels 0 and 1 lie at -0.25 and
    // 0.25, evenly about the centre of image pixel 0.
    offset_ = static_cast<float>(1 - k) / static_cast<float>(2 * k);
    decimated_ = false;
    interpolated_ = true;
  }
  // The box counts scan pixels, and the integer division drops an incomplete last step: 1001 rows
  // at factor 2 give 500. When interpolating it still counts source pixels, as InterpolateImage
  // enlarges the set later.
  box_ = Box2i{{0, 0}, {rows_ / factor_, cols_ / factor_}};
  // The border pixels lack the neighbours a Sobel gradient reads.
  if (sobel_) box_ = ShrinkBox2i(box_, 1);
}

bool TPass::BuildSearchPolygons() {
  // Pixel centres lie on whole numbers, so the outer edge of the box is half a pixel further out:
  // rows 0 to 99 span -0.5 to 99.5.
  const float r0 = static_cast<float>(box_.min.x) - 0.5f, c0 = static_cast<float>(box_.min.y) - 0.5f;
  const float r1 = static_cast<float>(box_.max.x) - 0.5f, c1 = static_cast<float>(box_.max.y) - 0.5f;
  if (tool_.WholePicture->Value()) {
    if (box_.max.x <= box_.min.x || box_.max.y <= box_.min.y) {
      tool_.SetStatusText("No non-empty polygons defined");
      return false;
    }
    polygons_.push_back(blob::NewXYfVec(state_, {{r0, c0}, {r1, c0}, {r1, c1}, {r0, c1}}));
    return polygons_.back() != nullptr;
  }
  TXPolygonList& list = tool_.Polygons;
  if (list.Count() == 0) {
    tool_.SetStatusText("No ROI defined");
    return false;
  }
  const float inv = 1.0f / static_cast<float>(factor_);
  const bool calibrated = GetCalibration(tool_) != nullptr;
  for (int i = 0; i < list.Count(); ++i) {
    if (!list.GetActive(i)) continue;
    XYfArr points = list.GetPoints(i);
    void* local = blob::NewXYfVec(state_, points);
    if (!local) return false;
    // A polygon without area is named by its number from 1 and left out; the others still count.
    if (kravik::_polygonArea2f(state_, local) == 0) {
      tool_.SetStatusText(blob::FormatInt("Degenerate ROI polygon %d", i + 1));
      continue;
    }
    // A calibrated mapping can bend a straight edge, so points are added along the edges before
    // the corners are mapped.
    if (calibrated) points = tool_.DensifyPolygon(state_, points);
    XYfArr pixels = LocalToPixXYfArr(tool_, state_, points);
    // From image pixels to scan pixels: at factor 2, row 50 becomes row 25.
    for (XYf& p : pixels) p = XYf{p.x * inv, p.y * inv};
    void* clipped = kravik::_clipPolygon2f(state_, blob::NewXYfVec(state_, pixels), r0, c0, r1, c1);
    // A polygon wholly outside the scan box is clipped to nothing and is not kept, so every entry
    // of polygons_ has points.
    if (clipped && kravik::vecLen(clipped) > 0) polygons_.push_back(clipped);
    if (kravik::_errStr(state_)) return false;
  }
  // Reached when the listed polygons are all inactive, degenerate or outside the box.
  if (polygons_.empty()) {
    tool_.SetStatusText("No non-empty polygons defined");
    return false;
  }
  return true;
}

// Draws the axes of the first polygon alone, or of all of them while the frame shows its polygon
// page. The polygons are in scan coordinates, so the centre is multiplied by factor_ before it is
// mapped.
void TPass::DrawPolygonAxes() {
  const bool all = tool_.Frame && tool_.Frame->PolygonsPageShowing();
  const size_t n = all ? polygons_.size() : 1;
  for (size_t i = 0; i < n && i < polygons_.size(); ++i) {
    void* p = polygons_[i];
    XYf c{0, 0};
    kravik::_polygonCenterOfGravity2f(state_, p, &c);
    const XYf local = PixToLocalPoint(tool_, state_, XYf{c.x * static_cast<float>(factor_), c.y * static_cast<float>(factor_)});
    const XYf* q = kravik::vecData<XYf>(p);
    // The axes turn with the polygon's first edge: an edge that runs along a row, from (0, 0) to
    // (0, 10), gives 90 degrees.
    const double a = kravik::vecLen(p) > 1 ? std::atan2(q[1].y - q[0].y, q[1].x - q[0].x) : 0;
    const M33f system = MulM33f3(tool_.GetReferenceSystem(), InvertMatrix33(TranslationM33fXYf(local)),
                                 RotationM33f(static_cast<float>(-a)));
    tool_.DrawAxesOf(system, "CenterAxes." + std::to_string(i + 1), 30, -3);
  }
}

// Turns polygons_ into searchSet_, the pixel runs that the histogram and the scan walk through.
// False means a failed step, and searchSet_ may then be null.
bool TPass::BuildSearchSet() {
  // the polygons together by the even-odd rule: a polygon inside another cuts a hole
  void* list = kravik::_newVecAlign(state_, kravik::t::arr, static_cast<int>(polygons_.size()),
                                    static_cast<int>(polygons_.size()), 0);
  if (!list) return false;
  std::copy(polygons_.begin(), polygons_.end(), kravik::vecData<void*>(list));
  searchSet_ = kravik::_polygonBlob(state_, polygons_.size() == 1 ? polygons_[0] : list, &space_);
  if (!searchSet_) return false;
  const std::string roiMorph = tool_.ROIMorph->Value();
  if (!roiMorph.empty()) {
    searchSet_ = ApplyBlobMorphology(state_, searchSet_, roiMorph, 8, &space_);
    if (!searchSet_) return false;
  }
  if (kravik::_errStr(state_)) return false;
  // outlines and the net area (outer contours and holes run opposite ways)
  const kravik::Blob* b = kravik::vecData<kravik::Blob>(searchSet_);
  double area = 0;
  // Contour 0 is the outer one and 1 to holes are the holes, hence the <=: a blob with two holes
  // takes three rounds.
  for (int i = 0; i < kravik::vecLen(searchSet_); ++i)
    for (int h = 0; h <= b[i].holes; ++h) {
      void* c = kravik::_blobPolygon(state_, &b[i], h);
      if (!c) return false;
      XYfArr pix = blob::XYfArrOf(c);
      for (XYf& p : pix) p = XYf{p.x * static_cast<float>(factor_), p.y * static_cast<float>(factor_)};
      void* drawn = blob::NewXYfVec(state_, pix);
      if (!drawn) return false;
      kravik::_tagArr(state_, drawn, h == 0 ? "ROI" : "ROIHoles");
      tool_.AddArrayOverlays(drawn, 2, 1, 0, 0, true);
      void* res = blob::NewXYfVec(state_, ToResult(pix));
      if (!res) return false;
      // Signed areas are added in result units: an outer contour of 100 and a hole of -20 leave
      // 80.
      area += kravik::_polygonArea2f(state_, res);
    }
  // the sign follows the contours' direction and a mirroring reference: the area is its size
  searchArea_ = std::fabs(area);
  if (kravik::_errStr(state_)) return false;
  // a set grown beyond the scan box is drawn and measured whole; its part inside the box is
  // scanned, as no pixel outside the image can be read
  const Box2i g = kravik::_blobsBox(searchSet_);
  if (g.min.x < box_.min.x || g.min.y < box_.min.y || g.max.x > box_.max.x || g.max.y > box_.max.y)
    searchSet_ = kravik::_blobsInBox(state_, searchSet_, box_, &space_);
  return searchSet_ != nullptr && kravik::_errStr(state_) == nullptr;
}

// Replaces image_, rows_, cols_ and searchSet_ by versions k times as fine, limited to the search
// set's bounding box. Code that reads image_ afterwards must subtract origin_ from a set
// coordinate. False when the box holds no pixel of the image or an allocation fails.
bool TPass::InterpolateImage() {
  const int k = tool_.Interpolation->Value();
  Box2i b = kravik::_blobsBox(searchSet_);
  b.min.x = std::max(b.min.x, 0), b.min.y = std::max(b.min.y, 0);
  b.max.x = std::min(b.max.x, rows_), b.max.y = std::min(b.max.y, cols_);
  const int h = b.max.x - b.min.x, w = b.max.y - b.min.y;
  if (h <= 0 || w <= 0) return false;
  // The product starts in 64 bits, since it can pass the int range. 8192 x 8192 pixels at k = 2
  // make exactly 2^28 and are still accepted.
  if (static_cast<int64_t>(h) * w * k * k > (int64_t(1) << 28)) throw std::runtime_error("Interpolated image too large");
  void* out = kravik::_newMatrAlign(state_, kravik::t::uint8, h * k, w * k, 0);
  if (!out) return false;
  // output row i samples the box's row (1 − k) / (2k) + i / k, clamped, and likewise columns
  auto positions = [k](int n, std::vector<int>& i0, std::vector<float>& frac) {
    i0.resize(static_cast<size_t>(n) * k), frac.resize(static_cast<size_t>(n) * k);
    for (int i = 0; i < n * k; ++i) {
      double p = (1.0 - k) / (2.0 * k) + static_cast<double>(i) / k;
      p = std::clamp(p, 0.0, static_cast<double>(n - 1));
      // Holding f at n - 2 keeps f + 1 inside the box. With n = 3 and k = 2 the last output has p
      // = 2.25, clamped to 2, so f = 1 and frac = 1, which is source pixel 2. With n = 1 both are
      // 0.
      const int f = std::min(static_cast<int>(p), std::max(n - 2, 0));
      i0[static_cast<size_t>(i)] = f;
      frac[static_cast<size_t>(i)] = n > 1 ? static_cast<float>(p - f) : 0.0f;
    }
  };
  std::vector<int> ri, ci;
  std::vector<float> rf, cf;
  positions(h, ri, rf);
  positions(w, ci, cf);
  for (int i = 0; i < h * k; ++i) {
    const int r = b.min.x + ri[static_cast<size_t>(i)];
    const uint8_t* a = kravik::matrRow<uint8_t>(image_, r);
    // A box one row high at the bottom of the image has no next row; it then blends the last row
    // with itself. The columns do the same through c2.
    const uint8_t* d = kravik::matrRow<uint8_t>(image_, std::min(r + 1, rows_ - 1));
    const float fr = rf[static_cast<size_t>(i)];
    uint8_t* o = kravik::matrRow<uint8_t>(out, i);
    for (int j = 0; j < w * k; ++j) {
      const int c = b.min.y + ci[static_cast<size_t>(j)], c2 = std::min(c + 1, cols_ - 1);
      const float fc = cf[static_cast<size_t>(j)];
      const float top = a[c] + (a[c2] - a[c]) * fc, bottom = d[c] + (d[c2] - d[c]) * fc;
      o[j] = static_cast<uint8_t>(std::lround(top + (bottom - top) * fr));
    }
  }
  // The set must grow by the same factor as the image, or its runs would address the wrong pixels.
  searchSet_ = kravik::_enlargeBlobs(state_, searchSet_, k, &space_);
  if (!searchSet_) return false;
  // The source image is replaced only now, after the loop has read its last row.
  image_ = out;
  rows_ = h * k, cols_ = w * k;
  // The origin is in enlarged pixels: a box starting at source row 10 with k = 2 gives 20, so set
  // row 20 is row 0 of the new image.
  origin_ = XYi{b.min.x * k, b.min.y * k};
  return true;
}

void TPass::SearchHistogram() {
  // the grey values of the search area's pixels, counted run by run (a search area holds fewer
  // than 2^32 pixels: the interpolated image is limited to 2^28)
  uint32_t part[4][256] = {};
  const kravik::Blob* b = kravik::vecData<kravik::Blob>(searchSet_);
  for (int i = 0; i < kravik::vecLen(searchSet_); ++i) {
    const kravik::BlobStrip* s = b[i].strips;
    if (!s) continue;
    do {
      for (int j = 0; j < s->count; ++j) {
        // Decimation samples every factor_-th row, so scan row 5 at factor 3 reads image row 15.
        // Rows outside the image are passed over.
        const int r = (s->row + j) * factor_ - origin_.x;
        if (r < 0 || r >= rows_) continue;
        const uint8_t* row = kravik::matrRow<uint8_t>(image_, r);
        const kravik::BlobSlice& run = s->runs[j];
        if (factor_ == 1) {
          CountGreys(row, std::max(run.start - origin_.y, 0), std::min(run.end - origin_.y, cols_), part);
        } else {
          // Decimated columns are not neighbours in memory, so they are counted one at a time.
          for (int c = run.start; c < run.end; ++c)
            if (const int ic = c * factor_ - origin_.y; ic >= 0 && ic < cols_) ++part[0][row[ic]];
        }
      }
      s = s->next;
    } while (s && s != b[i].strips);
  }
  int32_t narrow[256];
  for (int g = 0; g < 256; ++g) {
    // The sum is made in 64 bits so that it cannot wrap before the check, since the histogram
    // takes signed 32-bit counts.
    const uint64_t n = uint64_t{part[0][g]} + part[1][g] + part[2][g] + part[3][g];
    if (n > INT32_MAX) throw std::runtime_error("Search area too large");
    narrow[g] = static_cast<int32_t>(n);
  }
  HistogramFromCounts(narrow, 0, 255, histogram_);
  if (tool_.IntensityCalc->Value() && histogram_.Total > 0) {
    tool_.SetFloatValue("ROIIntensity", histogram_.Mean);
    tool_.SetFloatValue("ROIMin", histogram_.MinValue);
    tool_.SetFloatValue("ROIMax", histogram_.MaxValue);
    tool_.SetFloatValue("ROIStd", histogram_.StdDev);
  }
}

// Fills windows_ with half-open grey ranges [low, high), so 256 as the upper bound takes in grey
// 255. Types 1 to 5 need the histogram from SearchHistogram first.
bool TPass::ThresholdWindows() {
  auto percentile = [this](int p) { return HistogramPercentile(histogram_, std::clamp(p, 0, 100)); };
  const int type = tool_.ThresholdType->Value();
  switch (type) {
    case 0: {
      int low = RoundEven(tool_.ThresholdMin->Value());
      // An inclusive maximum of 200 becomes 201, because the upper bound itself is excluded.
      int high = RoundEven(tool_.ThresholdMax->Value()) + (tool_.MaxInclusive->Value() ? 1 : 0);
      low = std::clamp(low, 0, 256), high = std::clamp(high, 0, 256);
      windows_.push_back({low, high});
      tool_.SetFloatValue("ThresholdLow", low);
      tool_.SetFloatValue("ThresholdHigh", high);
      break;
    }
    case 1:
    case 2: {
      // Otsu's threshold of the search area's histogram
      const int t = histogram_.Total > 0
                        ? OtsuThresholdOfHistogram(histogram_, !tool_.Bimodal->Value(), tool_.ThresholdPosition->Value())
                        : 0;
      // The threshold's own grey belongs to the objects in both cases: t = 100 gives [0, 101) for
      // dark and [100, 256) for bright.
      windows_.push_back(type == 1 ? std::pair{0, std::min(t + 1, 256)} : std::pair{t, 256});
      tool_.SetFloatValue("Threshold", t);
      break;
    }
    case 3:
    case 4: {
      // Added in 64 bits, so that a huge Offset cannot overflow before the clamp. A percentile
      // grey of 120 with offset -130 gives 0, which leaves type 3 an empty window.
      const int t = static_cast<int>(std::clamp<int64_t>(int64_t{percentile(tool_.Percentile->Value())} + tool_.Offset->Value(), 0, 256));
      windows_.push_back(type == 3 ? std::pair{0, t} : std::pair{t, 256});
      tool_.SetFloatValue("Threshold", t);
      break;
    }
    case 5: {
      const int low = percentile(tool_.PercentileLow->Value()), high = percentile(tool_.PercentileHigh->Value());
      windows_.push_back({low, high});
      tool_.SetFloatValue("ThresholdLow", low);
      tool_.SetFloatValue("ThresholdHigh", high);
      // This replaces the single window pushed above if tops are found; ThresholdLow and
      // ThresholdHigh keep the percentile greys.
      if (tool_.Tops->Value()) TopWindows(low, high);
      break;
    }
    default:
      tool_.SetStatusText(blob::FormatInt("Threshold type %d not defined", type));
      return false;
  }
  // Built after the switch, so that it reports the windows finally in use, tops included.
  XYfArr points;
  for (const auto& [low, high] : windows_) points.push_back(XYf{static_cast<float>(low), static_cast<float>(high)});
  tool_.SetXYArrayValue("Thresholds", points);
  return true;
}

// Puts a window around each of the highest peaks of the histogram between low and high. An empty
// range or no more than two extrema leaves the percentile window as it is.
void TPass::TopWindows(int low, int high) {
  const int L = low, H = high;
  if (H <= L) return;
  std::vector<float> s(static_cast<size_t>(H - L));
  for (int g = L; g < H; ++g) s[static_cast<size_t>(g - L)] = static_cast<float>(histogram_.Counts[std::clamp(g, 0, 255)]);
  std::vector<int> e;
  kravik::robustExtrema(s.data(), static_cast<int>(s.size()), tool_.Hyst->Value(), e);
  if (e.size() <= 2) return;
  // Minima keep the value 0, so they sort behind the peaks and end the loop below at its test for
  // at least one count.
  std::vector<float> v(e.size(), 0);
  for (size_t j = 0; j < e.size(); ++j)
    if (kravik::isExtremumMaximum(e, j)) v[j] = s[static_cast<size_t>(e[j])];
  std::vector<int> order(e.size());
  for (size_t j = 0; j < order.size(); ++j) order[j] = static_cast<int>(j);
  // The stable sort keeps peaks of equal height in order of grey value, so the choice under
  // MaxTops is repeatable.
  std::stable_sort(order.begin(), order.end(), [&v](int a, int b) { return v[static_cast<size_t>(a)] > v[static_cast<size_t>(b)]; });
  const double expand = tool_.Expand->Value();
  const int maxTops = tool_.MaxTops->Value();
  std::vector<std::pair<int, int>> tops;
  for (size_t m = 0; m < order.size() && static_cast<int>(m) < maxTops; ++m) {
    const size_t j = static_cast<size_t>(order[m]);
    if (!(v[j] >= 1)) break;
    const int p = e[j];
    int lo = L + p, hi = L + p;
    // Each side reaches the fraction Expand of the way to the neighbouring extremum. With L = 50,
    // a peak at 30, neighbours at 10 and 60 and Expand 0.5, the window is 80 - 10 = 70 to 80 + 15
    // = 95. Without a neighbour that side ends at the peak.
    if (j > 0) lo = std::max(0, L + p - RoundEven(expand * (p - std::abs(e[j - 1]))));
    if (j + 1 < e.size()) hi = std::min(256, L + p + RoundEven(expand * (std::abs(e[j + 1]) - p)));
    tops.push_back({lo, hi});
  }
  // The peaks' windows take the place of the percentile window, highest first. A MaxTops of 0
  // leaves no window at all.
  windows_ = std::move(tops);
}

}  // namespace zyl::blob4
