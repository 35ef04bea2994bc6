// Blob4's scan, measurement and limits: one scan of the search area per threshold window,
// the border filter, and every blob measured, tested against the limits in a fixed order and
// written as a record.
#include <algorithm>
#include <cmath>

#include "checker/ToolMapping.h"
#include "foundation/ImageStats.h"
#include "foundation/Stopwatch.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikBlobScan.h"
#include "platform/kravik/KravikBlobSets.h"
#include "platform/kravik/KravikHull.h"
#include "platform/kravik/KravikPolygons.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/blob/Blob4Pass.h"
#include "tools/blob/BlobUnit.h"

namespace zyl::blob4 {

namespace {

constexpr double kPi = 3.14159265358979323846;

using kravik::Blob;
using kravik::BlobSlice;

// Length of the closed outline.
double Perimeter(const XYf* p, int n) {
  // The modulo closes the outline from the last point back to the first. A single point therefore
  // gives 0, and a line of five pixel centres walked there and back gives 8, not 4.
  double s = 0;
  for (int i = 0; i < n; ++i) {
    const XYf& a = p[i];
    const XYf& b = p[(i + 1) % n];
    s += std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
  }
  return s;
}

// Whether the run [s, e) of row q, widened by one on each side, lies inside the search area's
// runs (rows from `first`; off indexes each row's sorted runs).
bool Covered(const std::vector<int>& off, const std::vector<BlobSlice>& runs, int first, int q, int s, int e) {
  // off needs one entry more than there are rows, because row k owns the runs from off[k] up to
  // off[k + 1]. A row above or below the area has no such pair and counts as outside.
  const int k = q - first;
  if (k < 0 || k + 1 >= static_cast<int>(off.size())) return false;
  const BlobSlice* b = runs.data() + off[static_cast<size_t>(k)];
  const BlobSlice* end = runs.data() + off[static_cast<size_t>(k) + 1];
  // the first run that ends after s
  const BlobSlice* r = std::upper_bound(b, end, s, [](int col, const BlobSlice& u) { return col < u.end; });
  // One run must hold the whole interval, so the runs of a row have to be merged where they meet.
  // With runs [2, 5) and [8, 12), the query [7, 11) finds the second run and fails because 8 > 7.
  return r != end && r->start <= s && e <= r->end;
}

// A blob touches the search area's border when a pixel 8-adjacent to it lies outside the area.
bool TouchesBorder(const Blob& b, const std::vector<int>& off, const std::vector<BlobSlice>& runs, int first) {
  const kravik::BlobStrip* s = b.strips;
  // A blob without strips has no pixels to test and is kept. The loop below accepts both a ring of
  // strips and a chain that ends in null.
  if (!s) return false;
  do {
    for (int k = 0; k < s->count; ++k) {
      const int r = s->row + k;
      const BlobSlice& run = s->runs[k];
      // The row itself and both neighbours are tested with the run widened by one column, which
      // also covers the diagonal neighbours. A run [5, 8) in row 3 asks for columns [4, 9) in rows
      // 2, 3 and 4.
      for (int q = r - 1; q <= r + 1; ++q)
        if (!Covered(off, runs, first, q, run.start - 1, run.end + 1)) return true;
    }
    s = s->next;
  } while (s && s != b.strips);
  return false;
}

// The outline without the points that lie on a straight run between their neighbours (a
// contour along pixel edges has one at every step): the same outline with fewer vertices.
void DropStraightPoints(const XYf* p, int n, XYfArr& out) {
  out.clear();
  if (n < 3) {
    out.assign(p, p + n);
    return;
  }
  // For (0,0), (0,1), (0,2) the cross product at the middle point is 0 and the dot product is 1,
  // so that point is dropped. At the tip of a spur the cross product is also 0 but the dot product
  // is negative, so the tip stays.
  for (int i = 0; i < n; ++i) {
    const XYf& a = p[(i + n - 1) % n];
    const XYf& b = p[i];
    const XYf& c = p[(i + 1) % n];
    const float ux = b.x - a.x, uy = b.y - a.y, vx = c.x - b.x, vy = c.y - b.y;
    // kept where the outline turns or goes back (a one-pixel spur)
    if (ux * vy - uy * vx != 0 || ux * vx + uy * vy < 0) out.push_back(b);
  }
  // Points that all coincide give zero for both products and would leave nothing, so one point is
  // kept to stand for the outline.
  if (out.empty()) out.push_back(p[0]);
}

// Smooths points [from, from + n) in place through the array library's smoothing.
bool SmoothInPlace(kravik::ArrState state, XYfArr& points, size_t from, int n, int factor) {
  // Smoothing needs at least three points. Shorter outlines and factor 0 are left as they are and
  // count as success, so false means a failed library call.
  if (factor == 0 || n < 3) return true;
  void* v = blob::NewXYfVec(state, XYfArr(points.begin() + static_cast<std::ptrdiff_t>(from),
                                          points.begin() + static_cast<std::ptrdiff_t>(from) + n));
  void* s = v ? kravik::_polygonSmooth(state, v, factor) : nullptr;
  if (!s) return false;
  // Exactly n points are written back over the old ones, so the start indices that callers keep
  // for the contours stay valid.
  std::copy(kravik::vecData<XYf>(s), kravik::vecData<XYf>(s) + n, points.begin() + static_cast<std::ptrdiff_t>(from));
  kravik::_delArr(state, s);
  kravik::_delArr(state, v);
  return true;
}

}  // namespace

// With the constraints disabled a blob passes whatever its value, so its measurement runs on
// through the later steps instead of ending at the first limit it misses.
bool TPass::Limit(int group, double v) const { return constraintsDisabled_ || tool_.Limits[group].Passes(v); }
bool TPass::Limit(int group, double low, double high) const {
  return constraintsDisabled_ || tool_.Limits[group].Passes(low, high);
}

bool TPass::ScanWindow(int low, int high) {
  // The gradient is compared as a square, which avoids a root per pixel, so the bounds are squared
  // too: low = 10 becomes 1600. Only these local copies change; the distances in MeasureBlob use
  // the plain bounds in windows_.
  if (sobel_) low = 16 * low * low, high = 16 * high * high;
  const bool invert = tool_.ThresholdInvert->Value();
  kravik::BlobRescan rescan;
  Box2i box;
  if (!kravik::_initBlobRescan(state_, searchSet_, &rescan, &box)) return false;
  // The row reader gets no buffer size, so the buffer must fit the worst case. Runs separated by
  // at least one column number at most 5 in a width of 9, and 9 / 2 + 2 gives 6 places.
  std::vector<BlobSlice> runs(static_cast<size_t>(std::max(0, box.max.y - box.min.y)) / 2 + 2);
  const int columns = std::max(box.max.y, cols_) + 1;
  kravik::BlobScan scan;
  void* out = kravik::_initBlobScan(state_, box.min.x, columns, rows_ / 10, 8, 0, &scan, &space_);
  if (!out) return false;
  blob::TThresholdWindow window;
  window.Lo = low, window.Hi = high;
  const blob::TGreyRuns grey(window, invert);
  // Whole runs can be tested directly on the image row only when scan columns and image columns
  // advance together and the grey value itself is tested. Otherwise each column is mapped and
  // judged on its own.
  const bool pixelwise = sobel_ || decimated_;
  const bool timed = tool_.ActiveMaxBlobTime->Value();
  const double limitMs = tool_.MaxBlobTime->Value() * 1000.0;
  // The clock starts anew in each call, so the time limit applies to one threshold window and not
  // to the sum of them.
  const int64_t stamp = GetTimeStamp();
  for (int r = box.min.x; r < box.max.x; ++r) {
    const int n = kravik::_blobRescanRow(state_, runs.data(), &rescan);
    if (n < 0) return false;
    // The address is fetched again for each row, because _blobScanRow hands back the buffer to
    // fill for the next one.
    BlobSlice* dst = kravik::vecData<BlobSlice>(out);
    int k = 0;
    const int ir = r * factor_ - origin_.x;  // image row
    // A row outside the image still goes to the scan with no runs. The scan is told just its first
    // row, so leaving out a call would shift the rows that follow.
    if (ir >= 0 && ir < rows_) {
      const uint8_t* row = kravik::matrRow<uint8_t>(image_, ir);
      for (int i = 0; i < n; ++i) {
        const int s = runs[static_cast<size_t>(i)].start, e = runs[static_cast<size_t>(i)].end;
        // With origin_.y = 100 and 20 image columns, the run [90, 130) is cut to [100, 120) and
        // read as image columns [0, 20).
        if (!pixelwise) {
          // columns of the run that lie in the image
          const int cs = std::max(s, origin_.y), ce = std::min(e, cols_ + origin_.y);
          if (cs >= ce) continue;
          const int k0 = k;
          k = grey.Runs(row, cs - origin_.y, ce - origin_.y, dst, k);
          // Only the runs added by this call, from k0 on, are moved back to scan columns. Earlier
          // ones have been moved already and would be shifted twice.
          for (int j = k0; j < k; ++j) dst[j].start += origin_.y, dst[j].end += origin_.y;
          continue;
        }
        // pixel by pixel: the gradient, or every factor-th grey value; outside the image
        // (or without the gradient's neighbourhood) nothing passes
        k = blob::PassingRuns(s, e, [&](int c) {
          const int ic = c * factor_ - origin_.y;
          if (sobel_) {
            // This test comes before the inversion. If it were merged into the window test, an
            // inverted window would let the columns outside the image pass.
            if (ir < 1 || ir + 1 >= rows_ || ic < 1 || ic + 1 >= cols_) return false;
            const int v = blob::SobelSquared(image_, ir, ic);
            return (low <= v && v < high) != invert;
          }
          if (ic < 0 || ic >= cols_) return false;
          const int v = row[ic];
          // The upper bound is excluded. With low = 50 and high = 100, the value 99 passes
          // normally and 100 passes only when inverted.
          return (low <= v && v < high) != invert;
        }, dst, k);
      }
    }
    // The length has to be set before the row is handed over, since the scan call receives no
    // count of its own.
    kravik::setVecLen(out, k);
    out = kravik::_blobScanRow(state_, &scan);
    if (!out) return false;
    // The time is checked after the row is handed over, so at least one row is scanned. A timeout
    // is no failure: the scan is closed normally, and the blobs found up to this row are kept with
    // blobTimeout_ set.
    if (timed && static_cast<double>(ElapsedSince(3, stamp)) > limitMs) {
      blobTimeout_ = true;
      break;
    }
  }
  kravik::_endBlobRescan(state_, &rescan);
  void* found = kravik::_endBlobScan(state_, &scan);
  if (!found) return false;
  found = ApplyBlobMorphology(state_, found, tool_.Morph->Value(), 8, &space_);
  // The error text is checked as well as the pointer, so that a result returned along with an
  // error is not taken over.
  if (!found || kravik::_errStr(state_)) return false;
  const Blob* b = kravik::vecData<Blob>(found);
  // The blobs of this window are added behind those of earlier windows. The copies still point to
  // their strips, so the memory behind the strips must live as long as blobs_.
  blobs_.insert(blobs_.end(), b, b + kravik::vecLen(found));
  return true;
}

bool TPass::RemoveBorderBlobs() {
  int first = 0;
  std::vector<int> off;
  std::vector<BlobSlice> runs;
  // The area's runs are collected once and shared by the tests of all blobs. If this fails, blobs_
  // is left untouched.
  if (!kravik::detail::collectRowRuns(searchSet_, first, off, runs)) return false;
  const size_t before = blobs_.size();
  blobs_.erase(std::remove_if(blobs_.begin(), blobs_.end(),
                              [&](const Blob& b) { return TouchesBorder(b, off, runs, first); }),
               blobs_.end());
  // The count is set, not added to, so the filter is meant to run once over the blobs of all
  // windows. The remaining blobs keep their order.
  borderBlobs_ = static_cast<int>(before - blobs_.size());
  return true;
}

bool TPass::MeasureBlobs() {
  const size_t n = blobs_.size();
  tool_.Features().ResetTotals();
  records_.clear();
  records_.reserve(n);
  const int smooth = tool_.SmoothFactor->Value();
  // every blob's contours (outer, then holes) and its outline through the boundary pixels'
  // centres, in image pixels, one after another; mapped to result coordinates at once
  // the buffers keep their room from run to run
  thread_local XYfArr pix, centres;
  thread_local std::vector<int> starts, firstContour, centreStart;
  pix.clear(), centres.clear(), starts.clear();
  // The extra last entry marks the end, so the data of blob i lie between entries i and i + 1 for
  // the last blob too.
  firstContour.assign(n + 1, 0), centreStart.assign(n + 1, 0);
  {
    // This is an estimate to save reallocations: a box of 3 by 4 pixels has an outline of 14 unit
    // steps. Holes and ragged outlines may need more, and the vectors then grow.
    size_t steps = 0;
    for (const Blob& b : blobs_)
      steps += 2 * static_cast<size_t>(std::max(0, b.box.max.x - b.box.min.x) + std::max(0, b.box.max.y - b.box.min.y));
    pix.reserve(steps), centres.reserve(steps);
    starts.reserve(n * 2 + 1);
  }
  // Scales and shifts the points from `from` to the end. Each blob passes the place where its own
  // points begin, so that earlier blobs are not mapped a second time.
  auto place = [this](XYfArr& a, size_t from) {
    if (scale_ == 1 && offset_ == 0) return;
    for (size_t k = from; k < a.size(); ++k) a[k] = XYf{a[k].x * scale_ + offset_, a[k].y * scale_ + offset_};
  };
  for (size_t i = 0; i < n; ++i) {
    const Blob& b = blobs_[i];
    firstContour[i] = static_cast<int>(starts.size());
    const size_t from = pix.size();
    if (!kravik::_blobPolygons(state_, &b, pix, starts)) return false;
    if (smooth != 0) {
      for (size_t k = static_cast<size_t>(firstContour[i]); k < starts.size(); ++k) {
        const size_t s = static_cast<size_t>(starts[k]);
        // The end mark of starts is not there yet, so the newest contour ends where pix ends.
        const size_t e = k + 1 < starts.size() ? static_cast<size_t>(starts[k + 1]) : pix.size();
        if (!SmoothInPlace(state_, pix, s, static_cast<int>(e - s), smooth)) return false;
      }
    }
    place(pix, from);
    centreStart[i] = static_cast<int>(centres.size());
    const size_t cfrom = centres.size();
    if (!kravik::blobCentreContour(state_, b, centres)) return false;
    if (!SmoothInPlace(state_, centres, cfrom, static_cast<int>(centres.size() - cfrom), smooth)) return false;
    place(centres, cfrom);
  }
  // This must be stored before the end mark is pushed. Otherwise the last blob would seem to own
  // one more contour.
  firstContour[n] = static_cast<int>(starts.size());
  starts.push_back(static_cast<int>(pix.size()));
  centreStart[n] = static_cast<int>(centres.size());
  // without a mapping the pixels are the result coordinates
  const XYfArr mapped = identity_ ? XYfArr{} : ToResult(pix), mappedCentres = identity_ ? XYfArr{} : ToResult(centres);
  if (!identity_ && (mapped.size() != pix.size() || mappedCentres.size() != centres.size())) return false;
  // From here on pix, centres and their mapped copies must not grow, since the contours passed to
  // MeasureBlob are plain pointers into them.
  const XYf* res = identity_ ? pix.data() : mapped.data();
  const XYf* resCentres = identity_ ? centres.data() : mappedCentres.data();
  const bool byContour = tool_.ClusterBlobs->Value() && !tool_.ClusterByCenter->Value();
  const XYfArr local = byContour ? PixToLocalXYfArr(tool_, state_, pix) : XYfArr{};
  if (byContour && local.size() != pix.size()) return false;
  int longest = 0;
  // Sizing the scratch vector for the longest contour now lets the calls for single contours reuse
  // it without a new allocation. Without blobs the length is 0 and room for one point is made.
  for (size_t k = 0; k + 1 < starts.size(); ++k) longest = std::max(longest, starts[k + 1] - starts[k]);
  if (!Scratch(pix.data(), longest)) return false;
  std::vector<TContour> contours;
  for (size_t i = 0; i < n; ++i) {
    const int k0 = firstContour[static_cast<size_t>(i)];
    contours.clear();
    for (int k = k0; k < firstContour[i + 1]; ++k)
      contours.push_back(TContour{pix.data() + starts[static_cast<size_t>(k)], res + starts[static_cast<size_t>(k)],
                                  starts[static_cast<size_t>(k) + 1] - starts[static_cast<size_t>(k)]});
    const XYf* localOuter = byContour ? local.data() + starts[static_cast<size_t>(k0)] : nullptr;
    TRecord r;
    const int nc = centreStart[i + 1] - centreStart[i];
    // False normally means that the blob missed a limit, and its half-filled record is dropped. A
    // library error is told apart by the error text checked afterwards.
    if (MeasureBlob(blobs_[i], contours, resCentres + centreStart[i], nc, localOuter, r))
      records_.push_back(std::move(r));
    if (kravik::_errStr(state_)) return false;
  }
  return true;
}

void* TPass::Scratch(const XYf* p, int n) {
  // There is a single scratch vector, so its contents last only until the next call. Use the
  // returned vector before asking for another.
  if (!scratch_ || kravik::vecCap(scratch_) < n) scratch_ = kravik::_newVecAlign(state_, kravik::t::XYf, 0, std::max(n, 1), 0);
  if (!scratch_) return nullptr;
  kravik::setVecLen(scratch_, n);
  std::copy(p, p + n, kravik::vecData<XYf>(scratch_));
  return scratch_;
}

void TPass::GreyStatistics(const Blob* blobs, int count, TRecord& r) const {
  // The pixels of all blobs passed in are pooled, so several blobs give the statistics of one
  // joint region.
  int64_t n = 0;
  double sum = 0, sum2 = 0;
  int lo = 255, hi = 0;
  for (int i = 0; i < count; ++i) {
    const kravik::BlobStrip* s = blobs[i].strips;
    if (!s) continue;
    do {
      for (int k = 0; k < s->count; ++k) {
        const int ir = (s->row + k) * factor_ - origin_.x;
        if (ir < 0 || ir >= rows_) continue;
        const uint8_t* row = kravik::matrRow<uint8_t>(image_, ir);
        const BlobSlice& run = s->runs[k];
        if (factor_ == 1) {
          // Clipping the run once spares a bounds test per pixel. A run wholly outside the image
          // leaves c1 below c0, which is why the count is held at 0 or more.
          const int c0 = std::max(run.start - origin_.y, 0), c1 = std::min(run.end - origin_.y, cols_);
          // The sums of a run are kept as integers and converted once, so rounding does not build
          // up from pixel to pixel.
          uint64_t part = 0, part2 = 0;
          for (int c = c0; c < c1; ++c) {
            const unsigned v = row[c];
            part += v, part2 += v * v;
            lo = std::min(lo, static_cast<int>(v)), hi = std::max(hi, static_cast<int>(v));
          }
          sum += static_cast<double>(part), sum2 += static_cast<double>(part2);
          n += std::max(0, c1 - c0);
        } else {
          for (int c = run.start; c < run.end; ++c) {
            const int ic = c * factor_ - origin_.y;
            if (ic < 0 || ic >= cols_) continue;
            const int v = row[ic];
            sum += v, sum2 += static_cast<double>(v) * v, ++n;
            lo = std::min(lo, v), hi = std::max(hi, v);
          }
        }
      }
      s = s->next;
    } while (s && s != blobs[i].strips);
  }
  // If no pixel lies in the image, the record gets minimum 255 and maximum 0, and its mean and
  // deviation are left as they were.
  r.MinValue = lo, r.MaxValue = hi;
  if (n > 0) {
    const double dn = static_cast<double>(n);
    r.Intensity = sum / dn;
    // The grey values 10 and 20 give n = 2, sum = 30 and sum2 = 500, so the root of 1000 - 900
    // divided by 2 is 5. The maximum with 0 keeps rounding from putting a negative number under
    // the root.
    r.StdIntensity = std::sqrt(std::max(0.0, dn * sum2 - sum * sum)) / dn;
  }
}

TPass::TShape TPass::Shape(const XYf* q, int n) {
  TShape s;
  void* v = Scratch(q, n);
  if (!v) return s;
  if (!kravik::_polygonAxes2f(state_, v, &s.Cog, &s.Area, &s.Major, &s.Minor, &s.Theta)) {
    // no area: the mean of the points
    s = TShape{};
    kravik::_polygonCenterOfGravity2f(state_, v, &s.Cog);
  }
  return s;
}

void TPass::AxesAndBox(const XYf* q, int n, const TShape& shape, TRecord& r) {
  const double nominal = tool_.BlobAngle->Value() * kPi / 180;
  // An axis turned by 180 degrees is the same axis, so the angle is moved by at most one half turn
  // towards the nominal one. With a nominal angle of 90 degrees, -80 becomes 100.
  auto fold = [&](double theta) {
    if (!tool_.ActiveBlobAngle->Value()) return theta;
    if (theta - nominal >= kPi / 2) return theta - kPi;
    if (nominal - theta > kPi / 2) return theta + kPi;
    return theta;
  };
  r.BoundingBox.clear();
  if (tool_.BoundingBoxMode->Value() == 0) {
    XYf c[4];
    // The rectangle is built from the hull, which must have been filled beforehand. Without one
    // the sizes are 0 and BoundingBox stays empty, and MeasureBlob then uses the centre of gravity
    // as the centre.
    if (r.ConvexHull.empty() || !kravik::minAreaRectangle(r.ConvexHull.data(), static_cast<int>(r.ConvexHull.size()), c)) {
      r.Length = r.Width = r.Angle = r.MajorAxis = r.MinorAxis = 0;
      return;
    }
    r.Length = std::hypot(c[1].x - c[0].x, c[1].y - c[0].y);
    r.Width = std::hypot(c[2].x - c[1].x, c[2].y - c[1].y);
    double theta = kravik::vecAngle2f(XYf{c[0].x - c[1].x, c[0].y - c[1].y});
    // Length is the longer side. Edges of 4 and 10 with the first at 0 degrees become Length 10,
    // Width 4 and an angle of 90 degrees.
    if (r.Width > r.Length) std::swap(r.Length, r.Width), theta += kPi / 2;
    // an axis direction: (-90, 90] degrees
    while (theta > kPi / 2) theta -= kPi;
    while (theta <= -kPi / 2) theta += kPi;
    r.Angle = fold(theta);
    r.MajorAxis = r.Length / 2, r.MinorAxis = r.Width / 2;
    r.BoundingBox.assign(c, c + 4);
    return;
  }
  const XYf cog = shape.Cog;
  const double major = shape.Major, minor = shape.Minor;
  double theta = shape.Theta;
  // a blob whose second moments are the same in every direction (a square, a disc) has no
  // axis of its own: its angle is 0 wherever rounding would put it
  if (major - minor <= 1e-6 * major) theta = 0;
  // the library gives the axes' full lengths
  r.MajorAxis = major / 2, r.MinorAxis = minor / 2;
  theta = fold(theta);
  r.Angle = theta;
  // The points are turned into the axes' frame around the centre of gravity: t runs along the axis
  // and u across it. At 90 degrees t is dy and u is -dx.
  const double ca = std::cos(theta), sa = std::sin(theta);
  double t0 = 0, t1 = 0, u0 = 0, u1 = 0;
  for (int i = 0; i < n; ++i) {
    const double dx = q[i].x - cog.x, dy = q[i].y - cog.y;
    const double t = dx * ca + dy * sa, u = dy * ca - dx * sa;
    t0 = std::min(t0, t), t1 = std::max(t1, t), u0 = std::min(u0, u), u1 = std::max(u1, u);
  }
  r.Length = t1 - t0, r.Width = u1 - u0;
  // The corners go round the box, so 0 and 2 are opposite each other. MeasureBlob relies on this
  // when it takes their midpoint as the centre.
  const double ts[4] = {t1, t0, t0, t1}, us[4] = {u1, u1, u0, u0};
  r.BoundingBox.resize(4);
  for (int k = 0; k < 4; ++k)
    r.BoundingBox[static_cast<size_t>(k)] = XYf{static_cast<float>(ts[k] * ca - us[k] * sa + cog.x),
                                                static_cast<float>(ts[k] * sa + us[k] * ca + cog.y)};
}

bool TPass::MeasureBlob(const Blob& b, const std::vector<TContour>& contours, const XYf* centres, int nc,
                        const XYf* localOuter, TRecord& r) {
  // The outer contour must exist and come first; the hole loop starts at index 1.
  const TContour& outer = contours[0];
  const XYf* q = outer.Result;
  const int n = outer.Count;
  SetAlignedRect(q, n, r);
  using L = TBlob4;
  if (!Limit(L::lgRectLength, r.AlignedLengthX) || !Limit(L::lgRectWidth, r.AlignedWidthY) ||
      !Limit(L::lgRectArea, r.AlignedRectArea))
    return false;
  // area, centre of gravity and axes from one pass over the contour
  const TShape shape = Shape(q, n);
  r.ContourArea = shape.Area;
  if (!Limit(L::lgContourArea, r.ContourArea)) return false;
  // the perimeter runs through the boundary pixels' centres
  r.ContourLength = Perimeter(centres, nc);
  // A square of 10 by 10 pixels, unsmoothed and unscaled, has area 100 and a centre outline of 36,
  // which gives about 0.97. A single pixel has length 0 and gets 0 instead of a division by zero.
  r.Circularity = r.ContourLength != 0 ? r.ContourArea * 4 * kPi / (r.ContourLength * r.ContourLength) : 0;
  if (!Limit(L::lgCircularity, r.Circularity)) return false;
  if (tool_.IntensityCalc->Value()) GreyStatistics(&b, 1, r);
  // The distance refers to one pair of bounds, so it is computed for a single window only. The
  // noise filter sits in the same block and is likewise skipped when there are several windows.
  if (windows_.size() == 1) {
    const double m = r.Intensity;
    const int low = windows_[0].first, high = windows_[0].second;
    switch (tool_.ThresholdType->Value()) {
      // The upper bound is excluded, so the distance is taken to high - 1: a mean of 90 with high
      // = 100 gives 9.
      case 1: case 3: r.ThresholdDistance = std::fabs(m - high + 1); break;
      case 2: case 4: r.ThresholdDistance = std::fabs(m - low); break;
      case 0: case 5: r.ThresholdDistance = std::min(std::fabs(m - low), std::fabs(m - high + 1)); break;
      default: r.ThresholdDistance = 0; break;
    }
    if (tool_.ActiveNoiseFilter->Value()) {
      // the mean must lie three standard errors of the pixel noise from the threshold
      const double area = static_cast<double>(b.area) * scale_ * scale_;
      // With a pixel deviation of 4 and an area of 36 pixels, the mean must be at least 3 * 4 / 6
      // = 2 grey levels away. The negated comparison also rejects a value that is not a number.
      if (!(area > 0) || !(3 * tool_.PixelStd->Value() / std::sqrt(area) <= r.ThresholdDistance)) return false;
    }
  }
  if (!Limit(L::lgIntensity, r.Intensity) || !Limit(L::lgStdIntensity, r.StdIntensity)) return false;
  // holes
  r.BlobArea = r.ContourArea;
  // A blob without holes is tested as having a smallest and largest hole of 0, so a lower limit on
  // the hole area applies to it as well.
  double smallest = 0, largest = 0;
  if (contours.size() > 1) smallest = 3.4e38, largest = 0;
  for (size_t h = 1; h < contours.size(); ++h) {
    const TContour& c = contours[h];
    // The absolute value makes the result independent of the direction in which the hole's contour
    // runs.
    const double a = std::fabs(kravik::_polygonArea2f(state_, Scratch(c.Result, c.Count)));
    if ((tool_.ActiveSmallHoleFilter->Value() && tool_.SmallHoleFilterArea->Value() > a) ||
        (tool_.ActiveLargeHoleFilter->Value() && a > tool_.LargeHoleFilterArea->Value())) {
      // An ignored hole counts as filled: its area stays in BlobArea and it does not enter
      // HoleCount. Both comparisons are strict, so a hole exactly at a filter's area is kept.
      ++r.IgnoredHoles;
      continue;
    }
    r.HolePolygons.emplace_back(c.Pixel, c.Pixel + c.Count);
    r.HoleAreas.push_back(a);
    smallest = std::min(smallest, a), largest = std::max(largest, a);
    r.BlobArea -= a;
    r.HoleArea += a;
  }
  r.HoleCount = static_cast<int>(r.HoleAreas.size());
  if (!Limit(L::lgHoleArea, smallest, largest) || !Limit(L::lgHoleCount, r.HoleCount) || !Limit(L::lgBlobArea, r.BlobArea))
    return false;
  if (windows_.size() == 1) {
    const double m = r.Intensity;
    const int low = windows_[0].first, high = windows_[0].second;
    // The volume uses the area without the holes, so it has to follow the loop above. A mean of
    // 120 over low = 100 on an area of 50 gives 1000. In an inverted window starting at 0 the
    // passing values begin at high, so high is the reference there.
    if (!tool_.ThresholdInvert->Value())
      r.Volume = (m - low) * r.BlobArea;
    else
      r.Volume = low != 0 ? m * r.BlobArea : r.BlobArea * (m - high);
  }
  // the hull, for the minimum rectangle and the smoothness
  const TBlob4Limit& smoothness = tool_.Limits[L::lgContourSmooth];
  double hullPerimeter = 0;
  // The hull is built only when the rectangle or an active smoothness limit needs it. Otherwise
  // ConvexHull stays empty and the smoothness is reported as 0.
  if (tool_.BoundingBoxMode->Value() == 0 || smoothness.ActiveMin->Value() || smoothness.ActiveMax->Value()) {
    std::vector<int> idx;
    kravik::convexHullIndices(q, n, 0.001, idx);
    r.ConvexHull.resize(idx.size());
    for (size_t k = 0; k < idx.size(); ++k) r.ConvexHull[k] = q[idx[k]];
    // its perimeter on the centres' outline, so that a convex blob has smoothness 1
    kravik::convexHullIndices(centres, nc, 0.001, idx);
    XYfArr hc(idx.size());
    for (size_t k = 0; k < idx.size(); ++k) hc[k] = centres[idx[k]];
    hullPerimeter = Perimeter(hc.data(), static_cast<int>(hc.size()));
  }
  const XYf cog = shape.Cog;
  AxesAndBox(q, n, shape, r);
  if (!Limit(L::lgBoxLength, r.Length) || !Limit(L::lgBoxWidth, r.Width) || !Limit(L::lgBoxArea, r.Length * r.Width))
    return false;
  r.AxisRatio = r.MinorAxis != 0 ? r.MajorAxis / r.MinorAxis : 0;
  // The record keeps the angle in radians, while the limit is given in degrees.
  if (!Limit(L::lgAxisRatio, r.AxisRatio) || !Limit(L::lgAngle, r.Angle * 180 / kPi)) return false;
  // Dents lengthen the contour but not the hull: a hull of 36 around a contour of 48 gives 0.75.
  r.ContourSmooth = r.ContourLength > 0 && !r.ConvexHull.empty() ? hullPerimeter / r.ContourLength : 0;
  if (!Limit(L::lgContourSmooth, r.ContourSmooth)) return false;
  if (tool_.CenterDefinition->Value() == 0 && r.BoundingBox.size() == 4)
    r.Center = XYf{(r.BoundingBox[0].x + r.BoundingBox[2].x) / 2, (r.BoundingBox[0].y + r.BoundingBox[2].y) / 2};
  else
    r.Center = cog;
  r.CenterDistance = std::hypot(r.Center.x, r.Center.y);
  r.LocalCenter = identity_ ? r.Center : ResultToLocalPoint(tool_, state_, r.Center);
  // This test comes after the measurements it may look at. The contours stored below are not yet
  // filled in at this point.
  if (tool_.FeatureClassify->Value() && !BlobGate(r)) return false;
  if (localOuter) {
    // a lighter outline for the contour distances of clustering
    void* l = blob::NewXYfVec(state_, XYfArr(localOuter, localOuter + n));
    void* smoothed = l ? kravik::_polygonSmooth(state_, l, 1) : nullptr;
    std::vector<int> idx;
    // The smoothed copy serves just to choose which points to keep, and the points stored are the
    // unsmoothed ones at those indices. The tolerance is 0.3 pixel expressed in local units.
    if (smoothed)
      kravik::simplifyClosedIndices(kravik::vecData<XYf>(smoothed), n, 0.3 * unitsPerPixel_, idx);
    r.ClusterContour.clear();
    for (int k : idx) r.ClusterContour.push_back(localOuter[k]);
  }
  // the outline in result coordinates for what reports or compares it
  if (tool_.ContourStrings->Value() || tool_.ClusterBlobs->Value()) r.Contour.assign(q, q + n);
  DropStraightPoints(outer.Pixel, n, r.PixelContour);
  return true;
}

}  // namespace zyl::blob4
