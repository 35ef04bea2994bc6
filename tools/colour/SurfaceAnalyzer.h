// The surface analyser: lays a grid over a region of a grey or colour image (centre, size and
// angle stored or linked to earlier tools' results, or the whole image), classifies every cell
// by colour and by texture against taught classes, joins neighbouring cells of one class (or of
// one colour and texture pair) into blobs, measures, filters and classifies the blobs with a
// feature classifier, and reports them with the dominant class, the grid and a code grid.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "checker/FeatureList.h"
#include "tools/colour/ColorAnalyzer.h"
#include "tools/colour/GridBlobs.h"
#include "tools/colour/RegionGridTool.h"
#include "tools/colour/SwitchedClasses.h"
#include "tools/colour/TexturePatch.h"

namespace zyl {

class TVectorItem;

namespace surfaceanalyzer {

// The colour classes are those of the colour analyser.
using TCMColorReference = coloranalyzer::TCMColorReference;
using TCMColor = coloranalyzer::TCMColor;
using TCMColorList = coloranalyzer::TCMColorList;

class TTexture;
using TTextureReference = TSwitchedReference<TTexturePatch, TTexture>;

class TTexture : public TSwitchedClass<TTextureReference> {
 public:
  using TSwitchedClass::TSwitchedClass;
};

class TTextureList : public TSwitchedClassList<TTexture> {};

}  // namespace surfaceanalyzer

// One kept blob of a run.
struct TSurfaceBlobResult {
  std::vector<XYf> Contour;                // smoothed, tool coordinates
  std::vector<std::vector<XYf>> Holes;     // counted holes, tool coordinates
  std::vector<XYi> Cells;                  // (grid row, grid column)
  XYf CenterOfGravity{0, 0};
  double Axis1 = 0, Axis2 = 0, AxisAngle = 0;
  std::vector<XYf> BoundingBox;  // pixels
  std::string ColorName, TextureName, ClassName, Label;
  int32_t Code = 0;
  uint32_t Color = 0;
  float ContourArea = 0, BlobArea = 0;
  int32_t HoleCount = 0;
  float AxisRatio = 0, Angle = 0, Length = 0, Width = 0, Circularity = 0;
  bool Invalid = false;
  float Distance = 0, Separation = 0;
};

// What the open frame is shown of the cell it watches.
struct TCellSeparation {
  bool ColorUsed = false, TextureUsed = false;
  TColorFeatures Color;
  TTextureFeatures Texture;
  const surfaceanalyzer::TCMColorReference* ColorResult = nullptr;
  const surfaceanalyzer::TTextureReference* TextureResult = nullptr;
};

class TSurfaceAnalyzer : public TRegionGridTool {
 public:
  static constexpr const char* ToolClassName = "TSurfaceAnalyzer";
  static constexpr const char* ConfigFrameClass = "TSurfaceAnalyzerConfig";
  static bool ClassUsesColorImage() { return true; }
  static bool ClassSupportsTemplates() { return true; }
  static constexpr int kBlobResults = 16;
  // The feature classifier's features, in this order.
  static const std::vector<std::string>& FeatureNames();

  using TRegionGridTool::TRegionGridTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool DependsOn(const TCustomCheckerTool* tool) const override;
  void ForgetItems(const std::vector<const TVectorItem*>& items) override;
  bool Execute(void* image) override;

  // The region with its linked values.
  XYf RegionCenter() const override;
  XYf RegionSize() const override;
  float RegionAngle() const override;

  // The features of every reference of every enabled class, from its pixels.
  void UpdateReferenceFeatures();
  // One pass on an "RGB" or "uint8" matrix (inside the caller's array scope).
  bool AnalyzeSurface(void* image);
  // The overlay's blob n (from 1) drawn wide, the others thin.
  int HighlightBlob(int n);

