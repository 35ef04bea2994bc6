// AreaFilter: filters an 8-bit grey image only inside a region made of polygons (or the whole
// image), in place or into a destination image, and can clamp the result to a grey range.
// The region becomes a blob set first, so every filter touches exactly the region's pixels.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "checker/DynVar.h"
#include "checker/PolygonList.h"
#include "checker/VisualCheckerTool.h"
#include "platform/kravik/KravikRecords.h"
#include "tools/image/FilterChain.h"

namespace zyl {

class TTessarinOpenCVCApi;

class TAreaFilter : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TAreaFilter";
  static constexpr const char* ConfigFrameClass = "TAreaFilterConfig";

  TAreaFilter(TChecker& checker, const std::string& name);
  ~TAreaFilter() override;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool SupportsTemplates() const override { return true; }
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool Execute(void* image) override;
  // In-place output (type 0) writes into the tool's own image.
  bool WritesImageInPlace() const override;

  // The FIR coefficient lines; RebuildKernel after changing them.
  void SetFirCoeffs(const std::string& text);
  const std::string& FirCoeffs() const { return firCoeffs_; }

  // Pixel routines over the runs of a blob set, `output` null meaning the input itself.
  // FIR: the kernel sum plus the offset, rounded (halves to even) and clamped to 0 … 255.
  static void FirInBlobs(const void* blobs, const void* input, void* output, const TFirKernel& kernel, float offset);
  // Each run pixel := input · factor / background, as a single float, clamped and rounded; a
  // background of 0 gives 0 for a pixel of 0 and 255 otherwise.
  static void NormalizeWith(const void* blobs, const void* input, const void* background, const Box2i& box,
                            float factor, void* output);
  // Each run pixel := background.
  static void CopyBackground(const void* blobs, const void* background, const Box2i& box, void* output);
  // Energy filter: d := pixel − mean of its eight neighbours (edge-clamped), s := their
  // standard deviation, e := meanDev·|d| + stdDev·s + squareDev·d²/255.  A pixel becomes the
  // rounded neighbour mean when |d| >= threshold2, or |d| >= threshold1 and e > limit, or (with
  // lowNeighbour) |d| >= threshold1 and a neighbour is darker than threshold1.  Answers the
  // number of pixels whose value changed.
  struct TEnergySettings {
    int Threshold1 = 7, Threshold2 = 25;
    bool LowNeighbour = false;
    float MeanDev = 1, StdDev = 0, SquareDev = 0, Limit = 31.875f;
  };
  static int EnergyInBlobs(const void* blobs, const void* input, void* output, const TEnergySettings& settings);
  // Each run pixel raised to lo, then lowered to hi.
  static void ClampInBlobs(const void* blobs, void* output, int lo, int hi);

  // Set by the open configuration frame: the editor's paste into its active polygon (none
  // unless the frame shows its "Setup" tab), and the reload of its controls from the tool.
  std::function<std::optional<bool>()> FramePasteRoi;
  std::function<void()> FrameReload;

  TXPolygonList Polygons;
  TDynBool* WholeImage = nullptr;
  TDynString* ROIMorph = nullptr;
  TDynInt* FilterType = nullptr;
  TDynInt* OutputType = nullptr;
  TDynBool* Commit = nullptr;
  TDynString* Destination = nullptr;
  TDynInt* LowThreshold = nullptr;
  TDynInt* HighThreshold = nullptr;
  TDynBool* LowNeighbourFilter = nullptr;
  TDynFloat* MeanDevFactor = nullptr;
  TDynFloat* StdDevFactor = nullptr;
  TDynFloat* SquareDevFactor = nullptr;
  TDynFloat* WeightedDevLimit = nullptr;
  TDynFloat* FIROffset = nullptr;
  TDynInt* NormalizeAperture = nullptr;
  TDynInt* NormalizePercentile = nullptr;
  TDynFloat* NormalizeFactor = nullptr;
  TDynInt* MedianAperture = nullptr;
  TDynInt* MedianPercentile = nullptr;
  TDynBool* ActiveMinLimit = nullptr;
  TDynBool* ActiveMaxLimit = nullptr;
  TDynInt* MinLimit = nullptr;
  TDynInt* MaxLimit = nullptr;

 private:
  bool Core(void* image);
  // The background of the region's bounding box (median by the OpenCV wrapper at 50 %, else
  // the percentile filter), in the state; `box` receives the bounding box.
  void* Background(kravik::ArrState state, const void* blobs, void* input, int percentile, int aperture,
                   void*& sub, Box2i& box);

  std::string firCoeffs_ = "0.111 0.111 0.111\n0.111 0.111 0.111\n0.111 0.111 0.111";
  TFirKernel kernel_;
  std::unique_ptr<TTessarinOpenCVCApi> openCv_;
};

}  // namespace zyl
