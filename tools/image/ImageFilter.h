// ImageFilter: filters a rectangle of interest (or the whole image) of an 8-bit grey image
// through the filter chain and writes the result into the image store under a destination name.
// The rectangle is resampled through grids kept across executions.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "checker/CachedResampleTool.h"
#include "platform/opencvwrap/OpenCvWrap.h"
#include "tools/image/FilterChain.h"
#include "tools/image/ImageToolFrame.h"

namespace zyl {



class TImageFilter : public TCachedResampleTool {
 public:
  static constexpr const char* ToolClassName = "TImageFilter";
  static constexpr const char* ConfigFrameClass = "TImageFilterConfig";

  using TCachedResampleTool::TCachedResampleTool;
  ~TImageFilter() override;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool Execute(void* image) override;

  // Centre, extent and pitch, each coordinate from its link when it resolves.
  XYf GetCenter() const;
  XYf GetSize() const;
  float GetPitch() const;

  // Rebuilds the kernel from Chain.FIRCoeffs.
  void RebuildFirKernel();
  // Frees the grids and rebuilds them for the cached image size when it is positive.
  void RebuildGrids();
  const TFirKernel& FirKernel() const { return kernel_; }

  bool WholeImage = true;
  TLinkedValue CenterX{100, {}}, CenterY{100, {}};
  TLinkedValue SizeX{100, {}}, SizeY{100, {}};
  TLinkedValue Pitch{1, {}};
  std::string Destination;
  TFilterChainSettings Chain;
  // Set by the configuration frame: while it is open, "SET" of the ROI pastes into it.
  std::function<void()> PasteRoiHandler;

 private:
  void FreeGrids();
  bool BuildGrids(XYi size, XYf center, XYf extent, float pitch);
  bool Core(void* image);

  TFirKernel kernel_;
  std::unique_ptr<TTessarinOpenCVCApi> openCv_;
  void* rowGrid_ = nullptr;
  void* colGrid_ = nullptr;
};

}  // namespace zyl