  // ---- settings ----
  // links of centre x, centre y, size x, size y and angle (not owned)
  std::array<TVectorItem*, 5> Links{};
  XYf GridSize{10, 10};
  XYi GridCount{16, 16};
  bool UseCount = false;
  float UsePercent = 100;
  int32_t ClassificationType = 0;  // 0 colour, 1 texture, 2 colour then texture, 3 texture then colour, 4 combined
  bool ColorUseDecimation = false;
  int32_t ColorHorizDecimation = 1, ColorVertDecimation = 1;
  TDistanceLimits ColorLimits{false, false, false, 50, 100, 10};
  double MidSepThresh = 0, CloseSepThresh = 0;
  TColorMeasure Measure;
  TDistanceLimits TextureLimits{false, false, false, 50, 100, 10};
  TTextureSettings Texture;
  std::string Morph;
  bool CodeResult = false;
  int32_t CodeResultType = 1;  // 0 raw, 1 final
  TRangeFilter HoleFilter{false, false, 50, 500};
  TRangeFilter ContourAreaFilter{false, false, 100, 500};
  TRangeFilter BlobAreaFilter{false, false, 100, 400};
  TRangeFilter HoleCountFilter{false, false, 0, 2};
  TRangeFilter AxisRatioFilter{false, false, 1, 2};
  TRangeFilter AngleFilter{false, false, -20, 20};
  TRangeFilter BoxLengthFilter{false, false, 100, 200};
  TRangeFilter BoxWidthFilter{false, false, 50, 100};
  int32_t SmoothFactor2 = 0;
  TRangeFilter CircularityFilter{false, false, 0.5, 1};
  int32_t SortOrder = 0;
  bool AscendingContourArea = false, AscendingX = true, AscendingY = true;
  float DistThreshold = 10;
  bool ShowOrder = true, ShowNames = true, ShowClassName = true, ShowCode = true, ShowDistance = false,
       ShowSeparation = false;
  int32_t ShowBlobs = 0;  // 0 all, 1 only the dominant class, 2 up to ShowLimit
  int32_t ShowLimit = 6;
  int32_t DominantDef = 0;  // 0 largest total area, 1 number of blobs

  // ---- run-time state ----
  double TextureMidSepThresh = 0, TextureCloseSepThresh = 0;  // the frame's, not stored
  int CurrentSepRow = 1, CurrentSepCol = 1;                   // 1-based cell the frame watches
  bool ShowRejectedOnly = false;

  surfaceanalyzer::TCMColorList& Colors() { return colors_; }
  surfaceanalyzer::TTextureList& Textures() { return textures_; }
  TFeatureList& Features() { return *features_; }
  const std::vector<TSurfaceBlobResult>& Blobs() const { return blobs_; }
  const std::vector<std::vector<int32_t>>& CodeGrid() const { return codeGrid_; }
  const M33f& GridToRoi() const { return gridToRoi_; }
  const M33f& RoiToReference() const { return roiToReference_; }
  int GridRows() const { return gridRows_; }
  int GridCols() const { return gridCols_; }

  // Set by the open frame: a ROI set command pastes there (unless it watches a cell, see
  // below); a command that changed the classes refreshes it; the watched cell's features.
  std::function<void()> OnPasteRoi;
  // True while the frame shows the current cell's separation: a ROI point then picks the
  // watched cell (row, column from 1).
  std::function<bool()> WatchingCell;
  std::function<void(int row, int col)> OnCellPicked;
  std::function<void()> OnColorsChanged;
  std::function<void()> OnTexturesChanged;
  std::function<void(const TCellSeparation&)> OnCellSeparation;

 private:
  TColorFeatures CellColor(void* cell) const;
  void ClassesChanged(bool colors, bool textures);
  void RegionChanged(float angle);

  surfaceanalyzer::TCMColorList colors_;
  surfaceanalyzer::TTextureList textures_;
  std::unique_ptr<TFeatureList> features_;
  std::vector<TSurfaceBlobResult> blobs_;
  std::vector<std::vector<int32_t>> codeGrid_;
  M33f gridToRoi_ = IdentityM33f, roiToReference_ = IdentityM33f;
  int gridRows_ = 0, gridCols_ = 0;
};

}  // namespace zyl
