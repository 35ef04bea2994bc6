// ImageResampler: a region of the image (or the whole image) in the coordinates of the
// incoming reference system, resampled at a pitch or into a size, handed on as a new image.
#pragma once

#include <functional>
#include <string>

#include "checker/CachedResampleTool.h"
#include "checker/DynVar.h"

namespace zyl {

class TBitmap;

class TImageResampler : public TCachedResampleTool {
 public:
  static constexpr const char* ToolClassName = "TImageResampler";
  static constexpr const char* ConfigFrameClass = "TImageResamplerConfig";
  static bool ClassUsesColorImage() { return true; }
  // The output event: the resampler and the new bitmap (freed after the call); true when
  // it was taken.
  using TResampledEvent = std::function<bool(TImageResampler& sender, TBitmap* bitmap)>;

  using TCachedResampleTool::TCachedResampleTool;
  ~TImageResampler() override;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;

  // The pitch for an image of (rows, columns): PitchXY, or the extent over the output size.
  XYf ComputePitch(XYi imageSize);
  // Frees the sampling grids and rebuilds them for the cached image size when it is known.
  void RebuildGrids();
  void FreeGrids();

  TDynXYf* Center = nullptr;
  TDynXYf* Size = nullptr;
  TDynXYf* PitchXY = nullptr;
  TDynString* Destination = nullptr;
  TDynBool* WholeImage = nullptr;
  TDynInt* SizeType = nullptr;
  TDynXYf* OutSize = nullptr;
  TDynString* SizeFrom = nullptr;
  TResampledEvent OnResampled;
  // Set by an open frame: "SET" with OBJECT=ROI presses its "Paste ROI from Clipboard".
  std::function<void()> OnPasteRoi;

 private:
  bool BuildGrids(XYi imageSize, XYf pitch);
  void* rowGrid_ = nullptr;
  void* colGrid_ = nullptr;
};

}  // namespace zyl
