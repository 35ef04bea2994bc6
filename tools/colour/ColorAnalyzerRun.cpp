// One run of the colour analyser: cells classified, blobs of equal colour measured, filtered,
// sorted, drawn and published.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <unordered_map>

#include "checker/CheckerUtils.h"
#include "checker/RoiExtraction.h"
#include "checker/ToolMapping.h"
#include "foundation/ImageStats.h"
#include "foundation/NumberFormat.h"
#include "platform/kravik/KravikBlobScan.h"
#include "platform/kravik/KravikBlobs.h"
#include "platform/kravik/KravikHsi.h"
#include "platform/kravik/KravikPolygons.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/colour/ColorAnalyzer.h"

namespace zyl {

using namespace coloranalyzer;

namespace {

constexpr double kDisabledDistance = 3.4e38;

void* XYfVec(kravik::ArrState state, const XYf* p, size_t n) {
  void* v = kravik::_newVecAlign(state, kravik::t::XYf, static_cast<int>(n), static_cast<int>(n), 0);
  if (v && n) std::memcpy(v, p, n * sizeof(XYf));
  return v;
}

std::vector<XYf> Mapped(const XYf* p, size_t n, const M33f& m) {
  std::vector<XYf> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = TransformXYf(p[i], m);
  return out;
}

double PolygonArea(const std::vector<XYf>& p) {
  double a = 0;
  for (size_t i = 0, n = p.size(); i < n; ++i) {
    const XYf& u = p[i];
    const XYf& v = p[(i + 1) % n];
    a += double(u.x) * v.y - double(v.x) * u.y;
  }
  return a / 2;
}

// Calls fn(row, column) for every pixel of the blob's runs.
template <class Fn>
void ForEachBlobPixel(const kravik::Blob& blob, Fn fn) {
  kravik::BlobStrip* first = blob.strips;
  if (!first) return;
  kravik::BlobStrip* s = first;
  do {
    for (int k = 0; k < s->count; ++k)
      for (int c = s->runs[k].start; c < s->runs[k].end; ++c) fn(s->row + k, c);
    s = s->next;
  } while (s && s != first);
}

}  // namespace

bool TColorAnalyzer::Execute(void* image) {
  blobs_.clear();
  return RunOnRgbImage(*this, image, false, [this](void* img) { return Analyze(img); });
}

bool TColorAnalyzer::Analyze(void* image) {
  kravik::ArrState state = ArrState;
  // 1. the region's outline
  if (!WholeImage)
    if (void* outline = NewRotatedRectOutline(state, Center, Size, Angle, "ROI")) {
      AddArrayOverlays(outline, 2, 1, 0, 0, true);
      kravik::_delArr(state, outline);
    }
  // 2. the sampling grids, kept while nothing they depend on changes
  const XYi size{kravik::arrRows(image), kravik::arrCols(image)};
  lastImageSize_ = size;
  if (CacheChanged(size, WholeImage, Center, Size, Angle, GetReferenceSystem(), GetCalibration(*this), {1, 1}))
    RebuildCache(false);
  // 3. the ROI image
  TRoiParams roi;
  roi.Center = Center, roi.Size = Size, roi.Angle = Angle, roi.WholeImage = WholeImage;
  float scale = 1;
  M33f T = IdentityM33f;
  void* roiImage = !WholeImage && RegionMissesImage(*this, Center, Size, Angle, size.x, size.y)
                       ? nullptr
                       : ExtractRoiImage(*this, state, image, 0, rowGrid_, colGrid_, roi, scale, T);
  if (!roiImage) {
    SetStatusText("ROI outside image");
    return false;
  }
  struct TFreeAfter {
    kravik::ArrState state;
    void* a;
    ~TFreeAfter() {
      if (a) kravik::_delArr(state, a);
    }
  } freeRoi{state, roiImage != image ? roiImage : nullptr};
  roiTransform_ = T;
  const int rows = kravik::arrRows(roiImage), cols = kravik::arrCols(roiImage);
  // 4. the grid
  float h, w;
  int n, m;
  if (UseCount) {
    if (GridCount.x < 1 || GridCount.y < 1 || GridCount.x > rows || GridCount.y > cols) {
      SetStatusText("Invalid grid count");
      return false;
    }
    h = std::max(1.0f, static_cast<float>(rows) / GridCount.x);
    w = std::max(1.0f, static_cast<float>(cols) / GridCount.y);
    n = GridCount.x, m = GridCount.y;
  } else {
    h = std::max(1.0f, GridSize.x);
    w = std::max(1.0f, GridSize.y);
    n = static_cast<int>(rows / h), m = static_cast<int>(cols / w);
  }
  // 5. the area one cell covers in the tool's coordinates
  const double cellArea = std::fabs(double(h) * w * (double(T.m[0]) * T.m[4] - double(T.m[1]) * T.m[3]));
  // 6. the grid transform, code grid and masks
  const M33f G = MulM33f3(TranslationM33f(0.5f, 0.5f), ScalingM33f(h, w), TranslationM33f(-0.5f, -0.5f));
  const M33f GT = MulM33f(G, T);
  const M33f gridLines = MulM33f(TranslationM33f(-0.5f, -0.5f), T);
  codeGrid_.assign(static_cast<size_t>(n), std::vector<int32_t>(static_cast<size_t>(m), 0));
  colors_.SortColors(true);
  std::unordered_map<const TCMColor*, void*> masks;
  for (int c = 0; c < colors_.Count(); ++c) {
    void* mask = kravik::_newMatrAlign(state, kravik::t::uint8, std::max(n, 1), std::max(m, 1), 0);
    if (!mask) throw std::runtime_error("no memory for the cell masks");
    kravik::_setArr(state, mask, 0);
    masks[colors_.Get(c)] = mask;
  }
  // 7. the measured ranges
  const float P = UsePercent;
  auto ranges = [P](int count, float step, int limit, std::vector<float>& s, std::vector<float>& e) {
    s.resize(static_cast<size_t>(count)), e.resize(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
      s[static_cast<size_t>(k)] = std::max(0.0f, k * step + (100 - P) * (step * 0.5f) / 100);
      e[static_cast<size_t>(k)] = std::min(static_cast<float>(limit), step * P / 100 + s[static_cast<size_t>(k)]);
    }
  };
  std::vector<float> rs, re, cs, ce;
  ranges(n, h, rows, rs, re);
  ranges(m, w, cols, cs, ce);
  void *hp = nullptr, *sp = nullptr, *ip = nullptr;
  if (!kravik::_rgb2hsiPlanes(state, roiImage, hp, sp, ip)) throw std::runtime_error("HSI conversion failed");
  // 8. every cell
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      const bool lastRow = i == n - 1, lastCol = j == m - 1;
      const float r0 = rs[static_cast<size_t>(i)], r1 = re[static_cast<size_t>(i)];
      const float c0 = cs[static_cast<size_t>(j)], c1 = ce[static_cast<size_t>(j)];
      std::vector<XYf> line;
      bool closed = true;
      if (P != 100) {
        line = {{r0, c0}, {r1, c0}, {r1, c1}, {r0, c1}};
      } else if (lastRow) {
        line = {{r0, c1}, {r0, c0}, {r1, c0}, {r1, c1}};
        closed = lastCol;
      } else if (lastCol) {
        line = {{r1, c1}, {r0, c1}, {r0, c0}, {r1, c0}};
        closed = false;
      } else {
        line = {{r0, c1}, {r0, c0}, {r1, c0}};
        closed = false;
      }
      for (XYf& p : line) p = TransformXYf(p, gridLines);
      AddOverlayPolygon(LocalToPixXYfArr(*this, state, line), "Grid", 2, 1, 0, 0, closed);

      TColorFeatures f;
      const int br0 = static_cast<int>(RoundEven(r0)), bc0 = static_cast<int>(RoundEven(c0));
      const int br1 = std::min(rows, static_cast<int>(RoundEven(r1))), bc1 = std::min(cols, static_cast<int>(RoundEven(c1)));
      HueStatisticsOfPlanes(hp, sp, ip, br0, bc0, br1, bc1, f);
      for (int c = 0; c < colors_.Count(); ++c) {
        TCMColor* col = colors_.Get(c);
        if (!col->Enabled) continue;
        for (int r = 0; r < col->Count(); ++r) {
          TCMColorReference* ref = col->GetReference(r);
          ref->Distance = ref->Enabled ? ColorDistance(f, ref->Features, Measure) : kDisabledDistance;
        }
      }
      colors_.SortColors(false);
      TCMColor* best = colors_.Best();
      bool pass = best != nullptr;
      if (best) {
        const double bd = colors_.BestDistance();
        if (Distance.ActiveMax && bd > Distance.Max)
          pass = false;
        else if (Distance.ActiveMin && !(bd > Distance.Min))
          pass = false;
        if (SeparationActiveMin && !(colors_.Separation() > SeparationMin)) pass = false;
      }
      colors_.SortColors(true);
      if (pass) {
        codeGrid_[static_cast<size_t>(i)][static_cast<size_t>(j)] = best->Code;
        kravik::matrRow<uint8_t>(masks[best], i)[j] = 1;
      }
    }
  // 9. rebuilt from the accepted blobs
  const bool blobCodes = CodeResult && CodeResultType != 0;
  if (blobCodes)
    for (auto& row : codeGrid_) std::fill(row.begin(), row.end(), 0);
  // 10. - 11. blobs per active colour
  kravik::BlobSpace space;
  if (!kravik::_initBlobSpace(state, &space)) throw std::runtime_error("no blob space");
  std::string report = "(";
  int foundColors = 0;
  const int smooth = std::clamp(SmoothFactor, 0, 1000);
  std::vector<XYf> points;
  std::vector<int> starts;
  for (int c = 0; c < colors_.Count(); ++c) {
    TCMColor* col = colors_.Get(c);
    if (!col->Active) continue;
    int count = 0;
    double areaSum = 0;
    void* blobs = n > 0 && m > 0 ? kravik::_imageBlobs(state, masks[col], 1, 255, 8, &space) : nullptr;
    if (blobs) blobs = ApplyBlobMorphology(state, blobs, Morph, 8, &space);
    const int nb = blobs ? kravik::vecLen(blobs) : 0;
    for (int b = 0; b < nb; ++b) {
      const kravik::Blob& blob = kravik::vecData<kravik::Blob>(blobs)[b];
      points.clear(), starts.clear();
      if (!kravik::_blobPolygons(state, &blob, points, starts) || starts.empty()) continue;
      auto contour = [&](size_t k) {
        const size_t s0 = static_cast<size_t>(starts[k]);
        const size_t s1 = k + 1 < starts.size() ? static_cast<size_t>(starts[k + 1]) : points.size();
        return std::pair<const XYf*, size_t>{points.data() + s0, s1 - s0};
      };
      TColorBlobResult res;
      auto [p0, n0] = contour(0);
      res.Outline = Mapped(p0, n0, GT);
      void* outlineVec = XYfVec(state, res.Outline.data(), res.Outline.size());
      XYf center{0, 0};
      kravik::_polygonCenterOfGravity2f(state, outlineVec, &center);
      const double A = std::fabs(PolygonArea(res.Outline));
      double area = 0, major = 0, minor = 0, phi = 0;
      XYf axc{0, 0};
      kravik::_polygonAxes2f(state, outlineVec, &axc, &area, &major, &minor, &phi);
      kravik::_delArr(state, outlineVec);
      res.Center = center;
      res.Major = static_cast<float>(major), res.Minor = static_cast<float>(minor), res.Phi = static_cast<float>(phi);
      res.AxisRatio = minor != 0 ? static_cast<float>(major / minor) : 0;
      res.AngleDeg = static_cast<float>(phi * 57.29577951308232);
      void* raw = XYfVec(state, p0, n0);
      void* smoothVec = kravik::_polygonSmooth(state, raw, smooth);
      kravik::_delArr(state, raw);
      if (smoothVec) {
        res.Smoothed = Mapped(kravik::vecData<XYf>(smoothVec), static_cast<size_t>(kravik::vecLen(smoothVec)), GT);
        kravik::_delArr(state, smoothVec);
      }
      double perim = 0;
      for (size_t k = 0; k < res.Smoothed.size(); ++k) {
        const XYf& u = res.Smoothed[k];
        const XYf& v = res.Smoothed[(k + 1) % res.Smoothed.size()];
        perim += std::hypot(double(v.x) - u.x, double(v.y) - u.y);
      }
      res.Circularity = perim > 0 ? static_cast<float>(std::fabs(PolygonArea(res.Smoothed)) * 12.566370614359172 / (perim * perim)) : 0;
      const double cp = std::cos(phi), sn = std::sin(phi);
      double aMin = 0, aMax = 0, cMin = 0, cMax = 0;
      for (const XYf& p : res.Outline) {
        const double along = (p.x - center.x) * cp + (p.y - center.y) * sn;
        const double across = (p.y - center.y) * cp - (p.x - center.x) * sn;
        aMin = std::min(aMin, along), aMax = std::max(aMax, along);
        cMin = std::min(cMin, across), cMax = std::max(cMax, across);
      }
      res.Length = static_cast<float>(aMax - aMin);
      res.Width = static_cast<float>(cMax - cMin);
      double B = A;
      int H = 0;
      for (size_t k = 1; k < starts.size(); ++k) {
        auto [hpnt, hn] = contour(k);
        std::vector<XYf> hole = Mapped(hpnt, hn, GT);
        const double ha = std::fabs(PolygonArea(hole));
        if ((!HoleFilter.ActiveMin || ha >= HoleFilter.Min) && (!HoleFilter.ActiveMax || ha <= HoleFilter.Max)) {
          B -= ha;
          ++H;
          res.Holes.push_back(std::move(hole));
        }
      }
      if (ContourArea.Refuses(A) || BlobArea.Refuses(B) || HoleCount.Refuses(H) || AxisRatio.Refuses(res.AxisRatio) ||
          AngleFilter.Refuses(res.AngleDeg) || BoxLength.Refuses(res.Length) || BoxWidth.Refuses(res.Width) ||
          Circularity.Refuses(res.Circularity))
        continue;
      ++count;
      areaSum += B;
      res.ContourArea = static_cast<float>(A), res.BlobArea = static_cast<float>(B), res.HoleCount = H;
      res.ColorName = col->Name, res.Code = col->Code, res.VisCol = col->VisCol;
      std::vector<XYf> box = {{float(aMin), float(cMin)}, {float(aMax), float(cMin)}, {float(aMax), float(cMax)}, {float(aMin), float(cMax)}};
      for (XYf& q : box)
        q = XYf{static_cast<float>(q.x * cp - q.y * sn + center.x), static_cast<float>(q.x * sn + q.y * cp + center.y)};
      res.Box = LocalToPixXYfArr(*this, state, box);
      if (blobCodes)
        ForEachBlobPixel(blob, [&](int r, int cc) {
          if (r < 0 || r >= n || cc < 0 || cc >= m) return;
          int32_t& cell = codeGrid_[static_cast<size_t>(r)][static_cast<size_t>(cc)];
          cell = CodeResultType == 1 ? col->Code : cell + col->Code;
        });
      blobs_.push_back(std::move(res));
    }
    if (blobs) kravik::_deleteBlobs(state, blobs);
    if (areaSum > 0) ++foundColors;
    if (ColorReport) {
      const double denominator = double(n) * m * cellArea;
      const double coverage = denominator > 0 ? areaSum * 100 / denominator : 0;
      report += "{\"name\":" + DoubleQuotedName(col->Name) + ",\"count\":" + std::to_string(count) +
                ",\"coverage\":" + FormatNumber("%.2f", coverage) + "},";
    }
  }
  // 12. the order of the accepted blobs
  std::vector<int> order(blobs_.size());
  std::iota(order.begin(), order.end(), 0);
  if (!blobs_.empty()) {
    auto sortBy = [&](auto key) {
      std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(blobs_[size_t(a)]) < key(blobs_[size_t(b)]); });
    };
    const float sx = AscendingX ? 1.0f : -1.0f, sy = AscendingY ? 1.0f : -1.0f;
    switch (SortOrder) {
      case 0: sortBy([&](const TColorBlobResult& r) { return AscendingContourArea ? r.ContourArea : -r.ContourArea; }); break;
      case 1: sortBy([&](const TColorBlobResult& r) { return sx * r.Center.x; }); break;
      case 2: sortBy([&](const TColorBlobResult& r) { return sy * r.Center.y; }); break;
      case 3:
      case 4: {
        std::vector<XYf> keys;
        for (const auto& r : blobs_)
          keys.push_back(SortOrder == 3 ? XYf{sx * r.Center.x, sy * r.Center.y} : XYf{sy * r.Center.y, sx * r.Center.x});
        order = SortPointIndicesXY(keys, DistThreshold);
        break;
      }
      default: break;
    }
  }
  // 13. drawing
  TOverlay* o = Overlay();
  for (size_t q = 0; q < order.size() && o; ++q) {
    if (ActiveMaxVis && static_cast<int>(q) >= MaxVis) break;
    const TColorBlobResult& r = blobs_[static_cast<size_t>(order[q])];
    o->SetVertexStyle(0, r.VisCol, 1);
    auto poly = [&](const std::vector<XYf>& local, const char* name, const char* visibleAs, int pen) {
      o->SetPen(pen, r.VisCol, 1);
      if (TOverlayPolygon* p = o->AddPolygon(LocalToPixXYfArr(*this, state, local))) {
        p->name = name;
        p->closed = true;
        p->SetVisible(OverlayItemVisible(visibleAs));
      }
    };
    poly(r.Outline, "Blobs", "Blobs", 0);
    poly(r.Smoothed, "SmoothBlobs", "SmoothBlobs", 0);
    o->SetPen(4, r.VisCol, 1);
    if (TOverlayPolygon* p = o->AddPolygon(r.Box)) {
      p->name = "BoundingBox";
      p->closed = true;
      p->SetVisible(OverlayItemVisible("BoundingBox"));
    }
    for (const auto& hole : r.Holes) poly(hole, "Blobs Hole", "Blobs", 2);
    const XYf cp = LocalToPixPoint(*this, state, r.Center);
    if (TOverlayPolygon* mk = o->AddMarker(cp, 4, r.VisCol, 3)) {
      mk->name = "CenterOfGravity";
      mk->SetVisible(OverlayItemVisible("CenterOfGravity"));
    }
    std::string label;
    if (VisOrder) label = std::to_string(q + 1) + (VisName || VisCode ? ": " : "");
    if (VisName) label += r.ColorName + " ";
    if (VisCode) label += "(" + std::to_string(r.Code) + ")";
    AddOverlayTextColor(cp, "BlobDescription", "BlobDescription", label, r.VisCol);
  }
  // 14. per-blob results
  for (size_t q = 0; q < order.size() && q < static_cast<size_t>(kBlobResults); ++q) {
    const TColorBlobResult& r = blobs_[static_cast<size_t>(order[q])];
    const int k = static_cast<int>(q) + 1;
    SetStringValue(IndexedName("Color", k), r.ColorName);
    SetFloatValue(IndexedName("Code", k), r.Code);
    SetFloatValue(IndexedName("ContourArea", k), r.ContourArea);
    SetFloatValue(IndexedName("BlobArea", k), r.BlobArea);
    SetFloatValue(IndexedName("HoleCount", k), r.HoleCount);
    SetPointValue(IndexedName("CenterOfGravity", k), r.Center);
    SetFloatValue(IndexedName("AxisRatio", k), r.AxisRatio);
    SetFloatValue(IndexedName("Angle", k), r.AngleDeg);
    SetFloatValue(IndexedName("Length", k), r.Length);
    SetFloatValue(IndexedName("Width", k), r.Width);
    SetFloatValue(IndexedName("Circularity", k), r.Circularity);
  }
  std::vector<TColorBlobResult> sorted;
  for (int i : order) sorted.push_back(std::move(blobs_[static_cast<size_t>(i)]));
  blobs_ = std::move(sorted);
  // 15. - 17. texts and counts
  if (ColorReport) SetStringValue("ColorReport", report + ")");
  SetFloatValue("GridCount", double(n) * m);
  SetFloatValue("Rows", n);
  SetFloatValue("Cols", m);
  SetFloatValue("FoundColors", foundColors);
  SetFloatValue("BlobCount", static_cast<double>(blobs_.size()));
  if (CodeResult) {
    std::string text = "(";
    for (const auto& row : codeGrid_) {
      text += "(";
      for (int32_t v : row) text += std::to_string(v) + ",";
      text += "),";
    }
    SetStringValue("CodeResult", text + ")");
  }
  return true;
}

}  // namespace zyl
