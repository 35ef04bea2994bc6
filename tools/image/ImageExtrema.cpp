/*
 * Finds the bright and dark spots of an 8-bit picture inside a box and reports centre, intensity,
 * area and circularity for each. Core cuts the box out, smooths it, hands the integer result to
 * FindExtremumBlobs once for each kind, and passes the blobs on to Report, which measures, sorts,
 * filters and numbers them. The smoothed values carry the filter's gain, so the threshold is
 * multiplied by it and the intensities are divided by it. In points x is the row and y the column,
 * while cv::Point has them the other way round.
 */
#include "tools/image/ImageExtrema.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include <opencv2/imgproc.hpp>

#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikBlobScan.h"
#include "platform/kravik/KravikBlobs.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikPolygons.h"
#include "platform/kravik/KravikSampling.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/image/FilterChain.h"
#include "tools/image/ImageToolFrame.h"

namespace zyl {

// Works with two flood fills over the eight neighbours: the first collects a plateau and tells
// whether it is a peak, the second walks down its hill. The matrix must hold 32-bit integers. With
// the row 5 9 7 8 and threshold 3, the 9 has its floor at 6 and takes 9, 7 and 8; the 8 has its
// floor at 5, walks over the 7, meets the 9 and is dropped. A flat matrix is one plateau with
// nothing higher, so it gives one blob for maxima and one for minima.
std::vector<TExtremumBlob> FindExtremumBlobs(const cv::Mat& values, int threshold, bool maxima) {
  std::vector<TExtremumBlob> out;
  const int rows = values.rows, cols = values.cols;
  if (rows == 0 || cols == 0) return out;
  // minima are the maxima of the negated values
  auto at = [&](int r, int c) { return maxima ? values.at<int32_t>(r, c) : -values.at<int32_t>(r, c); };
  // A pixel is seen once for the whole scan, so each plateau is judged a single time. The hills
  // use stamps instead: a mark counts only when it equals the current peak's number, so what an
  // earlier or dropped peak left behind needs no clearing.
  cv::Mat seen = cv::Mat::zeros(rows, cols, CV_8U);
  cv::Mat mark = cv::Mat::zeros(rows, cols, CV_32S);
  int stamp = 0;
  std::vector<cv::Point> stack, plateau, region;
  for (int r0 = 0; r0 < rows; ++r0)
    for (int c0 = 0; c0 < cols; ++c0) {
      if (seen.at<uint8_t>(r0, c0)) continue;
      const int v = at(r0, c0);
      // the plateau of equal value, and whether any neighbour is higher
      plateau.clear();
      stack.assign(1, {c0, r0});
      seen.at<uint8_t>(r0, c0) = 1;
      bool regional = true;
      while (!stack.empty()) {
        const cv::Point p = stack.back();
        stack.pop_back();
        plateau.push_back(p);
        for (int dr = -1; dr <= 1; ++dr)
          for (int dc = -1; dc <= 1; ++dc) {
            const int r = p.y + dr, c = p.x + dc;
            if ((dr == 0 && dc == 0) || r < 0 || c < 0 || r >= rows || c >= cols) continue;
            const int w = at(r, c);
            // The fill goes on after a higher neighbour is found, so that the whole plateau
            // becomes seen and none of its other pixels starts it again.
            if (w > v) regional = false;
            if (w == v && !seen.at<uint8_t>(r, c)) {
              seen.at<uint8_t>(r, c) = 1;
              stack.push_back({c, r});
            }
          }
      }
      if (!regional) continue;
      // the hill down to v − threshold; a higher pixel on it means the peak does not stand out
      ++stamp;
      region.clear();
      stack = plateau;
      for (const cv::Point& p : plateau) mark.at<int32_t>(p.y, p.x) = stamp;
      bool standsOut = true;
      // A negative threshold counts as 0, and then the hill is just the plateau itself.
      const int floor = v - std::max(0, threshold);
      while (!stack.empty() && standsOut) {
        const cv::Point p = stack.back();
        stack.pop_back();
        region.push_back(p);
        for (int dr = -1; dr <= 1 && standsOut; ++dr)
          for (int dc = -1; dc <= 1; ++dc) {
            const int r = p.y + dr, c = p.x + dc;
            if (r < 0 || c < 0 || r >= rows || c >= cols || mark.at<int32_t>(r, c) == stamp) continue;
            const int w = at(r, c);
            if (w > v) {
              standsOut = false;
              break;
            }
            if (w >= floor) {
              mark.at<int32_t>(r, c) = stamp;
              stack.push_back({c, r});
            }
          }
      }
      if (!standsOut) continue;
      // The value is negated back for minima, so callers get the level as it stands in the matrix.
      out.push_back({region, maxima ? v : -v});
    }
  return out;
}

void TImageExtrema::DefineItems() {
  TVisualCheckerTool::DefineItems();
  ProvidedReferenceKinds.Kind2D = true;
  WholeImage = AddDynBool(false, "WholeImage");
  Center = AddDynXYf({100, 100}, "Center", true);
  Size = AddDynXYf({100, 100}, "Size", true);
  SmooBase = AddDynInt(3, "SmooBase", true);
  SmooCount = AddDynInt(1, "SmooCount", true);
  Threshold = AddDynInt(10, "Threshold", true);
  Smoothing = AddDynInt(0, "Smoothing", true);
  PixelCOG = AddDynBool(true, "PixelCOG");
  InvSort = AddDynBool(false, "InvSort");
  SortBy = AddDynInt(0, "SortBy", false);
  MaxMaxima = AddDynInt(15, "MaxMaxima", true);
  MaxMinima = AddDynInt(15, "MaxMinima", true);
  OutRef = AddDynInt(0, "OutRef", false);
  ActiveMinArea = AddDynBool(false, "ActiveMinArea");
  MinArea = AddDynFloat("MinArea", true, 10);
  ActiveMaxArea = AddDynBool(false, "ActiveMaxArea");
  MaxArea = AddDynFloat("MaxArea", true, 100);
  ActiveMinCircularity = AddDynBool(false, "ActiveMinCircularity");
  MinCircularity = AddDynFloat("MinCircularity", true, 0.5f);
  ActiveMaxCircularity = AddDynBool(false, "ActiveMaxCircularity");
  MaxCircularity = AddDynFloat("MaxCircularity", true, 1);
  AddFloatResult("MaximaCount", "Maxima count", 0, "");
  AddFloatResult("MinimaCount", "Minima count", 0, "");
  AddXYArrayResult("MaximaCenters", "Maxima centers", 2, "");
  AddXYArrayResult("MinimaCenters", "Minima centers", 2, "");
  // Report puts the same names together from kind, quantity and running number, so a change of
  // name or numbering has to be made in both places.
  for (const char* kind : {"Maxima", "Minima"})
    for (int n = 1; n <= 15; ++n) {
      const std::string k = kind, s = std::to_string(n);
      AddPointResult(k + "Center" + s, k + "Center" + s, 2, "");
      AddFloatResult(k + "Intensity" + s, k + "Intensity" + s, 0, "");
      AddFloatResult(k + "Area" + s, k + "Area" + s, 2, "");
      AddFloatResult(k + "Circularity" + s, k + "Circularity" + s, 4, "");
    }
  OverlayItems().AddItem("ROI", true, 0xFF0000);
  OverlayItems().AddItem("MaximaCenters", true, 0xFF00);
  OverlayItems().AddItem("MinimaCenters", true, 0xFFFF);
  OverlayItems().AddItem("Maxima", true, 0xFF00);
  OverlayItems().AddItem("Minima", true, 0xFFFF);
}

void TImageExtrema::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  ReadDynParams(store, section);
}

