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

// A colour's name as the report's separator rewriting leaves it: every "," becomes "." and then
// every ";" a "," (names of older stored configurations may hold them).
std::string ReportName(std::string name) {
  // The two passes must stay in this order: "a,b;c" becomes "a.b;c" and then "a.b,c". Reversed,
  // the former semicolon would end up as a dot too.
  for (char& c : name)
    if (c == ',') c = '.';
  for (char& c : name)
    if (c == ';') c = ',';
  return name;
}

}  // namespace

bool TColorAnalyzer::Execute(void* image) {
  // Blobs of the previous run are dropped first, so a run that fails early does not leave them
  // behind as its own.
  blobs_.clear();
  return RunOnRgbImage(*this, image, false, [this](void* img) { return Analyze(img); });
}

// Cells are classified into one mask per colour, and the masks of active colours are turned into
// blobs. Contours start in grid cells, are measured in tool coordinates and are mapped to pixels
// for drawing. The blobs are collected colour by colour and put into their final order at the end.
bool TColorAnalyzer::Analyze(void* image) {
  kravik::ArrState state = ArrState;
  // 1. - 3. the region's outline, the sampling grids and the region image
  TSampledRegion region(*this, image);
  void* roiImage = region.Image();
  if (!roiImage) return false;
  const M33f T = region.ToLocal;
  const int rows = kravik::arrRows(roiImage), cols = kravik::arrCols(roiImage);
  // 4. the grid
  TCellGrid grid;
  if (!LayCellGrid(grid, rows, cols, UseCount, GridCount, GridSize, UsePercent)) {
    SetStatusText("Invalid grid count");
    return false;
  }
  const int n = grid.Rows, m = grid.Cols;
  // 5. the area one cell covers in the tool's coordinates
  const double cellArea =
      std::fabs(double(grid.CellRows) * grid.CellCols * (double(T.m[0]) * T.m[4] - double(T.m[1]) * T.m[3]));
  // 6. the grid transform, code grid and masks
  const M33f GT = MulM33f(grid.GridToRoi, T);
  // A cell that no colour wins keeps 0, so a colour whose code is 0 looks the same as an
  // unassigned cell in this grid.
  codeGrid_.assign(static_cast<size_t>(n), std::vector<int32_t>(static_cast<size_t>(m), 0));
  // Sorted before any loop over the colours, so the report entries and the collected blobs follow
  // the sorted order.
  colors_.Sort(true);
  std::unordered_map<const TCMColor*, void*> masks;
  for (int c = 0; c < colors_.Count(); ++c) {
    // The minimum of 1 avoids asking for an empty matrix; the blob search below is skipped when
    // the grid has no cells.
    void* mask = kravik::_newMatrAlign(state, kravik::t::uint8, std::max(n, 1), std::max(m, 1), 0);
    if (!mask) throw std::runtime_error("no memory for the cell masks");
    kravik::_setArr(state, mask, 0);
    masks[colors_.Get(c)] = mask;
  }
  TDistanceLimits limits;
  limits.UseMin = Distance.ActiveMin, limits.UseMax = Distance.ActiveMax, limits.UseMinSeparation = SeparationActiveMin;
  limits.Min = Distance.Min, limits.Max = Distance.Max, limits.MinSeparation = SeparationMin;
  void *hp = nullptr, *sp = nullptr, *ip = nullptr;
  // The whole region is converted once, and each cell then reads its own box from the shared
  // planes.
  if (!kravik::_rgb2hsiPlanes(state, roiImage, hp, sp, ip)) throw std::runtime_error("HSI conversion failed");
  // 8. every cell
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      DrawGridCell(*this, grid, i, j, UsePercent, T);
      TColorFeatures f;
      int br0, bc0, br1, bc1;
      CellBox(grid, i, j, rows, cols, br0, bc0, br1, bc1);
      HueStatisticsOfPlanes(hp, sp, ip, br0, bc0, br1, bc1, f);
      // The distance is measured from the cell's features to each reference offered. A null result
      // means that no reference won under the limits, so the cell stays 0 and enters no mask.
      if (const TCMColorReference* won = colors_.Classify(
              [&](const TCMColorReference& ref) { return ColorDistance(f, ref.Features, Measure); }, limits)) {
        // The winner is a single reference; its owner supplies the code and the mask, so several
        // references of one colour fill the same mask.
        TCMColor* best = won->Owner;
        codeGrid_[static_cast<size_t>(i)][static_cast<size_t>(j)] = best->Code;
        // Masks are cleared to 0 and get 1 here, the lower end of the range 1 to 255 that the blob
        // search is given.
        kravik::matrRow<uint8_t>(masks[best], i)[j] = 1;
      }
    }
  // 9. rebuilt from the accepted blobs
  const bool blobCodes = CodeResult && CodeResultType != 0;
  // With type 0 the grid keeps the code of every classified cell. Otherwise it is cleared and
  // refilled from accepted blobs, so cells of refused blobs read 0.
  if (blobCodes)
    for (auto& row : codeGrid_) std::fill(row.begin(), row.end(), 0);
  // 10. - 11. blobs per active colour
  kravik::BlobSpace space;
  if (!kravik::_initBlobSpace(state, &space)) throw std::runtime_error("no blob space");
  std::string report = "(";
  int foundColors = 0;
  for (int c = 0; c < colors_.Count(); ++c) {
    TCMColor* col = colors_.Get(c);
    // An inactive colour has a mask like the others but yields no blobs and no report entry.
    if (!col->Active) continue;
    int count = 0;
    double areaSum = 0;
    void* blobs = n > 0 && m > 0 ? kravik::_imageBlobs(state, masks[col], 1, 255, 8, &space) : nullptr;
    // The returned blobs replace the earlier pointer, and it is this result that is released at
    // the end of the loop.
    if (blobs) blobs = ApplyBlobMorphology(state, blobs, Morph, 8, &space);
    const int nb = blobs ? kravik::vecLen(blobs) : 0;
    for (int b = 0; b < nb; ++b) {
      const kravik::Blob& blob = kravik::vecData<kravik::Blob>(blobs)[b];
      const std::vector<std::vector<XYf>> contours = BlobContours(state, blob);
      // Contour 0 is used as the outline and the later ones as holes, so a blob without contours
      // cannot be measured.
      if (contours.empty()) continue;
      TColorBlobResult res;
      // Mapping comes before measuring, so areas and lengths, and the filter limits on them, are
      // in tool units rather than cells.
      res.Outline = MappedPolygon(contours[0], GT);
      const TBlobShape shape = MeasureBlobShape(state, res.Outline);
      const double A = shape.Area;
      res.Center = shape.Center;
      res.Major = static_cast<float>(shape.Major), res.Minor = static_cast<float>(shape.Minor);
      res.Phi = static_cast<float>(shape.Phi);
      res.AxisRatio = static_cast<float>(shape.AxisRatio);
      res.AngleDeg = static_cast<float>(shape.AngleDeg);
      // Smoothing works on the contour in grid cells, and its result is mapped afterwards, so
      // SmoothFactor acts independently of the tool's scale.
      res.Smoothed = MappedPolygon(SmoothedPolygon(state, contours[0], SmoothFactor), GT);
      // The qualifier is needed because the filter member of the same name hides the function
      // here. The smoothed outline is used so that the steps of the cell edges weigh less.
      res.Circularity = static_cast<float>(zyl::Circularity(std::fabs(PolygonArea(res.Smoothed)), PolygonPerimeter(res.Smoothed)));
      res.Length = static_cast<float>(shape.Length);
      res.Width = static_cast<float>(shape.Width);
      // B is the contour area less the holes that pass the hole filter. With area 200, holes of 30
      // and 5 and an active minimum of 10, B becomes 170 and H 1; the small hole is neither
      // subtracted nor drawn.
      double B = A;
      int H = 0;
      for (size_t k = 1; k < contours.size(); ++k) {
        std::vector<XYf> hole = MappedPolygon(contours[k], GT);
        // The absolute value makes the result independent of the direction in which the contour
        // runs.
        const double ha = std::fabs(PolygonArea(hole));
        if ((!HoleFilter.ActiveMin || ha >= HoleFilter.Min) && (!HoleFilter.ActiveMax || ha <= HoleFilter.Max)) {
          B -= ha;
          ++H;
          res.Holes.push_back(std::move(hole));
        }
      }
      // A refused blob is dropped before it is counted, so it adds nothing to the coverage, the
      // code grid, the overlay or the results.
      if (ContourArea.Refuses(A) || BlobArea.Refuses(B) || HoleCount.Refuses(H) || AxisRatio.Refuses(res.AxisRatio) ||
          AngleFilter.Refuses(res.AngleDeg) || BoxLength.Refuses(res.Length) || BoxWidth.Refuses(res.Width) ||
          Circularity.Refuses(res.Circularity))
        continue;
      ++count;
      areaSum += B;
      res.ContourArea = static_cast<float>(A), res.BlobArea = static_cast<float>(B), res.HoleCount = H;
      res.ColorName = col->Name, res.Code = col->Code, res.VisCol = col->VisCol;
      // Unlike the outline and the holes, the box is stored in pixels, which is why it is drawn
      // below without another mapping.
      res.Box = LocalToPixXYfArr(*this, state, shape.Box);
      if (blobCodes)
        ForEachBlobPixel(blob, [&](int r, int cc) {
          // Blob pixels are grid cells here; indices outside the grid are skipped, as they would
          // write past the rows.
          if (r < 0 || r >= n || cc < 0 || cc >= m) return;
          int32_t& cell = codeGrid_[static_cast<size_t>(r)][static_cast<size_t>(cc)];
          // Type 1 overwrites, so the last blob on a cell decides. Other types add up: codes 3 and
          // 4 on one cell give 7.
          cell = CodeResultType == 1 ? col->Code : cell + col->Code;
        });
      // The blob is moved away, so res must not be read after this.
      blobs_.push_back(std::move(res));
    }
    if (blobs) kravik::_deleteBlobs(state, blobs);
    if (areaSum > 0) ++foundColors;
    if (ColorReport) {
      // cellArea is the cell's pixel area times the absolute determinant of T: 10 by 10 pixels at
      // 0.5 units per pixel cover 25. A grid of 4 by 10 such cells has 1000, so a blob area of 250
      // gives 25.00 percent.
      const double denominator = double(n) * m * cellArea;
      const double coverage = denominator > 0 ? areaSum * 100 / denominator : 0;
      // Every entry ends with a comma, the last one included. A colour without accepted blobs
      // still gets an entry with count 0.
      report += "{\"name\":" + DoubleQuotedName(ReportName(col->Name)) + ",\"count\":" + std::to_string(count) +
                ",\"coverage\":" + FormatNumber("%.2f", coverage) + "},";
    }
  }
  // 12. the order of the accepted blobs
  std::vector<XYf> centers;
  std::vector<double> areas;
  for (const auto& r : blobs_) centers.push_back(r.Center), areas.push_back(r.ContourArea);
  // Holds indices into blobs_. Drawing and results read through it while blobs_ itself stays
  // unsorted.
  const std::vector<int> order =
      OrderBlobs(centers, areas, SortOrder, AscendingContourArea, AscendingX, AscendingY, DistThreshold);
  // 13. drawing
  TOverlay* o = Overlay();
  for (size_t q = 0; q < order.size() && o; ++q) {
    // Limits the drawing alone; results, counts and report still cover the blobs beyond MaxVis.
    if (ActiveMaxVis && static_cast<int>(q) >= MaxVis) break;
    const TColorBlobResult& r = blobs_[static_cast<size_t>(order[q])];
    o->SetVertexStyle(0, r.VisCol, 1);
    // Takes tool coordinates and maps them itself. The overlay name and the visibility switch are
    // separate, so holes are named "Blobs Hole" but follow the "Blobs" switch.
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
    // With all three parts on, the first blob of colour Red with code 5 reads "1: Red (5)"; with
    // the order alone it is just "1".
    if (VisOrder) label = std::to_string(q + 1) + (VisName || VisCode ? ": " : "");
    if (VisName) label += r.ColorName + " ";
    if (VisCode) label += "(" + std::to_string(r.Code) + ")";
    AddOverlayTextColor(cp, "BlobDescription", "BlobDescription", label, r.VisCol);
  }
  // 14. per-blob results
  for (size_t q = 0; q < order.size() && q < static_cast<size_t>(kBlobResults); ++q) {
    const TColorBlobResult& r = blobs_[static_cast<size_t>(order[q])];
    // Result numbers start at 1 and match the order number in the label. Numbers beyond the
    // accepted blobs are not written here.
    const int k = static_cast<int>(q) + 1;
    SetStringValue(IndexedName("Color", k), r.ColorName);
    SetBlobShapeResults(*this, k, {r.Code, r.ContourArea, r.BlobArea, r.HoleCount, r.Center, r.AxisRatio, r.AngleDeg,
                                   r.Length, r.Width, r.Circularity});
  }
  std::vector<TColorBlobResult> sorted;
  // Moving empties the entries of blobs_, so this must come after drawing and publishing.
  // Afterwards Blobs()[0] is the blob published as number 1.
  for (int i : order) sorted.push_back(std::move(blobs_[static_cast<size_t>(i)]));
  blobs_ = std::move(sorted);
  // 15. - 17. texts and counts
  if (ColorReport) SetStringValue("ColorReport", report + ")");
  SetFloatValue("GridCount", double(n) * m);
  SetFloatValue("Rows", n);
  SetFloatValue("Cols", m);
  SetFloatValue("FoundColors", foundColors);
  // Counts all accepted blobs, so it can exceed the number of per-blob results.
  SetFloatValue("BlobCount", static_cast<double>(blobs_.size()));
  if (CodeResult) SetStringValue("CodeResult", CodeGridText(codeGrid_));
  // True means that the run was completed; finding no blob at all is not a failure here.
  return true;
}

}  // namespace zyl
