// The colour analyser: divides a region of a colour image (centre, size and angle in the
// tool's incoming system, or the whole image) into a grid of cells, assigns each cell to the
// nearest taught colour, forms blobs of neighbouring cells of one colour, measures, filters
// and sorts them, and publishes per-blob results, counts, a code grid text and a colour report.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/colour/RegionGridTool.h"
#include "tools/colour/ColorStatistics.h"
#include "tools/colour/PatchModel.h"
#include "tools/colour/GridBlobs.h"
#include "tools/colour/SwitchedClasses.h"

namespace zyl {

namespace coloranalyzer {

class TCMColor;
using TCMColorReference = TSwitchedReference<TPatchReference, TCMColor>;

class TCMColor : public TSwitchedClass<TCMColorReference> {
 public:
  using TSwitchedClass::TSwitchedClass;
};

class TCMColorList : public TSwitchedClassList<TCMColor> {
 public:
  TCMColor* NewColor(const std::string& name, bool enabled, bool active, int32_t code, uint32_t visCol) {
    return NewClass(name, enabled, active, code, visCol);
  }
};

}  // namespace coloranalyzer

// One accepted blob of a run.
struct TColorBlobResult {
  std::vector<XYf> Outline, Smoothed;  // tool coordinates
  std::vector<std::vector<XYf>> Holes;  // counted holes, tool coordinates
  XYf Center{0, 0};
  float Major = 0, Minor = 0, Phi = 0;  // axis lengths, angle in radians
  std::vector<XYf> Box;                 // four corners, pixels
  std::string ColorName;
  int32_t Code = 0;
  uint32_t VisCol = 0;
  float ContourArea = 0, BlobArea = 0;
  int32_t HoleCount = 0;
  float AxisRatio = 0, AngleDeg = 0, Length = 0, Width = 0, Circularity = 0;
};

class TColorAnalyzer : public TRegionGridTool {
 public:
  static constexpr const char* ToolClassName = "TColorAnalyzer";
  static constexpr const char* ConfigFrameClass = "TColorAnalyzerConfig";
  static bool ClassUsesColorImage() { return true; }
  static bool ClassSupportsTemplates() { return true; }
  static constexpr int kBlobResults = 16;

  using TRegionGridTool::TRegionGridTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool Execute(void* image) override;

  // The features of every reference of every enabled colour, from its pixels.
  void ComputeReferenceFeatures();
  // One run on an "RGB" matrix (inside the caller's array scope).
  bool Analyze(void* image);

  // ---- settings ----
  XYf GridSize{10, 10};
  XYi GridCount{16, 16};
  bool UseCount = false;
  float UsePercent = 100;
  std::string Morph;
  bool CodeResult = false;
  int32_t CodeResultType = 0;  // 0 Raw, 1 Any, 2 Sum
  bool ColorReport = true;
  TRangeFilter Distance{false, false, 50, 100};
  bool SeparationActiveMin = false;
  double SeparationMin = 10;
  TRangeFilter HoleFilter{false, false, 50, 500};
  TRangeFilter ContourArea{false, false, 100, 500};
  TRangeFilter BlobArea{false, false, 100, 400};
  TRangeFilter HoleCount{false, false, 0, 2};
  TRangeFilter AxisRatio{false, false, 1, 2};
  TRangeFilter AngleFilter{false, false, -20, 20};
  TRangeFilter BoxLength{false, false, 100, 200};
  TRangeFilter BoxWidth{false, false, 50, 100};
  int32_t SmoothFactor = 1;
  TRangeFilter Circularity{false, false, 0.5, 1};
  double MidSepThresh = 0;
  double CloseSepThresh = 0;
  int32_t SortOrder = 0;  // 0 contour area, 1 x, 2 y, 3 grid x then y, 4 grid y then x
  bool AscendingContourArea = false;
  bool AscendingX = true;
  bool AscendingY = true;
  float DistThreshold = 10;
  bool VisOrder = true, VisName = true, VisCode = true;
  bool ActiveMaxVis = false;
  int32_t MaxVis = 1;
  TColorMeasure Measure;

  coloranalyzer::TCMColorList& Colors() { return colors_; }
  const std::vector<TColorBlobResult>& Blobs() const { return blobs_; }
  // The code grid of the last run (rows of cell codes).
  const std::vector<std::vector<int32_t>>& CodeGrid() const { return codeGrid_; }

  // Set by the open configuration frame: a ROI set command pastes there; a command that
  // changed the colours refreshes it.
  std::function<void()> OnPasteRoi;
  std::function<void()> OnColorsChanged;

 private:
  bool TeachReference(TZylCmd& cmd);
  void ColorsChanged();

  coloranalyzer::TCMColorList colors_;
  std::vector<TColorBlobResult> blobs_;
  std::vector<std::vector<int32_t>> codeGrid_;
};

}  // namespace zyl