void TImageExtrema::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  WriteDynParams(store, section);
}

bool TImageExtrema::Execute(void* image) {
  return RunImageToolFramed(*this, image, [this](void* img) { return Core(img); });
}

// Measures all blobs first, then sorts, and filters last while numbering, so the limit counts
// accepted extrema and not candidates. The offset turns indices of the filtered matrix into image
// pixels. True means that at least one extremum was accepted, and only then is first written.
bool TImageExtrema::Report(const std::vector<TExtremumBlob>& blobs, bool maxima, const cv::Mat& weights, XYf offset,
                           float gain, XYf& first) {
  kravik::ArrState state = ArrState;
  const std::string kind = maxima ? "Maxima" : "Minima";
  const int limit = (maxima ? MaxMaxima : MaxMinima)->Value();
  if (limit <= 0) return false;
  struct TCandidate {
    XYfArr Polygon;  // pixels
    XYf Center;      // pixels
    float Area = 0, Circularity = 0;
    int Value = 0;
  };
  std::vector<TCandidate> all;
  kravik::BlobSpace space;
  kravik::_initBlobSpace(state, &space);
  for (const TExtremumBlob& b : blobs) {
    TCandidate c;
    c.Value = b.Value;
    // the outline through a mask of the blob's box
    cv::Rect box = cv::boundingRect(b.Pixels);
    // The mask has a border of one pixel on each side, so the blob never touches its edge. A pixel
    // in row 40 of a box starting at row 38 lands in mask row 3; adding box.y - 1 = 37 to the
    // outline points later leads back to 40.
    cv::Mat mask = cv::Mat::zeros(box.height + 2, box.width + 2, CV_8U);
    double sw = 0, sx = 0, sy = 0;
    for (const cv::Point& p : b.Pixels) {
      mask.at<uint8_t>(p.y - box.y + 1, p.x - box.x + 1) = 255;
      // Without weights each pixel counts 1 and the centre is the plain mean of the positions.
      // Negative levels count as 0, so they cannot pull the centre out of the blob.
      const double w = weights.empty() ? 1.0 : std::max(0, weights.at<int32_t>(p.y, p.x));
      sw += w, sx += w * p.y, sy += w * p.x;
    }
    // When all weights are 0, as in a fully black blob, there is nothing to divide by and the
    // blob's first pixel serves as centre.
    if (sw <= 0) sw = 1, sx = b.Pixels.front().y, sy = b.Pixels.front().x;
    c.Center = {static_cast<float>(sx / sw) + offset.x, static_cast<float>(sy / sw) + offset.y};
    void* m = kravik::matToArr(state, mask, kravik::t::uint8);
    void* set = m ? kravik::_imageBlobs(state, m, 255, 255, 8, &space) : nullptr;
    void* poly = set && kravik::vecLen(set) > 0 ? kravik::_blobPolygon(state, kravik::vecData<kravik::Blob>(set), 0) : nullptr;
    if (poly && Smoothing->Value() > 0) poly = kravik::_polygonSmooth(state, poly, Smoothing->Value());
    if (poly) {
      XYfArr local;
      VecToXYfArr(poly, local);
      for (XYf& p : local) p = {p.x + static_cast<float>(box.y - 1) + offset.x, p.y + static_cast<float>(box.x - 1) + offset.y};
      c.Polygon = local;
    }
    // Area and circularity are taken from the outline in result units, while the pixel outline is
    // kept for the overlay. With fewer than three points both stay 0, so an active minimum above 0
    // rejects the blob.
    const XYfArr mapped = PixToResultArr(*this, state, c.Polygon);
    if (mapped.size() >= 3) {
      void* v = kravik::_newVecAlign(state, kravik::t::XYf, static_cast<int>(mapped.size()), static_cast<int>(mapped.size()), 0);
      std::copy(mapped.begin(), mapped.end(), kravik::vecData<XYf>(v));
      c.Area = static_cast<float>(std::fabs(kravik::_polygonArea2f(state, v)));
      const double perimeter = kravik::_polygonPerimeter2f(state, v);
      // A circle gives 1 and other shapes less: a square of side 10 has area 100 and perimeter 40,
      // which makes 4π · 100 / 1600, about 0.785.
      c.Circularity = perimeter > 0 ? static_cast<float>(4 * std::numbers::pi * c.Area / (perimeter * perimeter)) : 0;
    }
    all.push_back(std::move(c));
  }
  // the brightest (or darkest, or largest) first; reversed on request
  std::vector<float> keys;
  // The sort is ascending, so what should come first large is negated: maxima of 180 and 200 get
  // the keys -180 and -200, and 200 leads. Any SortBy other than 0 sorts by area, largest first,
  // for both kinds.
  for (const TCandidate& c : all)
    keys.push_back(SortBy->Value() == 0 ? (maxima ? -static_cast<float>(c.Value) : static_cast<float>(c.Value)) : -c.Area);
  std::vector<size_t> order(all.size());
  std::iota(order.begin(), order.end(), 0);
  // Equal keys keep the order of the scan, which makes the numbering repeatable; the reversal
  // turns ties round as well.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
  if (InvSort->Value()) std::reverse(order.begin(), order.end());
  XYfArr centres, resultCentres;
  int k = 0;
  for (size_t i : order) {
    if (k >= limit) break;
    const TCandidate& c = all[i];
    // A rejected candidate uses up no number: if the second of three is too small, the third is
    // reported as number 2.
    if (ActiveMinArea->Value() && c.Area < MinArea->Value()) continue;
    if (ActiveMaxArea->Value() && c.Area > MaxArea->Value()) continue;
    if (ActiveMinCircularity->Value() && c.Circularity < MinCircularity->Value()) continue;
    if (ActiveMaxCircularity->Value() && c.Circularity > MaxCircularity->Value()) continue;
    ++k;
    if (k == 1) first = c.Center;
    centres.push_back(c.Center);
    const XYf rc = PixToResultPoint(*this, state, c.Center);
    resultCentres.push_back(rc);
    if (c.Polygon.size() >= 3) AddOverlayPolygon(c.Polygon, kind, 0, 0, 0, 0, true);
    const std::string n = std::to_string(k);
    SetPointValue(kind + "Center" + n, rc);
    // Dividing by the gain gives grey levels again: a filtered value of 1800 at a gain of 9 is
    // reported as 200.
    SetFloatValue(kind + "Intensity" + n, c.Value / gain);
    SetFloatValue(kind + "Area" + n, c.Area);
    SetFloatValue(kind + "Circularity" + n, c.Circularity);
  }
  if (!centres.empty()) AddOverlayPolygon(centres, kind + "Centers", 5, 0, 5, 3, false);
  // Count and centre list are written even when nothing was accepted, as 0 and empty. Numbered
  // results above the count are not touched here.
  SetFloatValue(kind + "Count", k);
  SetXYArrayValue(kind + "Centers", resultCentres);
  return k > 0;
}

