// One pass of the surface analyser: cells classified by colour and texture, blobs of one class
// (or of one colour and texture pair) measured, filtered, classified, named, sorted, drawn and
// published with the dominant class and the code grid.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "checker/ToolMapping.h"
#include "foundation/AsciiCase.h"
#include "foundation/ImageStats.h"
#include "foundation/NumberFormat.h"
#include "platform/kravik/KravikBlobs.h"
#include "platform/kravik/KravikSampling.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/colour/SurfaceAnalyzer.h"

namespace zyl {

using namespace surfaceanalyzer;

namespace {

// A "uint8" matrix of zeros (at least 1 × 1).
void* NewMask(kravik::ArrState state, int rows, int cols) {
  // At least one row and column are requested, so an empty grid still gets a valid matrix.
  void* m = kravik::_newMatrAlign(state, kravik::t::uint8, std::max(rows, 1), std::max(cols, 1), 0);
  if (!m) throw std::runtime_error("no memory for the cell masks");
  // Cells that no reference wins are never written later, so they must read as 0 from the start.
  kravik::_setArr(state, m, 0);
  return m;
}

bool At(const void* mask, int r, int c) { return kravik::matrRow<uint8_t>(mask, r)[c] != 0; }

// Labels with a value each, looked up without regard to case.
struct TLabelTotals {
  // Kept in the order of first appearance, which decides between equal values when the dominant
  // class is chosen.
  std::vector<std::pair<std::string, double>> items;
  void Add(const std::string& label, double v) {
    for (auto& [name, value] : items)
      if (CompareText(name, label) == 0) {
        // The first spelling stays: "Red" with 3 and then "red" with 2 leave a single entry "Red"
        // with 5.
        value += v;
        return;
      }
    items.emplace_back(label, v);
  }
};

}  // namespace

// Without decimation both steps are 1.
TColorFeatures TSurfaceAnalyzer::CellColor(void* cell) const {
  TColorFeatures f;
  HueStatisticsDecimated(ArrState, cell, ColorUseDecimation ? ColorHorizDecimation : 1,
                         ColorUseDecimation ? ColorVertDecimation : 1, f);
  return f;
}

// The blobs are cleared before anything can fail, so a run that stops early does not show those of
// the run before.
bool TSurfaceAnalyzer::Execute(void* image) {
  blobs_.clear();
  return RunOnGreyOrRgbImage(*this, image, false, [this](void* img) { return AnalyzeSurface(img); });
}

// Works in two stages. Each grid cell is classified first, marking one mask per colour, texture or
// pair; then blobs are searched in these masks, so a blob is a group of neighbouring cells, not of
// image pixels. The kept blobs feed the label totals, are sorted, and only then get the numbers
// used in the overlay and the results. False means that the region or the grid could not be laid;
// an exception means that a mask or the blob space was not available.
bool TSurfaceAnalyzer::AnalyzeSurface(void* image) {
  kravik::ArrState state = ArrState;
  // 1. - 3. the region's outline, the sampling grids and the region image
  TSampledRegion region(*this, image);
  void* roiImage = region.Image();
  // SampleRegion has already set the status text for this case.
  if (!roiImage) return false;
  const M33f T = region.ToLocal;
  roiToReference_ = T;
  const int rows = kravik::arrRows(roiImage), cols = kravik::arrCols(roiImage);
  const bool rgb = kravik::arrType(roiImage) == kravik::t::RGB;
  // 4. - 5. the grid
  TCellGrid grid;
  if (!LayCellGrid(grid, rows, cols, UseCount, GridCount, GridSize, UsePercent)) {
    SetStatusText("Invalid grid count");
    return false;
  }
  const int n = grid.Rows, m = grid.Cols;
  gridToRoi_ = grid.GridToRoi, gridRows_ = n, gridCols_ = m;
  // Takes cell coordinates through the region image to the tool's coordinates in one step;
  // contours, holes and cell markers all go through it.
  const M33f GT = MulM33f(grid.GridToRoi, T);
  // 6. code grid and class masks
  colors_.Sort(true);
  // Both lists must be sorted before the masks are made and stay unchanged until the end, because
  // the position in the list is the index of the mask.
  textures_.Sort(true);
  const int nc = colors_.Count(), nt = textures_.Count();
  const int type = ClassificationType;
  // Begins at zero, since the codes of the winning colour and texture are added up per cell.
  codeGrid_.assign(static_cast<size_t>(n), std::vector<int32_t>(static_cast<size_t>(m), 0));
  std::vector<void*> colorMasks, textureMasks, pairMasks;
  for (int c = 0; c < nc; ++c) colorMasks.push_back(NewMask(state, n, m));
  for (int t = 0; t < nt; ++t) textureMasks.push_back(NewMask(state, n, m));
  // One mask per colour and texture pair, stored colour by colour.
  if (type == 4)
    for (int p = 0; p < nc * nt; ++p) pairMasks.push_back(NewMask(state, n, m));
  // Types 0 and 2 search blobs per colour, 1 and 3 per texture, 4 per pair; any other type makes
  // no pass and so finds no blobs.
  const int passes = type == 0 || type == 2 ? nc : type == 1 || type == 3 ? nt : type == 4 ? nc * nt : 0;
  // 8. every cell
  const bool useColor = type != 1, useTexture = type != 0;
  // Types 2 to 4 classify each cell by both colour and texture, as the blobs of one kind are later
  // described by the other.
  TCellSeparation shown;
  shown.ColorUsed = useColor, shown.TextureUsed = useTexture;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      DrawGridCell(*this, grid, i, j, UsePercent, T);
      int r0, c0, r1, c1;
      CellBox(grid, i, j, rows, cols, r0, c0, r1, c1);
      const TCMColorReference* colorWon = nullptr;
      const TTextureReference* textureWon = nullptr;
      // A cell whose box is empty after rounding or clipping wins nothing and keeps code 0.
      if (r1 > r0 && c1 > c0) {
        void* cell = kravik::_subMatr(state, roiImage, r0, c0, r1, c1);
        // Colour needs an RGB region image; on a grey one no colour wins, so the colour masks stay
        // empty.
        if (useColor && rgb && cell) {
          shown.Color = CellColor(cell);
          colorWon = colors_.Classify(
              [&](const TCMColorReference& ref) { return ColorDistance(shown.Color, ref.Features, Measure); },
              ColorLimits);
        }
        if (useTexture && cell) {
          void* grey = GreyMatrix(state, cell);
          if (grey) Texture.MeasureMatrix(shown.Texture, grey);
          textureWon = textures_.Classify(
              [&](const TTextureReference& ref) { return Texture.Distance(shown.Texture, ref.Features); },
              TextureLimits);
          // GreyMatrix may return the cell itself, which is still needed and is freed once below.
          if (grey && grey != cell) kravik::_delArr(state, grey);
        }
        // The same care for a cell that is the region image, which TSampledRegion releases.
        if (cell && cell != roiImage) kravik::_delArr(state, cell);
      }
      // The chosen cell is counted from 1, the loops from 0: row 1 and column 1 mean i = 0 and j =
      // 0.
      if (OnCellSeparation && i + 1 == CurrentSepRow && j + 1 == CurrentSepCol) {
        shown.ColorResult = colorWon, shown.TextureResult = textureWon;
        OnCellSeparation(shown);
      }
      // Stay at -1 for a kind without a winner, which keeps the cell out of the pair masks.
      int J = -1, K = -1;
      int32_t& code = codeGrid_[static_cast<size_t>(i)][static_cast<size_t>(j)];
      if (colorWon) {
        J = colors_.IndexOf(colorWon->Owner->Name);
        kravik::matrRow<uint8_t>(colorMasks[static_cast<size_t>(J)], i)[j] = 1;
        code += colorWon->Owner->Code;
      }
      if (textureWon) {
        K = textures_.IndexOf(textureWon->Owner->Name);
        kravik::matrRow<uint8_t>(textureMasks[static_cast<size_t>(K)], i)[j] = 1;
        code += textureWon->Owner->Code;
      }
      // Both kinds must have won. With three textures, colour 1 and texture 2 go to mask 1 * 3 + 2
      // = 5, which the blob passes take apart again.
      if (type == 4 && J >= 0 && K >= 0) kravik::matrRow<uint8_t>(pairMasks[static_cast<size_t>(J * nt + K)], i)[j] = 1;
    }
  // 9. the final code grid is filled per kept blob
  const bool finalCodes = CodeResult && CodeResultType == 1;
  // The sums per cell are dropped, so that cells outside the kept blobs end with code 0.
  if (finalCodes)
    for (auto& row : codeGrid_) std::fill(row.begin(), row.end(), 0);
  // 10. blobs per pass
  kravik::BlobSpace space;
  if (!kravik::_initBlobSpace(state, &space)) throw std::runtime_error("no blob space");
  // Reset once per run and not per pass, so the totals cover the blobs of all passes.
  features_->ResetTotals();
  TLabelTotals labels;
  std::vector<int> counts;
  // Disabled or inactive classes still take part in the cell classification above, but they form
  // no blobs and name none.
  auto on = [](const auto* k) { return k->Enabled && k->Active; };
  for (int pass = 0; pass < passes; ++pass) {
    const TCMColor* J = nullptr;
    const TTexture* K = nullptr;
    void* mask = nullptr;
    if (type == 0 || type == 2) {
      J = colors_.Get(pass);
      if (on(J)) mask = colorMasks[static_cast<size_t>(pass)];
    } else if (type == 1 || type == 3) {
      K = textures_.Get(pass);
      if (on(K)) mask = textureMasks[static_cast<size_t>(pass)];
    } else {
      // The reverse of the pair index: with three textures, pass 5 is colour 5 / 3 = 1 and texture
      // 5 % 3 = 2. Without textures there are no passes, so the division never meets a zero.
      J = colors_.Get(pass / nt), K = textures_.Get(pass % nt);
      if (on(J) && on(K)) mask = pairMasks[static_cast<size_t>(pass)];
    }
    if (!mask || n <= 0 || m <= 0) continue;
    void* blobs = kravik::_imageBlobs(state, mask, 1, 255, 8, &space);
    // From here on only the list returned by the morphology is used and later deleted.
    if (blobs) blobs = ApplyBlobMorphology(state, blobs, Morph, 8, &space);
    const int nb = blobs ? kravik::vecLen(blobs) : 0;
    for (int b = 0; b < nb; ++b) {
      const kravik::Blob& blob = kravik::vecData<kravik::Blob>(blobs)[b];
      const std::vector<std::vector<XYf>> contours = BlobContours(state, blob);
      // The first contour is the outer one and is read without a further test below.
      if (contours.empty()) continue;
      TSurfaceBlobResult res;
      // 10.3.1 - 10.3.4 the smoothed contour and its shape
      res.Contour = MappedPolygon(SmoothedPolygon(state, contours[0], SmoothFactor2), GT);
      // Measured on the smoothed contour after mapping, so areas and lengths are in the tool's
      // units and do not depend on the number of grid cells.
      const TBlobShape shape = MeasureBlobShape(state, res.Contour);
      res.CenterOfGravity = shape.Center;
      res.ContourArea = static_cast<float>(shape.Area);
      res.Circularity = static_cast<float>(Circularity(shape.Area, PolygonPerimeter(res.Contour)));
      res.Axis1 = shape.Major, res.Axis2 = shape.Minor, res.AxisAngle = shape.Phi;
      res.AxisRatio = static_cast<float>(shape.AxisRatio);
      res.Angle = static_cast<float>(shape.AngleDeg);
      res.Length = static_cast<float>(shape.Length);
      res.Width = static_cast<float>(shape.Width);
      // 10.3.5 holes
      double blobArea = shape.Area;
      // The contours after the first are the holes; they are mapped like the outer one but not
      // smoothed.
      for (size_t k = 1; k < contours.size(); ++k) {
        std::vector<XYf> hole = MappedPolygon(contours[k], GT);
        // The sign of a polygon's area depends on its direction, so only the magnitude is
        // compared.
        const double A = std::fabs(PolygonArea(hole));
        // Only holes within the limits are subtracted and counted; others are treated as filled.
        // With an area of 100, holes of 10 and 2 and a minimum of 5, the blob area is 90 and the
        // hole count 1.
        if ((!HoleFilter.ActiveMin || A >= HoleFilter.Min) && (!HoleFilter.ActiveMax || A <= HoleFilter.Max)) {
          blobArea -= A;
          ++res.HoleCount;
          res.Holes.push_back(std::move(hole));
        }
      }
      res.BlobArea = static_cast<float>(blobArea);
      // 10.3.6 - 10.3.8 the feature classifier and the limits
      features_->Classify({res.ContourArea, res.BlobArea, static_cast<float>(res.HoleCount), res.Circularity,
                           res.AxisRatio, res.Angle, res.Length, res.Width, res.CenterOfGravity.x,
                           res.CenterOfGravity.y});
      // Tested after Classify, so the feature classifier has also seen the blobs refused here.
      if (ContourAreaFilter.Refuses(res.ContourArea) || BlobAreaFilter.Refuses(res.BlobArea) ||
          HoleCountFilter.Refuses(res.HoleCount) || AxisRatioFilter.Refuses(res.AxisRatio) ||
          AngleFilter.Refuses(res.Angle) || BoxLengthFilter.Refuses(res.Length) || BoxWidthFilter.Refuses(res.Width) ||
          CircularityFilter.Refuses(res.Circularity))
        continue;
      // Keeps accepted blobs normally and rejected ones with ShowRejectedOnly: the blob is skipped
      // when both values are equal.
      if (features_->IsAccepted() == ShowRejectedOnly) continue;
      // 10.3.9 the kept blob
      res.BoundingBox = LocalToPixXYfArr(*this, state, shape.Box);
      // These answers belong to the latest Classify call, so they must be read before the next
      // blob is classified.
      if (TFeatureClass* best = features_->GetBestClass()) res.ClassName = best->Name;
      res.Invalid = features_->ViolatesLimits();
      res.Distance = features_->GetBestDistance();
      res.Separation = features_->GetSeparation();
      ForEachBlobPixel(blob, [&](int r, int c) {
        // Pixels beyond the grid are dropped, because the cells index the masks and the code grid
        // without another check.
        if (r >= 0 && r < n && c >= 0 && c < m) res.Cells.push_back(XYi{r, c});
      });
      // 10.3.10 names, code and colour
      auto majority = [&](const auto& list, const std::vector<void*>& masks) -> int {
        // Votes are counted downwards so that min_element finds the most frequent class, and the
        // first one on a tie: counts of -2, -5 and -5 choose index 1. A best count of 0, like an
        // empty list, gives -1.
        counts.assign(static_cast<size_t>(list.Count()), 0);
        for (const XYi& cell : res.Cells)
          for (int k = 0; k < list.Count(); ++k)
            if (on(list.Get(k)) && At(masks[static_cast<size_t>(k)], cell.x, cell.y)) --counts[static_cast<size_t>(k)];
        if (counts.empty()) return -1;
        const int best = static_cast<int>(std::min_element(counts.begin(), counts.end()) - counts.begin());
        return counts[static_cast<size_t>(best)] != 0 ? best : -1;
      };
      // J is set only for types 0, 2 and 4, and K only for 1, 3 and 4. The default branch uses
      // both, which holds because types beyond 4 make no pass.
      switch (type) {
        case 0:
          res.ColorName = J->Name, res.Code = J->Code, res.Color = J->VisCol;
          break;
        case 1:
          res.TextureName = K->Name, res.Code = K->Code, res.Color = K->VisCol;
          break;
        case 2: {
          res.ColorName = J->Name, res.Color = J->VisCol, res.Code = J->Code;
          const int k = majority(textures_, textureMasks);
          if (k >= 0) {
            res.TextureName = textures_.Get(k)->Name;
            // The code is the sum of both classes: colour code 3 with texture code 40 gives 43.
            // Without a majority the blob keeps the code of its own class alone.
            res.Code += textures_.Get(k)->Code;
          } else {
            res.TextureName = "no texture";
          }
          break;
        }
        // The mirror of type 2: the texture formed the blob, and the most frequent colour among
        // its cells completes the name and code.
        case 3: {
          res.TextureName = K->Name, res.Color = K->VisCol, res.Code = K->Code;
          const int k = majority(colors_, colorMasks);
          if (k >= 0) {
            res.ColorName = colors_.Get(k)->Name;
            res.Code += colors_.Get(k)->Code;
          } else {
            res.ColorName = "no color";
          }
          break;
        }
        default:
          res.ColorName = J->Name, res.TextureName = K->Name, res.Code = J->Code + K->Code, res.Color = J->VisCol;
          break;
      }
      // 10.3.11 - 10.3.13 label, label totals, final codes
      res.Label = type == 0   ? res.ColorName
                  : type == 1 ? res.TextureName
                  : type == 2 ? res.ColorName + " mainly " + res.TextureName
                  : type == 3 ? res.TextureName + " mainly " + res.ColorName
                              : res.ColorName + "/" + res.TextureName;
      // The class name is part of the label, so blobs of one colour but different feature classes
      // are totalled apart.
      if (!res.ClassName.empty()) res.Label += " [" + res.ClassName + "]";
      // The dominant class is decided by the number of blobs or by their summed area without the
      // counted holes.
      labels.Add(res.Label, DominantDef == 1 ? 1.0 : res.BlobArea);
      // Done before the move below, which empties res. Where blobs share a cell, the later one
      // sets its code.
      if (finalCodes)
        for (const XYi& cell : res.Cells) codeGrid_[static_cast<size_t>(cell.x)][static_cast<size_t>(cell.y)] = res.Code;
      blobs_.push_back(std::move(res));
    }
    // Freed only after the inner loop, since each blob is a reference into this list.
    if (blobs) kravik::_deleteBlobs(state, blobs);
  }
  // 11. the dominant class
  std::string dominant;
  // With a single label there is no rival, so the separation is set to 100. With no label at all,
  // no dominant value is set here.
  if (labels.items.size() == 1) {
    dominant = labels.items[0].first;
    SetStringValue("DominantClass", dominant);
    SetFloatValue("DominantValue", labels.items[0].second);
    SetFloatValue("DominantSeparation", 100);
  } else if (labels.items.size() > 1) {
    // Indices are sorted instead of the entries, and stably, so that of two equal values the label
    // seen first leads.
    std::vector<size_t> byValue(labels.items.size());
    std::iota(byValue.begin(), byValue.end(), size_t{0});
    std::stable_sort(byValue.begin(), byValue.end(),
                     [&](size_t a, size_t b) { return labels.items[a].second > labels.items[b].second; });
    const auto& first = labels.items[byValue[0]];
    const auto& second = labels.items[byValue[1]];
    dominant = first.first;
    SetStringValue("DominantClass", first.first);
    SetFloatValue("DominantValue", first.second);
    SetStringValue("DominantClass2", second.first);
    SetFloatValue("DominantValue2", second.second);
    SetFloatValue("DominantSeparation", SeparationDb(first.second, second.second));
  }
  // 12. the order
  std::vector<XYf> centers;
  // Runs parallel to the centres, so an index from OrderBlobs refers to the same blob in both
  // lists and in blobs_.
  std::vector<double> areas;
  for (const auto& r : blobs_) centers.push_back(r.CenterOfGravity), areas.push_back(r.ContourArea);
  const std::vector<int> order =
      OrderBlobs(centers, areas, SortOrder, AscendingContourArea, AscendingX, AscendingY, DistThreshold);
  std::vector<TSurfaceBlobResult> sorted;
  // The blobs are moved out, which relies on each index occurring only once in the order.
  for (int i : order) sorted.push_back(std::move(blobs_[static_cast<size_t>(i)]));
  blobs_ = std::move(sorted);
  // 13. drawing
  TOverlay* o = Overlay();
  // Drawing follows the sorting, so k is the blob's final rank. Skipped blobs keep their number
  // too, which makes an overlay number match the index of the results below.
  for (size_t q = 0; q < blobs_.size() && o; ++q) {
    const TSurfaceBlobResult& r = blobs_[q];
    const int k = static_cast<int>(q) + 1;
    // 0 draws all blobs, 2 the first ShowLimit in sorted order, and 1 those with the dominant
    // label.
    const bool drawn = ShowBlobs == 0 || (ShowBlobs == 2 && k <= ShowLimit) ||
                       (ShowBlobs == 1 && (dominant.empty() || dominant == r.Label));
    if (!drawn) continue;
    o->SetVertexStyle(0, r.Color, 1);
    auto poly = [&](const std::vector<XYf>& pixels, const std::string& name, const char* visibleAs, int pen) {
      o->SetPen(pen, r.Color, 1);
      if (TOverlayPolygon* p = o->AddPolygon(pixels)) {
        p->name = name;
        p->closed = true;
        p->SetVisible(OverlayItemVisible(visibleAs));
      }
    };
    // The contour is kept in tool coordinates and needs mapping here, while the bounding box was
    // turned into pixels when the blob was kept.
    poly(LocalToPixXYfArr(*this, state, r.Contour), "Blobs." + std::to_string(k), "Blobs", 0);
    const bool markers = OverlayItemVisible("GridMarkers");
    // The setting is asked once per blob, as each of its cells gets a marker of its own.
    for (const XYi& cell : r.Cells)
      if (TOverlayPolygon* mk = o->AddMarker(LocalToPixPoint(*this, state, TransformXYf(XYf{float(cell.x), float(cell.y)}, GT)),
                                             4, r.Color, 3)) {
        mk->name = "GridMarkers" + std::to_string(k);
        mk->SetVisible(markers);
      }
    poly(r.BoundingBox, "BoundingBox", "BoundingBox", 4);
    for (const auto& hole : r.Holes) poly(LocalToPixXYfArr(*this, state, hole), "Blobs Hole", "Blobs", 2);
    const XYf cp = LocalToPixPoint(*this, state, r.CenterOfGravity);
    if (TOverlayPolygon* mk = o->AddMarker(cp, 4, r.Color, 3)) {
      mk->name = "CenterOfGravity";
      mk->SetVisible(OverlayItemVisible("CenterOfGravity"));
    }
    std::string text;
    // The colon appears only if another part is switched on: blob 3 reads "3" alone, but "3: (43)"
    // with its code 43.
    if (ShowOrder) text = std::to_string(k) + (ShowCode || ShowNames || ShowClassName || ShowDistance || ShowSeparation ? ":" : "");
    if (ShowCode) text += " (" + std::to_string(r.Code) + ")";
    if (ShowNames) {
      text += " ";
      text += type == 0   ? r.ColorName
              : type == 1 ? r.TextureName
              : type == 2 ? r.ColorName + " mainly " + r.TextureName
              : type == 3 ? r.TextureName + " mainly " + r.ColorName
                          : r.ColorName + "/" + r.TextureName;
    }
    // An unclassified blob gets no empty brackets.
    if (ShowClassName && !r.ClassName.empty()) text += " [" + r.ClassName + "]";
    if (ShowDistance) text += FormatNumber(" %.2f", r.Distance);
    if (ShowSeparation) text += FormatNumber(" %.2fdB", r.Separation);
    // Blobs that violate the feature limits go under an item name of their own and are written in
    // colour 0 instead of the class colour.
    const std::string item = r.Invalid ? "BlobDescription (invalid)" : "BlobDescription";
    AddOverlayTextColor(cp, item, item + "." + std::to_string(k), text, r.Invalid ? 0 : r.Color);
  }
  // 14. per-blob results
  for (size_t q = 0; q < blobs_.size() && q < static_cast<size_t>(kBlobResults); ++q) {
    const TSurfaceBlobResult& r = blobs_[q];
    const int k = static_cast<int>(q) + 1;
    SetStringValue(IndexedName("ColorName", k), r.ColorName);
    SetStringValue(IndexedName("TextureName", k), r.TextureName);
    SetStringValue(IndexedName("ClassName", k), r.ClassName);
    SetBlobShapeResults(*this, k, {r.Code, r.ContourArea, r.BlobArea, r.HoleCount, r.CenterOfGravity, r.AxisRatio,
                                   r.Angle, r.Length, r.Width, r.Circularity});
  }
  // 15. - 16. counts and the code grid
  SetFloatValue("GridCount", double(n) * m);
  SetFloatValue("Rows", n);
  SetFloatValue("Cols", m);
  SetFloatValue("BlobCount", static_cast<double>(blobs_.size()));
  // The text holds either the sums per cell or, with CodeResultType 1, the codes of the kept blobs
  // with 0 elsewhere.
  if (CodeResult) SetStringValue("CodeResult", CodeGridText(codeGrid_));
  return true;
}

}  // namespace zyl