bool TImageExtrema::Core(void* image) {
  kravik::ArrState state = ArrState;
  if (ArrElemType(image) != kravik::t::uint8) return false;
  const int rows = kravik::arrRows(image), cols = kravik::arrCols(image);
  XYi start{0, 0}, end{rows, cols};
  if (!WholeImage->Value()) {
    const XYf c = Center->Value(), s = Size->Value();
    // Only two opposite corners are mapped, so the region read is always parallel to the pixel
    // axes. Centre 100 and size 100 give the corners 50 and 150 before mapping; the end is
    // exclusive, as with the whole image.
    const XYf a = LocalToPixPoint(*this, state, {c.x - s.x / 2, c.y - s.y / 2});
    const XYf b = LocalToPixPoint(*this, state, {c.x + s.x / 2, c.y + s.y / 2});
    start = {static_cast<int>(std::nearbyint(a.x)), static_cast<int>(std::nearbyint(a.y))};
    end = {static_cast<int>(std::nearbyint(b.x)), static_cast<int>(std::nearbyint(b.y))};
    const XYf oc{static_cast<int>(s.x) % 2 ? c.x - 1 : c.x - 0.5f, static_cast<int>(s.y) % 2 ? c.y - 1 : c.y - 0.5f};
    // The outline is added before the box is checked, so it is also there when the run ends with
    // "ROI outside image".
    if (void* outline = NewRotatedRectOutline(state, oc, s, 0, "ROI")) {
      AddArrayOverlays(outline, 2, 1, 0, 0, true);
      kravik::_delArr(state, outline);
    }
  }
  if (start.x < 0 || start.y < 0 || end.x > rows || end.y > cols) {
    SetStatusText("ROI outside image");
    return false;
  }
  // a box mapped through a rotating reference may come out reversed: it is taken as its span
  const int r0 = std::min(start.x, end.x), r1 = std::max(start.x, end.x);
  const int c0 = std::min(start.y, end.y), c1 = std::max(start.y, end.y);
  if (r1 - r0 <= 0 || c1 - c0 <= 0) {
    SetStatusText("ROI outside image");
    return false;
  }
  void* region = kravik::_subMatr(state, image, r0, c0, r1, c1);
  if (!region) return false;
  TSmoothDiffResult sd;
  const int base = SmooBase->Value(), count = SmooCount->Value();
  if (!SmoothDiffMatr(state, region, {base, base}, {count, count}, {0, 0}, sd)) {
    SetStatusText("ROI too small for the filter");
    return false;
  }
  // Only the valid part of the filter result is searched, so unfilled border values cannot pose as
  // extrema. cv::Rect wants the width first, hence Valid.y before Valid.x.
  const cv::Mat filtered = kravik::matView(sd.Matrix)(cv::Rect(0, 0, sd.Valid.y, sd.Valid.x)).clone();
  // The threshold is set in grey levels and brought to the filtered scale: 10 at a gain of 9
  // becomes 90.
  const int threshold = Threshold->Value() == 0 ? 0 : static_cast<int>(std::nearbyint(Threshold->Value() * sd.Gain));
  const XYf offset{static_cast<float>(r0) + sd.Offset.x, static_cast<float>(c0) + sd.Offset.y};
  const cv::Mat weights = PixelCOG->Value() ? filtered : cv::Mat();
  XYf origin{0, 0}, firstMax{0, 0}, firstMin{0, 0};
  const bool haveMax = MaxMaxima->Value() > 0 &&
                       Report(FindExtremumBlobs(filtered, threshold, true), true, weights, offset, sd.Gain, firstMax);
  const bool haveMin = MaxMinima->Value() > 0 &&
                       Report(FindExtremumBlobs(filtered, threshold, false), false, weights, offset, sd.Gain, firstMin);
  // the origin is taken in the incoming system, so a Reference or a calibration moves it with the image
  if (OutRef->Value() == 0 && haveMax) origin = PixToLocalPoint(*this, state, firstMax);
  if (OutRef->Value() == 1 && haveMin) origin = PixToLocalPoint(*this, state, firstMin);
  // If the chosen kind found nothing, the origin is still 0, 0 and the offered system equals the
  // incoming one. Finding no extremum is not a failure: the run still answers true.
  ChildSystem = MulM33f(GetReferenceSystem(), TranslationM33fXYf({-origin.x, -origin.y}));
  return true;
}

}  // namespace zyl
